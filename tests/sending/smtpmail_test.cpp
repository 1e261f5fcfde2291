#include "platform/mail/headers.h"
#include "platform/mail/smtpmail.h"

#include "tests/common/puertomudo.h"
#include "tests/common/servidorftp.h"
#include "tests/common/servidorsmtp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Security = mail::SmtpMail::Security;

const QString kUsuario = QStringLiteral("ana@x.example");
const QString kClave = QStringLiteral("cl@ve ñ;1");

// Every host and port reaches `puerto` of 127.0.0.1.
void redirige(quint16 puerto)
{
    mail::SmtpMail::setConnectTo({QStringLiteral("::127.0.0.1:%1").arg(puerto)});
}

QByteArray bytesBinarios()
{
    QByteArray b;
    for (int i = 0; i < 3000; ++i)
        b += char(i * 7 % 256);
    return b;
}

class SmtpMailTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_FALSE(ServidorSmtp::archivoCA(&error).isEmpty()) << error.toStdString();
        mail::SmtpMail::setCaFile(ServidorSmtp::archivoCA());
        ASSERT_TRUE(m_carpeta.isValid());
    }
    void TearDown() override
    {
        mail::SmtpMail::setConnectTo({});
        mail::SmtpMail::setCaFile(QString());
    }

    QString archivo(const QString &nombre, const QByteArray &bytes)
    {
        const QString ruta = m_carpeta.path() + QLatin1Char('/') + nombre;
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return ruta;
    }

    static std::unique_ptr<mail::SmtpMail> conectado(Security seguridad, const QString &clave = kClave)
    {
        auto correo = mail::SmtpMail::create();
        if (!correo)
            return nullptr;
        correo->setSecurity(seguridad);
        if (!correo->Conectar(QStringLiteral("smtp.otro.example"), kUsuario, clave, 25))
            return nullptr;
        return correo;
    }

    QTemporaryDir m_carpeta;
};

ServidorSmtp::Opciones conLogin(ServidorSmtp::Tls tls)
{
    ServidorSmtp::Opciones o;
    o.tls = tls;
    o.usuario = kUsuario;
    o.password = kClave;
    o.rechaza = {QStringLiteral("rechazado@y.example")};
    return o;
}

