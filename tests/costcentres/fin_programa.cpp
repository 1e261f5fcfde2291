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
// Prints "MSG <title>|<text>" for every message shown (line ends as "\n").
#include "costcentres/frmrepartecentros.h"
#include "data/db_dll.h"
#include "platform/lib/apppaths.h"
#include "platform/ui/dialogs.h"
#include "startup/dll_display.h"
#include "startup/inicio.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

class DialogosImpresos : public ui::Dialogs
{
public:
    int msgBox(const QString &prompt, int style, const QString &title) override
    {
        QString texto = prompt;
        texto.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
        std::fputs(("MSG " + title + QLatin1Char('|') + texto + QLatin1Char('\n')).toUtf8().constData(), stdout);
        std::fflush(stdout);
        switch (style & 7) {
        case ui::vbYesNo:
            return ui::vbNo;
        case ui::vbOKOnly:
            return ui::vbOK;
        case ui::vbAbortRetryIgnore:
            return ui::vbAbort;
        default:
            return ui::vbCancel;
        }
    }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &, bool) override
    {
        return std::nullopt;
    }
};

} // namespace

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
    AppPaths::setProgramFolder(programa.path());
    qputenv("TEMP", programa.path().toUtf8());
    ui::setDialogs(std::make_unique<DialogosImpresos>());
    setLineaComandos({QStringLiteral("reparte-centros"),
                      QStringLiteral("@server=sqlite;@dbname=%1;@usuario=admin;@Password=;@UsuarioLogeado=admin;"
                                     "@Caja=1;")
                          .arg(base)});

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
