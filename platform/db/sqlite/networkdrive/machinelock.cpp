#include "platform/db/sqlite/networkdrive/machinelock.h"

#include "platform/db/sqlite/networkdrive/fencedvfs.h"
#include "platform/db/sqlite/networkdrive/machinerecord.h"
#include "platform/db/sqlite/networkdrive/machinetakeover.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>

#include <sqlite3.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace ado::sqlite {

namespace {

using namespace std::chrono_literals;
using record::Claim;
using record::Fd;
using record::Reading;
using record::Record;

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

constexpr qint64 kNanosPerMs = 1000000;

quint64 selfStart()
{
    static const quint64 start = record::processStart(::getpid());
    return start;
}

// The programs of the record that still run on this machine, with this
// one; a program without a start time (a record of an earlier version)
// keeps none.
void keepRunningWithThis(Record *r)
{
    const qint64 self = ::getpid();
    std::vector<qint64> pids;
    std::vector<quint64> starts;
    for (size_t i = 0; i < r->programs.size(); ++i) {
        const qint64 pid = r->programs[i];
        const quint64 start = i < r->starts.size() ? r->starts[i] : 0;
        if (pid == self || std::find(pids.begin(), pids.end(), pid) != pids.end()
            || !record::stillRunning(pid, start))
            continue;
        pids.push_back(pid);
        starts.push_back(start != 0 ? start : record::processStart(pid));
    }
    pids.push_back(self);
    starts.push_back(selfStart());
    r->programs = std::move(pids);
    r->starts = std::move(starts);
}

bool names(const Record &r, const MachineIdentity &m)
{
    return r.id == m.id && r.name == m.name;
}

// Whether the programs the record names work on this boot of this machine
// through the mount `mount`: then this program shares their hold. A record
// of an earlier version names neither.
bool sameBootAndMount(const Record &r, const MachineIdentity &m, const QByteArray &mount)
{
    return (r.boot.isEmpty() || r.boot == m.boot) && (r.mount.isEmpty() || mount.isEmpty() || r.mount == mount);
}

QString nameOr(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("(sin nombre)") : name;
}

// "tres minutos", "45 segundos": how long a record takes to go stale.
QString duration(std::chrono::milliseconds span)
{
    static const char *const kWords[] = {"", "un", "dos", "tres", "cuatro", "cinco",
                                         "seis", "siete", "ocho", "nueve", "diez"};
    const qint64 ms = span.count();
    if (ms >= 60000 && ms % 60000 == 0) {
        const qint64 minutes = ms / 60000;
        const QString count = minutes <= 10 ? QString::fromLatin1(kWords[minutes]) : QString::number(minutes);
        return count + (minutes == 1 ? QStringLiteral(" minuto") : QStringLiteral(" minutos"));
    }
    const qint64 seconds = std::max<qint64>(1, (ms + 999) / 1000);
    return QString::number(seconds) + (seconds == 1 ? QStringLiteral(" segundo") : QStringLiteral(" segundos"));
}

QString recordError(const QString &file, int error)
{
    return QStringLiteral("No se puede usar el registro %1, que dice qué equipo tiene abierta la base de datos: %2.")
        .arg(file, QString::fromLocal8Bit(std::strerror(error)));
}

// How the record of another machine reads to the operator who is refused.
struct Refusals
{
    QString database;
    QString record;
    QString wait; // the stale time, in words

