#include "platform/grid/flexgrid.h"

#include <QHeaderView>

namespace {

constexpr int kTwipsPerPixel = 15;

} // namespace

FlexGrid::FlexGrid(QWidget *parent)
    : QTableWidget(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTableWidget::currentCellChanged, this, [this](int, int, int, int) { emit rowColChanged(); });
    connect(this, &QTableWidget::cellClicked, this, [this](int r, int c) { emit cellClicked2(r, c); });
}

int FlexGrid::Rows() const { return rowCount(); }
void FlexGrid::setRows(int rows) { setRowCount(rows); }
int FlexGrid::Cols() const { return columnCount(); }
void FlexGrid::setCols(int cols) { setColumnCount(cols); }
int FlexGrid::FixedRows() const { return property("fixedRows").toInt(); }
void FlexGrid::setFixedRows(int rows) { setProperty("fixedRows", rows); }
int FlexGrid::FixedCols() const { return property("fixedCols").toInt(); }
void FlexGrid::setFixedCols(int cols) { setProperty("fixedCols", cols); }

QString FlexGrid::TextMatrix(int row, int col) const
{
    const QTableWidgetItem *cell = item(row, col);
    return cell ? cell->text() : QString();
}

void FlexGrid::setTextMatrix(int row, int col, const QString &text)
{
    QTableWidgetItem *cell = item(row, col);
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(row, col, cell);
    }
    cell->setText(text);
}

int FlexGrid::Row() const { return currentRow(); }
void FlexGrid::setRow(int row) { setCurrentCell(row, currentColumn() < 0 ? 0 : currentColumn()); }
int FlexGrid::Col() const { return currentColumn(); }
void FlexGrid::setCol(int col) { setCurrentCell(currentRow() < 0 ? 0 : currentRow(), col); }

int FlexGrid::ColWidth(int col) const { return columnWidth(col) * kTwipsPerPixel; }
void FlexGrid::setColWidth(int col, int twips) { setColumnWidth(col, twips / kTwipsPerPixel); }

QRect FlexGrid::CellRect() const
{
    return visualItemRect(currentItem());
}

void FlexGrid::AddItem(const QString &tabSeparated, int index)
{
    const int row = index < 0 ? rowCount() : index;
    insertRow(row);
    const QStringList cells = tabSeparated.split(QLatin1Char('\t'));
    for (int c = 0; c < cells.size() && c < columnCount(); ++c)
        setTextMatrix(row, c, cells.at(c));
}

void FlexGrid::RemoveItem(int row) { removeRow(row); }

void FlexGrid::Clear()
{
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            setTextMatrix(r, c, QString());
}
