#include "printing/importeenletras.h"

#include "platform/text/regional.h"

#include <gtest/gtest.h>

namespace {

struct CasoNumero
{
    const char *numero;
    const char *palabras;
};

TEST(NumeroEnLetras, PalabrasDeCadaFormaDeNumero)
{
    const CasoNumero casos[] = {
        {"0", "cero"},
        {"1", "un"},
        {"16", "dieciseis"},
        {"21", "veintiun"},
        {"31", "treinta y un"},
        {"100", "cien"},
        {"101", "ciento un"},
        {"115", "ciento quince"},
        {"1000", "mil"},
        {"1001", "mil un"},
        {"21000", "veintiun mil"},
        {"100000", "cien mil"},
        {"1000000", "un millón"},
        {"1500000", "un millón quinientos mil"},
        {"2000000", "dos millones"},
        {"1000000000", "mil millones"},
        {"999999999999", "novecientos noventa y nueve mil novecientos noventa y nueve millones novecientos "
                         "noventa y nueve mil novecientos noventa y nueve"},
        {"-5", "menos cinco"},
        // Tens without units, the special words and a text that is no number.
        {"20", "veinte"},
        {"10", "diez"},
        {"12", "doce"},
        {"1010", "mil diez"},
        {"-0", "cero"},
        {"abc", "cero"},
        // Grouping of the regional settings is read as grouping.
        {"1.234", "mil doscientos treinta y cuatro"},
    };
    for (const CasoNumero &c : casos) {
        SCOPED_TRACE(c.numero);
        EXPECT_EQ(NumeroEnLetras(QString::fromUtf8(c.numero)), QString::fromUtf8(c.palabras));
    }
}

struct CasoImporte
{
    const char *importe;
    const char *moneda; // nullptr: no currency given
    int ancho;          // 0: no width given
    const char *frase;
};

TEST(ImporteEnLetras, FraseConMonedaYCentavos)
{
    const CasoImporte casos[] = {
        {"120,50", "Pesos", 0, "ciento veinte Pesos con 50/100"},
        {"120,5", "Pesos", 0, "ciento veinte Pesos con 50/100"},
        {"120,05", "Pesos", 0, "ciento veinte Pesos con 05/100"},
        {"120", "Pesos", 0, "ciento veinte Pesos con 00/100"},
        {"120,00", "Pesos", 0, "ciento veinte Pesos"},
        {"120,009", "Pesos", 0, "ciento veinte Pesos"},
        {"120,999", "Pesos", 0, "ciento veinte Pesos con 99/100"},
        {"1 234,56", "Pesos", 0, "mil doscientos treinta y cuatro Pesos con 56/100"},
        {"-120,50", "Pesos", 0, "menos ciento veinte Pesos con 50/100"},
        {"0,50", "Pesos", 0, "cero Pesos con 50/100"},
        {"", "Pesos", 0, "cero Pesos con 00/100"},
        {"120,50", nullptr, 0, "ciento veinte con 50/100"},
        // The receipt builder's currency text, trimmed to one blank each side.
        {"1000000,10", " Pesos ", 0, "un millón Pesos con 10/100"},
        // An unknown currency: its empty name leaves two blanks.
        {"120,50", "", 0, "ciento veinte  con 50/100"},
        {"120", "", 0, "ciento veinte con 00/100"},
        // A width pads or cuts; " con 00/100" goes after it.
        {"120,50", "Pesos", 35, "ciento veinte Pesos con 50/100     "},
        {"120,50", "Pesos", 13, "ciento veinte"},
        {"120", "Pesos", 20, "ciento veinte Pesos  con 00/100"},
        {"1.234,56", "Dólar's", 0, "mil doscientos treinta y cuatro Dólar's con 56/100"},
    };
    for (const CasoImporte &c : casos) {
        SCOPED_TRACE(c.importe);
        const std::optional<QString> moneda =
            c.moneda ? std::optional<QString>(QString::fromUtf8(c.moneda)) : std::nullopt;
        const std::optional<qint16> ancho = c.ancho ? std::optional<qint16>(qint16(c.ancho)) : std::nullopt;
        EXPECT_EQ(ImporteEnLetras(QString::fromUtf8(c.importe), ancho, moneda), QString::fromUtf8(c.frase));
    }
}

TEST(ImporteEnLetras, SeparadorSegunComoEscribeLaRegionUnNumero)
{
    Regional punto;
    punto.decimalSeparator = QLatin1Char('.');
    punto.groupSeparator = QLatin1Char(',');
    Regional::setCurrent(punto);
    EXPECT_EQ(ImporteEnLetras(QStringLiteral("120.5"), std::nullopt, QStringLiteral("Pesos")),
              QStringLiteral("ciento veinte Pesos con 50/100"));
    // The comma is no separator here: the whole text is the number.
    EXPECT_EQ(ImporteEnLetras(QStringLiteral("1,234"), std::nullopt, QStringLiteral("Pesos")),
              QStringLiteral("mil doscientos treinta y cuatro Pesos con 00/100"));
    Regional::reset();
}

} // namespace
