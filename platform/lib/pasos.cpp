#include "platform/lib/pasos.h"

namespace Pasos {

ErrInfo errorDe(const std::exception &e, qint32 numero, const QString &origen)
{
    if (const auto *db = dynamic_cast<const ado::DbError *>(&e))
        return ErrInfo::fromDbError(*db);
    return ErrInfo{numero, QString::fromLocal8Bit(e.what()), origen};
}

Traduccion traduccion(qint32 numero, const QString &origen)
{
    return [numero, origen](const std::exception &e) { return errorDe(e, numero, origen); };
}

std::vector<Paso> seguidos(const std::vector<std::function<void()>> &sentencias)
{
    std::vector<Paso> pasos;
    pasos.reserve(sentencias.size());
    for (const auto &sentencia : sentencias) {
        pasos.emplace_back([&sentencia] {
            sentencia();
            return true;
        });
    }
    return pasos;
}

void ejecutaConSaltos(const std::vector<Paso> &pasos, const Traduccion &traduce,
                      const std::function<size_t(const ErrInfo &, size_t fallido)> &siguiente)
{
    size_t i = 0;
    while (i < pasos.size()) {
        ErrInfo fallo;
        try {
            if (!pasos[i]())
                return;
            ++i;
            continue;
        } catch (const std::exception &e) {
            fallo = traduce(e);
        }
        i = siguiente(fallo, i);
    }
}

void ejecuta(const std::vector<Paso> &pasos, const Traduccion &traduce, const AlFallar &alFallar)
{
    ejecutaConSaltos(pasos, traduce, [&](const ErrInfo &fallo, size_t fallido) {
        switch (alFallar(fallo)) {
        case Accion::Repetir:
            return fallido;
        case Accion::Seguir:
            return fallido + 1;
        case Accion::Reiniciar:
            return size_t(0);
        case Accion::Salir:
            break;
        }
        return pasos.size();
    });
}

Resultado ejecutaPaso(const std::function<void()> &paso, const Traduccion &traduce, const AlFallar &alFallar)
{
    // Most steps do not fail: one that does not costs its call and no more.
    for (;;) {
        ErrInfo fallo;
        try {
            paso();
            return Resultado::Hecho;
        } catch (const std::exception &e) {
            fallo = traduce(e);
        }
        switch (alFallar(fallo)) {
        case Accion::Repetir:
        case Accion::Reiniciar: // on a single step, starting again is running it again
            continue;
        case Accion::Seguir:
            return Resultado::Ignorado;
        case Accion::Salir:
            return Resultado::Abandonado;
        }
        return Resultado::Abandonado;
    }
}

void intenta(const std::function<void()> &paso)
{
    try {
        paso();
    } catch (const std::exception &) {
    }
}

} // namespace Pasos
