#pragma once

#include <QString>
#include <QStringList>

namespace ado {

// Splits a SQL Server batch into its statements: at ";" and at line ends
// (CR LF or CR) that start a new statement, never inside string literals,
// bracketed names, comments or parentheses. Blank statements are dropped.
QStringList splitBatch(const QString &batch);

} // namespace ado
