/*
 * Tests for program start-up. ParametrosSesion parses the command-line keys, and NombreServidor
 * and ArmaPuesto derive names. IniciaSistema opens gDB, records an access row and loads the
 * settings, and FinalizaSistema closes it all down. IniciaSistemaTest drives IniciaSistema with a
 * parameter text and checks the globals it sets. When start-up ends the program instead,
 * m_finPrograma from EntornoInicio holds the exit code. Connection problems are answered by
 * scripted dialogs and FrmAcceso callbacks, and the statistics database is checked through
 * ConectaEstadisticas after gDB is connected.
 */
#include "startup/inicio.h"

#include "startup/configuracion.h"
#include "startup/frmacceso.h"
#include "startup/modglobal.h"
#include "startup/revisionbase.h"
#include "tests/startup/entorno_inicio.h"

#include "platform/ui/scripteddialogs.h"
#include "schema/schemadb.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <QLineEdit>
#include <QPushButton>

namespace {

TEST(ParametrosSesion, ClavesYValores)
{
    // Keys match regardless of case, and blanks around keys and values are trimmed while blanks
    // inside a value stay ("p w"). Tokens without '@', such as QVSYS, are ignored.
    struct Caso {
        const char *texto;
        ParametrosSesion
            esperado; // parametroAdicional, menu, servidor, dbName, usuario, password, usuarioLogeado, caja
    };
    // Caja defaults to "1", but an empty value empties it. A text ending without ';' loses its
    // last Server or Caja value, yet ParametroAdicional is still read, cut to 18 characters (26
    // letters give A to R). An '=' inside a value is removed (EMP=RESA gives EMPRESA), and a
    // repeated key keeps its first value.
    const Caso casos[] = {
        {"", {"", "", "", "", "", "", "", "1"}},
        {"@SERVER=srv;@DBNAME=db;@USUARIO=ana;", {"", "", "srv", "db", "ana", "", "", "1"}},
        {" ; @server=S1; @dbname=EMP; @usuario=u; @Password=p w; @ParametroAdicional=X; QVSYS ; @UsuarioLogeado = Ana; "
         "@Caja=3;",
         {"X", "", "S1", "EMP", "u", "p w", "Ana", "3"}},
        {"@DbName = EMP=RESA ;", {"", "", "", "EMPRESA", "", "", "", "1"}},
        {"@usuario=u;@Server=SRV01", {"", "", "", "", "u", "", "", "1"}},
        {"@Server=s;@ParametroAdicional=ABC", {"ABC", "", "s", "", "", "", "", "1"}},
        {"@ParametroAdicional=ABCDEFGHIJKLMNOPQRSTUVWXYZ", {"ABCDEFGHIJKLMNOPQR", "", "", "", "", "", "", "1"}},
        {"@UsuarioLogeado=ana;", {"", "", "", "", "", "", "ana", "1"}},
        {"@UsuarioLogeado=ana; @Usuario=luis;", {"", "", "", "", "luis", "", "ana", "1"}},
        {"@Menu=5;@Caja=;", {"", "5", "", "", "", "", "", ""}},
        {"@Caja=7", {"", "", "", "", "", "", "", ""}},
        {"@Server=uno;@Server=dos;", {"", "", "uno", "", "", "", "", "1"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        // UsuarioLogeado and Usuario are separate keys; neither one fills the other.
        const ParametrosSesion p = ParametrosSesion::lee(QString::fromUtf8(c.texto));
        EXPECT_EQ(p.parametroAdicional, c.esperado.parametroAdicional);
        EXPECT_EQ(p.menu, c.esperado.menu);
        EXPECT_EQ(p.servidor, c.esperado.servidor);
        EXPECT_EQ(p.dbName, c.esperado.dbName);
        EXPECT_EQ(p.usuario, c.esperado.usuario);
        EXPECT_EQ(p.password, c.esperado.password);
        EXPECT_EQ(p.usuarioLogeado, c.esperado.usuarioLogeado);
        EXPECT_EQ(p.caja, c.esperado.caja);
    }
}

TEST(NombreServidor, SinProtocoloNiPuerto)
{
    // A protocol up to the first '/' and a port after ':' are dropped. The rest stays as is,
    // backslash instance and further slashes included, so "a/b/c:1" gives "b/c".
    const std::pair<const char *, const char *> casos[] = {
        {"tcp/SRV01:1433", "SRV01"}, {"SRV01\\INST", "SRV01\\INST"}, {"srv:1500", "srv"}, {"np/srv", "srv"}, {"", ""},
        {"a/b/c:1", "b/c"},
    };
    for (const auto &[entrada, salida] : casos)
        EXPECT_EQ(NombreServidor(QString::fromUtf8(entrada)), QString::fromUtf8(salida)) << entrada;
}

TEST(ArmaPuesto, EquipoYUsuarioHasta50Caracteres)
{
    struct Caso {
        QString equipo;
        QString usuario;
        QString esperado;
    };
    const QString largo = QString(30, QLatin1Char('p'));
    // Both names are upper-cased and joined with '|'.
    const Caso casos[] = {
        {QStringLiteral("pc-01"), QStringLiteral("ana"), QStringLiteral("PC-01|ANA")},
        // 30 + 1 + 19 = 50: kept whole.
        {largo, QString(19, QLatin1Char('u')), largo.toUpper() + QLatin1Char('|') + QString(19, QLatin1Char('U'))},
        // 30 + 1 + 25 = 56: the first 50.
        {largo, QString(25, QLatin1Char('u')), largo.toUpper() + QLatin1Char('|') + QString(19, QLatin1Char('U'))},
        // Longer only by its trailing blanks: kept whole, blanks included.
        {QStringLiteral("pc"), QStringLiteral("ana") + QString(60, QLatin1Char(' ')),
         QStringLiteral("PC|ANA") + QString(60, QLatin1Char(' '))},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE((c.equipo + QLatin1Char('|') + c.usuario).toStdString());
        EXPECT_EQ(ArmaPuesto(c.equipo, c.usuario), c.esperado);
    }
}

TEST(LineaComandos, ArgumentosSinElPrograma)
{
    // The first argument, the program, is dropped and the rest are joined with single spaces; an
    // empty list gives an empty string.
    setLineaComandos(
        {QStringLiteral("/opt/rc/reparte-centros"), QStringLiteral("@server=s;"), QStringLiteral("@dbname=d;")});
    EXPECT_EQ(lineaComandos(), QStringLiteral("@server=s; @dbname=d;"));
    setLineaComandos({});
    EXPECT_EQ(lineaComandos(), QString());
}

class IniciaSistemaTest : public EntornoInicio {
protected:
    // The station key built like ArmaPuesto but uncut, used as the settings file's section name
    // for this machine.
    QString puesto() const
    {
        return gInfoSistema->NombreEquipo().toUpper() + QLatin1Char('|') + gInfoSistema->UsuarioSistema().toUpper();
    }

    // false keeps the parameter text as the source of the connection, unlike the true calls below
    // that read it from the settings file. The connection string it fills in is discarded.
    void inicia(const QString &texto)
    {
        QString cadena;
        IniciaSistema(false, texto, cadena, 3);
    }
};

TEST_F(IniciaSistemaTest, ArrancaRegistraYTermina)
{
    // A section named after this station sets FlatToolbars to 0, which is checked below.
    ASSERT_TRUE(escribeIni(QStringLiteral("[") + puesto() + QStringLiteral("]\r\nFlatToolbars=0\r\n")));
    // The logged user given in the text is overridden by the connection user, while Caja and
    // ParametroAdicional are taken from it.
    inicia(parametros() + QStringLiteral("@UsuarioLogeado=otro; @Caja=2; @ParametroAdicional=EXTRA;"));

    ASSERT_FALSE(m_finPrograma.has_value());
    EXPECT_TRUE(gDB->gOpenFlag);
    // gPuesto is the station key cut to 50 characters, as ArmaPuesto cuts it.
    EXPECT_EQ(gPuesto, puesto().left(50));
    EXPECT_EQ(gDB->gCnn.IsolationLevel(), 256);
    EXPECT_EQ(gDB->gCnn.CommandTimeout(), 360);
    EXPECT_EQ(gUsuarioLogeado, QStringLiteral("admin"));
    EXPECT_EQ(gCaja, QStringLiteral("2"));
    EXPECT_EQ(gParametroAdicional, QStringLiteral("EXTRA"));
    EXPECT_EQ(gFlatToolbars, 0);
    EXPECT_EQ(gTimeOut, 360);
    EXPECT_EQ(gPeriodo, 2025);
    EXPECT_EQ(gCFondo, 12648447);
    EXPECT_EQ(gCadenaODBC, QStringLiteral("DSN=") + m_db.path() + QStringLiteral("; UID=admin; PWD="));
    EXPECT_EQ(gReporte->RutaAplicacion, m_db.folder());
    EXPECT_TRUE(gConsulta->gUsarMascarasConsultas);
    EXPECT_EQ(gConsulta->gRutaMascaraConsultas, m_db.folder() + QStringLiteral("consultas.qvn"));
    EXPECT_EQ(gConsulta->gConnString, gDB->gConnString);
    EXPECT_EQ(QFileInfo(gConsulta->gRutaMascaraConsultas).size(), 11 * 1202);

    // One access row, with the user upper-cased in Usuario and as typed in NombreUsuario; its ID
    // is the one kept in gIdAcceso.
    auto accesos = filas(QStringLiteral("SELECT ID, Usuario, NombreUsuario, Egreso FROM Control_Acceso ORDER BY ID"));
    ASSERT_EQ(accesos.size(), 1u);
    EXPECT_EQ(accesos[0][0].toLong(), gIdAcceso);
    EXPECT_EQ(accesos[0][1].toString(), QStringLiteral("ADMIN"));
    EXPECT_EQ(accesos[0][2].toString(), QStringLiteral("admin"));

    // A detail window's start-up: no new connection, one more entry.
    const QString conexion = gDB->gConnString;
    inicia(QStringLiteral("@server=otro;@dbname=otra;@usuario=nadie;"));
    // With gDB already open, the new text's server, database and user are ignored. gCaja keeps 2
    // instead of falling back to the default 1.
    EXPECT_EQ(gDB->gConnString, conexion);
    EXPECT_EQ(gDB->gUsuario, QStringLiteral("admin"));
    EXPECT_EQ(gCaja, QStringLiteral("2"));

    // FinalizaSistema releases gDB; the first start-up's row keeps a null Egreso.
    FinalizaSistema();
    EXPECT_FALSE(gDB.exists());
    accesos = filas(QStringLiteral("SELECT ID, Egreso FROM Control_Acceso ORDER BY ID"));
    ASSERT_EQ(accesos.size(), 2u);
    EXPECT_TRUE(accesos[0][1].isNull());
    EXPECT_FALSE(accesos[1][1].isMissing());
}

TEST_F(IniciaSistemaTest, ConexionDelArchivoDeConfiguracion)
{
    // Credentials of the settings file are stored scrambled.
    ASSERT_TRUE(escribeIni(QStringLiteral("[") + puesto() + QStringLiteral("BaseDeDatos]\r\nServidor=sqlite\r\nDbName=")
                           + m_db.path() + QStringLiteral("\r\nUsuario=")
                           + gFunciones->Codifica(QStringLiteral("mgarcia")) + QStringLiteral("\r\n")));
    setLineaComandos({});
    QString cadena;
    // true reads the connection from this station's BaseDeDatos section. The command line was
    // emptied first so no parameter text competes.
    IniciaSistema(true, QString(), cadena, 3);
    EXPECT_FALSE(m_finPrograma.has_value());
    EXPECT_TRUE(gDB->gOpenFlag);
    // The decoded user becomes the logged user, Caja falls back to 1 and ParametroAdicional to
    // empty.
    EXPECT_EQ(gUsuarioLogeado, QStringLiteral("mgarcia"));
    EXPECT_EQ(gCaja, QStringLiteral("1"));
    EXPECT_EQ(gParametroAdicional, QString());
}

TEST_F(IniciaSistemaTest, ClavesDeLaInstalacion)
{
    // The default database password of the settings-file variant and the
    // statistics login's password come from the installation's settings.
    ASSERT_TRUE(escribeIni(QStringLiteral("[Instalacion]\r\nPasswordBaseDatos=")
                           + gFunciones->Codifica(QStringLiteral("base#7"))
                           + QStringLiteral("\r\nPasswordEstadisticas=") + gFunciones->Codifica(QStringLiteral("est;9"))
                           + QStringLiteral("\r\n[") + puesto()
                           + QStringLiteral("BaseDeDatos]\r\nServidor=sqlite\r\nDbName=") + m_db.path()
                           + QStringLiteral("\r\n")));
    setLineaComandos({});
    QString cadena;
    IniciaSistema(true, QString(), cadena, 3);
    ASSERT_TRUE(gDB->gOpenFlag);
    // With no user in the section, the connection uses a fixed user and the decoded installation
    // password. The '#' and ';' in the passwords survive encoding and decoding.
    EXPECT_EQ(gDB->gUsuario, QStringLiteral("QuorVan"));
    EXPECT_EQ(gDB->gUserPassWord, QStringLiteral("base#7"));
    EXPECT_EQ(gDBEstadisticas->gUsuario, QStringLiteral("QV_ESTADISTICAS"));
    EXPECT_EQ(gDBEstadisticas->gUserPassWord, QStringLiteral("est;9"));
}

TEST_F(IniciaSistemaTest, ArchivoDeConsultasExistenteNoSeToca)
{
    // An existing lookup-definition file, even an empty one, is left at its size rather than
    // rewritten.
    ASSERT_TRUE(Win1252::writeFile(m_db.folder() + QStringLiteral("consultas.qvn"), QString()));
    inicia(parametros());
    EXPECT_TRUE(gDB->gOpenFlag);
    EXPECT_EQ(QFileInfo(m_db.folder() + QStringLiteral("consultas.qvn")).size(), 0);
}

TEST_F(IniciaSistemaTest, CarpetaSinEscrituraNoImpideLaConfiguracion)
{
    // Something that cannot be opened as the lookup-definition file: a
    // folder is no file, so the default file is written and that fails.
    ASSERT_TRUE(QDir(m_db.folder()).mkdir(QStringLiteral("consultas.qvn")));
    inicia(parametros());
    EXPECT_TRUE(QFileInfo(m_db.folder() + QStringLiteral("consultas.qvn")).isDir());
    // Start-up still finishes: the period is loaded and one access row is written.
    EXPECT_EQ(gPeriodo, 2025);
    EXPECT_EQ(filas(QStringLiteral("SELECT ID FROM Control_Acceso")).size(), 1u);
}

TEST_F(IniciaSistemaTest, SinServidorMuestraElDialogoYCancelarTerminaElPrograma)
{
    bool visto = false;
    // With no server in the text, FrmAcceso opens carrying the given user. Cancelling ends the
    // program with a nonzero code, gDB unopened, no lookup object and no access row.
    alAparecer<FrmAcceso>([&](FrmAcceso *d) {
        visto = true;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Control de Acceso"));
        EXPECT_EQ(d->TxtUserId->text(), QStringLiteral("admin"));
        d->bcCancelar->click();
    });
    inicia(QStringLiteral("@usuario=admin;@dbname=x;"));

    EXPECT_TRUE(visto);
    ASSERT_TRUE(m_finPrograma.has_value());
    EXPECT_NE(*m_finPrograma, 0);
    EXPECT_FALSE(gDB->gOpenFlag);
    EXPECT_FALSE(gConsulta.exists());
    EXPECT_TRUE(filas(QStringLiteral("SELECT ID FROM Control_Acceso")).empty());
}

// A file of the embedded engine that is not a database of this schema
// version: one message naming what is wrong, the file untouched, nothing
// recorded, and the program ends as a failure.
TEST_F(IniciaSistemaTest, BaseDeOtraVersionOArchivoAjenoTerminaSinEscribir)
{
    QFile propia(m_db.path());
    ASSERT_TRUE(propia.open(QIODevice::ReadOnly));
    const QByteArray base = propia.readAll();
    ASSERT_GT(base.size(), 100);
    // Copies the real file and overwrites four bytes at offset 60 with the given version in
    // big-endian order, so each version case differs from a valid file only there.
    const auto conVersion = [&base](qint32 version) {
        QByteArray b = base;
        qToBigEndian(version, b.data() + 60);
        return b;
    };
    // The version message quotes both the file's version and SchemaDb's.
    const int actual = SchemaDb::version();
    const struct
    {
        const char *caso;
        QByteArray contenido;
        QString mensaje;
    } casos[] = {
        {"version 1", conVersion(1), QStringLiteral("es de la versión 1 del esquema y este programa trabaja con la "
                                                    "versión %1").arg(actual)},
        {"version 99", conVersion(99), QStringLiteral("es de la versión 99 del esquema y este programa trabaja con la "
                                                      "versión %1").arg(actual)},
        {"empty file", QByteArray(), QStringLiteral("está vacío: no es una base de datos del sistema")},
        {"text file", QByteArray("Servidor=sqlite\r\nUsuario=admin\r\n"),
         QStringLiteral("no es una base de datos del sistema")},
    };
    // Each case starts from released globals and a cleared exit code. It writes otra.db beside the
    // test database and names it relative to that folder.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        liberaTodo();
        m_finPrograma.reset();
        const QString ruta = m_db.folder() + QStringLiteral("otra.db");
        QFile archivo(ruta);
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(archivo.write(c.contenido), c.contenido.size());
        archivo.close();

        ui::ScopedScriptedDialogs dialogos;
        inicia(QStringLiteral("@server=sqlite;@dbname=otra.db;@usuario=admin;@Password=;"));

        // Exactly one dialog, naming the full path and the reason.
        ASSERT_EQ(dialogos->count(), 1);
        EXPECT_TRUE(dialogos->last().prompt.contains(ruta)) << dialogos->last().prompt.toStdString();
        EXPECT_TRUE(dialogos->last().prompt.contains(c.mensaje)) << dialogos->last().prompt.toStdString();
        ASSERT_TRUE(m_finPrograma.has_value());
        EXPECT_NE(*m_finPrograma, 0);
        EXPECT_FALSE(gDB->gOpenFlag);
        ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
        // Afterwards the file holds exactly the bytes written, and no -wal or -journal file was
        // left beside it.
        EXPECT_EQ(archivo.readAll(), c.contenido);
        archivo.close();
        EXPECT_FALSE(QFile::exists(ruta + QStringLiteral("-wal")));
        EXPECT_FALSE(QFile::exists(ruta + QStringLiteral("-journal")));
    }
}

// SQL Server and the other engines reached through ODBC carry no version:
// the check lets them through untouched.
TEST(ProblemaBaseDeDatos, SoloLosArchivosDelMotorEmbebidoLlevanVersion)
{
    // A SQLite driver string is let through as well, and so is the embedded engine named by
    // Server=sqlite.
    const QString cadenas[] = {
        QStringLiteral("PROVIDER=SQLOLEDB;Server=SRV01;Database =EMPRESA;UId=sa;Pwd=x;"),
        QStringLiteral("Driver={SQLite3};Database=/no/existe.db;"),
        QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=VENTAS;User Id=ana;Password=pw;"),
        // A missing file is the engine's to report.
        QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite;Database =/no/existe.db;UId=a;Pwd=;"),
    };
    for (const QString &cadena : cadenas)
        EXPECT_EQ(ProblemaBaseDeDatos(cadena), std::nullopt) << cadena.toStdString();
}

TEST_F(IniciaSistemaTest, ElDialogoEntregaLaConexionEscrita)
{
    // An empty parameter text shows the dialog. The server, database and user typed there open
    // gDB, and that user becomes the logged user.
    alAparecer<FrmAcceso>([&](FrmAcceso *d) {
        d->TxtServidor->setText(QStringLiteral("sqlite"));
        d->TxtDbName->setText(m_db.path());
        d->TxtUserId->setText(QStringLiteral("mgarcia"));
        d->bcAceptar->click();
    });
    inicia(QString());

    EXPECT_FALSE(m_finPrograma.has_value());
    EXPECT_TRUE(gDB->gOpenFlag);
    EXPECT_EQ(gUsuarioLogeado, QStringLiteral("mgarcia"));
    EXPECT_EQ(gCaja, QStringLiteral("1"));
    EXPECT_EQ(filas(QStringLiteral("SELECT ID FROM Control_Acceso")).size(), 1u);
}

TEST_F(IniciaSistemaTest, ReintentoRechazadoTerminaElPrograma)
{
    ui::ScopedScriptedDialogs dialogos;
    // A database that does not open asks once whether to retry; No ends the program before any
    // access row is written.
    dialogos->answer(ui::vbNo);
    inicia(QStringLiteral("@server=sqlite;@dbname=") + m_db.folder() + QStringLiteral("no-existe.db;@usuario=admin;"));

    ASSERT_TRUE(m_finPrograma.has_value());
    ASSERT_EQ(dialogos->count(), 1);
    EXPECT_EQ(dialogos->last().title, QStringLiteral(" Error de Conexion a Base de Datos"));
    EXPECT_TRUE(filas(QStringLiteral("SELECT ID FROM Control_Acceso")).empty());
}

TEST_F(IniciaSistemaTest, ReintentoMuestraElDialogoOtraVez)
{
    // A database that does not open: "Yes" to the retry question shows the
    // connection dialog, whose corrected name opens the connection.
    ui::ScopedScriptedDialogs dialogos;
    dialogos->answer(ui::vbYes);
    int vistos = 0;
    alAparecer<FrmAcceso>([&](FrmAcceso *d) {
        ++vistos;
        // The dialog opens with the failing path still in its database box.
        EXPECT_EQ(d->TxtDbName->text(), m_db.folder() + QStringLiteral("no-existe.db"));
        d->TxtDbName->setText(m_db.path());
        d->bcAceptar->click();
    });
    inicia(QStringLiteral("@server=sqlite;@dbname=") + m_db.folder() + QStringLiteral("no-existe.db;@usuario=admin;"));

    EXPECT_FALSE(m_finPrograma.has_value());
    // The dialog appears once and the error once: the corrected path opens with no second question
    // and is kept in gDBName.
    EXPECT_EQ(vistos, 1);
    ASSERT_EQ(dialogos->count(), 1);
    EXPECT_EQ(dialogos->last().title, QStringLiteral(" Error de Conexion a Base de Datos"));
    EXPECT_TRUE(gDB->gOpenFlag);
    EXPECT_EQ(gDB->gDBName, m_db.path());
    EXPECT_EQ(filas(QStringLiteral("SELECT ID FROM Control_Acceso")).size(), 1u);
}

TEST_F(IniciaSistemaTest, ServidorOracleArmaLaCadena)
{
    ui::ScopedScriptedDialogs dialogos;
    dialogos->answer(ui::vbNo);
    QString cadena;
    // A server starting with '#' builds an Oracle provider string and is kept without the '#' in
    // gServidor. The scripted No then answers the failed connection and ends the program.
    IniciaSistema(false, QStringLiteral("@server=#ORCL;@dbname=VENTAS;@usuario=ana;@Password=pw;"), cadena, 3);

    EXPECT_EQ(cadena, QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=VENTAS;User Id=ana;Password=pw;"));
    EXPECT_EQ(gDB->gServidor, QStringLiteral("ORCL"));
    EXPECT_TRUE(m_finPrograma.has_value());
}

TEST_F(IniciaSistemaTest, TiempoDeEsperaDeLaBaseDeEstadisticas)
{
    const QString estadisticas = m_db.folder() + QStringLiteral("QV_ESTADISTICAS");
    ASSERT_TRUE(SchemaDb::create(estadisticas));
    // guardado is the TimeOut row stored before connecting, esperado the value read into gTimeOut,
    // and queda what the row holds afterwards.
    struct Caso {
        const char *guardado; // nullptr: no row
        qint16 esperado;
        const char *queda;
    };
    // No row gives 360 and writes "0". The value 120 is used as is. 70000, beyond qint16, falls
    // back to 360 but stays stored. Text that is not a number gives 360 and is replaced by "0".
    const Caso casos[] = {{nullptr, 360, "0"}, {"120", 120, "120"}, {"70000", 360, "70000"}, {"abc", 360, "0"}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.guardado ? c.guardado : "(none)");
        ASSERT_TRUE(ejecutaEn(estadisticas, QStringLiteral("DELETE FROM TA_CONFIGURACION")));
        if (c.guardado) {
            ASSERT_TRUE(ejecutaEn(estadisticas,
                                  QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) "
                                                 "VALUES ('BaseDeDatos', 'TimeOut', '%1')")
                                      .arg(QLatin1String(c.guardado))));
        }
        // Both connections are released after each case, so the next case connects again and reads
        // its own row.
        conectaGDB();
        ConectaEstadisticas();
        EXPECT_TRUE(gDBEstadisticas->gOpenFlag);
        EXPECT_EQ(gTimeOut, c.esperado);
        gDBEstadisticas.release();
        gDB.release();

        // A connection of its own reads the row back, independent of the released globals.
        ado::Connection cnn;
        cnn.Open(SchemaDb::connectionString(estadisticas));
        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'TimeOut'"), cnn);
        ASSERT_FALSE(rs.Eof());
        EXPECT_EQ(rs.value(QStringLiteral("Valor")).toString().trimmed(), QLatin1String(c.queda));
    }
}

TEST_F(IniciaSistemaTest, SinBaseDeEstadisticasQuedan360Segundos)
{
    // The statistics database file was never created here, so its connection stays closed and
    // gTimeOut still ends up 360.
    conectaGDB();
    ConectaEstadisticas();
    EXPECT_FALSE(gDBEstadisticas->gOpenFlag);
    EXPECT_EQ(gTimeOut, 360);
}

} // namespace
