// The vouchers of a trading and repair business (comprobantes_negocio.sql),
// printed as the voucher mailing prints them and read back from the word
// boxes of each paper (pdftotext -bbox), as an accountant or a tax inspector
// reads them: every line and task once, the lines less the discounts make
// the subtotal, the subtotal and every tax make the total, the voucher's own
// subtotal and total, each tax with its rate, the totals together on the
// last page, every later page headed, and no word past its box or the page
// nor two words in one place.
#include "platform/text/currency.h"
#include "platform/text/regional.h"
#include "tests/printing/impresionpdf.h"
#include "tests/printing/papel.h"

#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

using namespace papeles;
using pdftools::Word;

class PapelesNegocio : public ImpresionPdfPrueba
{
protected:
    void SetUp() override
    {
        ImpresionPdfPrueba::SetUp();
        if (HasFatalFailure())
            return;
        m_decimales = std::exchange(gCantidadDecimales, QStringLiteral("2"));
        QFile fixture(QStringLiteral(RC_PRINTING_FIXTURES "/") + QLatin1String(fixtureSql()));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        ejecuta(QString::fromUtf8(fixture.readAll()));
    }

    void TearDown() override
    {
        gCantidadDecimales = m_decimales;
        ImpresionPdfPrueba::TearDown();
    }

    // The business's vouchers, over the demo database.
    virtual const char *fixtureSql() const { return "comprobantes_negocio.sql"; }

    struct Cpte
    {
        QString tc, id, cuenta; // cuenta: a purchase voucher's supplier
    };

    // The codes of a voucher's lines and tasks, each as often as it has it.
    static QStringList codigos(const Cpte &c)
    {
        QStringList out;
        const QStringList consultas = c.cuenta.isEmpty()
            ? QStringList{QStringLiteral("SELECT IDARTICULO FROM MV_CPTEINSUMOS WHERE TC = '%1' AND IDCOMPROBANTE = '%2'"),
                          QStringLiteral("SELECT IDTAREA FROM MV_CPTETAREAS WHERE TC = '%1' AND IDCOMPROBANTE = '%2'")}
            : QStringList{QStringLiteral("SELECT IDARTICULO FROM C_MV_CPTEINSUMOS WHERE TC = '%1' AND "
                                         "IDCOMPROBANTE = '%2' AND CUENTA = '%3'")};
        for (const QString &sql : consultas) {
            ado::Recordset rs = gDB->gCnn.Execute(c.cuenta.isEmpty() ? sql.arg(c.tc, c.id) : sql.arg(c.tc, c.id, c.cuenta));
            for (; !rs.Eof(); rs.MoveNext())
                out << rs.field(0).Value().toString().trimmed();
        }
        return out;
    }

    static std::pair<Currency, Currency> guardados(const Cpte &c)
    {
        ado::Recordset rs = gDB->gCnn.Execute(
            c.cuenta.isEmpty()
                ? QStringLiteral("SELECT IMPORTE_S_IVA, IMPORTE, NOMBRE FROM MV_CPTE WHERE TC = '%1' AND IDCOMPROBANTE = '%2'")
                      .arg(c.tc, c.id)
                : QStringLiteral("SELECT IMPORTE_S_IVA, IMPORTE, NOMBRE FROM C_MV_CPTE WHERE TC = '%1' AND "
                                 "IDCOMPROBANTE = '%2' AND CUENTA = '%3'")
                      .arg(c.tc, c.id, c.cuenta));
        return {rs.field(0).Value().toCurrency(), rs.field(1).Value().toCurrency()};
    }

    static QString nombre(const Cpte &c)
    {
        ado::Recordset rs = gDB->gCnn.Execute(
            QStringLiteral("SELECT NOMBRE FROM %1 WHERE TC = '%2' AND IDCOMPROBANTE = '%3'")
                .arg(QLatin1String(c.cuenta.isEmpty() ? "MV_CPTE" : "C_MV_CPTE"), c.tc, c.id));
        return rs.field(0).Value().toString();
    }

    // The voucher printed as the voucher mailing prints it: its papers (one
    // per copy).
    QStringList papeles(const Cpte &c)
    {
        for (const QString &pdf : salidas())
            QFile::remove(QDir(m_salida).filePath(pdf));
        m_dialogs->clear();
        gReporte->Opcion(QStringLiteral("PrintFileType"), QStringLiteral("31"));
        imprime(c.tc, c.id, gReporte->DestinoArchivo(), c.cuenta);
        for (const ui::ScriptedDialogs::Shown &d : m_dialogs->shown())
            ADD_FAILURE() << d.title.toStdString() << ": " << d.prompt.toStdString();
        QStringList out;
        for (const QString &pdf : salidas()) {
            guardaMuestra(pdf, c.tc, c.id + QLatin1Char('-') + QString::number(out.size() + 1));
            out << QDir(m_salida).filePath(pdf);
        }
        return out;
    }

