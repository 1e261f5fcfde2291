#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The one codec for files that are Windows-1252 on disk (not Latin-1: the
// bytes 0x80 to 0x9F carry "€", "–", curly quotes and others). Line ends are
// whatever the text holds: the caller writes "\r\n" or "\r" explicitly.
// The five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) decode to the C1 control of the same number and encode back to it,
// so any file reads and writes back byte for byte.
namespace Win1252 {

// Characters without a Windows-1252 form become "?" (one "?" for a
// character outside the basic plane).
QByteArray encode(const QString &text);
QString decode(const QByteArray &bytes);

// For HTML pages kept in Windows-1252: a character without a Windows-1252
// form is written as its numeric character reference ("&#20013;", one
// reference for a character outside the basic plane), and control
// characters are left out but for tab, carriage return and line feed (the
// page's own line ends). Nothing else is escaped.
QByteArray encodeHtml(QStringView text);
// Appends the HTML form of one character, `c` and, when `c` is the high half
// of a pair, `next`; returns how many UTF-16 units it took (1 or 2). Control
// characters other than tab append nothing. At most 10 bytes.
qsizetype appendHtmlChar(char *&out, char16_t c, char16_t next);

// True when every byte is below 0x80: plain ASCII, the same bytes in UTF-8
// and in Windows-1252. The bytes are looked at eight at a time.
bool isAscii(const char *bytes, qsizetype size);

enum class Mode { Truncate, Append };

// Writes (or appends) the text encoded, never through a link planted at the
// name (SafeFile). Truncate writes a new file and renames it over the
// old one, so a failed write leaves the old file whole. Returns false when
// the file cannot be written.
bool writeFile(const QString &path, const QString &text, Mode mode = Mode::Truncate);
// Reads a whole file; nothing when it cannot be read.
std::optional<QString> readFile(const QString &path);

} // namespace Win1252
