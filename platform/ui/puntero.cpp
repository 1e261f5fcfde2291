#include "platform/ui/puntero.h"

#include <QApplication>

namespace ui {

void PunteroNormal()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

} // namespace ui
