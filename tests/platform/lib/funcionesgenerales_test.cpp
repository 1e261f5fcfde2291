/*
 * Exercises the general helper class through one instance per test: fitting and aligning text,
 * removing and replacing characters, counting words, reading numbers under the regional
 * separators, splitting paths, a reversible scrambling of text, the error dialog and the date
 * prompt. The fixture resets the regional settings around every test, so a case that changes the
 * separators cannot reach later tests. Dialogs are answered by a scripted recorder that also keeps
 * what was shown. The date prompt is driven either by a queued timer acting on the real modal
 * dialog or by a handler that is swapped in and then restored.
 */
#include "platform/lib/funcionesgenerales.h"

#include "platform/lib/dialogofecha.h"
#include "platform/text/regional.h"
#include "platform/ui/scripteddialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Pins the program's default regional settings (decimal ",", grouping ".")
// for each test and restores them afterwards.
class FuncionesGenerales : public ::testing::Test
{
protected:
    // Resetting in both SetUp and TearDown means a test that calls Regional::setCurrent leaves the
    // defaults behind, even if one of its assertions ends it early.
    void SetUp() override { Regional::reset(); }
    void TearDown() override { Regional::reset(); }
    ::FuncionesGenerales fg;
};

Currency money(qint64 tenThousandths)
{
    // The raw value counts ten-thousandths, so 12345600 stands for 1234.56 and 9950 for 0.995.
    return Currency::fromRaw(tenThousandths);
}


TEST_F(FuncionesGenerales, FormateaCodigoRightAlignsDigitCodesAndTrimsTheRest)
{
    struct Case { QString code; int width; QString expected; };
    // A code is right-aligned only when every non-blank character is a digit, so "1A" stays as
    // typed. Surrounding blanks are trimmed before the width is applied: " 12 " becomes "12" and
    // then "  12" at width 4.
    const Case cases[] = {
        // Letter codes come back as typed, trimmed, never padded.
        {"FCC", 4, "FCC"},
        {"oc", 4, "oc"},
        {"A", 4, "A"},
        {" RM ", 4, "RM"},
        {"ABC-123", 25, "ABC-123"},
        {"1A", 4, "1A"},
        {" ", 4, ""},
        {"", 4, ""},
        // Codes of digits alone are right-aligned with blanks.
        {"1", 4, "   1"},
        {"   1", 4, "   1"},
        {" 12 ", 4, "  12"},
        {"0001", 4, "0001"},
        {"7", 8, "       7"},
        {"00001234", 8, "00001234"},
        // Longer than the width: kept whole, so different codes stay different.
        {"ABCDE", 4, "ABCDE"},
        {"123456", 4, "123456"},
        {" 02345 ", 4, "02345"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        const QString fitted = fg.FormateaCodigo(c.code, c.width);
        EXPECT_EQ(fitted, c.expected);
        // Feeding the fitted result back in must return it unchanged. For example, "   1" at width
        // 4 trims to "1" and pads back to "   1", so a stored code can be fitted again without
        // drifting.
        EXPECT_EQ(fg.FormateaCodigo(fitted, c.width), fitted) << "fitting again changes the code";
    }
    // Called without a width, the function uses four characters: "9" becomes three blanks followed
    // by "9".
    EXPECT_EQ(fg.FormateaCodigo("9"), "   9");
}

TEST_F(FuncionesGenerales, AlineaCutsOrPadsToTheWidth)
{
    struct Case { QString text; int width; QString left; QString right; };
    // A zero or negative width gives an empty string rather than a failure. A text longer than the
    // width is cut to the width by both functions.
    const Case cases[] = {
        {"abc", 5, "abc  ", "  abc"},
        {"abcdef", 4, "abcd", "abcd"},
        {"", 3, "   ", "   "},
        {"abc", 3, "abc", "abc"},
        {"abc", 0, "", ""},
        {"abc", -2, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.text + "/" + QString::number(c.width)).toStdString());
        EXPECT_EQ(fg.AlineaIzquierda(c.text, c.width), c.left);
        EXPECT_EQ(fg.AlineaDerecha(c.text, c.width), c.right);
    }
    // Cutting 300 characters to 250 must keep all 250, so no smaller internal cap applies.
    EXPECT_EQ(fg.AlineaIzquierda(QString(300, 'x'), 250).size(), 250);
}

