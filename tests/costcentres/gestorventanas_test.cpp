// The program's windows under a real window manager (openbox on an X server
// in memory, started by tests/common/con_gestor_ventanas.sh): what a click
// on the main window, or minimising and restoring it, does to the windows
// that must stay above it. The window manager's stacking is read from the
// root window, as any program of the desktop sees it. With RC_CAPTURAS set
// to a folder, each step leaves a picture of the screen there.
#include "costcentres/frmrepartecentros.h"

#include "costcentres/botongrafico.h"
#include "costcentres/frmconfirmaccosto.h"
#include "costcentres/frmmodifautocc.h"
#include "platform/browser/webbrowser.h"
#include "platform/grid/flexgrid.h"
#include "platform/text/currency.h"
#include "platform/ui/classicframe.h"
#include "platform/ui/fuenteprograma.h"
#include "startup/basesregistradas.h"
#include "startup/dll_display.h"
#include "startup/frmacceso.h"
#include "startup/lbf_ctrldisplay.h"
#include "tests/costcentres/respuestasedicion.h"
#include "tests/costcentres/ventanademo.h"

#include "platform/ui/qtdialogs.h"
#include "platform/ui/vistapdf.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

bool conGestorDeVentanas()
{
    return qEnvironmentVariable("RC_GESTOR_VENTANAS") == QLatin1String("openbox")
           && QGuiApplication::platformName() == QLatin1String("xcb");
}

// What an X tool prints.
QString herramienta(const QString &programa, const QStringList &argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(10000))
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

QList<WId> idsDe(const QString &texto)
{
    QList<WId> ids;
    const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = hex.globalMatch(texto); it.hasNext();)
        ids << it.next().captured().toULongLong(nullptr, 16);
    return ids;
}

// The program's windows as the window manager stacks them, lowest first.
QList<WId> apilado()
{
    return idsDe(
        herramienta(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}));
}

// Whether window `w` is kept above `dueno` by the window manager's own
// rule: it is transient for it, or for a window that is.
bool perteneceA(WId w, WId dueno)
{
    for (int paso = 0; paso < 8 && w; ++paso) {
        const QList<WId> ids = idsDe(herramienta(
            QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w), QStringLiteral("WM_TRANSIENT_FOR")}));
        if (ids.isEmpty())
            return false;
        w = ids.first();
        if (w == dueno)
            return true;
    }
    return false;
}

// Lets the window manager and the program take in what a tool did.
void asienta()
{
    QTest::qWait(300);
}

// Waits, letting events run, until `hecho` holds or `ms` have passed.
bool espera(const std::function<bool()> &hecho, int ms = 5000)
{
    QElapsedTimer reloj;
    reloj.start();
    while (!hecho()) {
        if (reloj.hasExpired(ms))
            return false;
        QTest::qWait(20);
    }
    return true;
}

void captura(const QString &nombre)
{
    const QString carpeta = qEnvironmentVariable("RC_CAPTURAS");
    if (carpeta.isEmpty())
        return;
    QDir().mkpath(carpeta);
    QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(carpeta).filePath(nombre + QStringLiteral(".png")));
}

void xdotool(const QStringList &argumentos)
{
    QProcess::execute(QStringLiteral("xdotool"), argumentos);
    asienta();
}

