#include "tests/common/pseudoterminal.h"

#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

void crudo(int fd)
{
    termios t{};
    if (::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
    }
}

void noBloqueante(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

} // namespace

PseudoTerminal::PseudoTerminal()
{
    char nombre[256] = {};
    if (::openpty(&m_master, &m_slaveFd, nombre, nullptr, nullptr) != 0) {
        m_master = m_slaveFd = -1;
        return;
    }
    m_slave = QString::fromLocal8Bit(nombre);
    crudo(m_master);
    crudo(m_slaveFd);
    noBloqueante(m_master);
    noBloqueante(m_slaveFd);
}

PseudoTerminal::~PseudoTerminal()
{
    cierraMaestro();
    if (m_slaveFd >= 0)
        ::close(m_slaveFd);
}

QByteArray PseudoTerminal::lee(int silencioMs)
{
    QByteArray leido;
    if (m_master < 0)
        return leido;
    char buffer[4096];
    pollfd p{m_master, POLLIN, 0};
    while (::poll(&p, 1, silencioMs) > 0 && (p.revents & POLLIN)) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        leido.append(buffer, n);
    }
    return leido;
}

qint64 PseudoTerminal::llena()
{
    const QByteArray relleno(512, '#');
    qint64 total = 0;
    // The kernel moves bytes on to the master's own buffer a moment later,
    // which makes room again: fill until a pause adds nothing more.
    for (;;) {
        qint64 ronda = 0;
        for (;;) {
            const ssize_t n = ::write(m_slaveFd, relleno.constData(), size_t(relleno.size()));
            if (n <= 0)
                break;
            ronda += n;
        }
        total += ronda;
        if (ronda == 0)
            return total;
        QThread::msleep(30);
    }
}

void PseudoTerminal::cierraMaestro()
{
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}
