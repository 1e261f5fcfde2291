// Tables and columns read from the catalogue, and columns added.
#include "tests/data/dbdll_fixture.h"

#include "platform/ui/scripteddialogs.h"

namespace {

TEST_F(DBDll, ExisteTablaYCampoEnCualquierCaso)
{
    abre();
    ui::ScopedScriptedDialogs dialogos;
    EXPECT_TRUE(gDB->ExisteTablaDB(QStringLiteral(" ma_cuentas ")));
    EXPECT_TRUE(gDB->ExisteTablaDB(QStringLiteral("Vt_CCosto_Asientos_Con")));
    EXPECT_FALSE(gDB->ExisteTablaDB(QStringLiteral("MA_CUENTA")));

    EXPECT_TRUE(gDB->ExisteCampoDB(QStringLiteral("ma_cuentas"), QStringLiteral(" cc_dist ")));
    EXPECT_TRUE(gDB->ExisteCampoDB(QStringLiteral("VT_CCOSTO_ASIENTOS_CON"), QStringLiteral("cuenta")));
    EXPECT_FALSE(gDB->ExisteCampoDB(QStringLiteral("MA_CUENTAS"), QStringLiteral("CCOSTO")));
    EXPECT_FALSE(gDB->ExisteCampoDB(QStringLiteral("NO_EXISTE"), QStringLiteral("Codigo")));
    EXPECT_EQ(dialogos->count(), 0);

    // An Oracle login does not read the column catalogue.
    gDB->gProveedor = QStringLiteral("OraOLEDB.Oracle.1");
    EXPECT_TRUE(gDB->ExisteCampoDB(QStringLiteral("NO_EXISTE"), QStringLiteral("NADA")));
}

TEST_F(DBDll, ExisteTablaDBErrorAlDialogoDeLaClase)
{
    abre();
    gDB->gCnn.Close();
    ui::ScopedScriptedDialogs dialogos;
    dialogos->answer(ui::vbAbort);
    EXPECT_FALSE(gDB->ExisteTablaDB(QStringLiteral("MA_CUENTAS")));
    ASSERT_EQ(dialogos->count(), 1);
    EXPECT_TRUE(dialogos->last().title.contains(QStringLiteral(" - VerificaCampos Aviso al operador!!! - 5 ")));
}

TEST_F(DBDll, AddFieldConValorPorDefecto)
{
    abre(QStringLiteral("INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('   1', 'Ventas');"));
    ui::ScopedScriptedDialogs dialogos;
    gDB->AddField(QStringLiteral("TA_CCOSTO"), QStringLiteral("Activo"), QStringLiteral("bit"), false, Variant(qint32(1)));
    EXPECT_EQ(gDB->gCnn.errors().Count(), 0);
    EXPECT_TRUE(gDB->ExisteCampoDB(QStringLiteral("TA_CCOSTO"), QStringLiteral("Activo")));
    // The existing row got the default (a bit reads as a Boolean).
    EXPECT_EQ(gDB->DatosTabla(QStringLiteral("TA_CCOSTO"), QStringLiteral("1"), QStringLiteral("Activo")),
              Variant(QStringLiteral("Verdadero")));

    // A refused ALTER TABLE stays in the connection's error list.
    gDB->AddField(QStringLiteral("TA_CCOSTO"), QStringLiteral("Activo"), QStringLiteral("bit"), true);
    EXPECT_GT(gDB->gCnn.errors().Count(), 0);
    EXPECT_EQ(dialogos->count(), 0);
}

TEST_F(DBDll, VerCampoDB)
{
    abre(QStringLiteral("INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('   1', 'Ventas');"));
    ui::ScopedScriptedDialogs dialogos;
    const QString t = QStringLiteral("TA_CCOSTO");
    // Present already, or added now.
    EXPECT_TRUE(gDB->VerCampoDB(t, QStringLiteral("descripcion"), true, QStringLiteral("int"), true));
    EXPECT_TRUE(gDB->VerCampoDB(t, QStringLiteral("Nota"), true, QStringLiteral("varchar(20)"), true));
    EXPECT_TRUE(gDB->ExisteCampoDB(t, QStringLiteral("Nota")));
    // Never added without Agregar, nor to a missing table.
    EXPECT_TRUE(gDB->VerCampoDB(t, QStringLiteral("Otra"), false, QStringLiteral("int"), true));
    EXPECT_FALSE(gDB->ExisteCampoDB(t, QStringLiteral("Otra")));
    EXPECT_TRUE(gDB->VerCampoDB(QStringLiteral("NO_EXISTE"), QStringLiteral("Otra"), true, QStringLiteral("int"), true));
    EXPECT_EQ(dialogos->count(), 0);

    // A column the database refuses (not null without a default on a table
    // with rows) is reported as missing.
    EXPECT_FALSE(gDB->VerCampoDB(t, QStringLiteral("Obligatoria"), true, QStringLiteral("int"), false));
    EXPECT_FALSE(gDB->ExisteCampoDB(t, QStringLiteral("Obligatoria")));
}

} // namespace
