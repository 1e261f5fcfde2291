#include "tests/common/servidorsmtp.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The certificates of every sink of this process.
struct Certificados
{
    QTemporaryDir carpeta;
    QString error;
    bool hechos = false;

    QString ruta(const char *nombre) const { return carpeta.path() + QLatin1Char('/') + QLatin1String(nombre); }

    bool openssl(const QStringList &argumentos)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setWorkingDirectory(carpeta.path());
        p.start(QStringLiteral("openssl"), argumentos);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            error = QStringLiteral("openssl %1: %2").arg(argumentos.join(QLatin1Char(' ')),
                                                         QString::fromLocal8Bit(p.readAll()));
            return false;
        }
        return true;
    }

    Certificados()
    {
        if (!carpeta.isValid()) {
            error = QStringLiteral("no folder for the certificates");
            return;
        }
        QFile extensiones(ruta("ext.cnf"));
        if (!extensiones.open(QIODevice::WriteOnly)
            || extensiones.write("subjectAltName=DNS:smtp.gmail.example,DNS:smtp.hotmail.example,"
                                 "DNS:smtp.otro.example,DNS:localhost,IP:127.0.0.1\n"
                                 "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
                   < 0) {
            error = QStringLiteral("cannot write ext.cnf");
            return;
        }
        extensiones.close();
        const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        hechos = openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                         + QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                                       QStringLiteral("ca.crt"), QStringLiteral("-days"), QStringLiteral("2"),
                                       QStringLiteral("-subj"), QStringLiteral("/CN=CA de prueba"),
                                       QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                       QStringLiteral("-addext"),
                                       QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")})
                 && openssl(QStringList{QStringLiteral("req")} + ec
                            + QStringList{QStringLiteral("-keyout"), QStringLiteral("sumidero.key"),
                                          QStringLiteral("-out"), QStringLiteral("sumidero.csr"),
                                          QStringLiteral("-subj"), QStringLiteral("/CN=sumidero.prueba")})
                 && openssl(QStringList{QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                                        QStringLiteral("sumidero.csr"), QStringLiteral("-CA"), QStringLiteral("ca.crt"),
                                        QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                                        QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
                                        QStringLiteral("sumidero.crt"), QStringLiteral("-days"), QStringLiteral("2"),
                                        QStringLiteral("-extfile"), QStringLiteral("ext.cnf")});
    }
};

Certificados &certificados()
{
    static Certificados c;
    return c;
}

} // namespace

ServidorSmtp::ServidorSmtp() = default;

ServidorSmtp::ServidorSmtp(Opciones opciones) : m_opciones(std::move(opciones)) {}

ServidorSmtp::~ServidorSmtp()
{
    if (m_proceso.state() == QProcess::NotRunning)
        return;
    // The sink ends when its input closes.
    m_proceso.closeWriteChannel();
    if (!m_proceso.waitForFinished(5000)) {
        m_proceso.kill();
        m_proceso.waitForFinished(5000);
    }
}

QString ServidorSmtp::archivoCA(QString *error)
{
    Certificados &c = certificados();
    if (!c.hechos) {
        if (error)
            *error = c.error;
        return QString();
    }
    return c.ruta("ca.crt");
}

