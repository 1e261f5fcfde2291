/*
 * Reads one value from an INI-style settings file. resolvePath turns the file argument into a real
 * path, and readText decodes the whole file: UTF-8 after a byte-order mark, otherwise
 * Windows-1252. LeeIni then scans the lines for the wanted section and key, returning the caller's
 * default wherever something is missing. Nothing is cached, so every call opens and reads the file
 * again.
 */
#include "platform/lib/archivoini.h"

#include "platform/lib/apppaths.h"
#include "platform/lib/buscaarchivo.h"
#include "platform/text/win1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <optional>

namespace {

QString unquoted(const QString &value)
{
    // A value loses its quotes only when the same quote stands at both ends: "\"a\"" becomes "a",
    // "\"\"" becomes empty, and "'a\"" is kept as it stands.
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

std::optional<QString> readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    static const QByteArray utf8Bom("\xEF\xBB\xBF");
    if (bytes.startsWith(utf8Bom))
        return QString::fromUtf8(bytes.mid(utf8Bom.size()));
    return Win1252::decode(bytes);
}

} // namespace

QString ArchivoIni::resolvePath(const QString &file)
{
    const QString name = file.trimmed();
    if (name.isEmpty())
        return QString();
    // Only "/" marks a path with a folder, and such a path must name an existing regular file; a
    // folder gives "". A bare name goes through BuscaArchivo, so a file whose name differs only in
    // letter case still matches.
    if (name.contains(QLatin1Char('/'))) {
        QFileInfo info(name);
        return info.isFile() ? info.absoluteFilePath() : QString();
    }
    return BuscaArchivo(AppPaths::programFolder() + name).value_or(QString());
}

QString ArchivoIni::LeeIni(const QString &file, const QString &section, const QString &key,
                           const QString &defecto) const
{
    const QString path = resolvePath(file);
    if (path.isEmpty())
        return defecto;
    const std::optional<QString> text = readText(path);
    if (!text)
        return defecto;

    const QString wantedSection = section.trimmed();
    const QString wantedKey = key.trimmed();
    bool inSection = false;
    const QStringList lines = text->split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        // Splitting on "\n" alone leaves the "\r" of Windows line ends, and trimming removes it.
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // A header without "]" takes the rest of the line as its name.
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            // Only the first section of that name is read.
            if (inSection)
                break;
            inSection = name.compare(wantedSection, Qt::CaseInsensitive) == 0;
            continue;
        }
        // Keys that come before any header are never read, even when the wanted section is empty.
        if (!inSection)
            continue;
        // The key ends at the first "=", so the value may itself contain "=".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed().compare(wantedKey, Qt::CaseInsensitive) == 0)
            return unquoted(line.mid(eq + 1).trimmed());
    }
    return defecto;
}
