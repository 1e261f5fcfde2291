#include "printing/pasosconaviso.h"

#include "platform/lib/apppaths.h"
#include "platform/lib/pasos.h"
#include "startup/errorreporter.h"

#include <stdexcept>

namespace {

constexpr qint32 kErrLlamadaNoValida = 5;
constexpr qint32 kErrDesbordamiento = 6;

ErrInfo errorActual(const std::exception &e)
{
    if (dynamic_cast<const std::overflow_error *>(&e))
        return ErrInfo{kErrDesbordamiento, QString::fromUtf8(e.what()), AppPaths::executableName()};
    return Pasos::errorDe(e, kErrLlamadaNoValida, AppPaths::executableName());
}

} // namespace

bool EjecutaConAviso(const std::vector<std::function<void()>> &pasos, const QString &rutina,
                     const std::function<void()> &antesDelAviso)
{
    bool completa = true;
    Pasos::ejecuta(Pasos::seguidos(pasos), errorActual, [&](const ErrInfo &error) {
        if (antesDelAviso)
            antesDelAviso();
        switch (InformaError(error, std::nullopt, rutina)) {
        case ui::vbRetry:
            return Pasos::Accion::Repetir;
        case ui::vbIgnore:
            return Pasos::Accion::Seguir;
        default:
            completa = false;
            return Pasos::Accion::Salir;
        }
    });
    return completa;
}
