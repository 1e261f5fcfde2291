#include "printing/rutinaslineas.h"

#include "tests/platform/db/qtprinters.h"

#include <gtest/gtest.h>

namespace {

TEST(CuentaSeriesYLotes, EntradasSeparadasPorBarras)
{
    const struct
    {
        const char *texto;
        QStringList lista;
    } casos[] = {
        {"A||B", {"A", "", "B", ""}},
        {"|A|", {"A", ""}},
        {"", {""}},
        {"|", {""}},
        {" A | B ", {"A", "B", ""}},
        {"A|B|C|", {"A", "B", "C", ""}},
        {"||", {"", ""}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        QStringList lista{QStringLiteral("previa")};
        Cuenta_Series_Y_Lotes(QString::fromUtf8(c.texto), lista);
        EXPECT_EQ(lista, c.lista);
    }
}

TEST(CuentaSeriesLotes, LotesConCantidadPositiva)
{
    const struct
    {
        QString lotes;
        const char *cantidades;
        const char *resultado;
        QString lotesDespues;
    } casos[] = {
        {"A|B|C|", "2|0|1|", "A C ", "A|B|C|"},
        {"A|B|C|", "-3|4|0", "B ", "A|B|C|"},
        // Batches past the end of the quantities are never kept.
        {"A|B|C", "1", "A ", "A|B|C"},
        {"|L1|L2|", "|6|4|", "L1 L2 ", "|L1|L2|"},
        {"L1", "2,5", "L1 ", "L1"},
        // No quantities at all: every batch has an empty one (zero).
        {"A|B", "", "", "A|B"},
        // No batch: the empty entry of the list, with its blank.
        {"", "1|2", " ", ""},
        // The character 255 goes, also from the caller's text.
        {QStringLiteral("A") + QChar(0xFF) + QStringLiteral("1|B"), "1|1", "A1 B ", "A1|B"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.lotes.toStdString() + " / " + c.cantidades);
        QString lotes = c.lotes;
        EXPECT_EQ(Cuenta_Series_Lotes(lotes, QString::fromUtf8(c.cantidades)), QString::fromUtf8(c.resultado));
        EXPECT_EQ(lotes, c.lotesDespues);
    }
}

} // namespace
