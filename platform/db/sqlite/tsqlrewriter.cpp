#include "platform/db/sqlite/tsqlrewriter.h"

namespace ado::sqlite {

// Provisional: passes the text through. Replaced by the tokenizer-based rewrite.
Rewrite rewriteStatement(const QString &tsql)
{
    Rewrite r;
    const QString upper = tsql.trimmed().toUpper();
    if (upper.startsWith(QLatin1String("BEGIN TRAN")))
        r.kind = Rewrite::Kind::BeginTransaction;
    else if (upper.startsWith(QLatin1String("COMMIT")))
        r.kind = Rewrite::Kind::CommitTransaction;
    else if (upper.startsWith(QLatin1String("ROLLBACK")))
        r.kind = Rewrite::Kind::RollbackTransaction;
    else
        r.sql = tsql;
    return r;
}

} // namespace ado::sqlite
