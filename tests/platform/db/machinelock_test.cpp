// A database file on a network drive is open on one machine at a time. The
// other machines are processes of their own (rc-equipo), each taking itself
// for the machine it is told; this process is "EQUIPO-B" where it opens the
// file itself.
#include "platform/db/sqlite/networkdrive/machinelock.h"

#include "platform/db/adoconst.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/db/recordset.h"
#include "platform/db/sqlite/networkdrive/fencedvfs.h"
#include "platform/db/sqlite/networkdrive/machinerecord.h"
#include "platform/db/sqlite/networkdrive/networkshare.h"
#include "platform/db/sqlite/translation/sqliteextensions.h"
#include "tests/platform/db/otroequipo.h"
#include "tests/platform/db/unidadsshfs.h"
#include "tests/platform/db/sqlitetestfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cerrno>
#include <signal.h>
#include <sys/stat.h>
#include <utime.h>

#include <map>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using namespace otroequipo;

TEST(MachineLock, OnANetworkDriveTheFileIsOpenOnOneMachineAtATime)
{
    SqliteTestFile file;
    ASSERT_TRUE(file.ok()) << file.error().toStdString();
    const ComoEquipoB b;
    OtroEquipo a1(file.path(), QStringLiteral("EQUIPO-A"));
    ASSERT_EQ(a1.apertura(), QStringLiteral("ABIERTA"));
    EXPECT_TRUE(registro(file.path()).startsWith(QStringLiteral("equipo=EQUIPO-A\n"))) << registro(file.path()).toStdString();

    // Machine B is refused with the holder's name and what to do, and
    // writes nothing.
    ado::Connection cn;
    const QString rechazo = abre(cn, file.connectionString());
    EXPECT_TRUE(rechazo.contains(QStringLiteral("la tiene abierta el equipo EQUIPO-A"))) << rechazo.toStdString();
    EXPECT_TRUE(rechazo.contains(QStringLiteral("Cierre el programa en el equipo EQUIPO-A"))) << rechazo.toStdString();
    EXPECT_TRUE(rechazo.contains(QStringLiteral("espere tres minutos"))) << rechazo.toStdString();
    EXPECT_EQ(cn.errors()[0].nativeError, ado::kNativeSingleUser);
    EXPECT_EQ(cn.State(), ado::adStateClosed);

    // A second program of machine A works beside the first.
    OtroEquipo a2(file.path(), QStringLiteral("EQUIPO-A"));
    ASSERT_EQ(a2.apertura(), QStringLiteral("ABIERTA"));
    EXPECT_EQ(a2.ejecuta(QStringLiteral("INSERT INTO CUENTAS VALUES ('9.1', 'De A', 1)")), QStringLiteral("LISTO"));
    EXPECT_EQ(a1.ejecuta(QStringLiteral("INSERT INTO CUENTAS VALUES ('9.2', 'De A', 1)")), QStringLiteral("LISTO"));

    // The first to close leaves the record to the other; the last leaves it
    // saying nobody has the file.
    a1.termina();
    EXPECT_TRUE(abre(cn, file.connectionString()).contains(QStringLiteral("EQUIPO-A")));
    a2.termina();
    EXPECT_TRUE(registro(file.path()).contains(QStringLiteral("\nprogramas=\n"))) << registro(file.path()).toStdString();
    EXPECT_EQ(abre(cn, file.connectionString()), QString());
    EXPECT_TRUE(registro(file.path()).startsWith(QStringLiteral("equipo=EQUIPO-B\n")));
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT COUNT(*) FROM CUENTAS")), QStringLiteral("5"));

    // Now machine A is the one refused.
    OtroEquipo a3(file.path(), QStringLiteral("EQUIPO-A"));
    EXPECT_TRUE(a3.apertura().startsWith(QStringLiteral("RECHAZADA "))) << a3.apertura().toStdString();
    EXPECT_TRUE(a3.apertura().contains(QStringLiteral("EQUIPO-B"))) << a3.apertura().toStdString();
    cn.Close();
    EXPECT_TRUE(registro(file.path()).contains(QStringLiteral("\nprogramas=\n")));
}

TEST(MachineLock, ARecordItsHolderStoppedRenewingIsTakenOverAfterAWhile)
{
    SqliteTestFile file;
    ASSERT_TRUE(file.ok()) << file.error().toStdString();
    const ComoEquipoB b;
    const Tiempos tiempos(100ms, 3min);

    // Machine A stops at once, its record left behind.
    OtroEquipo a(file.path(), QStringLiteral("EQUIPO-A"));
    ASSERT_EQ(a.apertura(), QStringLiteral("ABIERTA"));
    a.muere();
    ado::Connection cn;
    EXPECT_TRUE(abre(cn, file.connectionString()).contains(QStringLiteral("EQUIPO-A")));

    // Unrenewed for longer than the stale time: taken over, on a copy of
    // the file of its own.
    const QString ruta = ado::sqlite::MachineLock::recordFile(file.path());
    fecha(ruta, -4 * 60);
    struct stat antes = {};
    ASSERT_EQ(::stat(QFile::encodeName(file.path()).constData(), &antes), 0);
    EXPECT_EQ(abre(cn, file.connectionString()), QString());
    EXPECT_TRUE(registro(file.path()).startsWith(QStringLiteral("equipo=EQUIPO-B\n")));
    struct stat despues = {};
    ASSERT_EQ(::stat(QFile::encodeName(file.path()).constData(), &despues), 0);
    EXPECT_NE(antes.st_ino, despues.st_ino);
    EXPECT_NE(consulta(file.path(), QStringLiteral("PRAGMA application_id")), QStringLiteral("0"));

    // Renewed while open.
    fecha(ruta, -4 * 60);
    QThread::msleep(600);
    EXPECT_GT(QFileInfo(ruta).lastModified().toSecsSinceEpoch(), QDateTime::currentSecsSinceEpoch() - 60);

    // A record written over it by a machine that lost the file earlier (a
    // late write: no machine takes over a record renewed in time) is put
    // back, and this machine goes on.
    escribe(ruta, registroDe(QStringLiteral("EQUIPO-C"), "EQUIPO-C"));
    QThread::msleep(600);
    EXPECT_TRUE(registro(file.path()).startsWith(QStringLiteral("equipo=EQUIPO-B\n"))) << registro(file.path()).toStdString();
    cn.Execute(QStringLiteral("INSERT INTO CUENTAS VALUES ('9.3', 'De B', 1)"));
    cn.Close();
    EXPECT_EQ(consulta(file.path(), QStringLiteral("SELECT COUNT(*) FROM CUENTAS")), QStringLiteral("4"));
}

// Machine A's link freezes (its process stops) at a chosen moment of
// writing a line, as apply to group writes one, or while it only renews
// its record; machine B takes the file over once A's record is stale and
// writes; A comes back. Each machine reports each line written or failed:
// the file stays whole, every line reported written is in it and no line
// reported failed is.
struct Congelamiento
{
    const char *caso;
    const char *orden; // rc-equipo's "detener" order
    bool enUnaLinea;
};

class EquipoCongelado : public ::testing::TestWithParam<Congelamiento>
{
};

