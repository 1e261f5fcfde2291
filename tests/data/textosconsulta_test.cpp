// The SQL texts of the lookups and of the column adder.
#include "data/textosconsulta.h"

#include <gtest/gtest.h>

namespace {

using namespace TextosConsulta;

// Each text goes through LeeNumero and then NumeroSQL, so every case checks both steps together:
// the reading stops at the first character that cannot continue the number, and the output is what
// an SQL statement would carry.
TEST(TextosConsulta, LeeNumeroDesdeElPrincipio)
{
    struct Caso
    {
        const char *texto;
        const char *sql;
    };
    // Leading blanks are skipped and a blank between digits is dropped ("1 2" gives 12). A comma
    // or a letter ends the number ("12,5" gives 12), an exponent is taken ("1e3" gives 1000), and
    // text without a leading number, or no text at all, gives 0. The output writes '.' as the
    // decimal point and a leading zero (".5" gives 0.5).
    const Caso casos[] = {
        {"12", "12"},        {"12,5", "12"},     {"12.5", "12.5"},  {"  -3.25abc", "-3.25"},
        {"12abc", "12"},     {"abc", "0"},       {"", "0"},         {"1e3", "1000"},
        {"1 2", "12"},       {"O'Neil", "0"},    {"7'", "7"},       {".5", "0.5"},
    };
    for (const Caso &c : casos) {
        // Puts the input text into any failure message, so a failing case can be told apart inside
        // the loop.
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(NumeroSQL(LeeNumero(QString::fromUtf8(c.texto))), QString::fromUtf8(c.sql));
    }
}

// The number before the condition decides how the value is written, and the expected texts are
// compared byte for byte. The doubled and tripled blanks are therefore part of what is checked.
TEST(TextosConsulta, TextosDeLasBusquedasPorTipo)
{
    struct Caso
    {
        QString obtenido;
        const char *esperado;
    };
    // Blanks at both ends and an apostrophe inside, so each case shows whether the value is
    // trimmed and that the apostrophe is doubled.
    const QString v = QStringLiteral(" O'Neil ");
    const QString t = QStringLiteral("MA_CUENTAS");
    const QString c = QStringLiteral("Codigo");
    // With 8 the value is trimmed and quoted, with 3 and 5 only its leading number is kept (abc
    // gives 0), and with 7 or 200 a value already in quotes is used as it stands. A non-empty
    // condition replaces the value test entirely, and an alias in the table name or a JOIN in the
    // condition passes through unchanged. DatosTabla's last flag picks LTRIM(RTRIM()) or the
    // untrimmed value. It joins a condition with AND, but appends a blank one as bare spaces, and
    // wraps an unquoted date given with 7 in #.
    const Caso casos[] = {
        // ExisteEnTabla
        {ExisteEnTabla(t, v, c, 8, QString()),
         "SELECT TOP 1  * FROM MA_CUENTAS with(nolock)  WHERE LTRIM(RTRIM(Codigo)) ='O''Neil'"},
        {ExisteEnTabla(t, QStringLiteral(" '31/12/2024' "), c, 7, QString()),
         "SELECT TOP 1 * FROM MA_CUENTAS with(nolock)  WHERE Codigo = '31/12/2024' "},
        {ExisteEnTabla(t, QStringLiteral("12,5"), c, 3, QString()),
         "SELECT TOP 1 * FROM MA_CUENTAS with(nolock)  WHERE Codigo = 12"},
        {ExisteEnTabla(t, QStringLiteral("abc"), c, 5, QString()),
         "SELECT TOP 1 * FROM MA_CUENTAS with(nolock)  WHERE Codigo = 0"},
        {ExisteEnTabla(t, QStringLiteral("'x'"), c, 200, QString()),
         "SELECT TOP 1 * FROM MA_CUENTAS with(nolock)  WHERE Codigo = 'x'"},
        {ExisteEnTabla(t, v, c, 8, QStringLiteral("USACCOSTOS=1")),
         "SELECT TOP 1 * FROM MA_CUENTAS with(nolock)  WHERE USACCOSTOS=1"},
        {ExisteEnTabla(QStringLiteral("MA_CUENTAS a"), v, c, 8, QStringLiteral("INNER JOIN T b ON 1=1 where a.X=1")),
         "SELECT TOP 1 * FROM MA_CUENTAS a with(nolock)  INNER JOIN T b ON 1=1 where a.X=1"},
        // ExisteEnTablaST: nothing trimmed, no TOP.
        {ExisteEnTablaST(t, v, c, 8, QString()),
         "SELECT * FROM MA_CUENTAS with(nolock)   WHERE Codigo =' O''Neil '"},
        {ExisteEnTablaST(t, QStringLiteral("4.5"), c, 4, QString()),
         "SELECT * FROM MA_CUENTAS with(nolock)   WHERE Codigo = 4.5"},
        {ExisteEnTablaST(t, v, c, 8, QStringLiteral("USACCOSTOS=1")),
         "SELECT * FROM MA_CUENTAS with(nolock)   WHERE USACCOSTOS=1"},
        // DatosTabla: the condition is added to the value test.
        {DatosTabla(t, v, c, 8, QString(), true),
         "SELECT TOP 1 * FROM MA_CUENTAS with(nolock)  WHERE LTRIM(RTRIM(Codigo)) ='O''Neil' "},
        {DatosTabla(t, v, c, 8, QStringLiteral("USACCOSTOS=1"), false),
         "SELECT TOP 1 * FROM MA_CUENTAS with(nolock)  WHERE Codigo =' O''Neil '  AND USACCOSTOS=1"},
        {DatosTabla(t, v, c, 8, QStringLiteral("   "), true),
         "SELECT TOP 1 * FROM MA_CUENTAS with(nolock)  WHERE LTRIM(RTRIM(Codigo)) ='O''Neil'    "},
        {DatosTabla(t, QStringLiteral(" 31/12/2024 "), c, 7, QString(), true),
         "SELECT TOP 1 * FROM MA_CUENTAS with(nolock)  WHERE Codigo = #31/12/2024# "},
        {DatosTabla(t, QStringLiteral("7"), c, 3, QStringLiteral("A=1"), true),
         "SELECT TOP 1 * FROM MA_CUENTAS with(nolock)  WHERE Codigo = 7 AND A=1"},
    };
    // Comparing std::string makes a mismatch print both statements as plain text.
    for (const Caso &caso : casos)
        EXPECT_EQ(caso.obtenido.toStdString(), std::string(caso.esperado));
}

// AddField takes the table, column, type, a nullable flag and a default. The flag picks Null or
// Not Null, and any default adds a constraint named DF_<table>_<column>.
TEST(TextosConsulta, AgregarColumna)
{
    EXPECT_EQ(AddField(QStringLiteral("T"), QStringLiteral("C"), QStringLiteral("bit"), false, Variant(qint32(0))),
              QStringLiteral("ALTER TABLE dbo.T ADD C bit Not Null  CONSTRAINT DF_T_C DEFAULT (0)"));
    // An empty Variant adds no constraint, and the text then ends with the blank after Null.
    EXPECT_EQ(AddField(QStringLiteral("T"), QStringLiteral("C"), QStringLiteral("varchar(10)"), true, Variant()),
              QStringLiteral("ALTER TABLE dbo.T ADD C varchar(10) Null "));
    // Numbers keep "." as the decimal point whatever the regional form.
    EXPECT_EQ(AddField(QStringLiteral("T"), QStringLiteral("C"), QStringLiteral("numeric(9,2)"), false, Variant(2.5)),
              QStringLiteral("ALTER TABLE dbo.T ADD C numeric(9,2) Not Null  CONSTRAINT DF_T_C DEFAULT (2.5)"));
    // A text default goes in as given, so the caller supplies its quotes.
    EXPECT_EQ(AddField(QStringLiteral("T"), QStringLiteral("C"), QStringLiteral("varchar(2)"), true,
                       Variant(QStringLiteral("'SI'"))),
              QStringLiteral("ALTER TABLE dbo.T ADD C varchar(2) Null  CONSTRAINT DF_T_C DEFAULT ('SI')"));
}

} // namespace
