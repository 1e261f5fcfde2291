#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>

// The record beside a database file on a network drive that names the
// machine that has the file open ("<file>-equipo"). The engine's locks do
// not reach from one machine to another on every network filesystem, and
// two machines writing at once corrupt the file: there the file is open on
// one machine at a time. Several programs of that machine share it; another
// machine is refused with the holder's name. The holder renews the record
// while the file is open; a record left without renewal (a crash, a lost
// link) is taken over once it is older than the stale time. The last program
// of the machine to close the file removes the record.
namespace ado::sqlite {

struct MachineIdentity
{
    QString name;  // the host name, as shown to the operator
    QByteArray id; // unique to the machine (its machine id)
};

class MachineLock
{
public:
    // This machine's hold on the database file: shared by the connections
    // of this program to it, released with the last of them. Null when
    // another machine holds it: `refusal` then says which, or what failed.
    static std::shared_ptr<MachineLock> acquire(const QString &databaseFile, QString *refusal);

    ~MachineLock();
    MachineLock(const MachineLock &) = delete;
    MachineLock &operator=(const MachineLock &) = delete;

    // Another machine took the record over (this one stopped renewing it
    // in time): the file must not be written from here any more.
    bool lost() const;

    // The record's file for a database file.
    static QString recordFile(const QString &databaseFile);

    class Holder;

private:
    explicit MachineLock(std::shared_ptr<Holder> holder);
    std::shared_ptr<Holder> m_holder;
};

// This machine as the records name it (host name and machine id).
MachineIdentity thisMachine();

// Test seams: the machine this program takes itself for, and how often a
// record is renewed and when one is stale (defaults 30 s and 3 minutes).
// Each returns the previous setting.
MachineIdentity setMachineIdentity(const MachineIdentity &identity);
std::pair<std::chrono::milliseconds, std::chrono::milliseconds> setMachineLockTimes(std::chrono::milliseconds renew,
                                                                                     std::chrono::milliseconds stale);

} // namespace ado::sqlite
