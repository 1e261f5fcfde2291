// main() of every test executable: a Qt application on the offscreen
// platform, the regional settings pinned to the program's defaults, and
// scripted dialogs, so that no test ever waits on a real window.
#include "platform/text/regional.h"
#include "platform/ui/scripteddialogs.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <unistd.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox --disable-background-networking");
    // Keep the program's own data out of the real program folder.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    Regional::reset();
    ui::setDialogs(std::make_unique<ui::ScriptedDialogs>());
    return RUN_ALL_TESTS();
}
