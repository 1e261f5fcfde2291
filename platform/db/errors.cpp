#include "platform/db/errors.h"

namespace ado {

DbError::DbError(qint32 number, const QString &description, const QString &source, qint32 nativeError,
                 const QString &sqlState)
    : std::runtime_error(description.toStdString())
    , m_number(number)
    , m_description(description)
    , m_source(source)
    , m_nativeError(nativeError)
    , m_sqlState(sqlState)
{
}

void throwItem(const ErrorItem &item)
{
    throw DbError(item.number, item.description, item.source, item.nativeError, item.sqlState);
}

void throwIfNew(const Errors &errs, int before)
{
    if (errs.Count() > before)
        throwItem(errs.Item(before));
}

} // namespace ado
