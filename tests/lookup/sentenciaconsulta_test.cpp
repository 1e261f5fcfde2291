/*
 * Tests SentenciaConsulta::Arma, which turns a table name or statement, a search column and a
 * condition into a lookup's SELECT, and also tests OrdenarPorLwv. The fixture creates tables in a
 * TestDb and opens gDB on it. For each case it writes MascaraConsulta records to a definition
 * file, processes them with GeneraMascarasConsultas, and sets the TopConsArt row that supplies the
 * TOP count. Each case then checks either the statement or, when none is built, the
 * missing-definition message. It also checks the CampoBusqueda and Where that Arma writes back
 * into the Pedido.
 */
#include "lookup/sentenciaconsulta.h"

#include "data/db_dll.h"
#include "platform/db/connection.h"
#include "platform/ui/scripteddialogs.h"
#include "startup/mascarasconsultas.h"
#include "tests/common/testdb.h"
#include "tests/platform/db/qtprinters.h"

#include <QFile>

#include <gtest/gtest.h>

#include <vector>

namespace {

// One definition record: the table it names, its column list between bars, and its filter.
struct Registro
{
    const char *tabla;
    const char *campos;
    const char *filtro;
};

// One lookup: the definition records written before the defaults, what the
// caller passes and what the statement and the caller's variables become.
struct Caso
{
    const char *nombre;
    // A table name or a whole statement.
    const char *sql;
    const char *campoBusqueda;
    const char *where;
    const char *esperada; // nullptr: no statement, the definition message
    const char *campoDespues;
    const char *whereDespues;
    std::vector<Registro> registros = {};
    // The value stored under TopConsArt for this case; nullptr stores none.
    const char *topConsArt = "1000";
    // Passed as the Pedido's usarMascaras flag; the automatic cases set it false.
    bool usarMascaras = true;
    // Leaves no definition file at all.
    bool sinArchivo = false;
    // Appends a truncated T record after the file has been generated.
    bool registroCortado = false;
    // Passed to Arma as is. In its one case, it comes back as the whole statement.
    const char *sentenciaOpcional = "";
};

class SentenciaConsultaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        ASSERT_TRUE(db.exec(QStringLiteral(
            "CREATE TABLE T (ID INTEGER, CODIGO TEXT, DESCRIPCION TEXT, FECHAHORA_GRABACION TEXT);"
            "CREATE TABLE T2 (CODIGO TEXT, NOMBRE TEXT, Domicilio TEXT);"
            "CREATE TABLE v_mv_mutuales (ID INTEGER, NOMBRE TEXT, FECHAHORA_GRABACION TEXT);"
            "CREATE TABLE T3 (ID INTEGER, FECHAHORA_MODIFICACION TEXT, FECHAHORA_GRABACION TEXT);")))
            << db.error().toStdString();
        gDB->OpenServerADODB(false, 3, db.connectionString(), false, false);
        ASSERT_EQ(gDB->gCnn.State(), 1);
    }
    // Releases gDB after each test; SetUp opens it again for the next one.
    void TearDown() override { gDB.release(); }

    QString ruta() const { return db.folder() + QStringLiteral("consultas.qvn"); }

    void preparaArchivo(const Caso &c)
    {
        // Removes the previous case's file first, so a case with sinArchivo really has none.
        QFile::remove(ruta());
        if (c.sinArchivo)
            return;
        QFile f(ruta());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const Registro &r : c.registros) {
            MascaraConsulta m{QStringLiteral("PRUEBA"), QString::fromUtf8(r.tabla), QString::fromUtf8(r.campos),
                              QString::fromUtf8(r.filtro)};
            f.write(m.registro());
        }
        f.close();
        // GeneraMascarasConsultas runs on the complete records before any truncated one is
        // appended.
        ASSERT_TRUE(GeneraMascarasConsultas(ruta()));
        if (c.registroCortado) {
            // A record for T cut short at the end of the file is not read.
            MascaraConsulta m{QStringLiteral("T"), QStringLiteral("T"), QStringLiteral("|CODIGO|X|"), QString()};
            ASSERT_TRUE(f.open(QIODevice::Append));
            // The first 600 bytes of a full record. The T lookup in that case still gets the same
            // columns as the automatic one.
            f.write(m.registro().left(600));
        }
    }

    void fijaTope(const char *valor)
    {
        // Deletes first so each case has at most one TopConsArt row; nullptr leaves none.
        ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE Clave = 'TopConsArt'")));
        if (valor) {
            ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES "
                                               "('DATOS', 'TopConsArt', '%1')")
                                    .arg(QString::fromUtf8(valor))));
        }
    }

    TestDb db{true};
};

