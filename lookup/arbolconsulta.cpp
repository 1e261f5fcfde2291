/*
 * Builds the lookup tree in memory from a query's rows and answers the window's searches, ticks
 * and value requests from it. Nodes live in a vector in insertion order, and a hash maps each key
 * to its index; limpia and agrega keep the two in step. arma clears both, adds the root "A" at
 * index 0, reads the whole result set in one step and then adds each row in a step of its own. An
 * error on one row therefore goes to the routine's dialog without losing rows already added. The
 * two builders differ only in how a row finds its parent: by key prefix, or by the parent code
 * that the families statement returns.
 */
#include "lookup/arbolconsulta.h"

#include "data/db_dll.h"
#include "data/literalsql.h"
#include "lookup/palabrasclave.h"
#include "platform/db/errors.h"
#include "platform/db/recordset.h"
#include "platform/lib/componentes.h"
#include "platform/lib/pasos.h"
#include "platform/ui/dialogs.h"
#include "startup/errorreporter.h"

#include <QCoreApplication>

#include <QStringList>

#include <algorithm>

// Each family's third column is the highest IdFamilia below it whose trimmed code is shorter; rows
// come ordered by IdFamilia, so that parent code sorts, and is added, before its children, which
// ArmarFamilias relies on when it looks the parent up.
const QString ArbolConsulta::kSentenciaFamilias =
    QStringLiteral("SELECT     TOP 100 PERCENT IdFamilia, Descripcion, ")
    + QStringLiteral("(SELECT     TOP 1 idfamilia FROM @Admin_v_ta_familias a  ")
    + QStringLiteral(" Where a.IdFamilia < b.IdFamilia And (Len(LTrim(RTrim(a.IdFamilia))) < "
                     "Len(LTrim(RTrim(b.IdFamilia)))) ")
    + QStringLiteral(" ORDER BY idfamilia DESC) AS [relative] FROM dbo.V_TA_FAMILIAS b Where IdFamilia<>'' ORDER BY "
                     "IdFamilia");

namespace {

// Thrown as a database error, so the step that runs the code treats a tree failure like a failing
// query.
[[noreturn]] void fallaArbol(qint32 numero, const QString &descripcion)
{
    throw ado::DbError(numero, descripcion, QCoreApplication::applicationName());
}

// The rows of a query, read whole.
using Filas = std::vector<std::vector<Variant>>;

// Opens the query and reads all its rows; false when the build ends.
bool leeFilas(QString &sql, Filas &filas, const Pasos::Traduccion &traduce, const Pasos::AlFallar &falla)
{
    ado::Recordset rs;
    const auto resultado = Pasos::ejecutaPaso(
        [&] {
            // Clearing inside the step makes a repeated step start from no rows instead of
            // appending to a partial read.
            filas.clear();
            gDB->AbrirRecordset(sql, rs, &gDB->gCnn, 0, 1, -1, true);
            const int columnas = rs.fieldCount();
            // A statement that returns no result set has no fields; it is reported as error 3704
            // instead of being read as zero rows.
            if (columnas == 0)
                fallaArbol(3704, QStringLiteral("Operation is not allowed when the object is closed."));
            while (!rs.Eof()) {
                std::vector<Variant> fila;
                for (int c = 0; c < columnas; ++c)
                    fila.push_back(rs.field(c).Value());
                filas.push_back(std::move(fila));
                rs.MoveNext();
            }
        },
        traduce, falla);
    // The recordset is closed whatever the step's outcome.
    Pasos::intenta([&] { gDB->CierraRecordset(rs); });
    // Any result other than Abandonado lets the build go on with the rows read so far.
    return resultado != Pasos::Resultado::Abandonado;
}

QString texto(const Variant &v)
{
    return v.isMissing() ? QString() : v.toString();
}

// A row's code as a key; a null code cannot be one.
QString clave(const Variant &codigo)
{
    // A null code throws error 94, so that row fails its own step and is not added.
    if (codigo.isNull())
        fallaArbol(94, QStringLiteral("Invalid use of Null"));
    return QLatin1Char('A') + texto(codigo);
}

} // namespace

Pasos::AlFallar ArbolConsulta::DialogoError(const QString &rutina)
{
    return [rutina](const ErrInfo &error) {
        const RespuestaOperador r = InformaError(error, std::nullopt, rutina);
        if (r == ui::vbRetry)
            return Pasos::Accion::Repetir;
        return r == ui::vbIgnore ? Pasos::Accion::Seguir : Pasos::Accion::Salir;
    };
}

void ArbolConsulta::limpia()
{
    m_nodos.clear();
    m_indices.clear();
}

