/*
 * Defines the shared library objects; none is built until first touched.
 */
#include "platform/lib/componentes.h"

AutoInstance<FuncionesGenerales> gFunciones;
AutoInstance<InfoSistema> gInfoSistema;
AutoInstance<ArchivoIni> gArchivoIni;
AutoInstance<AyudaTeclado> gTeclado;
AutoInstance<MotorReportes> gReporte;
