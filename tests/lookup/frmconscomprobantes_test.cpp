#include "lookup/frmconscomprobantes.h"

#include "lookup/consultalista.h"
#include "platform/lib/apppaths.h"
#include "platform/listview/listview.h"
#include "platform/ui/scripteddialogs.h"
#include "platform/ui/twips.h"
#include "tests/common/conexionprincipal.h"
#include "tests/common/testdb.h"
#include "tests/platform/db/qtprinters.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The demo company (two more invoices of branch 0008, of amounts 10 and 9)
// and a picker on it.
class FrmConsComprobantesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        ASSERT_TRUE(db.exec(QStringLiteral(
            "INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, FECHA, CUENTA, NOMBRE, IMPORTE) VALUES "
            "('FC', '000800000001A', '2025-04-01 00:00:00', 'C0801', 'Diez', 10), "
            "('FC', '000800000002A', '2025-04-02 00:00:00', 'C0802', 'Nueve', 9)")))
            << db.error().toStdString();
        AppPaths::setProgramFolder(db.folder());
        ASSERT_TRUE(abreConexionPrincipal(db));
        frm = std::make_unique<FrmConsComprobantes>();
    }

    void TearDown() override
    {
        frm.reset();
        gDB.release();
        AppPaths::setProgramFolder(QString());
    }

    // Sets the type and condition and shows the picker (not modally).
    void abre(const QString &tc, const QString &filtro = QString())
    {
        frm->TC = tc;
        frm->filtro = filtro;
        frm->show();
        ASSERT_TRUE(frm->isVisible());
        QApplication::setActiveWindow(frm.get());
    }

    ListView &lista() { return *frm->ListView1; }
    // Every invoice of the database: the demo's of every branch and these two.
    int facturas() const { return db.cuenta(QStringLiteral("SELECT COUNT(*) FROM MV_CPTE WHERE TC = 'FC'")); }

    QStringList columna(int c)
    {
        QStringList out;
        for (int r = 0; r < lista().rowCount(); ++r)
            out << lista().text(r, c);
        return out;
    }

    QStringList encabezados()
    {
        QStringList out;
        for (int c = 0; c < lista().columnCount(); ++c)
            out << lista().columnHeading(c);
        return out;
    }

    void clicEncabezado(int columna)
    {
        QHeaderView *h = lista().header();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(columna) + 4, 4));
    }

    TestDb db{true};
    std::unique_ptr<FrmConsComprobantes> frm;
};

TEST_F(FrmConsComprobantesTest, PurchaseTypeInLowerCaseTakesThePurchaseHeadingsAndHandBack)
{
    frm->IdComplemento = QStringLiteral("sin tocar");
    abre(QStringLiteral("fcc"), QStringLiteral("IDCOMPROBANTE LIKE '0009%'"));
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Consulta de Comprobantes"));
    EXPECT_EQ(encabezados(), QStringList({"FECHA", "COMPROBANTE", "PROVEEDOR", "NOMBRE", "CONCEPTO", "IMPORTE"}));
    EXPECT_EQ(lista().columnWidthTwips(3), lista().cellWidthTwips(3, QString(21, QLatin1Char('X'))));
    EXPECT_FALSE(lista().checkBoxes());
    ASSERT_EQ(columna(1), QStringList({"000900000012A", "000900000011A"}));
    EXPECT_EQ(lista().rowImage(0), frm->ObtieneIndiceImagen(QStringLiteral("Anulado")));
    EXPECT_EQ(lista().text(1, 0), QStringLiteral("01/04/25"));

    lista().setSelectedRow(1);
    frm->CmdAceptar->click();
    EXPECT_FALSE(frm->isVisible());
    EXPECT_EQ(frm->NroComprobante, QStringLiteral("000900000011A"));
    EXPECT_EQ(frm->Proveedor, QStringLiteral("P0901"));
    EXPECT_EQ(frm->IdComplemento, QStringLiteral("sin tocar"));
    EXPECT_EQ(lista().rowCount(), 0); // the unload clears the list
}