int ArbolConsulta::agrega(int padre, const QString &clave, const QString &texto)
{
    // The check comes before the push, so a repeated key leaves both the vector and the hash
    // unchanged.
    if (m_indices.contains(clave))
        fallaArbol(kErrorClaveRepetida, QStringLiteral("Key is not unique in collection"));
    m_nodos.push_back(Nodo{clave, texto, padre, false});
    const int indice = static_cast<int>(m_nodos.size()) - 1;
    m_indices.insert(clave, indice);
    return indice;
}

int ArbolConsulta::indiceDe(const QString &clave) const
{
    return m_indices.value(clave, -1);
}

bool ArbolConsulta::EsFamilias(const QString &sql)
{
    return sql.contains(QLatin1String("v_ta_familias"), Qt::CaseInsensitive);
}

int ArbolConsulta::padrePorPrefijo(const QString &clave) const
{
    int mejor = -1;
    qsizetype largo = -1;
    const int cantidad = static_cast<int>(m_nodos.size());
    for (int i = 0; i < cantidad; ++i) {
        const QString &k = m_nodos[i].clave;
        // The strict > keeps the first of equally long matches. The root "A" is a prefix of every
        // key, so once it exists every key finds a parent: with keys A, A1 and A12, the key A123
        // goes under A12.
        if (k.size() > largo && clave.startsWith(k, Qt::CaseInsensitive)) {
            mejor = i;
            largo = k.size();
        }
    }
    return mejor;
}

void ArbolConsulta::arma(QString &sql, const QString &rutina,
                         const std::function<void(const std::vector<Variant> &)> &agregaFila)
{
    const Pasos::Traduccion traduce = Pasos::traduccion(5, QCoreApplication::applicationName());
    const Pasos::AlFallar falla = DialogoError(rutina);
    limpia();
    // The root is added before the query runs, so an abandoned read leaves a tree that holds only
    // the root.
    agrega(-1, QStringLiteral("A"), QStringLiteral("Consulta..."));
    Filas filas;
    if (!leeFilas(sql, filas, traduce, falla))
        return;
    for (const std::vector<Variant> &fila : filas) {
        // Each row is its own step: Retry repeats only that row, and abandoning stops the
        // remaining rows while keeping those already added.
        if (Pasos::ejecutaPaso([&] { agregaFila(fila); }, traduce, falla) == Pasos::Resultado::Abandonado)
            return;
    }
}

void ArbolConsulta::ArmarAutomatico(QString &sql)
{
    arma(sql, QStringLiteral("ArmarTreeVAutomatico"), [this](const std::vector<Variant> &fila) {
        const QString k = clave(fila.at(0));
        // A one-column row gets an empty description, so its text ends in " - ".
        const QString descripcion = fila.size() > 1 ? texto(fila[1]) : QString();
        agrega(padrePorPrefijo(k), k, texto(fila[0]) + QStringLiteral(" - ") + descripcion);
    });
}

void ArbolConsulta::ArmarFamilias(QString &sql)
{
    // The caller's statement is replaced, and the data layer's rewrite of it is written back into
    // the caller's string.
    sql = kSentenciaFamilias;
    arma(sql, QStringLiteral("ArmarTreeVFamilias"), [this](const std::vector<Variant> &fila) {
        const QString k = clave(fila.at(0));
        int padre = 0;
        // A missing third column puts the family under the root; a parent code not yet in the tree
        // throws kErrorNoEncontrado for this row.
        if (fila.size() > 2 && !fila[2].isMissing()) {
            padre = indiceDe(QLatin1Char('A') + texto(fila[2]));
            if (padre < 0)
                fallaArbol(kErrorNoEncontrado, QStringLiteral("Element not found"));
        }
        agrega(padre, k, texto(fila[0]) + QStringLiteral(" - ") + texto(fila.at(1)));
    });
}

