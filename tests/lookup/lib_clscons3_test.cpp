#include "lookup/lib_clscons3.h"

#include "data/db_dll.h"
#include "tests/common/testdb.h"

#include "platform/db/connection.h"

#include <gtest/gtest.h>

namespace {

TEST(LibClsCons3, SinConexionLosUmbralesSonCero)
{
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
    gDB->gServidor = QStringLiteral("sqlite");
    gDB->gDBName = db.path();
    gDB->OpenServerADODB(false, 3, QString(), true, false);
    ASSERT_TRUE(gDB->gOpenFlag);

    Lib_ClsCons3 c;
    EXPECT_EQ(c.MuestraStock, QStringLiteral("NO"));
    EXPECT_TRUE(c.usaConsultaLike());
    EXPECT_EQ(c.StkNivel1.toString(), QStringLiteral("255"));
    // A missing key reads as one blank, which is kept; an empty value is 0.
    EXPECT_EQ(c.StkNivel2.toString(), QStringLiteral(" "));
    EXPECT_EQ(c.StkNivel3.type(), Variant::Type::Long);
    gDB.release();
}

TEST(LibClsCons3, ConsultaSinVentanaRestableceLaPeticion)
{
    gDB.release();
    Lib_ClsCons3 c;
    c.ValorDevuelto = Variant(QStringLiteral("anterior"));
    c.Checks = true;
    c.CampoDevuelto = QStringLiteral("CODIGO");
    c.ConsultaSearch(QStringLiteral("MA_CUENTAS"));
    EXPECT_EQ(c.ValorDevuelto.toString(), QStringLiteral("anterior"));
    EXPECT_FALSE(c.Checks);
    EXPECT_EQ(c.CampoDevuelto, QString());
    gDB.release();
}

} // namespace
