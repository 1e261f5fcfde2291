#pragma once

#include <QByteArray>
#include <QString>

// Header texts of an outgoing mail. Everything returned here is plain ASCII
// with no bare line break: non-ASCII text and any control character travel
// inside RFC 2047 encoded words (UTF-8, base64), so a value can never start
// a header of its own.
namespace mail {

// The address part of a text: what stands between "<" and ">" when the text
// holds both, else the trimmed text. "" when that part is no address (one
// "@" with text on both sides, printable ASCII only, no blanks or any of
// <>()[],;:"\).
QString addressOf(const QString &text);
// A free-text header value (Subject): as it stands when it is printable
// ASCII, else encoded words folded onto continuation lines.
QByteArray encodeText(const QString &text);
// One entry of an address header (From, Reply-To, To): the address alone,
// or the display name (quoted, or as encoded words; control characters as
// blanks) and the address in angle brackets. "" when the text holds no
// address.
QByteArray encodeAddress(const QString &text);
// The parameters that name a file: `name=...` for Content-Type and
// `filename...` for Content-Disposition. A printable ASCII name is quoted;
// any other name is an encoded word in `name` and an RFC 2231 value
// (UTF-8, percent-encoded) in `filename*`.
struct FileNameParams
{
    QByteArray contentType;
    QByteArray contentDisposition;
};
FileNameParams fileNameParams(const QString &name);

} // namespace mail
