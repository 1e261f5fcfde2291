// Fuzz driver for the voucher picker, run by hand (ctest does not run it):
//
//   RC_FUZZ_SECONDS=600 RC_FUZZ_SEED=7 QT_QPA_PLATFORM=offscreen
//   build/tests/lookup/fuzz_lookup_frmconscomprobantes
//
// (RC_FUZZ_SECONDS defaults to 20, RC_FUZZ_SEED to the clock; the seed is
// printed. Build it in a sanitizer build to have ASan and UBSan watch it.)
//
// On the demo company with 20,000 more invoices ("FC", some with a second
// complement), 3,000 purchase invoices ("FCC", a few numbers of two
// suppliers) and 1,500 credit notes ("NC"), named with quotes, %, _, [ and
// accents, each sequence opens a picker and does at random what an operator
// does: scroll (anywhere, to the end), type a search, press "&Buscar",
// click a heading, choose a row (Enter, double click), close, open again,
// start a new fill, delete the window later. Half of the steps go to timers
// that fire while records are being read, so they land in the middle of a
// read as well as between reads. Checked:
// - a chosen row hands back exactly the row the operator clicked on screen,
//   and the window closes with its read ended;
// - with the window quiet, scrolled to its end, the list holds exactly the
//   rows of the statement of its last fill (the same text read whole through
//   a connection of its own), each once, in the statement's order, or in
//   the order of the last heading clicked;
// - no read is left running, no dialog is shown, and the sanitizers say
//   nothing.
#include "lookup/consultacomprobantes.h"
#include "lookup/frmconscomprobantes.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/lib/apppaths.h"
#include "platform/listview/listmodel.h"
#include "platform/listview/listview.h"
#include "platform/ui/scripteddialogs.h"
#include "schema/schemadb.h"
#include "startup/configuracion.h"
#include "startup/utilidades.h"
#include "tests/common/conexionprincipal.h"
#include "tests/common/testdb.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>

namespace CC = ConsultaComprobantes;

namespace {

qint64 entorno(const char *nombre, qint64 porDefecto)
{
    bool ok = false;
    const qint64 v = qEnvironmentVariable(nombre).toLongLong(&ok);
    return ok ? v : porDefecto;
}

// Names with the characters a LIKE pattern and a quoted text treat apart.
const QStringList kNombres = {
    QStringLiteral("O'Brien Hnos"),   QStringLiteral("100% Algodón"),  QStringLiteral("Sub_Total SRL"),
    QStringLiteral("[Corchete] SA"), QStringLiteral("Ñandú Café"),    QStringLiteral("Müller & Cía"),
    QStringLiteral("a%b_c[d]^e"),    QStringLiteral("ÁÉÍÓÚ áéíóú"),   QStringLiteral("Pérez-Núñez ''x''"),
    QStringLiteral("Distribuidora"), QStringLiteral("  blancos  "),  QStringLiteral("[^a-z]%_"),
};

// Types a text key by key (accented letters too, which QTest::keyClicks
// does not take).
void teclea(QWidget *w, const QString &t)
{
    for (const QChar c : t)
        QTest::sendKeyEvent(QTest::Click, w, static_cast<Qt::Key>(c.toUpper().unicode()), QString(c), Qt::NoModifier);
}

// What a fill read: the type, condition and search boxes of its statement.
struct Entrada
{
    QString tc;
    QString filtro;
    QString nombre;
    QString numero;
};

QString texto(const Entrada &e)
{
    return QStringLiteral("tc=%1 filtro=[%2] nombre=[%3] numero=[%4]").arg(e.tc, e.filtro, e.nombre, e.numero);
}

class PickerFuzz
{
public:
    PickerFuzz(const TestDb &db, quint32 semilla) : m_db(db), m_azar(semilla) {}

    // One sequence: a picker, its steps, its quiet checks.
    void secuencia();
    int secuencias() const { return m_secuencias; }
    int pasos() const { return m_pasos; }
    int elecciones() const { return m_elecciones; }
    int comparaciones() const { return m_comparaciones; }

private:
    int al(int n) { return n <= 0 ? 0 : static_cast<int>(m_azar() % static_cast<unsigned>(n)); }
    bool moneda(int enCien) { return al(100) < enCien; }
    ListView &lista() { return *m_frm->ListView1; }
    // A step, marked when it lands in a fill (while records are read or the
    // window is set up).
    void anota(const QString &paso)
    {
        m_traza << (m_frm && m_frm->llenando() ? QStringLiteral("%1 (durante un llenado)").arg(paso) : paso);
    }
    QString traza() const { return m_traza.join(QStringLiteral("\n  ")); }

