/*
 * Tests report::Formula, which parses selection and band formulas whose {VIEW.FIELD} names a
 * FormulaContext resolves to ids. A parsed formula becomes SQL with ? placeholders and bound
 * values, or is evaluated and tested on a row through FormulaValues. rtfToPlain is also tested,
 * for reading rich text as plain lines. Vistas hands out field ids in the order fields are first
 * named. Fila looks values up by id through the same Vistas, so a Fila must use the Vistas its
 * formula was parsed with. aSql parses and converts, rendering each field as <VIEW.FIELD> and each
 * named formula as the bound value "valor".
 */
#include "platform/report/formula.h"

#include "platform/report/richtext.h"
#include "platform/text/currency.h"
#include "tests/platform/db/qtprinters.h"

#include <QHash>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The views a test report reads and their fields; field ids in the order
// they are first named.
class Vistas : public report::FormulaContext
{
public:
    // Views and fields match in any case. An unknown view or field writes its message through
    // error, which must not be null, and returns nullopt. Example: naming V_MV_CPTE.TC first gives
    // id 0, the next new field id 1, and V_MV_CPTE.TC again gives 0.
    std::optional<int> resolveField(const QString &table, const QString &field, QString *error) override
    {
        // The fixed set of views this test report reads, each with the field names it accepts in
        // upper case.
        static const QHash<QString, QStringList> vistas = {
            {QStringLiteral("MV_ASIENTOS"),
             {QStringLiteral("PERIODO"), QStringLiteral("TC"), QStringLiteral("SUCURSAL"), QStringLiteral("NUMERO"),
              QStringLiteral("LETRA"), QStringLiteral("MES_OPERATIVO"), QStringLiteral("NUMERO ASIENTO"),
              QStringLiteral("DEBE-HABER")}},
            {QStringLiteral("V_MV_CPTE"),
             {QStringLiteral("TC"), QStringLiteral("IDCOMPROBANTE"), QStringLiteral("IDCOMPLEMENTO")}},
            {QStringLiteral("AUX_MV_CPTE"), {QStringLiteral("USUARIO"), QStringLiteral("TIPO")}},
        };
        // Upper-casing the table lets {Aux_MV_CPte.USUARIO} find AUX_MV_CPTE.
        const auto vista = vistas.constFind(table.toUpper());
        if (vista == vistas.constEnd()) {
            *error = QStringLiteral("el reporte no lee la vista ") + table;
            return std::nullopt;
        }
        if (!vista->contains(field.toUpper())) {
            *error = QStringLiteral("la vista %1 no tiene el campo %2").arg(table, field);
            return std::nullopt;
        }
        // The key is built from the stored view name and the upper-cased field, so every spelling
        // of one field shares one id.
        const QString nombre = vista.key() + QLatin1Char('.') + field.toUpper();
        if (!nombres.contains(nombre))
            nombres << nombre;
        return int(nombres.indexOf(nombre));
    }
    // Only EMPRESA, in any case, is a known formula; any other {@NAME} fails with "el reporte no
    // tiene la fórmula".
    bool knowsFormula(const QString &name) override { return name.compare(QLatin1String("EMPRESA"), Qt::CaseInsensitive) == 0; }

    // Position in this list is the field id; Fila and aSql read names back with at(id).
    QStringList nombres;
};

// A row's values by field name.
class Fila : public report::FormulaValues
{
public:
    Fila(const Vistas &vistas, QHash<QString, Variant> valores) : m_vistas(vistas), m_valores(std::move(valores)) {}
    // A field the row does not hold reads as Variant::null(), which the tests use as a missing
    // value.
    Variant field(int id) const override { return m_valores.value(m_vistas.nombres.at(id), Variant::null()); }
    // Every named formula gives "O'Higgins" whatever its name, so {@EMPRESA} yields that text in
    // evaluations.
    Variant formula(const QString &) const override { return Variant(QStringLiteral("O'Higgins")); }

private:
    // Held by reference, so the Vistas must outlive the Fila.
    const Vistas &m_vistas;
    QHash<QString, Variant> m_valores;
};

// SQL text with one ? per bound value, and the values in placeholder order.
struct Sql
{
    QString texto;
    std::vector<Variant> valores;
};

