#pragma once

#include "platform/lib/errinfo.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

namespace report {
class ReportDocument;
}

// The report engine as the printing code drives it: the current
// destination, the printer, formulas and options for the next prints, one
// call per report and the end of the job. Reports are the XML definitions
// of platform/report (FORMAT.md), read through the data source the program
// installs at start-up (report::DataSource::setDefault).
class MotorReportes
{
public:
    // The program folder, with its trailing "/" (start-up sets it); bare
    // report names are looked for there.
    QString RutaAplicacion;
    // The destination of the next prints (one of the codes below).
    qint16 Destino = 0;
    // Set by the callers before some prints; it changes nothing here (the
    // preview's print button always offers the print dialog).
    bool OpcionImpresion = false;
    QString ControladorImpresora;
    // The printer of destination 1; empty: the system's default printer.
    QString NombreImpresora;
    QString PuertoImpresora;

    // Destination codes: the preview window, a printer, a disk file (the
    // options "PrintFileName" and "PrintFileType"), a mail with the report
    // as a PDF attachment.
    qint16 DestinoPantalla() const { return 0; }
    qint16 DestinoImpresora() const { return 1; }
    qint16 DestinoArchivo() const { return 2; }
    qint16 DestinoMail() const { return 3; }

    // The failure number of a print whose selection finds no row: such a
    // print shows, writes and prints nothing.
    static constexpr qint32 kErrSinFilas = 30009;

    // The formula assignments (name = 'value') of the next prints; empty
    // entries are skipped. `indice` is accepted and not read.
    void Formulas(const QStringList &formulas, int indice = 0);
    const QStringList &formulas() const { return m_formulas; }
    // A named option of the next disk-file print: "PrintFileName" (the
    // path) and "PrintFileType" (31 PDF, 7 saved report, 22 HTML, 15 RTF,
    // 25 spreadsheet; any other code writes the saved report).
    void Opcion(const QString &nombre, const QString &valor);
    QString opcion(const QString &nombre) const;

    // Prints one report to the current destination. `reporte` is a path, or
    // a bare name looked for as RutaAplicacion & name & ".rpt"; the file
    // name is matched without regard to case. `orden`: "+{T.F}" ascending,
    // "-{T.F}" descending; with only empty entries the report's own order.
    // `formulaSeleccion` restricts the rows (values are bound, never put
    // into SQL text). `conexion` is accepted and not read (the report reads
    // through the program's connection). f1 to f5 are formula assignments
    // that win over Formulas() on the same name; s1 to s3 name the
    // subreports to print (others are left out). Number 0 when printed;
    // otherwise the failure (source "MotorReportes") for the caller's error
    // dialog: kErrSinFilas when the selection found no row.
    ErrInfo ImprimeReporte(const QString &reporte, const QStringList &orden, const QString &formulaSeleccion,
                           const QString &conexion, const QString &f1 = QString(),
                           const QString &f2 = QString(), const QString &f3 = QString(),
                           const QString &f4 = QString(), const QString &f5 = QString(),
                           const QString &s1 = QString(), const QString &s2 = QString(),
                           const QString &s3 = QString());
    // Writes the report file `archivo` (a saved report prints its own rows;
    // a definition reads the database) to `destino` in file type `formato`;
    // kErrSinFilas, and no file, when it has no row.
    ErrInfo ExportaArchivo(const QString &archivo, const QString &destino, int formato);
    // Ends the print job (`codigo` as the caller passes it) and forgets the
    // formulas and options of the job.
    void FinImpresion(int codigo);

    // The value of one "name = 'value'" assignment: the text between its
    // first and last apostrophe, "''" read as one; without apostrophes the
    // trimmed text after "=". Empty name for a text that is no assignment.
    static QPair<QString, QString> LeeAsignacion(const QString &asignacion);

    // --- seams for tests --------------------------------------------------
    // Destination 0 hands the report to this handler instead of showing the
    // preview window; empty restores the window. Returns the previous one.
    using PreviewHandler = std::function<void(report::ReportDocument &document)>;
    static PreviewHandler setPreviewHandler(PreviewHandler handler);
    // Destination 1 writes one PDF per print into `folder`, named after the
    // printer ("<printer>-<n>.pdf"), and knows only the given printers;
    // an empty folder restores the real printers.
    struct PrinterRedirect
    {
        QString folder;
        QStringList printers;
        QString defaultPrinter;
    };
    static void setPrinterRedirect(const PrinterRedirect &redirect);
    // Destination 3 hands the mail program and its arguments to this
    // handler instead of starting it; empty restores the program. Returns
    // the previous one.
    using MailOpener = std::function<bool(const QString &program, const QStringList &arguments)>;
    static MailOpener setMailOpener(MailOpener opener);

private:
    ErrInfo imprime(report::ReportDocument &document);
    QString rutaReporte(const QString &reporte) const;

    QStringList m_formulas;
    QStringList m_opciones; // name, value, name, value...
};
