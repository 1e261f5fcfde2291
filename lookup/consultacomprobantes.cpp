/*
 * Works out, apart from the picker's controls, what a voucher type code means: its alias flags,
 * headings, image tag, hand-back group, SQL statement and display row. Every type test goes
 * through es/unoDe, so codes compare ignoring case but not blanks. AplicaAlias turns a code into a
 * base code and flags. Sentencia takes that base code and flags with the caller's condition, a
 * clause from ClausulaBusqueda and an Entorno. Fila takes the same code and flags with a Campo
 * reader and turns each record into a FilaVale. In Sentencia and Fila the branch order decides
 * which rule wins, and comoFecha keeps one static compiled date format that every call shares.
 */
#include "lookup/consultacomprobantes.h"

#include "data/db_dll.h"
#include "data/literalsql.h"
#include "lookup/consultalista.h"
#include "platform/lib/componentes.h"
#include "platform/lib/funcionesgenerales.h"
#include "platform/text/regional.h"
#include "startup/utilidades.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace ConsultaComprobantes {

namespace {

// Compares the whole code with no trimming, so " FC" does not match "FC".
bool es(const QString &tc, QLatin1String codigo)
{
    return tc.compare(codigo, Qt::CaseInsensitive) == 0;
}

// Stops at the first match; an empty list gives false.
bool unoDe(const QString &tc, std::initializer_list<QLatin1String> codigos)
{
    return std::any_of(codigos.begin(), codigos.end(), [&](QLatin1String c) { return es(tc, c); });
}

// The purchase types the picker reads from C_MV_CPTE.
bool EsCompra(const QString &tc)
{
    // Differs from EsFamiliaCompras only in leaving out NCPE and NDPR, which Sentencia and Fila
    // handle as entries of MV_ASIENTOS instead.
    return unoDe(tc, {QLatin1String("FCC"), QLatin1String("NCC"), QLatin1String("LNCC"), QLatin1String("NCCP"),
                      QLatin1String("NDC"), QLatin1String("LNDC"), QLatin1String("RMC")});
}

// A date format of the classic kind ("dd/mm/yy", "dd/mm/yyyy hh:mm:ss") as
// Qt writes it: "mm" is the minute after an hour and the month elsewhere.
QString formatoQt(const QString &formato)
{
    // Example: "dd/mm/yyyy hh:mm:ss" becomes "dd/MM/yyyy HH:mm:ss". The first "mm" comes before
    // any hour and turns into the month "MM". The second follows "hh" and stays the minute "mm".
    QString q;
    // Set by "hh" and cleared only by a day or year letter. Separators keep it, so in "hh:mm" the
    // "mm" after the colon is still read as minutes.
    bool trasHora = false;
    for (qsizetype i = 0; i < formato.size();) {
        const QStringView resto = QStringView(formato).mid(i);
        if (resto.startsWith(u"hh", Qt::CaseInsensitive)) {
            q += QLatin1String("HH");
            trasHora = true;
            i += 2;
        } else if (resto.startsWith(u"mm", Qt::CaseInsensitive)) {
            q += trasHora ? QLatin1String("mm") : QLatin1String("MM");
            i += 2;
        } else {
            // A day or year field starts the date part again, so a later "mm" becomes the month.
            if (resto.startsWith(u"d", Qt::CaseInsensitive) || resto.startsWith(u"y", Qt::CaseInsensitive))
                trasHora = false;
            // Every other letter is lowercased, so "DD/MM/YYYY" becomes "dd/MM/yyyy" and "SS"
            // becomes "ss". Non-letters are copied as they are.
            q += formato.at(i).isLetter() ? formato.at(i).toLower() : formato.at(i);
            ++i;
        }
    }
    return q;
}

// A Qt date format made only of two-digit day, month, hour, minute and
// second fields, two- or four-digit years and the characters between them
// (the formats formatoQt() makes of the classic ones), written by hand: Qt's
// writer reads the format again for every value. Any other format (names,
// one-letter fields, quoted text) is left to Qt's writer.
class FormatoNumerico
{
public:
    explicit FormatoNumerico(const QString &formatoQt)
    {
        // Splits the format into runs of one repeated character. Example: "dd/MM/yyyy HH:mm:ss"
        // gives d×2, "/", M×2, "/", y×4, " ", H×2, ":", m×2, ":", s×2.
        for (qsizetype i = 0; i < formatoQt.size();) {
            const QChar c = formatoQt.at(i);
            qsizetype n = 1;
            // Counts how long the run of the same character lasts, so "yyyy" is read as one run of
            // 4.
            while (i + n < formatoQt.size() && formatoQt.at(i + n) == c)
                ++n;
            const char campo = c.toLatin1();
            // A quote, or a letter run that esCampo rejects (such as "MMM" or a single "d"),
            // empties the pieces and marks the format invalid. From then on escribe always defers
            // to Qt's writer.
            if (c == QLatin1Char('\'') || (c.isLetter() && !esCampo(campo, n))) {
                m_piezas.clear();
                m_valido = false;
                return;
            }
            // Letter runs become fields. Neighbouring non-letter runs, such as ", ", are merged
            // into one text piece.
            if (c.isLetter())
                m_piezas.push_back({campo, static_cast<int>(n), QString()});
            else if (!m_piezas.empty() && m_piezas.back().campo == 0)
                m_piezas.back().texto += QStringView(formatoQt).mid(i, n);
            else
                m_piezas.push_back({0, 0, QStringView(formatoQt).mid(i, n).toString()});
            i += n;
        }
    }