// Writes into error when one is given, otherwise into a local one. A parse fault returns an empty
// Sql, and toSql can report its own fault through the same error.
Sql aSql(Vistas &vistas, const QString &formula, report::FormulaError *error = nullptr)
{
    report::FormulaError local;
    report::FormulaError &e = error ? *error : local;
    const report::Formula f = report::Formula::parse(formula, vistas, &e);
    Sql out;
    if (e.failed())
        return out;
    // Each field id prints as its name in angle brackets; every named formula is bound as the
    // value "valor".
    out.texto = f.toSql([&vistas](int id) { return QStringLiteral("<%1>").arg(vistas.nombres.at(id)); },
                        [](const QString &) { return Variant(QStringLiteral("valor")); }, out.valores, &e);
    return out;
}

} // namespace

TEST(Formula, SelectionsBecomeConditionsWithBoundValues)
{
    struct Caso
    {
        const char *formula;
        const char *sql;
        std::vector<Variant> valores;
    };
    // Whole AND/OR chains are wrapped in parentheses, NOT wraps its operand, and literals become
    // bound values. Integer text is bound as qint64 and 2.5 as Currency raw 25000 (four implied
    // decimals). "= NULL" becomes IS NULL, and "NULL <> field" is turned to put the field first. A
    // blank formula gives empty SQL.
    const std::vector<Caso> casos = {
        // The voucher rows of the print driver: a leading blank, "AND  {".
        {" {V_MV_CPTE.TC} = 'FC  ' AND {V_MV_CPTE.IDCOMPROBANTE} = '000100001234A' AND {V_MV_CPTE.IDCOMPLEMENTO} = 0 "
         "AND  {Aux_MV_CPte.USUARIO} = 'PC01|ana'",
         "(<V_MV_CPTE.TC> = ? AND <V_MV_CPTE.IDCOMPROBANTE> = ? AND <V_MV_CPTE.IDCOMPLEMENTO> = ? AND "
         "<AUX_MV_CPTE.USUARIO> = ?)",
         {Variant("FC  "), Variant("000100001234A"), Variant(qint64(0)), Variant("PC01|ana")}},
        // Lower-case words and parentheses.
        {"({v_mv_cpte.tc} = 'OT') and ({V_MV_CPTE.IDCOMPROBANTE} = '0001' ) or not {AUX_MV_CPTE.TIPO} <> 'IN'",
         "((<V_MV_CPTE.TC> = ? AND <V_MV_CPTE.IDCOMPROBANTE> = ?) OR NOT (<AUX_MV_CPTE.TIPO> <> ?))",
         {Variant("OT"), Variant("0001"), Variant("IN")}},
        // An entry: quoted period, bare month and entry number, a field
        // name with a blank, an apostrophe doubled in a value.
        {"{MV_ASIENTOS.PERIODO} = '2025' AND {MV_ASIENTOS.TC} = 'O''H' AND {MV_ASIENTOS.MES_OPERATIVO} = 1 "
         "AND {MV_ASIENTOS.NUMERO ASIENTO} = 12",
         "(<MV_ASIENTOS.PERIODO> = ? AND <MV_ASIENTOS.TC> = ? AND <MV_ASIENTOS.MES_OPERATIVO> = ? AND "
         "<MV_ASIENTOS.NUMERO ASIENTO> = ?)",
         {Variant("2025"), Variant("O'H"), Variant(qint64(1)), Variant(qint64(12))}},
        // Every comparison, negative and decimal numbers, NULL both ways.
        {"{MV_ASIENTOS.PERIODO} >= -1 AND {MV_ASIENTOS.PERIODO} <= 2.5 AND {MV_ASIENTOS.PERIODO} < 9 AND "
         "{MV_ASIENTOS.PERIODO} > 0",
         "(<MV_ASIENTOS.PERIODO> >= ? AND <MV_ASIENTOS.PERIODO> <= ? AND <MV_ASIENTOS.PERIODO> < ? AND "
         "<MV_ASIENTOS.PERIODO> > ?)",
         {Variant(qint64(-1)), Variant(Currency::fromRaw(25000)), Variant(qint64(9)), Variant(qint64(0))}},
        {"{MV_ASIENTOS.PERIODO} = NULL OR NULL <> {MV_ASIENTOS.TC}",
         "(<MV_ASIENTOS.PERIODO> IS NULL OR <MV_ASIENTOS.TC> IS NOT NULL)", {}},
        {"{@EMPRESA} = {V_MV_CPTE.TC}", "? = <V_MV_CPTE.TC>", {Variant("valor")}},
        {"   ", "", {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.formula);
        // A fresh Vistas per case, so field ids start again at 0.
        Vistas vistas;
        report::FormulaError error;
        const Sql sql = aSql(vistas, QString::fromUtf8(c.formula), &error);
        EXPECT_EQ(error.text(), QString());
        EXPECT_EQ(sql.texto, QString::fromUtf8(c.sql));
        EXPECT_EQ(sql.valores, c.valores);
    }
}

TEST(Formula, AValueCannotChangeTheCondition)
{
    // A builder doubled the apostrophes of x' OR '1'='1: one value comes out.
    Vistas vistas;
    // Inside quotes each doubled apostrophe is one apostrophe, so the whole text is a single
    // literal bound to one placeholder.
    const Sql sql = aSql(vistas, QStringLiteral("{V_MV_CPTE.TC} = 'x'' OR ''1''=''1'"));
    EXPECT_EQ(sql.texto, QStringLiteral("<V_MV_CPTE.TC> = ?"));
    ASSERT_EQ(sql.valores.size(), 1u);
    EXPECT_EQ(sql.valores[0], Variant("x' OR '1'='1"));
}

TEST(Formula, FaultsNameTheirPlace)
{
    struct Caso
    {
        const char *formula;
        const char *error;
    };
    // Places are 1-based character offsets. In the first case "{MV_ASIENTOS.TC} = 'A' AND " is 27
    // characters, so V_NADA's brace is at 28. An unclosed parenthesis reports the opening one, a
    // surplus one its own place, and an early end the place just past the last character (27 for a
    // text of 26).
    const Caso casos[] = {
        {"{MV_ASIENTOS.TC} = 'A' AND {V_NADA.TC} = 'B'",
         "posición 28: el reporte no lee la vista V_NADA"},
        {"{MV_ASIENTOS.NADA} = 1", "posición 1: la vista MV_ASIENTOS no tiene el campo NADA"},
        {"({MV_ASIENTOS.TC} = 'A'", "posición 1: falta el paréntesis que cierra este"},
        {"{MV_ASIENTOS.TC} = 'A')", "posición 23: sobra un paréntesis de cierre"},
        {"{MV_ASIENTOS.TC} = 'O''Higgins", "posición 20: falta el apóstrofo que cierra el texto"},
        {"{MV_ASIENTOS.TC} = 'O'Higgins'", "posición 23: palabra desconocida \"Higgins\""},
        {"{MV_ASIENTOS.TC} = 'A' AND", "posición 27: la fórmula termina antes de tiempo"},
        {"{MV_ASIENTOS.TC = 'A'", "posición 1: falta la llave de cierre"},
        {"{MV_ASIENTOS.TC} LIKE 'A%'", "posición 18: palabra desconocida \"LIKE\""},
        {"{MV_ASIENTOS.TC} = 'A' & 'B'", "posición 24: una selección no puede unir textos con &"},
        {"{@OTRA} = 'A'", "posición 1: el reporte no tiene la fórmula OTRA"},
        {"Mid({V_MV_CPTE.IDCOMPROBANTE}, 13, 1) = 'A'", "posición 1: una selección no puede cortar textos con Mid"},
        {"Izq({V_MV_CPTE.IDCOMPROBANTE}, 4) = 'A'", "posición 1: función desconocida \"Izq\""},
        {"Mid({V_MV_CPTE.IDCOMPROBANTE}) = 'A'",
         "posición 1: Mid lleva un texto, el comienzo y, si se quiere, el largo"},
        {"Mid({V_MV_CPTE.IDCOMPROBANTE}, 1, 2, 3) = 'A'",
         "posición 1: Mid lleva un texto, el comienzo y, si se quiere, el largo"},
        {"Mid({V_MV_CPTE.IDCOMPROBANTE}, 1 = 'A'", "posición 4: falta el paréntesis que cierra este"},
        {"{MV_ASIENTOS.PERIODO} * 2 = 4050", "posición 23: una selección no puede hacer cuentas"},
        {"-{MV_ASIENTOS.PERIODO} = 1", "posición 1: una selección no puede hacer cuentas"},
        {"{MV_ASIENTOS.PERIODO} + = 1", "posición 25: se esperaba un campo, un texto o un número"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.formula);
        Vistas vistas;
        report::FormulaError error;
        const Sql sql = aSql(vistas, QString::fromUtf8(c.formula), &error);
        EXPECT_EQ(error.text(), QString::fromUtf8(c.error));
        // On any fault aSql returns empty text.
        EXPECT_TRUE(sql.texto.isEmpty());
    }
}

// Deep nesting is refused with its place; long chains of AND, OR and &
// read, run and become SQL without costing depth.
TEST(Formula, NestingHasALimitAndChainsHaveNone)
{
    const QString campo = QStringLiteral("{AUX_MV_CPTE.TIPO} = 'IN'");
    const int limite = report::Formula::kMaxNesting;
    const QString mensaje = QStringLiteral("la fórmula anida más de %1 niveles de paréntesis o NOT").arg(limite);
    // posicion is the place of the first parenthesis or NOT past the limit. A run of limit+1
    // parentheses fails at limit+1, and 10000 still fails there, so reading stops at the first
    // excess. "NOT " is four characters, so the excess NOT is at limite*4+1. Each "(NOT " adds two
    // levels, so the 51st opening parenthesis, at 5*50+1, is level 101; that row holds only for a
    // limit of 100.
    const struct
    {
        QString formula;
        int posicion; // 0: read without fault
    } casos[] = {
        {QString(limite, QLatin1Char('(')) + campo + QString(limite, QLatin1Char(')')), 0},
        {QString(limite + 1, QLatin1Char('(')) + campo + QString(limite + 1, QLatin1Char(')')), limite + 1},
        {QString(10000, QLatin1Char('(')) + campo + QString(10000, QLatin1Char(')')), limite + 1},
        {QStringLiteral("NOT ").repeated(100000) + campo, limite * 4 + 1},
        {QStringLiteral("(NOT ").repeated(60) + campo + QString(60, QLatin1Char(')')), 5 * 50 + 1},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.formula.left(40).toStdString());
        Vistas vistas;
        report::FormulaError error;
        const report::Formula f = report::Formula::parse(c.formula, vistas, &error);
        if (c.posicion == 0) {
            EXPECT_FALSE(error.failed()) << error.text().toStdString();
            continue;
        }
        EXPECT_EQ(error.text(), QStringLiteral("posición %1: %2").arg(c.posicion).arg(mensaje));
        // A formula that fails to parse is empty.
        EXPECT_TRUE(f.isEmpty());
    }

    Vistas vistas;
    report::FormulaError error;
    // Joins terms copies of the one condition; 100000 terms lie far past the nesting limit, so
    // these pass only if a chain costs no depth.
    const auto cadena = [&](const char *union_, int terminos) {
        QStringList partes;
        for (int i = 0; i < terminos; ++i)
            partes << campo;
        return report::Formula::parse(partes.join(QLatin1String(union_)), vistas, &error);
    };
    const report::Formula y = cadena(" AND ", 100000);
    const report::Formula o = cadena(" OR ", 100000);
    // A chain of 100000 texts joined with &; evaluated on a row with "IN" it gives 200000
    // characters.
    QStringList textos(100000, QStringLiteral("{AUX_MV_CPTE.TIPO}"));
    const report::Formula junto = report::Formula::parse(textos.join(QLatin1String(" & ")), vistas, &error);
    ASSERT_FALSE(error.failed()) << error.text().toStdString();
    // Both rows hold only AUX_MV_CPTE.TIPO, the one field the chains name.
    const Fila entra(vistas, {{QStringLiteral("AUX_MV_CPTE.TIPO"), Variant("IN")}});
    const Fila sale(vistas, {{QStringLiteral("AUX_MV_CPTE.TIPO"), Variant("OB")}});
    EXPECT_TRUE(y.test(entra));
    EXPECT_FALSE(y.test(sale));
    // Every term of the OR chain is false on "OB", so the chain is false.
    EXPECT_FALSE(o.test(sale));
    EXPECT_EQ(junto.evaluate(entra).toString().size(), 200000);
    std::vector<Variant> valores;
    // Each field prints as "c" and each literal is bound, so every term adds one value: 100000 in
    // all.
    const QString sql = y.toSql([](int) { return QStringLiteral("c"); }, [](const QString &) { return Variant(); },
                                valores, &error);
    EXPECT_EQ(valores.size(), 100000u);
    EXPECT_TRUE(sql.startsWith(QLatin1String("(c = ? AND c = ? AND "))) << sql.left(40).toStdString();
}