// A click of the operator's mouse at a point of the screen. (The server
// takes the move before the click; waiting for the move would wait for
// ever when the pointer stands there already.)
void clic(const QPoint &enPantalla)
{
    xdotool({QStringLiteral("mousemove"), QString::number(enPantalla.x()),
             QString::number(enPantalla.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// What the window manager says of a window's state (_NET_WM_STATE).
QString estadoVentana(WId w)
{
    return herramienta(QStringLiteral("xprop"),
                       {QStringLiteral("-id"), QString::number(w), QStringLiteral("_NET_WM_STATE")});
}

bool maximizada(WId w)
{
    const QString estado = estadoVentana(w);
    return estado.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT"))
           && estado.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ"))
           && !estado.contains(QStringLiteral("_NET_WM_STATE_HIDDEN"));
}

// A window's size as the X server has it.
QSize tamanoEnPantalla(WId w)
{
    const QString info = herramienta(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(w)});
    const auto medida = [&info](const char *que) {
        const QRegularExpression re(QLatin1String(que) + QStringLiteral(":\\s+(\\d+)"));
        return re.match(info).captured(1).toInt();
    };
    return QSize(medida("Width"), medida("Height"));
}

// Where a control draws its text, the text, and how it lays it out; an
// empty place for a control that shows no text of its own.
struct TextoDeControl
{
    QRect lugar;
    QString texto;
    int modo = Qt::TextSingleLine;
    // Room the control keeps beside its text (a line edit's cursor).
    int extra = 0;
};

TextoDeControl textoDe(const QWidget *w)
{
    QStyle *estilo = w->style();
    if (const auto *b = dynamic_cast<const BotonGrafico *>(w))
        return {b->leyenda(), b->text(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic};
    if (const auto *b = qobject_cast<const QAbstractButton *>(w)) {
        QStyleOptionButton opcion;
        opcion.initFrom(b);
        opcion.text = b->text();
        opcion.icon = b->icon();
        opcion.iconSize = b->iconSize();
        QStyle::SubElement parte = QStyle::SE_PushButtonContents;
        if (qobject_cast<const QCheckBox *>(b))
            parte = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<const QRadioButton *>(b))
            parte = QStyle::SE_RadioButtonContents;
        QRect lugar = estilo->subElementRect(parte, &opcion, b);
        // A push button's text shares its contents with its picture.
        if (parte == QStyle::SE_PushButtonContents && !b->icon().isNull())
            lugar.adjust(b->iconSize().width() + 4, 0, 0, 0);
        return {lugar, b->text(), Qt::TextSingleLine | Qt::TextShowMnemonic};
    }
    if (const auto *t = qobject_cast<const QLineEdit *>(w)) {
        // The line a line edit draws its text on: its contents less its
        // text margins and the two pixels it keeps on either side.
        QStyleOptionFrame opcion;
        opcion.initFrom(t);
        opcion.rect = t->rect();
        opcion.lineWidth = t->hasFrame() ? estilo->pixelMetric(QStyle::PM_DefaultFrameWidth, &opcion, t) : 0;
        opcion.midLineWidth = 0;
        opcion.state |= QStyle::State_Sunken;
        const QRect lugar =
            estilo->subElementRect(QStyle::SE_LineEditContents, &opcion, t).marginsRemoved(t->textMargins());
        // It scrolls unless its text and the cursor after it fit.
        return {lugar.adjusted(2, 0, -2, 0), t->displayText(), Qt::TextSingleLine, 1};
    }
    if (const auto *c = qobject_cast<const QComboBox *>(w)) {
        QStyleOptionComboBox opcion;
        opcion.initFrom(c);
        opcion.editable = c->isEditable();
        opcion.currentText = c->currentText();
        return {estilo->subControlRect(QStyle::CC_ComboBox, &opcion, QStyle::SC_ComboBoxEditField, c),
                c->currentText(), Qt::TextSingleLine};
    }
    if (const auto *l = qobject_cast<const QLabel *>(w)) {
        const QRect lugar = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        return {lugar, l->text(), l->wordWrap() ? int(Qt::TextWordWrap) : int(Qt::TextSingleLine)};
    }
    return {};
}

std::string nombreDe(const QWidget *w)
{
    const QString nombre = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                     : w->objectName();
    return QStringLiteral("%1 (%2,%3 %4x%5)")
        .arg(nombre)
        .arg(w->x())
        .arg(w->y())
        .arg(w->width())
        .arg(w->height())
        .toStdString();
}

// Whether a control shows its text whole with the font it draws it in.
bool textoEntero(const QWidget *w, const TextoDeControl &t, QString *cuanto)
{
    const QFontMetrics fm(w->font());
    const QRect ocupa =
        fm.boundingRect(QRect(0, 0, (t.modo & Qt::TextWordWrap) ? t.lugar.width() : 100000, 100000), t.modo, t.texto);
    *cuanto = QStringLiteral("\"%1\" needs %2x%3, has %4x%5")
                  .arg(t.texto)
                  .arg(ocupa.width() + t.extra)
                  .arg(std::max(ocupa.height(), fm.height()))
                  .arg(t.lugar.width())
                  .arg(t.lugar.height());
    return ocupa.width() + t.extra <= t.lugar.width() && std::max(ocupa.height(), fm.height()) <= t.lugar.height();
}

// A control that holds other controls side by side (a frame, a window's
// central area), as opposed to one that is a control itself.
bool esContenedor(const QWidget *w)
{
    const QMetaObject *clase = w->metaObject();
    return clase == &QWidget::staticMetaObject || clase == &QFrame::staticMetaObject
           || clase == &ClassicFrame::staticMetaObject;
}

// Something on screen that does not cover another control: an empty
// label (a band of colour behind the buttons), a line.
bool esFondo(const QWidget *w)
{
    if (const auto *l = qobject_cast<const QLabel *>(w))
        return l->text().isEmpty();
    if (const auto *f = qobject_cast<const QFrame *>(w))
        return f->frameShape() == QFrame::HLine || f->frameShape() == QFrame::VLine;
    return false;
}

// Every visible control of `contenedor` and of the frames inside it shows
// its text whole, lies inside the frame that holds it, and covers no other.
void revisaLegible(const QWidget *contenedor)
{
    SCOPED_TRACE(contenedor->objectName().toStdString());
    QList<const QWidget *> controles;
    for (const QWidget *w : contenedor->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (w->isVisibleTo(contenedor) && !w->isWindow())
            controles << w;
    }
    for (const QWidget *w : controles) {
        if (!esFondo(w)) {
            EXPECT_TRUE(contenedor->rect().contains(w->geometry())) << nombreDe(w) << " reaches outside its frame";
        }
        const TextoDeControl t = textoDe(w);
        QString cuanto;
        if (!t.lugar.isNull()) {
            EXPECT_TRUE(textoEntero(w, t, &cuanto)) << nombreDe(w) << " cuts its text: " << cuanto.toStdString();
        }
        if (esContenedor(w))
            revisaLegible(w);
    }
    for (qsizetype i = 0; i < controles.size(); ++i) {
        for (qsizetype j = i + 1; j < controles.size(); ++j) {
            const QWidget *a = controles.at(i);
            const QWidget *b = controles.at(j);
            if (esFondo(a) || esFondo(b))
                continue;
            EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                << nombreDe(a) << " and " << nombreDe(b) << " overlap";
        }
    }
}

// The main window maximised, as the program opens it, on the demo database.
class GestorVentanas : public VentanaDemo
{
protected:
    void SetUp() override
    {
        if (!conGestorDeVentanas())
            FAIL() << "needs a window manager: run through tests/common/con_gestor_ventanas.sh";
        // The windows in the font the program draws them with.
        ui::installProgramFont();
        VentanaDemo::SetUp();
        if (HasFatalFailure())
            return;
        asienta();
    }

    // Opened as the program opens it.
    void muestra() override
    {
        m_primeraCarga = std::make_unique<QSignalSpy>(m_ventana->wbExplorer(), &WebBrowser::loadFinished);
        m_ventana->Abrir();
        QApplication::setActiveWindow(m_ventana.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_ventana.get()));
        ASSERT_TRUE(espera([this] { return m_ventana->windowState().testFlag(Qt::WindowMaximized); }));
    }

    void TearDown() override
    {
        // Hidden, not closed: a close ends the program, and with it every
        // event loop of this test program for good, where the next case's
        // message boxes run theirs.
        if (m_ventana)
            m_ventana->hide();
        VentanaDemo::TearDown();
    }

    WId principal() const { return m_ventana->winId(); }

    // Lists the period's lines of one account ([F9]).
    void listaCuenta(const QString &cuenta)
    {
        campo(2)->setText(cuenta);
        campo(3)->setText(cuenta);
        QTest::keyClick(campo(0), Qt::Key_F9);
        ASSERT_FALSE(m_ventana->ListadoHTML().pSelect.isEmpty());
        asienta();
    }

    // A point of the main window that no window of the run covers.
    QPoint puntoLibre() const { return m_ventana->mapToGlobal(QPoint(40, m_ventana->height() - 40)); }

    // Checks that `w` stays above the main window now: stacked above it and
    // kept there by the window manager's rule.
    void quedaEncima(QWidget *w, const char *cuando)
    {
        SCOPED_TRACE(cuando);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        // The window manager restacks as it takes the events in.
        QList<WId> pila;
        espera(
            [&] {
                pila = apilado();
                return pila.indexOf(w->winId()) > pila.indexOf(principal());
            },
            2000);
        EXPECT_GT(pila.indexOf(w->winId()), pila.indexOf(principal()))
            << w->objectName().toStdString() << " lies under the main window";
        EXPECT_TRUE(perteneceA(w->winId(), principal())) << w->objectName().toStdString();
        const QString estado = herramienta(
            QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w->winId()), QStringLiteral("WM_STATE")});
        EXPECT_TRUE(estado.contains(QStringLiteral("Normal"))) << estado.toStdString();
    }

    // The operator clicks the main window, then minimises and restores it;
    // `encima` stay above it throughout.
    void clicYMinimiza(const QList<QWidget *> &encima, const QString &prefijo)
    {
        for (QWidget *w : encima)
            quedaEncima(w, "shown");
        captura(prefijo + QStringLiteral("-1-mostrado"));
        clic(puntoLibre());
        for (QWidget *w : encima)
            quedaEncima(w, "after a click on the main window");
        captura(prefijo + QStringLiteral("-2-tras-clic"));
        xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), QString::number(principal())});
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(principal())});
        for (QWidget *w : encima)
            quedaEncima(w, "after minimising and restoring the main window");
        captura(prefijo + QStringLiteral("-3-restaurado"));
    }

    qint32 conCentros(const QString &cuenta, const QString &centro)
    {
        return m_db.cuenta(
            QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOSCCOSTO WHERE CUENTA = '%1' AND CCOSTO = '%2'")
                .arg(cuenta, centro));
    }

    RespuestasEdicion m_respuestas;
    // The browser's first page, loaded once its engine has started.
    std::unique_ptr<QSignalSpy> m_primeraCarga;
};

