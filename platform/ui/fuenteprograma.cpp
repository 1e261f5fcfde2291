#include "platform/ui/fuenteprograma.h"

#include <QApplication>
#include <QFont>

namespace ui {

void installProgramFont()
{
    QFont fuente = QApplication::font();
    fuente.setPointSize(8);
    QApplication::setFont(fuente);
}

} // namespace ui
