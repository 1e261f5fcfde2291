#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

class QLabel;

// The image viewer: the picture of pImagen, fitted into the window and
// centred, painted again whenever the window changes size.
class FrmImgNew : public QDialog
{
    Q_OBJECT

public:
    explicit FrmImgNew(QWidget *parent = nullptr);

    // The path of the picture to show (set before showing).
    QString pImagen;

    QLabel *Picture1 = nullptr;
    // The picture shown (Image1 of the window).
    QImage Image1;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Form_Load();

    bool m_cargada = false;
};
