#pragma once

#include <QString>

// Reading a PDF back with the poppler tools (pdftotext, pdfinfo, pdfimages),
// as a person checks a printed report.
namespace pdftools {

// The text of the PDF, its layout kept (pdftotext -layout); empty when the
// file cannot be read.
QString text(const QString &pdf);
// The page count (pdfinfo); -1 when the file cannot be read.
int pages(const QString &pdf);
// The number of pictures drawn (pdfimages -list); -1 when unreadable.
int images(const QString &pdf);
// The size of the first page in millimetres, "W x H" rounded (pdfinfo).
QString pageSizeMm(const QString &pdf);

} // namespace pdftools
