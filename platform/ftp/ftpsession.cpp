#include "platform/ftp/ftpsession.h"

#include "platform/net/curltext.h"
#include "platform/net/curlworker.h"
#include "platform/text/servertext.h"

#include <QElapsedTimer>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>

namespace ftp {

const QString Session::kNotConnectedText = QStringLiteral("No hay conexión con el servidor.");
const QString Session::kTransferUnderWayText = QStringLiteral("Hay una transferencia en curso.");

namespace {

// A request asked for from inside another wait, refused.
const QString kNestedText = QStringLiteral("Otra espera a un servidor está en curso: el pedido no se hizo.");

// Bytes gathered before they are handed to libcurl, and bytes received
// before the server is asked to wait.
constexpr qsizetype kFlush = 64 * 1024;
constexpr qsizetype kHighWater = 1024 * 1024;
constexpr long kConnectTimeoutSeconds = 30;
constexpr int kStallSecondsDefault = 60;
// Waits for the sockets before libcurl is driven again: short at first,
// twice as long each time nothing happens, up to the stall time (libcurl's
// own timers and the sockets end a wait sooner). libcurl can hold a reply it
// has already read while it waits for the socket (seen between the
// passive-mode reply and the data connection), so one long first wait would
// stall a transfer by its whole length.
constexpr int kPollFirstMilliseconds = 1;
// A goodbye (QUIT) is sent to a server that is there, but its reply is
// waited for only this long: the connection is cut after it.
constexpr int kGoodbyeMilliseconds = 300;
// Data counts as progress by the kilobyte (or the rest of the file): a
// server that trickles a byte now and then makes none.
constexpr qint64 kProgressBytes = 1024;
const QString kRoot = QStringLiteral("/");

// Milliseconds of a monotonic clock, the same on every thread.
qint64 nowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QStringList &connectToEntries()
{
    static QStringList entries;
    return entries;
}

void initialiseLibcurl()
{
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Q_UNUSED(ready);
}

// Failures in which the server has answered a request with a refusal; the
// others are failures of the network or of this side.
bool answeredByServer(CURLcode code)
{
    switch (code) {
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_FTP_WEIRD_PASS_REPLY:
    case CURLE_FTP_COULDNT_SET_TYPE:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_QUOTE_ERROR:
    case CURLE_UPLOAD_FAILED:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_FTP_COULDNT_USE_REST:
    case CURLE_LOGIN_DENIED:
    case CURLE_REMOTE_DISK_FULL:
    case CURLE_REMOTE_FILE_EXISTS:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_PARTIAL_FILE:
    case CURLE_WEIRD_SERVER_REPLY:
        return true;
    default:
        return false;
    }
}

bool safeName(const QString &name)
{
    return !name.contains(QLatin1Char('\r')) && !name.contains(QLatin1Char('\n')) && !name.contains(QChar(0));
}

// An owned libcurl string list; libcurl keeps pointers to the lists it is
// given until the next request.
class StringList
{
public:
    StringList() = default;
    ~StringList() { curl_slist_free_all(m_list); }
    StringList(const StringList &) = delete;
    StringList &operator=(const StringList &) = delete;

    void set(const QList<QByteArray> &items)
    {
        curl_slist_free_all(m_list);
        m_list = nullptr;
        for (const QByteArray &item : items)
            m_list = curl_slist_append(m_list, item.constData());
    }
    curl_slist *get() const { return m_list; }

private:
    curl_slist *m_list = nullptr;
};

} // namespace

struct Session::Impl
{
    enum class Transfer { None, Upload, Download };

    // libcurl's waits run here, so that the caller's thread never waits on
    // the server (libcurl waits for a final reply, or for the reply to
    // QUIT, without returning). It goes last: the handles are cleaned up
    // through it.
    net::CurlWorker worker;
    CURLM *multi = nullptr;
    CURL *easy = nullptr;
    bool open = false;
    bool passive = true;
    bool passiveSession = true;
    bool binary = false;
    // A text-mode TYPE went out as a command of ours since the last binary
    // one, unknown to libcurl.
    bool typeQuoted = false;
    bool mlsdUnknown = false;
    QByteArray base; // "ftp://host:port"
    QString server;  // "host:port", for the failure texts
    QByteArray user;
    QByteArray password;
    QString directory = kRoot;
    Failure failure;

