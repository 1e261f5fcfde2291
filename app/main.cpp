#include "costcentres/frmrepartecentros.h"
#include "startup/inicio.h"

#include <QApplication>

#include <unistd.h>

int main(int argc, char *argv[])
{
    // The web engine runs its renderers in a sandbox that refuses to start
    // for the superuser.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("reparte-centros"));

    setLineaComandos(QCoreApplication::arguments());
    // Loading the window starts the run (connection, settings, access
    // entry); closing it ends the run and the program.
    FrmReparteCentros ventana;
    ventana.showMaximized();
    return app.exec();
}
