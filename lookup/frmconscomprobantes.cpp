#include "lookup/frmconscomprobantes.h"

#include "data/db_dll.h"
#include "lookup/consultacomprobantes.h"
#include "lookup/consultalista.h"
#include "platform/lib/componentes.h"
#include "platform/lib/funcionesgenerales.h"
#include "platform/lib/pasos.h"
#include "platform/listview/listview.h"
#include "platform/ui/pendingevents.h"
#include "platform/ui/twips.h"
#include "startup/apariencia.h"
#include "startup/configuracion.h"
#include "startup/utilidades.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <limits>
#include <vector>

namespace CC = ConsultaComprobantes;

namespace {

// The error "invalid property value", which the fill passes over.
constexpr qint32 kValorNoValido = 380;
// Rows go to the list in batches, every tenth of a second at most, so that a
// long read does not lay the whole list out again whenever the window's
// events run.
constexpr size_t kFilasPorTanda = 4096;
constexpr qint64 kMsPorTanda = 100;
// The rows a fill reads at once: more than the list shows; and the rows
// each further read adds as the list is scrolled towards its end.
constexpr int kFilasPrimeras = 200;
constexpr int kFilasPorLectura = 5000;

enum class Fin { Hecho, Saltado, Terminado };

// Runs one step under the data layer's error dialog: Retry runs it again,
// Ignore goes on, anything else ends the routine. `pasaPor380` skips that
// error without a word.
template <class F>
Fin paso(F &&f, const std::optional<QString> &rutina, bool pasaPor380)
{
    for (;;) {
        ErrInfo fallo;
        try {
            f();
            return Fin::Hecho;
        } catch (const std::exception &e) {
            fallo = Pasos::errorDe(e, 5, QCoreApplication::applicationName());
        }
        if (pasaPor380 && fallo.Number == kValorNoValido)
            return Fin::Saltado;
        const qint16 respuesta = gDB->TratamientoErrores(fallo, std::nullopt, rutina);
        if (respuesta == 4)
            continue;
        return respuesta == 5 ? Fin::Saltado : Fin::Terminado;
    }
}

// A small picture of our own for an image tag: a coloured tile with the
// tag's first letters.
QIcon imagenDe(const QString &etiqueta, const QColor &color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(color.darker(140));
    p.setBrush(color);
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont letra = p.font();
    letra.setPixelSize(etiqueta.size() > 2 ? 6 : 8);
    letra.setBold(true);
    p.setFont(letra);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, etiqueta.left(3));
    return QIcon(pixmap);
}

} // namespace

