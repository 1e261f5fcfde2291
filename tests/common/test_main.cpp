// main() of every test executable: a Qt application on the offscreen
// platform, the regional settings pinned to the program's defaults, and
// scripted dialogs, so that no test ever waits on a real window.
#include "tests/common/entornoqt.h"
#include "platform/text/regional.h"
#include "platform/ui/scripteddialogs.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    preparaEntornoQt();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    Regional::reset();
    ui::setDialogs(std::make_unique<ui::ScriptedDialogs>());
    return RUN_ALL_TESTS();
}
