// A writer that waits for another connection's lock runs the lock-wait hook
// between its tries: the hook keeps its pace for the whole wait, ends the
// wait when it answers false, and whatever it asks of a database meanwhile
// is refused at once while the waiting statement goes on.
#include "platform/db/lockwait.h"

#include "platform/db/adoconst.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "tests/platform/db/sqlitetestfile.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

class EsperaDeBloqueo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(file.ok()) << file.error().toStdString();
        duena.Open(file.connectionString());
        espera.setCommandTimeout(1);
        espera.Open(file.connectionString());
        otra.Open(file.connectionString());
        // Another workstation holds the write lock.
        duena.Execute(QStringLiteral("BEGIN TRANSACTION\r\nDELETE FROM CUENTAS WHERE CUENTA = '5.1'"));
        anterior = ado::setLockWaitHook({});
    }

    void TearDown() override
    {
        ado::setLockWaitHook(std::move(anterior));
        if (duena.State() == ado::adStateOpen)
            duena.Close();
    }

    // Runs a text on `c`; the number it raised, 0 when none.
    static qint32 corre(ado::Connection &c, const QString &sql)
    {
        try {
            c.Execute(sql);
        } catch (const ado::DbError &e) {
            return e.number();
        }
        return 0;
    }

    SqliteTestFile file;
    ado::Connection duena;
    ado::Connection espera;
    ado::Connection otra;
    ado::LockWaitHook anterior;
    const QString inserta = QStringLiteral("INSERT INTO CUENTAS VALUES ('3.3', 'Espera', 1)");
};

TEST_F(EsperaDeBloqueo, ElGanchoCorreDuranteTodaLaEsperaHastaSuLimite)
{
    int llamadas = 0;
    qint64 mayorPausa = 0;
    QElapsedTimer pausa;
    ado::setLockWaitHook([&] {
        if (pausa.isValid())
            mayorPausa = qMax(mayorPausa, pausa.elapsed());
        pausa.start();
        ++llamadas;
        return true;
    });
    QElapsedTimer reloj;
    reloj.start();
    EXPECT_EQ(corre(espera, inserta), ado::kErrTimeout);
    EXPECT_GE(reloj.elapsed(), 900);
    EXPECT_LT(reloj.elapsed(), 2500);
    EXPECT_GE(llamadas, 10);
    EXPECT_LT(mayorPausa, 250);
    EXPECT_EQ(espera.errors()[0].description, QStringLiteral("Query timeout expired"));
}

TEST_F(EsperaDeBloqueo, ElGanchoTerminaLaEsperaAlInstante)
{
    ado::setLockWaitHook([] { return false; });
    QElapsedTimer reloj;
    reloj.start();
    EXPECT_EQ(corre(espera, inserta), ado::kErrTimeout);
    EXPECT_LT(reloj.elapsed(), 500);
}

// From inside the hook nothing reaches a database, the waiting connection
// or another one: no statement, no open, close or set-up. The waiting
// statement goes on and is written once the lock is free.
TEST_F(EsperaDeBloqueo, DesdeElGanchoNadaEntraALaBaseYLaEsperaSigue)
{
    QStringList rechazos;
    int llamadas = 0;
    ado::setLockWaitHook([&] {
        if (llamadas++ > 0)
            return true;
        const auto intenta = [&](const char *que, const std::function<void()> &paso) {
            try {
                paso();
                rechazos << QStringLiteral("%1: hecho").arg(QLatin1String(que));
            } catch (const ado::DbError &e) {
                rechazos << QStringLiteral("%1: %2").arg(QLatin1String(que)).arg(e.number());
            }
        };
        intenta("sentencia en la que espera",
                [&] { espera.Execute(QStringLiteral("SELECT COUNT(*) FROM CUENTAS")); });
        intenta("sentencia en otra", [&] { otra.Execute(QStringLiteral("SELECT COUNT(*) FROM CUENTAS")); });
        intenta("cierre", [&] { espera.Close(); });
        intenta("tiempo de espera", [&] { espera.setCommandTimeout(5); });
        intenta("apertura", [&] {
            ado::Connection nueva;
            nueva.Open(file.connectionString());
        });
        return true;
    });
    std::thread libera([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        duena.Execute(QStringLiteral("ROLLBACK TRANSACTION"));
    });
    espera.setCommandTimeout(10);
    const qint32 resultado = corre(espera, inserta);
    libera.join();

    EXPECT_EQ(resultado, 0) << (espera.errors().Count() ? espera.errors()[0].description.toStdString() : "");
    const QString n = QString::number(ado::kErrTimeout);
    EXPECT_EQ(rechazos, (QStringList{QStringLiteral("sentencia en la que espera: ") + n,
                                     QStringLiteral("sentencia en otra: ") + n, QStringLiteral("cierre: ") + n,
                                     QStringLiteral("tiempo de espera: ") + n, QStringLiteral("apertura: ") + n}));
    EXPECT_EQ(espera.State(), ado::adStateOpen);
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT NOMBRE FROM CUENTAS WHERE CUENTA = '3.3'")), QStringLiteral("Espera"));
    // Outside the hook the connections serve again.
    EXPECT_EQ(corre(otra, QStringLiteral("SELECT COUNT(*) FROM CUENTAS")), 0);
}

} // namespace