    QString textoAlAzar();
    void paso();
    void abre();
    void elige();
    void compruebaQuieta();
    std::string diferencia(const Entrada &e, std::vector<QStringList> vistas);
    std::vector<QStringList> esperadas(const Entrada &e, QString *sql);
    void esperaQuieta();

    const TestDb &m_db;
    std::mt19937 m_azar;
    std::unique_ptr<ado::Connection> m_cn;
    QPointer<FrmConsComprobantes> m_frm;
    QStringList m_traza;
    // What the last fill may have read: the type, condition and boxes when
    // it set its headings, and the boxes as they were typed into before its
    // first row (its set-up lets events run before it reads the boxes).
    std::vector<Entrada> m_ultimas;
    bool m_sinFilas = false;
    bool m_huboLlenado = false;
    // The heading clicks since the window's load: sorted by the last one.
    bool m_ordenada = false;
    int m_columna = 0;
    Qt::SortOrder m_orden = Qt::AscendingOrder;
    int m_pendientes = 0;
    int m_secuencias = 0;
    int m_pasos = 0;
    int m_elecciones = 0;
    int m_comparaciones = 0;
};

QString PickerFuzz::textoAlAzar()
{
    switch (al(6)) {
    case 0: // a piece of a name
    {
        const QString n = kNombres.at(al(static_cast<int>(kNombres.size())));
        const int desde = al(static_cast<int>(n.size()));
        return n.mid(desde, 1 + al(4));
    }
    case 1: // a piece of a number
        return QString::number(al(100000)).right(1 + al(5));
    case 2:
        return QStringLiteral("Buscar por nombre...");
    case 3:
        return moneda(50) ? QString() : QStringLiteral("  ");
    default: {
        static const QString letras = QStringLiteral("aeoñáéÜ'%_[]^-0179 xZ\"");
        QString s;
        for (int i = 0, n = 1 + al(4); i < n; ++i)
            s += letras.at(al(static_cast<int>(letras.size())));
        return s;
    }
    }
}

void PickerFuzz::abre()
{
    static const QStringList tipos = {QStringLiteral("FC"), QStringLiteral("FC"), QStringLiteral("fc"),
                                      QStringLiteral("FCC"), QStringLiteral("NC")};
    static const QStringList filtros = {QString(), QString(), QStringLiteral("IMPORTE > 5000"),
                                        QStringLiteral("NOMBRE LIKE '%a%'"), QStringLiteral("FECHA >= '01/06/2024'")};
    m_frm->TC = tipos.at(al(static_cast<int>(tipos.size())));
    m_frm->filtro = filtros.at(al(static_cast<int>(filtros.size())));
    anota(QStringLiteral("abre %1 [%2]").arg(m_frm->TC, m_frm->filtro));
    m_ordenada = false;
    m_orden = Qt::AscendingOrder;
    m_frm->show();
}

// Clicks a row on screen and hands it back: the members must be that row's.
void PickerFuzz::elige()
{
    QAbstractItemView &vista = lista();
    QWidget *area = vista.viewport();
    const QModelIndex arriba = vista.indexAt(QPoint(4, 4));
    int fila = -1;
    if (arriba.isValid()) {
        // One of the rows the viewport shows.
        const int alto = std::max(1, vista.visualRect(arriba).height());
        const int visibles = std::max(1, area->height() / alto - 1);
        fila = std::min(lista().rowCount() - 1, arriba.row() + al(visibles));
    }
    const bool doble = moneda(50);
    QString nro, segundo;
    const QString tc = m_frm->TC;
    if (fila >= 0) {
        const QPoint punto = vista.visualRect(vista.model()->index(fila, 1)).center();
        QTest::mouseClick(area, Qt::LeftButton, {}, punto);
        if (!m_frm)
            return;
        ASSERT_EQ(lista().selectedRow(), fila) << traza().toStdString();
        nro = lista().text(fila, 1);
        segundo = lista().text(fila, 2);
        anota(QStringLiteral("elige fila %1 (%2 %3) con %4")
                  .arg(fila)
                  .arg(nro, segundo, doble ? QStringLiteral("doble clic") : QStringLiteral("Enter")));
        if (doble)
            QTest::mouseDClick(area, Qt::LeftButton, {}, punto);
        else
            QTest::keyClick(&vista, Qt::Key_Return);
    } else {
        lista().setSelectedRow(-1);
        anota(QStringLiteral("elige sin fila"));
        QTest::keyClick(&vista, Qt::Key_Return);
    }
    if (!m_frm)
        return;
    ++m_elecciones;
    ASSERT_EQ(m_frm->NroComprobante, nro) << traza().toStdString();
    if (fila >= 0) {
        const CC::Entrega entrega = CC::EntregaDe(tc);
        if (entrega == CC::Entrega::Ventas) {
            EXPECT_EQ(m_frm->IdComplemento, segundo) << traza().toStdString();
        }
        if (entrega == CC::Entrega::Compras) {
            EXPECT_EQ(m_frm->Proveedor, segundo) << traza().toStdString();
        }
    }
    EXPECT_FALSE(m_frm->isVisible()) << traza().toStdString();
    EXPECT_FALSE(m_frm->quedanFilas()) << traza().toStdString();
    EXPECT_EQ(lista().rowCount(), 0) << traza().toStdString();
}

void PickerFuzz::paso()
{
    ++m_pasos;
    if (!m_frm)
        return;
    // A caller sets the type and shows the window once it has closed.
    const bool visible = m_frm->cargado();
    switch (al(visible ? 13 : 2)) {
    case 0:
    case 1:
        if (!visible) {
            abre();
        } else if (moneda(70)) {
            anota(QStringLiteral("Buscar"));
            if (moneda(50))
                m_frm->CmdBuscar->click();
            else
                QTest::mouseClick(m_frm->CmdBuscar, Qt::LeftButton);
        } else {
            // The caller's own new fill, now and then on another condition.
            if (moneda(30))
                m_frm->filtro = moneda(50) ? QString() : QStringLiteral("IMPORTE < 20000");
            anota(QStringLiteral("ListaVales [%1]").arg(m_frm->filtro));
            m_frm->ListaVales();
        }
        break;
    case 2:
    case 3: {
        QScrollBar *barra = lista().verticalScrollBar();
        const int a = al(barra->maximum() + 1);
        anota(QStringLiteral("desplaza a %1 de %2").arg(a).arg(barra->maximum()));
        barra->setValue(a);
        break;
    }
    case 4:
        anota(QStringLiteral("al final"));
        if (moneda(50))
            lista().scrollToBottom();
        else
            QTest::keyClick(&lista(), moneda(50) ? Qt::Key_End : Qt::Key_PageDown);
        break;
    case 5:
    case 6: {
        QLineEdit *caja = moneda(60) ? m_frm->TxtNombre : m_frm->TxtNumero;
        const QString t = textoAlAzar();
        anota(QStringLiteral("escribe [%1] en %2").arg(t, caja->objectName()));
        if (moneda(50)) {
            caja->setText(t);
        } else {
            caja->setFocus();
            caja->selectAll();
            if (t.isEmpty())
                QTest::keyClick(caja, Qt::Key_Delete);
            else
                teclea(caja, t);
        }
        break;
    }
    case 7:
    case 8: {
        const int columnas = lista().columnCount();
        if (columnas == 0)
            break;
        const int c = al(columnas);
        QHeaderView *h = lista().header();
        // The middle of the heading: its edges resize it.
        const int x = h->sectionViewportPosition(c) + h->sectionSize(c) / 2;
        if (x < 0 || x >= h->viewport()->width())
            break;
        anota(QStringLiteral("encabezado %1").arg(c));
        m_ordenada = true;
        m_columna = c;
        m_orden = m_orden == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, 4));
        break;
    }
    case 9:
    case 10:
        elige();
        break;
    case 11:
        anota(QStringLiteral("cierra"));
        switch (al(3)) {
        case 0:
            m_frm->CmdCancelar->click();
            break;
        case 1:
            QTest::keyClick(m_frm, Qt::Key_Escape);
            break;
        default:
            m_frm->close();
            break;
        }
        break;
    case 12:
        if (moneda(15)) {
            anota(QStringLiteral("deleteLater"));
            m_frm->deleteLater();
        } else {
            anota(QStringLiteral("eventos"));
            QTest::qWait(al(20));
        }
        break;
    }
}