FrmConsComprobantes::FrmConsComprobantes(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmConsComprobantes"));
    setWindowTitle(QStringLiteral("Consulta de Comprobantes"));
    setModal(true);
    move(twips::px(45), twips::px(330));
    setFixedSize(twips::tamano(9090, 5220));

    TxtNombre = new QLineEdit(QStringLiteral("Buscar por nombre..."), this);
    TxtNombre->setObjectName(QStringLiteral("TxtNombre"));
    TxtNombre->setGeometry(twips::rect(120, 120, 3615, 285));
    TxtNombre->setToolTip(QStringLiteral("Ingrese parte del nombre buscado"));

    TxtNumero = new QLineEdit(QStringLiteral("Buscar por Numero..."), this);
    TxtNumero->setObjectName(QStringLiteral("TxtNumero"));
    TxtNumero->setGeometry(twips::rect(3840, 120, 3495, 285));
    TxtNumero->setToolTip(QStringLiteral("Ingrese parte del numero buscado"));

    CmdBuscar = new QPushButton(QStringLiteral("&Buscar"), this);
    CmdBuscar->setObjectName(QStringLiteral("CmdBuscar"));
    CmdBuscar->setGeometry(twips::rect(7440, 120, 1575, 255));

    ListView1 = new ListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setGeometry(twips::rect(0, 480, 9015, 4095));

    CmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmdAceptar->setObjectName(QStringLiteral("CmdAceptar"));
    CmdAceptar->setGeometry(twips::rect(2198, 4680, 2055, 495));

    CmdCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    CmdCancelar->setObjectName(QStringLiteral("CmdCancelar"));
    CmdCancelar->setGeometry(twips::rect(4838, 4680, 2055, 495));

    const QList<QColor> colores = {
        QColor(0x2E, 0x7D, 0x32), QColor(0xC6, 0x28, 0x28), QColor(0x15, 0x65, 0xC0), QColor(0x00, 0x69, 0x5C),
        QColor(0xAD, 0x14, 0x57), QColor(0x6A, 0x1B, 0x9A), QColor(0xEF, 0x6C, 0x00), QColor(0x61, 0x61, 0x61),
        QColor(0x45, 0x5A, 0x64), QColor(0x28, 0x35, 0x93), QColor(0x9E, 0x9D, 0x24),
    };
    ImageList1.etiquetas = CC::EtiquetasImagenes();
    for (qsizetype i = 0; i < ImageList1.etiquetas.size(); ++i)
        ImageList1.imagenes.append(imagenDe(ImageList1.etiquetas.at(i), colores.at(i % colores.size())));
    ListView1->setSmallImages(ImageList1.imagenes);
    ListView1->setIconSize(QSize(16, 16));

    connect(CmdBuscar, &QPushButton::clicked, this, &FrmConsComprobantes::CmdBuscar_Click);
    connect(CmdAceptar, &QPushButton::clicked, this, &FrmConsComprobantes::CmdAceptar_Click);
    connect(CmdCancelar, &QPushButton::clicked, this, &FrmConsComprobantes::CmdCancelar_Click);
    connect(ListView1, &ListView::columnClicked, this, &FrmConsComprobantes::ListView1_ColumnClick);
    ListView1->setMoreRows([this] { return m_quedan && !m_ordenada; }, [this] { pideMasFilas(); });
    // Forward only and read only: the records are read as the list takes
    // them, not the whole result first.
    m_rs.setCursorLocation(ado::adUseServer);
    connect(ListView1, &ListView::rowDoubleClicked, this, [this](int) { CmdAceptar_Click(); });
    connect(ListView1, &ListView::keyPressed, this,
            [this](QKeyEvent *e, bool *handled) { *handled = ListView1_KeyDown(e); });
    TxtNombre->installEventFilter(this);
    TxtNumero->installEventFilter(this);
    setTabOrder(TxtNombre, TxtNumero);
    setTabOrder(TxtNumero, CmdBuscar);
    setTabOrder(CmdBuscar, ListView1);
    setTabOrder(ListView1, CmdAceptar);
    setTabOrder(CmdAceptar, CmdCancelar);
}

FrmConsComprobantes::~FrmConsComprobantes()
{
    ++m_generacion;
    m_quedan = false;
    if (m_rs.State() != 0)
        gDB->CierraRecordset(m_rs);
}

// --- load and unload -----------------------------------------------------------

void FrmConsComprobantes::setVisible(bool visible)
{
    if (visible && !m_cargado) {
        const QPointer<FrmConsComprobantes> vivo(this);
        Form_Load();
        // Unloaded, or gone, while the first fill ran: the window does not
        // open.
        if (!vivo || !m_cargado)
            return;
    }
    QDialog::setVisible(visible);
}

void FrmConsComprobantes::Form_Load()
{
    m_cargado = true;
    // A new load starts unsorted, as the list was designed.
    m_ordenada = false;
    m_orden = Qt::AscendingOrder;
    m_columnaOrden = 0;
    ListaVales();
}

void FrmConsComprobantes::Form_Unload()
{
    // A read under way stops at its next record; the records not read are
    // let go now.
    ++m_generacion;
    m_rehacer = false;
    cierraLectura();
    ListView1->clearRows();
    m_cargado = false;
    QDialog::setVisible(false);
}

