#include "sending/emailaux.h"

#include "data/db_dll.h"
#include "platform/db/errors.h"
#include "platform/db/recordset.h"
#include "platform/lib/apppaths.h"
#include "platform/lib/componentes.h"
#include "platform/lib/safefile.h"
#include "platform/text/win1252.h"
#include "platform/ui/dialogs.h"
#include "sending/relojes.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <exception>
#include <limits>
#include <span>

namespace eMailAux {

namespace {

const QString kCRLF = QStringLiteral("\r\n");
const QString kNombreHoja = QStringLiteral("Style_RezuZEZA.css");
const QString kSubcarpetaCorreo = QStringLiteral("correo");

// Error number of a file that cannot be written, as the error dialogs show it.
constexpr qint32 kErrAccesoArchivo = 75;

// The sheet's fixed lines: lines 1 to 22 come before the classification
// rules, the rest after them.
constexpr int kLineasAntesDeClasificaciones = 22;
const char *const kHojaEstilos[] = {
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
    ".TableRow{ background: #E6E6E6; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
    ".TableRow2{ background: #f0dab9; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
    ".TableRowPar{ background: #E6E6E6; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
    ".TableRowImpar{ background: white; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
    ".TableNormal{ background: #E6E6E6; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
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

// The report file is looked for as a plain, visible file.
bool reporteEncontrado(const QString &archivoReporte)
{
    const QFileInfo info(archivoReporte);
    return info.isFile() && !info.isHidden();
}

bool avisaSiFaltaReporte(const QString &archivoReporte)
{
    if (reporteEncontrado(archivoReporte))
        return false;
    ui::MsgBox(QStringLiteral("No se encontró el Reporte: ") + kCRLF + archivoReporte, ui::vbInformation,
               QStringLiteral("Aviso al Operador!!!"));
    return true;
}

QString reglaClasificacion(const QString &codigo, const QString &color)
{
    return QStringLiteral(".TableRowClasificacion") + codigo.trimmed() + QStringLiteral("{ background: ")
        + color.trimmed() + QStringLiteral("; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}");
}

} // namespace

QString ArchivoTemporal(const QString &Nombre, QString &Extension)
{
    if (!Extension.startsWith(QLatin1Char('.')))
        Extension.prepend(QLatin1Char('.'));
    const QString carpeta = AppPaths::tempFolder();
    if (carpeta.isEmpty())
        return QString();
    const QString nombre = Nombre.isEmpty() ? Relojes::Equipo().time().toString(QStringLiteral("HHmmss")) : Nombre;
    const QString ruta = carpeta + nombre + Extension;
    // A failed delete is passed over: the path is returned all the same.
    SafeFile::remove(ruta);
    return ruta;
}

void ExportarReporte(const QString &ArchivoReporte, const QString &ArchivoDestino, qint32 Formato)
{
    if (avisaSiFaltaReporte(ArchivoReporte))
        return;
    // A failed export is passed over without a word.
    gReporte->ExportaArchivo(ArchivoReporte, ArchivoDestino, Formato);
}

void ExportarArchivo(const QString &ArchivoReporte, const QString &ArchivoDestino, qint32 Formato)
{
    if (avisaSiFaltaReporte(ArchivoReporte))
        return;
    for (;;) {
        const ErrInfo error = gReporte->ExportaArchivo(ArchivoReporte, ArchivoDestino, Formato);
        if (error.Number == 0)
            return;
        const int respuesta = ui::MsgBox(
            QStringLiteral("Ha ocurrido el siguiente error al intentar exportar el Archivo ")
                + QString::number(error.Number) + QLatin1Char(' ') + error.Description,
            ui::vbAbortRetryIgnore + ui::vbQuestion, QStringLiteral("ExportarArchivo"));
        // Retry exports again; Ignore goes on to the end, as Abort does.
        if (respuesta != ui::vbRetry)
            return;
    }
}

QString CarpetaHojaEstilos(const QString &Carpeta)
{
    return AppPaths::privateSubfolder(gFunciones->AgregaBarra(Carpeta), kSubcarpetaCorreo);
}

ErrInfo CrearHojaEstilos(const QString &Carpeta)
{
    const QString carpeta = CarpetaHojaEstilos(Carpeta);
    if (carpeta.isEmpty()) {
        return ErrInfo{kErrAccesoArchivo,
                       QStringLiteral("No se puede usar la carpeta %1%2").arg(gFunciones->AgregaBarra(Carpeta),
                                                                             kSubcarpetaCorreo),
                       QStringLiteral("CrearHojaEstilos")};
    }

    QString texto;
    int linea = 0;
    for (; linea < kLineasAntesDeClasificaciones; ++linea)
        texto += QString::fromUtf8(kHojaEstilos[linea]) + kCRLF;

    QString sql = QStringLiteral("select * from ta_clasificaciones");
    ado::Recordset rs;
    gDB->AbrirRecordset(sql, rs);
    ErrInfo error;
    try {
        while (!rs.Eof()) {
            const Variant color = rs.value(QStringLiteral("Color"));
            if (!color.isNull()) {
                // A colour that holds no number gives no rule.
                const QString html = ColorARGB(gFunciones->CampoTexto(color));
                if (!html.isEmpty())
                    texto += reglaClasificacion(gFunciones->CampoTexto(rs.value(QStringLiteral("Codigo"))), html)
                        + kCRLF;
            }
            rs.MoveNext();
        }
    } catch (const ado::DbError &e) {
        error = ErrInfo::fromDbError(e);
    }
    gDB->CierraRecordset(rs);
    if (error.Number != 0)
        return error;

    for (const char *resto : std::span(kHojaEstilos).subspan(linea))
        texto += QString::fromUtf8(resto) + kCRLF;
    if (!SafeFile::write(carpeta + kNombreHoja, Win1252::encode(texto))) {
        return ErrInfo{kErrAccesoArchivo, QStringLiteral("No se puede escribir %1").arg(carpeta + kNombreHoja),
                       QStringLiteral("CrearHojaEstilos")};
    }
    return ErrInfo{};
}

QString TextoAHTML(QString &Texto)
{
    Texto.replace(QLatin1Char('\r'), QStringLiteral("<BR>"));
    return QStringLiteral("<HTML><BODY>") + Texto + QStringLiteral("</BODY></HTML>");
}

QString ColorARGB(const QString &Color)
{
    static const QRegularExpression numero(QStringLiteral("^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)$"));
    QString texto = Color.trimmed();
    if (!numero.match(texto).hasMatch())
        return QString();
    bool ok = false;
    const double valor = texto.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // Rounded to the nearest whole number, halves to the even one.
    const double entero = std::nearbyint(valor);
    if (!ok || !std::isfinite(entero) || std::fabs(entero) >= 9.0e18)
        return QString();
    // The low 24 bits of the two's complement: blue, green, red.
    const auto bits = static_cast<quint32>(static_cast<qint64>(entero)) & 0xFFFFFFu;
    const auto dos = [](quint32 b) { return QStringLiteral("%1").arg(b & 0xFFu, 2, 16, QLatin1Char('0')).toUpper(); };
    return QLatin1Char('#') + dos(bits) + dos(bits >> 8) + dos(bits >> 16);
}

} // namespace eMailAux