std::vector<QStringList> PickerFuzz::esperadas(const Entrada &e, QString *sql)
{
    std::vector<QStringList> filas;
    const CC::Alias alias = CC::AplicaAlias(e.tc);
    QString filtro = e.filtro;
    const CC::Entorno lugar{[](const QString &clave) { return Cfg(clave); }, [] { return FechaServidor(); }};
    *sql = CC::Sentencia(alias.tc, alias.soloPendientes, alias.esTransporte, filtro,
                         CC::ClausulaBusqueda(e.nombre, e.numero), lugar);
    ado::Recordset rs = m_cn->Execute(*sql);
    if (rs.State() == 0 || (rs.BOF() && rs.Eof()))
        return filas;
    const CC::Campo campo = [&rs](const QString &columna) {
        const int posicion = rs.indexOf(columna);
        return posicion < 0 ? Variant() : rs.field(posicion).Value();
    };
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        const CC::FilaVale f = CC::Fila(alias.tc, alias.soloPendientes, alias.esTransporte, campo, *gDB);
        if (!f.omitir)
            filas.push_back(QStringList{f.texto} + f.subitems);
    }
    return filas;
}

// Until no timer of the sequence is left and no read goes on.
void PickerFuzz::esperaQuieta()
{
    QElapsedTimer reloj;
    reloj.start();
    while ((m_pendientes > 0 || (m_frm && m_frm->llenando())) && !reloj.hasExpired(120000))
        QTest::qWait(2);
    ASSERT_EQ(m_pendientes, 0) << "the sequence never went quiet:\n  " << traza().toStdString();
}

