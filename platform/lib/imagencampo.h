#pragma once

#include "platform/lib/errinfo.h"

#include <QString>

namespace ado {
class Field;
}

// Writes a file's bytes into a binary field of the recordset row being added
// or edited; the caller's Update stores them.
class ImagenCampo
{
public:
    // Both store the whole file as it is. An empty name, or a file that does
    // not exist, stores Null and succeeds (the row keeps its other values).
    // A file that exists and cannot be read, or a field that refuses the
    // value, is reported (number not 0).
    ErrInfo GuardaImagen(ado::Field &field, const QString &fileName) const;
    ErrInfo GuardaArchivo(ado::Field &field, const QString &fileName) const;
};