    // What every paper of every voucher must show. With `lineasExactas`
    // false (prices rounded to fewer decimals than they have) a line's
    // quantity by its printed price need not make its amount.
    void revisa(const Cpte &c, const Papel &p, bool lineasExactas = true)
    {
        const std::string papel = p.volcado().toStdString();
        EXPECT_EQ(p.fallas(), QStringList()) << papel;

        // Every line and task once.
        const QStringList esperados = codigos(c);
        ASSERT_FALSE(esperados.isEmpty());
        for (const QString &codigo : esperados) {
            qsizetype impresos = 0;
            for (const Papel::Linea &l : p.lineas())
                impresos += l.codigo == codigo;
            EXPECT_EQ(impresos, esperados.count(codigo)) << codigo.toStdString() << "\n" << papel;
        }
        qsizetype conCodigo = 0;
        for (const Papel::Linea &l : p.lineas())
            conCodigo += !l.codigo.isEmpty();
        EXPECT_EQ(conCodigo, esperados.size()) << papel;

        // Each line: quantity by price less its discount makes its amount.
        for (const Papel::Linea &l : p.lineas()) {
            if (!l.cantidad || !l.precio || !lineasExactas)
                continue;
            const Currency bruto = (*l.cantidad * *l.precio).rounded(2);
            EXPECT_EQ(bruto - l.descuento.value_or(Currency()), l.importe) << l.texto.toStdString() << "\n" << papel;
        }

        // The lines less the discounts make the subtotal (on a voucher of
        // letter B, whose prices carry VAT, the total); the subtotal and
        // every tax make the total; both are the voucher's own.
        const auto [neto, total] = guardados(c);
        Currency lineas;
        for (const Papel::Linea &l : p.lineas())
            lineas = lineas + l.importe;
        for (const auto &d : p.descuentos())
            lineas = lineas + d.second;
        ASSERT_TRUE(p.subtotal() && p.total()) << papel;
        EXPECT_EQ(*p.subtotal(), neto) << papel;
        EXPECT_EQ(*p.total(), total) << papel;
        EXPECT_EQ(lineas, c.id.endsWith(QLatin1Char('B')) ? total : neto) << papel;
        Currency impuestos;
        static const QRegularExpression rotulo(
            QStringLiteral("^(IVA|IVA recargo) [0-9]+(,[0-9]+)? %$|^Impuestos internos$"));
        for (const auto &[r, monto] : p.impuestos()) {
            impuestos = impuestos + monto;
            EXPECT_TRUE(rotulo.match(r).hasMatch() || (r == QLatin1String("IVA") && monto == Currency()))
                << r.toStdString() << "\n" << papel;
        }
        EXPECT_EQ(*p.subtotal() + impuestos, *p.total()) << papel;

        // The totals, the amount in words and the payment footer together
        // on the last page.
        for (const auto &[que, pagina] : p.paginasDelPie())
            EXPECT_EQ(pagina, p.paginas()) << que.toStdString() << "\n" << papel;

        // Every later page headed: the voucher's number, its customer and
        // the column headings.
        const QString numero = c.id.left(4) + QLatin1Char('-') + c.id.mid(4, 8);
        const QString primeraDelNombre = nombre(c).section(QLatin1Char(' '), 0, 0);
        for (int pagina = 2; pagina <= p.paginas(); ++pagina) {
            const int titulos = p.encabezado(pagina);
            ASSERT_GE(titulos, 0) << "page " << pagina << "\n" << papel;
            QString arriba;
            for (int i = 0; i < titulos; ++i) {
                if (p.filas().at(i).pagina == pagina)
                    arriba += p.filas().at(i).texto() + QLatin1Char(' ');
            }
            EXPECT_TRUE(arriba.contains(numero)) << "page " << pagina << "\n" << papel;
            EXPECT_TRUE(arriba.contains(primeraDelNombre)) << "page " << pagina << "\n" << papel;
        }
    }

    QString m_decimales;
};

// Every voucher of the business, every copy of it.
TEST_F(PapelesNegocio, EveryPaperAddsUpAndReadsWhole)
{
    const QList<Cpte> cptes = {
        {QStringLiteral("FC"), QStringLiteral("002100000001A"), {}},
        {QStringLiteral("NC"), QStringLiteral("002100000001A"), {}},
        {QStringLiteral("FC"), QStringLiteral("002100000002A"), {}},
        {QStringLiteral("NC"), QStringLiteral("002100000002A"), {}},
        {QStringLiteral("FC"), QStringLiteral("002200000001A"), {}},
        {QStringLiteral("FC"), QStringLiteral("002200000002A"), {}},
        {QStringLiteral("FC"), QStringLiteral("002200000003A"), {}},
        {QStringLiteral("FC"), QStringLiteral("002200000004A"), {}},
        {QStringLiteral("FC"), QStringLiteral("002300000001A"), {}},
        {QStringLiteral("FC"), QStringLiteral("002300000002A"), {}},
        {QStringLiteral("FC"), QStringLiteral("002400000001B"), {}},
        {QStringLiteral("NC"), QStringLiteral("002400000001B"), {}},
        {QStringLiteral("FC"), QStringLiteral("002500000001A"), {}},
        {QStringLiteral("FC"), QStringLiteral("002500000002A"), {}},
        {QStringLiteral("FC"), QStringLiteral("002500000003A"), {}},
        {QStringLiteral("FC"), QStringLiteral("002500000004A"), {}},
        {QStringLiteral("FC"), QStringLiteral("002500000005A"), {}},
        {QStringLiteral("FC"), QStringLiteral("002500000006A"), {}},
        {QStringLiteral("FC"), QStringLiteral("002500000007A"), {}},
        {QStringLiteral("FC"), QStringLiteral("002500000008A"), {}},
        {QStringLiteral("OT"), QStringLiteral("002700000001X"), {}},
        {QStringLiteral("NC"), QStringLiteral("002700000001A"), {}},
        {QStringLiteral("OT"), QStringLiteral("002700000002X"), {}},
        {QStringLiteral("PR"), QStringLiteral("002700000001X"), {}},
        {QStringLiteral("FP"), QStringLiteral("002700000001X"), {}},
        {QStringLiteral("FCC"), QStringLiteral("003100005001A"), QStringLiteral("P0002")},
    };
    for (const Cpte &c : cptes) {
        SCOPED_TRACE((c.tc + QLatin1Char(' ') + c.id).toStdString());
        const QStringList pdfs = papeles(c);
        ASSERT_FALSE(pdfs.isEmpty());
        for (const QString &pdf : pdfs) {
            SCOPED_TRACE(QFileInfo(pdf).fileName().toStdString());
            revisa(c, Papel(pdf));
        }
    }
}

