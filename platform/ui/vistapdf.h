#pragma once

#include <QDialog>

#include <functional>

class QPdfDocument;
class QPdfView;
class QToolBar;

namespace ui {

// What the preview's buttons ask of the window that shows it.
struct AccionesVista
{
    // Print the document shown (the same document, on the window's printer).
    std::function<void()> imprimir;
    // Page set-up; the document made again for the new page, or "" when the
    // set-up was cancelled or nothing changed.
    std::function<QString()> configurar;
};

// The preview of a PDF document: its pages one under the other, fitted to
// the window's width, with print, page set-up, zoom and close buttons.
class VistaPdf : public QDialog
{
    Q_OBJECT

public:
    VistaPdf(const QString &pdf, AccionesVista acciones, QWidget *parent = nullptr);
    ~VistaPdf() override;

    QPdfDocument *documento() const { return m_documento; }
    QPdfView *vista() const { return m_vista; }
    QToolBar *barra() const { return m_barra; }

private:
    void carga(const QString &pdf);

    AccionesVista m_acciones;
    QPdfDocument *m_documento = nullptr;
    QPdfView *m_vista = nullptr;
    QToolBar *m_barra = nullptr;
};

} // namespace ui
