#pragma once

#include "platform/db/errors.h"
#include "platform/text/variant.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The engine side of the database access API. A Connection owns one Backend
// chosen from its connection string; each engine (sqlite, odbc) lives in its
// own sub-folder and implements this interface. Nothing outside platform/db
// includes this header.
namespace ado {

struct ColumnInfo
{
    QString name;
    int type = 0;            // ADO field type code (adoconst.h)
    qint32 definedSize = 0;  // characters for text, bytes for binary, the type's size otherwise
    int precision = 0;
    int numericScale = 0;
    QString baseTable;       // the table the column comes from, when known
    QString baseColumn;
    size_t foldedName = 0;   // foldedNameHash(name); 0: not made yet
};

// Hash of a name folded to one letter case, as a recordset looks its fields
// up by name.
size_t foldedNameHash(QStringView name);

struct ResultSet
{
    std::vector<ColumnInfo> columns;
    std::vector<std::vector<Variant>> rows;
};

struct ExecResult
{
    // The result of the first statement of the text that returned columns.
    std::optional<ResultSet> firstResult;
    // Rows changed by the INSERT, UPDATE and DELETE statements of the text.
    qint64 recordsAffected = 0;
};

// What the connection string asks for, decided once at Open.
struct ConnectionSettings
{
    enum class Engine { Sqlite, SqlServer, Oracle, Odbc };
    Engine engine = Engine::SqlServer;
    QString provider;
    QString server;
    QString database;
    QString user;
    QString password;
    QString sqliteFile;        // Sqlite: absolute path of the database file
    QString odbcConnection;    // SqlServer, Oracle, Odbc: the text for SQLDriverConnect
    // SqlServer, when a login value cannot be written into odbcConnection
    // in a form every FreeTDS version reads whole: the entries of a data
    // source of the connection's own, opened with the user and password
    // handed apart (SQLConnect). Empty otherwise.
    std::vector<std::pair<QString, QString>> dataSourceEntries;
    // Why the connection cannot be tried at all (a Windows login on this
    // platform); empty when it can.
    QString refusal;
    int loginTimeout = 15;     // seconds to wait for the login ("Connect Timeout", ADO's 15 when not named); 0 = no limit
    int commandTimeout = 30;   // seconds, 0 = no limit
    int isolationLevel = 4096; // adXactReadCommitted
};

// Reads a connection string of the forms the data class builds (SQL Server,
// Oracle, Jet) or a raw ODBC string ("Driver=...;" / "DSN=...;"), and decides
// the engine: server text "sqlite" (any case) or a Jet provider is the
// embedded engine on the file named by the database (relative names resolve
// against programFolder); a provider naming Oracle, or "#" in the server, is
// Oracle through ODBC; a raw ODBC string goes to ODBC unchanged; anything else
// is SQL Server through ODBC (FreeTDS). Values are quoted the ODBC way in
// the ODBC text, never pasted raw.
ConnectionSettings parseConnectionString(const QString &connectionString, const QString &programFolder);
// The same with a login given apart from the string (the user and password
// arguments of Connection::Open): non-empty values take the place of the
// string's own.
ConnectionSettings parseConnectionString(const QString &connectionString, const QString &programFolder,
                                         const QString &userId, const QString &password);

// The connection string with every password value replaced by "***", for
// messages and logs.
QString redactConnectionString(const QString &connectionString);

// A value for a connection string the program builds ("...;Pwd=<value>;"):
// unchanged, or between double quotes with its own doubled when it holds
// ";", starts with a quote or a brace, or starts or ends with a blank, so
// that a password such as "ab;c" or " ab " is read back whole instead of
// its rest as a further entry or its blanks trimmed.
QString quoteConnectionValue(const QString &value);

// The rows of one query read as the caller walks them, for a long
// forward-only walk that need not hold the whole result at once. The
// statement stays open until the cursor is destroyed; the engine's close
// ends it early (next() then reports a lost connection).
class RowCursor
{
public:
    virtual ~RowCursor() = default;
    // The columns; those of no declared type take theirs from the first
    // row once it is read.
    virtual const std::vector<ColumnInfo> &columns() const = 0;
    // Reads the next row into `row`, one value per column: a value equal to
    // the one before in its column is left as it stands. False at the end,
    // or after adding the failure's entries to errs.
    virtual bool next(std::vector<Variant> &row, Errors &errs) = 0;
};

class Backend
{
public:
    virtual ~Backend() = default;

