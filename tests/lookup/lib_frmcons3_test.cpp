/*
 * Tests Lib_FrmCons3, the list lookup window: how a statement becomes columns, rows, widths and
 * one search box over each column, and how typing, keys, sorting, ticks, accepting, cancelling,
 * quantities, maintenance programs, F5 narrowing, stored widths, stock colours and the
 * missing-stock report behave. The fixture opens the demo company on the embedded engine, points
 * the program folder and TEMP at the test folder, and builds a fresh window; scripted dialogs
 * record each message box and give the scripted answers. Tests either call Form_Load directly on
 * sql or show the window with muestra and drive it with QTest events. TearDown undoes the process
 * starter, the globals and the environment so that no test sees another's settings.
 */
#include "lookup/lib_frmcons3.h"

#include "lookup/consultalista.h"
#include "lookup/medidaslista.h"
#include "platform/lib/apppaths.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/lib/ayudateclado.h"
#include "platform/lib/componentes.h"
#include "platform/listview/listview.h"
#include "platform/text/win1252.h"
#include "platform/ui/scripteddialogs.h"
#include "startup/menuexes.h"
#include "tests/common/testdb.h"
#include "tests/platform/db/qtprinters.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The demo company on the embedded engine, the program folder beside it,
// and a list window to fill.
class LibFrmCons3Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        // Width files and KRELMAT.INI are read from the program folder, which is the test
        // database's folder here.
        AppPaths::setProgramFolder(db.folder());
        qputenv("TEMP", db.folder().toUtf8());
        gDB->OpenServerADODB(false, 3, db.connectionString(), false, false);
        // State 1 is the ADO open state; the window loads through this connection.
        ASSERT_EQ(gDB->gCnn.State(), 1);
        frm = std::make_unique<Lib_FrmCons3>();
    }

    void TearDown() override
    {
        frm.reset();
        // Clears the process starter that instalaProgramas may have installed.
        setIniciaProceso({});
        gDB.release();
        gDBAlterno.release();
        gArchivoIni.release();
        AppPaths::setProgramFolder(QString());
        qunsetenv("TEMP");
    }

    // Loads the window on a statement and shows it (not modally).
    void muestra(const QString &sql)
    {
        frm->sql = sql;
        // Shown non-modally so the test keeps control; waiting for exposure and activating the
        // window lets key events reach the focused widget.
        frm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
        QApplication::setActiveWindow(frm.get());
    }

    ListView &lista() { return *frm->ListView1; }
    QComboBox &caja(int i) { return *frm->CmbSearch.at(i); }

    // The texts of column c, top to bottom in the list's current order.
    std::vector<QString> columna(int c)
    {
        std::vector<QString> out;
        for (int r = 0; r < lista().rowCount(); ++r)
            out.push_back(lista().text(r, c));
        return out;
    }

    // The first row whose text in column c is texto, or -1 when none matches.
    int fila(int c, const QString &texto)
    {
        for (int r = 0; r < lista().rowCount(); ++r) {
            if (lista().text(r, c) == texto)
                return r;
        }
        return -1;
    }

    // The width of a column of so many letters X, in the list's own font.
    int letrasX(int letras, int columna = 1) { return lista().cellWidthTwips(columna, QString(letras, QLatin1Char('X'))); }

    // The maintenance programs of the installation, as files in the program
    // folder; a start is recorded in `programa` and `argumentos` instead.
    void instalaProgramas(const QString &lista)
    {
        // The list is comma-separated and its positions count, so empty entries are kept in the
        // INI while only named programs get a file.
        ASSERT_TRUE(Win1252::writeFile(db.folder() + QStringLiteral("KRELMAT.INI"),
                                       QStringLiteral("[Instalacion]\r\nProgramasMantenimiento=") + lista
                                           + QStringLiteral("\r\n")));
        for (const QString &p : lista.split(QLatin1Char(','))) {
            if (p.trimmed().isEmpty())
                continue;
            QFile f(db.folder() + p.trimmed());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // Starts are recorded rather than run, and 4242 is returned as the process id.
        setIniciaProceso([this](const QString &p, const QStringList &a) {
            programa = p;
            argumentos = a;
            return qint64(4242);
        });
    }

    TestDb db{true};
    ui::ScopedScriptedDialogs dialogos;
    std::unique_ptr<Lib_FrmCons3> frm;
    QString programa;
    QStringList argumentos;
};

// Codes ordered as text, used by most tests that only need a loaded list.
const QString kCuentas = QStringLiteral("SELECT Codigo, Descripcion FROM MA_CUENTAS ORDER BY Codigo");

TEST_F(LibFrmCons3Test, VentanaComoSeDiseno)
{
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Consulta..."));
    EXPECT_EQ(frm->CmdNuevo->text(), QStringLiteral("N&uevo"));
    EXPECT_EQ(frm->Label1->text(), QStringLiteral("CONSULTA"));
    EXPECT_EQ(frm->CmdTodos->text(), QStringLiteral("&Marcar"));
    EXPECT_EQ(frm->CmdAceptar->text(), QStringLiteral("&Aceptar"));
    EXPECT_TRUE(frm->CmdAceptar->isDefault());
    EXPECT_EQ(frm->cmdCancelar->text(), QStringLiteral("&Cancelar"));
    EXPECT_EQ(frm->CmdNueva->text(), QStringLiteral("&Nueva Busqueda"));
    EXPECT_EQ(caja(0).toolTip(), QStringLiteral("F5 realiza nueva busqueda"));
    // 7260 twips is the outer width the window has before any statement is loaded.
    EXPECT_EQ(frm->anchoExterior(), 7260);
    EXPECT_EQ(frm->HScroll1->singleStep(), 480);
    EXPECT_TRUE(frm->windowFlags().testFlag(Qt::Tool));
}

