#include "platform/ui/classicframe.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <qdrawutil.h>

#include <algorithm>
#include <climits>

namespace {

// The etched border is two lines thick.
constexpr int kBorder = 2;
// Room between a caption and the field it names, and between two rows.
constexpr int kCaptionGap = 4;
constexpr int kRowGap = 1;
// The caption starts this far from the frame's left edge, with this much
// room on either side of its text where the border line is broken.
constexpr int kCaptionLeft = 6;
constexpr int kCaptionPadding = 2;

} // namespace

ClassicFrame::ClassicFrame(const QString &title, QWidget *parent) : QWidget(parent), m_title(title)
{
    relayout();
}

void ClassicFrame::setTitle(const QString &title)
{
    m_title = title;
    relayout();
    update();
}

QRect ClassicFrame::captionRect() const
{
    if (m_title.isEmpty())
        return QRect();
    const QFontMetrics fm(font());
    return QRect(kCaptionLeft, 0, fm.horizontalAdvance(m_title) + 2 * kCaptionPadding, fm.height());
}

int ClassicFrame::contentsTop() const
{
    return m_title.isEmpty() ? kBorder : captionRect().bottom() + 1 + 1;
}

void ClassicFrame::setDesignGeometry(const QRect &rect)
{
    m_designHeight = rect.height();
    setGeometry(rect);
    relayout();
}

void ClassicFrame::place(QWidget *child, const QRect &design)
{
    if (child->parentWidget() != this)
        child->setParent(this);
    if (auto *frame = qobject_cast<ClassicFrame *>(child))
        frame->setDesignGeometry(design);
    else
        child->setGeometry(design);
    m_placed.append(Placed{child, design, false});
    relayout();
}

void ClassicFrame::place(QWidget *child, const QPoint &design)
{
    if (child->parentWidget() != this)
        child->setParent(this);
    child->move(design);
    m_placed.append(Placed{child, QRect(design, child->sizeHint()), true});
    relayout();
}

void ClassicFrame::keepReadable(const QList<QList<QWidget *>> &rows, const QList<QWidget *> &pushed)
{
    for (const QList<QWidget *> &row : rows) {
        QList<QPointer<QWidget>> fila;
        for (QWidget *w : row)
            fila.append(w);
        m_rows.append(fila);
    }
    for (QWidget *w : pushed)
        m_pushed.append(w);
    relayout();
}

void ClassicFrame::setWidestText(QWidget *field, const QString &text)
{
    m_widest.append({field, text});
    relayout();
}

void ClassicFrame::relayout()
{
    setContentsMargins(kBorder, contentsTop(), kBorder, kBorder);
    int firstTop = INT_MAX;
    for (const Placed &p : std::as_const(m_placed)) {
        if (p.child)
            firstTop = std::min(firstTop, p.design.y());
    }
    m_offset = firstTop == INT_MAX ? 0 : std::max(0, contentsTop() - firstTop);

    // Each child at its designed top, moved by the offset, and at its
    // designed size; its left is the window's to change.
    for (const Placed &p : std::as_const(m_placed)) {
        if (!p.child)
            continue;
        const int top = p.design.y() + m_offset;
        if (qobject_cast<ClassicFrame *>(p.child))
            p.child->move(p.child->x(), top);
        else
            p.child->setGeometry(p.child->x(), top, p.ownSize ? p.child->sizeHint().width() : p.design.width(),
                                 p.ownSize ? p.child->sizeHint().height() : p.design.height());
    }
    layRows();

    if (m_designHeight < 0)
        return;
    int height = m_designHeight + m_offset;
    for (const Placed &p : std::as_const(m_placed)) {
        if (p.child)
            height = std::max(height, p.child->geometry().bottom() + 1 + kBorder);
    }
    resize(width(), height);
}

const ClassicFrame::Placed *ClassicFrame::placed(const QWidget *child) const
{
    for (const Placed &p : m_placed) {
        if (p.child == child)
            return &p;
    }
    return nullptr;
}