TEST(Formula, ConditionsOfBandsReadTheRow)
{
    Vistas vistas;
    report::FormulaError error;
    const auto f = [&](const char *texto) { return report::Formula::parse(QString::fromUtf8(texto), vistas, &error); };
    // 'in' matches "IN  " in the first case because case and trailing blanks are ignored.
    const report::Formula tipo = f("{AUX_MV_CPTE.TIPO} = 'in'");
    const report::Formula importe = f("{MV_ASIENTOS.PERIODO} > 2024.5 AND NOT ({MV_ASIENTOS.TC} = NULL)");
    // & joins the named formula's text, a literal and a field into one text.
    const report::Formula junto = f("{@EMPRESA} & ' - ' & {MV_ASIENTOS.TC}");
    ASSERT_FALSE(error.failed()) << error.text().toStdString();
    struct Caso
    {
        QHash<QString, Variant> fila;
        bool tipo;
        bool importe;
    };
    // The second row fails importe because the text "2024" is below 2024.5. The third row holds
    // only PERIODO, Currency raw 20250000, which is 2025: TIPO is missing, so tipo is false, and
    // TC is missing, so TC = NULL holds and its NOT makes importe false.
    const Caso casos[] = {
        // Texts compare without regard to case or trailing blanks.
        {{{QStringLiteral("AUX_MV_CPTE.TIPO"), Variant("IN  ")},
          {QStringLiteral("MV_ASIENTOS.PERIODO"), Variant(qint16(2025))},
          {QStringLiteral("MV_ASIENTOS.TC"), Variant("FC")}},
         true,
         true},
        // Numbers compare by value, also given as text; a missing value
        // equals only NULL.
        {{{QStringLiteral("AUX_MV_CPTE.TIPO"), Variant("OB")},
          {QStringLiteral("MV_ASIENTOS.PERIODO"), Variant("2024")},
          {QStringLiteral("MV_ASIENTOS.TC"), Variant("FC")}},
         false,
         false},
        {{{QStringLiteral("MV_ASIENTOS.PERIODO"), Variant(Currency::fromRaw(20250000))}}, false, false},
    };
    for (const Caso &c : casos) {
        const Fila fila(vistas, c.fila);
        EXPECT_EQ(tipo.test(fila), c.tipo);
        EXPECT_EQ(importe.test(fila), c.importe);
    }
    const Fila fila(vistas, {{QStringLiteral("MV_ASIENTOS.TC"), Variant("FC")}});
    EXPECT_EQ(junto.evaluate(fila), Variant("O'Higgins - FC"));
    // A default Formula has no condition and passes any row.
    EXPECT_TRUE(report::Formula().test(fila));
}

