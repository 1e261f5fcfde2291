/*
 * Checks two things in clsRezuZeza_HTM: the stylesheet it writes into a folder, and the HTML head
 * it builds. The sheet must be byte-for-byte equal to a golden file, with or without a trailing
 * separator on the folder. It must also fully replace a longer existing sheet, and a missing or
 * empty folder must fail. The head is put together from pieces whose lengths are checked first,
 * then compared for both titles and both frame modes under a foreign default locale. The head for
 * today is checked as well.
 */
#include "pages/clsrezuzeza_htm.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// RC_GOLDEN_DIR is a preprocessor macro, so the golden folder is fixed when the test is compiled.
const QString kGolden = QStringLiteral(RC_GOLDEN_DIR);

// When the file can't be opened, a marker text is returned instead of an empty array, so comparing
// against the golden bytes fails with a readable value.
QByteArray leeArchivo(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no se pudo leer>");
}

} // namespace

TEST(ClsRezuZezaHTM, StyleSheetIsTheTwentyNineLinesInWindows1252)
{
    const QByteArray golden = leeArchivo(kGolden + QStringLiteral("/Style_RezuZEZA.css"));
    // These checks pin the reference file itself: 1854 bytes, 29 CRLF line ends, and one each of
    // the single bytes 0xE1 and 0xF3. A writer that re-encoded the text as UTF-8 would change
    // these byte counts.
    ASSERT_EQ(golden.size(), 1854);
    EXPECT_EQ(golden.count("\r\n"), 29);
    EXPECT_EQ(golden.count('\xE1'), 1);
    EXPECT_EQ(golden.count('\xF3'), 1);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString hoja = dir.path() + QStringLiteral("/Style_RezuZEZA.css");
    // With and without the trailing separator: the same file.
    for (const QString &carpeta : {dir.path(), dir.path() + QLatin1Char('/')}) {
        SCOPED_TRACE(carpeta.toStdString());
        // Removing the sheet first proves that each pass's file was written by that call. The
        // second operand accepts a sheet that was never there.
        ASSERT_TRUE(QFile::remove(hoja) || !QFile::exists(hoja));
        EXPECT_TRUE(clsRezuZeza_HTM().writeStyleCSS(carpeta));
        EXPECT_EQ(leeArchivo(hoja), golden);
        // Only the sheet may be in the folder, so a trailing separator must not produce a second,
        // differently named file, and nothing else may be left behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Style_RezuZEZA.css")});
    }

    // A longer sheet of an earlier writer is replaced whole.
    {
        QFile f(hoja);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // This earlier sheet is more than twice the golden size, so a writer that overwrote
        // without truncating would leave a tail and fail the comparison.
        f.write(golden + golden + QByteArray("/* mas */\r\n"));
    }
    EXPECT_TRUE(clsRezuZeza_HTM().writeStyleCSS(dir.path()));
    EXPECT_EQ(leeArchivo(hoja), golden);

    // A folder that does not exist makes writeStyleCSS return false rather than be created.
    EXPECT_FALSE(clsRezuZeza_HTM().writeStyleCSS(dir.path() + QStringLiteral("/no/existe")));
    // No folder at all never means the working folder.
    EXPECT_FALSE(clsRezuZeza_HTM().writeStyleCSS(QString()));
}

TEST(ClsRezuZezaHTM, PageHeadPieceByPiece)
{
    // The pieces of the head in order, with the lengths they must have.
    const QString q = QStringLiteral("\"");
    // Each length is asserted before its piece is added, so an edited literal is reported piece by
    // piece. Every \" counts as one character; for example, the first META piece has 42.
    const struct
    {
        QString texto;
        qsizetype largo;
    } piezas[] = {
        {QStringLiteral("<HTML>"), 6},
        {QStringLiteral("<HEAD>"), 6},
        {QStringLiteral("<META NAME=\"\"; GENERATOR; \"\"; CONTENT = \"\""), 42},
        {QStringLiteral("reparte-centros"), 15},
        {QStringLiteral("\"\" > "), 5},
        {QStringLiteral("<META HTTP-EQUIV=\"\"Content-Type\"\"; CONTENT = \"\"; Text / html; Charset = iso - 8859 - 1; "
                        "\"\" > "),
         93},
        {QStringLiteral("<!-- Generado por Zavozav ud Ozazovizuvi - "), 43},
        {QStringLiteral("05-03-2024"), 10},
        {QStringLiteral("-->"), 3},
        {QStringLiteral("<TITLE> "), 8},
    };
    // Here q supplies the single quotes around attribute values, and its characters are counted in
    // the lengths given.
    const struct
    {
        QString texto;
        qsizetype largo;
    } cierre[] = {
        {QStringLiteral("</TITLE>"), 8},
        {QStringLiteral("<LINK REL ="), 11},
        {q + QStringLiteral("stylesheet") + q, 12},
        {QStringLiteral(" TYPE=") + q + QStringLiteral("text/css") + q, 16},
        {QStringLiteral(" HREF=") + q + QStringLiteral("Style_RezuZEZA.css") + q, 26},
        {QStringLiteral(" TITLE=") + q + QStringLiteral("Style") + q, 14},
        {QStringLiteral(">"), 1},
        {QStringLiteral("</HEAD>"), 7},
    };
    QString antes;
    for (const auto &p : piezas) {
        ASSERT_EQ(p.texto.size(), p.largo) << p.texto.toStdString();
        antes += p.texto;
    }
    QString despues;
    for (const auto &p : cierre) {
        ASSERT_EQ(p.texto.size(), p.largo) << p.texto.toStdString();
        despues += p.texto;
    }

    // Another locale must not change the date.
    const QLocale anterior;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The fixed date 5 March 2024 must come out as "05-03-2024", day first, even though the US
    // English default would put the month first.
    const QDate fecha(2024, 3, 5);
    for (const QString &titulo : {QString(), QStringLiteral("BSC001CBTEdetalle")}) {
        for (const bool frames : {false, true}) {
            SCOPED_TRACE(titulo.toStdString() + (frames ? " con frames" : " sin frames"));
            // Without frames the head ends with "<BODY>", and with frames it ends at "</HEAD>". An
            // empty title gives "<TITLE> </TITLE>".
            const QString esperado = antes + titulo + despues + (frames ? QString() : QStringLiteral("<BODY>"));
            EXPECT_EQ(clsRezuZeza_HTM::cabecera(titulo, frames, fecha), esperado);
        }
    }
    QLocale::setDefault(anterior);

    // The head of today, without a time of day.
    const QString hoy = clsRezuZeza_HTM().getCabeceraHTML(QStringLiteral("X"));
    // The date in dd-MM-yyyy is followed directly by "-->", so any time of day in the generated
    // head would break the match.
    EXPECT_TRUE(hoy.contains(QStringLiteral("Ozazovizuvi - ") + QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"))
                             + QStringLiteral("--><TITLE> X</TITLE>")));
    EXPECT_TRUE(hoy.endsWith(QStringLiteral("</HEAD><BODY>")));
}
