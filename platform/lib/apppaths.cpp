#include "platform/lib/apppaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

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

QString privateSubfolder(const QString &parent, const QString &name)
{
    if (parent.isEmpty() || name.isEmpty())
        return QString();
    const QString folder = withSlash(parent) + name;
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    // lstat does not follow a link: a link or another user's folder planted
    // under our name is refused.
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return QString();
    if ((st.st_mode & 0077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return QString();
    return withSlash(folder);
}

QString privateTempFolder()
{
    return privateSubfolder(QDir::tempPath(), QStringLiteral("reparte-centros-") + QString::number(::getuid()));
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
