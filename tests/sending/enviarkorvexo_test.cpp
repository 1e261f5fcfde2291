#include "sending/frmenviar.h"

#include "costcentres/frmrepartecentros.h"
#include "lookup/lib_clscons3.h"
#include "platform/ftp/ftpsession.h"
#include "platform/lib/componentes.h"
#include "platform/lib/infosistema.h"
#include "platform/mail/smtpmail.h"
#include "platform/text/win1252.h"
#include "sending/enviokorvexo.h"
#include "sending/logicaenviar.h"
#include "sending/swftpc.h"
#include "startup/configuracion.h"
#include "startup/modglobal.h"
#include "tests/common/despertares.h"
#include "tests/common/servidorftp.h"
#include "tests/common/servidorsmtp.h"
#include "tests/sending/entornoenvios.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <iterator>
#include <optional>
#include <stdexcept>

namespace {

using Security = mail::SmtpMail::Security;

const QString kCuentaCorreo = QStringLiteral("ana@x.example");
const QString kClave = QStringLiteral("clave-ana");

struct Fila
{
    QString Para, adjunto, Status, CuentaEmail;
};

// The send form of the user "ana", whose account of kind `tipo` logs in as
// ana@x.example on the local sink; every host and port reaches the sink.
// The notice after a sent mail is skipped (IdEvento set).
class EnviarKorvexoTest : public EntornoEnvios
{
protected:
    void SetUp() override
    {
        EntornoEnvios::SetUp();
        gEnviar.release();
        gConsulta.release();
        gUsuarioLogeado = QStringLiteral("ana");
        gDB->gUsuario = QStringLiteral("ana");
        QString error;
        ASSERT_FALSE(ServidorSmtp::archivoCA(&error).isEmpty()) << error.toStdString();
        mail::SmtpMail::setCaFile(ServidorSmtp::archivoCA());
        ASSERT_TRUE(Win1252::writeFile(m_programa.path() + QStringLiteral("/KRELMAT.INI"),
                                       QStringLiteral("[Instalacion]\r\nCorreoServidorGmail=smtp.gmail.example\r\n"
                                                      "CorreoServidorHotmail=smtp.hotmail.example\r\n")));
    }

    void TearDown() override
    {
        if (FrmEnviar::cargado())
            delete &FrmEnviar::instancia();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mail::SmtpMail::setConnectTo({});
        mail::SmtpMail::setCaFile(QString());
        mail::SmtpMail::setUnavailable(false);
        gEnviar.release();
        gConsulta.release();
        gUsuarioLogeado.clear();
        EntornoEnvios::TearDown();
    }

    bool arranca(ServidorSmtp &sumidero)
    {
        QString error;
        const bool ok = sumidero.inicia(&error);
        EXPECT_TRUE(ok) << error.toStdString();
        mail::SmtpMail::setConnectTo({QStringLiteral("::127.0.0.1:%1").arg(sumidero.puerto())});
        return ok;
    }

    static ServidorSmtp::Opciones seguro(ServidorSmtp::Tls tls = ServidorSmtp::Tls::StartTls)
    {
        ServidorSmtp::Opciones o;
        o.tls = tls;
        o.usuario = kCuentaCorreo;
        o.password = kClave;
        o.rechaza = {QStringLiteral("rechazado@y.example")};
        return o;
    }

    void usuario(const char *tipo, const char *clave = "clave-ana")
    {
        ASSERT_TRUE(m_db.exec(QStringLiteral("INSERT INTO TA_USUARIOS (Nombre, eMail_Server, email_usuario, "
                                             "email_Password, email_ServerOtro, email_De) VALUES "
                                             "('ana', '%1', 'ana@x.example', '%2', 'smtp.otro.example', "
                                             "'Ana Núñez <ana@x.example>')")
                                  .arg(QLatin1String(tipo), QLatin1String(clave))))
            << m_db.error().toStdString();
    }

    // Seconds a transfer may go without progress (KRELMAT.INI).
    void sinAvance(int segundos)
    {
        ASSERT_TRUE(Win1252::writeFile(m_programa.path() + QStringLiteral("/KRELMAT.INI"),
                                       QStringLiteral("[Instalacion]\r\nSegundosSinAvance=%1\r\n").arg(segundos)));
    }

    // The form of "ana" (kind "Otro") shown, for one recipient.
    FrmEnviar &cargaParaUno()
    {
        usuario("Otro");
        FrmEnviar &f = carga();
        f.ponCampo(QStringLiteral("Para"), QStringLiteral("b@y.example"));
        f.show();
        return f;
    }

    FrmEnviar &carga()
    {
        if (FrmEnviar::cargado())
            FrmEnviar::instancia().close();
        gEnviar->IdEvento = QStringLiteral("1");
        return FrmEnviar::instancia();
    }

    QString archivo(const QString &nombre, const QByteArray &bytes)
    {
        const QString ruta = m_otro.path() + QLatin1Char('/') + nombre;
        EXPECT_TRUE(escribe(ruta, bytes));
        return ruta;
    }

    QList<Fila> registro()
    {
        QList<Fila> filas;
        ado::Recordset rs;
        QString sql = QStringLiteral("select * from MA_EMAILMOV order by ID");
        gDB->AbrirRecordset(sql, rs);
        for (; rs.State() != 0 && !rs.Eof(); rs.MoveNext()) {
            const auto t = [&](const char *c) { return gFunciones->CampoTexto(rs.value(QLatin1String(c))); };
            filas << Fila{t("Para"), t("adjunto"), t("Status"), t("CuentaEmail")};
        }
        return filas;
    }

