#pragma once

#include <QList>
#include <QPair>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

// A frame drawn as the classic windows drew one: an etched border with the
// caption sitting on its top line. Its children are placed where the classic
// design puts them, measured from the frame's outer top-left corner. When
// the caption's font needs more room than the designed first row leaves,
// every child moves down by the same amount and the frame grows by it; the
// frame also grows to hold a child that would reach its bottom border.
class ClassicFrame : public QWidget
{
    Q_OBJECT

public:
    explicit ClassicFrame(const QString &title = QString(), QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);

    // Puts the frame at its designed place and size (pixels, in its parent).
    // Its height is the designed one plus offset(), or more when a child
    // needs it.
    void setDesignGeometry(const QRect &rect);
    // Makes `child` a child of the frame at its designed place and size
    // (pixels from the frame's outer top-left corner); a frame inside a frame
    // takes it as its design geometry.
    void place(QWidget *child, const QRect &design);
    // The same for a child that takes its own size (an auto-sized label).
    void place(QWidget *child, const QPoint &design);

    // Lays these rows of children out so that each shows its text whole in
    // its own font and none covers another, where the classic design's
    // smaller font let them touch or overlap. Each row lists its children
    // left to right (an auto-sized caption before the field it names), the
    // rows from top to bottom. Every child keeps its designed place and
    // size unless its text needs more: a caption gets the room of its text
    // before the next child of its row, a field the room of its widest text
    // (setWidestText) and of its font's height, and a row starts below the
    // one above it. What moves right pushes every designed place to its
    // right the same way, so that children designed in line (the left
    // edges of a column, the right edges of a block) stay in line;
    // `pushed` (other children right of the rows, such as a frame beside
    // them) move right with them. So the rows grow with the font.
    void keepReadable(const QList<QList<QWidget *>> &rows, const QList<QWidget *> &pushed = {});
    // The widest text a field of the rows shows (a date, a four-digit
    // branch): keepReadable gives it the room for it.
    void setWidestText(QWidget *field, const QString &text);

    // How far every child lies below its designed top; 0 when the design
    // leaves room enough for the caption.
    int offset() const { return m_offset; }
    // Where the caption is drawn (empty without a caption).
    QRect captionRect() const;
    // The top of the area the children may use: below the caption, or below
    // the top border when there is no caption. contentsRect() starts there.
    int contentsTop() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Placed
    {
        QPointer<QWidget> child;
        QRect design;
        bool ownSize;
    };

    void relayout();
    // The rows' pass of relayout().
    void layRows();
    const Placed *placed(const QWidget *child) const;
    // The room a child of the rows needs for its text (0: none of its own).
    QSize needed(QWidget *child) const;

    QString m_title;
    QList<Placed> m_placed;
    QList<QList<QPointer<QWidget>>> m_rows;
    QList<QPointer<QWidget>> m_pushed;
    QList<QPair<QPointer<QWidget>, QString>> m_widest;
    int m_designHeight = -1;
    int m_offset = 0;
};