// While apply to group runs, the notice and its Cancelar stay above the
// main window, which stays usable; the operator stops the run with it.
TEST_F(GestorVentanas, ElAvisoDeLaCorridaQuedaSobreLaVentanaYSeCancela)
{
    const QString cuenta = QStringLiteral("51010101");
    listaCuenta(cuenta);
    const qint32 listadas =
        m_db.cuenta(QStringLiteral("SELECT COUNT(*) FROM VT_CCOSTO_ASIENTOS_SIN WHERE CUENTA = '%1'").arg(cuenta));
    ASSERT_GT(listadas, 2);

    bool revisado = false;
    const auto durante = [&] {
        Lbf_CtrlDisplay *aviso = gDisplay->ventana();
        ASSERT_NE(aviso, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(aviso));
        asienta();
        clicYMinimiza({aviso}, QStringLiteral("aviso"));
        // The main window is neither disabled nor blocked by the notice.
        EXPECT_TRUE(m_ventana->isEnabled());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

        // The operator's click on Cancelar reaches it.
        QPushButton *cancelar = aviso->CmdDisplayCancelar;
        clic(cancelar->mapToGlobal(cancelar->rect().center()));
        EXPECT_EQ(cancelar->text(), QStringLiteral("Abortado"));
        revisado = true;
    };
    m_dialogs->answer(ui::vbYes);
    m_respuestas.codigo([&](FrmModifAutoCC &f) {
        RespuestasEdicion::codigoAceptado(QStringLiteral("1"))(f);
        // Taken in while the run lets the window events run.
        QTimer::singleShot(0, m_ventana.get(), durante);
    });
    QTest::keyClick(campo(0), Qt::Key_F2);

    EXPECT_TRUE(revisado);
    EXPECT_EQ(m_dialogs->last().prompt, QStringLiteral("Proceso Finalizado"));
    // Stopped by the cancel: the later lines keep their rows.
    const qint32 escritas = conCentros(cuenta, QStringLiteral("101"));
    EXPECT_GT(escritas, 0);
    EXPECT_LT(escritas, listadas);
    EXPECT_EQ(gDisplay->ventana(), nullptr);
}