// The cases the business found wrong, each by what its paper must show
// beyond the common checks.
TEST_F(PapelesNegocio, WhatEachPaperShows)
{
    // A total over a hundred million whole, in its box.
    {
        SCOPED_TRACE("large total");
        const Papel p(papeles({QStringLiteral("FC"), QStringLiteral("002200000001A"), {}}).value(0));
        EXPECT_TRUE(p.todo().contains(QStringLiteral("Total 123.456.789,01"))) << p.volcado().toStdString();
        EXPECT_TRUE(p.todo().contains(QStringLiteral("102.030.404,14 102.030.404,14"))) << p.volcado().toStdString();
    }
    // Long texts whole: the customer's name and address, the header note of
    // three lines above the column headings, the article's description and
    // the other concept wrapped in their columns.
    {
        SCOPED_TRACE("long texts");
        const Cpte c{QStringLiteral("FC"), QStringLiteral("002200000002A"), {}};
        const Papel p(papeles(c).value(0));
        ado::Recordset rs = gDB->gCnn.Execute(QStringLiteral(
            "SELECT NOMBRE, DOMICILIO, LOCALIDAD FROM MV_CPTE WHERE TC = 'FC' AND IDCOMPROBANTE = '002200000002A'"));
        QStringList textos{rs.field(0).Value().toString(), rs.field(1).Value().toString(),
                           rs.field(2).Value().toString()};
        ado::Recordset obs = gDB->gCnn.Execute(QStringLiteral(
            "SELECT OBSERVACION FROM MV_CPTE_OBSERV WHERE TC = 'FC' AND IDCOMPROBANTE = '002200000002A' ORDER BY ID"));
        const QStringList nota = obs.field(0).Value().toString().split(QStringLiteral("\r\n"));
        obs.MoveNext();
        textos << nota << obs.field(0).Value().toString();
        ado::Recordset art = gDB->gCnn.Execute(QStringLiteral(
            "SELECT DESCRIPCION FROM MV_CPTEINSUMOS WHERE IDARTICULO = 'LRG-0001'"));
        textos << art.field(0).Value().toString();
        ASSERT_EQ(textos.last().size(), 255);
        for (const QString &t : std::as_const(textos))
            EXPECT_TRUE(p.contieneEnOrden(t)) << t.toStdString() << "\n" << p.volcado().toStdString();
        // Each line of the note on a row of its own, all above the headings.
        const int titulos = p.encabezado(1);
        ASSERT_GE(titulos, 0);
        for (const QString &linea : nota) {
            bool propia = false;
            for (int i = 0; i < titulos; ++i)
                propia = propia || p.filas().at(i).texto() == linea;
            EXPECT_TRUE(propia) << linea.toStdString() << "\n" << p.volcado().toStdString();
        }
    }
    // A line with its own discount shows it.
    {
        SCOPED_TRACE("line discount");
        const Papel p(papeles({QStringLiteral("FC"), QStringLiteral("002300000001A"), {}}).value(0));
        EXPECT_TRUE(p.todo().contains(QStringLiteral("DTO-0001 Compresor de aire de 50 l 2 14.000,00 2.800,00 25.200,00")))
            << p.volcado().toStdString();
    }
    // The general discounts between the lines and the subtotal.
    {
        SCOPED_TRACE("general discounts");
        const Papel p(papeles({QStringLiteral("FC"), QStringLiteral("002300000002A"), {}}).value(0));
        const QString todo = p.todo();
        const qsizetype d1 = todo.indexOf(QStringLiteral("Descuento 10 % -5.000,00"));
        const qsizetype d2 = todo.indexOf(QStringLiteral("Descuento 5 % -2.250,00"));
        const qsizetype sub = todo.indexOf(QStringLiteral("Subtotal 42.750,00"));
        EXPECT_TRUE(d1 >= 0 && d2 > d1 && sub > d2) << p.volcado().toStdString();
    }
    // The purchase form prints each VAT rate under its own label.
    {
        SCOPED_TRACE("purchase");
        const Papel p(papeles({QStringLiteral("FCC"), QStringLiteral("003100005001A"), QStringLiteral("P0002")}).value(0));
        const QString todo = p.todo();
        EXPECT_TRUE(todo.contains(QStringLiteral("IVA 21 % 21.000,00"))) << p.volcado().toStdString();
        EXPECT_TRUE(todo.contains(QStringLiteral("IVA 10,5 % 7.350,00"))) << p.volcado().toStdString();
    }
    // The lines that fill the first page: the totals move whole to the
    // second, under its heading.
    {
        SCOPED_TRACE("totals together");
        const Papel p(papeles({QStringLiteral("FC"), QStringLiteral("002200000003A"), {}}).value(0));
        EXPECT_EQ(p.paginas(), 2) << p.volcado().toStdString();
    }
    // The repair of 62 articles and 22 tasks: two pages, the second headed.
    {
        SCOPED_TRACE("many lines");
        const Papel p(papeles({QStringLiteral("FC"), QStringLiteral("002200000004A"), {}}).value(0));
        EXPECT_GE(p.paginas(), 2) << p.volcado().toStdString();
        EXPECT_GE(p.encabezado(2), 0) << p.volcado().toStdString();
    }
}

