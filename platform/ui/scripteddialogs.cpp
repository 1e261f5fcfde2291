#include "platform/ui/scripteddialogs.h"

namespace ui {

int ScriptedDialogs::fallbackAnswer(int style)
{
    switch (style & 7) {
    case vbOKCancel:
        return vbCancel;
    case vbAbortRetryIgnore:
        return vbAbort;
    case vbYesNoCancel:
        return vbCancel;
    case vbYesNo:
        return vbNo;
    case vbRetryCancel:
        return vbCancel;
    default:
        return vbOK;
    }
}

int ScriptedDialogs::msgBox(const QString &prompt, int style, const QString &title)
{
    Shown shown;
    shown.kind = Shown::Kind::Message;
    shown.prompt = prompt;
    shown.title = title;
    shown.style = style;
    int result = fallbackAnswer(style);
    if (!m_buttons.empty()) {
        result = m_buttons.front();
        m_buttons.pop_front();
        shown.answered = true;
    }
    m_shown.push_back(shown);
    return result;
}

std::optional<QString> ScriptedDialogs::inputBox(const QString &prompt, const QString &title,
                                                 const QString &, bool masked)
{
    Shown shown;
    shown.kind = Shown::Kind::Input;
    shown.prompt = prompt;
    shown.title = title;
    shown.masked = masked;
    std::optional<QString> result;
    if (!m_inputs.empty()) {
        result = m_inputs.front();
        m_inputs.pop_front();
        shown.answered = true;
    }
    m_shown.push_back(shown);
    return result;
}

ScopedScriptedDialogs::ScopedScriptedDialogs()
{
    auto scripted = std::make_unique<ScriptedDialogs>();
    m_dialogs = scripted.get();
    m_previous = setDialogs(std::move(scripted));
}

ScopedScriptedDialogs::~ScopedScriptedDialogs()
{
    setDialogs(std::move(m_previous));
}

} // namespace ui
