/*
 * Tests the Win1252 helpers: byte-by-byte decode and encode, text encoding that writes "?" where
 * Windows-1252 has no character, HTML encoding with numeric character references, and file writing
 * and reading in Truncate and Append modes. bytesOf reads a file's raw bytes, so the file checks
 * do not go through the codec under test.
 */
#include "platform/text/win1252.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened yields a marker instead of empty bytes, so the comparison fails
    // visibly rather than matching an empty expectation.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST(Win1252, HighBytesAreTheWindowsTable)
{
    // 0x80..0x9F in order; the five undefined bytes stay their C1 control.
    const char16_t expected[32] = {
        u'€', 0x0081, u'‚', u'ƒ', u'„', u'…', u'†', u'‡', u'ˆ', u'‰', u'Š', u'‹', u'Œ', 0x008D, u'Ž', 0x008F,
        0x0090, u'‘', u'’', u'“', u'”', u'•', u'–', u'—', u'˜', u'™', u'š', u'›', u'œ', 0x009D, u'ž', u'Ÿ',
    };
    // Each byte in this range must decode to a single UTF-16 unit and encode back to the same
    // byte, the five kept as C1 controls included.
    for (int b = 0x80; b <= 0x9F; ++b) {
        SCOPED_TRACE(b);
        const QByteArray one(1, char(b));
        const QString decoded = Win1252::decode(one);
        ASSERT_EQ(decoded.size(), 1);
        EXPECT_EQ(decoded[0].unicode(), expected[b - 0x80]);
        EXPECT_EQ(Win1252::encode(decoded), one);
    }
}

TEST(Win1252, EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    const QString decoded = Win1252::decode(all);
    EXPECT_EQ(decoded.size(), 256);
    EXPECT_EQ(decoded[0xE1], u'á');
    EXPECT_EQ(decoded[0xA0], QChar(0xA0));
    // All 256 bytes survive a decode and re-encode, so no two bytes decode to the same character.
    EXPECT_EQ(Win1252::encode(decoded), all);
}

TEST(Win1252, EncodesText)
{
    const struct
    {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {QStringLiteral("Año – 10 € “ok”\r\n"), QByteArray("A\xf1o \x96 10 \x80 \x93ok\x94\r\n")},
        {QStringLiteral("Pérez\rÑandú"), QByteArray("P\xe9rez\r\xd1" "and\xfa")},
        {QString(), QByteArray()},
        // no Windows-1252 form: one "?" each
        {QStringLiteral("a\u0080b"), QByteArray("a?b")},
        {QStringLiteral("Ωπ"), QByteArray("??")},
        {QStringLiteral("x😀y"), QByteArray("x?y")},
        {QString(QChar(0xD800)) + u'z', QByteArray("?z")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Win1252::encode(c.text), c.bytes);
    }
}

// Pages keep every character: a reference where Windows-1252 has none,
// control characters left out but tab and the line ends.
TEST(Win1252, EncodesHtmlWithCharacterReferences)
{
    const struct
    {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {QStringLiteral("Año – 10 € <b>&amp;\r\n"), QByteArray("A\xf1o \x96 10 \x80 <b>&amp;\r\n")},
        {QStringLiteral("中文"), QByteArray("&#20013;&#25991;")},
        {QStringLiteral("x😀y"), QByteArray("x&#128512;y")},
        {QStringLiteral("Ωπ"), QByteArray("&#937;&#960;")},
        {QString(QChar(0xD800)) + u'z', QByteArray("&#65533;z")},
        {QString(QChar(0xDC00)), QByteArray("&#65533;")},
        {QStringLiteral("a\tb"), QByteArray("a\tb")},
        {QStringLiteral("a") + QChar(0) + QChar(1) + QChar(0x1B) + QChar(0x7F) + QChar(0x80) + QChar(0x81)
             + QChar(0x85) + QChar(0x9F) + u'b',
         QByteArray("ab")},
        {QString(), QByteArray()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Win1252::encodeHtml(c.text), c.bytes);
    }
}

TEST(Win1252, WritesAndReadsFilesWithTheirLineEnds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("pagina.htm"));
    const QString first = QStringLiteral("<p>Año – 1 €</p>\r\nsegunda\n");

    // Line ends are written as given, with no conversion between "\n" and "\r\n".
    ASSERT_TRUE(Win1252::writeFile(path, first));
    EXPECT_EQ(bytesOf(path), QByteArray("<p>A\xf1o \x96 1 \x80</p>\r\nsegunda\n"));
    EXPECT_EQ(Win1252::readFile(path), first);

    // Append adds after the existing content, and reading returns both parts in order.
    ASSERT_TRUE(Win1252::writeFile(path, QStringLiteral("“fin”\r"), Win1252::Mode::Append));
    EXPECT_EQ(Win1252::readFile(path), first + QStringLiteral("“fin”\r"));

    // Truncate replaces the whole content.
    ASSERT_TRUE(Win1252::writeFile(path, QStringLiteral("x")));
    EXPECT_EQ(bytesOf(path), QByteArray("x"));

    // Append creates a missing file.
    const QString log = dir.filePath(QStringLiteral("log.txt"));
    ASSERT_TRUE(Win1252::writeFile(log, QStringLiteral("uno\r\n"), Win1252::Mode::Append));
    EXPECT_EQ(bytesOf(log), QByteArray("uno\r\n"));
}

TEST(Win1252, ReportsFilesThatCannotBeUsed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A path under a missing folder fails in both modes, and reading it gives nullopt.
    const QString missingFolder = dir.filePath(QStringLiteral("no/existe.txt"));
    EXPECT_FALSE(Win1252::writeFile(missingFolder, QStringLiteral("x")));
    EXPECT_FALSE(Win1252::writeFile(missingFolder, QStringLiteral("x"), Win1252::Mode::Append));
    EXPECT_FALSE(Win1252::readFile(missingFolder).has_value());

    // A folder in the way: nothing written, the folder stays.
    const QString folder = dir.filePath(QStringLiteral("carpeta"));
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_FALSE(Win1252::writeFile(folder, QStringLiteral("x")));
    EXPECT_FALSE(Win1252::writeFile(folder, QStringLiteral("x"), Win1252::Mode::Append));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_FALSE(Win1252::readFile(folder).has_value());

    // An empty file reads as empty text, not as a failure.
    const QString empty = dir.filePath(QStringLiteral("vacio.txt"));
    // Writing an empty QString still creates a file that reads back as empty text.
    ASSERT_TRUE(Win1252::writeFile(empty, QString()));
    EXPECT_EQ(Win1252::readFile(empty), QString());
}
