#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

class QFile;

// Files written into temporary folders under fixed or time-based names,
// never through a link that stands at the name: a link planted there would
// otherwise make the program write or empty a file elsewhere.
namespace SafeFile {

// Writes the bytes as the whole file: a new file (mode 0600) beside it,
// renamed over the name, so a link at the name is replaced and its target
// left alone. False when a step fails; the old file then stays as it was.
bool write(const QString &path, const QByteArray &bytes);

// Opens the name for writing from empty, created (mode 0600) when missing;
// a link at the name is removed first, never followed. False when it cannot
// be opened.
bool openTruncated(QFile &file, const QString &path);

// Opens the name for writing (WriteOnly with Truncate or Append, or
// ReadWrite; created with mode 0600 when missing) without following a link
// at it: a link, or anything but a regular file (a FIFO, a device, a
// folder), is refused: false, the file stays closed and *error (when given)
// says why.
bool open(QFile &file, const QString &path, QIODevice::OpenMode mode, QString *error = nullptr);

// Removes whatever file or link stands at the name (a link itself, not its
// target; never a folder). True when nothing stands there afterwards.
bool remove(const QString &path);

} // namespace SafeFile