TEST_F(FuncionesGenerales, QuitaCaracteresRemovesEveryGivenCharacter)
{
    struct Case { QString text; QString c1, c2, c3; QString expected; };
    // Each character of every argument is removed on its own, not the argument as a substring:
    // "-/" clears both "-" and "/". An empty argument removes nothing.
    const Case cases[] = {
        {"O'Ne'il", "'", "", "", "ONeil"},
        {"a|b|c", "|", "", "", "abc"},
        {"12-34/56", "-", "/", "", "123456"},
        {"12-34/56", "-/", "", "", "123456"},
        {QString("TA") + QChar(0) + "BLA" + QChar(255), QString(QChar(0)), QString(QChar(255)), "", "TABLA"},
        {"a b+c", " ", "+", "b", "ac"},
        {"nada", "", "", "", "nada"},
        {"", "x", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The call works on a copy, which is checked afterwards, because QuitaCaracteres must
        // change its argument in place as well as return the result.
        QString inPlace = c.text;
        EXPECT_EQ(fg.QuitaCaracteres(inPlace, c.c1, c.c2, c.c3), c.expected);
        EXPECT_EQ(inPlace, c.expected);
    }
    // A temporary is accepted, and the second and third characters can be left out.
    EXPECT_EQ(fg.QuitaCaracteres(QStringLiteral("x'y"), "'"), "xy");
}

TEST_F(FuncionesGenerales, ReemplazaReplacesEveryOccurrence)
{
    struct Case { QString text, from, to, exact, anyCase; };
    // Reemplaza matches case exactly, while ReemplazaTexto ignores it; the v_ma_articulos row
    // shows the difference. Replaced text is not scanned again, so "a" to "aa" on "aaa" gives six
    // letters instead of looping. An empty search text leaves the text as it was.
    const Case cases[] = {
        {"1234,5", ",", ".", "1234.5", "1234.5"},
        {"a*b*c", "*", "%", "a%b%c", "a%b%c"},
        {"x @@@@9999 y @@@@9999", "@@@@9999", "120", "x 120 y 120", "x 120 y 120"},
        {"from v_ma_articulos", "V_MA_ARTICULOS", "VT_MA_ARTICULOS", "from v_ma_articulos",
         "from VT_MA_ARTICULOS"},
        {"aaa", "a", "aa", "aaaaaa", "aaaaaa"},
        {"abc", "", "x", "abc", "abc"},
        {"abc", "b", "", "ac", "ac"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.text + " / " + c.from).toStdString());
        // Both functions are checked on separate copies, since each changes its argument in place
        // and also returns it.
        QString exact = c.text;
        EXPECT_EQ(fg.Reemplaza(exact, c.from, c.to), c.exact);
        EXPECT_EQ(exact, c.exact);
        QString anyCase = c.text;
        EXPECT_EQ(fg.ReemplazaTexto(anyCase, c.from, c.to), c.anyCase);
        EXPECT_EQ(anyCase, c.anyCase);
    }
}

