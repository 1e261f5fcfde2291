/*
 * This is the list lookup window. Form_Load runs at the first show and again after [F5] and [Nueva
 * Busqueda]. It opens the statement's recordset, makes one column and one search box per field not
 * marked secret, reads every record into rows, fits and restores the column widths and sizes the
 * window to its columns. Typing in a search box selects the first row whose column starts with the
 * text; [F5] rebuilds the statement through BusquedaServidor and loads again. Keys from every
 * child pass the window's event filter first. [Aceptar] and [Cancelar] leave their results in the
 * public members and hide the window, which ends exec.
 */
#include "lookup/lib_frmcons3.h"

#include "lookup/anchoscolumnas.h"
#include "lookup/busquedaservidor.h"
#include "lookup/consultalista.h"
#include "lookup/medidaslista.h"
#include "platform/lib/apppaths.h"
#include "platform/lib/ayudateclado.h"
#include "platform/lib/pasos.h"
#include "platform/listview/listview.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"
#include "platform/ui/virtualkeys.h"
#include "startup/configuracion.h"
#include "startup/errorreporter.h"
#include "startup/instalacion.h"
#include "startup/menuexes.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

#include <stdexcept>

// This is the connection Form_Load reads from while UsarUDBC is set; the unload sets UsarUDBC back
// to false.
AutoInstance<DB_Dll> gDBAlterno;

namespace {

using ConsultaLista::RolMantenimiento;

// The nominal frame and title of the window, in twips: the layout rules
// work with the window's outer size.
constexpr int kMarcoAncho = 120;
constexpr int kMarcoAlto = 375;

// celdaCantidad looks this heading up to find the column that holds an article row's quantity.
const QString kColumnaCantidad = QStringLiteral("**Cantidad**");

using twips::desdePx;
using twips::px;

// Errors of the window's own checks, with the number the error dialog shows.
class ErrorVentana : public std::runtime_error
{
public:
    // The ErrInfo is kept whole so errorDe hands the dialog this error's own number and text.
    explicit ErrorVentana(ErrInfo info)
        : std::runtime_error(info.Description.toStdString())
        , m_info(std::move(info))
    {
    }
    const ErrInfo &info() const { return m_info; }

private:
    ErrInfo m_info;
};

// The error is raised under the application's name; the step running it catches it and shows the
// error dialog.
[[noreturn]] void falla(qint32 numero, const QString &descripcion)
{
    throw ErrorVentana(ErrInfo{numero, descripcion, QCoreApplication::applicationName()});
}

// The window's own errors keep their number; any other std::exception is turned into an ErrInfo by
// Pasos::errorDe.
ErrInfo errorDe(const std::exception &e)
{
    if (const auto *propio = dynamic_cast<const ErrorVentana *>(&e))
        return propio->info();
    return Pasos::errorDe(e, 5, QCoreApplication::applicationName());
}

// The handler of an operation's steps: the error dialog under the
// routine's name; Retry repeats the failed step, Ignore goes on with the
// next one, anything else leaves the operation.
Pasos::AlFallar informaError(const QString &rutina)
{
    return [rutina](const ErrInfo &error) {
        const RespuestaOperador respuesta = InformaError(error, std::nullopt, rutina);
        if (respuesta == ui::vbRetry)
            return Pasos::Accion::Repetir;
        return respuesta == ui::vbIgnore ? Pasos::Accion::Seguir : Pasos::Accion::Salir;
    };
}

// How a step under an error dialog ended.
enum class Fin { Hecho, Saltado, Terminado };

// Runs one step; a failure goes to the error dialog under the routine's
// name: Retry runs the step again, Ignore goes on, anything else ends the
// operation. A template, not a std::function: the row reading runs it
// several times for every row.
template <class F>
Fin paso(const QString &rutina, F &&f)
{
    // Retry runs the step again with a fresh ErrInfo. Ignore returns Saltado, and each caller
    // decides whether a skipped step lets it go on.
    for (;;) {
        ErrInfo fallo;
        try {
            f();
            return Fin::Hecho;
        } catch (const std::exception &e) {
            fallo = errorDe(e);
        }
        const Pasos::Accion accion = informaError(rutina)(fallo);
        if (accion == Pasos::Accion::Repetir)
            continue;
        return accion == Pasos::Accion::Seguir ? Fin::Saltado : Fin::Terminado;
    }
}

void fondo(QWidget *control, const QColor &color)
{
    // Only the Base role changes, which is the edit area's background; every other colour of the
    // control's palette stays.
    QPalette p = control->palette();
    p.setColor(QPalette::Base, color);
    control->setPalette(p);
}

} // namespace

