#include "platform/db/connection.h"

#include "platform/db/adoconst.h"
#include "platform/db/backend.h"
#include "platform/db/lockwait.h"
#include "platform/db/recordset.h"
#include "platform/lib/apppaths.h"

#include <climits>

namespace ado {

struct ConnectionState
{
    QString connectionString;
    int cursorLocation = adUseServer;
    int commandTimeout = 30;
    int isolationLevel = adXactReadCommitted;
    QString defaultDatabase;
    QString openNotice;
    Errors errors;
    std::unique_ptr<Backend> backend;
};

namespace {

[[noreturn]] void raise(qint32 number, const char *description)
{
    throw DbError(number, QString::fromLatin1(description));
}

[[noreturn]] void raiseClosed()
{
    raise(kErrConnectionUnusable,
          "The connection cannot be used to perform this operation. It is either closed or invalid in this context.");
}

} // namespace

// A statement of this thread waits inside the engine for another program's
// lock, and this call comes from an event its wait lets run: nothing reaches
// a database meanwhile (the waiting statement stands inside the engine), and
// the waiting statement's error list is not touched.
void refuseInsideLockWait()
{
    if (insideLockWaitHook())
        raise(kErrTimeout, "Another statement waits for the database to be released; this call was not made.");
}

namespace {

bool matches(const Variant &value, const QString &restriction)
{
    return value.toString().trimmed().compare(restriction.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

Connection::Connection() : d(std::make_shared<ConnectionState>()) {}
Connection::~Connection() = default;
Connection::Connection(const Connection &) = default;
Connection &Connection::operator=(const Connection &) = default;

QString Connection::ConnectionString() const
{
    return d->connectionString;
}

void Connection::setConnectionString(const QString &text)
{
    if (State() == adStateOpen)
        raise(kErrConnectionOpen, "Operation is not allowed when the object is open.");
    d->connectionString = text;
}

void Connection::Open(const QString &connectionString, const QString &userId, const QString &password, int)
{
    refuseInsideLockWait();
    if (State() == adStateOpen)
        raise(kErrConnectionOpen, "Operation is not allowed when the object is open.");
    d->errors.Clear();
    d->openNotice.clear();
    if (!connectionString.isEmpty())
        d->connectionString = connectionString;
    ConnectionSettings settings =
        parseConnectionString(d->connectionString, AppPaths::programFolder(), userId, password);
    settings.commandTimeout = d->commandTimeout;
    settings.isolationLevel = d->isolationLevel;
    std::unique_ptr<Backend> backend =
        settings.engine == ConnectionSettings::Engine::Sqlite ? makeSqliteBackend() : makeOdbcBackend();
    backend->open(settings, d->errors);
    d->openNotice = backend->openNotice();
    d->backend = std::move(backend);
    d->defaultDatabase = settings.database;
}

void Connection::Close()
{
    refuseInsideLockWait();
    if (State() != adStateOpen)
        raise(kErrConnectionClosed, "Operation is not allowed when the object is closed.");
    d->errors.Clear();
    d->backend->close();
    d->backend.reset();
}

int Connection::State() const
{
    return d->backend && d->backend->isOpen() ? adStateOpen : adStateClosed;
}

int Connection::CursorLocation() const
{
    return d->cursorLocation;
}

void Connection::setCursorLocation(int location)
{
    d->cursorLocation = location;
}

int Connection::CommandTimeout() const
{
    return d->commandTimeout;
}

void Connection::setCommandTimeout(int seconds)
{
    refuseInsideLockWait();
    d->commandTimeout = seconds < 0 ? 0 : seconds;
    if (d->backend)
        d->backend->setCommandTimeout(d->commandTimeout);
}

int Connection::IsolationLevel() const
{
    return d->isolationLevel;
}

void Connection::setIsolationLevel(int level)
{
    refuseInsideLockWait();
    d->isolationLevel = level;
    if (d->backend)
        d->backend->setIsolationLevel(level);
}

QString Connection::DefaultDatabase() const
{
    return d->defaultDatabase;
}

void Connection::setDefaultDatabase(const QString &name)
{
    refuseInsideLockWait();
    if (State() != adStateOpen)
        raiseClosed();
    d->errors.Clear();
    d->backend->setDefaultDatabase(name, d->errors);
    d->defaultDatabase = name;
}

Recordset Connection::Execute(const QString &commandText, qint32 *recordsAffected, int)
{
    refuseInsideLockWait();
    if (State() != adStateOpen)
        raiseClosed();
    d->errors.Clear();
    ExecResult result = d->backend->execute(commandText, d->errors);
    if (recordsAffected)
        *recordsAffected = static_cast<qint32>(qBound<qint64>(qint64(INT_MIN), result.recordsAffected, qint64(INT_MAX)));
    Recordset rs;
    if (result.firstResult)
        rs.attach(*this, commandText, std::move(*result.firstResult));
    return rs;
}

Recordset Connection::OpenBound(const QString &commandText, const std::vector<Variant> &values)
{
    refuseInsideLockWait();
    if (State() != adStateOpen)
        raiseClosed();
    d->errors.Clear();
    Recordset rs;
    rs.attach(*this, commandText, d->backend->queryBound(commandText, values, d->errors));
    return rs;
}

int Connection::BeginTrans()
{
    refuseInsideLockWait();
    if (State() != adStateOpen)
        raiseClosed();
    d->errors.Clear();
    d->backend->beginTrans(d->errors);
    return 1;
}

void Connection::CommitTrans()
{
    refuseInsideLockWait();
    if (State() != adStateOpen)
        raiseClosed();
    d->errors.Clear();
    d->backend->commitTrans(d->errors);
}

void Connection::RollbackTrans()
{
    refuseInsideLockWait();
    if (State() != adStateOpen)
        raiseClosed();
    d->errors.Clear();
    d->backend->rollbackTrans(d->errors);
}

Recordset Connection::OpenSchema(int schema, const QStringList &restrictions)
{
    refuseInsideLockWait();
    if (State() != adStateOpen)
        raiseClosed();
    d->errors.Clear();
    ResultSet result;
    QStringList filterColumns;
    if (schema == adSchemaTables) {
        result = d->backend->schemaTables(d->errors);
        filterColumns = {QStringLiteral("TABLE_CATALOG"), QStringLiteral("TABLE_SCHEMA"), QStringLiteral("TABLE_NAME"),
                         QStringLiteral("TABLE_TYPE")};
    } else if (schema == adSchemaColumns) {
        const QString table = restrictions.size() > 2 ? restrictions.at(2).trimmed() : QString();
        result = d->backend->schemaColumns(table, d->errors);
        filterColumns = {QStringLiteral("TABLE_CATALOG"), QStringLiteral("TABLE_SCHEMA"), QStringLiteral("TABLE_NAME"),
                         QStringLiteral("COLUMN_NAME")};
    } else {
        raise(kErrCommandText, "Object or provider is not capable of performing requested operation.");
    }
    // Blank restrictions restrict nothing; the others match without regard
    // to case.
    for (int r = 0; r < restrictions.size() && r < filterColumns.size(); ++r) {
        if (restrictions.at(r).trimmed().isEmpty())
            continue;
        size_t column = 0;
        while (column < result.columns.size() && result.columns[column].name != filterColumns.at(r))
            ++column;
        if (column == result.columns.size())
            continue;
        // The catalog is this connection's one database, also when named as
        // its default database.
        if (r == 0 && matches(Variant(d->defaultDatabase), restrictions.at(r)))
            continue;
        std::erase_if(result.rows, [&](const std::vector<Variant> &row) {
            return !matches(row[column], restrictions.at(r));
        });
    }
    Recordset rs;
    rs.attach(*this, QString(), std::move(result));
    return rs;
}

Errors &Connection::errors()
{
    return d->errors;
}

const Errors &Connection::errors() const
{
    return d->errors;
}

QString Connection::openNotice() const
{
    return d->openNotice;
}

void Connection::breakLink()
{
    if (d->backend)
        d->backend->breakLink();
}

Backend *Connection::backend() const
{
    return d->backend.get();
}

} // namespace ado
