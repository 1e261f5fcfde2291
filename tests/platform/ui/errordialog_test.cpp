#include "platform/ui/errordialog.h"

#include "platform/ui/scripteddialogs.h"

#include <gtest/gtest.h>

TEST(ErrorDialog, ShowsTheErrorAndReturnsThePressedButton)
{
    ui::ScopedScriptedDialogs dialogs;
    for (const int answer : {ui::vbAbort, ui::vbRetry, ui::vbIgnore}) {
        SCOPED_TRACE(answer);
        dialogs->clear();
        dialogs->answer(answer);
        const ErrInfo error{-2147217900, QStringLiteral("  Sintaxis incorrecta  "), QStringLiteral("SQLOLEDB")};
        EXPECT_EQ(ui::errorDialog(error, ui::kErrorButtons, QStringLiteral(" - Cfg"), QStringLiteral(" Marca ")),
                  answer);
        ASSERT_EQ(dialogs->count(), 1);
        EXPECT_EQ(dialogs->last().prompt, QStringLiteral("Ha ocurrido el Siguiente Error (-2147217900) Sintaxis incorrecta"));
        EXPECT_EQ(dialogs->last().title, QStringLiteral("SQLOLEDB - Cfg Marca "));
        EXPECT_EQ(dialogs->last().style, 18);
    }
}

TEST(ErrorDialog, NoErrorShowsNothing)
{
    ui::ScopedScriptedDialogs dialogs;
    EXPECT_EQ(ui::errorDialog(ErrInfo{0, QStringLiteral("x"), QStringLiteral("y")}, ui::kErrorButtons, QString(),
                              QStringLiteral(" Marca ")),
              0);
    EXPECT_EQ(dialogs->count(), 0);
}

// A connection string in the error's text or source never shows its
// password.
TEST(ErrorDialog, MasksPasswordsOfConnectionStrings)
{
    ui::ScopedScriptedDialogs dialogs;
    const ErrInfo error{-2147467259, QStringLiteral("no abre Provider=SQLOLEDB;Server=s;UID=sa;PWD=s3cr3tPW;"),
                        QStringLiteral("Data Source=XE;User Id=u;Password=0tr0PW;")};
    ui::errorDialog(error, ui::vbOKOnly, QString(), QStringLiteral(" Marca "));
    ASSERT_EQ(dialogs->count(), 1);
    for (const QString &text : {dialogs->last().prompt, dialogs->last().title, ui::errorPrompt(error)}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(text.contains(QStringLiteral("s3cr3tPW")));
        EXPECT_FALSE(text.contains(QStringLiteral("0tr0PW")));
    }
    EXPECT_TRUE(dialogs->last().prompt.contains(QStringLiteral("Server=s")));
    EXPECT_EQ(dialogs->last().style, ui::vbOKOnly);
}
