/*
 * Tests the pure helpers behind the list lookup, each fed a table of literal cases checked in a
 * loop or one by one. They cover reading the table out of a statement, telling article and price
 * lists apart, column widths, price-class column names, stock levels, stock quantities and
 * colours, pre-ticking rows, searching rows and headers, and the quantity text a row shows and
 * steps up or down. Tests that parse numbers call Regional::reset() first, so a decimal comma such
 * as "12,5" reads the same on any machine.
 */
#include "lookup/consultalista.h"

#include "platform/text/regional.h"
#include "tests/platform/db/qtprinters.h"

#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

using namespace ConsultaLista;

// The table is the word after the first "from", matched without regard to case and not only as a
// whole word. So "fromage FROM T" yields "age", and a statement with no "from" yields "".
TEST(ConsultaLista, TablaEsLaPalabraTrasElPrimerFrom)
{
    struct Caso {
        const char *sql;
        const char *tabla;
    };
    const Caso casos[] = {
        {"SELECT TOP 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)  ORDER BY DESCRIPCION ", "MA_CUENTAS"},
        {"select * from vt_e_mail order by razonsocial ", "vt_e_mail"},
        {"SELECT * FROM Stk_ma_articulos ", "Stk_ma_articulos"},
        // The first "from", even inside a word.
        {"SELECT fromage FROM T ", "age"},
        {"SELECT 1 ", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(TablaConsulta(QString::fromUtf8(c.sql)), QString::fromUtf8(c.tabla));
    }
}

TEST(ConsultaLista, ListasDeArticulos)
{
    EXPECT_TRUE(EsArticulos(QStringLiteral("SELECT NombreArticulos FROM T")));
    EXPECT_FALSE(EsArticulos(QStringLiteral("SELECT * FROM MA_CUENTAS")));
    // Both "stk_ma_articulos" and "V_MA_ARTICULOS" count as price lists, but "VT_MA_ARTICULOS"
    // does not, so the name is not matched as a bare substring of "MA_ARTICULOS".
    EXPECT_TRUE(EsListaPrecios(QStringLiteral("select * from stk_ma_articulos")));
    EXPECT_TRUE(EsListaPrecios(QStringLiteral("SELECT V_MA_ARTICULOS.PRECIO3 FROM V_MA_ARTICULOS")));
    EXPECT_FALSE(EsListaPrecios(QStringLiteral("SELECT * FROM VT_MA_ARTICULOS")));
}

TEST(ConsultaLista, LetrasDeCadaColumna)
{
    struct Caso {
        int tipo;
        int tamano;
        bool precios;
        const char *defecto;
        int letras;
    };
    // As traced here, type 200 gives its size capped at 60 (255 gives 60), and types 6 and 131
    // give 12. "@10" adds ten to that (30 gives 40, 55 gives 65, and 255 goes to the cap of 60
    // plus ten, 70). A price list or "@100" leaves 30 as 30.
    const Caso casos[] = {
        {200, 40, false, "", 40},   {200, 255, false, "", 60},  {6, 8, false, "", 12},
        {131, 19, false, "", 12},   {200, 30, false, "@10", 40}, {200, 55, false, "@10", 65},
        {200, 255, false, "@10", 70}, {200, 30, true, "@10", 30}, {200, 30, false, "@100", 30},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(testing::Message() << c.tipo << " " << c.tamano << " " << c.defecto);
        EXPECT_EQ(LetrasColumna(c.tipo, c.tamano, c.precios, QString::fromUtf8(c.defecto)), c.letras);
    }
}

TEST(ConsultaLista, ColumnasDePrecio)
{
    // Only PRECIO1 to PRECIO8 carry a class, in any case; PRECIO9, PRECIO10 and a bare PRECIO give
    // 0.
    EXPECT_EQ(ClasePrecio(QStringLiteral("PRECIO1")), 1);
    EXPECT_EQ(ClasePrecio(QStringLiteral("precio8")), 8);
    EXPECT_EQ(ClasePrecio(QStringLiteral("PRECIO9")), 0);
    EXPECT_EQ(ClasePrecio(QStringLiteral("PRECIO10")), 0);
    EXPECT_EQ(ClasePrecio(QStringLiteral("PRECIO")), 0);
    EXPECT_EQ(ClaveNombrePrecio(3), QStringLiteral("NOM_PCLASE3"));
}

TEST(ConsultaLista, NivelesDeStock)
{
    struct Caso {
        int pp;
        int st;
        int nivel;
    };
    // Pairs are (pp, st): 0/5 gives 1, 10/12 gives 2 and 10/3 gives 3. Stock equal to pp, stock at
    // or below zero, and a negative pp all give 4.
    for (const Caso c : {Caso{0, 5, 1}, Caso{10, 12, 2}, Caso{10, 3, 3}, Caso{10, 10, 4}, Caso{0, 0, 4},
                         Caso{0, -2, 4}, Caso{-1, 5, 4}}) {
        SCOPED_TRACE(testing::Message() << c.pp << " " << c.st);
        EXPECT_EQ(NivelStock(Currency::fromInt(c.pp), Currency::fromInt(c.st)), c.nivel);
    }
}

TEST(ConsultaLista, CantidadesDeStockYColores)
{
    Regional::reset();
    EXPECT_EQ(CantidadStock(Variant(QStringLiteral("12,5"))), Currency::fromDouble(12.5));
    EXPECT_EQ(CantidadStock(Variant(Currency::fromInt(3))), Currency::fromInt(3));
    // Null and blank text give a present zero Currency, while text that is not a number gives no
    // value at all. Callers can therefore tell "empty" from "unreadable".
    EXPECT_EQ(CantidadStock(Variant::null()), Currency());
    EXPECT_EQ(CantidadStock(Variant(QStringLiteral(" "))), Currency());
    EXPECT_FALSE(CantidadStock(Variant(QStringLiteral("muchos"))).has_value());

    // The low byte is red: "255" is red and 0xFF0000 is blue. "&H...&" hex text is read too, so
    // 0x00C000 is green. Blank or non-numeric text gives no colour.
    EXPECT_EQ(ColorStock(Variant(QStringLiteral("255"))), QColor(255, 0, 0));
    EXPECT_EQ(ColorStock(Variant(qint32(0xFF0000))), QColor(0, 0, 255));
    EXPECT_EQ(ColorStock(Variant(QStringLiteral("&H0000C000&"))), QColor(0, 0xC0, 0));
    EXPECT_EQ(ColorStock(Variant(qint32(0))), QColor(0, 0, 0));
    EXPECT_FALSE(ColorStock(Variant(QStringLiteral(" "))).has_value());
    EXPECT_FALSE(ColorStock(Variant(QStringLiteral("rojo"))).has_value());
}

TEST(ConsultaLista, PremarcadaPorParteDelTexto)
{
    struct Caso {
        const char *valor;
        const char *defecto;
        bool marcada;
    };
    // The value is found as part of the comma list's text, so "2" matches inside "12". An empty
    // value is ticked whenever the list is not empty, an empty list ticks nothing, and " ab "
    // matches "AB" after trimming and ignoring case.
    const Caso casos[] = {
        {"1", "1,12", true}, {"2", "1,12", true},  {"12", "1,12", true}, {"3", "1,12", false},
        {"", "1,12", true},  {"1", "", false},     {"", "", false},      {" ab ", "X,AB", true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(testing::Message() << c.valor << " in " << c.defecto);
        EXPECT_EQ(Premarcada(QString::fromUtf8(c.valor), QString::fromUtf8(c.defecto)), c.marcada);
    }
}

TEST(ConsultaLista, BusquedaEIndiceDeColumna)
{
    const QStringList textos = {QStringLiteral(" Banco "), QStringLiteral("Caja"), QStringLiteral("mayor"),
                                QStringLiteral("MAQUINAS")};
    const auto texto = [&](int f) -> const QString & { return textos.at(f); };
    // Rows are trimmed and compared by prefix without regard to case, and the first match wins.
    // "ma" finds "mayor" at 2 before "MAQUINAS". An empty prefix matches row 0 unless there are no
    // rows, which gives -1.
    EXPECT_EQ(PrimeraQueEmpieza(4, texto, QStringLiteral("ma")), 2);
    EXPECT_EQ(PrimeraQueEmpieza(4, texto, QStringLiteral(" MAQ")), 3);
    EXPECT_EQ(PrimeraQueEmpieza(4, texto, QStringLiteral("banco")), 0);
    EXPECT_EQ(PrimeraQueEmpieza(4, texto, QStringLiteral("")), 0);
    EXPECT_EQ(PrimeraQueEmpieza(4, texto, QStringLiteral("zz")), -1);
    EXPECT_EQ(PrimeraQueEmpieza(0, texto, QStringLiteral("")), -1);

    const QStringList encabezados = {QStringLiteral("CODIGO"), QStringLiteral(" Descripcion "),
                                     QStringLiteral("**Cantidad**")};
    // The index is one-based, with 0 for no match. Headers are trimmed and compared without regard
    // to case, but asterisks are kept, so "Cantidad" does not find "**Cantidad**".
    EXPECT_EQ(IndiceColumna(encabezados, QStringLiteral("codigo")), 1);
    EXPECT_EQ(IndiceColumna(encabezados, QStringLiteral("DESCRIPCION ")), 2);
    EXPECT_EQ(IndiceColumna(encabezados, QStringLiteral("**Cantidad**")), 3);
    EXPECT_EQ(IndiceColumna(encabezados, QStringLiteral("Cantidad")), 0);
}

TEST(ConsultaLista, Cantidades)
{
    Regional::reset();
    EXPECT_EQ(NumeroInicial(QStringLiteral(" 12.5 kg")), 12.5);
    EXPECT_EQ(NumeroInicial(QStringLiteral("-3")), -3);
    EXPECT_EQ(NumeroInicial(QStringLiteral("x1")), 0);
    EXPECT_EQ(NumeroInicial(QStringLiteral("")), 0);

    // Entered quantities come back with two decimals; a comma decimal is accepted, and empty,
    // non-numeric or absent input becomes "0.00".
    EXPECT_EQ(CantidadIngresada(QStringLiteral("3")), QStringLiteral("3.00"));
    EXPECT_EQ(CantidadIngresada(QStringLiteral("2,5")), QStringLiteral("2.50"));
    EXPECT_EQ(CantidadIngresada(QStringLiteral("1234.5")), QStringLiteral("1234.50"));
    EXPECT_EQ(CantidadIngresada(QStringLiteral("")), QStringLiteral("0.00"));
    EXPECT_EQ(CantidadIngresada(QStringLiteral("nada")), QStringLiteral("0.00"));
    EXPECT_EQ(CantidadIngresada(std::nullopt), QStringLiteral("0.00"));

    // Adding one writes a single decimal, so "3.00" becomes "4.0", and empty text counts as zero.
    EXPECT_EQ(CantidadMasUno(QStringLiteral("0.00")), QStringLiteral("1.0"));
    EXPECT_EQ(CantidadMasUno(QStringLiteral("3.00")), QStringLiteral("4.0"));
    EXPECT_EQ(CantidadMasUno(QStringLiteral("")), QStringLiteral("1.0"));

    // Subtracting from 1 or less gives "0.00" and sets desmarca. Above that, the result keeps one
    // decimal, as in "3.00" giving "2.0".
    const CantidadRestada uno = CantidadMenosUno(QStringLiteral("1.0"));
    EXPECT_EQ(uno.texto, QStringLiteral("0.00"));
    EXPECT_TRUE(uno.desmarca);
    const CantidadRestada tres = CantidadMenosUno(QStringLiteral("3.00"));
    EXPECT_EQ(tres.texto, QStringLiteral("2.0"));
    EXPECT_FALSE(tres.desmarca);
    EXPECT_TRUE(CantidadMenosUno(QStringLiteral("0.5")).desmarca);
}

} // namespace
