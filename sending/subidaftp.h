#pragma once

#include <QString>

// The FTP side of the web-link upload: whether an FTP client is there, and
// one job of the batch runner.
namespace SubidaFTP {

// True when the program can speak FTP.
bool ClienteDisponible();
// Runs the job text through the batch runner; true when nothing could be
// uploaded (the runner's HayError), with why in `fallo` when given.
bool Ejecuta(QString &trabajo, QString *fallo = nullptr);

} // namespace SubidaFTP