// A message the run shows the operator (here: a code whose cost centre no
// longer exists) stays above the main window too, with the notice; also
// one that comes while the operator works in another program.
TEST_F(GestorVentanas, UnAvisoAlOperadorDuranteLaCorridaQuedaSobreLaVentana)
{
    ASSERT_TRUE(m_db.exec(QStringLiteral("INSERT INTO MA_CUENTAS_CCDIST (CODIGO, NOMBRE, CONCEPTO, CCOSTO, PORCENTAJE, "
                                         "PIDECONFIRMACION) VALUES ('  99', 'Cerrado', 'Centro dado de baja', '999', "
                                         "100, 0)")))
        << m_db.error().toStdString();
    const QString cuenta = QStringLiteral("51010101");
    listaCuenta(cuenta);

    // Another program's window, which the operator turns to.
    QProcess otroPrograma;
    const auto activaOtroPrograma = [&] {
        otroPrograma.start(QStringLiteral("xmessage"),
                           {QStringLiteral("-geometry"), QStringLiteral("+700+600"), QStringLiteral("Otro programa")});
        const QString id =
            herramienta(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                                    QStringLiteral("--class"), QStringLiteral("Xmessage")});
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id.section(QLatin1Char('\n'), 0, 0)});
        EXPECT_EQ(QApplication::activeWindow(), nullptr);
    };

    // From the code on, the run's boxes are real ones, answered here: the
    // first two after the checks, every later one at once.
    std::unique_ptr<ui::Dialogs> guionadas;
    QStringList titulos;
    QTimer respondedor;
    respondedor.setInterval(50);
    QObject::connect(&respondedor, &QTimer::timeout, [&] {
        auto *caja = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!caja || !caja->isVisible())
            return;
        respondedor.stop();
        titulos << caja->windowTitle();
        if (titulos.size() <= 2) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(caja));
            asienta();
        }
        if (titulos.size() == 1) {
            clicYMinimiza({gDisplay->ventana(), caja}, QStringLiteral("caja"));
            activaOtroPrograma();
        } else if (titulos.size() == 2) {
            quedaEncima(caja, "shown while another program is active");
            clic(puntoLibre());
            quedaEncima(caja, "then a click on the main window");
            captura(QStringLiteral("caja-4-otro-programa"));
        }
        caja->buttons().first()->click();
        respondedor.start();
    });
    m_dialogs->answer(ui::vbYes);
    m_respuestas.codigo([&](FrmModifAutoCC &f) {
        RespuestasEdicion::codigoAceptado(QStringLiteral("99"))(f);
        guionadas = ui::setDialogs(std::make_unique<ui::QtDialogs>());
        respondedor.start();
    });
    QTest::keyClick(campo(0), Qt::Key_F2);
    respondedor.stop();
    ui::setDialogs(std::move(guionadas));
    otroPrograma.kill();
    otroPrograma.waitForFinished();

    ASSERT_GE(titulos.size(), 3);
    EXPECT_EQ(titulos.at(0), QStringLiteral("Aviso al operador..."));
    EXPECT_EQ(titulos.at(1), QStringLiteral("Aviso al operador..."));
    EXPECT_EQ(titulos.last(), QStringLiteral("Aviso al Usuario"));
    EXPECT_EQ(conCentros(cuenta, QStringLiteral("999")), 0);
}