Lib_FrmCons3::Lib_FrmCons3(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Lib_FrmCons3"));
    setWindowTitle(QStringLiteral("Consulta..."));
    // Example: an outer size of 7260 by 5115 twips, less the frame of 120 and the title of 375,
    // gives a client area of 7140 by 4740 twips.
    setGeometry(px(60), px(300), px(7260 - kMarcoAncho), px(5115 - kMarcoAlto));
    const QFont calibri(QStringLiteral("Calibri"), 8);

    CmdNuevo = new QPushButton(QStringLiteral("N&uevo"), this);
    CmdNuevo->setObjectName(QStringLiteral("CmdNuevo"));
    CmdNuevo->setGeometry(twips::rect(0, 0, 1095, 375));
    CmdNuevo->setFont(calibri);

    Label1 = new QLabel(QStringLiteral("CONSULTA"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(twips::rect(1080, 0, 6135, 375));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(calibri);
    Label1->setAutoFillBackground(true);
    QPalette naranja = Label1->palette();
    naranja.setColor(QPalette::Window, QColor(0xFF, 0xC0, 0x80));
    Label1->setPalette(naranja);

    CmdTodos = new QPushButton(QStringLiteral("&Marcar"), this);
    CmdTodos->setObjectName(QStringLiteral("CmdTodos"));
    CmdTodos->setGeometry(twips::rect(1680, 0, 1455, 375));
    CmdTodos->setFont(calibri);

    picFields = new QWidget(this);
    picFields->setObjectName(QStringLiteral("picFields"));
    picFields->setGeometry(twips::rect(0, 360, 7200, 4215));
    // The first search box is made here; Encolumnar adds one box for each further column, copying
    // this box's geometry and font.
    nuevoBuscador(0)->setGeometry(twips::rect(0, 0, 1815, 315));
    ListView1 = new ListView(picFields);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setGeometry(twips::rect(0, 360, 7335, 3495));

    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    HScroll1->setGeometry(twips::rect(0, 4200, 7215, 255));
    HScroll1->setSingleStep(480);
    HScroll1->setPageStep(480);
    // The scroll bar has no range until CalcularAncho sets it. Each step moves the field panel by
    // 480 twips (see HScroll1_Change).
    HScroll1->setMaximum(0);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::NoFrame);
    Frame1->setGeometry(twips::rect(15, 4560, 7080, 375));
    CmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), Frame1);
    CmdAceptar->setObjectName(QStringLiteral("CmdAceptar"));
    CmdAceptar->setGeometry(twips::rect(323, 0, 1695, 375));
    CmdAceptar->setDefault(true);
    cmdCancelar = new QPushButton(QStringLiteral("&Cancelar"), Frame1);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));
    cmdCancelar->setGeometry(twips::rect(2760, 0, 1695, 375));
    CmdNueva = new QPushButton(QStringLiteral("&Nueva Busqueda"), Frame1);
    CmdNueva->setObjectName(QStringLiteral("CmdNueva"));
    CmdNueva->setGeometry(twips::rect(5160, 0, 1695, 375));

    connect(CmdAceptar, &QPushButton::clicked, this, &Lib_FrmCons3::CmdAceptar_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &Lib_FrmCons3::cmdCancelar_Click);
    connect(CmdNueva, &QPushButton::clicked, this, &Lib_FrmCons3::CmdNueva_Click);
    connect(CmdTodos, &QPushButton::clicked, this, &Lib_FrmCons3::CmdTodos_Click);
    connect(CmdNuevo, &QPushButton::clicked, this, &Lib_FrmCons3::CmdNuevo_Click);
    connect(HScroll1, &QScrollBar::valueChanged, this, &Lib_FrmCons3::HScroll1_Change);
    connect(ListView1, &ListView::columnClicked, this, &Lib_FrmCons3::ListView1_ColumnClick);
    connect(ListView1, &ListView::rowDoubleClicked, this, [this](int) { CmdAceptar_Click(); });
    // ListView1_KeyDown's result tells the list whether the key was handled, so the list skips its
    // own handling of that key.
    connect(ListView1, &ListView::keyPressed, this, [this](QKeyEvent *e, bool *handled) {
        *handled = ListView1_KeyDown(e);
    });

    // The window sees every key before the control that has the focus.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
    // The window opens ready to search its first column.
    CmbSearch.first()->setFocus();
}

// [Aceptar] and [Cancelar] only hide the window. A window that is released while still loaded is
// unloaded here, so its column widths are still saved.
Lib_FrmCons3::~Lib_FrmCons3()
{
    if (m_cargado)
        Form_Unload();
}

// The box searches only by its typed text: NoInsert keeps entries out of its list and it has no
// completer. Later boxes take the first box's place and font (CalcularAncho moves them) and follow
// the last box in tab order.
QComboBox *Lib_FrmCons3::nuevoBuscador(int index)
{
    auto *caja = new QComboBox(picFields);
    caja->setObjectName(QStringLiteral("CmbSearch%1").arg(index));
    caja->setEditable(true);
    caja->setInsertPolicy(QComboBox::NoInsert);
    caja->setCompleter(nullptr);
    caja->setToolTip(QStringLiteral("F5 realiza nueva busqueda"));
    if (!CmbSearch.isEmpty()) {
        caja->setGeometry(CmbSearch.first()->geometry());
        caja->setFont(CmbSearch.first()->font());
        QWidget::setTabOrder(CmbSearch.last(), caja);
    }
    CmbSearch.append(caja);
    // Editing the text and picking an entry both run the same search. The box's index is captured
    // by value, so each box searches its own column.
    connect(caja, &QComboBox::editTextChanged, this, [this, index] { CmbSearch_Change(index); });
    connect(caja, &QComboBox::activated, this, [this, index] { CmbSearch_Change(index); });
    // While the text is being edited, keys reach the box's line edit, so the filter is installed
    // on both the box and its line edit.
    caja->installEventFilter(this);
    if (caja->lineEdit())
        caja->lineEdit()->installEventFilter(this);
    return caja;
}

// The box and its line edit both map to the box's index; any other control gives -1.
int Lib_FrmCons3::indiceBuscador(const QObject *control) const
{
    for (qsizetype i = 0; i < CmbSearch.size(); ++i) {
        if (control == CmbSearch.at(i) || control == CmbSearch.at(i)->lineEdit())
            return static_cast<int>(i);
    }
    return -1;
}

// This gives the client width in twips plus the nominal frame, the outer size that MedidasLista
// works with.
int Lib_FrmCons3::anchoExterior() const
{
    return desdePx(width()) + kMarcoAncho;
}

int Lib_FrmCons3::altoExterior() const
{
    return desdePx(height()) + kMarcoAlto;
}

// --- load ---------------------------------------------------------------------