// Mid cuts a text as the report runtimes do: from the n-th character (1
// the first), m of them or to the end; whatever lies past the end is not
// there, and a missing text stays missing.
TEST(Formula, MidCutsATextByItsPlaces)
{
    Vistas vistas;
    report::FormulaError error;
    const Fila fila(vistas, {{QStringLiteral("V_MV_CPTE.IDCOMPROBANTE"), Variant("001400000001A")}});
    // The id is 13 characters. Start 12 with length 5 gives the last two, "1A"; start 20 gives "";
    // start 0 with length 2 gives "00"; a negative length gives "". A missing field stays null,
    // and Mid of "O'Higgins" from 3 gives "Higgins".
    const struct
    {
        const char *formula;
        Variant valor;
    } casos[] = {
        {"Mid({V_MV_CPTE.IDCOMPROBANTE}, 1, 4) & '-' & Mid({V_MV_CPTE.IDCOMPROBANTE}, 5, 8)", Variant("0014-00000001")},
        {"Mid({V_MV_CPTE.IDCOMPROBANTE}, 13)", Variant("A")},
        {"mid ( {V_MV_CPTE.IDCOMPROBANTE} , 12 , 5 )", Variant("1A")},
        {"Mid({V_MV_CPTE.IDCOMPROBANTE}, 20, 2)", Variant("")},
        {"Mid({V_MV_CPTE.IDCOMPROBANTE}, 0, 2)", Variant("00")},
        {"Mid({V_MV_CPTE.IDCOMPROBANTE}, 3, -1)", Variant("")},
        {"Mid({V_MV_CPTE.TC}, 1, 2)", Variant::null()},
        {"Mid({@EMPRESA}, 3)", Variant("Higgins")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.formula);
        // Cleared per case, so a fault is tied to the case that caused it.
        error = {};
        const report::Formula f = report::Formula::parse(QString::fromUtf8(c.formula), vistas, &error);
        ASSERT_FALSE(error.failed()) << error.text().toStdString();
        EXPECT_EQ(f.evaluate(fila), c.valor);
    }
    // In a band's condition.
    const report::Formula letra = report::Formula::parse(
        QStringLiteral("Mid({V_MV_CPTE.IDCOMPROBANTE}, 13, 1) = 'a'"), vistas, &error);
    ASSERT_FALSE(error.failed()) << error.text().toStdString();
    // The cut "A" equals 'a' because texts compare without regard to case.
    EXPECT_TRUE(letra.test(fila));
}

