#pragma once

#include "platform/db/backend.h"
#include "platform/db/sqlite/tsqlrewriter.h"

#include <QHash>

#include <chrono>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace ado::sqlite {

// The embedded engine: one SQLite file, SQL Server text rewritten statement
// by statement, errors reported with SQL Server's native codes.
//
// Mapping of the connection's settings onto SQLite:
// - The file must exist; it is opened read-write in WAL mode with foreign
//   keys enforced, so several workstations can share it.
// - CommandTimeout (seconds) is both the busy time-out (how long a writer
//   waits for another connection's lock before failing) and the longest a
//   single statement may run before it is interrupted. 0 means no limit.
//   Either expiry reports kErrTimeout ("Query timeout expired"), not a lost
//   link, so the data class does not try to reconnect.
// - IsolationLevel 256 (read uncommitted) sets PRAGMA read_uncommitted; in
//   WAL mode readers never wait for writers and see the last committed data,
//   which is what the program asks read-uncommitted for. 4096 clears it.
// - DefaultDatabase accepts the name the connection was opened with (the
//   file); any other name fails as SQL Server's "Database ... does not exist".
//
// Native codes: 2627 duplicate key (PRIMARY KEY and UNIQUE), 547 foreign key
// and CHECK conflicts, 515 NULL into a NOT NULL column, 8152 for a CHECK on
// a length ("length(col) <= n", the schema's way to declare a column width),
// 208 missing table, 207 missing column, 102 syntax errors. Constraint errors
// are followed by SQL Server's "The statement has been terminated." (3621).
class SqliteBackend final : public Backend
{
public:
    SqliteBackend();
    ~SqliteBackend() override;

    QString providerName() const override;
    void open(const ConnectionSettings &settings, Errors &errs) override;
    void close() noexcept override;
    bool isOpen() const override;

    ExecResult execute(const QString &sql, Errors &errs) override;
    qint64 executeBound(const QString &sql, const std::vector<Variant> &values, Errors &errs) override;

    ResultSet schemaTables(Errors &errs) override;
    ResultSet schemaColumns(const QString &table, Errors &errs) override;
    QStringList primaryKey(const QString &table, Errors &errs) override;

    void beginTrans(Errors &errs) override;
    void commitTrans(Errors &errs) override;
    void rollbackTrans(Errors &errs) override;

    void setCommandTimeout(int seconds) override;
    void setIsolationLevel(int level) override;
    void setDefaultDatabase(const QString &name, Errors &errs) override;

    void breakLink() override;

    // Open transactions (SQL Server's @@TRANCOUNT).
    int transactionCount() const { return m_tranCount; }

private:
    struct Batch;
    struct StatementError;

    void requireLink(Errors &errs);
    sqlite3_stmt *prepare(const QString &sql, Errors &errs, const QString &context);
    void release(sqlite3_stmt *stmt);
    void clearStatementCache() noexcept;
    std::shared_ptr<const Batch> batchFor(const QString &sql);

    // Runs one rewritten statement; false after adding its errors.
    bool runStatement(const QString &sql, ExecResult &out, bool &haveResult, Errors &errs);
    bool runCondition(const QString &sql, bool &exists, Errors &errs);
    bool runTransactionStatement(Rewrite::Kind kind, Errors &errs);
    bool execPlain(const char *sql, Errors &errs);
    void syncTransactionState();
    void addEngineError(int code, const QString &sql, Errors &errs);
    void armDeadline();
    static int progressCallback(void *self);

    sqlite3 *m_db = nullptr;
    bool m_broken = false;
    ConnectionSettings m_settings;
    int m_tranCount = 0;
    int m_commandTimeout = 30;
    int m_isolationLevel = 4096;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_timedOut = false;

    QHash<QString, sqlite3_stmt *> m_statements;
    QHash<QString, std::shared_ptr<const Batch>> m_batches;
};

} // namespace ado::sqlite