    // The date written, or nothing when Qt's writer must write it.
    std::optional<QString> escribe(const QDateTime &fecha) const
    {
        const QDate d = fecha.date();
        // Years outside 1..9999 are left to Qt's writer. This also keeps year / 100 below 100, so
        // dosCifras always writes exactly two digits.
        if (!m_valido || d.year() < 1 || d.year() > 9999)
            return std::nullopt;
        const QTime t = fecha.time();
        QString texto;
        // Leaves room for the longest expected result, "dd/MM/yyyy HH:mm:ss" (19 characters).
        texto.reserve(24);
        for (const Pieza &p : m_piezas) {
            switch (p.campo) {
            case 0: texto += p.texto; break;
            case 'd': dosCifras(texto, d.day()); break;
            case 'M': dosCifras(texto, d.month()); break;
            case 'H': dosCifras(texto, t.hour()); break;
            case 'm': dosCifras(texto, t.minute()); break;
            case 's': dosCifras(texto, t.second()); break;
            // A four-wide year is written as two pairs. Example: year 305 gives "03" then "05",
            // which reads "0305". A two-wide year writes only year % 100.
            case 'y':
                if (p.ancho == 4)
                    dosCifras(texto, d.year() / 100);
                dosCifras(texto, d.year() % 100);
                break;
            }
        }
        return texto;
    }

private:
    struct Pieza
    {
        // For a field piece, campo is the format letter and ancho is the run length; only 'y'
        // reads ancho.
        char campo; // 0: text between fields
        int ancho;
        QString texto;
    };

    // Accepts only runs of exactly two of d, M, H, m, s, y, or four y.
    static bool esCampo(char campo, qsizetype n)
    {
        return (n == 2 && std::strchr("dMHmsy", campo)) || (n == 4 && campo == 'y');
    }
    // Expects n between 0 and 99. Example: 7 is written as "07".
    static void dosCifras(QString &texto, int n)
    {
        texto += QLatin1Char(char('0' + n / 10));
        texto += QLatin1Char(char('0' + n % 10));
    }

    std::vector<Pieza> m_piezas;
    // Cleared for good once the constructor meets an unsupported run.
    bool m_valido = true;
};

// A field's text written in a date format; a text that reads as no date
// stays as it is.
QString comoFecha(const Variant &valor, const QString &formato)
{
    // Every row asks for one of the same two formats.
    struct Compilado
    {
        QString formato;
        QString qt;
        FormatoNumerico numerico;
    };
    // Holds a single entry keyed by the format text. A call with any other format rebuilds the
    // entry and replaces it.
    static std::optional<Compilado> ultimo;
    if (!ultimo || formato != ultimo->formato) {
        const QString qt = formatoQt(formato);
        ultimo.emplace(Compilado{formato, qt, FormatoNumerico(qt)});
    }
    // Tries the hand-written writer first and falls back to QDateTime::toString with the converted
    // format.
    const auto escribe = [](const QDateTime &fecha) {
        if (std::optional<QString> texto = ultimo->numerico.escribe(fecha))
            return *std::move(texto);
        return fecha.toString(ultimo->qt);
    };
    // A value already of date type is written directly. A date-typed value that is invalid falls
    // through to the text path below.
    if (valor.type() == Variant::Type::Date) {
        const QDateTime fecha = valor.toDateTime();
        if (fecha.isValid())
            return escribe(fecha);
    }
    // Other values are turned into text and then parsed as a date. When the text does not parse,
    // it is returned unchanged, so blank fields and non-dates pass through as they are.
    const QString texto = gFunciones->CampoTexto(valor);
    const QDateTime fecha = Variant(texto).toDateTime();
    return fecha.isValid() ? escribe(fecha) : texto;
}

// The column's value as text, using gFunciones->CampoTexto.
QString texto(const Campo &campo, const QString &columna)
{
    return gFunciones->CampoTexto(campo(columna));
}

// A missing column counts as false.
bool verdadero(const Campo &campo, const QString &columna)
{
    const Variant v = campo(columna);
    return !v.isMissing() && v.toBool();
}

// Writes the column in the format FormatoFecha() gives.
QString comoFecha(const Campo &campo, const QString &columna)
{
    return comoFecha(campo(columna), FormatoFecha());
}

} // namespace

// --- voucher groups ----------------------------------------------------------

