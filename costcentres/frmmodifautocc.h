#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The modal dialog in which apply to group asks for the stored distribution
// code to give to every listed line, and whether each line is to be shown
// for confirmation. The caller shows it modally and then reads pDist and
// chkPide.
class FrmModifAutoCC : public QDialog
{
    Q_OBJECT

public:
    explicit FrmModifAutoCC(QWidget *parent = nullptr);
    ~FrmModifAutoCC() override;

    // The code exactly as typed when Aceptar accepted it, "CANCELADO" after
    // Cancelar or the close box; empty in a new dialog.
    QString pDist;

    QFrame *Frame1 = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *cmdConsultar = nullptr;
    QLineEdit *txtDist = nullptr;
    QLabel *lblDist = nullptr;
    QCheckBox *chkPide = nullptr;
    QPushButton *cmdAceptar = nullptr;
    QPushButton *cmdCancelar = nullptr;

    // Aceptar: a code that MA_CUENTAS_CCDIST holds (compared trimmed) is
    // taken and the dialog hides itself; any other shows a message.
    void cmdAceptar_Click();
    void cmdCancelar_Click();
    // [F5]: the lookup of the stored codes into txtDist, then its name.
    void cmdConsultar_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    // Enter in txtDist shows the code's name.
    void txtDist_KeyDown(int key);
    // lblDist := the name of the code in txtDist ("" for none).
    void muestraNombre();
    bool teclaVentana(QKeyEvent *event);
};
