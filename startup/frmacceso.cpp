#include "startup/frmacceso.h"

#include "platform/db/adoconst.h"
#include "platform/lib/apppaths.h"
#include "platform/lib/componentes.h"
#include "platform/lib/pasos.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>

#include <exception>
#include <vector>

namespace {

const QString kPromptUsuario = QStringLiteral("Ingrese el usuario");
const QString kPromptBase = QStringLiteral("ingrese el nombre de la base de datos");
const QString kPromptServidor = QStringLiteral("ingrese el nombre del servidor e instancia");
const QString kErrorComando = QStringLiteral("Error al ejecutar el comando");
const QString kCompanero = QStringLiteral("ODBC.exe");

// How many connection dialogs are on screen.
int &dialogosEnPantalla()
{
    static int cuantos = 0;
    return cuantos;
}

// The number of an error as the platform's number-to-text conversion writes
// it: a leading blank for a number that is not negative.
QString numeroConSigno(qint32 numero)
{
    return numero < 0 ? QString::number(numero) : QLatin1Char(' ') + QString::number(numero);
}

// The desktop entry text of the program's launcher.
QString textoAccesoDirecto(const QString &programa)
{
    QString citado = programa;
    citado.replace(QLatin1String("\\"), QLatin1String("\\\\")).replace(QLatin1String("\""), QLatin1String("\\\""));
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=Brusel Ofir\nExec=\"") + citado
        + QStringLiteral("\"\nIcon=") + programa + QStringLiteral("\nTerminal=false\n");
}

} // namespace

FrmAcceso::FrmAcceso(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Control de Acceso"));
    setModal(true);

    Label1[0] = new QLabel(QStringLiteral("Complete los datos de conexion"), this);
    Label1[1] = new QLabel(QStringLiteral("Conexiones registradas"), this);

    auto caja = [this](const char *nombre, const QString &ayuda) {
        auto *t = new QLineEdit(this);
        t->setObjectName(QLatin1String(nombre));
        t->setToolTip(ayuda);
        return t;
    };
    TxtUserId = caja("TxtUserId", QStringLiteral("Ingrese el nombre de usuario"));
    TxtUserId->setText(QStringLiteral(" "));
    TxtUserPassword = caja("TxtUserPassword", QStringLiteral("Ingrese la contraseña"));
    TxtUserPassword->setEchoMode(QLineEdit::Password);
    TxtDbName = caja("TxtDbName", QStringLiteral("ingrese el nombre de la base de datos"));
    TxtServidor = caja("TxtServidor", QStringLiteral("ingrese el nombre del servidor e instancia"));
    CboPlataformaDB = new QComboBox(this);
    CboPlataformaDB->setObjectName(QStringLiteral("CboPlataformaDB"));
    CboPlataformaDB->addItems({QStringLiteral("SQL Server"), QStringLiteral("ORACLE")});
    TxtPuerto = caja("TxtPuerto", QStringLiteral("Ingrese el Puerto "));
    TxtPuerto->setText(QStringLiteral("1433"));

    lstBases = new QListWidget(this);
    lstBases->setObjectName(QStringLiteral("lstBases"));

    bcAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    bcAceptar->setObjectName(QStringLiteral("bcAceptar"));
    bcCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    bcCancelar->setObjectName(QStringLiteral("bcCancelar"));
    CmdRegistrar = new QPushButton(QStringLiteral("Registrar"), this);
    CmdRegistrar->setObjectName(QStringLiteral("CmdRegistrar"));
    CmdLineaComando = new QPushButton(QStringLiteral("Crear Acceso Directo"), this);
    CmdLineaComando->setObjectName(QStringLiteral("CmdLineaComando"));
    for (QPushButton *b : {bcAceptar, bcCancelar, CmdRegistrar, CmdLineaComando})
        b->setAutoDefault(false);

    auto *grilla = new QGridLayout(this);
    grilla->addWidget(Label1[0], 0, 0, 1, 2);
    grilla->addWidget(Label1[1], 0, 2);
    grilla->addWidget(TxtUserId, 1, 0, 1, 2);
    grilla->addWidget(TxtUserPassword, 2, 0, 1, 2);
    grilla->addWidget(TxtDbName, 3, 0, 1, 2);
    grilla->addWidget(TxtServidor, 4, 0, 1, 2);
    grilla->addWidget(CboPlataformaDB, 5, 0);
    grilla->addWidget(TxtPuerto, 5, 1);
    grilla->addWidget(lstBases, 1, 2, 5, 1);
    grilla->addWidget(CmdRegistrar, 6, 0);
    grilla->addWidget(CmdLineaComando, 6, 1);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(bcAceptar);
    botones->addWidget(bcCancelar);
    grilla->addLayout(botones, 6, 2);
    grilla->setColumnMinimumWidth(0, 150);
    grilla->setColumnMinimumWidth(2, 220);

    connect(bcAceptar, &QPushButton::clicked, this, &FrmAcceso::bcAceptar_Click);
    connect(bcCancelar, &QPushButton::clicked, this, &FrmAcceso::bcCancelar_Click);
    connect(CmdRegistrar, &QPushButton::clicked, this, &FrmAcceso::Registrar);
    connect(CmdLineaComando, &QPushButton::clicked, this, &FrmAcceso::CrearAccesoDirecto);
    connect(lstBases, &QListWidget::currentRowChanged, this, [this](int fila) {
        if (fila >= 0)
            AsignarDatosBase();
    });
    connect(lstBases, &QListWidget::itemClicked, this, [this] { AsignarDatosBase(); });
    connect(lstBases, &QListWidget::itemDoubleClicked, this, [this] {
        AsignarDatosBase();
        bcAceptar_Click();
    });
    lstBases->installEventFilter(this);
    TxtUserId->installEventFilter(this);
    for (QLineEdit *t : {TxtDbName, TxtServidor, TxtUserPassword})
        connect(t, &QLineEdit::textChanged, this, [this, t] { MensajeInicial(t); });

    // Load.
    adjustSize();
    gFunciones->PreparaFormulario(this);
    llenarlist();
    MensajeInicial(TxtUserId);
    MensajeInicial(TxtUserPassword);
    MensajeInicial(TxtDbName);
    MensajeInicial(TxtServidor);
}

