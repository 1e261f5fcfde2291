#pragma once

#include "platform/lib/errinfo.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <stdexcept>

// A serial port in the shape of the classic comm control: a port number
// (`CommPort`), an open flag (`PortOpen`) and a text output (`Output`). The
// line is fixed at 9600 baud, 8 data bits, no parity, 1 stop bit and no flow
// control. Port COMn is the device named by "COMn=" in section [PuertosSerie]
// of KRELMAT.INI ("COM3=/dev/ttyUSB0"; a bare name lies under /dev/), else
// /dev/ttyS(n-1).
//
// Failures throw ErrorPuertoSerie, whose text names the port and the device.
class PuertoSerie
{
public:
    // Error numbers of ErrorPuertoSerie.
    enum Error : qint32 {
        kNumeroNoValido = 8002,    // a port number outside 1..255
        kPuertoAbierto = 8005,     // the number changed while the port is open
        kNoEncontrado = 8010,      // no such device
        kOcupado = 8011,           // held by another program, or no permission
        kNoConfigurable = 8015,    // the device refuses the line settings
        kCerrado = 8018,           // output on a closed port
        kTiempoAgotado = 8020,     // the device stopped taking bytes
        kDispositivoPerdido = 8021, // the device went away or failed a write
    };

    static constexpr qint16 kMaximoPuerto = 255;

    PuertoSerie();
    ~PuertoSerie();
    PuertoSerie(const PuertoSerie &) = delete;
    PuertoSerie &operator=(const PuertoSerie &) = delete;

    // The port number; 0 until one is set. A number outside 1..255 is
    // refused and leaves no port set, so that a later open fails instead of
    // opening an earlier port. Refused while the port is open.
    qint16 CommPort() const;
    void setCommPort(qint16 port);

    // True opens the port (the line settings above), False closes it. Closing
    // first waits, within the output time-out, for the bytes still queued;
    // it never fails. Opening an open port does nothing.
    bool PortOpen() const;
    void setPortOpen(bool open);

    // Encola and EsperaSalida: writes the text and returns when the system
    // has every byte of it.
    void Output(const QString &text);
    // Queues the text in Windows-1252; a failure queues nothing.
    void Encola(const QString &text);
    // Waits until every queued byte is handed to the system, within a
    // time-out that grows with their number; returns at once when none is
    // queued. On a failure the bytes not handed over stay queued, ahead of
    // anything queued later, and a further call goes on waiting for them.
    void EsperaSalida();
    // Bytes queued and not yet handed to the system.
    qint64 Pendiente() const;

    // The device of a port number (KRELMAT.INI, else /dev/ttyS(n-1)).
    static QString Dispositivo(qint16 port);

    // The time-out of a wait: `baseMs` plus `porByteMs` for each queued
    // byte (defaults 2000 and 3: three times the line's own time per byte).
    void setEspera(int baseMs, int porByteMs);

private:
    struct Datos;
    std::unique_ptr<Datos> d;
};

// A failure of the serial port: its number (PuertoSerie::Error), its text
// and the source "PuertoSerie".
class ErrorPuertoSerie : public std::runtime_error
{
public:
    ErrorPuertoSerie(qint32 numero, const QString &texto);
    qint32 numero() const { return m_error.Number; }
    const ErrInfo &error() const { return m_error; }

private:
    ErrInfo m_error;
};
