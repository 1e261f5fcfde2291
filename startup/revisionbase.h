#pragma once

#include <QString>

#include <optional>

// The check start-up makes before it opens the main connection: a file of
// the embedded engine must be a database of this program's schema version,
// or the program would write into it and then fail at every step. Other
// engines (SQL Server, Oracle through ODBC) carry no version and pass.

// The operator's message when the connection string names an embedded-engine
// file that is empty, is not a database, or is of another schema version;
// nothing otherwise (a missing or unreadable file is left to the engine,
// which reports it). Only the file's header is read: nothing is written.
std::optional<QString> ProblemaBaseDeDatos(const QString &connString);

// ProblemaBaseDeDatos with its message shown; false when the database must
// not be opened.
bool RevisaBaseDeDatos(const QString &connString);
