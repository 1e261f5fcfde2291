#include "sending/frmmainftp.h"

#include "platform/lib/dialogoarchivo.h"
#include "platform/text/variant.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/rununderway.h"
#include "platform/ui/twips.h"
#include "sending/ajustesftp.h"
#include "sending/cftp.h"
#include "sending/relojes.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTreeWidget>

namespace {

const QString kNoConectado = QStringLiteral("No Conectado");
const QString kArriba = QStringLiteral("..");
const QString kPuertoFtp = QStringLiteral("21");

QPointer<frmMainFTP> &compartida()
{
    static QPointer<frmMainFTP> ventana;
    return ventana;
}

QLabel *etiqueta(const QString &texto, QWidget *padre, const QRect &lugar)
{
    auto *l = new QLabel(texto, padre);
    l->setGeometry(lugar);
    return l;
}

QLineEdit *caja(const char *nombre, QWidget *padre, const QRect &lugar)
{
    auto *t = new QLineEdit(padre);
    t->setObjectName(QLatin1String(nombre));
    t->setGeometry(lugar);
    return t;
}

QRadioButton *opcion(const char *nombre, const QString &texto, QWidget *padre, const QRect &lugar)
{
    auto *o = new QRadioButton(texto, padre);
    o->setObjectName(QLatin1String(nombre));
    o->setGeometry(lugar);
    return o;
}

QPushButton *boton(const char *nombre, const QString &texto, QWidget *padre, const QRect &lugar)
{
    auto *b = new QPushButton(texto, padre);
    b->setObjectName(QLatin1String(nombre));
    b->setGeometry(lugar);
    b->setAutoDefault(false);
    return b;
}

} // namespace

