/*
 * Main window of the cost-centre reassignment screen: a header of filter fields, option buttons
 * and four action buttons above an embedded browser that shows an HTML list of entries written to
 * a temporary file. Form_Load starts the system, fills the date filters from the fiscal year and
 * prepares the list folder; F9 validates the dates and refresca rewrites and reloads the page.
 * Links clicked in the page are intercepted in wbExplorer_BeforeNavigate2 and handed to m_edicion.
 * m_edicion edits one line through an EditorVentana that wraps FrmConfirmaCCosto, or applies a
 * distribution chosen in FrmModifAutoCC to a group. The flags m_refrescando, m_ocupado,
 * m_cierrePendiente and m_descargado keep refreshes, edits and closing apart, so the window closes
 * only when none of them is running.
 */
#include "costcentres/frmrepartecentros.h"

#include "costcentres/botongrafico.h"
#include "costcentres/filtrosrepartecentros.h"
#include "costcentres/frmconfirmaccosto.h"
#include "costcentres/frmmodifautocc.h"
#include "data/db_dll.h"
#include "pages/frmrepartecentrosdetalle.h"
#include "platform/browser/webbrowser.h"
#include "platform/db/adoconst.h"
#include "platform/lib/componentes.h"
#include "platform/lib/errinfo.h"
#include "platform/text/regional.h"
#include "platform/ui/classicframe.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/limitetecleo.h"
#include "platform/ui/twips.h"
#include "startup/apariencia.h"
#include "startup/inicio.h"
#include "startup/modglobal.h"
#include "startup/utilidades.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QDate>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

#include <exception>
#include <functional>

namespace {

using twips::px;

// A colour stored as 0x00BBGGRR.
QString colorCss(qint32 valor)
{
    // For 0x00FF8000, red is 0x00, green 0x80 and blue 0xFF, which gives "#0080ff".
    return QColor(valor & 0xFF, (valor >> 8) & 0xFF, (valor >> 16) & 0xFF).name();
}

// The verdict of pasoConDialogo: go on with the next step, or leave the routine.
enum class Siguiente { Seguir, Salir };

// Runs one step under the component library's error dialog: retry (4)
// repeats it, ignore (5) goes on, any other answer leaves the routine.
Siguiente pasoConDialogo(const QString &rutina, const std::function<void()> &accion)
{
    // Each retry starts a fresh pass with a new ErrInfo, so one answer of 4 reruns the whole step.
    for (;;) {
        ErrInfo error;
        try {
            accion();
            return Siguiente::Seguir;
        } catch (const ado::DbError &e) {
            // DbError is caught first so its own number and text reach the dialog; any other
            // std::exception is reported with code 5, its what() text and the product name.
            error = ErrInfo::fromDbError(e);
        } catch (const std::exception &e) {
            error = ErrInfo{5, QString::fromLocal8Bit(e.what()), clsReparteCentros::nombreProducto()};
        }
        const int respuesta = gFunciones->DialogoError(error, 18, rutina);
        if (respuesta == 4)
            continue;
        return respuesta == 5 ? Siguiente::Seguir : Siguiente::Salir;
    }
}

// A function-local static, so the hook exists on first use and is shared by every dialog this file
// shows; it is empty until setMuestraModal fills it.
FrmReparteCentros::MuestraModal &muestraModal()
{
    static FrmReparteCentros::MuestraModal muestra;
    return muestra;
}

void muestraDialogo(QDialog &dialogo)
{
    // An installed hook is called instead of exec(); otherwise exec() blocks until the dialog
    // hides itself.
    if (muestraModal())
        muestraModal()(dialogo);
    else
        dialogo.exec();
}

// The editor window of one line.
class EditorVentana : public EditorLinea
{
public:
    // The form is owned through unique_ptr and also has the parent. Deleting it with the editor
    // detaches it from the parent, so it is never deleted twice.
    explicit EditorVentana(QWidget *parent) : m_frm(std::make_unique<FrmConfirmaCCosto>(parent))
    {
        // Nothing has been accepted yet.
        m_frm->gCancelar = true;
    }