TEST_F(FrmConsComprobantesTest, TypesWithoutAnImageOfTheirOwnTakeTheGenericOne)
{
    const qint16 generico = frm->ObtieneIndiceImagen(QStringLiteral("Generico"));
    EXPECT_EQ(generico, 8);
    EXPECT_EQ(frm->ObtieneIndiceImagen(QStringLiteral("fc")), 4);
    for (const QString &tc : {QStringLiteral("NP"), QStringLiteral("RMC")}) {
        SCOPED_TRACE(tc.toStdString());
        frm = std::make_unique<FrmConsComprobantes>();
        abre(tc);
        ASSERT_GT(lista().rowCount(), 0);
        for (int r = 0; r < lista().rowCount(); ++r)
            EXPECT_EQ(lista().rowImage(r), generico);
    }
}

TEST_F(FrmConsComprobantesTest, EveryHeadingClickFlipsTheOrderAndSortsAsText)
{
    abre(QStringLiteral("FC"), QStringLiteral("IDCOMPROBANTE LIKE '0008%'"));
    ASSERT_EQ(columna(5), QStringList({"9", "10"}));
    clicEncabezado(5);
    EXPECT_EQ(columna(5), QStringList({"9", "10"})); // descending text: "9" after "1"
    clicEncabezado(5);
    EXPECT_EQ(columna(5), QStringList({"10", "9"})); // ascending: ten before nine
    clicEncabezado(3);
    EXPECT_EQ(columna(3), QStringList({"Nueve", "Diez"})); // another column flips again
}

TEST_F(FrmConsComprobantesTest, PurchaseOrdersHandBackTheTickedNumbers)
{
    abre(QStringLiteral("OC"));
    EXPECT_TRUE(lista().checkBoxes());
    EXPECT_EQ(encabezados().last(), QStringLiteral("Inf. Recepción"));
    ASSERT_EQ(columna(2), QStringList({"000900000033X", "000900000032X", "000900000031X"}));
    EXPECT_EQ(columna(5), QStringList({"", "", "000900000041R"}));
    EXPECT_EQ(lista().rowImage(1), frm->ObtieneIndiceImagen(QStringLiteral("OCG")));
    for (int r = 0; r < 3; ++r)
        lista().setChecked(r, true);
    lista().setSelectedRow(2);
    frm->CmdAceptar->click();
    EXPECT_EQ(frm->NroComprobante, QStringLiteral("000900000033X,000900000032X,000900000031X"));
    EXPECT_EQ(frm->IdComplemento, QStringLiteral("0"));

    // Ticks without a selected row hand back nothing.
    abre(QStringLiteral("OC"));
    lista().setChecked(0, true);
    lista().setSelectedRow(-1);
    frm->CmdAceptar->click();
    EXPECT_EQ(frm->NroComprobante, QString());
}

TEST_F(FrmConsComprobantesTest, CancelLeavesEveryMemberAsTheCallerSetIt)
{
    frm->NroComprobante = QStringLiteral("previo");
    frm->IdComplemento = QStringLiteral("7");
    frm->Proveedor = QStringLiteral("P0000");
    abre(QStringLiteral("FC"));
    lista().setSelectedRow(0);
    frm->CmdCancelar->click();
    EXPECT_FALSE(frm->isVisible());
    abre(QStringLiteral("FC"));
    lista().setSelectedRow(0);
    QTest::keyClick(frm.get(), Qt::Key_Escape);
    EXPECT_FALSE(frm->isVisible());
    EXPECT_EQ(frm->NroComprobante, QStringLiteral("previo"));
    EXPECT_EQ(frm->IdComplemento, QStringLiteral("7"));
    EXPECT_EQ(frm->Proveedor, QStringLiteral("P0000"));
}

