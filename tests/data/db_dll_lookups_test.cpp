// The one-line lookups on a database from schema/.
#include "tests/data/dbdll_fixture.h"

#include "platform/ui/scripteddialogs.h"

namespace {

// Accounts with a code stored between blanks, a name with an apostrophe, a
// Null description and one that uses cost centres; and a few articles with a
// price for the aggregates.
const QString kFilas = QStringLiteral(
    "INSERT INTO MA_CUENTAS (Codigo, Descripcion, USACCOSTOS) VALUES (' 110 ', 'Caja', 0);"
    "INSERT INTO MA_CUENTAS (Codigo, Descripcion, USACCOSTOS) VALUES ('O''Neil', 'Cuenta de O''Neil', 1);"
    "INSERT INTO MA_CUENTAS (Codigo, Descripcion, USACCOSTOS) VALUES ('210', NULL, 0);");

const QString kArticulos = QStringLiteral(
    "INSERT INTO MA_ARTICULOS (IDARTICULO, PRECIO1) VALUES ('0999', 12.5), (' 120', 3.25), ('0500', 7);"
    "CREATE TABLE ARTICULOS_VACIA (idarticulo VARCHAR(20), alta DATETIME);");

TEST_F(DBDll, DatosTablaPorTipoDeDato)
{
    abre(kFilas);
    struct Caso
    {
        const char *valor;
        const char *devuelto;
        const char *campo;
        qint32 tipo;
        const char *condicion;
        bool usaTrim;
        const char *esperado;
    };
    const Caso casos[] = {
        // Text: trimmed on both sides, the apostrophe doubled.
        {" O'Neil ", "Descripcion", "Codigo", 8, "", true, "Cuenta de O'Neil"},
        {"110", "Descripcion", "Codigo", 8, "", true, "Caja"},
        {"110", "Descripcion", "Codigo", 8, "", false, ""},
        {" 110 ", "Descripcion", "Codigo", 8, "", false, "Caja"},
        // Numbers: read from the start of the text.
        {"1'5", "Codigo", "USACCOSTOS", 3, "", true, "O'Neil"},
        {"abc", "Codigo", "USACCOSTOS", 5, " Codigo = '210'", true, "210"},
        // Any other code: the value is SQL written by the caller.
        {"'O''Neil'", "USACCOSTOS", "Codigo", 200, "", true, "Verdadero"},
        // The condition is added with AND; a missing row and a Null column
        // give an empty text.
        {"110", "Descripcion", "Codigo", 8, "USACCOSTOS = 1", true, ""},
        {"999", "Descripcion", "Codigo", 8, "", true, ""},
        {"210", "Descripcion", "Codigo", 8, "", true, ""},
    };
    ui::ScopedScriptedDialogs dialogos;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.valor);
        const Variant v = gDB->DatosTabla(QStringLiteral("MA_CUENTAS"), QString::fromUtf8(c.valor),
                                          QString::fromUtf8(c.devuelto), QString::fromUtf8(c.campo),
                                          Variant(c.tipo), QString::fromUtf8(c.condicion), c.usaTrim);
        EXPECT_EQ(v, Variant(QString::fromUtf8(c.esperado)));
    }
    EXPECT_EQ(dialogos->count(), 0);
}

TEST_F(DBDll, DatosTablaErrores)
{
    abre(kFilas);
    ui::ScopedScriptedDialogs dialogos;
    // A column that the row does not have: the lookups' box; Abort gives
    // an empty value.
    dialogos->answer(ui::vbAbort);
    EXPECT_EQ(gDB->DatosTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("110"), QStringLiteral("NoExiste")),
              Variant());
    ASSERT_EQ(dialogos->count(), 1);
    EXPECT_EQ(dialogos->last().title, QStringLiteral("Aviso al Operador"));
    EXPECT_EQ(dialogos->last().style, ui::vbAbortRetryIgnore | ui::vbCritical);

    // Ignoring errors: an empty text and no box.
    dialogos->clear();
    EXPECT_EQ(gDB->DatosTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("110"), QStringLiteral("NoExiste"),
                              QStringLiteral("Codigo"), Variant(qint32(8)), QString(), true, true),
              Variant(QString()));
    EXPECT_EQ(dialogos->count(), 0);

    // An instance whose connection did not open answers nothing.
    gDB->gOpenFlag = false;
    dialogos->clear();
    EXPECT_EQ(gDB->DatosTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("110"), QStringLiteral("Descripcion")),
              Variant());
}

