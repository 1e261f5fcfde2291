/*
 * Builds ReportError, whose runtime_error text is its description, and holds the process-wide
 * default DataSource in one function-local static slot.
 */
#include "platform/report/datasource.h"

namespace report {

ReportError::ReportError(qint32 number, const QString &description, const QString &source)
    : std::runtime_error(description.toStdString()), m_number(number), m_description(description), m_source(source)
{
}

namespace {

std::shared_ptr<DataSource> &defaultSlot()
{
    // Empty until setDefault is called, so defaultSource returns null before then.
    static std::shared_ptr<DataSource> source;
    return source;
}

} // namespace

void DataSource::setDefault(std::shared_ptr<DataSource> source)
{
    defaultSlot() = std::move(source);
}

std::shared_ptr<DataSource> DataSource::defaultSource()
{
    return defaultSlot();
}

} // namespace report