    QStringList prompts()
    {
        QStringList p;
        for (const auto &d : m_dialogos->shown())
            p << d.title + QLatin1Char('|') + d.prompt;
        return p;
    }
};

const QString kFallo = QStringLiteral("No se pudo enviar el correo, verifique la configuracion de la cuenta");
// A mail the sink refused: the common text and the refused address with the
// server's reply.
const QString kRechazado = kFallo
    + QStringLiteral("\r\nEl servidor smtp.otro.example:25 rechazó el destinatario rechazado@y.example: 550 5.1.1 "
                     "Destinatario rechazado");

TEST_F(EnviarKorvexoTest, LlegaTalComoSeCompuso)
{
    ServidorSmtp sumidero(seguro());
    ASSERT_TRUE(arranca(sumidero));
    usuario("Otro");
    const QByteArray pdf("%PDF-1.4\n\x00\x01\xff\xfe binario", 21);
    const QString a = archivo(QStringLiteral("factura.pdf"), pdf);
    const QString b = archivo(QStringLiteral("reseña.txt"), "año");
    FrmEnviar &f = carga();
    f.ponCampo(QStringLiteral("Para"), QStringLiteral("b@y.example"));
    f.ponCampo(QStringLiteral("Asunto"), QStringLiteral("Factura ñ 0001"));
    f.ponCampo(QStringLiteral("Mensaje"), QStringLiteral("Hola\nseñor"));
    f.txtAttach->setText(a + QLatin1Char(';') + b);

    EXPECT_TRUE(f.EnviarKorvexo());

    const mail::SmtpMail::Target destino = mail::SmtpMail::lastTarget();
    EXPECT_EQ(destino.host, QStringLiteral("smtp.otro.example"));
    EXPECT_EQ(destino.port, 25);
    EXPECT_EQ(destino.security, Security::StartTls);
    const QList<ServidorSmtp::Mensaje> mensajes = sumidero.mensajes();
    ASSERT_EQ(mensajes.size(), 1);
    const ServidorSmtp::Mensaje &m = mensajes.at(0);
    EXPECT_EQ(m.mailFrom, kCuentaCorreo);
    EXPECT_EQ(m.rcptTos, QStringList{QStringLiteral("b@y.example")});
    EXPECT_EQ(m.from, QStringLiteral("Ana Núñez <ana@x.example>"));
    EXPECT_EQ(m.replyTo, QStringLiteral("Ana Núñez <ana@x.example>"));
    EXPECT_EQ(m.to, QStringLiteral("b@y.example"));
    EXPECT_EQ(m.subject, QStringLiteral("Factura ñ 0001"));
    EXPECT_EQ(QString(m.texto).remove(QLatin1Char('\r')), QStringLiteral("Hola\nseñor"));
    EXPECT_EQ(QString(m.html).remove(QLatin1Char('\r')), QStringLiteral("<HTML><BODY>Hola\nseñor</BODY></HTML>"));
    ASSERT_EQ(m.adjuntos.size(), 2);
    EXPECT_EQ(m.adjuntos.at(0).nombre, QStringLiteral("factura.pdf"));
    EXPECT_EQ(m.adjuntos.at(0).datos, pdf);
    EXPECT_EQ(m.adjuntos.at(1).nombre, QStringLiteral("reseña.txt"));
    EXPECT_EQ(m.adjuntos.at(1).datos, QByteArray("año"));

    const QList<Fila> filas = registro();
    ASSERT_EQ(filas.size(), 1);
    EXPECT_EQ(filas.at(0).Status, QStringLiteral("OK"));
    EXPECT_EQ(filas.at(0).CuentaEmail, kCuentaCorreo);
    // The run's end: the button back, pSalir, the last message stored; no
    // message and no password anywhere.
    EXPECT_TRUE(f.cmdSend->isEnabled());
    EXPECT_TRUE(gEnviar->pSalir);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QString ultimo;
    Cfg(QStringLiteral("UM_ana") + AppPaths::executableName(), ultimo);
    EXPECT_EQ(ultimo, QStringLiteral("Hola\nseñor"));
    EXPECT_EQ(m_dialogos->count(), 0) << prompts().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(m.crudo.contains(kClave.toUtf8()));
}

TEST_F(EnviarKorvexoTest, UnCorreoPorDestinatario)
{
    ServidorSmtp sumidero(seguro());
    ASSERT_TRUE(arranca(sumidero));
    usuario("Otro");
    struct Caso
    {
        const char *nombre;
        QString para;
        QStringList elegidos; // a multiple choice in the lookup, when not empty
        QList<QStringList> llegan;
        QStringList paraDelRegistro;
        QStringList status;
        QString paraAlFinal;
        bool completo;
        // One connection and login per run; libcurl drops a connection on
        // which the server refused a mail and opens a new one for the next.
        int conexiones = 1;
    };
    const QString a = QStringLiteral("a@y.example"), b = QStringLiteral("b@y.example"), c = QStringLiteral("c@y.example");
    const QString ok = QStringLiteral("OK");
    const Caso casos[] = {
        {"dos separados", a + ";" + b, {}, {{a}, {b}}, {a, b}, {ok, ok}, b, true},
        {"partes en blanco", a + "; ;" + b + ";", {}, {{a}, {b}}, {a, b}, {ok, ok}, QString(), true},
        {"una parte con blanco delante", a + "; " + b, {}, {{a}, {b}}, {a, " " + b}, {ok, ok}, " " + b, true},
        {"eleccion multiple", QString(), {a, b, c}, {{a}, {b}, {c}}, {a, b, c}, {ok, ok, ok}, c, true},
        {"un elegido con dos direcciones", QString(), {a + ";" + b, c}, {{a, b}, {c}}, {a + ";" + b, c}, {ok, ok}, c,
         true},
        {"rechazado por el servidor", a + ";rechazado@y.example;" + c, {}, {{a}, {c}},
         {a, "rechazado@y.example", c}, {ok, kRechazado, ok}, c, true, 2},
        {"sin direccion: la corrida termina", a + ";no-es-direccion;" + c, {}, {{a}}, {a}, {ok},
         QStringLiteral("no-es-direccion"), false},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        ASSERT_TRUE(m_db.exec("DELETE FROM MA_EMAILMOV"));
        const int antes = sumidero.mensajes().size();
        const int conexionesAntes = sumidero.conexiones();
        const int loginsAntes = sumidero.logins();
        m_dialogos->clear();
        FrmEnviar &f = carga();
        gEnviar->pSalir = false;
        if (!caso.elegidos.isEmpty()) {
            gConsulta->setContestador([&caso](const Lib_ClsCons3::Pedido &) {
                Lib_ClsCons3::Eleccion eleccion;
                QList<Variant> valores;
                for (const QString &e : caso.elegidos)
                    valores << Variant(e);
                eleccion.Valores = valores;
                return eleccion;
            });
            f.CmdConsultar_Click();
        } else {
            f.ponCampo(QStringLiteral("Para"), caso.para);
        }
        f.ponCampo(QStringLiteral("Mensaje"), QStringLiteral("Hola"));

        EXPECT_EQ(f.EnviarKorvexo(), caso.completo);

        const QList<ServidorSmtp::Mensaje> mensajes = sumidero.mensajes().mid(antes);
        QList<QStringList> llegan;
        for (const auto &m : mensajes)
            llegan << m.rcptTos;
        EXPECT_EQ(llegan, caso.llegan);
        QStringList para, status;
        for (const Fila &fila : registro()) {
            para << fila.Para;
            status << fila.Status;
        }
        EXPECT_EQ(para, caso.paraDelRegistro);
        EXPECT_EQ(status, caso.status);
        EXPECT_EQ(f.campo(QStringLiteral("Para")), caso.paraAlFinal);
        EXPECT_EQ(gEnviar->pSalir, caso.completo);
        EXPECT_EQ(sumidero.conexiones() - conexionesAntes, caso.conexiones);
        EXPECT_EQ(sumidero.logins() - loginsAntes, caso.conexiones);
        // Even a run that ends on a refused recipient gives back the button
        // and the pointer.
        EXPECT_TRUE(f.cmdSend->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        if (!caso.completo)
            EXPECT_EQ(prompts(), QStringList{QStringLiteral("Aviso al operador|") + EnvioKorvexo::kNoSeAgreganDestinatarios});
        else
            EXPECT_EQ(m_dialogos->count(), 0) << prompts().join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(EnviarKorvexoTest, ServidorYPuertoSegunElTipo)
{
    ServidorSmtp starttls(seguro());
    ServidorSmtp implicito(seguro(ServidorSmtp::Tls::Implicito));
    ServidorSmtp::Opciones sinTls;
    sinTls.usuario = kCuentaCorreo;
    sinTls.password = kClave;
    ServidorSmtp plano(sinTls);
    ASSERT_TRUE(starttls.inicia());
    ASSERT_TRUE(implicito.inicia());
    ASSERT_TRUE(plano.inicia());
    struct Caso
    {
        const char *tipo;
        const char *puerto;
        const char *ssl;
        ServidorSmtp *sumidero;
        QString host;
        qint32 puertoPedido;
        Security seguridad;
    };
    const Caso casos[] = {
        {"Hotmail", "25", "", &starttls, QStringLiteral("smtp.hotmail.example"), 587, Security::StartTls},
        {"gmail", "", "", &implicito, QStringLiteral("smtp.gmail.example"), 465, Security::Implicit},
        {"Gmail", "0", "", &implicito, QStringLiteral("smtp.gmail.example"), 465, Security::Implicit},
        {"Gmail", "587", "", &implicito, QStringLiteral("smtp.gmail.example"), 587, Security::Implicit},
        {"Gmail", "12.5", "", &implicito, QStringLiteral("smtp.gmail.example"), 12, Security::Implicit},
        {"Gmail", "13.5", "", &implicito, QStringLiteral("smtp.gmail.example"), 14, Security::Implicit},
        {"Otro", "2525", "", &starttls, QStringLiteral("smtp.otro.example"), 25, Security::StartTls},
        {"OTRO", "2525", " no ", &plano, QStringLiteral("smtp.otro.example"), 25, Security::None},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + c.puerto);
        ASSERT_TRUE(m_db.exec("DELETE FROM TA_CONFIGURACION"));
        for (const auto &[clave, valor] :
             {std::pair{"email_server", c.tipo}, std::pair{"email_usuario", "ana@x.example"},
              std::pair{"email_password", "clave-ana"}, std::pair{"eMail_OtroServer", "smtp.otro.example"},
              std::pair{"email_puerto", c.puerto}, std::pair{"eMail_SSL", c.ssl}})
            ASSERT_TRUE(m_db.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES "
                                                 "('DATOS', '%1', '%2')")
                                      .arg(QLatin1String(clave), QLatin1String(valor))));
        mail::SmtpMail::setConnectTo({QStringLiteral("::127.0.0.1:%1").arg(c.sumidero->puerto())});
        gEnviar.release();
        const int antes = c.sumidero->recibidos();
        FrmEnviar &f = carga();
        f.ponCampo(QStringLiteral("De"), kCuentaCorreo);
        f.ponCampo(QStringLiteral("Para"), QStringLiteral("b@y.example"));
        EXPECT_TRUE(f.EnviarKorvexo());
        const mail::SmtpMail::Target destino = mail::SmtpMail::lastTarget();
        EXPECT_EQ(destino.host, c.host);
        EXPECT_EQ(destino.port, c.puertoPedido);
        EXPECT_EQ(destino.security, c.seguridad);
        EXPECT_EQ(c.sumidero->recibidos(), antes + 1);
    }
    EXPECT_EQ(EnvioKorvexo::PuertoGuardado(QStringLiteral(" 587abc")), 587);
    EXPECT_EQ(EnvioKorvexo::PuertoGuardado(QStringLiteral("abc")), 0);
    EXPECT_EQ(EnvioKorvexo::PuertoGuardado(QStringLiteral("99999999999")), 0);
}

const QString kSinTls = QStringLiteral("Error al enviar correo|El servidor de correo no ofrece la conexión segura "
                                       "(TLS) que pide la cuenta. Verifique el servidor, el puerto y la seguridad de "
                                       "la cuenta.\r\n");

TEST_F(EnviarKorvexoTest, ErroresConSusTitulosYMensajes)
{
    ServidorSmtp sumidero(seguro());
    ServidorSmtp plano;
    ASSERT_TRUE(sumidero.inicia());
    ASSERT_TRUE(plano.inicia());
    struct Caso
    {
        const char *nombre;
        const char *tipo;
        const char *clave;
        quint16 puerto;
        QString aviso;
    };
    const Caso casos[] = {
        {"puerto cerrado", "Otro", "clave-ana", ServidorFtp::puertoCerrado(),
         QStringLiteral("Error al enviar correo| No hay conexión a internet. Proceso cancelado.\r\nNo se pudo "
                        "conectar con el servidor smtp.otro.example:25. El servidor rechazó la conexión o no responde.")},
        {"clave mala", "Otro", "otra", sumidero.puerto(),
         QStringLiteral(" No se envió el correo |La dirección de correo y/o la contraseña\r\nno son correctas.")},
        {"sin tipo: host vacio", "Sin tipo", "clave-ana", sumidero.puerto(),
         QStringLiteral("Aviso al operador|") + EnvioKorvexo::kSinConexion},
        // TLS asked for and not offered: worded as such, not as the
        // account's data.
        {"tls a un servidor plano", "Gmail", "clave-ana", plano.puerto(),
         kSinTls + QStringLiteral("El servidor smtp.gmail.example:465 no usa conexión segura (TLS) en ese puerto: "
                                  "respondió sin cifrar.")},
        {"starttls a un servidor que no lo ofrece", "Otro", "clave-ana", plano.puerto(),
         kSinTls + QStringLiteral("El servidor smtp.otro.example:25 no ofrece conexión segura (STARTTLS).")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        ASSERT_TRUE(m_db.exec("DELETE FROM TA_USUARIOS"));
        usuario(c.tipo, c.clave);
        mail::SmtpMail::setConnectTo({QStringLiteral("::127.0.0.1:%1").arg(c.puerto)});
        m_dialogos->clear();
        FrmEnviar &f = carga();
        gEnviar->pSalir = false;
        f.ponCampo(QStringLiteral("Para"), QStringLiteral("b@y.example"));
        f.cmdSend_Click();
        // The run's own message only: the command's dialog does not appear.
        EXPECT_EQ(prompts(), QStringList{c.aviso});
        EXPECT_EQ(m_dialogos->last().style, ui::vbCritical);
        EXPECT_FALSE(gEnviar->pSalir);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(registro().isEmpty());
        EXPECT_FALSE(prompts().join(QString()).contains(QLatin1String(c.clave)));
    }

    // No mail object: only its message; the last message is stored all the
    // same.
    mail::SmtpMail::setUnavailable(true);
    m_dialogos->clear();
    FrmEnviar &f = carga();
    f.ponCampo(QStringLiteral("Mensaje"), QStringLiteral("guardado"));
    f.cmdSend_Click();
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("Aviso al operador|") + EnvioKorvexo::kSinComponente});
    QString ultimo;
    Cfg(QStringLiteral("UM_ana") + AppPaths::executableName(), ultimo);
    EXPECT_EQ(ultimo, QStringLiteral("guardado"));
}

