/*
 * Prints reports through report::ReportDocument. The caller sets formulas with Formulas and
 * name/value options with Opcion. ImprimeReporte then builds a PrintRequest, opens the document
 * and refuses one without rows. It sends the document to the screen, a printer, a file or mail as
 * Destino says, and FinImpresion clears the formulas and options for the next job. Three
 * function-local statics hold test hooks: a preview handler, a printer redirection to PDF files
 * and a mail opener. These replace the dialog, the real printer and the mail program. Report
 * errors come back as ErrInfo with source MotorReportes.
 */
#include "platform/lib/motorreportes.h"

#include "platform/lib/apppaths.h"
#include "platform/report/datasource.h"
#include "platform/report/reportdocument.h"

#include <QDir>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>

namespace {

const QString kSource = QStringLiteral("MotorReportes");

MotorReportes::PreviewHandler &previewHandler()
{
    static MotorReportes::PreviewHandler handler;
    return handler;
}

MotorReportes::PrinterRedirect &printerRedirect()
{
    static MotorReportes::PrinterRedirect redirect;
    return redirect;
}

MotorReportes::MailOpener &mailOpener()
{
    static MotorReportes::MailOpener opener;
    return opener;
}

// Checked at compile time so that the number returned for an empty selection, which comes from
// report::kErrNoRows through failure, equals the one MotorReportes publishes.
static_assert(MotorReportes::kErrSinFilas == report::kErrNoRows);

// Keeps the report error's number and text but names MotorReportes as the source.
ErrInfo failure(const report::ReportError &e)
{
    return ErrInfo{e.number(), e.description(), kSource};
}

// A report whose selection finds no row is not printed: an empty page is
// no print of anything.
void requireRows(report::ReportDocument &document)
{
    if (!document.hasRows())
        throw report::ReportError(report::kErrNoRows,
                                  QStringLiteral("El reporte %1 no encontró datos para imprimir").arg(document.name()),
                                  kSource);
}

void showPreview(report::ReportDocument &document)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageLayout(document.pageLayout());
    printer.setDocName(document.name());
    QPrintPreviewDialog dialog(&printer);
    dialog.setWindowTitle(document.name());
    QString error;
    // The dialog asks for painting both for its preview pages and when printing from it. Paint
    // errors are caught inside the slot so that no exception crosses Qt's signal and event loop;
    // each one overwrites the previous text.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter *target) {
        try {
            document.paint(*target);
        } catch (const report::ReportError &e) {
            error = e.description();
        }
    });
    // The dialog's print button opens the print dialog on this printer.
    dialog.exec();
    // After the dialog closes, the last paint error is rethrown as an output error, so a preview
    // that failed to draw is reported to the caller.
    if (!error.isEmpty())
        throw report::ReportError(report::kErrOutput, error, kSource);
}

void printOn(report::ReportDocument &document, const QString &name)
{
    const MotorReportes::PrinterRedirect &redirect = printerRedirect();
    const QString missing = name.isEmpty() ? QStringLiteral("No se encuentra la impresora predeterminada")
                                           : QStringLiteral("No se encuentra la impresora ") + name;
    // With a redirect folder set, nothing reaches a device. The named printer, or the redirect's
    // defaultPrinter when the name is empty, must be in the redirect's printers list, and its
    // output becomes a numbered PDF file.
    if (!redirect.folder.isEmpty()) {
        const QString printerName = name.isEmpty() ? redirect.defaultPrinter : name;
        if (printerName.isEmpty() || !redirect.printers.contains(printerName))
            throw report::ReportError(report::kErrPrinter, missing, kSource);
        QString safe = printerName;
        // Slashes in the printer name become underscores so the file stays inside the redirect
        // folder.
        safe.replace(QLatin1Char('/'), QLatin1Char('_'));
        // Numbering starts at 1 and climbs past existing files: with "Caja-1.pdf" present, the
        // next print on "Caja" goes to "Caja-2.pdf".
        int n = 1;
        QString path;
        do {
            path = QDir(redirect.folder).filePath(QStringLiteral("%1-%2.pdf").arg(safe).arg(n++));
        } while (QFileInfo::exists(path));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setFullPage(true);
        printer.setPageLayout(document.pageLayout());
        printer.setDocName(document.name());
        document.paint(printer);
        return;
    }
    // An empty name asks for the system's default printer; a name the system does not know gives a
    // null info and the printer error.
    const QPrinterInfo info = name.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(name);
    if (info.isNull())
        throw report::ReportError(report::kErrPrinter, missing, kSource);
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageLayout(document.pageLayout());
    printer.setDocName(document.name());
    document.paint(printer);
}

