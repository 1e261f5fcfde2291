/*
 * Starts and ends a run. IniciaSistema picks a parameter text (given, command line, or the
 * settings file) and builds the workstation key. It then opens the main connection through
 * conecta, which also opens the statistics connection through ConectaEstadisticas and applies the
 * time-out that function sets. preparaBase then wires the report and lookup engines and loads the
 * settings before the entry is recorded. ParametrosSesion::lee parses the text with buscaClave and
 * valorClave. Shared state lives in run-wide objects (gDB, gDBEstadisticas, gConsulta, gReporte)
 * and globals such as gTimeOut; FinalizaSistema records the exit and releases several of those
 * objects.
 */
#include "startup/inicio.h"

#include "data/db_dll.h"
#include "data/fuentereportes.h"
#include "lookup/lib_clscons3.h"
#include "platform/db/adoconst.h"
#include "platform/lib/apppaths.h"
#include "platform/lib/componentes.h"
#include "platform/lib/pasos.h"
#include "platform/ui/dialogs.h"
#include "startup/configuracion.h"
#include "startup/dll_display.h"
#include "startup/frmacceso.h"
#include "startup/instalacion.h"
#include "startup/mascarasconsultas.h"
#include "startup/modglobal.h"
#include "startup/registroacceso.h"
#include "startup/revisionbase.h"

#include <QFileInfo>

#include <cmath>
#include <exception>
#include <limits>
#include <optional>

// Stays 0 until ConectaEstadisticas runs, which always leaves it nonzero: 360 unless the TimeOut
// setting gives another nonzero 16-bit value.
qint16 gTimeOut = 0;
QString gArchivoAyuda;