void Lib_FrmCons3::Form_Load()
{
    // The flag is set first, so setVisible does not start the load again and the destructor still
    // unloads a window whose load left early.
    m_cargado = true;
    DB_Dll *datos = nullptr;
    // Pasos::ejecuta runs the steps in order under the FORM_LOAD error dialog. An empty statement
    // only prepares the form and returns false before anything is opened.
    const std::vector<Pasos::Paso> pasos = {
        [&] {
            m_esArticulos = ConsultaLista::EsArticulos(sql);
            return true;
        },
        [&] {
            // Both lists become empty and present, so an [Aceptar] with nothing chosen returns
            // empty lists rather than absent ones.
            Valores = QList<Variant>();
            Cantidades = QList<Variant>();
            return true;
        },
        [&] {
            // The rows are cleared so that a second load, from [F5] or [Nueva Busqueda], does not
            // append to the old list.
            ListView1->clearRows();
            QFont letra = ListView1->font();
            letra.setBold(true);
            letra.setPointSize(10);
            ListView1->setFont(letra);
            return true;
        },
        [&] {
            if (!sql.trimmed().isEmpty())
                return true;
            m_funciones.PreparaFormulario(this, false);
            return false;
        },
        [&] {
            sql += QLatin1Char(' ');
            return true;
        },
        [&] {
            m_tablaConsulta = ConsultaLista::TablaConsulta(sql);
            return true;
        },
        [&] {
            // The first statement is kept only once, so [Nueva Busqueda] can go back to it after
            // any number of [F5] narrowings.
            if (m_sqlInicial.isEmpty())
                m_sqlInicial = sql;
            return true;
        },
        [&] {
            // m_sqlBase takes the statement of every load; CmbSearch_F5 hands it to
            // BusquedaServidor.
            m_sqlBase = sql;
            return true;
        },
        [&] {
            // UsarUDBC chooses the connection. The choice is remembered in datos so the close step
            // uses the same connection.
            datos = UsarUDBC ? &gDBAlterno.get() : &gDB.get();
            datos->AbrirRecordset(sql, m_rsConsulta, nullptr, 0, 1, -1, true);
            return true;
        },
        [&] {
            ListView1->setCheckBoxes(CheckBoxes);
            return true;
        },
        [&] {
            Encolumnar();
            return true;
        },
        [&] {
            // Leer ignores both of its arguments and reads every record that remains.
            Leer(1, 0);
            return true;
        },
        [&] {
            // A value is never cut, also where the letters of its column
            // do not tell its width (a Boolean's "Verdadero" in a column of
            // defined size 2, a longer text than the column's size).
            for (int c = 0; c < ListView1->columnCount(); ++c)
                ListView1->fitColumnToCells(c);
            return true;
        },
        [&] {
            if (OrdenarPorLwv)
                ListView1->setSorted(true);
            return true;
        },
        [&] {
            if (!FiltroInicial.trimmed().isEmpty())
                CmbSearch.first()->setEditText(FiltroInicial);
            return true;
        },
        [&] {
            // The recordset is closed only once a connection was chosen; by now the columns and
            // rows are built from it.
            if (datos)
                datos->CierraRecordset(m_rsConsulta);
            return true;
        },
        [&] {
            // Saved widths replace the fitted ones, so CalcularAncho has to run after them to size
            // the boxes and the window to the final widths.
            LeerAnchosColumnas();
            return true;
        },
        [&] {
            CalcularAncho();
            return true;
        },
        [&] {
            m_funciones.PreparaFormulario(this, false);
            return true;
        },
    };
    Pasos::ejecuta(pasos, errorDe, informaError(QStringLiteral("FORM_LOAD")));
}

// m_campos maps each shown column to its field in the recordset, leaving out secret fields, and
// Leer reads through this map. A failure shows only its text and keeps the columns built so far.
void Lib_FrmCons3::Encolumnar()
{
    try {
        ListView1->clearColumns();
        const bool listaPrecios = ConsultaLista::EsListaPrecios(sql);
        // Whatever the statement reads, a column whose name marks a
        // password is not shown.
        m_campos.clear();
        for (int i = 0; i < m_rsConsulta.fieldCount(); ++i) {
            if (!ConsultaLista::EsColumnaSecreta(m_rsConsulta.field(i).Name()))
                m_campos.push_back(i);
        }
        for (int b = 0; b < static_cast<int>(m_campos.size()); ++b) {
            ado::Field &campo = m_rsConsulta.field(m_campos[static_cast<size_t>(b)]);
            const int letras = ConsultaLista::LetrasColumna(campo.Type(), campo.DefinedSize(), listaPrecios,
                                                            ValoresDefault);
            // A second load finds the box made by the first.
            QComboBox *caja = b < CmbSearch.size() ? CmbSearch.at(b) : nuevoBuscador(b);
            caja->setProperty(AyudaTeclado::kDataField, campo.Name());
            caja->setVisible(true);
            QString encabezado = campo.Name();
            if (listaPrecios) {
                // In a price list, a price column's heading is replaced by the name that the
                // settings give its price class.
                if (const int clase = ConsultaLista::ClasePrecio(campo.Name()))
                    encabezado = Cfg(ConsultaLista::ClaveNombrePrecio(clase));
            }
            // The column starts as wide as `letras` X characters in column b's cell font; the
            // width never goes below zero.
            ListView1->addColumn(encabezado, ListView1->cellWidthTwips(b, QString(std::max(0, letras), QLatin1Char('X'))));
        }
    } catch (const std::exception &e) {
        ui::MsgBox(errorDe(e).Description, ui::vbOKOnly);
    }
}

