#pragma once

#include "platform/report/reportrun.h"

#include <QByteArray>
#include <QImage>
#include <QList>

namespace report {

// The elements of a printed band that show text or a picture, arranged in
// lines for outputs that flow (HTML, RTF): elements whose tops lie within
// half a millimetre share a line, each line left to right.
QList<QList<const PlacedElement *>> bandLines(const PlacedBand &band);

// A picture's bytes (any format Qt reads) as PNG, with the picture; an
// empty array when they are no picture.
QByteArray pictureAsPng(const QByteArray &bytes, QImage *image = nullptr);

// The text of a page number or page count element in an output of one page
// (or, with `count` > 0, of that many pages at page `page`).
QString pageElementText(const PlacedElement &element, int page, int count);

} // namespace report
