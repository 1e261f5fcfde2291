#include "platform/report/pagepainter.h"

#include "platform/report/bandlines.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>

#include <utility>

namespace report {

namespace {

constexpr double kEpsilon = 0.01; // mm

bool isTextual(Element::Type t)
{
    return t == Element::Type::Text || t == Element::Type::Field || t == Element::Type::Formula
        || t == Element::Type::Sum || t == Element::Type::PageNumber || t == Element::Type::PageCount;
}

int alignFlags(Align a)
{
    switch (a) {
    case Align::Center: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
    case Align::Left: break;
    }
    return Qt::AlignLeft;
}

// The lines of a text that wraps in `width` (device units): it breaks at
// blanks only, never inside a word ("Tel:0351") nor at a blank between two
// digits, so a number written in groups ("0351 455-7800") stays on one
// line; a word longer than the line stands alone on its line.
QStringList wrappedLines(const QString &text, const QFontMetricsF &metrics, double width)
{
    QStringList lines;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QStringList words;
        for (const QString &piece : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (!words.isEmpty() && words.last().back().isDigit() && piece.front().isDigit())
                words.last() += QLatin1Char(' ') + piece;
            else
                words << piece;
        }
        QString line;
        for (const QString &word : std::as_const(words)) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (line.isEmpty() || metrics.horizontalAdvance(longer) <= width) {
                line = longer;
            } else {
                lines << line;
                line = word;
            }
        }
        lines << line;
    }
    return lines;
}

} // namespace

PagePainter::PagePainter(QPagedPaintDevice &device, const ReportDefinition &report, int pageCount, bool countOnly)
    : m_device(device), m_report(report), m_pageCount(pageCount), m_countOnly(countOnly)
{
}

PagePainter::~PagePainter()
{
    delete m_painter;
}

