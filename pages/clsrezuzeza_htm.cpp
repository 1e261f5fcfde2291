/*
 * Produces the detail pages' shared head and style sheet, and forwards the pending-list page and
 * the account-level questions to other classes. The sheet's lines are kept as a fixed table,
 * joined with CR LF and written through Win1252::writeFile into the folder that AgregaBarra
 * returns. The head that cabecera builds links the sheet by the same nombreHojaEstilo name, so the
 * two stay in step. writeHTML packs its filter arguments into a ListaPendientes::Filtros and lets
 * ListaPendientes::Escribe write the page with the current head. Each level method builds a fresh
 * clsReparteCentros and returns its answer.
 */
#include "pages/clsrezuzeza_htm.h"

#include "costcentres/clsrepartecentros.h"
#include "pages/listapendientes.h"
#include "platform/lib/componentes.h"
#include "platform/text/win1252.h"

namespace {

// The sheet's lines in output order, without line ends. They are read as UTF-8, so the accented
// comment lines reach the Windows-1252 writer as the intended characters only while this source is
// kept as UTF-8.
const char *const kHojaEstilo[] = {
    "/* Zavozav ud Ozazovizuvi: style sheet */",
    "/* Define colores, fuentes y atributos de estilo  */",
    "/* Background de página */",
    "body { background-color: #FFFFFF }",
    "/* Colores de los enlaces */",
    "A:active { COLOR: red; text-decoration: none}",
    "A:link { COLOR: black; text-decoration: none }",
    "A:visited { COLOR: black; text-decoration: none }",
    "A {COLOR: black; text-decoration: none }",
    "/* Colores generales */",
    ".Header { background: #EEEEEE; font-size: 17; FONT-WEIGHT: bolder; color: black;}",
    ".SubroutineHeader { COLOR: #3333cc; FONT-SIZE: 15; FONT-WEIGHT: bolder; Text-Decoration: Underline;}",
    "/* Colores de tabla */",
    ".TableTitulo{ background: #000066; font-size: 11; FONT-FAMILY: Verdana; Text-Decoration: Bold; color: #FFFFFF; }",
    ".TableCaption { background: #000066; font-size: 10; FONT-FAMILY: Verdana; color: #FFFFFF;}",
    ".TableSubcaption { background: #EEEEEE; font-size: 12; FONT-WEIGHT: bolder; color: #AA00AA;}",
    ".TableDetalles{ Border=0 CellPadding=3 CellSpacing=1;}",
    ".TableRow{ background: #34cccc; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
    ".TableRowAbierto{  font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
    ".TableRowColor { background: #FFFFFF; }",
    ".RowHeader { background: #EEEEFF;}",
    ".TableCABDetalle{ font-size: 10; FONT-FAMILY: verdana; font-color: black; Text-Decoration: Bold;}",
    ".TableRowDetalle{ font-size: 10; FONT-FAMILY: verdana; font-color: black; Text-Decoration: Italic;}",
    ".TableCabeceraCaption{ font-size: 11; FONT-FAMILY: arial; font-color: black; Text-Decoration: Bold;}",
    ".TableCabeceraValor{ font-size: 10; FONT-FAMILY: arial; font-color: black; Text-Decoration: Bold;}",
    ".TableCABpIE{ font-size: 10; FONT-FAMILY: verdana; font-color: black; Text-Decoration: Bold;}",
    "/* Barra de navegación */",
    ".BotonEnabled {background-color:#EEEEFF; color:#0000FF;}",
    ".BotonDisabled {background-color:#CCCCFF; color:#000000;}",
};

} // namespace

QStringList clsRezuZeza_HTM::lineasHojaEstilo()
{
    QStringList lineas;
    for (const char *linea : kHojaEstilo)
        lineas << QString::fromUtf8(linea);
    return lineas;
}

QString clsRezuZeza_HTM::nombreHojaEstilo()
{
    return QStringLiteral("Style_RezuZEZA.css");
}

bool clsRezuZeza_HTM::writeStyleCSS(const QString &strDirectorio) const
{
    const QString carpeta = gFunciones->AgregaBarra(strDirectorio);
    // An empty folder would put the sheet into the working folder.
    if (carpeta.isEmpty())
        return false;
    // Every line, the last one included, ends in CR LF; e.g. the lines "a" and "b" are written as
    // "a\r\nb\r\n".
    return Win1252::writeFile(carpeta + nombreHojaEstilo(), lineasHojaEstilo().join(QStringLiteral("\r\n"))
                                                               + QStringLiteral("\r\n"));
}

