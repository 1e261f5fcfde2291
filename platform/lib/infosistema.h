#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The workstation's identity and folders.
class InfoSistema
{
public:
    // The computer's host name.
    QString NombreEquipo() const;
    // The operating-system login name of the user running the program.
    QString UsuarioSistema() const;
    // A private per-user folder for temporary files (mode 0700); "" when it
    // cannot be made safe.
    QString CarpetaTemporal() const;
    // Opens a file (or a web or mail address) with the desktop's program for
    // it. Surrounding double quotes are removed from `archivo`. The window,
    // operation, parameters and folder of the classic call are accepted and
    // not needed here; the show style (6 minimised, 0 hidden) reaches only a
    // test's handler: the desktop opens every document the same way. False
    // when nothing could be opened.
    bool EjecutaArchivo(QWidget *window, const QString &operacion, const QString &archivo,
                        const QString &parametros, const QString &carpeta, int estilo) const;

    // Tests see what would be opened instead of starting a program: the
    // handler gets the file or address and the show style, and returns the
    // result. An empty handler restores the desktop. Returns the previous
    // handler.
    using OpenHandler = std::function<bool(const QString &target, int estilo)>;
    static OpenHandler setOpenHandler(OpenHandler handler);

    // Tests act as another workstation: the two texts given are returned by
    // NombreEquipo and UsuarioSistema as they stand; nothing restores the
    // real ones. Returns the previous replacement.
    struct Identidad
    {
        QString equipo;
        QString usuario;
    };
    static std::optional<Identidad> setIdentidad(std::optional<Identidad> identidad);
};
