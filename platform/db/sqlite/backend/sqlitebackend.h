#pragma once

#include "platform/db/backend.h"
#include "platform/db/sqlite/backend/readcache.h"
#include "platform/db/sqlite/translation/boundliterals.h"
#include "platform/db/sqlite/translation/sqliteextensions.h"
#include "platform/db/sqlite/translation/tsqlrewriter.h"

#include <QHash>
#include <QSet>

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ado::sqlite {

class MachineLock;

// The embedded engine: one SQLite file, SQL Server text rewritten statement
// by statement, errors reported with SQL Server's native codes.
//
// Mapping of the connection's settings onto SQLite:
// - The file must exist (a missing one is never created); it is opened
//   read-write in WAL mode with foreign keys enforced, so several
//   connections of this machine can share it. A file on a network
//   filesystem runs with the rollback journal instead (said once per file
//   in openNotice()) and is open on one machine at a time (MachineLock):
//   another machine's open is refused with the holder's name. A lost link
//   reports -2147467259 with an entry of SQL state 08S01, which the data
//   class takes as a lost connection.
// - CommandTimeout (seconds) is both the busy time-out (how long a writer
//   waits for another connection's lock before failing) and the longest a
//   single statement may run before it is interrupted. 0 means no limit.
//   Either expiry reports kErrTimeout ("Query timeout expired"), not a lost
//   link, so the data class does not try to reconnect. While a writer waits,
//   the lock-wait hook (lockwait.h) runs between its tries.
// - IsolationLevel 256 (read uncommitted) sets PRAGMA read_uncommitted; in
//   WAL mode readers never wait for writers and see the last committed data,
//   which is what the program asks read-uncommitted for. 4096 clears it.
// - DefaultDatabase accepts the name the connection was opened with (the
//   file); any other name fails as SQL Server's "Database ... does not exist".
// - Column widths: SQLite keeps any length in a VARCHAR(n) column; SQL Server
//   refuses a longer value (blanks at its end aside) with error 8152 and
//   writes nothing. Each INSERT and UPDATE runs inside a savepoint while a
//   pre-update hook compares the new text values with the declared widths;
//   a value too long undoes the statement and reports 8152. The widths are
//   read at open and again after this connection's CREATE or ALTER.
//
// Native codes: 2627 duplicate key (PRIMARY KEY and UNIQUE), 547 foreign key
// and CHECK conflicts, 515 NULL into a NOT NULL column, 8152 value too long,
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
    std::unique_ptr<RowCursor> openCursor(const QString &sql, Errors &errs) override;
    qint64 executeBound(const QString &sql, const std::vector<Variant> &values, Errors &errs) override;
    // A bound value that meets a date is read as SQL Server reads it (see
    // Rewrite::parameterKinds), so it compares with the stored dates.
    ResultSet queryBound(const QString &sql, const std::vector<Variant> &values, Errors &errs) override;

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
    QString openNotice() const override { return m_openNotice; }

    // Open transactions (SQL Server's @@TRANCOUNT).
    int transactionCount() const { return m_tranCount; }

private:
    class Cursor;
    friend class Cursor;
    struct Batch;
    struct StatementError;

    void requireLink(Errors &errs);
    // A statement of the text, kept for reuse when `keep` says so for it;
    // release() resets a kept one and finalizes the others.
    enum class Keep { Always, ReadOnly };
    struct Prepared
    {
        sqlite3_stmt *stmt = nullptr;
        bool kept = false;
        explicit operator bool() const { return stmt != nullptr; }
    };
    Prepared prepare(const QString &sql, Errors &errs, const QString &context, Keep keep = Keep::Always);
    static void release(const Prepared &p);
    // The first column of every row of a query whose ?1 is `argument`
    // (trimmed); raises the engine's error.
    QStringList firstColumn(const QString &sql, const QString &argument, Errors &errs);
    void clearStatementCache() noexcept;
    // The open cursor reading `stmt`, or nullptr.
    Cursor *cursorOf(sqlite3_stmt *stmt) const;
    // Ends the open cursors' statements (close, a lost link).
    void detachCursors() noexcept;
    void finalizeOwnStatements() noexcept;
    std::shared_ptr<const Batch> batchFor(const QString &sql);
    // SQL Server's compile error of a batch of several statements, found
    // before any of it runs: each statement compiled against the
    // database's schema as it is before the batch (a statement naming a
    // table that is not there yet is compiled as it runs, as SQL Server
    // resolves names, and so is one naming a table that an earlier
    // statement changes; a CREATE, ALTER or DROP is only parsed), then a
    // statement naming a table that an earlier one makes typed against that
    // table. None when the batch compiles.
    std::optional<ErrorItem> compileError(const Batch &batch);
    // The compile error of one text on the database, as running it would
    // report it; none when it compiles or fails only for a table that is
    // not there yet. `syntaxOnly`: only a syntax error counts (a CREATE,
    // ALTER or DROP, whose names are met as it runs; a statement compiled
    // as it runs).
    std::optional<ErrorItem> compiles(const QString &text, bool syntaxOnly);
    // The engine's refusal of a statement naming a table that an earlier
    // statement of the batch makes, found with those tables made in the
    // private database; none when every such statement can be typed.
    std::optional<ErrorItem> untypedAfterMade(const Batch &batch);
    // ALTER TABLE t DROP CONSTRAINT IF EXISTS c: whether the definition of
    // table t names the constraint c (letter case aside, accents not);
    // nullopt, with SQL Server's error in errs, when there is no table t.
    std::optional<bool> definesConstraint(const QString &table, const QString &constraint, Errors &errs);
    // After a statement of a text that added errors, the first of them:
    // whether the text ends there as SQL Server's batch does (a conversion
    // error, a name or a compile error met as the statement runs, any error
    // under XACT_ABORT), rolling the transaction back where SQL Server does
    // (a conversion error, XACT_ABORT).
    bool endsText(const ErrorItem &first, bool compiledAsItRan);
    // SET DATEFORMAT, DATEFIRST, XACT_ABORT, CONCAT_NULL_YIELDS_NULL or
    // LANGUAGE, for the connection until set again.
    void applySessionOption(const Rewrite &r);

    // Runs one rewritten statement, with values for its "?" when given;
    // false after adding its errors.
    bool runStatement(const QString &sql, ExecResult &out, bool &haveResult, Errors &errs,
                      const std::vector<Variant> *values = nullptr);
    bool runCondition(const QString &sql, bool &exists, Errors &errs);
    // A statement run as several (SELECT ... INTO: the prelude that makes
    // the table and the statement that fills it; the columns of ALTER
    // TABLE ... ADD one by one), as one: all of them or none.
    bool runCompound(const Rewrite &r, ExecResult &out, bool &haveResult, Errors &errs);
    // An UPDATE that sets a column of a key (Rewrite::keyed): run as it is;
    // where the engine refuses it for a key met twice row by row, run again
    // with its keys (and the foreign keys that follow them) checked once
    // every row is written.
    bool runKeyedUpdate(const Rewrite &r, const std::optional<BoundInsert> &bound, ExecResult &out,
                        bool &haveResult, Errors &errs);
    // Why an UPDATE of a key of the table cannot run so, as the refusal
    // names it ("an UPDATE of the key of 'T' (a table with triggers)"); an
    // empty text when it can.
    QString keyedUpdateRefusal(const QString &table);
    // The error of the statement just run (from errs' entry `from` on) is
    // @@ERROR for the statement after it.
    void noteLastError(const Errors &errs, int from)
    {
        m_session.lastError = errs.Count() > from ? errs[from].nativeError : 0;
    }
    bool runTransactionStatement(Rewrite::Kind kind, Errors &errs);
    // BeginTrans, CommitTrans, RollbackTrans: the statement's first error
    // raised.
    void transactionCall(Rewrite::Kind kind, Errors &errs);
    bool execPlain(const char *sql, Errors &errs);
    // WAL on a local disk; the rollback journal on a network filesystem,
    // where WAL's shared memory does not reach the other machines.
    bool setJournalMode(const QString &file, Errors &errs);
    // The same for a statement run again and again: compiled on first use
    // into `stmt`, then reused.
    bool execKept(sqlite3_stmt *&stmt, const char *sql, Errors &errs);
    // After a statement: true when the engine itself rolled back the
    // caller's transaction (a time-out, an I/O error, a full disk).
    bool syncTransactionState();
    // The note that follows the error that ended the caller's transaction.
    static void addTransactionEnded(Errors &errs);
    // The open transaction was undone (ROLLBACK, or by the engine).
    void rolledBack();
    bool changesSchema(const QString &sql) const;
    // After this connection's CREATE, ALTER or DROP.
    void schemaChanged();
    // Before a text is rewritten or run: what was kept for the schema
    // (rewrites, column lists and widths, results) goes when the schema
    // version moved since, also by another connection's change. True when
    // it went (or the version could not be read). `holdRead`: with the
    // rollback journal and no transaction open, the read of the version is
    // kept open for the reads that follow, until endHeldRead().
    bool followSchema(bool holdRead = false);
    void endHeldRead() noexcept;
    // Ends the held read when the call that took it returns.
    struct HeldRead
    {
        explicit HeldRead(SqliteBackend *b) : backend(b) {}
        ~HeldRead() { backend->endHeldRead(); }
        HeldRead(const HeldRead &) = delete;
        HeldRead &operator=(const HeldRead &) = delete;
        SqliteBackend *backend;
    };
    void forgetSchemaDerived();
    void loadWidths();
    // The column list an INSERT without one needs on `table`: its columns
    // but the identity, "" for a table without identity (InsertColumns).
    QString insertColumns(const QString &table);
    // The columns of a table or view (Catalog); kept until the schema
    // changes.
    const CatalogTable *catalogTable(QStringView name);
    // Before a statement is rewritten: the partial views read for the one
    // before go (no rewrite holds them any more).
    void forgetPartialTables();
    // The connection has a function of this name (EngineFunctions).
    bool hasFunction(QStringView name);
    void readFunctions();
    // Steps a statement to its end; a changing one runs inside a savepoint
    // and is undone with *tooLong set when it wrote a value too long for its
    // column. The engine's error code and text are taken before the savepoint
    // ends.
    int stepChecked(sqlite3_stmt *stmt, bool *tooLong, int *code, QString *message);
    static void preUpdate(void *self, sqlite3 *db, int op, const char *dbName, const char *table, qint64, qint64);
    // `message`: the engine's text when it was taken before a later call.
    void addEngineError(int code, const QString &sql, Errors &errs, const QString *message = nullptr);
    void armDeadline();
    static int progressCallback(void *self);

    sqlite3 *m_db = nullptr;
    // An empty database of its own, where the tables a batch makes are made
    // before any of it runs, so that the statements after them are typed.
    sqlite3 *m_syntaxDb = nullptr;
    // The connection's SET options and its @@TRANCOUNT and @@ERROR (the
    // functions read them).
    SessionOptions m_session{.transactions = &m_tranCount};
    // The last prepare() failed as the engine compiled the statement.
    bool m_prepareFailed = false;
    bool m_broken = false;
    // The link was broken because this machine's hold on the file was lost.
    bool m_holdLost = false;
    bool m_utf8 = true; // the file's texts are UTF-8
    QString m_openNotice;
    ConnectionSettings m_settings;
    int m_tranCount = 0;
    // The engine ended the caller's transaction (or a commit failed and was
    // rolled back): the caller's ROLLBACK is then no error, until any other
    // statement runs.
    bool m_endedByEngine = false;
    int m_commandTimeout = 30;
    int m_isolationLevel = 4096;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_timedOut = false;

    // Declared widths of text columns: table -> (column index, characters).
    std::map<std::string, std::vector<std::pair<int, int>>, std::less<>> m_widths;
    bool m_widthsStale = true;
    bool m_watchWidths = false;
    bool m_tooLong = false;
    sqlite3_stmt *m_savepoint = nullptr;
    sqlite3_stmt *m_release = nullptr;
    sqlite3_stmt *m_rollbackTo = nullptr;
    sqlite3_stmt *m_begin = nullptr;
    sqlite3_stmt *m_commit = nullptr;
    sqlite3_stmt *m_rollback = nullptr;
    // PRAGMA schema_version, whose row holds a read open (followSchema).
    sqlite3_stmt *m_schemaRead = nullptr;
    bool m_holdingRead = false;
    // The file runs with the rollback journal (on a network drive).
    bool m_rollbackJournal = false;
    // On a network drive: this machine's hold on the file.
    std::shared_ptr<MachineLock> m_machineLock;

    QHash<QString, sqlite3_stmt *> m_statements;
    // Cursors being walked; a kept statement one of them reads is not
    // handed out again until it is done.
    std::vector<Cursor *> m_cursors;
    ReadCache m_readCache;
    QHash<QString, std::shared_ptr<const Batch>> m_batches;
    qsizetype m_batchChars = 0; // characters of the kept texts
    // Hashes of texts run once and not kept (a slot per hash bucket): a
    // text is kept when it comes a second time, so that scripts written
    // for one line do not push out the lookups every line repeats.
    std::array<size_t, 1024> m_seenOnce{};
    // INSERTs of one row of literals, by their shape: the text with "?"
    // for each literal (CAST(? AS REAL) for a real number). The rewrite
    // of such a statement changes its literals' values (a regional date
    // becomes ISO) but not the text around them, so one rewrite serves every
    // statement of the shape; the rewrite kept has the bound text as sql.
    QHash<QString, Rewrite> m_insertShapes;
    // insertColumns() by table name in lower case; known tables only.
    QHash<QString, QString> m_insertColumns;
    // The statement being run got its column list from the rewrite.
    bool m_columnsAdded = false;
    // The schema version the kept rewrites, column lists and widths were
    // made for.
    qint64 m_schemaVersion = 0;
    bool m_schemaKnown = false;
    // This connection changed the schema inside the open transaction.
    bool m_schemaInTransaction = false;
    // This connection's changes of the schema, counted.
    quint64 m_schemaChanges = 0;
    // catalogTable() by name in lower case (null: no such table or view).
    QHash<QString, std::shared_ptr<const CatalogTable>> m_catalog;
    // Of them, the partial views (CatalogTable::partial): kept while one
    // statement is rewritten, read again for the next.
    QStringList m_partialTables;
    // The names of the connection's functions in lower case, read when
    // first asked.
    QSet<QString> m_functionNames;
    // Of each, the fewest and the most arguments it takes (-1: any).
    QHash<QString, std::pair<int, int>> m_functionArity;
    bool m_functionsRead = false;
    const EngineFunctions m_functions = [this](QStringView name) { return hasFunction(name); };
};

} // namespace ado::sqlite
