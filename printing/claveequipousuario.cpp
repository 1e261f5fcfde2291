/*
 * Builds the workstation key from system information on every call, never cached.
 */
#include "printing/claveequipousuario.h"

#include "platform/lib/componentes.h"

QString ClaveEquipoUsuario()
{
    return gInfoSistema->NombreEquipo() + QLatin1Char('|') + gInfoSistema->UsuarioSistema();
}
