/*
 * Tests the lookup engine Lib_ClsCons3: what its constructor reads from the configuration with and
 * without an open connection, and how ConsultaSearch builds a request and hands it either to an
 * injected responder or to a real list or tree window, then copies the choice back. Each test
 * opens the global gDB on a TestDb and releases it at the end. The window tests write a one-record
 * mask file and regenerate the masks in SetUp, and VentanaConsulta answers the window that
 * ConsultaSearch opens with scripted keys. After each search the tests check that the per-call
 * inputs (the column list, Checks, CampoDevuelto) have been reset.
 */
#include "lookup/lib_clscons3.h"

#include "data/db_dll.h"
#include "lookup/lib_frmcons3.h"
#include "lookup/lib_frmcons3tree.h"
#include "platform/listview/listview.h"
#include "platform/ui/scripteddialogs.h"
#include "startup/mascarasconsultas.h"
#include "tests/common/testdb.h"
#include "tests/platform/db/qtprinters.h"
#include "tests/common/ventanaconsulta.h"

#include "platform/db/connection.h"

#include <QComboBox>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// With no connection the constructor keeps its defaults: Long zero thresholds, empty texts,
// Valores present but empty-capable, Cantidades absent and every flag off.
TEST(LibClsCons3, SinConexionLosUmbralesSonCero)
{
    // The connection is released before construction so that nothing left open by an earlier test
    // feeds the configuration read.
    gDB.release();
    Lib_ClsCons3 c;
    for (const Variant *v : {&c.StkNivel1, &c.StkNivel2, &c.StkNivel3, &c.StkNivel4}) {
        EXPECT_EQ(v->type(), Variant::Type::Long);
        EXPECT_EQ(v->toLong(), 0);
    }
    EXPECT_EQ(c.MuestraStock, QString());
    EXPECT_FALSE(c.usaConsultaLike());
    ASSERT_TRUE(c.CmpsDevueltos.has_value());
    EXPECT_TRUE(c.CmpsDevueltos->isEmpty());
    ASSERT_TRUE(c.Valores.has_value());
    EXPECT_FALSE(c.Cantidades.has_value());
    EXPECT_FALSE(c.gUsarMascarasConsultas);
    EXPECT_FALSE(c.Checks);
    EXPECT_FALSE(c.UsaCantidades);
    gDB.release();
}

TEST(LibClsCons3, LeeLaConfiguracionAlCrearse)
{
    TestDb db(true);
    ASSERT_TRUE(db.ok());
    // The demo's stock colours give way to the three cases read here.
    ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE Clave LIKE 'Stk_Nivel%';"
                                       "INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES "
                                       "('DATOS', 'Stk_Nivel1', '255'), ('DATOS', 'Stk_Nivel3', '')")));
    // Unlike the other tests, this connection is opened from a server name and a database file
    // rather than from a connection string.
    gDB->gServidor = QStringLiteral("sqlite");
    gDB->gDBName = db.path();
    gDB->OpenServerADODB(false, 3, QString(), true, false);
    ASSERT_TRUE(gDB->gOpenFlag);

    // The constructor reads TA_CONFIGURACION, so it has to be built after the open succeeds.
    Lib_ClsCons3 c;
    // MuestraStock and the LIKE setting come from the demo's own configuration rows; only the
    // Stk_Nivel keys were changed above.
    EXPECT_EQ(c.MuestraStock, QStringLiteral("NO"));
    EXPECT_TRUE(c.usaConsultaLike());
    EXPECT_EQ(c.StkNivel1.toString(), QStringLiteral("255"));
    // A missing key reads as one blank, which is kept; an empty value is 0.
    EXPECT_EQ(c.StkNivel2.toString(), QStringLiteral(" "));
    EXPECT_EQ(c.StkNivel3.type(), Variant::Type::Long);
    gDB.release();
}

