/*
 * Tests a lookup window that loads a query's rows into a tree, checked against a test database
 * with a table of codes written per test. Each row becomes a node keyed "A" plus its code. The
 * node hangs under the longest case-insensitive prefix among the nodes already added, or under the
 * root "Consulta..." if none matches. The fixture opens the shared connection, fills the table and
 * shows a fresh window. The tests then drive the tree's search box, checkboxes and buttons, and
 * read back the nodes, the rewritten SQL and the returned values.
 */
#include "lookup/lib_frmcons3tree.h"

#include "data/db_dll.h"
#include "platform/db/connection.h"
#include "platform/ui/scripteddialogs.h"
#include "tests/common/testdb.h"
#include "tests/platform/db/qtprinters.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The demo company on the embedded engine and a tree window, loaded and
// shown (not modally), over a table of codes written for the test.
class LibFrmCons3TreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE CODIGOS (CODIGO TEXT, DESCRIPCION TEXT, ORDEN INTEGER)")));
        // The shared connection is opened on the same database the fixture writes to, so the
        // window's query sees the rows inserted through db.
        gDB->OpenServerADODB(false, 3, db.connectionString(), false, false);
        ASSERT_EQ(gDB->gCnn.State(), 1);
    }
    void TearDown() override
    {
        // The window is destroyed before the global connection object is let go, so nothing the
        // window holds outlives it.
        frm.reset();
        gDB.release();
    }

    // The codes as rows, in this order.
    void codigos(const QStringList &lista)
    {
        // Clearing first makes each call replace the table's rows, so loop cases in one test don't
        // see each other's codes.
        ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM CODIGOS")));
        // ORDEN takes the list index, so sqlCodigos, which sorts by ORDEN, returns the rows in the
        // given order and the insertion order of the tree follows the list.
        for (int i = 0; i < lista.size(); ++i)
            ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO CODIGOS VALUES ('%1', 'Desc %1', %2)")
                                    .arg(lista[i])
                                    .arg(i)));
    }

    // Each call replaces any earlier window. The query, returned field and checkbox mode are set
    // before show() because the tests read a fully built tree as soon as the window is exposed.
    void muestra(const QString &sql, const QString &campo = QStringLiteral("CODIGO"), bool checks = false)
    {
        frm = std::make_unique<Lib_FrmCons3Tree>();
        frm->sql = sql;
        frm->CampoDevuelto = campo;
        frm->CheckBoxes = checks;
        frm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
        // Making the window active lets QTest key events reach its widgets.
        QApplication::setActiveWindow(frm.get());
    }

    // Each node as "key<parent key"; the root as "A".
    QStringList forma() const
    {
        QStringList out;
        // For example, a node keyed "A101" whose parent is "A1" gives "A101<A1".
        for (const ArbolConsulta::Nodo &n : frm->arbol().nodos())
            out << (n.padre < 0 ? n.clave : n.clave + QLatin1Char('<') + frm->arbol().nodos()[n.padre].clave);
        return out;
    }

    TestDb db{true};
    std::unique_ptr<Lib_FrmCons3Tree> frm;
    const QString sqlCodigos = QStringLiteral("SELECT CODIGO, DESCRIPCION FROM CODIGOS ORDER BY ORDEN");
};

TEST_F(LibFrmCons3TreeTest, CadaCodigoVaBajoElPrefijoMasLargo)
{
    const struct {
        QStringList codigos;
        QStringList forma;
    } casos[] = {
        {{"1", "101", "10101", "102", "2"}, {"A", "A1<A", "A101<A1", "A10101<A101", "A102<A1", "A2<A"}},
        {{"101", "1", "10101"}, {"A", "A101<A", "A1<A", "A10101<A101"}},
        {{"AB", "ab1"}, {"A", "AAB<A", "Aab1<AAB"}},
        {{"1  ", "101"}, {"A", "A1  <A", "A101<A"}},
        {{}, {"A"}},
    };
    ui::ScopedScriptedDialogs dialogos;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.codigos.join(QLatin1Char(',')).toStdString());
        codigos(c.codigos);
        muestra(sqlCodigos);
        EXPECT_EQ(forma(), c.forma);
        EXPECT_EQ(frm->TreeV->topLevelItem(0)->text(0), QStringLiteral("Consulta..."));
        EXPECT_TRUE(frm->TreeV->topLevelItem(0)->isExpanded());
        // A well-formed list must never raise the constructor's dialog.
        EXPECT_EQ(dialogos->count(), 0);
    }
}

