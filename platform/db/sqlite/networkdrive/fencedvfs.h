#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

struct sqlite3;

// The filesystem layer under the connections to a database file on a
// network drive. Such a file is changed from one machine at a time, under a
// hold that the machine renews (MachineLock). A machine that lost its hold
// without knowing it (its link or its process froze for minutes) may still
// have calls under way, or start new ones, when it comes back; none of them
// may reach the file the machine that took over works on:
// - Once the hold's lease has run out by this machine's own clock, nothing
//   more is written, synced, truncated or deleted, and no journal is made.
// - The rollback journal is named after the copy token of the file (its
//   application id; "<file>-journal" for a file never taken over). The
//   machine that takes a file over puts a fresh copy with a token of its
//   own in the file's place: a late write through an open handle reaches
//   the old copy, and a journal made or deleted by name belongs to the old
//   token, which no one reads any more.
// - The journal's deletion is a transaction's commit. Right before it, the
//   hold is confirmed against the share (Lease::confirmWith): a machine
//   taking the file over puts its claim beside the file, and a lasting mark
//   of the copy it replaces, before it touches the journal, so a commit
//   that finds neither there either deletes the journal before the
//   takeover takes it away (and the takeover's copy holds the commit) or
//   finds it gone. A journal gone before the commit deleted it was taken
//   away by the machine taking the file over, which rolled it back into
//   its copy: the commit fails, as the transaction did not count.
// The program opens a file on a local disk through this layer too, without
// a hold and so without a fence: a file taken over keeps its journal's
// name wherever it lies, and the journal left by a half-done write is
// rolled back at the first read, on a local disk as on the share.
// Before the engine rolls a journal back, under the file's exclusive lock,
// every journal beside the file is judged, whatever its name (see
// journalcheck.h): the file's own is rolled back, under the name the
// engine looks for (the sqlite3 shell names it "<file>-journal" whatever
// the token); the others (of another token, or of an older state of the
// file) are set aside, never played back, and the open says so
// (takeJournalNotices). When one cannot be read or moved, none is played
// back and the read fails (journalRefusal says why).
namespace ado::sqlite {

// How long a hold may change the file: until a moment of the boot clock,
// which keeps counting while the machine sleeps or the process is stopped.
class Lease
{
public:
    static qint64 now(); // nanoseconds of the boot clock

    bool valid() const { return !m_ended.load() && now() < m_until.load(); }
    bool ended() const { return m_ended.load(); }
    qint64 until() const { return m_until.load(); }
    void holdUntil(qint64 until) { m_until.store(until); }
    // For good: the hold was lost.
    void end() { m_ended.store(true); }

    // Right before a commit counts (the journal is synced, the file written
    // and synced, the journal about to be deleted), the hold is confirmed
    // against the share itself, not only this machine's clock: a machine
    // that was taken over while it still counted on its lease learns so
    // before it reports the commit done. `confirm` is asked then (a lease
    // without one is confirmed by the clock alone).
    void confirmWith(std::function<bool()> confirm)
    {
        const std::lock_guard lock(m_confirmMutex);
        m_confirm = std::move(confirm);
    }
    bool confirmed() const
    {
        const std::lock_guard lock(m_confirmMutex);
        return valid() && (!m_confirm || m_confirm()) && valid();
    }

private:
    std::atomic<qint64> m_until{0};
    std::atomic<bool> m_ended{false};
    mutable std::mutex m_confirmMutex;
    std::function<bool()> m_confirm;
};

// The name of the VFS (registered on first use). It passes every call to
// the process's default VFS of the moment.
const char *fencedVfsName();

// While it lives, the database file that sqlite3_open_v2 opens through the
// fenced VFS on this thread is changed under `lease`; a file opened without
// one lies on a local disk and is not fenced.
class FencedOpen
{
public:
    explicit FencedOpen(std::shared_ptr<Lease> lease);
    ~FencedOpen();
    FencedOpen(const FencedOpen &) = delete;
    FencedOpen &operator=(const FencedOpen &) = delete;
};

// Reads `size` bytes at `offset` of the connection's database file through
// its own handle, without a lock (a handle of the process's own would drop
// the engine's locks when closed). False when fewer bytes are there.
bool readDatabaseFile(sqlite3 *db, void *out, int size, qint64 offset);
// Whether reading the connection's database file through its own handle
// fails right now (an I/O error, not a file cut short): the link to the
// file server is gone.
bool databaseFileUnreadable(sqlite3 *db);
// The size of the connection's database file; -1 when it cannot be read.
qint64 databaseFileSize(sqlite3 *db);

// What the connection's reads have set aside beside its file since the
// last call, one text each (for the operator and the error log).
QStringList takeJournalNotices(sqlite3 *db);
// Why a read of the connection's file failed without playing back a
// journal beside it (one that could not be judged or moved): empty when
// none stopped it.
QString journalRefusal(sqlite3 *db);

// The copy token of the file a connection has open (0: never taken over).
quint32 fileToken(sqlite3 *db);
// The token in a database header's first 100 bytes.
quint32 headerToken(const unsigned char *header);
constexpr int kTokenOffset = 68;

// The rollback journal of `databaseFile` under `token`.
QString journalFile(const QString &databaseFile, quint32 token);

} // namespace ado::sqlite