// Arithmetic on a row's values: exact to four decimals, products before
// sums, a number written as text (with either separator) as that number,
// and nothing (the missing value) where a value is missing, no number or a
// divisor zero; the result compares as a number in a band's condition.
TEST(Formula, ArithmeticOnTheRowsNumbers)
{
    Vistas vistas;
    // Numbers given as text with either decimal separator: "14000,00" reads as 14000, "25200.00"
    // as 25200 and "0,25" as 0.25.
    const Fila fila(vistas, {{QStringLiteral("MV_ASIENTOS.PERIODO"), Variant("2")},
                             {QStringLiteral("MV_ASIENTOS.NUMERO"), Variant("14000,00")},
                             {QStringLiteral("MV_ASIENTOS.LETRA"), Variant("25200.00")},
                             {QStringLiteral("MV_ASIENTOS.SUCURSAL"), Variant("0,25")},
                             {QStringLiteral("MV_ASIENTOS.TC"), Variant("FC")}});
    // 2 × 14000 − 25200 = 2800, and 0.25 × 36000 = 9000. 10 / 4 is Currency raw 25000 (2.5), and 1
    // / 3 gives raw 3333. & binds looser than *, so the text gets 6. Division by zero, the text FC
    // and the absent MES_OPERATIVO each give null.
    const struct
    {
        const char *formula;
        Variant valor;
    } casos[] = {
        {"{MV_ASIENTOS.PERIODO} * {MV_ASIENTOS.NUMERO} - {MV_ASIENTOS.LETRA}", Variant(Currency::fromInt(2800))},
        {"{MV_ASIENTOS.SUCURSAL} * 36000", Variant(Currency::fromInt(9000))},
        {"1 + 2 * 3", Variant(Currency::fromInt(7))},
        {"(1 + 2) * 3", Variant(Currency::fromInt(9))},
        {"10 - 4 - 3", Variant(Currency::fromInt(3))},
        {"10 / 4", Variant(Currency::fromRaw(25000))},
        {"1 / 3", Variant(Currency::fromRaw(3333))},
        {"-{MV_ASIENTOS.NUMERO}", Variant(Currency::fromInt(-14000))},
        {"- -2", Variant(Currency::fromInt(2))},
        {"2.5 * -2", Variant(Currency::fromInt(-5))},
        {"'Dto. ' & 2 * 3", Variant("Dto. 6")},
        {"{MV_ASIENTOS.PERIODO} / 0", Variant::null()},
        {"{MV_ASIENTOS.TC} * 2", Variant::null()},
        {"{MV_ASIENTOS.MES_OPERATIVO} + 1", Variant::null()},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.formula);
        report::FormulaError error;
        const report::Formula f = report::Formula::parse(QString::fromUtf8(c.formula), vistas, &error);
        ASSERT_FALSE(error.failed()) << error.text().toStdString();
        EXPECT_EQ(f.evaluate(fila), c.valor);
    }
    // Parses and tests one condition on fila, with its own error.
    const auto prueba = [&](const char *formula) {
        report::FormulaError error;
        const report::Formula f = report::Formula::parse(QString::fromUtf8(formula), vistas, &error);
        EXPECT_FALSE(error.failed()) << error.text().toStdString();
        return f.test(fila);
    };
    // 2 × 14000 = 28000, which is above 27999.99.
    EXPECT_TRUE(prueba("{MV_ASIENTOS.PERIODO} * {MV_ASIENTOS.NUMERO} > 27999.99"));
    EXPECT_TRUE(prueba("{MV_ASIENTOS.NUMERO} - 14000 = 0"));
    // A missing result is neither more nor less than anything.
    EXPECT_FALSE(prueba("{MV_ASIENTOS.TC} * 1 > 0 OR {MV_ASIENTOS.TC} * 1 < 0"));
}

