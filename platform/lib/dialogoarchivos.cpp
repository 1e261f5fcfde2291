/*
 * Shows the open dialog for several existing files, or asks a test handler kept in a
 * function-local static instead. The choice is left in Archivos.
 */
#include "platform/lib/dialogoarchivos.h"

#include "platform/lib/dialogoarchivo.h"

#include <QApplication>
#include <QFileDialog>

namespace {

DialogoArchivos::Handler &handler()
{
    static DialogoArchivos::Handler current;
    return current;
}

} // namespace

bool DialogoArchivos::MuestraAbrir(QWidget *parent)
{
    // Archivos is cleared first, so a cancel leaves it empty.
    Archivos.clear();
    std::optional<QStringList> chosen;
    if (handler()) {
        chosen = handler()(*this);
    } else {
        // A DialogoArchivo is built only to convert Filtro with filtrosQt, so both dialogs read
        // the filter text the same way.
        DialogoArchivo uno;
        uno.Filtro = Filtro;
        const QStringList filters = uno.filtrosQt();
        QFileDialog dialog(parent ? parent : QApplication::activeWindow(), Titulo);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            dialog.selectNameFilter(filters.value(qBound(1, IndiceFiltro, int(filters.size())) - 1));
        }
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.selectedFiles();
    }
    // An accepted dialog or a handler that yields no files counts as a cancel.
    if (!chosen || chosen->isEmpty())
        return false;
    Archivos = *chosen;
    return true;
}

DialogoArchivos::Handler DialogoArchivos::setHandler(Handler h)
{
    Handler previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}
