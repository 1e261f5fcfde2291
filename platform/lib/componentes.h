#pragma once

#include "platform/lib/archivoini.h"
#include "platform/lib/autoinstance.h"
#include "platform/lib/ayudateclado.h"
#include "platform/lib/funcionesgenerales.h"
#include "platform/lib/infosistema.h"
#include "platform/lib/motorreportes.h"

// The run-wide component-library objects: each is created the first time
// any code touches it; shutdown releases them.
extern AutoInstance<FuncionesGenerales> gFunciones;
extern AutoInstance<InfoSistema> gInfoSistema;
extern AutoInstance<ArchivoIni> gArchivoIni;
extern AutoInstance<AyudaTeclado> gTeclado;
extern AutoInstance<MotorReportes> gReporte;