QString clsRezuZeza_HTM::getCabeceraHTML(const QString &Titulo, bool blnWithFrames) const
{
    // The only place where today's date enters; cabecera takes the date as an argument and reads
    // no clock.
    return cabecera(Titulo, blnWithFrames, QDate::currentDate());
}

QString clsRezuZeza_HTM::cabecera(const QString &Titulo, bool blnWithFrames, const QDate &fecha)
{
    // q2 is two double quotes, and each attribute value is written between such pairs. The parts
    // are joined with no line ends, so the head is a single line.
    const QString q2 = QStringLiteral("\"\"");
    QString t = QStringLiteral("<HTML>") + QStringLiteral("<HEAD>");
    t += QStringLiteral("<META NAME=") + q2 + QStringLiteral("; GENERATOR; ") + q2 + QStringLiteral("; CONTENT = ")
         + q2 + clsReparteCentros::nombreProducto() + q2 + QStringLiteral(" > ");
    t += QStringLiteral("<META HTTP-EQUIV=") + q2 + QStringLiteral("Content-Type") + q2 + QStringLiteral("; CONTENT = ")
         + q2 + QStringLiteral("; Text / html; Charset = iso - 8859 - 1; ") + q2 + QStringLiteral(" > ");
    // A fixed pattern: the date reads the same whatever the regional settings.
    t += QStringLiteral("<!-- Generado por Zavozav ud Ozazovizuvi - ") + fecha.toString(QStringLiteral("dd-MM-yyyy"))
         + QStringLiteral("-->");
    t += QStringLiteral("<TITLE> ") + Titulo + QStringLiteral("</TITLE>");
    t += QStringLiteral("<LINK REL =\"stylesheet\" TYPE=\"text/css\" HREF=\"") + nombreHojaEstilo()
         + QStringLiteral("\" TITLE=\"Style\">");
    t += QStringLiteral("</HEAD>");
    // With frames the head ends at </HEAD>, since a frameset page has no BODY.
    if (!blnWithFrames)
        t += QStringLiteral("<BODY>");
    return t;
}

void clsRezuZeza_HTM::writeHTML(const Variant &strNombreArchivo, const Variant &Titulo, const Variant &,
                                const QString &Fecha_Desde, const QString &Fecha_Hasta, const QString &Cuenta_Desde,
                                const QString &Cuenta_Hasta, const QString &NombreLike, const QString &Tc_Origen,
                                const QString &Suc_Origen, const QString &Numero_Origen, const QString &Letra_Origen,
                                const QStringList &Estados, int EstadosDesde) const
{
    // An aggregate initialiser fills the members in their declaration order, so reordering
    // Filtros' members would swap filters of the same type without any error.
    const ListaPendientes::Filtros filtros{Fecha_Desde,   Fecha_Hasta,  Cuenta_Desde, Cuenta_Hasta,
                                           NombreLike,    Tc_Origen,    Suc_Origen,   Numero_Origen,
                                           Letra_Origen,  Estados,      EstadosDesde};
    // The head's TITLE is always "RezuZeza"; Titulo only reaches the list's title table.
    ListaPendientes::Escribe(strNombreArchivo.toString(), getCabeceraHTML(QStringLiteral("RezuZeza")),
                             Titulo.toString(), filtros);
}

// One level table for every page class: the list page's.
QString clsRezuZeza_HTM::ObtenerColorNivel(const QString &Cuenta) const
{
    // A temporary clsReparteCentros per call, so nothing is cached here between calls.
    return clsReparteCentros().ObtenerColorNivel(Cuenta);
}

qint16 clsRezuZeza_HTM::ObtenerProximaCuenta(const QString &Cuenta) const
{
    // Same delegation for the end of the next level.
    return clsReparteCentros().ObtenerProximaCuenta(Cuenta);
}

qint16 clsRezuZeza_HTM::ObtenerAnteriorCuenta(const QString &Cuenta) const
{
    // Same delegation for the end of the level before.
    return clsReparteCentros().ObtenerAnteriorCuenta(Cuenta);
}
