#pragma once

#include "platform/report/reportrun.h"

#include <QFont>
#include <QHash>
#include <QPageLayout>

class QPagedPaintDevice;
class QPainter;

namespace report {

// Lays a run's bands out on pages and paints them with QPainter, page by
// page (nothing of a finished page is kept). Each page: the page header,
// the bands that fit, the page footer at the bottom margin; on the first
// page the report header stands above the page header. A band that does
// not fit below the last one starts a new page; a band taller than a whole
// page prints from the top of a page and is cut at its foot. A group kept
// together that does not fit below the last band starts a new page whole,
// unless it is taller than a page.
class PagePainter : public BandSink
{
public:
    // Painting on `device` (its page layout set to pageLayout() first);
    // with `countOnly` nothing is painted and only the pages are counted.
    // `pageCount` is the total shown by page-count elements (0: unknown).
    PagePainter(QPagedPaintDevice &device, const ReportDefinition &report, int pageCount, bool countOnly);
    ~PagePainter() override;

    // The page size and orientation of a report, without printer margins
    // (the report keeps its own).
    static QPageLayout pageLayout(const ReportDefinition &report);

    void begin(ReportRun &run) override;
    void band(const PlacedBand &band) override;
    void groupStart(int group, int depth) override;
    void groupEnd(int group, int depth) override;
    void end() override;

    // Pages begun so far.
    int pages() const { return m_page; }
    // False when the device could not be painted on.
    bool ok() const { return m_ok; }

private:
    double bandHeight(const PlacedBand &band);
    // Lays a band out below the last one, on a new page when it does not fit.
    void place(const PlacedBand &band);
    // Lays out the bands of the group kept together.
    void placeHeld();
    void drawBand(const PlacedBand &band, double top, double height);
    void startPage();
    void finishPage();
    void drawPageHeaders();
    QFont fontOf(const CompiledReport::CompiledElement &element, const ReportDefinition &report);
    double mmX(double mm) const { return mm * m_dpmmX; }
    double mmY(double mm) const { return mm * m_dpmmY; }

    QPagedPaintDevice &m_device;
    const ReportDefinition &m_report;
    QPainter *m_painter = nullptr;
    ReportRun *m_run = nullptr;
    int m_pageCount;
    bool m_countOnly;
    bool m_ok = true;
    double m_dpmmX = 1;
    double m_dpmmY = 1;
    int m_page = 0;
    double m_y = 0;            // mm from the page's top
    double m_bodyTop = 0;
    double m_bodyBottom = 0;
    bool m_headerPending = false;
    QHash<const Element *, QFont> m_fonts;
    int m_holding = -1;        // the group kept together whose bands are held
    QList<PlacedBand> m_held;
};

} // namespace report