void mail(report::ReportDocument &document)
{
    // The attachment is written only in the private temporary folder; when none can be had,
    // mailing fails instead of writing elsewhere.
    const QString folder = AppPaths::privateTempFolder();
    if (folder.isEmpty())
        throw report::ReportError(report::kErrMail, QStringLiteral("No hay una carpeta temporal segura para el adjunto"),
                                  kSource);
    // The file is named after the report, so mailing the same report again uses the same path.
    const QString pdf = AppPaths::withSlash(folder) + document.name() + QStringLiteral(".pdf");
    document.writeFile(pdf, report::kFilePdf);
    const QString program = QStringLiteral("xdg-email");
    const QStringList arguments = {QStringLiteral("--attach"), pdf};
    // startDetached does not wait, so success here means only that the mail program started.
    const bool started = mailOpener() ? mailOpener()(program, arguments) : QProcess::startDetached(program, arguments);
    if (!started)
        throw report::ReportError(report::kErrMail, QStringLiteral("No se pudo abrir el programa de correo"), kSource);
}

} // namespace

// Only the list is kept, replacing any earlier one; the index plays no part.
void MotorReportes::Formulas(const QStringList &formulas, int indice)
{
    Q_UNUSED(indice)
    m_formulas = formulas;
}

// Options are kept as alternating name, value entries. A name matched without regard to case has
// its value replaced in place, keeping the first spelling: Opcion("printfiletype", "1") after
// Opcion("PrintFileType", "3") leaves one pair, "PrintFileType" with "1".
void MotorReportes::Opcion(const QString &nombre, const QString &valor)
{
    for (qsizetype i = 0; i + 1 < m_opciones.size(); i += 2) {
        if (m_opciones.at(i).compare(nombre, Qt::CaseInsensitive) == 0) {
            m_opciones[i + 1] = valor;
            return;
        }
    }
    m_opciones << nombre << valor;
}

// Walks the same name, value pairs; an unknown name gives "".
QString MotorReportes::opcion(const QString &nombre) const
{
    for (qsizetype i = 0; i + 1 < m_opciones.size(); i += 2) {
        if (m_opciones.at(i).compare(nombre, Qt::CaseInsensitive) == 0)
            return m_opciones.at(i + 1);
    }
    return QString();
}

// Parses "name = value". A text with no "=", or with "=" first, gives an empty pair, which callers
// skip. A value between the first and last single quote is literal with doubled quotes halved:
// "Titulo='O''Brien'" gives ("Titulo", "O'Brien"). Without a quote pair, the rest is only trimmed:
// "Total = 5" gives ("Total", "5").
QPair<QString, QString> MotorReportes::LeeAsignacion(const QString &asignacion)
{
    const qsizetype igual = asignacion.indexOf(QLatin1Char('='));
    if (igual <= 0)
        return {};
    const QString nombre = asignacion.left(igual).trimmed();
    const QString resto = asignacion.mid(igual + 1);
    const qsizetype primero = resto.indexOf(QLatin1Char('\''));
    const qsizetype ultimo = resto.lastIndexOf(QLatin1Char('\''));
    QString valor;
    if (primero >= 0 && ultimo > primero) {
        valor = resto.mid(primero + 1, ultimo - primero - 1);
        valor.replace(QLatin1String("''"), QLatin1String("'"));
    } else {
        valor = resto.trimmed();
    }
    return {nombre, valor};
}

// A name without "/" gets ".rpt" unless it already ends so. A relative path is joined to
// RutaAplicacion as it stands, with no separator added: "ventas" becomes RutaAplicacion +
// "ventas.rpt", while "sub/x" gets no extension.
QString MotorReportes::rutaReporte(const QString &reporte) const
{
    QString ruta = reporte.trimmed();
    if (!ruta.contains(QLatin1Char('/')) && !ruta.endsWith(QLatin1String(".rpt"), Qt::CaseInsensitive))
        ruta += QStringLiteral(".rpt");
    return QDir::isAbsolutePath(ruta) ? ruta : RutaAplicacion + ruta;
}

