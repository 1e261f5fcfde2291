#include "sending/frmenviar.h"

#include "platform/browser/webbrowser.h"
#include "platform/lib/apppaths.h"
#include "platform/lib/componentes.h"
#include "platform/lib/dialogoarchivo.h"
#include "platform/lib/dialogoarchivos.h"
#include "platform/lib/safefile.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/limitetecleo.h"
#include "platform/ui/twips.h"
#include "data/db_dll.h"
#include "platform/db/recordset.h"
#include "platform/lib/pasos.h"
#include "platform/mail/smtpmail.h"
#include "platform/text/win1252.h"
#include "platform/ui/puntero.h"
#include "sending/ajustesenvio.h"
#include "sending/emailaux.h"
#include "sending/enviokorvexo.h"
#include "sending/frmimgnew.h"
#include "sending/frmmsgbox.h"
#include "sending/logicaenviar.h"
#include "sending/relojes.h"
#include "sending/rt_imgthumbs.h"
#include "startup/configuracion.h"
#include "startup/dll_display.h"
#include "startup/errorreporter.h"
#include "startup/utilidades.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QKeyEvent>
#include <QUrl>

#include <exception>

namespace {

using twips::px;

const QString kCRLF = QStringLiteral("\r\n");
const QString kDe = QStringLiteral("De");
const QString kPara = QStringLiteral("Para");
const QString kAsunto = QStringLiteral("Asunto");
const QString kMensaje = QStringLiteral("Mensaje");
const QString kRutaImagen = QStringLiteral("RutaImagen");
const QString kCarpetaImagenes = QStringLiteral("IMAGENES/");

// Design sizes in twips.
constexpr int kAncho = 11955;
constexpr int kAltoDiseno = 10185;
constexpr int kAltoCambio = 10635;
constexpr int kTopMensaje = 1500;
constexpr int kAltoMensajeConVista = 1260;
constexpr int kAltoMensajeSinVista = 5460;

QPointer<FrmEnviar> &cargada()
{
    static QPointer<FrmEnviar> forma;
    return forma;
}

void geometria(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(px(left), px(top), px(width), px(height));
}

QGroupBox *marco(QWidget *padre, const char *nombre, const QString &titulo, int left, int top, int width, int height,
                 bool negrita = false)
{
    auto *g = new QGroupBox(titulo, padre);
    g->setObjectName(QLatin1String(nombre));
    geometria(g, left, top, width, height);
    if (negrita) {
        QFont f = g->font();
        f.setBold(true);
        g->setFont(f);
    }
    return g;
}

QPushButton *boton(QWidget *padre, const char *nombre, const QString &texto, int left, int top, int width, int height)
{
    auto *b = new QPushButton(texto, padre);
    b->setObjectName(QLatin1String(nombre));
    geometria(b, left, top, width, height);
    return b;
}

QLabel *etiqueta(QWidget *padre, const QString &texto, int left, int top, int width, int height, int puntos = 0)
{
    auto *l = new QLabel(texto, padre);
    geometria(l, left, top, width, height);
    if (puntos > 0) {
        QFont f = l->font();
        f.setPointSize(puntos);
        l->setFont(f);
    }
    return l;
}

QLineEdit *caja(QWidget *padre, const char *nombre, const QString &dataField, int maximo, int left, int top,
                int width, int height)
{
    auto *e = new QLineEdit(padre);
    e->setObjectName(QLatin1String(nombre));
    e->setProperty(AyudaTeclado::kDataField, dataField);
    ui::LimiteTecleo::aplica(e, maximo);
    geometria(e, left, top, width, height);
    return e;
}

// The picture identifier: the server clock's parts without leading zeros.
QString identificador(const QDateTime &momento, bool conDia)
{
    const QDate d = momento.date();
    const QTime t = momento.time();
    QString id = QString::number(d.year()) + QString::number(d.month());
    if (conDia)
        id += QString::number(d.day());
    return id + QString::number(t.hour()) + QString::number(t.minute()) + QString::number(t.second());
}

QString carpetaPrograma()
{
    return AppPaths::withSlash(AppPaths::programFolder());
}

} // namespace

FrmEnviar &FrmEnviar::instancia()
{
    if (!cargada()) {
        cargada() = new FrmEnviar;
        cargada()->Form_Load();
    }
    return *cargada();
}

bool FrmEnviar::cargado()
{
    return !cargada().isNull();
}

FrmEnviar::FrmEnviar() : QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FrmEnviar"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Formulario Envio de eMail"));
    setFixedSize(px(kAncho), px(kAltoDiseno));
    construyeControles();
}

