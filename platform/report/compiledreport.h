#pragma once

#include "platform/report/datasource.h"
#include "platform/report/formula.h"
#include "platform/report/reportdefinition.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace report {

// Error numbers of the report engine (source "MotorReportes").
constexpr qint32 kErrReportNotFound = 30002;
constexpr qint32 kErrReportInvalid = 30003;
constexpr qint32 kErrFormula = 30004;
constexpr qint32 kErrPrinter = 30005;
constexpr qint32 kErrOutput = 30006;
constexpr qint32 kErrMail = 30007;
constexpr qint32 kErrNoData = 30008;
// The print's selection found no row: nothing was printed.
constexpr qint32 kErrNoRows = 30009;

// What one print asks of a report beside its file.
struct PrintRequest
{
    QString selection;                 // the caller's selection formula; blank: the report's own
    QStringList sort;                  // "+{T.F}" / "-{T.F}"; blank entries are skipped
    QList<QPair<QString, QString>> formulas; // assigned values of named formulas
    QStringList subreports;            // the subreports to print (by name)
};

// Reads the bytes of a file that a report names (a subreport, a picture)
// by its name as written; nothing when there is no such file.
using FileReader = std::function<std::optional<QByteArray>(const QString &name)>;

// A report ready to run: its names resolved against the views it reads, its
// formulas read, its query built.
class CompiledReport
{
public:
    struct Source
    {
        QString table;
        QString alias;           // how formulas name it
        QStringList columns;     // as the view has them
    };
    struct Field
    {
        int source = 0;
        QString column;
    };
    struct CompiledElement
    {
        const Element *def = nullptr;
        Formula when;
        int field = -1;          // Field, Sum, Picture from a field
        Formula filter;          // Sum
        int subreport = -1;      // index into subreports()
        QByteArray fileBytes;    // Picture from a file
    };
    struct CompiledBand
    {
        const Band *def = nullptr;
        Formula when;
        QList<CompiledElement> elements;
    };
    struct CompiledGroup
    {
        int field = -1;
        QList<CompiledBand> headers;
        QList<CompiledBand> footers;
    };
    struct Subreport
    {
        QString name;
        std::shared_ptr<CompiledReport> report;
        QList<QPair<int, int>> links; // (subreport field, main report field)
        bool enabled = false;
    };

    // Reads the definition's names through `source` (the views' columns),
    // reads every formula and loads the enabled subreports through `files`.
    // Throws ReportError naming the file (`fileName`) and the fault.
    static std::shared_ptr<CompiledReport> compile(const ReportDefinition &definition, const QString &fileName,
                                                   const PrintRequest &request, DataSource &source,
                                                   const FileReader &files);

    const ReportDefinition &definition() const { return m_def; }
    const QList<Source> &sources() const { return m_sources; }
    const QList<Field> &fields() const { return m_fields; }
    const QList<CompiledBand> &reportHeaders() const { return m_reportHeaders; }
    const QList<CompiledBand> &pageHeaders() const { return m_pageHeaders; }
    const QList<CompiledBand> &details() const { return m_details; }
    const QList<CompiledBand> &pageFooters() const { return m_pageFooters; }
    const QList<CompiledBand> &reportFooters() const { return m_reportFooters; }
    const QList<CompiledGroup> &groups() const { return m_groups; }
    const QList<Subreport> &subreports() const { return m_subreports; }

    // The query of the report's rows: the SELECT of every field the report
    // reads (field n in column n), with its selection, its links to the main
    // report's row (values in `linkValues`, subreports only) and its order.
    QString sql() const { return m_sql; }
    const std::vector<Variant> &values() const { return m_values; }
    // The query of a subreport for the given link values.
    std::vector<Variant> linkedValues(const std::vector<Variant> &linkValues) const;

    // The value of a named formula: the assigned value, else its own
    // expression for the row.
    Variant formulaValue(const QString &name, const FormulaValues &row) const;
    bool hasFormula(const QString &name) const;

    // "TABLE.FIELD" of a field, for messages and column captions.
    QString fieldName(int id) const;

private:
    friend class Compiler;
    CompiledReport() = default;

    ReportDefinition m_def;
    QList<Source> m_sources;
    QList<Field> m_fields;
    QList<CompiledBand> m_reportHeaders;
    QList<CompiledBand> m_pageHeaders;
    QList<CompiledBand> m_details;
    QList<CompiledBand> m_pageFooters;
    QList<CompiledBand> m_reportFooters;
    QList<CompiledGroup> m_groups;
    QList<Subreport> m_subreports;
    QList<QPair<QString, Formula>> m_formulas;
    QHash<QString, QString> m_assigned; // upper-case name -> value
    QString m_sql;
    std::vector<Variant> m_values;
    int m_linkCount = 0;
};

} // namespace report
