#pragma once

#include <functional>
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
    // A modal preview of what `paint` paints onto the printer it is given.
    virtual void preview(QPrinter &printer, QWidget *parent, const std::function<void(QPrinter *)> &paint) = 0;
    // Paper, orientation and margins of `printer`; true when accepted.
    virtual bool pageSetup(QPrinter &printer, QWidget *parent) = 0;
};

// The current implementation (Qt's dialogs unless a test installed another).
PrintDialogs &printDialogs();
// Installs an implementation; returns the previous one.
std::unique_ptr<PrintDialogs> setPrintDialogs(std::unique_ptr<PrintDialogs> implementation);

} // namespace ui