// An electronic invoice or credit note printed first at other workstations
// (another computer, another user of this one), then here: every line once,
// on each electronic form (with and without the QR code).
TEST_F(PapelesNegocio, ElectronicVouchersPrintEachLineOnceWhoeverPrintedThemBefore)
{
    const QList<Cpte> cptes = {
        {QStringLiteral("FC"), QStringLiteral("002100000001A"), {}},
        {QStringLiteral("NC"), QStringLiteral("002100000001A"), {}},
        {QStringLiteral("FC"), QStringLiteral("002100000002A"), {}},
        {QStringLiteral("NC"), QStringLiteral("002100000002A"), {}},
    };
    const QList<InfoSistema::Identidad> otros = {{QStringLiteral("PC-Caja2"), QStringLiteral("beto")},
                                                 {QStringLiteral("PC-Caja1"), QStringLiteral("carla")}};
    for (const Cpte &c : cptes) {
        SCOPED_TRACE((c.tc + QLatin1Char(' ') + c.id).toStdString());
        for (const InfoSistema::Identidad &otro : otros) {
            InfoSistema::setIdentidad(otro);
            gPuesto = (otro.equipo + QLatin1Char('|') + otro.usuario).toUpper();
            papeles(c);
        }
        InfoSistema::setIdentidad(InfoSistema::Identidad{QStringLiteral("PC-Caja1"), QStringLiteral("ana")});
        gPuesto = QStringLiteral("PC-CAJA1|ANA");
        const QStringList pdfs = papeles(c);
        ASSERT_FALSE(pdfs.isEmpty());
        for (const QString &pdf : pdfs)
            revisa(c, Papel(pdf));
    }
}

// An electronic invoice B and credit note B to a final consumer print
// through the default forms, with their authorisation code and their QR
// code (voucher codes 6 and 8 of the tax agency), and no dialog; so does a
// debit note B of no amount (code 7), whose QR picture also reads as a
// stray barcode to the reading tool.
TEST_F(PapelesNegocio, ElectronicVouchersBPrintWithTheirQrAndCae)
{
    ejecuta(QStringLiteral(
        "INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, NOMBRE, CondicionIva, documentotipo, "
        "documentonumero, MONEDA, IMPORTE, IMPORTE_S_IVA, AlicIva, ImporteIva) VALUES ('ND', '009000003110B', 0, "
        "'2020-11-15 00:00:00', 'C0001', 'Construcciones del Sur S.A.', 'RI', 80, '30-91361628-5', '   1', 0, 0, 21, "
        "0);"
        "INSERT INTO MV_CPTE_ELECTRONICOS (TC, IDCOMPROBANTE, CAE, FECHA_CPTE) VALUES ('ND', '009000003110B', "
        "'78013916549255', '2021-03-01 00:00:00');"
        "INSERT INTO MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION, IDUNIDAD, CANTIDAD, "
        "IMPORTE, PorcDto, TOTAL, IMPORTE_S_IVA, AlicIVA) VALUES ('ND', '009000003110B', 0, 'DEV-001', 'Devolución', "
        "'KG', -0.179, 0, 0, 0, 0, 21)"));
    const struct
    {
        Cpte c;
        qint64 cae;
        int codigo;
    } casos[] = {
        {{QStringLiteral("FC"), QStringLiteral("002400000001B"), {}}, 75160000000031, 6},
        {{QStringLiteral("NC"), QStringLiteral("002400000001B"), {}}, 75160000000032, 8},
        {{QStringLiteral("ND"), QStringLiteral("009000003110B"), {}}, 78013916549255, 7},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE((caso.c.tc + QLatin1Char(' ') + caso.c.id).toStdString());
        const QStringList pdfs = papeles(caso.c);
        ASSERT_FALSE(pdfs.isEmpty());
        const Papel p(pdfs.first());
        EXPECT_TRUE(p.todo().contains(QString::number(caso.cae))) << p.volcado().toStdString();
        // The letter's box: the letter over the tax agency's code.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("COD\\. B %1 ").arg(caso.codigo, 2, 10, QLatin1Char('0')))
                        .match(p.todo())
                        .hasMatch())
            << p.volcado().toStdString();
        const QJsonObject datos = pdftools::taxQrData(pdfs.first());
        ASSERT_FALSE(datos.isEmpty()) << "no picture of the PDF decodes as the QR code";
        EXPECT_EQ(datos.value(QStringLiteral("tipoCmp")).toInt(), caso.codigo);
        EXPECT_EQ(qint64(datos.value(QStringLiteral("codAut")).toDouble()), caso.cae);
    }
}

