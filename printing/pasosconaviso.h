#pragma once

#include <QString>

#include <functional>
#include <vector>

// The error model of the report and printer choice: each failing step goes
// to InformaError with the routine's text; Retry (4) runs the step again,
// Ignore (5) goes on with the next one, any other answer leaves the routine.
// `antesDelAviso`, when given, runs before each dialog. A failure that is
// not the database's is error 5 (6 for a number out of range) from the
// program. True when the routine ran to its end.
bool EjecutaConAviso(const std::vector<std::function<void()>> &pasos, const QString &rutina,
                     const std::function<void()> &antesDelAviso = {});
