#pragma once

#include "platform/db/recordset.h"
#include "platform/text/variant.h"

#include <QString>

#include <functional>
#include <vector>

// One query of a page writer, read forward from its first row. It opens
// through the main connection's data class (forward-only, read-only, the
// Oracle conversion on), which reports a failure itself and leaves the
// query closed; every later use of a closed query fails, as a recordset
// does, until the page's error handler sets it aside.
class ConsultaPagina
{
public:
    void abre(const QString &sentencia);

    // Rows there: not at the start of an empty result.
    bool hayFilas() const;
    bool fin() const;
    void primera();
    void siguiente();
    // The current row's value of a column, found without regard to case;
    // throws for a column the result lacks.
    const Variant &operator[](const char *columna)
    {
        // A row's values are asked for in the same order at every row: the
        // column asked for after the last one is looked at first.
        if (!m_apartada && m_siguiente < m_columnas.size() && m_columnas[m_siguiente].nombre == columna) {
            const ado::Field *campo = m_columnas[m_siguiente].campo;
            m_siguiente = m_siguiente + 1 < m_columnas.size() ? m_siguiente + 1 : 0;
            return campo->Value();
        }
        return busca(columna);
    }

    // After the operator chose to go on past this query's failed test: no
    // rows from now on, and every value Null.
    void apartar() { m_apartada = true; }

    // Every statement the page queries open, as the data class hands it to
    // its connection (after the rewrite for the logged user); benches and
    // tests listen. Returns the listener there before.
    using Oyente = std::function<void(const QString &sentencia)>;
    static Oyente escucha(Oyente oyente);

private:
    const Variant &busca(const char *columna);

    ado::Recordset m_rs;
    bool m_apartada = false;
    // The columns by the name texts asked for (the callers' literals), and
    // the one after the column asked for last.
    struct Columna
    {
        const char *nombre;
        ado::Field *campo;
    };
    std::vector<Columna> m_columnas;
    size_t m_siguiente = 0;
};
