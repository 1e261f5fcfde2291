#pragma once

#include "platform/report/compiledreport.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace report {

// A saved report: the report's files (definition, subreports, pictures),
// the print's request (selection, sort, formulas, subreports) and the rows
// of every query the print ran, in one XML file (root <savedReport>), so it
// prints again, the same, without the database (FORMAT.md).
class SavedReport
{
public:
    QString mainFile;                  // the definition's file name
    QMap<QString, QByteArray> files;   // by file name as the report names it
    PrintRequest request;

    // The rows of a query, as recorded.
    struct Query
    {
        QString sql;
        std::vector<Variant> values;
        DataTable table;
    };
    std::vector<Query> queries;

    QByteArray toXml() const;
    // Nothing (with a message) when the bytes are not a saved report.
    static std::optional<SavedReport> fromXml(const QByteArray &xml, QString *error);
    // True when the bytes look like a saved report (and not a definition).
    static bool isSaved(const QByteArray &xml);
};

// A data source that passes queries on and keeps what they returned.
class RecordingDataSource : public DataSource
{
public:
    explicit RecordingDataSource(std::shared_ptr<DataSource> inner);
    DataTable query(const QString &sql, const std::vector<Variant> &values) override;
    const std::vector<SavedReport::Query> &queries() const { return m_queries; }

private:
    std::shared_ptr<DataSource> m_inner;
    std::vector<SavedReport::Query> m_queries;
};

// The rows of a saved report, served to the same queries.
class SavedDataSource : public DataSource
{
public:
    explicit SavedDataSource(std::vector<SavedReport::Query> queries);
    DataTable query(const QString &sql, const std::vector<Variant> &values) override;

private:
    std::map<QString, DataTable> m_tables;
};

} // namespace report
