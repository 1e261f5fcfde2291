#include "platform/db/batchsplit.h"

#include <QRegularExpression>

namespace ado {

// Provisional: line ends only. Replaced by the tokenizer-based splitter.
QStringList splitBatch(const QString &batch)
{
    QStringList out;
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    for (const QString &piece : batch.split(lineEnd)) {
        if (!piece.trimmed().isEmpty())
            out << piece;
    }
    return out;
}

} // namespace ado