    // Provider name used as the source of errors ("SQLOLEDB", "SQLite", ...).
    virtual QString providerName() const = 0;

    // Opens the link. On failure fills errs and throws DbError.
    virtual void open(const ConnectionSettings &settings, Errors &errs) = 0;
    virtual void close() noexcept = 0;
    virtual bool isOpen() const = 0;

    // Runs a text of one or more statements (CR LF or CR between them). A
    // statement that fails adds its entries to errs and the rest of the text
    // still runs. After the run, throws DbError carrying the number of the
    // first new entry when errs gained any. A lost link throws at once
    // (kErrUnspecified with an entry, or kErrConnectionUnusable).
    virtual ExecResult execute(const QString &sql, Errors &errs) = 0;

    // A cursor over a text of one query, before its first row; nullptr when
    // the engine reads whole results only or the text is not one query (the
    // caller runs execute() then). Fails as execute() does.
    virtual std::unique_ptr<RowCursor> openCursor(const QString &sql, Errors &errs)
    {
        Q_UNUSED(sql);
        Q_UNUSED(errs);
        return nullptr;
    }

    // Runs one statement of the engine's own dialect with bound values
    // ("?" placeholders); no rewrite. Returns the rows changed.
    virtual qint64 executeBound(const QString &sql, const std::vector<Variant> &values, Errors &errs) = 0;
    // The same where the caller knows the ADO field type of each value's
    // column (adEmpty where it does not): a Null goes with its column's type,
    // which the server converts where it refuses a text (into a binary
    // column). Engines whose Nulls need no type run executeBound.
    virtual qint64 executeBoundTyped(const QString &sql, const std::vector<Variant> &values,
                                     const std::vector<int> &columnTypes, Errors &errs)
    {
        Q_UNUSED(columnTypes);
        return executeBound(sql, values, errs);
    }

    // Runs one query of SQL Server's dialect (the engine's rewrite applies)
    // with bound values for its "?" placeholders, and returns its rows. No
    // value ever enters the statement's text. Throws as execute() does.
    virtual ResultSet queryBound(const QString &sql, const std::vector<Variant> &values, Errors &errs) = 0;

    // Catalogue rowsets. Tables: TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME,
    // TABLE_TYPE ("TABLE", "VIEW", "SYSTEM TABLE"). Columns of one table (all
    // tables when table is empty): TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME,
    // COLUMN_NAME, ORDINAL_POSITION, IS_NULLABLE, DATA_TYPE,
    // CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE. Names match
    // without regard to letter case.
    virtual ResultSet schemaTables(Errors &errs) = 0;
    virtual ResultSet schemaColumns(const QString &table, Errors &errs) = 0;
    // Key columns of a table, in key order; empty when it has none.
    virtual QStringList primaryKey(const QString &table, Errors &errs) = 0;

    virtual void beginTrans(Errors &errs) = 0;
    virtual void commitTrans(Errors &errs) = 0;
    virtual void rollbackTrans(Errors &errs) = 0;

    virtual void setCommandTimeout(int seconds) = 0;
    virtual void setIsolationLevel(int level) = 0;
    virtual void setDefaultDatabase(const QString &name, Errors &errs) = 0;

    // Test hook: the physical link dies as a dropped network link would; the
    // next operation fails as a lost connection. Close and Open work again.
    virtual void breakLink() = 0;

    // What the last open had to say that is no failure, for the program's
    // error log (the embedded file on a network drive); empty when nothing.
    virtual QString openNotice() const { return QString(); }
};

std::unique_ptr<Backend> makeSqliteBackend();
std::unique_ptr<Backend> makeOdbcBackend();

} // namespace ado