TEST_F(DBDll, ExisteEnTablaConYSinCondicion)
{
    abre(kFilas);
    ui::ScopedScriptedDialogs dialogos;
    const QString t = QStringLiteral("MA_CUENTAS");
    // Trimmed on both sides, apostrophes doubled.
    EXPECT_TRUE(gDB->ExisteEnTabla(t, QStringLiteral(" 110 ")));
    EXPECT_TRUE(gDB->ExisteEnTabla(t, QStringLiteral("110")));
    EXPECT_TRUE(gDB->ExisteEnTabla(t, QStringLiteral("O'Neil")));
    EXPECT_FALSE(gDB->ExisteEnTabla(t, QStringLiteral("999")));
    // A condition replaces the value test.
    EXPECT_TRUE(gDB->ExisteEnTabla(t, QStringLiteral("999"), QStringLiteral("Codigo"), nullptr, Variant(qint32(8)),
                                   QStringLiteral("USACCOSTOS = 1")));
    EXPECT_FALSE(gDB->ExisteEnTabla(t, QStringLiteral("110"), QStringLiteral("Codigo"), nullptr, Variant(qint32(8)),
                                    QStringLiteral("Codigo = '110' AND USACCOSTOS = 1")));
    // A condition holding its own WHERE follows the table directly.
    EXPECT_TRUE(gDB->ExisteEnTabla(QStringLiteral("MA_CUENTAS a"), QString(), QStringLiteral("Codigo"), nullptr,
                                   Variant(qint32(8)),
                                   QStringLiteral("INNER JOIN MA_CUENTAS b ON b.Codigo = a.Codigo WHERE b.USACCOSTOS = 1")));
    // The untrimmed twin compares the stored text as it stands.
    EXPECT_FALSE(gDB->ExisteEnTablaST(t, QStringLiteral("110")));
    EXPECT_TRUE(gDB->ExisteEnTablaST(t, QStringLiteral(" 110 ")));
    EXPECT_TRUE(gDB->ExisteEnTablaST(t, QStringLiteral("O'Neil")));
    EXPECT_EQ(dialogos->count(), 0);
}

TEST_F(DBDll, ExisteEnTablaDejaLaFilaEnElRecordsetDelLlamador)
{
    abre(kFilas);
    ui::ScopedScriptedDialogs dialogos;
    ado::Recordset rs;
    ASSERT_TRUE(gDB->ExisteEnTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("O'Neil"), QStringLiteral("Codigo"), &rs));
    EXPECT_EQ(rs.value(QStringLiteral("Descripcion")), Variant(QStringLiteral("Cuenta de O'Neil")));
    EXPECT_EQ(rs.LockType(), ado::adLockReadOnly);

    // Not read-only: the cursor and lock the caller set are kept; a second
    // call closes the recordset first.
    rs.Close();
    rs.setCursorType(ado::adOpenDynamic);
    rs.setLockType(ado::adLockOptimistic);
    ASSERT_TRUE(gDB->ExisteEnTablaST(QStringLiteral("MA_CUENTAS"), QStringLiteral(" 110 "), QStringLiteral("Codigo"),
                                     &rs, Variant(qint32(8)), QString(), false));
    EXPECT_EQ(rs.CursorType(), ado::adOpenDynamic);
    EXPECT_EQ(rs.LockType(), ado::adLockOptimistic);
    EXPECT_FALSE(gDB->ExisteEnTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("999"), QStringLiteral("Codigo"), &rs));
    EXPECT_EQ(rs.State(), ado::adStateOpen);
    EXPECT_EQ(dialogos->count(), 0);
}