// setContestador takes the place of the window: the callback receives the Pedido that
// ConsultaSearch assembled, and the Eleccion it returns becomes the result.
TEST(LibClsCons3, ElContestadorRecibeLoArmadoYDevuelveLaEleccion)
{
    TestDb db(true);
    ASSERT_TRUE(db.ok());
    gDB->OpenServerADODB(false, 3, db.connectionString(), false, false);
    Lib_ClsCons3 c;
    c.gUsarMascarasConsultas = true;
    c.gRutaMascaraConsultas = db.folder() + QStringLiteral("consultas.qvn");
    // The generated masks hold the VT_PROVEEDORES definition, which is why the statement below
    // searches and orders by RAZON_SOCIAL although CODIGO was listed first.
    ASSERT_TRUE(GeneraMascarasConsultas(c.gRutaMascaraConsultas));
    Lib_ClsCons3::Pedido visto;
    c.setContestador([&](const Lib_ClsCons3::Pedido &p) {
        visto = p;
        // The choice carries one value, no list of values and no quantities.
        return Lib_ClsCons3::Eleccion{Variant(QStringLiteral("P0001")), QList<Variant>{}, std::nullopt};
    });
    QString where = QStringLiteral("Dada_De_Baja = 0");
    QString campo;
    std::optional<QStringList> columnas = QStringList{QStringLiteral("CODIGO"), QStringLiteral("RAZON_SOCIAL")};
    c.CampoDevuelto = QStringLiteral("CODIGO");
    c.Checks = true;
    // Traced: the table name becomes "SELECT TOP 1000 <search column>,<returned field> FROM
    // <table> with(nolock) WHERE (<where>) ORDER BY <search column>", the where passed by pointer
    // is rewritten to its parenthesised form, and campo receives the search column.
    c.ConsultaSearch(QStringLiteral("VT_PROVEEDORES"), &columnas, QStringLiteral("ace"), &campo, &where);
    EXPECT_EQ(visto.sql, QStringLiteral("SELECT TOP 1000 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES  with(nolock)  WHERE  "
                                        "(Dada_De_Baja = 0)  ORDER BY RAZON_SOCIAL"));
    // A plain table name asks for the list, not the tree, and the Checks flag reaches the request
    // as CheckBoxes.
    EXPECT_FALSE(visto.arbol);
    EXPECT_FALSE(visto.OrdenarPorLwv);
    EXPECT_TRUE(visto.CheckBoxes);
    EXPECT_EQ(visto.FiltroInicial, QStringLiteral("ace"));
    EXPECT_EQ(visto.CampoBusqueda, QStringLiteral("RAZON_SOCIAL"));
    EXPECT_EQ(visto.CmpsDevueltos, (QStringList{QStringLiteral("CODIGO"), QStringLiteral("RAZON_SOCIAL")}));
    EXPECT_EQ(where, QStringLiteral(" (Dada_De_Baja = 0) "));
    EXPECT_EQ(campo, QStringLiteral("RAZON_SOCIAL"));
    EXPECT_EQ(c.ValorDevuelto.toString(), QStringLiteral("P0001"));
    // The column list passed by pointer is consumed: ConsultaSearch leaves it empty for the next
    // call.
    EXPECT_FALSE(columnas.has_value());
    EXPECT_FALSE(c.Checks);
    EXPECT_EQ(c.CampoDevuelto, QString());
    // The engine takes its connection string from the global connection.
    EXPECT_EQ(c.gConnString, gDB->gConnString);
    gDB.release();
}

// The engine over the demo company, with real lookup windows.
class LibClsCons3Ventanas : public ::testing::Test
{
protected:
    // Each window test gets an open connection, a fresh engine and a mask file whose only
    // hand-written record is for TA_BANCOS.
    void SetUp() override
    {
        ASSERT_TRUE(db.ok());
        gDB->OpenServerADODB(false, 3, db.connectionString(), false, false);
        ASSERT_EQ(gDB->gCnn.State(), 1);
        c = std::make_unique<Lib_ClsCons3>();
        c->gUsarMascarasConsultas = true;
        c->gRutaMascaraConsultas = db.folder() + QStringLiteral("consultas.qvn");
        QFile f(c->gRutaMascaraConsultas);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The TA_BANCOS record has a returned field but an empty search column;
        // ArbolYMensajeDeDefinicion relies on that to get the configuration message.
        f.write(MascaraConsulta{QString(), QStringLiteral("TA_BANCOS"), QStringLiteral("|IDBANCO|"), QString()}
                    .registro());
        f.close();
        // The masks are regenerated from the file just written, so the engine sees that record
        // next to the generated ones.
        ASSERT_TRUE(GeneraMascarasConsultas(c->gRutaMascaraConsultas));
    }
    void TearDown() override
    {
        // The engine goes before the connection it was built on.
        c.reset();
        gDB.release();
    }

