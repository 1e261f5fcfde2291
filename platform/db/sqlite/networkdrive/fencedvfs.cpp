#include "platform/db/sqlite/networkdrive/fencedvfs.h"

#include "platform/db/sqlite/networkdrive/journalcheck.h"
#include "platform/db/sqlite/networkdrive/machinerecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QtEndian>

#include <sqlite3.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <unordered_map>
#include <utility>

namespace ado::sqlite {

namespace {

// Room for the file object of the VFS underneath (the system's, or a test
// filesystem wrapped around it).
constexpr int kInnerRoom = 4096;

struct Shim
{
    sqlite3_file base;
    sqlite3_file *inner = nullptr;
    std::shared_ptr<Lease> lease;
    bool gated = false; // a database file or journal of a hold
    bool mainFile = false;
    quint32 token = 0;
    char *path = nullptr; // the journal's own name, when not sqlite's
    // Of a database file:
    const char *journalName = nullptr; // sqlite's name of its journal
    QString file;                      // its name
    bool readOnly = false;
    int lockLevel = SQLITE_LOCK_NONE; // the engine's lock on it
    bool swept = false;               // the journals of other copies were looked for
    QStringList notices;              // what was set aside, for the open to say
    QString refusal;                  // why no journal may be played back
};

constexpr size_t innerOffset()
{
    return (sizeof(Shim) + 15) & ~size_t(15);
}

Shim *shim(sqlite3_file *f)
{
    return reinterpret_cast<Shim *>(f);
}

sqlite3_file *inner(sqlite3_file *f)
{
    return shim(f)->inner;
}

bool mayChange(sqlite3_file *f)
{
    const Shim *s = shim(f);
    return !s->gated || (s->lease && s->lease->valid());
}

sqlite3_vfs g_vfs;
std::once_flag g_registered;
thread_local std::shared_ptr<Lease> t_opening;

// The database files open through the VFS, by the address of the name
// sqlite gives their journal: it hands that same address to xAccess and
// xDelete.
std::mutex &journalsMutex()
{
    static std::mutex m;
    return m;
}

std::unordered_map<const char *, Shim *> &journals()
{
    static std::unordered_map<const char *, Shim *> j;
    return j;
}

struct JournalOf
{
    std::shared_ptr<Lease> lease;
    quint32 token = 0;
    bool gated = false;
};

// The database file whose journal sqlite names `name`: open for as long as
// the engine calls on its journal.
Shim *databaseOf(const char *name)
{
    const std::lock_guard lock(journalsMutex());
    const auto found = journals().find(name);
    return found == journals().end() ? nullptr : found->second;
}

bool journalOf(const char *name, JournalOf *out)
{
    const Shim *db = databaseOf(name);
    if (!db)
        return false;
    out->lease = db->lease;
    out->token = db->token;
    out->gated = db->gated;
    return true;
}

sqlite3_vfs *below()
{
    return sqlite3_vfs_find(nullptr);
}

QByteArray journalPath(const char *sqliteName, quint32 token)
{
    QByteArray path(sqliteName);
    if (token != 0)
        path += QByteArray::number(token, 16).rightJustified(8, '0');
    return path;
}

void destroy(Shim *s)
{
    if (s->mainFile && s->journalName) {
        const std::lock_guard lock(journalsMutex());
        journals().erase(s->journalName);
    }
    sqlite3_free(s->path);
    s->~Shim();
}

int shimClose(sqlite3_file *f)
{
    sqlite3_file *in = inner(f);
    const int rc = in->pMethods ? in->pMethods->xClose(in) : SQLITE_OK;
    destroy(shim(f));
    return rc;
}

int shimRead(sqlite3_file *f, void *out, int amount, sqlite3_int64 offset)
{
    return inner(f)->pMethods->xRead(inner(f), out, amount, offset);
}

int shimWrite(sqlite3_file *f, const void *data, int amount, sqlite3_int64 offset)
{
    if (!mayChange(f))
        return SQLITE_IOERR_WRITE;
    return inner(f)->pMethods->xWrite(inner(f), data, amount, offset);
}

int shimTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    if (!mayChange(f))
        return SQLITE_IOERR_TRUNCATE;
    return inner(f)->pMethods->xTruncate(inner(f), size);
}

int shimSync(sqlite3_file *f, int flags)
{
    if (!mayChange(f))
        return SQLITE_IOERR_FSYNC;
    return inner(f)->pMethods->xSync(inner(f), flags);
}

int shimFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return inner(f)->pMethods->xFileSize(inner(f), size);
}