    // Replies of the request under way.
    QByteArray replyCode;
    QList<QByteArray> replyLines;
    bool replyOpen = false;
    QList<QPair<int, QString>> replies;

    // The transfer under way.
    Transfer transfer = Transfer::None;
    bool attached = false;
    bool started = false;
    bool done = false;
    bool paused = false;
    bool finished = false;
    bool discard = false;
    // Set on the caller's thread (a close from the idle handler), read on
    // the worker's.
    std::atomic<bool> closeRequested{false};
    CURLcode result = CURLE_OK;
    QByteArray buffer;
    qsizetype position = 0;
    QByteArray listing;
    // The listing passed kListingLimit and was no longer read.
    bool listingTooLong = false;

    StringList quote;
    StringList prequote;
    StringList connectTo;

    // Progress of the request under way: a whole reply, a kilobyte of data
    // or the rest of the file.
    int stallSeconds = kStallSecondsDefault;
    bool events = false;
    bool inRequest = false;
    bool stalled = false;
    // The connection stalled and was cut: the handles are made anew before
    // the next request.
    bool renew = false;
    // When the request under way last made progress: set on the worker's
    // thread, watched from the caller's.
    std::atomic<qint64> progressAt{0};
    std::atomic<qint64> moved{0};
    // Bytes moved at the last progress, and the size of the file when known.
    qint64 markBytes = 0;
    qint64 expected = -1;
    // What the request does, for the failure texts: a transfer and its
    // path, or the text of another request.
    Transfer doingKind = Transfer::None;
    QString doingPath;
    QString doing;

    ~Impl() { teardown(); }

    // Cleans the handles up (a connection that is still there says goodbye,
    // one that stalled was cut and closes at once).
    void cleanup()
    {
        if (!easy && !multi)
            return;
        QElapsedTimer waited;
        waited.start();
        const auto goodbye = [this, &waited] {
            const qint64 left = kGoodbyeMilliseconds - waited.elapsed();
            if (left > 0)
                return int(left);
            worker.cut();
            return -1;
        };
        worker.finish(
            [this] {
                // The connections live in the multi handle's cache: the
                // easy handle goes first, the goodbyes with the multi one.
                if (easy)
                    curl_easy_cleanup(easy);
                if (multi)
                    curl_multi_cleanup(multi);
            },
            {goodbye, events});
        easy = nullptr;
        multi = nullptr;
    }

    // A request, a transfer or the end of a connection is under way: other
    // calls (from an event handled meanwhile) must wait.
    bool busy() const { return transfer != Transfer::None || inRequest || worker.busy(); }

    bool makeHandles()
    {
        multi = curl_multi_init();
        easy = curl_easy_init();
        renew = false;
        return multi && easy;
    }

    qsizetype pending() const { return buffer.size() - position; }

    QString masked(QString text) const
    {
        if (!password.isEmpty())
            text.replace(QString::fromUtf8(password), QStringLiteral("****"));
        return text;
    }

    void teardown()
    {
        detach();
        if (renew)
            worker.cut();
        cleanup();
        renew = false;
        open = false;
        directory = kRoot;
        mlsdUnknown = false;
    }

    void setFailure(int code, const QString &text)
    {
        failure = Failure{code, text, QString()};
    }

    void failWith(CURLcode code)
    {
        if (code == CURLE_RECURSIVE_API_CALL) {
            setFailure(kTransferUnderWay, kNestedText);
            return;
        }
        if (code == CURLE_OPERATION_TIMEDOUT) {
            const QString text = stalled ? QStringLiteral("Sin avance durante %1 s en %2 con el servidor %3.")
                                               .arg(QString::number(stallSeconds), doingText(), server)
                                         : QStringLiteral("Tiempo de espera agotado en %1 con el servidor %2.")
                                               .arg(doingText(), server);
            failure = Failure{int(code), text, QString()};
            return;
        }
        // The reply that ended the request; an earlier refusal that libcurl
        // went past (EPSV, say) is not the cause.
        QString refusal;
        if (answeredByServer(code) && !replies.isEmpty() && replies.constLast().first >= 400)
            refusal = replies.constLast().second;
        failure = Failure{int(code), net::curlText(code), refusal};
    }

