#pragma once

#include "platform/ui/dialogs.h"

#include <QList>
#include <QString>

#include <deque>
#include <optional>

namespace ui {

// Dialogs answered from a script, for tests. Every dialog shown is recorded.
// A dialog without a queued answer records itself and gets the fallback
// answer (Cancel / the first button / a cancelled input).
class ScriptedDialogs : public Dialogs
{
public:
    struct Shown
    {
        enum class Kind { Message, Input } kind = Kind::Message;
        QString prompt;
        QString title;
        int style = 0;
        bool masked = false;
        bool answered = false; // false when the fallback answer was used
    };

    void answer(int button) { m_buttons.push_back(button); }
    void answerInput(std::optional<QString> text) { m_inputs.push_back(std::move(text)); }

    int msgBox(const QString &prompt, int style, const QString &title) override;
    std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                    const QString &defaultText, bool masked) override;

    const QList<Shown> &shown() const { return m_shown; }
    int count() const { return static_cast<int>(m_shown.size()); }
    const Shown &last() const { return m_shown.back(); }
    void clear() { m_shown.clear(); m_buttons.clear(); m_inputs.clear(); }
    int pendingAnswers() const { return static_cast<int>(m_buttons.size() + m_inputs.size()); }

    // The answer given when nothing is queued for a message box.
    static int fallbackAnswer(int style);

private:
    std::deque<int> m_buttons;
    std::deque<std::optional<QString>> m_inputs;
    QList<Shown> m_shown;
};

// Installs a ScriptedDialogs for the lifetime of the object and restores the
// previous implementation afterwards.
class ScopedScriptedDialogs
{
public:
    ScopedScriptedDialogs();
    ~ScopedScriptedDialogs();
    ScriptedDialogs &operator*() { return *m_dialogs; }
    ScriptedDialogs *operator->() { return m_dialogs; }

private:
    ScriptedDialogs *m_dialogs;
    std::unique_ptr<Dialogs> m_previous;
};

} // namespace ui
