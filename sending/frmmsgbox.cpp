#include "sending/frmmsgbox.h"

#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

namespace {

// Design sizes in twips; 15 twips make one pixel.
constexpr int kTwipsPorPixel = 15;
constexpr int px(int twips)
{
    return (twips + kTwipsPorPixel / 2) / kTwipsPorPixel;
}

} // namespace

FrmMsgBox::FrmMsgBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmMsgBox"));
    setWindowTitle(QStringLiteral("Aviso al operador"));
    setModal(true);
    setFixedSize(px(6060), px(1860));

    LblMensaje = new QLabel(QStringLiteral("Atencion!"), this);
    LblMensaje->setObjectName(QStringLiteral("LblMensaje"));
    LblMensaje->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    LblMensaje->setWordWrap(true);
    LblMensaje->setGeometry(px(120), px(120), px(5775), px(1095));

    CmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmdAceptar->setObjectName(QStringLiteral("CmdAceptar"));
    CmdAceptar->setDefault(true);
    CmdAceptar->setAutoDefault(true);
    CmdAceptar->setGeometry(px(1343), px(1320), px(3375), px(495));
    connect(CmdAceptar, &QPushButton::clicked, this, &FrmMsgBox::aceptar);
}

void FrmMsgBox::ActualizarLeyenda()
{
    setWindowTitle(Titulo);
    LblMensaje->setText(mensaje);
    LblMensaje->repaint();
}

void FrmMsgBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_cargada) {
        // Loading: centred on the screen, with the caller's texts.
        m_cargada = true;
        if (const QScreen *pantalla = screen() ? screen() : QGuiApplication::primaryScreen()) {
            const QRect area = pantalla->geometry();
            move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
        }
        setWindowTitle(Titulo);
        LblMensaje->setText(mensaje);
    }
    // The wait runs inside the modal show, as soon as the window is up.
    if (Espera > 0 && !m_esperando)
        QTimer::singleShot(0, this, &FrmMsgBox::espera);
}

void FrmMsgBox::espera()
{
    if (m_esperando)
        return;
    m_esperando = true;
    // A monotonic deadline: a change of the clock or midnight does not move
    // it. The waiting yields to the event queue and sleeps until an event or
    // the deadline comes, without spinning.
    const QDeadlineTimer fin(qint64(Espera) * 1000, Qt::PreciseTimer);
    QTimer despertador;
    despertador.setSingleShot(true);
    despertador.setTimerType(Qt::PreciseTimer);
    despertador.start(static_cast<int>(fin.remainingTime()));
    // The program's end ends the wait too.
    while (!fin.hasExpired() && !ui::ProgramEnded())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    m_esperando = false;
    // Hiding ends the caller's modal show.
    hide();
}

void FrmMsgBox::aceptar()
{
    setWindowTitle(QStringLiteral("ATENCION"));
    LblMensaje->clear();
    // Unloaded at once; during a wait the caller's show still returns only
    // when the wait has run out.
    done(QDialog::Accepted);
}
