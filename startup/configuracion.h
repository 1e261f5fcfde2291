#pragma once

#include "platform/text/currency.h"
#include "platform/text/variant.h"

#include <QString>
#include <QStringList>

// The settings table (main and statistics databases) and the settings load.

// The Valor of the key's row (the key trimmed; letter case as the database
// compares it); one blank when no row has the key; "" when the main
// connection is not open (`valorAux` untouched then) or after an error that
// the operator did not ignore in the error dialog (routine "Cfg"). The row's
// ValorAux goes to `valorAux` ("" when no row). THEME without a value reads
// as "1".
QString Cfg(const QString &clave, QString &valorAux);
QString Cfg(const QString &clave);
// The same on the statistics connection, without the connection test
// (routine "CfgQV").
QString CfgQV(const QString &clave, QString &valorAux);
QString CfgQV(const QString &clave);
// Adds or updates the setting of the trimmed key: the key stored upper case,
// the value trimmed when `recorta`, Grupo and PoliticaNegocio overwritten,
// ValorAux only when `valorAux` is not "" (a blank one stores ""). Never
// reports: a failing step is skipped (the data class may still show its own
// dialog for a query it cannot open).
void GrabaDfg(const QString &clave, const Variant &valor, const QString &valorAux = QString(),
              bool politicaNegocio = false, const QString &grupo = QStringLiteral("DATOS"), bool recorta = true);
// The same on the statistics connection.
void GrabaCfgQV(const QString &clave, const Variant &valor, const QString &valorAux = QString(),
                bool politicaNegocio = false, const QString &grupo = QStringLiteral("DATOS"), bool recorta = true);

// Loads the settings table into the globals below and those of modglobal.h.
// `carpeta`: the program folder with a trailing separator (it only forms
// gRutaDocTareas). A step that fails leaves its global as it was.
void CargaConfiguracion(const QString &carpeta);

// The suite's sales programs, whose settings load takes
// "CantidadDecimalesVentas" in place of "CantidadDecimales". A setting of the
// installation: key "ProgramasVentas" of the section "Instalacion" of
// "KRELMAT.INI" in the program folder, executable names separated by ","
// (an ending ".exe" is ignored). Empty when the key is missing.
QStringList ProgramasVentas();

// Globals of the settings load that modglobal.h does not hold (the settings
// load owns them). Most are loaded for the suite's other programs and read
// by nothing here.
extern bool gMostrarStockenConsultas;
extern QString gTituloClientes;
extern QString gTituloProveedores;
extern QString gRutaDocTareas;
extern bool gExigeClaveConsultaLikeArticulos;
extern bool gUsaConsultaLike;
extern bool gUsaMultilesMonedas;
extern bool gUsaFacturaProforma;
extern bool gUsaCCosto;
extern bool gUsaStkStockUdKg;
extern QString gUnidadMedidaM3;
extern QString gUnidadMedidaBL;
extern QString gUnidadMedidaKG;
extern bool gRazonSocialPorUneg;
extern bool gValidaCodigoBarra;
extern bool gModuloOrdenDeTrabajo;
extern bool gVModificaCPrecio;
extern bool gCModificaCPrecio;
extern bool gMaderera;
extern QString gMadTiras;
extern QString gMadP2;
extern QString gMadML;
extern QString gMadM2;
extern QString gMadHojas;
extern QString gMadMLP2;
extern QString gMadM2P2;
extern QString gMadMLM2;
extern QString gCuentaCtroDist;
extern Currency gMaxDto;
extern Currency gMaxDtoProforma;
extern bool gPideClaveStockNeg;
extern bool gPideClaveMarkUpBase;
extern bool gPideClaveLimiteCredito;
extern bool gSSBloqueoActivo;
extern bool gUtilizarFechaDia; // read by FechaServidor
extern bool gAsignacionAutomaticaDeLoteING;
extern bool gAsignacionAutomaticaDeLoteINGOP;
extern qint16 gCondIvaEmpresa;
extern QString gTopDefault;
