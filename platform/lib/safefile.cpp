#include "platform/lib/safefile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace SafeFile {

namespace {

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

bool write(const QString &path, const QByteArray &bytes)
{
    const QByteArray target = QFile::encodeName(path);
    // mkstemp creates the new name exclusively: it never opens an entry
    // that someone else put there.
    QByteArray temp = target + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, bytes);
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temp.constData(), target.constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

bool openTruncated(QFile &file, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(name.constData(), flags, 0600);
    if (fd < 0 && errno == ELOOP) {
        // A link at the name: take the link away and make a file of our own.
        if (::unlink(name.constData()) == 0)
            fd = ::open(name.constData(), flags | O_EXCL, 0600);
    }
    if (fd < 0)
        return false;
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool open(QFile &file, const QString &path, QIODevice::OpenMode mode, QString *error)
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
    if (((mode & QIODevice::Truncate) && !(mode & QIODevice::Append) && ::ftruncate(fd, 0) != 0)
        || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 || !file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        const QString why = qt_error_string(errno);
        ::close(fd);
        return falla(why);
    }
    return true;
}

bool remove(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return errno == ENOENT;
    if (S_ISDIR(st.st_mode))
        return false;
    return ::unlink(name.constData()) == 0;
}

} // namespace SafeFile