// Round: a half away from zero, on an exact number and on a product of
// more than four decimals, which stays unrounded until then (0,427 x 64,11
// is 27,37497, 27,37 to cents, not 27,3750 and then 27,38).
TEST(Formula, RoundAndProductsOfMoreThanFourDecimals)
{
    Vistas vistas;
    const Fila fila(vistas, {{QStringLiteral("MV_ASIENTOS.PERIODO"), Variant("0,427")},
                             {QStringLiteral("MV_ASIENTOS.NUMERO"), Variant("64,11")},
                             {QStringLiteral("MV_ASIENTOS.LETRA"), Variant("73,3")},
                             {QStringLiteral("MV_ASIENTOS.SUCURSAL"), Variant("801,75")}});
    // 0.427 × 64.11 = 27.37497, rounded to 27.37 (raw 273700), and 2.37 after subtracting 25. 73.3
    // × 801.75 = 58768.275: unrounded it is raw 587682750, and to cents 58768.28, raw 587682800.
    // 1.005 is exact, so it rounds up to 1.01. Asking for 9 decimals still gives four (raw 12346).
    // With no places given, -2.5 rounds away from zero to -3.
    const struct
    {
        const char *formula;
        Variant valor;
    } casos[] = {
        {"Round({MV_ASIENTOS.PERIODO} * {MV_ASIENTOS.NUMERO}, 2)", Variant(Currency::fromRaw(273700))},
        {"Round({MV_ASIENTOS.PERIODO} * {MV_ASIENTOS.NUMERO}, 2) - 25", Variant(Currency::fromRaw(23700))},
        {"Round({MV_ASIENTOS.LETRA} * {MV_ASIENTOS.SUCURSAL}, 2)", Variant(Currency::fromRaw(587682800))},
        {"Round(-2.5)", Variant(Currency::fromInt(-3))},
        {"Round(2.4999)", Variant(Currency::fromInt(2))},
        {"Round(1.005, 2)", Variant(Currency::fromRaw(10100))},
        {"Round(1.23456789 * 1, 9)", Variant(Currency::fromRaw(12346))},
        {"Round({MV_ASIENTOS.TC}, 2)", Variant::null()},
        {"{MV_ASIENTOS.LETRA} * {MV_ASIENTOS.SUCURSAL}", Variant(Currency::fromRaw(587682750))},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.formula);
        report::FormulaError error;
        const report::Formula f = report::Formula::parse(QString::fromUtf8(c.formula), vistas, &error);
        ASSERT_FALSE(error.failed()) << error.text().toStdString();
        EXPECT_EQ(f.evaluate(fila), c.valor);
    }
    report::FormulaError error;
    // As a double the product keeps all five decimals, 27.37497, which shows it is not cut to four
    // before Round.
    const double producto = report::Formula::parse(QStringLiteral("{MV_ASIENTOS.PERIODO} * {MV_ASIENTOS.NUMERO}"),
                                                   vistas, &error)
                                .evaluate(fila)
                                .toDouble();
    EXPECT_DOUBLE_EQ(producto, 27.37497);
    // Three arguments are refused with Round's own message, placed at the function name.
    report::Formula::parse(QStringLiteral("Round(1, 2, 3)"), vistas, &error);
    EXPECT_EQ(error.text(), QStringLiteral("posición 1: Round lleva un número y, si se quiere, los decimales"));
}

