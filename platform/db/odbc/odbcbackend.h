#pragma once

#include "platform/db/backend.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

// The ODBC engine: SQL Server through FreeTDS, Oracle through its vendor
// driver, or any driver named by a raw ODBC string, all over the unixODBC
// driver manager. The engine itself is made by ado::makeOdbcBackend()
// (backend.h); this header adds the pure helpers that build and check the
// texts the engine relies on. No ODBC type appears here.
namespace ado::odbc {

// A value as it goes into an ODBC connection text: unchanged, or between
// "{" and "}" with every "}" doubled when it holds ";", "{" or "}" or starts
// or ends with a blank.
QString quoteValue(const QString &value);

// A value as every FreeTDS version reads it whole: as it stands when it
// holds no ";" and does not start with "{" (blanks, "=" and "}" included),
// between braces when it needs them and holds no "}". Nothing otherwise:
// FreeTDS before 1.4 ends a braced value at the first "};" and keeps "}}"
// doubled, later versions undo the doubling.
std::optional<QString> freeTdsValue(const QString &value);

// What FreeTDS is given for a SQL Server login. The server text is taken as
// the program's users write it: "host", "host\instance", "host,port", with
// "tcp:" in front or "(local)" / "." for this machine. The text for
// SQLDriverConnect says TDS 7.4; when a value cannot be written there (see
// freeTdsValue), dataSource holds the entries of a data source of the
// connection's own instead, to be opened with the user and password handed
// apart, and the text is empty.
struct SqlServerLogin
{
    QString text;
    std::vector<std::pair<QString, QString>> dataSource;
};
SqlServerLogin sqlServerLogin(const QString &server, const QString &database, const QString &user,
                              const QString &password);

// The SQLDriverConnect text for Oracle: the driver named by the environment
// variable RC_ORACLE_ODBC_DRIVER ("Oracle" when unset or blank) and the data
// source as DBQ.
QString oracleConnectionText(const QString &dataSource, const QString &user, const QString &password);

// The API error number for an ODBC SQL state and the database's native
// code: integrity violations, missing tables, command-text errors, values
// too long for their column (SQL Server's 8152 and 2628 whatever state the
// driver gives them) and time-outs get their own numbers; everything else,
// a failed link included, the provider's unspecified failure.
qint32 errorNumberFor(const QString &sqlState, qint32 nativeError = 0);

// True for a failed or dropped link: SQL states of class 08, and FreeTDS's
// own link failures (20004 read, 20006 write, 20009 unreachable, 20017
// unexpected end, 20020 bad token), which it may report with a warning's
// state.
bool isLinkFailure(const QString &sqlState, qint32 nativeError = 0);

// The ADO field type code for an ODBC SQL type (the SQL_... type numbers);
// typeName is the database's own type name when known ("money" makes a
// decimal a Currency field).
int adoTypeFor(int sqlType, const QString &typeName = QString());

// The value of a NUMERIC/DECIMAL/MONEY column read as text ("-12.3456"):
// Currency when it fits the four decimals and the money range, a Double
// otherwise; Null for a text that holds no number. A driver under a regional
// setting with a decimal comma ("1234,5678", "1.234,56") is read the same.
Variant numericValue(const QString &text, int scale);

// Test seam: while set, SQL Server texts go through the driver manager's
// own calls, as where the driver's entry points cannot be found. Returns the
// previous setting.
bool setDriverEntryPointsDisabled(bool disabled);

// Environment and connection handles this engine took from the driver
// manager and has not given back: 0 when every connection is closed, also
// after links that were lost.
int handlesInUse();

} // namespace ado::odbc
