#pragma once

#include <QByteArray>
#include <QString>

// A pseudo-terminal standing in for a serial device: the program opens the
// slave side by its path, the test reads what reaches the master side. Both
// sides are raw (no line-end translation). The object keeps a slave
// descriptor of its own, so the slave stays usable between the program's
// opens, and can fill the line so that the next write blocks.
class PseudoTerminal
{
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool ok() const { return m_master >= 0; }
    // The slave's device path ("/dev/pts/N").
    const QString &slave() const { return m_slave; }

    // Everything that reached the master until nothing more arrives for
    // `silencioMs` (the kernel hands the slave's bytes over asynchronously).
    QByteArray lee(int silencioMs = 100);

    // Writes filler into the slave until the system takes no more, so that
    // the program's next write waits; returns the number of filler bytes.
    qint64 llena();

    // Closes the master: the device is gone for whoever holds the slave.
    void cierraMaestro();

private:
    int m_master = -1;
    int m_slaveFd = -1;
    QString m_slave;
};
