#pragma once

#include "platform/text/currency.h"
#include "platform/text/variant.h"

#include <QString>

// The settings table (main and statistics databases) and the settings load.

// The Valor of the key's row; one blank when no row has the key; "" when the
// main connection is not open or after an error. The row's ValorAux goes to
// `valorAux`.
QString Cfg(const QString &clave, QString &valorAux);
QString Cfg(const QString &clave);
// The same on the statistics connection.
QString CfgQV(const QString &clave, QString &valorAux);
QString CfgQV(const QString &clave);
// Adds or updates a setting; never reports.
void GrabaDfg(const QString &clave, const Variant &valor, const QString &valorAux = QString(),
              bool politicaNegocio = false, const QString &grupo = QStringLiteral("DATOS"), bool recorta = true);
void GrabaCfgQV(const QString &clave, const Variant &valor, const QString &valorAux = QString(),
                bool politicaNegocio = false, const QString &grupo = QStringLiteral("DATOS"), bool recorta = true);

// Loads the settings table into the globals below and those of modglobal.h.
// `carpeta`: the program folder with a trailing separator.
void CargaConfiguracion(const QString &carpeta);

// Globals of the settings load that modglobal.h does not hold are declared
// here (the settings load owns them).
