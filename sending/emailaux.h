#pragma once

#include "platform/lib/errinfo.h"

#include <QString>
#include <QtGlobal>

// The files of the mail path: fresh temporary paths, a report file turned
// into a document, the style sheet of the mailed pages, a text as a minimal
// HTML body and the HTML form of a stored colour.
//
// The mail path's temporary folder is AppPaths::tempFolder() (TEMP, unless
// other users can write there, else the private per-user folder).
namespace eMailAux {

// The export format code of a PDF document.
constexpr qint32 kFormatoPDF = 31;

// The path of a fresh file in the temporary folder: `Nombre` & `Extension`,
// or, for `Nombre` "", the workstation's time as hhmmss & `Extension`.
// `Extension` gets a leading "." in the caller's variable when it lacks
// one. Whatever stands at that path (a file, or a link itself, never its
// target) is deleted; failures are passed over. Two calls in the same
// second with `Nombre` "" give the same path. Empty only when no temporary
// folder can be used.
QString ArchivoTemporal(const QString &Nombre, QString &Extension);

// Exports the report file `ArchivoReporte` into `ArchivoDestino` in the
// format `Formato` (31 = PDF) through the report engine, asking nothing.
// A missing report file is told ("No se encontró el Reporte: ") and nothing
// is written; a failing export is passed over silently, so the target may
// simply not appear.
void ExportarReporte(const QString &ArchivoReporte, const QString &ArchivoDestino, qint32 Formato);
// The same, but a failing export asks Abort, Retry, Ignore (title
// "ExportarArchivo"): Retry exports again, Ignore and Abort end. True when
// the export was done; false for a missing report file or a failed export
// (whatever answer ended it).
bool ExportarArchivo(const QString &ArchivoReporte, const QString &ArchivoDestino, qint32 Formato);

// The mail path's own folder for its style sheet under `Carpeta`: the
// subfolder "correo/", made private when missing, so the sheet never
// replaces the list's or the detail pages' sheet of the same name. Empty
// when it cannot be used safely.
QString CarpetaHojaEstilos(const QString &Carpeta);
// Writes "Style_RezuZEZA.css" (Windows-1252, CR LF) into
// CarpetaHojaEstilos(`Carpeta`): the fixed rules with one rule per
// classification of TA_CLASIFICACIONES that has a colour, in the order the
// query gives them. Number 0 when written; otherwise the failure, for the
// caller (the file is then not touched).
ErrInfo CrearHojaEstilos(const QString &Carpeta);

// "<HTML><BODY>" & the text & "</BODY></HTML>", after every CR of the
// caller's `Texto` has been replaced by "<BR>" (line feeds stay).
QString TextoAHTML(QString &Texto);

// The HTML colour "#RRGGBB" of a stored colour number (red in the lowest
// byte): a fraction rounded half to even, a negative number taken in two's
// complement, the last six hexadecimal digits kept. "" when the text holds
// no number.
QString ColorARGB(const QString &Color);

} // namespace eMailAux
