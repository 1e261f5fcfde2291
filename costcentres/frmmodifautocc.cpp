/*
 * Builds and runs the fixed-size modal dialog that asks for a distribution code from
 * MA_CUENTAS_CCDIST. The operator types the code or picks it with the [F5] lookup, sees its name
 * in lblDist, then accepts or cancels. Aceptar checks the code against the table and stores it in
 * pDist before hiding; Cancelar or the close box stores "CANCELADO". Every child control sends its
 * events through the dialog's eventFilter, which runs F5, swallows Esc, and turns Enter into
 * either naming the code or clicking the focused button.
 */
#include "costcentres/frmmodifautocc.h"

#include "costcentres/botongrafico.h"
#include "data/db_dll.h"
#include "lookup/lib_clscons3.h"
#include "platform/ui/dialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {

// 15 twips make one pixel.
QRect twips(int left, int top, int width, int height)
{
    // Integer division truncates: a 5250-twip width becomes 350 pixels, and a 1290-twip top
    // becomes 86.
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// A word-wrapped label whose text does not fit its place gets a smaller
// font (down to 6 points) rather than losing its last lines.
void ajustaFuente(QLabel *etiqueta)
{
    QFont fuente = etiqueta->font();
    // Shrinks in half-point steps. A 9-point font that never fits is tried at 8.5, 8 and so on,
    // and the loop stops at 6, which is kept even if the text still overflows.
    while (fuente.pointSizeF() > 6) {
        // The 10000-pixel height leaves the measurement free to grow, so only the label's width
        // limits the wrapping and the returned height is what the text really needs.
        const QRect ocupa = QFontMetrics(fuente).boundingRect(QRect(0, 0, etiqueta->width(), 10000),
                                                               Qt::TextWordWrap | Qt::AlignLeft, etiqueta->text());
        if (ocupa.height() <= etiqueta->height())
            break;
        fuente.setPointSizeF(fuente.pointSizeF() - 0.5);
    }
    etiqueta->setFont(fuente);
}

} // namespace

FrmModifAutoCC::FrmModifAutoCC(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmModifAutoCC"));
    setWindowTitle(QStringLiteral("Modificación de Centros de Costos"));
    // 350 by 155 pixels once divided.
    setFixedSize(5250 / 15, 2325 / 15);

    Frame1 = new QFrame(this);
    Frame1->setFrameShape(QFrame::StyledPanel);
    Frame1->setGeometry(twips(15, 0, 5220, 1875));

    Label1 = new QLabel(
        QStringLiteral("Seleccione la Distribución de Centros de Costos a utilizar, en caso de no corresponder "
                       "ninguna de las existentes deberá crear una nueva desde la opción Archivos -> Tablas -> "
                       "Asignación y Distribución de Centros de Costos"),
        Frame1);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setGeometry(twips(120, 195, 3690, 960));
    // Runs after setGeometry because the fitting measures against the label's final width and
    // height.
    ajustaFuente(Label1);

    txtDist = new QLineEdit(Frame1);
    txtDist->setObjectName(QStringLiteral("txtDist"));
    txtDist->setGeometry(twips(135, 1290, 630, 285));

    cmdConsultar = new BotonGrafico(QStringLiteral("[F5] &Consultar"),
                                    style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                    style()->pixelMetric(QStyle::PM_LargeIconSize), Frame1);
    cmdConsultar->setObjectName(QStringLiteral("cmdConsultar"));
    cmdConsultar->setGeometry(twips(3840, 405, 1230, 1095));

    lblDist = new QLabel(QStringLiteral("..."), Frame1);
    lblDist->setObjectName(QStringLiteral("lblDist"));
    lblDist->setGeometry(twips(810, 1365, 2970, 195));

    chkPide = new QCheckBox(QStringLiteral("Pide confirmación"), Frame1);
    chkPide->setObjectName(QStringLiteral("chkPide"));
    // The 195-twip design height gives 13 pixels, and 4 more are added at the bottom.
    chkPide->setGeometry(twips(120, 1620, 3975, 195).adjusted(0, 0, 0, 4));

    cmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    cmdAceptar->setGeometry(twips(915, 1950, 1485, 360));
    cmdCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));
    cmdCancelar->setGeometry(twips(2610, 1965, 1485, 360));

    // No default or cancel button: Enter presses only the focused button
    // (handled below), and Esc does nothing.
    for (QPushButton *b : {cmdConsultar, cmdAceptar, cmdCancelar}) {
        // Push buttons in a QDialog are auto-default; clearing both flags leaves no default button
        // for Enter to press.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // Focus goes from the code to the checkbox, Aceptar, Cancelar, and last Consultar.
    setTabOrder(txtDist, chkPide);
    setTabOrder(chkPide, cmdAceptar);
    setTabOrder(cmdAceptar, cmdCancelar);
    setTabOrder(cmdCancelar, cmdConsultar);

    connect(cmdAceptar, &QPushButton::clicked, this, &FrmModifAutoCC::cmdAceptar_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &FrmModifAutoCC::cmdCancelar_Click);
    connect(cmdConsultar, &QPushButton::clicked, this, &FrmModifAutoCC::cmdConsultar_Click);

    // The window sees every key before its controls.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
}

