#include "platform/listview/listview.h"

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

ListRow fila(std::initializer_list<const char *> textos, bool marcada = false)
{
    ListRow r;
    for (const char *t : textos)
        r.cells.push_back(ListCell{QString::fromUtf8(t)});
    r.checked = marcada;
    return r;
}

// A list of three columns and four rows, shown.
class ListViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lista.resize(400, 300);
        lista.addColumn(QStringLiteral("CODIGO"), 1440);
        lista.addColumn(QStringLiteral("DESCRIPCION"), 2880);
        lista.addColumn(QStringLiteral("PRECIO"), 905);
        std::vector<ListRow> filas;
        filas.push_back(fila({"3", "banco"}));
        filas.push_back(fila({"1", "Caja", "10"}));
        filas.push_back(fila({"2", "Bancos", "7", "oculta"}));
        filas.push_back(fila({"4", "caja", "1"}));
        lista.addRows(std::move(filas));
        lista.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&lista));
    }

    std::vector<QString> columna(int c) const
    {
        std::vector<QString> out;
        for (int r = 0; r < lista.rowCount(); ++r)
            out.push_back(lista.text(r, c));
        return out;
    }

    ListView lista;
};

TEST_F(ListViewTest, ColumnasEnTwips)
{
    EXPECT_EQ(lista.columnCount(), 3);
    EXPECT_EQ(lista.columnHeading(1), QStringLiteral("DESCRIPCION"));
    EXPECT_EQ(lista.columnWidthTwips(0), 1440);
    EXPECT_EQ(lista.columnWidthTwips(2), 900); // whole pixels
    EXPECT_EQ(lista.columnLeftTwips(0), 0);
    EXPECT_EQ(lista.columnLeftTwips(2), 1440 + 2880);
    lista.setColumnWidthTwips(0, 3000);
    EXPECT_EQ(lista.columnLeftTwips(1), 3000);
    // Removing the rows keeps the widths.
    lista.clearRows();
    EXPECT_EQ(lista.rowCount(), 0);
    EXPECT_EQ(lista.columnWidthTwips(0), 3000);
    lista.clearColumns();
    EXPECT_EQ(lista.columnCount(), 0);
}

