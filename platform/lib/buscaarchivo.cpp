/*
 * Finds a file by its exact path. Failing that, it looks among the regular files of the same
 * folder for a name that matches without regard to letter case, and returns the first the listing
 * yields.
 */
#include "platform/lib/buscaarchivo.h"

#include <QDir>
#include <QFileInfo>

std::optional<QString> BuscaArchivo(const QString &ruta, bool ocultos)
{
    const QFileInfo info(ruta);
    const QString nombre = info.fileName();
    // A path ending in "/" has no file name and finds nothing.
    if (nombre.isEmpty())
        return std::nullopt;
    if (!ocultos && nombre.startsWith(QLatin1Char('.')))
        return std::nullopt;
    if (info.isFile())
        return ruta;
    const QDir carpeta = info.dir();
    QDir::Filters filtro = QDir::Files;
    if (ocultos)
        filtro |= QDir::Hidden;
    const QStringList entradas = carpeta.entryList(filtro);
    for (const QString &entrada : entradas) {
        if (entrada.compare(nombre, Qt::CaseInsensitive) == 0)
            return carpeta.filePath(entrada);
    }
    return std::nullopt;
}
