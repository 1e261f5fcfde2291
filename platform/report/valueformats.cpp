/*
 * Keeps the program's added value formats in one process-wide table keyed by the trimmed,
 * lower-case name, so " Money " and "money" name one entry.
 */
#include "platform/report/valueformats.h"

#include <QHash>

namespace report {

namespace {

QHash<QString, ValueFormat> &formats()
{
    static QHash<QString, ValueFormat> added;
    return added;
}

} // namespace

void setValueFormat(const QString &name, ValueFormat format)
{
    const QString key = name.trimmed().toLower();
    if (format)
        formats().insert(key, std::move(format));
    else
        formats().remove(key);
}

const ValueFormat *valueFormat(const QString &name)
{
    const auto it = formats().constFind(name.trimmed().toLower());
    // The pointer refers into the table and holds only until the next setValueFormat call.
    return it == formats().constEnd() ? nullptr : &it.value();
}

} // namespace report
