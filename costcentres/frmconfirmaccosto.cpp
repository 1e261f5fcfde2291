#include "costcentres/frmconfirmaccosto.h"

#include "data/db_dll.h"
#include "platform/grid/flexgrid.h"
#include "platform/lib/componentes.h"
#include "platform/ui/limitetecleo.h"
#include "startup/apariencia.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

namespace {

constexpr int kTwips = 15; // twips per pixel
constexpr int kAnchoGrilla = 7380;

QRect twips(int left, int top, int width, int height)
{
    return QRect(left / kTwips, top / kTwips, width / kTwips, height / kTwips);
}

QLabel *etiqueta(QWidget *padre, const QRect &lugar, const QColor &fondo, Qt::Alignment alineacion, bool borde)
{
    auto *label = new QLabel(padre);
    label->setGeometry(lugar);
    label->setAutoFillBackground(true);
    QPalette paleta = label->palette();
    paleta.setColor(QPalette::Window, fondo);
    paleta.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(paleta);
    QFont fuente = label->font();
    fuente.setBold(true);
    label->setFont(fuente);
    label->setAlignment(alineacion | Qt::AlignVCenter);
    if (borde)
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
    return label;
}

QPushButton *boton(QWidget *padre, const QString &texto, const QRect &lugar)
{
    auto *b = new QPushButton(texto, padre);
    b->setGeometry(lugar);
    // No button answers [Enter] on its own: [Enter] belongs to the grid.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace

FrmConfirmaCCosto::FrmConfirmaCCosto(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
    , gCancelar(m_logica.gCancelar)
    , gHayCCostos(m_logica.gHayCCostos)
    , CuentaCC(m_logica.CuentaCC)
{
    setWindowTitle(QStringLiteral("Confirmación de Centros de Costo"));
    setFixedSize(7305 / kTwips, 3765 / kTwips);
    creaControles();

    gFunciones->PreparaFormulario(this, false);
    ConfiguraFormulario(this);
    Inicializa();
    protegido(QStringLiteral("Form_Load"), [this] { sincronizado([this] { m_logica.CargarTablasDist(); }); });

    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
    // The window opens on its grid: [Insert] and [Delete] act there from
    // the first key.
    FgCCosto->setFocus(Qt::OtherFocusReason);
}

FrmConfirmaCCosto::~FrmConfirmaCCosto() = default;

void FrmConfirmaCCosto::creaControles()
{
    // Behind the buttons, as designed; it stays empty.
    LblMensaje = etiqueta(this, twips(-360, 3375, 7665, 375), QColor(192, 192, 192), Qt::AlignHCenter, false);

    LblTitulo = etiqueta(this, twips(15, 0, 7290, 375), QColor(192, 192, 192), Qt::AlignHCenter, false);
    const QColor amarillo(255, 255, 192);
    lblCuenta = etiqueta(this, twips(15, 375, 5685, 300), amarillo, Qt::AlignLeft, true);
    lblCuenta->setText(QStringLiteral("..."));
    lblImporte = etiqueta(this, twips(5715, 375, 1545, 285), amarillo, Qt::AlignRight, true);
    lblImporte->setText(QStringLiteral("..."));

    Line1 = new QFrame(this);
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Plain);
    Line1->setLineWidth(2);
    Line1->setGeometry(15 / kTwips, 690 / kTwips - 1, (7290 - 15) / kTwips, 2);

    cboTablasDist = new QComboBox(this);
    cboTablasDist->setEditable(false);
    cboTablasDist->setGeometry(twips(15, 705, 7290, 315));

    FgCCosto = new FlexGrid(this);
    FgCCosto->setObjectName(QStringLiteral("FgCCosto"));
    // The grid was designed a little wider than its window: it ends at the
    // window's right edge, so its border and scroll bar show whole.
    FgCCosto->setGeometry(twips(0, 1020, kAnchoGrilla, 2355) & rect());
    FgCCosto->setFixedRows(1);
    FgCCosto->setFixedCols(0);
    FgCCosto->verticalHeader()->setMinimumSectionSize(1);
    FgCCosto->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);

    txtEdit2 = new QLineEdit(this);
    txtEdit2->setObjectName(QStringLiteral("txtEdit2"));
    txtEdit2->setFrame(false);
    txtEdit2->setGeometry(twips(6360, 2400, 840, 285));
    txtEdit2->hide();

    CmdAceptar = boton(this, QStringLiteral("[F2]  Aceptar"), twips(720, 3450, 1575, 255));
    CmdConsultar = boton(this, QStringLiteral("[F5]  Consultar"), twips(2880, 3450, 1575, 255));
    cmdCancelar = boton(this, QStringLiteral("[ESC] Cancelar"), twips(5010, 3450, 1575, 255));

    connect(CmdAceptar, &QPushButton::clicked, this, [this] { CmdAceptar_Click(); });
    connect(CmdConsultar, &QPushButton::clicked, this, [this] { CmdConsultar_Click(); });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { cmdCancelar_Click(); });
    connect(cboTablasDist, &QComboBox::activated, this, [this](int index) {
        protegido(QStringLiteral("cboTablasDist_Click"),
                  [&] { sincronizado([&] { m_logica.cboTablasDist_Click(index); }); });
    });
    connect(FgCCosto, &QTableWidget::currentCellChanged, this,
            [this](int row, int col, int, int) { grillaCeldaCambiada(row, col); });
    connect(FgCCosto, &QTableWidget::cellClicked, this, [this](int, int) {
        if (!m_sincronizando)
            sincronizado([this] { m_logica.GrillaClick(); });
    });
    connect(FgCCosto, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row >= FgCCosto->FixedRows())
            abreEditor(32);
    });
    connect(FgCCosto, &FlexGrid::gotFocus, this, [this] { grillaGotFocus(); });
    connect(FgCCosto, &FlexGrid::keyPressed, this,
            [this](int key, Qt::KeyboardModifiers, bool *handled) { grillaTecla(key, handled); });
    connect(FgCCosto, &FlexGrid::keyTyped, this, [this](int keyAscii) { abreEditor(keyAscii); });
}

