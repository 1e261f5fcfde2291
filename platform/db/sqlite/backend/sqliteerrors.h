#pragma once

#include "platform/db/errors.h"

#include <QString>

struct sqlite3;

// The embedded engine's failures as SQL Server reports them: the ADO error
// number the caller tests, SQL Server's native code and SQL state.
namespace ado::sqlite {

inline const QString kProvider = QStringLiteral("SQLite");

// One entry of the connection's error list, from the engine.
ErrorItem item(qint32 number, const QString &description, qint32 native, const QString &state);

// A link that is gone: the data class takes SQL state 08S01 as a lost
// connection.
ErrorItem lostLink();
// The same, where this machine's hold on `file`, on a network drive, ran
// out or another machine took the file over: nothing more is read or
// written from here. The operator reads it in Spanish.
ErrorItem holdLost(const QString &file);
// The same, where the file in the place of `file`, on a network drive, is
// no longer the one this program opened (another machine took it over and
// put its copy there, or it was replaced by hand): the engine refuses to
// write the one it has open.
ErrorItem fileReplaced(const QString &file);
// An I/O error of the engine (extended code `code`) on `file`, on a network
// drive whose hold still stands: its link to the file server failed (an
// sftp connection that ended and was made anew leaves the file's handles
// unusable). The engine's own code and state, in Spanish words.
ErrorItem networkIoError(const QString &file, int code);

// A value too long for its column (8152), with SQL Server's note that ends
// the statement.
void addTruncation(Errors &errs);

// The engine's parser refused the text (`msg` is its message): a syntax
// error, not a name or a type that the database does not hold.
bool isSyntaxError(const QString &msg);

// A statement's text from its first word on: the blanks and comments ("--"
// to the line end, "/* */" with nested ones) before it skipped.
QStringView withoutLeadingComments(QStringView sql);

// The function a "wrong number of arguments to function f()" names; empty
// for any other message.
QString wrongArgumentCountFunction(const QString &msg);
// SQL Server's error for a call of `function` (as the engine names it) with
// a count of arguments it does not take: 174 when it takes `fewest` alone,
// 189 for a range of counts.
ErrorItem wrongArgumentCount(const QString &function, int fewest, int most);

// The engine's error `code` (extended) with its text `msg`, for the
// statement `sql`, as SQL Server reports it: the entry and, after a
// constraint error, "The statement has been terminated.". `dbName`: the
// database's name in the messages; `columnsAdded`: the rewrite gave the
// INSERT its column list; `timedOut`: the statement was interrupted at
// its deadline.
// `uniqueIndex`: the index a CREATE UNIQUE INDEX made that a key met twice
// (SQL Server's 2601 names it; a UNIQUE constraint's is 2627).
void addEngineError(Errors &errs, int code, const QString &msg, const QString &sql, const QString &dbName,
                    bool columnsAdded, bool timedOut, const QString &uniqueIndex = QString());

// The index made by CREATE UNIQUE INDEX on the columns a "UNIQUE constraint
// failed: T.a, T.b" names, or an empty text for a UNIQUE constraint's.
QString createdUniqueIndex(sqlite3 *db, const QString &msg);

} // namespace ado::sqlite
