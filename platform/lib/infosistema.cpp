/*
 * Answers workstation questions (host name, login name, temporary folder) and opens files or
 * addresses with the desktop. Two function-local statics hold test replacements. The identity is
 * consulted before the real host and user lookups, and the open handler before the desktop. Each
 * setter swaps its slot and returns what was there before.
 */
#include "platform/lib/infosistema.h"

#include "platform/lib/apppaths.h"

#include <QDesktopServices>
#include <QSysInfo>
#include <QUrl>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace {

InfoSistema::OpenHandler &openHandler()
{
    static InfoSistema::OpenHandler handler;
    return handler;
}

std::optional<InfoSistema::Identidad> &identidadPrueba()
{
    static std::optional<InfoSistema::Identidad> identidad;
    return identidad;
}

} // namespace

QString InfoSistema::NombreEquipo() const
{
    if (identidadPrueba())
        return identidadPrueba()->equipo;
    return QSysInfo::machineHostName();
}

QString InfoSistema::UsuarioSistema() const
{
    if (identidadPrueba())
        return identidadPrueba()->usuario;
    // The account database first: the environment can be missing or stale
    // (su, services).
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system sets no limit; the buffer for the account entry then falls
    // back to 16384 bytes.
    std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
    struct passwd entry {};
    struct passwd *found = nullptr;
    // The account name is taken only when the lookup succeeded, found an entry and that entry's
    // name is not empty; otherwise the environment is tried.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found
        && found->pw_name && *found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    // USER is tried before LOGNAME, and blank values are skipped.
    for (const char *variable : {"USER", "LOGNAME"}) {
        const QString value = qEnvironmentVariable(variable).trimmed();
        if (!value.isEmpty())
            return value;
    }
    // With no name from any source the numeric user id is returned, so this path never gives an
    // empty text.
    return QString::number(::geteuid());
}

QString InfoSistema::CarpetaTemporal() const
{
    return AppPaths::privateTempFolder();
}

bool InfoSistema::EjecutaArchivo(QWidget *window, const QString &operacion, const QString &archivo,
                                 const QString &parametros, const QString &carpeta, int estilo) const
{
    Q_UNUSED(window)
    Q_UNUSED(operacion)
    Q_UNUSED(parametros)
    Q_UNUSED(carpeta)
    QString target = archivo.trimmed();
    // Only quotes enclosing the whole text are removed: "\"a b.pdf\"" becomes "a b.pdf". The size
    // check keeps a lone quote, which both starts and ends with '"', from being cut to nothing by
    // mid(1, -1).
    if (target.size() >= 2 && target.startsWith(QLatin1Char('"')) && target.endsWith(QLatin1Char('"')))
        target = target.mid(1, target.size() - 2);
    if (target.isEmpty())
        return false;
    // A test handler, when set, gets the unquoted target and the style, and its answer is returned
    // without touching the desktop.
    if (openHandler())
        return openHandler()(target, estilo);
    // A known address scheme opens as an address; anything else is a local
    // file, so that a file name can never be taken for a command.
    const QUrl url(target);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        return QDesktopServices::openUrl(url);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(target));
}

InfoSistema::OpenHandler InfoSistema::setOpenHandler(OpenHandler handler)
{
    // The old handler is moved out before the new one is stored, so it is returned intact even
    // when the new one is empty.
    OpenHandler previous = std::move(openHandler());
    openHandler() = std::move(handler);
    return previous;
}

std::optional<InfoSistema::Identidad> InfoSistema::setIdentidad(std::optional<Identidad> identidad)
{
    // Passing no identity empties the slot, after which NombreEquipo and UsuarioSistema go back to
    // the real lookups.
    std::optional<Identidad> previous = std::move(identidadPrueba());
    identidadPrueba() = std::move(identidad);
    return previous;
}