// Every figure box of every form holds the largest amount a voucher stores
// (99.999.999.999.999,99): the figure prints whole, inside its box, on each
// sale form and on the purchase form.
TEST_F(PapelesNegocio, EveryFigureBoxHoldsTheLargestAmount)
{
    const QString mayor = QStringLiteral("99999999999999.75");
    ejecuta(QStringLiteral(
        "INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, NOMBRE, CondicionIva, MONEDA, IMPORTE, "
        "IMPORTE_S_IVA, AlicIva, ImporteIva, AlicIva2, ImporteIva2, ImporteImpuestosInternos, AlicIvaRec, "
        "ImporteIvaRec, PORCDESCUENTO1, IMPDESCUENTO1) VALUES ('FC', '002800000001A', 0, '2025-05-02 00:00:00', "
        "'C0001', 'Construcciones del Sur S.A.', 'RI', '   1', %1, %1, 21, %1, 10.5, %1, %1, 10.5, %1, 10, %1);"
        "INSERT INTO MV_CPTE_ELECTRONICOS (TC, IDCOMPROBANTE, CAE, FECHA_CPTE) VALUES ('FC', '002800000001A', "
        "'75170000000041', '2025-05-02 00:00:00');"
        "INSERT INTO MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION, IDUNIDAD, CANTIDAD, "
        "IMPORTE, PorcDto, TOTAL, IMPORTE_S_IVA, AlicIVA) VALUES ('FC', '002800000001A', 0, 'MAX-0001', 'Obra "
        "completa', 'UN', 1, %1, 0, %1, %1, 21);"
        "INSERT INTO MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDTAREA, DESCRIPCION, HORAS, VALORHORA, "
        "valorHora_S_Iva, TOTAL) VALUES ('FC', '002800000001A', 0, 'MAX-T', 'Dirección de obra', 60, %1, %1, %1);"
        "INSERT INTO MV_CPTE_OBSERV (TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO_OBS, OBSERVACION, IMPORTE, "
        "IMPORTE_S_IVA) VALUES ('FC', '002800000001A', 0, 'OC', 'Flete', %1, %1);"
        "INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, FECHA, NOMBRE, IMPORTE, IMPORTE_S_IVA, AlicIva, "
        "ImporteIva, AlicIva2, ImporteIva2, ImporteImpuestosInternos, AlicIvaRec, ImporteIvaRec, PORCDESCUENTO1, "
        "IMPDESCUENTO1) VALUES ('FCC', '003100005002A', 'P0002', '2025-05-02 00:00:00', 'Insumos Industriales Cuyo "
        "SRL', %1, %1, 21, %1, 10.5, %1, %1, 10.5, %1, 10, %1);"
        "INSERT INTO C_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, CUENTA, IDARTICULO, DESCRIPCION, IDUNIDAD, CANTIDAD, "
        "IMPORTE, TOTAL) VALUES ('FCC', '003100005002A', 'P0002', 'MAX-0001', 'Obra completa', 'UN', 1, %1, %1)")
                .arg(mayor));
    const QString figura = QStringLiteral("99.999.999.999.999,75");
    const QStringList formularios = {
        QStringLiteral("FC.RPT"),
        QStringLiteral("FacturaA.rpt"),
        QStringLiteral("FacturaA_Duplicado.rpt"),
        QStringLiteral("efactura/eFC-A.RPT"),
        QStringLiteral("efactura/eFC-A_SINQR.RPT"),
        QStringLiteral("efactura/eNC-A.RPT"),
        QStringLiteral("efactura/eNC-A_SINQR.RPT"),
        QStringLiteral("efactura/eFC-B.RPT"),
        QStringLiteral("efactura/eFC-B_SINQR.RPT"),
        QStringLiteral("efactura/eNC-B.RPT"),
        QStringLiteral("efactura/eNC-B_SINQR.RPT"),
        QStringLiteral("efactura/eND-A.RPT"),
        QStringLiteral("efactura/eND-A_SINQR.RPT"),
        QStringLiteral("efactura/eND-B.RPT"),
        QStringLiteral("efactura/eND-B_SINQR.RPT"),
        QStringLiteral("NP.RPT"),
        QStringLiteral("OT.RPT"),
        QStringLiteral("PR.RPT"),
        QStringLiteral("FP.RPT"),
        QStringLiteral("ParteConsumoPE.rpt"),
        QStringLiteral("CpteCompras.RPT"),
    };
    // Every form at two decimals; the price, four decimals wide, on the
    // sale forms' and the purchase form's price column too.
    QList<std::pair<QString, int>> casos;
    for (const QString &formulario : formularios)
        casos.append({formulario, 2});
    for (const char *formulario : {"FC.RPT", "efactura/eND-A.RPT", "CpteCompras.RPT"})
        casos.append({QLatin1String(formulario), 4});
    for (const auto &[formulario, decimales] : casos) {
        SCOPED_TRACE(formulario.toStdString() + " " + std::to_string(decimales));
        gCantidadDecimales = QString::number(decimales);
        const QString precio = figura + QString(decimales - 2, QLatin1Char('0'));
        const bool compra = formulario == QLatin1String("CpteCompras.RPT");
        const QString tc = compra ? QStringLiteral("FCC") : QStringLiteral("FC");
        const QString id = compra ? QStringLiteral("003100005002A") : QStringLiteral("002800000001A");
        for (const QString &pdf : salidas())
            QFile::remove(QDir(m_salida).filePath(pdf));
        m_dialogs->clear();
        gReporte->Opcion(QStringLiteral("PrintFileType"), QStringLiteral("31"));
        QString tipo = tc;
        GeneraAuxiliarComprobantes(tipo, id.mid(0, 4), id.mid(4, 8), id.mid(12, 1), QStringLiteral("0"), 3, QString(),
                                   QString(), QString(), QString(), QString(), QString(), QString(), false);
        QStringList orden{QString()};
        QString seleccion = compra ? QStringLiteral("{C_MV_CPTE.CUENTA}= 'P0002'") : QString();
        qint16 destino = gReporte->DestinoArchivo();
        bool contable = false;
        ImprimirComprobante(tc, id, QStringLiteral("0"), tc, orden, seleccion, {QString()}, destino, false, QString(),
                            m_programa.filePath(formulario), contable, false);
        EXPECT_EQ(m_dialogs->count(), 0) << (m_dialogs->count() ? m_dialogs->last().prompt.toStdString() : "");
        ASSERT_EQ(salidas().size(), 1);
        guardaMuestra(salidas().first(), formulario.section(QLatin1Char('/'), -1) + QString::number(decimales), id);
        const Papel p(QDir(m_salida).filePath(salidas().first()));
        EXPECT_EQ(p.fallas(), QStringList()) << p.volcado().toStdString();
        // Price and amount of the line, the subtotal, the total and, on the
        // sale forms, the task's rate and amount and each tax.
        const qsizetype veces = p.todo().count(figura);
        EXPECT_GE(veces, 7) << p.volcado().toStdString();
        EXPECT_TRUE(p.todo().contains(precio)) << p.volcado().toStdString();
        for (const Papel::Fila &f : p.filas()) {
            for (const Word &w : f.palabras) {
                if (w.text.contains(QLatin1String("99.999"))) {
                    EXPECT_TRUE(w.text == figura || w.text == QLatin1Char('-') + figura || w.text == precio)
                        << w.text.toStdString();
                }
            }
        }
    }
}

// The vouchers of a wholesale food distributor (comprobantes_distribuidora.sql),
// its own company in place of the demo's.
class PapelesDistribuidora : public PapelesNegocio
{
protected:
    const char *fixtureSql() const override { return "comprobantes_distribuidora.sql"; }