// The preview of a page on a 1024 x 768 screen: the whole window, frame
// included, lies on the screen.
TEST_F(GestorVentanas, LaVistaPreliminarCabeEnLaPantalla)
{
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    const QString pdf = carpeta.filePath(QStringLiteral("pagina.pdf"));
    {
        QPdfWriter escritor(pdf);
        escritor.setPageSize(QPageSize(QPageSize::A4));
        QPainter p(&escritor);
        p.drawText(QPointF(500, 500), QStringLiteral("Comprobante"));
    }
    ui::VistaPdf vista(pdf, {}, m_ventana.get());
    vista.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&vista));
    // The frame is known once the window manager has put it around.
    ASSERT_TRUE(espera([&vista] { return vista.frameGeometry().height() > vista.height(); }));
    asienta();
    captura(QStringLiteral("vista-preliminar"));
    const QRect pantalla = vista.screen()->availableGeometry();
    EXPECT_EQ(pantalla.size(), QSize(1024, 768));
    EXPECT_TRUE(pantalla.contains(vista.frameGeometry()))
        << vista.frameGeometry().y() << " + " << vista.frameGeometry().height();
}

// The main window opens maximised and stays so: once its browser has
// started, and through minimising and restoring it, as the window manager
// itself has it.
TEST_F(GestorVentanas, LaVentanaPrincipalSigueMaximizada)
{
    ASSERT_TRUE(espera([this] { return !m_primeraCarga->isEmpty(); }, 20000));
    asienta();
    asienta();
    captura(QStringLiteral("principal-1-abierta"));
    const QRect area = m_ventana->screen()->availableGeometry();
    EXPECT_TRUE(maximizada(principal())) << estadoVentana(principal()).toStdString();
    const QSize maximo = tamanoEnPantalla(principal());
    EXPECT_EQ(maximo.width(), area.width());
    EXPECT_GT(maximo.height(), area.height() * 9 / 10);

    for (int vez = 1; vez <= 3; ++vez) {
        SCOPED_TRACE(vez);
        xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), QString::number(principal())});
        EXPECT_TRUE(herramienta(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(principal()),
                                                          QStringLiteral("WM_STATE")})
                        .contains(QStringLiteral("Iconic")));
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(principal())});
        espera([this] { return maximizada(principal()); }, 2000);
        EXPECT_TRUE(maximizada(principal())) << estadoVentana(principal()).toStdString();
        EXPECT_EQ(tamanoEnPantalla(principal()), maximo);
        EXPECT_TRUE(m_ventana->windowState().testFlag(Qt::WindowMaximized));
    }
    captura(QStringLiteral("principal-2-restaurada"));
}