TEST_F(EnviarKorvexoTest, AdjuntoQueNoSeLeeYFormaMostrada)
{
    ServidorSmtp sumidero(seguro());
    ASSERT_TRUE(arranca(sumidero));
    usuario("Otro");
    FrmEnviar &f = carga();
    f.ponCampo(QStringLiteral("Para"), QStringLiteral("b@y.example;rechazado@y.example;c@y.example"));
    f.txtAttach->setText(m_otro.path() + QStringLiteral("/no-existe.pdf"));
    EXPECT_TRUE(f.EnviarKorvexo());
    // No mail could carry the file: none sent, none logged.
    EXPECT_EQ(sumidero.recibidos(), 0);
    EXPECT_TRUE(registro().isEmpty());
    ASSERT_EQ(m_dialogos->count(), 3);
    EXPECT_EQ(m_dialogos->last().prompt, EnvioKorvexo::kNoSeAdjunta);

    // A form shown before: a refused mail is told; at the end the sender is
    // stored as the default one and the form closes.
    m_dialogos->clear();
    const QString a = archivo(QStringLiteral("a.pdf"), "%PDF");
    gEnviar->MostrarAntes = true;
    FrmEnviar &g = carga();
    g.ponCampo(QStringLiteral("De"), QStringLiteral(" Ana <ana@x.example> "));
    g.ponCampo(QStringLiteral("Para"), QStringLiteral("rechazado@y.example;c@y.example"));
    g.txtAttach->setText(a + QLatin1Char(';'));
    EXPECT_TRUE(g.EnviarKorvexo());
    EXPECT_EQ(prompts(), QStringList{QLatin1Char('|') + QStringLiteral("El envío del Email falló por las posibles "
                                                                       "razones:: \r\n")
                                     + kRechazado});
    ASSERT_EQ(sumidero.recibidos(), 1);
    EXPECT_EQ(sumidero.mensajes().at(0).adjuntos.size(), 1);
    EXPECT_EQ(Cfg(QStringLiteral("email_de")), QStringLiteral("Ana <ana@x.example>"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(FrmEnviar::cargado());
}

TEST_F(EnviarKorvexoTest, UnServidorQueDejaDeLeerNoDetieneElEnvio)
{
    ASSERT_TRUE(Win1252::writeFile(m_programa.path() + QStringLiteral("/KRELMAT.INI"),
                                   QStringLiteral("[Instalacion]\r\nSegundosSinAvance=1\r\n")));
    ServidorSmtp::Opciones opciones = seguro();
    opciones.atascaDatos = true;
    ServidorSmtp sumidero(opciones);
    ASSERT_TRUE(arranca(sumidero));
    usuario("Otro");
    const QString grande = archivo(QStringLiteral("grande.pdf"), QByteArray(20 * 1024 * 1024, 'x'));
    gEnviar->MostrarAntes = true;
    FrmEnviar &f = carga();
    f.ponCampo(QStringLiteral("Para"), QStringLiteral("b@y.example"));
    f.txtAttach->setText(grande);
    f.show();
    // While the mail goes out and while it stands still the windows keep
    // painting (timers run) and the form shows how much of it has gone.
    QStringList vistos;
    QTimer durante;
    QObject::connect(&durante, &QTimer::timeout, [&] { vistos << f.lblProgress->text(); });
    durante.start(100);

    EXPECT_TRUE(f.EnviarKorvexo());
    durante.stop();

    EXPECT_GE(vistos.size(), 5);
    const QRegularExpression porcentaje(QStringLiteral("^[1-9][0-9]?%$"));
    EXPECT_TRUE(std::any_of(vistos.cbegin(), vistos.cend(), [&](const QString &v) { return porcentaje.match(v).hasMatch(); }))
        << vistos.join(QLatin1Char(' ')).toStdString();
    const QString causa = kFallo + QStringLiteral("\r\nEl servidor smtp.otro.example:25 dejó de recibir el correo: 1 s "
                                                  "sin avance, ");
    const QList<Fila> filas = registro();
    ASSERT_EQ(filas.size(), 1);
    EXPECT_TRUE(filas.at(0).Status.startsWith(causa)) << filas.at(0).Status.toStdString();
    ASSERT_EQ(m_dialogos->count(), 1);
    EXPECT_TRUE(m_dialogos->last().prompt.startsWith(QStringLiteral("El envío del Email falló por las posibles "
                                                                    "razones:: \r\n")
                                                     + causa));
    EXPECT_TRUE(gEnviar->pSalir);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A mail whose final dot the server never confirms: the form's events keep
// running through the whole run, the end of the mail object included, and
// the run gives up after the stall time.
TEST_F(EnviarKorvexoTest, UnCorreoSinConfirmarNoCongelaLaForma)
{
    sinAvance(2);
    ServidorSmtp::Opciones opciones = seguro();
    opciones.callaTrasElPunto = true;
    ServidorSmtp sumidero(opciones);
    ASSERT_TRUE(arranca(sumidero));
    FrmEnviar &f = cargaParaUno();
    QElapsedTimer pausa;
    qint64 mayor = 0;
    QTimer reloj50;
    QObject::connect(&reloj50, &QTimer::timeout, [&] { mayor = qMax(mayor, pausa.restart()); });
    QElapsedTimer total;
    total.start();
    pausa.start();
    reloj50.start(50);

    EXPECT_TRUE(f.EnviarKorvexo());
    reloj50.stop();

    EXPECT_LT(qMax(mayor, pausa.elapsed()), 500);
    EXPECT_LT(total.elapsed(), 3500);
    const QList<Fila> filas = registro();
    ASSERT_EQ(filas.size(), 1);
    // Not known: the server had the whole mail.
    EXPECT_EQ(filas.at(0).Status, EnvioKorvexo::kEstadoIncierto
                                      + QStringLiteral("\r\nEl servidor smtp.otro.example:25 no confirmó el correo en "
                                                       "2 s."));
}

// A mail that may have gone: the server took it whole, and the link broke
// before its reply, or the reply came later than the run waits. Each
// recipient's box says that it is not known whether that mail went (so that
// the operator does not simply send it again), and its row says neither
// "OK" nor failed.
TEST_F(EnviarKorvexoTest, UnCorreoQuePudoSalirSeDiceComoTal)
{
    sinAvance(1);
    usuario("Otro");
    const QString b = QStringLiteral("b@y.example"), c = QStringLiteral("c@y.example");
    const QString cortado = QStringLiteral("\r\nEl servidor smtp.otro.example:25 cortó la conexión sin confirmar el "
                                           "correo.");
    const QString tarde = QStringLiteral("\r\nEl servidor smtp.otro.example:25 no confirmó el correo en 1 s.");
    const struct
    {
        const char *nombre;
        bool corta;
        double confirmaTarde;
        QStringList inciertos;
        QStringList status;
    } casos[] = {
        {"el enlace se corta tras el punto", true, 0, {b, c},
         {EnvioKorvexo::kEstadoIncierto + cortado, EnvioKorvexo::kEstadoIncierto + cortado}},
        {"la respuesta llega tarde", false, 3, {b}, {EnvioKorvexo::kEstadoIncierto + tarde, QStringLiteral("OK")}},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        ServidorSmtp::Opciones o = seguro();
        o.cortaTrasElPunto = caso.corta;
        o.confirmaTarde = caso.confirmaTarde;
        ServidorSmtp sumidero(o);
        ASSERT_TRUE(arranca(sumidero));
        ASSERT_TRUE(m_db.exec("DELETE FROM MA_EMAILMOV"));
        m_dialogos->clear();
        gEnviar->MostrarAntes = true;
        FrmEnviar &f = carga();
        f.ponCampo(QStringLiteral("Para"), b + QLatin1Char(';') + c);
        f.show();

        EXPECT_TRUE(f.EnviarKorvexo());

        // The server has both mails.
        EXPECT_EQ(sumidero.recibidos(), 2);
        QStringList avisos;
        for (const QString &para : caso.inciertos)
            avisos << EnvioKorvexo::kTitulo + QLatin1Char('|') + EnvioKorvexo::AvisoIncierto(para)
                          + (caso.corta ? cortado : tarde);
        EXPECT_EQ(prompts(), avisos);
        QStringList status;
        for (const Fila &fila : registro())
            status << fila.Status;
        EXPECT_EQ(status, caso.status);
    }
}

// A mail of the form with several files, one of them moved away since it
// was chosen, does not go without it: the operator is told, as with a single
// file, and no mail and no row follow.
TEST_F(EnviarKorvexoTest, UnAdjuntoQueYaNoEstaNoSeDejaAtras)
{
    ServidorSmtp sumidero(seguro());
    ASSERT_TRUE(arranca(sumidero));
    usuario("Otro");
    const QString a = archivo(QStringLiteral("factura.pdf"), "%PDF factura");
    const QString movido = archivo(QStringLiteral("anexo.pdf"), "%PDF anexo");
    FrmEnviar &f = carga();
    f.ponCampo(QStringLiteral("Para"), QStringLiteral("b@y.example;c@y.example"));
    f.txtAttach->setText(a + QLatin1Char(';') + movido + QLatin1Char(';'));
    ASSERT_TRUE(QFile::rename(movido, m_otro.path() + QStringLiteral("/archivado.pdf")));

    EXPECT_TRUE(f.EnviarKorvexo());

    EXPECT_EQ(sumidero.recibidos(), 0);
    EXPECT_TRUE(registro().isEmpty());
    const QString aviso = QStringLiteral("Aviso al operador|") + EnvioKorvexo::kNoSeAdjunta + QStringLiteral("\r\n") + movido;
    EXPECT_EQ(prompts(), (QStringList{aviso, aviso}));
    EXPECT_TRUE(f.cmdSend->isEnabled());
}

// Another workstation: a process of its own that takes the database's
// write lock and lets it go when told.
class OtroPuesto
{
public:
    explicit OtroPuesto(const QString &base)
    {
        static const char *kGuion = "import sqlite3, sys\n"
                                    "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                    "sys.stdin.readline(); c.execute('BEGIN IMMEDIATE'); print('tomado', flush=True)\n"
                                    "sys.stdin.readline(); c.execute('COMMIT'); print('suelto', flush=True)\n"
                                    "sys.stdin.read()\n";
        m_proceso.start(QStringLiteral(RC_PYTHON3), {QStringLiteral("-c"), QLatin1String(kGuion), base});
        m_iniciado = m_proceso.waitForStarted(10000);
    }
    ~OtroPuesto()
    {
        m_proceso.closeWriteChannel();
        if (!m_proceso.waitForFinished(5000))
            m_proceso.kill();
        m_proceso.waitForFinished(5000);
    }

    bool toma() { return pide("tomado"); }
    bool suelta() { return pide("suelto"); }

private:
    bool pide(const char *respuesta)
    {
        if (!m_iniciado)
            return false;
        m_proceso.write("\n");
        QElapsedTimer reloj;
        reloj.start();
        while (!m_salida.contains(respuesta) && reloj.elapsed() < 10000) {
            m_proceso.waitForReadyRead(100);
            m_salida += m_proceso.readAllStandardOutput();
        }
        return m_salida.contains(respuesta);
    }

    QProcess m_proceso;
    QByteArray m_salida;
    bool m_iniciado = false;
};

// Another workstation takes the database's write lock while the mail goes
// out and holds it longer than a statement waits. The windows keep painting
// while the row waits for the lock; the box that asks names the mail and its
// recipient. Retry writes the row once the lock is free; any other answer
// leaves the mail without its row, and the operator reads so.
TEST_F(EnviarKorvexoTest, UnCorreoQueSalioConservaSuFila)
{
    usuario("Otro");
    const struct
    {
        const char *nombre;
        int respuesta;
        int filas;
    } casos[] = {
        {"reintentar", ui::vbRetry, 1},
        {"anular", ui::vbAbort, 0},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        ServidorSmtp::Opciones o = seguro();
        o.confirmaTarde = 1;
        ServidorSmtp sumidero(o);
        ASSERT_TRUE(arranca(sumidero));
        ASSERT_TRUE(m_db.exec("DELETE FROM MA_EMAILMOV"));
        m_dialogos->clear();
        m_dialogos->answer(caso.respuesta);
        gDB->gCnn.setCommandTimeout(1);
        FrmEnviar &f = carga();
        f.ponCampo(QStringLiteral("Para"), QStringLiteral("b@y.example"));
        f.show();
        OtroPuesto otro(m_db.path());
        bool tomado = false, suelto = false;
        QTimer::singleShot(200, &f, [&] { tomado = otro.toma(); });
        if (caso.respuesta == ui::vbRetry)
            QTimer::singleShot(2800, &f, [&] { suelto = otro.suelta(); });
        QElapsedTimer pausa;
        qint64 mayor = 0;
        QTimer reloj50;
        QObject::connect(&reloj50, &QTimer::timeout, [&] { mayor = qMax(mayor, pausa.restart()); });
        pausa.start();
        reloj50.start(50);

        EXPECT_TRUE(f.EnviarKorvexo());
        reloj50.stop();

        EXPECT_TRUE(tomado);
        EXPECT_EQ(sumidero.recibidos(), 1);
        EXPECT_EQ(registro().size(), caso.filas);
        EXPECT_LT(mayor, 500);
        const QStringList p = prompts();
        ASSERT_FALSE(p.isEmpty());
        EXPECT_TRUE(p.first().contains(QStringLiteral("El correo a b@y.example se envió y su fila del registro de "
                                                      "envíos no se pudo escribir")))
            << p.first().toStdString();
        if (caso.filas == 0)
            EXPECT_EQ(p.last(), EnvioKorvexo::kTitulo + QStringLiteral("|El correo a b@y.example se envió, pero no "
                                                                      "quedó anotado en el registro de envíos."));
        else
            EXPECT_TRUE(suelto);
    }
}

// The form, which goes when it closes, is closed by the program while its
// mail waits for the server's confirmation (from an event the wait lets
// run): the run goes on to its end, and the form goes after it.
TEST_F(EnviarKorvexoTest, UnCierreDuranteLaCorridaEsperaASuFin)
{
    ServidorSmtp::Opciones opciones = seguro();
    opciones.confirmaTarde = 1.5;
    ServidorSmtp sumidero(opciones);
    ASSERT_TRUE(arranca(sumidero));
    FrmEnviar &f = cargaParaUno();
    QPointer<FrmEnviar> forma(&f);
    bool enLaCorrida = false;
    bool borradaEnLaCorrida = false;
    QObject::connect(&f, &QObject::destroyed, [&] { borradaEnLaCorrida = enLaCorrida; });
    QTimer::singleShot(300, &f, [&f] { f.close(); });

    enLaCorrida = true;
    EXPECT_TRUE(f.EnviarKorvexo());
    enLaCorrida = false;

    EXPECT_FALSE(borradaEnLaCorrida);
    EXPECT_EQ(sumidero.recibidos(), 1);
    const QList<Fila> filas = registro();
    ASSERT_EQ(filas.size(), 1);
    EXPECT_EQ(filas.at(0).Status, QStringLiteral("OK"));
    EXPECT_FALSE(FrmEnviar::cargado());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(forma.isNull());
}

// While the run waits on a server that never greets, the process sleeps:
// it wakes for the stall limit, not every few milliseconds.
TEST_F(EnviarKorvexoTest, EsperarAUnServidorMudoNoDespiertaElPrograma)
{
    sinAvance(2);
    ServidorSmtp::Opciones opciones = seguro();
    opciones.sinSaludo = true;
    ServidorSmtp sumidero(opciones);
    ASSERT_TRUE(arranca(sumidero));
    FrmEnviar &f = cargaParaUno();
    QCoreApplication::processEvents();

    QElapsedTimer reloj;
    reloj.start();
    const qint64 antes = suenosDelProceso();
    EXPECT_FALSE(f.EnviarKorvexo());
    const qint64 despertares = suenosDelProceso() - antes;
    EXPECT_GE(reloj.elapsed(), 2000);
    EXPECT_LT(reloj.elapsed(), 3500);
    ASSERT_EQ(m_dialogos->count(), 1);
    EXPECT_TRUE(m_dialogos->last().prompt.contains(QStringLiteral("no saludó en 2 s")))
        << m_dialogos->last().prompt.toStdString();
    EXPECT_LT(despertares, 40);
}

// A refusal full of control characters is reported, cleaned: in the log
// row's Status and in the dialog of a form shown.
TEST_F(EnviarKorvexoTest, UnRechazoConCaracteresDeControlLlegaLimpio)
{
    ServidorSmtp::Opciones opciones = seguro();
    opciones.rechazo = QByteArray("550 5.1.1 \rFAKE: OK \x1b[31mrojo\x1b[0m \x00\x07\x7f fin", 41);
    ServidorSmtp sumidero(opciones);
    ASSERT_TRUE(arranca(sumidero));
    usuario("Otro");
    gEnviar->MostrarAntes = true;
    FrmEnviar &f = carga();
    f.ponCampo(QStringLiteral("Para"), QStringLiteral("rechazado@y.example;b@y.example"));
    EXPECT_TRUE(f.EnviarKorvexo());

    const QString causa = kFallo
        + QStringLiteral("\r\nEl servidor smtp.otro.example:25 rechazó el destinatario rechazado@y.example: "
                         "550 5.1.1  FAKE: OK  [31mrojo [0m     fin");
    const QList<Fila> filas = registro();
    ASSERT_EQ(filas.size(), 2);
    EXPECT_EQ(filas.at(0).Status, causa);
    EXPECT_EQ(filas.at(1).Status, QStringLiteral("OK"));
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("|El envío del Email falló por las posibles razones:: \r\n") + causa});
    EXPECT_EQ(sumidero.recibidos(), 1);
}

// A connection lost says where and at which step, and a run that ends at a
// failed reconnect names the recipients left without their mail.
TEST_F(EnviarKorvexoTest, UnaConexionPerdidaDiceDondeYQuienesQuedaronSinCorreo)
{
    ASSERT_TRUE(Win1252::writeFile(m_programa.path() + QStringLiteral("/KRELMAT.INI"),
                                   QStringLiteral("[Instalacion]\r\nSegundosSinAvance=2\r\n")));
    usuario("Otro");
    const QString sinConexion = QStringLiteral("Error al enviar correo| No hay conexión a internet. Proceso cancelado.\r\n");
    {
        // A server that takes the connection and never greets.
        ServidorSmtp::Opciones opciones = seguro();
        opciones.sinSaludo = true;
        ServidorSmtp mudo(opciones);
        ASSERT_TRUE(arranca(mudo));
        FrmEnviar &f = carga();
        f.ponCampo(QStringLiteral("Para"), QStringLiteral("b@y.example"));
        f.cmdSend_Click();
        EXPECT_EQ(prompts(), QStringList{sinConexion + QStringLiteral("El servidor smtp.otro.example:25 no saludó en 2 s.")});
        EXPECT_TRUE(registro().isEmpty());
    }

    // The first mail stalls and the server takes no new connection.
    m_dialogos->clear();
    ServidorSmtp::Opciones opciones = seguro();
    opciones.confirmaTarde = 3.5;
    opciones.unaConexion = true;
    ServidorSmtp sumidero(opciones);
    ASSERT_TRUE(arranca(sumidero));
    FrmEnviar &f = carga();
    gEnviar->pSalir = false;
    f.ponCampo(QStringLiteral("Para"), QStringLiteral("a@y.example; b@y.example;;c@y.example"));
    f.cmdSend_Click();
    EXPECT_EQ(prompts(), QStringList{sinConexion
                                     + QStringLiteral("No se pudo conectar con el servidor smtp.otro.example:25. "
                                                      "El servidor rechazó la conexión o no responde.\r\nNo se "
                                                      "envió el correo a: "
                                                      "b@y.example; c@y.example")});
    const QList<Fila> filas = registro();
    ASSERT_EQ(filas.size(), 1);
    EXPECT_EQ(filas.at(0).Para, QStringLiteral("a@y.example"));
    // The first mail stalled after its final dot: the server may have it.
    EXPECT_EQ(filas.at(0).Status, EnvioKorvexo::kEstadoIncierto
                                      + QStringLiteral("\r\nEl servidor smtp.otro.example:25 no confirmó el correo en "
                                                       "2 s."));
    EXPECT_FALSE(gEnviar->pSalir);
}

// However a send run ends, the form is left ready for another try: Send is
// enabled and [F2] starts a new run. The server goes down after the first of
// two mails (and perhaps comes back refusing the login, or without TLS): the
// mail object raises the next connection's failure; or a mail is refused; or
// every mail goes.
TEST_F(EnviarKorvexoTest, TodoFinDeCorridaDejaLaFormaListaParaOtroIntento)
{
    usuario("Otro");
    enum class Despues { Cae, VuelveConOtraClave, VuelveSinTls, Sigue };
    struct Caso
    {
        const char *nombre;
        QString para;
        Despues despues;
        // How the message of the run's end begins; "" for no message.
        QString aviso;
        int filas;
    };
    const QString sinEnviar = QStringLiteral("\r\nNo se envió el correo a: b@y.example");
    const Caso casos[] = {
        {"el servidor cae entre dos correos", QStringLiteral("a@y.example;b@y.example"), Despues::Cae,
         QStringLiteral("Error al enviar correo| No hay conexión a internet. Proceso cancelado.\r\nNo se pudo "
                        "conectar con el servidor smtp.otro.example:25. El servidor rechazó la conexión o no responde.")
             + sinEnviar,
         1},
        {"vuelve y rechaza el login", QStringLiteral("a@y.example;b@y.example"), Despues::VuelveConOtraClave,
         QStringLiteral(" No se envió el correo |La dirección de correo y/o la contraseña\r\nno son correctas.")
             + sinEnviar,
         1},
        {"vuelve sin TLS", QStringLiteral("a@y.example;b@y.example"), Despues::VuelveSinTls,
         kSinTls + QStringLiteral("El servidor smtp.otro.example:25 no ofrece conexión segura (STARTTLS).") + sinEnviar,
         1},
        {"un correo rechazado", QStringLiteral("a@y.example;rechazado@y.example"), Despues::Sigue, QString(), 2},
        {"todo enviado", QStringLiteral("a@y.example;b@y.example"), Despues::Sigue, QString(), 2},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        ASSERT_TRUE(m_db.exec("DELETE FROM MA_EMAILMOV"));
        std::optional<ServidorSmtp> sumidero(std::in_place, seguro());
        ASSERT_TRUE(arranca(*sumidero));
        const quint16 puerto = sumidero->puerto();
        bool cambiado = false;
        // The first mail's log row: the server goes, and may come back on
        // its port changed.
        Relojes::Fuente anterior = Relojes::setServidor([&] {
            if (!cambiado && c.despues != Despues::Sigue) {
                cambiado = true;
                sumidero.reset();
                if (c.despues != Despues::Cae) {
                    // Back with another password, or plain.
                    ServidorSmtp::Opciones otro;
                    if (c.despues == Despues::VuelveConOtraClave) {
                        otro = seguro();
                        otro.password = QStringLiteral("otra");
                    }
                    otro.puerto = puerto;
                    sumidero.emplace(otro);
                    EXPECT_TRUE(sumidero->inicia());
                }
            }
            return QDateTime(QDate(2025, 3, 14), QTime(9, 5, 7));
        });
        m_dialogos->clear();
        FrmEnviar &f = carga();
        f.show();
        f.ponCampo(QStringLiteral("Para"), c.para);
        QTest::keyClick(&f, Qt::Key_F2);

        EXPECT_EQ(prompts().join(QLatin1Char('\n')), c.aviso);
        EXPECT_EQ(registro().size(), c.filas);
        ASSERT_TRUE(FrmEnviar::cargado());
        EXPECT_TRUE(f.cmdSend->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);

        // [F2] again: a new run, whose first step stores the message typed.
        f.ponCampo(QStringLiteral("Mensaje"), QStringLiteral("otro intento"));
        QTest::keyClick(&f, Qt::Key_F2);
        QString ultimo;
        Cfg(QStringLiteral("UM_ana") + AppPaths::executableName(), ultimo);
        EXPECT_EQ(ultimo, QStringLiteral("otro intento"));
        Relojes::setServidor(std::move(anterior));
    }
}

// --- the link upload (kind "Otro", message box hidden) --------------------------

class SubidaDelLink : public EnviarKorvexoTest
{
protected:
    void SetUp() override
    {
        EnviarKorvexoTest::SetUp();
        gDBEstadisticas.release();
        ASSERT_NO_FATAL_FAILURE(conectaPrueba(*gDBEstadisticas, m_db.path()));
        ASSERT_TRUE(m_db.exec("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('DATOS', 'FTP_CODIGOCTA', '1234')"));
        m_servidorAnterior = Relojes::setServidor([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2)); });
        QString error;
        ASSERT_TRUE(m_ftp.inicia(&error)) << error.toStdString();
        ftp::Session::setConnectTo({QStringLiteral("docs.example:21:127.0.0.1:%1").arg(m_ftp.puerto())});
        ASSERT_TRUE(Win1252::writeFile(
            m_programa.path() + QStringLiteral("/KRELMAT.INI"),
            QStringLiteral("[Instalacion]\r\nDocumentosHostPublico=docs.example\r\nDocumentosUsuarioFTP=%1\r\n"
                           "DocumentosPasswordFTP=%2\r\n")
                .arg(ServidorFtp::kUsuario, gFunciones->Codifica(ServidorFtp::kPassword))));
        ASSERT_TRUE(arranca(m_smtp));
        usuario("Otro");
    }

    void TearDown() override
    {
        ftp::Session::setConnectTo({});
        Relojes::setServidor(std::move(m_servidorAnterior));
        if (FrmEnviar::cargado())
            delete &FrmEnviar::instancia();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gDBEstadisticas.release();
        EnviarKorvexoTest::TearDown();
    }

    FrmEnviar &cargaSinMensaje()
    {
        FrmEnviar &f = carga();
        f.txtfields.at(3)->hide();
        return f;
    }

    // The form with its message box hidden, for `para`, with two files
    // attached: the link's upload sends both.
    FrmEnviar &cargaConDosArchivos(const QString &para)
    {
        const QString a = archivo(QStringLiteral("factura.pdf"), "%PDF factura");
        const QString b = archivo(QStringLiteral("anexo.pdf"), "%PDF anexo");
        FrmEnviar &f = cargaSinMensaje();
        f.ponCampo(QStringLiteral("Para"), para);
        f.txtAttach->setText(a + QLatin1Char(';') + b);
        return f;
    }

    ServidorFtp m_ftp;
    ServidorSmtp m_smtp{seguro()};
    Relojes::Fuente m_servidorAnterior;
};

