#include "sending/frmnotificacionrecepcioon.h"

#include "platform/ui/twips.h"
#include "sending/modnotificacion.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>

namespace {

QPointer<FrmNotificacionRecepcioon> &actual()
{
    static QPointer<FrmNotificacionRecepcioon> ventana;
    return ventana;
}

} // namespace

FrmNotificacionRecepcioon::FrmNotificacionRecepcioon()
    : QWidget(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("FrmNotificacionRecepcioon"));
    setFixedSize(twips::tamano(6285, 1830));

    LblTitulo = new QLabel(this);
    LblTitulo->setObjectName(QStringLiteral("LblTitulo"));
    LblTitulo->setAlignment(Qt::AlignCenter);
    QFont negrita = LblTitulo->font();
    negrita.setBold(true);
    LblTitulo->setFont(negrita);
    LblTitulo->setGeometry(twips::rect(120, 90, 6045, 285));

    LblInfo = new QLabel(this);
    LblInfo->setObjectName(QStringLiteral("LblInfo"));
    LblInfo->setAlignment(Qt::AlignCenter);
    LblInfo->setWordWrap(true);
    LblInfo->setGeometry(twips::rect(120, 435, 6045, 855));

    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setTextVisible(false);
    pb->setRange(0, 1);
    pb->setValue(0);
    pb->setGeometry(twips::rect(120, 1395, 6045, 300));
}

FrmNotificacionRecepcioon &FrmNotificacionRecepcioon::instancia()
{
    if (!actual())
        actual() = new FrmNotificacionRecepcioon();
    return *actual();
}

FrmNotificacionRecepcioon *FrmNotificacionRecepcioon::cargada()
{
    return actual();
}

void FrmNotificacionRecepcioon::Descarga(qint16 Opacidad, qint16 Paso, qint16 Ancho, qint16 Alto)
{
    QPointer<FrmNotificacionRecepcioon> ventana = actual();
    actual() = nullptr;
    if (ventana)
        ModNotificacion::MostrarNotificacion(ventana, -1, quint8(Opacidad), Paso, Ancho, Alto);
}

void FrmNotificacionRecepcioon::Rotula(const QString &caption, const QString &titulo, const QString &info)
{
    setWindowTitle(caption);
    LblTitulo->setText(titulo);
    LblTitulo->repaint();
    LblInfo->setText(info);
    LblInfo->repaint();
}