FrmAcceso::~FrmAcceso()
{
    if (m_enPantalla)
        --dialogosEnPantalla();
}

bool FrmAcceso::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == TxtUserId && evento->type() == QEvent::FocusIn)
        MensajeInicial(TxtUserId);
    else if (objeto == lstBases && evento->type() == QEvent::KeyPress)
        QMetaObject::invokeMethod(
            this, [this] { AsignarDatosBase(); }, Qt::QueuedConnection);
    return QDialog::eventFilter(objeto, evento);
}

void FrmAcceso::showEvent(QShowEvent *evento)
{
    if (!m_enPantalla) {
        m_enPantalla = true;
        ++dialogosEnPantalla();
    }
    QDialog::showEvent(evento);
}

void FrmAcceso::hideEvent(QHideEvent *evento)
{
    if (m_enPantalla) {
        m_enPantalla = false;
        --dialogosEnPantalla();
    }
    QDialog::hideEvent(evento);
}

void FrmAcceso::done(int r)
{
    // Esc and the close box count as "Cancelar".
    if (r != QDialog::Accepted)
        Aceptar = false;
    QDialog::done(r);
}

void FrmAcceso::bcAceptar_Click()
{
    Aceptar = true;
    accept();
}

void FrmAcceso::bcCancelar_Click()
{
    Aceptar = false;
    reject();
}

void FrmAcceso::llenarlist()
{
    m_rutaBases = BasesRegistradas::ruta();
    lstBases->clear();
    if (!QFileInfo(m_rutaBases).isFile())
        return;
    for (const BaseRegistrada &base : BasesRegistradas::lee(m_rutaBases))
        lstBases->addItem(base.nombre);
    if (lstBases->count() > 0)
        lstBases->setCurrentRow(0);
}

void FrmAcceso::DatosBase(const QString &Nombre)
{
    const QString ruta = BasesRegistradas::ruta();
    if (!QFileInfo(ruta).isFile())
        return;
    if (std::optional<BaseRegistrada> base = BasesRegistradas::busca(ruta, Nombre)) {
        m_base = *base;
        // Registered entries carry no password that this dialog uses.
        m_base.password.clear();
    }
}

void FrmAcceso::AsignarDatosBase()
{
    const QListWidgetItem *actual = lstBases->currentItem();
    DatosBase(actual ? actual->text().trimmed() : QString());
    QString servidor = m_base.servidor;
    const qsizetype dos = servidor.indexOf(QLatin1Char(':'));
    if (dos >= 0) {
        m_puerto = servidor.mid(dos + 1);
        servidor = servidor.left(dos).toUpper().trimmed();
        m_base.servidor = servidor;
    }
    TxtServidor->setText(servidor);
    TxtUserId->setText(QString());
    TxtUserPassword->setText(QString());
    TxtDbName->setText(m_base.dbName);
    TxtPuerto->setText(m_puerto);
}