// All remaining records are read into a local vector, and every exit goes through alFinal. Rows
// read before a step ended the read are still added, all in one addRows call.
void Lib_FrmCons3::Leer(qint32 Cdesde, qint32 Cuantas)
{
    Q_UNUSED(Cdesde)
    Q_UNUSED(Cuantas)
    const QString rutina = QStringLiteral("FORM_LOAD");
    ado::Recordset &rs = m_rsConsulta;
    std::vector<ListRow> filas;
    const auto alFinal = [&] {
        // m_filaActual becomes the last added row. Example: a list of 0 rows and 10 records read
        // gives 9.
        if (!filas.empty())
            m_filaActual = ListView1->rowCount() + static_cast<int>(filas.size()) - 1;
        ListView1->addRows(std::move(filas));
    };

    bool vacio = true;
    // A recordset at both BOF and EOF has no records, so nothing is added.
    if (paso(rutina, [&] { vacio = rs.BOF() && rs.Eof(); }) == Fin::Terminado)
        return alFinal();
    if (vacio)
        return alFinal();

    // What every row needs, looked up once.
    int columnas = 0;
    int iPuntoPedido = -1;
    int iStock = -1;
    int iDevuelto = -1;
    if (paso(rutina, [&] {
            columnas = static_cast<int>(m_campos.size());
            // A negative index marks a missing column; the colour and tick steps below skip work
            // when their column is missing.
            iPuntoPedido = rs.indexOf(QStringLiteral("PUNTOPEDIDO"));
            iStock = rs.indexOf(QStringLiteral("Stock"));
            iDevuelto = rs.indexOf(CampoDevuelto);
        }) == Fin::Terminado)
        return alFinal();
    // Rows are coloured only for article statements and only while MuestraStock reads "SI" in any
    // case.
    const bool colorea = MuestraStock.compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0 && m_esArticulos;
    const Variant *const niveles[] = {&StkNivel1, &StkNivel2, &StkNivel3, &StkNivel4};
    std::optional<QColor> colores[4];
    bool sinBlanco[4] = {};
    for (int n = 0; n < 4; ++n) {
        // A level whose threshold is blank text gets no style at all; a level whose colour is
        // absent gets bold text only.
        sinBlanco[n] = !m_funciones.CampoTexto(*niveles[n]).trimmed().isEmpty();
        colores[n] = ConsultaLista::ColorStock(*niveles[n]);
    }
    const QString errorTipo = QStringLiteral("No coinciden los tipos");

    for (;;) {
        bool fin = false;
        if (paso(rutina, [&] { fin = rs.Eof(); }) == Fin::Terminado || fin)
            break;
        int nivel = 0; // 0: no stock colour
        // 1. The stock colour of an article row.
        if (m_esArticulos
            && paso(rutina, [&] {
                   // Both values must convert to quantities, else error 13 goes to the dialog; if
                   // that step is ignored, the level stays 0 and the row is not coloured.
                   if (iPuntoPedido < 0 || iStock < 0)
                       return;
                   const std::optional<Currency> pp = ConsultaLista::CantidadStock(rs.field(iPuntoPedido).Value());
                   const std::optional<Currency> st = ConsultaLista::CantidadStock(rs.field(iStock).Value());
                   if (!pp || !st)
                       falla(13, errorTipo);
                   nivel = ConsultaLista::NivelStock(*pp, *st);
               }) == Fin::Terminado)
            break;
        // 2. The row, with its text.
        filas.emplace_back();
        ListRow &fila = filas.back();
        // Each row has at least one cell, even when no column is shown.
        fila.cells.resize(static_cast<size_t>(std::max(columnas, 1)));
        // The first cell is trimmed; the sub-items below go through FormateaCodigo instead.
        if (columnas > 0
            && paso(rutina, [&] { fila.cells[0].text = m_funciones.CampoTexto(rs.field(m_campos[0]).Value()).trimmed(); })
                   == Fin::Terminado)
            break;
        // 3. The tick of a default value.
        if (CheckBoxes
            && paso(rutina, [&] {
                   // The row starts ticked when Premarcada accepts the returned column's text
                   // against ValoresDefault.
                   if (iDevuelto >= 0)
                       fila.checked = ConsultaLista::Premarcada(m_funciones.CampoTexto(rs.field(iDevuelto).Value()),
                                                                ValoresDefault);
               }) == Fin::Terminado)
            break;
        // 4. The sub-items, and the colour on every cell.
        const bool conColor = colorea && nivel > 0 && sinBlanco[nivel - 1];
        if (paso(rutina, [&] {
                for (int i = 1; i < columnas; ++i) {
                    ListCell &celda = fila.cells[static_cast<size_t>(i)];
                    celda.text = m_funciones.FormateaCodigo(
                        m_funciones.CampoTexto(rs.field(m_campos[static_cast<size_t>(i)]).Value()));
                    if (!conColor)
                        continue;
                    // The first cell is styled with every sub-item, so a coloured row carries the
                    // same style across all its cells.
                    for (ListCell *c : {&fila.cells[0], &celda}) {
                        c->bold = true;
                        if (const std::optional<QColor> &color = colores[nivel - 1]) {
                            c->colour = color->rgb();
                            c->hasColour = true;
                        }
                    }
                }
            }) == Fin::Terminado)
            break;
        // 5. The next row.
        if (paso(rutina, [&] { rs.MoveNext(); }) != Fin::Hecho)
            break;
    }
    alFinal();
}

