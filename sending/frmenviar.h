#pragma once

#include <QString>
#include <QWidget>

// The mail and WhatsApp send form, used through its one shared instance.
class FrmEnviar : public QWidget
{
    Q_OBJECT

public:
    explicit FrmEnviar(QWidget *parent = nullptr);

    // The shared instance, created on first use.
    static FrmEnviar &instancia();

    // Prepares the form for mailing the HTML file `Arch` to the account
    // `Cuenta` and shows it. Not built yet: it shows nothing.
    void EnviarMail_Especial(QString &Cuenta, QString &Arch);
};