// Every caption and field of the filters reads whole, with the widest
// values they take, and no control covers another.
TEST_F(GestorVentanas, LosFiltrosSeLeenEnteros)
{
    EXPECT_EQ(campo(0)->text(), QStringLiteral("01/01/2025"));
    EXPECT_EQ(campo(1)->text(), QStringLiteral("31/12/2025"));
    const struct
    {
        int campo;
        const char *valor;
    } valores[] = {{2, "51010101"}, {3, "51010101"}, {4, "NDPR"}, {5, "0001"}, {6, "00000001"},
                   {7, "M"},        {8, "admin"},    {10, "1,2"}};
    for (const auto &v : valores)
        campo(v.campo)->setText(QLatin1String(v.valor));
    // The dates as the operator finds them on opening: the first focused.
    campo(0)->setFocus();
    asienta();
    captura(QStringLiteral("filtros"));
    const auto *filtros = m_ventana->findChild<ClassicFrame *>(QStringLiteral("frmEncabezado"));
    ASSERT_NE(filtros, nullptr);
    revisaLegible(filtros);
}

// The windows the main window opens read whole too: the distribution
// editor, the distribution-code dialog and the connection dialog.
TEST_F(GestorVentanas, LosDialogosSeLeenEnteros)
{
    const struct
    {
        const char *nombre;
        std::function<std::unique_ptr<QWidget>()> abre;
    } dialogos[] = {
        {"editor",
         [this] {
             // A distribution over every cost centre: longer than the grid.
             EXPECT_TRUE(m_db.exec(QStringLiteral(
                 "INSERT INTO MA_CUENTAS_CCDIST (CODIGO, NOMBRE, CONCEPTO, CCOSTO, PORCENTAJE, PIDECONFIRMACION) "
                 "SELECT '  98', 'Todos los centros', 'Prorrateo parejo', CODIGO, 100.0 / 12, 0 FROM TA_CCOSTO")))
                 << m_db.error().toStdString();
             auto editor = std::make_unique<FrmConfirmaCCosto>(m_ventana.get());
             editor->LblTitulo->setText(QStringLiteral("FCC 000100001234A"));
             EXPECT_TRUE(editor->CargarCcostos(QStringLiteral("51010101"), Currency::fromInt(1234567),
                                               QStringLiteral("98"), QString()));
             EXPECT_EQ(editor->FgCCosto->rowCount(), 13);
             return std::unique_ptr<QWidget>(std::move(editor));
         }},
        {"codigo",
         [this] {
             auto dialogo = std::make_unique<FrmModifAutoCC>(m_ventana.get());
             dialogo->txtDist->setText(QStringLiteral("1"));
             QTest::keyClick(dialogo->txtDist, Qt::Key_Return);
             EXPECT_FALSE(dialogo->lblDist->text().isEmpty());
             return std::unique_ptr<QWidget>(std::move(dialogo));
         }},
        {"conexion",
         [] {
             AgregaBaseEnArchivo(BasesRegistradas::nombreVisible(QStringLiteral("Contabilidad"),
                                                                 QStringLiteral("servidor\\instancia")),
                                 QStringLiteral("Contabilidad"), QStringLiteral("Contabilidad"),
                                 QStringLiteral("servidor\\instancia"), false);
             return std::unique_ptr<QWidget>(std::make_unique<FrmAcceso>());
         }},
    };
    for (const auto &d : dialogos) {
        SCOPED_TRACE(d.nombre);
        std::unique_ptr<QWidget> dialogo = d.abre();
        dialogo->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialogo.get()));
        asienta();
        captura(QStringLiteral("dialogo-") + QLatin1String(d.nombre));
        revisaLegible(dialogo.get());
        dialogo->hide();
    }
}

} // namespace