void Lib_FrmCons3::CalcularAncho()
{
    // Each search box is placed over its column and made 50 twips narrower; MedidasLista then
    // works out the list, panel, scroll bar and window widths from the column widths and the
    // screen width.
    const int columnas = ListView1->columnCount();
    // The columns start where the list's inside starts.
    const int bordeLista = desdePx(ListView1->x() + ListView1->viewport()->x());
    QList<int> anchos;
    anchos.reserve(columnas);
    for (int i = 0; i < columnas; ++i) {
        const int ancho = ListView1->columnWidthTwips(i);
        if (i < CmbSearch.size()) {
            QComboBox *caja = CmbSearch.at(i);
            // Example: a column starting 1200 twips into a 1500-twip-wide list gives a box at the
            // list's inside edge plus 1200, 1450 twips wide.
            caja->setGeometry(px(bordeLista + ListView1->columnLeftTwips(i)), caja->y(), std::max(0, px(ancho - 50)),
                              caja->height());
        }
        anchos.append(ancho);
    }
    const QScreen *pantalla = screen();
    // Without a screen, a width of 1024 pixels is assumed.
    const int anchoPantalla = desdePx(pantalla ? pantalla->geometry().width() : 1024);
    const MedidasLista::Medidas m = MedidasLista::Calcula(anchos, anchoPantalla);
    ListView1->resize(px(m.anchoLista), ListView1->height());
    picFields->resize(px(m.anchoPicFields), picFields->height());
    HScroll1->resize(px(m.anchoScroll), HScroll1->height());
    HScroll1->setMaximum(m.maximoScroll);
    setAnchoVentana(m.anchoVentana);
}

void Lib_FrmCons3::setAnchoVentana(int ancho)
{
    // The client width is the outer width less the frame, and never less than one pixel.
    resize(std::max(1, px(ancho - kMarcoAncho)), height());
    // A hidden window gets its resize event only when shown.
    Form_Resize();
}

void Lib_FrmCons3::Form_Resize()
{
    // Dispone takes outer sizes in twips and returns the whole layout; a negative length is
    // clamped to zero pixels before it is applied.
    MedidasLista::Entrada e;
    e.altoVentana = altoExterior();
    e.anchoVentana = anchoExterior();
    e.altoFrame = desdePx(Frame1->height());
    e.altoScroll = desdePx(HScroll1->height());
    e.anchoAceptar = desdePx(CmdAceptar->width());
    e.anchoCancelar = desdePx(cmdCancelar->width());
    e.anchoNuevo = desdePx(CmdNuevo->width());
    // isHidden reports [Nueva Busqueda]'s own state even before the window shows, while isVisible
    // would report false for every child of a hidden window.
    e.nuevaVisible = !CmdNueva->isHidden();
    e.topLista = desdePx(picFields->y() + ListView1->y());
    const MedidasLista::Disposicion d = MedidasLista::Dispone(e);
    const auto medida = [](int largo) { return std::max(0, px(largo)); };
    picFields->resize(medida(d.anchoPicFields), medida(d.altoPicFields));
    ListView1->resize(medida(d.anchoLista), medida(d.altoLista));
    Frame1->setGeometry(px(d.leftFrame), px(d.topFrame), medida(d.anchoFrame), Frame1->height());
    HScroll1->setGeometry(HScroll1->x(), px(d.topScroll), medida(d.anchoScroll), HScroll1->height());
    CmdAceptar->setGeometry(px(d.leftAceptar), CmdAceptar->y(), medida(d.anchoAceptar), CmdAceptar->height());
    cmdCancelar->setGeometry(px(d.leftCancelar), cmdCancelar->y(), medida(d.anchoCancelar), cmdCancelar->height());
    CmdNueva->move(px(d.leftNueva), CmdNueva->y());
    Label1->resize(medida(d.anchoLabel), Label1->height());
}

void Lib_FrmCons3::HScroll1_Change(int value)
{
    // Scrolling shifts the whole field panel left by the value in twips, so the boxes and the list
    // move together.
    picFields->move(-px(value), picFields->y());
}

// --- search -------------------------------------------------------------------

qint32 Lib_FrmCons3::Busqueda(qint32 Clave, const QString &QueValor)
{
    // Column 0 is searched for any key of 0 or less.
    const int columna = Clave <= 0 ? 0 : Clave;
    const int filas = ListView1->rowCount();
    const int fila = ConsultaLista::PrimeraQueEmpieza(
        filas, [&](int f) -> const QString & { return ListView1->text(f, columna); }, QueValor);
    // The row the walk stopped on: the match, or the last row.
    m_filaActual = fila >= 0 ? fila : filas - 1;
    // The result counts from 1, with 0 for no match.
    return fila + 1;
}

qint32 Lib_FrmCons3::IndiceColumna(const QString &Columna)
{
    QStringList encabezados;
    for (int i = 0; i < ListView1->columnCount(); ++i)
        encabezados.append(ListView1->columnHeading(i));
    // Callers read a result above 0 as the heading's position counted from 1.
    return ConsultaLista::IndiceColumna(encabezados, Columna);
}

QString Lib_FrmCons3::valorEnColumna(int fila, const QString &columna)
{
    const int indice = IndiceColumna(columna);
    return indice > 0 ? ListView1->text(fila, indice - 1) : QString();
}

void Lib_FrmCons3::CmbSearch_Change(int index)
{
    Pasos::intenta([&] {
        const int clave = m_funciones.TextoAEntero(QString::number(index));
        const qint32 fila = Busqueda(clave, CmbSearch.at(index)->currentText().trimmed());
        // Without a match, the selection stays where it was.
        if (fila > 0) {
            ListView1->setSelectedRow(fila - 1);
            ListView1->ensureRowVisible(fila - 1);
        }
    });
}