TEST_F(SubidaDelLink, CadaCorreoSubeSusArchivos)
{
    const QString a = archivo(QStringLiteral("factura.pdf"), "%PDF factura");
    const QString b = archivo(QStringLiteral("anexo.v2.pdf"), "%PDF anexo");
    FrmEnviar &f = cargaSinMensaje();
    f.ponCampo(QStringLiteral("Para"), QStringLiteral("b@y.example;c@y.example"));
    f.txtAttach->setText(a + QLatin1Char(';') + b);
    EXPECT_TRUE(f.EnviarKorvexo());

    // The second file keeps its name: the first upload puts it there, the
    // second finds it and replaces nothing.
    EXPECT_EQ(m_ftp.lee(QStringLiteral("DOC_ONLINE/1234/202503/anexo.pdf")), QByteArray("%PDF anexo"));
    const QList<ServidorSmtp::Mensaje> mensajes = m_smtp.mensajes();
    ASSERT_EQ(mensajes.size(), 2);
    // Each mail carries the link of its own upload of the first file.
    const QRegularExpression forma(QStringLiteral("^") + QRegularExpression::escape(EnvioKorvexo::kTextoLink)
                                   + QStringLiteral("http://docs\\.example/Clientes/1234/202503/"
                                                    "(20250314_20240305090702_[0-9a-f]{12}\\.pdf)$"));
    QStringList nombres;
    for (const auto &m : mensajes) {
        const QString texto = QString(m.texto).remove(QLatin1Char('\r'));
        EXPECT_EQ(QString(m.html).remove(QLatin1Char('\r')), texto);
        const QRegularExpressionMatch link = forma.match(texto);
        ASSERT_TRUE(link.hasMatch()) << texto.toStdString();
        nombres << link.captured(1);
        EXPECT_EQ(m_ftp.lee(QStringLiteral("DOC_ONLINE/1234/202503/") + link.captured(1)), QByteArray("%PDF factura"));
        EXPECT_EQ(m.adjuntos.size(), 2);
    }
    EXPECT_NE(nombres.at(0), nombres.at(1));
}

