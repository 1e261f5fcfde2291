#include "sending/frmenviar.h"

#include <QPointer>

FrmEnviar::FrmEnviar(QWidget *parent) : QWidget(parent) {}

FrmEnviar &FrmEnviar::instancia()
{
    static QPointer<FrmEnviar> compartida;
    if (!compartida)
        compartida = new FrmEnviar;
    return *compartida;
}

void FrmEnviar::EnviarMail_Especial(QString &Cuenta, QString &Arch)
{
    Q_UNUSED(Cuenta)
    Q_UNUSED(Arch)
}
