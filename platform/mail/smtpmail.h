#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <stdexcept>

// The mail object of the send form: one SMTP connection over libcurl, on
// which any number of mails are composed and sent one after the other.
//
//   auto correo = mail::SmtpMail::create();      // nullptr: no SMTP here
//   correo->setSecurity(mail::SmtpMail::Security::StartTls);
//   correo->Conectar(host, user, password, 587); // connects and logs in once
//   correo->Crear();                             // then, for each mail:
//   correo->setRemitente(...); correo->AgregarDestinatario(...); ...
//   correo->Enviar();                            // on the same connection
//
// A mail is multipart/mixed: a multipart/alternative with the text and the
// HTML body (UTF-8, quoted-printable), then one base64 part per attachment
// named by its file name. Headers: From, Reply-To, To, Subject, Date,
// Message-ID; the envelope takes the address parts of the texts.
//
// Operations answer false for what the caller can go on from; failures that
// end the caller's run are raised as mail::Error with one of the numbers
// below. A connection or a mail that goes without progress (nothing sent or
// received, no reply) for the stall time ends.
//
// libcurl's waits run on a thread of this object's own: the calling thread
// sleeps until there is something to do (the mail's bytes moved, the stall
// limit, its own events when it lets them run), so its windows never wait
// on the server, not even for a final reply or a QUIT. A
// connection whose request failed or stalled is cut without a QUIT and
// never used again: the next mail opens a fresh one, logs in again and goes
// out whole.
//
// Credentials reach libcurl through its user and password options only; no
// text of this object ever holds the password. Texts of the server are kept
// without their control characters.
namespace mail {

// No connection: the host cannot be resolved or reached, or it timed out.
constexpr qint32 kNoConnection = qint32(0x80040213);
// The server refused the login.
constexpr qint32 kLoginRefused = qint32(0x80040211);
// Enviar without a sender address or without a recipient.
constexpr qint32 kMissingData = qint32(0x8004020D);
// The secured connection failed (handshake, certificate), or the port lies
// outside 1 to 65535.
constexpr qint32 kSecurity = 3749;
// The connection asks for TLS and the server offers none: no STARTTLS
// among its extensions, or plain text where TLS should begin.
constexpr qint32 kTlsNotOffered = 3750;

class Error : public std::runtime_error
{
public:
    Error(qint32 number, const QString &description);
    qint32 number() const { return m_number; }
    QString description() const { return QString::fromUtf8(what()); }

private:
    qint32 m_number;
};

class SmtpMail
{
public:
    // Implicit TLS (smtps), STARTTLS required, or a plain connection.
    enum class Security { Implicit, StartTls, None };

    // A new object; nullptr when libcurl cannot start or speaks no SMTP.
    static std::unique_ptr<SmtpMail> create();
    ~SmtpMail();
    SmtpMail(const SmtpMail &) = delete;
    SmtpMail &operator=(const SmtpMail &) = delete;

    // How the next Conectar secures the connection (default StartTls).
    // Peers are verified against the system's certificates.
    void setSecurity(Security security);
    // Seconds a connection or a mail may go without progress before it ends
    // (default 60; from the next Conectar or Enviar).
    void setStallTimeout(int seconds);
    // Called on the calling thread while Conectar and Enviar wait on the
    // server, each time it wakes (the mail's bytes moved, at most every
    // 50 ms; the stall limit; its events were handled), with the bytes of
    // the mail sent so far and its size (0 before the mail goes; worked out
    // from its parts where the encoding leaves it open, so the bytes sent
    // may pass it a little). The caller may show progress. It must not call
    // this object.
    using Progress = std::function<void(qint64 sent, qint64 total)>;
    void setProgressHandler(Progress handler);
    // While a request waits on the server, the calling thread handles its
    // own events as they come (timers, posted events, paints; the
    // operator's input waits), so that the caller's windows keep running.
    void setEventsWhileWaiting(bool on);

    // Connects to host:port, logs in (no login for an empty user) and
    // checks the session with one NOOP. False for an empty host or a
    // failure that is none of those raised: kNoConnection, kLoginRefused,
    // kTlsNotOffered, kSecurity (also for a port outside 1 to 65535).
    bool Conectar(const QString &host, const QString &user, const QString &password, qint32 port);
    // Starts a new, empty mail.
    bool Crear();
    // Sender and reply-to as typed ("Name <a@b>" or "a@b").
    void setRemitente(const QString &text);
    void setResponderA(const QString &text);
    // Adds a recipient; false when the text holds no address.
    bool AgregarDestinatario(const QString &text);
    void setMotivo(const QString &text);
    void setMensajeTexto(const QString &text);
    void setMensajeHTML(const QString &text);
    // Attaches a copy of the file as it reads now; false when it cannot be
    // read.
    bool Adjuntar(const QString &path);
    // Sends the mail on the connection (reconnecting when the server closed
    // it or an earlier request failed on it). True when the server took it;
    // false when it refused the sender, a recipient or the mail, when the
    // mail went without progress for the stall time (a final reply included),
    // or for no connection or no Crear. Raises kMissingData
    // without sender or recipient, and kNoConnection, kLoginRefused,
    // kTlsNotOffered or kSecurity as Conectar does.
    bool Enviar();
    // The last Enviar answered false after the whole mail, its final dot
    // included, had gone and before the server confirmed it: the link broke
    // or the confirmation did not come within the stall time. The server
    // may hold the mail and deliver it.
    bool mayHaveGone() const;

    // The text of the last failure ("" when none); never holds the password
    // nor a control character. A refusal names the server, what it refused
    // (a recipient's address, the sender's) and its reply; a stall names the
    // server and the step that stalled (its greeting, a command's reply, the
    // mail's bytes, its confirmation); a link broken after the mail says so.
    QString lastFailure() const;

    // --- for tests ---------------------------------------------------------
    // Redirects of "HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT" (libcurl's
    // connect-to form) for every connection from the next Conectar; an
    // empty list ends them. Redirected connections bypass any proxy.
    static void setConnectTo(const QStringList &entries);
    // A CA bundle to verify peers with in place of the system's; "" for the
    // system's.
    static void setCaFile(const QString &path);
    // create() answers nullptr while set.
    static void setUnavailable(bool unavailable);
    // Host, port and security of the last Conectar that got past its checks
    // of host and port.
    struct Target
    {
        QString host;
        qint32 port = 0;
        Security security = Security::StartTls;
    };
    static Target lastTarget();

private:
    SmtpMail();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace mail
