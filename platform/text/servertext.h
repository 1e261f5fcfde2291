#pragma once

#include <QString>

// Text that a server sent, made fit to be shown in a window and written to a
// log: every control character (C0, DEL and C1: a bare CR, an escape
// sequence's ESC, NUL, BEL, a tab) becomes a blank, so no server text can
// move a terminal's cursor, colour a log or hide what went before it. The
// program's own line breaks go around such a text, never inside it.
namespace ServerText {

QString clean(const QString &text);

} // namespace ServerText
