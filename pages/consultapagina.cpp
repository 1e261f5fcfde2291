/*
 * Wraps one forward-only recordset for the page writers, with a cache of the columns asked for and
 * a process-wide listener that sees each statement opened. abre clears the set-aside flag and the
 * cache before opening, so one object can serve several queries in turn. Once apartar has been
 * called, moving is a no-op and every value is the shared Null.
 */
#include "pages/consultapagina.h"

#include "data/db_dll.h"
#include "platform/db/adoconst.h"

#include <utility>

namespace {

ConsultaPagina::Oyente &oyente()
{
    // A single listener shared by every query, created on first use.
    static ConsultaPagina::Oyente o;
    return o;
}

} // namespace

ConsultaPagina::Oyente ConsultaPagina::escucha(Oyente nuevo)
{
    return std::exchange(oyente(), std::move(nuevo));
}

void ConsultaPagina::abre(const QString &sentencia)
{
    m_apartada = false;
    m_columnas.clear();
    m_siguiente = 0;
    QString texto = sentencia;
    // The listener is given texto after the call, as the data class left it.
    gDB->AbrirRecordset(texto, m_rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
    if (oyente())
        oyente()(texto);
}

bool ConsultaPagina::hayFilas() const
{
    return !m_apartada && !m_rs.BOF();
}

bool ConsultaPagina::fin() const
{
    return m_apartada || m_rs.Eof();
}

void ConsultaPagina::primera()
{
    if (!m_apartada)
        m_rs.MoveFirst();
}

void ConsultaPagina::siguiente()
{
    if (!m_apartada)
        m_rs.MoveNext();
}

const Variant &ConsultaPagina::busca(const char *columna)
{
    static const Variant nulo = Variant::null();
    if (m_apartada)
        return nulo;
    for (size_t i = 0; i < m_columnas.size(); ++i) {
        if (m_columnas[i].nombre == columna) {
            // A hit found by the search also sets the column expected next, so the fast path in
            // operator[] resumes right after it.
            m_siguiente = i + 1 < m_columnas.size() ? i + 1 : 0;
            return m_columnas[i].campo->Value();
        }
    }
    // The name is compared by pointer, not by text, so the same name passed from another literal
    // is looked up and cached again. A new column is looked for only on an open recordset;
    // anything else falls through to the recordset's own lookup.
    const int posicion = m_rs.State() == ado::adStateOpen ? m_rs.indexOf(QLatin1String(columna)) : -1;
    if (posicion < 0)
        return m_rs.value(QLatin1String(columna)); // throws as the recordset does
    m_columnas.push_back({columna, &m_rs.field(posicion)});
    m_siguiente = 0;
    return m_columnas.back().campo->Value();
}