QSize ClassicFrame::needed(QWidget *child) const
{
    if (qobject_cast<QLabel *>(child))
        return child->sizeHint();
    auto *field = qobject_cast<QLineEdit *>(child);
    if (!field)
        return QSize();
    QString widest;
    for (const auto &w : m_widest) {
        if (w.first == child)
            widest = w.second;
    }
    // What the field's frame and margins take of its size, as its style
    // draws it; then its text, the cursor after it and the two pixels the
    // line edit keeps on either side.
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = QRect(QPoint(), child->size());
    option.lineWidth =
        field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    const QMargins margins = field->textMargins();
    const QFontMetrics fm(field->font());
    int width = 0;
    if (!widest.isEmpty()) {
        const int text = std::max(fm.horizontalAdvance(widest),
                                  fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::TextSingleLine, widest).width());
        width = text + 1 + 2 * 2 + margins.left() + margins.right() + child->width() - contents.width();
    }
    return QSize(width, fm.height() + margins.top() + margins.bottom() + child->height() - contents.height());
}

void ClassicFrame::layRows()
{
    if (m_rows.isEmpty())
        return;

    // Across: every designed left and right edge of the rows' children and
    // of those they push keeps its order and at least its designed distance
    // from the edge before it, and moves right as far as a child needs.
    struct Need
    {
        int from;
        int to;
        int length;
    };
    QList<int> edges;
    QList<Need> needs;
    for (const QList<QPointer<QWidget>> &row : std::as_const(m_rows)) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            const Placed *p = placed(row.at(i));
            if (!p)
                continue;
            edges << p->design.left();
            if (p->ownSize) {
                // A caption ends a little before the next child of its row.
                const Placed *next = i + 1 < row.size() ? placed(row.at(i + 1)) : nullptr;
                if (next)
                    needs.append({p->design.left(), next->design.left(), needed(p->child).width() + kCaptionGap});
                continue;
            }
            const int right = p->design.left() + p->design.width();
            edges << right;
            needs.append({p->design.left(), right, std::max(p->design.width(), needed(p->child).width())});
        }
    }
    for (const QPointer<QWidget> &w : std::as_const(m_pushed)) {
        if (const Placed *p = placed(w))
            edges << p->design.left() << p->design.left() + p->design.width();
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    QHash<int, int> at;
    for (qsizetype i = 0; i < edges.size(); ++i) {
        int x = i == 0 ? edges.at(0) : at.value(edges.at(i - 1)) + edges.at(i) - edges.at(i - 1);
        for (const Need &n : std::as_const(needs)) {
            if (n.to == edges.at(i))
                x = std::max(x, at.value(n.from) + n.length);
        }
        at.insert(edges.at(i), x);
    }

    // Down: a row starts below the one above it, its children keeping
    // their designed places within it; a field is as high as its font
    // needs.
    int shift = 0;
    int bottom = INT_MIN;
    for (const QList<QPointer<QWidget>> &row : std::as_const(m_rows)) {
        int top = INT_MAX;
        for (const QPointer<QWidget> &w : row) {
            if (const Placed *p = placed(w))
                top = std::min(top, p->design.top());
        }
        if (top == INT_MAX)
            continue;
        top += m_offset;
        if (bottom != INT_MIN)
            shift = std::max(shift, bottom + kRowGap - top);
        for (const QPointer<QWidget> &w : row) {
            const Placed *p = placed(w);
            if (!p)
                continue;
            const int x = at.value(p->design.left());
            const QSize need = needed(p->child);
            const int width = p->ownSize ? need.width() : at.value(p->design.left() + p->design.width()) - x;
            const int height = p->ownSize ? need.height() : std::max(p->design.height(), need.height());
            p->child->setGeometry(x, p->design.top() + m_offset + shift, width, height);
            bottom = std::max(bottom, p->child->geometry().bottom() + 1);
        }
    }
    for (const QPointer<QWidget> &w : std::as_const(m_pushed)) {
        if (const Placed *p = placed(w))
            w->move(at.value(p->design.left()), w->y());
    }
}

void ClassicFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect caption = captionRect();
    // The border's top line runs through the middle of the caption.
    const int lineTop = caption.isEmpty() ? 0 : caption.center().y();
    qDrawShadeRect(&painter, QRect(0, lineTop, width(), height() - lineTop), palette(), true, 1, 0);
    if (caption.isEmpty())
        return;
    painter.fillRect(caption, palette().window());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine, m_title);
}

void ClassicFrame::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        relayout();
}