int shimLock(sqlite3_file *f, int level)
{
    const int rc = inner(f)->pMethods->xLock(inner(f), level);
    if (rc == SQLITE_OK && level > shim(f)->lockLevel)
        shim(f)->lockLevel = level;
    return rc;
}

int shimUnlock(sqlite3_file *f, int level)
{
    const int rc = inner(f)->pMethods->xUnlock(inner(f), level);
    if (rc == SQLITE_OK && level < shim(f)->lockLevel)
        shim(f)->lockLevel = level;
    return rc;
}

int shimCheckReservedLock(sqlite3_file *f, int *out)
{
    return inner(f)->pMethods->xCheckReservedLock(inner(f), out);
}

int shimFileControl(sqlite3_file *f, int op, void *arg)
{
    // A size hint may grow the file.
    if (op == SQLITE_FCNTL_SIZE_HINT && !mayChange(f))
        return SQLITE_IOERR_TRUNCATE;
    return inner(f)->pMethods->xFileControl(inner(f), op, arg);
}

int shimSectorSize(sqlite3_file *f)
{
    return inner(f)->pMethods->xSectorSize(inner(f));
}

int shimDeviceCharacteristics(sqlite3_file *f)
{
    return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
}

int shimShmMap(sqlite3_file *f, int region, int size, int extend, void volatile **out)
{
    const sqlite3_io_methods *m = inner(f)->pMethods;
    if (m->iVersion < 2 || !m->xShmMap)
        return SQLITE_IOERR_SHMMAP;
    if (extend && !mayChange(f))
        return SQLITE_IOERR_SHMMAP;
    return m->xShmMap(inner(f), region, size, extend, out);
}

int shimShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    const sqlite3_io_methods *m = inner(f)->pMethods;
    return m->iVersion < 2 || !m->xShmLock ? SQLITE_IOERR_SHMLOCK : m->xShmLock(inner(f), offset, n, flags);
}

void shimShmBarrier(sqlite3_file *f)
{
    const sqlite3_io_methods *m = inner(f)->pMethods;
    if (m->iVersion >= 2 && m->xShmBarrier)
        m->xShmBarrier(inner(f));
}

int shimShmUnmap(sqlite3_file *f, int deleteFlag)
{
    const sqlite3_io_methods *m = inner(f)->pMethods;
    return m->iVersion < 2 || !m->xShmUnmap ? SQLITE_OK : m->xShmUnmap(inner(f), deleteFlag);
}

int shimFetch(sqlite3_file *f, sqlite3_int64 offset, int amount, void **out)
{
    const sqlite3_io_methods *m = inner(f)->pMethods;
    if (m->iVersion < 3 || !m->xFetch) {
        *out = nullptr;
        return SQLITE_OK;
    }
    return m->xFetch(inner(f), offset, amount, out);
}

int shimUnfetch(sqlite3_file *f, sqlite3_int64 offset, void *p)
{
    const sqlite3_io_methods *m = inner(f)->pMethods;
    return m->iVersion < 3 || !m->xUnfetch ? SQLITE_OK : m->xUnfetch(inner(f), offset, p);
}

const sqlite3_io_methods kMethods = {
    3,           shimClose,    shimRead,      shimWrite,        shimTruncate,  shimSync,
    shimFileSize, shimLock,    shimUnlock,    shimCheckReservedLock, shimFileControl, shimSectorSize,
    shimDeviceCharacteristics, shimShmMap,    shimShmLock,      shimShmBarrier, shimShmUnmap, shimFetch,
    shimUnfetch,
};

quint32 readToken(sqlite3_file *f)
{
    unsigned char bytes[4] = {};
    if (f->pMethods->xRead(f, bytes, 4, kTokenOffset) != SQLITE_OK)
        return 0; // a file too short for a header: never taken over
    return qFromBigEndian<quint32>(bytes);
}

int shimOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    Shim *s = new (f) Shim;
    s->base.pMethods = nullptr;
    s->inner = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(f) + innerOffset());
    s->inner->pMethods = nullptr;
    sqlite3_vfs *real = below();
    if (!real || real->szOsFile > kInnerRoom) {
        destroy(s);
        return SQLITE_CANTOPEN;
    }
    const char *realName = name;
    if (flags & SQLITE_OPEN_MAIN_DB) {
        // Without a hold the file lies on a local disk: nothing to fence.
        s->gated = t_opening != nullptr;
        s->mainFile = true;
        s->lease = t_opening;
        s->readOnly = (flags & SQLITE_OPEN_READONLY) != 0;
        s->file = QFile::decodeName(name);
    } else if (flags & SQLITE_OPEN_MAIN_JOURNAL) {
        JournalOf of;
        if (name && journalOf(name, &of)) {
            s->gated = of.gated;
            s->lease = of.lease;
            s->token = of.token;
            if ((flags & SQLITE_OPEN_CREATE) && !mayChange(f)) {
                destroy(s);
                return SQLITE_CANTOPEN;
            }
            if (of.token != 0) {
                const QByteArray path = journalPath(name, of.token);
                s->path = static_cast<char *>(sqlite3_malloc(int(path.size()) + 1));
                if (!s->path) {
                    destroy(s);
                    return SQLITE_NOMEM;
                }
                std::memcpy(s->path, path.constData(), size_t(path.size()) + 1);
                realName = s->path;
            }
        }
    }
    const int rc = real->xOpen(real, realName, s->inner, flags, outFlags);
    if (rc != SQLITE_OK || !s->inner->pMethods) {
        if (s->inner->pMethods)
            s->inner->pMethods->xClose(s->inner);
        destroy(s);
        return rc != SQLITE_OK ? rc : SQLITE_CANTOPEN;
    }
    if (s->mainFile) {
        s->token = readToken(s->inner);
        s->journalName = sqlite3_filename_journal(name);
        if (s->journalName) {
            const std::lock_guard lock(journalsMutex());
            journals()[s->journalName] = s;
        }
    }
    s->base.pMethods = &kMethods;
    return SQLITE_OK;
}

int shimDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    sqlite3_vfs *real = below();
    JournalOf of;
    if (!name || !journalOf(name, &of))
        return real->xDelete(real, name, syncDir);
    if (!of.gated)
        return real->xDelete(real, journalPath(name, of.token).constData(), syncDir);
    if (!of.lease || !of.lease->confirmed())
        return SQLITE_IOERR_DELETE;
    const int rc = real->xDelete(real, journalPath(name, of.token).constData(), syncDir);
    // Taken away before the commit deleted it: the commit did not happen.
    return rc == SQLITE_IOERR_DELETE_NOENT ? SQLITE_IOERR_DELETE : rc;
}

// The journals beside the file under other names than the one its copy
// token gives its own, in the order of their names.
QStringList otherJournals(const Shim *db, const QString &own)
{
    const QFileInfo info(db->file);
    const QString ownName = QFileInfo(own).fileName();
    QStringList out;
    const QDir folder = info.absoluteDir();
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (name != ownName && journal::isJournalName(info.fileName(), name))
            out << folder.filePath(name);
    }
    return out;
}

// What a journal beside the file is to it as it is now.
enum class Verdict {
    Own,   // the one to roll back into it
    Aside, // of another copy or of an older state of it
    Idle,  // holds no write: the engine passes over it
};