TEST_F(SmtpMailTest, LlegaTalComoSeCompusoPorUnaSolaConexion)
{
    ServidorSmtp sumidero(conLogin(ServidorSmtp::Tls::StartTls));
    QString error;
    ASSERT_TRUE(sumidero.inicia(&error)) << error.toStdString();
    redirige(sumidero.puerto());
    const QByteArray binario = bytesBinarios();
    const QString pdf = archivo(QStringLiteral("factura.pdf"), binario);
    const QString texto = archivo(QStringLiteral("reseña año.txt"), "línea 1\r\nlínea 2\r\n");

    const std::unique_ptr<mail::SmtpMail> correo = conectado(Security::StartTls);
    ASSERT_TRUE(correo);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(correo->Crear());
        correo->setRemitente(QStringLiteral(" Ana Núñez <ana@x.example>"));
        correo->setResponderA(QStringLiteral("Ventas <ventas@x.example>"));
        EXPECT_TRUE(correo->AgregarDestinatario(QStringLiteral(" b@y.example")));
        EXPECT_TRUE(correo->AgregarDestinatario(QStringLiteral("Señor C <c@y.example>")));
        correo->setMotivo(QStringLiteral("Factura de ñandú %1").arg(i));
        correo->setMensajeTexto(QStringLiteral("Hola\nseñor"));
        correo->setMensajeHTML(QStringLiteral("<HTML><BODY>Hola señor</BODY></HTML>"));
        EXPECT_TRUE(correo->Adjuntar(pdf));
        EXPECT_TRUE(correo->Adjuntar(texto));
        ASSERT_TRUE(correo->Enviar()) << correo->lastFailure().toStdString();
    }

    EXPECT_EQ(sumidero.conexiones(), 1);
    EXPECT_EQ(sumidero.logins(), 1);
    const QList<ServidorSmtp::Mensaje> mensajes = sumidero.mensajes();
    ASSERT_EQ(mensajes.size(), 2);
    const ServidorSmtp::Mensaje &m = mensajes.at(1);
    EXPECT_EQ(m.mailFrom, QStringLiteral("ana@x.example"));
    EXPECT_EQ(m.rcptTos, (QStringList{QStringLiteral("b@y.example"), QStringLiteral("c@y.example")}));
    EXPECT_EQ(m.from, QStringLiteral("Ana Núñez <ana@x.example>"));
    EXPECT_EQ(m.replyTo, QStringLiteral("Ventas <ventas@x.example>"));
    EXPECT_EQ(m.to, QStringLiteral("b@y.example, Señor C <c@y.example>"));
    EXPECT_EQ(m.subject, QStringLiteral("Factura de ñandú 1"));
    EXPECT_FALSE(m.date.isEmpty());
    EXPECT_TRUE(m.messageId.endsWith(QStringLiteral("@x.example>"))) << m.messageId.toStdString();
    EXPECT_NE(mensajes.at(0).messageId, m.messageId);
    EXPECT_EQ(m.contentType, QStringLiteral("multipart/mixed"));
    EXPECT_EQ(m.partes, (QStringList{QStringLiteral("multipart/alternative"), QStringLiteral("application/pdf"),
                                     QStringLiteral("text/plain")}));
    EXPECT_EQ(QString(m.texto).remove(QLatin1Char('\r')), QStringLiteral("Hola\nseñor"));
    EXPECT_EQ(QString(m.html).remove(QLatin1Char('\r')), QStringLiteral("<HTML><BODY>Hola señor</BODY></HTML>"));
    ASSERT_EQ(m.adjuntos.size(), 2);
    EXPECT_EQ(m.adjuntos.at(0).nombre, QStringLiteral("factura.pdf"));
    EXPECT_EQ(m.adjuntos.at(0).datos, binario);
    EXPECT_EQ(m.adjuntos.at(1).nombre, QStringLiteral("reseña año.txt"));
    EXPECT_EQ(m.adjuntos.at(1).datos, QByteArray("línea 1\r\nlínea 2\r\n"));
    // The password travels only inside the login.
    EXPECT_FALSE(m.crudo.contains(kClave.toUtf8()));
}

// A file attached to mail after mail goes as it reads at each Adjuntar,
// also when it shrinks or grows between two mails.
TEST_F(SmtpMailTest, CadaCorreoLlevaElArchivoComoSeLeeAlAdjuntarlo)
{
    ServidorSmtp sumidero;
    ASSERT_TRUE(sumidero.inicia());
    redirige(sumidero.puerto());
    const std::unique_ptr<mail::SmtpMail> correo = conectado(Security::None);
    ASSERT_TRUE(correo);
    const QByteArray binario = bytesBinarios();
    const QList<QByteArray> contenidos{binario, "corto", binario + binario, QByteArray()};
    for (const QByteArray &contenido : contenidos) {
        const QString ruta = archivo(QStringLiteral("factura.pdf"), contenido);
        correo->Crear();
        correo->setRemitente(kUsuario);
        ASSERT_TRUE(correo->AgregarDestinatario(QStringLiteral("b@y.example")));
        ASSERT_TRUE(correo->Adjuntar(ruta));
        ASSERT_TRUE(correo->Enviar()) << correo->lastFailure().toStdString();
    }
    const QList<ServidorSmtp::Mensaje> mensajes = sumidero.mensajes();
    ASSERT_EQ(mensajes.size(), contenidos.size());
    for (qsizetype i = 0; i < contenidos.size(); ++i) {
        ASSERT_EQ(mensajes.at(i).adjuntos.size(), 1) << i;
        EXPECT_EQ(mensajes.at(i).adjuntos.at(0).datos, contenidos.at(i)) << i;
    }
}

