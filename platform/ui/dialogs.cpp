#include "platform/ui/dialogs.h"

#include "platform/ui/qtdialogs.h"

#include <QApplication>
#include <QWidget>

#include <cstdlib>

namespace ui {

namespace {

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
    auto previous = std::move(current());
    current() = std::move(implementation);
    return previous;
}

int MsgBox(const QString &prompt, int style, const QString &title)
{
    return dialogs().msgBox(prompt, style, title);
}

std::optional<QString> InputBox(const QString &prompt, const QString &title, const QString &defaultText,
                                bool masked)
{
    return dialogs().inputBox(prompt, title, defaultText, masked);
}

void EndProgram(int code)
{
    if (auto &handler = endHandler()) {
        handler(code);
        return;
    }
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        std::exit(code);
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
