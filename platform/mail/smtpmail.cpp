#include "platform/mail/smtpmail.h"

#include "platform/mail/headers.h"
#include "platform/net/curltext.h"
#include "platform/net/curlworker.h"
#include "platform/text/servertext.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMimeDatabase>
#include <QUuid>

#include <curl/curl.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>

namespace mail {

namespace {

constexpr int kStallSecondsDefault = 60;
// While a mail's bytes go out, the calling thread is told of them at most
// this often.
constexpr qint64 kNewsMilliseconds = 50;
// libcurl's own limits stand this long behind the stall time: the watch's
// deadline comes first and names what stalled.
constexpr long kLibcurlLimitMargin = 1;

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

// The commands whose text may be kept for a failure text: MAIL and RCPT
// keep their addresses, the others only their verb. Any other line the
// client sends belongs to a login exchange and is never kept.
bool knownCommand(const QByteArray &verb)
{
    static const QByteArrayList verbs{"EHLO", "HELO", "STARTTLS", "AUTH", "MAIL", "RCPT",
                                      "DATA", "NOOP", "RSET", "QUIT", "VRFY"};
    return verbs.contains(verb);
}

QString between(const QByteArray &text, char open, char close)
{
    const qsizetype from = text.indexOf(open);
    const qsizetype to = text.indexOf(close, from + 1);
    if (from < 0 || to < 0)
        return QString::fromUtf8(text);
    return QString::fromUtf8(text.mid(from + 1, to - from - 1));
}

struct Attachment
{
    QString name;
    QByteArray type;
    QByteArray bytes;
};

// Reads the file, `size` bytes long when its size was taken, into `bytes`,
// in the storage `bytes` already has where it is large enough; to its end,
// wherever that now lies.
bool readWhole(QFile &file, qint64 size, QByteArray &bytes)
{
    bytes.resize(qsizetype(size));
    const qint64 got = file.read(bytes.data(), size);
    if (got < 0)
        return false;
    bytes.resize(qsizetype(got));
    char more[4096];
    for (;;) {
        const qint64 n = file.read(more, qint64(sizeof more));
        if (n <= 0)
            return n == 0;
        bytes.append(more, qsizetype(n));
    }
}

} // namespace

Error::Error(qint32 number, const QString &description)
    : std::runtime_error(description.toStdString()), m_number(number)
{
}

struct SmtpMail::Impl
{
    // First in, last out: the jobs below run on it until the end.
    net::CurlWorker worker;
    CURLM *multi = nullptr;
    CURL *easy = nullptr;
    Security security = Security::StartTls;
    bool connected = false;
    bool created = false;
    QString failure;
    QByteArray password;
    StringList connectTo;
    int stallSeconds = kStallSecondsDefault;
    Progress progress;
    bool events = false;
    // The server as asked for ("host:port"), for the failure texts.
    QString server;

    // The conversation of the request under way, for the failure texts:
    // written by libcurl's callbacks on the worker's thread, read by the
    // watch on the calling thread, both under `talk`.
    std::mutex talk;
    QByteArray command;
    bool greeted = false;
    bool awaitingReply = false;
    bool dataAccepted = false;
    bool mailStarted = false;
    int replyCode = 0;
    QString replyLines;
    QString reply;
    // What the server refused of the mail, and what stalled, as they
    // happened: libcurl may say QUIT before it returns.
    QString refusal;
    QString stall;
    // The stall came after the whole mail had gone, waiting for its
    // confirmation.
    bool stallUnconfirmed = false;
    // The request ended with the whole mail gone (see mailWhole), as seen
    // before its connection was dropped.
    bool wholeAtEnd = false;
    // libcurl's own account of the last failure.
    char errorText[CURL_ERROR_SIZE] = {};
    curl_off_t sent = -1;
    curl_off_t total = 0;
    // The mail's size as this side works it out, for when libcurl cannot
    // tell it (a quoted-printable part's size is known only once encoded).
    curl_off_t estimate = 0;
    // Set by the watch once the request went the stall time without
    // progress; the request then ends at libcurl's next look.
    std::atomic<bool> stalled{false};
    // Milliseconds of `clock` at the last byte sent or received, and when
    // the calling thread was last told of the mail's bytes.
    QElapsedTimer clock;
    std::atomic<qint64> lastActivity{0};
    qint64 lastNews = 0;
    // The last mail failed after its final dot, before its confirmation.
    bool uncertain = false;

