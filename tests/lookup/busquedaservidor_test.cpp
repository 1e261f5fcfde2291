/*
 * Tests BusquedaServidor::Arma, which narrows a lookup's SELECT by one more condition on a column
 * as the user types. It takes the current statement, the base head recorded by the last load, the
 * column, the typed text, and whether to search anywhere in the value (like) or only at its start.
 * It returns a Sentencia holding the new sql, the base for the next call, the tail kept at the end
 * and the text for the box. Each statement is compared byte for byte and then run on the demo
 * database through filas. Chained searches pass one result's sql and sqlBase into the next call.
 */
#include "lookup/busquedaservidor.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "tests/common/testdb.h"
#include "tests/platform/db/qtprinters.h"

#include <gtest/gtest.h>

namespace {

// The demo company's chart of accounts; every statement is also run on it.
class BusquedaServidorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A database that failed to set up stops the test with its own error before the connection
        // is opened.
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        cn.Open(db.connectionString());
    }

    // The rows a statement returns on the embedded engine (-1: it fails).
    int filas(const QString &sql)
    {
        // A statement the engine rejects is recorded as a failure with its SQL shown. Returning -1
        // lets the caller tell it from a statement that simply found no rows.
        try {
            ado::Recordset rs = cn.Execute(sql);
            return rs.RecordCount();
        } catch (const ado::DbError &e) {
            ADD_FAILURE() << e.what() << "\n" << sql.toStdString();
            return -1;
        }
    }

    TestDb db{true};
    ado::Connection cn;
};

// Has both a WHERE and an ORDER BY tail, so the new condition must land between them, joined by
// AND.
const QString kCuentas =
    QStringLiteral("SELECT TOP 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)  WHERE Imputable = 1 "
                   "ORDER BY DESCRIPCION ");
// Without a WHERE, the new condition opens one, still placed before ORDER BY.
const QString kCuentasSinWhere =
    QStringLiteral("SELECT TOP 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)  ORDER BY DESCRIPCION ");