void FrmConsComprobantes::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    event->accept();
}

void FrmConsComprobantes::reject()
{
    CmdCancelar_Click();
}

// --- the fill ------------------------------------------------------------------

void FrmConsComprobantes::ListaVales()
{
    // The window holds one recordset: a fill asked for while another is
    // under way (reading its records, or setting the window up, which lets
    // the window's events run too) ends that one, and starts once it has
    // stopped.
    if (m_leyendo) {
        m_rehacer = true;
        ++m_generacion;
        return;
    }
    ++m_generacion;
    const quint64 generacion = m_generacion;
    const QPointer<FrmConsComprobantes> vivo(this);
    // The records the last fill left unread are let go.
    cierraLectura();
    const std::optional<QString> sinRutina;
    const auto corre = [&](auto &&f) { return paso(f, sinRutina, true); };

    QString sql;
    const std::vector<std::function<void()>> previos = {
        [&] {
            ListView1->clearRows();
            ListView1->setSorted(false);
            ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
            ListView1->setCheckBoxes(false);
        },
        [&] {
            m_soloPendientes = false;
            m_esTransporte = false;
            const CC::Alias alias = CC::AplicaAlias(TC);
            TC = alias.tc;
            m_soloPendientes = alias.soloPendientes;
            m_esTransporte = alias.esTransporte;
        },
        [&] {
            if (TC.compare(QLatin1String("OC"), Qt::CaseInsensitive) == 0)
                ListView1->setCheckBoxes(true);
        },
        [&] { Encolumnar(); },
        [&] { gFunciones->PreparaFormulario(this, false); },
        [&] { ConfiguraFormulario(this); },
        [&] {
            if (m_esTransporte)
                TC = QStringLiteral("RM");
        },
        [&] {
            const CC::Entorno entorno{[](const QString &clave) { return Cfg(clave); }, [] { return FechaServidor(); }};
            sql = CC::Sentencia(TC, m_soloPendientes, m_esTransporte, filtro,
                                CC::ClausulaBusqueda(TxtNombre->text(), TxtNumero->text()), entorno);
        },
        [&] { gDB->AbrirRecordset(sql, m_rs, nullptr, 0, 1, -1, true); },
    };
    // Up to its first record the fill is under way as a read is: another
    // fill or the unload asked for meanwhile stops it after the step that
    // let them in.
    m_leyendo = true;
    bool vacio = true;
    Fin fin = Fin::Hecho;
    for (const auto &f : previos) {
        fin = corre(f);
        if (!vivo)
            return; // the window went away with its fill
        if (fin == Fin::Terminado || generacion != m_generacion)
            break;
    }
    if (fin != Fin::Terminado && generacion == m_generacion) {
        fin = corre([&] { vacio = m_rs.BOF(); });
        if (!vivo)
            return;
    }
    m_leyendo = false;
    if (generacion != m_generacion) {
        // Its recordset is not the window's any more.
        cierraLectura();
        if (m_rehacer) {
            m_rehacer = false;
            ListaVales();
        }
        return;
    }
    if (fin == Fin::Terminado)
        return;
    if (vacio || fin != Fin::Hecho) {
        cierraLectura();
        return;
    }
    m_quedan = true;
    lee(kFilasPrimeras);
}

void FrmConsComprobantes::lee(int filas)
{
    if (m_leyendo)
        return;
    const QPointer<FrmConsComprobantes> vivo(this);
    m_leyendo = true;
    leeFilas(m_ordenada ? std::numeric_limits<int>::max() : filas);
    if (!vivo)
        return; // the window went away with its read
    m_leyendo = false;
    if (m_rehacer) {
        m_rehacer = false;
        ListaVales();
        return;
    }
    // A heading clicked while the read went on: the rest is read now.
    if (m_ordenada && m_quedan)
        return lee(filas);
    if (m_ordenada && !ListView1->isSorted()) {
        ListView1->setSortOrder(m_orden);
        ListView1->setSortColumn(m_columnaOrden);
        ListView1->setSorted(true);
    }
}

