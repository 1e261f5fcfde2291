#pragma once

#include "platform/lib/errinfo.h"
#include "platform/ui/dialogs.h"

#include <QString>

namespace ui {

// The buttons of every error dialog unless its caller asks for others:
// Abort, Retry, Ignore with the critical icon.
constexpr int kErrorButtons = vbAbortRetryIgnore + vbCritical;

// The text of the common error dialog: "Ha ocurrido el Siguiente Error ("
// + the number + ") " + the description trimmed, with any password value of
// a connection string masked.
QString errorPrompt(const ErrInfo &error);

// The common error dialog of the program (the component library's, the
// error reporter's and the data class's). Text: errorPrompt; title: the
// error's source (password values masked) + `routineText` + `titleMark`;
// `buttons` as the message-box style. The answer is the pressed button
// (3 abort, 4 retry, 5 ignore with the default buttons); 0 without a dialog
// when the error number is 0.
int errorDialog(const ErrInfo &error, int buttons, const QString &routineText, const QString &titleMark);

} // namespace ui