// The verdict on `journal`; nothing (and errno) when it cannot be read.
std::optional<Verdict> verdictOn(Shim *db, const QString &journal)
{
    const int fd = ::open(QFile::encodeName(journal).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? std::optional<Verdict>(Verdict::Aside) : std::nullopt;
    sqlite3_file *file = db->inner;
    sqlite3_int64 size = 0;
    std::optional<Verdict> verdict;
    int error = EIO;
    char first = 0;
    const qint64 got = record::readAt(fd, &first, 1, 0);
    if (got < 0) {
        error = errno;
    } else if (got == 0 || first == 0) {
        verdict = Verdict::Idle; // see journal::holdsAWrite
    } else if (file->pMethods->xFileSize(file, &size) == SQLITE_OK) {
        const auto read = [file](void *out, int n, qint64 offset) {
            return file->pMethods->xRead(file, out, n, offset) == SQLITE_OK;
        };
        verdict = journal::judge(fd, size, read) == journal::Fit::Belongs ? Verdict::Own : Verdict::Aside;
    }
    ::close(fd);
    errno = error;
    return verdict;
}

// Clears the file's own name of a journal that holds no write (empty, or
// zeroed), for the file's journal under another name to take it. False
// (and errno) when a journal that holds one is there.
bool clearIdle(const QString &own)
{
    const QByteArray path = QFile::encodeName(own);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    const bool idle = !journal::holdsAWrite(fd);
    ::close(fd);
    if (!idle) {
        errno = EEXIST;
        return false;
    }
    return ::unlink(path.constData()) == 0 || errno == ENOENT;
}

bool setAside(Shim *db, const QString &journal, bool otherCopy)
{
    const QString aside = journal::setAside(db->file, journal);
    if (aside.isEmpty()) {
        db->refusal = journal::notMovedRefusal(db->file, journal, errno, false);
        return false;
    }
    db->notices << journal::setAsideNotice(db->file, journal, aside, otherCopy);
    return true;
}

// Before the engine takes a journal beside the file for hot, under the
// file's exclusive lock (nobody writes the file or plays a journal back
// meanwhile), every journal beside it is judged, whatever its name: the
// one that belongs to the file as it is is put under the name the engine
// looks for and rolled back; the others (of other copies, of older states
// of the file) are set aside. False, with the shim's refusal set, when one
// of them cannot be judged or set aside: then the engine plays none back.
// `*exists` says whether a journal is left under the file's own name.
bool settleJournals(Shim *db, const QString &own, int *exists)
{
    if (db->readOnly || (db->gated && !(db->lease && db->lease->valid()))) {
        db->swept = true; // it may change nothing beside the file
        return true;
    }
    const QStringList others = db->swept ? QStringList() : otherJournals(db, own);
    if (!*exists && others.isEmpty()) {
        db->swept = true;
        return true;
    }
    sqlite3_file *file = db->inner;
    const int before = db->lockLevel;
    if (before < SQLITE_LOCK_SHARED)
        return true;
    if (before < SQLITE_LOCK_EXCLUSIVE) {
        // Once, without waiting: another program with the file open has
        // already looked at its journals.
        if (file->pMethods->xLock(file, SQLITE_LOCK_RESERVED) != SQLITE_OK)
            return true;
        if (file->pMethods->xLock(file, SQLITE_LOCK_EXCLUSIVE) != SQLITE_OK) {
            file->pMethods->xUnlock(file, SQLITE_LOCK_SHARED);
            return true;
        }
    }
    const auto settle = [&]() -> bool {
        // The file's own journal, under any name: the one under its own
        // name first.
        QString chosen;
        QStringList aside;
        for (const QString &journal : (*exists ? QStringList{own} : QStringList()) + others) {
            const std::optional<Verdict> verdict = verdictOn(db, journal);
            if (!verdict) {
                db->refusal = journal::unreadableRefusal(db->file, journal, errno);
                return false;
            }
            // One that holds no write is left be, and never chosen over
            // one that holds the file's.
            if (*verdict == Verdict::Idle)
                continue;
            if (*verdict == Verdict::Own && chosen.isEmpty())
                chosen = journal;
            else if (QFileInfo::exists(journal))
                aside << journal;
        }
        for (const QString &journal : aside) {
            if (!setAside(db, journal, journal != own))
                return false;
        }
        if (!chosen.isEmpty() && chosen != own) {
            // Never over another file: one under the file's own name that
            // held a write was set aside above, and one that holds none
            // gives way.
            if (!clearIdle(own) || !journal::moveTo(chosen, own)) {
                db->refusal = journal::notMovedRefusal(db->file, chosen, errno, true);
                return false;
            }
            record::syncFolder(db->file);
        }
        return true;
    };
    const bool settled = settle();
    if (settled) {
        db->swept = true;
        *exists = QFileInfo::exists(own) ? 1 : 0;
    }
    if (before < SQLITE_LOCK_EXCLUSIVE)
        file->pMethods->xUnlock(file, SQLITE_LOCK_SHARED);
    return settled;
}

int shimAccess(sqlite3_vfs *, const char *name, int flags, int *out)
{
    sqlite3_vfs *real = below();
    Shim *db = name ? databaseOf(name) : nullptr;
    if (!db)
        return real->xAccess(real, name, flags, out);
    const QByteArray own = journalPath(name, db->token);
    const int rc = real->xAccess(real, own.constData(), flags, out);
    if (rc == SQLITE_OK && flags == SQLITE_ACCESS_EXISTS && (*out || !db->swept)
        && !settleJournals(db, QFile::decodeName(own), out))
        return SQLITE_IOERR_ACCESS;
    return rc;
}

int shimFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    sqlite3_vfs *real = below();
    return real->xFullPathname(real, name, size, out);
}

void *shimDlOpen(sqlite3_vfs *, const char *name)
{
    sqlite3_vfs *real = below();
    return real->xDlOpen(real, name);
}

void shimDlError(sqlite3_vfs *, int size, char *out)
{
    sqlite3_vfs *real = below();
    real->xDlError(real, size, out);
}

void (*shimDlSym(sqlite3_vfs *, void *handle, const char *symbol))(void)
{
    sqlite3_vfs *real = below();
    return real->xDlSym(real, handle, symbol);
}

void shimDlClose(sqlite3_vfs *, void *handle)
{
    sqlite3_vfs *real = below();
    real->xDlClose(real, handle);
}

