#include "platform/ui/printdialogs.h"

#include "platform/ui/dialogopagina.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace ui {

namespace {

class QtPrintDialogs : public PrintDialogs
{
public:
    bool print(QPrinter &printer, QWidget *parent) override
    {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }

    void previewPdf(const QString &pdf, QWidget *parent, const AccionesVista &acciones) override
    {
        VistaPdf dialog(pdf, acciones, parent);
        dialog.exec();
    }

    bool pageSetup(QPrinter &printer, QWidget *parent) override
    {
        // The system's dialog serves only the system's printers.
        if (printer.outputFormat() == QPrinter::NativeFormat) {
            QPageSetupDialog dialog(&printer, parent);
            return dialog.exec() == QDialog::Accepted;
        }
        DialogoPagina dialog(printer.pageLayout(), parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        printer.setPageLayout(dialog.pagina());
        return true;
    }
};

std::unique_ptr<PrintDialogs> &current()
{
    static std::unique_ptr<PrintDialogs> implementation;
    return implementation;
}

} // namespace

PrintDialogs &printDialogs()
{
    auto &impl = current();
    if (!impl)
        impl = std::make_unique<QtPrintDialogs>();
    return *impl;
}

std::unique_ptr<PrintDialogs> setPrintDialogs(std::unique_ptr<PrintDialogs> implementation)
{
    auto previous = std::move(current());
    current() = std::move(implementation);
    return previous;
}

} // namespace ui
