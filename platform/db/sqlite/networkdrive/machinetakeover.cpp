#include "platform/db/sqlite/networkdrive/machinetakeover.h"

#include "platform/db/sqlite/networkdrive/fencedvfs.h"
#include "platform/db/sqlite/networkdrive/journalcheck.h"
#include "platform/db/sqlite/networkdrive/machinerecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace ado::sqlite::takeover {

namespace {

using record::Fd;

QString hex8(quint32 token)
{
    return QString::number(token, 16).rightJustified(8, QLatin1Char('0'));
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Copies what `in` has open into a new `path` with `mode`; false with errno.
bool copyInto(int in, const QByteArray &path, mode_t mode, const std::function<bool()> &goOn)
{
    Fd out(::open(path.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!out)
        return false;
    std::vector<char> buffer(1 << 20);
    for (qint64 at = 0;;) {
        const qint64 n = record::readAt(in, buffer.data(), qint64(buffer.size()), at);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (!goOn()) {
            errno = ETIMEDOUT;
            return false;
        }
        if (!record::writeAt(out.get(), buffer.data(), n, at))
            return false;
        at += n;
    }
    return ::fchmod(out.get(), mode & 07777) == 0 && ::fsync(out.get()) == 0;
}

// "3,5 MB", "40 KB": a size as the operator reads it.
QString bytesText(qint64 bytes)
{
    const QLocale spanish(QLocale::Spanish);
    if (bytes < 1024 * 1024)
        return spanish.toString((bytes + 1023) / 1024) + QStringLiteral(" KB");
    return spanish.toString(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

// Why a copy of `needed` bytes beside `databaseFile` failed with `error`.
// A share that is full answers some writes with an I/O error rather than
// "no space": the room left on it tells.
QString copyFailure(const QString &databaseFile, int error, qint64 needed)
{
    struct statvfs fs = {};
    const bool known =
        ::statvfs(QFile::encodeName(QFileInfo(databaseFile).absolutePath()).constData(), &fs) == 0 && fs.f_blocks > 0;
    const qint64 room = known ? qint64(fs.f_bavail) * qint64(fs.f_frsize) : -1;
    if (error != ENOSPC && error != EDQUOT && !(known && room < needed))
        return QStringLiteral("no se puede copiar: ") + systemError(error);
    QString why = QStringLiteral("no hay lugar libre en la unidad de red para copiarla entera, como se hace para "
                                 "tomarla: hacen falta %1 libres")
                      .arg(bytesText(needed));
    if (known)
        why += QStringLiteral(" (hay %1)").arg(bytesText(room));
    return why + QStringLiteral("; libere ese lugar en la unidad de red");
}

// Rolls the copy back with the journal beside it, if any, and gives it its
// token.
bool seal(const QByteArray &copy, quint32 token, QString *error, bool *full)
{
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(copy.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray sql = "PRAGMA journal_mode = DELETE; PRAGMA application_id = "
                               + QByteArray::number(qint32(token)) + ';';
        rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        *error = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        *full = (rc & 0xff) == SQLITE_FULL || (db && (sqlite3_extended_errcode(db) & 0xff) == SQLITE_FULL);
    }
    sqlite3_close_v2(db);
    if (rc == SQLITE_OK && QFileInfo::exists(QFile::decodeName(copy + "-journal"))) {
        *error = QStringLiteral("el diario de la copia quedó sin deshacer");
        return false;
    }
    return rc == SQLITE_OK;
}

// The journal of the copy replaced (one its holder may still have made
// late) and every rescue file. A journal of another copy stays for the
// first read of the new one, which sets it aside and says so.
void removeFormerJournals(const QString &databaseFile, quint32 oldToken)
{
    ::unlink(QFile::encodeName(journalFile(databaseFile, oldToken)).constData());
    const QFileInfo info(databaseFile);
    const QString rescues = info.fileName() + QStringLiteral("-equipo-rescate");
    QDir folder = info.absoluteDir();
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.startsWith(rescues))
            ::unlink(QFile::encodeName(folder.filePath(name)).constData());
    }
}

// Whether the rescued journal belongs to the copy as it was read (a
// journal of an older state of the file is never played back).
bool rescueBelongs(const QByteArray &copy, const QByteArray &rescue)
{
    Fd saved(::open(rescue.constData(), O_RDONLY | O_CLOEXEC));
    Fd file(::open(copy.constData(), O_RDONLY | O_CLOEXEC));
    struct stat st = {};
    if (!saved || !file || ::fstat(file.get(), &st) != 0)
        return true;
    const int fd = file.get();
    const auto read = [fd](void *out, int size, qint64 offset) {
        return record::readAt(fd, static_cast<char *>(out), size, offset) == size;
    };
    return journal::judge(saved.get(), st.st_size, read) == journal::Fit::Belongs;
}

// The file's own journal under another name than the one its token gives
// it (the sqlite3 shell names it "<file>-journal" whatever the token): the
// first journal beside the file that belongs to it as `fileFd` has it.
QByteArray journalUnderAnotherName(const QString &databaseFile, const QByteArray &tokenName, int fileFd, qint64 size)
{
    const QFileInfo info(databaseFile);
    const QString tokenFileName = QFileInfo(QFile::decodeName(tokenName)).fileName();
    const QDir folder = info.absoluteDir();
    const auto read = [fileFd](void *out, int n, qint64 offset) {
        return record::readAt(fileFd, static_cast<char *>(out), n, offset) == n;
    };
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (name == tokenFileName || !journal::isJournalName(info.fileName(), name))
            continue;
        const QByteArray path = QFile::encodeName(info.absolutePath() + QLatin1Char('/') + name);
        Fd candidate(::open(path.constData(), O_RDONLY | O_CLOEXEC));
        if (candidate && journal::holdsAWrite(candidate.get())
            && journal::judge(candidate.get(), size, read) == journal::Fit::Belongs)
            return path;
    }
    return QByteArray();
}

} // namespace

QString rescueFile(const QString &databaseFile, quint32 token)
{
    return databaseFile + QStringLiteral("-equipo-rescate") + hex8(token);
}

QString copyFile(const QString &databaseFile, quint32 token)
{
    return databaseFile + QStringLiteral("-equipo-copia") + hex8(token);
}

QString replacedMark(const QString &databaseFile, quint32 token)
{
    return databaseFile + QStringLiteral("-equipo-reemplazada") + hex8(token);
}

void removeCopy(const QString &databaseFile, quint32 token)
{
    const QByteArray copy = QFile::encodeName(copyFile(databaseFile, token));
    ::unlink(copy.constData());
    ::unlink((copy + "-journal").constData());
}

void restoreRescue(const QString &databaseFile, quint32 token)
{
    const QByteArray rescue = QFile::encodeName(rescueFile(databaseFile, token));
    if (::rename(rescue.constData(), QFile::encodeName(journalFile(databaseFile, token)).constData()) == 0)
        record::syncFolder(databaseFile);
}

bool replaceWithCopy(const QString &databaseFile, quint32 oldToken, quint32 newToken,
                     const std::function<bool()> &goOn, QString *error, QStringList *notices)
{
    const QByteArray file = QFile::encodeName(databaseFile);
    QByteArray journal = QFile::encodeName(journalFile(databaseFile, oldToken));
    const QByteArray rescue = QFile::encodeName(rescueFile(databaseFile, oldToken));
    const QByteArray copy = QFile::encodeName(copyFile(databaseFile, newToken));

    // The file as the old holder left it.
    Fd in(::open(file.constData(), O_RDONLY | O_CLOEXEC));
    struct stat st = {};
    unsigned char header[100] = {};
    const bool read = in && ::fstat(in.get(), &st) == 0;
    const qint64 got = read ? record::readAt(in.get(), reinterpret_cast<char *>(header), sizeof header, 0) : -1;
    if (got < 0 || (got == qint64(sizeof header) ? headerToken(header) : 0) != oldToken) {
        *error = QStringLiteral("la base de datos cambió mientras se tomaba");
        return false;
    }

    // 1. The old holder's journal, taken away by its name; or, where that
    // name holds no write (no journal there, or an empty or zeroed one,
    // which goes with the replaced copy's journals), the file's own journal
    // under another name, which the holder never writes.
    if (!goOn()) {
        *error = QStringLiteral("se agotó el tiempo para tomarla");
        return false;
    }
    // The mark first: a commit of the old holder that finds none deleted its
    // journal before it was taken away, and the copy holds it.
    const QByteArray mark = QFile::encodeName(replacedMark(databaseFile, oldToken));
    const bool marked = record::createExclusive(mark, "copia " + hex8(newToken).toLatin1() + '\n');
    if (!marked && errno != EEXIST) {
        *error = QStringLiteral("no se puede marcar la copia reemplazada: ") + systemError(errno);
        return false;
    }
    record::syncFolder(databaseFile);
    const bool noWrite = [&journal] {
        const Fd there(::open(journal.constData(), O_RDONLY | O_CLOEXEC));
        return there ? !journal::holdsAWrite(there.get()) : errno == ENOENT;
    }();
    if (noWrite) {
        const QByteArray other = journalUnderAnotherName(databaseFile, journal, in.get(), st.st_size);
        if (!other.isEmpty())
            journal = other;
    }
    bool rescued = false;
    if (::rename(journal.constData(), rescue.constData()) == 0) {
        rescued = true;
        record::syncFolder(databaseFile);
    } else if (errno != ENOENT) {
        *error = QStringLiteral("no se puede apartar su diario: ") + systemError(errno);
        if (marked)
            ::unlink(mark.constData());
        return false;
    }
    const auto fail = [&](const QString &why) {
        removeCopy(databaseFile, newToken);
        // Only under the claim: once it is broken, the mark may be the next
        // takeover's.
        if (goOn() && (!rescued || ::rename(rescue.constData(), journal.constData()) == 0) && marked)
            ::unlink(mark.constData());
        *error = why;
        return false;
    };

    // 2. The copy, rolled back to the last commit that counted.
    struct stat saved = {};
    const qint64 needed = st.st_size + (rescued && ::stat(rescue.constData(), &saved) == 0 ? saved.st_size : 0);
    const auto failCopy = [&](int error) {
        removeCopy(databaseFile, newToken);
        return fail(error == ETIMEDOUT ? QStringLiteral("se agotó el tiempo para tomarla")
                                       : copyFailure(databaseFile, error, needed));
    };
    if (!copyInto(in.get(), copy, st.st_mode, goOn))
        return failCopy(errno);
    if (rescued && !rescueBelongs(copy, rescue)) {
        // Written since without being rolled back: played back now, it
        // would put old pages among the newer ones.
        const QString aside = journal::setAside(databaseFile, QFile::decodeName(rescue));
        if (aside.isEmpty())
            return fail(QStringLiteral("no se puede apartar su diario: ") + systemError(errno));
        rescued = false;
        notices->append(journal::setAsideNotice(databaseFile, QFile::decodeName(journal), aside, false));
    }
    if (rescued) {
        Fd saved(::open(rescue.constData(), O_RDONLY | O_CLOEXEC));
        if (!saved || !copyInto(saved.get(), copy + "-journal", st.st_mode, goOn))
            return failCopy(errno);
    }
    QString why;
    bool full = false;
    if (!seal(copy, newToken, &why, &full)) {
        if (full)
            return failCopy(ENOSPC);
        return fail(QStringLiteral("no se puede preparar la copia: ") + why);
    }

    // 3. The copy in the file's place.
    if (!goOn())
        return fail(QStringLiteral("se agotó el tiempo para tomarla"));
    if (::rename(copy.constData(), file.constData()) != 0)
        return fail(QStringLiteral("no se puede poner la copia en su lugar: ") + systemError(errno));
    record::syncFolder(databaseFile);
    removeFormerJournals(databaseFile, oldToken);
    return true;
}

} // namespace ado::sqlite::takeover