    TestDb db{true};
    std::unique_ptr<Lib_ClsCons3> c;
    const QStringList dosColumnas{QStringLiteral("CODIGO"), QStringLiteral("DESCRIPCION")};
};

TEST_F(LibClsCons3Ventanas, AceptarYCancelarEnLaLista)
{
    std::optional<QStringList> columnas = dosColumnas;
    c->CampoDevuelto = QStringLiteral("codigo");
    {
        // The callback runs once the window is up; typing "gas" in the first box selects the
        // matching account and Return accepts it.
        VentanaConsulta<Lib_FrmCons3> ventana([](Lib_FrmCons3 &f) {
            QTest::keyClicks(f.CmbSearch.first(), QStringLiteral("gas"));
            QTest::keyClick(f.CmbSearch.first(), Qt::Key_Return);
        });
        c->ConsultaSearch(QStringLiteral("MA_CUENTAS"), &columnas);
        EXPECT_TRUE(ventana.vista());
    }
    EXPECT_EQ(c->ValorDevuelto.toString().trimmed(), QStringLiteral("52"));
    // Valores holds one entry per requested column, in the order of dosColumnas.
    ASSERT_TRUE(c->Valores.has_value());
    ASSERT_EQ(c->Valores->size(), 2);
    EXPECT_EQ(c->Valores->at(1).toString(), QStringLiteral("GASTOS DE ADMINISTRACIÓN"));
    ASSERT_TRUE(c->Cantidades.has_value());
    EXPECT_FALSE(columnas.has_value());
    EXPECT_EQ(c->CampoDevuelto, QString());

    // Second pass: with Checks set the window shows check boxes, and Escape cancels, leaving no
    // value, no Valores and Checks switched off again.
    columnas = dosColumnas;
    c->CampoDevuelto = QStringLiteral("codigo");
    c->Checks = true;
    {
        VentanaConsulta<Lib_FrmCons3> ventana([](Lib_FrmCons3 &f) {
            EXPECT_TRUE(f.CheckBoxes);
            QTest::keyClick(f.CmbSearch.first(), Qt::Key_Escape);
        });
        c->ConsultaSearch(QStringLiteral("MA_CUENTAS"), &columnas);
        EXPECT_TRUE(ventana.vista());
    }
    EXPECT_EQ(c->ValorDevuelto.toString(), QString());
    EXPECT_FALSE(c->Valores.has_value());
    EXPECT_FALSE(columnas.has_value());
    EXPECT_FALSE(c->Checks);
}