TEST_F(FrmConsComprobantesTest, AliasLeavesTheBaseCodeSoSearchListsEveryDeliveryNote)
{
    abre(QStringLiteral("RM/PENDIENTES"));
    EXPECT_EQ(frm->TC, QStringLiteral("RM"));
    EXPECT_TRUE(frm->SoloPendientes());
    EXPECT_EQ(columna(1), QStringList({"000900000001R", "000100000001R"}));
    frm->CmdBuscar->click();
    EXPECT_FALSE(frm->SoloPendientes());
    EXPECT_EQ(columna(1), QStringList({"000900000002R", "000900000001R", "000100000001R"}));
}

TEST_F(FrmConsComprobantesTest, SearchBoxesSelectTheirPromptAndEnterWalksToTheSearch)
{
    // A complement of its own, to see it handed back.
    ASSERT_TRUE(db.exec(QStringLiteral("UPDATE MV_CPTE SET IDCOMPLEMENTO = 1 WHERE TC = 'FC' AND "
                                       "IDCOMPROBANTE = '000900000002A'")));
    abre(QStringLiteral("FC"));
    ASSERT_EQ(lista().rowCount(), facturas());
    frm->TxtNombre->setFocus();
    EXPECT_EQ(frm->TxtNombre->selectedText(), QStringLiteral("Buscar por nombre..."));
    QTest::keyClicks(frm->TxtNombre, QStringLiteral("o'bri"));
    QTest::keyClick(frm->TxtNombre, Qt::Key_Return);
    EXPECT_TRUE(frm->TxtNumero->hasFocus());
    EXPECT_EQ(frm->TxtNumero->selectedText(), QStringLiteral("Buscar por Numero..."));
    QTest::keyClick(frm->TxtNumero, Qt::Key_Return);
    EXPECT_TRUE(frm->CmdBuscar->hasFocus());
    EXPECT_EQ(lista().rowCount(), facturas()); // moving the focus searches nothing
    QTest::keyClick(frm->CmdBuscar, Qt::Key_Return);
    EXPECT_EQ(frm->TxtNombre->text(), QStringLiteral("o'bri"));
    ASSERT_EQ(columna(1), QStringList({"000900000002A"}));
    EXPECT_EQ(lista().text(0, 0), QStringLiteral("02/04/2025 11:30:45"));

    // Enter in the list accepts: the sales group hands back the complement.
    lista().setFocus();
    lista().setSelectedRow(0);
    QTest::keyClick(&lista(), Qt::Key_Return);
    EXPECT_FALSE(frm->isVisible());
    EXPECT_EQ(frm->NroComprobante, QStringLiteral("000900000002A"));
    EXPECT_EQ(frm->IdComplemento, QStringLiteral("1"));
}

TEST_F(FrmConsComprobantesTest, TransportNotesAreListedUnderTheirOwnHeadings)
{
    abre(QStringLiteral("rm/transporte"));
    EXPECT_EQ(encabezados(), QStringList({"ID", "COMPROBANTE", "COMPLEMENTO", "FECHA", "CUENTA"}));
    EXPECT_EQ(frm->TC, QStringLiteral("RM"));
    ASSERT_EQ(lista().rowCount(), 1);
    EXPECT_EQ(lista().text(0, 4), QStringLiteral("P0901"));
    const QRect fila = lista().visualRect(lista().listModel()->index(0, 1));
    // A double click: a click, then the second press.
    QTest::mouseClick(lista().viewport(), Qt::LeftButton, {}, fila.center());
    QTest::mouseDClick(lista().viewport(), Qt::LeftButton, {}, fila.center());
    EXPECT_FALSE(frm->isVisible());
    EXPECT_EQ(frm->NroComprobante, QStringLiteral("000900000001R"));
    EXPECT_EQ(frm->IdComplemento, QStringLiteral("0"));
}