TEST_F(BusquedaServidorTest, SentenciasNarrowed)
{
    struct Caso {
        const char *nombre;
        QString sql;
        const char *columna;
        const char *texto;
        bool like;
        QString esperada;
        int filas;
    };
    // like splits the text at blanks and joins the words with %, with % at both ends ('honor dir'
    // gives '%honor%dir%'). Without like the text must begin the value, and each * becomes %.
    // Apostrophes are doubled, and [ is written [[] so it stands for itself. A where inside a
    // literal is not taken for the clause, and a column name holding a blank gets brackets.
    const Caso casos[] = {
        {"like, WHERE and ORDER BY", kCuentas, "DESCRIPCION", "honor dir", true,
         QStringLiteral("SELECT TOP 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)  WHERE Imputable = 1  AND "
                        "DESCRIPCION LIKE '%honor%dir%' ORDER BY DESCRIPCION "),
         1},
        {"begins with, * for any text", kCuentas, "DESCRIPCION", "ho*dir", false,
         QStringLiteral("SELECT TOP 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)  WHERE Imputable = 1  AND "
                        "DESCRIPCION LIKE 'ho%dir%' ORDER BY DESCRIPCION "),
         1},
        {"no WHERE", kCuentasSinWhere, "DESCRIPCION", "iva", true,
         QStringLiteral("SELECT TOP 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)   WHERE DESCRIPCION LIKE "
                        "'%iva%' ORDER BY DESCRIPCION "),
         4},
        {"no tail", QStringLiteral("SELECT Codigo, Descripcion FROM MA_CUENTAS "), "Codigo", "5201", false,
         QStringLiteral("SELECT Codigo, Descripcion FROM MA_CUENTAS  WHERE Codigo LIKE '5201%' "), 8},
        {"GROUP BY with ORDER BY",
         QStringLiteral("SELECT MedioDePago, COUNT(*) AS N FROM MA_CUENTAS WHERE MedioDePago IS NOT NULL "
                        "GROUP BY MedioDePago ORDER BY MedioDePago "),
         "MedioDePago", "C", false,
         QStringLiteral("SELECT MedioDePago, COUNT(*) AS N FROM MA_CUENTAS WHERE MedioDePago IS NOT NULL  AND "
                        "MedioDePago LIKE 'C%' GROUP BY MedioDePago ORDER BY MedioDePago "),
         1},
        {"apostrophe", kCuentas, "DESCRIPCION", "o'brien", true,
         QStringLiteral("SELECT TOP 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)  WHERE Imputable = 1  AND "
                        "DESCRIPCION LIKE '%o''brien%' ORDER BY DESCRIPCION "),
         0},
        {"a bracket stands for itself", kCuentas, "DESCRIPCION", "[a-z]", false,
         QStringLiteral("SELECT TOP 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)  WHERE Imputable = 1  AND "
                        "DESCRIPCION LIKE '[[]a-z]%' ORDER BY DESCRIPCION "),
         0},
        {"where only inside a literal",
         QStringLiteral("SELECT Descripcion, 'where' AS Nota FROM MA_CUENTAS "), "Descripcion", "caja", false,
         QStringLiteral("SELECT Descripcion, 'where' AS Nota FROM MA_CUENTAS  WHERE Descripcion LIKE 'caja%' "), 3},
        {"article view prefix",
         QStringLiteral("SELECT v_ma_articulos.DESCRIPCION, v_ma_articulos.IDARTICULO FROM v_ma_articulos "
                        "ORDER BY v_ma_articulos.DESCRIPCION "),
         "DESCRIPCION", "tornillo hex", true,
         QStringLiteral("SELECT v_ma_articulos.DESCRIPCION, v_ma_articulos.IDARTICULO FROM v_ma_articulos  WHERE "
                        "v_ma_articulos.DESCRIPCION LIKE '%tornillo%hex%' ORDER BY v_ma_articulos.DESCRIPCION "),
         2},
        {"both prefixes: the article view's wins",
         QStringLiteral("SELECT stk_ma_articulos.DESCRIPCION, v_ma_articulos.PRECIO1 FROM stk_ma_articulos JOIN "
                        "v_ma_articulos ON v_ma_articulos.IDARTICULO = stk_ma_articulos.IDARTICULO "),
         "DESCRIPCION", "arandela", false,
         QStringLiteral("SELECT stk_ma_articulos.DESCRIPCION, v_ma_articulos.PRECIO1 FROM stk_ma_articulos JOIN "
                        "v_ma_articulos ON v_ma_articulos.IDARTICULO = stk_ma_articulos.IDARTICULO  WHERE "
                        "v_ma_articulos.DESCRIPCION LIKE 'arandela%' "),
         2},
        {"stock view prefix",
         QStringLiteral("SELECT stk_ma_articulos.DESCRIPCION, stk_ma_articulos.STOCK FROM stk_ma_articulos "),
         "DESCRIPCION", "disco", false,
         QStringLiteral("SELECT stk_ma_articulos.DESCRIPCION, stk_ma_articulos.STOCK FROM stk_ma_articulos  WHERE "
                        "stk_ma_articulos.DESCRIPCION LIKE 'disco%' "),
         2},
        {"a name with a blank", QStringLiteral("SELECT PERIODO, [NUMERO ASIENTO] FROM MV_ASIENTOS "),
         "NUMERO ASIENTO", "1", false,
         QStringLiteral("SELECT PERIODO, [NUMERO ASIENTO] FROM MV_ASIENTOS  WHERE [NUMERO ASIENTO] LIKE '1%' "), -2},
    };
    // Each case passes the same text as statement and base. A column is prefixed with
    // v_ma_articulos. or stk_ma_articulos. when the statement uses that view, and the former wins
    // when both appear. The filas value is the row count on the demo data.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        const BusquedaServidor::Sentencia s = BusquedaServidor::Arma(
            c.sql, c.sql, QString::fromUtf8(c.columna), QString::fromUtf8(c.texto), c.like);
        EXPECT_EQ(s.sql, c.esperada);
        // The result's base must equal its new sql, since that is what the next narrowing starts
        // from.
        EXPECT_EQ(s.sqlBase, s.sql);
        // A negative expected count (-2) only checks that the statement runs. filas returns -1 on
        // failure, so >= 0 fails then.
        if (c.filas >= 0)
            EXPECT_EQ(filas(s.sql), c.filas);
        else
            EXPECT_GE(filas(s.sql), 0);
    }
}

