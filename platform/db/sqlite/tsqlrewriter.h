#pragma once

#include "platform/db/tsqldates.h"
#include "platform/db/tsqllexer.h"

#include <QString>

#include <functional>
#include <vector>

namespace ado::sqlite {

// One SQL Server statement turned into what the embedded engine runs with the
// same meaning.
struct Rewrite
{
    enum class Kind {
        Statement,        // run `sql`
        BeginTransaction, // BEGIN TRAN[SACTION]
        CommitTransaction,
        RollbackTransaction,
        NoOp,             // SET NOCOUNT and the like: nothing to run
        IfExists,         // run `sql` only when `condition` (a SELECT) returns a row
        IfNotExists,      // run `sql` only when `condition` returns no row
        Refused,          // nested too deeply to follow: `sql` holds SQL
                          // Server's message (native error kNestedTooDeeplyError)
    };
    Kind kind = Kind::Statement;
    QString sql;
    QString condition;
    // An INSERT without a column list got one (see InsertColumns).
    bool columnsAdded = false;
    // INSERT ... VALUES: the date type of the column each value of the first
    // row fills (Kind::None for a column of another type); empty when the
    // row fills no date column.
    std::vector<dates::Kind> valueKinds;
};

// SQL Server's compile error for a statement nested past what it follows:
// nothing of the text runs.
constexpr int kNestedTooDeeplyError = 191;
constexpr const char *kNestedTooDeeply =
    "Some part of your SQL statement is nested too deeply. Rewrite the query or break it up into smaller queries.";

// The column list an INSERT without one needs on a table whose identity
// the engine gives: the other columns in their order, written "(A, B, C)";
// an empty text when the table has no identity column (or is unknown), so
// the statement is left as it is.
using InsertColumns = std::function<QString(const QString &table)>;

// The date type of a column by its name alone (without brackets or
// quotes), as the tables declare it: Kind::None for a name that no table
// declares a date, or that tables declare with different types.
using DateColumns = std::function<dates::Kind(QStringView column)>;

// Rewrites one statement (as splitBatch returns it). Never changes the text
// inside string literals or bracketed names. What it does:
// - TOP n (also TOP (n), in sub-queries, after DISTINCT) becomes LIMIT n at
//   the end of that SELECT; TOP 100 PERCENT is dropped;
// - table hints WITH (NOLOCK) / (NOLOCK) are removed, in any spacing or case;
// - DELETE T WHERE gets its FROM; the dbo. prefix goes; N'..' loses its N;
//   @@IDENTITY becomes last_insert_rowid(); #temp names are quoted;
// - SELECT ... INTO t FROM ... becomes CREATE TABLE t AS SELECT ...
//   (CREATE TEMP TABLE for #t);
// - ALTER TABLE ... ADD of a text column gets COLLATE CI_AS;
// - every binary + becomes tsql_add(a,b), which decides at run time between
//   concatenation, addition and date + days (two numeric literals are left
//   alone); ISNULL/LEFT/RIGHT become tsql_isnull/tsql_left/tsql_right;
//   CONVERT(type, ...) and CAST(x AS type) become convert('type', ...);
//   the date part of DATEADD/DATEDIFF becomes a literal;
// - a literal in the regional short-date form 'd/m/yyyy [h:mm[:ss]]' or
//   the stamp 'dd/mm/yy hh:mm' becomes 'yyyy-mm-dd hh:mm:ss' (not as a LIKE
//   pattern);
// - a literal that meets a date column (compared with it, in BETWEEN or IN
//   after it, set to it or inserted into it: dateColumns names them) or
//   that CONVERT or CAST turn into a date type without a style is read as
//   SQL Server reads it (dates::readAs): a date becomes its ISO text, a
//   refused text becomes tsql_date(text, type[, 'nvarchar']), which raises
//   SQL Server's error when the statement runs; a literal holding letters (or ending in
//   a blank) next to a comparison gets COLLATE CI_AS, so it compares as
//   SQL Server's default collation also against an expression;
// - SET NOCOUNT/DATEFORMAT/ANSI_.../TRANSACTION ISOLATION LEVEL... are NoOp;
//   BEGIN/COMMIT/ROLLBACK TRAN[SACTION] give their kinds; a lone BEGIN or
//   END (a block of statements, never a transaction in SQL Server) is NoOp;
//   IF [NOT] EXISTS (SELECT ...) statement gives IfExists/IfNotExists;
// - INSERT [INTO] t VALUES/SELECT without a column list gets the list that
//   insertColumns gives for t, so the values fill the columns other than
//   the identity in their order, as SQL Server does.
Rewrite rewriteStatement(const QString &tsql, const InsertColumns &insertColumns = {},
                         const DateColumns &dateColumns = {});
// The inside of a text literal in the regional short-date form, as the
// rewrite writes it: "yyyy-mm-dd hh:mm:ss" into iso (19 characters, no
// terminator). False for any other text.
bool regionalDateAsIso(QStringView text, char *iso);
// The same for a statement already cut into tokens (tsql::tokenize of tsql).
Rewrite rewriteStatement(const QString &tsql, const InsertColumns &insertColumns,
                         const std::vector<tsql::Token> &tokens, const DateColumns &dateColumns = {});

} // namespace ado::sqlite