    QString doingText() const
    {
        switch (doingKind) {
        case Transfer::Download:
            return QStringLiteral("la descarga de %1 (%2 bytes recibidos)").arg(doingPath).arg(moved.load());
        case Transfer::Upload:
            return QStringLiteral("la subida de %1 (%2 bytes enviados)").arg(doingPath).arg(moved.load());
        case Transfer::None:
            break;
        }
        return doing;
    }

    // The first refusal among the replies of this request ("" when none).
    QString firstRefusal(int *code = nullptr) const
    {
        for (const auto &reply : replies) {
            if (reply.first >= 400) {
                if (code)
                    *code = reply.first;
                return reply.second;
            }
        }
        return QString();
    }

    // Busy, or asked for from inside another wait (an event it handles),
    // which a request of this session would hold past its limit.
    bool refusedAsBusy()
    {
        if (busy())
            setFailure(kTransferUnderWay, kTransferUnderWayText);
        else if (net::CurlWorker::nestedRefused())
            setFailure(kTransferUnderWay, kNestedText);
        else
            return false;
        return true;
    }

    bool ready()
    {
        if (refusedAsBusy())
            return false;
        if (!open) {
            setFailure(kNotConnected, kNotConnectedText);
            return false;
        }
        return true;
    }

    bool checkName(const QString &name)
    {
        if (safeName(name))
            return true;
        failWith(CURLE_URL_MALFORMAT);
        return false;
    }

    // ---- replies -------------------------------------------------------

    static size_t onHeader(char *data, size_t size, size_t count, void *self)
    {
        const size_t bytes = size * count;
        static_cast<Impl *>(self)->takeLine(QByteArray(data, qsizetype(bytes)));
        return bytes;
    }

    static bool isCode(const QByteArray &line)
    {
        return line.size() >= 3 && std::isdigit(uchar(line[0])) && std::isdigit(uchar(line[1]))
            && std::isdigit(uchar(line[2])) && (line.size() == 3 || line[3] == ' ' || line[3] == '-');
    }

    void takeLine(QByteArray line)
    {
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (replyOpen) {
            replyLines << line;
            if (line.size() >= 4 && line.startsWith(replyCode) && line[3] == ' ')
                closeReply();
            return;
        }
        // libcurl's own header-like lines for a file's information are no
        // replies.
        if (!isCode(line))
            return;
        replyCode = line.left(3);
        replyLines = {line};
        replyOpen = line.size() > 3 && line[3] == '-';
        if (!replyOpen)
            closeReply();
    }

    void closeReply()
    {
        progressAt = nowMilliseconds();
        replyOpen = false;
        // Kept as it may be shown: without the password, and each line
        // without control characters.
        QStringList shown;
        for (const QByteArray &line : std::as_const(replyLines))
            shown.append(ServerText::clean(masked(QString::fromUtf8(line))));
        replies.append({replyCode.toInt(), shown.join(QStringLiteral("\r\n"))});
        replyLines.clear();
    }

    // ---- requests ------------------------------------------------------

    QByteArray url(const QString &absolute, bool folder) const
    {
        // "%2F" makes the path absolute on the server, not relative to the
        // folder of the login.
        QByteArray out = base + "/%2F";
        const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QList<QByteArray> encoded;
        for (const QString &part : parts)
            encoded << QUrl::toPercentEncoding(part);
        out += encoded.join('/');
        if (folder && !encoded.isEmpty())
            out += '/';
        return out;
    }

