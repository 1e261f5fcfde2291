// Print phase of the voucher printing: 1,000 print rows of AUX_MV_CPTE
// (with their voucher of V_MV_CPTE) to a PDF through the report engine
// (MotorReportes::ImprimeReporte on the program's own connection), against
// a bare program doing the same page: the same query through the raw
// SQLite C API and QPdfWriter drawing the same texts at the same places.
// One side per process (--lado motor|base), so each one's peak memory is its
// own; run_print_bench.sh runs both and compares. Prints the side's best
// time of several runs and its peak resident memory; keeps its PDF.
#include "bench/medicion.h"
#include "data/db_dll.h"
#include "data/fuentereportes.h"
#include "platform/db/sqlite/sqliteextensions.h"
#include "platform/lib/componentes.h"
#include "platform/text/currency.h"
#include "platform/text/regional.h"
#include "schema/schemadb.h"
#include "startup/modglobal.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kFilas = 1000;
constexpr int kAjenas = 200; // rows of another workstation, left out
constexpr int kCorridas = 5;
const char *const kPuesto = "BENCH01|ana";

// The voucher form: the customer, a page header, one line per item row,
// the page number with the count.
const char *const kReporte = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="BenchFactura">
  <page size="A4" left="10" top="10" right="10" bottom="10"/>
  <font family="DejaVu Sans" size="9"/>
  <data table="V_MV_CPTE">
    <join table="AUX_MV_CPTE" type="inner">
      <on field="TC" equals="V_MV_CPTE.TC"/>
      <on field="IDCOMPROBANTE" equals="V_MV_CPTE.IDCOMPROBANTE"/>
      <on field="IDCOMPLEMENTO" equals="V_MV_CPTE.IDCOMPLEMENTO"/>
    </join>
    <sort field="AUX_MV_CPTE.ID"/>
  </data>
  <reportHeader height="10">
    <field field="V_MV_CPTE.NOMBRE" x="0" y="0" width="120" height="6" bold="true"/>
  </reportHeader>
  <pageHeader height="8">
    <text x="0" y="0" width="30" height="5" bold="true">Artículo</text>
    <text x="32" y="0" width="100" height="5" bold="true">Descripción</text>
    <text x="134" y="0" width="20" height="5" bold="true" align="right">Cantidad</text>
    <text x="160" y="0" width="30" height="5" bold="true" align="right">Importe</text>
  </pageHeader>
  <detail height="5" when="{AUX_MV_CPTE.TIPO} = 'IN'">
    <field field="AUX_MV_CPTE.COLUMNA1" x="0" y="0" width="30" height="5"/>
    <field field="AUX_MV_CPTE.COLUMNA2" x="32" y="0" width="100" height="5"/>
    <field field="AUX_MV_CPTE.COLUMNA3" x="134" y="0" width="20" height="5" align="right"/>
    <field field="AUX_MV_CPTE.COLUMNA17" format="money" grouping="true" x="160" y="0" width="30" height="5" align="right"/>
  </detail>
  <pageFooter height="8">
    <pageNumber format="Página %1 de %2" x="130" y="2" width="60" height="5" align="right"/>
  </pageFooter>
</report>
)";

QString seleccion()
{
    return QStringLiteral(" {V_MV_CPTE.TC} = 'FC' AND {V_MV_CPTE.IDCOMPROBANTE} = '000100000777A' AND "
                          "{V_MV_CPTE.IDCOMPLEMENTO} = 0 AND {Aux_MV_CPte.USUARIO} = '%1'")
        .arg(QLatin1String(kPuesto));
}