    // A column of the voucher's row.
    static Variant dato(const Cpte &c, const char *columna)
    {
        ado::Recordset rs = gDB->gCnn.Execute(QStringLiteral("SELECT %1 FROM MV_CPTE WHERE TC = '%2' AND IDCOMPROBANTE = '%3'")
                                                  .arg(QLatin1String(columna), c.tc, c.id));
        return rs.field(0).Value();
    }

    // The unit price each line and task code stores.
    static QHash<QString, Currency> precios(const Cpte &c)
    {
        QHash<QString, Currency> out;
        for (const char *sql : {"SELECT IDARTICULO, IMPORTE FROM MV_CPTEINSUMOS WHERE TC = '%1' AND IDCOMPROBANTE = '%2'",
                                "SELECT IDTAREA, VALORHORA FROM MV_CPTETAREAS WHERE TC = '%1' AND IDCOMPROBANTE = '%2'"}) {
            ado::Recordset rs = gDB->gCnn.Execute(QString::fromLatin1(sql).arg(c.tc, c.id));
            for (; !rs.Eof(); rs.MoveNext())
                out.insert(rs.field(0).Value().toString().trimmed(), rs.field(1).Value().toCurrency());
        }
        return out;
    }
};

// The electronic debit notes A and B print on electronic forms of their own,
// each copy: titled as debit notes with the tax agency's code of their
// letter, their CAE and its due date, the QR code from its start date on
// (decoding to the voucher's own figures) and none before it; their lines
// add up. No box warns of a missing form.
TEST_F(PapelesDistribuidora, ElectronicDebitNotesPrintOnTheirFormsWithCaeDueDateAndQr)
{
    const struct
    {
        Cpte c;
        const char *codigo;
        const char *cae;
        const char *vencimiento;
        bool qr;
    } casos[] = {
        {{QStringLiteral("ND"), QStringLiteral("004100000001A"), {}}, "02", "75190000000101", "16/05/2025", true},
        {{QStringLiteral("ND"), QStringLiteral("004100000002A"), {}}, "02", "70500000000102", "20/12/2020", false},
        {{QStringLiteral("ND"), QStringLiteral("004200000001B"), {}}, "07", "75190000000103", "17/05/2025", true},
        {{QStringLiteral("ND"), QStringLiteral("004200000002B"), {}}, "07", "71030000000104", "25/01/2021", false},
    };
    for (const auto &caso : casos) {
        const Cpte &c = caso.c;
        SCOPED_TRACE((c.tc + QLatin1Char(' ') + c.id).toStdString());
        const QStringList pdfs = papeles(c);
        ASSERT_EQ(pdfs.size(), 2); // the electronic vouchers' two copies
        for (const QString &pdf : pdfs) {
            SCOPED_TRACE(QFileInfo(pdf).fileName().toStdString());
            const Papel p(pdf);
            revisa(c, p);
            const QString todo = p.todo();
            const std::string papel = p.volcado().toStdString();
            EXPECT_TRUE(todo.contains(QStringLiteral("NOTA DE DÉBITO"))) << papel;
            EXPECT_FALSE(todo.contains(QStringLiteral("FACTURA"))) << papel;
            EXPECT_TRUE(QRegularExpression(QStringLiteral("COD\\. %1 %2 ").arg(c.id.right(1), QLatin1String(caso.codigo)))
                            .match(todo)
                            .hasMatch())
                << papel;
            EXPECT_TRUE(todo.contains(QStringLiteral("CAE N° ") + QLatin1String(caso.cae))) << papel;
            EXPECT_TRUE(todo.contains(QStringLiteral("Fecha de Vto. de CAE ") + QLatin1String(caso.vencimiento)))
                << papel;
            const QJsonObject qr = pdftools::taxQrData(pdf);
            if (!caso.qr) {
                EXPECT_TRUE(qr.isEmpty()) << "a QR code before its start date";
                continue;
            }
            ASSERT_FALSE(qr.isEmpty()) << "no picture of the PDF decodes as the QR code";
            EXPECT_EQ(qr.value(QStringLiteral("ver")).toInt(), 1);
            EXPECT_EQ(qr.value(QStringLiteral("fecha")).toString(),
                      dato(c, "FECHA").toDateTime().toString(QStringLiteral("yyyy-MM-dd")));
            EXPECT_EQ(qint64(qr.value(QStringLiteral("cuit")).toDouble()), 30718889994);
            EXPECT_EQ(qr.value(QStringLiteral("ptoVta")).toInt(), c.id.left(4).toInt());
            EXPECT_EQ(qr.value(QStringLiteral("tipoCmp")).toInt(), QString::fromLatin1(caso.codigo).toInt());
            EXPECT_EQ(qr.value(QStringLiteral("nroCmp")).toInt(), c.id.mid(4, 8).toInt());
            EXPECT_EQ(Currency::fromDouble(qr.value(QStringLiteral("importe")).toDouble()), guardados(c).second);
            EXPECT_EQ(qr.value(QStringLiteral("moneda")).toString(), QStringLiteral("PES"));
            EXPECT_EQ(qr.value(QStringLiteral("ctz")).toDouble(), 1);
            EXPECT_EQ(qr.value(QStringLiteral("tipoDocRec")).toInt(), dato(c, "documentotipo").toString().toInt());
            EXPECT_EQ(QString::number(qint64(qr.value(QStringLiteral("nroDocRec")).toDouble())),
                      dato(c, "documentonumero").toString().remove(QLatin1Char('-')));
            EXPECT_EQ(qr.value(QStringLiteral("tipoCodAut")).toString(), QStringLiteral("A"));
            EXPECT_EQ(QString::number(qint64(qr.value(QStringLiteral("codAut")).toDouble())), QLatin1String(caso.cae));
        }
    }
}