    void prepare(const QByteArray &address, const QString &what)
    {
        if (renew) {
            // libcurl would find the cut connection dead and open another;
            // new handles make sure of it.
            worker.cut();
            cleanup();
            makeHandles();
        }
        doingKind = Transfer::None;
        doing = what;
        stalled = false;
        moved = 0;
        markBytes = 0;
        expected = -1;
        replies.clear();
        replyLines.clear();
        replyOpen = false;
        curl_easy_reset(easy);
        worker.track(easy);
        curl_easy_setopt(easy, CURLOPT_URL, address.constData());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
        if (!user.isEmpty()) {
            curl_easy_setopt(easy, CURLOPT_USERNAME, user.constData());
            curl_easy_setopt(easy, CURLOPT_PASSWORD, password.constData());
        }
        curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
        curl_easy_setopt(easy, CURLOPT_FTPPORT, passiveSession ? nullptr : "-");
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
        // libcurl's own limits stand behind the wait loop's deadline, which
        // comes first and names the stall.
        curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(stallSeconds) + 1);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(stallSeconds) + 1);
        curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
        const QStringList &redirect = connectToEntries();
        if (!redirect.isEmpty()) {
            QList<QByteArray> items;
            for (const QString &entry : redirect)
                items << entry.toUtf8();
            connectTo.set(items);
            curl_easy_setopt(easy, CURLOPT_CONNECT_TO, connectTo.get());
            curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
        }
    }

    QByteArray typeCommand() const { return binary ? "TYPE I" : "TYPE A"; }

    void attach()
    {
        done = false;
        paused = false;
        result = CURLE_OK;
        curl_multi_add_handle(multi, easy);
        attached = true;
    }

    void detach()
    {
        if (attached)
            curl_multi_remove_handle(multi, easy);
        attached = false;
    }

    void collect()
    {
        int left = 0;
        while (CURLMsg *message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                done = true;
                result = message->data.result;
            }
        }
    }

    // Drives the request until it is over or `enough` holds, on the worker's
    // thread, while the caller's thread sleeps (or handles its events). A
    // request that goes without progress for the stall time ends here, also
    // where libcurl's own limits do not see it (a paused transfer, a final
    // reply awaited): its connection is cut, never to be used again. One
    // that a close asked to end ends at once.
    void pump(const std::function<bool()> &enough)
    {
        inRequest = true;
        const struct Fin
        {
            bool &flag;
            ~Fin() { flag = false; }
        } fin{inRequest};
        std::atomic<bool> stop{false};
        const qint64 stallMilliseconds = qint64(stallSeconds) * 1000;
        const std::function<void()> drive = [this, &enough, &stop, stallMilliseconds] {
            int wait = kPollFirstMilliseconds;
            while (!done && !enough()) {
                int running = 0;
                const CURLMcode code = curl_multi_perform(multi, &running);
                collect();
                if (done || enough())
                    return;
                if (code != CURLM_OK) {
                    done = true;
                    result = CURLE_FAILED_INIT;
                    return;
                }
                if (stop)
                    return;
                int ready = 0;
                curl_multi_poll(multi, nullptr, 0, wait, &ready);
                wait = ready > 0 ? kPollFirstMilliseconds : int(std::min<qint64>(qint64(wait) * 2, stallMilliseconds));
            }
        };
        progressAt = nowMilliseconds();
        // The caller's thread wakes at the stall limit (later, when progress
        // came meanwhile) and after its own events, to see a close.
        const auto watch = [this, &stop, stallMilliseconds] {
            if (stop)
                return -1;
            if (closeRequested) {
                stop = true;
                curl_multi_wakeup(multi);
                return -1;
            }
            const qint64 left = stallMilliseconds - (nowMilliseconds() - progressAt);
            if (left > 0)
                return int(std::min<qint64>(left, std::numeric_limits<int>::max()));
            stalled = true;
            stop = true;
            worker.cut();
            curl_multi_wakeup(multi);
            return -1;
        };
        if (!worker.run(drive, {watch, events})) {
            // Asked for from inside another wait: nothing ran.
            done = true;
            result = CURLE_RECURSIVE_API_CALL;
            return;
        }
        if (stalled) {
            renew = true;
            // A transfer that ended well as the connection was cut stands.
            if (!done || result != CURLE_OK) {
                done = true;
                result = CURLE_OPERATION_TIMEDOUT;
            }
        } else if (stop && !done) {
            done = true;
            result = CURLE_ABORTED_BY_CALLBACK;
        }
    }

    // A request whose session was closed meanwhile fails, however it ended:
    // its handles are gone.
    CURLcode runToEnd()
    {
        attach();
        pump([] { return false; });
        detach();
        if (closeRequested) {
            closeRequested = false;
            teardown();
            return CURLE_ABORTED_BY_CALLBACK;
        }
        return result;
    }

    // Commands on the control connection. A command marked with "*" may be
    // refused without ending the list: its refusal is the request's failure.
    bool commands(const QList<QByteArray> &list)
    {
        prepare(base + "/", QStringLiteral("la orden ") + QString::fromUtf8(list.constLast()).remove(QLatin1Char('*')));
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        quote.set(list);
        curl_easy_setopt(easy, CURLOPT_QUOTE, quote.get());
        const CURLcode code = runToEnd();
        if (code != CURLE_OK) {
            failWith(code);
            return false;
        }
        const QString refusal = firstRefusal();
        if (!refusal.isEmpty()) {
            failure = Failure{int(CURLE_QUOTE_ERROR), net::curlText(CURLE_QUOTE_ERROR), refusal};
            return false;
        }
        return true;
    }

    QByteArray command(const char *verb, const QString &absolute) const
    {
        return QByteArray("*") + verb + ' ' + absolute.toUtf8();
    }

    // ---- transfers -----------------------------------------------------

    static size_t onRead(char *data, size_t size, size_t count, void *self)
    {
        return static_cast<Impl *>(self)->supply(data, size * count);
    }

    size_t supply(char *data, size_t room)
    {
        started = true;
        if (closeRequested)
            return CURL_READFUNC_ABORT;
        const qsizetype available = pending();
        if (available == 0) {
            if (finished)
                return 0;
            paused = true;
            return CURL_READFUNC_PAUSE;
        }
        const qsizetype n = std::min(available, qsizetype(room));
        std::memcpy(data, buffer.constData() + position, size_t(n));
        position += n;
        if (position == buffer.size()) {
            buffer.clear();
            position = 0;
        }
        // The last bytes of the file are progress whatever their number.
        if (finished && pending() == 0)
            expected = moved + n;
        countBytes(n);
        return size_t(n);
    }

    static size_t onWrite(char *data, size_t size, size_t count, void *self)
    {
        return static_cast<Impl *>(self)->take(data, size * count);
    }

    size_t take(const char *data, size_t bytes)
    {
        started = true;
        if (closeRequested)
            return 0;
        if (!discard && pending() >= kHighWater) {
            paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        countBytes(qint64(bytes));
        if (!discard)
            buffer.append(data, qsizetype(bytes));
        return bytes;
    }

    static size_t onListing(char *data, size_t size, size_t count, void *self)
    {
        Impl *d = static_cast<Impl *>(self);
        const qsizetype bytes = qsizetype(size * count);
        if (d->listing.size() + bytes > kListingLimit) {
            // A short count ends the request.
            d->listingTooLong = true;
            return 0;
        }
        d->countBytes(bytes);
        d->listing.append(data, bytes);
        return size * count;
    }

    // Bytes moved: progress at each whole kilobyte since the last, and when
    // the file is whole.
    void countBytes(qint64 bytes)
    {
        moved += bytes;
        if (moved - markBytes >= kProgressBytes || (expected >= 0 && moved >= expected && markBytes < expected)) {
            markBytes = moved;
            progressAt = nowMilliseconds();
        }
    }

    void resume()
    {
        if (paused) {
            paused = false;
            curl_easy_pause(easy, CURLPAUSE_CONT);
        }
    }

    bool beginTransfer(Transfer kind, const QString &path, qint64 size)
    {
        if (!ready() || !checkName(path))
            return false;
        prepare(url(resolvePath(path), false), QString());
        doingKind = kind;
        doingPath = resolvePath(path);
        expected = size;
        // libcurl asks for binary itself whenever it does not know the
        // server to be in it, so a binary transfer costs no extra round
        // trip; text mode goes as a command of ours, which libcurl does not
        // see, so the binary transfer after one says so again.
        if (!binary || typeQuoted) {
            prequote.set({typeCommand()});
            curl_easy_setopt(easy, CURLOPT_PREQUOTE, prequote.get());
            typeQuoted = !binary;
        }
        if (kind == Transfer::Upload) {
            curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Impl::onRead);
            curl_easy_setopt(easy, CURLOPT_READDATA, this);
        } else {
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::onWrite);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
            // The file ends where the server ends it, not at a size it gave
            // before (libcurl would ask SIZE and stop reading there).
            curl_easy_setopt(easy, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
        }
        transfer = kind;
        buffer.clear();
        position = 0;
        started = false;
        finished = false;
        discard = false;
        attach();
        pump([this] { return started; });
        if (started || (kind == Transfer::Download && result == CURLE_OK))
            return true;
        // Refused before any data moved.
        const CURLcode code = result == CURLE_OK ? CURLE_UPLOAD_FAILED : result;
        endTransfer();
        failWith(code);
        return false;
    }

    void endTransfer()
    {
        detach();
        transfer = Transfer::None;
        buffer.clear();
        position = 0;
        discard = false;
        if (closeRequested) {
            closeRequested = false;
            teardown();
        }
    }

    // Ends a transfer that libcurl has finished; true when it went well.
    bool conclude()
    {
        const CURLcode code = result;
        endTransfer();
        if (code != CURLE_OK) {
            failWith(code);
            return false;
        }
        return true;
    }

    bool abandonedByClose()
    {
        if (!closeRequested)
            return false;
        endTransfer();
        failWith(CURLE_ABORTED_BY_CALLBACK);
        return true;
    }

    QString resolvePath(const QString &path) const
    {
        const QString full = path.startsWith(QLatin1Char('/')) ? path : directory + QLatin1Char('/') + path;
        QStringList parts;
        for (const QString &part : full.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            if (part == QLatin1String("."))
                continue;
            if (part == QLatin1String("..")) {
                if (!parts.isEmpty())
                    parts.removeLast();
                continue;
            }
            parts << part;
        }
        return kRoot + parts.join(QLatin1Char('/'));
    }
};