// Passing true as the last argument opens Lib_FrmCons3Tree over the full statement; quantities set
// before the call come back with the same count.
TEST_F(LibClsCons3Ventanas, ArbolYMensajeDeDefinicion)
{
    std::optional<QStringList> columnas = dosColumnas;
    c->Cantidades = QList<Variant>{Variant(qint32(3))};
    c->CampoDevuelto = QStringLiteral("CODIGO");
    {
        VentanaConsulta<Lib_FrmCons3Tree> ventana([](Lib_FrmCons3Tree &f) {
            QTest::keyClicks(f.CmbSearch, QStringLiteral("101"));
            QTest::keyClick(f.CmbSearch, Qt::Key_Return);
        });
        c->ConsultaSearch(QStringLiteral("SELECT CODIGO,DESCRIPCION FROM TA_CCOSTO ORDER BY CODIGO"), &columnas,
                          QString(), {}, {}, QString(), true);
        EXPECT_TRUE(ventana.vista());
    }
    EXPECT_EQ(c->ValorDevuelto.toString(), QStringLiteral("101"));
    ASSERT_TRUE(c->Valores.has_value());
    // The tree answers with the single value only, so Valores comes back present but empty.
    EXPECT_TRUE(c->Valores->isEmpty());
    ASSERT_TRUE(c->Cantidades.has_value());
    EXPECT_EQ(c->Cantidades->size(), 1);
    EXPECT_FALSE(columnas.has_value());
    EXPECT_EQ(c->CampoDevuelto, QString());

    // A definition record without a search column: the message, no window.
    ui::ScopedScriptedDialogs dialogos;
    columnas = dosColumnas;
    c->Checks = true;
    // IDBANCO is the field of the TA_BANCOS record written in SetUp, whose empty search column
    // stops the search before any window opens.
    c->CampoDevuelto = QStringLiteral("IDBANCO");
    c->ConsultaSearch(QStringLiteral("TA_BANCOS"), &columnas);
    ASSERT_EQ(dialogos->count(), 1);
    EXPECT_EQ(dialogos->last().prompt, QStringLiteral("Debe configurar la consulta para esta tabla"));
    EXPECT_EQ(c->ValorDevuelto.toString(), QString());
    EXPECT_FALSE(c->Valores.has_value());
    EXPECT_FALSE(c->Checks);
    EXPECT_EQ(c->CampoDevuelto, QString());
}

} // namespace

// The user lookup (a table without a definition record) and a statement
// that reads every column: neither window shows the mail password, and the
// other columns keep their order and their values.
TEST_F(LibClsCons3Ventanas, NingunaConsultaMuestraUnaClave)
{
    // The password gets a known text, and each user name a derived value, so every row can be
    // checked for both.
    ASSERT_TRUE(db.exec(QStringLiteral("UPDATE TA_USUARIOS SET email_Password = 'secreto1', "
                                       "email_usuario = 'cuenta.' || Nombre")));
    struct Caso
    {
        const char *sql;
        QStringList encabezados;
    };
    // The expected headings leave out email_Password; the SELECT * case lists the same columns in
    // the reverse order of the table lookup.
    const Caso casos[] = {
        {"TA_USUARIOS",
         {"email_De", "email_ServerOtro", "email_usuario", "eMail_Server", "verproforma", "UNegocio", "Administrador",
          "Nombre"}},
        {"SELECT * FROM TA_USUARIOS ORDER BY Nombre",
         {"Nombre", "Administrador", "UNegocio", "verproforma", "eMail_Server", "email_usuario", "email_ServerOtro",
          "email_De"}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.sql);
        c->CampoDevuelto = QStringLiteral("Nombre");
        VentanaConsulta<Lib_FrmCons3> ventana([&caso](Lib_FrmCons3 &f) {
            ListView &l = *f.ListView1;
            QStringList encabezados;
            for (int i = 0; i < l.columnCount(); ++i)
                encabezados << l.columnHeading(i);
            EXPECT_EQ(encabezados, caso.encabezados);
            // IndiceColumna counts from 1, while ListView columns count from 0.
            const int nombre = f.IndiceColumna(QStringLiteral("Nombre")) - 1;
            const int usuario = f.IndiceColumna(QStringLiteral("email_usuario")) - 1;
            ASSERT_GT(l.rowCount(), 0);
            for (int r = 0; r < l.rowCount(); ++r) {
                for (int i = 0; i < l.columnCount(); ++i)
                    EXPECT_NE(l.text(r, i), QStringLiteral("secreto1"));
                // Each row's user column still matches its own name, so dropping the password
                // column did not shift the other values.
                EXPECT_EQ(l.text(r, usuario), QStringLiteral("cuenta.") + l.text(r, nombre));
            }
            QTest::keyClick(f.CmbSearch.first(), Qt::Key_Escape);
        });
        c->ConsultaSearch(QString::fromUtf8(caso.sql));
        EXPECT_TRUE(ventana.vista());
    }
}
