#pragma once

#include <QList>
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

    // Keeps these children from overlapping, where the classic design let
    // them touch or overlap by a few pixels (its fonts and borders were
    // smaller): of two side by side, the left one ends where the other
    // begins; of two one above the other, the upper one ends where the lower
    // one begins. Places and the other sizes stay as designed.
    void keepApart(const QList<QWidget *> &children);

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
    void separate(Qt::Orientation orientation);

    QString m_title;
    QList<Placed> m_placed;
    QList<QPointer<QWidget>> m_apart;
    int m_designHeight = -1;
    int m_offset = 0;
};