Session::Session() : d(std::make_unique<Impl>()) {}

Session::~Session() = default;

void Session::setPassive(bool passive)
{
    d->passive = passive;
}

void Session::setBinary(bool binary)
{
    d->binary = binary;
}

void Session::setStallTimeout(int seconds)
{
    d->stallSeconds = seconds > 0 ? seconds : kStallSecondsDefault;
}

void Session::setEventsWhileWaiting(bool on)
{
    d->events = on;
}

bool Session::open(const QString &host, quint16 port, const QString &user, const QString &password)
{
    if (d->refusedAsBusy())
        return false;
    d->closeRequested = false;
    d->teardown();
    initialiseLibcurl();
    d->user = user.toUtf8();
    d->password = password.toUtf8();

    QUrl address;
    address.setScheme(QStringLiteral("ftp"));
    address.setHost(host, QUrl::StrictMode);
    address.setPort(port == 0 ? 21 : port);
    if (host.trimmed().isEmpty() || !address.isValid() || address.host().isEmpty() || !safeName(host)) {
        d->failWith(CURLE_URL_MALFORMAT);
        return false;
    }
    d->base = address.toEncoded(QUrl::RemovePath);

    if (!d->makeHandles()) {
        d->teardown();
        d->failWith(CURLE_FAILED_INIT);
        return false;
    }
    d->passiveSession = d->passive;
    d->server = address.host() + QLatin1Char(':') + QString::number(address.port());
    d->prepare(d->base + "/", QStringLiteral("el inicio de sesión"));
    curl_easy_setopt(d->easy, CURLOPT_NOBODY, 1L);
    const CURLcode code = d->runToEnd();
    if (code != CURLE_OK) {
        d->failWith(code);
        d->teardown();
        return false;
    }
    const char *entry = nullptr;
    curl_easy_getinfo(d->easy, CURLINFO_FTP_ENTRY_PATH, &entry);
    d->open = true;
    d->directory = kRoot;
    d->directory = d->resolvePath(entry ? QString::fromUtf8(entry) : kRoot);
    return true;
}