    QString heldBy(const QString &machine) const
    {
        return QStringLiteral("La base de datos %1 está en una unidad de red y la tiene abierta el equipo %2: esta "
                              "base se abre desde un equipo a la vez. Cierre el programa en el equipo %2, o, si ese "
                              "equipo se apagó o perdió la red, espere %3 desde que se detuvo, y vuelva a intentarlo.")
            .arg(database, nameOr(machine), wait);
    }
    QString heldByClone(const QString &machine) const
    {
        return QStringLiteral("La base de datos %1 está en una unidad de red y la tiene abierta otro equipo que "
                              "también se llama %2 y tiene la misma identificación que este (un equipo clonado de "
                              "este, o este mismo antes de reiniciarse): esta base se abre desde un equipo a la vez. "
                              "Cierre el programa en ese otro equipo, o, si era este mismo antes de reiniciarse, "
                              "espere %3 desde que se detuvo, y vuelva a intentarlo.")
            .arg(database, nameOr(machine), wait);
    }
    QString heldThroughAnotherMount(const QString &path) const
    {
        return QStringLiteral("La base de datos %1 está en una unidad de red y otro programa de este equipo la tiene "
                              "abierta por otro montaje de esa unidad%2: dos programas que la abren por montajes "
                              "distintos no comparten sus bloqueos y la dañarían. Ábrala por el mismo camino que ese "
                              "programa, o cierre ese programa, y vuelva a intentarlo.")
            .arg(database, path.isEmpty() || path == database ? QString() : QStringLiteral(" (%1)").arg(path));
    }
    QString heldByNamesake(const QString &machine) const
    {
        return QStringLiteral("La base de datos %1 está en una unidad de red y la tiene abierta otro equipo que "
                              "también se llama %2, con otra identificación de equipo que este: esta base se abre "
                              "desde un equipo a la vez. Cierre el programa en ese otro equipo, o, si ese equipo se "
                              "detuvo o era este mismo antes de cambiar de identificación, espere %3 desde que se "
                              "detuvo, y vuelva a intentarlo.")
            .arg(database, machine, wait);
    }
    QString incomplete() const
    {
        return QStringLiteral("El registro %1, que dice qué equipo tiene abierta la base de datos %2, está "
                              "incompleto: el programa que lo escribía se detuvo a mitad. Si ningún equipo tiene "
                              "abierta la base, podrá abrirse cuando el registro lleve %3 sin cambios; vuelva a "
                              "intentarlo entonces.")
            .arg(record, database, wait);
    }
    QString fromTheFuture(const QString &machine, qint64 modifiedMs) const
    {
        return QStringLiteral("El registro %1, que dice que el equipo %2 tiene abierta la base de datos %3, tiene "
                              "fecha futura (%4): el reloj del servidor de archivos cambió. Cierre el programa en el "
                              "equipo %2, o, si ese equipo ya no la usa, vuelva a intentarlo desde este mismo "
                              "programa dentro de %5.")
            .arg(record, nameOr(machine), database,
                 QDateTime::fromMSecsSinceEpoch(modifiedMs).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")), wait);
    }
    QString outdated(const QString &machine) const
    {
        return QStringLiteral("La base de datos %1 está en una unidad de red y otro equipo la está usando: su "
                              "registro %2 nombra al equipo %3, que ya no la tiene, y se está rehaciendo. Vuelva a "
                              "intentarlo en un momento; si ningún equipo la usa, podrá abrirse %4 después.")
            .arg(database, record, nameOr(machine), wait);
    }
    QString beingTaken(const QString &machine) const
    {
        return QStringLiteral("La base de datos %1 está en una unidad de red y la está tomando el equipo %2, porque el "
                              "equipo que la tenía dejó de renovar su registro: esta base se abre desde un equipo a la "
                              "vez. Cierre el programa en el equipo %2, o vuelva a intentarlo en un momento.")
            .arg(database, nameOr(machine));
    }
    QString unreadable() const
    {
        return QStringLiteral("No se puede leer la base de datos %1, que está en una unidad de red.").arg(database);
    }
    QString beingOpenedHere() const
    {
        return QStringLiteral("La base de datos %1 está en una unidad de red y otro programa de este equipo la está "
                              "abriendo en este momento. Vuelva a intentarlo en un momento.")
            .arg(database);
    }
    QString beingOpened(const QString &machine) const
    {
        return QStringLiteral("La base de datos %1 está en una unidad de red y la está abriendo el equipo %2: esta "
                              "base se abre desde un equipo a la vez. Cierre el programa en el equipo %2, o vuelva a "
                              "intentarlo en un momento.")
            .arg(database, nameOr(machine));
    }
    QString notTaken(const QString &why) const
    {
        return QStringLiteral("La base de datos %1 está en una unidad de red y no se pudo tomar del equipo que dejó de "
                              "renovar su registro: %2. Vuelva a intentarlo.")
            .arg(database, why);
    }
};

// When this program first saw a record (or claim) as it still is: one
// that stays the same for the stale time by this machine's own clock is
// stale, whatever its date says.
std::mutex &sightingsMutex()
{
    static std::mutex m;
    return m;
}

std::map<QByteArray, std::pair<Reading, qint64>> &sightings()
{
    static std::map<QByteArray, std::pair<Reading, qint64>> s;
    return s;
}

qint64 unchangedForMs(const QByteArray &path, const Reading &now)
{
    const std::lock_guard lock(sightingsMutex());
    auto &[seen, since] = sightings()[path];
    if (!seen.sameAs(now)) {
        seen = now;
        since = Lease::now();
    }
    return (Lease::now() - since) / kNanosPerMs;
}

// The copy token of the file now at `path` (through a connection of its
// own, so that no handle of this process is closed under the engine's
// locks); nothing when it cannot be read.
std::optional<quint32> tokenOfFile(const QString &path)
{
    sqlite3 *db = nullptr;
    std::optional<quint32> token;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        unsigned char header[kTokenOffset + 4] = {};
        const qint64 size = databaseFileSize(db);
        if (size >= 0 && size < qint64(sizeof header))
            token = 0; // no header yet: never taken over
        else if (size >= 0 && readDatabaseFile(db, header, int(sizeof header), 0))
            token = headerToken(header);
    }
    sqlite3_close_v2(db);
    return token;
}

quint32 freshToken(quint32 old)
{
    quint32 token = 0;
    while (token == 0 || token == old)
        token = QRandomGenerator::system()->generate();
    return token;
}

std::function<void()> &renewalHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

MachineIdentity thisMachine()
{
    const Settings s = currentSettings();
    if (s.identity) {
        MachineIdentity m = *s.identity;
        if (m.boot.isEmpty())
            m.boot = record::bootId();
        return m;
    }
    MachineIdentity m;
    m.name = QSysInfo::machineHostName();
    m.id = QSysInfo::machineUniqueId();
    if (m.id.isEmpty())
        m.id = m.name.toUtf8();
    m.boot = record::bootId();
    return m;
}

QString secondNameRefusal(const QString &databaseFile)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(databaseFile).constData(), &st) != 0 || st.st_nlink <= 1)
        return QString();
    return QStringLiteral("La base de datos %1 tiene %2 nombres en el disco (enlaces duros): dos programas que la "
                          "abrieran por nombres distintos llevarían cada uno su propio diario y su propio registro, y "
                          "la dañarían. Déjele un solo nombre (borre los otros enlaces, o copie la base a un archivo "
                          "propio) y vuelva a intentarlo.")
        .arg(databaseFile)
        .arg(st.st_nlink);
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
    settings().stale = std::max(stale, 3 * renew + 1ms);
    return previous;
}