// Electronic invoices of letters C and M, whose electronic forms are not
// there, print on no other form, not even on one the caller names: the
// operator reads that a paper would carry neither the CAE nor the QR code,
// once, and no file is written.
TEST_F(PapelesDistribuidora, ElectronicVouchersWithoutAFormOfTheirLetterDoNotPrint)
{
    const QString todos = QStringLiteral("Todos"), plano = m_programa.filePath(QStringLiteral("FC.RPT"));
    const QString c = QStringLiteral("004500000001C"), m = QStringLiteral("004600000001M");
    for (const auto &[id, archivo] : {std::pair{c, todos}, std::pair{m, todos}, std::pair{c, plano}}) {
        SCOPED_TRACE(id.toStdString() + " " + archivo.toStdString());
        for (const QString &pdf : salidas())
            QFile::remove(QDir(m_salida).filePath(pdf));
        m_dialogs->clear();
        gReporte->Opcion(QStringLiteral("PrintFileType"), QStringLiteral("31"));
        QString tipo = QStringLiteral("FC");
        GeneraAuxiliarComprobantes(tipo, id.mid(0, 4), id.mid(4, 8), id.mid(12, 1), QStringLiteral("0"), 3, QString(),
                                   QString(), QString(), QString(), QString(), QString(), QString(), false);
        QStringList orden{QString()};
        QString seleccion;
        qint16 destino = gReporte->DestinoArchivo();
        bool contable = false;
        ImprimirComprobante(QStringLiteral("FC"), id, QStringLiteral("0"), QStringLiteral("FC"), orden, seleccion,
                            {QString()}, destino, false, QString(), archivo, contable, false);
        EXPECT_EQ(salidas(), QStringList());
        ASSERT_EQ(m_dialogs->count(), 1);
        const QString aviso = m_dialogs->last().prompt;
        EXPECT_TRUE(aviso.startsWith(QStringLiteral("El comprobante electrónico FC ") + id.left(4) + QLatin1Char('-')
                                     + id.mid(4, 8) + QLatin1Char(' ') + id.right(1) + QStringLiteral(" no se imprime")))
            << aviso.toStdString();
        EXPECT_TRUE(aviso.contains(QStringLiteral("efactura/eFC-") + id.right(1) + QStringLiteral(".RPT")))
            << aviso.toStdString();
        EXPECT_TRUE(aviso.contains(QStringLiteral("no llevaría su CAE ni su código QR"))) << aviso.toStdString();
        EXPECT_EQ(m_dialogs->last().title, QStringLiteral("Aviso al Operador"));
    }
}

// Prices and a task's rate of four decimals, on an electronic invoice A and
// on a plain one (the invoice A form and its duplicate): at a decimals
// setting of 4 each prints whole, so that quantity by price makes the
// line's amount; at 2 each prints rounded to cents, as the print rows
// write it. The amounts print with cents either way, and every paper adds
// up to the voucher's own subtotal and total.
TEST_F(PapelesDistribuidora, UnitPricesPrintWithTheDecimalsOfTheSetting)
{
    const QList<Cpte> cptes = {{QStringLiteral("FC"), QStringLiteral("004300000001A"), {}},
                               {QStringLiteral("FC"), QStringLiteral("004400000001A"), {}}};
    for (const int decimales : {4, 2}) {
        SCOPED_TRACE(decimales);
        gCantidadDecimales = QString::number(decimales);
        for (const Cpte &c : cptes) {
            SCOPED_TRACE((c.tc + QLatin1Char(' ') + c.id).toStdString());
            const QHash<QString, Currency> guardado = precios(c);
            const QStringList pdfs = papeles(c);
            ASSERT_EQ(pdfs.size(), 2);
            for (const QString &pdf : pdfs) {
                SCOPED_TRACE(QFileInfo(pdf).fileName().toStdString());
                const Papel p(pdf);
                revisa(c, p, decimales == 4);
                qsizetype conPrecio = 0;
                for (const Papel::Linea &l : p.lineas()) {
                    if (l.codigo.isEmpty())
                        continue;
                    ++conPrecio;
                    const Currency precio = guardado.value(l.codigo);
                    EXPECT_EQ(l.textoPrecio, precio.rounded(decimales).toString(Regional::current(), decimales, true))
                        << l.texto.toStdString() << "\n" << p.volcado().toStdString();
                }
                EXPECT_EQ(conPrecio, guardado.size()) << p.volcado().toStdString();
            }
        }
    }
    // The case as the business met it: a thousand kilos at 1,2345 make
    // 1.234,50.
    gCantidadDecimales = QStringLiteral("4");
    const Papel p(papeles(cptes.first()).value(0));
    EXPECT_TRUE(p.todo().contains(QStringLiteral("AZU-001 Azúcar común tipo A (kg) 1000 1,2345 1.234,50")))
        << p.volcado().toStdString();
}

// An electronic invoice whose authorisation carries no date (which decides
// between the forms with and without QR code) asks the operator; left
// there, it prints on no form, not on the plain ones of the report table.
TEST_F(PapelesDistribuidora, AnElectronicVoucherLeftAtAnErrorOfItsFormDoesNotPrint)
{
    ejecuta(QStringLiteral("UPDATE MV_CPTE_ELECTRONICOS SET FECHA_CPTE = NULL WHERE IDCOMPROBANTE = '004300000001A'"));
    for (const QString &pdf : salidas())
        QFile::remove(QDir(m_salida).filePath(pdf));
    m_dialogs->clear();
    m_dialogs->answer(ui::vbAbort);
    gReporte->Opcion(QStringLiteral("PrintFileType"), QStringLiteral("31"));
    imprime(QStringLiteral("FC"), QStringLiteral("004300000001A"), gReporte->DestinoArchivo());
    EXPECT_EQ(salidas(), QStringList());
    ASSERT_EQ(m_dialogs->count(), 1);
    EXPECT_TRUE(m_dialogs->last().title.contains(QStringLiteral("NombreReporte$"))) << m_dialogs->last().title.toStdString();
}