ErrInfo MotorReportes::ImprimeReporte(const QString &reporte, const QStringList &orden,
                                      const QString &formulaSeleccion, const QString &conexion,
                                      const QString &f1, const QString &f2, const QString &f3,
                                      const QString &f4, const QString &f5, const QString &s1,
                                      const QString &s2, const QString &s3)
{
    // The connection text holds the password: it is neither read nor kept.
    Q_UNUSED(conexion)
    report::PrintRequest pedido;
    pedido.selection = formulaSeleccion;
    pedido.sort = orden;
    // Always three subreport entries, empty texts included.
    pedido.subreports = QStringList{s1, s2, s3};
    // Assignments are merged by name without regard to case. A later one keeps the earlier one's
    // position but takes its value, so f1 to f5 override the same names given through Formulas.
    auto asigna = [&pedido](const QString &texto) {
        const QPair<QString, QString> a = LeeAsignacion(texto);
        if (a.first.isEmpty())
            return;
        for (auto &f : pedido.formulas) {
            if (f.first.compare(a.first, Qt::CaseInsensitive) == 0) {
                f.second = a.second;
                return;
            }
        }
        pedido.formulas << a;
    };
    for (const QString &f : std::as_const(m_formulas))
        asigna(f);
    for (const QString &f : {f1, f2, f3, f4, f5})
        asigna(f);

    // A PrintFileType that is missing or not a number reads as 0.
    const int tipo = opcion(QStringLiteral("PrintFileType")).trimmed().toInt();
    // The flag passed to ReportDocument::open is set only for file output whose type is not PDF,
    // HTML, RTF or sheet.
    const bool guarda = Destino == DestinoArchivo() && tipo != report::kFilePdf && tipo != report::kFileHtml
        && tipo != report::kFileRtf && tipo != report::kFileSheet;
    try {
        std::unique_ptr<report::ReportDocument> documento =
            report::ReportDocument::open(rutaReporte(reporte), pedido, report::DataSource::defaultSource(), guarda);
        // The row check comes before any output, so no destination ever receives an empty report.
        requireRows(*documento);
        return imprime(*documento);
    } catch (const report::ReportError &e) {
        return failure(e);
    }
}

ErrInfo MotorReportes::imprime(report::ReportDocument &documento)
{
    if (Destino == DestinoPantalla()) {
        if (previewHandler())
            previewHandler()(documento);
        else
            showPreview(documento);
    } else if (Destino == DestinoImpresora()) {
        // A blank printer name means the default printer.
        printOn(documento, NombreImpresora.trimmed());
    } else if (Destino == DestinoArchivo()) {
        const QString archivo = opcion(QStringLiteral("PrintFileName"));
        // A file destination without PrintFileName fails before anything is written. The type is
        // read again from PrintFileType, and a missing or non-numeric value gives 0.
        if (archivo.trimmed().isEmpty())
            return ErrInfo{report::kErrOutput, QStringLiteral("Falta el nombre del archivo (PrintFileName)"), kSource};
        documento.writeFile(archivo, opcion(QStringLiteral("PrintFileType")).trimmed().toInt());
    } else if (Destino == DestinoMail()) {
        mail(documento);
    } else {
        // Any Destino other than the four known ones is reported with its value in the text.
        return ErrInfo{report::kErrOutput, QStringLiteral("Destino de impresión desconocido: %1").arg(Destino), kSource};
    }
    return ErrInfo{};
}

ErrInfo MotorReportes::ExportaArchivo(const QString &archivo, const QString &destino, int formato)
{
    try {
        // The file is opened as given, with no ".rpt" or RutaAplicacion added, and with no
        // formulas, selection or sort. The last flag is computed from formato as in
        // ImprimeReporte.
        std::unique_ptr<report::ReportDocument> documento = report::ReportDocument::open(
            archivo, report::PrintRequest{}, report::DataSource::defaultSource(), formato != report::kFilePdf
                && formato != report::kFileHtml && formato != report::kFileRtf && formato != report::kFileSheet);
        requireRows(*documento);
        documento->writeFile(destino, formato);
        return ErrInfo{};
    } catch (const report::ReportError &e) {
        return failure(e);
    }
}

// Clears formulas and options so the next report inherits none. Destino and NombreImpresora are
// kept, and the code is ignored.
void MotorReportes::FinImpresion(int codigo)
{
    Q_UNUSED(codigo)
    m_formulas.clear();
    m_opciones.clear();
}

MotorReportes::PreviewHandler MotorReportes::setPreviewHandler(PreviewHandler handler)
{
    PreviewHandler previous = std::move(previewHandler());
    previewHandler() = std::move(handler);
    return previous;
}

// Copies the whole redirection; an empty folder turns it off, since printOn tests only the folder.
// Unlike the other setters, it returns nothing.
void MotorReportes::setPrinterRedirect(const PrinterRedirect &redirect)
{
    printerRedirect() = redirect;
}

MotorReportes::MailOpener MotorReportes::setMailOpener(MailOpener opener)
{
    MailOpener previous = std::move(mailOpener());
    mailOpener() = std::move(opener);
    return previous;
}