void Lib_FrmCons3::CmbSearch_F5(int index)
{
    // The statement and m_sqlBase are replaced only when the build succeeds, but the window loads
    // again either way; m_sqlCola keeps the build's remainder.
    QComboBox *caja = CmbSearch.at(index);
    Pasos::intenta([&] {
        const BusquedaServidor::Sentencia nueva =
            BusquedaServidor::Arma(sql, m_sqlBase, caja->property(AyudaTeclado::kDataField).toString(),
                                   caja->currentText(), CfgUsaConsultaLIKE);
        m_sqlCola = nueva.sqlCola;
        caja->setEditText(nueva.texto);
        sql = nueva.sql;
        caja->setEditText(QString());
        m_sqlBase = nueva.sqlBase;
    });
    Form_Load();
}

bool Lib_FrmCons3::CmbSearch_KeyDown(int index, int keyCode)
{
    switch (keyCode) {
    case ui::vbKeyF5:
        CmbSearch_F5(index);
        return true;
    // Arrow and page keys move the focus to the list, so they and the keys after them move the
    // list's selection.
    case ui::vbKeyDown:
    case ui::vbKeyUp:
    case ui::vbKeyPageDown:
    case ui::vbKeyPageUp:
        ListView1->setFocus();
        return true;
    default:
        return false;
    }
}

// --- keys ---------------------------------------------------------------------

bool Lib_FrmCons3::eventFilter(QObject *watched, QEvent *event)
{
    // F12 is checked first, then Escape, then Enter, then the search-box keys; any other key goes
    // on to the control.
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *tecla = static_cast<QKeyEvent *>(event);
        const int codigo = ui::virtualKey(*tecla);
        if (Form_KeyDown(codigo))
            return true;
        if (codigo == ui::vbKeyEscape) {
            cmdCancelar_Click();
            return true;
        }
        // Enter presses the default button, [Aceptar], unless a button has
        // the focus: that button is pressed.
        if (codigo == ui::vbKeyReturn && !qobject_cast<QPushButton *>(watched)) {
            CmdAceptar_Click();
            return true;
        }
        const int caja = indiceBuscador(watched);
        if (caja >= 0 && CmbSearch_KeyDown(caja, codigo))
            return true;
        break;
    }
    case QEvent::FocusIn:
        // The last focused box is remembered, so keys typed while the list has the focus go to
        // that box. A box is cyan while it has the focus.
        if (const int caja = indiceBuscador(watched); caja >= 0) {
            m_comboActivo = caja;
            fondo(CmbSearch.at(caja), Qt::cyan);
        }
        break;
    case QEvent::FocusOut:
        if (const int caja = indiceBuscador(watched); caja >= 0)
            fondo(CmbSearch.at(caja), Qt::white);
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

bool Lib_FrmCons3::Form_KeyDown(int keyCode)
{
    // F12 is handled only for article lists; elsewhere the key goes on.
    if (keyCode != ui::vbKeyF12 || !m_esArticulos)
        return false;
    InformaFaltante();
    return true;
}

bool Lib_FrmCons3::ListView1_KeyDown(QKeyEvent *event)
{
    const int codigo = ui::virtualKey(*event);
    const int mayusculas = ui::shiftState(*event);
    if (codigo == ui::vbKeySpace && CheckBoxes)
        return false; // the list ticks or unticks the row itself
    if (codigo == ui::vbKeyReturn) {
        CmdAceptar_Click();
        return true;
    }
    // Insert with shift state 1 asks for a quantity, and Insert with state 0 adds one. Delete with
    // state 0 subtracts one.
    if (UsaCantidades && codigo == ui::vbKeyInsert && mayusculas == 1) {
        PideCantidad();
        return true;
    }
    if (UsaCantidades && codigo == ui::vbKeyInsert && mayusculas == 0) {
        SumaCantidad();
        return true;
    }
    if (UsaCantidades && codigo == ui::vbKeyDelete && mayusculas == 0) {
        RestaCantidad();
        return true;
    }
    // Keys in this range, and the space key, are typed into the last focused search box, so typing
    // while in the list still searches.
    if ((codigo >= ui::vbKeyHelp && codigo <= 93) || codigo == ui::vbKeySpace) {
        agregaAlBuscador(codigo == ui::vbKeySpace ? QStringLiteral(" ") : QString(QChar(codigo)));
        return true;
    }
    if (codigo == ui::vbKeyBack) {
        quitaDelBuscador();
        return true;
    }
    // Keypad keys add the event's own text rather than a character made from the key code.
    if (codigo >= ui::vbKeyNumpad0 && codigo <= ui::vbKeyDivide) {
        agregaAlBuscador(event->text());
        return true;
    }
    switch (codigo) {
    case ui::vbKeyUp:
    case ui::vbKeyDown:
    case ui::vbKeyPageUp:
    case ui::vbKeyPageDown:
    case ui::vbKeyHome:
    case ui::vbKeyEnd:
    case ui::vbKeyLeft:
    case ui::vbKeyRight:
    case ui::vbKeyTab:
        return false; // moving through the list and between controls
    default:
        return true; // function keys and the rest: nothing
    }
}

void Lib_FrmCons3::agregaAlBuscador(const QString &texto)
{
    // An index that names no box leaves the key unused.
    if (m_comboActivo < 0 || m_comboActivo >= CmbSearch.size())
        return;
    QComboBox *caja = CmbSearch.at(m_comboActivo);
    // Changing the text fires editTextChanged, which runs the search; the box then takes the
    // focus.
    caja->setEditText(caja->currentText() + texto);
    caja->setFocus();
}

void Lib_FrmCons3::quitaDelBuscador()
{
    if (m_comboActivo < 0 || m_comboActivo >= CmbSearch.size())
        return;
    QComboBox *caja = CmbSearch.at(m_comboActivo);
    // This drops the last character; an empty box stays empty.
    caja->setEditText(caja->currentText().chopped(std::min<qsizetype>(1, caja->currentText().size())));
    caja->setFocus();
}