void setRenewalHook(std::function<void()> hook)
{
    const std::lock_guard lock(settingsMutex());
    renewalHook() = std::move(hook);
}

// This program's hold on one record, shared by its connections to the
// file; renews the record on a thread of its own.
class MachineLock::Holder
{
public:
    Holder(QString databaseFile, MachineIdentity me, const Settings &s)
        : m_file(std::move(databaseFile)), m_record(m_file + QStringLiteral("-equipo")),
          m_recordPath(QFile::encodeName(m_record)), m_claimPath(m_recordPath + "-toma"), m_me(std::move(me)),
          m_renew(s.renew), m_stale(s.stale), m_leaseSpan((s.stale - 2 * s.renew).count() * kNanosPerMs),
          m_lease(std::make_shared<Lease>()),
          m_say{m_file, m_record, duration(s.stale)}, m_mount(record::deviceOf(m_file))
    {
        m_lease->confirmWith([this] { return confirmOnShare(); });
    }

    ~Holder()
    {
        m_lease->confirmWith(nullptr);
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        release();
        m_lease->end(); // for a file the engine has not closed yet
    }

    Holder(const Holder &) = delete;
    Holder &operator=(const Holder &) = delete;

    bool take(QString *refusal)
    {
        // Another machine opening or taking the file at the same moment
        // (its claim stands) is waited for a little, so that the refusal
        // can name it as the machine that has the file.
        int moved = 0;
        for (int busy = 0; busy < 15 && moved < 6;) {
            const Outcome o = attemptTake(refusal);
            if (o == Outcome::Held) {
                refusal->clear(); // what an earlier attempt found no longer holds
                removeLeftovers();
                m_thread = std::thread([this] { renewLoop(); });
                return true;
            }
            if (o == Outcome::Refused)
                return false;
            if (o == Outcome::Busy) {
                ++busy;
                std::this_thread::sleep_for(200ms);
            } else {
                ++moved;
                std::this_thread::sleep_for(100ms); // the record or the file moved: judge again
            }
        }
        if (refusal->isEmpty())
            *refusal = recordError(m_record, EAGAIN);
        return false;
    }