void FrmConsComprobantes::leeFilas(int filas)
{
    const quint64 generacion = m_generacion;
    const QPointer<FrmConsComprobantes> vivo(this);
    const std::optional<QString> sinRutina;
    const auto corre = [&](auto &&f) { return paso(f, sinRutina, true); };
    const int primera = ListView1->rowCount();
    int agregadas = 0;
    std::vector<ListRow> tanda;
    const auto vuelca = [&] {
        if (tanda.empty())
            return;
        agregadas += static_cast<int>(tanda.size());
        ListView1->addRows(std::exchange(tanda, {}));
    };
    // The layouts ask for the same few columns on every record, named by
    // the same texts: the recordset knows them again by their address.
    const CC::Campo campo = [this](const QString &columna) {
        const int posicion = m_rs.indexOf(columna);
        return posicion < 0 ? Variant() : m_rs.field(posicion).Value();
    };
    PendingEvents eventos;
    QElapsedTimer leyendo, volcada;
    leyendo.start();
    volcada.start();
    while (m_quedan && agregadas + static_cast<int>(tanda.size()) < filas) {
        bool alFinal = true;
        Fin fin = corre([&] { alFinal = m_rs.Eof(); });
        if (fin == Fin::Terminado || alFinal) {
            cierraLectura();
            break;
        }
        if (fin == Fin::Hecho) {
            CC::FilaVale fila;
            fin = corre([&] { fila = CC::Fila(TC, m_soloPendientes, m_esTransporte, campo, *gDB); });
            if (fin == Fin::Terminado) {
                cierraLectura();
                break;
            }
            if (fin == Fin::Hecho && !fila.omitir) {
                ListRow row;
                row.cells.reserve(static_cast<size_t>(fila.subitems.size()) + 1);
                row.cells.push_back(ListCell{fila.texto});
                for (const QString &s : std::as_const(fila.subitems))
                    row.cells.push_back(ListCell{s});
                if (!fila.imagen.isEmpty())
                    row.image = ObtieneIndiceImagen(fila.imagen);
                tanda.push_back(std::move(row));
            }
        }
        if (corre([&] { m_rs.MoveNext(); }) == Fin::Terminado) {
            cierraLectura();
            break;
        }
        if (tanda.size() >= kFilasPorTanda || volcada.hasExpired(kMsPorTanda)) {
            vuelca();
            volcada.start();
        }
        // The window's events every few milliseconds (soon enough for the
        // window, and costing a long read little); a read that ends within
        // them leaves them to the window's own loop.
        if (leyendo.hasExpired(PendingEvents::kIntervalMs))
            eventos.letRun();
        if (!vivo || generacion != m_generacion)
            return; // another fill or the unload: these rows are not its
    }
    vuelca();
    // No value is cut: a column narrower than its widest value grows.
    for (int c = 0; c < ListView1->columnCount(); ++c)
        ListView1->fitColumnToCells(c, primera);
}

void FrmConsComprobantes::pideMasFilas()
{
    if (m_masPedidas)
        return;
    m_masPedidas = true;
    QTimer::singleShot(0, this, [this] {
        m_masPedidas = false;
        if (m_quedan && !m_leyendo)
            lee(kFilasPorLectura);
    });
}

void FrmConsComprobantes::cierraLectura()
{
    m_quedan = false;
    if (m_rs.State() != 0)
        paso([&] { gDB->CierraRecordset(m_rs); }, std::nullopt, true);
}

