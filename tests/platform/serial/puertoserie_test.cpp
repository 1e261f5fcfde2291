/*
 * Tests PuertoSerie against a pseudo-terminal. SetUp writes a KRELMAT.INI into a temporary program
 * folder that maps COM3 to the terminal's slave, COM4 to a bare name and COM5 to a missing path,
 * and TearDown clears the folder setting. The tests cover device lookup, the bytes written, errors
 * for missing, busy and invalid ports, a write that times out with data left queued, and a device
 * that vanishes. falla turns a thrown ErrorPuertoSerie into its ErrInfo for comparison.
 */
#include "platform/serial/puertoserie.h"

#include "platform/lib/apppaths.h"
#include "tests/common/pseudoterminal.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// COM3 is a pseudo-terminal through KRELMAT.INI of a program folder of the
// test's own; COM4 a bare device name; COM5 a device that does not exist.
class PuertoSerieTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_terminal.ok());
        ASSERT_TRUE(m_carpeta.isValid());
        AppPaths::setProgramFolder(m_carpeta.path());
        m_inexistente = m_carpeta.path() + QStringLiteral("/no-existe");
        QFile ini(m_carpeta.path() + QStringLiteral("/KRELMAT.INI"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The lowercase key with spaces around the equals sign still resolves COM3 to the
        // terminal. COM1 sits under another section, so it falls back to the default device.
        ini.write(QStringLiteral("[Otros]\r\nCOM1=/dev/null\r\n[PuertosSerie]\r\ncom3 = %1\r\nCOM4=ttyUSB0\r\nCOM5=%2\r\n")
                      .arg(m_terminal.slave(), m_inexistente)
                      .toLocal8Bit());
        ini.close();
        m_puerto.setEspera(150, 0);
    }

    void TearDown() override { AppPaths::setProgramFolder(QString()); }

    // The failure the call throws: its number and text; 0 when none.
    static ErrInfo falla(const std::function<void()> &llamada)
    {
        try {
            llamada();
        } catch (const ErrorPuertoSerie &e) {
            return e.error();
        }
        return ErrInfo();
    }

    PseudoTerminal m_terminal;
    QTemporaryDir m_carpeta;
    QString m_inexistente;
    PuertoSerie m_puerto;
};

} // namespace

TEST_F(PuertoSerieTest, ElDispositivoDeCadaPuerto)
{
    // Ports without an entry map to /dev/ttyS with the number minus one, and a bare name gets
    // /dev/ in front.
    EXPECT_EQ(PuertoSerie::Dispositivo(3), m_terminal.slave());
    EXPECT_EQ(PuertoSerie::Dispositivo(4), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(PuertoSerie::Dispositivo(1), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(PuertoSerie::Dispositivo(12), QStringLiteral("/dev/ttyS11"));
}

TEST_F(PuertoSerieTest, EscribeEnWindows1252YCierra)
{
    m_puerto.setCommPort(3);
    m_puerto.setPortOpen(true);
    EXPECT_TRUE(m_puerto.PortOpen());
    m_puerto.Output(QStringLiteral("Año 2025: 10 €\n"));
    m_puerto.Output(QString(QChar(0x1D)) + QChar(0x56) + QChar(0));
    EXPECT_EQ(m_puerto.Pendiente(), 0);
    m_puerto.setPortOpen(false);
    EXPECT_FALSE(m_puerto.PortOpen());
    // The expected bytes use an explicit length and add the final zero separately, because a byte
    // array built from a plain literal would stop at that zero.
    EXPECT_EQ(m_terminal.lee(), QByteArray("A\xF1o 2025: 10 \x80\n\x1DV", 17) + QByteArray(1, '\0'));
}

TEST_F(PuertoSerieTest, LosErroresNombranPuertoYDispositivo)
{
    // A second port holding COM3 open is what makes the ocupado case fail.
    PuertoSerie otro;
    otro.setCommPort(3);
    otro.setPortOpen(true);

    struct Caso
    {
        const char *nombre;
        qint16 puerto;
        qint32 numero;
        QString dispositivo;
    };
    const Caso casos[] = {
        {"inexistente", 5, PuertoSerie::kNoEncontrado, m_inexistente},
        {"ocupado", 3, PuertoSerie::kOcupado, m_terminal.slave()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        m_puerto.setCommPort(c.puerto);
        const ErrInfo e = falla([&] { m_puerto.setPortOpen(true); });
        EXPECT_EQ(e.Number, c.numero);
        EXPECT_TRUE(e.Description.contains(QStringLiteral("COM%1").arg(c.puerto))) << e.Description.toStdString();
        EXPECT_TRUE(e.Description.contains(c.dispositivo)) << e.Description.toStdString();
        EXPECT_FALSE(m_puerto.PortOpen());
    }

    // A refused number leaves no port: opening fails rather than opening
    // the one set before.
    m_puerto.setCommPort(5);
    // The refused number still replaces COM5, so CommPort reads 0 and the next open fails with the
    // same code.
    EXPECT_EQ(falla([&] { m_puerto.setCommPort(0); }).Number, PuertoSerie::kNumeroNoValido);
    EXPECT_EQ(m_puerto.CommPort(), 0);
    EXPECT_EQ(falla([&] { m_puerto.setPortOpen(true); }).Number, PuertoSerie::kNumeroNoValido);
    EXPECT_EQ(falla([&] { m_puerto.Output(QStringLiteral("x")); }).Number, PuertoSerie::kCerrado);
}

TEST_F(PuertoSerieTest, TiempoAgotadoDejaLoQueFaltaEnColaYNoLoRepite)
{
    m_puerto.setCommPort(3);
    m_puerto.setPortOpen(true);
    // relleno is the count of '#' bytes put into the terminal, as the final comparison shows, so
    // the next Output times out.
    const qint64 relleno = m_terminal.llena();
    const ErrInfo e = falla([&] { m_puerto.Output(QStringLiteral("linea\n")); });
    EXPECT_EQ(e.Number, PuertoSerie::kTiempoAgotado);
    EXPECT_EQ(e.Source, QStringLiteral("PuertoSerie"));
    EXPECT_TRUE(e.Description.contains(QStringLiteral("COM3"))) << e.Description.toStdString();
    EXPECT_TRUE(e.Description.contains(m_terminal.slave())) << e.Description.toStdString();
    EXPECT_GT(m_puerto.Pendiente(), 0);

    QByteArray recibido = m_terminal.lee();
    // Draining the terminal first lets EsperaSalida send the queued rest. The final comparison
    // shows the line arrives exactly once, after the filler.
    m_puerto.EsperaSalida();
    EXPECT_EQ(m_puerto.Pendiente(), 0);
    m_puerto.setPortOpen(false);
    recibido += m_terminal.lee();
    EXPECT_EQ(recibido, QByteArray(relleno, '#') + "linea\n");
}

TEST_F(PuertoSerieTest, UnDispositivoQueDesapareceEsUnError)
{
    m_puerto.setCommPort(3);
    m_puerto.setPortOpen(true);
    // With the master closed, Output reports kDispositivoPerdido, and closing the port afterwards
    // still leaves it closed.
    m_terminal.cierraMaestro();
    const ErrInfo e = falla([&] { m_puerto.Output(QStringLiteral("linea\n")); });
    EXPECT_EQ(e.Number, PuertoSerie::kDispositivoPerdido);
    EXPECT_TRUE(e.Description.contains(m_terminal.slave())) << e.Description.toStdString();
    m_puerto.setPortOpen(false);
    EXPECT_FALSE(m_puerto.PortOpen());
}