TEST_F(FrmConsComprobantesTest, RowsCannotBeEdited)
{
    abre(QStringLiteral("FC"));
    EXPECT_EQ(lista().editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(lista().listModel()->flags(lista().listModel()->index(0, 0)) & Qt::ItemIsEditable);
}

// A condition that every voucher meets, whose test of voucher 000700003000A
// takes 50 ms: a read that passes that voucher lasts longer than the picker
// lets its window's events wait, however fast the machine.
constexpr const char *kPausa = "rc_prueba_pausa(IDCOMPROBANTE) IS NOT NULL";

void pausa(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto *id = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    if (id && qstrcmp(id, "000700003000A") == 0)
        QThread::msleep(50);
    sqlite3_result_int(ctx, 1);
}

int registraPausa(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    return sqlite3_create_function(db, "rc_prueba_pausa", 1, SQLITE_UTF8, nullptr, pausa, nullptr, nullptr);
}

using EntradaExtension = void (*)();

// The same company with 6,000 invoices more, of branch 0007: more than the
// picker reads at once. Its main connection knows the condition kPausa.
class FrmConsComprobantesLargaTest : public FrmConsComprobantesTest
{
protected:
    static constexpr int kMas = 6000;

    void SetUp() override
    {
        ASSERT_TRUE(db.exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, FECHA, CUENTA, NOMBRE, IMPORTE) "
            "SELECT 'FC', printf('0007%08dA', i), '2025-05-01 00:00:00', 'C0701', 'Cliente ' || i, i FROM n")
                                .arg(kMas)))
            << db.error().toStdString();
        ASSERT_EQ(sqlite3_auto_extension(reinterpret_cast<EntradaExtension>(registraPausa)), SQLITE_OK);
        FrmConsComprobantesTest::SetUp();
        sqlite3_cancel_auto_extension(reinterpret_cast<EntradaExtension>(registraPausa));
    }

    // Lets the window's events run until no read goes on and no record is
    // left.
    void esperaLectura()
    {
        for (int vuelta = 0; vuelta < 2000 && (frm->llenando() || frm->quedanFilas()); ++vuelta)
            QTest::qWait(5);
    }

    // Runs `f` from the window's events once a read is under way (at once
    // when no record is left to read).
    void enLaLectura(std::function<void()> f)
    {
        m_enLaLectura = [this, f = std::move(f)] {
            if (!frm->llenando() && frm->quedanFilas())
                return QTimer::singleShot(0, frm.get(), m_enLaLectura);
            f();
        };
        QTimer::singleShot(0, frm.get(), m_enLaLectura);
    }
    std::function<void()> m_enLaLectura;

    // Scrolls to the end of the list until every record is read.
    void desplazaAlFinal()
    {
        for (int vuelta = 0; vuelta < 100 && frm->quedanFilas(); ++vuelta) {
            lista().scrollToBottom();
            QCoreApplication::processEvents();
        }
    }
};

TEST_F(FrmConsComprobantesLargaTest, OpensWithItsFirstRowsAndReadsTheRestAsTheListScrolls)
{
    abre(QStringLiteral("FC"));
    const int total = facturas();
    const int alAbrir = lista().rowCount();
    EXPECT_GT(alAbrir, 0);
    EXPECT_LT(alAbrir, total);
    EXPECT_TRUE(frm->quedanFilas());
    const QStringList primeras = columna(1);

    desplazaAlFinal();
    EXPECT_FALSE(frm->quedanFilas());
    ASSERT_EQ(lista().rowCount(), total);
    QStringList orden = columna(1);
    EXPECT_EQ(orden.mid(0, alAbrir), primeras);
    std::sort(orden.begin(), orden.end(), std::greater<>());
    EXPECT_EQ(orden, columna(1)); // in the statement's order, each record once
    EXPECT_EQ(columna(1).removeDuplicates(), 0);
}