TEST_F(LibFrmCons3TreeTest, ClaveRepetidaOVaciaVaAlDialogoDelConstructor)
{
    // The repeated "1" and the empty code each raise one dialog, so the two scripted Ignore
    // answers skip both rows and the build goes on to "2".
    codigos({"1", "1", "", "2"});
    ui::ScopedScriptedDialogs dialogos;
    dialogos->answer(ui::vbIgnore);
    dialogos->answer(ui::vbIgnore);
    muestra(sqlCodigos);
    EXPECT_EQ(forma(), (QStringList{"A", "A1<A", "A2<A"}));
    ASSERT_EQ(dialogos->count(), 2);
    EXPECT_TRUE(dialogos->last().title.contains(QStringLiteral("ArmarTreeVAutomatico")));

    // Abort ends the build with the nodes added so far.
    dialogos->clear();
    // The first bad row, the second "1", gets Abort, so "2" is never added.
    dialogos->answer(ui::vbAbort);
    frm.reset();
    muestra(sqlCodigos);
    EXPECT_EQ(forma(), (QStringList{"A", "A1<A"}));
}

TEST_F(LibFrmCons3TreeTest, BusquedaF5YNuevaBusqueda)
{
    codigos({"1", "101", "10101", "102", "2"});
    muestra(sqlCodigos);
    const auto seleccion = [&] { return frm->TreeV->currentItem() ? frm->TreeV->currentItem()->text(0) : QString(); };
    // Keys arrive one by one: "1" selects "1", then "10" moves the selection to the first node
    // whose code starts that way.
    QTest::keyClicks(frm->CmbSearch, QStringLiteral("10"));
    EXPECT_EQ(seleccion(), QStringLiteral("101 - Desc 101"));
    // With "10zz" nothing matches, and the current selection stays as it was.
    QTest::keyClicks(frm->CmbSearch, QStringLiteral("zz"));
    EXPECT_EQ(seleccion(), QStringLiteral("101 - Desc 101"));
    // The text is also matched against the root's caption and against descriptions, ignoring case,
    // and an empty text goes back to the root.
    frm->CmbSearch->setEditText(QStringLiteral("co"));
    EXPECT_EQ(seleccion(), QStringLiteral("Consulta..."));
    frm->CmbSearch->setEditText(QStringLiteral("desc 2"));
    EXPECT_EQ(seleccion(), QStringLiteral("2 - Desc 2"));
    frm->CmbSearch->setEditText(QString());
    EXPECT_EQ(seleccion(), QStringLiteral("Consulta..."));

    // [F5] narrows on the server; an apostrophe and "order by" in the text
    // stay inside the literal, and the next [F5] adds an AND condition.
    ASSERT_TRUE(db.exec(QStringLiteral("UPDATE CODIGOS SET DESCRIPCION = 'O''Brien order by' WHERE CODIGO = '102'")));
    frm->CmbSearch->setEditText(QStringLiteral("o'brien order by"));
    QTest::keyClick(frm->CmbSearch, Qt::Key_F5);
    // The condition goes in before ORDER BY, and the apostrophe is doubled, so the "order by"
    // typed in the text isn't taken as the clause. The search text is cleared after the reload.
    EXPECT_EQ(frm->sql, QStringLiteral("SELECT CODIGO, DESCRIPCION FROM CODIGOS  WHERE Descripcion LIKE '%o''brien "
                                       "order by%' ORDER BY ORDEN"));
    EXPECT_EQ(frm->CmbSearch->currentText(), QString());
    EXPECT_EQ(forma(), (QStringList{"A", "A102<A"}));
    frm->CmbSearch->setEditText(QStringLiteral("o"));
    QTest::keyClick(frm->CmbSearch, Qt::Key_F5);
    // The second [F5] keeps the first condition and adds its own with AND, still before ORDER BY.
    EXPECT_EQ(frm->sql, QStringLiteral("SELECT CODIGO, DESCRIPCION FROM CODIGOS  WHERE Descripcion LIKE '%o''brien "
                                       "order by%'  AND Descripcion LIKE '%o%' ORDER BY ORDEN"));
    EXPECT_EQ(forma(), (QStringList{"A", "A102<A"}));
    QTest::mouseClick(frm->CmdNueva, Qt::LeftButton);
    EXPECT_EQ(forma(), (QStringList{"A", "A102<A"}));

    // Without ORDER BY the condition is appended at the end, with a trailing space.
    EXPECT_EQ(ArbolConsulta::SentenciaF5(QStringLiteral("SELECT * FROM T"), QStringLiteral("ana")),
              QStringLiteral("SELECT * FROM T WHERE Descripcion LIKE '%ana%' "));
}

