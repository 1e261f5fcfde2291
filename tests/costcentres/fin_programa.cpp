// The program as app/main.cpp runs it, on a database file, ended from a
// dialog or a key the way a test asks. Started by the tests as a separate
// process, whose way out they check.
//
//   rc-fin-programa <way> <database file>
//
// way: "conexion": with the main window up and the progress notice shown,
//      the database's link is lost for good and the list is read again;
//      the lost-connection question is answered No.
//      "arranque": the file is refused at start-up; the retry question is
//      answered No.
//      "escape": [Esc] on the main window.
// Prints "MSG <title>|<text>" for every message shown (line ends as "\n");
// a question is answered No, any other message OK.
#include "costcentres/frmrepartecentros.h"
#include "data/db_dll.h"
#include "platform/ui/dialogs.h"
#include "startup/dll_display.h"
#include "startup/inicio.h"
#include "tests/costcentres/procesoprueba.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fputs("usage: rc-fin-programa <way> <database>\n", stderr);
        return 2;
    }
    const QString manera = args.at(1);
    const QString base = args.at(2);
    QTemporaryDir programa;
    if (!programa.isValid())
        return 2;
    procesoprueba::prepara(programa, base, ui::vbNo);

    FrmReparteCentros ventana;
    if (ui::ProgramEnded())
        return ui::ProgramEndCode();
    ventana.show();
    QTimer::singleShot(100, &ventana, [&] {
        if (manera == QLatin1String("conexion")) {
            gDisplay->CartelInicio(QStringLiteral("Asignando Centro de Costos"), -1);
            gDB->gCnn.breakLink();
            // The file can no longer be opened: the link does not come back.
            QFile::rename(base, base + QStringLiteral(".fuera"));
            QDir().mkdir(base);
            ventana.CmdActualizar_Click();
        } else if (manera == QLatin1String("escape")) {
            QCoreApplication::postEvent(&ventana, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        }
    });
    const int codigo = app.exec();
    return ui::ProgramEnded() ? ui::ProgramEndCode() : codigo;
}
