#pragma once

#include <QString>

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
    };
    Kind kind = Kind::Statement;
    QString sql;
    QString condition;
};

// Rewrites one statement (as splitBatch returns it). Never changes the text
// inside string literals or bracketed names.
Rewrite rewriteStatement(const QString &tsql);

} // namespace ado::sqlite