TEST_F(LibFrmCons3TreeTest, TildarMarcaSeisGeneraciones)
{
    codigos({"1", "12", "123", "1234", "12345", "123456", "1234567", "2"});
    muestra(sqlCodigos, QStringLiteral("CODIGO"), true);
    // item(0) is the root and item(1) to item(7) are "1" to "1234567". The seventh is ticked
    // beforehand so that clearing the root can be shown not to touch it.
    frm->item(7)->setCheckState(0, Qt::Checked); // the seventh generation, ticked first
    frm->item(0)->setCheckState(0, Qt::Checked);
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(frm->item(i)->checkState(0), Qt::Checked) << i;
    // Unticking the root clears the same six levels and leaves item(7) as ticked by hand.
    frm->item(0)->setCheckState(0, Qt::Unchecked);
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(frm->item(i)->checkState(0), Qt::Unchecked) << i;
    EXPECT_EQ(frm->item(7)->checkState(0), Qt::Checked);

    // item(8) is "2", under the root.
    frm->item(8)->setCheckState(0, Qt::Checked);
    QTest::mouseClick(frm->CmdAceptar, Qt::LeftButton);
    ASSERT_TRUE(frm->Valores.has_value());
    QStringList valores;
    for (const Variant &v : *frm->Valores)
        valores << v.toString();
    // The list holds only the ticked nodes, in tree order; the root and the cleared levels are
    // left out.
    EXPECT_EQ(valores, (QStringList{"1234567", "2"}));
    EXPECT_FALSE(frm->isVisible());
}

TEST_F(LibFrmCons3TreeTest, AceptarValidaEnSuTabla)
{
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO MA_CUENTAS (Codigo, Descripcion) VALUES ('77', 'Solo cuenta')")));
    codigos({"101", "77", "999"});
    const struct {
        const char *campo;
        int nodo;
        const char *valor; // nullptr: left unset
    } casos[] = {{"CODIGO", 1, "101"}, {"codigo", 2, "77"}, {"CODIGO", 3, ""}, {"CODIGO", 0, ""}, {"OTRO", 1, nullptr}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.campo + std::to_string(c.nodo));
        muestra(sqlCodigos, QString::fromUtf8(c.campo));
        frm->TreeV->setCurrentItem(frm->item(c.nodo));
        // [Return] in the search box accepts the selection just as [Aceptar] does.
        QTest::keyClick(frm->CmbSearch, Qt::Key_Return);
        EXPECT_FALSE(frm->isVisible());
        if (c.valor) {
            EXPECT_EQ(frm->ValorDevuelto.toString(), QString::fromUtf8(c.valor));
        } else {
            EXPECT_TRUE(frm->ValorDevuelto.isEmpty());
        }
    }

    // [Cancelar]: "" and no list; the close box: unset and an empty list.
    muestra(sqlCodigos);
    QTest::mouseClick(frm->cmdCancelar, Qt::LeftButton);
    EXPECT_EQ(frm->ValorDevuelto.toString(), QString());
    EXPECT_FALSE(frm->Valores.has_value());
    muestra(sqlCodigos);
    frm->close();
    EXPECT_TRUE(frm->ValorDevuelto.isEmpty());
    ASSERT_TRUE(frm->Valores.has_value());
    EXPECT_TRUE(frm->Valores->isEmpty());
}

TEST_F(LibFrmCons3TreeTest, ArbolDeFamiliasDelDemo)
{
    muestra(QStringLiteral("SELECT * FROM V_TA_FAMILIAS"), QStringLiteral("IDFAMILIA"));
    // The family view's codes nest by prefix, so item(3) in this order is "10101".
    EXPECT_EQ(forma(), (QStringList{"A", "A1<A", "A101<A1", "A10101<A101", "A102<A1", "A2<A", "A201<A2", "A3<A"}));
    frm->TreeV->setCurrentItem(frm->item(3));
    QTest::mouseClick(frm->CmdAceptar, Qt::LeftButton);
    EXPECT_EQ(frm->ValorDevuelto.toString(), QStringLiteral("10101"));

    // A plain table of positions, with no prefix nesting expected, returns the selected node's
    // IDPOSICION.
    muestra(QStringLiteral("SELECT IDPOSICION, Descripcion FROM MA_POSICIONES"), QStringLiteral("IDPOSICION"));
    frm->TreeV->setCurrentItem(frm->item(2));
    QTest::mouseClick(frm->CmdAceptar, Qt::LeftButton);
    EXPECT_EQ(frm->ValorDevuelto.toString(), QStringLiteral("A02"));
}

} // namespace