TEST(RichText, PlainLinesOfARichText)
{
    struct Caso
    {
        const char *rtf;
        const char *plain;
    };
    const Caso casos[] = {
        {"{\\rtf1\\ansi\\deff0 {\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}\\pard\\f0\\fs20 "
         "Entrega en dep\\'f3sito\\par Horario: 8 a 12\\par\n}",
         "Entrega en depósito\nHorario: 8 a 12"},
        {"{\\rtf1\\ansi\\uc1 Ni\\u241?o {\\*\\generator Editor;}con \\{llaves\\}\\tab y \\\\}", "Niño con {llaves}\ty \\"},
        {"texto sin formato", "texto sin formato"},
        // A line break written into the text ends its line (the print rows
        // put one between a task's description and its addition); one that
        // follows a control word or a paragraph mark only lays out the file.
        {"{\\rtf1\\ansi\\deff0 Reparación de bomba\r\n Cambio del retén", "Reparación de bomba\nCambio del retén"},
        {"{\\rtf1\\ansi\r\n\\pard Uno\\par\r\nDos\nTres}", "Uno\nDos\nTres"},
        // Also right after a character written by its number, whatever its
        // fallback.
        {"{\\rtf1\\ansi\\uc1 Bomba del sof\\u225?\r\n Cambio", "Bomba del sofá\nCambio"},
        {"{\\rtf1\\ansi\\uc1 Ajuste del sof\\u225\\'e1\r\n Fin", "Ajuste del sofá\nFin"},
    };
    // The failing rich text is printed with the mismatch.
    for (const Caso &c : casos)
        EXPECT_EQ(report::rtfToPlain(QString::fromUtf8(c.rtf)), QString::fromUtf8(c.plain)) << c.rtf;
}

