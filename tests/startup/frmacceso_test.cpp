/*
 * Tests for the connection-access dialog and the BASES.TXT registry behind it. BasesRegistradas
 * reads and searches the registry, and AgregaBaseEnArchivo appends to it. FrmAcceso fills its
 * boxes from the selected entry and hands typed data back through muestraDialogoConexion. It also
 * registers a new connection only after it connects, runs external commands and writes a desktop
 * shortcut. The FrmAccesoTest fixture builds on EntornoInicio and keeps the registry in the test
 * database's folder. Dialogs are answered either by scripted dialogs or by alAparecer callbacks
 * that act on the dialog once it shows.
 */
#include "startup/frmacceso.h"

#include "tests/startup/entorno_inicio.h"

#include "platform/ui/scripteddialogs.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares equal to empty
// content.
QByteArray leeBytes(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(BasesRegistradas, IdaYVuelta)
{
    QTemporaryDir carpeta;
    // The registry path follows the program folder, which is reset to empty at the end so later
    // tests are not affected.
    AppPaths::setProgramFolder(carpeta.path());
    const QString ruta = BasesRegistradas::ruta();
    EXPECT_EQ(ruta, carpeta.path() + QStringLiteral("/BASES.TXT"));

    // Each line holds the visible name, database, user, an empty password field and the server.
    // The database and user are trimmed, and the visible name is the upper-cased database, " / "
    // and the server without its port.
    ASSERT_TRUE(
        AgregaBaseEnArchivo(BasesRegistradas::nombreVisible(QStringLiteral("Ventas"), QStringLiteral("srv\\inst")),
                            QStringLiteral(" Ventas "), QStringLiteral("ana "), QStringLiteral("srv\\inst"), false));
    // The final true puts a '#' before the stored server. The visible name keeps only " srv"
    // trimmed and upper-cased, with the port cut off.
    ASSERT_TRUE(
        AgregaBaseEnArchivo(BasesRegistradas::nombreVisible(QStringLiteral("compañía"), QStringLiteral(" srv:1500")),
                            QStringLiteral("compañía"), QStringLiteral("luis"), QStringLiteral("srv:1500"), true));
    EXPECT_EQ(leeBytes(ruta),
              QByteArray("VENTAS / SRV\\INST,Ventas,ana,,srv\\inst\r\n"
                         "COMPA\xD1\xCD"
                         "A / SRV,compa\xF1\xED"
                         "a,luis,,#srv:1500\r\n"));

    const QList<BaseRegistrada> bases = BasesRegistradas::lee(ruta);
    ASSERT_EQ(bases.size(), 2);
    EXPECT_EQ(bases[1].nombre, QStringLiteral("COMPAÑÍA / SRV"));
    EXPECT_EQ(bases[1].dbName, QStringLiteral("compañía"));
    EXPECT_EQ(bases[1].usuario, QStringLiteral("luis"));
    EXPECT_EQ(bases[1].password, QString());
    EXPECT_EQ(bases[1].servidor, QStringLiteral("#srv:1500"));

    // Blanks around the searched name are ignored, but the match is case-sensitive, so the
    // lower-case name finds nothing.
    EXPECT_TRUE(BasesRegistradas::busca(ruta, QStringLiteral(" VENTAS / SRV\\INST ")).has_value());
    EXPECT_FALSE(BasesRegistradas::busca(ruta, QStringLiteral("ventas / srv\\inst")).has_value());
    AppPaths::setProgramFolder(QString());
}

TEST(BasesRegistradas, LecturaDeCincoEnCinco)
{
    QTemporaryDir carpeta;
    const QString ruta = carpeta.path() + QStringLiteral("/BASES.TXT");
    ASSERT_TRUE(Win1252::writeFile(ruta,
                                   QStringLiteral(" A / S , a , u , 7A7B , s \r\n"
                                                  " , x, y, z, w\r\n"
                                                  "\r\n"
                                                  "B / T,b,u2,,t\r\n")));
    // Fields are trimmed, and a line with a blank first field and the empty line are both skipped,
    // leaving two entries.
    const QList<BaseRegistrada> bases = BasesRegistradas::lee(ruta);
    ASSERT_EQ(bases.size(), 2);
    EXPECT_EQ(bases[0].nombre, QStringLiteral("A / S"));
    EXPECT_EQ(bases[0].servidor, QStringLiteral("s"));
    EXPECT_EQ(bases[1].nombre, QStringLiteral("B / T"));
    // A missing file gives an empty list rather than an error.
    EXPECT_TRUE(BasesRegistradas::lee(carpeta.path() + QStringLiteral("/no-existe.txt")).isEmpty());
}

// Keeps the registry in the test database's folder, which is where FrmAcceso reads it in this
// environment, as the tests that fill it show.
class FrmAccesoTest : public EntornoInicio {
protected:
    QString bases() const { return m_db.folder() + QStringLiteral("BASES.TXT"); }

    // An ASSERT inside a void helper ends only the helper, so the calling test goes on even if the
    // write failed.
    void escribeBases(const QString &texto) { ASSERT_TRUE(Win1252::writeFile(bases(), texto)); }
};

TEST_F(FrmAccesoTest, CargaLaListaYLaPrimeraConexion)
{
    escribeBases(QStringLiteral("VENTAS / SRV,Ventas,ana,,srv:1500\r\nCOMPRAS / OTRO,Compras,luis,,otro\r\n"));
    FrmAcceso d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Control de Acceso"));
    ASSERT_EQ(d.lstBases->count(), 2);
    EXPECT_EQ(d.lstBases->currentRow(), 0);
    // On load the first entry's server "srv:1500" becomes SRV in the server box and 1500 in the
    // port box.
    EXPECT_EQ(d.TxtServidor->text(), QStringLiteral("SRV"));
    EXPECT_EQ(d.TxtPuerto->text(), QStringLiteral("1500"));
    EXPECT_EQ(d.TxtDbName->text(), QStringLiteral("Ventas"));
    // The entry's user does not reach the user box on load; the box shows its help text instead.
    EXPECT_EQ(d.TxtUserId->text(), QStringLiteral("Ingrese el usuario"));
    EXPECT_EQ(d.TxtUserPassword->text(), QString());
    EXPECT_EQ(d.CboPlataformaDB->itemText(1), QStringLiteral("ORACLE"));

    // The second entry has no port of its own: the one taken before stays.
    d.lstBases->setCurrentRow(1);
    EXPECT_EQ(d.TxtServidor->text(), QStringLiteral("otro"));
    EXPECT_EQ(d.TxtDbName->text(), QStringLiteral("Compras"));
    EXPECT_EQ(d.TxtUserId->text(), QString());
    EXPECT_EQ(d.TxtPuerto->text(), QStringLiteral("1500"));
}

TEST_F(FrmAccesoTest, SinArchivoLasCajasMuestranSuAyuda)
{
    FrmAcceso d;
    EXPECT_EQ(d.lstBases->count(), 0);
    EXPECT_EQ(d.TxtDbName->text(), QStringLiteral("ingrese el nombre de la base de datos"));
    EXPECT_EQ(d.TxtServidor->text(), QStringLiteral("ingrese el nombre del servidor e instancia"));
    // Without a registry the port box falls back to 1433.
    EXPECT_EQ(d.TxtPuerto->text(), QStringLiteral("1433"));

    d.TxtDbName->setText(QStringLiteral("EMPRESA"));
    // Blanking a box brings back its help text, selected whole so that typing replaces it.
    d.TxtDbName->setText(QStringLiteral("  "));
    EXPECT_EQ(d.TxtDbName->text(), QStringLiteral("ingrese el nombre de la base de datos"));
    EXPECT_EQ(d.TxtDbName->selectedText(), d.TxtDbName->text());
}

TEST_F(FrmAccesoTest, AceptarYCancelarDevuelvenLosDatos)
{
    struct Caso {
        bool aceptar;
        int plataforma;
    };
    // Each case says whether the dialog is accepted and which platform is chosen before closing
    // it.
    for (const Caso c : {Caso{true, 1}, Caso{false, 0}}) {
        // muestraDialogoConexion does not return until the dialog closes, so the callback runs
        // when the dialog shows and closes it.
        alAparecer<FrmAcceso>([c](FrmAcceso *d) {
            // The dialog opens with the passed server already in its box.
            EXPECT_EQ(d->TxtServidor->text(), QStringLiteral("srv"));
            d->TxtDbName->setText(QStringLiteral("ORCL"));
            d->CboPlataformaDB->setCurrentIndex(c.plataforma);
            if (c.aceptar)
                d->bcAceptar->click();
            else
                QTest::keyClick(d, Qt::Key_Escape);
        });
        DatosConexion datos{QStringLiteral("db"), QStringLiteral("srv"), QStringLiteral("ana"), QStringLiteral("pw"),
                            0};
        EXPECT_EQ(FrmAcceso::muestraDialogoConexion(datos), c.aceptar);
        // Accept copies the typed database and platform back and returns true. Escape returns
        // false and leaves dbName as it was.
        EXPECT_EQ(datos.dbName, c.aceptar ? QStringLiteral("ORCL") : QStringLiteral("db"));
        EXPECT_EQ(datos.platformIndex, c.plataforma);
        // The password passed in comes back unchanged either way.
        EXPECT_EQ(datos.password, QStringLiteral("pw"));
    }
}

TEST_F(FrmAccesoTest, RegistrarUnaConexionRepetidaSoloAvisa)
{
    escribeBases(QStringLiteral("VENTAS / SRV,Ventas,ana,,srv\r\n"));
    const QByteArray antes = leeBytes(bases());
    ui::ScopedScriptedDialogs dialogos;
    FrmAcceso d;
    // The database is compared trimmed and without regard to case, and the port is ignored. So "
    // ventas" on "srv:1433" matches the existing entry: only the warning shows and the file keeps
    // its bytes.
    d.TxtDbName->setText(QStringLiteral(" ventas"));
    d.TxtServidor->setText(QStringLiteral("srv:1433"));
    d.CmdRegistrar->click();
    ASSERT_EQ(dialogos->count(), 1);
    EXPECT_EQ(dialogos->last().prompt, QStringLiteral("La conexion que intenta registrar ya existe "));
    EXPECT_EQ(dialogos->last().title, QStringLiteral("Atencion"));
    EXPECT_EQ(leeBytes(bases()), antes);
}

TEST_F(FrmAccesoTest, RegistrarGuardaLaConexionSinPassword)
{
    escribeBases(QStringLiteral("A / B,a,u,,b\r\n"));
    // A companion program that writes down the arguments it was given.
    const QString companero = m_db.folder() + QStringLiteral("ODBC.exe");
    const QString salida = m_db.folder() + QStringLiteral("odbc-args.txt");
    // The script writes to a .tmp file and renames it, so the wait below sees the output only once
    // it is complete.
    ASSERT_TRUE(Win1252::writeFile(companero,
                                   QStringLiteral("#!/bin/sh\nprintf '%s|' \"$@\" > \"") + salida
                                       + QStringLiteral(".tmp\"\nmv \"") + salida + QStringLiteral(".tmp\" \"") + salida
                                       + QStringLiteral("\"\n")));
    QFile::setPermissions(companero, QFile::permissions(companero) | QFileDevice::ExeOwner);

    ui::ScopedScriptedDialogs dialogos;
    FrmAcceso d;
    d.TxtServidor->setText(QStringLiteral(" sqlite "));
    d.TxtDbName->setText(m_db.path());
    d.TxtUserId->setText(QStringLiteral("admin"));
    d.TxtUserPassword->setText(QStringLiteral("secreto"));
    d.CmdRegistrar->click();

    // The connection succeeded, so no dialog shows and the line is appended with an empty password
    // field and the trimmed server. The list reloads on its first entry, and gDB's connection is
    // not left in state 1.
    EXPECT_EQ(dialogos->count(), 0);
    const QString linea
        = m_db.path().toUpper() + QStringLiteral(" / SQLITE,") + m_db.path() + QStringLiteral(",admin,,sqlite\r\n");
    EXPECT_EQ(leeBytes(bases()), QByteArray("A / B,a,u,,b\r\n") + linea.toUtf8());
    EXPECT_EQ(d.lstBases->count(), 2);
    EXPECT_EQ(d.lstBases->currentRow(), 0);
    EXPECT_EQ(d.TxtDbName->text(), QStringLiteral("a"));
    EXPECT_NE(gDB->gCnn.State(), 1);

    QElapsedTimer espera;
    espera.start();
    // The program runs without being waited for, so its output is polled for up to five seconds.
    while (!QFile::exists(salida) && espera.elapsed() < 5000)
        QTest::qWait(20);
    // Every argument is followed by '|', so a single argument carried both the server and the
    // database.
    EXPECT_EQ(leeBytes(salida), (QStringLiteral("Server=sqlite;DB=") + m_db.path() + QStringLiteral(";|")).toUtf8());
}

TEST_F(FrmAccesoTest, LaPruebaRapidaUsaLasCredencialesEscritas)
{
    // A database name in upper case (relative to the program folder) that
    // opens as typed: the quick test succeeds and the full test on gDB does
    // not run.
    ASSERT_TRUE(QFile::copy(m_db.path(), m_db.folder() + QStringLiteral("EMPRESA.DB")));
    // A marker showing that the quick test leaves gDB's user alone.
    gDB->gUsuario = QStringLiteral("sin-tocar");
    ui::ScopedScriptedDialogs dialogos;
    FrmAcceso d;
    d.TxtServidor->setText(QStringLiteral("sqlite"));
    d.TxtDbName->setText(QStringLiteral("EMPRESA.DB"));
    d.TxtUserId->setText(QStringLiteral("mgarcia"));
    d.TxtUserPassword->setText(QStringLiteral("secreto"));
    d.CmdRegistrar->click();

    EXPECT_EQ(dialogos->count(), 0);
    EXPECT_EQ(gDB->gUsuario, QStringLiteral("sin-tocar"));
    const QString probada = gDB->gCnn.ConnectionString();
    // The quick test connects with the name exactly as typed and the typed user and password,
    // while the registry keeps the user but no password.
    EXPECT_TRUE(probada.contains(QStringLiteral("Database =EMPRESA.DB;UId=mgarcia;Pwd=secreto;")))
        << probada.toStdString();
    EXPECT_EQ(leeBytes(bases()), QByteArray("EMPRESA.DB / SQLITE,EMPRESA.DB,mgarcia,,sqlite\r\n"));
}

TEST_F(FrmAccesoTest, RegistrarSinConexionNoGuardaNada)
{
    // Both answers to the connection error end the same way: the warning naming the server
    // follows, and no registry file is written.
    for (int respuesta : {ui::vbNo, ui::vbYes}) {
        SCOPED_TRACE(respuesta);
        ui::ScopedScriptedDialogs dialogos;
        dialogos->answer(respuesta);
        FrmAcceso d;
        d.show();
        d.TxtServidor->setText(QStringLiteral("sqlite"));
        d.TxtDbName->setText(m_db.folder() + QStringLiteral("no-existe.db"));
        d.TxtUserId->setText(QStringLiteral("admin"));
        FrmAcceso::instalaDialogoConexion();
        d.CmdRegistrar->click();

        // Two dialogs each time: the connection error first, the warning last.
        ASSERT_EQ(dialogos->count(), 2);
        EXPECT_EQ(dialogos->shown()[0].title, QStringLiteral(" Error de Conexion a Base de Datos"));
        EXPECT_EQ(dialogos->last().prompt,
                  QStringLiteral("NO SE PUDO CONECTAR AL SERVIDOR sqlite VERIFIQUE EL "
                                 "NOMBRE DE USUARIO Y PASSWORD INGRESADO"));
        EXPECT_EQ(dialogos->last().title, QStringLiteral("AVISO AL OPERADOR"));
        EXPECT_FALSE(QFile::exists(bases()));
    }
}

TEST_F(FrmAccesoTest, EjecutarComandoEsperaSuFin)
{
    FrmAcceso d;
    QString error;
    const QString marca = m_db.folder() + QStringLiteral("hecho");
    EXPECT_TRUE(
        d.EjecutarCmdRegDB(QStringLiteral("/bin/sh -c \"sleep 0.2; touch '") + marca + QStringLiteral("'\""), &error));
    EXPECT_TRUE(QFile::exists(marca));
    EXPECT_EQ(error, QString());
    // A program that cannot start gives false and a fixed message in error.
    EXPECT_FALSE(d.EjecutarCmdRegDB(m_db.folder() + QStringLiteral("no-existe"), &error));
    EXPECT_EQ(error, QStringLiteral("Error al ejecutar el comando"));
}

TEST_F(FrmAccesoTest, AccesoDirectoEnElEscritorio)
{
    QTemporaryDir casa;
    const QByteArray home = qgetenv("HOME");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    // HOME and XDG_CONFIG_HOME point at a temporary folder so the desktop location resolves there.
    // Both are put back before the checks run.
    qputenv("HOME", casa.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (casa.path() + QStringLiteral("/.config")).toUtf8());
    const QString escritorio = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    ASSERT_TRUE(QDir().mkpath(escritorio));

    FrmAcceso d;
    d.CmdLineaComando->click();
    const QByteArray texto = leeBytes(escritorio + QStringLiteral("/Brusel Ofir.desktop"));
    qputenv("HOME", home);
    if (config.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", config);

    // The shortcut runs this test executable's own path, in quotes.
    EXPECT_TRUE(texto.contains("Exec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\"\n"))
        << texto.constData();
    EXPECT_TRUE(texto.contains("Name=Brusel Ofir\n"));
}

} // namespace