TEST_F(FuncionesGenerales, CuentaPalabrasCountsRunsBetweenBlanks)
{
    struct Case { QString text; int words; };
    // Tabs, carriage returns and line feeds separate words just as blanks do. A dot does not, so
    // "dbo.tabla" counts as one word.
    const Case cases[] = {
        {"", 0},
        {"   ", 0},
        {"SELECT", 1},
        {"  SELECT  ", 1},
        {"select * from t", 4},
        {"a\tb\r\nc", 3},
        {"dbo.tabla", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Starting at -1 proves that the second overload writes its out-parameter, including in
        // the cases where the answer is zero.
        int count = -1;
        EXPECT_EQ(fg.CuentaPalabras(c.text), c.words);
        EXPECT_EQ(fg.CuentaPalabras(c.text, count), c.words);
        EXPECT_EQ(count, c.words);
    }
}

TEST_F(FuncionesGenerales, TextoANumeroReadsCommaAndPointInput)
{
    struct Case { QString text; qint64 raw; };
    // When only one of "," and "." appears, it is read as the decimal mark, and grouping dots are
    // skipped. A leading number is read up to the first text after it, so "12,5 kg" gives 12.5.
    // Text that does not start with a number, such as "$ 12", gives 0. Results are in
    // ten-thousandths: 1234.56 is 12345600.
    const Case cases[] = {
        {"1.234,56", 12345600},
        {"1234,56", 12345600},
        {"1234.56", 12345600},
        {"12,5", 125000},
        {"  7  ", 70000},
        {"-3,25", -32500},
        {"0,1234", 1234},
        {"12,5 kg", 125000},
        {"", 0},
        {"   ", 0},
        {"abc", 0},
        {"$ 12", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(fg.TextoANumero(c.text).raw(), c.raw);
    }
}

TEST_F(FuncionesGenerales, TextoANumeroFollowsTheRegionalSeparators)
{
    Regional point;
    point.decimalSeparator = QLatin1Char('.');
    point.groupSeparator = QLatin1Char(',');
    // The separators swap roles here, so "1,234.56" is still 1234.56. The fixture's TearDown puts
    // the defaults back.
    Regional::setCurrent(point);
    EXPECT_EQ(fg.TextoANumero("1,234.56").raw(), 12345600);
    EXPECT_EQ(fg.TextoANumero("12.5").raw(), 125000);
}

TEST_F(FuncionesGenerales, TextoAEnteroCutsDecimals)
{
    struct Case { QString text; qint32 value; };
    // Decimals are cut toward zero, so "-12,9" gives -12. A value beyond the 32-bit range is
    // clamped to 2147483647 instead of wrapping.
    const Case cases[] = {
        {"12", 12},
        {"12,9", 12},
        {"-12,9", -12},
        {"1433", 1433},
        {"", 0},
        {"x", 0},
        {"99999999999", std::numeric_limits<qint32>::max()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(fg.TextoAEntero(c.text), c.value);
    }
}

TEST_F(FuncionesGenerales, AgregaBarraEndsWithExactlyOneSlash)
{
    struct Case { QString folder, expected; };
    // Any run of trailing "/" or "\" collapses into a single "/", so "datos/sub\/" ends as
    // "datos/sub/". An empty folder stays empty instead of becoming the root "/".
    const Case cases[] = {
        {"/tmp", "/tmp/"},
        {"/tmp/", "/tmp/"},
        {"/tmp//", "/tmp/"},
        {"/tmp\\", "/tmp/"},
        {"datos/sub\\/", "datos/sub/"},
        {"/", "/"},
        {"\\", "/"},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        EXPECT_EQ(fg.AgregaBarra(c.folder), c.expected);
    }
}

TEST_F(FuncionesGenerales, CodificaRoundTripsOnOneLineWithoutCommas)
{
    const QString texts[] = {
        "",
        "QuorVan",
        "a,b,,c",
        "contraseña,ñandú,ÁÉÍÓÚ",
        "línea 1\r\nlínea 2",
        "€ \"comillas\" 'apóstrofos' |barra|",
        "   blancos   ",
        QString(200, 'x'),
    };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        // The scrambled text must have no commas, no line breaks and no blanks at either end, so
        // it can be stored in comma-separated or line-based settings. It must also differ from any
        // non-empty input and decode back exactly, accented letters included.
        const QString scrambled = fg.Codifica(text);
        EXPECT_FALSE(scrambled.contains(','));
        EXPECT_FALSE(scrambled.contains('\n'));
        EXPECT_FALSE(scrambled.contains('\r'));
        EXPECT_EQ(scrambled, scrambled.trimmed());
        if (!text.isEmpty()) {
            EXPECT_NE(scrambled, text);
        }
        EXPECT_EQ(fg.Decodifica(scrambled), text);
    }
    // Equal characters at different places scramble differently.
    const QString aaaa = fg.Codifica("aaaa");
    // The first two characters of the result differ from the next two, so the output depends on
    // position and not only on the character being scrambled.
    EXPECT_NE(aaaa.mid(0, 2), aaaa.mid(2, 2));
}

TEST_F(FuncionesGenerales, DecodificaRejectsWhatCodificaCannotMake)
{
    // Text that no Codifica call could produce comes back as a null string, not as a garbled
    // decoding.
    for (const QString &text : {QString("ABC"), QString("zz11"), QString("12,34"), QString("clave")}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(fg.Decodifica(text), QString());
    }
}

TEST_F(FuncionesGenerales, DialogoErrorShowsTheErrorAndReturnsTheAnswer)
{
    // The scripted dialogs stand in for a person for as long as this object lives. Clearing before
    // each answer keeps the count at one per pass.
    ui::ScopedScriptedDialogs dialogs;
    for (const int answer : {ui::vbAbort, ui::vbRetry, ui::vbIgnore}) {
        SCOPED_TRACE(answer);
        dialogs->clear();
        dialogs->answer(answer);
        const ErrInfo err{13, "  No coinciden los tipos  ", "Proveedor"};
        EXPECT_EQ(fg.DialogoError(err, 18, "Generar"), answer);
        ASSERT_EQ(dialogs->count(), 1);
        // The description is trimmed, the number is shown in parentheses, and the style argument
        // (18 here) is passed on as given.
        EXPECT_EQ(dialogs->last().prompt, "Ha ocurrido el Siguiente Error (13) No coinciden los tipos");
        // The title joins the source and the routine with " - " and ends in a blank.
        EXPECT_EQ(dialogs->last().title, "Proveedor - Generar Aviso al operador!!! ");
        EXPECT_EQ(dialogs->last().style, 18);
        EXPECT_TRUE(dialogs->last().answered);
    }
}

TEST_F(FuncionesGenerales, DialogoErrorDefaultsAndEdgeCases)
{
    ui::ScopedScriptedDialogs dialogs;
    // No error: no dialog, answer 0.
    EXPECT_EQ(fg.DialogoError(ErrInfo{}), 0);
    // An ErrInfo with number 0 shows no dialog and gives 0.
    EXPECT_EQ(dialogs->count(), 0);

    // No routine, default buttons, a negative number.
    dialogs->answer(ui::vbIgnore);
    // With no routine, the title is just the source and a blank, with no " - ". The default
    // buttons are abort, retry and ignore with the critical icon. A large negative number is
    // printed in full.
    EXPECT_EQ(fg.DialogoError(ErrInfo{-2147217900, "Sintaxis", "Motor"}), ui::vbIgnore);
    ASSERT_EQ(dialogs->count(), 1);
    EXPECT_EQ(dialogs->last().prompt, "Ha ocurrido el Siguiente Error (-2147217900) Sintaxis");
    EXPECT_EQ(dialogs->last().title, "Motor Aviso al operador!!! ");
    EXPECT_EQ(dialogs->last().style, ui::vbAbortRetryIgnore + ui::vbCritical);

    // Another button set is passed on as given.
    dialogs->answer(ui::vbOK);
    EXPECT_EQ(fg.DialogoError(ErrInfo{5, "x", ""}, ui::vbOKOnly), ui::vbOK);
    EXPECT_EQ(dialogs->last().style, ui::vbOKOnly);

    // A connection string in the error keeps its password out of the dialog.
    dialogs->answer(ui::vbAbort);
    // Only the absence of the password value from the prompt is checked here, not the rest of the
    // prompt text.
    fg.DialogoError(ErrInfo{-2147467259, "no abre Server=s;UID=sa;PWD=s3cr3tPW;", "SQLOLEDB"});
    EXPECT_FALSE(dialogs->last().prompt.contains("s3cr3tPW"));
}

TEST_F(FuncionesGenerales, CampoTextoGivesEmptyForNullAndEmpty)
{
    // A null or empty Variant gives "". A string comes back untrimmed, and a number comes back as
    // its decimal text.
    EXPECT_EQ(fg.CampoTexto(Variant::null()), "");
    EXPECT_EQ(fg.CampoTexto(Variant()), "");
    EXPECT_EQ(fg.CampoTexto(Variant(QStringLiteral(" RI "))), " RI ");
    EXPECT_EQ(fg.CampoTexto(Variant(qint32(42))), "42");
}

TEST_F(FuncionesGenerales, ImporteTextoWritesTheAmountInWords)
{
    struct Case { qint64 raw; QString expected; };
    // The whole part is written in words, with the short forms "un" and "veintiún" before "con",
    // followed by the cents as "NN/100". Cents are rounded first, so 9950 (0.995) carries into the
    // whole part as "un con 00/100". -55000 is -5.50 and reads "menos cinco con 50/100".
    // 10000000000 is one million.
    const Case cases[] = {
        {0, "cero con 00/100"},
        {10000, "un con 00/100"},
        {160000, "dieciséis con 00/100"},
        {210000, "veintiún con 00/100"},
        {310000, "treinta y un con 00/100"},
        {1000000, "cien con 00/100"},
        {1010000, "ciento un con 00/100"},
        {10000000, "mil con 00/100"},
        {10010000, "mil un con 00/100"},
        {210000000, "veintiún mil con 00/100"},
        {12345600, "mil doscientos treinta y cuatro con 56/100"},
        {10000000000, "un millón con 00/100"},
        {25000000000, "dos millones quinientos mil con 00/100"},
        {-55000, "menos cinco con 50/100"},
        {9950, "un con 00/100"},  // 0.995 rounds to 1.00
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(fg.ImporteTexto(money(c.raw)), c.expected);
    }
}

TEST_F(FuncionesGenerales, CleaningTexts)
{
    // LimpiaTexto: control characters out, line ends kept, "" when nothing
    // printable remains.
    EXPECT_EQ(fg.LimpiaTexto(QString("11 4444") + QChar(0) + "-5555" + QChar(7)), "11 4444-5555");
    EXPECT_EQ(fg.LimpiaTexto("línea 1\r\nlínea 2"), "línea 1\r\nlínea 2");
    // Blanks, a NUL and a line end add up to nothing printable, so the whole text becomes "",
    // including the line end that would otherwise be kept.
    EXPECT_EQ(fg.LimpiaTexto(QString("  ") + QChar(0) + "\r\n"), "");
    // ConvierteTexto: one printable line.
    EXPECT_EQ(fg.ConvierteTexto(Variant(QStringLiteral("Lote\r\n12\tA"))), "Lote 12 A");
    EXPECT_EQ(fg.ConvierteTexto(Variant::null()), "");
    // LimpiaTextoFijo: padding at the end only.
    EXPECT_EQ(fg.LimpiaTextoFijo(QString(" COCINA ") + QChar(0) + QChar(0) + "  "), " COCINA");
    EXPECT_EQ(fg.EsVacio("   "), true);
    EXPECT_EQ(fg.EsVacio(" x "), false);
}

TEST_F(FuncionesGenerales, EstaEnListaIgnoresCaseAndPadding)
{
    const QStringList list{"RMC", "OC", "FCC"};
    struct Case { QString code; bool found; };
    const Case cases[] = {{"OC", true}, {"oc", true}, {"  OC", true}, {"O", false}, {"", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        // Starting at the opposite of the expected answer proves the out-parameter is written.
        bool found = !c.found;
        // The match ignores case and leading blanks but needs the whole code, so "O" does not
        // match "OC". An empty code matches nothing.
        EXPECT_EQ(fg.EstaEnLista(c.code, list, found), c.found);
        EXPECT_EQ(found, c.found);
    }
}

TEST_F(FuncionesGenerales, SeparaRutaSplitsFolderNameAndExtension)
{
    struct Case { QString path, folder, file, ext, name; };
    // The extension is whatever follows the last dot of the file name, so "fact.001.pdf" gives
    // "pdf" and "fact.001". A name that starts with a dot has no extension. A trailing separator
    // gives an empty file name. The folder always ends in "/", even after a backslash.
    const Case cases[] = {
        {"/datos/fact.001.pdf", "/datos/", "fact.001.pdf", "pdf", "fact.001"},
        {"C:\\docs\\foto.JPG", "C:\\docs/", "foto.JPG", "JPG", "foto"},
        {"sinextension", "", "sinextension", "", "sinextension"},
        {"/datos/.oculto", "/datos/", ".oculto", "", ".oculto"},
        {"/carpeta/", "/carpeta/", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QString folder, file, ext, name;
        fg.SeparaRuta(c.path, folder, file, ext, name);
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(file, c.file);
        EXPECT_EQ(ext, c.ext);
        EXPECT_EQ(name, c.name);
    }
}

TEST_F(FuncionesGenerales, PideFechaRunsTheCalendarDialog)
{
    // Accept: pick a day in the real dialog and press Enter on the calendar.
    QTimer::singleShot(0, [] {
        // PideFecha blocks inside the dialog's own event loop, so this zero-delay timer only fires
        // once that dialog is the active modal widget. An ASSERT here only returns from the
        // lambda.
        auto *dialog = qobject_cast<DialogoFecha *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // The dialog opens on the date parsed from the text passed in as day/month/year.
        EXPECT_EQ(dialog->fecha(), QDate(2024, 3, 15));
        dialog->calendario()->setSelectedDate(QDate(2024, 2, 29));
        auto *days = dialog->calendario()->findChild<QAbstractItemView *>();
        ASSERT_NE(days, nullptr);
        QTest::keyClick(days, Qt::Key_Return);
    });
    // Enter on the calendar's day view accepts the dialog, and the chosen date comes back as
    // "dd/MM/yyyy" text, here a leap day.
    EXPECT_EQ(fg.PideFecha("15/03/2024"), std::optional<QString>("29/02/2024"));

    // Cancel with Esc.
    QTimer::singleShot(0, [] {
        // Text that is not a date still opens the dialog, and Escape cancels it, so the call
        // returns no value.
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(fg.PideFecha("no es fecha"), std::nullopt);
}

TEST_F(FuncionesGenerales, PideFechaHandlerAnswersWithoutAWindow)
{
    QDate seen;
    // The handler replaces the window altogether. setPideFechaHandler returns the one it replaces,
    // which is put back at the end so later tests see the real dialog.
    auto previous = ::FuncionesGenerales::setPideFechaHandler([&seen](const QDate &initial) {
        seen = initial;
        return std::optional<QDate>(QDate(2025, 12, 31));
    });
    EXPECT_EQ(fg.PideFecha("01/02/2025"), std::optional<QString>("31/12/2025"));
    // "01/02/2025" reaches the handler as 1 February, confirming the day-first reading.
    EXPECT_EQ(seen, QDate(2025, 2, 1));
    ::FuncionesGenerales::setPideFechaHandler([](const QDate &) { return std::optional<QDate>(); });
    // Called without text, PideFecha still asks the handler, and a handler that answers nothing
    // gives nullopt.
    EXPECT_EQ(fg.PideFecha(), std::nullopt);
    ::FuncionesGenerales::setPideFechaHandler(std::move(previous));
}

} // namespace
