// A database file on a network drive is open on one machine at a time. The
// other machines are processes of their own (rc-equipo), each taking itself
// for the machine it is told; this process is "EQUIPO-B".
#include "platform/db/sqlite/machinelock.h"

#include "platform/db/adoconst.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/db/recordset.h"
#include "platform/db/sqlite/networkshare.h"
#include "tests/platform/db/sqlitetestfile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

namespace {

using namespace std::chrono_literals;

// Another machine with the file open (rc-equipo).
class OtroEquipo
{
public:
    OtroEquipo(const QString &archivo, const QString &equipo)
    {
        m_p.setProgram(QStringLiteral(RC_EQUIPO));
        m_p.setArguments({archivo, equipo});
        m_p.start();
        m_apertura = linea(30000);
    }
    ~OtroEquipo() { termina(); }

    // "ABIERTA", or "RECHAZADA <text>".
    const QString &apertura() const { return m_apertura; }
    QString ejecuta(const QString &sql)
    {
        m_p.write((QStringLiteral("sql ") + sql + QLatin1Char('\n')).toUtf8());
        return linea(30000);
    }
    // Closes the file and ends.
    void termina()
    {
        if (m_p.state() == QProcess::NotRunning)
            return;
        m_p.write("fin\n");
        m_p.closeWriteChannel();
        if (!m_p.waitForFinished(10000))
            m_p.kill();
        m_p.waitForFinished(5000);
    }
    // Ends at once, as a machine that crashed or lost its link.
    void muere()
    {
        m_p.kill();
        m_p.waitForFinished(5000);
    }

private:
    QString linea(int ms)
    {
        while (!m_p.canReadLine() && m_p.waitForReadyRead(ms)) {
        }
        return m_p.canReadLine() ? QString::fromUtf8(m_p.readLine()).trimmed()
                                 : QStringLiteral("sin respuesta: ") + QString::fromUtf8(m_p.readAllStandardError());
    }