TEST_F(FrmConsComprobantesLargaTest, ASortReadsEveryRecordWithEventsRunningAndSortsOnce)
{
    abre(QStringLiteral("FC"), QLatin1String(kPausa));
    ASSERT_TRUE(frm->quedanFilas());
    bool corriaLaLectura = false;
    enLaLectura([&] { corriaLaLectura = frm->llenando(); });
    clicEncabezado(3); // NOMBRE, descending
    esperaLectura();
    EXPECT_TRUE(corriaLaLectura);
    EXPECT_FALSE(frm->quedanFilas());
    ASSERT_EQ(lista().rowCount(), facturas());
    QStringList nombres = columna(3);
    std::stable_sort(nombres.begin(), nombres.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) > 0; });
    EXPECT_EQ(nombres, columna(3));
}

// A second heading clicked while the read the first one asked for goes on:
// the list takes it, as it takes any click then, and ends sorted by it.
TEST_F(FrmConsComprobantesLargaTest, AHeadingClickDuringTheReadAnotherClickAskedForIsTaken)
{
    abre(QStringLiteral("FC"), QLatin1String(kPausa));
    ASSERT_TRUE(frm->quedanFilas());
    bool durante = false;
    enLaLectura([&] {
        durante = frm->llenando();
        clicEncabezado(5); // IMPORTE, ascending
    });
    clicEncabezado(3); // NOMBRE, descending
    esperaLectura();
    ASSERT_TRUE(durante);
    ASSERT_EQ(lista().rowCount(), facturas());
    const QStringList importes = columna(5);
    EXPECT_TRUE(std::is_sorted(importes.begin(), importes.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    })) << "sorted on another column";
}

// A heading clicked while a fill sets the window up, before its first
// record: the list is sorted as asked, each record once, and sorts once, at
// the end of the fill, not again with every batch of rows it takes in.
TEST_F(FrmConsComprobantesLargaTest, AHeadingClickWhileAFillSetsTheWindowUpSortsOnceAtItsEnd)
{
    abre(QStringLiteral("FC"));
    int ordenes = 0;
    QObject::connect(lista().listModel(), &QAbstractItemModel::layoutChanged, frm.get(),
                     [&](const QList<QPersistentModelIndex> &, QAbstractItemModel::LayoutChangeHint pista) {
                         if (pista == QAbstractItemModel::VerticalSortHint)
                             ++ordenes;
                     });
    bool durante = false;
    QTimer::singleShot(0, frm.get(), [&] {
        durante = frm->llenando() && lista().rowCount() == 0;
        clicEncabezado(3); // NOMBRE, descending
    });
    frm->CmdBuscar->click();
    ASSERT_TRUE(durante);
    EXPECT_FALSE(frm->llenando());
    EXPECT_FALSE(frm->quedanFilas());
    ASSERT_EQ(lista().rowCount(), facturas());
    QStringList nombres = columna(3);
    QStringList numeros = columna(1);
    EXPECT_EQ(numeros.removeDuplicates(), 0);
    std::stable_sort(nombres.begin(), nombres.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) > 0; });
    EXPECT_EQ(nombres, columna(3));
    EXPECT_EQ(ordenes, 1);
}