bool EsFamiliaVentas(const QString &tc)
{
    // Neither list includes PR, T3 or OC, which callers test for separately.
    return unoDe(tc, {QLatin1String("OT"), QLatin1String("FC"), QLatin1String("RM"), QLatin1String("ND"),
                      QLatin1String("NC"), QLatin1String("NCFP"), QLatin1String("OP"), QLatin1String("NP"),
                      QLatin1String("FP"), QLatin1String("GF")});
}

bool EsFamiliaCompras(const QString &tc)
{
    return unoDe(tc, {QLatin1String("FCC"), QLatin1String("NCC"), QLatin1String("LNCC"), QLatin1String("NCCP"),
                      QLatin1String("NDC"), QLatin1String("LNDC"), QLatin1String("RMC"), QLatin1String("NCPE"),
                      QLatin1String("NDPR")});
}

// --- type aliases ------------------------------------------------------------

Alias AplicaAlias(const QString &tc)
{
    struct Regla
    {
        QLatin1String alias;
        QLatin1String base;
        bool soloPendientes;
        bool esTransporte;
    };
    // Each rule maps an alias to its base code and the flags it turns on. FC/ANTICIPOS and
    // FP/PENDIENTES only rename the code.
    static const Regla reglas[] = {
        {QLatin1String("RM/PENDIENTES"), QLatin1String("RM"), true, false},
        {QLatin1String("NP/PENDIENTES"), QLatin1String("NP"), true, false},
        {QLatin1String("OT/PENDIENTES"), QLatin1String("OT"), true, false},
        {QLatin1String("RM/PENDIENTES_COMPRAS"), QLatin1String("RMC"), true, false},
        {QLatin1String("PR/PENDIENTES"), QLatin1String("PR"), true, false},
        {QLatin1String("FC/ANTICIPOS"), QLatin1String("FC"), false, false},
        {QLatin1String("RM/TRANSPORTE"), QLatin1String("RM-T"), false, true},
        {QLatin1String("FP/PENDIENTES"), QLatin1String("FP"), false, false},
    };
    // Starts with the code as given and both flags false. A code that matches no rule comes back
    // unchanged.
    Alias a{tc};
    // No base code is itself an alias, so at most one rule matches. Example: "rm/pendientes" gives
    // tc "RM" with soloPendientes true.
    for (const Regla &r : reglas) {
        if (es(a.tc, r.alias)) {
            a.tc = r.base;
            a.soloPendientes |= r.soloPendientes;
            a.esTransporte |= r.esTransporte;
        }
    }
    return a;
}

// --- headings and images -----------------------------------------------------

QList<Encabezado> Encabezados(const QString &tc)
{
    const auto h = [](const char *texto, int letras) { return Encabezado{QString::fromUtf8(texto), letras}; };
    // "RM-T" is tested first. It belongs to neither family, so without this test it would get the
    // default headings.
    if (es(tc, QLatin1String("RM-T")))
        return {h("ID", 5), h("COMPROBANTE", 15), h("COMPLEMENTO", 6), h("FECHA", 20), h("CUENTA", 13)};
    // The family tests come before PR, T3 and OC, but none of those three is in a family, so the
    // order only matters for "RM-T".
    if (EsFamiliaVentas(tc))
        return {h("FECHA", 20), h("COMPROBANTE", 15), h("ID", 5), h("NOMBRE", 21), h("Referencia", 15),
                h("IMPORTE", 10)};
    if (EsFamiliaCompras(tc))
        return {h("FECHA", 13), h("COMPROBANTE", 15), h("PROVEEDOR", 15), h("NOMBRE", 21), h("CONCEPTO", 21),
                h("IMPORTE", 10)};
    if (es(tc, QLatin1String("PR")))
        return {h("FECHA", 13), h("COMPROBANTE", 15), h("NOMBRE", 21), h("ID", 5), h("Referencia", 21),
                h("IMPORTE", 10)};
    if (es(tc, QLatin1String("T3")))
        return {h("Nº Int.", 7), h("FECHA", 13), h("COMPROBANTE", 15), h("ID", 4), h("FH Envio", 10),
                h("FH Recep", 10)};
    if (es(tc, QLatin1String("OC")))
        return {h("FECHA", 13), h("PROVEEDOR", 13), h("COMPROBANTE", 17), h("IMPORTE", 9), h("COMENTARIOS", 15),
                h("Inf. Recepción", 15)};
    // Any other code, including an unknown one, gets these default headings.
    return {h("FECHA", 13), h("COMPROBANTE", 15), h("CUENTA", 15), h("NOMBRE", 21), h("CONCEPTO", 21),
            h("IMPORTE", 10)};
}

const QStringList &EtiquetasImagenes()
{
    // A tag's index is its position here, counted from 1 by IndiceImagen. The first eight are
    // PR=1, Anulado=2, Aprobado=3, FC=4, NC=5, ND=6, OT=7 and Generico=8.
    static const QStringList etiquetas = {
        QStringLiteral("PR"), QStringLiteral("Anulado"), QStringLiteral("Aprobado"), QStringLiteral("FC"),
        QStringLiteral("NC"), QStringLiteral("ND"), QStringLiteral("OT"), QStringLiteral("Generico"),
        QStringLiteral("T3"), QStringLiteral("OC"), QStringLiteral("OCG"),
    };
    return etiquetas;
}

