#pragma once

#include "platform/report/reportrun.h"

#include <QList>
#include <QString>

namespace report {

// A run written as a spreadsheet of one sheet (xlsx, through libxlsxwriter,
// under whatever file name the caller gives): a first row with the names of
// the detail fields, then one row per printed detail band of the main
// report and one column per field, formula or sum of the detail bands (in
// the order of the bands, then top to bottom and left to right). Numbers
// and dates are typed cells; money fields carry a money format.
class SheetExport : public BandSink
{
public:
    explicit SheetExport(const CompiledReport &report);

    void begin(ReportRun &run) override;
    void band(const PlacedBand &band) override;

    // Writes the sheet; false (with `error`) when the file cannot be made.
    bool write(const QString &path, QString *error) const;

private:
    struct Column
    {
        const Element *element;
        QString caption;
    };
    const CompiledReport &m_report;
    QList<Column> m_columns;
    QList<QList<QPair<int, Variant>>> m_rows; // (column, value)
};

} // namespace report
