#include "sending/frmimgnew.h"

#include "platform/lib/apppaths.h"
#include "platform/lib/componentes.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"
#include "sending/rt_imgthumbs.h"
#include "startup/apariencia.h"

#include <QImageReader>
#include <QLabel>
#include <QResizeEvent>
#include <QShowEvent>

FrmImgNew::FrmImgNew(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmImgNew"));
    setWindowTitle(QStringLiteral("Ver imagen"));
    setAutoFillBackground(true);
    QPalette fondo = palette();
    fondo.setColor(QPalette::Window, Qt::white);
    setPalette(fondo);
    resize(twips::px(7590), twips::px(7215));
    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(0, 0, twips::px(7575), twips::px(7215));
}

void FrmImgNew::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_cargada) {
        m_cargada = true;
        Form_Load();
    }
}

void FrmImgNew::Form_Load()
{
    ConfiguraFormulario(this);
    setWindowTitle(pImagen);
    const QString ruta = Rt_ImgThumbs::RutaAbsoluta(pImagen);
    for (;;) {
        Image1 = QImageReader(ruta).read();
        if (!Image1.isNull())
            break;
        const int respuesta = gFunciones->DialogoError(
            ErrInfo{481, QStringLiteral("Imagen no válida"), AppPaths::executableName()}, 18, QStringLiteral("FrmImgNew"));
        if (respuesta != ui::vbRetry)
            return;
    }
    Rt_ImgThumbs::Escalar_Imagen(Image1, Picture1);
}

void FrmImgNew::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    Picture1->setGeometry(0, 0, width(), height());
    Rt_ImgThumbs::Escalar_Imagen(Image1, Picture1);
}