// --- quantities -----------------------------------------------------------------

Lib_FrmCons3::CeldaCantidad Lib_FrmCons3::celdaCantidad()
{
    // Errors 91 and 380 reach the caller's paso and open the error dialog.
    const int fila = ListView1->selectedRow();
    if (fila < 0)
        falla(91, QStringLiteral("Variable de objeto o bloque With no establecido"));
    // The quantity column is a sub-item: never the first column.
    const int indice = IndiceColumna(kColumnaCantidad);
    // A result of 0 (heading missing) and 1 (the first column) are both refused.
    if (indice <= 1)
        falla(380, QStringLiteral("Valor de propiedad no válido"));
    return CeldaCantidad{fila, indice - 1};
}

void Lib_FrmCons3::PideCantidad()
{
    const QString rutina = QStringLiteral("ListView1_KeyDown");
    std::optional<QString> respuesta;
    // Each step looks the cell up again. The answer may be absent (the box was cancelled), and
    // CantidadIngresada decides the text for that case; the row is then ticked.
    if (paso(rutina, [&] {
            const CeldaCantidad c = celdaCantidad();
            respuesta = ui::InputBox(QStringLiteral("Ingrese la Cantidad del Articulo..."),
                                     QStringLiteral("Carga de Datos"), ListView1->text(c.fila, c.columna));
        }) == Fin::Terminado)
        return;
    if (paso(rutina, [&] {
            const CeldaCantidad c = celdaCantidad();
            ListView1->setText(c.fila, c.columna, ConsultaLista::CantidadIngresada(respuesta));
        }) == Fin::Terminado)
        return;
    paso(rutina, [&] { ListView1->setChecked(celdaCantidad().fila, true); });
}

void Lib_FrmCons3::SumaCantidad()
{
    const QString rutina = QStringLiteral("ListView1_KeyDown");
    if (paso(rutina, [&] {
            const CeldaCantidad c = celdaCantidad();
            // The quantity goes up by one through CantidadMasUno, and the row is ticked.
            ListView1->setText(c.fila, c.columna, ConsultaLista::CantidadMasUno(ListView1->text(c.fila, c.columna)));
        }) == Fin::Terminado)
        return;
    paso(rutina, [&] { ListView1->setChecked(celdaCantidad().fila, true); });
}

void Lib_FrmCons3::RestaCantidad()
{
    const QString rutina = QStringLiteral("ListView1_KeyDown");
    ConsultaLista::CantidadRestada resta;
    if (paso(rutina, [&] {
            const CeldaCantidad c = celdaCantidad();
            resta = ConsultaLista::CantidadMenosUno(ListView1->text(c.fila, c.columna));
            ListView1->setText(c.fila, c.columna, resta.texto);
        }) == Fin::Terminado)
        return;
    // The row is unticked only when CantidadMenosUno says so.
    if (resta.desmarca)
        paso(rutina, [&] { ListView1->setChecked(celdaCantidad().fila, false); });
}

// --- [F12] ----------------------------------------------------------------------

void Lib_FrmCons3::InformaFaltante()
{
    // The selected article is reported as missing stock only after the operator confirms. Its
    // time, code (formatted to 25), description and user are inserted into V_MV_FALTANTES, each
    // value written as a literal by SQLValue.
    const int fila = ListView1->selectedRow();
    if (fila < 0)
        return; // an empty list: nothing to report
    const QString codigo = valorEnColumna(fila, QStringLiteral("idarticulo"));
    const QString descripcion = valorEnColumna(fila, QStringLiteral("Descripcion"));
    if (ui::MsgBox(QStringLiteral("Desea informar el articulo ") + codigo.trimmed() + QLatin1Char(' ')
                       + descripcion.trimmed() + QStringLiteral("\r\n") + QStringLiteral("como un faltante de stock?"),
                   ui::vbYesNo + ui::vbQuestion, QStringLiteral("Atención!"))
        != ui::vbYes)
        return;
    DB_Dll &db = gDB.get();
    const auto literal = [&db](const QString &valor) { return db.SQLValue(Variant(valor)).toString(); };
    QString sentencia = QStringLiteral("INSERT INTO V_MV_FALTANTES (FechaHora, IdArticulo, Descripcion, Usuario) VALUES (")
        + literal(Variant(QDateTime::currentDateTime()).toString()) + QLatin1Char(',')
        + literal(m_funciones.FormateaCodigo(codigo, 25)) + QLatin1Char(',') + literal(descripcion.trimmed())
        + QLatin1Char(',') + literal(db.gUsuario) + QLatin1Char(')');
    db.EjecutaConsultaSQL(sentencia);
}

// --- buttons ----------------------------------------------------------------------

void Lib_FrmCons3::CmdAceptar_Click()
{
    const std::vector<Pasos::Paso> pasos = {
        [&] {
            if (!Valores)
                Valores = QList<Variant>();
            if (CheckBoxes) {
                // With check boxes and no returned column, the first column's heading is used. The
                // ticked rows' values are added in row order, and a heading that cannot be found
                // adds "".
                if (CampoDevuelto.isEmpty())
                    CampoDevuelto = ListView1->columnHeading(0);
                const int indice = IndiceColumna(CampoDevuelto);
                for (int fila = 0; fila < ListView1->rowCount(); ++fila) {
                    if (ListView1->isChecked(fila))
                        Valores->append(Variant(indice > 0 ? ListView1->text(fila, indice - 1) : QString()));
                }
                return true;
            }
            const int fila = ListView1->selectedRow();
            // With no selected row nothing is returned, but the next step still hides the window.
            if (fila < 0)
                return true;
            QString valor;
            if (CmpsDevueltos) {
                for (const QString &columna : std::as_const(*CmpsDevueltos)) {
                    if (const int indice = IndiceColumna(columna); indice > 0)
                        valor = ListView1->text(fila, indice - 1);
                    Valores->append(Variant(valor));
                }
            }
            if (!CampoDevuelto.trimmed().isEmpty()) {
                if (const int indice = IndiceColumna(CampoDevuelto); indice > 0)
                    valor = ListView1->text(fila, indice - 1);
            }
            ValorDevuelto = Variant(valor);
            return true;
        },
        [&] {
            // Hiding the window ends exec in Lib_ClsCons3::muestraLista.
            hide();
            return true;
        },
    };
    Pasos::ejecuta(pasos, errorDe, informaError(QStringLiteral("CmdAceptar_Click")));
}