namespace {

const QString kArchivoIni = QStringLiteral("KRELMAT.INI");
const QString kBaseEstadisticas = QStringLiteral("QV_ESTADISTICAS");
// Fallback in seconds when the TimeOut read fails, gives zero, or lies outside the 16-bit range.
constexpr qint16 kTimeOutPorDefecto = 360;
constexpr int kLargoPuesto = 50;

// A function-local static keeps the text between setLineaComandos and lineaComandos; it is empty
// until setLineaComandos runs.
QString &lineaComandosGuardada()
{
    static QString texto;
    return texto;
}

// The number at the start of a text ("12abc" is 12, "abc" is 0), with "." as
// the decimal point.
double valorNumerico(const QString &texto)
{
    const QString t = texto.trimmed();
    qsizetype fin = 0;
    if (fin < t.size() && (t.at(fin) == QLatin1Char('-') || t.at(fin) == QLatin1Char('+')))
        ++fin;
    bool punto = false;
    while (fin < t.size() && (t.at(fin).isDigit() || (!punto && t.at(fin) == QLatin1Char('.')))) {
        if (t.at(fin) == QLatin1Char('.'))
            punto = true;
        ++fin;
    }
    bool ok = false;
    const double v = t.left(fin).toDouble(&ok);
    return ok ? v : 0.0;
}

// The position of a key's first occurrence, -1 when absent. "@Usuario" does
// not match the start of "@UsuarioLogeado".
qsizetype buscaClave(const QString &texto, const QString &clave)
{
    qsizetype desde = 0;
    for (;;) {
        // Example: in "@UsuarioLogeado=ana; @Usuario=x;" the search for "@Usuario" first hits
        // position 0 and sees "Logeado" after it. It resumes at 1 and returns the later match.
        const qsizetype p = texto.indexOf(clave, desde, Qt::CaseInsensitive);
        if (p < 0)
            return -1;
        // Only the key "@Usuario" gets this check; any other key returns its first hit even inside
        // a longer name.
        const bool esLogeado = clave.compare(QLatin1String("@Usuario"), Qt::CaseInsensitive) == 0
            && texto.mid(p + clave.size(), 7).compare(QLatin1String("Logeado"), Qt::CaseInsensitive) == 0;
        if (!esLogeado)
            return p;
        desde = p + 1;
    }
}

QString limpiaValor(QString valor)
{
    // Every '=' is removed, not just the first, before trimming: "= a=b " becomes "ab".
    return valor.remove(QLatin1Char('=')).trimmed();
}

// The value of one key (nothing when the key is absent).
std::optional<QString> valorClave(const QString &texto, const QString &clave, bool tomaSinCierre)
{
    const qsizetype p = buscaClave(texto, clave);
    if (p < 0)
        return std::nullopt;
    const qsizetype inicio = p + clave.size();
    // The value ends at the first ';' after the key name, so "@dbname= Ventas;" gives "Ventas".
    const qsizetype cierre = texto.indexOf(QLatin1Char(';'), inicio);
    // A key with no ';' after it gives an empty string, not nullopt, unless tomaSinCierre is set.
    // For @Caja that means "" rather than lee's "1".
    if (cierre < 0)
        return tomaSinCierre ? limpiaValor(texto.mid(inicio, clave.size())) : QString();
    return limpiaValor(texto.mid(inicio, cierre - inicio));
}

// The parameter text made from the connection section of the settings file.
QString parametrosDesdeArchivoIni()
{
    // The section name is "EQUIPO|USUARIOBaseDeDatos", both names upper-cased.
    const QString seccion = gInfoSistema->NombreEquipo().toUpper() + QLatin1Char('|')
        + gInfoSistema->UsuarioSistema().toUpper() + QStringLiteral("BaseDeDatos");
    QString servidor = gArchivoIni->LeeIni(kArchivoIni, seccion, QStringLiteral("Servidor"), QString());
    QString dbName = gArchivoIni->LeeIni(kArchivoIni, seccion, QStringLiteral("DbName"), QString());
    // The defaults go through Codifica because every value read here goes through Decodifica.
    QString usuario = gFunciones->Decodifica(gArchivoIni->LeeIni(kArchivoIni, seccion, QStringLiteral("Usuario"),
                                                                 gFunciones->Codifica(QStringLiteral("QuorVan"))));
    QString password = gFunciones->Decodifica(gArchivoIni->LeeIni(
        kArchivoIni, seccion, QStringLiteral("UserPassWord"), gFunciones->Codifica(Instalacion::passwordBaseDatos())));
    const QString barra = QStringLiteral("|");
    // Every '|' is removed from the four values before they are joined.
    gFunciones->QuitaCaracteres(servidor, barra);
    gFunciones->QuitaCaracteres(dbName, barra);
    gFunciones->QuitaCaracteres(usuario, barra);
    gFunciones->QuitaCaracteres(password, barra);
    // The text is built in the "@key=value;" form that ParametrosSesion::lee reads in conecta; the
    // blank after each '=' is trimmed there.
    return QStringLiteral("@server=") + servidor + QStringLiteral("; @dbname= ") + dbName
        + QStringLiteral("; @usuario= ") + usuario + QStringLiteral("; @Password= ") + password
        + QStringLiteral("; @ParametroAdicional=; @Caja=1;") + Instalacion::marcaParametros();
}

// Step 8: the parameter text and the main and statistics connections.
// Returns false when no connection opened (the program has been ended).
bool conecta(const QString &texto, QString &cadenaConexion, qint32 cursorLocation)
{
    // These three globals are set from the text before any connection opens.
    const ParametrosSesion p = ParametrosSesion::lee(texto);
    gParametroAdicional = p.parametroAdicional;
    gUsuarioLogeado = p.usuarioLogeado;
    gCaja = p.caja;

    QString servidor = p.servidor;
    // A leading '#' is dropped from the server. Only when the caller gave no connection string is
    // an Oracle string built from the parsed values and written back into the caller's string.
    if (servidor.startsWith(QLatin1Char('#'))) {
        servidor.remove(0, 1);
        if (cadenaConexion.isEmpty())
            cadenaConexion = DB_Dll::CadenaOracle(p.dbName, p.usuario, p.password);
    }

    DB_Dll &db = gDB.get();
    db.gUsuario = p.usuario;
    db.gDBName = p.dbName;
    db.gUserPassWord = p.password;
    // The name is stored without protocol prefix and port ("tcp/srv:1433" becomes "srv");
    // ConectaEstadisticas reuses it.
    db.gServidor = NombreServidor(servidor);

    FrmAcceso::instalaDialogoConexion();
    // A file of the embedded engine is checked before anything opens it.
    db.RevisaAntesDeAbrir = RevisaBaseDeDatos;
    // True when the user or the server is blank; it becomes OpenServerADODB's first argument.
    const bool pideDatos = p.usuario.trimmed().isEmpty() || servidor.trimmed().isEmpty();
    db.OpenServerADODB(pideDatos, cursorLocation, cadenaConexion, true, true);
    if (!db.gOpenFlag) {
        // A start-up that failed ends as a failure.
        ui::EndProgram(1);
        return false;
    }

    // This must run before the time-out is applied below, because ConectaEstadisticas is what sets
    // gTimeOut.
    ConectaEstadisticas();
    // The user of the open connection replaces the @UsuarioLogeado value stored from the text.
    gUsuarioLogeado = db.gUsuario;
    db.gCnn.setCommandTimeout(gTimeOut);
    db.gCnn.setIsolationLevel(ado::adXactReadUncommitted);
    return true;
}

// Step 9: report connection text, lookup engine, settings.
void preparaBase(const QString &carpeta)
{
    DB_Dll &db = gDB.get();
    // The DSN is the database name, with the main connection's credentials.
    gCadenaODBC = QStringLiteral("DSN=") + db.gDBName + QStringLiteral("; UID=") + db.gUsuario
        + QStringLiteral("; PWD=") + db.gUserPassWord;
    gReporte->RutaAplicacion = carpeta;
    InstalaFuenteReportes();
    db.gCnn.setDefaultDatabase(db.gDBName);

    Lib_ClsCons3 &consulta = gConsulta.get();
    consulta.gConnString = db.gConnString;
    consulta.gUsarMascarasConsultas = true;
    // carpeta already ends in a separator (AgregaBarra), so the file sits in the program folder.
    consulta.gRutaMascaraConsultas = carpeta + QStringLiteral("consultas.qvn");
    // Only a file counts: a folder of that name is no definition file, and
    // writing over it fails like any other unwritable place.
    if (!QFileInfo(consulta.gRutaMascaraConsultas).isFile()) {
        // A folder that cannot be written leaves the lookups to build their
        // columns from the tables; the settings still load.
        GeneraMascarasConsultas();
    }

    db.gCnn.setDefaultDatabase(db.gDBName);
    CargaConfiguracion(carpeta);
}

} // namespace