    QProcess m_p;
    QString m_apertura;
};

// This process as machine B on a network drive, while it lives.
class ComoEquipoB
{
public:
    ComoEquipoB()
        : m_identidad(ado::sqlite::setMachineIdentity({QStringLiteral("EQUIPO-B"), QByteArrayLiteral("EQUIPO-B")})),
          m_sonda(ado::sqlite::setFileSystemProbe([](const QString &) {
              return ado::sqlite::FileSystemType{0x6969, QByteArrayLiteral("nfs4")};
          }))
    {
    }
    ~ComoEquipoB()
    {
        ado::sqlite::setMachineIdentity(m_identidad);
        ado::sqlite::setFileSystemProbe(m_sonda);
    }
    ComoEquipoB(const ComoEquipoB &) = delete;
    ComoEquipoB &operator=(const ComoEquipoB &) = delete;

private:
    ado::sqlite::MachineIdentity m_identidad;
    ado::sqlite::FileSystemProbe m_sonda;
};

// The open's refusal, or "" when the file opened.
QString abre(ado::Connection &cn, const QString &cadena)
{
    try {
        cn.Open(cadena);
    } catch (const ado::DbError &e) {
        return e.description();
    }
    return QString();
}

QString registro(const QString &archivo)
{
    QFile f(ado::sqlite::MachineLock::recordFile(archivo));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(MachineLock, OnANetworkDriveTheFileIsOpenOnOneMachineAtATime)
{
    SqliteTestFile file;
    ASSERT_TRUE(file.ok()) << file.error().toStdString();
    const ComoEquipoB b;
    OtroEquipo a1(file.path(), QStringLiteral("EQUIPO-A"));
    ASSERT_EQ(a1.apertura(), QStringLiteral("ABIERTA"));
    EXPECT_TRUE(registro(file.path()).startsWith(QStringLiteral("equipo=EQUIPO-A\n"))) << registro(file.path()).toStdString();

    // Machine B is refused with the holder's name, and writes nothing.
    ado::Connection cn;
    const QString rechazo = abre(cn, file.connectionString());
    EXPECT_TRUE(rechazo.contains(QStringLiteral("la tiene abierta el equipo EQUIPO-A"))) << rechazo.toStdString();
    EXPECT_EQ(cn.State(), ado::adStateClosed);

    // A second program of machine A works beside the first.
    OtroEquipo a2(file.path(), QStringLiteral("EQUIPO-A"));
    ASSERT_EQ(a2.apertura(), QStringLiteral("ABIERTA"));
    EXPECT_EQ(a2.ejecuta(QStringLiteral("INSERT INTO CUENTAS VALUES ('9.1', 'De A', 1)")), QStringLiteral("LISTO"));
    EXPECT_EQ(a1.ejecuta(QStringLiteral("INSERT INTO CUENTAS VALUES ('9.2', 'De A', 1)")), QStringLiteral("LISTO"));

    // The first to close leaves the record to the other; the last removes it.
    a1.termina();
    EXPECT_TRUE(abre(cn, file.connectionString()).contains(QStringLiteral("EQUIPO-A")));
    a2.termina();
    EXPECT_TRUE(registro(file.path()).isEmpty());
    EXPECT_EQ(abre(cn, file.connectionString()), QString());
    EXPECT_TRUE(registro(file.path()).startsWith(QStringLiteral("equipo=EQUIPO-B\n")));
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT COUNT(*) FROM CUENTAS")), QStringLiteral("5"));

    // Now machine A is the one refused.
    OtroEquipo a3(file.path(), QStringLiteral("EQUIPO-A"));
    EXPECT_TRUE(a3.apertura().startsWith(QStringLiteral("RECHAZADA "))) << a3.apertura().toStdString();
    EXPECT_TRUE(a3.apertura().contains(QStringLiteral("EQUIPO-B"))) << a3.apertura().toStdString();
    cn.Close();
    EXPECT_TRUE(registro(file.path()).isEmpty());
}

TEST(MachineLock, ARecordItsHolderStoppedRenewingIsTakenOverAfterAWhile)
{
    SqliteTestFile file;
    ASSERT_TRUE(file.ok()) << file.error().toStdString();
    const ComoEquipoB b;
    const auto tiempos = ado::sqlite::setMachineLockTimes(100ms, 3min);

    // Machine A stops at once, its record left behind.
    OtroEquipo a(file.path(), QStringLiteral("EQUIPO-A"));
    ASSERT_EQ(a.apertura(), QStringLiteral("ABIERTA"));
    a.muere();
    ado::Connection cn;
    EXPECT_TRUE(abre(cn, file.connectionString()).contains(QStringLiteral("EQUIPO-A")));

    // Unrenewed for longer than the stale time: taken over.
    const QByteArray ruta = QFile::encodeName(ado::sqlite::MachineLock::recordFile(file.path()));
    struct utimbuf antes = {};
    antes.actime = antes.modtime = QDateTime::currentSecsSinceEpoch() - 4 * 60;
    ASSERT_EQ(::utime(ruta.constData(), &antes), 0);
    EXPECT_EQ(abre(cn, file.connectionString()), QString());
    EXPECT_TRUE(registro(file.path()).startsWith(QStringLiteral("equipo=EQUIPO-B\n")));

    // Renewed while open.
    ASSERT_EQ(::utime(ruta.constData(), &antes), 0);
    QThread::msleep(600);
    struct stat st = {};
    ASSERT_EQ(::stat(ruta.constData(), &st), 0);
    EXPECT_GT(st.st_mtime, antes.modtime + 60);

    // A machine that took the record over meanwhile (this one stopped
    // renewing it in time): nothing more is run here, as on a lost link.
    QFile otro(QString::fromLocal8Bit(ruta));
    ASSERT_TRUE(otro.open(QIODevice::WriteOnly | QIODevice::Truncate));
    otro.write("equipo=EQUIPO-C\nid=EQUIPO-C\nprogramas=1\n");
    otro.close();
    QThread::msleep(600);
    try {
        cn.Execute(QStringLiteral("INSERT INTO CUENTAS VALUES ('9.3', 'De B', 1)"));
        ADD_FAILURE() << "written after the record was taken over";
    } catch (const ado::DbError &e) {
        EXPECT_EQ(cn.errors()[0].sqlState, QStringLiteral("08S01"));
        EXPECT_TRUE(e.description().contains(QStringLiteral("Another machine took over")))
            << e.description().toStdString();
    }
    cn.Close();
    EXPECT_TRUE(registro(file.path()).startsWith(QStringLiteral("equipo=EQUIPO-C\n")));
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT COUNT(*) FROM CUENTAS")), QStringLiteral("3"));
    ado::sqlite::setMachineLockTimes(tiempos.first, tiempos.second);
}
