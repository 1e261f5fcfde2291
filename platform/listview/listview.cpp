#include "platform/listview/listview.h"

#include "platform/ui/twips.h"

#include <QHeaderView>
#include <QKeyEvent>


ListView::ListView(QWidget *parent)
    : QTreeView(parent)
    , m_model(new ListModel(this))
{
    setModel(m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(true);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    // A column may be as narrow as its width says, down to nothing.
    header()->setMinimumSectionSize(0);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(header(), &QHeaderView::sectionClicked, this, &ListView::columnClicked);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit rowDoubleClicked(index.row());
    });
}

void ListView::clearColumns()
{
    m_model->clearColumns();
}

void ListView::addColumn(const QString &heading, int widthTwips)
{
    m_model->addColumn(heading);
    header()->resizeSection(m_model->columnCount() - 1, twips::px(widthTwips));
}

int ListView::columnCount() const
{
    return m_model->columnCount();
}

QString ListView::columnHeading(int column) const
{
    return m_model->heading(column);
}

int ListView::columnLeftTwips(int column) const
{
    return header()->sectionPosition(column) * twips::kPorPixel;
}

int ListView::columnWidthTwips(int column) const
{
    return header()->sectionSize(column) * twips::kPorPixel;
}

void ListView::setColumnWidthTwips(int column, int widthTwips)
{
    header()->resizeSection(column, twips::px(std::max(0, widthTwips)));
}

QStyleOptionViewItem ListView::cellOption(int column, const QFont &font) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.font = font;
    option.fontMetrics = QFontMetrics(font);
    option.features |= QStyleOptionViewItem::HasDisplay;
    if (column == 0 && m_model->checkable()) {
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        option.checkState = Qt::Checked;
    }
    if (column == 0 && m_model->hasImages())
        option.features |= QStyleOptionViewItem::HasDecoration;
    return option;
}

int ListView::cellWidthTwips(int column, const QString &text) const
{
    QStyleOptionViewItem option = cellOption(column, font());
    option.text = text;
    return style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width() * twips::kPorPixel;
}

void ListView::fitColumnToCells(int column)
{
    if (column < 0 || column >= columnCount() || rowCount() == 0)
        return;
    QFont bold = font();
    bold.setBold(true);
    const QFont *const fonts[] = {&font(), &bold};
    // What a cell adds to its text's own width, and each Latin-1
    // character's advance, so that most texts are judged without being laid
    // out: a text's width is at most the sum of its characters' advances
    // (kerning draws pairs together), give or take a tenth.
    int extra[2];
    int advance[2][256];
    int widest[2] = {0, 0};
    for (int f = 0; f < 2; ++f) {
        const QFontMetrics metrics(*fonts[f]);
        QStyleOptionViewItem option = cellOption(column, *fonts[f]);
        option.text = QStringLiteral("X");
        extra[f] = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width()
            - metrics.horizontalAdvance(option.text);
        for (int c = 0; c < 256; ++c) {
            advance[f][c] = metrics.horizontalAdvance(QChar(c));
            widest[f] = std::max(widest[f], advance[f][c]);
        }
    }
    const int width = header()->sectionSize(column);
    int needed = width;
    for (int row = 0; row < rowCount(); ++row) {
        const QString &text = m_model->text(row, column);
        if (text.isEmpty())
            continue;
        const int f = isBold(row, column) ? 1 : 0;
        // Short texts fit whatever their characters.
        const qsizetype bound = text.size() * widest[f];
        if (bound + bound / 10 + extra[f] <= needed)
            continue;
        int estimate = 0;
        bool latin1 = true;
        for (const QChar c : text) {
            if (c.unicode() > 255) {
                latin1 = false;
                break;
            }
            estimate += advance[f][c.unicode()];
        }
        if (latin1 && estimate + estimate / 10 + extra[f] <= needed)
            continue;
        QStyleOptionViewItem option = cellOption(column, *fonts[f]);
        option.text = text;
        needed = std::max(needed, style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width());
    }
    if (needed > width)
        header()->resizeSection(column, needed);
}

void ListView::clearRows()
{
    m_model->clearRows();
}

void ListView::addRows(std::vector<ListRow> rows)
{
    m_model->appendRows(std::move(rows));
    if (m_sorted)
        sortNow();
}

int ListView::rowCount() const
{
    return m_model->rowCount();
}

const QString &ListView::text(int row, int column) const
{
    return m_model->text(row, column);
}

void ListView::setText(int row, int column, const QString &text)
{
    m_model->cell(row, column).text = text;
    m_model->cellChanged(row, column);
}

bool ListView::isChecked(int row) const
{
    return m_model->row(row).checked;
}

void ListView::setChecked(int row, bool checked)
{
    m_model->setChecked(row, checked);
}

bool ListView::isBold(int row, int column) const
{
    const ListRow &r = m_model->row(row);
    return static_cast<size_t>(column) < r.cells.size() && r.cells[static_cast<size_t>(column)].bold;
}

void ListView::setBold(int row, int column, bool bold)
{
    m_model->cell(row, column).bold = bold;
    m_model->cellChanged(row, column);
}

std::optional<QColor> ListView::colour(int row, int column) const
{
    const ListRow &r = m_model->row(row);
    if (static_cast<size_t>(column) >= r.cells.size() || !r.cells[static_cast<size_t>(column)].hasColour)
        return std::nullopt;
    return QColor(r.cells[static_cast<size_t>(column)].colour);
}

void ListView::setColour(int row, int column, const QColor &colour)
{
    ListCell &c = m_model->cell(row, column);
    c.colour = colour.rgb();
    c.hasColour = true;
    m_model->cellChanged(row, column);
}

bool ListView::checkBoxes() const
{
    return m_model->checkable();
}

void ListView::setCheckBoxes(bool on)
{
    m_model->setCheckable(on);
}

void ListView::setSmallImages(QList<QIcon> images)
{
    m_model->setImages(std::move(images));
}

int ListView::rowImage(int row) const
{
    return m_model->row(row).image;
}

void ListView::setSorted(bool sorted)
{
    m_sorted = sorted;
    if (m_sorted)
        sortNow();
}

void ListView::setSortColumn(int column)
{
    m_sortColumn = column;
    if (m_sorted)
        sortNow();
}

void ListView::setSortOrder(Qt::SortOrder order)
{
    m_sortOrder = order;
    if (m_sorted)
        sortNow();
}

void ListView::sortNow()
{
    m_model->sortRows(m_sortColumn, m_sortOrder);
}

int ListView::selectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ListView::setSelectedRow(int row)
{
    if (row < 0 || row >= rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ListView::ensureRowVisible(int row)
{
    if (row >= 0 && row < rowCount())
        scrollTo(m_model->index(row, 0));
}

void ListView::keyPressEvent(QKeyEvent *event)
{
    bool handled = false;
    emit keyPressed(event, &handled);
    if (handled) {
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void ListView::keyboardSearch(const QString &)
{
    // Typed characters belong to the window's own search, not to the list.
}
