#include "startup/modglobal.h"

QString gUsuarioLogeado;
QString gPuesto;
QString gCadenaODBC;
QString gParametroAdicional;
QString gCaja;
qint16 gPeriodo = 0;
QString gUNegocio;
QString gCantidadDecimales;
qint32 gCFondo = 0;
qint32 gCLetra = 0;
QString gTablaConfiguracion;
qint32 gFlatToolbars = 0;
bool gSSConfidencialidad = false;
