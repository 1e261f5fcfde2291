#include "platform/ui/errordialog.h"

#include "platform/db/backend.h"

namespace ui {

QString errorPrompt(const ErrInfo &error)
{
    return QStringLiteral("Ha ocurrido el Siguiente Error (") + QString::number(error.Number) + QStringLiteral(") ")
        + ado::redactConnectionString(error.Description).trimmed();
}

int errorDialog(const ErrInfo &error, int buttons, const QString &routineText, const QString &titleMark)
{
    if (error.Number == 0)
        return 0;
    const QString title = ado::redactConnectionString(error.Source) + routineText + titleMark;
    return MsgBox(errorPrompt(error), buttons, title);
}

} // namespace ui