qint16 IndiceImagen(const QStringList &etiquetas, const QString &texto)
{
    // Searches in a straight line and gives a position counted from 1. Zero means no tag matched.
    const auto busca = [&](const QString &t) -> qint16 {
        const QString buscado = t.trimmed();
        for (qsizetype i = 0; i < etiquetas.size(); ++i) {
            if (etiquetas.at(i).trimmed().compare(buscado, Qt::CaseInsensitive) == 0)
                return static_cast<qint16>(i + 1);
        }
        return 0;
    };
    // A zero result falls through to the "Generico" search. Example with EtiquetasImagenes():
    // "FCC" is not a tag, so the result is Generico's position, 8.
    if (const qint16 propio = busca(texto))
        return propio;
    return busca(QStringLiteral("Generico"));
}

// --- hand-back ---------------------------------------------------------------

Entrega EntregaDe(const QString &tc)
{
    // The families are tested first. PR, T3 and OC belong to neither, so the order does not change
    // the result for them.
    if (EsFamiliaVentas(tc))
        return Entrega::Ventas;
    if (EsFamiliaCompras(tc))
        return Entrega::Compras;
    if (es(tc, QLatin1String("PR")))
        return Entrega::Presupuesto;
    if (es(tc, QLatin1String("T3")))
        return Entrega::Terceros;
    if (es(tc, QLatin1String("OC")))
        return Entrega::OrdenCompra;
    return Entrega::Otro;
}

// --- statement ---------------------------------------------------------------

QString ClausulaBusqueda(const QString &nombre, const QString &numero)
{
    // A box counts when it is not empty and is not its prompt text. The prompt test ignores case
    // but not blanks. A box holding only blanks still counts, and its trimmed text gives the
    // pattern "%%".
    const auto cuenta = [](const QString &caja, const char *aviso) {
        return !caja.isEmpty() && caja.compare(QLatin1String(aviso), Qt::CaseInsensitive) != 0;
    };
    // LiteralSQL::PatronLike is given the trimmed box text with a % added on each side.
    const auto condicion = [](const char *columna, const QString &caja) {
        return QStringLiteral("AND %1 LIKE %2 ").arg(QLatin1String(columna),
                                                     LiteralSQL::PatronLike(QLatin1Char('%') + caja.trimmed()
                                                                            + QLatin1Char('%')));
    };
    QString clausula;
    if (cuenta(nombre, "Buscar por nombre..."))
        clausula = condicion("NOMBRE", nombre);
    // This assignment replaces the name condition, so the number box wins when both count.
    if (cuenta(numero, "Buscar por Numero..."))
        clausula = condicion("IDCOMPROBANTE", numero);
    return clausula;
}