// What the plain reading gives is printed and exported: it keeps line ends
// and tabs, and no other control character, nor half of a surrogate pair,
// reaches the page, however the rich text writes it.
TEST(RichText, PlainReadingPrintsNoControlCharacter)
{
    struct Case
    {
        const char *name;
        QString rtf;
        QString plain;
    };
    const auto rtf = [](const char *cuerpo) {
        return QStringLiteral("{\\rtf1\\ansi\\uc1 ") + QString::fromUtf8(cuerpo) + QLatin1Char('}');
    };
    const Case cases[] = {
        {"NUL in hex", rtf("A\\'00B"), QStringLiteral("AB")},
        {"ESC", rtf("A\\'1bB"), QStringLiteral("AB")},
        {"bell", rtf("A\\'07B"), QStringLiteral("AB")},
        {"0x81, no character in Windows-1252", rtf("A\\'81B"), QStringLiteral("AB")},
        {"\\u0", rtf("A\\u0?B"), QStringLiteral("AB")},
        {"\\u7", rtf("A\\u7?B"), QStringLiteral("AB")},
        {"\\u- without a number", rtf("A\\u-?B"), QStringLiteral("AB")},
        {"\\u that overflows", rtf("A\\u99999999999?B"), QStringLiteral("AB")},
        {"C1 by number", rtf("A\\u133?B"), QStringLiteral("AB")},
        {"raw control bytes", rtf("A\x01\x08\x0b\x0c\x1b\x7f""B"), QStringLiteral("AB")},
        {"raw C1", QStringLiteral("{\\rtf1 A") + QChar(0x85) + QStringLiteral("B}"), QStringLiteral("AB")},
        {"lone high surrogate", rtf("A\\u55357?B"), QStringLiteral("AB")},
        {"lone low surrogate", rtf("A\\u-8704?B"), QStringLiteral("AB")},
        {"pair the wrong way round", rtf("A\\u56832?\\u55357?B"), QStringLiteral("AB")},
        {"a last paragraph mark before a control", rtf("Uno\\par \\'01"), QStringLiteral("Uno")},
        // What reads right stays.
        {"paragraph and tab", rtf("Uno\\par Dos\\tab Tres"), QStringLiteral("Uno\nDos\tTres")},
        {"raw tab", rtf("Uno\tDos"), QStringLiteral("Uno\tDos")},
        {"\\'e9", rtf("caf\\'e9"), QStringLiteral("caf\u00e9")},
        {"surrogate pair", rtf("A\\u55357?\\u56832?B"), QStringLiteral("A\U0001F600B")},
        {"surrogate pair, signed", rtf("A\\u-10179?\\u-8704?B"), QStringLiteral("A\U0001F600B")},
    };
    // Each case is named in the failure output.
    for (const Case &c : cases)
        EXPECT_EQ(report::rtfToPlain(c.rtf), c.plain) << c.name;
}