TEST_P(EquipoCongelado, NoEscribeNadaEnLaBaseDelQueLaTomo)
{
    const Congelamiento &c = GetParam();
    SqliteTestFile file;
    ASSERT_TRUE(file.ok()) << file.error().toStdString();
    ASSERT_TRUE(file.exec(QStringLiteral("CREATE TABLE PARTES (ID INTEGER NOT NULL, PARTE INTEGER NOT NULL, EQUIPO "
                                         "VARCHAR(20) NOT NULL, TEXTO VARCHAR(2000), PRIMARY KEY (ID, PARTE, EQUIPO))")))
        << file.error().toStdString();
    const QStringList tiempos{QStringLiteral("100"), QStringLiteral("3000")};
    std::map<std::pair<QString, int>, QString> informadas;

    OtroEquipo a(file.path(), QStringLiteral("EQUIPO-A"), tiempos);
    ASSERT_EQ(a.apertura(), QStringLiteral("ABIERTA"));
    for (int id = 1; id <= 3; ++id)
        informadas[{QStringLiteral("EQUIPO-A"), id}] = a.orden(QStringLiteral("linea %1").arg(id));
    ASSERT_EQ(a.orden(QStringLiteral("detener ") + QString::fromLatin1(c.orden)), QStringLiteral("LISTO"));
    if (c.enUnaLinea)
        a.envia(QStringLiteral("linea 4"));
    ASSERT_TRUE(a.esperaDetenido(15000)) << a.respuesta(100).toStdString();

    // B is refused while A's record is fresh, and takes the file over once
    // it is stale.
    std::unique_ptr<OtroEquipo> b;
    QElapsedTimer reloj;
    reloj.start();
    while (reloj.elapsed() < 20000) {
        b = std::make_unique<OtroEquipo>(file.path(), QStringLiteral("EQUIPO-B"), tiempos);
        if (b->apertura() == QLatin1String("ABIERTA"))
            break;
        EXPECT_TRUE(b->apertura().contains(QStringLiteral("EQUIPO-A"))) << b->apertura().toStdString();
        QThread::msleep(150);
    }
    ASSERT_EQ(b->apertura(), QStringLiteral("ABIERTA"));
    for (int id = 101; id <= 103; ++id)
        informadas[{QStringLiteral("EQUIPO-B"), id}] = b->orden(QStringLiteral("linea %1").arg(id));

    // A comes back: the call it had under way lands, and nothing more is
    // written from it.
    a.continua();
    if (c.enUnaLinea)
        informadas[{QStringLiteral("EQUIPO-A"), 4}] = a.respuesta();
    // The operator reads why in Spanish; the state stays a lost link's.
    for (int id = 5; id <= 6; ++id) {
        const QString r = a.orden(QStringLiteral("linea %1").arg(id));
        informadas[{QStringLiteral("EQUIPO-A"), id}] = r;
        EXPECT_TRUE(r.startsWith(QStringLiteral("ERROR 08S01 Se perdió la conexión con la base de datos ")))
            << r.toStdString();
        EXPECT_TRUE(r.contains(QStringLiteral("otro equipo puede haberla tomado"))) << r.toStdString();
    }
    QThread::msleep(400);
    for (int id = 104; id <= 106; ++id)
        informadas[{QStringLiteral("EQUIPO-B"), id}] = b->orden(QStringLiteral("linea %1").arg(id));
    EXPECT_TRUE(registro(file.path()).startsWith(QStringLiteral("equipo=EQUIPO-B\n"))) << registro(file.path()).toStdString();
    a.termina();
    b->termina();

    EXPECT_EQ(consulta(file.path(), QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    for (const auto &[linea, respuesta] : informadas) {
        SCOPED_TRACE((linea.first + QLatin1Char(' ') + QString::number(linea.second) + QStringLiteral(": ") + respuesta)
                         .toStdString());
        if (linea.first == QLatin1String("EQUIPO-B") || linea.second <= 3) {
            EXPECT_EQ(respuesta, QStringLiteral("LISTO"));
        }
        const QString partes =
            consulta(file.path(), QStringLiteral("SELECT COUNT(*) FROM PARTES WHERE EQUIPO = '%1' AND ID = %2")
                                      .arg(linea.first)
                                      .arg(linea.second));
        EXPECT_EQ(partes, respuesta == QLatin1String("LISTO") ? QStringLiteral("4") : QStringLiteral("0"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    MachineLock, EquipoCongelado,
    ::testing::Values(Congelamiento{"AntesDeHacerSuDiario", "crea-diario 1", true},
                      Congelamiento{"AntesDeEscribirSuDiario", "escribe-diario 1", true},
                      Congelamiento{"AntesDeAsegurarSuDiario", "sincroniza-diario 1", true},
                      Congelamiento{"AntesDeEscribirLaPrimeraPagina", "escribe-base 1", true},
                      Congelamiento{"EntreLasPaginas", "escribe-base 3", true},
                      Congelamiento{"AntesDeAsegurarLaBase", "sincroniza-base 1", true},
                      Congelamiento{"AntesDeBorrarSuDiario", "borra-diario 1", true},
                      Congelamiento{"AntesDeRenovarSuRegistro", "renovacion", false}),
    [](const ::testing::TestParamInfo<Congelamiento> &info) { return std::string(info.param.caso); });

// The same freezes, with machine B judging A's record stale long before
// A's lease runs out by A's own clock (as a client's cache of the record's
// time, or clocks that drift apart, can make it). A machine taken over
// learns so from the share before it reports a commit done: whatever A
// reports written is in the file B works on, and nothing else is.
class TomadoAntesDeTiempo : public ::testing::TestWithParam<Congelamiento>
{
};

TEST_P(TomadoAntesDeTiempo, NoInformaEscritoLoQueNoQuedoEnLaBase)
{
    const Congelamiento &c = GetParam();
    SqliteTestFile file;
    ASSERT_TRUE(file.ok()) << file.error().toStdString();
    ASSERT_TRUE(file.exec(QStringLiteral("CREATE TABLE PARTES (ID INTEGER NOT NULL, PARTE INTEGER NOT NULL, EQUIPO "
                                         "VARCHAR(20) NOT NULL, TEXTO VARCHAR(2000), PRIMARY KEY (ID, PARTE, EQUIPO))")))
        << file.error().toStdString();
    std::map<std::pair<QString, int>, QString> informadas;

    // A's lease lasts 5.8 s from each renewal; B takes a record unchanged
    // for 1.5 s for stale.
    OtroEquipo a(file.path(), QStringLiteral("EQUIPO-A"), {QStringLiteral("100"), QStringLiteral("6000")});
    ASSERT_EQ(a.apertura(), QStringLiteral("ABIERTA"));
    for (int id = 1; id <= 3; ++id)
        informadas[{QStringLiteral("EQUIPO-A"), id}] = a.orden(QStringLiteral("linea %1").arg(id));
    ASSERT_EQ(a.orden(QStringLiteral("detener ") + QString::fromLatin1(c.orden)), QStringLiteral("LISTO"));
    if (c.enUnaLinea)
        a.envia(QStringLiteral("linea 4"));
    ASSERT_TRUE(a.esperaDetenido(15000)) << a.respuesta(100).toStdString();
    std::unique_ptr<OtroEquipo> b =
        abreCuandoPueda(file.path(), QStringLiteral("EQUIPO-B"), {QStringLiteral("100"), QStringLiteral("1500")});
    ASSERT_TRUE(b);
    for (int id = 101; id <= 103; ++id)
        informadas[{QStringLiteral("EQUIPO-B"), id}] = b->orden(QStringLiteral("linea %1").arg(id));

    // A comes back well within its lease.
    a.continua();
    if (c.enUnaLinea)
        informadas[{QStringLiteral("EQUIPO-A"), 4}] = a.respuesta();
    for (int id = 5; id <= 6; ++id)
        informadas[{QStringLiteral("EQUIPO-A"), id}] = a.orden(QStringLiteral("linea %1").arg(id));
    QThread::msleep(400);
    for (int id = 104; id <= 106; ++id)
        informadas[{QStringLiteral("EQUIPO-B"), id}] = b->orden(QStringLiteral("linea %1").arg(id));
    a.termina();
    b->termina();

    EXPECT_EQ(consulta(file.path(), QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    for (const auto &[linea, respuesta] : informadas) {
        SCOPED_TRACE((linea.first + QLatin1Char(' ') + QString::number(linea.second) + QStringLiteral(": ") + respuesta)
                         .toStdString());
        if (linea.first == QLatin1String("EQUIPO-B") || linea.second <= 3) {
            EXPECT_EQ(respuesta, QStringLiteral("LISTO"));
        }
        EXPECT_EQ(consulta(file.path(), QStringLiteral("SELECT COUNT(*) FROM PARTES WHERE EQUIPO = '%1' AND ID = %2")
                                            .arg(linea.first)
                                            .arg(linea.second)),
                  respuesta == QLatin1String("LISTO") ? QStringLiteral("4") : QStringLiteral("0"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    MachineLock, TomadoAntesDeTiempo,
    ::testing::Values(Congelamiento{"AntesDeHacerSuDiario", "crea-diario 1", true},
                      Congelamiento{"AntesDeAsegurarSuDiario", "sincroniza-diario 1", true},
                      Congelamiento{"EntreLasPaginas", "escribe-base 3", true},
                      Congelamiento{"AntesDeAsegurarLaBase", "sincroniza-base 1", true},
                      Congelamiento{"AntesDeBorrarSuDiario", "borra-diario 1", true},
                      Congelamiento{"AntesDeRenovarSuRegistro", "renovacion", false}),
    [](const ::testing::TestParamInfo<Congelamiento> &info) { return std::string(info.param.caso); });

// What an operator who is refused reads: who has the file, or what is
// wrong with its record, and what to do.
TEST(MachineLock, ARefusalSaysWhoHasTheFileOrWhatIsWrongWithItsRecord)
{
    struct Caso
    {
        const char *caso;
        std::function<void(const QString &record, const QString &database)> prepara;
        QStringList dice;
    };
    const QString ahora = QDateTime::currentDateTime().addSecs(3600).toString(QStringLiteral("dd/MM/yyyy"));
    const Caso casos[] = {
        {"held by another machine",
         [](const QString &r, const QString &) { escribe(r, registroDe(QStringLiteral("EQUIPO-A"), "EQUIPO-A")); },
         {QStringLiteral("la tiene abierta el equipo EQUIPO-A"), QStringLiteral("espere tres minutos")}},
        {"held by another machine of this one's name",
         [](const QString &r, const QString &) { escribe(r, registroDe(QStringLiteral("EQUIPO-B"), "otro-id")); },
         {QStringLiteral("otro equipo que también se llama EQUIPO-B"), QStringLiteral("otra identificación")}},
        {"a record cut while it was written",
         [](const QString &r, const QString &) { escribe(r, QByteArray()); },
         {QStringLiteral("está incompleto"), QStringLiteral("tres minutos sin cambios")}},
        {"a record cut half-way",
         [](const QString &r, const QString &) { escribe(r, registroDe(QStringLiteral("EQUIPO-A"), "EQUIPO-A").left(20)); },
         {QStringLiteral("está incompleto")}},
        {"a record dated in the future",
         [](const QString &r, const QString &) {
             escribe(r, registroDe(QStringLiteral("EQUIPO-A"), "EQUIPO-A"));
             fecha(r, 3600);
         },
         {QStringLiteral("fecha futura (") + ahora, QStringLiteral("equipo EQUIPO-A"),
          QStringLiteral("dentro de tres minutos")}},
        {"another machine taking the file",
         [](const QString &r, const QString &) {
             escribe(r, registroDe(QStringLiteral("EQUIPO-A"), "EQUIPO-A"));
             fecha(r, -4 * 60);
             escribe(r + QStringLiteral("-toma"), ado::sqlite::record::Claim{QStringLiteral("EQUIPO-C"), "EQUIPO-C", 7}.text());
         },
         {QStringLiteral("la está tomando el equipo EQUIPO-C")}},
    };
    const ComoEquipoB b;
    // As on sshfs, which answers "file exists" as "Operation not permitted".
    ado::sqlite::record::setExistingFileError(EPERM);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.caso);
        SqliteTestFile file;
        ASSERT_TRUE(file.ok()) << file.error().toStdString();
        const QString record = ado::sqlite::MachineLock::recordFile(file.path());
        c.prepara(record, file.path());
        ado::Connection cn;
        const QString rechazo = abre(cn, file.connectionString());
        for (const QString &texto : c.dice)
            EXPECT_TRUE(rechazo.contains(texto)) << rechazo.toStdString();
        EXPECT_FALSE(rechazo.contains(QStringLiteral("(sin nombre)"))) << rechazo.toStdString();
        EXPECT_FALSE(rechazo.contains(QStringLiteral("Operation not permitted"))) << rechazo.toStdString();
        EXPECT_EQ(cn.State(), ado::adStateClosed);
    }
    ado::sqlite::record::setExistingFileError(0);
}

// Two machines that open the file at the same moment: one has it, and the
// other reads its name, also where the filesystem answers "file exists" to
// the loser as "Operation not permitted" (sshfs).
TEST(MachineLock, TwoMachinesOpeningAtOnceOneHasItAndTheOtherReadsItsName)
{
    for (const bool eperm : {false, true}) {
        for (int ronda = 0; ronda < 3; ++ronda) {
            SCOPED_TRACE((QStringLiteral("EPERM %1, round %2").arg(eperm).arg(ronda)).toStdString());
            SqliteTestFile file;
            ASSERT_TRUE(file.ok()) << file.error().toStdString();
            const QStringList entorno =
                eperm ? QStringList{QStringLiteral("RC_EQUIPO_ERROR_EXISTE=EPERM")} : QStringList{};
            OtroEquipo a(file.path(), QStringLiteral("EQUIPO-A"), {}, entorno);
            OtroEquipo b(file.path(), QStringLiteral("EQUIPO-B"), {}, entorno);
            const bool ganaA = a.apertura() == QLatin1String("ABIERTA");
            OtroEquipo &perdedor = ganaA ? b : a;
            EXPECT_NE(ganaA, b.apertura() == QLatin1String("ABIERTA")) << a.apertura().toStdString() << " / "
                                                                         << b.apertura().toStdString();
            const QString ganador = ganaA ? QStringLiteral("EQUIPO-A") : QStringLiteral("EQUIPO-B");
            EXPECT_TRUE(perdedor.apertura().contains(QStringLiteral("la tiene abierta el equipo ") + ganador))
                << perdedor.apertura().toStdString();
        }
    }
}

// A record dated in the future (the file server's clock went back) goes
// stale once this program has seen it unchanged for the stale time.
TEST(MachineLock, ARecordDatedInTheFutureGoesStaleOnceSeenUnchanged)
{
    SqliteTestFile file;
    ASSERT_TRUE(file.ok()) << file.error().toStdString();
    const ComoEquipoB b;
    const Tiempos tiempos(100ms, 1500ms);
    const QString record = ado::sqlite::MachineLock::recordFile(file.path());
    escribe(record, registroDe(QStringLiteral("EQUIPO-A"), "EQUIPO-A"));
    fecha(record, 3600);
    ado::Connection cn;
    EXPECT_TRUE(abre(cn, file.connectionString()).contains(QStringLiteral("fecha futura")));
    QThread::msleep(1700);
    EXPECT_EQ(abre(cn, file.connectionString()), QString());
    EXPECT_TRUE(registro(file.path()).startsWith(QStringLiteral("equipo=EQUIPO-B\n")));
}

// The turns of the programs of one machine are taken on a file of the
// temporary folder every user shares (not a user's own TMPDIR), where any
// user can put a name first: a link there is never followed, and a file
// this program did not make keeps its owner's mode.
TEST(MachineLock, TheTurnsFileOfTheTemporaryFolderIsNeverFollowedNorOpenedUp)
{
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    const QByteArray antes = qgetenv("TMPDIR");
    const QString propia = carpeta.filePath(QStringLiteral("propia"));
    ASSERT_TRUE(QDir().mkpath(propia));
    qputenv("TMPDIR", QFile::encodeName(propia));
    {
        const ado::sqlite::record::MachineMutex turno(carpeta.filePath(QStringLiteral("base.db-equipo")), "id");
        EXPECT_TRUE(turno.held());
    }
    EXPECT_FALSE(QFile::exists(propia + QStringLiteral("/rc-equipos.bloqueo")))
        << "a user's own temporary folder is not the one every user of the machine shares";
    ado::sqlite::record::setTurnsFolder(QFile::encodeName(carpeta.path()));
    const QString turnos = carpeta.filePath(QStringLiteral("rc-equipos.bloqueo"));
    const QString ajeno = carpeta.filePath(QStringLiteral("ajeno"));
    struct Caso
    {
        const char *nombre;
        bool enlace;
    };
    for (const Caso &caso : {Caso{"un enlace a un archivo ajeno", true}, Caso{"un archivo ajeno", false}}) {
        SCOPED_TRACE(caso.nombre);
        QFile::remove(turnos);
        QFile::remove(ajeno);
        const QString creado = caso.enlace ? ajeno : turnos;
        {
            QFile f(creado);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        ASSERT_EQ(::chmod(QFile::encodeName(creado).constData(), 0600), 0);
        if (caso.enlace) {
            ASSERT_TRUE(QFile::link(ajeno, turnos));
        }
        const ado::sqlite::record::MachineMutex turno(carpeta.filePath(QStringLiteral("base.db-equipo")), "id");
        EXPECT_TRUE(turno.held());
        struct stat st = {};
        ASSERT_EQ(::stat(QFile::encodeName(creado).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
    QFile::remove(turnos);
    {
        const ado::sqlite::record::MachineMutex turno(carpeta.filePath(QStringLiteral("base.db-equipo")), "id");
        EXPECT_TRUE(turno.held());
    }
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(turnos).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u) << "the first program makes it for every user of the machine";
    ado::sqlite::record::setTurnsFolder({});
    if (antes.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", antes);
}

// A takeover copies the whole file beside it: on a share without room for
// that copy, the operator reads so (and how much room it needs), not the
// filesystem's error. The share is a small filesystem of its own, mounted
// for the taking machine only (a user and mount namespace).
TEST(MachineLock, ATakeoverWithoutRoomForItsCopySaysSo)
{
    SqliteTestFile file;
    ASSERT_TRUE(file.ok()) << file.error().toStdString();
    ASSERT_TRUE(file.exec(QStringLiteral("CREATE TABLE RELLENO (T BLOB); INSERT INTO RELLENO VALUES (zeroblob(30000))")))
        << file.error().toStdString();
    const QString record = ado::sqlite::MachineLock::recordFile(file.path());
    escribe(record, registroDe(QStringLiteral("EQUIPO-A"), "EQUIPO-A"));
    fecha(record, -4 * 60);
    QTemporaryDir unidad;
    ASSERT_TRUE(unidad.isValid());
    // Room for the file and its record, not for a second file.
    const qint64 kb = (QFileInfo(file.path()).size() + 1023) / 1024 + 16;
    QProcess b;
    b.setProgram(QStringLiteral("unshare"));
    b.setArguments({QStringLiteral("-Urm"), QStringLiteral("sh"), QStringLiteral("-c"),
                    QStringLiteral("mount -t tmpfs -o size=%1k tmpfs \"$1\" || exit 3; cp -p \"$2\" \"$3\" \"$1\"/ && "
                                   "\"$4\" \"$1\"/prueba.db EQUIPO-B; echo; ls -A \"$1\"")
                        .arg(kb),
                    QStringLiteral("sh"), unidad.path(), file.path(), record, QStringLiteral(RC_EQUIPO)});
    b.start();
    ASSERT_TRUE(b.waitForFinished(30000));
    if (b.exitCode() == 3 || b.exitStatus() != QProcess::NormalExit)
        GTEST_SKIP() << "no mount namespace here: " << b.readAllStandardError().toStdString();
    const QString salida = QString::fromUtf8(b.readAllStandardOutput()).trimmed();
    EXPECT_TRUE(salida.startsWith(QStringLiteral("RECHAZADA "))) << salida.toStdString();
    EXPECT_TRUE(salida.contains(QStringLiteral("no se pudo tomar del equipo que dejó de renovar su registro: no hay "
                                               "lugar libre en la unidad de red para copiarla entera, como se hace "
                                               "para tomarla: hacen falta ")))
        << salida.toStdString();
    EXPECT_TRUE(salida.contains(QStringLiteral("libere ese lugar en la unidad de red"))) << salida.toStdString();
    EXPECT_FALSE(salida.contains(QStringLiteral("space"))) << salida.toStdString();
    EXPECT_FALSE(salida.contains(QStringLiteral("Input/output"))) << salida.toStdString();
    // The takeover that did not happen leaves no mark of it: machine A may
    // still renew its record and go on.
    EXPECT_TRUE(salida.endsWith(QStringLiteral("\nprueba.db\nprueba.db-equipo"))) << salida.toStdString();
    EXPECT_FALSE(salida.contains(QStringLiteral("reemplazada"))) << salida.toStdString();
}

// A takeover marks the copy it replaces, for good, before it takes its
// journal away. A holder of that copy that finds the mark reports no line
// written from then on, even once the mark is gone.
TEST(MachineLock, AHolderWhoseCopyIsMarkedAsReplacedReportsNothingWritten)
{
    SqliteTestFile file;
    ASSERT_TRUE(file.ok()) << file.error().toStdString();
    ASSERT_TRUE(file.exec(QStringLiteral("CREATE TABLE PARTES (ID INTEGER NOT NULL, PARTE INTEGER NOT NULL, EQUIPO "
                                         "VARCHAR(20) NOT NULL, TEXTO VARCHAR(2000), PRIMARY KEY (ID, PARTE, EQUIPO))")))
        << file.error().toStdString();
    OtroEquipo a(file.path(), QStringLiteral("EQUIPO-A"));
    ASSERT_EQ(a.apertura(), QStringLiteral("ABIERTA"));
    EXPECT_EQ(a.orden(QStringLiteral("linea 1")), QStringLiteral("LISTO"));
    const QString marca = file.path() + QStringLiteral("-equipo-reemplazada00000000");
    escribe(marca, "copia 00000042\n");
    const QString perdida = a.orden(QStringLiteral("linea 2"));
    EXPECT_TRUE(perdida.startsWith(QStringLiteral("ERROR 08S01 Se perdió la conexión con la base de datos")))
        << perdida.toStdString();
    ASSERT_TRUE(QFile::remove(marca));
    EXPECT_TRUE(a.orden(QStringLiteral("linea 3")).startsWith(QStringLiteral("ERROR 08S01 ")));
    a.termina();
    // The journal of the line that failed is left for the takeover to roll
    // back: the first write rolls it back here.
    ASSERT_TRUE(file.exec(QStringLiteral("DELETE FROM PARTES WHERE ID = 0"))) << file.error().toStdString();
    EXPECT_EQ(consulta(file.path(), QStringLiteral("SELECT group_concat(DISTINCT ID) FROM PARTES")), QStringLiteral("1"));
}

// A holder whose copy is marked as replaced while it writes nothing (its
// takeover cut off once it had placed the copy) stops renewing its record,
// so that the next machine may take the file once the record is stale.
TEST(MachineLock, AnIdleHolderWhoseCopyIsMarkedAsReplacedLetsTheFileGo)
{
    SqliteTestFile file;
    ASSERT_TRUE(file.ok()) << file.error().toStdString();
    const Tiempos tiempos(100ms, 1500ms);
    OtroEquipo a(file.path(), QStringLiteral("EQUIPO-A"), {QStringLiteral("100"), QStringLiteral("1500")});
    ASSERT_EQ(a.apertura(), QStringLiteral("ABIERTA"));
    escribe(file.path() + QStringLiteral("-equipo-reemplazada00000000"), "copia 00000042\n");
    QThread::msleep(2500);
    const ComoEquipoB b;
    ado::Connection cn;
    EXPECT_EQ(abre(cn, file.connectionString()), QString());
    if (cn.State() != ado::adStateClosed)
        cn.Close();
    a.termina();
}

// A holder whose file is no longer the one in the database's place (another
// machine took it over while this one was stopped, well within its lease by
// its own clock, or a copy was put there by hand) writes nothing more and is
// told so in Spanish, at its first write, before its renewal finds out.
TEST(MachineLock, AHolderWhoseFileWasReplacedIsToldSoAtItsFirstWrite)
{
    for (const bool aMano : {false, true}) {
        SCOPED_TRACE(aMano ? "a copy put in place by hand" : "taken over");
        SqliteTestFile file;
        ASSERT_TRUE(file.ok()) << file.error().toStdString();
        ASSERT_TRUE(file.exec(QStringLiteral("CREATE TABLE PARTES (ID INTEGER NOT NULL, PARTE INTEGER NOT NULL, EQUIPO "
                                             "VARCHAR(20) NOT NULL, TEXTO VARCHAR(2000), PRIMARY KEY (ID, PARTE, "
                                             "EQUIPO))")))
            << file.error().toStdString();
        // A renews every 5 s, and its lease lasts 5 s from each renewal; B
        // takes a record unchanged for 1.5 s for stale.
        OtroEquipo a(file.path(), QStringLiteral("EQUIPO-A"), {QStringLiteral("5000"), QStringLiteral("15000")});
        ASSERT_EQ(a.apertura(), QStringLiteral("ABIERTA"));
        ASSERT_EQ(a.orden(QStringLiteral("linea 1")), QStringLiteral("LISTO"));
        std::unique_ptr<OtroEquipo> b;
        if (aMano) {
            ASSERT_TRUE(QFile::copy(file.path(), file.path() + QStringLiteral(".copia")));
            ASSERT_EQ(::rename(QFile::encodeName(file.path() + QStringLiteral(".copia")).constData(),
                               QFile::encodeName(file.path()).constData()),
                      0);
        } else {
            a.detiene();
            ASSERT_TRUE(a.esperaDetenido(5000));
            b = abreCuandoPueda(file.path(), QStringLiteral("EQUIPO-B"), {QStringLiteral("100"), QStringLiteral("1500")});
            ASSERT_TRUE(b);
            a.continua();
        }
        const QString dicho = a.orden(QStringLiteral("linea 2"));
        EXPECT_TRUE(dicho.startsWith(QStringLiteral("ERROR 08S01 Se perdió la conexión con la base de datos ")))
            << dicho.toStdString();
        if (b) {
            EXPECT_EQ(b->orden(QStringLiteral("linea 101")), QStringLiteral("LISTO"));
        }
        a.termina();
        if (b)
            b->termina();
        EXPECT_EQ(consulta(file.path(), QStringLiteral("SELECT group_concat(ID) FROM (SELECT DISTINCT ID FROM PARTES "
                                                       "ORDER BY ID)")),
                  b ? QStringLiteral("1,101") : QStringLiteral("1"));
    }
}

// A write that waits for the lock of another program of the machine while
// this program's hold runs out by its own clock (it was stopped meanwhile)
// makes no journal once it gets the lock, and is told so in Spanish.
TEST(MachineLock, AWriteThatWaitedPastTheHoldIsToldSoAtItsJournal)
{
    SqliteTestFile file;
    ASSERT_TRUE(file.ok()) << file.error().toStdString();
    ASSERT_TRUE(file.exec(QStringLiteral("CREATE TABLE PARTES (ID INTEGER NOT NULL, PARTE INTEGER NOT NULL, EQUIPO "
                                         "VARCHAR(20) NOT NULL, TEXTO VARCHAR(2000), PRIMARY KEY (ID, PARTE, EQUIPO))")))
        << file.error().toStdString();
    // A's lease lasts 0.8 s from its renewal; the other program's outlasts
    // A's stop (A may be stopped in the machine's turn to renew).
    OtroEquipo otro(file.path(), QStringLiteral("EQUIPO-A"), {QStringLiteral("100"), QStringLiteral("10000")});
    ASSERT_EQ(otro.apertura(), QStringLiteral("ABIERTA"));
    OtroEquipo a(file.path(), QStringLiteral("EQUIPO-A"), {QStringLiteral("100"), QStringLiteral("1000")});
    ASSERT_EQ(a.apertura(), QStringLiteral("ABIERTA"));
    ASSERT_EQ(otro.ejecuta(QStringLiteral("BEGIN TRANSACTION")), QStringLiteral("LISTO"));
    ASSERT_EQ(otro.ejecuta(QStringLiteral("INSERT INTO PARTES VALUES (9, 1, 'EQUIPO-A', 'x')")), QStringLiteral("LISTO"));
    a.envia(QStringLiteral("linea 1"));
    QThread::msleep(300);
    a.detiene();
    ASSERT_TRUE(a.esperaDetenido(5000));
    QThread::msleep(1500);
    a.continua();
    ASSERT_EQ(otro.ejecuta(QStringLiteral("ROLLBACK TRANSACTION")), QStringLiteral("LISTO"));
    const QString dicho = a.respuesta();
    EXPECT_TRUE(dicho.startsWith(QStringLiteral("ERROR 08S01 Se perdió la conexión con la base de datos ")))
        << dicho.toStdString();
    a.termina();
    otro.termina();
    EXPECT_EQ(consulta(file.path(), QStringLiteral("SELECT COUNT(*) FROM PARTES")), QStringLiteral("0"));
}

// A copy marked as replaced that is still in the file's place (a takeover
// cut off after it left its mark, or the file put back from a copy of it)
// is taken through a fresh copy, so that its holders keep finding the mark.
TEST(MachineLock, ACopyMarkedAsReplacedIsTakenThroughAFreshCopy)
{
    SqliteTestFile file;
    ASSERT_TRUE(file.ok()) << file.error().toStdString();
    const QString marca = file.path() + QStringLiteral("-equipo-reemplazada00000000");
    escribe(marca, "copia 00000042\n");
    const ComoEquipoB b;
    ado::Connection cn;
    EXPECT_EQ(abre(cn, file.connectionString()), QString());
    EXPECT_NE(consulta(file.path(), QStringLiteral("PRAGMA application_id")), QStringLiteral("0"));
    cn.Execute(QStringLiteral("INSERT INTO CUENTAS VALUES ('9.3', 'De B', 1)"));
    EXPECT_EQ(cn.errors().Count(), 0);
    EXPECT_TRUE(QFile::exists(marca));
    cn.Close();
    EXPECT_EQ(consulta(file.path(), QStringLiteral("SELECT COUNT(*) FROM CUENTAS")), QStringLiteral("4"));
}

// A machine's own claim to the file, left by a takeover of its own that was
// cut off (its program killed while copying, or out of time), does not stand
// in its way: the machine is not refused with its own name. A program of it
// taking the file right now is told apart from another machine.
TEST(MachineLock, AMachinesOwnCutOffTakeoverDoesNotStandInItsWay)
{
    QProcess terminado;
    terminado.start(QStringLiteral("sleep"), {QStringLiteral("0.05")});
    ASSERT_TRUE(terminado.waitForStarted());
    const qint64 muerto = terminado.processId();
    ASSERT_TRUE(terminado.waitForFinished());
    QProcess vivo;
    vivo.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(vivo.waitForStarted());

    struct Caso
    {
        const char *caso;
        qint64 programa;
        quint64 inicio;
        bool abre;
    };
    const quint64 inicioVivo = inicioDe(vivo.processId());
    ASSERT_NE(inicioVivo, 0u);
    const Caso casos[] = {
        {"its program was killed", muerto, 0, true},
        {"it was this program's, out of time", QCoreApplication::applicationPid(),
         inicioDe(QCoreApplication::applicationPid()), true},
        {"another program of this machine is taking it", vivo.processId(), inicioVivo, false},
        // The pid of a program that ended, taken since by another process:
        // of another start time, or of another executable where the claim
        // names no start time.
        {"its program ended and its pid was taken since", vivo.processId(), inicioVivo + 1, true},
        {"its program ended and its pid was taken by another executable", vivo.processId(), 0, true},
    };
    const ComoEquipoB b;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.caso);
        SqliteTestFile file;
        ASSERT_TRUE(file.ok()) << file.error().toStdString();
        const QString record = ado::sqlite::MachineLock::recordFile(file.path());
        escribe(record, registroDe(QStringLiteral("EQUIPO-A"), "EQUIPO-A"));
        fecha(record, -4 * 60);
        escribe(record + QStringLiteral("-toma"),
                ado::sqlite::record::Claim{QStringLiteral("EQUIPO-B"), "EQUIPO-B", 0x77, c.programa, c.inicio, {}}
                    .text());
        const QString copia = file.path() + QStringLiteral("-equipo-copia00000077");
        escribe(copia, "a half-made copy");
        ado::Connection cn;
        const QString rechazo = abre(cn, file.connectionString());
        EXPECT_FALSE(rechazo.contains(QStringLiteral("EQUIPO-B"))) << rechazo.toStdString();
        if (c.abre) {
            EXPECT_EQ(rechazo, QString());
            EXPECT_TRUE(registro(file.path()).startsWith(QStringLiteral("equipo=EQUIPO-B\n")));
            EXPECT_FALSE(QFile::exists(copia));
        } else {
            EXPECT_TRUE(rechazo.contains(QStringLiteral("otro programa de este equipo la está abriendo")))
                << rechazo.toStdString();
            EXPECT_TRUE(QFile::exists(copia));
        }
        if (cn.State() != ado::adStateClosed)
            cn.Close();
    }
    vivo.kill();
    vivo.waitForFinished();
}

// A holder killed while it rewrote its record leaves the new text beside it
// ("<file>-equipo-nuevo…"); the next open removes it, and leaves one being
// written at that moment.
TEST(MachineLock, TheNewTextOfARecordLeftByAKilledHolderGoesAtTheNextOpen)
{
    SqliteTestFile file;
    ASSERT_TRUE(file.ok()) << file.error().toStdString();
    const QString record = ado::sqlite::MachineLock::recordFile(file.path());
    const QString dejado = record + QStringLiteral("-nuevo4242-17");
    const QString escribiendose = record + QStringLiteral("-nuevo4243-18");
    escribe(dejado, registroDe(QStringLiteral("EQUIPO-A"), "EQUIPO-A"));
    fecha(dejado, -60);
    escribe(escribiendose, registroDe(QStringLiteral("EQUIPO-A"), "EQUIPO-A"));
    const ComoEquipoB b;
    ado::Connection cn;
    EXPECT_EQ(abre(cn, file.connectionString()), QString());
    EXPECT_FALSE(QFile::exists(dejado));
    EXPECT_TRUE(QFile::exists(escribiendose));
    cn.Close();
}

// A record that names a program of this machine that ended, whose pid
// another process has taken since: that process does not hold the file.
// This machine opens it at once (the claim it left does not refuse it
// either), and once its last program closes, the record says nobody has
// the file, so the next machine opens it at once, without a takeover.
TEST(MachineLock, APidTakenSinceByAnotherProcessNeverHoldsTheFile)
{
    QProcess otro;
    otro.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(otro.waitForStarted());
    const qint64 pid = otro.processId();
    const quint64 suInicio = inicioDe(pid);
    ASSERT_NE(suInicio, 0u);
    // The pid, and a number past the system's pids whose low bits are that
    // pid: it names no process.
    for (const auto &[numero, conInicio] : {std::pair{pid, true}, std::pair{pid, false},
                                            std::pair{pid + (qint64(1) << 32), true},
                                            std::pair{pid + (qint64(1) << 32), false}}) {
        SCOPED_TRACE(conInicio ? "the record names its start time" : "a record of an earlier version");
        SCOPED_TRACE(numero);
        SqliteTestFile file;
        ASSERT_TRUE(file.ok()) << file.error().toStdString();
        const QString record = ado::sqlite::MachineLock::recordFile(file.path());
        ado::sqlite::record::Record r;
        r.name = QStringLiteral("EQUIPO-B");
        r.id = "EQUIPO-B";
        r.programs = {numero};
        if (conInicio) {
            r.starts = {suInicio - 1};
            r.boot = arranqueDeEsteEquipo();
        }
        escribe(record, r.text());
        escribe(record + QStringLiteral("-toma"),
                ado::sqlite::record::Claim{QStringLiteral("EQUIPO-B"), "EQUIPO-B", 0, numero,
                                           conInicio ? suInicio - 1 : 0, {}}
                    .text());
        struct stat antes = {};
        ASSERT_EQ(::stat(QFile::encodeName(file.path()).constData(), &antes), 0);
        {
            const ComoEquipoB b;
            ado::Connection cn;
            QElapsedTimer reloj;
            reloj.start();
            EXPECT_EQ(abre(cn, file.connectionString()), QString());
            EXPECT_LT(reloj.elapsed(), 2000);
            EXPECT_FALSE(registro(file.path()).contains(QStringLiteral(" %1").arg(numero)))
                << registro(file.path()).toStdString();
            cn.Close();
        }
        EXPECT_TRUE(registro(file.path()).contains(QStringLiteral("\nprogramas=\n"))) << registro(file.path()).toStdString();
        OtroEquipo c(file.path(), QStringLiteral("EQUIPO-C"));
        EXPECT_EQ(c.apertura(), QStringLiteral("ABIERTA"));
        struct stat despues = {};
        ASSERT_EQ(::stat(QFile::encodeName(file.path()).constData(), &despues), 0);
        EXPECT_EQ(antes.st_ino, despues.st_ino) << "taken over, not opened";
    }
    otro.kill();
    otro.waitForFinished();
}

// A file with a second name (a hard link), on a local disk or on a network
// drive: one program has it open by one name, and another would open it by
// the other, with a journal and a record of its own. It is refused, and says
// why.
TEST(MachineLock, AFileWithASecondNameIsRefused)
{
    for (const bool red : {false, true}) {
        SCOPED_TRACE(red ? "network drive" : "local disk");
        SqliteTestFile file;
        ASSERT_TRUE(file.ok()) << file.error().toStdString();
        const QStringList entorno = red ? QStringList{} : QStringList{QStringLiteral("RC_EQUIPO_DISCO_LOCAL=1")};
        OtroEquipo a(file.path(), QStringLiteral("EQUIPO-A"), {}, entorno);
        ASSERT_EQ(a.apertura(), QStringLiteral("ABIERTA"));
        const QString otroNombre = file.folder() + QStringLiteral("otro nombre.db");
        ASSERT_EQ(::link(QFile::encodeName(file.path()).constData(), QFile::encodeName(otroNombre).constData()), 0);
        OtroEquipo b(otroNombre, red ? QStringLiteral("EQUIPO-B") : QStringLiteral("EQUIPO-A"), {}, entorno);
        EXPECT_TRUE(b.apertura().startsWith(QStringLiteral("RECHAZADA "))) << b.apertura().toStdString();
        EXPECT_TRUE(b.apertura().contains(QStringLiteral("La base de datos ") + otroNombre
                                          + QStringLiteral(" tiene 2 nombres en el disco (enlaces duros)")))
            << b.apertura().toStdString();
        EXPECT_TRUE(b.apertura().contains(QStringLiteral("Déjele un solo nombre"))) << b.apertura().toStdString();
        EXPECT_EQ(a.ejecuta(QStringLiteral("INSERT INTO CUENTAS VALUES ('9.1', 'De A', 1)")), QStringLiteral("LISTO"));
        a.termina();
        EXPECT_FALSE(QFile::exists(otroNombre + QStringLiteral("-equipo")));
        EXPECT_FALSE(QFile::exists(otroNombre + QStringLiteral("-wal")));
        EXPECT_EQ(consulta(file.path(), QStringLiteral("SELECT COUNT(*) FROM CUENTAS")), QStringLiteral("4"));
    }
}

// A file whose folder's name holds line breaks, each followed by what
// reads as a field of a record naming machine B: the record of machine A,
// which has the file, names A all the same, and B is refused with A's name.
TEST(MachineLock, AFileWhoseNameHoldsLineBreaksIsHeldByOneMachine)
{
    SqliteTestFile file;
    ASSERT_TRUE(file.ok()) << file.error().toStdString();
    const QString carpeta = file.folder() + QStringLiteral("x\nequipo=EQUIPO-B\nid=EQUIPO-B\n");
    ASSERT_TRUE(QDir().mkpath(carpeta));
    const QString archivo = carpeta + QStringLiteral("/prueba.db");
    ASSERT_TRUE(QFile::copy(file.path(), archivo));
    OtroEquipo a(archivo, QStringLiteral("EQUIPO-A"));
    ASSERT_EQ(a.apertura(), QStringLiteral("ABIERTA"));
    QFile f(ado::sqlite::MachineLock::recordFile(archivo));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const std::optional<ado::sqlite::record::Record> r = ado::sqlite::record::Record::parse(f.readAll());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->name, QStringLiteral("EQUIPO-A"));
    EXPECT_EQ(r->id, QByteArray("EQUIPO-A"));
    EXPECT_EQ(r->path, QFileInfo(archivo).canonicalFilePath());
    const ComoEquipoB b;
    QString rechazo;
    EXPECT_FALSE(ado::sqlite::MachineLock::acquire(archivo, &rechazo)) << "held by two machines";
    EXPECT_TRUE(rechazo.contains(QStringLiteral("la tiene abierta el equipo EQUIPO-A"))) << rechazo.toStdString();
}

// One program reaching the file by two names (its folder mounted a second
// time, as a bind mount does: one device, one file) holds it once: closing
// the connection of one name leaves the record naming it while the other
// is open, and another machine is refused. The program runs in a user and
// mount namespace of its own, where it may mount.
TEST(MachineLock, AFileReachedByTwoNamesInOneProgramHasOneHold)
{
    SqliteTestFile file;
    ASSERT_TRUE(file.ok()) << file.error().toStdString();
    QTemporaryDir otraCarpeta;
    ASSERT_TRUE(otraCarpeta.isValid());
    const QString otroNombre = otraCarpeta.path() + QLatin1Char('/') + QFileInfo(file.path()).fileName();
    QProcess a;
    a.setProgram(QStringLiteral("unshare"));
    a.setArguments({QStringLiteral("-Urm"), QStringLiteral("sh"), QStringLiteral("-c"),
                    QStringLiteral("mount --bind \"$1\" \"$2\" || exit 3; exec \"$3\" \"$4\" EQUIPO-A"),
                    QStringLiteral("sh"), QFileInfo(file.path()).absolutePath(), otraCarpeta.path(),
                    QStringLiteral(RC_EQUIPO), file.path()});
    a.start();
    const auto respuesta = [&a] {
        QElapsedTimer reloj;
        reloj.start();
        while (!a.canReadLine() && reloj.elapsed() < 30000 && a.state() != QProcess::NotRunning)
            a.waitForReadyRead(200);
        return QString::fromUtf8(a.readLine()).trimmed();
    };
    const auto orden = [&a, &respuesta](const QString &texto) {
        a.write((texto + QLatin1Char('\n')).toUtf8());
        a.waitForBytesWritten(5000);
        return respuesta();
    };
    const QString apertura = respuesta();
    if (apertura.isEmpty() && a.waitForFinished(10000) && a.exitStatus() == QProcess::NormalExit
        && a.exitCode() == 3)
        GTEST_SKIP() << "no mount namespace here: " << a.readAllStandardError().toStdString();
    ASSERT_EQ(apertura, QStringLiteral("ABIERTA")) << a.readAllStandardError().toStdString();
    EXPECT_EQ(orden(QStringLiteral("abre ") + otroNombre), QStringLiteral("ABIERTA"));
    EXPECT_EQ(orden(QStringLiteral("cierra")), QStringLiteral("LISTO"));
    {
        const ComoEquipoB b;
        QString rechazo;
        EXPECT_FALSE(ado::sqlite::MachineLock::acquire(file.path(), &rechazo)) << "held by two machines";
        EXPECT_TRUE(rechazo.contains(QStringLiteral("la tiene abierta el equipo EQUIPO-A"))) << rechazo.toStdString();
    }
    orden(QStringLiteral("fin"));
    a.closeWriteChannel();
    if (!a.waitForFinished(10000))
        a.kill();
}

namespace {

const QStringList kUnidadReal{QStringLiteral("RC_EQUIPO_UNIDAD_REAL=1")};

// A database file with the table of the lines the machines write.
bool creaBasePartes(const QString &archivo)
{
    sqlite3 *db = nullptr;
    const bool ok = sqlite3_open_v2(QFile::encodeName(archivo).constData(), &db,
                                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
                        == SQLITE_OK
                    && sqlite3_exec(db,
                                    "CREATE TABLE PARTES (ID INTEGER NOT NULL, PARTE INTEGER NOT NULL, EQUIPO "
                                    "VARCHAR(20) NOT NULL, TEXTO VARCHAR(2000), PRIMARY KEY (ID, PARTE, EQUIPO))",
                                    nullptr, nullptr, nullptr)
                           == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

} // namespace

// Two machines on a real share (sshfs, with its caches of sizes and times):
// machine A's link freezes in the middle of a line's write, at each point of
// it in turn; B takes the file over once A's record is stale and writes; A's
// link comes back. Whatever A reports written is in the file, and nothing
// else is; A writes nothing more.
TEST(MachineLock, OnARealShareAMachineWhoseLinkFrozeMidWriteReportsNothingThatIsNotStored)
{
    UnidadSshfs unidad(2);
    if (!unidad.motivo().isEmpty())
        GTEST_SKIP() << unidad.motivo().toStdString();
    const char *const puntos[] = {"crea-diario 1", "escribe-diario 1", "escribe-base 3", "sincroniza-base 1",
                                  "borra-diario 1"};
    const QStringList tiempos{QStringLiteral("100"), QStringLiteral("3000")};
    int n = 0;
    for (const char *punto : puntos) {
        SCOPED_TRACE(punto);
        const QString nombre = QStringLiteral("/prueba%1.db").arg(++n);
        ASSERT_TRUE(creaBasePartes(unidad.servidor() + nombre));
        std::map<std::pair<QString, int>, QString> informadas;
        OtroEquipo a(unidad.montaje(0) + nombre, QStringLiteral("EQUIPO-A"), tiempos, kUnidadReal);
        ASSERT_EQ(a.apertura(), QStringLiteral("ABIERTA"));
        for (int id = 1; id <= 3; ++id)
            informadas[{QStringLiteral("EQUIPO-A"), id}] = a.orden(QStringLiteral("linea %1").arg(id));
        ASSERT_EQ(a.orden(QStringLiteral("detener %1 %2").arg(QString::fromLatin1(punto)).arg(unidad.enlace(0))),
                  QStringLiteral("LISTO"));
        a.envia(QStringLiteral("linea 4"));
        ASSERT_TRUE(procesoDetenido(unidad.enlace(0), 15000));

        std::unique_ptr<OtroEquipo> b;
        QElapsedTimer reloj;
        reloj.start();
        while (reloj.elapsed() < 30000) {
            b = std::make_unique<OtroEquipo>(unidad.montaje(1) + nombre, QStringLiteral("EQUIPO-B"), tiempos,
                                             kUnidadReal);
            if (b->apertura() == QLatin1String("ABIERTA"))
                break;
            EXPECT_TRUE(b->apertura().contains(QStringLiteral("EQUIPO-A"))) << b->apertura().toStdString();
            QThread::msleep(150);
        }
        ASSERT_EQ(b->apertura(), QStringLiteral("ABIERTA"));
        for (int id = 101; id <= 103; ++id)
            informadas[{QStringLiteral("EQUIPO-B"), id}] = b->orden(QStringLiteral("linea %1").arg(id));

        unidad.descongela(0);
        informadas[{QStringLiteral("EQUIPO-A"), 4}] = a.respuesta();
        for (int id = 5; id <= 6; ++id) {
            const QString r = a.orden(QStringLiteral("linea %1").arg(id));
            informadas[{QStringLiteral("EQUIPO-A"), id}] = r;
            EXPECT_TRUE(r.startsWith(QStringLiteral("ERROR 08S01 Se perdió la conexión con la base de datos ")))
                << r.toStdString();
        }
        for (int id = 104; id <= 106; ++id)
            informadas[{QStringLiteral("EQUIPO-B"), id}] = b->orden(QStringLiteral("linea %1").arg(id));
        a.termina();
        b->termina();
        for (const auto &[linea, respuesta] : informadas) {
            if (linea.first == QLatin1String("EQUIPO-B") || linea.second <= 3) {
                EXPECT_EQ(respuesta, QStringLiteral("LISTO")) << linea.first.toStdString() << ' ' << linea.second;
            }
        }
        compruebaEntera(unidad.servidor() + nombre, informadas);
    }
}

// A share mounted so that sshfs makes its link anew when it ends: the
// sftp connection is cut under a machine that has the file open, and its
// next line fails (the file's handles died with the connection). The
// operator reads what happened in Spanish, with the engine's state; the
// line is not in the file.
TEST(MachineLock, ALinkCutAndMadeAnewUnderAnOpenFileIsToldInSpanish)
{
    UnidadSshfs unidad(1, {QStringLiteral("reconnect")});
    if (!unidad.motivo().isEmpty())
        GTEST_SKIP() << unidad.motivo().toStdString();
    const QString nombre = QStringLiteral("/prueba.db");
    ASSERT_TRUE(creaBasePartes(unidad.servidor() + nombre));
    std::map<std::pair<QString, int>, QString> informadas;
    {
        OtroEquipo a(unidad.montaje(0) + nombre, QStringLiteral("EQUIPO-A"), {}, kUnidadReal);
        ASSERT_EQ(a.apertura(), QStringLiteral("ABIERTA"));
        const QString primera = a.orden(QStringLiteral("linea 1"));
        informadas[{QStringLiteral("EQUIPO-A"), 1}] = primera;
        ASSERT_EQ(primera, QStringLiteral("LISTO"));
        const qint64 antes = unidad.enlace(0);
        unidad.corta(0);
        const QString r = a.orden(QStringLiteral("linea 2"));
        informadas[{QStringLiteral("EQUIPO-A"), 2}] = r;
        EXPECT_NE(unidad.enlace(0), antes) << "sshfs did not make its link anew";
        EXPECT_TRUE(r.startsWith(QStringLiteral("ERROR HY000 Se cortó la comunicación con la unidad de red donde "
                                                "está la base de datos ")))
            << r.toStdString();
        EXPECT_FALSE(r.contains(QStringLiteral("disk I/O error"))) << r.toStdString();
        a.termina();
    }
    // The line's journal stays on the share (its handles died): the next
    // open rolls it back.
    OtroEquipo despues(unidad.montaje(0) + nombre, QStringLiteral("EQUIPO-A"), {}, kUnidadReal);
    ASSERT_EQ(despues.apertura(), QStringLiteral("ABIERTA"));
    despues.termina();
    compruebaEntera(unidad.servidor() + nombre, informadas);
}

// One share mounted twice on one machine (a system mount and a user's), and
// a clone of the machine with its host name and machine id: the engine's
// locks do not reach from one mount to the other. The second program is
// refused, and says why; had it opened, both would have to write safely.
TEST(MachineLock, OneShareMountedTwiceOrAClonedMachineIsRefusedWithTheReason)
{
    UnidadSshfs unidad(2);
    if (!unidad.motivo().isEmpty())
        GTEST_SKIP() << unidad.motivo().toStdString();
    const struct
    {
        const char *caso;
        QStringList entorno;
        QString dice;
    } casos[] = {
        {"the same machine through another mount", {}, QStringLiteral("por otro montaje de esa unidad")},
        {"a clone of the machine", {QStringLiteral("RC_EQUIPO_ARRANQUE=clon")},
         QStringLiteral("un equipo clonado de este")},
    };
    int n = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const QString nombre = QStringLiteral("/prueba%1.db").arg(++n);
        ASSERT_TRUE(creaBasePartes(unidad.servidor() + nombre));
        OtroEquipo a(unidad.montaje(0) + nombre, QStringLiteral("EQUIPO-A"), {}, kUnidadReal);
        ASSERT_EQ(a.apertura(), QStringLiteral("ABIERTA"));
        OtroEquipo segundo(unidad.montaje(1) + nombre, QStringLiteral("EQUIPO-A"), {}, kUnidadReal + c.entorno);
        std::map<std::pair<QString, int>, QString> informadas;
        if (segundo.apertura() == QLatin1String("ABIERTA")) {
            for (int id = 1; id <= 10; ++id) {
                informadas[{QStringLiteral("EQUIPO-A"), id}] = a.orden(QStringLiteral("linea %1").arg(id));
                informadas[{QStringLiteral("EQUIPO-A"), 100 + id}] = segundo.orden(QStringLiteral("linea %1").arg(100 + id));
            }
        }
        EXPECT_TRUE(segundo.apertura().startsWith(QStringLiteral("RECHAZADA "))) << segundo.apertura().toStdString();
        EXPECT_TRUE(segundo.apertura().contains(c.dice)) << segundo.apertura().toStdString();
        EXPECT_FALSE(segundo.apertura().contains(QStringLiteral("journal_mode"))) << segundo.apertura().toStdString();
        a.termina();
        segundo.termina();
        compruebaEntera(unidad.servidor() + nombre, informadas);
    }
}