// Widths are stated in letters of X; "@10" widens text columns by ten letters, so 60, 60, 50
// becomes 70, 70, 60, while the numeric columns keep 14 and 22.
TEST_F(LibFrmCons3Test, CargaColumnasFilasYAnchos)
{
    struct Caso {
        const char *nombre;
        QString sql;
        QString valoresDefault;
        std::vector<int> letras;
        int filas;
    };
    const Caso casos[] = {
        {"text columns", QStringLiteral("SELECT Clave, Valor, Grupo FROM TA_CONFIGURACION"), QString(), {60, 60, 50},
         -1},
        {"widened with @10", QStringLiteral("SELECT Clave, Valor, Grupo FROM TA_CONFIGURACION"),
         QStringLiteral("@10"), {70, 70, 60}, -1},
        {"numeric", QStringLiteral("SELECT CODIGO, PORCENTAJE FROM MA_CUENTAS_CCDIST"), QStringLiteral("@10"),
         {14, 22}, -1},
        {"no rows", QStringLiteral("SELECT Codigo, Descripcion, Imputable FROM MA_CUENTAS WHERE 1 = 0"), QString(),
         {20, 60, 2}, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // A new window per case, so no column or width from the previous case remains.
        frm = std::make_unique<Lib_FrmCons3>();
        frm->sql = c.sql;
        frm->ValoresDefault = c.valoresDefault;
        frm->Form_Load();
        ASSERT_EQ(lista().columnCount(), static_cast<int>(c.letras.size()));
        ASSERT_GE(frm->CmbSearch.size(), lista().columnCount());
        for (int i = 0; i < lista().columnCount(); ++i) {
            EXPECT_EQ(lista().columnWidthTwips(i), letrasX(c.letras[static_cast<size_t>(i)])) << i;
            EXPECT_EQ(caja(i).property(AyudaTeclado::kDataField).toString(), lista().columnHeading(i));
            // Each box stands over its column, 50 twips narrower.
            EXPECT_EQ(caja(i).width(), (lista().columnWidthTwips(i) - 50 + 7) / 15) << i;
            // Boxes are placed relative to the first one, at the column's left edge converted the
            // same way.
            EXPECT_EQ(caja(i).x() - caja(0).x(), lista().columnLeftTwips(i) / 15) << i;
        }
        if (c.filas >= 0)
            EXPECT_EQ(lista().rowCount(), c.filas);
        else
            EXPECT_GT(lista().rowCount(), 0);
        EXPECT_EQ(dialogos->count(), 0);
        ASSERT_TRUE(frm->Valores.has_value());
        EXPECT_TRUE(frm->Valores->isEmpty());
        ASSERT_TRUE(frm->Cantidades.has_value());
        // The window is sized to its columns, and the list to the window.
        QList<int> anchos;
        for (int i = 0; i < lista().columnCount(); ++i)
            anchos.append(lista().columnWidthTwips(i));
        // The screen width in twips, which MedidasLista::Calcula uses to cap the window.
        const int pantalla = frm->screen()->geometry().width() * 15;
        // Within one pixel of the computed window width; the list is then 140 twips narrower than
        // the window.
        EXPECT_NEAR(frm->anchoExterior(), MedidasLista::Calcula(anchos, pantalla).anchoVentana, 15);
        EXPECT_NEAR(lista().width() * 15, frm->anchoExterior() - 140, 15);
    }
}

TEST_F(LibFrmCons3Test, SubElementosComoCodigosYPremarcadas)
{
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION, Titulo) VALUES "
                                       "('12', 'Doce', 0), ('', 'Sin código', 0)")));
    frm->CheckBoxes = true;
    frm->CampoDevuelto = QStringLiteral("codigo");
    frm->ValoresDefault = QStringLiteral("1,12");
    const QString sql = QStringLiteral("SELECT DESCRIPCION, CODIGO FROM TA_CCOSTO");
    frm->sql = sql;
    frm->Form_Load();
    ASSERT_TRUE(lista().checkBoxes());
    std::vector<QString> marcadas;
    for (int r = 0; r < lista().rowCount(); ++r) {
        if (lista().isChecked(r))
            marcadas.push_back(lista().text(r, 1).trimmed());
    }
    // "1,12" also holds "2", and an empty code.
    std::sort(marcadas.begin(), marcadas.end());
    EXPECT_EQ(marcadas, (std::vector<QString>{QString(), QStringLiteral("1"), QStringLiteral("12"),
                                             QStringLiteral("2")}));
    // Sub-items show codes as stored.
    EXPECT_EQ(lista().text(fila(0, QStringLiteral("Planta Norte")), 1), QStringLiteral(" 201"));
    // The table is taken from the statement's FROM, and Form_Load leaves one blank appended to
    // sql.
    EXPECT_EQ(frm->TablaConsulta(), QStringLiteral("TA_CCOSTO"));
    EXPECT_EQ(frm->sql, sql + QLatin1Char(' '));
}

// A blank statement after a loaded one empties the rows but keeps the earlier columns and table,
// and sql is left exactly as given.
TEST_F(LibFrmCons3Test, SinSentenciaNoCargaNada)
{
    frm->sql = QStringLiteral("SELECT Codigo FROM MA_CUENTAS");
    frm->Form_Load();
    frm->sql = QStringLiteral("   ");
    frm->Form_Load();
    EXPECT_EQ(lista().rowCount(), 0);
    EXPECT_EQ(lista().columnCount(), 1);
    EXPECT_EQ(frm->TablaConsulta(), QStringLiteral("MA_CUENTAS"));
    EXPECT_EQ(frm->sql, QStringLiteral("   "));
}

