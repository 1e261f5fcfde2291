/*
 * Opens or replaces files through POSIX calls so that a symbolic link or a special file planted at
 * the name is never written through. abre opens the descriptor itself with O_NOFOLLOW, checks what
 * it got, and only then hands it to the QFile. reemplaza writes a fresh temporary file and renames
 * it into place.
 */
#include "platform/lib/archivoseguro.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ArchivoSeguro {

namespace {

bool writeAll(int fd, QByteArrayView bytes)
{
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    // A short write is resumed from where it stopped, and an interrupted call is retried. A result
    // of 0 or an error ends with false.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

bool abre(QFile &file, const QString &path, QIODevice::OpenMode mode, QString *error)
{
    const auto falla = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    int flags = O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    flags |= (mode & QIODevice::ReadOnly) ? O_RDWR : O_WRONLY;
    if (mode & QIODevice::Append)
        flags |= O_APPEND;
    if (path.isEmpty())
        return falla(QStringLiteral("no tiene nombre"));
    // O_NOFOLLOW refuses a link only as the last part of the path, and ELOOP is how that refusal
    // shows.
    const int fd = ::open(QFile::encodeName(path).constData(), flags, 0600);
    if (fd < 0) {
        return falla(errno == ELOOP ? QStringLiteral("hay un enlace simbólico en su lugar")
                                    : qt_error_string(errno));
    }
    // A FIFO or a device planted at the name is not written either (opening
    // did not block on it: O_NONBLOCK).
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return falla(QStringLiteral("no es un archivo común"));
    }
    // Truncation waits until the file is known to be regular, and is skipped with Append. The
    // descriptor is made blocking again before QFile takes it, and AutoCloseHandle makes the QFile
    // close it.
    if (((mode & QIODevice::Truncate) && !(mode & QIODevice::Append) && ::ftruncate(fd, 0) != 0)
        || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 || !file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        // errno is read before close, since close may overwrite it.
        const QString why = qt_error_string(errno);
        ::close(fd);
        return falla(why);
    }
    return true;
}

bool reemplaza(const QString &path, QByteArrayView bytes)
{
    if (path.isEmpty())
        return false;
    // The temporary file sits in the same folder as path, so the rename stays within one file
    // system and replaces the name in one step. mkostemp creates the file with a unique name and
    // mode 0600.
    QByteArray temp = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // fsync runs before the rename so the data reaches the disk before the name changes.
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written
        || ::rename(temp.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

} // namespace ArchivoSeguro
