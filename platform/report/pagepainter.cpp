#include "platform/report/pagepainter.h"

#include "platform/report/bandlines.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QTextBoundaryFinder>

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

// A text's line ends as one: "\r\n" and a lone "\r" as "\n".
QString withLineFeeds(const QString &text)
{
    if (!text.contains(QLatin1Char('\r')))
        return text;
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

// How much of `word` a line `width` wide holds: whole characters (a letter
// with its accents, both halves of a pair), one at the least. Only as much
// of the word as the line holds is measured.
qsizetype fitting(const QString &word, const QFontMetricsF &metrics, double width)
{
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, word);
    qsizetype fit = characters.toNextBoundary();
    for (qsizetype next = characters.toNextBoundary(); next > 0 && metrics.horizontalAdvance(word.left(next)) <= width;
         next = characters.toNextBoundary())
        fit = next;
    return fit;
}

// The lines of a text that wraps in `width` (device units): it breaks at
// blanks only, never inside a word ("Tel:0351") nor at a blank between two
// digits, so a number written in groups ("0351 455-7800") stays on one
// line; only a word longer than a whole line is broken, where the line
// ends.
QStringList wrappedLines(const QString &text, const QFontMetricsF &metrics, double width)
{
    QStringList lines;
    for (const QString &paragraph : withLineFeeds(text).split(QLatin1Char('\n'))) {
        QStringList words;
        for (const QString &piece : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (!words.isEmpty() && words.last().back().isDigit() && piece.front().isDigit())
                words.last() += QLatin1Char(' ') + piece;
            else
                words << piece;
        }
        QString line;
        for (QString word : std::as_const(words)) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (metrics.horizontalAdvance(longer) <= width) {
                line = longer;
                continue;
            }
            if (!line.isEmpty())
                lines << line;
            // A word wider than the line: as many characters as fit on each
            // line (one at the least), the rest on the next.
            if (metrics.horizontalAdvance(word) > width) {
                for (qsizetype fit = fitting(word, metrics, width); fit < word.size();
                     fit = fitting(word, metrics, width)) {
                    lines << word.left(fit);
                    word = word.mid(fit);
                }
            }
            line = word;
        }
        lines << line;
    }
    return lines;
}