TEST_F(SmtpMailTest, UnSaltoDeLineaNoAbreOtraCabecera)
{
    ServidorSmtp sumidero;
    ASSERT_TRUE(sumidero.inicia());
    redirige(sumidero.puerto());
    const std::unique_ptr<mail::SmtpMail> correo = conectado(Security::None);
    ASSERT_TRUE(correo);
    correo->Crear();
    correo->setRemitente(QStringLiteral("Ana\r\nBcc: x@malo.example <ana@x.example>"));
    ASSERT_TRUE(correo->AgregarDestinatario(QStringLiteral("b@y.example")));
    correo->setMotivo(QStringLiteral("Hola\r\nBcc: x@malo.example"));
    ASSERT_TRUE(correo->Enviar());
    const QList<ServidorSmtp::Mensaje> mensajes = sumidero.mensajes();
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_EQ(mensajes.at(0).rcptTos, QStringList{QStringLiteral("b@y.example")});
    const QByteArray cabeceras = mensajes.at(0).crudo.left(mensajes.at(0).crudo.indexOf("\r\n\r\n"));
    EXPECT_FALSE(cabeceras.toLower().contains("\nbcc:")) << cabeceras.constData();
    EXPECT_EQ(mensajes.at(0).subject, QStringLiteral("Hola\r\nBcc: x@malo.example"));
}

TEST_F(SmtpMailTest, DireccionesYArchivosQueNoSirven)
{
    struct Caso
    {
        const char *texto;
        const char *direccion;
    };
    for (const Caso &c : {Caso{"a@b.example", "a@b.example"}, Caso{" a@b.example ", "a@b.example"},
                          Caso{"Ana <a@b.example>", "a@b.example"}, Caso{"\"Pérez, Ana\" <a@b.example>", "a@b.example"},
                          Caso{"", ""}, Caso{" ", ""}, Caso{"sin-arroba", ""}, Caso{"@b.example", ""},
                          Caso{"a@", ""}, Caso{"a@b@c", ""}, Caso{"a b@c.example", ""}, Caso{"a@b.example;c@d", ""},
                          Caso{"a\r\n@b.example", ""}, Caso{"año@b.example", ""}}) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(mail::addressOf(QString::fromUtf8(c.texto)), QString::fromUtf8(c.direccion));
    }
    EXPECT_EQ(mail::encodeAddress(QStringLiteral("\"Pérez, Ana\" <a@b.example>")),
              QByteArray("=?UTF-8?B?UMOpcmV6LCBBbmE=?= <a@b.example>"));
    EXPECT_EQ(mail::encodeAddress(QStringLiteral("Perez, Ana <a@b.example>")), QByteArray("\"Perez, Ana\" <a@b.example>"));

    auto correo = mail::SmtpMail::create();
    ASSERT_TRUE(correo);
    correo->Crear();
    EXPECT_FALSE(correo->AgregarDestinatario(QStringLiteral(" ")));
    EXPECT_FALSE(correo->Adjuntar(QString()));
    EXPECT_FALSE(correo->Adjuntar(m_carpeta.path() + QStringLiteral("/no-existe.pdf")));
    EXPECT_FALSE(correo->Adjuntar(m_carpeta.path()));
}

// How Conectar and Enviar end: an answer, or an error number raised.
struct Resultado
{
    bool respuesta = false;
    qint32 numero = 0;
};

Resultado resultado(const std::function<bool()> &operacion)
{
    try {
        return {operacion(), 0};
    } catch (const mail::Error &e) {
        return {false, e.number()};
    }
}

