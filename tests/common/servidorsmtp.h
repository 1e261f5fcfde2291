#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The SMTP sink of the tests and benches (servidorsmtp.py, aiosmtpd) on a
// free port of 127.0.0.1. It stores each message with its envelope and
// decodes it with Python's mail parser. Started by inicia(), stopped when
// the object goes.
class ServidorSmtp
{
public:
    enum class Tls { Ninguno, Implicito, StartTls };
    struct Opciones
    {
        Tls tls = Tls::Ninguno;
        // With a user, a login is required and only this one accepted.
        QString usuario;
        QString password;
        // RCPT TO of these addresses is refused.
        QStringList rechaza;
        // Count only, store nothing (bench).
        bool sinGuardar = false;
        // 354 to DATA, then nothing more is read: the mail stalls.
        bool atascaDatos = false;
        // 354 to DATA, then this many bytes of the mail are read and no more
        // (0: none of this).
        int dejaDeLeerTras = 0;
        // The whole mail is taken, then nothing is ever answered (QUIT
        // neither): its final dot is never confirmed.
        bool callaTrasElPunto = false;
        // The first mail is confirmed only this many seconds after its
        // final dot (0: at once).
        double confirmaTarde = 0;
        // Each mail is taken whole and kept, then the connection is closed
        // before its final dot is answered.
        bool cortaTrasElPunto = false;
        // QUIT is never answered.
        bool callaAlQuit = false;
        // The reply to a refused RCPT in place of the usual one, byte for
        // byte (control characters too).
        QByteArray rechazo;
        // Connections are taken and never greeted.
        bool sinSaludo = false;
        // Each connection is greeted only this many seconds after it was
        // taken (0: at once).
        double saludaTarde = 0;
        // The port to listen on (a sink that comes back where another one
        // was); 0: a free one.
        quint16 puerto = 0;
        // After the first connection no other is taken.
        bool unaConexion = false;
    };

    // One message as it arrived, decoded.
    struct Mensaje
    {
        QString mailFrom;
        QStringList rcptTos;
        QString from, replyTo, to, subject, date, messageId, contentType;
        QStringList partes;
        QString texto, html;
        struct Adjunto
        {
            QString nombre;
            QString tipo;
            QByteArray datos;
        };
        QList<Adjunto> adjuntos;
        QByteArray crudo;
    };

    ServidorSmtp();
    explicit ServidorSmtp(Opciones opciones);
    ~ServidorSmtp();
    ServidorSmtp(const ServidorSmtp &) = delete;
    ServidorSmtp &operator=(const ServidorSmtp &) = delete;

    bool inicia(QString *error = nullptr);
    quint16 puerto() const { return m_puerto; }

    // The messages stored so far, in arrival order.
    QList<Mensaje> mensajes() const;
    int conexiones() const { return cuenta("conexiones"); }
    int logins() const { return cuenta("logins"); }
    int recibidos() const { return cuenta("mensajes"); }

    // The CA that signed the sinks' certificate (made once per process with
    // openssl, valid for smtp.gmail.example, smtp.hotmail.example,
    // smtp.otro.example, localhost and 127.0.0.1); "" when it could not be
    // made (the reason in `error`).
    static QString archivoCA(QString *error = nullptr);

private:
    int cuenta(const char *nombre) const;

    Opciones m_opciones;
    QTemporaryDir m_carpeta;
    QProcess m_proceso;
    quint16 m_puerto = 0;
};
