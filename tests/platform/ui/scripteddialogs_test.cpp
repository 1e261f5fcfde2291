#include "platform/ui/scripteddialogs.h"

#include <gtest/gtest.h>

TEST(ScriptedDialogs, AnswersInOrderThenFallsBack)
{
    ui::ScopedScriptedDialogs dialogs;
    dialogs->answer(ui::vbRetry);
    EXPECT_EQ(ui::MsgBox("uno", ui::vbAbortRetryIgnore + ui::vbCritical, "T"), ui::vbRetry);
    EXPECT_EQ(ui::MsgBox("dos", ui::vbAbortRetryIgnore), ui::vbAbort);
    EXPECT_EQ(ui::MsgBox("tres", ui::vbYesNo), ui::vbNo);
    ASSERT_EQ(dialogs->count(), 3);
    EXPECT_EQ(dialogs->shown()[0].title, "T");
    EXPECT_TRUE(dialogs->shown()[0].answered);
    EXPECT_FALSE(dialogs->shown()[1].answered);
}

TEST(ScriptedDialogs, InputBoxRecordsMasking)
{
    ui::ScopedScriptedDialogs dialogs;
    dialogs->answerInput(QStringLiteral("secreto"));
    EXPECT_EQ(ui::InputBox("ingrese el password:", "Password Access", {}, true), QStringLiteral("secreto"));
    EXPECT_FALSE(ui::InputBox("otra").has_value());
    EXPECT_TRUE(dialogs->shown()[0].masked);
}

TEST(EndProgram, HandlerObservesTheEnd)
{
    int seen = -1;
    auto previous = ui::setEndProgramHandler([&](int code) { seen = code; });
    ui::EndProgram(3);
    ui::setEndProgramHandler(previous);
    EXPECT_EQ(seen, 3);
}