bool ServidorSmtp::inicia(QString *error)
{
    const auto falla = [error](const QString &motivo) {
        if (error)
            *error = motivo;
        return false;
    };
    if (!m_carpeta.isValid())
        return falla(QStringLiteral("no folder for the messages"));
    QStringList argumentos{QStringLiteral(RC_SMTP_SERVER_SCRIPT), QStringLiteral("--carpeta"), m_carpeta.path()};
    if (!m_opciones.usuario.isEmpty())
        argumentos << QStringLiteral("--usuario") << m_opciones.usuario << QStringLiteral("--password")
                   << m_opciones.password;
    for (const QString &r : m_opciones.rechaza)
        argumentos << QStringLiteral("--rechaza") << r;
    if (m_opciones.sinGuardar)
        argumentos << QStringLiteral("--sin-guardar");
    if (m_opciones.atascaDatos)
        argumentos << QStringLiteral("--atasca-datos");
    if (m_opciones.dejaDeLeerTras > 0)
        argumentos << QStringLiteral("--deja-de-leer") << QString::number(m_opciones.dejaDeLeerTras);
    if (m_opciones.callaTrasElPunto)
        argumentos << QStringLiteral("--calla-tras-datos");
    if (m_opciones.confirmaTarde > 0)
        argumentos << QStringLiteral("--confirma-tarde") << QString::number(m_opciones.confirmaTarde);
    if (m_opciones.cortaTrasElPunto)
        argumentos << QStringLiteral("--corta-tras-datos");
    if (m_opciones.callaAlQuit)
        argumentos << QStringLiteral("--calla-quit");
    if (!m_opciones.rechazo.isEmpty())
        argumentos << QStringLiteral("--rechazo-hex") << QString::fromLatin1(m_opciones.rechazo.toHex());
    if (m_opciones.sinSaludo)
        argumentos << QStringLiteral("--sin-saludo");
    if (m_opciones.saludaTarde > 0)
        argumentos << QStringLiteral("--saluda-tarde") << QString::number(m_opciones.saludaTarde);
    if (m_opciones.puerto != 0)
        argumentos << QStringLiteral("--puerto") << QString::number(m_opciones.puerto);
    if (m_opciones.unaConexion)
        argumentos << QStringLiteral("--una-conexion");
    if (m_opciones.tls != Tls::Ninguno) {
        QString motivo;
        if (archivoCA(&motivo).isEmpty())
            return falla(motivo);
        argumentos << QStringLiteral("--tls")
                   << (m_opciones.tls == Tls::Implicito ? QStringLiteral("implicito") : QStringLiteral("starttls"))
                   << QStringLiteral("--certificado") << certificados().ruta("sumidero.crt")
                   << QStringLiteral("--clave") << certificados().ruta("sumidero.key");
    }
    m_proceso.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_proceso.start(QStringLiteral(RC_PYTHON3), argumentos);
    if (!m_proceso.waitForStarted(30000))
        return falla(QStringLiteral("the SMTP sink did not start: ") + m_proceso.errorString());
    const QDeadlineTimer plazo(60000);
    QByteArray salida;
    while (!salida.contains('\n')) {
        if (plazo.hasExpired() || m_proceso.state() == QProcess::NotRunning)
            return falla(QStringLiteral("the SMTP sink gave no port"));
        m_proceso.waitForReadyRead(500);
        salida += m_proceso.readAllStandardOutput();
    }
    const QByteArray linea = salida.left(salida.indexOf('\n')).trimmed();
    if (!linea.startsWith("PORT "))
        return falla(QStringLiteral("unexpected line from the SMTP sink: ") + QString::fromUtf8(linea));
    m_puerto = quint16(linea.mid(5).toUInt());
    return m_puerto != 0 || falla(QStringLiteral("no port"));
}

int ServidorSmtp::cuenta(const char *nombre) const
{
    QFile f(m_carpeta.path() + QLatin1Char('/') + QLatin1String(nombre));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().trimmed().toInt();
}

QList<ServidorSmtp::Mensaje> ServidorSmtp::mensajes() const
{
    QList<Mensaje> lista;
    const QDir carpeta(m_carpeta.path());
    for (const QString &nombre : carpeta.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile f(carpeta.filePath(nombre));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        Mensaje m;
        m.mailFrom = o.value(QLatin1String("mail_from")).toString();
        for (const QJsonValue &v : o.value(QLatin1String("rcpt_tos")).toArray())
            m.rcptTos << v.toString();
        m.from = o.value(QLatin1String("from")).toString();
        m.replyTo = o.value(QLatin1String("reply_to")).toString();
        m.to = o.value(QLatin1String("to")).toString();
        m.subject = o.value(QLatin1String("subject")).toString();
        m.date = o.value(QLatin1String("date")).toString();
        m.messageId = o.value(QLatin1String("message_id")).toString();
        m.contentType = o.value(QLatin1String("content_type")).toString();
        for (const QJsonValue &v : o.value(QLatin1String("partes")).toArray())
            m.partes << v.toString();
        m.texto = o.value(QLatin1String("texto")).toString();
        m.html = o.value(QLatin1String("html")).toString();
        for (const QJsonValue &v : o.value(QLatin1String("adjuntos")).toArray()) {
            const QJsonObject a = v.toObject();
            m.adjuntos << Mensaje::Adjunto{a.value(QLatin1String("nombre")).toString(),
                                           a.value(QLatin1String("tipo")).toString(),
                                           QByteArray::fromBase64(a.value(QLatin1String("datos")).toString().toLatin1())};
        }
        QFile crudo(carpeta.filePath(nombre.chopped(5) + QStringLiteral(".eml")));
        if (crudo.open(QIODevice::ReadOnly))
            m.crudo = crudo.readAll();
        lista << m;
    }
    return lista;
}
