#pragma once

#include <QString>
#include <QStringList>

namespace ado {

// Splits a SQL Server batch into its statements: at ";" and at a line end
// (CR LF, CR or LF) after which a new statement starts (a line that begins
// with SELECT, INSERT, UPDATE, DELETE, BEGIN, COMMIT, ROLLBACK, SET, IF,
// ...), never inside string literals, bracketed names, comments,
// parentheses or CASE ... END. A statement written over several lines stays
// whole: "INSERT INTO t (a)" with its SELECT on the next line, UPDATE with
// its SET, IF EXISTS (...) with the statement it guards, a line that ends
// with an operator, a comma or a word such as WHERE, AND, UNION or AS.
// Statements come back without the blanks around them; blank and
// comment-only statements are dropped.
QStringList splitBatch(const QString &batch);

} // namespace ado
