#pragma once

#include "platform/report/reportrun.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QMap>
#include <QPageLayout>

#include <unordered_map>

class QPagedPaintDevice;
class QPainter;

namespace report {

// Lays a run's bands out on pages and paints them with QPainter, page by
// page (nothing of a finished page is kept). Each page: the page header,
// the repeated headers of the groups that go on from the page before, the
// bands that fit, the page footer at the bottom margin; on the first page
// the report header stands above the page header. A band that does not fit
// below the last one starts a new page; a band taller than a whole page
// prints from the top of a page and is cut at its foot. A group kept
// together, and a run of bands each kept with the next, that does not fit
// below the last band starts a new page whole, unless it is taller than a
// page. Inside a band, a text that grows pushes down what stands below it;
// a text that does not grow and is wider than its box prints smaller, so
// that it fits.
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
    void repeatedHeader(const PlacedBand &band) override;
    void groupStart(int group, int depth) override;
    void groupEnd(int group, int depth) override;
    void end() override;

    // Pages begun so far.
    int pages() const { return m_page; }
    // False when the device could not be painted on.
    bool ok() const { return m_ok; }

private:
    // Where each element of a band stands once its growing texts have their
    // height: how far it is pushed down and how tall it is (mm).
    struct Layout
    {
        double height = 0;
        QList<double> shift;
        QList<double> grown; // a growing text: its height; otherwise -1
    };
    Layout layout(const PlacedBand &band);
    double bandHeight(const PlacedBand &band) { return layout(band).height; }
    // Lays a band out below the last one, on a new page when it does not fit.
    void place(const PlacedBand &band);
    // Lays out bands that stay on one page: on a new page when they do not
    // fit below the last band, unless they are taller than a page.
    void placeTogether(const QList<PlacedBand> &bands);
    // Lays out what came while the group kept together was held: on a new
    // page when it does not fit below the last band, unless it is taller
    // than a page.
    void placeHeld();
    // True when bands `height` tall stand below the last band, or would not
    // stand whole on a new page either.
    bool fitsBelow(double height);
    void drawBand(const PlacedBand &band, double top, const Layout &layout);
    // The width a text of the band has (device units): its own, or to the
    // right margin when it has none.
    double textWidth(const PlacedBand &band, const Element &element) const;
    void startPage();
    void finishPage();
    // The page header and the repeated group headers, the latter left out
    // from group `firstLeftOut` on (the group whose own header is placed).
    void drawPageHeaders(int firstLeftOut = -1);
    // The height the page header and the repeated headers take on a page.
    double headersHeight();
    // True when `group` started on a page before this one.
    bool runsOnto(int group) const;
    QFont fontOf(const CompiledReport::CompiledElement &element, const ReportDefinition &report);
    // The metrics of an element's own font on the device (kept per element).
    const QFontMetricsF &metricsOf(const CompiledReport::CompiledElement &element, const ReportDefinition &report);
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
    std::unordered_map<const Element *, QFontMetricsF> m_metrics;
    // What comes while a group kept together is held, in order.
    struct Held
    {
        enum class Kind { Band, Repeat, GroupStart, GroupEnd };
        Kind kind;
        PlacedBand band; // Band, Repeat
        int group;       // GroupStart, GroupEnd: the group that starts or ends
    };
    int m_holding = -1;        // the group kept together whose bands are held
    QList<Held> m_held;
    QList<PlacedBand> m_kept;  // bands kept with the ones after them, not placed yet
    QList<PlacedBand> m_repeats; // repeated headers of the open groups, outermost first
    // The open groups of the report and the page each started on, the page
    // of its first band (0 until that band prints).
    QMap<int, int> m_firstPage;
};

} // namespace report
