#include "platform/ui/classicframe.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <qdrawutil.h>

#include <algorithm>
#include <climits>

namespace {

// The etched border is two lines thick.
constexpr int kBorder = 2;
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

void ClassicFrame::keepApart(const QList<QWidget *> &children)
{
    for (QWidget *w : children)
        m_apart.append(w);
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
    separate(Qt::Horizontal);
    separate(Qt::Vertical);

    if (m_designHeight < 0)
        return;
    int height = m_designHeight + m_offset;
    for (const Placed &p : std::as_const(m_placed)) {
        if (p.child)
            height = std::max(height, p.child->geometry().bottom() + 1 + kBorder);
    }
    resize(width(), height);
}

void ClassicFrame::separate(Qt::Orientation orientation)
{
    for (const QPointer<QWidget> &a : std::as_const(m_apart)) {
        for (const QPointer<QWidget> &b : std::as_const(m_apart)) {
            if (!a || !b || a == b || !a->geometry().intersects(b->geometry()))
                continue;
            const QRect both = a->geometry().intersected(b->geometry());
            // Side by side when they share more height than width.
            const bool sideBySide = both.width() < both.height();
            if (orientation == Qt::Horizontal && sideBySide && a->x() < b->x())
                a->resize(b->x() - a->x(), a->height());
            else if (orientation == Qt::Vertical && !sideBySide && a->y() < b->y())
                a->resize(a->width(), b->y() - a->y());
        }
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