FrmModifAutoCC::~FrmModifAutoCC() = default;

void FrmModifAutoCC::cmdAceptar_Click()
{
    // Asks whether any CODIGO in MA_CUENTAS_CCDIST matches the typed text. Only on success does
    // pDist get the text and the dialog hide, which also ends a modal exec().
    if (gDB->ExisteEnTabla(QStringLiteral("MA_CUENTAS_CCDIST"), txtDist->text(), QStringLiteral("CODIGO"), nullptr,
                           Variant(qint32(8)), QString(), true)) {
        pDist = txtDist->text();
        hide();
        return;
    }
    // After a rejected code pDist keeps its previous value and the dialog stays open.
    ui::MsgBox(QStringLiteral("Debe ingresar un Código de Distribución válido"), ui::vbOKOnly + ui::vbInformation,
               QStringLiteral("Aviso al Usuario"));
}

void FrmModifAutoCC::cmdCancelar_Click()
{
    // The caller compares pDist with this word case-insensitively to tell a cancel from a chosen
    // code.
    pDist = QStringLiteral("CANCELADO");
    hide();
}

void FrmModifAutoCC::cmdConsultar_Click()
{
    // Set before the search so that ValorDevuelto carries the CODIGO column of the chosen row.
    gConsulta->CampoDevuelto = QStringLiteral("CODIGO");
    gConsulta->ConsultaSearch(QStringLiteral("MA_CUENTAS_CCDIST"), {}, QString(), QString(), QString(), QString(),
                              false, QString());
    txtDist->setText(gConsulta->ValorDevuelto.toString());
    // Feeding Enter reuses the naming path, so lblDist follows the code the lookup put in txtDist.
    txtDist_KeyDown(Qt::Key_Return);
}

void FrmModifAutoCC::txtDist_KeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        muestraNombre();
}

void FrmModifAutoCC::muestraNombre()
{
    // The NOMBRE of the MA_CUENTAS_CCDIST row whose CODIGO matches the text.
    lblDist->setText(gDB->DatosTabla(QStringLiteral("MA_CUENTAS_CCDIST"), txtDist->text(), QStringLiteral("NOMBRE"),
                                     QStringLiteral("CODIGO"), Variant(qint32(8)), QString(), true, false)
                         .toString());
}

// Shared by eventFilter and keyPressEvent; true means the key was consumed. Esc returns true
// without acting, so it neither cancels nor closes.
bool FrmModifAutoCC::teclaVentana(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F5:
        cmdConsultar_Click();
        return true;
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}

bool FrmModifAutoCC::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && watched == txtDist) {
        // Leaving the code for another control ([Tab], a click) names it as
        // [Enter] does, so the operator sees which distribution was chosen
        // before accepting; a window that opens over the dialog does not.
        const Qt::FocusReason razon = static_cast<QFocusEvent *>(event)->reason();
        // The isVisible check keeps a focus loss while the dialog is hidden or hiding from
        // querying the table again.
        if (razon != Qt::ActiveWindowFocusReason && razon != Qt::PopupFocusReason && isVisible())
            muestraNombre();
    }
    if (event->type() == QEvent::KeyPress) {
        auto *tecla = static_cast<QKeyEvent *>(event);
        // Window keys come first, so F5 works from every filtered control, txtDist included.
        if (teclaVentana(tecla))
            return true;
        const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
        // Enter in txtDist is consumed after naming the code: it neither moves focus nor presses a
        // button.
        if (enter && watched == txtDist) {
            txtDist_KeyDown(tecla->key());
            return true;
        }
        if (enter) {
            // Enter on a focused button clicks it; on the checkbox it falls through to the default
            // handling.
            if (auto *boton = qobject_cast<QPushButton *>(watched)) {
                boton->click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FrmModifAutoCC::keyPressEvent(QKeyEvent *event)
{
    // Covers keys that reach the dialog itself rather than a filtered child.
    if (teclaVentana(event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FrmModifAutoCC::reject()
{
    // Esc has no meaning here; the close box arrives through closeEvent.
}

void FrmModifAutoCC::closeEvent(QCloseEvent *event)
{
    // The close box counts as Cancelar, so pDist is "CANCELADO" before the window goes.
    cmdCancelar_Click();
    event->accept();
}

void FrmModifAutoCC::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs after the base showEvent so rect() has its final size. With 350 by 155 pixels,
    // rect().center() is (174, 77), so the top-left lands that far up and left of the available
    // area's centre.
    if (const QScreen *pantalla = screen())
        move(pantalla->availableGeometry().center() - rect().center());
}
