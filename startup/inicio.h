#pragma once

#include <QString>
#include <QStringList>

// Start-up and shutdown of a run.

// Prepares the run: parameter text, workstation key, main and statistics
// connections, report and lookup engines, settings load, access entry.
// Every caller passes (false, "", "", 3). The parameter text, when not empty,
// is used instead of the command line.
void IniciaSistema(bool leeArchivoIni, const QString &parametros, QString &cadenaConexion, qint32 cursorLocation);
void IniciaSistema();
void ConectaEstadisticas();
QString NombreServidor(const QString &servidor);
// Records the exit and releases the run-wide objects.
void FinalizaSistema();

// The values of a parameter text (the suite's "@key=value;" items).
struct ParametrosSesion
{
    QString parametroAdicional;
    QString menu;
    QString servidor;
    QString dbName;
    QString usuario;
    QString password;
    QString usuarioLogeado;
    QString caja;

    static ParametrosSesion lee(const QString &texto);
};

// The program's command line as one parameter text (arguments after the
// program's path, joined by blanks). Set by main().
void setLineaComandos(const QStringList &arguments);
QString lineaComandos();