void Session::close()
{
    if (d->busy()) {
        d->closeRequested = true;
        return;
    }
    d->teardown();
}

bool Session::isOpen() const
{
    return d->open;
}

bool Session::busy() const
{
    return d->busy();
}

QString Session::directory() const
{
    return d->directory;
}

QString Session::resolve(const QString &path) const
{
    return d->resolvePath(path);
}

bool Session::changeDirectory(const QString &path)
{
    if (!d->ready() || !d->checkName(path))
        return false;
    const QString target = d->resolvePath(path);
    if (!d->commands({d->command("CWD", target)}))
        return false;
    d->directory = target;
    return true;
}

bool Session::makeDirectory(const QString &path)
{
    return d->ready() && d->checkName(path) && d->commands({d->command("MKD", d->resolvePath(path))});
}

bool Session::removeDirectory(const QString &path)
{
    return d->ready() && d->checkName(path) && d->commands({d->command("RMD", d->resolvePath(path))});
}

bool Session::deleteFile(const QString &path)
{
    return d->ready() && d->checkName(path) && d->commands({d->command("DELE", d->resolvePath(path))});
}

bool Session::rename(const QString &from, const QString &to)
{
    return d->ready() && d->checkName(from) && d->checkName(to)
        && d->commands({d->command("RNFR", d->resolvePath(from)), d->command("RNTO", d->resolvePath(to))});
}

