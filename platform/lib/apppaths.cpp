#include "platform/lib/apppaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace AppPaths {

namespace {

QString &overrideFolder()
{
    static QString folder;
    return folder;
}

} // namespace

QString withSlash(const QString &folder)
{
    QString f = QDir::fromNativeSeparators(folder);
    while (f.endsWith(QLatin1Char('/')) && f.size() > 1)
        f.chop(1);
    if (f == QLatin1String("/"))
        return f;
    return f + QLatin1Char('/');
}

QString programFolder()
{
    if (!overrideFolder().isEmpty())
        return withSlash(overrideFolder());
    const QString fromEnv = qEnvironmentVariable(kProgramDirVariable).trimmed();
    if (!fromEnv.isEmpty())
        return withSlash(QFileInfo(fromEnv).absoluteFilePath());
    if (QCoreApplication::instance())
        return withSlash(QCoreApplication::applicationDirPath());
    return withSlash(QDir::currentPath());
}

void setProgramFolder(const QString &folder)
{
    overrideFolder() = folder;
}

QString executableName()
{
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return QStringLiteral("reparte-centros");
}

namespace {

// A folder of this user's that nobody else can enter, reached without a
// link: only then may the program write into it.
bool isPrivateFolder(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 0077) == 0;
    ::close(fd);
    return ok;
}

} // namespace

QString privateSubfolder(const QString &parent, const QString &name)
{
    if (parent.isEmpty() || name.isEmpty())
        return QString();
    const QString folder = withSlash(parent) + name;
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    // A link, a file or another user's folder planted under our name, or a
    // folder open to others, is refused.
    return isPrivateFolder(path) ? withSlash(folder) : QString();
}

QString privateTempFolder()
{
    const QString base = withSlash(QDir::tempPath()) + QStringLiteral("reparte-centros-") + QString::number(::getuid());
    // Made by mkdtemp when the usual folder could not be had safely; kept
    // for the rest of the run.
    static QString replaced;
    static QString fresh;
    if (replaced == base && isPrivateFolder(QFile::encodeName(fresh)))
        return withSlash(fresh);
    const QByteArray path = QFile::encodeName(base);
    ::mkdir(path.constData(), 0700);
    if (isPrivateFolder(path))
        return withSlash(base);
    // A link, a file or another user's folder planted under our name, or
    // our folder opened to others: a new folder of our own instead.
    QByteArray pattern = path + "-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return QString();
    replaced = base;
    fresh = QFile::decodeName(pattern);
    return withSlash(fresh);
}

QString tempFolder()
{
    const QString fromEnv = qEnvironmentVariable("TEMP").trimmed();
    if (!fromEnv.isEmpty() && !writableByOthers(fromEnv))
        return withSlash(fromEnv);
    return privateTempFolder();
}

bool writableByOthers(const QString &folder)
{
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return true;
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return true;
    return st.st_uid != ::getuid() && (st.st_mode & S_IWUSR) != 0;
}

} // namespace AppPaths