TEST_F(BusquedaServidorTest, ColaYTextoDeLaCaja)
{
    // The tail is everything from ORDER BY on. Without like, the box shows the typed text with *
    // already turned into %.
    const BusquedaServidor::Sentencia s =
        BusquedaServidor::Arma(kCuentas, kCuentas, QStringLiteral("DESCRIPCION"), QStringLiteral("a*b"), false);
    EXPECT_EQ(s.sqlCola, QStringLiteral("ORDER BY DESCRIPCION "));
    EXPECT_EQ(s.texto, QStringLiteral("a%b"));
    // With the like-search the box keeps its text.
    EXPECT_EQ(BusquedaServidor::Arma(kCuentas, kCuentas, QStringLiteral("DESCRIPCION"), QStringLiteral("a*b"), true)
                  .texto,
              QStringLiteral("a*b"));
    // No tail: the head is the one the last load recorded.
    const QString sinCola = QStringLiteral("SELECT Codigo FROM MA_CUENTAS ");
    // The @Admin_ table name in the result shows that the second argument, not the first, was used
    // as the head.
    const BusquedaServidor::Sentencia t = BusquedaServidor::Arma(
        sinCola, QStringLiteral("SELECT Codigo FROM @Admin_MA_CUENTAS "), QStringLiteral("Codigo"), QStringLiteral("1"),
        false);
    EXPECT_EQ(t.sql, QStringLiteral("SELECT Codigo FROM @Admin_MA_CUENTAS  WHERE Codigo LIKE '1%' "));
    EXPECT_EQ(t.sqlCola, QString());
}

TEST_F(BusquedaServidorTest, SegundaBusquedaSumaSuCondicion)
{
    // The first call narrows by description anywhere in the value. The second adds a code prefix
    // with AND after it, still before the kept ORDER BY, and both find the same 2 demo rows.
    const BusquedaServidor::Sentencia primera =
        BusquedaServidor::Arma(kCuentasSinWhere, kCuentasSinWhere, QStringLiteral("DESCRIPCION"),
                               QStringLiteral("honorarios"), true);
    const BusquedaServidor::Sentencia segunda = BusquedaServidor::Arma(
        primera.sql, primera.sqlBase, QStringLiteral("CODIGO"), QStringLiteral("520101"), false);
    EXPECT_EQ(segunda.sql,
              QStringLiteral("SELECT TOP 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)   WHERE DESCRIPCION "
                             "LIKE '%honorarios%'  AND CODIGO LIKE '520101%' ORDER BY DESCRIPCION "));
    EXPECT_EQ(filas(primera.sql), 2);
    EXPECT_EQ(filas(segunda.sql), 2);
}

TEST_F(BusquedaServidorTest, PalabrasClaveDentroDeUnLiteralNoCortanLaSentencia)
{
    // Without the like-search the typed text ends the condition's literal;
    // the next search must still find the statement's own ORDER BY.
    const BusquedaServidor::Sentencia primera = BusquedaServidor::Arma(
        kCuentasSinWhere, kCuentasSinWhere, QStringLiteral("DESCRIPCION"), QStringLiteral("ab order by x"), false);
    // 0 rows rather than -1: the keywords typed into the literal did not break the statement.
    EXPECT_EQ(filas(primera.sql), 0);
    const BusquedaServidor::Sentencia segunda = BusquedaServidor::Arma(
        primera.sql, primera.sqlBase, QStringLiteral("CODIGO"), QStringLiteral("group by where"), false);
    // The words typed into the second condition also stay inside its literal, and the real ORDER
    // BY is still placed last.
    EXPECT_EQ(segunda.sql,
              QStringLiteral("SELECT TOP 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)   WHERE DESCRIPCION "
                             "LIKE 'ab order by x%'  AND CODIGO LIKE 'group by where%' ORDER BY DESCRIPCION "));
    EXPECT_EQ(filas(segunda.sql), 0);
    const BusquedaServidor::Sentencia tercera = BusquedaServidor::Arma(
        segunda.sql, segunda.sqlBase, QStringLiteral("DESCRIPCION"), QStringLiteral("z"), true);
    // A third search, with like, must again find the statement's own ORDER BY past both literals.
    EXPECT_TRUE(tercera.sql.endsWith(QStringLiteral(" AND DESCRIPCION LIKE '%z%' ORDER BY DESCRIPCION ")))
        << tercera.sql.toStdString();
    EXPECT_EQ(filas(tercera.sql), 0);
}

} // namespace
