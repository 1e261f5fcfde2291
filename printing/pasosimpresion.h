#pragma once

#include "platform/lib/errinfo.h"

#include <functional>
#include <stdexcept>
#include <vector>

// The error model of the print-data builders, on the steps runner: no
// dialog and no log of their own. An unspecified failure (E_FAIL) abandons
// the routine in progress (a step, or a routine that a step calls) and the
// builder goes on after that routine's call; any other error skips the
// failing statement.
namespace PasosImpresion {

// The failure that abandons the routine in progress.
class RutinaAbandonada : public std::runtime_error
{
public:
    explicit RutinaAbandonada(const ErrInfo &error);
    const ErrInfo &error() const { return m_error; }

private:
    ErrInfo m_error;
};

// Runs one statement of a routine. An E_FAIL failure throws
// RutinaAbandonada on to the routine; any other failure is passed over.
// True when the statement ran to its end.
bool Sentencia(const std::function<void()> &sentencia);

// Runs a routine: E_FAIL inside it (or any failure that no statement took)
// ends it there. True when it ran to its end.
bool Rutina(const std::function<void()> &rutina);

// Runs the steps in order, each as a routine: a step that fails is left and
// the next one runs.
void EjecutaPasos(const std::vector<std::function<void()>> &pasos);

// A library result reported as a value, turned into the failure of the
// current statement (nothing for number 0).
void Verifica(const ErrInfo &error);

} // namespace PasosImpresion
