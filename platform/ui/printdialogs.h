#pragma once

#include "platform/ui/vistapdf.h"

#include <memory>

class QPrinter;
class QWidget;

namespace ui {

// The print, print-preview and page set-up dialogs of the program. Tests
// install an implementation that answers them without a window.
class PrintDialogs
{
public:
    virtual ~PrintDialogs() = default;
    // The print dialog on `printer`; true when the operator chose to print.
    virtual bool print(QPrinter &printer, QWidget *parent) = 0;
    // A modal preview of a PDF document, its buttons acting through
    // `acciones`.
    virtual void previewPdf(const QString &pdf, QWidget *parent, const AccionesVista &acciones) = 0;
    // Paper, orientation and margins of `printer` (the system's dialog for a
    // printer of the system, the program's own for a PDF file); true when
    // accepted.
    virtual bool pageSetup(QPrinter &printer, QWidget *parent) = 0;
};

// The current implementation (Qt's dialogs unless a test installed another).
PrintDialogs &printDialogs();
// Installs an implementation; returns the previous one.
std::unique_ptr<PrintDialogs> setPrintDialogs(std::unique_ptr<PrintDialogs> implementation);

} // namespace ui
