#include "tests/common/servidorftp.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

const QString ServidorFtp::kUsuario = QStringLiteral("operador");
const QString ServidorFtp::kPassword = QStringLiteral("cl@ve#Secreta1");

ServidorFtp::ServidorFtp() = default;

ServidorFtp::ServidorFtp(Opciones opciones) : m_opciones(std::move(opciones)) {}

ServidorFtp::~ServidorFtp()
{
    if (m_proceso.state() == QProcess::NotRunning)
        return;
    // The server ends when its input closes.
    m_proceso.closeWriteChannel();
    if (!m_proceso.waitForFinished(5000)) {
        m_proceso.kill();
        m_proceso.waitForFinished(5000);
    }
}

bool ServidorFtp::inicia(QString *error)
{
    const auto falla = [error](const QString &motivo) {
        if (error)
            *error = motivo;
        return false;
    };
    if (!m_raiz.isValid())
        return falla(QStringLiteral("no root folder"));
    QStringList argumentos{QStringLiteral(RC_FTP_SERVER_SCRIPT), QStringLiteral("--raiz"), raiz(),
                           QStringLiteral("--usuario"), kUsuario, QStringLiteral("--password"), kPassword};
    for (const QString &n : m_opciones.rechazaUnaVez)
        argumentos << QStringLiteral("--rechaza-una-vez") << n;
    for (const QString &n : m_opciones.rechazaSiempre)
        argumentos << QStringLiteral("--rechaza-siempre") << n;
    for (const QString &c : m_opciones.cortesDeSubida)
        argumentos << QStringLiteral("--corta-subida") << c;
    for (const QString &n : m_opciones.nombresExtra)
        argumentos << QStringLiteral("--nombre-extra") << n;
    if (m_opciones.sinMlsd)
        argumentos << QStringLiteral("--sin-mlsd");
    for (const QString &c : m_opciones.cortes)
        argumentos << QStringLiteral("--corta") << c;
    if (m_opciones.sinEpsv)
        argumentos << QStringLiteral("--sin-epsv");
    const QList<QPair<const char *, const QStringList *>> listas{
        {"--desconoce", &m_opciones.desconoce}, {"--rechaza", &m_opciones.rechazos},
        {"--tamano", &m_opciones.tamanos},      {"--final", &m_opciones.finales},
        {"--gotea", &m_opciones.goteos},
    };
    for (const auto &[opcion, valores] : listas) {
        for (const QString &v : *valores)
            argumentos << QLatin1String(opcion) << v;
    }
    if (m_opciones.goteaListados)
        argumentos << QStringLiteral("--gotea-listados");
    if (m_opciones.listadosMudos)
        argumentos << QStringLiteral("--listados-mudos");
    if (m_opciones.listadosSinFin)
        argumentos << QStringLiteral("--listados-sin-fin");
    if (m_opciones.loginLento > 0)
        argumentos << QStringLiteral("--login-lento") << QString::number(m_opciones.loginLento);
    m_proceso.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_proceso.start(QStringLiteral(RC_PYTHON3), argumentos);
    if (!m_proceso.waitForStarted(30000))
        return falla(QStringLiteral("the FTP server did not start: ") + m_proceso.errorString());

    const QDeadlineTimer plazo(60000);
    QByteArray salida;
    while (!salida.contains('\n')) {
        if (plazo.hasExpired() || m_proceso.state() == QProcess::NotRunning)
            return falla(QStringLiteral("the FTP server gave no port"));
        m_proceso.waitForReadyRead(500);
        salida += m_proceso.readAllStandardOutput();
    }
    const QByteArray linea = salida.left(salida.indexOf('\n')).trimmed();
    if (!linea.startsWith("PORT "))
        return falla(QStringLiteral("unexpected line from the FTP server: ") + QString::fromUtf8(linea));
    m_puerto = quint16(linea.mid(5).toUInt());
    return m_puerto != 0 || falla(QStringLiteral("no port"));
}

std::optional<QByteArray> ServidorFtp::lee(const QString &relativa) const
{
    QFile f(ruta(relativa));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

bool ServidorFtp::escribe(const QString &relativa, const QByteArray &bytes) const
{
    const QString destino = ruta(relativa);
    QDir().mkpath(QFileInfo(destino).path());
    QFile f(destino);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

quint16 ServidorFtp::puertoCerrado()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    sockaddr_in direccion{};
    direccion.sin_family = AF_INET;
    direccion.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    direccion.sin_port = 0;
    socklen_t largo = sizeof(direccion);
    quint16 puerto = 0;
    if (::bind(s, reinterpret_cast<sockaddr *>(&direccion), sizeof(direccion)) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr *>(&direccion), &largo) == 0)
        puerto = ntohs(direccion.sin_port);
    // Bound, never listened on: connections to it are refused.
    ::close(s);
    return puerto;
}
