/*
 * Table-driven tests of the printing helpers: number formatting without a separator, path
 * resolution under the program folder, and the voucher and document code lookups. Each case is
 * named with SCOPED_TRACE. Two tests change global state, the regional separators and the program
 * folder, and undo the change at their end.
 */
#include "printing/rutinasqr.h"

#include "platform/lib/apppaths.h"
#include "platform/text/regional.h"

#include <gtest/gtest.h>

namespace {

struct CasoAS400
{
    const char *numero;
    int enteros;
    int decimales;
    const char *digitos;
};

TEST(FormateaNumeroAS400, DigitosSinSeparador)
{
    // "1234,5" with 13 and 2 gives the whole part padded to 13 digits ("0000000001234") and then
    // "50". "1234,567" is cut to "56", not rounded. A minus sign goes before the padding and does
    // not count toward the width.
    const CasoAS400 casos[] = {
        {"1234,5", 13, 2, "000000000123450"},
        {"7", 13, 2, "000000000000700"},
        {"1234,567", 13, 2, "000000000123456"},
        {"-12,5", 13, 2, "-000000000001250"},
        {"350,254321", 13, 6, "0000000000350254321"},
        // No separator and no decimals: the whole part alone.
        {"42", 5, 0, "00042"},
        // The whole part is never cut; E = 0 adds no zeros.
        {"123456", 3, 2, "12345600"},
        {"12,5", 0, 2, "1250"},
        // A negative amount below one keeps its sign.
        {"-0,5", 3, 2, "-00050"},
        {"", 4, 2, "000000"},
        {" 1 2,3", 4, 2, "001230"},
    };
    for (const CasoAS400 &c : casos) {
        SCOPED_TRACE(c.numero);
        EXPECT_EQ(FormateaNumeroAS400(QString::fromUtf8(c.numero), qint16(c.enteros), qint16(c.decimales)),
                  QString::fromUtf8(c.digitos));
    }
}

TEST(FormateaNumeroAS400, SeparadorDeLaRegion)
{
    // With '.' as the decimal separator, "1234.5" gives the same digits as "1234,5" in the default
    // region. EXPECT does not abort, so reset() always runs.
    Regional punto;
    punto.decimalSeparator = QLatin1Char('.');
    punto.groupSeparator = QLatin1Char(',');
    Regional::setCurrent(punto);
    EXPECT_EQ(FormateaNumeroAS400(QStringLiteral("1234.5"), 13, 2), QStringLiteral("000000000123450"));
    Regional::reset();
}

TEST(RutaAbsoluta, ArchivosYCarpetasBajoLaCarpetaDelPrograma)
{
    // As the table shows, a name with an extension is a file and one without is a folder with a
    // trailing slash. Backslashes become slashes, absolute and UNC paths are kept, and the
    // two-letter "ab" gives an empty result.
    AppPaths::setProgramFolder(QStringLiteral("/opt/rc"));
    const struct
    {
        const char *ruta;
        const char *resultado;
    } casos[] = {
        {"ab", ""},
        {"logo.jpg", "/opt/rc/logo.jpg"},
        {" logo.jpg", "/opt/rc/ logo.jpg"},
        {"Logos", "/opt/rc/Logos/"},
        {".ocultos", "/opt/rc/.ocultos/"},
        {"Logos\\logo.jpg", "/opt/rc/Logos/logo.jpg"},
        {"/srv/imagenes/logo.jpg", "/srv/imagenes/logo.jpg"},
        {"/srv/imagenes", "/srv/imagenes/"},
        {"\\\\servidor\\logos\\logo.jpg", "//servidor/logos/logo.jpg"},
        {"C:\\Logoslogo.jpg", "C:/Logoslogo.jpg"},
        {"C:\\Logos", "C:/Logos/"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.ruta);
        EXPECT_EQ(RutaAbsoluta(QString::fromUtf8(c.ruta)), QString::fromUtf8(c.resultado));
    }
    AppPaths::setProgramFolder(QString());
}

TEST(CodigosAfip, CodigosDelComprobante)
{
    const struct
    {
        const char *tipo;
        const char *letra;
        bool credito;
        qint16 codigo;
    } casos[] = {
        {"FC", "A", false, 1},   {"ND", "A", false, 2},   {"NC", "A", false, 3},   {"FC", "B", false, 6},
        {"ND", "B", false, 7},   {"NC", "B", false, 8},   {"FC", "C", false, 11},  {"ND", "C", false, 12},
        {"NC", "C", false, 13},  {"FC", "M", false, 51},  {"ND", "M", false, 52},  {"NC", "M", false, 53},
        {"FC", "E", false, 19},  {"ND", "E", false, 20},  {"NC", "E", false, 21},  {"FC", "A", true, 201},
        {"ND", "A", true, 202},  {"NC", "A", true, 203},  {"FC", "B", true, 206},  {"ND", "B", true, 207},
        {"NC", "B", true, 208},  {"FCE", "C", true, 211}, {"ND", "C", true, 212},  {"NC", "C", true, 213},
        {"fc  ", "a", false, 1}, {"FC", "X", false, 0},   {"FC", "M", true, 0},    {"FC", "E", true, 0},
        {"RM", "R", false, 0},   {"CB", "X", false, 0},   {"FP", "A", false, 0},   {"", "", false, 0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + c.letra + (c.credito ? " credito" : ""));
        EXPECT_EQ(ObtieneCodCpteAfip(QLatin1String(c.tipo), QLatin1String(c.letra), c.credito), c.codigo);
    }
}

TEST(CodigosAfip, CodigosDelDocumento)
{
    const struct
    {
        const char *tipo;
        qint16 codigo;
    } casos[] = {
        {"CUIT", 80}, {"cuil", 86}, {"CDI", 87},     {"LE", 89},        {"LC", 90}, {"Pasaporte", 94},
        {"DNI", 96},  {" dni ", 96}, {"SIN IDENTIFICAR", 99}, {"80", 80}, {"96", 96}, {"99", 99},
        {"", 0},      {"CI", 0},    {"150", 0},      {"-1", 0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.tipo);
        EXPECT_EQ(ObtieneCodDocAfip(QLatin1String(c.tipo)), c.codigo);
    }
}

} // namespace
