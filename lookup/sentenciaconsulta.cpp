/*
 * Builds the SELECT text of a lookup from a Pedido in one of three ways. Arma first wraps the
 * caller's condition and reads the row limit. A whole statement then goes to DeSentencia, which
 * only renames one view and appends the condition. A table name is looked for in the fixed-length
 * records of the definition file; when the file is not in use, is absent or has no matching
 * record, Automatica builds the statement from the table's own columns read through gDB. Arma and
 * Automatica write the chosen search column back into the request, and Arma also writes back the
 * wrapped condition.
 */
#include "lookup/sentenciaconsulta.h"

#include "data/db_dll.h"
#include "lookup/consultalista.h"
#include "lookup/palabrasclave.h"
#include "platform/db/recordset.h"
#include "platform/ui/dialogs.h"
#include "startup/configuracion.h"
#include "startup/mascarasconsultas.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>
#include <exception>

const QString SentenciaConsulta::kMensajeSinBusqueda = QStringLiteral("Debe configurar la consulta para esta tabla");

namespace {

// Whole-text comparison with a Latin-1 literal, ignoring letter case; every table and column name
// test below goes through it.
bool igual(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// A field of a definition record without NUL and 0xFF (read as U+00FF), trimmed.
QString limpia(QString texto)
{
    // NUL and U+00FF characters are removed wherever they occur in the field, not only at its
    // ends, and only then is the text trimmed.
    texto.remove(QChar(0));
    texto.remove(QChar(0xFF));
    return texto.trimmed();
}

// The first record of the file whose table is `tabla`; none when no
// complete record matches or the file cannot be read.
std::optional<MascaraConsulta> buscaMascara(const QString &ruta, const QString &tabla)
{
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString buscada = tabla.trimmed();
    for (;;) {
        // Records are read one after another, kLargoRegistro bytes each; a short read (end of file
        // or an incomplete last record) ends the search with nothing.
        const QByteArray bytes = archivo.read(MascaraConsulta::kLargoRegistro);
        if (bytes.size() < MascaraConsulta::kLargoRegistro)
            return std::nullopt;
        MascaraConsulta m = MascaraConsulta::desdeRegistro(bytes);
        // Both sides are compared trimmed and without regard to case, so "clientes" matches a
        // record whose Tabla holds "CLIENTES" followed by blanks.
        if (limpia(m.Tabla).compare(buscada, Qt::CaseInsensitive) == 0)
            return m;
    }
}

} // namespace

QString SentenciaConsulta::EnvuelveCondicion(const QString &where)
{
    // Example: "a=1" becomes " (a=1) "; "(a=1)", a single character such as "x" and an all-blank
    // text pass unchanged. The length test uses the trimmed text but the "(" test the raw one, so
    // " (a=1)" is wrapped again as " ( (a=1)) ".
    if (where.trimmed().size() > 1 && !where.startsWith(QLatin1Char('(')))
        return QStringLiteral(" (") + where + QStringLiteral(") ");
    return where;
}

qint64 SentenciaConsulta::LimiteFilas(const QString &topConsArt)
{
    // The number may carry a sign, a decimal point and an exponent, and must stand at the start
    // after blanks; any text after it is ignored. Example: "250 filas" gives 250, "2.5" gives 2,
    // "3.5" gives 4, and "" or "abc" gives 0 and so 1000.
    static const QRegularExpression numero(
        QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch m = numero.match(topConsArt);
    const double valor = m.hasMatch() ? m.captured(1).toDouble() : 0.0;
    if (valor == 0.0 || !std::isfinite(valor))
        return 1000;
    // nearbyint rounds halves to the even neighbour in the default mode.
    return static_cast<qint64>(std::nearbyint(valor));
}

bool SentenciaConsulta::EsSentencia(const QString &sql)
{
    return sql.contains(QLatin1String("SELECT"), Qt::CaseInsensitive);
}

bool SentenciaConsulta::OrdenarPorLwv(const QString &sentencia)
{
    return !sentencia.contains(QLatin1String("ORDER BY"), Qt::CaseInsensitive);
}

QString SentenciaConsulta::DeSentencia(const QString &sql, QString &where)
{
    QString sentencia = sql;
    // Every occurrence of V_MA_ARTICULOS, in any case, becomes VT_MA_ARTICULOS, the same view Arma
    // uses for a definition record of that table.
    if (sentencia.contains(QLatin1String("V_MA_ARTICULOS"), Qt::CaseInsensitive))
        sentencia.replace(QLatin1String("V_MA_ARTICULOS"), QLatin1String("VT_MA_ARTICULOS"), Qt::CaseInsensitive);
    // A blank condition adds nothing. Otherwise " WHERE " is put in front only when the condition
    // itself has no WHERE keyword; only the condition is searched, not the statement. The prefixed
    // text is written back to the caller's where.
    if (!where.trimmed().isEmpty()) {
        // The keyword counts only outside literals and bracketed names, so
        // that a condition such as Localidad = 'Nowhere' still gets its WHERE.
        if (!PalabrasClave::Busca(where).where)
            where = QStringLiteral(" WHERE ") + where;
        sentencia += where;
    }
    return sentencia;
}

QString SentenciaConsulta::Automatica(const QString &tabla, QString &campoBusqueda, const QString &where,
                                      const QString &sentenciaOpcional, qint64 limite)
{
    // A caller-supplied statement wins outright: no columns are read and campoBusqueda is left as
    // it is.
    if (!sentenciaOpcional.isEmpty())
        return sentenciaOpcional;
    QString columnas;
    // V_TA_DEPOSITO gets a fixed column list and IDDEPOSITO as search column without a database
    // round trip.
    if (igual(tabla, "V_TA_DEPOSITO")) {
        columnas = QStringLiteral("Descripcion,IdDeposito,UnidadNegocio,");
        campoBusqueda = QStringLiteral("IDDEPOSITO");
    } else {
        // For these two tables the ID and timestamp columns are kept and become search columns;
        // for every other table they are skipped.
        const bool conClaves = igual(tabla, "v_mv_mutuales") || igual(tabla, "V_MV_TROPA_STOCK");
        ado::Recordset rs;
        try {
            // TOP 1 is enough to learn the column set; the row itself is not read.
            QString sentencia = QStringLiteral("select top 1 * from ") + tabla;
            gDB->AbrirRecordset(sentencia, rs);
            // Each accepted column is put in front of the list, so the list comes out in reverse.
            // The search column is the last key (where kept), DESCRIPCION, NOMBRE or DETALLE
            // column seen, or else the first accepted one. Example: columns A, ID, Descripcion of
            // a plain table give "Descripcion,A," with search column Descripcion. When no column
            // is accepted, the caller's campoBusqueda stays.
            for (int i = 0; i < rs.fieldCount(); ++i) {
                const QString nombre = rs.field(i).Name();
                const bool clave = igual(nombre, "ID") || igual(nombre, "FECHAHORA_MODIFICACION")
                    || igual(nombre, "FECHAHORA_GRABACION");
                if ((clave && !conClaves) || ConsultaLista::EsColumnaSecreta(nombre))
                    continue;
                const bool busqueda = clave || igual(nombre, "DESCRIPCION") || igual(nombre, "NOMBRE")
                    || igual(nombre, "DETALLE") || columnas.trimmed().isEmpty();
                if (busqueda)
                    campoBusqueda = nombre;
                columnas = nombre + QLatin1Char(',') + columnas;
            }
        } catch (const std::exception &) {
            // A table that cannot be read gives no columns.
        }
        // Reached on both the success path and the failure path, so the recordset is closed either
        // way.
        gDB->CierraRecordset(rs);
    }
    // No columns gives " * "; otherwise the trailing comma is dropped, e.g. "Descripcion,A,"
    // becomes "Descripcion,A".
    if (columnas.trimmed().isEmpty())
        columnas = QStringLiteral(" * ");
    else
        columnas.chop(1);
    // WHERE is added only when the condition has text. Example: limit 1000, table T, condition
    // "(a=1)" gives "SELECT TOP 1000 Descripcion,A FROM T WHERE  (a=1) ORDER BY Descripcion".
    const QString filtro = QLatin1Char(' ') + where;
    const QString w = filtro.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE ");
    QString sentencia = QStringLiteral("SELECT TOP ") + QString::number(limite) + QLatin1Char(' ') + columnas
        + QStringLiteral(" FROM ") + tabla + w + filtro;
    // Without a search column the ordering is left out, not left dangling.
    if (!campoBusqueda.isEmpty())
        sentencia += QStringLiteral(" ORDER BY ") + campoBusqueda;
    return sentencia;
}

std::optional<QString> SentenciaConsulta::Arma(Pedido &p)
{
    // The wrapped condition is stored back first, so every path below and the caller see the same
    // text.
    p.Where = EnvuelveCondicion(p.Where);
    // The limit is read from the TopConsArt setting on each call; the statement path does not use
    // it.
    const qint64 limite = LimiteFilas(Cfg(QStringLiteral("TopConsArt")));

    // A statement is used as given, with only the view rename and the condition; no definition
    // file is read.
    if (EsSentencia(p.sql))
        return DeSentencia(p.sql, p.Where);

    // With the definition file in use but missing, the table's own columns
    // serve, as for a table without a record.
    std::optional<MascaraConsulta> mascara;
    // The whole text of p.sql serves as the table name searched for in the file.
    if (p.usarMascaras && QFile::exists(p.rutaMascaras))
        mascara = buscaMascara(p.rutaMascaras, p.sql);
    if (!mascara)
        return Automatica(p.sql, p.CampoBusqueda, p.Where, p.SentenciaOpcional, limite);

    QString tabla = limpia(mascara->Tabla);
    // The record's columns are separated by "|" and become a comma list; one leading and one
    // trailing comma are trimmed. Example: "|Codigo|Nombre|" gives "Codigo,Nombre", and an empty
    // list gives "*".
    QString columnas = QString(mascara->Campos).replace(QLatin1Char('|'), QLatin1Char(',')).trimmed();
    if (columnas.startsWith(QLatin1Char(',')))
        columnas.remove(0, 1);
    if (columnas.endsWith(QLatin1Char(',')))
        columnas.chop(1);
    if (columnas.trimmed().isEmpty())
        columnas = QStringLiteral("*");
    // Without a caller's search column the first listed column is used. A single column or "*" has
    // no comma, so the operator is told and no statement is built.
    if (p.CampoBusqueda.isEmpty()) {
        const qsizetype coma = columnas.indexOf(QLatin1Char(','));
        if (coma < 0) {
            ui::MsgBox(kMensajeSinBusqueda, ui::vbInformation, QStringLiteral("Aviso al operador"));
            return std::nullopt;
        }
        p.CampoBusqueda = columnas.left(coma);
    }
    // The record's own filter comes first; the caller's condition is used only when the record has
    // none, and the fixed defaults only when both are blank.
    QString filtro = limpia(mascara->Filtro);
    if (filtro.trimmed().isEmpty() && !p.Where.trimmed().isEmpty())
        filtro = p.Where;
    // Suppliers and customers default to rows not dropped, articles to rows not suspended;
    // V_MA_ARTICULOS is always queried through VT_MA_ARTICULOS.
    if (igual(tabla, "VT_PROVEEDORES") || igual(tabla, "VT_CLIENTES")) {
        if (filtro.trimmed().isEmpty())
            filtro = QStringLiteral("Dada_De_Baja = 0");
    } else if (igual(tabla, "V_MA_ARTICULOS")) {
        tabla = QStringLiteral("VT_MA_ARTICULOS");
        if (filtro.trimmed().isEmpty())
            filtro = QStringLiteral("SUSPENDIDO = 0");
    }
    const QString w = filtro.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE ");
    const QString inicio = QStringLiteral("SELECT TOP ") + QString::number(limite) + QLatin1Char(' ') + columnas
        + QStringLiteral(" FROM ") + tabla;
    // with(nolock) is the SQL Server hint for reading without shared locks; ORDER BY is added only
    // when a search column is known.
    if (!p.CampoBusqueda.isEmpty())
        return inicio + QStringLiteral("  with(nolock) ") + w + filtro + QStringLiteral(" ORDER BY ") + p.CampoBusqueda;
    return inicio + QStringLiteral(" with(nolock) ") + w + filtro;
}
