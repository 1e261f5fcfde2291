#include "sending/relojes.h"

#include "startup/utilidades.h"

namespace Relojes {

namespace {

Fuente &fuenteEquipo()
{
    static Fuente fuente;
    return fuente;
}

Fuente &fuenteServidor()
{
    static Fuente fuente;
    return fuente;
}

} // namespace

QDateTime Equipo()
{
    return fuenteEquipo() ? fuenteEquipo()() : QDateTime::currentDateTime();
}

QDateTime Servidor()
{
    return fuenteServidor() ? fuenteServidor()() : FechaServidor();
}

Fuente setEquipo(Fuente fuente)
{
    Fuente anterior = std::move(fuenteEquipo());
    fuenteEquipo() = std::move(fuente);
    return anterior;
}

Fuente setServidor(Fuente fuente)
{
    Fuente anterior = std::move(fuenteServidor());
    fuenteServidor() = std::move(fuente);
    return anterior;
}

} // namespace Relojes