// A unit price as wide as its column (six decimals) prints clear of the
// quantity beside it, on a sale form and on the purchase form: run together
// with it, "22,678" and "38.614,104200" would read as one figure.
TEST_F(PapelesDistribuidora, APriceAsWideAsItsColumnStaysClearOfTheQuantity)
{
    ejecuta(QStringLiteral(
        "INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, NOMBRE, CondicionIva, MONEDA, IMPORTE, "
        "IMPORTE_S_IVA, AlicIva, ImporteIva) VALUES ('FC', '004700000001A', 0, '2025-05-12 00:00:00', 'D0001', "
        "'Supermercados del Litoral S.A.', 'RI', '   1', 1059585.70, 875690.66, 21, 183895.04);"
        "INSERT INTO MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION, IDUNIDAD, CANTIDAD, "
        "IMPORTE, PorcDto, TOTAL, IMPORTE_S_IVA, AlicIVA) VALUES ('FC', '004700000001A', 0, 'CAF-GRA', 'Café en "
        "grano (kg)', 'KG', 22.678, 38614.1042, 0, 875690.66, 38614.1042, 21);"
        "INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, FECHA, NOMBRE, IMPORTE, IMPORTE_S_IVA, AlicIva, "
        "ImporteIva) VALUES ('FCC', '004800000001A', 'P0002', '2025-05-12 00:00:00', 'Insumos Industriales Cuyo "
        "SRL', 522836.68, 432096.43, 21, 90740.25);"
        "INSERT INTO C_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, CUENTA, IDARTICULO, DESCRIPCION, IDUNIDAD, CANTIDAD, "
        "IMPORTE, TOTAL) VALUES ('FCC', '004800000001A', 'P0002', 'CAM-FRI', 'Cámara de frío', 'UN', 3.5, "
        "123456.1234, 432096.43)"));
    gCantidadDecimales = QStringLiteral("6");
    const struct
    {
        Cpte c;
        const char *linea;
    } casos[] = {
        {{QStringLiteral("FC"), QStringLiteral("004700000001A"), {}}, "CAF-GRA Café en grano (kg) 22,678 38.614,104200 875.690,66"},
        {{QStringLiteral("FCC"), QStringLiteral("004800000001A"), QStringLiteral("P0002")},
         "CAM-FRI Cámara de frío 3,50 123.456,123400 432.096,43"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE((caso.c.tc + QLatin1Char(' ') + caso.c.id).toStdString());
        const QStringList pdfs = papeles(caso.c);
        ASSERT_FALSE(pdfs.isEmpty());
        for (const QString &pdf : pdfs) {
            const Papel p(pdf);
            revisa(caso.c, p);
            EXPECT_TRUE(p.todo().contains(QString::fromUtf8(caso.linea))) << p.volcado().toStdString();
        }
    }
}

} // namespace

// A line's own discount prints as what its quantity by its price, as both
// print, rounded to cents (a half away from zero), is more than its amount,
// so that the line adds up on paper: also where that product has a half
// cent (73,3 x 801,75 = 58.768,275) or more decimals than four
// (0,427 x 64,11 = 27,37497), at either decimals setting.
TEST_F(PapelesDistribuidora, ALineDiscountMakesTheLineAddUpAtThePrintedFigures)
{
    ejecuta(QStringLiteral(
        "INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, NOMBRE, CondicionIva, MONEDA, IMPORTE, "
        "IMPORTE_S_IVA, AlicIva, ImporteIva) VALUES ('FC', '004900000001A', 0, '2025-05-12 00:00:00', 'D0001', "
        "'Supermercados del Litoral S.A.', 'RI', '   1', 70573.00, 58324.79, 21, 12248.21);"
        "INSERT INTO MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION, IDUNIDAD, CANTIDAD, "
        "IMPORTE, PorcDto, TOTAL, IMPORTE_S_IVA, AlicIVA) VALUES "
        "('FC', '004900000001A', 0, 'DSC-001', 'Queso en hormas', 'KG', 73.3, 801.75, 0.82, 58286.23, 801.75, 21), "
        "('FC', '004900000001A', 0, 'DSC-002', 'Dulce de leche', 'UN', 1, 14.945, 9.27, 13.56, 14.945, 21), "
        "('FC', '004900000001A', 0, 'DSC-003', 'Pimienta molida', 'KG', 0.427, 64.1134, 8.68, 25.00, 64.1134, 21)"));
    const Cpte c{QStringLiteral("FC"), QStringLiteral("004900000001A"), {}};
    const struct
    {
        int decimales;
        QStringList lineas;
    } casos[] = {
        {4,
         {QStringLiteral("DSC-001 Queso en hormas 73,3 801,7500 482,05 58.286,23"),
          QStringLiteral("DSC-002 Dulce de leche 1 14,9450 1,39 13,56"),
          QStringLiteral("DSC-003 Pimienta molida 0,427 64,1134 2,38 25,00")}},
        {2,
         {QStringLiteral("DSC-001 Queso en hormas 73,3 801,75 482,05 58.286,23"),
          QStringLiteral("DSC-002 Dulce de leche 1 14,94 1,38 13,56"),
          QStringLiteral("DSC-003 Pimienta molida 0,427 64,11 2,37 25,00")}},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.decimales);
        gCantidadDecimales = QString::number(caso.decimales);
        const QStringList pdfs = papeles(c);
        ASSERT_FALSE(pdfs.isEmpty());
        for (const QString &pdf : pdfs) {
            const Papel p(pdf);
            EXPECT_EQ(p.fallas(), QStringList()) << p.volcado().toStdString();
            QStringList impresas;
            for (const Papel::Linea &l : p.lineas())
                impresas << l.texto;
            EXPECT_EQ(impresas, caso.lineas) << p.volcado().toStdString();
        }
    }
}