bool QuitaWhere(QString &filtro)
{
    // Only the captured word is removed, so blanks before and after it stay. Example: "  where
    // a=1" becomes "   a=1". The \b keeps a word such as "whereabouts" from matching.
    static const QRegularExpression where(QStringLiteral("^\\s*(where)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = where.match(filtro);
    if (!m.hasMatch())
        return false;
    filtro.remove(m.capturedStart(1), m.capturedLength(1));
    return true;
}

QString ClausulaVigencia(const QString &vigencia, const QDateTime &fechaServidor)
{
    // The leading number of the setting, read by ConsultaLista::NumeroInicial, is rounded to a
    // whole number and clamped to the 16-bit range before the cast to int. This keeps a huge value
    // from overflowing.
    const double numero = std::nearbyint(ConsultaLista::NumeroInicial(vigencia));
    const int dias = static_cast<int>(std::clamp(numero, -32768.0, 32767.0));
    // Zero or a negative number means no validity limit.
    if (dias <= 0)
        return {};
    // Example: a setting of "30" gives the date 30 days before the server date, written in the
    // regional short date format.
    const QDate desde = fechaServidor.date().addDays(-dias);
    return QStringLiteral(" and fecha >= '") + desde.toString(Regional::current().shortDateFormat)
        + QStringLiteral("' ");
}

QString Sentencia(const QString &tc, bool soloPendientes, bool esTransporte, QString &filtro,
                  const QString &busqueda, const Entorno &entorno)
{
    // The trimmed code, as formatted by FormateaCodigo with width 4, is what goes inside every
    // quoted TC literal below.
    const QString code = gFunciones->FormateaCodigo(tc.trimmed(), 4);
    // Worked out before any QuitaWhere call. A condition made only of "WHERE" still counts here,
    // even though it is empty once the word is removed.
    const bool conFiltro = !filtro.trimmed().isEmpty();
    // Compares the setting's value ignoring case but not blanks, and reads the setting only when a
    // branch needs it.
    const auto cfgEs = [&](const char *clave, QLatin1String valor) {
        return entorno.cfg(QLatin1String(clave)).compare(valor, Qt::CaseInsensitive) == 0;
    };
    // Reads filtro at call time, after QuitaWhere, so no " AND " is added once the condition has
    // become empty.
    const auto andSiFiltro = [&] { return filtro.trimmed().isEmpty() ? QString() : QStringLiteral(" AND "); };
    const QLatin1String si("SI");
    const QLatin1String no("NO");

    // This branch must come before the EsCompra test, because RMC is also a purchase type and
    // would otherwise read C_MV_CPTE.
    if (es(tc, QLatin1String("RMC")) && soloPendientes)
        return QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, TC,IDCOMPROBANTE, ID,FECHA, Importe FROM "
                              "C_RemitosPendientes with(nolock) WHERE TC = '")
            + code + QStringLiteral("' ") + busqueda + QStringLiteral(" AND ") + filtro
            + QStringLiteral(" ORDER BY IDCOMPROBANTE DESC");

    // For pending delivery notes, the UsaRemitoContado setting chooses V_RemitosPendientes.
    // Otherwise the query reads V_MV_CPTE, limited to rows that are not complementary, not
    // finished and not blocked.
    if (es(tc, QLatin1String("RM")) && soloPendientes) {
        if (conFiltro) {
            if (cfgEs("UsaRemitoContado", si))
                return QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, "
                                      "Importe, '' AS OBSERVACIONES FROM V_RemitosPendientes with(nolock) WHERE TC = '")
                    + code + QStringLiteral("' ") + busqueda + QStringLiteral(" AND ") + filtro
                    + QStringLiteral(" ORDER BY IDCOMPROBANTE DESC");
            return QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe, "
                                  "OBSERVACIONES,FechaHora_Grabacion  FROM V_MV_CPTE with(nolock) WHERE "
                                  "COMPLEMENTARIO = 0 AND TC = '")
                + code + QStringLiteral("'") + busqueda + QStringLiteral(" AND ") + filtro
                + QStringLiteral("  AND FINALIZADA = 0 AND BLOQUEADA = 0 ORDER BY IDCOMPROBANTE DESC");
        }
        // Without a condition, V_RemitosPendientes is used only when UsaRemitoContado is SI and
        // EntregaParcialRemito is not.
        if (cfgEs("UsaRemitoContado", si) && !cfgEs("EntregaParcialRemito", si))
            return QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe "
                                  "FROM V_RemitosPendientes with(nolock) WHERE TC = '")
                + code + QStringLiteral("'") + busqueda + QStringLiteral(" ORDER BY IDCOMPROBANTE DESC");
        return QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, "
                              "Importe,Fechahora_grabacion,fechahora_modificacion FROM V_MV_CPTE with(nolock) WHERE "
                              "COMPLEMENTARIO = 0 AND TC = '")
            + code + QStringLiteral("'") + busqueda
            + QStringLiteral(" AND FINALIZADA = 0 AND BLOQUEADA = 0 ORDER BY IDCOMPROBANTE DESC");
    }

    // Ignores both the caller's condition and the search clause.
    if (es(tc, QLatin1String("T3")))
        return QStringLiteral("SELECT * FROM V_MV_CPTETERCEROS  with(nolock)  ORDER BY ID,IDCOMPROBANTE, IDCOMPLEMENTO");

    // Reads MV_ASIENTOS and never adds the search clause. Without a condition, only rows with
    // SECUENCIA = 1 are listed.
    if (unoDe(tc, {QLatin1String("NCPE"), QLatin1String("NDPR")})) {
        if (conFiltro)
            return QStringLiteral("SELECT * FROM MV_ASIENTOS  with(nolock)  WHERE TC = '") + code
                + QStringLiteral("' AND ") + filtro + QStringLiteral(" ORDER BY SUCURSAL, NUMERO, LETRA DESC ");
        return QStringLiteral("SELECT * FROM MV_ASIENTOS  with(nolock)  WHERE TC = '") + code
            + QStringLiteral("' AND SECUENCIA = 1 ORDER BY SUCURSAL, NUMERO, LETRA DESC");
    }

    // Follows the pending RMC branch, so RMC reaches this branch only when soloPendientes is
    // false.
    if (EsCompra(tc)) {
        if (conFiltro)
            return QStringLiteral("SELECT * FROM C_MV_CPTE  with(nolock)  WHERE TC = '") + code + QStringLiteral("'")
                + busqueda + QStringLiteral(" AND ") + filtro + QStringLiteral(" ORDER BY IDCOMPROBANTE DESC ");
        return QStringLiteral("SELECT * FROM C_MV_CPTE  with(nolock)  WHERE TC = '") + code + QStringLiteral("'")
            + busqueda + QStringLiteral(" ORDER BY IDCOMPROBANTE DESC");
    }

    // Both OT branches read V_OT_Pendientes. This one adds the condition with " AND " whether or
    // not it is empty.
    if (es(tc, QLatin1String("OT")) && soloPendientes)
        return QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, "
                              "IDCOMPlemento,ID,FECHA, Importe,FechaHora_Grabacion,FechaHOra_Modificacion FROM "
                              "V_OT_Pendientes with(nolock) WHERE TC = '")
            + code + QStringLiteral("'") + busqueda + QStringLiteral(" AND ") + filtro
            + QStringLiteral(" ORDER BY IDCOMPROBANTE DESC");

    if (es(tc, QLatin1String("OT"))) {
        if (conFiltro)
            return QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, IDCOMPlemento , "
                                  "ID,FECHA, Importe,FechaHora_Grabacion,FechaHOra_Modificacion FROM V_OT_Pendientes "
                                  "with(nolock) WHERE TC = '")
                + code + QStringLiteral("'") + busqueda + QStringLiteral(" AND ") + filtro
                + QStringLiteral(" ORDER BY IDCOMPROBANTE DESC");
        return QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, IDCOMPlemento , ID,FECHA, "
                              "Importe FROM V_OT_Pendientes with(nolock) WHERE TC = '")
            + code + QStringLiteral("'") + busqueda + QStringLiteral(" ") + QStringLiteral(" ORDER BY IDCOMPROBANTE DESC");
    }

    // Limits the list to vouchers that are not finished and not cancelled. The condition, when
    // given, comes before those tests.
    if (es(tc, QLatin1String("NP")) && soloPendientes) {
        if (conFiltro)
            return QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE,IDCOMPLEMENTO, "
                                  "ID,FECHA, Importe, FechaPreparacion, "
                                  "fechahora_grabacion,IdPalm,Observaciones,Fechahora_grabacion,fechahora_modificacion "
                                  "FROM V_MV_CPTE  with(nolock)  WHERE TC = '")
                + code + QStringLiteral("'") + busqueda + QStringLiteral(" AND ") + filtro
                + QStringLiteral(" AND FINALIZADA = 0 and anulada = 0 ORDER BY IDCOMPROBANTE DESC");
        return QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE,IDCOMPLEMENTO, ID,FECHA, "
                              "Importe,FechaPreparacion,fechahora_grabacion,IdPalm,Observaciones,Fechahora_grabacion,"
                              "fechahora_modificacion FROM V_MV_CPTE with(nolock) WHERE TC = '")
            + code + QStringLiteral("'") + busqueda
            + QStringLiteral(" AND FINALIZADA = 0 and anulada = 0 ORDER BY IDCOMPROBANTE DESC");
    }

    // Only the pending quotes reach this branch; PR without the flag uses the generic statement at
    // the end. The validity clause is worked out once and used in both statements.
    if (es(tc, QLatin1String("PR")) && soloPendientes) {
        const QString vigencia =
            ClausulaVigencia(entorno.cfg(QStringLiteral("VigenciaPresupuestos")), entorno.fechaServidor());
        // When NPSinAprobar is NO, only approved quotes are listed.
        const bool soloAprobados = cfgEs("NPSinAprobar", no);
        if (conFiltro)
            return QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe, "
                                  "comentarios,Fechahora_grabacion,fechahora_modificacion FROM V_MV_CPTE with(nolock) "
                                  "WHERE TC = '")
                + code + QStringLiteral("'") + busqueda
                + (soloAprobados ? QStringLiteral(" AND APROBADO = 1 AND ") : QStringLiteral(" AND   ")) + filtro
                + vigencia + QStringLiteral(" AND FINALIZADA = 0 ORDER BY IDCOMPROBANTE DESC");
        return QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe, "
                              "comentarios FROM V_PR_PENDIENTES with(nolock)  WHERE TC = '")
            + code + QStringLiteral("'") + busqueda + vigencia
            + (soloAprobados ? QStringLiteral(" AND APROBADO = 1 ORDER BY IDCOMPROBANTE DESC")
                             : QStringLiteral(" ORDER BY IDCOMPROBANTE DESC"));
    }

    // The leading WHERE is removed first, so the condition can follow the fixed tests as "AND
    // ...". Example: "WHERE ID = 5" ends up as "(ANULADA = 0) AND  ID = 5".
    if (es(tc, QLatin1String("OC"))) {
        QuitaWhere(filtro);
        return QStringLiteral(" SELECT FECHA, CUENTA , NOMBRE, ANULADA, APROBADO, TC,IDCOMPROBANTE, ID,Importe, "
                              "comentarios, Garantia FROM C_MV_CPTE  with(nolock) WHERE TC = '")
            + code + QStringLiteral("'") + busqueda
            + QStringLiteral(" AND (APROBADO = 1) AND (FINALIZADO = 0) AND (ANULADA = 0)") + andSiFiltro() + filtro
            + QStringLiteral(" ORDER BY IDCOMPROBANTE DESC");
    }

    // The condition comes before the search clause here. Since the search clause starts with AND,
    // an empty condition still gives a valid join.
    if (es(tc, QLatin1String("FP"))) {
        QuitaWhere(filtro);
        return QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, "
                              "Importe,Fechahora_grabacion,fechahora_modificacion FROM V_MV_CPTE with(nolock) WHERE "
                              "TC = '")
            + code + QStringLiteral("' ") + andSiFiltro() + filtro + QStringLiteral(" ") + busqueda
            + QStringLiteral("  AND FINALIZADA = 0 ORDER BY IDCOMPROBANTE DESC");
    }

    // Comes after the pending RM branch, so it applies only when soloPendientes is false. It uses
    // the fixed TC N'RM' and never adds the code or the search clause.
    if (es(tc, QLatin1String("RM")) && esTransporte) {
        QuitaWhere(filtro);
        return QStringLiteral(
                   "SELECT dbo.V_MV_Stock.TC, dbo.V_MV_Stock.IDCOMPROBANTE, dbo.V_MV_Stock.IDCOMPLEMENTO, "
                   "dbo.V_MV_Stock.FECHA,dbo.V_MV_Stock.CUENTAPROVEEDOR "
                   " FROM         dbo.V_MV_Stock LEFT OUTER JOIN"
                   " dbo.MV_APLICACION ON dbo.V_MV_Stock.IDCOMPROBANTE = dbo.MV_APLICACION.IDComprobante_Origen AND"
                   " dbo.V_MV_Stock.TC = dbo.MV_APLICACION.Tco_Origen"
                   " WHERE     (dbo.V_MV_Stock.TC = N'RM') AND (dbo.V_MV_Stock.IDVIAJE = N'TTE') AND "
                   "(dbo.V_MV_Stock.Revisado = 0) AND (dbo.MV_APLICACION.TC = N'FC' OR dbo.MV_APLICACION.TC = N'TKFC' "
                   "OR dbo.MV_APLICACION.TC = N'TK') ")
            + andSiFiltro() + filtro
            + QStringLiteral(" GROUP BY dbo.V_MV_Stock.TC,dbo.V_MV_Stock.IDCOMPROBANTE,dbo.V_MV_Stock.IDCOMPLEMENTO,"
                             "dbo.V_MV_Stock.FECHA,dbo.V_MV_Stock.CUENTAPROVEEDOR ORDER BY dbo.V_MV_Stock.FECHA DESC,"
                             "dbo.V_MV_Stock.IDCOMPROBANTE,dbo.V_MV_Stock.IDCOMPLEMENTO");
    }

    // Every type not handled above reads V_MV_CPTE by TC. For RM the rows are also limited to
    // those that are not complementary, and, without a condition, not blocked.
    const bool rm = es(tc, QLatin1String("RM"));
    if (conFiltro)
        return (rm ? QStringLiteral("SELECT * FROM V_MV_CPTE  with(nolock)  WHERE COMPLEMENTARIO = 0 AND TC = '")
                   : QStringLiteral("SELECT * FROM V_MV_CPTE  with(nolock)  WHERE TC = '"))
            + code + QStringLiteral("'") + busqueda + QStringLiteral(" AND ") + filtro
            + QStringLiteral(" ORDER BY  IDCOMPROBANTE DESC, IDCOMPLEMENTO ASC  ");
    return (rm ? QStringLiteral("SELECT * FROM V_MV_CPTE  with(nolock)  WHERE COMPLEMENTARIO = 0 AND BLOQUEADA = 0 AND "
                                "TC = '")
               : QStringLiteral("SELECT * FROM V_MV_CPTE  with(nolock)  WHERE   TC = '"))
        + code + QStringLiteral("'") + busqueda + QStringLiteral(" ORDER BY IDCOMPROBANTE DESC, IDCOMPLEMENTO ASC");
}

