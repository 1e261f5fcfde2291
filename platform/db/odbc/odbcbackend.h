#pragma once

#include "platform/db/backend.h"

#include <QString>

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

// The SQLDriverConnect text for SQL Server through FreeTDS. A server
// "host\instance" goes in as it stands (FreeTDS looks the instance up).
QString sqlServerConnectionText(const QString &server, const QString &database, const QString &user,
                                const QString &password);

// The SQLDriverConnect text for Oracle: the driver named by the environment
// variable RC_ORACLE_ODBC_DRIVER ("Oracle" when unset or blank) and the data
// source as DBQ.
QString oracleConnectionText(const QString &dataSource, const QString &user, const QString &password);

// The API error number for an ODBC SQL state: integrity violations,
// missing tables, command-text errors and time-outs get their own numbers;
// everything else, a failed link included, the provider's unspecified
// failure.
qint32 errorNumberForState(const QString &sqlState);

// True for SQL states of a failed or dropped link (class 08).
bool isLinkFailure(const QString &sqlState);

// The ADO field type code for an ODBC SQL type (the SQL_... type numbers);
// typeName is the database's own type name when known ("money" makes a
// decimal a Currency field).
int adoTypeFor(int sqlType, const QString &typeName = QString());

// The value of a NUMERIC/DECIMAL/MONEY column read as text ("-12.3456"):
// Currency when it fits the four decimals and the money range, a Double
// otherwise; Null for a text that holds no number.
Variant numericValue(const QString &text, int scale);

} // namespace ado::odbc
