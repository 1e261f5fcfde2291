/*
 * Helpers for the outputs that flow. bandLines groups a band's text and picture elements into rows
 * by their tops, pictureAsPng re-encodes picture bytes as PNG, and pageElementText fills the page
 * number and page count into an element's text.
 */
#include "platform/report/bandlines.h"

#include <QBuffer>

#include <algorithm>

namespace report {

QList<QList<const PlacedElement *>> bandLines(const PlacedBand &band)
{
    QList<const PlacedElement *> shown;
    for (const PlacedElement &p : band.elements) {
        const Element::Type t = p.element->def->type;
        // Lines, boxes and subreports have no place in a flowing line.
        if (t == Element::Type::Line || t == Element::Type::Box || t == Element::Type::Subreport)
            continue;
        shown << &p;
    }
    // A stable sort keeps the band's own order among elements with equal tops.
    std::stable_sort(shown.begin(), shown.end(), [](const PlacedElement *a, const PlacedElement *b) {
        return a->element->def->y < b->element->def->y;
    });
    QList<QList<const PlacedElement *>> lines;
    double top = -1e9;
    for (const PlacedElement *p : shown) {
        // Each element is compared with the first top of the current line, not the previous one:
        // tops 0, 0.4 and 0.8 give two lines, because 0.8 − 0 > 0.5.
        if (lines.isEmpty() || p->element->def->y - top > 0.5) {
            lines.append(QList<const PlacedElement *>());
            top = p->element->def->y;
        }
        lines.last() << p;
    }
    for (auto &line : lines) {
        std::stable_sort(line.begin(), line.end(), [](const PlacedElement *a, const PlacedElement *b) {
            return a->element->def->x < b->element->def->x;
        });
    }
    return lines;
}

QByteArray pictureAsPng(const QByteArray &bytes, QImage *image)
{
    QImage read;
    if (bytes.isEmpty() || !read.loadFromData(bytes))
        return QByteArray();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    read.save(&buffer, "PNG");
    if (image)
        *image = read;
    return png;
}

QString pageElementText(const PlacedElement &element, int page, int count)
{
    // A count of zero or less is shown as one page.
    const QString total = QString::number(count > 0 ? count : 1);
    if (element.element->def->type == Element::Type::PageCount)
        return total;
    QString text = element.text;
    // For the text "%1 / %2" at page 2 of 5, the result is "2 / 5".
    text.replace(QLatin1String("%1"), QString::number(page));
    text.replace(QLatin1String("%2"), total);
    return text;
}

} // namespace report