void FrmEnviar::construyeControles()
{
    Frame1 = marco(this, "Frame1", QStringLiteral("Método de envío"), 120, 120, 11775, 735);
    optMetodoEnvio[0] = new QRadioButton(QStringLiteral("Email"), Frame1);
    optMetodoEnvio[0]->setObjectName(QStringLiteral("optMetodoEnvio0"));
    geometria(optMetodoEnvio[0], 240, 300, 1500, 300);
    optMetodoEnvio[0]->setChecked(true);
    optMetodoEnvio[1] = new QRadioButton(QStringLiteral("Whatsapp"), Frame1);
    optMetodoEnvio[1]->setObjectName(QStringLiteral("optMetodoEnvio1"));
    geometria(optMetodoEnvio[1], 1920, 300, 1800, 300);
    LblMailWSapp = etiqueta(Frame1, QStringLiteral("..."), 3840, 240, 7800, 420, 12);
    LblMailWSapp->setObjectName(QStringLiteral("LblMailWSapp"));
    QFont negrita = LblMailWSapp->font();
    negrita.setBold(true);
    LblMailWSapp->setFont(negrita);
    for (int i = 0; i < 2; ++i)
        connect(optMetodoEnvio[i], &QRadioButton::clicked, this, [this, i] { optMetodoEnvio_Click(i); });

    Frame5 = marco(this, "Frame5", QStringLiteral("Datos de email"), 120, 960, 11775, 1095);
    etiqueta(Frame5, QStringLiteral(" De:"), 120, 300, 720, 285);
    etiqueta(Frame5, QStringLiteral("Para:"), 120, 660, 720, 285);
    txtfields << caja(Frame5, "txtfields0", kDe, 150, 840, 270, 5400, 315)
              << caja(Frame5, "txtfields1", kPara, 150, 840, 630, 5400, 315);
    cmdSend = boton(Frame5, "cmdSend", QStringLiteral("[F2] Enviar Email"), 6360, 240, 1900, 735);
    CmdConsultar = boton(Frame5, "CmdConsultar", QStringLiteral("[F5] Consultar"), 8340, 240, 1600, 735);
    cmdExit = boton(Frame5, "cmdExit", QStringLiteral("[ESC] Salir"), 10020, 240, 1600, 735);

    Frame3 = marco(this, "Frame3", QStringLiteral("Mensaje"), 120, 2160, 11775, 6735, true);
    etiqueta(Frame3, QStringLiteral("Asunto:"), 120, 300, 840, 285);
    txtfields << caja(Frame3, "txtfields2", kAsunto, 150, 960, 270, 10600, 315);
    etiqueta(Frame3, QStringLiteral("Adjuntos "), 120, 720, 840, 285);
    txtAttach = caja(Frame3, "txtAttach", QStringLiteral("Adjunto"), 0, 960, 690, 8600, 315);
    txtAttach->setStyleSheet(QStringLiteral("background-color: #C0FFC0;"));
    cmdBrowse = boton(Frame3, "cmdBrowse", QStringLiteral("Agregar"), 9660, 660, 900, 375);
    cmdBrowse->setToolTip(QStringLiteral("Buscar"));
    CmdAbrir = boton(Frame3, "CmdAbrir", QStringLiteral("Abrir"), 10620, 660, 900, 375);
    etiqueta(Frame3, QStringLiteral("Mensaje"), 120, 1140, 840, 285);
    auto *mensaje = new QPlainTextEdit(Frame3);
    mensaje->setObjectName(QStringLiteral("txtfields3"));
    mensaje->setProperty(AyudaTeclado::kDataField, kMensaje);
    mensaje->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    geometria(mensaje, 120, kTopMensaje, 11535, kAltoMensajeSinVista);
    txtfields << mensaje;

    Frame4 = marco(this, "Frame4", QStringLiteral("Estado"), 120, 9000, 11775, 1095, true);
    lblProgress = etiqueta(Frame4, QStringLiteral("%"), 120, 300, 1500, 675);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblProgress->setAlignment(Qt::AlignCenter);
    lblProgress->setFrameShape(QFrame::Box);
    lstStatus = new QListWidget(Frame4);
    lstStatus->setObjectName(QStringLiteral("lstStatus"));
    lstStatus->setStyleSheet(QStringLiteral("background-color: #808080; color: white;"));
    geometria(lstStatus, 1740, 240, 9915, 735);

    frameWhatsapp = marco(this, "frameWhatsapp", QStringLiteral("Datos de Whatsapp"), 120, 960, 11775, 9135);
    etiqueta(frameWhatsapp, QStringLiteral("Para:"), 120, 360, 720, 285);
    txtParaWhatsapp = caja(frameWhatsapp, "txtParaWhatsapp", kPara, 150, 960, 330, 3600, 315);
    cmdEnviarWhatsapp = boton(frameWhatsapp, "cmdEnviarWhatsapp", QStringLiteral("[F2] Enviar Mensaje"), 6360, 240, 1900, 735);
    cmdConsultarContacto = boton(frameWhatsapp, "cmdConsultarContacto", QStringLiteral("[F5] Consultar"), 8340, 240, 1600, 735);
    cmdSalir = boton(frameWhatsapp, "cmdSalir", QStringLiteral("[ESC] Salir"), 10020, 240, 1600, 735);
    etiqueta(frameWhatsapp, QStringLiteral("Mensaje :"), 120, 1080, 960, 285);
    txtMensajeWhatsapp = new QPlainTextEdit(frameWhatsapp);
    txtMensajeWhatsapp->setObjectName(QStringLiteral("txtMensajeWhatsapp"));
    txtMensajeWhatsapp->setProperty(AyudaTeclado::kDataField, kPara);
    geometria(txtMensajeWhatsapp, 960, 1080, 10680, 1500);
    etiqueta(frameWhatsapp, QStringLiteral("Si lo desea, puede pegar una imagen."), 960, 2700, 4200, 285);
    etiqueta(frameWhatsapp,
             QStringLiteral("Al pegar o buscar una imagen, se adjuntara automáticamente al mensaje."), 960, 3000,
             7200, 285);
    cmdPegar = boton(frameWhatsapp, "cmdPegar", QStringLiteral("Pegar imagen"), 8340, 2700, 1400, 495);
    CmdBuscar = boton(frameWhatsapp, "CmdBuscar", QStringLiteral("Buscar"), 9780, 2700, 900, 495);
    cmdAbrirImg = boton(frameWhatsapp, "cmdAbrirImg", QStringLiteral("Abrir"), 10740, 2700, 900, 495);
    cmdAbrirImg->setToolTip(QStringLiteral("Abrir URL"));
    PicLogo = new QLabel(frameWhatsapp);
    PicLogo->setObjectName(QStringLiteral("PicLogo"));
    PicLogo->setFrameShape(QFrame::Box);
    geometria(PicLogo, 240, 3360, 11295, 5535);
    auto *ruta = caja(frameWhatsapp, "txtfields74", kRutaImagen, 0, 240, 3360, 3000, 315);
    ruta->hide();
    txtfields << ruta;
    frameWhatsapp->hide();

    frmEspera = marco(this, "frmEspera", QString(), 120, 1920, 11775, 2175);
    frmEspera->setStyleSheet(QStringLiteral("QGroupBox#frmEspera { background-color: #FFFFC0; }"));
    for (const auto &[texto, top, alto, puntos] :
         {std::tuple{QStringLiteral("SUBIENDO ARCHIVO"), 240, 600, 24},
          std::tuple{QStringLiteral("Aguarde por favor"), 900, 480, 18},
          std::tuple{QStringLiteral("Al enviar mensaje, el sistema pedirá que tenga abierto WhatsApp Web"), 1500, 360,
                     12}}) {
        QLabel *l = etiqueta(frmEspera, texto, 120, top, 11535, alto, puntos);
        l->setAlignment(Qt::AlignCenter);
    }
    frmEspera->hide();

    connect(cmdSend, &QPushButton::clicked, this, &FrmEnviar::cmdSend_Click);
    connect(CmdConsultar, &QPushButton::clicked, this, &FrmEnviar::CmdConsultar_Click);
    connect(cmdExit, &QPushButton::clicked, this, &FrmEnviar::cmdExit_Click);
    connect(cmdBrowse, &QPushButton::clicked, this, &FrmEnviar::cmdBrowse_Click);
    connect(CmdAbrir, &QPushButton::clicked, this, &FrmEnviar::CmdAbrir_Click);
    connect(cmdEnviarWhatsapp, &QPushButton::clicked, this, &FrmEnviar::cmdEnviarWhatsapp_Click);
    connect(cmdConsultarContacto, &QPushButton::clicked, this, &FrmEnviar::cmdConsultarContacto_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &FrmEnviar::cmdSalir_Click);
    connect(cmdPegar, &QPushButton::clicked, this, &FrmEnviar::cmdPegar_Click);
    connect(CmdBuscar, &QPushButton::clicked, this, &FrmEnviar::CmdBuscar_Click);
    connect(cmdAbrirImg, &QPushButton::clicked, this, &FrmEnviar::cmdAbrirImg_Click);

    // The form sees its keys before its controls do.
    installEventFilter(this);
    for (QWidget *hijo : findChildren<QWidget *>())
        hijo->installEventFilter(this);
}