void PickerFuzz::compruebaQuieta()
{
    if (!m_frm || !m_frm->isVisible() || !m_huboLlenado)
        return;
    ASSERT_FALSE(m_frm->llenando()) << traza().toStdString();
    // Scrolled to the end, as an operator does, until every record is in.
    QScrollBar *barra = lista().verticalScrollBar();
    for (int vuelta = 0; vuelta < 2000 && m_frm && m_frm->quedanFilas(); ++vuelta) {
        const bool yaAlFinal = barra->value() == barra->maximum() && barra->maximum() > 0;
        const int antes = lista().rowCount();
        lista().scrollToBottom();
        QTest::qWait(1);
        for (int i = 0; i < 50 && m_frm && m_frm->llenando(); ++i)
            QTest::qWait(2);
        if (m_frm && yaAlFinal && m_frm->quedanFilas() && lista().rowCount() == antes && !m_frm->llenando()) {
            ADD_FAILURE() << "the list shows its end with records left, and reads none:\n  "
                          << traza().toStdString();
            barra->setValue(0);
        }
    }
    ASSERT_TRUE(m_frm);
    ASSERT_FALSE(m_frm->quedanFilas()) << traza().toStdString();

    const int columnas = lista().columnCount();
    std::vector<QStringList> vistas;
    for (int r = 0; r < lista().rowCount(); ++r) {
        QStringList fila;
        for (int c = 0; c < columnas; ++c)
            fila << lista().text(r, c);
        vistas.push_back(fila);
    }
    ++m_comparaciones;
    std::string fallo;
    for (const Entrada &e : m_ultimas) {
        fallo = diferencia(e, vistas);
        if (fallo.empty())
            return;
    }
    FAIL() << fallo << "\nthe list " << (lista().isSorted() ? "sorted on " : "unsorted, last on ")
           << lista().sortColumn() << (lista().sortOrder() == Qt::AscendingOrder ? " ascending" : " descending")
           << "\nsteps:\n  " << traza().toStdString();
}