int shimRandomness(sqlite3_vfs *, int size, char *out)
{
    sqlite3_vfs *real = below();
    return real->xRandomness(real, size, out);
}

int shimSleep(sqlite3_vfs *, int micros)
{
    sqlite3_vfs *real = below();
    return real->xSleep(real, micros);
}

int shimCurrentTime(sqlite3_vfs *, double *out)
{
    sqlite3_vfs *real = below();
    return real->xCurrentTime(real, out);
}

int shimGetLastError(sqlite3_vfs *, int size, char *out)
{
    sqlite3_vfs *real = below();
    return real->xGetLastError ? real->xGetLastError(real, size, out) : 0;
}

int shimCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out)
{
    sqlite3_vfs *real = below();
    if (real->iVersion >= 2 && real->xCurrentTimeInt64)
        return real->xCurrentTimeInt64(real, out);
    double days = 0;
    const int rc = real->xCurrentTime(real, &days);
    *out = sqlite3_int64(days * 86400000.0);
    return rc;
}

void registerVfs()
{
    sqlite3_vfs *real = sqlite3_vfs_find(nullptr);
    g_vfs = sqlite3_vfs{};
    g_vfs.iVersion = 2;
    g_vfs.szOsFile = int(innerOffset()) + kInnerRoom;
    g_vfs.mxPathname = real ? real->mxPathname : 512;
    g_vfs.zName = "rc-unidad-de-red";
    g_vfs.xOpen = shimOpen;
    g_vfs.xDelete = shimDelete;
    g_vfs.xAccess = shimAccess;
    g_vfs.xFullPathname = shimFullPathname;
    g_vfs.xDlOpen = shimDlOpen;
    g_vfs.xDlError = shimDlError;
    g_vfs.xDlSym = shimDlSym;
    g_vfs.xDlClose = shimDlClose;
    g_vfs.xRandomness = shimRandomness;
    g_vfs.xSleep = shimSleep;
    g_vfs.xCurrentTime = shimCurrentTime;
    g_vfs.xGetLastError = shimGetLastError;
    g_vfs.xCurrentTimeInt64 = shimCurrentTimeInt64;
    sqlite3_vfs_register(&g_vfs, 0);
}

sqlite3_file *mainFile(sqlite3 *db)
{
    sqlite3_file *f = nullptr;
    if (!db || sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || !f->pMethods)
        return nullptr;
    return f;
}

} // namespace

qint64 Lease::now()
{
    struct timespec t = {};
    ::clock_gettime(CLOCK_BOOTTIME, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

const char *fencedVfsName()
{
    std::call_once(g_registered, registerVfs);
    return g_vfs.zName;
}

FencedOpen::FencedOpen(std::shared_ptr<Lease> lease)
{
    t_opening = std::move(lease);
}

FencedOpen::~FencedOpen()
{
    t_opening.reset();
}

bool readDatabaseFile(sqlite3 *db, void *out, int size, qint64 offset)
{
    sqlite3_file *f = mainFile(db);
    return f && f->pMethods->xRead(f, out, size, offset) == SQLITE_OK;
}

bool databaseFileUnreadable(sqlite3 *db)
{
    sqlite3_file *f = mainFile(db);
    unsigned char header[100];
    if (!f)
        return false;
    const int rc = f->pMethods->xRead(f, header, int(sizeof header), 0);
    return rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ;
}

qint64 databaseFileSize(sqlite3 *db)
{
    sqlite3_file *f = mainFile(db);
    sqlite3_int64 size = 0;
    return f && f->pMethods->xFileSize(f, &size) == SQLITE_OK ? qint64(size) : -1;
}

quint32 fileToken(sqlite3 *db)
{
    sqlite3_file *f = mainFile(db);
    if (f && f->pMethods == &kMethods)
        return shim(f)->token;
    return f ? readToken(f) : 0;
}

QStringList takeJournalNotices(sqlite3 *db)
{
    sqlite3_file *f = mainFile(db);
    if (!f || f->pMethods != &kMethods)
        return {};
    QStringList out;
    out.swap(shim(f)->notices);
    return out;
}

QString journalRefusal(sqlite3 *db)
{
    sqlite3_file *f = mainFile(db);
    return f && f->pMethods == &kMethods ? shim(f)->refusal : QString();
}

quint32 headerToken(const unsigned char *header)
{
    return qFromBigEndian<quint32>(header + kTokenOffset);
}

QString journalFile(const QString &databaseFile, quint32 token)
{
    return QFile::decodeName(journalPath(QFile::encodeName(databaseFile + QStringLiteral("-journal")).constData(), token));
}

} // namespace ado::sqlite
