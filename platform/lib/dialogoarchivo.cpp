/*
 * Shows the open or save file dialog, or hands the request to a test handler kept in a
 * function-local static. filtrosQt turns the classic filter text into Qt's form for the real
 * dialog. muestra is the single path behind MuestraAbrir and MuestraGuardar, and it resets the
 * result fields before each show.
 */
#include "platform/lib/dialogoarchivo.h"

#include <QApplication>
#include <QFileDialog>

namespace {

DialogoArchivo::Handler &handler()
{
    static DialogoArchivo::Handler current;
    return current;
}

} // namespace

QStringList DialogoArchivo::filtrosQt() const
{
    QStringList result;
    const QStringList parts = Filtro.split(QLatin1Char('|'));
    // Parts are taken in pairs. A trailing description without patterns is dropped, as is a pair
    // whose patterns are all blank.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        QStringList patterns;
        for (const QString &raw : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            QString pattern = raw.trimmed();
            if (pattern.isEmpty())
                continue;
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
            // Example: "*.Bmp" adds "*.Bmp", "*.bmp" and "*.BMP", while a pattern whose cases
            // coincide, such as "*", is added once.
            for (const QString &variant : {pattern, pattern.toLower(), pattern.toUpper()}) {
                if (!patterns.contains(variant))
                    patterns << variant;
            }
        }
        if (patterns.isEmpty())
            continue;
        result << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
    }
    return result;
}

bool DialogoArchivo::MuestraAbrir(QWidget *parent)
{
    return muestra(parent, Tipo::Abrir);
}

bool DialogoArchivo::MuestraGuardar(QWidget *parent)
{
    return muestra(parent, Tipo::Guardar);
}

bool DialogoArchivo::muestra(QWidget *parent, Tipo tipo)
{
    m_tipo = tipo;
    // The offered name is read before NombreArchivo is cleared, and a handler sees it only for the
    // length of its call.
    const QString propuesto = tipo == Tipo::Guardar ? NombreArchivo : QString();
    NombreArchivo.clear();
    Cancelado = false;
    const QStringList filters = filtrosQt();
    std::optional<QString> chosen;
    if (handler()) {
        NombreArchivo = propuesto;
        chosen = handler()(*this);
        NombreArchivo.clear();
    } else {
        QFileDialog dialog(parent ? parent : QApplication::activeWindow(), Titulo);
        if (tipo == Tipo::Guardar) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            if (!propuesto.isEmpty())
                dialog.selectFile(propuesto);
        } else {
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
        }
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            // IndiceFiltro is clamped to the filters at hand: 0 selects the first filter, and 9
            // with three filters selects the third.
            dialog.selectNameFilter(filters.value(qBound(1, IndiceFiltro, int(filters.size())) - 1));
        }
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    // An empty path, from the handler or the dialog, counts as a cancel.
    if (!chosen || chosen->isEmpty()) {
        Cancelado = true;
        return false;
    }
    NombreArchivo = *chosen;
    return true;
}

DialogoArchivo::Handler DialogoArchivo::setHandler(Handler h)
{
    Handler previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}
