/*
 * Holds the process-wide dialog implementation and the end-of-program state behind free functions.
 * The implementation is made on first use as QtDialogs unless setDialogs installed another. Once
 * EndProgram has recorded a code, MsgBox and InputBox return without asking, and MsgBoxAtEnd keeps
 * its messages until ShowMessagesAtEnd shows them. A handler set with setEndProgramHandler
 * replaces the whole ending.
 */
#include "platform/ui/dialogs.h"

#include "platform/ui/qtdialogs.h"

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <utility>
#include <vector>

namespace ui {

namespace {

// Function-local statics, so each is created on its first use.
std::unique_ptr<Dialogs> &current()
{
    static std::unique_ptr<Dialogs> implementation;
    return implementation;
}

std::function<void(int)> &endHandler()
{
    static std::function<void(int)> handler;
    return handler;
}

std::optional<int> &endCode()
{
    static std::optional<int> code;
    return code;
}

struct HeldMessage
{
    QString prompt;
    int style;
    QString title;
};

std::vector<HeldMessage> &heldMessages()
{
    static std::vector<HeldMessage> messages;
    return messages;
}

// The answer of a message box that is not shown.
int unshownAnswer(int style)
{
    // The low three bits pick the button set: OK alone answers OK, Yes/No answers No, and every
    // other set answers Cancel.
    switch (style & 7) {
    case vbOKOnly:
        return vbOK;
    case vbYesNo:
        return vbNo;
    default:
        return vbCancel;
    }
}

} // namespace

Dialogs &dialogs()
{
    auto &impl = current();
    if (!impl)
        impl = std::make_unique<QtDialogs>();
    return *impl;
}

std::unique_ptr<Dialogs> setDialogs(std::unique_ptr<Dialogs> implementation)
{
    // Returns the previous implementation, null when none was made yet, so a caller can put it
    // back later.
    auto previous = std::move(current());
    current() = std::move(implementation);
    return previous;
}

int MsgBox(const QString &prompt, int style, const QString &title)
{
    // The program has ended: nothing more is asked.
    if (ProgramEnded())
        return unshownAnswer(style);
    return dialogs().msgBox(prompt, style, title);
}

std::optional<QString> InputBox(const QString &prompt, const QString &title, const QString &defaultText,
                                bool masked)
{
    if (ProgramEnded())
        return std::nullopt;
    return dialogs().inputBox(prompt, title, defaultText, masked);
}

void MsgBoxAtEnd(const QString &prompt, int style, const QString &title)
{
    if (!ProgramEnded()) {
        dialogs().msgBox(prompt, style, title);
        return;
    }
    heldMessages().push_back(HeldMessage{prompt, style, title});
}

void ShowMessagesAtEnd()
{
    // The list is emptied before any message is shown, so each held message is shown once.
    const std::vector<HeldMessage> messages = std::exchange(heldMessages(), {});
    for (const HeldMessage &m : messages)
        dialogs().msgBox(m.prompt, m.style, m.title);
}

void EndProgram(int code)
{
    // A set handler takes over entirely: no end code is recorded, so ProgramEnded stays false.
    if (auto &handler = endHandler()) {
        handler(code);
        return;
    }
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        std::exit(code);
    // Only the first call ends the program; the codes of later calls are ignored.
    if (endCode())
        return;
    endCode() = code;
    // Hidden, not closed: no window's closing handling runs.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        w->hide();
    // Leaves every event loop under way, and makes any later one return at
    // once.
    QCoreApplication::exit(code);
}

bool ProgramEnded()
{
    return endCode().has_value();
}

int ProgramEndCode()
{
    return endCode().value_or(0);
}

std::function<void(int)> setEndProgramHandler(std::function<void(int)> handler)
{
    auto previous = std::move(endHandler());
    endHandler() = std::move(handler);
    return previous;
}

} // namespace ui