TEST_F(DBDll, ExisteEnTablaErroresYConexionPrincipal)
{
    abre(kFilas);
    ui::ScopedScriptedDialogs dialogos;
    // Retry runs the failing open again; Ignore goes on with no row.
    dialogos->answer(ui::vbRetry);
    dialogos->answer(ui::vbIgnore);
    EXPECT_FALSE(gDB->ExisteEnTabla(QStringLiteral("NO_EXISTE"), QStringLiteral("1")));
    ASSERT_EQ(dialogos->count(), 2);
    EXPECT_EQ(dialogos->last().title, QStringLiteral("Aviso al Operador"));

    // The untrimmed twin always asks the main connection.
    DB_Dll otra;
    dialogos->clear();
    EXPECT_TRUE(otra.ExisteEnTablaST(QStringLiteral("MA_CUENTAS"), QStringLiteral("O'Neil")));
    EXPECT_EQ(dialogos->count(), 0);
}

TEST_F(DBDll, BuscaMaximoMinimoYUltimoCodigo)
{
    abre(kArticulos);
    const QString t = QStringLiteral("V_MA_ARTICULOS");
    EXPECT_EQ(gDB->BuscaMaximo(t, QStringLiteral("precio1")), Variant(12.5));
    EXPECT_EQ(gDB->BuscaMinimo(t, QStringLiteral("precio1")), Variant(3.25));
    EXPECT_EQ(gDB->BuscaUltimoCodigo(t, QStringLiteral("precio1"), Variant(), QStringLiteral("precio1 < 10")),
              Variant(7.0));
    Variant condicion(QStringLiteral(" precio1 > 5 "));
    EXPECT_EQ(gDB->BuscaMinimo(t, QStringLiteral("precio1"), Variant(), condicion), Variant(7.0));
    // Type 7 gives the text of the largest value, in the regional form.
    EXPECT_EQ(gDB->BuscaMaximo(t, QStringLiteral("precio1"), Variant(qint32(7))), Variant(QStringLiteral("12,5")));

    // Article codes: a largest code that begins with 0 is asked again
    // without those codes, and the caller's condition shows it.
    Variant filtro(QStringLiteral("precio1 < 10"));
    EXPECT_EQ(gDB->BuscaMaximo(t, QStringLiteral("idarticulo"), Variant(), &filtro), Variant(120.0));
    EXPECT_EQ(filtro, Variant(QStringLiteral("precio1 < 10 and substring(ltrim(idarticulo),1,1)<>'0'")));
    Variant sinCondicion;
    EXPECT_EQ(gDB->BuscaMaximo(t, QStringLiteral("idarticulo"), Variant(), &sinCondicion), Variant(120.0));
    EXPECT_EQ(sinCondicion, Variant(QStringLiteral(" substring(ltrim(idarticulo),1,1)<>'0'")));
    // Only once: codes that all begin with 0 give the second answer.
    Variant soloCeros(QStringLiteral("precio1 > 5"));
    EXPECT_EQ(gDB->BuscaMaximo(t, QStringLiteral("idarticulo"), Variant(), &soloCeros), Variant(0.0));
}

TEST_F(DBDll, BuscaMaximoEnTablaVacia)
{
    abre(kArticulos);
    const QString t = QStringLiteral("ARTICULOS_VACIA");
    EXPECT_EQ(gDB->BuscaMaximo(t, QStringLiteral("idarticulo")), Variant(0.0));
    EXPECT_EQ(gDB->BuscaMaximo(t, QStringLiteral("alta"), Variant(qint32(7))), Variant(QString()));
    EXPECT_EQ(gDB->BuscaMinimo(t, QStringLiteral("idarticulo")), Variant(0.0));
    EXPECT_EQ(gDB->BuscaUltimoCodigo(t, QStringLiteral("idarticulo")), Variant(0.0));
    // These lookups leave a server error to the caller.
    EXPECT_THROW(gDB->BuscaMaximo(QStringLiteral("NO_EXISTE"), QStringLiteral("x")), ado::DbError);
}

} // namespace