void FrmAcceso::MensajeInicial(QLineEdit *ObjTxt)
{
    if (!ObjTxt || m_enMensaje)
        return;
    QString prompt;
    if (ObjTxt == TxtUserId)
        prompt = kPromptUsuario;
    else if (ObjTxt == TxtDbName)
        prompt = kPromptBase;
    else if (ObjTxt == TxtServidor)
        prompt = kPromptServidor;
    if (!ObjTxt->text().trimmed().isEmpty() && ObjTxt->text() != prompt)
        return;
    m_enMensaje = true;
    if (ObjTxt->text() != prompt)
        ObjTxt->setText(prompt);
    QPalette colores = ObjTxt->palette();
    colores.setColor(QPalette::Text, QColor(2, 0, 0));
    ObjTxt->setPalette(colores);
    ObjTxt->setSelection(0, static_cast<int>(ObjTxt->text().trimmed().size()));
    ObjTxt->update();
    m_enMensaje = false;
}

bool FrmAcceso::ExisteBaseDeDatos(const QString &Servidor, const QString &Dbname, const QString &Usuario,
                                  const QString &Password, const QString &Proveedor)
{
    bool resultado = true;
    DB_Dll &db = gDB.get();
    try {
        if (db.gOpenFlag && db.gCnn.State() != ado::adStateClosed)
            db.gCnn.Close();
    } catch (const std::exception &) {
        resultado = false;
    }
    const QString cadena = DB_Dll::CadenaSQLServer(Proveedor, Servidor, Dbname, Usuario, Password);
    try {
        db.gCnn.Open(cadena, QString(), QString());
    } catch (const std::exception &) {
        resultado = false;
    }
    if (resultado) {
        try {
            db.gCnn.Close();
        } catch (const std::exception &) {
            resultado = false;
        }
    }
    return resultado;
}

void FrmAcceso::Registrar()
{
    DB_Dll &db = gDB.get();
    QString nombre;
    QString servidorRecortado;

    // Each step returns false to end the registration there.
    const std::vector<Pasos::Paso> pasos = {
        [&] {
            nombre = BasesRegistradas::nombreVisible(TxtDbName->text(), TxtServidor->text());
            return true;
        },
        [&] {
            m_base.servidor.clear();
            DatosBase(nombre);
            if (!m_base.servidor.trimmed().isEmpty()) {
                ui::MsgBox(QStringLiteral("La conexion que intenta registrar ya existe "), ui::vbInformation,
                           QStringLiteral("Atencion"));
                return false;
            }
            return true;
        },
        [&] {
            const qint32 puerto = static_cast<qint32>(gFunciones->TextoANumero(TxtPuerto->text()).toDouble());
            m_puerto = QString::number(puerto == 0 ? 1433 : puerto);
            return true;
        },
        [&] {
            for (QLineEdit *t : {TxtServidor, TxtUserId, TxtUserPassword, TxtDbName})
                t->setText(t->text().trimmed());
            servidorRecortado = TxtServidor->text();
            return true;
        },
        [&] {
            // The quick test with the credentials typed; the full test
            // follows when it fails.
            if (ExisteBaseDeDatos(TxtServidor->text(), TxtDbName->text().toUpper(), TxtUserId->text(),
                                  TxtUserPassword->text(), DB_Dll::pSQLOLEDB())) {
                AgregaBaseEnArchivo(nombre, TxtDbName->text(), TxtUserId->text(), TxtServidor->text(), false);
                return true;
            }
            if (db.gOpenFlag && db.gCnn.State() != ado::adStateClosed)
                db.gCnn.Close();
            db.gServidor = TxtServidor->text();
            db.gUsuario = TxtUserId->text();
            db.gUserPassWord = TxtUserPassword->text();
            db.gDBName = TxtDbName->text();
            db.OpenServerADODB(false, 3, QString(), true, true);
            if (!db.gOpenFlag) {
                ui::MsgBox(QStringLiteral("NO SE PUDO CONECTAR AL SERVIDOR ") + TxtServidor->text()
                               + QStringLiteral(" VERIFIQUE EL NOMBRE DE USUARIO Y PASSWORD INGRESADO"),
                           ui::vbInformation, QStringLiteral("AVISO AL OPERADOR"));
                return false;
            }
            AgregaBaseEnArchivo(nombre, TxtDbName->text(), TxtUserId->text(), TxtServidor->text(), false);
            return true;
        },
        [&] {
            lanzaCompanero(servidorRecortado);
            return true;
        },
        [&] {
            db.gCnn.Close();
            return true;
        },
        [&] {
            llenarlist();
            return true;
        },
    };
    constexpr size_t kPasoCompanero = 5;

    const auto siguiente = [](const ErrInfo &fallo, size_t i) {
        switch (fallo.Number) {
        case ado::kErrConnectionClosed:
        case -2147023840:
        case 1056:
        case 440:
        case 20480:
            return i + 1;
        default:
            ui::MsgBox(QStringLiteral("SQL Server start failed.  ") + QStringLiteral("\r")
                           + QStringLiteral("SQL-DMO error:  ") + numeroConSigno(fallo.Number) + QLatin1Char(' ')
                           + fallo.Description,
                       ui::vbOKOnly, QString());
            // A failure of the companion step itself goes on after it, so a
            // repeating failure cannot loop.
            return i == kPasoCompanero ? i + 1 : kPasoCompanero;
        }
    };
    Pasos::ejecutaConSaltos(pasos, Pasos::traduccion(5, QStringLiteral("frmAcceso")), siguiente);
}

