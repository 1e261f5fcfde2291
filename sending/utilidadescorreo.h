#pragma once

#include <QString>
#include <QtGlobal>

// The mail utilities of the common module: an account's recipients for a
// voucher type, the mail footer page, one temporary text file at a time and
// opening a document with the desktop's program for it.
//
// Their temporary folder is AppPaths::tempFolder().

// The mail addresses of the account's contacts flagged for the voucher type
// (receipts and payments: mailPGCB; "OT": MAILOT; "OC": MAILOC; other types:
// any contact with an address), among the contacts that have mailPGCB = 1
// and an address, joined by ";" in the order the rows come. When none is
// taken, the account's own mail of MA_CUENTASADIC ("" when it has none). No
// ";" at the end.
QString MailsContactos(const QString &TC, const QString &Cuenta);

// Writes the footer page "PiePag.htm" (ten lines, CR LF, the setting NOMBRE
// in bold) into the temporary folder and sets `Ruta` to its path. A failure
// goes to the error dialog (routine "GeneraPiePagina"): Retry writes again,
// Ignore goes on and sets `Ruta`, anything else leaves `Ruta` as it was.
void GeneraPiePagina(QString &Ruta);

// One temporary text file at a time. `Accion`: 1 opens a new file (the path
// `Archivo`, or for an empty `Archivo` the temporary folder & hhmmss &
// `Extension`, "." put in front when missing) from empty and writes `Texto`
// as a line unless it is blank; 2 writes `Texto` as a line; 3 closes the
// file and opens it minimised with AbreDocumento; 4 closes and deletes it;
// anything else does nothing. A line ends in CR LF when the path ends in
// "xls" (any case), otherwise in CR CR LF (Windows-1252 text). `Archivo`
// returns the current file's path, except when the call was left through a
// failure: writing without an open file leaves at once; other failures go
// to the error dialog (routine "ArchivoTextoTemporal"): Retry repeats the
// step, Ignore goes on, anything else leaves.
void ArchivoTextoTemporal(qint16 Accion, const QString &Texto, const QString &Extension, QString &Archivo);

// Opens the document with the desktop's program for it through
// InfoSistema::EjecutaArchivo, with show style 6 when `Minimizado` is true,
// else 0 (no shell). A path with a blank and no double quote is passed in
// double quotes. False when nothing could be opened.
bool AbreDocumento(const QString &Archivo, bool Minimizado);
