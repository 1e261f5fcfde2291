#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// One cell of a list row: its text, and optionally its own text colour and
// bold face.
struct ListCell
{
    QString text;
    QRgb colour = 0;
    bool hasColour = false;
    bool bold = false;
};

// One row of a list: cell 0 is the row's main text, cells 1 to n - 1 its
// sub-items. A row may hold fewer cells than the list has columns (the
// missing ones read as empty) or more (kept, not shown).
struct ListRow
{
    std::vector<ListCell> cells;
    bool checked = false;
    // The row's small image: its position (from 1) in the list's images;
    // 0 for none.
    int image = 0;
};

// The rows and headings behind ListView: a flat table kept in display order.
// Sorting reorders the rows themselves, so a row's position is always its
// place on screen.
class ListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Columns.
    void clearColumns();
    void addColumn(const QString &heading);
    QString heading(int column) const;

    // Rows.
    void clearRows();
    void appendRows(std::vector<ListRow> rows);
    const ListRow &row(int row) const { return m_rows[static_cast<size_t>(row)]; }
    // The cell's text; empty beyond the row's cells.
    const QString &text(int row, int column) const;
    // Writes a cell, growing the row to reach it.
    ListCell &cell(int row, int column);
    void cellChanged(int row, int column);
    void setChecked(int row, bool checked);

    bool checkable() const { return m_checkable; }
    void setCheckable(bool on);

    // The small images that rows name by position (from 1), shown before
    // the row's text.
    void setImages(QList<QIcon> images);
    bool hasImages() const { return !m_images.isEmpty(); }

    // Sorts the rows by a column's texts (compared without regard to letter
    // case, ties kept in their order); persistent indexes follow their rows.
    void sortRows(int column, Qt::SortOrder order);

private:
    std::vector<ListRow> m_rows;
    QStringList m_headings;
    QList<QIcon> m_images;
    bool m_checkable = false;
};
