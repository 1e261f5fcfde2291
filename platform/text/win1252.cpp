#include "platform/text/win1252.h"

#include "platform/lib/safefile.h"

#include <QFile>

#include <cstring>

namespace Win1252 {

namespace {

// 0x80 to 0x9F. The five bytes that Windows-1252 leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 control of the same number, so
// any byte sequence decodes and encodes back unchanged.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

// The byte of a character, or 0 when it has no Windows-1252 form (and is
// not NUL itself).
char encodeOne(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int k = 0; k < 32; ++k) {
        if (kHigh[k] == c)
            return char(0x80 + k);
    }
    return 0;
}

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

} // namespace

QByteArray encode(const QString &text)
{
    // At most one byte per UTF-16 unit: written in place, cut to size after.
    QByteArray out(text.size(), Qt::Uninitialized);
    char *q = out.data();
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *end = p + text.size();
    for (; p != end; ++p) {
        const char16_t c = *p;
        if (QChar::isHighSurrogate(c) && p + 1 != end && QChar::isLowSurrogate(p[1])) {
            // One character outside the basic plane: one "?".
            *q++ = '?';
            ++p;
            continue;
        }
        const char b = encodeOne(c);
        *q++ = (b != 0 || c == 0) ? b : '?';
    }
    out.truncate(q - out.constData());
    return out;
}

qsizetype appendHtmlChar(char *&out, char16_t c, char16_t next)
{
    if (isControl(c)) {
        if (c == '\t')
            *out++ = '\t';
        return 1;
    }
    const char b = encodeOne(c);
    if (b != 0) {
        *out++ = b;
        return 1;
    }
    char32_t code = c;
    qsizetype used = 1;
    if (QChar::isHighSurrogate(c) && QChar::isLowSurrogate(next)) {
        code = QChar::surrogateToUcs4(c, next);
        used = 2;
    } else if (QChar::isSurrogate(c)) {
        // Half a pair stands for no character.
        code = 0xFFFD;
    }
    *out++ = '&';
    *out++ = '#';
    char digits[8];
    int n = 0;
    do {
        digits[n++] = char('0' + code % 10);
        code /= 10;
    } while (code != 0);
    while (n > 0)
        *out++ = digits[--n];
    *out++ = ';';
    return used;
}

QByteArray encodeHtml(QStringView text)
{
    // At most 8 bytes a unit: "&#65533;" for one, "&#1114111;" for a pair.
    QByteArray out(text.size() * 8, Qt::Uninitialized);
    char *q = out.data();
    const char16_t *p = text.utf16();
    const char16_t *end = p + text.size();
    while (p != end) {
        const char16_t c = *p;
        if (c == '\r' || c == '\n') {
            *q++ = char(c);
            ++p;
            continue;
        }
        p += appendHtmlChar(q, c, p + 1 != end ? p[1] : char16_t(0));
    }
    out.truncate(q - out.constData());
    return out;
}

QString decode(const QByteArray &bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *q = reinterpret_cast<char16_t *>(out.data());
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        *q++ = (u >= 0x80 && u <= 0x9F) ? kHigh[u - 0x80] : char16_t(u);
    }
    return out;
}

bool writeFile(const QString &path, const QString &text, Mode mode)
{
    const QByteArray bytes = encode(text);
    if (mode == Mode::Truncate)
        return SafeFile::write(path, bytes);
    QFile file;
    if (!SafeFile::open(file, path, QIODevice::WriteOnly | QIODevice::Append))
        return false;
    if (file.write(bytes) != bytes.size())
        return false;
    if (!file.flush())
        return false;
    file.close();
    return file.error() == QFileDevice::NoError;
}

std::optional<QString> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return decode(bytes);
}

bool isAscii(const char *bytes, qsizetype size)
{
    quint64 altos = 0;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 ocho;
        std::memcpy(&ocho, bytes + i, sizeof ocho);
        altos |= ocho;
    }
    for (; i < size; ++i)
        altos |= static_cast<unsigned char>(bytes[i]);
    return (altos & 0x8080808080808080ULL) == 0;
}

} // namespace Win1252