TEST_F(SmtpMailTest, FallasDeConexionYDeEnvio)
{
    ServidorSmtp seguro(conLogin(ServidorSmtp::Tls::StartTls));
    ServidorSmtp plano;
    ServidorSmtp implicito(conLogin(ServidorSmtp::Tls::Implicito));
    ASSERT_TRUE(seguro.inicia());
    ASSERT_TRUE(plano.inicia());
    ASSERT_TRUE(implicito.inicia());
    const quint16 cerrado = ServidorFtp::puertoCerrado();

    struct Caso
    {
        const char *nombre;
        quint16 puerto;
        Security seguridad;
        QString host;
        QString clave;
        qint32 puertoPedido;
        bool ca;
        Resultado esperado;
    };
    const QString host = QStringLiteral("smtp.otro.example");
    const Caso casos[] = {
        {"seguro", seguro.puerto(), Security::StartTls, host, kClave, 25, true, {true, 0}},
        {"implicito", implicito.puerto(), Security::Implicit, QStringLiteral("smtp.gmail.example"), kClave, 465, true,
         {true, 0}},
        {"puerto cerrado", cerrado, Security::StartTls, host, kClave, 25, true, {false, mail::kNoConnection}},
        {"clave mala", seguro.puerto(), Security::StartTls, host, QStringLiteral("otra"), 25, true,
         {false, mail::kLoginRefused}},
        {"host vacio", seguro.puerto(), Security::StartTls, QString(), kClave, 25, true, {false, 0}},
        {"host con ruta", seguro.puerto(), Security::StartTls, QStringLiteral("a/b"), kClave, 25, true, {false, 0}},
        // TLS asked for and not offered has a number of its own.
        {"tls a un servidor plano", plano.puerto(), Security::Implicit, host, kClave, 465, true,
         {false, mail::kTlsNotOffered}},
        {"starttls que el servidor no ofrece", plano.puerto(), Security::StartTls, host, kClave, 25, true,
         {false, mail::kTlsNotOffered}},
        {"certificado sin CA", seguro.puerto(), Security::StartTls, host, kClave, 25, false, {false, mail::kSecurity}},
        {"nombre fuera del certificado", seguro.puerto(), Security::StartTls, QStringLiteral("otro.example"), kClave,
         25, true, {false, mail::kSecurity}},
        {"puerto 0", seguro.puerto(), Security::StartTls, host, kClave, 0, true, {false, mail::kSecurity}},
        {"puerto 65536", seguro.puerto(), Security::StartTls, host, kClave, 65536, true, {false, mail::kSecurity}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        redirige(c.puerto);
        mail::SmtpMail::setCaFile(c.ca ? ServidorSmtp::archivoCA() : QString());
        auto correo = mail::SmtpMail::create();
        correo->setSecurity(c.seguridad);
        const Resultado r = resultado([&] { return correo->Conectar(c.host, kUsuario, c.clave, c.puertoPedido); });
        EXPECT_EQ(r.respuesta, c.esperado.respuesta);
        EXPECT_EQ(r.numero, c.esperado.numero);
        EXPECT_FALSE(correo->lastFailure().contains(c.clave));
    }

    // Refusals of a connected session.
    mail::SmtpMail::setCaFile(ServidorSmtp::archivoCA());
    redirige(seguro.puerto());
    const std::unique_ptr<mail::SmtpMail> correo = conectado(Security::StartTls);
    ASSERT_TRUE(correo);
    const auto envia = [&](const QString &de, const QStringList &para) {
        correo->Crear();
        correo->setRemitente(de);
        for (const QString &p : para)
            correo->AgregarDestinatario(p);
        return resultado([&] { return correo->Enviar(); });
    };
    const QString de = QStringLiteral("ana@x.example");
    // A refused recipient is named, with the server's reply; so is the one
    // of two that the server refuses.
    const QString rechazado = QStringLiteral("El servidor smtp.otro.example:25 rechazó el destinatario "
                                             "rechazado@y.example: 550 5.1.1 Destinatario rechazado");
    Resultado r = envia(de, {QStringLiteral("rechazado@y.example")});
    EXPECT_FALSE(r.respuesta);
    EXPECT_EQ(r.numero, 0);
    EXPECT_EQ(correo->lastFailure(), rechazado);
    r = envia(de, {QStringLiteral("b@y.example"), QStringLiteral("Otro <rechazado@y.example>")});
    EXPECT_FALSE(r.respuesta);
    EXPECT_EQ(correo->lastFailure(), rechazado);
    r = envia(de, {});
    EXPECT_EQ(r.numero, mail::kMissingData);
    r = envia(QStringLiteral("no es una direccion"), {QStringLiteral("b@y.example")});
    EXPECT_EQ(r.numero, mail::kMissingData);
    r = envia(de, {QStringLiteral("b@y.example")});
    EXPECT_TRUE(r.respuesta);
    EXPECT_EQ(seguro.recibidos(), 1);
}

TEST_F(SmtpMailTest, UnCorreoQueElServidorDejaDeRecibirTermina)
{
    ServidorSmtp::Opciones opciones = conLogin(ServidorSmtp::Tls::Ninguno);
    opciones.atascaDatos = true;
    ServidorSmtp sumidero(opciones);
    ASSERT_TRUE(sumidero.inicia());
    redirige(sumidero.puerto());
    // Far more than the sockets' buffers hold.
    const QString grande = archivo(QStringLiteral("grande.bin"), QByteArray(20 * 1024 * 1024, 'x'));

    qint64 enviado = 0, total = 0;
    int avisos = 0;
    auto correo = mail::SmtpMail::create();
    ASSERT_TRUE(correo);
    correo->setSecurity(Security::None);
    correo->setStallTimeout(1);
    correo->setProgressHandler([&](qint64 e, qint64 t) {
        enviado = e;
        total = t;
        ++avisos;
    });
    ASSERT_TRUE(correo->Conectar(QStringLiteral("smtp.otro.example"), kUsuario, kClave, 25));
    correo->Crear();
    correo->setRemitente(kUsuario);
    ASSERT_TRUE(correo->AgregarDestinatario(QStringLiteral("b@y.example")));
    ASSERT_TRUE(correo->Adjuntar(grande));
    QElapsedTimer reloj;
    reloj.start();
    const Resultado r = resultado([&] { return correo->Enviar(); });

    // A failed mail, not a lost connection: the caller goes on.
    EXPECT_FALSE(r.respuesta);
    EXPECT_EQ(r.numero, 0);
    EXPECT_LT(reloj.elapsed(), 20000);
    EXPECT_TRUE(correo->lastFailure().startsWith(
        QStringLiteral("El servidor smtp.otro.example:25 dejó de recibir el correo: 1 s sin avance, ")))
        << correo->lastFailure().toStdString();
    // Progress was told while the mail went out, and while it stood still.
    EXPECT_GT(total, 20 * 1024 * 1024);
    EXPECT_GT(enviado, 0);
    EXPECT_LT(enviado, total);
    EXPECT_GT(avisos, 1);
    EXPECT_EQ(sumidero.recibidos(), 0);
}

// A server that takes part of the mail and stops reading it has stopped
// taking the mail, also when the whole mail fits into the buffers between
// the two sides: the failure says so and how much of the mail it took.
TEST_F(SmtpMailTest, UnServidorQueDejaDeLeerAMitadDelCorreoNoLoRecibio)
{
    const struct
    {
        int adjunto;
        int leidos;
    } casos[] = {{200 * 1024, 8 * 1024}, {1024 * 1024, 64 * 1024}, {3 * 1024 * 1024, 1024}};
    const QRegularExpression texto(QStringLiteral("^El servidor smtp.otro.example:25 dejó de recibir el correo: "
                                                  "1 s sin avance, (\\d+) de (\\d+) bytes enviados\\.$"));
    for (const auto &c : casos) {
        SCOPED_TRACE(c.adjunto);
        ServidorSmtp::Opciones opciones = conLogin(ServidorSmtp::Tls::Ninguno);
        opciones.dejaDeLeerTras = c.leidos;
        ServidorSmtp sumidero(opciones);
        ASSERT_TRUE(sumidero.inicia());
        redirige(sumidero.puerto());
        auto correo = mail::SmtpMail::create();
        ASSERT_TRUE(correo);
        correo->setSecurity(Security::None);
        correo->setStallTimeout(1);
        ASSERT_TRUE(correo->Conectar(QStringLiteral("smtp.otro.example"), kUsuario, kClave, 25));
        correo->Crear();
        correo->setRemitente(kUsuario);
        ASSERT_TRUE(correo->AgregarDestinatario(QStringLiteral("b@y.example")));
        ASSERT_TRUE(correo->Adjuntar(archivo(QStringLiteral("parte.bin"), QByteArray(c.adjunto, 'x'))));

        EXPECT_FALSE(correo->Enviar());
        const QRegularExpressionMatch m = texto.match(correo->lastFailure());
        EXPECT_TRUE(m.hasMatch()) << correo->lastFailure().toStdString();
        if (!m.hasMatch())
            continue;
        EXPECT_LT(m.captured(1).toLongLong(), m.captured(2).toLongLong());
        EXPECT_GE(m.captured(1).toLongLong(), c.leidos);
        EXPECT_EQ(sumidero.recibidos(), 0);
    }
}

// The longest time a 50 ms timer of the calling thread went without firing
// while it ran.
class Vigia
{
public:
    Vigia()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_mayor = qMax(m_mayor, m_reloj.restart());
        });
    }
    void empieza()
    {
        m_reloj.start();
        m_timer.start(50);
    }
    qint64 mayorPausa() const { return qMax(m_mayor, m_reloj.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_reloj;
    qint64 m_mayor = 0;
};

// A server that goes silent for a final reply: the mail's confirmation, or
// the reply to QUIT at the end of the object. Neither the call nor the end
// of the object holds the calling thread's events, and giving up costs the
// stall time at most.
TEST_F(SmtpMailTest, UnaRespuestaFinalQueNoLlegaNoDetieneLosEventos)
{
    struct Caso
    {
        const char *nombre;
        bool callaTrasElPunto;
        bool callaAlQuit;
        bool enviado;
        QString falla;
    };
    const Caso casos[] = {
        {"el punto final sin confirmar", true, false, false,
         QStringLiteral("El servidor smtp.otro.example:25 no confirmó el correo en 2 s.")},
        {"QUIT sin respuesta", false, true, true, QString()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        ServidorSmtp::Opciones opciones = conLogin(ServidorSmtp::Tls::Ninguno);
        opciones.callaTrasElPunto = c.callaTrasElPunto;
        opciones.callaAlQuit = c.callaAlQuit;
        ServidorSmtp sumidero(opciones);
        ASSERT_TRUE(sumidero.inicia());
        redirige(sumidero.puerto());
        Vigia vigia;
        auto correo = mail::SmtpMail::create();
        ASSERT_TRUE(correo);
        correo->setSecurity(Security::None);
        correo->setStallTimeout(2);
        correo->setEventsWhileWaiting(true);
        ASSERT_TRUE(correo->Conectar(QStringLiteral("smtp.otro.example"), kUsuario, kClave, 25));
        correo->Crear();
        correo->setRemitente(kUsuario);
        ASSERT_TRUE(correo->AgregarDestinatario(QStringLiteral("b@y.example")));
        ASSERT_TRUE(correo->Adjuntar(archivo(QStringLiteral("a.pdf"), bytesBinarios())));

        QElapsedTimer reloj;
        reloj.start();
        vigia.empieza();
        EXPECT_EQ(correo->Enviar(), c.enviado);
        EXPECT_EQ(correo->lastFailure(), c.falla);
        const qint64 llamada = reloj.restart();
        correo.reset();
        const qint64 fin = reloj.elapsed();

        EXPECT_LT(vigia.mayorPausa(), 500);
        EXPECT_LT(llamada, c.enviado ? 1500 : 3500);
        EXPECT_LT(fin, c.enviado ? 3500 : 500);
    }
}

// A mail object asked to connect by an event that another one's wait
// handles is refused at once, saying so: the outer connection gives up at
// its own limit, with its own text.
TEST_F(SmtpMailTest, UnPedidoDentroDeOtraEsperaNoLaAlarga)
{
    PuertoMudo mudo1;
    PuertoMudo mudo2;
    ASSERT_NE(mudo1.puerto(), 0);
    ASSERT_NE(mudo2.puerto(), 0);
    mail::SmtpMail::setConnectTo({QStringLiteral("mudo1.example:25:127.0.0.1:%1").arg(mudo1.puerto()),
                                  QStringLiteral("mudo2.example:25:127.0.0.1:%1").arg(mudo2.puerto())});
    const auto nuevo = [] {
        auto correo = mail::SmtpMail::create();
        if (correo) {
            correo->setSecurity(Security::None);
            correo->setStallTimeout(2);
            correo->setEventsWhileWaiting(true);
        }
        return correo;
    };
    auto exterior = nuevo();
    auto interior = nuevo();
    ASSERT_TRUE(exterior && interior);
    bool interiorConecto = true;
    qint64 interiorMs = -1;
    QTimer::singleShot(1200, [&] {
        QElapsedTimer r;
        r.start();
        try {
            interiorConecto = interior->Conectar(QStringLiteral("mudo2.example"), kUsuario, kClave, 25);
        } catch (const mail::Error &) {
        }
        interiorMs = r.elapsed();
    });

    QElapsedTimer reloj;
    reloj.start();
    QString texto;
    try {
        exterior->Conectar(QStringLiteral("mudo1.example"), kUsuario, kClave, 25);
    } catch (const mail::Error &e) {
        texto = e.description();
    }
    EXPECT_LT(reloj.elapsed(), 2800);
    EXPECT_TRUE(texto.contains(QStringLiteral("no saludó en 2 s"))) << texto.toStdString();
    EXPECT_FALSE(interiorConecto);
    EXPECT_LT(interiorMs, 200);
    EXPECT_TRUE(interior->lastFailure().contains(QStringLiteral("Otra espera"))) << interior->lastFailure().toStdString();
}

// The server confirms the first mail only after the stall time: that mail
// fails, and its late reply never answers the next mail, which goes out
// whole on a fresh connection.
TEST_F(SmtpMailTest, UnaConfirmacionTardiaNoRespondeAlCorreoSiguiente)
{
    ServidorSmtp::Opciones opciones = conLogin(ServidorSmtp::Tls::Ninguno);
    opciones.confirmaTarde = 3.5;
    ServidorSmtp sumidero(opciones);
    ASSERT_TRUE(sumidero.inicia());
    redirige(sumidero.puerto());
    const QByteArray binario = bytesBinarios();
    const QString pdf = archivo(QStringLiteral("factura.pdf"), binario);
    auto correo = mail::SmtpMail::create();
    ASSERT_TRUE(correo);
    correo->setSecurity(Security::None);
    correo->setStallTimeout(2);
    ASSERT_TRUE(correo->Conectar(QStringLiteral("smtp.otro.example"), kUsuario, kClave, 25));
    const auto envia = [&](const QString &motivo) {
        correo->Crear();
        correo->setRemitente(kUsuario);
        correo->AgregarDestinatario(QStringLiteral("b@y.example"));
        correo->setMotivo(motivo);
        correo->Adjuntar(pdf);
        return correo->Enviar();
    };
    EXPECT_FALSE(envia(QStringLiteral("uno")));
    EXPECT_EQ(correo->lastFailure(), QStringLiteral("El servidor smtp.otro.example:25 no confirmó el correo en 2 s."));
    EXPECT_TRUE(envia(QStringLiteral("dos"))) << correo->lastFailure().toStdString();
    EXPECT_TRUE(envia(QStringLiteral("tres"))) << correo->lastFailure().toStdString();

    EXPECT_EQ(sumidero.conexiones(), 2);
    EXPECT_EQ(sumidero.logins(), 2);
    QStringList motivos;
    for (const ServidorSmtp::Mensaje &m : sumidero.mensajes()) {
        motivos << m.subject;
        ASSERT_EQ(m.adjuntos.size(), 1);
        EXPECT_EQ(m.adjuntos.at(0).datos, binario);
    }
    EXPECT_EQ(motivos, (QStringList{QStringLiteral("uno"), QStringLiteral("dos"), QStringLiteral("tres")}));
}

} // namespace
