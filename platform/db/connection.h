#pragma once

#include "platform/db/errors.h"
#include "platform/text/variant.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace ado {

class Backend;
class Recordset;
struct ConnectionState;

// Raises kErrTimeout when called from an event that a statement's wait for
// another program's lock lets run (lockwait.h): nothing may enter a
// database then.
void refuseInsideLockWait();

// A database connection with the operations and properties the data class
// uses. Copies refer to the same connection (as object references do), so a
// recordset or a second holder can keep using it.
//
// Failing operations throw DbError with the number callers test (adoconst.h);
// the details are in Errors(), which each operation clears when it starts.
// While a statement of this thread waits for another program's lock on the
// embedded database and lets events run (lockwait.h), the calls made from
// those events are refused with kErrTimeout.
class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection &);
    Connection &operator=(const Connection &);

    QString ConnectionString() const;
    void setConnectionString(const QString &text);

    // Opens with the given string (or the one set before). A user or
    // password given here takes the place of the string's own.
    // Throws 3705 when already open.
    void Open(const QString &connectionString = QString(), const QString &userId = QString(),
              const QString &password = QString(), int options = -1);
    // Throws 3704 when already closed.
    void Close();
    int State() const;

    int CursorLocation() const;
    void setCursorLocation(int location);
    // Seconds a statement may run; 0 = no limit. On SQLite it is also the
    // busy time-out: how long a writer waits for another connection's lock.
    // Either expiry raises kErrTimeout.
    int CommandTimeout() const;
    void setCommandTimeout(int seconds);
    // adXactReadUncommitted (256) or adXactReadCommitted (4096).
    int IsolationLevel() const;
    void setIsolationLevel(int level);
    QString DefaultDatabase() const;
    void setDefaultDatabase(const QString &name);

    // Runs a statement or a batch. The result is the rows of the first
    // statement that returned any (a closed recordset when none did).
    Recordset Execute(const QString &commandText, qint32 *recordsAffected = nullptr, int options = -1);

    // Runs one SELECT of SQL Server's dialect with `values` bound to its "?"
    // placeholders, in order (the engine's rewrite applies; no value enters
    // the statement's text), and returns its rows.
    Recordset OpenBound(const QString &commandText, const std::vector<Variant> &values);

    // Returns the nesting level (1).
    int BeginTrans();
    void CommitTrans();
    void RollbackTrans();

    // adSchemaTables (20), or adSchemaColumns (4) with the restrictions
    // catalog, schema, table, column (blank entries restrict nothing).
    Recordset OpenSchema(int schema, const QStringList &restrictions = QStringList());

    Errors &errors();
    const Errors &errors() const;

    // What the last Open had to say that is no failure, for the program's
    // error log (the embedded file on a network drive); empty when nothing.
    QString openNotice() const;

    // Test hook: drop the physical link under the open connection.
    void breakLink();

    bool isSame(const Connection &other) const { return d == other.d; }

    // For the recordset: the open engine, or nullptr.
    Backend *backend() const;

private:
    std::shared_ptr<ConnectionState> d;
};

} // namespace ado