TEST_F(SubidaDelLink, ConUnSoloArchivoNingunLinkDeOtroEnvio)
{
    const QString a = archivo(QStringLiteral("factura.pdf"), "%PDF factura");
    FrmEnviar &f = cargaSinMensaje();
    // An earlier upload of this form left its link.
    gEnviar->uploadAdjuntoWeb(a, QStringLiteral("OTRO_CLIENTE"), QStringLiteral("pdf"), true);
    ASSERT_FALSE(gEnviar->linkArchivoWeb().isEmpty());
    f.ponCampo(QStringLiteral("Para"), QStringLiteral("b@y.example"));
    f.txtAttach->setText(a);
    EXPECT_TRUE(f.EnviarKorvexo());
    const QList<ServidorSmtp::Mensaje> mensajes = m_smtp.mensajes();
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_EQ(QString(mensajes.at(0).texto).remove(QLatin1Char('\r')), EnvioKorvexo::kTextoLink);
    EXPECT_EQ(mensajes.at(0).adjuntos.size(), 1);
}

TEST_F(SubidaDelLink, SegundoArchivoSinPuntoTerminaLaCorrida)
{
    const QString a = archivo(QStringLiteral("factura.pdf"), "%PDF factura");
    const QString b = archivo(QStringLiteral("LEEME"), "texto");
    FrmEnviar &f = cargaSinMensaje();
    f.ponCampo(QStringLiteral("Para"), QStringLiteral("b@y.example;c@y.example"));
    f.txtAttach->setText(a + QLatin1Char(';') + b);
    EXPECT_FALSE(f.EnviarKorvexo());
    const QString aviso = QStringLiteral(" No se envió el correo. |Llamada a procedimiento o argumento no válidos");
    EXPECT_EQ(prompts(), QStringList{aviso});
    EXPECT_EQ(m_smtp.recibidos(), 0);
    EXPECT_FALSE(gEnviar->pSalir);

    // The form is left ready for another try: [F2] runs again.
    EXPECT_TRUE(f.cmdSend->isEnabled());
    f.show();
    QTest::keyClick(&f, Qt::Key_F2);
    EXPECT_EQ(prompts(), (QStringList{aviso, aviso}));
}