// "" when the rows shown are those of the fill `e`; else what differs.
std::string PickerFuzz::diferencia(const Entrada &e, std::vector<QStringList> vistas)
{
    QString sql;
    std::vector<QStringList> esperado = esperadas(e, &sql);
    const int columnas = lista().columnCount();
    for (QStringList &fila : esperado) {
        while (fila.size() < columnas)
            fila << QString();
        fila = fila.mid(0, columnas);
    }
    const std::string muestra = "fill: " + texto(e).toStdString() + "\nstatement: " + sql.toStdString();
    if (vistas.size() != esperado.size())
        return muestra + "\n" + std::to_string(vistas.size()) + " rows where " + std::to_string(esperado.size());
    if (m_ordenada) {
        // Each row once, in the order of the last heading clicked.
        const auto menor = [&](const QStringList &a, const QStringList &b) {
            const int d = a.at(m_columna).compare(b.at(m_columna), Qt::CaseInsensitive);
            return m_orden == Qt::AscendingOrder ? d < 0 : d > 0;
        };
        for (size_t r = 1; r < vistas.size(); ++r) {
            if (menor(vistas[r], vistas[r - 1]))
                return muestra + "\nrow " + std::to_string(r) + " [" + vistas[r].join('|').toStdString()
                       + "] after [" + vistas[r - 1].join('|').toStdString() + "] sorted on "
                       + std::to_string(m_columna) + (m_orden == Qt::AscendingOrder ? " ascending" : " descending");
        }
        std::sort(vistas.begin(), vistas.end());
        std::sort(esperado.begin(), esperado.end());
        return vistas == esperado ? std::string() : muestra + "\nother rows than the statement's";
    }
    // The statement's order; purchase vouchers are ordered by their number
    // alone, and rows of one number may come in any order.
    const bool porNumero = CC::EsFamiliaCompras(e.tc);
    size_t r = 0;
    while (r < vistas.size()) {
        size_t fin = r + 1;
        while (porNumero && fin < vistas.size() && esperado[fin].at(1) == esperado[r].at(1))
            ++fin;
        std::vector<QStringList> a(vistas.begin() + static_cast<std::ptrdiff_t>(r),
                                   vistas.begin() + static_cast<std::ptrdiff_t>(fin));
        std::vector<QStringList> b(esperado.begin() + static_cast<std::ptrdiff_t>(r),
                                   esperado.begin() + static_cast<std::ptrdiff_t>(fin));
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        if (a != b)
            return muestra + "\nrow " + std::to_string(r) + ": [" + vistas[r].join('|').toStdString() + "] where ["
                   + esperado[r].join('|').toStdString() + "]";
        r = fin;
    }
    return {};
}

void PickerFuzz::secuencia()
{
    ++m_secuencias;
    m_traza.clear();
    if (!m_cn) {
        m_cn = std::make_unique<ado::Connection>();
        m_cn->setCursorLocation(3);
        m_cn->Open(SchemaDb::connectionString(m_db.path()));
    }
    if (!m_frm || moneda(30)) {
        delete m_frm.data();
        m_frm = new FrmConsComprobantes;
        m_huboLlenado = false;
        // The type, condition and boxes of each fill, as its statement is built.
        const auto ahora = [this] {
            return Entrada{m_frm->TC, m_frm->filtro, m_frm->TxtNombre->text(), m_frm->TxtNumero->text()};
        };
        QObject::connect(m_frm->ListView1->listModel(), &QAbstractItemModel::columnsInserted, m_frm,
                         [this, ahora] {
                             m_ultimas = {ahora()};
                             m_sinFilas = true;
                             m_huboLlenado = true;
                         });
        QObject::connect(m_frm->ListView1->listModel(), &QAbstractItemModel::rowsInserted, m_frm,
                         [this] { m_sinFilas = false; });
        QObject::connect(m_frm->ListView1, &ListView::columnClicked, m_frm,
                         [this](int c) { anota(QStringLiteral("  (la lista recibe el clic en %1)").arg(c)); });
        for (QLineEdit *caja : {m_frm->TxtNombre, m_frm->TxtNumero}) {
            QObject::connect(caja, &QLineEdit::textChanged, m_frm, [this, ahora] {
                if (m_sinFilas && m_frm->llenando())
                    m_ultimas.push_back(ahora());
            });
        }
    }
    if (!m_frm->cargado())
        abre();
    if (::testing::Test::HasFatalFailure())
        return;
    QObject contexto;
    for (int i = 0, n = 5 + al(25); i < n && m_frm && !::testing::Test::HasFatalFailure(); ++i) {
        if (moneda(50)) {
            paso();
        } else {
            // Fires whenever events run next: often inside a read.
            ++m_pendientes;
            QTimer::singleShot(al(moneda(50) ? 5 : 150), &contexto, [this] {
                --m_pendientes;
                if (!::testing::Test::HasFatalFailure())
                    paso();
            });
        }
        if (moneda(30))
            QCoreApplication::processEvents();
    }
    esperaQuieta();
    if (::testing::Test::HasFatalFailure())
        return;
    // Deferred deletes run here.
    QTest::qWait(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    compruebaQuieta();
    if (::testing::Test::HasFatalFailure())
        return;
    auto *dialogos = dynamic_cast<ui::ScriptedDialogs *>(&ui::dialogs());
    if (dialogos && dialogos->count() > 0) {
        ADD_FAILURE() << "a dialog was shown: " << dialogos->last().prompt.toStdString() << "\n  "
                      << traza().toStdString();
        dialogos->clear();
    }
}

} // namespace

