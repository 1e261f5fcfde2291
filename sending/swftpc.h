#pragma once

#include <QString>

#include <functional>

// The FTP batch runner: one job given as a text of items "KEY=value;"
// (DOWNLOAD, SERVER, USUARIO, PASSWORD, PUERTO, ARCHIVO, DIRWEB, DIRDESTINO,
// PROXY, PROXYPASS) moves one file, every file of a folder or the files that
// a list file names, with the sliding notice FrmNotificacionRecepcioon.
//
// HayError is set True at the start and False once a file of the list has
// been uploaded (the list mode, the one its caller uses). A file of the list
// travels under a name of its own (a dot before its name, ".parcial" after
// it) and takes its name only once the server has it whole, and only where
// no file stands under that name: a list upload never replaces a file on
// the server, and a transfer cut part-way never leaves half a file under
// the name. A blank job opens
// the FTP window, without waiting for it. Errors of the run other than
// transfers (a value without its ";", a list file that cannot be read, a
// local folder that cannot be made, a port that is no number) ask in a box
// titled "Atencion": Retry repeats the step, Ignore goes on after it, Abort
// leaves the runner at once. A call made while a job runs (from an event
// the job lets run) returns at once with HayError True.
void EjecutarComandoFTP(QString &Comando, bool &HayError);

// The value of a key in a job text: after the first occurrence of the key's
// text anywhere (without regard to case), one character skipped, up to the
// next ";" found from the character after the key; "" when the key is
// missing. Raises ErrorFTP 5 when that ";" is missing (or is the skipped
// character) and 6 for a text over 32,767 characters.
QString ValorComandoFTP(const QString &Comando, const QString &Clave);

namespace SWFTPc {

// Why the last job left a file of its list without uploading it (the
// server not reached, the file refused, a transfer cut on every try, a file
// of that name already there), as the FTP client tells it; "" when the job
// uploaded its list, or when it was not a list job.
QString UltimoFallo();

// Tests follow the notice: the handler gets the caption and the texts of
// the two labels each time the notice slides in. Returns the previous one.
using Seguimiento = std::function<void(const QString &caption, const QString &titulo, const QString &info)>;
Seguimiento setSeguimiento(Seguimiento seguimiento);

} // namespace SWFTPc
