#include "platform/ui/printdialogs.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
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

    void preview(QPrinter &printer, QWidget *parent, const std::function<void(QPrinter *)> &paint) override
    {
        QPrintPreviewDialog dialog(&printer, parent);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, paint);
        dialog.exec();
    }

    bool pageSetup(QPrinter &printer, QWidget *parent) override
    {
        QPageSetupDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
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
