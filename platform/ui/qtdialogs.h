#pragma once

#include "platform/ui/dialogs.h"

namespace ui {

// Real Qt message boxes and input boxes, parented to the active window.
class QtDialogs : public Dialogs
{
public:
    int msgBox(const QString &prompt, int style, const QString &title) override;
    std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                    const QString &defaultText, bool masked) override;
};

} // namespace ui
