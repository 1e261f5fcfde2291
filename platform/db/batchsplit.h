#pragma once

#include "platform/db/tsqllexer.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace ado {

// Splits a SQL Server batch into its statements: at ";" and at a line end
// (CR LF, CR or LF) where a new statement starts, never inside string
// literals, bracketed names, comments, parentheses or CASE ... END. A line
// end starts a new statement unless the statement goes on: the line before
// ends with an operator, a comma or a word that wants more (WHERE, AND,
// UNION, AS, ...), or the new line begins with an operator, a literal or a
// clause word (FROM, WHERE, ORDER, JOIN, VALUES, OPTION, FOR, PIVOT, ...),
// or it is the SELECT of "INSERT INTO t (a)", the SET of an UPDATE or the
// statement under common table expressions (WITH). A line that begins with
// any other word (a statement word or an unknown one) is a statement of its
// own.
// Control of flow stays whole: an IF or WHILE with the statement or block it
// runs (and its ELSE), a BEGIN ... END block, a TRY block with its CATCH
// block. Statements that only mean something in one batch come back as one
// piece: from the first to the last that names a local variable (@name), a
// statement with the one before it when it reads that one's outcome
// (@@ERROR, @@ROWCOUNT, SCOPE_IDENTITY()), and the whole text when it holds
// RETURN or GOTO.
// Statements come back without the blanks around them (a piece of several
// keeps the text between them); blank and comment-only statements are
// dropped.
QStringList splitBatch(const QString &batch);
// The same, with the tokens of each statement (positions within it), so
// that what reads the statements next need not cut them again.
QStringList splitBatch(const QString &batch, std::vector<std::vector<tsql::Token>> *tokensOfPieces);

} // namespace ado