    bool lost() const { return !m_lease->valid(); }

    // The hold as the share says it right now (see Lease::confirmWith): no
    // claim of another copy or machine beside the file, and no mark of a
    // takeover of this hold's copy (which the takeover leaves before it
    // takes the journal away, for good), each looked up by its name on the
    // share. A mark ends the lease. (The record is the renewal's: one of
    // another copy is a late write of a machine that lost the file, which
    // the renewal puts right.)
    bool confirmOnShare()
    {
        Reading claim;
        if (!record::read(m_claimPath, &claim))
            return false;
        if (claim.exists) {
            const std::optional<Claim> c = Claim::parse(claim.bytes);
            if (!c || c->token != m_token || c->id != m_me.id || (!c->boot.isEmpty() && c->boot != m_me.boot))
                return false;
        }
        Reading mark;
        if (!record::read(m_markPath, &mark))
            return false;
        if (mark.exists) {
            m_lease->end();
            return false;
        }
        return true;
    }

    QStringList takeNotices()
    {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_notices, {});
    }
    const std::shared_ptr<Lease> &lease() const { return m_lease; }
    quint32 token() const { return m_token; }
    const QString &file() const { return m_file; }

private:
    enum class Outcome { Held, Refused, Again, Busy };
    enum class Take { Free, OwnMachine, Copy };

    Outcome attemptTake(QString *refusal)
    {
        Reading seen;
        if (!record::read(m_recordPath, &seen)) {
            *refusal = recordError(m_record, errno);
            return Outcome::Refused;
        }
        const std::optional<quint32> token = tokenOfFile(m_file);
        if (!token) {
            *refusal = m_say.unreadable();
            return Outcome::Refused;
        }
        // A copy marked as replaced (a takeover of it was cut off after it
        // left its mark, or the file was put back from a copy of it) is
        // taken through a fresh copy: a holder of it that comes back must
        // keep finding the mark.
        const bool replaced = replacedBefore(*token);
        if (!seen.exists)
            return claimAndTake(seen, *token, replaced ? Take::Copy : Take::Free, {}, refusal);

        std::optional<Record> held = Record::parse(seen.bytes);
        for (int i = 0; !held && i < 4; ++i) {
            // Being written by its holder: read again.
            std::this_thread::sleep_for(100ms);
            if (!record::read(m_recordPath, &seen)) {
                *refusal = recordError(m_record, errno);
                return Outcome::Refused;
            }
            if (!seen.exists)
                return Outcome::Again;
            held = Record::parse(seen.bytes);
        }
        const qint64 nowMs = record::fileServerNowMs(m_file);
        const qint64 ageMs = nowMs - seen.modifiedMs;
        const bool future = ageMs < -2000;
        const bool stale = (!future && ageMs >= m_stale.count() + resolutionMs(nowMs, seen.modifiedMs))
                           || unchangedForMs(m_recordPath, seen) >= m_stale.count();
        if (!held) {
            if (stale)
                return claimAndTake(seen, *token, Take::Copy, {}, refusal);
            *refusal = m_say.incomplete();
            return Outcome::Refused;
        }
        if (held->token != *token) {
            // Written late by a machine that worked on an earlier copy.
            if (stale)
                return claimAndTake(seen, *token, Take::Copy, {}, refusal);
            *refusal = m_say.outdated(held->name);
            return Outcome::Refused;
        }
        if (held->free())
            return claimAndTake(seen, *token, replaced ? Take::Copy : Take::Free, {}, refusal);
        const bool ownMachine = names(*held, m_me);
        if (ownMachine && sameBootAndMount(*held, m_me, m_mount)) {
            if (!future && ageMs < m_leaseSpan / kNanosPerMs)
                return join(*token, ageMs, refusal);
            return claimAndTake(seen, *token, replaced ? Take::Copy : Take::OwnMachine, *held, refusal);
        }
        if (stale)
            return claimAndTake(seen, *token, Take::Copy, {}, refusal);
        if (future)
            *refusal = m_say.fromTheFuture(held->name, seen.modifiedMs);
        else if (ownMachine && !held->boot.isEmpty() && held->boot != m_me.boot)
            *refusal = m_say.heldByClone(held->name);
        else if (ownMachine)
            *refusal = m_say.heldThroughAnotherMount(held->path);
        else if (held->name == m_me.name)
            *refusal = m_say.heldByNamesake(held->name);
        else
            *refusal = m_say.heldBy(held->name);
        return Outcome::Refused;
    }

    // Another program of this machine has the file: this one joins it, by
    // a write that lands well before the record could be judged stale.
    Outcome join(quint32 token, qint64 ageMs, QString *refusal)
    {
        const qint64 start = Lease::now();
        const record::MachineMutex mutex(m_record, m_me.id);
        if (!mutex.held())
            return refuse(refusal, recordError(m_record, errno));
        Reading now;
        if (!record::read(m_recordPath, &now))
            return refuse(refusal, recordError(m_record, errno));
        std::optional<Record> held = Record::parse(now.bytes);
        if (!held || !names(*held, m_me) || !sameBootAndMount(*held, m_me, m_mount) || held->token != token
            || held->free())
            return Outcome::Again;
        Reading claim;
        if (!record::read(m_claimPath, &claim))
            return refuse(refusal, recordError(m_record + QStringLiteral("-toma"), errno));
        if (claim.exists) {
            // A claim of a program of this machine that ended goes at once.
            if (breakStaleClaim())
                return Outcome::Again;
            return busy(refusal, token);
        }
        keepRunningWithThis(&*held);
        stamp(&*held);
        ++held->renewals;
        if (!record::replace(m_recordPath, held->text()))
            return refuse(refusal, recordError(m_record, errno));
        const qint64 marginMs = m_stale.count() - m_renew.count() - ageMs;
        if ((Lease::now() - start) / kNanosPerMs >= marginMs)
            return Outcome::Again;
        hold(start, token, *held);
        return Outcome::Held;
    }

    // What the record says of the programs of this machine that have the
    // file: their boot, and the mount and name through which they reach it.
    void stamp(Record *r) const
    {
        r->boot = m_me.boot;
        r->mount = m_mount;
        r->path = m_file;
    }

    // The file server's times may come in whole seconds (sftp): two of them
    // then differ from the true span by up to a second either way.
    static qint64 resolutionMs(qint64 a, qint64 b) { return a % 1000 == 0 && b % 1000 == 0 ? 1000 : 0; }

    // Takes the file under a claim: as it is (nobody has it, or only
    // programs of this machine that stopped renewing it), or through a
    // fresh copy (another machine stopped renewing it).
    Outcome claimAndTake(const Reading &seen, quint32 token, Take how, const Record &own, QString *refusal)
    {
        const qint64 start = Lease::now();
        quint32 newToken = how == Take::Copy ? freshToken(token) : token;
        for (int tries = 0; how == Take::Copy && tries < 8 && replacedBefore(newToken); ++tries)
            newToken = freshToken(token);
        const QByteArray claim = Claim{m_me.name, m_me.id, newToken, ::getpid(), selfStart(), m_me.boot}.text();
        if (!record::createExclusive(m_claimPath, claim)) {
            if (errno != EEXIST)
                return refuse(refusal, recordError(m_record + QStringLiteral("-toma"), errno));
            if (!breakStaleClaim())
                return busy(refusal, token);
            if (!record::createExclusive(m_claimPath, claim))
                return errno == EEXIST ? busy(refusal, token)
                                       : refuse(refusal, recordError(m_record + QStringLiteral("-toma"), errno));
        }
        m_lease->holdUntil(start + m_leaseSpan);
        const Outcome o = takeClaimed(seen, token, newToken, how, own, refusal);
        // A claim left by a take that ran out of time is broken by the next.
        if (m_lease->valid())
            ::unlink(m_claimPath.constData());
        if (o != Outcome::Held)
            m_lease->holdUntil(0);
        return o;
    }

    Outcome takeClaimed(const Reading &seen, quint32 token, quint32 newToken, Take how, const Record &own,
                        QString *refusal)
    {
        // Nothing moved since the record was judged.
        Reading again;
        if (!record::read(m_recordPath, &again) || !again.sameAs(seen) || tokenOfFile(m_file) != token)
            return Outcome::Again;
        takeover::restoreRescue(m_file, token);
        if (how == Take::Copy) {
            QString why;
            if (!takeover::replaceWithCopy(m_file, token, newToken, [this] { return keepClaim(); }, &why,
                                           &m_notices))
                return refuse(refusal, m_say.notTaken(why));
        }
        Record mine;
        mine.name = m_me.name;
        mine.id = m_me.id;
        mine.token = newToken;
        if (how == Take::OwnMachine) {
            mine.programs = own.programs;
            mine.starts = own.starts;
        }
        keepRunningWithThis(&mine);
        stamp(&mine);
        const qint64 start = Lease::now();
        const record::MachineMutex mutex(m_record, m_me.id);
        if (!m_lease->valid() || !record::replace(m_recordPath, mine.text()))
            return refuse(refusal, m_say.notTaken(recordError(m_record, errno)));
        if (Lease::now() >= m_lease->until())
            return Outcome::Again;
        hold(start, newToken, mine);
        return Outcome::Held;
    }

    // A claim of a machine that stopped while taking the file is broken;
    // the copy it was making goes with it. So is at once a claim of this
    // machine whose program ended (its takeover was cut off) or is this one
    // (no other take of this program runs meanwhile).
    bool breakStaleClaim()
    {
        Reading claim;
        if (!record::read(m_claimPath, &claim))
            return false;
        if (!claim.exists)
            return true;
        const std::optional<Claim> parsed = Claim::parse(claim.bytes);
        const bool thisBoot = parsed && parsed->id == m_me.id && (parsed->boot.isEmpty() || parsed->boot == m_me.boot);
        const bool self = thisBoot && parsed->program == ::getpid() && (parsed->start == 0 || parsed->start == selfStart());
        const bool ownEnded =
            thisBoot && parsed->program > 0 && (self || !record::stillRunning(parsed->program, parsed->start));
        const qint64 nowMs = ownEnded ? 0 : record::fileServerNowMs(m_file);
        const qint64 ageMs = nowMs - claim.modifiedMs;
        if (!ownEnded && ageMs < m_stale.count() + resolutionMs(nowMs, claim.modifiedMs)
            && unchangedForMs(m_claimPath, claim) < m_stale.count())
            return false;
        const QByteArray aside =
            m_claimPath + "-rota" + QByteArray::number(::getpid()) + '-' + QByteArray::number(QRandomGenerator::system()->generate());
        if (::rename(m_claimPath.constData(), aside.constData()) != 0)
            return errno == ENOENT;
        ::unlink(aside.constData());
        if (const std::optional<Claim> c = Claim::parse(claim.bytes); c && c->token != 0)
            takeover::removeCopy(m_file, c->token);
        return true;
    }

    // Whether a takeover marked the copy under `token` as replaced (or the
    // share cannot tell).
    bool replacedBefore(quint32 token) const
    {
        Reading mark;
        return !record::read(QFile::encodeName(takeover::replacedMark(m_file, token)), &mark) || mark.exists;
    }

    // Called along a long takeover: the claim is renewed as the record is.
    bool keepClaim()
    {
        const qint64 start = Lease::now();
        if (!m_lease->valid())
            return false;
        if (start + (m_leaseSpan - m_renew.count() * kNanosPerMs) < m_lease->until())
            return true;
        Fd fd(::open(m_claimPath.constData(), O_RDWR | O_CLOEXEC));
        Reading now;
        if (!fd || !record::read(fd.get(), &now))
            return m_lease->valid();
        const std::optional<Claim> c = Claim::parse(now.bytes);
        if (c && c->id == m_me.id && record::overwrite(fd.get(), now.bytes) && Lease::now() < m_lease->until())
            m_lease->holdUntil(start + m_leaseSpan);
        return m_lease->valid();
    }

    void hold(qint64 start, quint32 token, const Record &r)
    {
        m_token = token;
        m_markPath = QFile::encodeName(takeover::replacedMark(m_file, token));
        m_programs = r.programs;
        m_starts = r.starts;
        m_lease->holdUntil(start + m_leaseSpan);
    }

    // The new texts of the record (and claims being broken) that a program
    // killed while it wrote them left beside the record. One being written
    // now lives for a moment only: those older than a renewal go.
    void removeLeftovers()
    {
        const QFileInfo record(m_record);
        const QDir folder = record.absoluteDir();
        const QString written = record.fileName() + QStringLiteral("-nuevo");
        const QString broken = record.fileName() + QStringLiteral("-toma-rota");
        std::vector<QByteArray> left;
        for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (name.startsWith(written) || name.startsWith(broken))
                left.push_back(QFile::encodeName(folder.filePath(name)));
        }
        if (left.empty())
            return;
        const qint64 nowMs = record::fileServerNowMs(m_file);
        for (const QByteArray &path : left) {
            struct stat st = {};
            if (::stat(path.constData(), &st) == 0
                && nowMs - (qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000) >= m_renew.count())
                ::unlink(path.constData());
        }
    }

    Outcome refuse(QString *refusal, const QString &why)
    {
        *refusal = why;
        return Outcome::Refused;
    }

    // Another machine's claim stands: it is taking the file over (its copy
    // has a token of its own) or opening it.
    Outcome busy(QString *refusal, quint32 fileToken)
    {
        Reading claim;
        const std::optional<Claim> c =
            record::read(m_claimPath, &claim) ? Claim::parse(claim.bytes) : std::optional<Claim>();
        const QString machine = c ? c->name : QString();
        if (c && c->id == m_me.id && (c->boot.isEmpty() || c->boot == m_me.boot))
            *refusal = m_say.beingOpenedHere();
        else
            *refusal = c && c->token == fileToken ? m_say.beingOpened(machine) : m_say.beingTaken(machine);
        return Outcome::Busy;
    }

    void renewLoop()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            m_wake.wait_for(lock, m_renew, [this] { return m_stop; });
            if (m_stop)
                break;
            lock.unlock();
            renew();
            lock.lock();
            if (m_lease->ended() || !m_lease->valid()) {
                m_lease->end();
                break;
            }
        }
    }

    // Rewrites the record; the lease is extended from the renewal's start
    // when the write was done before the lease ran out. A record that names
    // another machine while the lease holds was written late by a machine
    // that lost the file (no machine takes over a record renewed in time):
    // this machine's record goes back.
    void renew()
    {
        const qint64 start = Lease::now();
        // A copy marked as replaced is not renewed: its commits fail, and
        // the record it kept fresh would keep every machine out.
        Reading mark;
        if (record::read(m_markPath, &mark) && mark.exists) {
            m_lease->end();
            return;
        }
        const record::MachineMutex mutex(m_record, m_me.id);
        Reading now;
        if (!mutex.held() || !record::read(m_recordPath, &now))
            return; // the link may come back: the next turn tries again
        Record mine;
        const std::optional<Record> held = Record::parse(now.bytes);
        if (held && names(*held, m_me) && sameBootAndMount(*held, m_me, m_mount) && held->token == m_token) {
            mine = *held;
        } else if (held && held->token == m_token && !held->free()) {
            // Another holder of this very copy: which of the two may write
            // it cannot be told, so this one stops.
            m_lease->end();
            return;
        } else {
            // Written by another machine while the lease holds: late, by a
            // machine that lost the file, unless the file in its place is
            // no longer this hold's copy (then this machine lost it).
            if (tokenOfFile(m_file) != m_token) {
                m_lease->end();
                return;
            }
            mine.name = m_me.name;
            mine.id = m_me.id;
            mine.token = m_token;
            mine.programs = m_programs;
            mine.starts = m_starts;
            mine.renewals = held ? held->renewals : 0;
        }
        keepRunningWithThis(&mine);
        stamp(&mine);
        ++mine.renewals;
        if (!m_lease->valid())
            return;
        if (const std::function<void()> hook = renewalHookNow())
            hook();
        if (!record::replace(m_recordPath, mine.text()))
            return;
        if (Lease::now() < m_lease->until()) {
            m_programs = mine.programs;
            m_starts = mine.starts;
            m_lease->holdUntil(start + m_leaseSpan);
        } else {
            m_lease->end();
        }
    }

    static std::function<void()> renewalHookNow()
    {
        const std::lock_guard lock(settingsMutex());
        return renewalHook();
    }

    // The last program of this machine leaves the record saying nobody has
    // the file.
    void release() noexcept
    {
        if (!m_lease->valid())
            return;
        const record::MachineMutex mutex(m_record, m_me.id);
        Reading now;
        if (!mutex.held() || !record::read(m_recordPath, &now) || !now.exists)
            return;
        std::optional<Record> held = Record::parse(now.bytes);
        if (!held || !names(*held, m_me) || !sameBootAndMount(*held, m_me, m_mount) || held->token != m_token
            || !m_lease->valid())
            return;
        keepRunningWithThis(&*held);
        held->programs.pop_back(); // this program
        held->starts.pop_back();
        ++held->renewals;
        record::replace(m_recordPath, held->text());
        m_lease->end();
    }

    const QString m_file;
    const QString m_record;
    const QByteArray m_recordPath;
    const QByteArray m_claimPath;
    const MachineIdentity m_me;
    const std::chrono::milliseconds m_renew;
    const std::chrono::milliseconds m_stale;
    const qint64 m_leaseSpan; // nanoseconds
    const std::shared_ptr<Lease> m_lease;
    const Refusals m_say;
    const QByteArray m_mount; // the file's device as this machine sees it
    quint32 m_token = 0;
    QByteArray m_markPath; // the mark a takeover of this hold's copy leaves
    std::vector<qint64> m_programs;
    std::vector<quint64> m_starts;
    QStringList m_notices; // journals the takeover set aside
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

