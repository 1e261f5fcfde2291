/*
 * Tests QConsultaTabla, the entry that turns a table name into a lookup and hands back the chosen
 * key. It checks which path runs: the definition file "consultas.qvn", the excluded-program list
 * in KRELMAT.INI, or the statement it builds itself. The fixture points the program folder at a
 * temporary directory and replaces the engine's window with a callback. That callback records each
 * request and answers with m_elegido, so tests compare the recorded statement and returned field
 * and read back the key. Each case first deletes both files and resets gUsarMascarasConsultas,
 * because files and engine settings outlive a single call. The last test drops the callback and
 * drives a real list window over a fixture database.
 */
#include "lookup/def_qconsulta.h"

#include "costcentres/filtrosrepartecentros.h"
#include "data/db_dll.h"
#include "lookup/lib_clscons3.h"
#include "lookup/lib_frmcons3.h"
#include "platform/lib/apppaths.h"
#include "platform/listview/listview.h"
#include "platform/ui/scripteddialogs.h"
#include "startup/mascarasconsultas.h"
#include "tests/common/testdb.h"
#include "tests/common/ventanaconsulta.h"
#include "tests/platform/db/qtprinters.h"

#include <QComboBox>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The program folder of a test, with or without the lookup-definition file
// and the excluded-program list; the engine's windows answered by a script
// that records what the engine was asked.
class QConsultaTablaTest : public ::testing::Test
{
protected:
    // The callback answers every request with m_elegido as the chosen value and no extra values;
    // clearing m_elegido stands for a cancelled window.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        AppPaths::setProgramFolder(carpeta());
        gConsulta->setContestador([this](const Lib_ClsCons3::Pedido &p) {
            m_pedidos.append(p);
            return Lib_ClsCons3::Eleccion{Variant(m_elegido), QList<Variant>{}, std::nullopt};
        });
    }
    void TearDown() override
    {
        // Clears the program folder and releases both globals, so no file path or callback from
        // this test reaches the next one.
        AppPaths::setProgramFolder(QString());
        gConsulta.release();
        gDB.release();
    }

    // Ends in a slash because callers append bare file names to it.
    QString carpeta() const { return m_dir.path() + QLatin1Char('/'); }

    // "consultas.qvn" with one record, for V_TA_RETENCIONES; the engine reads
    // it as start-up sets it up.
    void conDefiniciones()
    {
        QFile f(carpeta() + QStringLiteral("consultas.qvn"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The record names the lookup, its view and the "|"-separated fields, of which the engine
        // shows DESCRIPCION and returns IDRETENCION.
        f.write(MascaraConsulta{QStringLiteral("RETENCIONES"), QStringLiteral("V_TA_RETENCIONES"),
                                QStringLiteral("|DESCRIPCION|IDRETENCION|"), QString()}
                    .registro());
        f.close();
        // The file alone is not enough: the engine also needs the flag set and the path given
        // before QConsultaTabla will read it.
        gConsulta->gUsarMascarasConsultas = true;
        gConsulta->gRutaMascaraConsultas = f.fileName();
    }
    void excluye(const QString &programas)
    {
        QFile f(carpeta() + QStringLiteral("KRELMAT.INI"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The list goes under [Instalacion] as one comma-separated value; the cases below vary its
        // spacing and case.
        f.write("[Instalacion]\r\nProgramasSinDefinicionConsultas=" + programas.toUtf8() + "\r\n");
    }

    QTemporaryDir m_dir;
    QList<Lib_ClsCons3::Pedido> m_pedidos;
    // Every answered lookup returns "7", so a key of "7" proves the window was asked, while a
    // field name proves it was not.
    QString m_elegido = QStringLiteral("7");
};

// From the engine's record of the definition file.
const QString kDelArchivo = QStringLiteral(
    "SELECT TOP 1000 DESCRIPCION,IDRETENCION FROM V_TA_RETENCIONES  with(nolock)  ORDER BY DESCRIPCION");
// Built by the procedure.
const QString kDirecta = QStringLiteral("select DESCRIPCION,IDRETENCION from V_TA_RETENCIONES ");

TEST_F(QConsultaTablaTest, PathFollowsTheFileTheProgramAndTheRunFlag)
{
    struct Caso
    {
        const char *nombre;
        bool archivo;
        QString excluidos;
        bool consultar;
        QString sentencia; // empty: no lookup ran
    };
    // The real executable name is what the list is matched against. The uppercased entry below
    // still excludes it, so the match ignores case.
    const QString propio = AppPaths::executableName();
    // Without the file, the lookup runs only when asked. With the file, it runs even when not
    // asked, unless this program is excluded. An excluded program that is not asked runs nothing,
    // and one that is asked uses the built statement.
    const Caso casos[] = {
        {"sin archivo, sin consultar", false, {}, false, {}},
        {"sin archivo, consultando", false, {}, true, kDirecta},
        {"con archivo, sin consultar", true, {}, false, kDelArchivo},
        {"con archivo, consultando", true, {}, true, kDelArchivo},
        {"otro programa excluido", true, QStringLiteral("OTRO, VARIOS"), false, kDelArchivo},
        {"programa excluido", true, QStringLiteral("OTRO,") + propio.toUpper(), false, {}},
        {"programa excluido, consultando", true, QStringLiteral("OTRO,") + propio, true, kDirecta},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        QFile::remove(carpeta() + QStringLiteral("consultas.qvn"));
        QFile::remove(carpeta() + QStringLiteral("KRELMAT.INI"));
        gConsulta->gUsarMascarasConsultas = false;
        if (c.archivo)
            conDefiniciones();
        if (!c.excluidos.isEmpty())
            excluye(c.excluidos);
        m_pedidos.clear();

        QString tabla = QStringLiteral("V_TA_RETENCIONES");
        QString mostrar, clave, extra = QStringLiteral("x"), where;
        bool consultar = c.consultar;
        // extra is set to "x" to show the call empties it. consultar is checked afterwards to show
        // the call leaves it unchanged.
        QConsultaTabla(tabla, mostrar, clave, extra, consultar, where);

        EXPECT_EQ(tabla, QStringLiteral("V_TA_RETENCIONES"));
        EXPECT_EQ(mostrar, QStringLiteral("DESCRIPCION"));
        EXPECT_EQ(extra, QString());
        EXPECT_EQ(consultar, c.consultar);
        if (c.sentencia.isEmpty()) {
            EXPECT_TRUE(m_pedidos.isEmpty());
            // When no lookup runs, the key comes back as the key field's name rather than a chosen
            // value.
            EXPECT_EQ(clave, QStringLiteral("IDRETENCION"));
            continue;
        }
        ASSERT_EQ(m_pedidos.size(), 1);
        EXPECT_EQ(m_pedidos[0].sql, c.sentencia);
        EXPECT_EQ(m_pedidos[0].CampoDevuelto, QStringLiteral("IDRETENCION"));
        EXPECT_FALSE(m_pedidos[0].arbol);
        EXPECT_FALSE(m_pedidos[0].CheckBoxes);
        EXPECT_EQ(clave, QStringLiteral("7"));
    }
}

TEST_F(QConsultaTablaTest, AFolderNamedLikeTheFileIsNoDefinitionFile)
{
    // A directory with the file's name must not switch on the file path. The call then behaves as
    // with no file and no lookup asked, returning the field name.
    ASSERT_TRUE(QDir(carpeta()).mkdir(QStringLiteral("consultas.qvn")));
    EXPECT_FALSE(DefQConsulta::UsaArchivoDefiniciones());
    EXPECT_EQ(QConsultaTabla(QStringLiteral("V_TA_RETENCIONES"), QString(), QString(), QString(), false, QString()),
              QStringLiteral("IDRETENCION"));
    EXPECT_TRUE(m_pedidos.isEmpty());
}

// A table of no rule and no definition record: the statement that each path
// hands the engine, with an empty key, a blank display list and the two
// forms of a condition.
TEST_F(QConsultaTablaTest, StatementsOfBothPaths)
{
    struct Caso
    {
        bool archivo;
        QString tabla;
        QString mostrar;
        QString where;
        QString sentencia;
        QString campoDevuelto;
    };
    const QString clientes = QStringLiteral("VT_CLIENTES");
    const QString retenciones = QStringLiteral("V_TA_RETENCIONES");
    // A blank display list becomes " * ". A condition without a leading WHERE, including "WHEREVER
    // = 1", gets " WHERE " put before it, while "where Activo = 1" is kept as written.
    const Caso casos[] = {
        {false, clientes, QString(), QString(), QStringLiteral("select  * , from VT_CLIENTES "), QString()},
        {true, clientes, QString(), QString(), QStringLiteral("select  * ,CODIGO from VT_CLIENTES "),
         QStringLiteral("CODIGO")},
        {true, clientes, QStringLiteral("   "), QStringLiteral("Localidad = 'Where'"),
         QStringLiteral("select  * ,CODIGO from VT_CLIENTES  WHERE Localidad = 'Where'"), QStringLiteral("CODIGO")},
        {false, clientes, QStringLiteral("RAZON_SOCIAL"), QStringLiteral("where Activo = 1"),
         QStringLiteral("select RAZON_SOCIAL, from VT_CLIENTES where Activo = 1"), QString()},
        {false, clientes, QStringLiteral("RAZON_SOCIAL"), QStringLiteral("WHEREVER = 1"),
         QStringLiteral("select RAZON_SOCIAL, from VT_CLIENTES  WHERE WHEREVER = 1"), QString()},
        // The engine's definition record takes the condition bare, either way.
        {true, retenciones, QString(), QStringLiteral("  WHERE Activo = 1"),
         QStringLiteral("SELECT TOP 1000 DESCRIPCION,IDRETENCION FROM V_TA_RETENCIONES  with(nolock)  WHERE  "
                        "(Activo = 1)  ORDER BY DESCRIPCION"),
         QStringLiteral("IDRETENCION")},
        {true, retenciones, QString(), QStringLiteral("Activo = 1"),
         QStringLiteral("SELECT TOP 1000 DESCRIPCION,IDRETENCION FROM V_TA_RETENCIONES  with(nolock)  WHERE  "
                        "(Activo = 1)  ORDER BY DESCRIPCION"),
         QStringLiteral("IDRETENCION")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE((c.tabla + QLatin1Char('|') + c.where + (c.archivo ? " archivo" : "")).toStdString());
        QFile::remove(carpeta() + QStringLiteral("consultas.qvn"));
        gConsulta->gUsarMascarasConsultas = false;
        if (c.archivo)
            conDefiniciones();
        m_pedidos.clear();
        QString tabla = c.tabla, mostrar = c.mostrar, clave, extra, where = c.where;
        bool consultar = true;
        QConsultaTabla(tabla, mostrar, clave, extra, consultar, where);
        ASSERT_EQ(m_pedidos.size(), 1);
        EXPECT_EQ(m_pedidos[0].sql, c.sentencia);
        EXPECT_EQ(m_pedidos[0].CampoDevuelto, c.campoDevuelto);
        // The caller's condition string is left untouched whichever form the statement used.
        EXPECT_EQ(where, c.where);
        if (c.tabla == clientes) {
            EXPECT_EQ(mostrar, c.mostrar.trimmed().isEmpty() ? QStringLiteral(" * ") : c.mostrar);
        }
        EXPECT_EQ(clave, QStringLiteral("7"));
        // The engine's own CampoDevuelto is expected empty after each call.
        EXPECT_EQ(gConsulta->CampoDevuelto, QString());
    }
}

TEST_F(QConsultaTablaTest, VoucherTypesRunOverTheirView)
{
    // Both the table and its view name are replaced by VT_TA_Cpte, which the caller sees in tabla.
    // That view is shown by Descripcion and returns Codigo.
    for (const char *nombre : {"TA_COMPROBANTES", "V_TA_Cpte"}) {
        SCOPED_TRACE(nombre);
        m_pedidos.clear();
        QString tabla = QString::fromLatin1(nombre), mostrar, clave, extra, where;
        bool consultar = true;
        QConsultaTabla(tabla, mostrar, clave, extra, consultar, where);
        EXPECT_EQ(tabla, QStringLiteral("VT_TA_Cpte"));
        ASSERT_EQ(m_pedidos.size(), 1);
        EXPECT_EQ(m_pedidos[0].sql, QStringLiteral("select Descripcion,Codigo from VT_TA_Cpte "));
        EXPECT_EQ(m_pedidos[0].CampoDevuelto, QStringLiteral("Codigo"));
    }
}

TEST_F(QConsultaTablaTest, NothingChosenGivesEmptyKeyAndNoStaleValue)
{
    // Cancelled.
    m_elegido.clear();
    // An empty answer gives an empty key even for a table that has its own statement.
    EXPECT_EQ(QConsultaTabla(QStringLiteral("TA_USUARIOS"), QString(), QString(), QString(), true, QString()),
              QString());
    // A window that fails leaves the engine's value alone: the value of an
    // earlier lookup must not come back.
    gConsulta->ValorDevuelto = Variant(QStringLiteral("ANTERIOR"));
    // The call is expected to absorb the exception and return "", since EXPECT_EQ receives a
    // value.
    gConsulta->setContestador([](const Lib_ClsCons3::Pedido &) -> Lib_ClsCons3::Eleccion {
        throw std::runtime_error("falla la ventana");
    });
    EXPECT_EQ(QConsultaTabla(QStringLiteral("TA_USUARIOS"), QString(), QString(), QString(), true, QString()),
              QString());
}

// The main window's tag that no lookup of its own serves.
TEST_F(QConsultaTablaTest, MainWindowTagFallsBackToTheLookupByName)
{
    // The typed "3" is passed along, yet the result is the chosen "7". The request uses the same
    // built statement as a direct call for this table.
    EXPECT_EQ(FiltrosReparteCentros::ConsultaCampo(QStringLiteral("V_TA_RETENCIONES"), QStringLiteral("3")),
              QStringLiteral("7"));
    ASSERT_EQ(m_pedidos.size(), 1);
    EXPECT_EQ(m_pedidos[0].sql, kDirecta);
    EXPECT_EQ(m_pedidos[0].CampoDevuelto, QStringLiteral("IDRETENCION"));
    // Nothing chosen: the lookup's own "" replaces the typed text.
    m_elegido.clear();
    EXPECT_EQ(FiltrosReparteCentros::ConsultaCampo(QStringLiteral("MA_VEHICULOS"), QStringLiteral("3")), QString());
    ASSERT_EQ(m_pedidos.size(), 2);
    // The vehicle lookup lists PATENTE both first and last in its columns.
    EXPECT_EQ(m_pedidos[1].sql, QStringLiteral("select PATENTE,TIPO_VEHICULO,MARCA,MODELO,TIPO,PATENTE from "
                                               "MA_VEHICULOS "));
}

// A real list window over a table of the fixture: the chosen row's key
// comes back; a cancel gives "".
TEST(QConsultaTabla, RealListWindowHandsBackTheChosenKey)
{
    // No callback is installed here, so QConsultaTabla opens a real Lib_FrmCons3 window that
    // VentanaConsulta drives.
    ui::ScopedScriptedDialogs dialogos;
    TestDb db(true);
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(db.exec(QStringLiteral(
        "CREATE TABLE V_TA_RETENCIONES (IDRETENCION VARCHAR(4), DESCRIPCION VARCHAR(40));"
        "INSERT INTO V_TA_RETENCIONES VALUES ('R1', 'IVA'), ('R2', 'GANANCIAS'), ('R3', 'INGRESOS BRUTOS')")));
    AppPaths::setProgramFolder(db.folder());
    gDB->OpenServerADODB(false, 3, db.connectionString(), false, false);
    // The test stops unless the connection reports state 1 after opening.
    ASSERT_EQ(gDB->gCnn.State(), 1);
    {
        VentanaConsulta<Lib_FrmCons3> v([](Lib_FrmCons3 &f) {
            EXPECT_EQ(f.ListView1->rowCount(), 3);
            // Typing "gan" into the first search box and pressing Return picks the GANANCIAS row.
            // The lower-case table name still finds the table, and "R2" comes back.
            QTest::keyClicks(f.CmbSearch.first(), QStringLiteral("gan"));
            QTest::keyClick(f.CmbSearch.first(), Qt::Key_Return);
        });
        EXPECT_EQ(QConsultaTabla(QStringLiteral("v_ta_retenciones"), QString(), QString(), QString(), true,
                                 QString()),
                  QStringLiteral("R2"));
        EXPECT_TRUE(v.vista());
    }
    {
        VentanaConsulta<Lib_FrmCons3> v([](Lib_FrmCons3 &f) { QTest::mouseClick(f.cmdCancelar, Qt::LeftButton); });
        // clave starts as the field name so the test can show that a cancel empties it rather than
        // leaving it as it was.
        QString tabla = QStringLiteral("V_TA_RETENCIONES"), mostrar, clave = QStringLiteral("IDRETENCION"), extra,
                where;
        bool consultar = true;
        QConsultaTabla(tabla, mostrar, clave, extra, consultar, where);
        EXPECT_TRUE(v.vista());
        EXPECT_EQ(clave, QString());
    }
    EXPECT_EQ(dialogos->count(), 0);
    // Repeats the fixture's teardown by hand, since this test is a plain TEST without the fixture.
    AppPaths::setProgramFolder(QString());
    gConsulta.release();
    gDB.release();
}

} // namespace
