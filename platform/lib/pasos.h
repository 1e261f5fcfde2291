#pragma once

#include "platform/lib/errinfo.h"

#include <QString>

#include <cstddef>
#include <exception>
#include <functional>
#include <vector>

// The runner of an operation's steps under an error handler. A step that
// throws is handed, as the current error, to the operation's handler, whose
// answer says how the operation goes on. The handler runs outside any catch
// block, so its dialogs never see a pending exception, and what it throws
// itself (the end of the program in tests) leaves the operation as it stands.
// Only failures derived from std::exception are handled.
namespace Pasos {

// What a handler decides after a failed step.
enum class Accion {
    Repetir,   // run the failed step again
    Seguir,    // go on with the step after it
    Reiniciar, // start again from the first step
    Salir,     // leave the operation
};

// How a single step ended: done, failed and passed over, or failed and left.
enum class Resultado { Hecho, Ignorado, Abandonado };

// A step of an operation; it returns false to end the operation normally.
using Paso = std::function<bool()>;
// The current error that a failed step's exception stands for.
using Traduccion = std::function<ErrInfo(const std::exception &)>;
using AlFallar = std::function<Accion(const ErrInfo &)>;

// A database error as it stands; any other failure as error `numero` from
// `origen`, with the exception's text as the description.
ErrInfo errorDe(const std::exception &e, qint32 numero, const QString &origen);
// errorDe with a fixed number and source.
Traduccion traduccion(qint32 numero, const QString &origen);

// Steps that never end the operation early, over statements without a
// result (the statements are held by reference).
std::vector<Paso> seguidos(const std::vector<std::function<void()>> &sentencias);

// Runs the steps in order; each failure goes to `alFallar`.
void ejecuta(const std::vector<Paso> &pasos, const Traduccion &traduce, const AlFallar &alFallar);

// The same, for a handler that also learns which step failed: it answers the
// index of the step to go on with (one past the last step leaves).
void ejecutaConSaltos(const std::vector<Paso> &pasos, const Traduccion &traduce,
                      const std::function<size_t(const ErrInfo &, size_t fallido)> &siguiente);

// Runs one step: Repetir and Reiniciar run it again, Seguir answers
// Ignorado and Salir Abandonado.
Resultado ejecutaPaso(const std::function<void()> &paso, const Traduccion &traduce, const AlFallar &alFallar);

// Runs a step whose failure is only passed over.
void intenta(const std::function<void()> &paso);

} // namespace Pasos