void FrmConfirmaCCosto::fijaAnchos()
{
    const auto ancho = [this](int equis) {
        return fontMetrics().horizontalAdvance(QString(equis, QLatin1Char('X'))) * kTwips;
    };
    FgCCosto->setColWidth(0, ancho(6));
    FgCCosto->setColWidth(1, ancho(8));
    FgCCosto->setColWidth(4, ancho(10));
    FgCCosto->setColWidth(3, ancho(10));
    FgCCosto->setColWidth(2, FgCCosto->width() * kTwips - FgCCosto->ColWidth(0) - FgCCosto->ColWidth(1)
                                 - FgCCosto->ColWidth(3) - FgCCosto->ColWidth(4) - 400);
}

// --- synchronisation with the rules -------------------------------------------------

void FrmConfirmaCCosto::haciaLogica()
{
    m_logica.lblCuenta = lblCuenta->text();
    m_logica.lblImporte = lblImporte->text();
    if (!txtEdit2->isHidden())
        m_logica.txtEdit2.Text = txtEdit2->text();
}

void FrmConfirmaCCosto::desdeLogica()
{
    QScopedValueRollback<bool> guarda(m_sincronizando, true);
    lblCuenta->setText(m_logica.lblCuenta);
    lblImporte->setText(m_logica.lblImporte);

    if (FgCCosto->Cols() != m_logica.Cols())
        FgCCosto->setCols(m_logica.Cols());
    if (FgCCosto->Rows() != m_logica.Rows())
        FgCCosto->setRows(m_logica.Rows());
    for (int r = 0; r < m_logica.Rows(); ++r)
        for (int c = 0; c < m_logica.Cols(); ++c)
            FgCCosto->setTextMatrix(r, c, m_logica.TextMatrix(r, c));
    if (m_logica.Row() >= FgCCosto->FixedRows()) {
        if (FgCCosto->currentRow() != m_logica.Row() || FgCCosto->currentColumn() != m_logica.Col())
            FgCCosto->setCurrentCell(m_logica.Row(), m_logica.Col());
    } else if (FgCCosto->currentIndex().isValid()) {
        FgCCosto->setCurrentIndex(QModelIndex());
    }

    QStringList entradas;
    for (int i = 0; i < cboTablasDist->count(); ++i)
        entradas.append(cboTablasDist->itemText(i));
    if (entradas != m_logica.cboTablasDist) {
        cboTablasDist->clear();
        cboTablasDist->addItems(m_logica.cboTablasDist);
    }
    if (cboTablasDist->currentIndex() != m_logica.cboTablasDistIndex)
        cboTablasDist->setCurrentIndex(m_logica.cboTablasDistIndex);

    const EditorCelda &editor = m_logica.txtEdit2;
    // The limit holds for what the operator types; the rules' text stays
    // whole.
    if (txtEdit2->text() != editor.Text)
        txtEdit2->setText(editor.Text);
    ui::LimiteTecleo::aplica(txtEdit2, editor.MaxLength);
    txtEdit2->setProperty("dataField", editor.DataField);
    if (editor.Visible && txtEdit2->isHidden()) {
        FgCCosto->placeOverCurrentCell(txtEdit2);
        txtEdit2->show();
    } else if (!editor.Visible && !txtEdit2->isHidden()) {
        if (txtEdit2->hasFocus())
            FgCCosto->setFocus(Qt::OtherFocusReason);
        txtEdit2->hide();
    }
}