// --- rows --------------------------------------------------------------------

FilaVale Fila(const QString &tc, bool soloPendientes, bool esTransporte, const Campo &campo, DB_Dll &datos)
{
    FilaVale f;
    // The names are the literals' own text (no copy made): the recordset
    // knows a name it was asked for by its text's address.
    const auto t = [&](QStringView columna) {
        return texto(campo, QString::fromRawData(columna.data(), columna.size()));
    };

    // The transport row has no texto and no image tag, only four sub-items.
    if (es(tc, QLatin1String("RM")) && esTransporte) {
        f.subitems = {t(u"IdComprobante"), t(u"IdComplemento"), comoFecha(campo, QStringLiteral("Fecha")),
                      t(u"CuentaProveedor")};
        return f;
    }
    // The T3 row has no image tag.
    if (es(tc, QLatin1String("T3"))) {
        f.texto = t(u"ID");
        f.subitems = {comoFecha(campo, QStringLiteral("Fecha")), t(u"IdComprobante"), t(u"IdComplemento"),
                      t(u"FECHAENVIADO"), t(u"FECHARECIBIDO")};
        return f;
    }
    if (EsCompra(tc)) {
        // A purchase voucher's tag is its own code, such as "FCC". EtiquetasImagenes() has no such
        // tag, so IndiceImagen gives Generico's position for it.
        f.imagen = verdadero(campo, QStringLiteral("Anulada")) ? QStringLiteral("Anulado") : tc;
        f.texto = comoFecha(campo, QStringLiteral("Fecha"));
        f.subitems = {t(u"IdComprobante"), t(u"Cuenta"), t(u"Nombre"), t(u"Importe")};
        return f;
    }
    if (unoDe(tc, {QLatin1String("NCPE"), QLatin1String("NDPR")})) {
        f.imagen = tc;
        f.texto = comoFecha(campo, QStringLiteral("Fecha"));
        const QString cuenta = t(u"Cuenta");
        // The voucher number is Sucursal, Numero and letra joined with no separator. The
        // supplier's name is looked up through datos.DatosTabla in VT_PROVEEDORES by the account.
        f.subitems = {t(u"Sucursal") + t(u"Numero") + t(u"letra"), cuenta,
                      datos.DatosTabla(QStringLiteral("VT_PROVEEDORES"), cuenta, QStringLiteral("RAZON_SOCIAL"),
                                       QStringLiteral("Codigo"), Variant(qint32(8)), QString())
                          .toString(),
                      t(u"Detalle"), t(u"Importe")};
        return f;
    }
    if (es(tc, QLatin1String("PR"))) {
        f.imagen = verdadero(campo, QStringLiteral("Anulada")) ? QStringLiteral("Anulado") : tc;
        f.texto = comoFecha(campo, QStringLiteral("Fecha"));
        f.subitems = {t(u"IdComprobante"), t(u"Nombre"), t(u"Comentarios"), t(u"Importe")};
        return f;
    }
    if (es(tc, QLatin1String("OC"))) {
        f.imagen = tc;
        // Each later check overrides the one before: cancelled beats guarantee, and guarantee
        // beats the plain "OC" tag.
        if (verdadero(campo, QStringLiteral("Garantia")))
            f.imagen = QStringLiteral("OCG");
        if (verdadero(campo, QStringLiteral("Anulada")))
            f.imagen = QStringLiteral("Anulado");
        f.texto = comoFecha(campo, QStringLiteral("Fecha"));
        const QString id = t(u"IdComprobante");
        // The last sub-item is the receiving report looked up for this order. The id is passed
        // through LiteralSQL::Interior before it goes inside the quoted literal.
        f.subitems = {t(u"Cuenta") + QLatin1Char(' ') + t(u"Nombre"), id, t(u"Importe"), t(u"Comentarios"),
                      datos.DatosTabla(QStringLiteral("v_mv_stock"), QStringLiteral("OC"), QStringLiteral("idcomprobante"),
                                       QStringLiteral("TC_origen"), Variant(qint32(8)),
                                       QStringLiteral(" TC = 'IR' AND TC_ORIGEN = 'OC' AND IDCOMPROBANTE_ORIGEN ='")
                                           + LiteralSQL::Interior(id)
                                           + QLatin1Char('\''))
                          .toString()};
        return f;
    }

    f.imagen = tc;
    // A cancelled voucher's tag wins over an approved one.
    if (verdadero(campo, QStringLiteral("Anulada")))
        f.imagen = QStringLiteral("Anulado");
    else if (verdadero(campo, QStringLiteral("APROBADO")))
        f.imagen = QStringLiteral("Aprobado");
    // Applies only when the record's own TC column is also NP. When isMissing() holds for
    // FechaPreparacion, the row is marked omitir and returned before texto and subitems are set.
    // Otherwise the tag is forced to "Aprobado", replacing even "Anulado".
    if (es(tc, QLatin1String("NP")) && soloPendientes && es(t(u"TC"), QLatin1String("NP"))) {
        if (campo(QStringLiteral("FechaPreparacion")).isMissing()) {
            f.omitir = true;
            return f;
        }
        f.imagen = QStringLiteral("Aprobado");
    }
    // The recording timestamp comes first, in a fixed format. When it is blank, or is blank text
    // that does not parse as a date, the Fecha column in FormatoFecha() is used instead.
    f.texto = comoFecha(campo(QStringLiteral("FechaHora_Grabacion")), QStringLiteral("dd/mm/yyyy hh:mm:ss"));
    if (f.texto.trimmed().isEmpty())
        f.texto = comoFecha(campo, QStringLiteral("Fecha"));
    const bool conComplemento = unoDe(tc, {QLatin1String("OT"), QLatin1String("FC"), QLatin1String("NP")});
    const bool conObservaciones = unoDe(tc, {QLatin1String("NP"), QLatin1String("FC"), QLatin1String("RM")});
    // There are always five sub-items in fixed positions. Types without a complement or
    // observations get empty strings, which keeps the columns aligned with Encabezados.
    f.subitems = {t(u"IdComprobante"), conComplemento ? t(u"IdComplemento") : QString(), t(u"Nombre"),
                  conObservaciones ? t(u"Observaciones") : QString(), t(u"Importe")};
    return f;
}

} // namespace ConsultaComprobantes
