#pragma once

#include <QIcon>

namespace ui {

// The pictures of the program's print and page actions: the desktop's own
// icon of the action where its theme has one, else the one bundled with the
// program.
enum class Icono { Imprimir, VistaPreliminar, ConfigurarPagina, Buscar, Correo };

QIcon icono(Icono cual);
// The desktop theme's name of an action's icon ("document-print", ...).
QString nombreIcono(Icono cual);

} // namespace ui
