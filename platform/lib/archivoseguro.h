#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>

// Writing files without following a link planted at their name: in a shared
// or once-shared folder another user could put a symbolic link where the
// program writes a page or a log, and have the program write through it.
namespace ArchivoSeguro {

// Opens `path` for writing (WriteOnly with Truncate or Append, or ReadWrite;
// a missing file is created with mode 0600). A symbolic link at the name, or
// anything but a regular file, is refused: false, `file` stays closed and
// *error (when given) says why.
bool abre(QFile &file, const QString &path, QIODevice::OpenMode mode, QString *error = nullptr);

// Writes `bytes` into a new file beside `path` and renames it over `path`:
// a link at the name is replaced, never followed, and a failed write leaves
// the old file whole.
bool reemplaza(const QString &path, QByteArrayView bytes);

} // namespace ArchivoSeguro
