/*
 * Builds a page set-up dialog from a starting QPageLayout and turns its controls back into a
 * layout. The constructor fills a paper list, two orientation buttons and four millimetre margin
 * boxes from the starting layout. When that layout is invalid it falls back to A4 portrait with 10
 * mm margins. pagina() reads the same controls each time it is called, so it returns whatever the
 * user has set by then. The dialog keeps nothing but pointers to those controls.
 */
#include "platform/ui/dialogopagina.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// Papers offered in the list, in this order; each item's data holds the page size id as an int,
// which pagina() turns back into a QPageSize.
const struct
{
    QPageSize::PageSizeId id;
    const char *nombre;
} kPapeles[] = {
    {QPageSize::A4, "A4 (210 x 297 mm)"},
    {QPageSize::Letter, "Carta (216 x 279 mm)"},
    {QPageSize::Legal, "Oficio (216 x 356 mm)"},
    {QPageSize::A5, "A5 (148 x 210 mm)"},
};

// A margin box from 0 to 100 mm in tenths. The range is set before the value, so a starting margin
// up to 100 survives, and one outside the range is clamped.
QDoubleSpinBox *margen(double valor, const QString &nombre)
{
    auto *caja = new QDoubleSpinBox;
    caja->setObjectName(nombre);
    caja->setRange(0, 100);
    caja->setDecimals(1);
    caja->setSuffix(QStringLiteral(" mm"));
    caja->setValue(valor);
    return caja;
}

} // namespace

DialogoPagina::DialogoPagina(const QPageLayout &inicial, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Configurar página"));
    const QPageLayout pagina = inicial.isValid() ? inicial
                                                  : QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                                                QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    // Read in millimetres whatever unit the starting layout uses, to match the boxes' " mm"
    // suffix.
    const QMarginsF margenes = pagina.margins(QPageLayout::Millimeter);

    m_papel = new QComboBox;
    m_papel->setObjectName(QStringLiteral("papel"));
    for (const auto &p : kPapeles)
        m_papel->addItem(QString::fromUtf8(p.nombre), int(p.id));
    // A starting paper not in the list (findData gives -1) is added at the end under its own name
    // and selected, so opening and accepting the dialog keeps it.
    const int actual = m_papel->findData(int(pagina.pageSize().id()));
    if (actual >= 0) {
        m_papel->setCurrentIndex(actual);
    } else {
        m_papel->addItem(pagina.pageSize().name(), int(pagina.pageSize().id()));
        m_papel->setCurrentIndex(m_papel->count() - 1);
    }

    m_vertical = new QRadioButton(QStringLiteral("Vertical"));
    m_vertical->setObjectName(QStringLiteral("vertical"));
    m_horizontal = new QRadioButton(QStringLiteral("Horizontal"));
    m_horizontal->setObjectName(QStringLiteral("horizontal"));
    (pagina.orientation() == QPageLayout::Landscape ? m_horizontal : m_vertical)->setChecked(true);
    auto *orientacion = new QGroupBox(QStringLiteral("Orientación"));
    auto *filaOrientacion = new QHBoxLayout(orientacion);
    filaOrientacion->addWidget(m_vertical);
    filaOrientacion->addWidget(m_horizontal);

    m_izquierdo = margen(margenes.left(), QStringLiteral("izquierdo"));
    m_derecho = margen(margenes.right(), QStringLiteral("derecho"));
    m_superior = margen(margenes.top(), QStringLiteral("superior"));
    m_inferior = margen(margenes.bottom(), QStringLiteral("inferior"));
    auto *margenesCaja = new QGroupBox(QStringLiteral("Márgenes"));
    auto *formaMargenes = new QFormLayout(margenesCaja);
    formaMargenes->addRow(QStringLiteral("Izquierdo"), m_izquierdo);
    formaMargenes->addRow(QStringLiteral("Derecho"), m_derecho);
    formaMargenes->addRow(QStringLiteral("Superior"), m_superior);
    formaMargenes->addRow(QStringLiteral("Inferior"), m_inferior);

    auto *botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(botones, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *forma = new QFormLayout;
    forma->addRow(QStringLiteral("Papel"), m_papel);
    auto *todo = new QVBoxLayout(this);
    todo->addLayout(forma);
    todo->addWidget(orientacion);
    todo->addWidget(margenesCaja);
    todo->addWidget(botones);
}

QPageLayout DialogoPagina::pagina() const
{
    const QPageSize papel(QPageSize::PageSizeId(m_papel->currentData().toInt()));
    // QMarginsF takes left, top, right, bottom, hence the order of the boxes here.
    return QPageLayout(papel, m_horizontal->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(m_izquierdo->value(), m_superior->value(), m_derecho->value(), m_inferior->value()),
                       QPageLayout::Millimeter);
}

} // namespace ui