void FrmConsComprobantes::Encolumnar()
{
    const QList<CC::Encabezado> encabezados = CC::Encabezados(TC);
    paso([&] { ListView1->clearColumns(); }, QStringLiteral("Encolumnar"), false);
    for (const CC::Encabezado &e : encabezados) {
        const Fin fin = paso(
            [&] {
                ListView1->addColumn(e.texto, ListView1->cellWidthTwips(ListView1->columnCount(),
                                                                         QString(e.letras, QLatin1Char('X'))));
            },
            QStringLiteral("Encolumnar"), false);
        if (fin == Fin::Terminado)
            return;
    }
}

qint16 FrmConsComprobantes::ObtieneIndiceImagen(const QString &texto) const
{
    return CC::IndiceImagen(ImageList1.etiquetas, texto);
}

// --- events --------------------------------------------------------------------

void FrmConsComprobantes::CmdBuscar_Click()
{
    ListaVales();
}

void FrmConsComprobantes::CmdAceptar_Click()
{
    const int fila = ListView1->selectedRow();
    if (fila < 0) {
        NroComprobante.clear();
    } else {
        switch (CC::EntregaDe(TC)) {
        case CC::Entrega::Ventas:
            NroComprobante = ListView1->text(fila, 1);
            IdComplemento = ListView1->text(fila, 2);
            break;
        case CC::Entrega::Compras:
            NroComprobante = ListView1->text(fila, 1);
            Proveedor = ListView1->text(fila, 2);
            break;
        case CC::Entrega::Presupuesto:
            NroComprobante = ListView1->text(fila, 1);
            IdComplemento = QStringLiteral("0");
            break;
        case CC::Entrega::Terceros:
            NroComprobante = ListView1->text(fila, 0);
            IdComplemento = QStringLiteral("0");
            break;
        case CC::Entrega::OrdenCompra: {
            QStringList marcados;
            for (int r = 0; r < ListView1->rowCount(); ++r) {
                if (ListView1->isChecked(r))
                    marcados.append(ListView1->text(r, 2));
            }
            NroComprobante = marcados.isEmpty() ? ListView1->text(fila, 2) : marcados.join(QLatin1Char(','));
            IdComplemento = QStringLiteral("0");
            break;
        }
        case CC::Entrega::Otro:
            NroComprobante = ListView1->text(fila, 1);
            break;
        }
    }
    Form_Unload();
}

void FrmConsComprobantes::CmdCancelar_Click()
{
    Form_Unload();
}

void FrmConsComprobantes::ListView1_ColumnClick(int column)
{
    // Every click flips the order, whichever column was clicked; the list
    // sorts by the column's text, once every record is in.
    const int indice = column + 1;
    m_orden = m_orden == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_columnaOrden = indice - 1;
    m_ordenada = true;
    if (m_leyendo || m_quedan) {
        // A fill under way (setting the window up, or reading) only notes
        // the order: it takes the rest in and sorts once, when it ends.
        // Records left with no read going on are read from the event loop,
        // not inside the heading's click, which would take no other click
        // while the read lasts.
        if (!m_leyendo)
            pideMasFilas();
        return;
    }
    ListView1->setSortOrder(m_orden);
    ListView1->setSortColumn(m_columnaOrden);
    ListView1->setSorted(true);
}

bool FrmConsComprobantes::ListView1_KeyDown(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        CmdAceptar_Click();
        return true;
    }
    return false;
}

bool FrmConsComprobantes::eventFilter(QObject *watched, QEvent *event)
{
    auto *caja = qobject_cast<QLineEdit *>(watched);
    if (caja && (caja == TxtNombre || caja == TxtNumero)) {
        if (event->type() == QEvent::FocusIn) {
            // The box's own handling first, then the selection that lets
            // typing replace the prompt.
            static_cast<QObject *>(caja)->event(event);
            caja->setSelection(0, static_cast<int>(caja->text().trimmed().size()));
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int tecla = static_cast<QKeyEvent *>(event)->key();
            if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
                (caja == TxtNombre ? static_cast<QWidget *>(TxtNumero) : CmdBuscar)->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
