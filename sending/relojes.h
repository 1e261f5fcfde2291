#pragma once

#include <QDateTime>

#include <functional>

// The two clocks of the sending subsystem: the workstation's (names of
// temporary files) and the database server's (dates and stamps of the send
// log, the uploads and the pictures). Tests pin them.
namespace Relojes {

using Fuente = std::function<QDateTime()>;

// The workstation's present date and time.
QDateTime Equipo();
// The server's present date and time (FechaServidor unless pinned).
QDateTime Servidor();

// Pin a clock; an empty source restores the real one. Each returns the
// previous source.
Fuente setEquipo(Fuente fuente);
Fuente setServidor(Fuente fuente);

} // namespace Relojes
