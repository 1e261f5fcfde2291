#pragma once

#include <QDialog>
#include <QString>
#include <QtGlobal>

class QLabel;
class QPushButton;

// A small modal notice that shows a title and a message and, with a wait,
// hides itself when the wait has run out, so that the caller's modal show
// returns. The caller sets Titulo, mensaje and Espera, calls exec() and
// then deletes the window.
class FrmMsgBox : public QDialog
{
    Q_OBJECT

public:
    explicit FrmMsgBox(QWidget *parent = nullptr);

    // The window caption.
    QString Titulo;
    // The message shown in LblMensaje.
    QString mensaje;
    // Seconds after which the window hides itself; 0 or less: it stays until
    // the operator closes it.
    qint16 Espera = 0;

    // Puts Titulo into the caption and mensaje into the label, and repaints
    // the label at once (for a window already shown).
    void ActualizarLeyenda();

    QLabel *LblMensaje = nullptr;
    QPushButton *CmdAceptar = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void espera();
    void aceptar();

    bool m_cargada = false;
    bool m_esperando = false;
};