TEST_F(ListViewTest, CeldasYEstilos)
{
    EXPECT_EQ(lista.rowCount(), 4);
    EXPECT_EQ(lista.text(0, 2), QString()); // a cell the row does not hold
    EXPECT_EQ(lista.text(2, 3), QStringLiteral("oculta"));
    lista.setText(0, 2, QStringLiteral("5"));
    EXPECT_EQ(lista.text(0, 2), QStringLiteral("5"));

    EXPECT_FALSE(lista.colour(1, 1).has_value());
    lista.setColour(1, 1, QColor(255, 0, 0));
    lista.setBold(1, 0, true);
    EXPECT_EQ(lista.colour(1, 1), QColor(255, 0, 0));
    EXPECT_TRUE(lista.isBold(1, 0));
    EXPECT_FALSE(lista.isBold(1, 1));
    const QModelIndex celda = lista.model()->index(1, 1);
    EXPECT_EQ(celda.data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_TRUE(lista.model()->index(1, 0).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(lista.model()->index(1, 0).flags().testFlag(Qt::ItemIsEditable));
}

TEST_F(ListViewTest, OrdenComoTextoSinDistinguirMayusculas)
{
    lista.setSelectedRow(2); // "Bancos"
    lista.setSortColumn(1);
    EXPECT_EQ(columna(1), (std::vector<QString>{"banco", "Caja", "Bancos", "caja"})); // not sorted yet
    lista.setSorted(true);
    EXPECT_EQ(columna(1), (std::vector<QString>{"banco", "Bancos", "Caja", "caja"})); // ties keep their order
    EXPECT_EQ(lista.selectedRow(), 1);                                                // the selection follows
    lista.setSortOrder(Qt::DescendingOrder);
    EXPECT_EQ(columna(1), (std::vector<QString>{"Caja", "caja", "Bancos", "banco"}));
    // Texts, not numbers.
    lista.setSortColumn(2);
    lista.setSortOrder(Qt::AscendingOrder);
    EXPECT_EQ(columna(2), (std::vector<QString>{"", "1", "10", "7"}));
    // A sorted list sorts every batch that comes in.
    std::vector<ListRow> mas;
    mas.push_back(fila({"9", "Anticipos", "0"}));
    lista.addRows(std::move(mas));
    EXPECT_EQ(lista.text(1, 1), QStringLiteral("Anticipos"));
}

TEST_F(ListViewTest, SeleccionYTildes)
{
    EXPECT_EQ(lista.selectedRow(), -1);
    lista.setSelectedRow(3);
    lista.ensureRowVisible(3);
    EXPECT_EQ(lista.selectedRow(), 3);
    lista.setSelectedRow(-1);
    EXPECT_EQ(lista.selectedRow(), -1);

    EXPECT_FALSE(lista.model()->index(0, 0).data(Qt::CheckStateRole).isValid());
    lista.setCheckBoxes(true);
    EXPECT_EQ(lista.model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // Space ticks and unticks the selected row.
    lista.setFocus();
    lista.setSelectedRow(1);
    QTest::keyClick(&lista, Qt::Key_Space);
    EXPECT_TRUE(lista.isChecked(1));
    QTest::keyClick(&lista, Qt::Key_Space);
    EXPECT_FALSE(lista.isChecked(1));
    lista.setChecked(2, true);
    EXPECT_EQ(lista.model()->index(2, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
}

TEST_F(ListViewTest, TeclasClicsYDobleClic)
{
    QSignalSpy columnas(&lista, &ListView::columnClicked);
    QSignalSpy dobles(&lista, &ListView::rowDoubleClicked);
    int tomadas = 0;
    QObject::connect(&lista, &ListView::keyPressed, [&](QKeyEvent *e, bool *handled) {
        if (e->key() == Qt::Key_M) {
            ++tomadas;
            *handled = true;
        }
    });
    lista.setFocus();
    lista.setSelectedRow(0);
    // A key the window takes does nothing in the list; the others move it.
    QTest::keyClick(&lista, Qt::Key_M);
    EXPECT_EQ(tomadas, 1);
    EXPECT_EQ(lista.selectedRow(), 0);
    QTest::keyClick(&lista, Qt::Key_Down);
    EXPECT_EQ(lista.selectedRow(), 1);
    // Typed letters never search the list on their own.
    QTest::keyClick(&lista, Qt::Key_C);
    EXPECT_EQ(lista.selectedRow(), 1);

    const int x = lista.header()->sectionViewportPosition(1) + 5;
    QTest::mouseClick(lista.header()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    ASSERT_EQ(columnas.count(), 1);
    EXPECT_EQ(columnas.at(0).at(0).toInt(), 1);

    const QRect r = lista.visualRect(lista.model()->index(2, 1));
    QTest::mouseClick(lista.viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(lista.viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_EQ(dobles.count(), 1);
    EXPECT_EQ(dobles.at(0).at(0).toInt(), 2);
}

} // namespace

// What the list's own delegate needs to draw a cell without eliding it.
int necesitaPx(const ListView &l, int fila, int columna)
{
    QStyleOptionViewItem opcion;
    opcion.initFrom(&l);
    opcion.font = l.font();
    opcion.widget = &l;
    return l.itemDelegate()->sizeHint(opcion, l.model()->index(fila, columna)).width();
}

// A column as wide as cellWidthTwips says shows that text whole, also in
// bold, in a bold list and beside a check box; fitColumnToCells widens only
// a column that would cut a cell, to its widest cell (a pixel or two more
// at most).
TEST_F(ListViewTest, AnchoDeCeldaYColumnasQueNoCortanSuTexto)
{
    lista.setBold(1, 1, true);
    lista.setText(3, 1, QStringLiteral("Ñandú ЖЖЖ caja"));
    for (const bool negrita : {false, true}) {
        for (const bool tildes : {false, true}) {
            SCOPED_TRACE(testing::Message() << "bold list " << negrita << ", check boxes " << tildes);
            QFont letra = lista.font();
            letra.setBold(negrita);
            letra.setPointSize(10);
            lista.setFont(letra);
            lista.setCheckBoxes(tildes);
            for (int c = 0; c < 2; ++c) {
                // The width of a text in the list's font: a bold cell of a
                // list that is not bold is left to the fitting below.
                for (int r = 0; r < lista.rowCount(); ++r) {
                    if (lista.isBold(r, c) && !negrita)
                        continue;
                    lista.setColumnWidthTwips(c, lista.cellWidthTwips(c, lista.text(r, c)));
                    EXPECT_GE(lista.header()->sectionSize(c), necesitaPx(lista, r, c)) << r << "," << c;
                }
                lista.setColumnWidthTwips(c, 15);
                lista.fitColumnToCells(c);
                int mayor = 0;
                for (int r = 0; r < lista.rowCount(); ++r)
                    mayor = std::max(mayor, necesitaPx(lista, r, c));
                EXPECT_GE(lista.header()->sectionSize(c), mayor) << c;
                EXPECT_LE(lista.header()->sectionSize(c), mayor + 2) << c;
                lista.setColumnWidthTwips(c, 6000);
                lista.fitColumnToCells(c);
                EXPECT_EQ(lista.columnWidthTwips(c), 6000) << c;
            }
        }
    }
}