// The holds of this program, by the file they hold: its identity on its
// filesystem (device and inode), so that the file reached by two names
// (two mounts of one folder: a bind mount) has one hold, whose record
// names this program once and is left only when its last connection
// closes; the record file's name where the file cannot be read.
std::map<QString, std::weak_ptr<MachineLock::Holder>> &registry()
{
    static std::map<QString, std::weak_ptr<MachineLock::Holder>> r;
    return r;
}

QString canonical(const QString &databaseFile)
{
    const QFileInfo info(databaseFile);
    const QString path = info.canonicalFilePath();
    return path.isEmpty() ? info.absoluteFilePath() : path;
}

QString holdKey(const QString &file)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return file + QStringLiteral("-equipo");
    return QStringLiteral("%1:%2").arg(quint64(st.st_dev)).arg(quint64(st.st_ino));
}

} // namespace

QString MachineLock::recordFile(const QString &databaseFile)
{
    return canonical(databaseFile) + QStringLiteral("-equipo");
}

std::shared_ptr<MachineLock> MachineLock::acquire(const QString &databaseFile, QString *refusal)
{
    const QString file = canonical(databaseFile);
    const std::lock_guard lock(registryMutex());
    auto &holds = registry();
    const auto held = holds.find(holdKey(file));
    std::shared_ptr<Holder> holder = held != holds.end() ? held->second.lock() : nullptr;
    if (!holder || holder->lost()) {
        holder = std::make_shared<Holder>(file, thisMachine(), currentSettings());
        if (!holder->take(refusal))
            return nullptr;
        // Under the identity of the file as taken: a takeover puts a copy
        // in its place.
        for (auto it = holds.begin(); it != holds.end();)
            it = it->second.expired() ? holds.erase(it) : std::next(it);
        holds[holdKey(file)] = holder;
    }
    return std::shared_ptr<MachineLock>(new MachineLock(std::move(holder)));
}

MachineLock::MachineLock(std::shared_ptr<Holder> holder) : m_holder(std::move(holder)) {}

MachineLock::~MachineLock() = default;

bool MachineLock::lost() const
{
    return m_holder->lost();
}

QStringList MachineLock::takeNotices() const
{
    return m_holder->takeNotices();
}

int MachineLock::open(int flags, sqlite3 **db, QString *error) const
{
    const FencedOpen fenced(m_holder->lease());
    const int rc = sqlite3_open_v2(QFile::encodeName(m_holder->file()).constData(), db, flags, fencedVfsName());
    if (rc == SQLITE_OK && fileToken(*db) != m_holder->token()) {
        *error = QStringLiteral("La base de datos %1 cambió mientras se abría: otro equipo la tomó. Vuelva a "
                                "intentarlo.")
                     .arg(m_holder->file());
        return SQLITE_BUSY;
    }
    return rc;
}

} // namespace ado::sqlite