int ArbolConsulta::Busca(const QString &buscado) const
{
    const int cantidad = static_cast<int>(m_nodos.size());
    for (int i = 0; i < cantidad; ++i) {
        const QString &t = m_nodos[i].texto;
        const qsizetype guion = t.indexOf(QLatin1Char('-'));
        // A text with no "-" has an empty code part and is searched as a whole description; the
        // root's "Consulta..." is such a text. An empty search text matches the first node, index
        // 0.
        const QString parteCodigo = guion < 0 ? QString() : t.left(guion).trimmed();
        // "101 - Caja" splits into "101" and "Caja", so both "ca" and "10" find it.
        const QString parteDescripcion = (guion < 0 ? t : t.mid(guion + 1)).trimmed();
        if (parteCodigo.startsWith(buscado, Qt::CaseInsensitive)
            || parteDescripcion.startsWith(buscado, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

QString ArbolConsulta::SentenciaF5(const QString &sql, const QString &buscado)
{
    // Keywords count only outside literals and bracketed names, so that an
    // earlier search for "order by" never cuts the statement in its literal.
    const PalabrasClave::Marcas m = PalabrasClave::Busca(sql);
    // "SELECT * FROM T ORDER BY X" searched for "caja" becomes the head, then " WHERE Descripcion
    // LIKE " with the pattern of %caja%, then " ORDER BY X"; without an ORDER BY the condition
    // goes at the end.
    const QString cabeza = m.orderBy < 0 ? sql : sql.left(m.orderBy);
    const QString cola = m.orderBy < 0 ? QString() : sql.mid(m.orderBy);
    return cabeza + (m.where ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + QStringLiteral("Descripcion LIKE ")
        + LiteralSQL::PatronLike(QLatin1Char('%') + buscado + QLatin1Char('%')) + QLatin1Char(' ') + cola;
}

std::vector<int> ArbolConsulta::Propaga(int indice, bool marcado)
{
    constexpr int kGeneraciones = 6;
    std::vector<int> cambiados;
    std::vector<int> generacion{indice};
    // Each pass scans every node for children of the previous generation, so at most six passes
    // over all nodes are made. The starting node's own state is left alone, and the result lists
    // the nodes generation by generation.
    for (int g = 0; g < kGeneraciones && !generacion.empty(); ++g) {
        std::vector<int> siguiente;
        for (int i = 0; i < static_cast<int>(m_nodos.size()); ++i) {
            const int padre = m_nodos[i].padre;
            if (padre >= 0 && std::find(generacion.begin(), generacion.end(), padre) != generacion.end())
                siguiente.push_back(i);
        }
        for (const int hijo : siguiente) {
            m_nodos[hijo].marcado = marcado;
            cambiados.push_back(hijo);
        }
        generacion = std::move(siguiente);
    }
    return cambiados;
}

std::optional<QString> ArbolConsulta::ValorElegido(const QString &codigo, const QString &campoDevuelto)
{
    QStringList tablas;
    QString columna;
    if (campoDevuelto.compare(QLatin1String("IDFAMILIA"), Qt::CaseInsensitive) == 0) {
        tablas = {QStringLiteral("@admin_V_TA_FAMILIAS")};
        columna = QStringLiteral("IDFAMILIA");
    } else if (campoDevuelto.compare(QLatin1String("IDPOSICION"), Qt::CaseInsensitive) == 0) {
        tablas = {QStringLiteral("MA_POSICIONES")};
        columna = QStringLiteral("IDPOSICION");
    } else if (campoDevuelto.compare(QLatin1String("CODIGO"), Qt::CaseInsensitive) == 0) {
        tablas = {QStringLiteral("TA_CCOSTO"), QStringLiteral("MA_CUENTAS")};
        columna = QStringLiteral("CODIGO");
    } else {
        return std::nullopt;
    }
    for (const QString &tabla : std::as_const(tablas)) {
        ado::Recordset rs;
        // Type code 8 is text, so the code is searched as a text literal. For CODIGO, TA_CCOSTO is
        // tried before MA_CUENTAS, and the first table that holds the code gives the value.
        if (gDB->ExisteEnTabla(tabla, codigo, columna, &rs, Variant(qint32(8)), QString(), true))
            return gFunciones->CampoTexto(rs.field(campoDevuelto).Value());
    }
    return QString();
}

QList<Variant> ArbolConsulta::ValoresMarcados(const QString &campoDevuelto) const
{
    QList<Variant> valores;
    // IDFAMILIA and CODIGO hand back each node's trimmed code without a query, and a ticked root
    // adds an empty code. IDPOSICION reads each code from MA_POSICIONES and skips codes not found
    // there. Any other column gives an empty list.
    const bool posicion = campoDevuelto.compare(QLatin1String("IDPOSICION"), Qt::CaseInsensitive) == 0;
    const bool directo = campoDevuelto.compare(QLatin1String("IDFAMILIA"), Qt::CaseInsensitive) == 0
        || campoDevuelto.compare(QLatin1String("CODIGO"), Qt::CaseInsensitive) == 0;
    for (int i = 0; i < static_cast<int>(m_nodos.size()); ++i) {
        if (!m_nodos[i].marcado)
            continue;
        if (directo) {
            valores.append(Variant(codigo(i).trimmed()));
        } else if (posicion) {
            ado::Recordset rs;
            if (gDB->ExisteEnTabla(QStringLiteral("MA_POSICIONES"), codigo(i), QStringLiteral("IDPOSICION"), &rs,
                                   Variant(qint32(8)), QString(), true))
                valores.append(Variant(gFunciones->CampoTexto(rs.field(campoDevuelto).Value())));
        }
    }
    return valores;
}
