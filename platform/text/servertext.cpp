/*
 * Replaces each Other_Control character of a copy with a blank, so the length stays the same.
 */
#include "platform/text/servertext.h"

namespace ServerText {

QString clean(const QString &text)
{
    QString t = text;
    for (QChar &c : t) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    return t;
}

} // namespace ServerText