template <class F>
auto FrmConfirmaCCosto::sincronizado(F &&f) -> decltype(f())
{
    struct AlSalir
    {
        FrmConfirmaCCosto *ventana;
        ~AlSalir() { ventana->desdeLogica(); }
    };
    haciaLogica();
    AlSalir alSalir{this};
    return f();
}

template <class F>
void FrmConfirmaCCosto::protegido(const QString &rutina, F &&f)
{
    ErrInfo error;
    try {
        f();
        return;
    } catch (const ErrorEditorCCosto &e) {
        error = e.info();
    } catch (const ado::DbError &e) {
        error = ErrInfo::fromDbError(e);
    } catch (const std::exception &e) {
        error = ErrInfo{5, QString::fromStdString(e.what()), QCoreApplication::applicationName()};
    }
    gDB->TratamientoErrores(error, std::nullopt, rutina);
}

// --- public operations --------------------------------------------------------------

void FrmConfirmaCCosto::CmdAceptar_Click()
{
    bool aceptado = false;
    protegido(QStringLiteral("CmdAceptar_Click"), [&] { aceptado = sincronizado([&] { return m_logica.CmdAceptar_Click(); }); });
    if (aceptado)
        hide();
    else
        seleccionaRechazado();
}

bool FrmConfirmaCCosto::Validato(Currency &Porc, Currency &Importe)
{
    return sincronizado([&] { return m_logica.Validato(Porc, Importe); });
}

void FrmConfirmaCCosto::Inicializa()
{
    sincronizado([this] { m_logica.Inicializa(); });
    fijaAnchos();
}

void FrmConfirmaCCosto::MSFLEX_InicializaCC()
{
    sincronizado([this] { m_logica.MSFLEX_InicializaCC(); });
    fijaAnchos();
}

void FrmConfirmaCCosto::AbrirRecordset(const QString &lTablaActiva)
{
    m_logica.AbrirRecordset(lTablaActiva);
}

void FrmConfirmaCCosto::CmdConsultar_Click()
{
    bool elegido = false;
    protegido(QStringLiteral("CmdConsultar_Click"),
              [&] { elegido = sincronizado([&] { return m_logica.CmdConsultar_Click(); }); });
    if (!elegido)
        return;
    txtEdit2->setCursorPosition(static_cast<int>(txtEdit2->text().size()));
    txtEdit2->setFocus(Qt::OtherFocusReason);
    editorKeyDown(Qt::Key_Return);
}

bool FrmConfirmaCCosto::Pideconfirmacion()
{
    return sincronizado([this] { return m_logica.Pideconfirmacion(); });
}

bool FrmConfirmaCCosto::CargarCcostos(const QString &Cuenta, Currency Importe, const QString &Dist,
                                      const QString &CCostoActual)
{
    return sincronizado([&] { return m_logica.CargarCcostos(Cuenta, Importe, Dist, CCostoActual); });
}

QString FrmConfirmaCCosto::SCriptCCosto(const QString &Periodo, const QString &NumeroAsiento, const QString &DH,
                                        const QString &TipoReg, const QString &Moneda, const QString &Fecha,
                                        const QString &Secuencia)
{
    return sincronizado(
        [&] { return m_logica.SCriptCCosto(Periodo, NumeroAsiento, DH, TipoReg, Moneda, Fecha, Secuencia); });
}

void FrmConfirmaCCosto::CargarCcostosEdit(ado::Recordset &Rs)
{
    sincronizado([&] { m_logica.CargarCcostosEdit(Rs); });
}

void FrmConfirmaCCosto::cmdCancelar_Click()
{
    m_logica.cmdCancelar_Click();
    hide();
}

// --- window events ------------------------------------------------------------------

void FrmConfirmaCCosto::reject()
{
    cmdCancelar_Click();
}

void FrmConfirmaCCosto::closeEvent(QCloseEvent *event)
{
    sincronizado([this] { m_logica.Unload(); });
    event->accept();
}

bool FrmConfirmaCCosto::teclaDeVentana(int key)
{
    switch (key) {
    case Qt::Key_Escape:
        cmdCancelar_Click();
        return true;
    case Qt::Key_F2:
        CmdAceptar_Click();
        return true;
    case Qt::Key_F5:
        CmdConsultar_Click();
        return true;
    default:
        return false;
    }
}

