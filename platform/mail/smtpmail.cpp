#include "platform/mail/smtpmail.h"

#include "platform/mail/headers.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMimeDatabase>
#include <QUuid>

#include <curl/curl.h>

#include <cstring>

namespace mail {

namespace {

constexpr long kConnectTimeoutSeconds = 30;
constexpr long kResponseTimeoutSeconds = 60;

struct TestSettings
{
    QStringList connectTo;
    QString caFile;
    bool unavailable = false;
    SmtpMail::Target lastTarget;
};

TestSettings &testSettings()
{
    static TestSettings settings;
    return settings;
}

bool libcurlReady()
{
    static const bool ready = [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            return false;
        const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
        if (!info || !info->protocols)
            return false;
        for (const char *const *p = info->protocols; *p; ++p) {
            if (std::strcmp(*p, "smtp") == 0)
                return true;
        }
        return false;
    }();
    return ready;
}

size_t discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

// An owned libcurl string list.
class StringList
{
public:
    StringList() = default;
    ~StringList() { curl_slist_free_all(m_list); }
    StringList(const StringList &) = delete;
    StringList &operator=(const StringList &) = delete;

    void append(const QByteArray &item) { m_list = curl_slist_append(m_list, item.constData()); }
    void clear()
    {
        curl_slist_free_all(m_list);
        m_list = nullptr;
    }
    curl_slist *get() const { return m_list; }
    // Hands the list over (to a MIME part that frees it).
    curl_slist *take()
    {
        curl_slist *list = m_list;
        m_list = nullptr;
        return list;
    }

private:
    curl_slist *m_list = nullptr;
};

bool noConnection(CURLcode code)
{
    return code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY
           || code == CURLE_COULDNT_CONNECT || code == CURLE_OPERATION_TIMEDOUT;
}

bool securityFailure(CURLcode code)
{
    switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
        return true;
    default:
        return false;
    }
}

QString curlText(CURLcode code)
{
    return QString::fromUtf8(curl_easy_strerror(code));
}

// A host name that can stand in the address as it is: no user part, path,
// port or blank of its own.
bool plainHost(const QString &host)
{
    for (const QChar c : host) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || QStringLiteral("/\\@?#%<>\"").contains(c))
            return false;
    }
    return true;
}

QByteArray crlfLines(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t.toUtf8();
}

struct Attachment
{
    QString name;
    QByteArray type;
    QByteArray bytes;
};

} // namespace

Error::Error(qint32 number, const QString &description)
    : std::runtime_error(description.toStdString()), m_number(number)
{
}

struct SmtpMail::Impl
{
    CURL *easy = nullptr;
    Security security = Security::StartTls;
    bool connected = false;
    bool created = false;
    QString failure;
    QByteArray password;
    StringList connectTo;

    // The mail being composed.
    QString from;
    QString replyTo;
    QStringList recipients;
    QString subject;
    QString text;
    QString html;
    QList<Attachment> attachments;

    ~Impl()
    {
        if (easy)
            curl_easy_cleanup(easy);
        password.fill('\0');
    }

    void clearMail()
    {
        from.clear();
        replyTo.clear();
        recipients.clear();
        subject.clear();
        text.clear();
        html.clear();
        attachments.clear();
    }

    // Raises the failures that end the caller's run; false for the others.
    bool outcome(CURLcode code)
    {
        if (code == CURLE_OK) {
            failure.clear();
            return true;
        }
        failure = curlText(code);
        if (noConnection(code))
            throw Error(kNoConnection, failure);
        if (code == CURLE_LOGIN_DENIED)
            throw Error(kLoginRefused, failure);
        if (securityFailure(code))
            throw Error(kSecurity, failure);
        return false;
    }
};

SmtpMail::SmtpMail() : d(std::make_unique<Impl>()) {}

SmtpMail::~SmtpMail() = default;

std::unique_ptr<SmtpMail> SmtpMail::create()
{
    if (testSettings().unavailable || !libcurlReady())
        return nullptr;
    return std::unique_ptr<SmtpMail>(new SmtpMail);
}

void SmtpMail::setSecurity(Security security)
{
    d->security = security;
}

bool SmtpMail::Conectar(const QString &host, const QString &user, const QString &password, qint32 port)
{
    d->connected = false;
    if (d->easy) {
        curl_easy_cleanup(d->easy);
        d->easy = nullptr;
    }
    const QString name = host.trimmed();
    if (name.isEmpty() || !plainHost(name)) {
        d->failure = QStringLiteral("no valid host");
        return false;
    }
    if (port < 1 || port > 65535)
        throw Error(kSecurity, QStringLiteral("port %1 outside 1 to 65535").arg(port));
    testSettings().lastTarget = Target{name, port, d->security};

    d->easy = curl_easy_init();
    if (!d->easy) {
        d->failure = QStringLiteral("libcurl could not start");
        return false;
    }
    CURL *e = d->easy;
    const QString shownHost = name.contains(QLatin1Char(':')) ? QLatin1Char('[') + name + QLatin1Char(']') : name;
    const QByteArray url = (d->security == Security::Implicit ? "smtps://" : "smtp://") + shownHost.toUtf8() + ':'
                           + QByteArray::number(port);
    curl_easy_setopt(e, CURLOPT_URL, url.constData());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, kResponseTimeoutSeconds);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(e, CURLOPT_USE_SSL,
                     d->security == Security::None ? long(CURLUSESSL_NONE) : long(CURLUSESSL_ALL));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    const TestSettings &test = testSettings();
    const QByteArray caFile = test.caFile.toLocal8Bit();
    if (!caFile.isEmpty())
        curl_easy_setopt(e, CURLOPT_CAINFO, caFile.constData());
    d->connectTo.clear();
    for (const QString &entry : test.connectTo)
        d->connectTo.append(entry.toUtf8());
    if (d->connectTo.get()) {
        curl_easy_setopt(e, CURLOPT_CONNECT_TO, d->connectTo.get());
        curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
    }
    d->password.fill('\0');
    d->password = password.toUtf8();
    if (!user.isEmpty()) {
        const QByteArray u = user.toUtf8();
        curl_easy_setopt(e, CURLOPT_USERNAME, u.constData());
        curl_easy_setopt(e, CURLOPT_PASSWORD, d->password.constData());
    }
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "NOOP");
    d->connected = d->outcome(curl_easy_perform(e));
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, nullptr);
    return d->connected;
}