frmMainFTP::frmMainFTP(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmMainFTP"));
    setWindowTitle(kNoConectado);
    setFixedSize(twips::tamano(8925, 7185));

    auto *conexion = new QGroupBox(QStringLiteral("Propiedades de Conexion"), this);
    conexion->setGeometry(twips::rect(120, 60, 8685, 2160));
    etiqueta(QStringLiteral("Server:"), conexion, twips::rect(120, 330, 915, 255));
    txtServer = caja("txtServer", conexion, twips::rect(1050, 285, 2100, 345));
    etiqueta(QStringLiteral("Usuario:"), conexion, twips::rect(120, 780, 915, 255));
    txtUser = caja("txtUser", conexion, twips::rect(1050, 735, 2100, 345));
    etiqueta(QStringLiteral("Password:"), conexion, twips::rect(120, 1230, 915, 255));
    txtPassword = caja("txtPassword", conexion, twips::rect(1050, 1185, 2100, 345));
    txtPassword->setEchoMode(QLineEdit::Password);
    // The proxy fields are read by nothing: they are kept, not shown.
    TxtProxy = caja("TxtProxy", conexion, twips::rect(1050, 1635, 2100, 345));
    TxtProxy->setEchoMode(QLineEdit::Password);
    TxtProxy->hide();
    TxtProxyPass = caja("TxtProxyPass", conexion, twips::rect(1050, 1635, 2100, 345));
    TxtProxyPass->setEchoMode(QLineEdit::Password);
    TxtProxyPass->hide();

    auto *frame2 = new QGroupBox(QStringLiteral("Modo de Transferecia de archivos"), conexion);
    frame2->setGeometry(twips::rect(3270, 210, 3660, 915));
    optBin = opcion("optBin", QStringLiteral("Transferencia de archivos binarios"), frame2, twips::rect(120, 285, 3480, 270));
    optAscii = opcion("optAscii", QStringLiteral("Transferencia de archivos ASCII"), frame2, twips::rect(120, 585, 3480, 270));
    optBin->setChecked(true);

    auto *frame3 = new QGroupBox(QStringLiteral("Modo de conexion"), conexion);
    frame3->setGeometry(twips::rect(3270, 1155, 3660, 915));
    optActive = opcion("optActive", QStringLiteral("Conexion Activa"), frame3, twips::rect(120, 285, 3480, 270));
    optPassive = opcion("optPassive", QStringLiteral("Conexion Pasiva"), frame3, twips::rect(120, 585, 3480, 270));
    optActive->setChecked(true);

    cmdConnect = boton("cmdConnect", QStringLiteral("&Conectar"), conexion, twips::rect(7020, 330, 1545, 465));
    cmdDisconnect = boton("cmdDisconnect", QStringLiteral("&Desconectar"), conexion, twips::rect(7020, 900, 1545, 465));

    TxtDir = caja("TxtDir", this, twips::rect(120, 2295, 8685, 345));
    lv = new QTreeWidget(this);
    lv->setObjectName(QStringLiteral("lv"));
    lv->setGeometry(twips::rect(120, 2700, 8685, 3045));
    lv->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Last Accessed"),
                         QStringLiteral("Attributes")});
    lv->setRootIsDecorated(false);
    lv->setUniformRowHeights(true);
    lv->setSelectionMode(QAbstractItemView::SingleSelection);
    lv->header()->resizeSection(0, twips::px(2550));
    lv->header()->resizeSection(1, twips::px(1650));
    lv->header()->resizeSection(2, twips::px(2100));
    lv->viewport()->installEventFilter(this);

    cmdDownload = boton("cmdDownload", QStringLiteral("Bajar Archivo del Servidor"), this, twips::rect(120, 5820, 2835, 405));
    cmdDelete = boton("cmdDelete", QStringLiteral("Eliminar Item"), this, twips::rect(3045, 5820, 2835, 405));
    cmdRefresh = boton("cmdRefresh", QStringLiteral("Refrescar Lista"), this, twips::rect(5970, 5820, 2835, 405));
    cmdUpload = boton("cmdUpload", QStringLiteral("Subir Archivo al Server"), this, twips::rect(120, 6285, 2835, 405));
    cmdRename = boton("cmdRename", QStringLiteral("Renombrar Archivo"), this, twips::rect(3045, 6285, 2835, 405));
    cmdCreateDir = boton("cmdCreateDir", QStringLiteral("Crear un Directorio"), this, twips::rect(5970, 6285, 2835, 405));

    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setGeometry(twips::rect(120, 6810, 8685, 270));
    pb->setTextVisible(false);
    pb->hide();

    connect(cmdConnect, &QPushButton::clicked, this, ocupada(&frmMainFTP::cmdConnect_Click));
    connect(cmdDisconnect, &QPushButton::clicked, this, ocupada(&frmMainFTP::cmdDisconnect_Click));
    connect(cmdDownload, &QPushButton::clicked, this, ocupada(&frmMainFTP::cmdDownload_Click));
    connect(cmdDelete, &QPushButton::clicked, this, ocupada(&frmMainFTP::cmdDelete_Click));
    connect(cmdRefresh, &QPushButton::clicked, this, ocupada(&frmMainFTP::ListarDirectorio));
    connect(cmdUpload, &QPushButton::clicked, this, ocupada(&frmMainFTP::cmdUpload_Click));
    connect(cmdRename, &QPushButton::clicked, this, ocupada(&frmMainFTP::cmdRename_Click));
    connect(cmdCreateDir, &QPushButton::clicked, this, ocupada(&frmMainFTP::cmdCreateDir_Click));
    connect(TxtDir, &QLineEdit::returnPressed, this, ocupada(&frmMainFTP::TxtDir_Enter));

    // Load: the client, the stored login, passive binary transfers. The
    // options keep their designed choice until one is clicked.
    mFTP = new cFTP(this);
    connect(mFTP, &cFTP::FileTransferProgress, this, &frmMainFTP::mFTP_FileTransferProgress);
    connect(optBin, &QRadioButton::clicked, mFTP, &cFTP::SetTransferBinary);
    connect(optAscii, &QRadioButton::clicked, mFTP, &cFTP::SetTransferASCII);
    connect(optActive, &QRadioButton::clicked, mFTP, &cFTP::SetModeActive);
    connect(optPassive, &QRadioButton::clicked, mFTP, &cFTP::SetModePassive);
    const AjustesFTP::Login login = AjustesFTP::Lee();
    txtServer->setText(login.Server);
    txtUser->setText(login.User);
    txtPassword->setText(login.Password);
    mFTP->SetModePassive();
    mFTP->SetTransferBinary();
    setWindowTitle(kNoConectado + QLatin1Char('.'));
}

frmMainFTP::~frmMainFTP()
{
    mFTP->CloseConnection();
}

void frmMainFTP::Muestra()
{
    if (!compartida()) {
        compartida() = new frmMainFTP();
        compartida()->setAttribute(Qt::WA_DeleteOnClose);
    }
    compartida()->show();
    compartida()->raise();
}