    void setLblTitulo(const QString &texto) override { m_frm->LblTitulo->setText(texto); }
    void setLblCuenta(const QString &texto) override { m_frm->lblCuenta->setText(texto); }
    void setLblImporte(const QString &texto) override { m_frm->lblImporte->setText(texto); }
    void setCuentaCC(const QString &cuenta) override { m_frm->CuentaCC = cuenta; }
    bool CargarCcostos(const QString &Cuenta, Currency Importe, const QString &Dist,
                       const QString &CCostoActual) override
    {
        return m_frm->CargarCcostos(Cuenta, Importe, Dist, CCostoActual);
    }
    void CargarCcostosEdit(ado::Recordset &Rs) override { m_frm->CargarCcostosEdit(Rs); }
    // Goes through muestraDialogo, so an installed hook also covers line editors.
    void Mostrar() override { muestraDialogo(*m_frm); }
    void CmdAceptar_Click() override { m_frm->CmdAceptar_Click(); }
    // Reads through the form's reference into its rules, so it reflects the last accept or cancel.
    bool gCancelar() const override { return m_frm->gCancelar; }
    QString SCriptCCosto(const QString &Periodo, const QString &NumeroAsiento, const QString &DH,
                         const QString &TipoReg, const QString &Moneda, const QString &Fecha,
                         const QString &Secuencia) override
    {
        return m_frm->SCriptCCosto(Periodo, NumeroAsiento, DH, TipoReg, Moneda, Fecha, Secuencia);
    }

private:
    std::unique_ptr<FrmConfirmaCCosto> m_frm;
};

// Runs a step whose failure is of no consequence.
void ignorandoErrores(const std::function<void()> &accion)
{
    // Only std::exception is swallowed here.
    try {
        accion();
    } catch (const std::exception &) {
    }
}

} // namespace

FrmReparteCentros::FrmReparteCentros(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FrmReparteCentros"));
    creaControles();
    // The window sees every key before the focused control does.
    qApp->installEventFilter(this);
    // Runs after creaControles because it fills m_txtFields and navigates wbExplorer.
    Form_Load();
}

FrmReparteCentros::~FrmReparteCentros()
{
    // The filter was installed on the whole application, so it is removed here; otherwise qApp
    // would keep calling into a destroyed window.
    qApp->removeEventFilter(this);
}

void FrmReparteCentros::Abrir()
{
    // Without a window manager a maximised window keeps its designed size:
    // give it the screen's working area first.
    if (const QScreen *pantalla = screen())
        setGeometry(pantalla->availableGeometry());
    showMaximized();
}