SizeResult Session::size(const QString &path, qint64 &bytes)
{
    if (!d->ready() || !d->checkName(path))
        return SizeResult::Failed;
    // Some servers give no size in ASCII mode: it is asked in binary, and
    // every transfer sets its own type again.
    if (!d->commands({"TYPE I", d->command("SIZE", d->resolvePath(path))})) {
        int code = 0;
        d->firstRefusal(&code);
        return code == 550 ? SizeResult::Missing : SizeResult::Failed;
    }
    for (const auto &reply : d->replies) {
        if (reply.first == 213) {
            bool ok = false;
            bytes = reply.second.mid(4).trimmed().toLongLong(&ok);
            if (ok)
                return SizeResult::Found;
        }
    }
    d->failWith(CURLE_WEIRD_SERVER_REPLY);
    return SizeResult::Failed;
}

std::optional<QList<Entry>> Session::list()
{
    if (!d->ready())
        return std::nullopt;
    const QByteArray address = d->url(d->directory, true);
    const QString what = QStringLiteral("el listado de ") + d->directory;
    const auto run = [this, &address, &what](const char *verb) {
        d->prepare(address, what);
        d->listing.clear();
        d->listingTooLong = false;
        if (verb)
            curl_easy_setopt(d->easy, CURLOPT_CUSTOMREQUEST, verb);
        curl_easy_setopt(d->easy, CURLOPT_WRITEFUNCTION, &Impl::onListing);
        curl_easy_setopt(d->easy, CURLOPT_WRITEDATA, d.get());
        return d->runToEnd();
    };
    // A listing cut at its limit: the server may still be sending it, so
    // its connection is not used again.
    const auto tooLong = [this] {
        d->listing.clear();
        d->listing.squeeze();
        d->renew = d->open;
        d->setFailure(kFileTooLarge, QStringLiteral("El listado de %1 pasa de %2 MB: se dejó de leer.")
                                         .arg(d->directory, QString::number(kListingLimit / (1024 * 1024))));
        return std::nullopt;
    };
    if (!d->mlsdUnknown) {
        const CURLcode code = run("MLSD");
        if (code == CURLE_OK)
            return parseMlsd(d->listing);
        if (d->listingTooLong)
            return tooLong();
        // MLSD itself not known (its refusal is the last reply; an earlier
        // one, such as a refused EPSV, is not about MLSD): the server lists
        // in the Unix form only. Any other failure, a stall above all, is
        // the listing's.
        const int refusal = d->replies.isEmpty() ? 0 : d->replies.constLast().first;
        if (code != CURLE_FTP_COULDNT_RETR_FILE || (refusal != 500 && refusal != 502 && refusal != 504)) {
            d->failWith(code);
            return std::nullopt;
        }
        d->mlsdUnknown = true;
    }
    const CURLcode code = run(nullptr);
    if (code != CURLE_OK) {
        if (d->listingTooLong)
            return tooLong();
        d->failWith(code);
        return std::nullopt;
    }
    return parseUnixList(d->listing, QDateTime::currentDateTimeUtc());
}

