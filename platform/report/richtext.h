#pragma once

#include <QString>

namespace report {

// The plain text of a rich-text ("{\rtf1 ...") document: paragraphs and line
// breaks as "\n", tabs as "\t", escaped characters decoded (\'hh in
// Windows-1252, \uN), font, colour and style tables and other hidden groups
// left out. Line ends and tabs are the only control characters it keeps;
// any other, and half a surrogate pair, is dropped. A text that does not
// start with "{\rtf" comes back unchanged.
QString rtfToPlain(const QString &rtf);

// True when the text is a rich-text document ("{\rtf" after blanks).
bool isRtf(const QString &text);

} // namespace report
