/*
 * Checks LineaHTML's two writers, texto for HTML text and enlace for link parts, on single
 * characters and on the same characters set inside longer values. Each case is first written
 * alone, then at each of 19 places among plain letters, and the output must be the letters
 * unchanged with the character's own output in its place.
 */
#include "pages/lineahtml.h"

#include <gtest/gtest.h>

namespace {

// Writes v through a LineaHTML on an empty buffer, so the bytes returned are only what texto
// appended.
QByteArray texto(const QString &v)
{
    QByteArray b;
    LineaHTML(b).texto(v);
    return b;
}

// Same as texto, through enlace.
QByteArray enlace(const QString &v)
{
    QByteArray b;
    LineaHTML(b).enlace(v);
    return b;
}

} // namespace

// A character that needs care, at every place of a value long enough to be
// read several characters at a time, is written as it is alone; so are the
// characters on either side of the ranges a link keeps.
TEST(LineaHTML, EveryCharacterIsWrittenAsItIsAloneWhereverItStands)
{
    const struct
    {
        QString caracter;
        const char *texto;
        const char *enlace;
    } casos[] = {
        {QStringLiteral("&"), "&amp;", "%26"},
        {QStringLiteral("<"), "&lt;", "%3C"},
        {QStringLiteral(">"), "&gt;", "%3E"},
        {QStringLiteral("\""), "&quot;", "%22"},
        {QStringLiteral("\t"), "\t", "%09"},
        {QString(QChar(0x01)), "", "%01"},
        {QString(QChar(0x1F)), "", "%1F"},
        {QStringLiteral(" "), " ", "%20"},
        {QString(QChar(0x7F)), "", "%7F"},
        {QStringLiteral("~"), "~", "~"},
        {QStringLiteral("/"), "/", "%2F"},
        {QStringLiteral(":"), ":", "%3A"},
        {QStringLiteral("@"), "@", "%40"},
        {QStringLiteral("["), "[", "%5B"},
        {QStringLiteral("`"), "`", "%60"},
        {QStringLiteral("{"), "{", "%7B"},
        {QStringLiteral("Z"), "Z", "Z"},
        {QStringLiteral("9"), "9", "9"},
        {QString(QChar(0xE9)), "\xE9", "%C3%A9"},
        {QString(QChar(0x20AC)), "\x80", "%E2%82%AC"},
        {QString(QChar(0x0101)), "&#257;", "%C4%81"},
        {QString::fromUcs4(U"\U0001F600"), "&#128512;", "%F0%9F%98%80"},
        {QString(QChar(0xFF21)), "&#65313;", "%EF%BC%A1"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        ASSERT_EQ(texto(c.caracter), QByteArray(c.texto));
        ASSERT_EQ(enlace(c.caracter), QByteArray(c.enlace));
        // For lugar 5 the value is five 'a', the character, then thirteen 'b'; lugar runs from 0
        // to 18, so the character also takes the first and the last place.
        for (int lugar = 0; lugar <= 18; ++lugar) {
            const QString antes(lugar, QLatin1Char('a')), despues(18 - lugar, QLatin1Char('b'));
            EXPECT_EQ(texto(antes + c.caracter + despues), antes.toLatin1() + c.texto + despues.toLatin1())
                << "at " << lugar;
            EXPECT_EQ(enlace(antes + c.caracter + despues), antes.toLatin1() + c.enlace + despues.toLatin1())
                << "at " << lugar;
        }
    }
}
