#pragma once

#include "platform/ftp/ftplisting.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// One FTP session over libcurl: a login on one server, the control
// connection kept between calls, and a remote folder kept here as an
// absolute path. Every call returns when it is done; the streaming
// transfers return between pieces, so the caller can do its own work in
// between. libcurl's waits run on a thread of the session's own, so the
// caller's thread never waits on the server, also not for a final reply or
// a goodbye; it sleeps until there is something to do.
//
// A request or transfer that goes without progress for the stall time ends
// as failed: progress is a whole reply of the server, a kilobyte of data
// sent or received, or the rest of a file; a trickle of bytes is none.
// A connection that stalled is cut, without a goodbye, and never used
// again: the next call opens another and logs in anew. A listing longer
// than any real folder's ends the call.
//
// Credentials go to libcurl through its user and password options only,
// never into an address; the password is masked in every reply text kept.
// A name that holds a line end or a NUL character is refused, so nothing
// outside can add a command of its own.
namespace ftp {

// What the last failed call reports.
struct Failure
{
    // libcurl's code and its text in Spanish, or a code of this layer (not
    // connected, a transfer under way) with a text of its own.
    int code = 0;
    QString text;
    // The server's reply that refused the request (login, a missing file or
    // folder, a refused command), "" when the failure is not a refusal;
    // without control characters, its lines joined by CR LF.
    QString reply;

    bool refused() const { return !reply.isEmpty(); }
};

enum class SizeResult { Found, Missing, Failed };

class Session
{
public:
    Session();
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Passive (the default) or active data connections, from the next open.
    void setPassive(bool passive);
    // Binary or ASCII transfers, from the next transfer.
    void setBinary(bool binary);
    // Seconds a request or a transfer may go without progress before it
    // ends (default 60), from the next request.
    void setStallTimeout(int seconds);
    // While a request waits on the server, the calling thread handles its
    // own events as they come (timers, posted events, paints; the
    // operator's input waits), so that the caller's windows keep running.
    // Calls made from them into this session fail as during a transfer; a
    // close ends the request at once and takes effect when it has ended.
    void setEventsWhileWaiting(bool on);

    // Logs in on host:port (port 0: 21); an empty user logs in anonymously.
    // Any open session is closed first. The remote folder starts as the
    // folder the server puts the user in. A close asked for meanwhile makes
    // it fail.
    bool open(const QString &host, quint16 port, const QString &user, const QString &password);
    // Logs out. During a streaming transfer the transfer is abandoned at its
    // next step and the session closes then; during a request the request
    // ends at once as failed and the session closes then.
    void close();
    bool isOpen() const;
    // True while a streaming transfer or a request is under way; other calls
    // then fail.
    bool busy() const;

    // The remote folder, absolute, without a trailing "/" (but "/").
    QString directory() const;
    // `path` resolved against the remote folder ("..", "." and repeated "/"
    // worked out; a path starting with "/" taken as it stands).
    QString resolve(const QString &path) const;
    // Enters a folder: it becomes the remote folder when the server accepts
    // it (CWD).
    bool changeDirectory(const QString &path);
    bool makeDirectory(const QString &path);
    bool removeDirectory(const QString &path);
    bool deleteFile(const QString &path);
    bool rename(const QString &from, const QString &to);
    // The size of a remote file in bytes (SIZE, asked in binary).
    SizeResult size(const QString &path, qint64 &bytes);
    // The entries of the remote folder (MLSD; LIST where the server knows no
    // MLSD); nothing on failure, also for a listing past kListingLimit bytes
    // (the connection is then cut).
    std::optional<QList<Entry>> list();

    // Streaming upload: start (the server has accepted the file when it
    // returns true), write pieces, finish (true when the server has stored
    // the whole file). On failure the transfer is over.
    bool startUpload(const QString &path);
    bool write(const char *data, qint64 size);
    bool finishUpload();
    // Streaming download: start (the server is sending when it returns
    // true; `size`, when known, lets the last bytes of the file count as
    // progress), read pieces (the bytes read, 0 at the end, once the server
    // has confirmed the transfer; -1 on failure), finish (the rest is read
    // and dropped; true when the server confirmed the transfer).
    bool startDownload(const QString &path, qint64 size = -1);
    qint64 read(char *data, qint64 size);
    bool finishDownload();
    // Ends a streaming transfer at once.
    void abortTransfer();
    // Bytes of the current or last streaming transfer moved so far (also
    // those a finished download dropped).
    qint64 transferred() const;
    // The server's last reply to the last request ("" when none), as
    // Failure::reply keeps it.
    QString lastReply() const;

    const Failure &failure() const;
    // Records a failure of the caller's own (a local file that cannot be
    // read, ...), for callers that report through failure().
    void setFailure(int code, const QString &text);

    // Tests reach fixed ports on a local server: entries
    // "HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT" (libcurl's connect-to
    // form) for every session from its next open. A session that uses them
    // bypasses any proxy. An empty list ends the redirect.
    static void setConnectTo(const QStringList &entries);

    // Codes of this layer's own failures.
    static constexpr int kNotConnected = 7;       // as libcurl's "couldn't connect"
    static constexpr int kTransferUnderWay = 93;  // as libcurl's "called from within callback"
    // Their texts.
    static const QString kNotConnectedText;
    static const QString kTransferUnderWayText;
    // libcurl's code for a file over the size a caller can handle.
    static constexpr int kFileTooLarge = 63;
    // The longest listing read, far beyond any real folder's.
    static constexpr qint64 kListingLimit = 64 * 1024 * 1024;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ftp
