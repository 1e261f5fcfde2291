#include "platform/db/sqlite/machinelock.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryFile>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ado::sqlite {

namespace {

using namespace std::chrono_literals;

struct Settings
{
    std::optional<MachineIdentity> identity;
    std::chrono::milliseconds renew = 30s;
    std::chrono::milliseconds stale = 180s;
};

Settings &settings()
{
    static Settings s;
    return s;
}

std::mutex &settingsMutex()
{
    static std::mutex m;
    return m;
}

Settings currentSettings()
{
    const std::lock_guard lock(settingsMutex());
    return settings();
}

// What a record says: the machine and the programs of it that have the
// file open.
struct Record
{
    QString name;
    QByteArray id;
    std::vector<qint64> programs;

    bool names(const MachineIdentity &m) const { return !id.isEmpty() && id == m.id && name == m.name; }

    QByteArray text() const
    {
        QByteArray out = "equipo=" + name.toUtf8() + "\nid=" + id + "\nprogramas=";
        for (size_t i = 0; i < programs.size(); ++i)
            out += (i ? " " : "") + QByteArray::number(programs[i]);
        return out + '\n';
    }

    static Record parse(const QByteArray &text)
    {
        Record r;
        for (const QByteArray &line : text.split('\n')) {
            const qsizetype eq = line.indexOf('=');
            if (eq < 0)
                continue;
            const QByteArray key = line.left(eq);
            const QByteArray value = line.mid(eq + 1).trimmed();
            if (key == "equipo") {
                r.name = QString::fromUtf8(value);
            } else if (key == "id") {
                r.id = value;
            } else if (key == "programas") {
                for (const QByteArray &pid : value.split(' ')) {
                    bool ok = false;
                    const qint64 n = pid.toLongLong(&ok);
                    if (ok && n > 0)
                        r.programs.push_back(n);
                }
            }
        }
        return r;
    }
};

bool alive(qint64 pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The programs of this machine still running, with this one.
std::vector<qint64> runningWithThis(const std::vector<qint64> &programs)
{
    const qint64 self = ::getpid();
    std::vector<qint64> out;
    for (qint64 pid : programs) {
        if (pid != self && alive(pid) && std::find(out.begin(), out.end(), pid) == out.end())
            out.push_back(pid);
    }
    out.push_back(self);
    return out;
}

// A file descriptor closed with its scope.
class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd;
};

// The record is rewritten by the programs of the holding machine one at a
// time: a lock on the record's file, which reaches at least the programs of
// one machine. Waits a few seconds at most.
bool lockRecord(int fd)
{
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    for (int attempt = 0; attempt < 250; ++attempt) {
        if (::fcntl(fd, F_SETLK, &lock) == 0)
            return true;
        if (errno != EACCES && errno != EAGAIN && errno != EINTR)
            return errno == ENOLCK; // a filesystem without locks: go on unlocked
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

QByteArray readAll(int fd)
{
    QByteArray out;
    char buffer[4096];
    off_t at = 0;
    while (out.size() < 65536) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buffer, n);
        at += n;
    }
    return out;
}

bool writeAll(int fd, const QByteArray &text)
{
    if (::ftruncate(fd, 0) != 0)
        return false;
    qsizetype done = 0;
    while (done < text.size()) {
        const ssize_t n = ::pwrite(fd, text.constData() + done, size_t(text.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return ::fsync(fd) == 0;
}

// The descriptor still stands for the record's path (a program that closed
// last may have removed it meanwhile).
bool stillThere(int fd, const QByteArray &path)
{
    struct stat open = {};
    struct stat named = {};
    return ::fstat(fd, &open) == 0 && ::stat(path.constData(), &named) == 0 && open.st_dev == named.st_dev
           && open.st_ino == named.st_ino;
}

qint64 millis(const struct timespec &t)
{
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The time as the filesystem of `folder` keeps it: the time of a file just
// made there, so that another machine's clock does not count.
qint64 fileSystemNow(const QString &pattern)
{
    QTemporaryFile probe(pattern);
    struct stat st = {};
    if (probe.open() && ::fstat(probe.handle(), &st) == 0)
        return millis(st.st_mtim);
    struct timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return millis(now);
}

QString refusedBy(const QString &databaseFile, const QString &machine)
{
    return QStringLiteral("La base de datos %1 está en una unidad de red y la tiene abierta el equipo %2. En una unidad "
                          "de red la base de datos se abre desde un equipo a la vez; para trabajar desde varios "
                          "equipos, use SQL Server.")
        .arg(databaseFile, machine.isEmpty() ? QStringLiteral("(sin nombre)") : machine);
}

QString recordError(const QString &record, int error)
{
    return QStringLiteral("No se puede usar el registro del equipo %1: %2")
        .arg(record, QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

MachineIdentity thisMachine()
{
    const Settings s = currentSettings();
    if (s.identity)
        return *s.identity;
    MachineIdentity m;
    m.name = QSysInfo::machineHostName();
    m.id = QSysInfo::machineUniqueId();
    if (m.id.isEmpty())
        m.id = m.name.toUtf8();
    return m;
}

MachineIdentity setMachineIdentity(const MachineIdentity &identity)
{
    const MachineIdentity previous = thisMachine();
    const std::lock_guard lock(settingsMutex());
    settings().identity = identity;
    return previous;
}

std::pair<std::chrono::milliseconds, std::chrono::milliseconds> setMachineLockTimes(std::chrono::milliseconds renew,
                                                                                     std::chrono::milliseconds stale)
{
    const std::lock_guard lock(settingsMutex());
    const auto previous = std::make_pair(settings().renew, settings().stale);
    settings().renew = renew;
    settings().stale = stale;
    return previous;
}

// This program's hold on one record, shared by its connections to the
// file; renews the record on a thread of its own.
class MachineLock::Holder
{
public:
    Holder(QString databaseFile, QString record, MachineIdentity me, std::chrono::milliseconds renew)
        : m_databaseFile(std::move(databaseFile)), m_record(std::move(record)), m_path(QFile::encodeName(m_record)),
          m_me(std::move(me)), m_renew(renew)
    {
    }

    ~Holder()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        release();
    }

    Holder(const Holder &) = delete;
    Holder &operator=(const Holder &) = delete;

    // Writes this machine into the record, or says who holds it.
    bool take(const std::chrono::milliseconds stale, QString *refusal)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            Fd created(::open(m_path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0664));
            if (created) {
                if (lockRecord(created.get()) && writeAll(created.get(), ours({}).text()))
                    return start();
                *refusal = recordError(m_record, errno);
                return false;
            }
            if (errno != EEXIST) {
                *refusal = recordError(m_record, errno);
                return false;
            }
            Fd existing(::open(m_path.constData(), O_RDWR | O_CLOEXEC));
            if (!existing) {
                if (errno == ENOENT)
                    continue; // removed meanwhile: made anew
                *refusal = recordError(m_record, errno);
                return false;
            }
            if (!lockRecord(existing.get())) {
                *refusal = recordError(m_record, EAGAIN);
                return false;
            }
            if (!stillThere(existing.get(), m_path))
                continue;
            const Record held = Record::parse(readAll(existing.get()));
            if (held.id.isEmpty() && attempt < 4) {
                // Being written by its holder: read again.
                std::this_thread::sleep_for(100ms);
                continue;
            }
            if (held.names(m_me)) {
                if (!writeAll(existing.get(), ours(held.programs).text())) {
                    *refusal = recordError(m_record, errno);
                    return false;
                }
                return start();
            }
            struct stat st = {};
            if (::fstat(existing.get(), &st) != 0) {
                *refusal = recordError(m_record, errno);
                return false;
            }
            const qint64 age = fileSystemNow(m_record + QStringLiteral("-XXXXXX")) - millis(st.st_mtim);
            if (age < stale.count()) {
                *refusal = refusedBy(m_databaseFile, held.name);
                return false;
            }
            // Nobody renewed it: taken over by a record of this machine put
            // in its place whole, then read back after a moment, in case
            // another machine did the same at the same time.
            if (!replace(ours({}).text())) {
                *refusal = recordError(m_record, errno);
                return false;
            }
            std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(m_renew / 4, 500ms));
            QFile check(m_record);
            const Record now = check.open(QIODevice::ReadOnly) ? Record::parse(check.readAll()) : Record();
            if (now.names(m_me))
                return start();
            *refusal = refusedBy(m_databaseFile, now.name);
            return false;
        }
        *refusal = recordError(m_record, EAGAIN);
        return false;
    }

    bool lost() const { return m_lost; }

private:
    Record ours(const std::vector<qint64> &programs) const
    {
        Record r;
        r.name = m_me.name;
        r.id = m_me.id;
        r.programs = runningWithThis(programs);
        return r;
    }

    bool replace(const QByteArray &text)
    {
        const QByteArray temporary = m_path + '.' + QByteArray::number(::getpid());
        Fd fd(::open(temporary.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0664));
        const bool ok = fd && writeAll(fd.get(), text) && ::rename(temporary.constData(), m_path.constData()) == 0;
        if (!ok)
            ::unlink(temporary.constData());
        return ok;
    }

    bool start()
    {
        m_thread = std::thread([this] { renewLoop(); });
        return true;
    }

    void renewLoop()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            m_wake.wait_for(lock, m_renew, [this] { return m_stop; });
            if (m_stop)
                break;
            lock.unlock();
            const bool kept = renew();
            lock.lock();
            if (!kept) {
                m_lost = true;
                break;
            }
        }
    }

    // False when the record names another machine now.
    bool renew()
    {
        Fd fd(::open(m_path.constData(), O_RDWR | O_CLOEXEC));
        if (!fd) {
            if (errno != ENOENT)
                return true; // the link may come back: the next turn tries again
            // Removed: made anew, unless another machine made it first.
            Fd created(::open(m_path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0664));
            if (created) {
                if (lockRecord(created.get()))
                    writeAll(created.get(), ours({}).text());
                return true;
            }
            return errno != EEXIST;
        }
        if (!lockRecord(fd.get()) || !stillThere(fd.get(), m_path))
            return true;
        const Record held = Record::parse(readAll(fd.get()));
        if (!held.names(m_me))
            return false;
        writeAll(fd.get(), ours(held.programs).text());
        return true;
    }

    // The last program of this machine removes the record.
    void release() noexcept
    {
        if (m_lost)
            return;
        Fd fd(::open(m_path.constData(), O_RDWR | O_CLOEXEC));
        if (!fd || !lockRecord(fd.get()) || !stillThere(fd.get(), m_path))
            return;
        Record held = Record::parse(readAll(fd.get()));
        if (!held.names(m_me))
            return;
        std::vector<qint64> others = runningWithThis(held.programs);
        others.pop_back(); // this program
        if (others.empty()) {
            ::unlink(m_path.constData());
            return;
        }
        held.programs = others;
        writeAll(fd.get(), held.text());
    }

    const QString m_databaseFile;
    const QString m_record;
    const QByteArray m_path;
    const MachineIdentity m_me;
    const std::chrono::milliseconds m_renew;
    std::atomic<bool> m_lost{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

namespace {

std::mutex &registryMutex()
{
    static std::mutex m;
    return m;
}

// The holds of this program, by record file.
std::map<QString, std::weak_ptr<MachineLock::Holder>> &registry()
{
    static std::map<QString, std::weak_ptr<MachineLock::Holder>> r;
    return r;
}

} // namespace

QString MachineLock::recordFile(const QString &databaseFile)
{
    return QFileInfo(databaseFile).absoluteFilePath() + QStringLiteral("-equipo");
}

std::shared_ptr<MachineLock> MachineLock::acquire(const QString &databaseFile, QString *refusal)
{
    const QString record = recordFile(databaseFile);
    const std::lock_guard lock(registryMutex());
    std::weak_ptr<Holder> &slot = registry()[record];
    std::shared_ptr<Holder> holder = slot.lock();
    if (!holder || holder->lost()) {
        const Settings s = currentSettings();
        holder = std::make_shared<Holder>(databaseFile, record, thisMachine(), s.renew);
        if (!holder->take(s.stale, refusal)) {
            registry().erase(record);
            return nullptr;
        }
        slot = holder;
    }
    return std::shared_ptr<MachineLock>(new MachineLock(std::move(holder)));
}

MachineLock::MachineLock(std::shared_ptr<Holder> holder) : m_holder(std::move(holder)) {}

MachineLock::~MachineLock() = default;

bool MachineLock::lost() const
{
    return m_holder->lost();
}

} // namespace ado::sqlite
