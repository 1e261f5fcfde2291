/*
 * Drives an output-only serial port through QSerialPort, behind a pimpl holding the port, its
 * number, its device path and the wait time-out. setCommPort() fixes the number and resolves the
 * device. setPortOpen() opens it with the fixed line settings. Encola() queues Windows-1252 bytes
 * that EsperaSalida() then waits out, and Output() does both in turn. Every failure goes through
 * Datos::falla, which fills the port and device into the text and throws ErrorPuertoSerie.
 */
#include "platform/serial/puertoserie.h"

#include "platform/lib/archivoini.h"
#include "platform/text/win1252.h"

#include <QDeadlineTimer>
#include <QSerialPort>

#include <algorithm>

namespace {

const QString kArchivoIni = QStringLiteral("KRELMAT.INI");
const QString kSeccion = QStringLiteral("PuertosSerie");

QString nombrePuerto(qint16 port)
{
    return QStringLiteral("COM%1").arg(port);
}

} // namespace

struct PuertoSerie::Datos
{
    QSerialPort puerto;
    qint16 numero = 0;
    QString dispositivo;
    int esperaBase = 2000;
    int esperaPorByte = 3;

    // The texts name the port as %1, the device as %2 and `detalle` as %3.
    [[noreturn]] void falla(qint32 error, const QString &texto, const QString &detalle = QString()) const
    {
        QString t = texto;
        // Port and device are filled in before `detalle`, so a "%1" or "%2" inside the system's
        // detail text stays as written.
        t.replace(QLatin1String("%1"), nombrePuerto(numero)).replace(QLatin1String("%2"), dispositivo);
        throw ErrorPuertoSerie(error, t.replace(QLatin1String("%3"), detalle));
    }
};

ErrorPuertoSerie::ErrorPuertoSerie(qint32 numero, const QString &texto)
    : std::runtime_error(texto.toStdString()), m_error{numero, texto, QStringLiteral("PuertoSerie")}
{
}

PuertoSerie::PuertoSerie() : d(std::make_unique<Datos>())
{
}

PuertoSerie::~PuertoSerie()
{
    // setPortOpen(false) catches the errors of its wait, so the destructor throws none of them.
    setPortOpen(false);
}

qint16 PuertoSerie::CommPort() const
{
    return d->numero;
}

void PuertoSerie::setCommPort(qint16 port)
{
    // This check comes first, so an open port keeps its number even when the new one is invalid.
    if (d->puerto.isOpen())
        d->falla(kPuertoAbierto, QStringLiteral("El puerto %1 (%2) ya está abierto"));
    if (port < 1 || port > kMaximoPuerto) {
        // Clearing the state makes a later open fail with kNumeroNoValido instead of opening the
        // previous port.
        d->numero = 0;
        d->dispositivo.clear();
        throw ErrorPuertoSerie(kNumeroNoValido, QStringLiteral("Número de puerto no válido: %1").arg(port));
    }
    d->numero = port;
    d->dispositivo = Dispositivo(port);
}

bool PuertoSerie::PortOpen() const
{
    return d->puerto.isOpen();
}

void PuertoSerie::setPortOpen(bool open)
{
    QSerialPort &p = d->puerto;
    if (!open) {
        if (!p.isOpen())
            return;
        // A failed wait still lets the port close; its unsent bytes are dropped.
        try {
            EsperaSalida();
        } catch (const ErrorPuertoSerie &) {
            // What the device did not take is dropped with the port.
        }
        p.close();
        // Clearing leaves no stale error for the next open.
        p.clearError();
        return;
    }
    if (p.isOpen())
        return;
    if (d->numero == 0)
        throw ErrorPuertoSerie(kNumeroNoValido, QStringLiteral("No se ha indicado el número de puerto"));
    p.setPortName(d->dispositivo);
    p.setBaudRate(QSerialPort::Baud9600);
    p.setDataBits(QSerialPort::Data8);
    p.setParity(QSerialPort::NoParity);
    p.setStopBits(QSerialPort::OneStop);
    p.setFlowControl(QSerialPort::NoFlowControl);
    if (p.open(QIODevice::WriteOnly))
        return;
    // Error and text are taken before clearError, which resets them.
    const QSerialPort::SerialPortError error = p.error();
    const QString detalle = p.errorString();
    p.clearError();
    // falla never returns, so no case falls into the next. Any error not named here is reported as
    // kNoEncontrado with the system's text.
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        d->falla(kNoEncontrado, QStringLiteral("No se encuentra el dispositivo %2 del puerto %1"));
    case QSerialPort::PermissionError:
        d->falla(kOcupado, QStringLiteral("El dispositivo %2 del puerto %1 está ocupado por otro programa o "
                                          "no tiene permiso para usarlo"));
    case QSerialPort::UnsupportedOperationError:
        d->falla(kNoConfigurable, QStringLiteral("El dispositivo %2 del puerto %1 no admite 9600 baudios, "
                                                 "8 bits de datos, sin paridad y 1 bit de parada"));
    default:
        d->falla(kNoEncontrado, QStringLiteral("No se pudo abrir el dispositivo %2 del puerto %1: %3"), detalle);
    }
}