void FrmReparteCentros::creaControles()
{
    setWindowTitle(QStringLiteral("Modificación de Centros de Costos"));
    resize(twips::tamano(10155, 4920));

    auto *centro = new QWidget(this);
    setCentralWidget(centro);

    // The frames place their children as the classic frame measured them,
    // below a caption that sits on the border line.
    m_frmEncabezado = new ClassicFrame(QStringLiteral("Filtros"), centro);
    m_frmEncabezado->setObjectName(QStringLiteral("frmEncabezado"));
    // The header spans the width of the design, 10095 twips, and is 1560 twips tall.
    m_frmEncabezado->setDesignGeometry(twips::rect(15, 0, 10095, 1560));

    // Every action button gets the same 1170 by 960 twip place in the header and a 24-pixel icon.
    const auto boton = [this](const char *nombre, const QString &texto, QStyle::StandardPixmap dibujo, int left,
                              int top) {
        auto *b = new BotonGrafico(texto, style()->standardIcon(dibujo), 24, m_frmEncabezado);
        b->setObjectName(QLatin1String(nombre));
        m_frmEncabezado->place(b, twips::rect(left, top, 1170, 960));
        return b;
    };

    // A nested frame inside the header that holds the option buttons and the fields whose kCampos
    // entry is not visible.
    m_frame1 = new ClassicFrame(QString(), m_frmEncabezado);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frmEncabezado->place(m_frame1, twips::rect(4410, 135, 2145, 1245));
    const struct
    {
        const char *nombre;
        const char *texto;
        int left;
        int top;
    } etiquetas[] = {
        {"Label2", "Fecha........:", 120, 210}, {"Label1", "Hasta:", 2400, 180},
        {"Label3", "Cuenta.......:", 120, 495}, {"Label4", "Hasta:", 2400, 450},
        {"Label6", "TC.............:", 120, 780}, {"Label7", "Cpte...:", 1755, 765},
        {"Label8", "Usuario......:", 120, 1050}, {"Label5", "UNegocio..:", 120, 1335},
    };
    // Maps object names to labels so that keepReadable below can pair them with their fields.
    QHash<QString, QLabel *> etiqueta;
    for (const auto &e : etiquetas) {
        auto *l = new QLabel(QString::fromUtf8(e.texto), m_frmEncabezado);
        l->setObjectName(QLatin1String(e.nombre));
        m_frmEncabezado->place(l, twips::punto(e.left, e.top));
        etiqueta.insert(QLatin1String(e.nombre), l);
    }

    // One QLineEdit per kCampos entry. Its index in m_txtFields is also the suffix of its object
    // name, and every lookup by data field below goes through that list.
    for (int i = 0; i < FiltrosReparteCentros::kCantidadCampos; ++i) {
        const FiltrosReparteCentros::Campo &c = FiltrosReparteCentros::kCampos[i];
        ClassicFrame *marco = c.visible ? m_frmEncabezado : m_frame1;
        auto *t = new QLineEdit(marco);
        t->setObjectName(QStringLiteral("txtFields_%1").arg(i));
        t->setProperty(AyudaTeclado::kDataField, QLatin1String(c.dataField));
        t->setProperty("Tag", QLatin1String(c.tag));
        ui::LimiteTecleo::aplica(t, c.largoMaximo);
        const QString tag = QLatin1String(c.tag);
        // Any tag spelled FECHA, in any case, gets date typing. Fields 5 and 6, given four and
        // eight digits of room below, get whole-number typing.
        if (tag.compare(QLatin1String("FECHA"), Qt::CaseInsensitive) == 0)
            t->setProperty(AyudaTeclado::kTipoCampo, QStringLiteral("fecha"));
        else if (i == 5 || i == 6)
            t->setProperty(AyudaTeclado::kTipoCampo, QStringLiteral("entero"));
        marco->place(t, twips::rect(c.left, c.top, c.width, 285));
        t->setVisible(c.visible);
        // Key events already reach the window through the application filter; this filter adds
        // focus tracking for each field.
        t->installEventFilter(this);
        m_txtFields << t;
    }
    // The filter rows read whole in the program's font: the captions and
    // the fields of fixed form (the dates, the branch's four digits, the
    // number's eight, the letter) get the room their text needs, and no
    // row covers another, though the design's rows and captions touch.
    const auto campo = [this](int i) -> QWidget * { return m_txtFields.at(i); };
    // A date with a two-digit day and month, so the sample in the regional short format is as wide
    // as any date can be.
    const QString fecha = QDate(2000, 12, 28).toString(Regional::current().shortDateFormat);
    for (const auto &[i, texto] : {std::pair{0, fecha}, std::pair{1, fecha}, std::pair{5, QStringLiteral("0000")},
                                   std::pair{6, QStringLiteral("00000000")}, std::pair{7, QStringLiteral("M")}})
        m_frmEncabezado->setWidestText(campo(i), texto);
    // Each inner list is one header row of captions and fields, read left to right.
    m_frmEncabezado->keepReadable(
        {
            {etiqueta.value(QStringLiteral("Label2")), campo(0), etiqueta.value(QStringLiteral("Label1")), campo(1)},
            {etiqueta.value(QStringLiteral("Label3")), campo(2), etiqueta.value(QStringLiteral("Label4")), campo(3)},
            {etiqueta.value(QStringLiteral("Label6")), campo(4), etiqueta.value(QStringLiteral("Label7")), campo(5),
             campo(6), campo(7)},
            {etiqueta.value(QStringLiteral("Label8")), campo(8)},
            {etiqueta.value(QStringLiteral("Label5")), campo(10)},
        },
        {m_frame1});

    const auto opcion = [this](const char *nombre, const QString &texto, int top, int width) {
        auto *o = new QRadioButton(texto, m_frame1);
        o->setObjectName(QLatin1String(nombre));
        // The height is at least the button's size hint, so a larger font does not clip the
        // caption; the width comes from the design.
        m_frame1->place(o, QRect(twips::punto(90, top), QSize(px(width), std::max(px(195), o->sizeHint().height()))));
        return o;
    };
    // The fields come first in the focus order, then the options and the
    // buttons.
    m_optSinCC = opcion("optSinCC", QStringLiteral("Ver sin C. Costos"), 195, 1920);
    m_optConCC = opcion("optConCC", QStringLiteral("Ver con C. Costos"), 540, 1920);
    m_optVerCC = opcion("optVerCC", QStringLiteral("Ver C. Costos"), 900, 1260);
    // Hidden, yet still connected: a click on it moves focus to the Ccosto field.
    m_optVerCC->setVisible(false);
    m_optSinCC->setChecked(true);
    connect(m_optVerCC, &QRadioButton::clicked, this, &FrmReparteCentros::optVerCC_Click);

    m_cmdCCGlobal = boton("cmdCCGlobal", QStringLiteral("[F2] Aplicar al Grupo"), QStyle::SP_DialogApplyButton,
                          5370, 360);
    // Consultar works on whichever field last had focus, through ConsultarCampo.
    m_cmdOjito = boton("cmdOjito", QStringLiteral("[F5] Consultar"), QStyle::SP_FileDialogContentsView, 6495, 345);
    m_cmdActualizar = boton("CmdActualizar", QStringLiteral("[F9] Cargar"), QStyle::SP_BrowserReload, 7650, 345);
    m_cmdActualizar->setToolTip(QStringLiteral("[F9] Cargar"));
    m_cmdClose = boton("cmdClose", QStringLiteral("[Esc] Salir"), QStyle::SP_DialogCloseButton, 8805, 345);
    m_cmdClose->setToolTip(QStringLiteral("[Esc] Cerrar"));
    connect(m_cmdCCGlobal, &QPushButton::clicked, this, &FrmReparteCentros::cmdCCGlobal_Click);
    connect(m_cmdOjito, &QPushButton::clicked, this, &FrmReparteCentros::ConsultarCampo);
    connect(m_cmdActualizar, &QPushButton::clicked, this, &FrmReparteCentros::CmdActualizar_Click);
    connect(m_cmdClose, &QPushButton::clicked, this, &FrmReparteCentros::cmdClose_Click);

    m_wbExplorer = new WebBrowser(centro);
    m_wbExplorer->setObjectName(QStringLiteral("wbExplorer"));
    m_wbExplorer->setGeometry(twips::rect(0, 1575, 10095, 2895));
    // The returned action decides the navigation: see wbExplorer_BeforeNavigate2.
    m_wbExplorer->setBeforeNavigate([this](const QUrl &url) { return wbExplorer_BeforeNavigate2(url); });

    // m_edicion passes the flag and gets either a window-backed editor or one without a window.
    m_edicion.NuevoEditor = [this](bool visible) {
        return visible ? NuevoEditorVentana(this) : EdicionReparteCentros::EditorSinVentana();
    };
    m_edicion.PideDistribucion = [this] { return PideDistribucion(); };
    // Lets an edit or an apply-to-group run refresh the list when it ends.
    m_edicion.Recargar = [this] { refresca(); };
    m_edicion.Ventana = this;
    m_edicion.AbreComprobante = [](const EnlaceReparteCentros::Comprobante &c) {
        // The one shared voucher window, shown beside this one; a later link
        // fills it again.
        auto &detalle = VentanaDetalle::instanciaCompartida<FrmReparteCentrosDetalle>();
        detalle.Muestra(detalle.Mostrar(c.TC, c.Sucursal, c.Numero, c.Letra, false, c.Cuenta));
    };

    m_panelEstado = new QLabel(this);
    statusBar()->addWidget(m_panelEstado);
}