void frmMainFTP::Cierra()
{
    // The runner's close, at the end of its job (a run of its own).
    if (compartida())
        ui::closeByProgram(compartida());
}

frmMainFTP *frmMainFTP::abierta()
{
    return compartida();
}

void frmMainFTP::closeEvent(QCloseEvent *event)
{
    // Unload closes the connection. A request under way ends at once, a
    // transfer at its next chunk, and the window closes once its command is
    // over.
    mFTP->CloseConnection();
    if (m_cierre.postpone(event))
        return;
    QWidget::closeEvent(event);
}

std::function<void()> frmMainFTP::ocupada(void (frmMainFTP::*comando)())
{
    return [this, comando] {
        const CloseWhenIdle::Busy ocupada(m_cierre);
        (this->*comando)();
    };
}

bool frmMainFTP::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lv->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // The row under the pointer becomes the selection first, as a click
        // would make it.
        const auto *raton = static_cast<QMouseEvent *>(event);
        if (QTreeWidgetItem *fila = lv->itemAt(raton->position().toPoint()))
            lv->setCurrentItem(fila);
        ocupada(&frmMainFTP::lv_DblClick)();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QTreeWidgetItem *frmMainFTP::seleccion() const
{
    const QList<QTreeWidgetItem *> elegidas = lv->selectedItems();
    return elegidas.isEmpty() ? nullptr : elegidas.constFirst();
}

int frmMainFTP::tipo(const QTreeWidgetItem *item)
{
    return item ? item->data(0, kRolFila).toInt() : FilaArchivo;
}

void frmMainFTP::transfiere(bool conNombre, const std::function<bool()> &transferencia, const QString &hecho,
                            const QString &unidad)
{
    pb->show();
    QElapsedTimer reloj;
    reloj.start();
    if (conNombre) {
        const bool ok = transferencia();
        if (ok)
            ui::MsgBox(hecho + AjustesFTP::Segundos(reloj.elapsed() / 1000.0) + unidad);
        else
            ui::MsgBox(mFTP->GetLastErrorMessage());
    }
    pb->hide();
    ListarDirectorio();
}

void frmMainFTP::cmdConnect_Click()
{
    const QString server = txtServer->text();
    const QString user = txtUser->text();
    if (!mFTP->OpenConnection(server, user, txtPassword->text(), kPuertoFtp)) {
        ui::MsgBox(QStringLiteral("No se pudo conectar"), ui::vbCritical, QStringLiteral("Aviso al Operador"));
        return;
    }
    mFTP->SetFTPDirectory(QStringLiteral("/"));
    setWindowTitle(QStringLiteral("Conectado a ") + server + QStringLiteral(" como ") + user
                   + QStringLiteral(" a la hora: ") + Variant(Relojes::Equipo()).toString());
    ListarDirectorio();
    // Ended from an event handled while the server answered: the login is
    // not stored.
    if (ui::ProgramEnded())
        return;
    AjustesFTP::Graba({server, user, txtPassword->text()});
}

void frmMainFTP::cmdDisconnect_Click()
{
    mFTP->CloseConnection();
    lv->clear();
    setWindowTitle(kNoConectado);
}

void frmMainFTP::ListarDirectorio()
{
    TxtDir->setText(mFTP->GetFTPDirectory().trimmed());
    mFTP->GetDirectoryListing(QStringLiteral("*.*"));
    lv->clear();
    const QIcon carpeta = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon archivo = style()->standardIcon(QStyle::SP_FileIcon);
    auto *arriba = new QTreeWidgetItem(lv, {kArriba});
    arriba->setIcon(0, carpeta);
    arriba->setData(0, kRolFila, FilaArriba);
    for (const cDirItem &item : mFTP->Directory()) {
        auto *fila = new QTreeWidgetItem(lv, {item.Filename});
        if (item.Directory) {
            fila->setIcon(0, carpeta);
            fila->setData(0, kRolFila, FilaCarpeta);
            fila->setText(1, QStringLiteral("< DIRECTORIO >"));
        } else {
            fila->setIcon(0, archivo);
            fila->setData(0, kRolFila, FilaArchivo);
            fila->setText(1, QString::number(item.FileSize));
            fila->setText(2, Variant(item.LastWriteTime).toString());
            fila->setText(3, AjustesFTP::TextoAtributos(item));
        }
    }
}

void frmMainFTP::TxtDir_Enter()
{
    if (mFTP->SetFTPDirectory(TxtDir->text()))
        ListarDirectorio();
}