bool FrmEnviar::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(evento)->key();
        if (tecla == Qt::Key_F2 || tecla == Qt::Key_F5 || tecla == Qt::Key_Escape) {
            Form_KeyDown(tecla);
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

// --- boxes ----------------------------------------------------------------------

QWidget *FrmEnviar::control(const QString &dataField) const
{
    const int i = gTeclado->IndiceControl(dataField, txtfields);
    return i < 0 ? nullptr : txtfields.at(i);
}

QString FrmEnviar::campo(const QString &dataField) const
{
    QWidget *w = control(dataField);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *t = qobject_cast<QPlainTextEdit *>(w))
        return t->toPlainText();
    return QString();
}

void FrmEnviar::ponCampo(const QString &dataField, const QString &texto)
{
    QWidget *w = control(dataField);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(texto);
    else if (auto *t = qobject_cast<QPlainTextEdit *>(w))
        t->setPlainText(texto);
}

TextosEnvio FrmEnviar::textos() const
{
    return TextosEnvio{campo(kDe),         campo(kPara),
                       campo(kAsunto),     campo(kMensaje),
                       txtAttach->text(),  txtParaWhatsapp->text(),
                       txtMensajeWhatsapp->toPlainText()};
}

bool FrmEnviar::vistaPreviaVisible() const
{
    return WebBrowser1 && !WebBrowser1->isHidden();
}

int FrmEnviar::altoMensajeTwips() const
{
    return twips::desdePx(control(kMensaje)->height());
}

// --- loading and closing ------------------------------------------------------

void FrmEnviar::Form_Load()
{
    LogicaEnviar &e = *gEnviar;
    e.LimpiaLink();
    try {
        if (e.ConvierteAdjuntoReporte())
            txtAttach->setText(e.archAdjunto);
    } catch (const std::exception &) {
    }
    try {
        CargaMensaje();
    } catch (const std::exception &) {
    }
    geometria(frameWhatsapp, 120, 960, 11775, 9135);
    geometria(frmEspera, 120, 1920, 11775, 2175);
    CargarCuentaCorreo();
    if (campo(kDe).trimmed().isEmpty())
        ponCampo(kDe, e.remitentePorDefecto());
    control(kMensaje)->setVisible(true);
}

void FrmEnviar::CargarCuentaCorreo()
{
    LogicaEnviar &e = *gEnviar;
    if (!e.CargarCuentaCorreo())
        return;
    gFunciones->PreparaFormulario(this, false);
    e.ReiniciaDestinatarios();

    QWidget *mensaje = control(kMensaje);
    if (!e.ArchivoWeb.isEmpty() && e.MostrarAntes) {
        if (!WebBrowser1) {
            WebBrowser1 = new WebBrowser(Frame3);
            WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
            WebBrowser1->installEventFilter(this);
        }
        WebBrowser1->setVisible(true);
        WebBrowser1->setGeometry(px(10), px(kTopMensaje + kAltoMensajeConVista + 60), px(kAncho - 260),
                                 px(6735 - kTopMensaje - kAltoMensajeConVista - 180));
        WebBrowser1->navigate(QUrl::fromLocalFile(e.ArchivoWeb).toString());
    }
    if ((e.ArchivoWeb.isEmpty() || e.EnvioManual) && WebBrowser1)
        WebBrowser1->hide();
    mensaje->setVisible(true);

    const bool movrisca = AppPaths::executableName().compare(QLatin1String("Movrisca"), Qt::CaseInsensitive) == 0;
    if (!movrisca) {
        mensaje->resize(mensaje->width(), px(vistaPreviaVisible() ? kAltoMensajeConVista : kAltoMensajeSinVista));
    } else if (WebBrowser1) {
        WebBrowser1->setGeometry(WebBrowser1->x(), mensaje->y(), WebBrowser1->width(), px(kAltoMensajeSinVista));
        WebBrowser1->raise();
    }
}

void FrmEnviar::CargaMensaje()
{
    ponCampo(kMensaje, gEnviar->CargaMensaje(campo(kMensaje)));
}

void FrmEnviar::Form_Unload()
{
    LogicaEnviar &e = *gEnviar;
    e.pSalir = true;
    Rtf_Html_EliminarTemp(e.ArchivoWeb);
    e.EnvioManual = false;
}