// Created on first use. VerConCCostos reads m_optConCC on each call, so the option checked when
// the page is written decides its content.
clsReparteCentros &FrmReparteCentros::ListadoHTML()
{
    if (!m_listadoHTML) {
        m_listadoHTML = std::make_unique<clsReparteCentros>();
        m_listadoHTML->VerConCCostos = [this] { return m_optConCC->isChecked(); };
    }
    return *m_listadoHTML;
}

QString FrmReparteCentros::TituloListado()
{
    return QStringLiteral("Modificación de Centros de Costos (Se muestran hasta 1000 registros)");
}

QString FrmReparteCentros::MensajeSinCarpetaTemporal()
{
    return QStringLiteral("No hay una carpeta temporal privada donde escribir la lista: no se puede mostrar.");
}

void FrmReparteCentros::Form_Load()
{
    QString sinCadena;
    // Must come before anything that touches gDB or gFunciones, which the steps below use.
    IniciaSistema(false, QString(), sinCadena, 3);
    // No connection opened: the program has ended, nothing more is loaded.
    if (ui::ProgramEnded())
        return;

    CargaSkin(this);
    gFunciones->PreparaFormulario(this);
    ConfiguraFormulario(this);

    // AbrirTabla opens one row of Mv_asientos into RsVentana, and AsignarDatos then reuses
    // RsVentana for the fiscal-year query.
    TablaAsientos = QStringLiteral("Mv_asientos");
    AbrirTabla(TablaAsientos);
    AsignarDatos();

    // TEMP is tried first, then the system's folder; a value of only spaces counts as missing.
    QString temp = qEnvironmentVariable("TEMP");
    if (temp.trimmed().isEmpty())
        temp = gInfoSistema->CarpetaTemporal();
    if (temp.trimmed().isEmpty()) {
        // Never the working folder: without a folder no page is written.
        m_carpetaListado.clear();
        m_archivoListado.clear();
        ui::MsgBox(MensajeSinCarpetaTemporal(), ui::vbOKOnly + ui::vbExclamation,
                   QStringLiteral("Aviso al operador..."));
    } else {
        m_carpetaListado = gFunciones->AgregaBarra(temp);
        m_archivoListado = m_carpetaListado + QStringLiteral("RezuZEZA.htm");
        // The stylesheet is written once, at load. A failure only warns; m_archivoListado stays
        // set, so refresca still writes the page.
        if (!ListadoHTML().writeStyleCSS(m_carpetaListado))
            AvisoCarpetaTemporal(m_carpetaListado);
    }

    // Starts blank; the list appears only after the first refresh.
    m_wbExplorer->navigate(QStringLiteral("about:blank"));
}