// The widest line of a text that does not wrap (device units).
double widestLine(const QString &text, const QFontMetricsF &metrics)
{
    double widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

bool grows(const PlacedElement &placed, const Band &band)
{
    const Element &e = *placed.element->def;
    return (e.canGrow || band.canGrow) && isTextual(e.type) && !placed.text.isEmpty();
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
    if (!m_kept.isEmpty())
        placeTogether(std::exchange(m_kept, {}));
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

void PagePainter::drawPageHeaders(int firstLeftOut)
{
    m_headerPending = false;
    const double start = m_y;
    for (const PlacedBand &b : m_run->pageBands(Band::Type::PageHeader)) {
        const Layout l = layout(b);
        drawBand(b, m_y, l);
        m_y += l.height;
    }
    for (const PlacedBand &b : std::as_const(m_repeats)) {
        const int group = b.band->def->group;
        if (!runsOnto(group) || (firstLeftOut >= 0 && group >= firstLeftOut))
            continue;
        const Layout l = layout(b);
        drawBand(b, m_y, l);
        m_y += l.height;
    }
    // What stands above them (the report header) is no part of the page's top.
    m_bodyTop += m_y - start;
}

double PagePainter::headersHeight()
{
    double height = 0;
    for (const PlacedBand &b : m_run->pageBands(Band::Type::PageHeader))
        height += bandHeight(b);
    for (const PlacedBand &b : std::as_const(m_repeats)) {
        if (m_firstPage.value(b.band->def->group) > 0)
            height += bandHeight(b);
    }
    return height;
}

bool PagePainter::runsOnto(int group) const
{
    const int first = m_firstPage.value(group);
    return first > 0 && first < m_page;
}

void PagePainter::finishPage()
{
    const QList<PlacedBand> footers = m_run->pageBands(Band::Type::PageFooter);
    double total = 0;
    QList<Layout> layouts;
    for (const PlacedBand &b : footers) {
        layouts << layout(b);
        total += layouts.last().height;
    }
    double y = m_report.printedHeight() - m_report.marginBottom - total;
    for (int i = 0; i < footers.size(); ++i) {
        drawBand(footers.at(i), y, layouts.at(i));
        y += layouts.at(i).height;
    }
}

void PagePainter::band(const PlacedBand &band)
{
    if (m_holding >= 0) {
        m_held << Held{Held::Kind::Band, band, -1};
    } else if (band.band->def->keepWithNext) {
        m_kept << band;
    } else if (!m_kept.isEmpty()) {
        QList<PlacedBand> together = std::exchange(m_kept, {});
        together << band;
        placeTogether(together);
    } else {
        place(band);
    }
}

void PagePainter::repeatedHeader(const PlacedBand &band)
{
    if (band.depth != 0)
        return;
    if (m_holding >= 0)
        m_held << Held{Held::Kind::Repeat, band, -1};
    else
        m_repeats << band;
}

void PagePainter::groupStart(int group, int depth)
{
    if (depth != 0)
        return;
    if (m_holding < 0 && group < m_report.groups.size() && m_report.groups.at(group).keepTogether) {
        m_holding = group;
        // Bands kept with the next one stay with the group.
        for (const PlacedBand &b : std::exchange(m_kept, {}))
            m_held << Held{Held::Kind::Band, b, -1};
    }
    if (m_holding >= 0)
        m_held << Held{Held::Kind::GroupStart, {}, group};
    else
        m_firstPage.insert(group, 0);
}

void PagePainter::groupEnd(int group, int depth)
{
    if (depth != 0)
        return;
    if (m_holding >= 0 && group != m_holding) {
        m_held << Held{Held::Kind::GroupEnd, {}, group};
        return;
    }
    if (group == m_holding)
        placeHeld();
    // A run of bands kept together ends with its group, on the group's pages.
    if (!m_kept.isEmpty())
        placeTogether(std::exchange(m_kept, {}));
    m_repeats.removeIf([group](const PlacedBand &b) { return b.band->def->group >= group; });
    m_firstPage.removeIf([group](QMap<int, int>::iterator open) { return open.key() >= group; });
}

void PagePainter::placeHeld()
{
    m_holding = -1;
    if (m_held.isEmpty())
        return;
    const QList<Held> held = std::exchange(m_held, {});
    double total = 0;
    for (const Held &h : held) {
        if (h.kind == Held::Kind::Band)
            total += bandHeight(h.band);
    }
    if (!fitsBelow(total)) {
        finishPage();
        startPage();
    }
    // Then as the group's bands came: a group that still runs over a page
    // repeats its headings and keeps its runs of bands together.
    for (const Held &h : held) {
        switch (h.kind) {
        case Held::Kind::Band: band(h.band); break;
        case Held::Kind::Repeat: repeatedHeader(h.band); break;
        case Held::Kind::GroupStart: m_firstPage.insert(h.group, 0); break;
        case Held::Kind::GroupEnd: groupEnd(h.group, 0); break;
        }
    }
}

bool PagePainter::fitsBelow(double height)
{
    const double headers = headersHeight();
    const double top = m_headerPending ? m_y + headers : m_y;
    const double page = m_bodyBottom - m_report.marginTop - headers;
    return top + height <= m_bodyBottom + kEpsilon || m_y <= m_bodyTop + kEpsilon || height > page + kEpsilon;
}

void PagePainter::placeTogether(const QList<PlacedBand> &bands)
{
    double total = 0;
    for (const PlacedBand &b : bands)
        total += bandHeight(b);
    if (!fitsBelow(total)) {
        finishPage();
        startPage();
    }
    for (const PlacedBand &b : bands)
        place(b);
}

void PagePainter::place(const PlacedBand &band)
{
    const bool firstReportHeader = band.type() == Band::Type::ReportHeader && band.depth == 0 && m_page == 1;
    // A group's own header never stands below its repeated headers.
    const int leftOut = band.type() == Band::Type::GroupHeader && band.depth == 0 ? band.band->def->group : -1;
    if (m_headerPending && !firstReportHeader)
        drawPageHeaders(leftOut);
    const Layout l = layout(band);
    if (m_y + l.height > m_bodyBottom + kEpsilon && m_y > m_bodyTop + kEpsilon) {
        finishPage();
        startPage();
        drawPageHeaders(leftOut);
    }
    drawBand(band, m_y, l);
    m_y += l.height;
    for (int &first : m_firstPage) {
        if (first == 0)
            first = m_page;
    }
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

const QFontMetricsF &PagePainter::metricsOf(const CompiledReport::CompiledElement &element,
                                            const ReportDefinition &report)
{
    const auto found = m_metrics.find(element.def);
    if (found != m_metrics.end())
        return found->second;
    return m_metrics.emplace(element.def, QFontMetricsF(fontOf(element, report), &m_device)).first->second;
}

double PagePainter::textWidth(const PlacedBand &band, const Element &element) const
{
    if (element.width > 0)
        return mmX(element.width);
    return mmX(std::max(0.0, m_report.printedWidth() - m_report.marginRight - (m_report.marginLeft + band.xOffset + element.x)));
}

PagePainter::Layout PagePainter::layout(const PlacedBand &band)
{
    const Band &def = *band.band->def;
    const qsizetype n = band.elements.size();
    Layout out;
    out.height = def.height;
    out.shift.fill(0, n);
    out.grown.fill(-1, n);
    QList<double> growth(n, 0);
    bool grew = false;
    for (qsizetype i = 0; i < n; ++i) {
        const PlacedElement &p = band.elements.at(i);
        if (!grows(p, def))
            continue;
        const Element &e = *p.element->def;
        const QFontMetricsF &metrics = metricsOf(*p.element, band.report->definition());
        const double width = textWidth(band, e);
        const double needed = wrappedLines(p.text, metrics, width).size() * metrics.lineSpacing() / m_dpmmY;
        out.grown[i] = needed;
        growth[i] = std::max(0.0, needed - e.height);
        grew = grew || growth.at(i) > kEpsilon;
        out.height = std::max(out.height, e.y + needed);
    }
    if (!grew)
        return out;
    // What stands below a text that grew moves down by as much as it grew,
    // and by as much as what stands above that text moved: elements from
    // the top down, each below the elements whose boxes end above it.
    QList<qsizetype> order(n);
    for (qsizetype i = 0; i < n; ++i)
        order[i] = i;
    const auto def_ = [&band](qsizetype i) -> const Element & { return *band.elements.at(i).element->def; };
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return def_(a).y < def_(b).y; });
    for (qsizetype k = 0; k < n; ++k) {
        const qsizetype i = order.at(k);
        const Element &e = def_(i);
        double shift = 0;
        for (qsizetype m = 0; m < k; ++m) {
            const qsizetype j = order.at(m);
            const Element &above = def_(j);
            if (above.y + above.height <= e.y + kEpsilon)
                shift = std::max(shift, out.shift.at(j) + growth.at(j));
        }
        out.shift[i] = shift;
        if (shift > 0 || out.grown.at(i) >= 0)
            out.height = std::max(out.height, e.y + shift + (out.grown.at(i) >= 0 ? out.grown.at(i) : e.height));
    }
    return out;
}

void PagePainter::drawBand(const PlacedBand &band, double top, const Layout &layout)
{
    if (m_countOnly || !m_painter || !m_painter->isActive())
        return;
    QPainter &p = *m_painter;
    const double left = m_report.marginLeft + band.xOffset;
    for (qsizetype i = 0; i < band.elements.size(); ++i) {
        const PlacedElement &placed = band.elements.at(i);
        const Element &e = *placed.element->def;
        const double y = e.y + layout.shift.at(i);
        const QRectF rect(mmX(left + e.x), mmY(top + y), mmX(e.width), mmY(e.height));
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
            const QString text = withLineFeeds((e.type == Element::Type::PageNumber || e.type == Element::Type::PageCount)
                                                   ? pageElementText(placed, m_page, m_pageCount > 0 ? m_pageCount : m_page)
                                                   : placed.text);
            if (text.isEmpty())
                break;
            QFont font = fontOf(*placed.element, band.report->definition());
            const bool grown = layout.grown.at(i) >= 0;
            QRectF box = rect;
            box.setWidth(textWidth(band, e));
            const QFontMetricsF &own = metricsOf(*placed.element, band.report->definition());
            // A text that may be wider than its box (its characters at their
            // widest) is measured: one wider prints smaller, never cut, and
            // clear of the box beside it (a millimetre, or a tenth of a small
            // box).
            if (!grown && text.size() * own.maxWidth() > box.width()) {
                double widest = widestLine(text, own);
                const double fit = std::max(box.width() - mmX(1), box.width() * 0.9);
                for (int tries = 0; tries < 4 && widest > box.width() && fit > 0; ++tries) {
                    font.setPointSizeF(font.pointSizeF() * std::min(fit / widest, 0.99));
                    widest = widestLine(text, QFontMetricsF(font, &m_device));
                }
            }
            p.setFont(font);
            p.setPen(Qt::black);
            if (grown)
                box.setHeight(mmY(layout.height - y));
            else if (e.height <= 0)
                box.setHeight(own.height() * (text.count(QLatin1Char('\n')) + 1));
            // A text taller than its box is cut at the box; one that grows
            // has its whole height.
            p.setClipRect(box);
            if (grown) {
                const QFontMetricsF &metrics = own;
                double lineTop = box.top();
                for (const QString &line : wrappedLines(text, metrics, box.width())) {
                    p.drawText(QRectF(box.left(), lineTop, box.width(), metrics.lineSpacing()),
                               alignFlags(e.align) | Qt::AlignTop, line);
                    lineTop += metrics.lineSpacing();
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