ParametrosSesion ParametrosSesion::lee(const QString &texto)
{
    // Every key except @ParametroAdicional is read with tomaSinCierre false; an absent key becomes
    // "".
    auto valor = [&texto](const char *clave, bool tomaSinCierre = false) {
        return valorClave(texto, QLatin1String(clave), tomaSinCierre).value_or(QString());
    };
    ParametrosSesion p;
    p.parametroAdicional = valor("@ParametroAdicional", true);
    p.menu = valor("@Menu");
    p.servidor = valor("@Server");
    p.dbName = valor("@DbName");
    p.usuario = valor("@Usuario");
    p.password = valor("@Password");
    p.usuarioLogeado = valor("@UsuarioLogeado");
    // Read directly so that an absent @Caja falls back to "1", while the other keys fall back to
    // "".
    p.caja = valorClave(texto, QStringLiteral("@Caja"), false).value_or(QStringLiteral("1"));
    return p;
}

QString ArmaPuesto(const QString &equipo, const QString &usuario)
{
    // Example: "pc01" and "ana" give "PC01|ANA".
    const QString clave = equipo.toUpper() + QLatin1Char('|') + usuario.toUpper();
    // The length test uses the trimmed key, but the cut applies to the untrimmed one; a
    // 56-character key keeps its first 50.
    if (clave.trimmed().size() > kLargoPuesto)
        return clave.left(kLargoPuesto);
    return clave;
}

void setLineaComandos(const QStringList &arguments)
{
    // mid(1) drops the program path: {"prog", "@server=x;", "@dbname=y;"} gives "@server=x;
    // @dbname=y;".
    lineaComandosGuardada() = arguments.mid(1).join(QLatin1Char(' '));
}

QString lineaComandos()
{
    return lineaComandosGuardada();
}

QString NombreServidor(const QString &servidor)
{
    QString nombre = servidor;
    // Only the first '/' and then the first ':' after it count.
    const qsizetype barra = nombre.indexOf(QLatin1Char('/'));
    if (barra >= 0)
        nombre = nombre.mid(barra + 1);
    const qsizetype dos = nombre.indexOf(QLatin1Char(':'));
    if (dos >= 0)
        nombre = nombre.left(dos);
    return nombre;
}

