#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QPrinter;

namespace ui {

// Prints a PDF document on `printer` as the print dialog left it: to an
// output file it is copied as it is; to a printer of the system it is handed to the
// print system ("lp"), which takes PDF, so text stays text; where that
// fails, its pages are drawn onto the printer as pictures. False, with the
// reason in `error`, when nothing could be printed.
bool imprimePdf(const QString &pdf, QPrinter &printer, QString *error);

// What hands a file to the print system: a program and its arguments; true
// when the program ran and accepted the job. Tests install their own.
using SistemaImpresion = std::function<bool(const QString &programa, const QStringList &argumentos)>;
// Installs a replacement (an empty function: the real print system); returns
// the previous one.
SistemaImpresion setSistemaImpresion(SistemaImpresion sistema);

} // namespace ui