TEST_F(LibFrmCons3Test, TeclearEnUnaCajaSeleccionaLaFila)
{
    // The initial filter is typed into the first box, which takes the focus and selects the
    // matching row.
    frm->FiltroInicial = QStringLiteral("5102");
    muestra(kCuentas);
    EXPECT_TRUE(caja(0).hasFocus());
    EXPECT_EQ(caja(0).currentText(), QStringLiteral("5102"));
    EXPECT_EQ(lista().selectedRow(), fila(0, QStringLiteral("5102")));

    caja(1).setFocus();
    // ComboActivo reports the focused box, which is painted cyan while it has the focus.
    EXPECT_EQ(frm->ComboActivo(), 1);
    EXPECT_EQ(caja(1).palette().color(QPalette::Base), QColor(Qt::cyan));
    QTest::keyClicks(&caja(1), QStringLiteral("MA"));
    EXPECT_EQ(lista().selectedRow(), fila(0, QStringLiteral("5101"))); // MATERIALES
    // A letter that matches nothing keeps the row found so far.
    QTest::keyClicks(&caja(1), QStringLiteral("Z"));
    EXPECT_EQ(lista().selectedRow(), fila(0, QStringLiteral("5101")));
    // Down goes to the list; letters typed there go on into the box, as
    // capitals, and Backspace takes the last one back.
    QTest::keyClick(&caja(1), Qt::Key_Down);
    EXPECT_TRUE(lista().hasFocus());
    EXPECT_EQ(caja(1).palette().color(QPalette::Base), QColor(Qt::white));
    caja(1).setEditText(QString());
    lista().setFocus();
    QTest::keyClicks(&lista(), QStringLiteral("ma"));
    EXPECT_EQ(caja(1).currentText(), QStringLiteral("MA"));
    EXPECT_TRUE(caja(1).hasFocus());
    lista().setFocus();
    QTest::keyClick(&lista(), Qt::Key_Backspace);
    EXPECT_EQ(caja(1).currentText(), QStringLiteral("M"));
    lista().setFocus();
    // Keypad digits and signs are forwarded to the box too, so "M" becomes "M5-".
    QTest::keyClick(&lista(), Qt::Key_5, Qt::KeypadModifier);
    QTest::keyClick(&lista(), Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(caja(1).currentText(), QStringLiteral("M5-"));
    // Function keys and the main keyboard's signs do nothing in the list.
    caja(1).setEditText(QString());
    lista().setFocus();
    QTest::keyClick(&lista(), Qt::Key_F5);
    QTest::keyClick(&lista(), Qt::Key_Minus);
    EXPECT_EQ(caja(1).currentText(), QString());
    EXPECT_TRUE(lista().hasFocus());
}

// The account lookup as the engine builds it, with widths stored for it
// that let the list show its columns without a scroll bar of its own: a
// row found by typing, and the last row reached with End, show whole,
// above the window's scroll bar.
TEST_F(LibFrmCons3Test, LaFilaEncontradaSeVeEntera)
{
    // Two stored widths, 4500 and 1800 twips, fit the window, so the list has no horizontal scroll
    // bar of its own.
    ASSERT_TRUE(Win1252::writeFile(db.folder() + QStringLiteral("CONSULTASLEN.QVN"),
                                   QStringLiteral("\"MA_CUENTAS\",\"4500|1800|\"\r\n")));
    muestra(QStringLiteral("SELECT TOP 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)  ORDER BY DESCRIPCION"));
    ASSERT_GT(lista().rowCount(), 40);
    ASSERT_FALSE(lista().horizontalScrollBar()->isVisible());
    // A row counts as shown whole when it is selected, its cell lies inside the viewport, and its
    // bottom is above HScroll1 in window coordinates.
    const auto seVeEntera = [this](int fila) {
        SCOPED_TRACE(lista().text(fila, 0).toStdString());
        ASSERT_EQ(lista().selectedRow(), fila);
        const QRect celda = lista().visualRect(lista().model()->index(fila, 0));
        EXPECT_GE(celda.top(), 0);
        EXPECT_LE(celda.bottom(), lista().viewport()->height() - 1);
        EXPECT_LT(lista().viewport()->mapTo(frm.get(), celda.bottomLeft()).y(), frm->HScroll1->y());
    };
    QTest::keyClicks(&caja(0), QStringLiteral("v"));
    seVeEntera(fila(0, QStringLiteral("Valores a depositar")));
    lista().setFocus();
    QTest::keyClick(&lista(), Qt::Key_End);
    seVeEntera(lista().rowCount() - 1);
}

TEST_F(LibFrmCons3Test, ClicEnColumnasOrdenaComoTexto)
{
    muestra(kCuentas);
    // Compares the column with a stable, case-insensitive text sort of itself, so "11" comes
    // before "2".
    auto ordenada = [&](int c, bool descendente) {
        std::vector<QString> v = columna(c);
        std::vector<QString> o = v;
        std::stable_sort(o.begin(), o.end(), [&](const QString &a, const QString &b) {
            const int r = a.compare(b, Qt::CaseInsensitive);
            return descendente ? r > 0 : r < 0;
        });
        return v == o;
    };
    // Traced: a click on column 1 leaves it descending; then column 0 comes out ascending, and a
    // second click on it reverses it to descending.
    frm->ListView1_ColumnClick(1);
    EXPECT_TRUE(ordenada(1, true));
    frm->ListView1_ColumnClick(0);
    EXPECT_TRUE(ordenada(0, false));
    frm->ListView1_ColumnClick(0);
    EXPECT_TRUE(ordenada(0, true));
}

TEST_F(LibFrmCons3Test, MarcarDosVecesDejaLasTildesComoEstaban)
{
    frm->CheckBoxes = true;
    muestra(kCuentas);
    lista().setChecked(1, true);
    lista().setChecked(4, true);
    auto tildes = [&] {
        std::vector<bool> t;
        for (int r = 0; r < lista().rowCount(); ++r)
            t.push_back(lista().isChecked(r));
        return t;
    };
    const std::vector<bool> antes = tildes();
    // CmdTodos inverts each row's tick instead of ticking all, which is why a second click
    // restores the two marks.
    QTest::mouseClick(frm->CmdTodos, Qt::LeftButton);
    for (int r = 0; r < lista().rowCount(); ++r)
        EXPECT_NE(lista().isChecked(r), antes[static_cast<size_t>(r)]);
    QTest::mouseClick(frm->CmdTodos, Qt::LeftButton);
    EXPECT_EQ(tildes(), antes);
}

TEST_F(LibFrmCons3Test, AceptarConTildesDevuelveLaPrimeraColumna)
{
    frm->CheckBoxes = true;
    muestra(kCuentas);
    lista().setChecked(fila(0, QStringLiteral("5201")), true);
    lista().setChecked(fila(0, QStringLiteral("11")), true);
    frm->ListView1_ColumnClick(0); // descending: the order of the list counts
    lista().setFocus();
    QTest::keyClick(&lista(), Qt::Key_Return);
    EXPECT_FALSE(frm->isVisible());
    // With ticks, CampoDevuelto becomes the first column's heading and the ticked codes go into
    // Valores, while ValorDevuelto stays empty.
    EXPECT_EQ(frm->CampoDevuelto, QStringLiteral("Codigo"));
    ASSERT_TRUE(frm->Valores.has_value());
    EXPECT_EQ(*frm->Valores, (QList<Variant>{Variant(QStringLiteral("5201")), Variant(QStringLiteral("11"))}));
    EXPECT_TRUE(frm->ValorDevuelto.isEmpty());
}

TEST_F(LibFrmCons3Test, AceptarDevuelveLasColumnasPedidas)
{
    // NOEXISTE names no column of the statement.
    frm->CmpsDevueltos = QStringList{QStringLiteral("CODIGO"), QStringLiteral("NOEXISTE"), QStringLiteral("DESCRIPCION")};
    frm->CampoDevuelto = QStringLiteral("CODIGO");
    muestra(kCuentas);
    const QModelIndex celda = lista().model()->index(fila(0, QStringLiteral("5101")), 1);
    lista().scrollTo(celda);
    // A double click: a click, then the second press.
    QTest::mouseClick(lista().viewport(), Qt::LeftButton, {}, lista().visualRect(celda).center());
    QTest::mouseDClick(lista().viewport(), Qt::LeftButton, {}, lista().visualRect(celda).center());
    EXPECT_FALSE(frm->isVisible());
    ASSERT_TRUE(frm->Valores.has_value());
    // A name without a column repeats the value before it.
    EXPECT_EQ(*frm->Valores, (QList<Variant>{Variant(QStringLiteral("5101")), Variant(QStringLiteral("5101")),
                                             Variant(QStringLiteral("MATERIALES"))}));
    // ValorDevuelto is taken from the CampoDevuelto column of the accepted row.
    EXPECT_EQ(frm->ValorDevuelto, Variant(QStringLiteral("5101")));
}

TEST_F(LibFrmCons3Test, CancelarFrenteAlCierreDeLaVentana)
{
    frm->CmpsDevueltos = QStringList{QStringLiteral("CODIGO")};
    muestra(kCuentas);
    lista().setSelectedRow(2);
    // Escape only hides the window and drops Valores and CmpsDevueltos; the form stays loaded.
    QTest::keyClick(&lista(), Qt::Key_Escape);
    EXPECT_FALSE(frm->isVisible());
    EXPECT_EQ(frm->ValorDevuelto, Variant(QString()));
    EXPECT_FALSE(frm->Valores.has_value());
    EXPECT_FALSE(frm->CmpsDevueltos.has_value());
    EXPECT_TRUE(frm->cargado()); // hidden, still loaded

    frm = std::make_unique<Lib_FrmCons3>();
    frm->CmpsDevueltos = QStringList{QStringLiteral("CODIGO")};
    muestra(kCuentas);
    lista().setSelectedRow(2);
    // Closing unloads instead: the list is emptied and Valores is left present but empty.
    frm->close();
    EXPECT_FALSE(frm->isVisible());
    EXPECT_FALSE(frm->cargado());
    EXPECT_TRUE(frm->ValorDevuelto.isEmpty());
    ASSERT_TRUE(frm->Valores.has_value());
    EXPECT_TRUE(frm->Valores->isEmpty());
    EXPECT_EQ(lista().rowCount(), 0);
}

TEST_F(LibFrmCons3Test, AceptarTerminaElMuestreoModal)
{
    frm->sql = kCuentas;
    frm->CampoDevuelto = QStringLiteral("Descripcion");
    // The zero-delay timer fires inside exec's event loop, so the keys arrive while the window is
    // modal; Return accepts and ends exec.
    QTimer::singleShot(0, frm.get(), [&] {
        caja(0).setFocus();
        QTest::keyClicks(&caja(0), QStringLiteral("1101"));
        QTest::keyClick(&caja(0), Qt::Key_Return);
    });
    frm->exec();
    EXPECT_EQ(frm->ValorDevuelto, Variant(QStringLiteral("CAJA Y BANCOS")));
}

TEST_F(LibFrmCons3Test, TeclasDeCantidad)
{
    frm->UsaCantidades = true;
    frm->CheckBoxes = true;
    // The quantity column is found by its heading **Cantidad**.
    muestra(QStringLiteral("SELECT Codigo, Descripcion, '0.00' AS [**Cantidad**] FROM MA_CUENTAS ORDER BY Codigo"));
    const int r = 3;
    lista().setFocus();
    lista().setSelectedRow(r);
    // Traced: Insert on "0.00" gives "1.0" and ticks the row; Delete brings it back to "0.00" and
    // removes the tick.
    QTest::keyClick(&lista(), Qt::Key_Insert);
    EXPECT_EQ(lista().text(r, 2), QStringLiteral("1.0"));
    EXPECT_TRUE(lista().isChecked(r));
    QTest::keyClick(&lista(), Qt::Key_Delete);
    EXPECT_EQ(lista().text(r, 2), QStringLiteral("0.00"));
    EXPECT_FALSE(lista().isChecked(r));

    // Shift+Insert asks for the amount: "3" is stored as "3.00", and Delete then lowers it by one
    // to "2.0" with the tick kept.
    dialogos->answerInput(QStringLiteral("3"));
    QTest::keyClick(&lista(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(dialogos->last().prompt, QStringLiteral("Ingrese la Cantidad del Articulo..."));
    EXPECT_EQ(dialogos->last().title, QStringLiteral("Carga de Datos"));
    EXPECT_EQ(lista().text(r, 2), QStringLiteral("3.00"));
    EXPECT_TRUE(lista().isChecked(r));
    QTest::keyClick(&lista(), Qt::Key_Delete);
    EXPECT_EQ(lista().text(r, 2), QStringLiteral("2.0"));
    EXPECT_TRUE(lista().isChecked(r));

    lista().setChecked(r, false);
    // A cancelled input still sets "0.00" and ticks the row again.
    dialogos->answerInput(std::nullopt);
    QTest::keyClick(&lista(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(lista().text(r, 2), QStringLiteral("0.00"));
    EXPECT_TRUE(lista().isChecked(r));

    // The quantity is handed back as the column's value.
    frm->CheckBoxes = false;
    frm->CampoDevuelto = QStringLiteral("**Cantidad**");
    lista().setText(r, 2, QStringLiteral("4.0"));
    frm->CmdAceptar_Click();
    EXPECT_EQ(frm->ValorDevuelto, Variant(QStringLiteral("4.0")));
}

// Without a quantity column, Insert raises a ListView1_KeyDown error dialog, and Abort leaves the
// row's text untouched.
TEST_F(LibFrmCons3Test, TeclasDeCantidadSinColumnaAvisan)
{
    frm->UsaCantidades = true;
    muestra(kCuentas);
    lista().setFocus();
    lista().setSelectedRow(1);
    dialogos->answer(ui::vbAbort);
    QTest::keyClick(&lista(), Qt::Key_Insert);
    ASSERT_EQ(dialogos->count(), 1);
    EXPECT_TRUE(dialogos->last().title.contains(QStringLiteral("ListView1_KeyDown")));
    EXPECT_TRUE(dialogos->last().prompt.contains(QStringLiteral("(380)")));
    EXPECT_EQ(lista().text(1, 1), QStringLiteral("ACTIVO CORRIENTE"));
    // Ignore goes on with the tick, which fails the same way.
    dialogos->answer(ui::vbIgnore);
    dialogos->answer(ui::vbIgnore);
    QTest::keyClick(&lista(), Qt::Key_Insert);
    EXPECT_EQ(dialogos->count(), 3);
    EXPECT_FALSE(lista().isChecked(1));
}

TEST_F(LibFrmCons3Test, NuevoIniciaElProgramaDeLaTabla)
{
    // The empty third entry leaves a gap, so "vendedores" and "articulos" stay in the fourth and
    // fifth positions.
    instalaProgramas(QStringLiteral("tablas, clientes,,vendedores,articulos"));
    struct Caso {
        const char *tabla;
        const char *programa; // "" none started
        const char *parametro;
    };
    // Traced: V_TA tables and MA_CUENTAS start "tablas" with the table name; clients and
    // suppliers, in any case, start "clientes" with 1 or 0; articles and sellers start their own
    // programs with no parameter.
    const Caso casos[] = {
        {"V_TA_RUBROS", "tablas", "V_TA_RUBROS"},  {"V_TA_UNIDAD", "tablas", "V_TA_UNIDAD"},
        {"VT_CLIENTES", "clientes", "1"},          {"vt_proveedores", "clientes", "0"},
        {"V_TA_Tecnicos", "", ""},                 {"V_TA_VENDEDORES", "vendedores", ""},
        {"V_MA_ARTICULOS", "articulos", ""},       {"VT_MA_ARTICULOS", "articulos", ""},
        {"MA_CUENTAS", "tablas", "MA_CUENTAS"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tabla);
        programa.clear();
        argumentos.clear();
        dialogos->clear();
        frm = std::make_unique<Lib_FrmCons3>();
        // The table is the word after the statement's first "from": here
        // it stands in a column's name, so no table is read.
        frm->sql = QStringLiteral("SELECT 1 AS [from %1 ]").arg(QLatin1String(c.tabla));
        frm->Form_Load();
        ASSERT_EQ(frm->TablaConsulta(), QLatin1String(c.tabla));
        QTest::mouseClick(frm->CmdNuevo, Qt::LeftButton);
        // When no program applies, nothing is started and the only dialog starts with "Opcion no
        // Implementada!".
        if (*c.programa) {
            EXPECT_EQ(programa, db.folder() + QLatin1String(c.programa));
            ASSERT_FALSE(argumentos.isEmpty());
            EXPECT_TRUE(argumentos.last().contains(QStringLiteral("@ParametroAdicional=") + QLatin1String(c.parametro)
                                                   + QStringLiteral(";")))
                << argumentos.last().toStdString();
            EXPECT_EQ(dialogos->count(), 0);
        } else {
            EXPECT_TRUE(programa.isEmpty());
            ASSERT_EQ(dialogos->count(), 1);
            EXPECT_TRUE(dialogos->last().prompt.startsWith(QStringLiteral("Opcion no Implementada!")));
        }
    }
}

TEST_F(LibFrmCons3Test, F5AchicaEnElServidorYNuevaBusquedaRestaura)
{
    // With LIKE on, blanks become wildcards inside the pattern: "de iva" becomes '%de%iva%'.
    frm->CfgUsaConsultaLIKE = true;
    muestra(QStringLiteral("SELECT TOP 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)  ORDER BY DESCRIPCION"));
    const int todas = lista().rowCount();
    ASSERT_EQ(todas, db.cuenta(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS")));
    const QString inicial = frm->SqlInicial();

    caja(0).setFocus();
    QTest::keyClicks(&caja(0), QStringLiteral("de iva"));
    QTest::keyClick(&caja(0), Qt::Key_F5);
    // The column as the result names it (the embedded engine gives the
    // table's own spelling).
    EXPECT_EQ(frm->sql.toStdString(), std::string("SELECT TOP 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)   "
                                                  "WHERE Descripcion LIKE '%de%iva%' ORDER BY DESCRIPCION  "));
    EXPECT_EQ(columna(0), (std::vector<QString>{QStringLiteral("Percepciones de IVA sufridas"),
                                                QStringLiteral("Retenciones de IVA a depositar")}));
    // The box is emptied after the narrowing, ready for another condition.
    EXPECT_EQ(caja(0).currentText(), QString());

    // A second [F5] in the other box adds its condition.
    frm->CfgUsaConsultaLIKE = false;
    caja(1).setFocus();
    QTest::keyClicks(&caja(1), QStringLiteral("2102"));
    QTest::keyClick(&caja(1), Qt::Key_F5);
    EXPECT_EQ(columna(0), (std::vector<QString>{QStringLiteral("Retenciones de IVA a depositar")}));
    EXPECT_EQ(lista().rowCount(), 1);
    // SqlInicial keeps the statement as first loaded, which CmdNueva reloads to restore all rows.
    EXPECT_EQ(frm->SqlInicial(), inicial);

    QTest::mouseClick(frm->CmdNueva, Qt::LeftButton);
    EXPECT_EQ(lista().rowCount(), todas);
    EXPECT_TRUE(caja(0).hasFocus());
    EXPECT_EQ(dialogos->count(), 0);
}

TEST_F(LibFrmCons3Test, F5ConUnTextoQueNombraPalabrasClave)
{
    muestra(QStringLiteral("SELECT DESCRIPCION,CODIGO FROM MA_CUENTAS ORDER BY DESCRIPCION"));
    caja(0).setFocus();
    // "order by" inside the typed text stays within the quotes, so the statement's own ORDER BY is
    // kept at the end.
    QTest::keyClicks(&caja(0), QStringLiteral("ab order by x"));
    QTest::keyClick(&caja(0), Qt::Key_F5);
    EXPECT_EQ(lista().rowCount(), 0);
    // The quote is doubled in the pattern and the new condition is joined with AND to the earlier
    // one.
    QTest::keyClicks(&caja(0), QStringLiteral("c'd"));
    QTest::keyClick(&caja(0), Qt::Key_F5);
    EXPECT_EQ(frm->sql.toStdString(), std::string("SELECT DESCRIPCION,CODIGO FROM MA_CUENTAS  WHERE Descripcion LIKE "
                                                  "'ab order by x%'  AND Descripcion LIKE 'c''d%' ORDER BY DESCRIPCION   "));
    EXPECT_EQ(lista().rowCount(), 0);
    // With no rows the columns of the statement are still shown.
    EXPECT_EQ(lista().columnCount(), 2);
    EXPECT_EQ(dialogos->count(), 0);
}

TEST_F(LibFrmCons3Test, SentenciaQueFallaSeInformaYLaVentanaSigue)
{
    // Abort answers the recordset error dialog; the window stays up with an empty list.
    dialogos->answer(ui::vbAbort); // the data layer's dialog
    frm->sql = QStringLiteral("SELECT NOEXISTE FROM MA_CUENTAS");
    frm->Form_Load();
    ASSERT_GE(dialogos->count(), 1);
    EXPECT_TRUE(dialogos->shown().first().title.contains(QStringLiteral("AbrirRecordset")));
    EXPECT_EQ(lista().rowCount(), 0);
}

TEST_F(LibFrmCons3Test, UsarUDBCLeePorElSegundoObjetoYSeApagaAlDescargar)
{
    // UsarUDBC makes the load read through the second connection object instead of gDB.
    frm->UsarUDBC = true;
    frm->sql = kCuentas;
    frm->Form_Load();
    // Nothing connects the second object: its own dialog reports the open.
    ASSERT_GE(dialogos->count(), 1);
    EXPECT_TRUE(dialogos->shown().first().title.contains(QStringLiteral("AbrirRecordset")));
    EXPECT_EQ(lista().rowCount(), 0);
    frm->Form_Unload();
    // Form_Unload switches UsarUDBC off again.
    EXPECT_FALSE(frm->UsarUDBC);
}

TEST_F(LibFrmCons3Test, AnchosGuardadosVuelvenEnLaProximaCarga)
{
    const QString ruta = db.folder() + QStringLiteral("CONSULTASLEN.QVN");
    // Lines are matched without regard to case: "ma_cuentas" applies to MA_CUENTAS.
    ASSERT_TRUE(Win1252::writeFile(ruta, QStringLiteral("\"VT_CLIENTES\",\"100|\"\r\n\"ma_cuentas\",\"1500|\"\r\n")));
    frm->GrabarCfg = true;
    frm->sql = kCuentas;
    frm->Form_Load();
    // The stored line has one width for two columns: the first takes it.
    EXPECT_EQ(lista().columnWidthTwips(0), 1500);
    EXPECT_EQ(lista().columnWidthTwips(1), letrasX(60));
    lista().setColumnWidthTwips(1, 2400);
    frm->close();
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // On close with GrabarCfg the line is rewritten in capitals, one width per column each ending
    // in "|", and the other lines are kept.
    EXPECT_EQ(f.readAll(), QByteArray("\"VT_CLIENTES\",\"100|\"\r\n\"MA_CUENTAS\",\"1500|2400|\"\r\n"));

    frm = std::make_unique<Lib_FrmCons3>();
    frm->sql = kCuentas;
    frm->Form_Load();
    EXPECT_EQ(lista().columnWidthTwips(1), 2400);
    // The box follows the stored width: (2400 - 50 + 7) / 15 = 157 pixels.
    EXPECT_EQ(caja(1).width(), (2400 - 50 + 7) / 15);
    // Without GrabarCfg the unload writes nothing.
    lista().setColumnWidthTwips(1, 3000);
    frm.reset();
    frm = std::make_unique<Lib_FrmCons3>();
    frm->sql = kCuentas;
    frm->Form_Load();
    EXPECT_EQ(lista().columnWidthTwips(1), 2400);
}

TEST_F(LibFrmCons3Test, UnFalloAlGuardarLosAnchosSeMuestraAlDescargar)
{
    // A folder with the auxiliary file's name makes the save fail.
    ASSERT_TRUE(QDir(db.folder()).mkdir(QStringLiteral("CONSULTASLEN.AUX")));
    frm->GrabarCfg = true;
    frm->sql = kCuentas;
    frm->Form_Load();
    frm->Form_Unload();
    ASSERT_EQ(dialogos->count(), 1);
    EXPECT_EQ(dialogos->last().title, QStringLiteral("Aviso al Operador"));
    EXPECT_EQ(dialogos->last().style, ui::vbOKOnly + ui::vbCritical);
    EXPECT_TRUE(dialogos->last().prompt.contains(QStringLiteral("CONSULTASLEN.AUX")));
    // The widths file itself is never created.
    EXPECT_FALSE(QFile::exists(db.folder() + QStringLiteral("CONSULTASLEN.QVN")));
}

TEST_F(LibFrmCons3Test, DesplazamientoHorizontalMueveLasCajasYLaLista)
{
    muestra(QStringLiteral("SELECT Clave, Valor, Grupo, ValorAux FROM TA_CONFIGURACION"));
    ASSERT_GT(frm->HScroll1->maximum(), 0);
    const int antes = frm->picFields->x();
    // One scroll step of 480 twips moves the boxes left by 480 / 15 = 32 pixels.
    frm->HScroll1->setValue(480);
    EXPECT_EQ(frm->picFields->x(), antes - 32);
}

TEST_F(LibFrmCons3Test, EncabezadosDePrecioSoloEnListasDePrecios)
{
    struct Caso {
        const char *vista;
        const char *valoresDefault;
        const char *encabezado;
        int letrasDescripcion;
    };
    // PRECIO3 is shown as "Mayorista" on STK_MA_ARTICULOS and V_MA_ARTICULOS but keeps its name on
    // VT_MA_ARTICULOS, where "@10" also widens the description from 60 to 70 letters.
    const Caso casos[] = {
        {"STK_MA_ARTICULOS", "@10", "Mayorista", 60},
        {"V_MA_ARTICULOS", "", "Mayorista", 60},
        {"VT_MA_ARTICULOS", "@10", "PRECIO3", 70},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.vista);
        frm = std::make_unique<Lib_FrmCons3>();
        frm->ValoresDefault = QString::fromUtf8(c.valoresDefault);
        frm->sql = QStringLiteral("SELECT DESCRIPCION, IDARTICULO, PRECIO3 FROM %1").arg(QLatin1String(c.vista));
        frm->Form_Load();
        ASSERT_EQ(lista().columnCount(), 3);
        EXPECT_EQ(lista().columnHeading(2), QLatin1String(c.encabezado));
        EXPECT_EQ(lista().columnWidthTwips(0), letrasX(c.letrasDescripcion));
        // The box's data field keeps the statement's column name whatever the heading shows.
        EXPECT_EQ(caja(2).property(AyudaTeclado::kDataField).toString(), QStringLiteral("PRECIO3"));
    }
}

TEST_F(LibFrmCons3Test, ColoresDeStock)
{
    const QString sql = QStringLiteral("SELECT DESCRIPCION, IDARTICULO, PUNTOPEDIDO, STOCK FROM STK_MA_ARTICULOS "
                                       "WHERE IDARTICULO IN ('1006', '1001', '1002', '1003', '1007', '2005')");
    struct Caso {
        const char *articulo;
        int nivel;
    };
    // Reorder point and stock: 0 and 2500, 200 and 850, 200 and 120, 500
    // and 500, 0 and 0, 0 and -6.
    const Caso casos[] = {{"1006", 1}, {"1001", 2}, {"1002", 3}, {"1003", 4}, {"1007", 4}, {"2005", 4}};
    // The colour expected for level n is colores[n - 1].
    const QColor colores[] = {QColor(0, 128, 0), QColor(0, 0, 128), QColor(255, 0, 0), QColor(255, 128, 0)};
    struct Variante {
        const char *nombre;
        const char *muestra;
        const char *nivel4;
    };
    // Traced: "si" colours every row; "SI" with a blank fourth level leaves level-4 rows plain;
    // "NO" colours nothing. Levels are accepted both as text and as integers.
    for (const Variante v : {Variante{"all four colours", "si", "33023"}, Variante{"a blank colour", "SI", " "},
                             Variante{"colours off", "NO", "33023"}}) {
        SCOPED_TRACE(v.nombre);
        frm = std::make_unique<Lib_FrmCons3>();
        frm->MuestraStock = QString::fromUtf8(v.muestra);
        frm->StkNivel1 = Variant(QStringLiteral("32768"));
        frm->StkNivel2 = Variant(qint32(8388608));
        frm->StkNivel3 = Variant(QStringLiteral("255"));
        frm->StkNivel4 = Variant(QString::fromUtf8(v.nivel4));
        frm->sql = sql;
        frm->Form_Load();
        ASSERT_EQ(lista().rowCount(), 6);
        for (const Caso &c : casos) {
            SCOPED_TRACE(c.articulo);
            const int r = fila(1, QLatin1String(c.articulo));
            ASSERT_GE(r, 0);
            const bool coloreada = QLatin1String(v.muestra) == QLatin1String("si") ||
                (QLatin1String(v.muestra) == QLatin1String("SI") && c.nivel != 4);
            for (int col = 0; col < 4; ++col) {
                // A coloured row is also bold, in each of its four columns.
                EXPECT_EQ(lista().isBold(r, col), coloreada) << col;
                EXPECT_EQ(lista().colour(r, col),
                          coloreada ? std::optional<QColor>(colores[c.nivel - 1]) : std::nullopt)
                    << col;
            }
        }
    }
}

TEST_F(LibFrmCons3Test, F12InformaUnFaltante)
{
    gDB->gUsuario = QStringLiteral("ana");
    muestra(QStringLiteral("SELECT DESCRIPCION, IDARTICULO, STOCK FROM V_MA_ARTICULOS ORDER BY DESCRIPCION"));
    // EsArticulos is what enables the F12 report in this list.
    ASSERT_TRUE(frm->EsArticulos());
    const QString faltantes = QStringLiteral("SELECT COUNT(*) FROM V_MV_FALTANTES");

    // No row selected: nothing to report.
    lista().setFocus();
    QTest::keyClick(&lista(), Qt::Key_F12);
    EXPECT_EQ(dialogos->count(), 0);

    lista().setSelectedRow(fila(1, QStringLiteral("1008")));
    // Answering No writes nothing to V_MV_FALTANTES.
    dialogos->answer(ui::vbNo);
    QTest::keyClick(&lista(), Qt::Key_F12);
    ASSERT_EQ(dialogos->count(), 1);
    EXPECT_EQ(dialogos->last().prompt,
              QStringLiteral("Desea informar el articulo 1008 Bulón 5/8 x 4\" con tuerca\r\ncomo un faltante de stock?"));
    EXPECT_EQ(dialogos->last().title, QStringLiteral("Atención!"));
    EXPECT_EQ(dialogos->last().style, ui::vbYesNo + ui::vbQuestion);
    EXPECT_EQ(db.cuenta(faltantes), 0);

    // From a search box too: the window sees the key first.
    caja(0).setFocus();
    dialogos->answer(ui::vbYes);
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    QTest::keyClick(&caja(0), Qt::Key_F12);
    ASSERT_EQ(db.cuenta(faltantes), 1);
    EXPECT_EQ(caja(0).currentText(), QString());
    ado::Connection cn;
    cn.Open(db.connectionString());
    ado::Recordset rs = cn.Execute(QStringLiteral("SELECT FechaHora, IdArticulo, Descripcion, Usuario FROM V_MV_FALTANTES"));
    // The article code is stored right-justified to 25 characters, next to its description, the
    // current user and the time of the report.
    EXPECT_EQ(rs.value(QStringLiteral("IdArticulo")).toString(), QStringLiteral("1008").rightJustified(25));
    EXPECT_EQ(rs.value(QStringLiteral("Descripcion")).toString(), QStringLiteral("Bulón 5/8 x 4\" con tuerca"));
    EXPECT_EQ(rs.value(QStringLiteral("Usuario")).toString(), QStringLiteral("ana"));
    const QDateTime cuando = rs.value(QStringLiteral("FechaHora")).toDateTime();
    EXPECT_GE(cuando, antes);
    EXPECT_LE(cuando, QDateTime::currentDateTime());
}

TEST_F(LibFrmCons3Test, F12FueraDeListasDeArticulosSigueAlControl)
{
    muestra(kCuentas);
    lista().setFocus();
    lista().setSelectedRow(1);
    // Outside article lists F12 is passed on: no dialog, and nothing is typed into the search box.
    QTest::keyClick(&lista(), Qt::Key_F12);
    EXPECT_EQ(dialogos->count(), 0);
    EXPECT_EQ(caja(0).currentText(), QString());
}

TEST_F(LibFrmCons3Test, StkMaArticulosCompartenLaLineaDeVtMaArticulos)
{
    // Only the first and fifth entries are named, so articles start "articulos" and other tables
    // start "tablas".
    instalaProgramas(QStringLiteral("tablas,,,,articulos"));
    const QString sql = QStringLiteral("SELECT DESCRIPCION, IDARTICULO FROM Stk_ma_articulos");

    // Without a width file the table keeps its name.
    frm->sql = sql;
    frm->Form_Load();
    EXPECT_EQ(frm->TablaConsulta(), QStringLiteral("Stk_ma_articulos"));
    frm->CmdNuevo_Click();
    EXPECT_EQ(programa, db.folder() + QStringLiteral("tablas"));
    EXPECT_TRUE(argumentos.last().contains(QStringLiteral("@ParametroAdicional=Stk_ma_articulos;")));

    // With a width line for VT_MA_ARTICULOS, the Stk_ma_articulos statement takes that line's
    // table name and widths, and Nuevo then starts the articles program.
    ASSERT_TRUE(Win1252::writeFile(db.folder() + QStringLiteral("CONSULTASLEN.QVN"),
                                   QStringLiteral("\"VT_MA_ARTICULOS\",\"3000|1200|\"\r\n")));
    frm = std::make_unique<Lib_FrmCons3>();
    frm->sql = sql;
    frm->Form_Load();
    EXPECT_EQ(frm->TablaConsulta(), QStringLiteral("VT_MA_ARTICULOS"));
    EXPECT_EQ(lista().columnWidthTwips(0), 3000);
    EXPECT_EQ(lista().columnWidthTwips(1), 1200);
    frm->CmdNuevo_Click();
    EXPECT_EQ(programa, db.folder() + QStringLiteral("articulos"));
}

} // namespace
