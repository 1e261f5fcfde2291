#pragma once

#include <QDialog>
#include <QPageLayout>

class QComboBox;
class QDoubleSpinBox;
class QRadioButton;

namespace ui {

// Page set-up of a printer that is no printer of the system (a PDF file):
// paper, orientation and margins in millimetres.
class DialogoPagina : public QDialog
{
    Q_OBJECT

public:
    explicit DialogoPagina(const QPageLayout &inicial, QWidget *parent = nullptr);

    // The layout as the dialog shows it.
    QPageLayout pagina() const;

private:
    QComboBox *m_papel = nullptr;
    QRadioButton *m_vertical = nullptr;
    QRadioButton *m_horizontal = nullptr;
    QDoubleSpinBox *m_izquierdo = nullptr;
    QDoubleSpinBox *m_derecho = nullptr;
    QDoubleSpinBox *m_superior = nullptr;
    QDoubleSpinBox *m_inferior = nullptr;
};

} // namespace ui