TEST_F(SentenciaConsultaTest, ArmaLaSentenciaDeCadaCamino)
{
    // How the cases treat conditions: "Dada_De_Baja = 0" becomes " (Dada_De_Baja = 0) " in
    // p.Where, and the statement gets WHERE plus that text. With a whole statement, the leading "
    // WHERE " is stored in Where as well. A condition starting with "where" is wrapped with no
    // WHERE added. One of a single character, or one starting with "(", is added unwrapped.
    const std::vector<Caso> casos = {
        {"cuentas", "MA_CUENTAS", "", "",
         "SELECT TOP 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)  ORDER BY DESCRIPCION", "DESCRIPCION", ""},
        {"cuentas por codigo", "MA_CUENTAS", "CODIGO", "",
         "SELECT TOP 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)  ORDER BY CODIGO", "CODIGO", ""},
        {"minusculas", "ma_cuentas", "", "",
         "SELECT TOP 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)  ORDER BY DESCRIPCION", "DESCRIPCION", ""},
        {"blanco final", "MA_CUENTAS ", "", "",
         "SELECT TOP 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)  ORDER BY DESCRIPCION", "DESCRIPCION", ""},
        {"unidades", "V_TA_UNIDADNEGOCIO", "", "",
         "SELECT TOP 1000 Descripcion,Codigo FROM V_TA_UnidadNegocio  with(nolock)  ORDER BY Descripcion",
         "Descripcion", ""},
        {"clientes", "VT_CLIENTES", "", "",
         "SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES  with(nolock)  WHERE Dada_De_Baja = 0 ORDER "
         "BY RAZON_SOCIAL",
         "RAZON_SOCIAL", ""},
        {"proveedores con condicion", "VT_PROVEEDORES", "", "Dada_De_Baja = 0",
         "SELECT TOP 1000 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES  with(nolock)  WHERE  (Dada_De_Baja = 0)  ORDER BY "
         "RAZON_SOCIAL",
         "RAZON_SOCIAL", " (Dada_De_Baja = 0) "},
        {"articulos con tope 500", "V_MA_ARTICULOS", "", "",
         "SELECT TOP 500 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  with(nolock)  WHERE SUSPENDIDO = 0 ORDER BY "
         "DESCRIPCION",
         "DESCRIPCION", "", {}, "500"},
        {"filtro propio", "VT_CLIENTES", "", "x = 1",
         "SELECT TOP 1000 RAZON_SOCIAL,CODIGO FROM VT_CLIENTES  with(nolock)  WHERE CONTACTO <> '' ORDER BY "
         "RAZON_SOCIAL",
         "RAZON_SOCIAL", " (x = 1) ", {{"VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|", "CONTACTO <> ''"}}},
        {"solo CODIGO sin columna de busqueda", "MA_CUENTAS", "", "", nullptr, "", "",
         {{"MA_CUENTAS", "|CODIGO|", ""}}},
        {"solo CODIGO con columna de busqueda", "MA_CUENTAS", "CODIGO", "",
         "SELECT TOP 1000 CODIGO FROM MA_CUENTAS  with(nolock)  ORDER BY CODIGO", "CODIGO", "",
         {{"MA_CUENTAS", "|CODIGO|", ""}}},
        {"campos en blanco", "MA_CUENTAS", "", "", nullptr, "", "", {{"MA_CUENTAS", "", ""}}},
        {"campos en blanco con columna", "MA_CUENTAS", "CODIGO", "",
         "SELECT TOP 1000 * FROM MA_CUENTAS  with(nolock)  ORDER BY CODIGO", "CODIGO", "", {{"MA_CUENTAS", "", ""}}},
        {"lista que empieza con coma", "MA_CUENTAS", "", "",
         "SELECT TOP 1000 ,CODIGO FROM MA_CUENTAS with(nolock) ", "", "", {{"MA_CUENTAS", "||CODIGO|", ""}}},
        {"NUL y 0xFF en la tabla", "MA_CUENTAS", "", "",
         "SELECT TOP 1000 CODIGO,DESCRIPCION FROM MA_CUENTAS  with(nolock)  ORDER BY CODIGO", "CODIGO", "",
         {{"MA_CUENTAS\xc3\xbf", "|CODIGO|DESCRIPCION|", ""}}},
        {"automatica", "T", "", "", "SELECT TOP 1000 DESCRIPCION,CODIGO FROM T  ORDER BY DESCRIPCION", "DESCRIPCION",
         "", {}, "1000", false},
        {"automatica con condicion", "T", "", "Dada_De_Baja = 0",
         "SELECT TOP 1000 DESCRIPCION,CODIGO FROM T WHERE   (Dada_De_Baja = 0)  ORDER BY DESCRIPCION", "DESCRIPCION",
         " (Dada_De_Baja = 0) ", {}, "1000", false},
        {"automatica sin registro", "T2", "", "", "SELECT TOP 1000 Domicilio,NOMBRE,CODIGO FROM T2  ORDER BY NOMBRE",
         "NOMBRE", ""},
        {"mutuales", "v_mv_mutuales", "", "",
         "SELECT TOP 1000 FECHAHORA_GRABACION,NOMBRE,ID FROM v_mv_mutuales  ORDER BY FECHAHORA_GRABACION",
         "FECHAHORA_GRABACION", "", {}, "1000", false},
        {"depositos", "V_TA_DEPOSITO", "", "",
         "SELECT TOP 1000 Descripcion,IdDeposito,UnidadNegocio FROM V_TA_DEPOSITO  ORDER BY IDDEPOSITO", "IDDEPOSITO",
         "", {}, "1000", false},
        {"todas las columnas salteadas", "T3", "", "", "SELECT TOP 1000  *  FROM T3 ", "", "", {}, "1000", false},
        {"salteadas con columna del llamador", "T3", "ID", "", "SELECT TOP 1000  *  FROM T3  ORDER BY ID", "ID", "",
         {}, "1000", false},
        {"sin archivo", "T", "", "", "SELECT TOP 1000 DESCRIPCION,CODIGO FROM T  ORDER BY DESCRIPCION", "DESCRIPCION",
         "", {}, "1000", true, true},
        {"registro cortado", "T", "", "", "SELECT TOP 1000 DESCRIPCION,CODIGO FROM T  ORDER BY DESCRIPCION",
         "DESCRIPCION", "", {}, "1000", true, false, true},
        {"sentencia opcional", "T", "", "x = 1", "SELECT 1", "", " (x = 1) ", {}, "1000", true, false, false,
         "SELECT 1"},
        {"sentencia", "SELECT CODIGO, DESCRIPCION FROM VT_TA_CPTE", "", "SISTEMA ='COMPRAS'",
         "SELECT CODIGO, DESCRIPCION FROM VT_TA_CPTE WHERE  (SISTEMA ='COMPRAS') ", "",
         " WHERE  (SISTEMA ='COMPRAS') "},
        {"where dentro de un literal", "SELECT * FROM T", "", "Localidad = 'Nowhere'",
         "SELECT * FROM T WHERE  (Localidad = 'Nowhere') ", "", " WHERE  (Localidad = 'Nowhere') "},
        {"condicion con where", "SELECT * FROM T", "", "where x = 1", "SELECT * FROM T (where x = 1) ", "",
         " (where x = 1) "},
        {"un caracter", "SELECT * FROM T", "", "x", "SELECT * FROM T WHERE x", "", " WHERE x"},
        {"empieza con parentesis", "SELECT * FROM T", "", "(a = 1)", "SELECT * FROM T WHERE (a = 1)", "",
         " WHERE (a = 1)"},
        {"blanco y parentesis", "SELECT * FROM T", "", " (a = 1)", "SELECT * FROM T WHERE  ( (a = 1)) ", "",
         " WHERE  ( (a = 1)) "},
        {"mayusculas mezcladas", "Select * from vt_e_mail order by razonsocial", "", "",
         "Select * from vt_e_mail order by razonsocial", "", ""},
        {"select dentro del nombre", "selected_items", "", "", "selected_items", "", ""},
        {"articulos en sentencia", "SELECT * FROM v_ma_articulos", "", "", "SELECT * FROM VT_MA_ARTICULOS", "", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        preparaArchivo(c);
        fijaTope(c.topConsArt);
        ui::ScopedScriptedDialogs dialogos;
        SentenciaConsulta::Pedido p{QString::fromUtf8(c.sql), QString::fromUtf8(c.campoBusqueda),
                                    QString::fromUtf8(c.where), QString::fromUtf8(c.sentenciaOpcional),
                                    c.usarMascaras, ruta()};
        // A definition record overrides the default columns and filter. In "filtro propio" the
        // record's CONTACTO <> '' replaces the caller's x = 1 in the statement, yet Where still
        // receives " (x = 1) ".
        const std::optional<QString> sentencia = SentenciaConsulta::Arma(p);
        if (c.esperada) {
            ASSERT_TRUE(sentencia.has_value());
            EXPECT_EQ(*sentencia, QString::fromUtf8(c.esperada));
            EXPECT_EQ(dialogos->count(), 0);
        } else {
            EXPECT_FALSE(sentencia.has_value());
            ASSERT_EQ(dialogos->count(), 1);
            EXPECT_EQ(dialogos->last().prompt, QStringLiteral("Debe configurar la consulta para esta tabla"));
            EXPECT_EQ(dialogos->last().title, QStringLiteral("Aviso al operador"));
            EXPECT_EQ(dialogos->last().style, ui::vbInformation);
        }
        // Arma writes the search column and the wrapped condition back into p; both are checked in
        // either outcome.
        EXPECT_EQ(p.CampoBusqueda, QString::fromUtf8(c.campoDespues));
        EXPECT_EQ(p.Where, QString::fromUtf8(c.whereDespues));
    }
}

TEST_F(SentenciaConsultaTest, ElTopeSeLeeEnCadaLlamada)
{
    const struct {
        const char *valor;
        const char *tope;
    } casos[] = {{nullptr, "1000"}, {"0", "1000"}, {"letras", "1000"}, {"250", "250"}, {"2.5", "2"},
                 {"3.5", "4"},      {"0.3", "0"},  {"-7", "-7"},        {"12abc", "12"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.valor ? c.valor : "sin clave");
        fijaTope(c.valor);
        // Masks are off and the Pedido is fresh each round, so only the TopConsArt row differs
        // between rounds.
        SentenciaConsulta::Pedido p{QStringLiteral("T"), QString(), QString(), QString(), false, ruta()};
        EXPECT_EQ(SentenciaConsulta::Arma(p).value_or(QString()),
                  QStringLiteral("SELECT TOP %1 DESCRIPCION,CODIGO FROM T  ORDER BY DESCRIPCION")
                      .arg(QString::fromUtf8(c.tope)));
    }
}

TEST(SentenciaConsulta, OrdenarPorLwvSoloSinOrderBy)
{
    // Statements that already carry ORDER BY, in either letter case, give false; only the one
    // without it gives true.
    EXPECT_FALSE(SentenciaConsulta::OrdenarPorLwv(
        QStringLiteral("SELECT TOP 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)  ORDER BY DESCRIPCION")));
    EXPECT_FALSE(SentenciaConsulta::OrdenarPorLwv(QStringLiteral("SELECT TOP 1000 X FROM T  ORDER BY X")));
    EXPECT_FALSE(SentenciaConsulta::OrdenarPorLwv(QStringLiteral("Select * from vt_e_mail order by razonsocial")));
    EXPECT_TRUE(SentenciaConsulta::OrdenarPorLwv(
        QStringLiteral("SELECT CODIGO, DESCRIPCION FROM VT_TA_CPTE WHERE SISTEMA ='COMPRAS'")));
}

} // namespace