void PuertoSerie::Output(const QString &text)
{
    Encola(text);
    EsperaSalida();
}

void PuertoSerie::Encola(const QString &text)
{
    QSerialPort &p = d->puerto;
    if (!p.isOpen())
        d->falla(kCerrado, QStringLiteral("El puerto %1 (%2) no está abierto"));
    const QByteArray bytes = Win1252::encode(text);
    if (p.write(bytes) != bytes.size())
        d->falla(kDispositivoPerdido, QStringLiteral("No se pudo escribir en el dispositivo %2 del puerto %1"));
}

void PuertoSerie::EsperaSalida()
{
    QSerialPort &p = d->puerto;
    if (!p.isOpen() || p.bytesToWrite() == 0)
        return;
    // The time-out is fixed once from the bytes queued at the start. With the defaults and 100
    // bytes it is 2000 + 3 × 100 = 2300 ms for the whole wait, not for each waitForBytesWritten
    // call.
    const qint64 espera = d->esperaBase + qint64(d->esperaPorByte) * p.bytesToWrite();
    const QDeadlineTimer plazo(espera);
    while (p.bytesToWrite() > 0) {
        // Clamping to 0..espera turns an expired deadline into a wait of 0 instead of a negative
        // one.
        const int resta = int(std::clamp<qint64>(plazo.remainingTime(), 0, espera));
        if (p.waitForBytesWritten(resta))
            continue;
        const QSerialPort::SerialPortError error = p.error();
        p.clearError();
        // A false return with no error before the deadline loops again. After the deadline, or on
        // a time-out, the result is kTiempoAgotado; any other error is kDispositivoPerdido.
        if (error == QSerialPort::TimeoutError || (error == QSerialPort::NoError && plazo.hasExpired()))
            d->falla(kTiempoAgotado, QStringLiteral("Tiempo de espera agotado: el dispositivo %2 del puerto %1 "
                                                    "no recibe los datos"));
        if (error != QSerialPort::NoError)
            d->falla(kDispositivoPerdido, QStringLiteral("Se perdió el dispositivo %2 del puerto %1"));
    }
}

qint64 PuertoSerie::Pendiente() const
{
    return d->puerto.isOpen() ? d->puerto.bytesToWrite() : 0;
}

QString PuertoSerie::Dispositivo(qint16 port)
{
    // An empty entry gives /dev/ttyS(n-1), so port 1 is /dev/ttyS0. A value with a slash is a full
    // path, and a bare "ttyUSB0" becomes /dev/ttyUSB0.
    const QString configurado = ArchivoIni().LeeIni(kArchivoIni, kSeccion, nombrePuerto(port)).trimmed();
    if (configurado.isEmpty())
        return QStringLiteral("/dev/ttyS%1").arg(port - 1);
    return configurado.contains(QLatin1Char('/')) ? configurado : QStringLiteral("/dev/") + configurado;
}

void PuertoSerie::setEspera(int baseMs, int porByteMs)
{
    // Negative times count as zero.
    d->esperaBase = std::max(0, baseMs);
    d->esperaPorByte = std::max(0, porByteMs);
}
