#include "platform/ui/iconos.h"

namespace ui {

QString nombreIcono(Icono cual)
{
    switch (cual) {
    case Icono::Imprimir: return QStringLiteral("document-print");
    case Icono::VistaPreliminar: return QStringLiteral("document-print-preview");
    case Icono::ConfigurarPagina: return QStringLiteral("document-page-setup");
    case Icono::Buscar: return QStringLiteral("edit-find");
    case Icono::Correo: return QStringLiteral("mail-send");
    }
    return QString();
}

QIcon icono(Icono cual)
{
    const QString nombre = nombreIcono(cual);
    return QIcon::fromTheme(nombre, QIcon(QStringLiteral(":/ui/iconos/") + nombre + QStringLiteral(".png")));
}

} // namespace ui