    // The mail being composed.
    QString from;
    QString replyTo;
    QStringList recipients;
    QString subject;
    QString text;
    QString html;
    QList<Attachment> attachments;
    // The storage of the last mail's attachments, for the next mail's: a
    // run that attaches the same file to every mail takes its memory from
    // the system once.
    QList<QByteArray> spare;
    // The type of the last file name attached (the name alone decides it).
    QString typedName;
    QByteArray typeOfName;

    Impl() { clock.start(); }

    ~Impl()
    {
        closeHandles();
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
        spare.clear();
        for (Attachment &a : attachments)
            spare << std::move(a.bytes);
        attachments.clear();
    }

    void applyStallTimeout()
    {
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, long(stallSeconds));
        curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(stallSeconds) + kLibcurlLimitMargin);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(stallSeconds) + kLibcurlLimitMargin);
    }

    // Milliseconds left before the request under way has gone the stall time
    // without progress (0 or less: it has).
    qint64 stallLeft() const { return qint64(stallSeconds) * 1000 - (clock.elapsed() - lastActivity.load()); }

    void touch() { lastActivity.store(clock.elapsed()); }

    // Runs a job on the worker while the calling thread sleeps; it wakes
    // when the mail's bytes moved (to tell the progress handler, with
    // `figures`), after its own events and, with `deadline`, at the stall
    // limit, where it cuts the connection once nothing moved for the stall
    // time. False when called from inside the handler or another wait. A job
    // that `ends` the connection runs also from inside another wait, on this
    // thread and without its goodbye.
    bool onWorker(const std::function<void()> &job, bool figures, bool deadline, bool ends = false)
    {
        const auto watch = [this, figures, deadline] {
            int next = -1;
            if (deadline && !stalled.load()) {
                const qint64 left = stallLeft();
                if (left > 0) {
                    next = int(qMin<qint64>(left, INT_MAX));
                } else {
                    {
                        std::lock_guard<std::mutex> lock(talk);
                        stall = stallText(&stallUnconfirmed);
                    }
                    stalled.store(true);
                    worker.cut();
                }
            }
            if (figures && progress) {
                curl_off_t now = 0, size = 0;
                {
                    std::lock_guard<std::mutex> lock(talk);
                    now = qMax<curl_off_t>(sent, 0);
                    size = total;
                }
                progress(qint64(now), qint64(size));
            }
            return next;
        };
        return ends ? worker.finish(job, {watch, events}) : worker.run(job, {watch, events});
    }

    // Closes the connection and the handles. A connection that is sound
    // says QUIT and waits for the reply for the stall time at most; then it
    // is cut without a word.
    void closeHandles()
    {
        if (multi || easy) {
            touch();
            stalled.store(false);
            // The connection lives in the multi handle's cache: it goes
            // first.
            onWorker(
                [this] {
                    if (multi)
                        curl_multi_cleanup(multi);
                    if (easy)
                        curl_easy_cleanup(easy);
                },
                false, true, true);
        }
        multi = nullptr;
        easy = nullptr;
    }

    // Drops the connection of a request that failed, without QUIT: whatever
    // the server still sends for it (a late reply) can never be taken for
    // the next request's, which opens a connection of its own.
    void dropConnection()
    {
        worker.cut();
        if (multi && !onWorker([this] { curl_multi_cleanup(multi); }, false, false, true))
            return;
        multi = curl_multi_init();
    }

    // Runs the request set up on the handle, through the multi handle that
    // keeps the connection between requests, on the worker's thread. A
    // request that stalls ends through the progress callback and the cut of
    // its connection, never by taking the handle away: an interrupted mail
    // must not be closed as if it were whole.
    CURLcode perform()
    {
        command.clear();
        greeted = false;
        awaitingReply = false;
        dataAccepted = false;
        mailStarted = false;
        replyCode = 0;
        replyLines.clear();
        reply.clear();
        refusal.clear();
        stall.clear();
        stallUnconfirmed = false;
        wholeAtEnd = false;
        errorText[0] = '\0';
        sent = -1;
        total = 0;
        stalled.store(false);
        touch();
        if (!multi)
            return CURLE_FAILED_INIT;
        CURLcode result = CURLE_FAILED_INIT;
        if (!onWorker([this, &result] { result = drive(); }, true, true))
            return CURLE_RECURSIVE_API_CALL;
        // Whether the server had taken the whole mail, while its connection
        // (and what this side still queues on it) is there to ask.
        wholeAtEnd = mailWhole(worker.unacknowledgedBytes());
        if (result != CURLE_OK || stalled.load())
            dropConnection();
        return result;
    }

    // On the worker's thread.
    CURLcode drive()
    {
        if (curl_multi_add_handle(multi, easy) != CURLM_OK)
            return CURLE_FAILED_INIT;
        CURLcode result = CURLE_FAILED_INIT;
        for (bool finished = false; !finished;) {
            int running = 0;
            const CURLMcode code = curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg *message = curl_multi_info_read(multi, &left)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                    finished = true;
                    result = message->data.result;
                }
            }
            if (finished || code != CURLM_OK)
                break;
            // Sockets and libcurl's own timers end the wait; the stall limit
            // (where the calling thread cuts the connection) bounds it.
            curl_multi_poll(multi, nullptr, 0, int(qBound(qint64(0), stallLeft(), qint64(INT_MAX - 1000))) + 50, nullptr);
        }
        curl_multi_remove_handle(multi, easy);
        return result;
    }

    static int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *self)
    {
        Impl *d = static_cast<Impl *>(self);
        if (type == CURLINFO_HEADER_OUT)
            d->commandSent(QByteArray(data, qsizetype(size)));
        else if (type == CURLINFO_HEADER_IN)
            d->replyReceived(QByteArray(data, qsizetype(size)));
        return 0;
    }

    void commandSent(QByteArray line)
    {
        touch();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        const qsizetype blank = line.indexOf(' ');
        const QByteArray verb = (blank < 0 ? line : line.left(blank)).toUpper();
        std::lock_guard<std::mutex> lock(talk);
        if (!knownCommand(verb))
            command = "AUTH";
        else if (verb == "MAIL" || verb == "RCPT")
            command = line;
        else
            command = verb;
        mailStarted = mailStarted || verb == "MAIL";
        awaitingReply = true;
        dataAccepted = false;
    }

    void replyReceived(const QByteArray &text)
    {
        touch();
        std::lock_guard<std::mutex> lock(talk);
        greeted = true;
        for (QByteArray line : text.split('\n')) {
            while (line.endsWith('\r'))
                line.chop(1);
            if (line.size() < 3)
                continue;
            QString shown = ServerText::clean(QString::fromUtf8(line.mid(4)));
            if (!password.isEmpty())
                shown.replace(QString::fromUtf8(password), QStringLiteral("****"));
            // The lines of one reply as one text after its code.
            if (replyLines.isEmpty())
                replyLines = ServerText::clean(QString::fromLatin1(line.left(3)));
            replyLines += QLatin1Char(' ') + shown;
            // "250-" goes on, "250 " ends the reply.
            if (line.size() > 3 && line.at(3) == '-')
                continue;
            replyCode = line.left(3).toInt();
            reply = replyLines;
            replyLines.clear();
            awaitingReply = false;
            if (replyCode >= 400 && refusal.isEmpty()
                && (command.startsWith("MAIL") || command.startsWith("RCPT") || command == "DATA"))
                refusal = refusalText();
            dataAccepted = replyCode == 354;
        }
    }

    static int onProgress(void *self, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow)
    {
        return static_cast<Impl *>(self)->progressed(ultotal, ulnow);
    }

    // On the worker's thread; libcurl ends the request at its next call
    // once the stall is noted.
    int progressed(curl_off_t ultotal, curl_off_t ulnow)
    {
        bool news = false;
        {
            std::lock_guard<std::mutex> lock(talk);
            if (ulnow != sent) {
                sent = ulnow;
                touch();
                if (clock.elapsed() - lastNews >= kNewsMilliseconds) {
                    lastNews = clock.elapsed();
                    news = true;
                }
            }
            total = ultotal > 0 ? ultotal : estimate;
        }
        if (news && progress)
            worker.wake();
        return stalled.load() ? 1 : 0;
    }

    // Under `talk`, or once the request has ended: the whole mail was
    // handed over after the server's 354 and, with `waiting` bytes of it
    // still in this side's send queue, taken by the server; what is
    // missing is its confirmation.
    bool mailWhole(qint64 waiting) const { return dataAccepted && total > 0 && sent >= total && waiting == 0; }

    // Under `talk`, or once the request has ended. `unconfirmed` tells
    // whether the mail itself had gone whole.
    QString stallText(bool *unconfirmed = nullptr) const
    {
        if (unconfirmed)
            *unconfirmed = false;
        const QString seconds = QString::number(stallSeconds);
        if (!greeted && command.isEmpty())
            return QStringLiteral("El servidor %1 no saludó en %2 s.").arg(server, seconds);
        if (awaitingReply)
            return QStringLiteral("El servidor %1 no respondió a %2 en %3 s.")
                .arg(server, QString::fromUtf8(command), seconds);
        if (dataAccepted) {
            // Bytes libcurl handed over may still wait in this side's send
            // queue: the server stopped taking the mail before them.
            const qint64 waiting = worker.unacknowledgedBytes();
            if (mailWhole(waiting)) {
                if (unconfirmed)
                    *unconfirmed = true;
                return QStringLiteral("El servidor %1 no confirmó el correo en %2 s.").arg(server, seconds);
            }
            return QStringLiteral("El servidor %1 dejó de recibir el correo: %2 s sin avance, %3 de %4 bytes "
                                  "enviados.")
                .arg(server, seconds, QString::number(qMax<qint64>(qint64(sent) - waiting, 0)),
                     QString::number(total));
        }
        return QStringLiteral("El servidor %1 no dio avance en %2 s.").arg(server, seconds);
    }

    QString refusalText() const
    {
        if (command.startsWith("RCPT"))
            return QStringLiteral("El servidor %1 rechazó el destinatario %2: %3")
                .arg(server, between(command, '<', '>'), reply);
        if (command.startsWith("MAIL"))
            return QStringLiteral("El servidor %1 rechazó el remitente %2: %3")
                .arg(server, between(command, '<', '>'), reply);
        return QStringLiteral("El servidor %1 rechazó el correo: %2").arg(server, reply);
    }

    // Raises the failures that end the caller's run; false for the others.
    // A mail under way that stalls is a failed mail, not a lost connection.
    bool outcome(CURLcode code, bool sending)
    {
        uncertain = false;
        if (code == CURLE_OK && !stalled.load()) {
            failure.clear();
            return true;
        }
        if (stalled.load() || code == CURLE_OPERATION_TIMEDOUT) {
            failure = stalled.load() ? stall : stallText();
            if (sending && mailStarted) {
                // Whether the mail had gone whole, as seen when it stalled.
                uncertain = stalled.load() ? stallUnconfirmed : wholeAtEnd;
                return false;
            }
            throw Error(kNoConnection, failure);
        }
        if (code == CURLE_RECURSIVE_API_CALL) {
            // Asked for from inside another wait on a server: nothing went.
            failure = QStringLiteral("Otra espera a un servidor está en curso: el pedido a %1 no se hizo.").arg(server);
            return false;
        }
        failure = net::curlText(code);
        if (noConnection(code)) {
            failure = QStringLiteral("No se pudo conectar con el servidor %1. %2").arg(server, failure);
            throw Error(kNoConnection, failure);
        }
        if (code == CURLE_LOGIN_DENIED)
            throw Error(kLoginRefused, failure);
        if (code == CURLE_USE_SSL_FAILED) {
            // libcurl tells an extension the server lacks from a STARTTLS
            // it refused.
            const bool refused = std::strstr(errorText, "denied") != nullptr;
            throw Error(kTlsNotOffered,
                        (refused ? QStringLiteral("El servidor %1 rechazó la conexión segura (STARTTLS).")
                                 : QStringLiteral("El servidor %1 no ofrece conexión segura (STARTTLS)."))
                            .arg(server));
        }
        // What opened the secured connection was no TLS: the server speaks
        // plain text on that port.
        if (code == CURLE_SSL_CONNECT_ERROR && std::strstr(errorText, "wrong version number"))
            throw Error(kTlsNotOffered,
                        QStringLiteral("El servidor %1 no usa conexión segura (TLS) en ese puerto: respondió sin "
                                       "cifrar.")
                            .arg(server));
        if (securityFailure(code))
            throw Error(kSecurity, failure);
        if (sending && !refusal.isEmpty()) {
            failure = refusal;
        } else if (sending && (code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING) && wholeAtEnd) {
            // The link broke after the final dot, before its reply.
            failure = QStringLiteral("El servidor %1 cortó la conexión sin confirmar el correo.").arg(server);
            uncertain = true;
        }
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

void SmtpMail::setStallTimeout(int seconds)
{
    d->stallSeconds = seconds > 0 ? seconds : kStallSecondsDefault;
}

void SmtpMail::setProgressHandler(Progress handler)
{
    d->progress = std::move(handler);
}

void SmtpMail::setEventsWhileWaiting(bool on)
{
    d->events = on;
}

bool SmtpMail::Conectar(const QString &host, const QString &user, const QString &password, qint32 port)
{
    d->connected = false;
    d->uncertain = false;
    d->closeHandles();
    const QString name = host.trimmed();
    if (name.isEmpty() || !plainHost(name)) {
        d->failure = QStringLiteral("No se indicó un servidor de correo válido.");
        return false;
    }
    if (port < 1 || port > 65535)
        throw Error(kSecurity, QStringLiteral("El puerto %1 no está entre 1 y 65535.").arg(port));
    testSettings().lastTarget = Target{name, port, d->security};

    d->multi = curl_multi_init();
    d->easy = curl_easy_init();
    if (!d->multi || !d->easy) {
        d->closeHandles();
        d->failure = net::curlText(CURLE_FAILED_INIT);
        return false;
    }
    CURL *e = d->easy;
    d->worker.track(e);
    const QString shownHost = name.contains(QLatin1Char(':')) ? QLatin1Char('[') + name + QLatin1Char(']') : name;
    const QByteArray url = (d->security == Security::Implicit ? "smtps://" : "smtp://") + shownHost.toUtf8() + ':'
                           + QByteArray::number(port);
    d->server = shownHost + QLatin1Char(':') + QString::number(port);
    curl_easy_setopt(e, CURLOPT_URL, url.constData());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, d->errorText);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, discard);
    // The conversation reaches onDebug only: libcurl writes nothing itself.
    curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, &Impl::onDebug);
    curl_easy_setopt(e, CURLOPT_DEBUGDATA, d.get());
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Impl::onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, d.get());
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
    d->applyStallTimeout();
    d->estimate = 0;
    d->connected = d->outcome(d->perform(), false);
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
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    Attachment a;
    a.name = info.fileName();
    if (a.name != d->typedName) {
        d->typeOfName = QMimeDatabase().mimeTypeForFile(a.name, QMimeDatabase::MatchExtension).name().toLatin1();
        d->typedName = a.name;
    }
    a.type = d->typeOfName;
    if (!d->spare.isEmpty())
        a.bytes = d->spare.takeLast();
    if (!readWhole(file, info.size(), a.bytes))
        return false;
    d->attachments << std::move(a);
    return true;
}

bool SmtpMail::Enviar()
{
    d->uncertain = false;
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
    d->applyStallTimeout();
    // The bodies as they are (quoted-printable adds little to a text) and
    // the files in base64 lines of 76 characters.
    d->estimate = crlfLines(d->text).size() + crlfLines(d->html).size();
    for (const Attachment &a : d->attachments) {
        const curl_off_t encoded = 4 * ((curl_off_t(a.bytes.size()) + 2) / 3);
        d->estimate += encoded + 2 * ((encoded + 75) / 76);
    }
    const CURLcode code = d->perform();
    curl_easy_setopt(e, CURLOPT_MIMEPOST, nullptr);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(e, CURLOPT_MAIL_RCPT, nullptr);
    curl_easy_setopt(e, CURLOPT_MAIL_FROM, nullptr);
    curl_mime_free(mime);
    d->created = false;
    return d->outcome(code, true);
}

bool SmtpMail::mayHaveGone() const
{
    return d->uncertain;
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