bool Session::startUpload(const QString &path)
{
    return d->beginTransfer(Impl::Transfer::Upload, path, -1);
}

bool Session::write(const char *data, qint64 size)
{
    if (d->transfer != Impl::Transfer::Upload) {
        d->setFailure(CURLE_SEND_ERROR, net::curlText(CURLE_SEND_ERROR));
        return false;
    }
    if (d->abandonedByClose())
        return false;
    if (!d->done)
        d->buffer.append(data, qsizetype(size));
    if (!d->done && d->pending() >= kFlush) {
        d->resume();
        d->pump([this] { return d->pending() == 0; });
    }
    if (d->done) {
        // The server ended the transfer before the file was whole.
        const CURLcode code = d->result == CURLE_OK ? CURLE_SEND_ERROR : d->result;
        d->endTransfer();
        d->failWith(code);
        return false;
    }
    return true;
}

bool Session::finishUpload()
{
    if (d->transfer != Impl::Transfer::Upload) {
        d->setFailure(CURLE_SEND_ERROR, net::curlText(CURLE_SEND_ERROR));
        return false;
    }
    if (d->abandonedByClose())
        return false;
    d->finished = true;
    d->resume();
    d->pump([] { return false; });
    return d->conclude();
}

bool Session::startDownload(const QString &path, qint64 size)
{
    return d->beginTransfer(Impl::Transfer::Download, path, size);
}

qint64 Session::read(char *data, qint64 size)
{
    if (d->transfer != Impl::Transfer::Download) {
        d->setFailure(CURLE_RECV_ERROR, net::curlText(CURLE_RECV_ERROR));
        return -1;
    }
    if (d->abandonedByClose())
        return -1;
    if (d->pending() < size && !d->done) {
        d->resume();
        d->pump([this, size] { return d->pending() >= size; });
    }
    const qsizetype available = d->pending();
    // A transfer that failed fails the read that cannot be filled.
    if (available < size && d->done && d->result != CURLE_OK) {
        const CURLcode code = d->result;
        d->endTransfer();
        d->failWith(code);
        return -1;
    }
    const qsizetype n = std::min(available, qsizetype(size));
    std::memcpy(data, d->buffer.constData() + d->position, size_t(n));
    d->position += n;
    if (d->position == d->buffer.size() || d->position >= kHighWater) {
        d->buffer.remove(0, d->position);
        d->position = 0;
    }
    return n;
}

bool Session::finishDownload()
{
    if (d->transfer != Impl::Transfer::Download)
        return false;
    if (d->abandonedByClose())
        return false;
    if (!d->done) {
        d->discard = true;
        d->buffer.clear();
        d->position = 0;
        d->resume();
        d->pump([] { return false; });
    }
    return d->conclude();
}

void Session::abortTransfer()
{
    if (d->transfer != Impl::Transfer::None)
        d->endTransfer();
}

qint64 Session::transferred() const
{
    return d->moved;
}

QString Session::lastReply() const
{
    return d->replies.isEmpty() ? QString() : d->replies.constLast().second;
}

const Failure &Session::failure() const
{
    return d->failure;
}

void Session::setFailure(int code, const QString &text)
{
    d->setFailure(code, text);
}

void Session::setConnectTo(const QStringList &entries)
{
    connectToEntries() = entries;
}

} // namespace ftp