void IniciaSistema()
{
    QString cadena;
    // Connection string starts empty; cursor location 3 is the value every caller passes.
    IniciaSistema(false, QString(), cadena, 3);
}

void IniciaSistema(bool leeArchivoIni, const QString &parametros, QString &cadenaConexion, qint32 cursorLocation)
{
    // A failing step ends the start-up quietly: what is done stays done and
    // the calling window goes on loading.
    try {
        const QString carpeta = gFunciones->AgregaBarra(AppPaths::programFolder());
        // The help file is "<program folder>htmlhelp/<executable name>.html".
        gArchivoAyuda = carpeta + QStringLiteral("htmlhelp/") + AppPaths::executableName() + QStringLiteral(".html");
        gCLetra = 0;
        gCFondo = 0xFFFFFF;

        // Order of precedence: the given text, then the command line. The settings file is read
        // only when leeArchivoIni is set and the text is blank.
        QString texto = parametros.isEmpty() ? lineaComandos() : parametros;
        if (texto.trimmed().isEmpty() && leeArchivoIni)
            texto = parametrosDesdeArchivoIni();

        gPuesto = ArmaPuesto(gInfoSistema->NombreEquipo(), gInfoSistema->UsuarioSistema());
        const QString planas
            = gArchivoIni->LeeIni(kArchivoIni, gPuesto, QStringLiteral("FlatToolbars"), QStringLiteral("1"));
        // valorNumerico turns a non-numeric setting into 0, and "1.9" becomes 1 after the cast.
        gFlatToolbars = static_cast<qint32>(valorNumerico(planas));

        // conecta is skipped while the main connection is open, so a repeated call keeps the first
        // connection and its values. A false return means the program was ended.
        if (!gDB->gOpenFlag && !conecta(texto, cadenaConexion, cursorLocation))
            return;

        if (!gDB->gDBName.isEmpty())
            preparaBase(carpeta);

        // Reached also when the database name is empty and preparaBase was skipped.
        RegistraIngreso(QString());
    } catch (const std::exception &) {
    }
}

void ConectaEstadisticas()
{
    // Every step that fails is skipped.
    using Pasos::intenta;

    // Reset first, so that any later failed step leaves 360 rather than a value from a previous
    // call.
    gTimeOut = kTimeOutPorDefecto;
    DB_Dll &est = gDBEstadisticas.get();
    // An open statistics connection is closed before it is reconfigured.
    intenta([&] {
        if (est.gOpenFlag)
            est.gCnn.Close();
    });
    intenta([&] {
        est.gProveedor = DB_Dll::pSQLOLEDB();
        // Reuses the server name already stripped by NombreServidor.
        est.gServidor = gDB->gServidor;
        est.gDBName = kBaseEstadisticas;
        est.gUsuario = kBaseEstadisticas;
        est.gUserPassWord = Instalacion::passwordEstadisticas();
    });
    // No prompt (first argument false) and no connection string.
    intenta([&] { est.OpenServerADODB(false, 3, QString(), true, false); });
    // The time-out is read only over an open connection; otherwise 360 stays.
    if (est.gOpenFlag) {
        intenta([&] { est.gCnn.setDefaultDatabase(kBaseEstadisticas); });
        intenta([&] {
            // A value beyond the 16-bit range is a failed step: 360 stays.
            const double leido = std::nearbyint(valorNumerico(CfgQV(QStringLiteral("TimeOut"))));
            if (leido < std::numeric_limits<qint16>::min() || leido > std::numeric_limits<qint16>::max())
                return;
            gTimeOut = static_cast<qint16>(leido);
        });
        // A read value of 0 is written back as the TimeOut setting; the fallback below then sets
        // 360 in memory.
        if (gTimeOut == 0) {
            intenta([&] {
                GrabaCfgQV(QStringLiteral("TimeOut"), Variant(qint32(0)), QString(), false,
                           QStringLiteral("BaseDeDatos"), true);
            });
        }
    }
    if (gTimeOut == 0)
        gTimeOut = kTimeOutPorDefecto;
}

void FinalizaSistema()
{
    // The exit is recorded before any run-wide object is released.
    RegistraEgreso();
    gArchivoIni.release();
    gFunciones.release();
    gDisplay.release();
    gTeclado.release();
    gDB.release();
    gInfoSistema.release();
    gReporte.release();
}