void FrmEnviar::closeEvent(QCloseEvent *event)
{
    // A close that comes while a send or an upload waits on a server (from
    // an event the wait lets run) waits for it to end: the form goes then.
    if (m_cierre.postpone(event))
        return;
    Form_Unload();
    if (cargada() == this)
        cargada() = nullptr;
    QWidget::closeEvent(event);
}

void FrmEnviar::Descargar()
{
    close();
}

void FrmEnviar::cmdExit_Click()
{
    gEnviar->pSalir = true;
    gEnviar->EnvioManual = false;
    Descargar();
}

void FrmEnviar::cmdSalir_Click()
{
    cmdExit_Click();
}

// --- layout, keys, lookups, attachments ------------------------------------------

void FrmEnviar::optMetodoEnvio_Click(int Index)
{
    optMetodoEnvio[Index]->setChecked(true);
    const bool whatsapp = Index == 1;
    frameWhatsapp->setVisible(whatsapp);
    Frame5->setVisible(!whatsapp);
    Frame3->setVisible(!whatsapp);
    Frame4->setVisible(!whatsapp);
    setFixedSize(px(kAncho), px(kAltoCambio));
    setWindowTitle(whatsapp ? QStringLiteral("Formulario Envio de Whatsapp") : QStringLiteral("Formulario Envio de eMail"));
    if (!whatsapp)
        return;
    const CloseWhenIdle::Busy ocupada(m_cierre);
    frmEspera->show();
    frmEspera->raise();
    frmEspera->repaint();
    gEnviar->SubeAdjuntoAlCambiar();
    frmEspera->hide();
    txtMensajeWhatsapp->setPlainText(gEnviar->MensajeWhatsapp(campo(kAsunto)));
    // A document that could not be uploaded: the operator knows, before the
    // message goes, that it goes without its link.
    const QString fallo = gEnviar->falloSubida();
    if (!fallo.isEmpty() && !ui::ProgramEnded())
        ui::MsgBox(QStringLiteral("No se pudo subir el documento ") + QFileInfo(gEnviar->archAdjunto).fileName()
                       + QStringLiteral(" al servidor de documentos: el mensaje de Whatsapp no lleva su link. Puede "
                                        "enviarlo así, o volver a elegir Whatsapp para intentar la subida otra vez.")
                       + kCRLF + fallo,
                   ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Aviso"));
}

void FrmEnviar::Form_KeyDown(int KeyCode)
{
    const bool correo = optMetodoEnvio[0]->isChecked();
    // A key stands for its button: a click, which a disabled button ignores.
    switch (KeyCode) {
    case Qt::Key_F2:
        (correo ? cmdSend : cmdEnviarWhatsapp)->click();
        break;
    case Qt::Key_F5:
        (correo ? CmdConsultar : cmdConsultarContacto)->click();
        break;
    case Qt::Key_Escape:
        (correo ? cmdExit : cmdSalir)->click();
        break;
    default:
        break;
    }
}

void FrmEnviar::CmdConsultar_Click()
{
    ponCampo(kPara, gEnviar->ConsultaDestinatarios());
}

void FrmEnviar::cmdConsultarContacto_Click()
{
    txtParaWhatsapp->setText(gEnviar->ConsultaContacto());
}

void FrmEnviar::cmdBrowse_Click()
{
    DialogoArchivos dialogo;
    dialogo.Filtro = QStringLiteral("All Files (*.*)|*.*|HTML Files (*.htm;*.html;*.shtml)|*.htm;*.html;*.shtml|"
                                    "Images (*.bmp;*.jpg;*.gif)|*.bmp;*.jpg;*.gif");
    dialogo.IndiceFiltro = 1;
    dialogo.Titulo = QStringLiteral("Select File Attachment(s)");
    if (!dialogo.MuestraAbrir(this)) {
        ui::MsgBox(QStringLiteral("Se eligió Cancelar."), ui::vbCritical, QStringLiteral("Error"));
        return;
    }
    txtAttach->setText(LogicaEnviar::AgregaAdjuntos(txtAttach->text(), dialogo.Archivos));
}

void FrmEnviar::CmdAbrir_Click()
{
    AbrirAdjunto(txtAttach->text(), true);
}

void FrmEnviar::AbrirAdjunto(const QString &QueArchivo, bool MostrarVentana)
{
    LogicaEnviar::AbrirAdjunto(QueArchivo, MostrarVentana);
}

QString FrmEnviar::ColorARGB(const QString &Color) const
{
    return eMailAux::ColorARGB(Color);
}

void FrmEnviar::EnviarMail_Especial(QString &Cuenta, QString &Arch)
{
    try {
        const QString carpeta = gFunciones->AgregaBarra(gInfoSistema->CarpetaTemporal());
        LogicaEnviar &e = *gEnviar;
        e.MostrarAntes = true;
        e.ArchivoWeb = Arch;

        QString destinatario;
        {
            ado::Recordset rs;
            if (gDB->ExisteEnTabla(QStringLiteral("MA_CUENTASADIC"), Cuenta, QStringLiteral("CODIGO"), &rs,
                                   Variant(qint32(8)), QString(), true))
                destinatario = gFunciones->CampoTexto(rs.value(QStringLiteral("Mail")));
            if (rs.State() != 0)
                rs.Close();
        }
        {
            ado::Recordset rs;
            if (gDB->ExisteEnTabla(QStringLiteral("ta_usuarios"), gDB->gUsuario, QStringLiteral("nombre"), &rs,
                                   Variant(qint32(8)), QString(), true))
                instancia().ponCampo(kDe, gFunciones->CampoTexto(rs.value(QStringLiteral("email_usuario"))));
            if (rs.State() != 0)
                rs.Close();
        }
        if (Arch.isEmpty())
            return;

        const std::optional<QString> pagina = Win1252::readFile(Arch);
        if (!pagina)
            return;
        QString texto = *pagina;
        texto.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        if (eMailAux::CrearHojaEstilos(carpeta).Number != 0)
            return;

        FrmEnviar &f = instancia();
        f.txtAttach->setText(Arch + QLatin1Char(';'));
        f.ponCampo(kMensaje, texto);
        f.ponCampo(kPara, destinatario);
        f.show();
    } catch (const std::exception &) {
    }
}

// --- send run -------------------------------------------------------------------------

namespace {

// A failure of the run's own steps, shown as the mail object's are.
class ErrorDelEnvio : public std::runtime_error
{
public:
    ErrorDelEnvio(qint32 numero, const char *descripcion) : std::runtime_error(descripcion), m_numero(numero) {}
    qint32 numero() const { return m_numero; }

private:
    qint32 m_numero;
};

void avisa(const QString &mensaje)
{
    ui::MsgBox(mensaje, ui::vbOKOnly | ui::vbCritical, EnvioKorvexo::kTitulo);
}

// The message of an error that ends the run; `sinEnviar`, the recipients
// left without their mail, on a line of their own.
void avisaError(qint32 numero, const QString &descripcion, const QStringList &sinEnviar = {})
{
    EnvioKorvexo::Aviso aviso = EnvioKorvexo::AvisoDeError(numero, descripcion);
    if (!sinEnviar.isEmpty())
        aviso.mensaje += kCRLF + EnvioKorvexo::kSinEnviar + sinEnviar.join(QStringLiteral("; "));
    ui::MsgBox(aviso.mensaje, ui::vbOKOnly | ui::vbCritical, aviso.titulo);
}

void punteroOcupado()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

// The progress label is set at most this often while a mail goes out.
constexpr qint64 kPintaMs = 50;

} // namespace

std::unique_ptr<mail::SmtpMail> FrmEnviar::getKorvexo()
{
    return mail::SmtpMail::create();
}

void FrmEnviar::cmdSend_Click()
{
    for (;;) {
        ErrInfo error;
        try {
            EnviarKorvexo();
            return;
        } catch (const std::exception &ex) {
            error = Pasos::errorDe(ex, 5, QStringLiteral("FrmEnviar"));
        }
        // Ended meanwhile: nothing more is told, logged or tried.
        if (ui::ProgramEnded())
            return;
        gDisplay->CartelCerrar();
        avisaError(error.Number, error.Description);
        ui::PunteroNormal();
        if (InformaError(error) != ui::vbRetry)
            return;
    }
}

bool FrmEnviar::EnviarKorvexo()
{
    const CloseWhenIdle::Busy ocupada(m_cierre);
    // However the run ends (its end, a failed mail, an error of the mail
    // object or of its own steps, the program's end), the form is left ready
    // for another try.
    struct FormaLista
    {
        QPushButton *enviar;
        ~FormaLista()
        {
            enviar->setEnabled(true);
            ui::PunteroNormal();
        }
    } const formaLista{cmdSend};
    LogicaEnviar &e = *gEnviar;
    m_avisos.clear();
    GrabaDfg(QStringLiteral("UM_") + gDB->gUsuario.trimmed() + AppPaths::executableName().trimmed(), Variant(QString()),
             campo(kMensaje), false, QStringLiteral("DATOS"), true);
    // Ended from a dialog (a lost connection): no connection, no mail.
    if (ui::ProgramEnded())
        return false;
    // The recipients still without their mail once the mails began.
    QStringList pendientes;
    try {
        const EnvioKorvexo::Destino destino =
            EnvioKorvexo::DestinoPorTipo(e.tipoServidor(), e.servidorOtro(), e.puertoCorreo());
        const std::unique_ptr<mail::SmtpMail> correo = getKorvexo();
        if (!correo) {
            avisa(EnvioKorvexo::kSinComponente);
            return false;
        }
        correo->setSecurity(destino.seguridad);
        correo->setStallTimeout(AjustesEnvio::segundosSinAvance());
        // While a mail goes out the windows keep running and the form shows
        // how much of it has gone; the operator's input waits for the end of
        // the run.
        correo->setEventsWhileWaiting(true);
        correo->setProgressHandler([this, reloj = QElapsedTimer()](qint64 enviado, qint64 total) mutable {
            if (total <= 0 || (reloj.isValid() && reloj.elapsed() < kPintaMs))
                return;
            reloj.start();
            MostrarProgreso(qint32(qMin<qint64>(enviado * 100 / total, 100)));
        });
        const bool conectado = correo->Conectar(destino.host, e.usuarioCorreo(), e.claveCorreo(), destino.puerto);
        if (ui::ProgramEnded())
            return false;
        if (!conectado) {
            avisa(EnvioKorvexo::kSinConexion);
            return false;
        }

        const QString para = campo(kPara).trimmed();
        QStringList destinatarios;
        if (para.compare(QLatin1String("Seleccion Multiple"), Qt::CaseInsensitive) == 0)
            destinatarios = e.destinatariosSeleccionados();
        else if (para.contains(QLatin1Char(';')))
            destinatarios = para.split(QLatin1Char(';'));
        if (destinatarios.isEmpty()) {
            pendientes = QStringList{para};
            if (!enviaUnCorreo(*correo) || ui::ProgramEnded())
                return false;
            pendientes.clear();
        } else {
            for (const QString &destinatario : std::as_const(destinatarios)) {
                if (!destinatario.trimmed().isEmpty())
                    pendientes << destinatario.trimmed();
            }
            for (const QString &destinatario : std::as_const(destinatarios)) {
                // Ended from a dialog (a lost connection): no further mail.
                if (ui::ProgramEnded())
                    return false;
                ponCampo(kPara, destinatario);
                if (campo(kPara).trimmed().isEmpty())
                    continue;
                if (!enviaUnCorreo(*correo))
                    return false;
                if (!pendientes.isEmpty())
                    pendientes.removeFirst();
            }
            if (ui::ProgramEnded())
                return false;
        }
    } catch (const mail::Error &error) {
        lblProgress->clear();
        avisaError(error.number(), error.description(), pendientes);
        return false;
    } catch (const ErrorDelEnvio &error) {
        lblProgress->clear();
        avisaError(error.numero(), QString::fromUtf8(error.what()));
        return false;
    }

    e.EnvioManual = false;
    e.pSalir = true;
    if (e.MostrarAntes) {
        const QString de = campo(kDe);
        if (!de.trimmed().isEmpty() && Cfg(QStringLiteral("email_de")).trimmed().isEmpty())
            GrabaDfg(QStringLiteral("email_de"), Variant(de), QString(), false, QStringLiteral("DATOS"), true);
        close();
    }
    return true;
}

bool FrmEnviar::enviaUnCorreo(mail::SmtpMail &correo)
{
    LogicaEnviar &e = *gEnviar;
    cmdSend->setEnabled(false);
    lstStatus->clear();
    punteroOcupado();

    if (!correo.Crear()) {
        avisa(EnvioKorvexo::kNoSeCrea);
        return true;
    }
    const QString de = campo(kDe);
    correo.setRemitente(de);
    correo.setResponderA(de);

    const QString para = campo(kPara);
    if (para.trimmed().contains(QLatin1Char(';'))) {
        for (const QString &parte : para.trimmed().split(QLatin1Char(';')))
            correo.AgregarDestinatario(parte);
    } else if (!correo.AgregarDestinatario(para)) {
        avisa(EnvioKorvexo::kNoSeAgreganDestinatarios);
        return false;
    }
    correo.setMotivo(campo(kAsunto));

    QString mensaje = campo(kMensaje);
    QString copia = mensaje;
    e.ponCuerpoHTML(eMailAux::TextoAHTML(copia));
    if (!control(kMensaje)->isHidden()) {
        correo.setMensajeTexto(gFunciones->LimpiaTexto(mensaje));
        correo.setMensajeHTML(gFunciones->LimpiaTexto(e.cuerpoHTML()));
    } else if (e.tipoServidor().compare(QLatin1String("Otro"), Qt::CaseInsensitive) != 0) {
        correo.setMensajeTexto(mensaje);
        correo.setMensajeHTML(mensaje);
    } else {
        subeAdjuntosDelLink();
        if (ui::ProgramEnded())
            return false;
        const QString texto = EnvioKorvexo::kTextoLink + e.linkArchivoWeb();
        correo.setMensajeHTML(texto);
        correo.setMensajeTexto(texto);
    }

    const QString adjuntos = txtAttach->text();
    if (!adjuntos.trimmed().isEmpty()) {
        if (adjuntos.trimmed().contains(QLatin1Char(';'))) {
            // A file chosen that cannot be attached now (moved away since)
            // stops this mail as a single one does: it never goes without
            // it. A blank part (a ";" at the end) is no file.
            for (const QString &parte : adjuntos.trimmed().split(QLatin1Char(';'))) {
                if (!correo.Adjuntar(parte) && !parte.trimmed().isEmpty()) {
                    avisa(EnvioKorvexo::kNoSeAdjunta + kCRLF + parte);
                    return true;
                }
            }
        } else if (!correo.Adjuntar(adjuntos)) {
            avisa(EnvioKorvexo::kNoSeAdjunta);
            return true;
        }
    }

    // Ended while the mail was composed (a lost connection from the link's
    // upload): the mail does not go.
    if (ui::ProgramEnded())
        return false;
    if (correo.Enviar()) {
        EnvioCorrecto();
    } else if (ui::ProgramEnded()) {
        // Ended while the mail went out, which cut it: the server may have
        // it all the same, and nothing can be logged.
        ui::MsgBoxAtEnd(QStringLiteral("No se sabe si el correo a ") + campo(kPara).trimmed()
                            + QStringLiteral(" salió: el programa terminó mientras se enviaba, y no quedó anotado en "
                                             "el registro de envíos."),
                        ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Aviso al operador"));
        return false;
    } else if (correo.mayHaveGone()) {
        EnvioIncierto(correo.lastFailure());
    } else {
        EnvioFallido(correo.lastFailure());
    }
    return true;
}

void FrmEnviar::subeAdjuntosDelLink()
{
    LogicaEnviar &e = *gEnviar;
    // The link of this mail only: an earlier send's link never goes out
    // with it.
    e.LimpiaLink();
    const QStringList partes = txtAttach->text().trimmed().split(QLatin1Char(';'));
    // Without a second file nothing is uploaded and the mail goes on.
    if (partes.size() < 2)
        return;
    QString carpeta, archivo, extension, nombre;
    gFunciones->SeparaRuta(partes.at(1), carpeta, archivo, extension, nombre);
    const qsizetype punto = archivo.indexOf(QLatin1Char('.'));
    if (punto < 0)
        throw ErrorDelEnvio(5, "Llamada a procedimiento o argumento no válidos");
    e.uploadAdjuntoWeb(partes.at(1), archivo.left(punto), extension, true);

    const QString &primero = partes.at(0);
    const qsizetype puntoPrimero = primero.indexOf(QLatin1Char('.'));
    const QString extensionPrimero = puntoPrimero >= 0 ? primero.mid(puntoPrimero + 1) : primero;
    e.uploadAdjuntoWeb(primero, Relojes::Equipo().date().toString(QStringLiteral("yyyyMMdd")), extensionPrimero,
                       false);
}

// --- send outcome and log -----------------------------------------------------------

bool FrmEnviar::RegistrarEnvio(bool HayError, const QString &TextoError, const QString &CodigoActivador, bool esWhatsapp)
{
    return gEnviar->RegistrarEnvio(textos(), HayError, TextoError, CodigoActivador, esWhatsapp);
}

void FrmEnviar::avisaSinFila(const QString &que)
{
    if (!ui::ProgramEnded())
        ui::MsgBox(que + QStringLiteral(", pero no quedó anotado en el registro de envíos."),
                   ui::vbOKOnly | ui::vbExclamation, EnvioKorvexo::kTitulo);
}

void FrmEnviar::ActualizaContestado(const QString &Usuario, const QString &UIDL, const QString &CuentaEmail)
{
    gEnviar->ActualizaContestado(Usuario, UIDL, CuentaEmail);
}

void FrmEnviar::EnvioCorrecto()
{
    const auto intenta = [](const auto &paso) {
        try {
            paso();
        } catch (const std::exception &) {
        }
    };
    bool anotado = false;
    if (!ui::ProgramEnded())
        intenta([this, &anotado] { anotado = RegistrarEnvio(false); });
    // The program ended before the mail was logged (its database went away
    // while the mail went out): the operator's last message says so.
    if (ui::ProgramEnded()) {
        ui::MsgBoxAtEnd(QStringLiteral("El correo a ") + campo(kPara).trimmed()
                            + QStringLiteral(" se envió, pero el programa terminó sin anotarlo en el registro de "
                                             "envíos."),
                        ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Aviso al operador"));
        return;
    }
    // Its row could not be written (another workstation held the database
    // past every try the operator asked for): the mail went all the same.
    if (!anotado)
        avisaSinFila(QStringLiteral("El correo a ") + campo(kPara).trimmed() + QStringLiteral(" se envió"));
    if (!gEnviar->IdEvento.isEmpty()) {
        lblProgress->clear();
        hide();
        return;
    }
    if (gEnviar->VariosDestinatarios()) {
        lblProgress->clear();
        return;
    }
    intenta([] {
        FrmMsgBox aviso;
        aviso.mensaje = QStringLiteral("Mensaje Enviado correctamente");
        aviso.Titulo = QStringLiteral("Aviso del mail");
        aviso.Espera = 3;
        aviso.exec();
    });
    lblProgress->clear();
}

void FrmEnviar::EnvioFallido(const QString &detalle)
{
    const QString texto = QStringLiteral("No se pudo enviar el correo, verifique la configuracion de la cuenta");
    // A form not shown tells its failures once its run is over.
    if (!gEnviar->MostrarAntes)
        m_avisos << QStringLiteral("No se envió el correo a ") + campo(kPara).trimmed() + QLatin1Char('.') + kCRLF
                        + (detalle.isEmpty() ? texto : detalle);
    InformarErrorEnvio(detalle.isEmpty() ? texto : texto + kCRLF + detalle);
}

void FrmEnviar::EnvioIncierto(const QString &detalle)
{
    const QString para = campo(kPara).trimmed();
    const QString sinConfirmar = detalle.isEmpty() ? QString() : kCRLF + detalle;
    if (gEnviar->MostrarAntes)
        ui::MsgBox(EnvioKorvexo::AvisoIncierto(para) + sinConfirmar, ui::vbOKOnly | ui::vbExclamation,
                   EnvioKorvexo::kTitulo);
    else
        m_avisos << QStringLiteral("No se sabe si el correo a ") + para + QStringLiteral(" salió.") + sinConfirmar;
    lblProgress->clear();
    ui::PunteroNormal();
    cmdSend->setEnabled(true);
    // Neither "OK" nor a failure: a state of its own, with the server's
    // account of what was missing.
    if (!ui::ProgramEnded() && !RegistrarEnvio(true, EnvioKorvexo::kEstadoIncierto + sinConfirmar))
        avisaSinFila(QStringLiteral("No se sabe si el correo a ") + para + QStringLiteral(" salió"));
    if (ui::ProgramEnded())
        ui::MsgBoxAtEnd(QStringLiteral("No se sabe si el correo a ") + para
                            + QStringLiteral(" salió, y el programa terminó sin anotarlo en el registro de envíos.")
                            + sinConfirmar,
                        ui::vbOKOnly | ui::vbExclamation, EnvioKorvexo::kTitulo);
}

QStringList FrmEnviar::AvisosDeLaCorrida() const
{
    return m_avisos;
}

void FrmEnviar::InformarErrorEnvio(const QString &texto)
{
    if (gEnviar->MostrarAntes)
        ui::MsgBox(QStringLiteral("El envío del Email falló por las posibles razones:: ") + kCRLF + texto);
    lblProgress->clear();
    ui::PunteroNormal();
    cmdSend->setEnabled(true);
    // Once the program has ended no statement runs.
    if (!ui::ProgramEnded() && !RegistrarEnvio(true, texto))
        avisaSinFila(QStringLiteral("El envío del correo a ") + campo(kPara).trimmed() + QStringLiteral(" falló"));
    // The program ended before the failure was logged (its database went
    // away meanwhile): the operator's last message tells it, since the server
    // may have the mail all the same (one it never confirmed).
    if (ui::ProgramEnded())
        ui::MsgBoxAtEnd(QStringLiteral("El envío del correo a ") + campo(kPara).trimmed()
                            + QStringLiteral(" falló y el programa terminó sin anotarlo en el registro de envíos:") + kCRLF
                            + texto,
                        ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Aviso al operador"));
}

void FrmEnviar::MostrarProgreso(qint32 valor)
{
    lblProgress->setText(QString::number(valor) + QLatin1Char('%'));
}

void FrmEnviar::AgregarEstado(const QString &texto)
{
    lstStatus->addItem(texto);
    lstStatus->setCurrentRow(lstStatus->count() - 1);
    lstStatus->scrollToItem(lstStatus->item(lstStatus->count() - 1));
    lstStatus->clearSelection();
}

// --- WhatsApp -----------------------------------------------------------------------

void FrmEnviar::cmdEnviarWhatsapp_Click()
{
    const QString numero = txtParaWhatsapp->text();
    const QString texto = txtMensajeWhatsapp->toPlainText();
    if (numero.trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("Debe informar el número de contacto"), ui::vbInformation, QStringLiteral("Aviso"));
        return;
    }
    if (texto.trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("Debe informar el mensaje a enviar"), ui::vbInformation, QStringLiteral("Aviso"));
        return;
    }
    if (!gInfoSistema->EjecutaArchivo(this, QStringLiteral("open"), LogicaEnviar::DireccionWhatsapp(numero, texto),
                                      QString(), QString(), 1)) {
        // Nothing was opened, so nothing was sent: the row says so and the
        // form stays for another try.
        const QString error = QStringLiteral("No se pudo abrir la página de envío de Whatsapp");
        ui::MsgBox(error, ui::vbCritical, QStringLiteral("Aviso"));
        RegistrarEnvio(true, error, QString(), true);
        return;
    }
    if (!RegistrarEnvio(false, QString(), QString(), true))
        avisaSinFila(QStringLiteral("El mensaje de Whatsapp a ") + LogicaEnviar::ParaRegistroWhatsapp(numero)
                     + QStringLiteral(" se abrió para enviarse"));
    gEnviar->pSalir = true;
}

// --- pictures -------------------------------------------------------------------------

bool FrmEnviar::AsignarFoto(const QString &Imagen)
{
    if (ArchivoAccesible(Imagen)) {
        const QImage imagen = QImageReader(Imagen).read();
        if (imagen.isNull()) {
            ui::MsgBox(QStringLiteral("Imagen no válida"), ui::vbCritical, QStringLiteral("Aviso al operador!!!"));
            imglogo = QImage();
            PicLogo->clear();
            return false;
        }
        imglogo = imagen;
        imglogoToolTip = Imagen;
        Rt_ImgThumbs::Escalar_Imagen(imglogo, PicLogo);
    } else {
        imglogoToolTip = QStringLiteral("No existe el archivo...");
    }
    PicLogo->setToolTip(imglogoToolTip);
    return true;
}

void FrmEnviar::guardaImagenTemporal(const QString &ID, QString &ruta)
{
    const QString carpeta = carpetaPrograma() + kCarpetaImagenes;
    if (!Rt_ImgThumbs::ExisteCarpeta(carpeta))
        Rt_ImgThumbs::CrearCarpeta(carpeta);
    ruta = carpeta + QStringLiteral("TMP_") + ID + QStringLiteral(".jpg");
    // The picture's bitmap data, whatever the ".jpg" of its name says.
    imglogo.save(ruta, "BMP");
    imglogo = QImageReader(ruta).read();
    Rt_ImgThumbs::Escalar_Imagen(imglogo, PicLogo);
}

void FrmEnviar::agregaLink()
{
    if (!gEnviar->linkArchivoWeb().isEmpty())
        txtMensajeWhatsapp->setPlainText(txtMensajeWhatsapp->toPlainText() + kCRLF
                                         + QStringLiteral("Link del documento : ") + gEnviar->linkArchivoWeb());
}

void FrmEnviar::cmdPegar_Click()
{
    frmEspera->show();
    const QString ID = identificador(Relojes::Servidor(), false);
    // The server's clock is read with a statement, which may have met a lost
    // link whose question ended the program: no picture is saved.
    if (ui::ProgramEnded()) {
        frmEspera->hide();
        return;
    }
    const QImage pegada = QApplication::clipboard()->image();
    if (pegada.isNull()) {
        frmEspera->hide();
        ui::MsgBox(QStringLiteral("Imagen no válida"), ui::vbCritical, QStringLiteral("Aviso"));
        return;
    }
    imglogo = pegada;
    QString ruta;
    guardaImagenTemporal(ID, ruta);
    GeneraThumb(ruta, ID);
    agregaLink();
    frmEspera->hide();
}

void FrmEnviar::CmdBuscar_Click()
{
    DialogoArchivo dialogo;
    dialogo.Filtro = QStringLiteral("Archivos de Imagenes|*.Bmp;*.Wmf;*.Jpg;*.Gif;*.ico");
    dialogo.Titulo = QStringLiteral("Buscar Archivos");
    dialogo.IndiceFiltro = 1;
    dialogo.ErrorAlCancelar = true;
    dialogo.MuestraAbrir(this);
    const QString elegido = dialogo.NombreArchivo;
    if (elegido.isEmpty())
        return;
    ponCampo(kRutaImagen, elegido.trimmed());
    if (!AsignarFoto(elegido) || imglogo.isNull())
        return;
    const QString ID = identificador(Relojes::Servidor(), true);
    // Ended from the statement that read the server's clock: no picture is
    // saved.
    if (ui::ProgramEnded())
        return;
    QString ruta;
    guardaImagenTemporal(ID, ruta);
    GeneraThumb(ruta, ID);
    agregaLink();
    AsignarFoto(elegido);
}

void FrmEnviar::GeneraThumb(QString &Tmp, const QString &ID)
{
    // Once the program has ended no picture is made or uploaded.
    if (ui::ProgramEnded())
        return;
    const CloseWhenIdle::Busy ocupada(m_cierre);
    frmEspera->show();
    QString nombre;
    if (Rt_ImgThumbs::GenerarMiniatura(kCarpetaImagenes, Tmp, ID, 0, nombre, 1100, 950)) {
        gEnviar->LimpiaLink();
        Tmp = carpetaPrograma() + kCarpetaImagenes + QLatin1String(Rt_ImgThumbs::kThumbs) + QLatin1Char('/') + ID
              + QStringLiteral(".bmp");
        if (ArchivoAccesible(Tmp)) {
            gEnviar->uploadAdjuntoWeb(Tmp, QStringLiteral("DOCUMENTO_IMAGEN"), QStringLiteral("bmp"), false);
            frmEspera->hide();
            if (ui::ProgramEnded())
                return;
            // The picture did not reach the server: the message would go
            // without it.
            if (!gEnviar->falloSubida().isEmpty())
                ui::MsgBox(QStringLiteral("Error al subir la imagen. Intente nuevamente.") + kCRLF
                               + gEnviar->falloSubida(),
                           ui::vbInformation, QStringLiteral("Aviso"));
            ponCampo(kRutaImagen, Tmp);
            SafeFile::remove(carpetaPrograma() + kCarpetaImagenes + QStringLiteral("TMP_") + ID + QStringLiteral(".jpg"));
            return;
        }
    }
    frmEspera->hide();
    ui::MsgBox(QStringLiteral("Error al subir la imagen. Intente nuevamente."), ui::vbInformation, QStringLiteral("Aviso"));
}

void FrmEnviar::cmdAbrirImg_Click()
{
    imglogo_DblClick();
}

void FrmEnviar::imglogo_DblClick()
{
    const QString ruta = campo(kRutaImagen);
    if (ruta.isEmpty())
        return;
    FrmImgNew visor(this);
    visor.pImagen = ruta;
    visor.exec();
}