bool SmtpMail::Crear()
{
    d->clearMail();
    d->created = true;
    return true;
}

void SmtpMail::setRemitente(const QString &text)
{
    d->from = text;
}

void SmtpMail::setResponderA(const QString &text)
{
    d->replyTo = text;
}

bool SmtpMail::AgregarDestinatario(const QString &text)
{
    if (addressOf(text).isEmpty())
        return false;
    d->recipients << text;
    return true;
}

void SmtpMail::setMotivo(const QString &text)
{
    d->subject = text;
}

void SmtpMail::setMensajeTexto(const QString &text)
{
    d->text = text;
}

void SmtpMail::setMensajeHTML(const QString &text)
{
    d->html = text;
}

bool SmtpMail::Adjuntar(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    Attachment a;
    a.name = QFileInfo(path).fileName();
    a.type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toLatin1();
    a.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    d->attachments << a;
    return true;
}

bool SmtpMail::Enviar()
{
    if (!d->connected || !d->created || !d->easy)
        return false;
    const QString sender = addressOf(d->from);
    if (sender.isEmpty() || d->recipients.isEmpty())
        throw Error(kMissingData, QStringLiteral("a mail needs a sender and a recipient"));
    CURL *e = d->easy;

    StringList headers;
    headers.append("From: " + encodeAddress(d->from));
    const QByteArray replyTo = encodeAddress(d->replyTo);
    if (!replyTo.isEmpty())
        headers.append("Reply-To: " + replyTo);
    QList<QByteArray> to;
    for (const QString &r : d->recipients)
        to << encodeAddress(r);
    headers.append("To: " + to.join(",\r\n "));
    headers.append("Subject: " + encodeText(d->subject));
    headers.append("Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1());
    headers.append("Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@'
                   + sender.mid(sender.indexOf(QLatin1Char('@')) + 1).toLatin1() + '>');

    StringList rcpt;
    for (const QString &r : d->recipients)
        rcpt.append('<' + addressOf(r).toLatin1() + '>');

    curl_mime *mime = curl_mime_init(e);
    curl_mime *alternative = curl_mime_init(e);
    const auto body = [alternative](const QByteArray &bytes, const char *type) {
        curl_mimepart *part = curl_mime_addpart(alternative);
        curl_mime_data(part, bytes.constData(), size_t(bytes.size()));
        curl_mime_type(part, type);
        curl_mime_encoder(part, "quoted-printable");
    };
    body(crlfLines(d->text), "text/plain; charset=UTF-8");
    body(crlfLines(d->html), "text/html; charset=UTF-8");
    curl_mimepart *bodies = curl_mime_addpart(mime);
    curl_mime_subparts(bodies, alternative);
    curl_mime_type(bodies, "multipart/alternative");
    for (const Attachment &a : d->attachments) {
        curl_mimepart *part = curl_mime_addpart(mime);
        curl_mime_data(part, a.bytes.constData(), size_t(a.bytes.size()));
        curl_mime_encoder(part, "base64");
        const FileNameParams params = fileNameParams(a.name);
        StringList partHeaders;
        partHeaders.append("Content-Type: " + (a.type.isEmpty() ? QByteArray("application/octet-stream") : a.type)
                           + "; " + params.contentType);
        partHeaders.append("Content-Disposition: attachment; " + params.contentDisposition);
        curl_mime_headers(part, partHeaders.take(), 1);
    }

    const QByteArray mailFrom = '<' + sender.toLatin1() + '>';
    curl_easy_setopt(e, CURLOPT_MAIL_FROM, mailFrom.constData());
    curl_easy_setopt(e, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(e, CURLOPT_MIMEPOST, mime);
    const CURLcode code = curl_easy_perform(e);
    curl_easy_setopt(e, CURLOPT_MIMEPOST, nullptr);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(e, CURLOPT_MAIL_RCPT, nullptr);
    curl_easy_setopt(e, CURLOPT_MAIL_FROM, nullptr);
    curl_mime_free(mime);
    d->created = false;
    return d->outcome(code);
}

QString SmtpMail::lastFailure() const
{
    return d->failure;
}

void SmtpMail::setConnectTo(const QStringList &entries)
{
    testSettings().connectTo = entries;
}

void SmtpMail::setCaFile(const QString &path)
{
    testSettings().caFile = path;
}

void SmtpMail::setUnavailable(bool unavailable)
{
    testSettings().unavailable = unavailable;
}

SmtpMail::Target SmtpMail::lastTarget()
{
    return testSettings().lastTarget;
}

} // namespace mail