void FrmReparteCentros::AbrirTabla(const QString &tabla)
{
    const QString rutina = QStringLiteral("Generar");
    QString sql;
    // Each step runs under its own dialog. Ignoring a failed open still reaches the last step,
    // which checks RsVentana's state before moving.
    if (pasoConDialogo(rutina, [&] { sql = QStringLiteral("SELECT top 1 * FROM ") + tabla; }) == Siguiente::Salir)
        return;
    if (pasoConDialogo(rutina, [&] {
            gDB->AbrirRecordset(sql, RsVentana, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly);
        }) == Siguiente::Salir)
        return;
    pasoConDialogo(rutina, [&] {
        if (RsVentana.State() == ado::adStateOpen && !RsVentana.Eof())
            RsVentana.MoveFirst();
    });
}

void FrmReparteCentros::AsignarDatos()
{
    const QString rutina = QStringLiteral("AsignarDatos");
    // An invalid date throws DbError 13, so pasoConDialogo offers retry or ignore; ignoring leaves
    // the field's text as it was.
    const auto textoFecha = [](const Variant &valor) {
        const QDateTime fecha = valor.toDateTime();
        if (!fecha.isValid())
            throw ado::DbError(13, QStringLiteral("No coinciden los tipos"), clsReparteCentros::nombreProducto());
        return fecha.date().toString(Regional::current().shortDateFormat);
    };
    // Null when no field carries that data field, and the step then does nothing.
    const auto campo = [this](const char *dataField) -> QLineEdit * {
        const int i = gTeclado->IndiceControl(QLatin1String(dataField), m_txtFields);
        return i >= 0 ? m_txtFields.at(i) : nullptr;
    };

    QString sql;
    const std::function<void()> pasos[] = {
        [&] {
            // gPeriodo goes into the query as a quoted string.
            sql = QStringLiteral("select [FECHA DESDE] as FECHADESDE, [FECHA HASTA] as FECHAHASTA from "
                                 "MV_EJERCICIOS where periodo='")
                  + QString::number(gPeriodo) + QStringLiteral("'");
            gDB->AbrirRecordset(sql, RsVentana, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly);
        },
        [&] {
            if (QLineEdit *t = campo("Fecha_Desde"))
                t->setText(textoFecha(RsVentana.value(QStringLiteral("FECHADESDE"))));
        },
        [&] {
            if (QLineEdit *t = campo("Fecha_Hasta"))
                t->setText(textoFecha(RsVentana.value(QStringLiteral("FECHAHASTA"))));
        },
    };
    // Stops at the first step that is left. If the query step is left, both date fields keep their
    // text.
    for (const auto &p : pasos) {
        if (pasoConDialogo(rutina, p) == Siguiente::Salir)
            return;
    }
}

void FrmReparteCentros::CmdActualizar_Click()
{
    // The line edit and apply to group reload the list themselves when
    // they end.
    if (m_ocupado || !FechasValidas())
        return;
    // Only after both dates passed CampoValida.
    refresca();
}

bool FrmReparteCentros::FechasValidas()
{
    // Desde is checked before Hasta. The first invalid one gets focus and stops the check; a data
    // field with no matching control is skipped.
    for (const char *dataField : {"Fecha_Desde", "Fecha_Hasta"}) {
        const int i = gTeclado->IndiceControl(QLatin1String(dataField), m_txtFields);
        if (i < 0)
            continue;
        QLineEdit *t = m_txtFields.at(i);
        CampoValida(t);
        if (m_campoInvalido) {
            t->setFocus();
            return false;
        }
    }
    return true;
}

