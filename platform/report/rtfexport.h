#pragma once

#include "platform/report/reportrun.h"

#include <QByteArray>
#include <QString>

namespace report {

// A run written as a rich-text document: the report's page size and
// margins, each line of a printed band a paragraph whose elements stand at
// tab stops at their places (right and centred elements on right and
// centre stops), bold, italic and sizes kept, pictures as PNG; the page
// header and footer as the document's header and footer, with page number
// and count fields. Lines and boxes are left out. A small writer of our
// own: plain ASCII out, other characters as \uN.
class RtfExport : public BandSink
{
public:
    explicit RtfExport(const ReportDefinition &report);

    void begin(ReportRun &run) override;
    void band(const PlacedBand &band) override;
    void end() override;

    // The document (7-bit text).
    QByteArray rtf() const { return m_rtf.toLatin1(); }

private:
    QString bandText(const PlacedBand &band) const;

    const ReportDefinition &m_report;
    ReportRun *m_run = nullptr;
    bool m_headerDone = false;
    QString m_header;
    QString m_body;
    QString m_rtf;
};

} // namespace report
