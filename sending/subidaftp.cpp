#include "sending/subidaftp.h"

namespace SubidaFTP {

// The FTP client is not part of the program yet.
bool ClienteDisponible()
{
    return false;
}

bool Ejecuta(QString &trabajo)
{
    Q_UNUSED(trabajo)
    return true;
}

} // namespace SubidaFTP