void FrmConfirmaCCosto::keyPressEvent(QKeyEvent *event)
{
    if (teclaDeVentana(event->key())) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool FrmConfirmaCCosto::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // The window sees keys before its controls.
        auto *tecla = static_cast<QKeyEvent *>(event);
        if (teclaDeVentana(tecla->key()))
            return true;
        if (watched == txtEdit2)
            return teclaEditor(tecla);
        break;
    }
    case QEvent::FocusIn:
        if (watched == txtEdit2) {
            if (!m_sincronizando)
                sincronizado([this] { m_logica.TextPropiedades(m_logica.Col()); });
            pintaEditor(true);
        }
        break;
    case QEvent::FocusOut:
        if (watched == txtEdit2) {
            editorPierdeFoco();
            pintaEditor(false);
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void FrmConfirmaCCosto::pintaEditor(bool conFoco)
{
    QPalette paleta = txtEdit2->palette();
    paleta.setColor(QPalette::Base, conFoco ? QColor(0, 255, 255) : QColor(Qt::white));
    if (!conFoco)
        paleta.setColor(QPalette::Text, Qt::black);
    txtEdit2->setPalette(paleta);
}

void FrmConfirmaCCosto::editorPierdeFoco()
{
    // The focus leaves the open editor for another control of the window:
    // its check runs (and shows its message) before the grid takes the
    // text. Cancelar causes no check, and Aceptar checks the open edit
    // itself.
    if (m_sincronizando || m_sinValidar || txtEdit2->isHidden())
        return;
    QWidget *nuevo = QApplication::focusWidget();
    if (!nuevo || nuevo->window() != this || nuevo == cmdCancelar || nuevo == CmdAceptar)
        return;
    protegido(QStringLiteral("txtEdit2_Validate"), [this] {
        sincronizado([this] { m_logica.CampoValida(); });
    });
}

bool FrmConfirmaCCosto::teclaEditor(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return false;
    if (gTeclado->EsTeclaMovimiento(key)) {
        editorKeyDown(key);
        return true;
    }
    const QString texto = event->text();
    if (texto.isEmpty())
        return false;
    const QChar tecla = texto.at(0);
    if (tecla != QLatin1Char(',') && tecla != QLatin1Char('.'))
        return false;
    std::optional<QChar> entra;
    sincronizado([&] {
        m_logica.TextPropiedades(m_logica.Col());
        entra = m_logica.EditKeyPress(tecla);
    });
    if (entra)
        txtEdit2->insert(QString(*entra));
    return true;
}

void FrmConfirmaCCosto::editorKeyDown(int key)
{
    bool pasa = false;
    protegido(QStringLiteral("txtEdit2_KeyDown"), [&] {
        sincronizado([&] {
            m_logica.TextPropiedades(m_logica.Col());
            m_logica.CampoValida();
            pasa = !m_logica.ErrorCelda();
        });
    });
    if (pasa)
        editKeyCode(key);
    else
        seleccionaRechazado();
}

void FrmConfirmaCCosto::seleccionaRechazado()
{
    // The editor that a failed check left open holds the rejected text
    // selected, so that what is typed next replaces it.
    if (!txtEdit2->isHidden())
        txtEdit2->selectAll();
}

void FrmConfirmaCCosto::editKeyCode(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up || key == Qt::Key_Down) {
        // The grid takes the focus, and with it the editor's text, before
        // the current cell moves. Keys typed meanwhile wait their turn.
        QScopedValueRollback<bool> sinValidar(m_sinValidar, true);
        FgCCosto->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    protegido(QStringLiteral("EditKeyCode"), [&] { sincronizado([&] { m_logica.EditKeyCode(key); }); });
    if (key == Qt::Key_Escape)
        FgCCosto->setFocus(Qt::OtherFocusReason);
    if (FgCCosto->currentItem())
        FgCCosto->scrollToItem(FgCCosto->currentItem());
}

void FrmConfirmaCCosto::abreEditor(int keyAscii)
{
    bool abierto = false;
    protegido(QStringLiteral("MsflexGridEdt"), [&] {
        abierto = sincronizado([&] { return m_logica.MsflexGridEdt(keyAscii); });
    });
    if (!abierto)
        return;
    txtEdit2->setCursorPosition(qMin(m_logica.txtEdit2.SelStart, static_cast<int>(txtEdit2->text().size())));
    txtEdit2->setFocus(Qt::OtherFocusReason);
}

void FrmConfirmaCCosto::grillaCeldaCambiada(int row, int col)
{
    if (m_sincronizando || row < FgCCosto->FixedRows() || col < 0)
        return;
    sincronizado([&] { m_logica.CambiaCelda(row, col); });
}

void FrmConfirmaCCosto::grillaGotFocus()
{
    if (m_sincronizando)
        return;
    sincronizado([this] { m_logica.EscribeEditor(); });
}

void FrmConfirmaCCosto::grillaTecla(int key, bool *handled)
{
    if (key != Qt::Key_Delete && key != Qt::Key_Insert && key != Qt::Key_End)
        return;
    *handled = true;
    bool sale = false;
    protegido(QStringLiteral("MSFlexGrid1_KeyDown"), [&] {
        sale = sincronizado([&] { return m_logica.MsflexKey(key); });
    });
    if (sale)
        focusNextChild();
}