TEST_F(SubidaDelLink, UnErrorQueSaleDeLaCorridaSeReintenta)
{
    int lecturas = 0;
    Relojes::setServidor([&lecturas] {
        if (lecturas++ == 0)
            throw std::runtime_error("se perdio la conexion");
        return QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2));
    });
    FrmEnviar &f = cargaConDosArchivos(QStringLiteral("b@y.example"));
    m_dialogos->answer(ui::vbOK);
    m_dialogos->answer(ui::vbRetry);
    f.cmdSend_Click();

    const QStringList p = prompts();
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(p.at(0), QStringLiteral(" No se envió el correo. |se perdio la conexion"));
    EXPECT_TRUE(p.at(1).contains(QStringLiteral("Ha ocurrido el Siguiente Error (5) se perdio la conexion")))
        << p.at(1).toStdString();
    // The second run sent the mail, with a new connection.
    EXPECT_EQ(m_smtp.recibidos(), 1);
    EXPECT_EQ(m_smtp.conexiones(), 2);
    EXPECT_TRUE(gEnviar->pSalir);
}

// --- one run -------------------------------------------------------------------------

// While the link is uploaded, each time the upload's notice slides in, `tecla`
// runs from the windows' events: the operator acting on a window while the
// run waits.
class TeclasDuranteLaSubida
{
public:
    explicit TeclasDuranteLaSubida(QObject *contexto, std::function<void()> tecla)
    {
        m_anterior = SWFTPc::setSeguimiento([this, contexto, tecla](const QString &, const QString &, const QString &) {
            ++veces;
            QTimer::singleShot(0, contexto, tecla);
        });
    }
    ~TeclasDuranteLaSubida() { SWFTPc::setSeguimiento(std::move(m_anterior)); }
    TeclasDuranteLaSubida(const TeclasDuranteLaSubida &) = delete;
    TeclasDuranteLaSubida &operator=(const TeclasDuranteLaSubida &) = delete;

