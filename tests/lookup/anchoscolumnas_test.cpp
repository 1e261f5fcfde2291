/*
 * Tests that AnchosColumnas keeps the saved column widths of each table in one text file,
 * CONSULTASLEN.QVN, with one CRLF-ended line per table of the form "NAME","w|w|". Graba first
 * writes a CONSULTASLEN.AUX file in the same folder and then renames it over the old file through
 * a replaceable rename hook. That lets the tests make the rename, or the creation of the temporary
 * file, fail and check that the old file stays whole. Lee reads one table's widths back as a list
 * of optional values, one per asked column.
 */
#include "lookup/anchoscolumnas.h"

#include "platform/text/regional.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives a marker instead of empty bytes when the file cannot be opened, so a missing file never
// compares equal to an empty expected one.
QByteArray lee(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A failed ASSERT here ends only this helper, not the test that called it.
void escribe(const QString &ruta, const QByteArray &bytes)
{
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

class AnchosColumnasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts from the same regional settings.
        Regional::reset();
        ASSERT_TRUE(dir.isValid());
        ruta = AnchosColumnas::Ruta(dir.path() + QLatin1Char('/'));
    }
    // An empty hook brings back the normal rename, so a failing hook set by one test cannot reach
    // the next.
    void TearDown() override { AnchosColumnas::setRenombra({}); }

    QTemporaryDir dir;
    QString ruta;
};

TEST_F(AnchosColumnasTest, GrabaLaTablaAlFinalYConservaLasOtras)
{
    EXPECT_TRUE(ruta.endsWith(QStringLiteral("/CONSULTASLEN.QVN")));
    escribe(ruta, QByteArray("\"ma_cuentas\",\"100|200|\"\r\n\"VT_CLIENTES\",\"1200|900|\"\r\n"
                             "\"TA_A\xd1OS\",\"600|\"\r\n"));
    // nullopt means success. The golden file holds the whole expected result, with the other
    // tables' lines kept and the saved table written at the end.
    EXPECT_EQ(AnchosColumnas::Graba(ruta, QStringLiteral("MA_CUENTAS"), {1440, 2880, 900}), std::nullopt);
    EXPECT_EQ(lee(ruta), lee(QStringLiteral(RC_GOLDEN_DIR "/CONSULTASLEN.QVN")));
    // After a successful save the temporary file is gone.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("CONSULTASLEN.AUX"))));
}

TEST_F(AnchosColumnasTest, SinArchivoLoCreaConUnaLinea)
{
    EXPECT_EQ(AnchosColumnas::Graba(ruta, QStringLiteral("VT_CLIENTES"), {1200, 900}), std::nullopt);
    EXPECT_EQ(lee(ruta), QByteArray("\"VT_CLIENTES\",\"1200|900|\"\r\n"));
}

TEST_F(AnchosColumnasTest, UnFalloDejaElArchivoAnteriorEntero)
{
    const QByteArray anterior("\"MA_CUENTAS\",\"100|200|\"\r\n");
    escribe(ruta, anterior);

    // The rename over the old file fails.
    QString desde, hacia;
    // The hook records its arguments and reports failure, so Graba gives up after the temporary
    // file is written. The old file must stay as it was, and the temporary file must be removed.
    AnchosColumnas::setRenombra([&](const QString &d, const QString &h) {
        desde = d;
        hacia = h;
        return false;
    });
    const std::optional<QString> error = AnchosColumnas::Graba(ruta, QStringLiteral("MA_CUENTAS"), {1440, 2880});
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains(QStringLiteral("CONSULTASLEN.QVN"))) << error->toStdString();
    EXPECT_EQ(desde, dir.filePath(QStringLiteral("CONSULTASLEN.AUX")));
    EXPECT_EQ(hacia, ruta);
    EXPECT_EQ(lee(ruta), anterior);
    EXPECT_FALSE(QFile::exists(desde));
    AnchosColumnas::setRenombra({});

    // The temporary file cannot be made.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("CONSULTASLEN.AUX")));
    // A folder with the temporary file's name keeps that file from being made, and Graba must
    // report an error without touching the old file.
    EXPECT_TRUE(AnchosColumnas::Graba(ruta, QStringLiteral("MA_CUENTAS"), {1440, 2880}).has_value());
    EXPECT_EQ(lee(ruta), anterior);
}

TEST_F(AnchosColumnasTest, LecturaPorTabla)
{
    // All three MA_CUENTAS lines match Ma_Cuentas, since names match in any case. Trace:
    // 1440|2880|900 is read first, 2000 then replaces the first width, and reading stops there, so
    // 3000|3100|3200 is never applied.
    escribe(ruta, QByteArray("\"MA_CUENTAS\",\"1440|2880|900|\"\r\n"
                             "\"VT_CLIENTES\",\"1200|\"\r\n"
                             "\"ma_cuentas\",\"2000|\"\r\n"
                             "\"MA_CUENTAS\",\"3000|3100|3200|\"\r\n"
                             "\"TA_CCOSTO\",\"100|-5|300|\"\r\n"
                             "\"TA_CCOSTO\",\"999|999|999|\"\r\n"));
    using Anchos = std::vector<std::optional<int>>;
    // A later line overrides an earlier one; the short one stops the reading.
    EXPECT_EQ(AnchosColumnas::Lee(ruta, QStringLiteral("Ma_Cuentas"), 3), (Anchos{2000, 2880, 900}));
    // Fewer widths than columns: the first columns only.
    EXPECT_EQ(AnchosColumnas::Lee(ruta, QStringLiteral("VT_CLIENTES"), 3), (Anchos{1200, std::nullopt, std::nullopt}));
    // The -5 width ends this line's widths after the first one, and the later line of 999s is not
    // applied.
    EXPECT_EQ(AnchosColumnas::Lee(ruta, QStringLiteral("TA_CCOSTO"), 3), (Anchos{100, std::nullopt, std::nullopt}));
    EXPECT_EQ(AnchosColumnas::Lee(ruta, QStringLiteral("OTRA"), 2), (Anchos{std::nullopt, std::nullopt}));
    // A file that does not exist gives one empty slot per asked column rather than an error.
    EXPECT_EQ(AnchosColumnas::Lee(dir.filePath(QStringLiteral("no-existe")), QStringLiteral("MA_CUENTAS"), 1),
              (Anchos{std::nullopt}));
}

} // namespace