void FrmReparteCentros::refresca()
{
    // m_archivoListado is empty only when Form_Load found no folder.
    if (m_archivoListado.isEmpty()) {
        ui::MsgBox(MensajeSinCarpetaTemporal(), ui::vbOKOnly + ui::vbExclamation, QStringLiteral("Aviso al operador..."));
        return;
    }
    if (m_refrescando) {
        // Pending window events run while the page is written: a second
        // refresh waits for the first instead of writing the same file
        // inside it.
        m_refrescoPendiente = true;
        return;
    }
    m_refrescando = true;
    // Each pass clears the pending flag and reads the filters again, so a refresh asked for during
    // writing reruns once with the current filters. A pending close ends the loop.
    do {
        m_refrescoPendiente = false;
        // Filters are read by data field name; a name with no control gives an empty string.
        const FiltrosListado f = FiltrosReparteCentros::LeeFiltros([this](const QString &dataField) {
            const int i = gTeclado->IndiceControl(dataField, m_txtFields);
            return i >= 0 ? m_txtFields.at(i)->text() : QString();
        });
        ListadoHTML().writeHTML(m_archivoListado, TituloListado(), QStringLiteral(" encabezado generico "),
                                f.Fecha_Desde, f.Fecha_Hasta, f.Cuenta_Desde, f.Cuenta_Hasta, f.NombreLike,
                                f.Tc_Origen, f.Suc_Origen, f.Numero_Origen, f.Letra_Origen, {}, f.Usuario, f.Uneg);
        MostrarHTML(m_archivoListado);
    } while (m_refrescoPendiente && !m_cierrePendiente);
    m_refrescando = false;

    // A close asked for during the refresh happens now, unless an edit or a run still holds
    // m_ocupado; its Ocupado guard closes the window later.
    if (m_cierrePendiente && !m_ocupado)
        close();
}

void FrmReparteCentros::MostrarHTML(const QString &ruta)
{
    // The full-screen and theater-mode properties of the classic control
    // have no counterpart: the browser always fills its place.
    ignorandoErrores([&] {
        // The path is made absolute and turned into a file URL before navigating.
        m_wbExplorer->navigate(QUrl::fromLocalFile(QFileInfo(ruta).absoluteFilePath()).toString());
    });
}

namespace {

// Marks the window busy for one line edit or apply-to-group run; a close
// asked for meanwhile is done when it ends.
class Ocupado
{
public:
    // The guard sets the flag for its lifetime; the destructor clears it and runs alTerminar, also
    // when the task throws.
    Ocupado(bool &ocupado, std::function<void()> alTerminar) : m_ocupado(ocupado), m_alTerminar(std::move(alTerminar))
    {
        m_ocupado = true;
    }
    ~Ocupado()
    {
        // Cleared before alTerminar runs, so the close it may schedule does not find the window
        // busy.
        m_ocupado = false;
        m_alTerminar();
    }
    Ocupado(const Ocupado &) = delete;
    Ocupado &operator=(const Ocupado &) = delete;

private:
    bool &m_ocupado;
    std::function<void()> m_alTerminar;
};

} // namespace

FrmReparteCentros::MuestraModal FrmReparteCentros::setMuestraModal(MuestraModal muestra)
{
    // Returns the previous hook so a caller can put it back.
    MuestraModal anterior = std::move(muestraModal());
    muestraModal() = std::move(muestra);
    return anterior;
}

std::unique_ptr<EditorLinea> FrmReparteCentros::NuevoEditorVentana(QWidget *parent)
{
    return std::make_unique<EditorVentana>(parent);
}

std::function<void()> FrmReparteCentros::wbExplorer_BeforeNavigate2(const QUrl &url)
{
    const QString direccion = WebBrowser::addressText(url);
    // An empty action lets the browser go on to the address.
    if (EnlaceReparteCentros::TipoEnlace(direccion) == EnlaceReparteCentros::Tipo::Otro)
        return {};
    // The navigation is cancelled; the link is dealt with once the browser's
    // call has returned.
    return [this, direccion] {
        // While a task is running or after unload, the link is dropped, but enlaceAtendido is
        // still emitted.
        if (!m_ocupado && !m_descargado) {
            const Ocupado ocupado(m_ocupado, [this] { alTerminarTarea(); });
            m_edicion.AtiendeEnlace(direccion);
        }
        emit enlaceAtendido();
    };
}

void FrmReparteCentros::alTerminarTarea()
{
    // Deferred with a zero timer so close() runs after the Ocupado guard and its caller have
    // unwound. During a refresh, refresca does the close itself.
    if (m_cierrePendiente && !m_refrescando)
        QTimer::singleShot(0, this, [this] { close(); });
}

void FrmReparteCentros::cmdCCGlobal_Click()
{
    // A second F2 or click while busy does nothing.
    if (m_ocupado || m_descargado)
        return;
    const Ocupado ocupado(m_ocupado, [this] { alTerminarTarea(); });
    // Works on the pSelect text of the list last written.
    m_edicion.AplicaAlGrupo(ListadoHTML().pSelect);
}