void FrmAcceso::lanzaCompanero(const QString &servidor)
{
    const QString carpeta = AppPaths::withSlash(AppPaths::programFolder());
    const QString programa = carpeta + kCompanero;
    if (!QFileInfo(programa).isFile())
        return;
    const QString argumento
        = QStringLiteral("Server=") + servidor + QStringLiteral(";DB=") + gDB->gDBName + QStringLiteral(";");
    QProcess::startDetached(programa, {argumento}, carpeta);
}

bool FrmAcceso::EjecutarCmdRegDB(const QString &Archivo, QString *ErrDevuelto)
{
    const QStringList partes = QProcess::splitCommand(Archivo);
    QProcess proceso;
    if (!partes.isEmpty())
        proceso.start(partes.first(), partes.mid(1));
    if (partes.isEmpty() || !proceso.waitForStarted()) {
        if (ErrDevuelto)
            *ErrDevuelto = kErrorComando;
        return false;
    }
    while (proceso.state() != QProcess::NotRunning) {
        QCoreApplication::processEvents();
        proceso.waitForFinished(50);
    }
    return true;
}

void FrmAcceso::CrearAccesoDirecto()
{
    const QString programa = QCoreApplication::applicationFilePath();
    const QString escritorio = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString ruta = AppPaths::withSlash(escritorio) + QStringLiteral("Brusel Ofir.desktop");
    for (;;) {
        QSaveFile archivo(ruta);
        if (archivo.open(QIODevice::WriteOnly) && archivo.write(textoAccesoDirecto(programa).toUtf8()) >= 0
            && archivo.commit()) {
            QFile::setPermissions(ruta, QFile::permissions(ruta) | QFileDevice::ExeOwner);
            return;
        }
        const ErrInfo error{75,
                            QStringLiteral("No se pudo crear el acceso directo ") + ruta + QStringLiteral(": ")
                                + archivo.errorString(),
                            QStringLiteral("frmAcceso")};
        if (gFunciones->DialogoError(error) != ui::vbRetry)
            return;
    }
}

bool FrmAcceso::muestraDialogoConexion(DatosConexion &datos)
{
    if (dialogosEnPantalla() > 0)
        return false;
    FrmAcceso dialogo;
    dialogo.TxtDbName->setText(datos.dbName);
    dialogo.TxtServidor->setText(datos.servidor);
    dialogo.TxtUserId->setText(datos.usuario);
    dialogo.TxtUserPassword->setText(datos.password);
    dialogo.CboPlataformaDB->setCurrentIndex(0);

    dialogo.exec();

    if (!dialogo.Aceptar)
        return false;
    datos.dbName = dialogo.TxtDbName->text();
    datos.servidor = dialogo.TxtServidor->text();
    datos.usuario = dialogo.TxtUserId->text();
    datos.password = dialogo.TxtUserPassword->text();
    datos.platformIndex = dialogo.CboPlataformaDB->currentIndex();
    return true;
}

void FrmAcceso::instalaDialogoConexion()
{
    DB_Dll::DialogoConexion anterior = DB_Dll::setDialogoConexion({});
    DB_Dll::setDialogoConexion(anterior ? std::move(anterior) : DB_Dll::DialogoConexion(&muestraDialogoConexion));
}
