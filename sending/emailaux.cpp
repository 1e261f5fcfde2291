#include "sending/emailaux.h"

#include "data/db_dll.h"
#include "pages/clsrezuzeza_htm.h"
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

namespace eMailAux {

namespace {

const QString kCRLF = QStringLiteral("\r\n");
const QString kSubcarpetaCorreo = QStringLiteral("correo");

// Error number of a file that cannot be written, as the error dialogs show it.
constexpr qint32 kErrAccesoArchivo = 75;

// The mail sheet is the detail pages' sheet with their one table-row rule
// replaced by five rules of its own, followed by the classification rules.
constexpr qsizetype kReglaFilaPaginas = 17;
const char *const kReglasFila[] = {
    ".TableRow{ background: #E6E6E6; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
    ".TableRow2{ background: #f0dab9; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
    ".TableRowPar{ background: #E6E6E6; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
    ".TableRowImpar{ background: white; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
    ".TableNormal{ background: #E6E6E6; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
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

bool ExportarArchivo(const QString &ArchivoReporte, const QString &ArchivoDestino, qint32 Formato)
{
    if (avisaSiFaltaReporte(ArchivoReporte))
        return false;
    for (;;) {
        const ErrInfo error = gReporte->ExportaArchivo(ArchivoReporte, ArchivoDestino, Formato);
        if (error.Number == 0)
            return true;
        const int respuesta = ui::MsgBox(
            QStringLiteral("Ha ocurrido el siguiente error al intentar exportar el Archivo ")
                + QString::number(error.Number) + QLatin1Char(' ') + error.Description,
            ui::vbAbortRetryIgnore + ui::vbQuestion, QStringLiteral("ExportarArchivo"));
        // Retry exports again; Ignore goes on to the end, as Abort does.
        if (respuesta != ui::vbRetry)
            return false;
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

    const QStringList paginas = clsRezuZeza_HTM::lineasHojaEstilo();
    QString texto;
    for (const QString &linea : paginas.mid(0, kReglaFilaPaginas))
        texto += linea + kCRLF;
    for (const char *linea : kReglasFila)
        texto += QString::fromUtf8(linea) + kCRLF;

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

    for (const QString &linea : paginas.mid(kReglaFilaPaginas + 1))
        texto += linea + kCRLF;
    if (!SafeFile::write(carpeta + clsRezuZeza_HTM::nombreHojaEstilo(), Win1252::encode(texto))) {
        return ErrInfo{kErrAccesoArchivo, QStringLiteral("No se puede escribir %1").arg(carpeta + clsRezuZeza_HTM::nombreHojaEstilo()),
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