std::optional<DistribucionElegida> FrmReparteCentros::PideDistribucion()
{
    // Created once and kept while the operator cancels; it is reset only after a code is accepted,
    // so the next run starts empty.
    if (!m_frmModifAutoCC)
        m_frmModifAutoCC = std::make_unique<FrmModifAutoCC>(this);
    muestraDialogo(*m_frmModifAutoCC);
    const QString pDist = m_frmModifAutoCC->pDist;
    // A dialog left without Aceptar keeps what was entered for the next run.
    if (pDist.isEmpty() || pDist.compare(QStringLiteral("CANCELADO"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    // Any state but Unchecked counts as asking for confirmation.
    DistribucionElegida eleccion{pDist, m_frmModifAutoCC->chkPide->checkState() != Qt::Unchecked};
    m_frmModifAutoCC.reset();
    return eleccion;
}

void FrmReparteCentros::cmdClose_Click()
{
    close();
}

void FrmReparteCentros::optVerCC_Click()
{
    // Ccosto is a data field; nothing happens when no control carries it.
    const int i = gTeclado->IndiceControl(QStringLiteral("Ccosto"), m_txtFields);
    if (i >= 0)
        m_txtFields.at(i)->setFocus();
}

void FrmReparteCentros::ConsultarCampo()
{
    // Nothing is done until some field has had focus, or when the stored index is out of range.
    if (m_campoActual < 0 || m_campoActual >= m_txtFields.size())
        return;
    QLineEdit *campo = m_txtFields.at(m_campoActual);
    // An empty optional means the lookup gave nothing, and the field is left alone.
    const std::optional<QString> resultado =
        FiltrosReparteCentros::ConsultaCampo(campo->property("Tag").toString(), campo->text());
    if (!resultado)
        return;
    campo->setText(resultado->trimmed());
    // The result is passed on as Enter, which validates the field and moves focus as a typed Enter
    // would.
    txtFields_KeyDown(m_campoActual, Qt::Key_Return);
}

void FrmReparteCentros::CampoValida(QLineEdit *Texto)
{
    // Reset first, so a field that passes clears an earlier failure.
    m_campoInvalido = false;
    const FiltrosReparteCentros::Validacion v =
        FiltrosReparteCentros::ValidaCampo(Texto->property(AyudaTeclado::kDataField).toString(), Texto->text());
    // The text is written back only when ValidaCampo changed it.
    if (v.texto != Texto->text())
        Texto->setText(v.texto);
    m_campoInvalido = v.invalido;
    if (!v.mensaje.isEmpty())
        ui::MsgBox(v.mensaje, ui::vbOKOnly + ui::vbInformation, QStringLiteral("Aviso al operador..."));
}

bool FrmReparteCentros::teclaVentana(int key)
{
    // A key stands for its button: a click, which a disabled button ignores.
    switch (key) {
    case Qt::Key_F2:
        m_cmdCCGlobal->click();
        return true;
    case Qt::Key_F5:
        // Called directly rather than through a click, so F5 runs the lookup even while cmdOjito
        // is disabled.
        ConsultarCampo();
        return true;
    case Qt::Key_F9:
        m_cmdActualizar->click();
        return true;
    case Qt::Key_Escape:
        m_cmdClose->click();
        return true;
    default:
        return false;
    }
}

void FrmReparteCentros::txtFields_GotFocus(int index)
{
    QLineEdit *t = m_txtFields.at(index);
    t->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; color: %2; }")
                         .arg(colorCss(gCFondo), colorCss(gCLetra)));
    // Remembers the last focused field for F5 and Consultar; losing focus does not clear it.
    m_campoActual = static_cast<qint16>(index);
    // Only the trimmed length is selected, so trailing spaces stay outside the selection.
    const auto largo = static_cast<int>(t->text().trimmed().size());
    // After the line edit's own focus handling, which would move the
    // selection.
    QMetaObject::invokeMethod(
        t, [t, largo] { t->setSelection(0, largo); }, Qt::QueuedConnection);
    // Consultar is enabled only for a field whose Tag is not empty.
    m_cmdOjito->setEnabled(!t->property("Tag").toString().isEmpty());
}

void FrmReparteCentros::txtFields_LostFocus(int index)
{
    m_txtFields.at(index)->setStyleSheet(QStringLiteral("QLineEdit { background-color: #ffffff; color: #000000; }"));
}

bool FrmReparteCentros::txtFields_KeyDown(int index, int key)
{
    // Any other key goes on to txtFields_KeyPress.
    if (!gTeclado->EsTeclaMovimiento(key))
        return false;
    QLineEdit *t = m_txtFields.at(index);
    CampoValida(t);
    // An invalid field keeps focus, and the key is still consumed.
    if (!m_campoInvalido)
        gTeclado->MueveFoco(key, t);
    return true;
}

bool FrmReparteCentros::txtFields_KeyPress(int index, const QString &texto)
{
    if (texto.isEmpty())
        return false;
    int codigo = texto.at(0).unicode();
    // Esc, code 27, is left alone here.
    if (codigo == 27)
        return false;
    QLineEdit *t = m_txtFields.at(index);
    const int original = codigo;
    // FiltraTecla may rewrite or cancel the code. A refusal or a zero code swallows the key, as
    // does Enter (13).
    if (!gTeclado->FiltraTecla(t, codigo) || codigo == 0)
        return true;
    if (codigo == 13)
        return true;
    // A rewritten character is inserted in place of the typed one, and the original key is
    // swallowed.
    if (codigo != original) {
        t->insert(QString(QChar(codigo)));
        return true;
    }
    return false;
}

bool FrmReparteCentros::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *w = qobject_cast<QWidget *>(watched);
        // Only keys aimed at this window's widgets are handled. Dialogs in their own windows keep
        // their keys, and after unload nothing is intercepted.
        if (w && w->window() == this && !m_descargado) {
            auto *ke = static_cast<QKeyEvent *>(event);
            if (teclaVentana(ke->key()))
                return true;
            const int i = m_txtFields.indexOf(qobject_cast<QLineEdit *>(watched));
            if (i >= 0) {
                if (txtFields_KeyDown(i, ke->key()))
                    return true;
                return txtFields_KeyPress(i, ke->text());
            }
        }
        // Keys for other windows go on untouched, without the base class.
        return false;
    }
    // For any other event on a field, only focus in and out are tracked.
    const int i = m_txtFields.indexOf(qobject_cast<QLineEdit *>(watched));
    if (i >= 0) {
        if (event->type() == QEvent::FocusIn)
            txtFields_GotFocus(i);
        else if (event->type() == QEvent::FocusOut)
            txtFields_LostFocus(i);
    }
    return QMainWindow::eventFilter(watched, event);
}

