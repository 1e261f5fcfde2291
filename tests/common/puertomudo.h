#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A port of 127.0.0.1 whose connections the system takes and nobody ever
// answers: a server that says nothing. 0 as the port when none could be
// opened.
class PuertoMudo
{
public:
    PuertoMudo()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t largo = sizeof a;
        if (::bind(m_socket, reinterpret_cast<sockaddr *>(&a), largo) == 0 && ::listen(m_socket, 16) == 0
            && ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&a), &largo) == 0)
            m_puerto = ntohs(a.sin_port);
    }
    ~PuertoMudo() { ::close(m_socket); }
    PuertoMudo(const PuertoMudo &) = delete;
    PuertoMudo &operator=(const PuertoMudo &) = delete;
    int puerto() const { return m_puerto; }

private:
    int m_socket = -1;
    int m_puerto = 0;
};