void frmMainFTP::lv_DblClick()
{
    QTreeWidgetItem *fila = seleccion();
    if (!fila) {
        ListarDirectorio();
        return;
    }
    switch (tipo(fila)) {
    case FilaArriba:
        mFTP->SetFTPDirectory(kArriba);
        break;
    case FilaCarpeta:
        mFTP->SetFTPDirectory(fila->text(0));
        break;
    default:
        cmdDownload_Click();
        break;
    }
    ListarDirectorio();
}

void frmMainFTP::cmdDownload_Click()
{
    QTreeWidgetItem *fila = seleccion();
    if (!fila || tipo(fila) != FilaArchivo)
        return;
    const QString nombre = fila->text(0);
    DialogoArchivo cd;
    cd.NombreArchivo = nombre;
    cd.MuestraGuardar(this);
    QString local = cd.NombreArchivo.trimmed();
    QString remoto = nombre;
    transfiere(!local.isEmpty(), [&] { return mFTP->FTPDownloadFile(local, remoto); },
               QStringLiteral("Bajada completada en "), QStringLiteral(" Segundos."));
}

void frmMainFTP::cmdUpload_Click()
{
    DialogoArchivo cd;
    cd.MuestraAbrir(this);
    QString local = cd.NombreArchivo;
    QString remoto = QFileInfo(local).fileName().trimmed();
    transfiere(!remoto.isEmpty(), [&] { return mFTP->FTPUploadFile(local, remoto); },
               QStringLiteral("Subida de archivos completa en "), QStringLiteral(" segundos."));
}

void frmMainFTP::cmdRename_Click()
{
    QTreeWidgetItem *fila = seleccion();
    if (!fila || tipo(fila) != FilaArchivo)
        return;
    const QString nuevo =
        ui::InputBox(QStringLiteral("Por favor ingrese un nuevo nombre para este archivo:")).value_or(QString()).trimmed();
    if (nuevo.isEmpty())
        return;
    if (mFTP->RenameFTPFile(fila->text(0), nuevo)) {
        ui::MsgBox(QStringLiteral("Se ha renombrado al archivo correctamente"));
        ListarDirectorio();
    } else {
        ui::MsgBox(mFTP->GetLastErrorMessage());
    }
}

void frmMainFTP::cmdCreateDir_Click()
{
    const QString nombre =
        ui::InputBox(QStringLiteral("Por Favor ingrese el nombre para el directorio:")).value_or(QString()).trimmed();
    if (nombre.isEmpty())
        return;
    if (mFTP->CreateFTPDirectory(nombre)) {
        ui::MsgBox(QStringLiteral("El Directorio ") + nombre + QStringLiteral(" fue creado correctamente"),
                   ui::vbInformation);
        ListarDirectorio();
    } else {
        ui::MsgBox(mFTP->GetLastErrorMessage());
    }
}

void frmMainFTP::cmdDelete_Click()
{
    QTreeWidgetItem *fila = seleccion();
    if (!fila || tipo(fila) == FilaArriba)
        return;
    const QString nombre = fila->text(0);
    if (ui::MsgBox(QStringLiteral("Esta usted seguro que desea eliminar") + nombre + QLatin1Char('?'),
                   ui::vbQuestion + ui::vbYesNo, QStringLiteral("Delete?"))
        != ui::vbYes)
        return;
    const bool carpeta = tipo(fila) == FilaCarpeta;
    if (carpeta ? mFTP->RemoveFTPDirectory(nombre) : mFTP->DeleteFTPFile(nombre)) {
        ui::MsgBox(carpeta ? QStringLiteral("El directorio ") + nombre + QStringLiteral(" fue eliminado correctamente")
                           : QStringLiteral("El Archivo ") + nombre + QStringLiteral(" fue eliminado correctamente."),
                   ui::vbInformation);
        ListarDirectorio();
    } else {
        ui::MsgBox(mFTP->GetLastErrorMessage());
    }
}

void frmMainFTP::mFTP_FileTransferProgress(qint32 lCurrentBytes, qint32 lTotalBytes)
{
    // An empty file shows as a full bar.
    if (lTotalBytes <= 0) {
        pb->setRange(0, 1);
        pb->setValue(1);
        return;
    }
    pb->setRange(0, lTotalBytes);
    if (lCurrentBytes < lTotalBytes)
        pb->setValue(lCurrentBytes);
}
