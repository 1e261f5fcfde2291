#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Start-up and shutdown of a run.

// Prepares the run: parameter text, workstation key, main and statistics
// connections, report and lookup engines, settings load, access entry.
// Every caller passes (false, "", "", 3). The parameter text, when not empty,
// is used instead of the command line; a connection string, when not empty,
// is used as the complete connection string of the main connection (an
// Oracle string is written back into it). While the main connection is open
// a further call skips the parameter text and the connections. A file of the
// embedded engine that is not a database of this schema version is refused
// with one message (RevisaBaseDeDatos). When no connection opens, the program
// ends with exit status 1 (ui::EndProgram).
void IniciaSistema(bool leeArchivoIni, const QString &parametros, QString &cadenaConexion, qint32 cursorLocation);
void IniciaSistema();
// Opens the statistics connection and fixes gTimeOut (360 when none is set).
void ConectaEstadisticas();
// The server text without a protocol prefix ("tcp/") and a port (":1433").
QString NombreServidor(const QString &servidor);
// Records the exit and releases the run-wide objects.
void FinalizaSistema();

// The values of a parameter text (the suite's "@key=value;" items).
struct ParametrosSesion {
    QString parametroAdicional;
    QString menu;
    QString servidor;
    QString dbName;
    QString usuario;
    QString password;
    QString usuarioLogeado;
    QString caja;

    // Keys are found without regard to letter case, the first occurrence
    // counting ("@Usuario" never matches inside "@UsuarioLogeado"); a value
    // runs to the next ";", loses every "=" and is trimmed. A key without a
    // closing ";" gives "", except "@ParametroAdicional", which takes the 19
    // characters after its name. "@Caja" absent gives "1".
    static ParametrosSesion lee(const QString &texto);
};

// The workstation key gPuesto: the computer name and the system user in upper
// case joined by "|"; a key longer than 50 characters (trimmed) is cut to its
// first 50.
QString ArmaPuesto(const QString &equipo, const QString &usuario);

// The program's command line as one parameter text (arguments after the
// program's path, joined by blanks). Set by main().
void setLineaComandos(const QStringList &arguments);
QString lineaComandos();

// Run-wide values that start-up sets.
extern qint16 gTimeOut; // command time-out of the main connection, seconds
extern QString gArchivoAyuda; // the suite's help file