void Lib_FrmCons3::cmdCancelar_Click()
{
    // On cancel the value becomes "" and both lists become absent; Cantidades is left as it was.
    ValorDevuelto = Variant(QString());
    CmpsDevueltos.reset();
    Valores.reset();
    hide();
}

void Lib_FrmCons3::reject()
{
    // QDialog's own rejection, such as Escape handled by the dialog, clears the results the same
    // way [Cancelar] does.
    cmdCancelar_Click();
}

void Lib_FrmCons3::CmdNueva_Click()
{
    // This returns to the first loaded statement and drops every [F5] narrowing.
    Pasos::intenta([&] { sql = m_sqlInicial; });
    Form_Load();
    CmbSearch.first()->setFocus();
}

void Lib_FrmCons3::CmdTodos_Click()
{
    // Each row's tick is reversed, so ticked rows become unticked.
    for (int fila = 0; fila < ListView1->rowCount(); ++fila)
        ListView1->setChecked(fila, !ListView1->isChecked(fila));
}

void Lib_FrmCons3::CmdNuevo_Click()
{
    Pasos::intenta([&] {
        // The table's maintenance role picks the program from Instalacion's list, and MenuExes
        // runs it with the role's parameter.
        const ConsultaLista::Mantenimiento m = ConsultaLista::MantenimientoDeTabla(m_tablaConsulta);
        QString programa = Instalacion::programasMantenimiento().value(static_cast<int>(m.rol));
        QString extra = m.parametro;
        qint32 resultado = 0;
        MenuExes(programa, extra, resultado);
    });
}

void Lib_FrmCons3::ListView1_ColumnClick(int column)
{
    Pasos::intenta([&] {
        // Every heading click reverses the list's current order, even when the click moves the
        // sort to another column.
        const Qt::SortOrder orden =
            ListView1->sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        // One sort, after the column and the order are both set.
        ListView1->setSorted(false);
        ListView1->setSortColumn(column);
        ListView1->setSortOrder(orden);
        ListView1->setSorted(true);
    });
}

// --- widths file --------------------------------------------------------------------

QString Lib_FrmCons3::rutaAnchos() const
{
    // The widths file lives in the program folder.
    return AnchosColumnas::Ruta(m_funciones.AgregaBarra(AppPaths::programFolder()));
}

void Lib_FrmCons3::LeerAnchosColumnas()
{
    const QString ruta = rutaAnchos();
    // Without the file, the fitted widths stay.
    if (!QFileInfo::exists(ruta))
        return;
    // Both article sources share one line of the file.
    if (m_tablaConsulta.compare(QLatin1String("Stk_ma_articulos"), Qt::CaseInsensitive) == 0)
        m_tablaConsulta = QStringLiteral("VT_MA_ARTICULOS");
    // Lee gives one entry per column; an absent entry keeps that column's width.
    const std::vector<std::optional<int>> anchos = AnchosColumnas::Lee(ruta, m_tablaConsulta, ListView1->columnCount());
    for (size_t i = 0; i < anchos.size(); ++i) {
        if (anchos[i])
            ListView1->setColumnWidthTwips(static_cast<int>(i), *anchos[i]);
    }
}

std::optional<QString> Lib_FrmCons3::GrabarAnchosColumnas()
{
    // Widths are written only while GrabarCfg is set. An absent result means there is nothing to
    // report, and a text is the error that the unload shows.
    if (!GrabarCfg)
        return std::nullopt;
    QList<int> anchos;
    for (int i = 0; i < ListView1->columnCount(); ++i)
        anchos.append(ListView1->columnWidthTwips(i));
    return AnchosColumnas::Graba(rutaAnchos(), m_tablaConsulta, anchos);
}

// --- show, hide, unload ---------------------------------------------------------------

void Lib_FrmCons3::setVisible(bool visible)
{
    // The load runs before the window first shows, as the classic load
    // event does.
    if (visible && !m_cargado)
        Form_Load();
    QDialog::setVisible(visible);
}

void Lib_FrmCons3::Form_Unload()
{
    if (!m_cargado)
        return;
    m_cargado = false;
    // UsarUDBC goes back to false, so the next load reads from gDB unless it is set again.
    UsarUDBC = false;
    if (const std::optional<QString> error = GrabarAnchosColumnas())
        ui::MsgBox(*error, ui::vbOKOnly + ui::vbCritical, QStringLiteral("Aviso al Operador"));
    // The rows are dropped and the window is hidden, which ends exec when the window is modal.
    ListView1->clearRows();
    hide();
}

void Lib_FrmCons3::closeEvent(QCloseEvent *event)
{
    // The close box unloads the window, saving widths, and the close is always accepted.
    Form_Unload();
    event->accept();
}

void Lib_FrmCons3::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Every resize lays the controls out again from the new outer size.
    Form_Resize();
}
