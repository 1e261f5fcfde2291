#pragma once

#include "platform/text/variant.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <vector>

namespace report {

// The rows of one query: column names in the order of the SELECT list.
struct DataTable
{
    QStringList columns;
    std::vector<std::vector<Variant>> rows;
};

// A failure of the report engine (a file, a formula, the database): the
// number and texts that reach the caller's error dialog. Thrown inside
// platform/report only; the engine's callers get it as a returned value.
class ReportError : public std::runtime_error
{
public:
    ReportError(qint32 number, const QString &description, const QString &source = QString());
    qint32 number() const { return m_number; }
    const QString &description() const { return m_description; }
    const QString &source() const { return m_source; }

private:
    qint32 m_number;
    QString m_description;
    QString m_source;
};

// Where reports read their rows. The program supplies one at start-up: its
// own connection, after the data class's rewrite of table names.
class DataSource
{
public:
    virtual ~DataSource() = default;
    // Runs one SELECT of SQL Server's dialect with `values` bound to its "?"
    // placeholders in order. Throws ReportError on failure.
    virtual DataTable query(const QString &sql, const std::vector<Variant> &values) = 0;

    // The process-wide source the report engine reads through (none until
    // the program or a test sets one).
    static void setDefault(std::shared_ptr<DataSource> source);
    static std::shared_ptr<DataSource> defaultSource();
};

} // namespace report