void FrmReparteCentros::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void FrmReparteCentros::Form_Resize()
{
    QWidget *b = m_wbExplorer;
    b->move(px(20), b->y());
    // The browser starts 20 twips from the left, just below the header. It keeps 700 twips free at
    // the bottom and 200 at the right; std::max keeps sizes at zero when the window is too small.
    b->move(b->x(), m_frmEncabezado->y() + m_frmEncabezado->height());
    b->resize(b->width(), std::max(0, height() - b->y() - px(700)));
    b->resize(std::max(0, width() - b->x() - px(200)), b->height());
    m_frmEncabezado->resize(std::max(0, width() - px(200)), m_frmEncabezado->height());
    const int separacion = px(100);
    // The buttons are laid right to left from the header's right edge with 100-twip gaps: Salir,
    // Cargar, Consultar, then Aplicar al Grupo.
    m_cmdClose->move(m_frmEncabezado->width() - m_cmdClose->width() - separacion, m_cmdClose->y());
    m_cmdActualizar->move(m_cmdClose->x() - m_cmdActualizar->width() - separacion, m_cmdActualizar->y());
    m_cmdOjito->move(m_cmdActualizar->x() - m_cmdOjito->width() - separacion, m_cmdOjito->y());
    m_cmdCCGlobal->move(m_cmdOjito->x() - m_cmdCCGlobal->width() - separacion, m_cmdCCGlobal->y());
    m_panelEstado->setFixedWidth(std::max(0, statusBar()->width() - px(150)));
}

void FrmReparteCentros::closeEvent(QCloseEvent *event)
{
    if (m_refrescando || m_ocupado) {
        // The list being written, the line edit or the run finishes first;
        // the window closes then.
        m_cierrePendiente = true;
        event->ignore();
        return;
    }
    // Form_Unload runs only once; a later closeEvent finds m_descargado set.
    if (!m_descargado)
        Form_Unload();
    event->accept();
}

void FrmReparteCentros::Form_Unload()
{
    // Set first, so the key filter and link handlers stop acting before the system shuts down.
    m_descargado = true;
    ignorandoErrores([] { FinalizaSistema(); });
    ignorandoErrores([this] {
        if (RsVentana.State() != ado::adStateClosed)
            RsVentana.Close();
    });
    ignorandoErrores([this] { hide(); });
    // Ends the application's event loop with code 0.
    ignorandoErrores([] { QCoreApplication::exit(0); });
}
