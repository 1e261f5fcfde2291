#pragma once

#include "platform/lib/autoinstance.h"

#include <QString>
#include <QtGlobal>

// Run-wide values of the program, set by start-up and the settings load and
// read across the program. (The run-wide objects live beside their classes:
// gDB in data/db_dll.h, the component-library instances in
// platform/lib/componentes.h, gConsulta in lookup/, gDisplay in startup/.)

extern QString gUsuarioLogeado;
extern QString gPuesto;            // workstation key, at most 50 characters
extern QString gCadenaODBC;        // connection text for the report engine
extern QString gParametroAdicional;
extern QString gCaja;
extern qint16 gPeriodo;
extern QString gUNegocio;          // business unit, four characters ("   1")
extern QString gCantidadDecimales;  // the setting CantidadDecimales as read
extern qint32 gCFondo;             // focus background colour (0x00BBGGRR)
extern qint32 gCLetra;             // focus text colour (0x00BBGGRR)
extern QString gTablaConfiguracion; // "" means "TA_CONFIGURACION"
extern qint32 gFlatToolbars;
extern bool gSSConfidencialidad;