// The voucher and its rows (the same every run, so both sides read the same).
bool preparaBase(const QString &ruta)
{
    QString error;
    if (!SchemaDb::create(ruta, &error)) {
        std::fprintf(stderr, "could not build the bench database: %s\n", qPrintable(error));
        return false;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open(ruta.toUtf8().constData(), &db) != SQLITE_OK || ado::sqlite::registerExtensions(db) != SQLITE_OK)
        return false;
    bool ok = medicion::ejecutaSqlite(db, "BEGIN") && medicion::ejecutaSqlite(db, "INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, NOMBRE) "
                                                  "VALUES ('FC', '000100000777A', 0, 'Ferretería Industrial del Sur S.A.')");
    sqlite3_stmt *st = nullptr;
    ok = ok
        && sqlite3_prepare_v2(db,
                              "INSERT INTO AUX_MV_CPTE (TC, USUARIO, TIPO, IDCOMPROBANTE, IDCOMPLEMENTO, COLUMNA1, "
                              "COLUMNA2, COLUMNA3, COLUMNA17) VALUES ('FC', ?, 'IN', '000100000777A', 0, ?, ?, ?, ?)",
                              -1, &st, nullptr)
               == SQLITE_OK;
    for (int i = 0; ok && i < kFilas + kAjenas; ++i) {
        const QByteArray puesto = i < kFilas ? QByteArray(kPuesto) : QByteArray("OTRO|pepe");
        const QByteArray articulo = QStringLiteral("ART-%1").arg(i + 1, 5, 10, QLatin1Char('0')).toUtf8();
        const QByteArray descripcion =
            QStringLiteral("Tornillo hexagonal galvanizado %1 mm x %2").arg(4 + i % 9).arg(10 + i % 90).toUtf8();
        const QByteArray cantidad = QByteArray::number(1 + i % 12);
        sqlite3_bind_text(st, 1, puesto.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, articulo.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, descripcion.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, cantidad.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 5, 1234.5 + i * 17.25);
        ok = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    ok = ok && medicion::ejecutaSqlite(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

// ---------------------------------------------------------------- engine side

bool corridaMotor(const QString &pdf)
{
    MotorReportes &motor = gReporte.get();
    motor.Destino = motor.DestinoArchivo();
    motor.Opcion(QStringLiteral("PrintFileName"), pdf);
    motor.Opcion(QStringLiteral("PrintFileType"), QStringLiteral("31"));
    const ErrInfo error = motor.ImprimeReporte(QStringLiteral("BenchFactura"), {QString()}, seleccion(), gCadenaODBC);
    motor.FinImpresion(30);
    if (error.Number != 0) {
        std::fprintf(stderr, "engine: %s\n", qPrintable(error.Description));
        return false;
    }
    return true;
}

// ------------------------------------------------------------------ bare side

// The same page written by hand: millimetres to device units, the same
// fonts, boxes and alignments, the same page breaks.
class PaginaBase
{
public:
    explicit PaginaBase(QPdfWriter &pdf) : m_pdf(pdf)
    {
        m_x = pdf.logicalDpiX() / 25.4;
        m_y = pdf.logicalDpiY() / 25.4;
        m_normal = QFont(QStringLiteral("DejaVu Sans"));
        m_normal.setPointSizeF(9);
        m_negrita = m_normal;
        m_negrita.setBold(true);
    }

    void texto(QPainter &p, const QFont &f, double x, double y, double ancho, double alto, int alinea,
               const QString &t) const
    {
        const QRectF caja(x * m_x, y * m_y, ancho * m_x, alto * m_y);
        p.setFont(f);
        p.setClipRect(caja);
        p.drawText(caja, alinea | Qt::AlignTop, t);
        p.setClipping(false);
    }

    QPdfWriter &m_pdf;
    double m_x;
    double m_y;
    QFont m_normal;
    QFont m_negrita;
};

bool corridaBase(const QString &ruta, const QString &pdf)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(ruta.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return false;
    // The collation the schema's text columns declare.
    ado::sqlite::registerExtensions(db);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT C.NOMBRE, A.TIPO, A.COLUMNA1, A.COLUMNA2, A.COLUMNA3, A.COLUMNA17 FROM V_MV_CPTE C "
                           "JOIN AUX_MV_CPTE A ON A.TC = C.TC AND A.IDCOMPROBANTE = C.IDCOMPROBANTE AND "
                           "A.IDCOMPLEMENTO = C.IDCOMPLEMENTO WHERE C.TC = ? AND C.IDCOMPROBANTE = ? AND "
                           "C.IDCOMPLEMENTO = 0 AND A.USUARIO = ? ORDER BY A.ID",
                           -1, &st, nullptr)
        != SQLITE_OK) {
        std::fprintf(stderr, "raw prepare: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return false;
    }
    sqlite3_bind_text(st, 1, "FC", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, "000100000777A", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, kPuesto, -1, SQLITE_STATIC);
    struct Fila
    {
        QString articulo, descripcion, cantidad, importe;
    };
    QString nombre;
    std::vector<Fila> filas;
    auto columna = [st](int i) { return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i))); };
    while (sqlite3_step(st) == SQLITE_ROW) {
        nombre = columna(0);
        if (columna(1) != QLatin1String("IN"))
            continue;
        filas.push_back(Fila{columna(2), columna(3), columna(4),
                             Currency::fromDouble(sqlite3_column_double(st, 5)).toString(2, true)});
    }
    sqlite3_finalize(st);
    sqlite3_close(db);

    QPdfWriter writer(pdf);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    PaginaBase pag(writer);
    QPainter p;
    if (!p.begin(&writer))
        return false;
    // 277 mm between the margins: the customer (10 mm, first page only),
    // the page header (8), the footer (8), lines of 5 mm.
    const int primera = int((277.0 - 10 - 8 - 8) / 5);
    const int otras = int((277.0 - 8 - 8) / 5);
    const int n = int(filas.size());
    const int paginas = n <= primera ? 1 : 1 + (n - primera + otras - 1) / otras;
    size_t fila = 0;
    for (int pagina = 1; pagina <= paginas; ++pagina) {
        if (pagina > 1)
            writer.newPage();
        double y = 10;
        if (pagina == 1) {
            pag.texto(p, pag.m_negrita, 10, y, 120, 6, Qt::AlignLeft, nombre);
            y += 10;
        }
        pag.texto(p, pag.m_negrita, 10, y, 30, 5, Qt::AlignLeft, QStringLiteral("Artículo"));
        pag.texto(p, pag.m_negrita, 42, y, 100, 5, Qt::AlignLeft, QStringLiteral("Descripción"));
        pag.texto(p, pag.m_negrita, 144, y, 20, 5, Qt::AlignRight, QStringLiteral("Cantidad"));
        pag.texto(p, pag.m_negrita, 170, y, 30, 5, Qt::AlignRight, QStringLiteral("Importe"));
        y += 8;
        const int cuantas = pagina == 1 ? primera : otras;
        for (int k = 0; k < cuantas && fila < filas.size(); ++k, ++fila, y += 5) {
            const Fila &f = filas[fila];
            pag.texto(p, pag.m_normal, 10, y, 30, 5, Qt::AlignLeft, f.articulo);
            pag.texto(p, pag.m_normal, 42, y, 100, 5, Qt::AlignLeft, f.descripcion);
            pag.texto(p, pag.m_normal, 144, y, 20, 5, Qt::AlignRight, f.cantidad);
            pag.texto(p, pag.m_normal, 170, y, 30, 5, Qt::AlignRight, f.importe);
        }
        pag.texto(p, pag.m_normal, 140, 297 - 10 - 8 + 2, 60, 5, Qt::AlignRight,
                  QStringLiteral("Página %1 de %2").arg(pagina).arg(paginas));
    }
    return p.end();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    Regional::reset();
    const QStringList args = app.arguments();
    const qsizetype i = args.indexOf(QStringLiteral("--lado"));
    const QString lado = i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
    const qsizetype o = args.indexOf(QStringLiteral("--salida"));
    const QString salida = o >= 0 && o + 1 < args.size() ? args.at(o + 1) : QDir::currentPath();
    if (lado != QLatin1String("motor") && lado != QLatin1String("base")) {
        std::fprintf(stderr, "usage: impresion_bench --lado motor|base [--salida FOLDER]\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("bench.db"));
    if (!dir.isValid() || !preparaBase(ruta))
        return 1;
    QDir().mkpath(salida);
    const QString pdf = QDir(salida).filePath(QStringLiteral("impresion_%1.pdf").arg(lado));

    const bool motor = lado == QLatin1String("motor");
    if (motor) {
        QFile rpt(dir.filePath(QStringLiteral("BenchFactura.rpt")));
        if (!rpt.open(QIODevice::WriteOnly) || rpt.write(kReporte) < 0)
            return 1;
        rpt.close();
        DB_Dll &db = gDB.get();
        db.gServidor = QStringLiteral("sqlite");
        db.gDBName = ruta;
        db.gUsuario = QStringLiteral("admin");
        db.OpenServerADODB(false, 3, QString(), false, false);
        if (!db.gOpenFlag) {
            std::fprintf(stderr, "the program could not open the database\n");
            return 1;
        }
        InstalaFuenteReportes();
        gReporte->RutaAplicacion = dir.path() + QLatin1Char('/');
    }
    std::vector<double> tiempos;
    for (int corrida = 0; corrida <= kCorridas; ++corrida) {
        QElapsedTimer t;
        t.start();
        if (!(motor ? corridaMotor(pdf) : corridaBase(ruta, pdf)))
            return 1;
        if (corrida > 0) // the first run warms the caches of both sides
            tiempos.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("%s %.2f %ld %lld\n", qPrintable(lado), medicion::mejor(tiempos),
                medicion::picoMemoria(), static_cast<long long>(QFileInfo(pdf).size()));
    return 0;
}