TEST(FrmConsComprobantesFuzz, RandomOperatorSequencesDuringReads)
{
    const qint64 segundos = entorno("RC_FUZZ_SECONDS", 20);
    const auto semilla = static_cast<quint32>(entorno("RC_FUZZ_SEED", QDateTime::currentMSecsSinceEpoch()));
    std::printf("seed %u, %lld s\n", semilla, static_cast<long long>(segundos));

    TestDb db(true);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    // Invoices: every fifth number has a second complement; a tenth has no
    // recording time (the row shows its date).
    const QString nombres = [] {
        QStringList v;
        for (qsizetype i = 0; i < kNombres.size(); ++i)
            v << QStringLiteral("(%1, '%2')").arg(i).arg(QString(kNombres.at(i)).replace('\'', QStringLiteral("''")));
        return v.join(QLatin1Char(','));
    }();
    const int k = static_cast<int>(kNombres.size());
    ASSERT_TRUE(db.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000), "
        "nombres(k, nombre) AS (VALUES %1), "
        "v(i, num) AS (SELECT i, 50000000 + i - (i % 5 = 1) FROM n) "
        "INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, NOMBRE, IMPORTE, OBSERVACIONES, "
        "ANULADA, APROBADO, FechaHora_Grabacion) "
        "SELECT 'FC', printf('%04d%08d%s', num % 37 + 1, num, CASE num % 3 WHEN 0 THEN 'B' ELSE 'A' END), "
        "i % 5 = 1, date('2024-01-01', '+' || (i % 700) || ' days') || ' 00:00:00', printf('C%04d', i % 5000), "
        "CASE WHEN i % 97 = 0 THEN NULL ELSE nombre || ' ' || i END, (i * 7919) % 100000 / 10.0, "
        "CASE WHEN i % 7 = 0 THEN 'Entrega en obra' END, i % 50 = 0, i % 4 = 0, "
        "CASE WHEN i % 10 = 0 THEN NULL ELSE date('2024-01-01', '+' || (i % 700) || ' days') || ' 08:30:00' END "
        "FROM v JOIN nombres ON nombres.k = v.i % %2")
                            .arg(nombres)
                            .arg(k)))
        << db.error().toStdString();
    ASSERT_TRUE(db.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500), "
        "nombres(k, nombre) AS (VALUES %1) "
        "INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, FECHA, CUENTA, NOMBRE, IMPORTE, ANULADA) "
        "SELECT 'NC', printf('0003%08dA', 60000000 + i), '2024-05-05 00:00:00', 'C0001', nombre, i, i % 9 = 0 "
        "FROM n JOIN nombres ON nombres.k = n.i % %2")
                            .arg(nombres)
                            .arg(k)))
        << db.error().toStdString();
    // Purchase invoices: every 50th number also from a second supplier.
    ASSERT_TRUE(db.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000), "
        "nombres(k, nombre) AS (VALUES %1) "
        "INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, FECHA, NOMBRE, IMPORTE, ANULADA) "
        "SELECT 'FCC', printf('0004%08dA', 70000000 + i - (i % 50 = 1)), printf('P%04d', i), "
        "'2024-07-07 00:00:00', nombre, i * 3, i % 11 = 0 FROM n JOIN nombres ON nombres.k = n.i % %2")
                            .arg(nombres)
                            .arg(k)))
        << db.error().toStdString();
    AppPaths::setProgramFolder(db.folder());
    ASSERT_TRUE(abreConexionPrincipal(db));
    ui::ScopedScriptedDialogs dialogos;

    PickerFuzz fuzz(db, semilla);
    QElapsedTimer reloj;
    reloj.start();
    while (!reloj.hasExpired(segundos * 1000) && !::testing::Test::HasFatalFailure())
        fuzz.secuencia();
    std::printf("%d sequences, %d steps, %d rows chosen, %d lists compared whole\n", fuzz.secuencias(),
                fuzz.pasos(), fuzz.elecciones(), fuzz.comparaciones());
    gDB.release();
    AppPaths::setProgramFolder(QString());
}
