#pragma once

#include <QIcon>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

// A tall command button with its picture above its caption; a caption wider
// than the button goes on over several lines. text() keeps the caption as
// given.
class BotonGrafico : public QPushButton
{
public:
    BotonGrafico(const QString &texto, const QIcon &dibujo, int ladoDibujo, QWidget *parent)
        : QPushButton(texto, parent), m_lado(ladoDibujo)
    {
        setIcon(dibujo);
    }

    // Where the caption is drawn, below the picture.
    QRect leyenda() const { return rect().adjusted(4, 4 + m_lado + 3, -4, -4); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QStyleOptionButton opcion;
        initStyleOption(&opcion);
        opcion.text.clear();
        opcion.icon = QIcon();
        style()->drawControl(QStyle::CE_PushButton, &opcion, &p, this);

        const QRect interior = rect().adjusted(4, 4, -4, -4);
        const QRect dibujo(interior.center().x() - m_lado / 2, interior.top() + 1, m_lado, m_lado);
        icon().paint(&p, dibujo, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        style()->drawItemText(&p, leyenda(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic,
                              palette(), isEnabled(), text(), QPalette::ButtonText);
    }

private:
    int m_lado;
};