// What the operator may do while records are being read: choose a row,
// search again, close.
TEST_F(FrmConsComprobantesLargaTest, ChoosingSearchingAgainOrClosingDuringARead)
{
    // Choosing takes the row on screen and lets the rest go.
    abre(QStringLiteral("FC"));
    ASSERT_TRUE(frm->quedanFilas());
    const QString primera = lista().text(0, 1);
    lista().setSelectedRow(2);
    const QString elegido = lista().text(2, 1);
    frm->CmdAceptar->click();
    EXPECT_EQ(frm->NroComprobante, elegido);
    EXPECT_FALSE(frm->quedanFilas());
    EXPECT_FALSE(frm->isVisible());

    // Searching again during a sort's read: the new search is what the list
    // shows, sorted as asked.
    abre(QStringLiteral("FC"), QLatin1String(kPausa));
    enLaLectura([&] {
        ASSERT_TRUE(frm->llenando());
        frm->TxtNumero->setText(QStringLiteral("00070000001"));
        frm->CmdBuscar->click();
    });
    clicEncabezado(5); // IMPORTE, descending as text
    esperaLectura();
    EXPECT_FALSE(frm->llenando());
    EXPECT_EQ(columna(5), QStringList({"19", "18", "17", "16", "15", "14", "13", "12", "11", "10"}));

    // Closing during a read ends it; the window opens again afresh,
    // unsorted.
    frm->CmdCancelar->click();
    frm->TxtNumero->setText(QStringLiteral("Buscar por Numero..."));
    abre(QStringLiteral("FC"), QLatin1String(kPausa));
    ASSERT_TRUE(frm->quedanFilas());
    bool cerroLeyendo = false;
    enLaLectura([&] {
        cerroLeyendo = frm->llenando();
        frm->CmdCancelar->click();
    });
    clicEncabezado(1);
    esperaLectura();
    EXPECT_TRUE(cerroLeyendo);
    EXPECT_FALSE(frm->isVisible());
    EXPECT_FALSE(frm->llenando());
    EXPECT_FALSE(frm->quedanFilas());
    EXPECT_EQ(lista().rowCount(), 0);
    abre(QStringLiteral("FC"));
    EXPECT_TRUE(frm->quedanFilas());
    EXPECT_EQ(lista().text(0, 1), primera);
}

// A fill lets the window's events run before its first record too, as it
// sets the window's look: a search, a close or the window's going away then
// is taken as during a read.
TEST_F(FrmConsComprobantesLargaTest, SearchingClosingOrDeletingWhileAFillSetsTheWindowUp)
{
    abre(QStringLiteral("FC"));
    QTimer::singleShot(0, frm.get(), [&] {
        ASSERT_TRUE(frm->llenando());
        frm->TxtNumero->setText(QStringLiteral("00070000001"));
        frm->CmdBuscar->click();
    });
    frm->CmdBuscar->click();
    EXPECT_FALSE(frm->llenando());
    EXPECT_EQ(columna(5), QStringList({"19", "18", "17", "16", "15", "14", "13", "12", "11", "10"}));

    frm->TxtNumero->setText(QStringLiteral("Buscar por Numero..."));
    QTimer::singleShot(0, frm.get(), [&] { frm->CmdCancelar->click(); });
    frm->CmdBuscar->click();
    EXPECT_FALSE(frm->isVisible());
    EXPECT_FALSE(frm->llenando());
    EXPECT_FALSE(frm->quedanFilas()); // no read is left open
    EXPECT_EQ(lista().rowCount(), 0);

    // The window deleted later, by an event handled before it: nothing of
    // it is touched afterwards (a sanitizer build sees it).
    for (const bool alAbrir : {false, true}) {
        SCOPED_TRACE(alAbrir ? "on opening" : "on a search");
        if (!frm)
            frm = std::make_unique<FrmConsComprobantes>();
        frm->TC = QStringLiteral("FC");
        if (!alAbrir)
            frm->show();
        const QPointer<FrmConsComprobantes> ventana(frm.get());
        QTimer::singleShot(0, ventana, [&] { frm.release()->deleteLater(); });
        if (alAbrir)
            ventana->show();
        else
            ventana->CmdBuscar->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(ventana.isNull());
    }
}

TEST_F(FrmConsComprobantesTest, ARefusedStatementLeavesTheListEmpty)
{
    ui::ScopedScriptedDialogs dialogos;
    dialogos->answer(3);
    dialogos->answer(3);
    abre(QStringLiteral("OT/PENDIENTES")); // this alias needs a condition
    EXPECT_EQ(lista().rowCount(), 0);
    EXPECT_GE(dialogos->count(), 1);
    EXPECT_FALSE(frm->llenando());
}

} // namespace