    int veces = 0;

private:
    SWFTPc::Seguimiento m_anterior;
};

// [F2] pressed again on the form while its run waits is dropped, as on the
// disabled button it stands for: the customer gets the mail once and the
// log has one row.
TEST_F(SubidaDelLink, UnSegundoF2DuranteLaCorridaNoEnviaOtraVez)
{
    FrmEnviar &f = cargaConDosArchivos(QStringLiteral("b@y.example"));
    f.show();
    {
        TeclasDuranteLaSubida f2(&f, [&f] { QTest::keyClick(&f, Qt::Key_F2); });
        f.cmdSend_Click();
        EXPECT_GE(f2.veces, 1);
    }
    QCoreApplication::processEvents();

    EXPECT_EQ(m_smtp.recibidos(), 1);
    const QList<Fila> filas = registro();
    ASSERT_EQ(filas.size(), 1);
    EXPECT_EQ(filas.at(0).Status, QStringLiteral("OK"));
    EXPECT_EQ(prompts(), QStringList());
}

// [Esc] on the main window, or its close, while a send run uploads its link
// waits for the run: the mail goes and is logged on the open connection,
// and the window closes, ending the program's run, once the send is over.
TEST_F(SubidaDelLink, LaVentanaPrincipalEsperaAlFinDeLaCorrida)
{
    FrmReparteCentros principal;
    principal.show();
    // What the window said while it loaded on this bare database.
    m_dialogos->clear();
    FrmEnviar &f = cargaConDosArchivos(QStringLiteral("b@y.example"));
    f.show();
    {
        TeclasDuranteLaSubida fin(&principal, [&principal] {
            QTest::keyClick(&principal, Qt::Key_Escape);
            principal.close();
        });
        f.cmdSend_Click();
        EXPECT_GE(fin.veces, 1);
    }

    EXPECT_TRUE(principal.isVisible());
    ASSERT_TRUE(gDB->gOpenFlag);
    EXPECT_EQ(m_smtp.recibidos(), 1);
    const QList<Fila> filas = registro();
    ASSERT_EQ(filas.size(), 1);
    EXPECT_EQ(filas.at(0).Status, QStringLiteral("OK"));
    EXPECT_EQ(prompts(), QStringList());

    // The close asked for is done once the run is over.
    for (int i = 0; i < 100 && principal.isVisible(); ++i)
        QTest::qWait(10);
    EXPECT_FALSE(principal.isVisible());
    EXPECT_FALSE(gDB.exists());
}

