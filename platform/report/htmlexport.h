#pragma once

#include "platform/report/reportrun.h"

#include <QString>

namespace report {

// A run written as one HTML page (UTF-8, declared in the page): every
// printed band a table, its lines table rows, its elements cells at their
// widths; pictures inline; the page header once at the top (below the
// report header) and the page footer once at the end. Lines and boxes are
// left out.
class HtmlExport : public BandSink
{
public:
    HtmlExport(const ReportDefinition &report, const QString &title);

    void begin(ReportRun &run) override;
    void band(const PlacedBand &band) override;
    void end() override;

    const QString &html() const { return m_html; }

private:
    void writeBand(const PlacedBand &band);

    const ReportDefinition &m_report;
    QString m_title;
    ReportRun *m_run = nullptr;
    bool m_headerDone = false;
    QString m_html;
};

} // namespace report
