/*
 * Both public members of ImagenCampo use one helper that loads a whole file into a recordset
 * field. A blank or absent path stores Null and reports success. An existing file that cannot be
 * opened gives error 75. A database error thrown while setting the value comes back as an ErrInfo
 * instead of escaping.
 */
#include "platform/lib/imagencampo.h"

#include "platform/db/recordset.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr qint32 kErrFileAccess = 75; // path/file access error

ErrInfo storeFile(ado::Field &field, const QString &fileName)
{
    try {
        const QString path = fileName.trimmed();
        // Testing for existence first lets a missing file count as "no image" rather than as an
        // error.
        if (path.isEmpty() || !QFileInfo::exists(path)) {
            field.setValue(Variant::null());
            return {};
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return ErrInfo{kErrFileAccess, QStringLiteral("No se puede leer el archivo %1").arg(path),
                           QStringLiteral("ImagenCampo")};
        field.setValue(Variant(file.readAll()));
        return {};
    } catch (const ado::DbError &e) {
        return ErrInfo::fromDbError(e);
    }
}

} // namespace

ErrInfo ImagenCampo::GuardaImagen(ado::Field &field, const QString &fileName) const
{
    return storeFile(field, fileName);
}

ErrInfo ImagenCampo::GuardaArchivo(ado::Field &field, const QString &fileName) const
{
    return storeFile(field, fileName);
}