// --- the page mailing --------------------------------------------------------------

TEST_F(EnviarKorvexoTest, EnviarMailEspecialDeUnaPagina)
{
    usuario("Otro");
    ASSERT_TRUE(m_db.exec("INSERT INTO MA_CUENTASADIC (CODIGO, MAIL) VALUES ('C1', 'cliente@y.example')"));
    const QString pagina = archivo(QStringLiteral("pagina.htm"), "a\r\nb\r\nc\r\n");

    struct Caso
    {
        const char *nombre;
        QString cuenta;
        QString arch;
        QString para;
        bool mostrada;
    };
    for (const Caso &c : {Caso{"sin cuenta", QString(), pagina, QString(), true},
                          Caso{"con cuenta", QStringLiteral("C1"), pagina, QStringLiteral("cliente@y.example"), true},
                          Caso{"sin archivo", QStringLiteral("C1"), QString(), QString(), false}}) {
        SCOPED_TRACE(c.nombre);
        if (FrmEnviar::cargado())
            delete &FrmEnviar::instancia();
        gEnviar.release();
        QString cuenta = c.cuenta, arch = c.arch;
        FrmEnviar::EnviarMail_Especial(cuenta, arch);
        ASSERT_TRUE(FrmEnviar::cargado());
        FrmEnviar &f = FrmEnviar::instancia();
        EXPECT_TRUE(gEnviar->MostrarAntes);
        EXPECT_EQ(gEnviar->ArchivoWeb, c.arch);
        EXPECT_EQ(f.campo(QStringLiteral("De")), QStringLiteral("ana@x.example"));
        EXPECT_EQ(f.isVisible(), c.mostrada);
        if (!c.mostrada)
            continue;
        EXPECT_EQ(f.campo(QStringLiteral("Mensaje")), QStringLiteral("abc"));
        EXPECT_EQ(f.campo(QStringLiteral("Para")), c.para);
        EXPECT_EQ(f.txtAttach->text(), pagina + QLatin1Char(';'));
        EXPECT_TRUE(f.vistaPreviaVisible());
        const QString hoja = gFunciones->AgregaBarra(gInfoSistema->CarpetaTemporal())
                             + QStringLiteral("correo/Style_RezuZEZA.css");
        EXPECT_TRUE(QFile::exists(hoja)) << hoja.toStdString();
    }
}

} // namespace
