#include "app/sondaarranque.h"
#include "costcentres/frmrepartecentros.h"
#include "platform/lib/processsetup.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/fuenteprograma.h"
#include "platform/ui/qttranslations.h"
#include "startup/inicio.h"

#include <QApplication>

#include <unistd.h>

int main(int argc, char *argv[])
{
    ProcessSetup::prepare();
    // The web engine runs its renderers in a sandbox that refuses to start
    // for the superuser.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("reparte-centros"));
    // The program speaks Spanish: so do Qt's own widgets (month and day
    // names, the first day of the week) and its buttons and dialogs.
    ui::installSpanish();
    ui::installProgramFont();

    setLineaComandos(QCoreApplication::arguments());
    // Loading the window starts the run (connection, settings, access
    // entry); closing it ends the run and the program.
    FrmReparteCentros ventana;
    // A start-up that opened no connection has ended the program.
    if (ui::ProgramEnded())
        return ui::ProgramEndCode();
    ventana.Abrir();
    SondaArranque::vigila(&ventana);
    const int codigo = app.exec();
    // The program ends as its windows go: ended from a dialog (a lost
    // connection), it leaves with the code it was given, once the operator
    // has read what a run left to say (a mail sent but not logged).
    if (!ui::ProgramEnded())
        return codigo;
    ui::ShowMessagesAtEnd();
    return ui::ProgramEndCode();
}
