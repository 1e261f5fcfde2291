#include "platform/listview/listmodel.h"

#include <QFont>

#include <algorithm>
#include <numeric>

namespace {

const QString &emptyText()
{
    static const QString empty;
    return empty;
}

} // namespace

ListModel::ListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int ListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_headings.size());
}

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const ListRow &r = m_rows[static_cast<size_t>(index.row())];
    const size_t column = static_cast<size_t>(index.column());
    const ListCell *c = column < r.cells.size() ? &r.cells[column] : nullptr;
    switch (role) {
    case Qt::DisplayRole:
        return c ? c->text : QString();
    case Qt::ForegroundRole:
        if (c && c->hasColour)
            return QColor(c->colour);
        return {};
    case Qt::FontRole:
        if (c && c->bold) {
            // Only the weight: the view's own font gives the rest.
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::DecorationRole:
        if (column == 0 && r.image > 0 && r.image <= m_images.size())
            return m_images.at(r.image - 1);
        return {};
    case Qt::CheckStateRole:
        if (m_checkable && column == 0)
            return r.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

bool ListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || !m_checkable || index.column() != 0)
        return false;
    setChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags ListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (m_checkable && index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_headings.size())
        return {};
    return m_headings.at(section);
}

void ListModel::clearColumns()
{
    if (m_headings.isEmpty())
        return;
    beginRemoveColumns(QModelIndex(), 0, static_cast<int>(m_headings.size()) - 1);
    m_headings.clear();
    endRemoveColumns();
}

void ListModel::addColumn(const QString &heading)
{
    const int at = static_cast<int>(m_headings.size());
    beginInsertColumns(QModelIndex(), at, at);
    m_headings.append(heading);
    endInsertColumns();
}

QString ListModel::heading(int column) const
{
    return column >= 0 && column < m_headings.size() ? m_headings.at(column) : QString();
}

void ListModel::clearRows()
{
    if (m_rows.empty())
        return;
    // Not a model reset: that would give the header its default widths.
    beginRemoveRows(QModelIndex(), 0, static_cast<int>(m_rows.size()) - 1);
    m_rows.clear();
    endRemoveRows();
}

void ListModel::appendRows(std::vector<ListRow> rows)
{
    if (rows.empty())
        return;
    const int first = static_cast<int>(m_rows.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.size()) - 1);
    if (m_rows.empty()) {
        m_rows = std::move(rows);
    } else {
        // Grown by doubling: rows added a few at a time stay linear.
        const size_t needed = m_rows.size() + rows.size();
        if (needed > m_rows.capacity())
            m_rows.reserve(std::max(needed, 2 * m_rows.capacity()));
        std::move(rows.begin(), rows.end(), std::back_inserter(m_rows));
    }
    endInsertRows();
}

const QString &ListModel::text(int row, int column) const
{
    const ListRow &r = m_rows[static_cast<size_t>(row)];
    return column >= 0 && static_cast<size_t>(column) < r.cells.size() ? r.cells[static_cast<size_t>(column)].text
                                                                        : emptyText();
}

ListCell &ListModel::cell(int row, int column)
{
    ListRow &r = m_rows[static_cast<size_t>(row)];
    if (r.cells.size() <= static_cast<size_t>(column))
        r.cells.resize(static_cast<size_t>(column) + 1);
    return r.cells[static_cast<size_t>(column)];
}

void ListModel::cellChanged(int row, int column)
{
    if (column < columnCount()) {
        const QModelIndex i = index(row, column);
        emit dataChanged(i, i);
    }
}

void ListModel::setChecked(int row, bool checked)
{
    ListRow &r = m_rows[static_cast<size_t>(row)];
    if (r.checked == checked)
        return;
    r.checked = checked;
    if (m_checkable && columnCount() > 0) {
        const QModelIndex i = index(row, 0);
        emit dataChanged(i, i, {Qt::CheckStateRole});
    }
}

void ListModel::setCheckable(bool on)
{
    if (m_checkable == on)
        return;
    m_checkable = on;
    if (!m_rows.empty() && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

void ListModel::setImages(QList<QIcon> images)
{
    m_images = std::move(images);
    if (!m_rows.empty() && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

void ListModel::sortRows(int column, Qt::SortOrder order)
{
    if (m_rows.size() < 2 || column < 0)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> permutation(m_rows.size());
    std::iota(permutation.begin(), permutation.end(), 0);
    const auto less = [&](int a, int b) {
        const int c = text(a, column).compare(text(b, column), Qt::CaseInsensitive);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    };
    std::stable_sort(permutation.begin(), permutation.end(), less);

    std::vector<ListRow> sorted;
    sorted.reserve(m_rows.size());
    std::vector<int> newPlace(m_rows.size());
    for (size_t i = 0; i < permutation.size(); ++i) {
        sorted.push_back(std::move(m_rows[static_cast<size_t>(permutation[i])]));
        newPlace[static_cast<size_t>(permutation[i])] = static_cast<int>(i);
    }
    m_rows = std::move(sorted);

    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &i : before)
        after.append(index(newPlace[static_cast<size_t>(i.row())], i.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