QPageLayout PagePainter::pageLayout(const ReportDefinition &report)
{
    const QPageSize size(QSizeF(report.pageWidth, report.pageHeight), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    return QPageLayout(size, report.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

void PagePainter::begin(ReportRun &run)
{
    m_run = &run;
    m_dpmmX = m_device.logicalDpiX() / 25.4;
    m_dpmmY = m_device.logicalDpiY() / 25.4;
    if (!m_countOnly) {
        m_painter = new QPainter;
        m_ok = m_painter->begin(&m_device);
    }
    startPage();
}

void PagePainter::end()
{
    placeHeld();
    if (m_headerPending)
        drawPageHeaders();
    finishPage();
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

void PagePainter::startPage()
{
    if (m_page > 0 && m_painter && m_painter->isActive())
        m_device.newPage();
    ++m_page;
    m_y = m_report.marginTop;
    m_bodyTop = m_y;
    double footers = 0;
    for (const PlacedBand &b : m_run->pageBands(Band::Type::PageFooter))
        footers += bandHeight(b);
    m_bodyBottom = m_report.printedHeight() - m_report.marginBottom - footers;
    m_headerPending = true;
}

void PagePainter::drawPageHeaders()
{
    m_headerPending = false;
    for (const PlacedBand &b : m_run->pageBands(Band::Type::PageHeader)) {
        const double h = bandHeight(b);
        drawBand(b, m_y, h);
        m_y += h;
    }
    m_bodyTop = m_y;
}

void PagePainter::finishPage()
{
    const QList<PlacedBand> footers = m_run->pageBands(Band::Type::PageFooter);
    double total = 0;
    QList<double> heights;
    for (const PlacedBand &b : footers) {
        heights << bandHeight(b);
        total += heights.last();
    }
    double y = m_report.printedHeight() - m_report.marginBottom - total;
    for (int i = 0; i < footers.size(); ++i) {
        drawBand(footers.at(i), y, heights.at(i));
        y += heights.at(i);
    }
}

void PagePainter::band(const PlacedBand &band)
{
    if (m_holding >= 0)
        m_held << band;
    else
        place(band);
}

void PagePainter::groupStart(int group, int depth)
{
    if (depth == 0 && m_holding < 0 && group < m_report.groups.size() && m_report.groups.at(group).keepTogether)
        m_holding = group;
}

void PagePainter::groupEnd(int group, int depth)
{
    if (depth == 0 && group == m_holding)
        placeHeld();
}

void PagePainter::placeHeld()
{
    m_holding = -1;
    if (m_held.isEmpty())
        return;
    const QList<PlacedBand> held = std::exchange(m_held, {});
    double total = 0;
    for (const PlacedBand &b : held)
        total += bandHeight(b);
    double headers = 0;
    for (const PlacedBand &b : m_run->pageBands(Band::Type::PageHeader))
        headers += bandHeight(b);
    const double top = m_headerPending ? m_y + headers : m_y;
    const double page = m_bodyBottom - m_report.marginTop - headers;
    if (top + total > m_bodyBottom + kEpsilon && m_y > m_bodyTop + kEpsilon && total <= page + kEpsilon) {
        finishPage();
        startPage();
    }
    for (const PlacedBand &b : held)
        place(b);
}

void PagePainter::place(const PlacedBand &band)
{
    const bool firstReportHeader = band.type() == Band::Type::ReportHeader && band.depth == 0 && m_page == 1;
    if (m_headerPending && !firstReportHeader)
        drawPageHeaders();
    const double h = bandHeight(band);
    if (m_y + h > m_bodyBottom + kEpsilon && m_y > m_bodyTop + kEpsilon) {
        finishPage();
        startPage();
        drawPageHeaders();
    }
    drawBand(band, m_y, h);
    m_y += h;
}

QFont PagePainter::fontOf(const CompiledReport::CompiledElement &element, const ReportDefinition &report)
{
    const auto found = m_fonts.constFind(element.def);
    if (found != m_fonts.constEnd())
        return *found;
    const FontSpec &own = element.def->font;
    const FontSpec &base = report.font;
    QFont font(own.family.isEmpty() ? base.family : own.family);
    font.setPointSizeF(own.size > 0 ? own.size : (base.size > 0 ? base.size : 9));
    font.setBold((own.bold >= 0 ? own.bold : base.bold) == 1);
    font.setItalic((own.italic >= 0 ? own.italic : base.italic) == 1);
    m_fonts.insert(element.def, font);
    return font;
}

double PagePainter::bandHeight(const PlacedBand &band)
{
    const Band &def = *band.band->def;
    double height = def.height;
    for (const PlacedElement &p : band.elements) {
        const Element &e = *p.element->def;
        if (!(e.canGrow || def.canGrow) || !isTextual(e.type) || p.text.isEmpty())
            continue;
        const QFontMetricsF metrics(fontOf(*p.element, band.report->definition()), &m_device);
        const double width = e.width > 0 ? mmX(e.width) : 1e6;
        const double needed = wrappedLines(p.text, metrics, width).size() * metrics.lineSpacing();
        height = std::max(height, e.y + needed / m_dpmmY);
    }
    return height;
}

void PagePainter::drawBand(const PlacedBand &band, double top, double height)
{
    if (m_countOnly || !m_painter || !m_painter->isActive())
        return;
    QPainter &p = *m_painter;
    const Band &def = *band.band->def;
    const double left = m_report.marginLeft + band.xOffset;
    for (const PlacedElement &placed : band.elements) {
        const Element &e = *placed.element->def;
        const QRectF rect(mmX(left + e.x), mmY(top + e.y), mmX(e.width), mmY(e.height));
        switch (e.type) {
        case Element::Type::Line:
            p.setPen(QPen(Qt::black, std::max(1.0, mmX(e.thickness))));
            p.drawLine(rect.topLeft(), rect.bottomRight());
            break;
        case Element::Type::Box:
            p.setPen(QPen(Qt::black, std::max(1.0, mmX(e.thickness))));
            p.setBrush(Qt::NoBrush);
            p.drawRect(rect);
            break;
        case Element::Type::Picture: {
            QImage image;
            if (placed.picture.isEmpty() || !image.loadFromData(placed.picture) || rect.isEmpty())
                break;
            QSizeF size = QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
            double x = rect.left();
            if (e.align == Align::Center)
                x += (rect.width() - size.width()) / 2;
            else if (e.align == Align::Right)
                x += rect.width() - size.width();
            p.drawImage(QRectF(QPointF(x, rect.top()), size), image);
            break;
        }
        case Element::Type::Subreport:
            break;
        default: {
            const QString text = (e.type == Element::Type::PageNumber || e.type == Element::Type::PageCount)
                                     ? pageElementText(placed, m_page, m_pageCount > 0 ? m_pageCount : m_page)
                                     : placed.text;
            if (text.isEmpty())
                break;
            const QFont font = fontOf(*placed.element, band.report->definition());
            p.setFont(font);
            p.setPen(Qt::black);
            const bool grows = e.canGrow || def.canGrow;
            QRectF box = rect;
            if (e.width <= 0)
                box.setWidth(mmX(m_report.printedWidth() - m_report.marginRight) - box.left());
            if (grows)
                box.setHeight(mmY(height - e.y));
            else if (e.height <= 0)
                box.setHeight(QFontMetricsF(font, &m_device).height() * (text.count(QLatin1Char('\n')) + 1));
            // A text longer than its box is cut at the box, as printed forms
            // expect; one that grows has its whole height.
            p.setClipRect(box);
            if (grows) {
                const QFontMetricsF metrics(font, &m_device);
                double y = box.top();
                for (const QString &line : wrappedLines(text, metrics, box.width())) {
                    p.drawText(QRectF(box.left(), y, box.width(), metrics.lineSpacing()),
                               alignFlags(e.align) | Qt::AlignTop, line);
                    y += metrics.lineSpacing();
                }
            } else {
                p.drawText(box, alignFlags(e.align) | Qt::AlignTop, text);
            }
            p.setClipping(false);
            break;
        }
        }
    }
}

} // namespace report
