#include "platform/report/reportdocument.h"

#include "platform/report/valueformats.h"

#include "platform/text/currency.h"
#include "platform/text/regional.h"
#include "tests/common/pdftools.h"
#include "tests/platform/report/reportfixture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

namespace {

class ReportDocument : public ReportFixture
{
protected:
    // The PDF's text with runs of blanks made one.
    QString texto(const QString &pdf) { return pdftools::text(pdf).simplified(); }

    report::PrintRequest conEmpresa(const QString &empresa)
    {
        report::PrintRequest pedido;
        pedido.formulas << qMakePair(QStringLiteral("Empresa"), empresa);
        return pedido;
    }

    // The failure of opening a report with the request, as its number and text.
    report::ReportError falla(const QString &reporte, const report::PrintRequest &pedido = {})
    {
        try {
            report::ReportDocument::open(ruta(reporte), pedido, m_fuente, false);
        } catch (const report::ReportError &e) {
            return e;
        }
        return report::ReportError(0, QString());
    }
};

} // namespace

TEST_F(ReportDocument, PrintsFieldsFormulasAndGroupTotals)
{
    reportesDePrueba();
    asientos(8);
    const QString t = texto(pdf(QStringLiteral("lineas.rpt"), conEmpresa(QStringLiteral("O'Higgins S.A."))));
    EXPECT_TRUE(t.startsWith(QStringLiteral("O'Higgins S.A. CUENTA Asiento 1 51010101 Materias primas Línea 1 100,00")))
        << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("21010101 Proveedores Línea 3 120,00"))) << t.toStdString();
    EXPECT_EQ(t.count(QStringLiteral("Total asiento 150,00 150,00")), 2) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Asiento 2"))) << t.toStdString();
    EXPECT_TRUE(t.endsWith(QStringLiteral("Página 1 de 1"))) << t.toStdString();
    // The subreport was not asked for; the report's own formula value
    // stands where none is assigned.
    EXPECT_FALSE(t.contains(QStringLiteral("Planta norte")));
    EXPECT_TRUE(texto(pdf(QStringLiteral("Lineas.rpt"))).startsWith(QStringLiteral("sin nombre")));
}

TEST_F(ReportDocument, SubreportPrintsOnlyWhenNamed)
{
    reportesDePrueba();
    asientos(8);
    report::PrintRequest pedido;
    pedido.subreports = QStringList{QString(), QStringLiteral("cc"), QString()};
    const QString t = texto(pdf(QStringLiteral("Lineas.rpt"), pedido));
    EXPECT_EQ(t.count(QStringLiteral("Centro Planta norte 30,00 Centro Administración 70,00")), 2) << t.toStdString();
    // Under the line it belongs to, before the next one.
    EXPECT_LT(t.indexOf(QStringLiteral("Línea 1")), t.indexOf(QStringLiteral("Planta norte")));
    EXPECT_LT(t.indexOf(QStringLiteral("Planta norte")), t.indexOf(QStringLiteral("Línea 2")));
}

TEST_F(ReportDocument, PagesFollowTheRows)
{
    // 257 mm between the page header and footer hold 25 lines of 10 mm.
    escribe(QStringLiteral("Paginas.rpt"), R"(<report name="Paginas">
  <page size="A4" margin="10"/>
  <data table="MV_ASIENTOS"><sort field="MV_ASIENTOS.SECUENCIA"/></data>
  <pageHeader height="10"><text x="0" y="0" width="40" height="6">Encabezado</text></pageHeader>
  <detail height="10"><field field="MV_ASIENTOS.DETALLE" x="0" y="0" width="60" height="6"/></detail>
  <pageFooter height="10"><pageNumber format="Hoja %1/%2" x="0" y="0" width="40" height="6"/></pageFooter>
</report>)");
    struct Caso
    {
        int lineas;
        int paginas;
    };
    int hechas = 0;
    for (const Caso c : {Caso{1, 1}, Caso{40, 2}, Caso{200, 8}}) {
        SCOPED_TRACE(c.lineas);
        ASSERT_TRUE(m_db.exec(QStringLiteral("DELETE FROM MV_ASIENTOSCCOSTO; DELETE FROM MV_ASIENTOS")));
        asientos(c.lineas);
        const QString archivo = pdf(QStringLiteral("Paginas.rpt"), {}, ruta(QStringLiteral("p%1.pdf").arg(++hechas)));
        EXPECT_EQ(pdftools::pages(archivo), c.paginas);
        EXPECT_EQ(pdftools::pageSizeMm(archivo), QStringLiteral("210 x 297"));
        const QString t = texto(archivo);
        EXPECT_EQ(t.count(QStringLiteral("Encabezado")), c.paginas);
        EXPECT_TRUE(t.contains(QStringLiteral("Hoja %1/%1").arg(c.paginas))) << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("Línea %1 ").arg(c.lineas))) << t.toStdString();
    }
}

TEST_F(ReportDocument, PictureDrawnAndRichTextShownAsPlainLines)
{
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    escribe(QStringLiteral("LOGO.png"), png);
    escribe(QStringLiteral("Obs.rpt"), R"(<report name="Obs">
  <page width="100" height="80" margin="5"/>
  <data table="MV_ASIENTOS"/>
  <reportHeader height="12"><picture file="logo.png" x="0" y="0" width="20" height="10"/></reportHeader>
  <detail height="5">
    <field field="MV_ASIENTOS.DETALLE" rtf="plain" canGrow="true" x="0" y="0" width="80" height="5"/>
  </detail>
</report>)");
    ASSERT_TRUE(m_db.exec(QStringLiteral(
        "INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, FECHA, "
        "[DEBE-HABER], IMPORTE, DETALLE) VALUES (2025, 1, 1, '2', '1', 1, '2025-01-01', 'D', 1, "
        "'{\\rtf1\\ansi\\deff0 {\\fonttbl{\\f0 Arial;}}Primera l\\''ednea\\par Segunda}')")))
        << m_db.error().toStdString();
    const QString archivo = pdf(QStringLiteral("obs.rpt"));
    EXPECT_EQ(pdftools::images(archivo), 1);
    EXPECT_EQ(pdftools::pageSizeMm(archivo), QStringLiteral("100 x 80"));
    const QString t = pdftools::text(archivo);
    EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("Primera línea\\s*\\n\\s*Segunda")))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("rtf")));
    EXPECT_FALSE(t.contains(QStringLiteral("Arial")));
}

// Inside a band, a text that grows pushes down what stands below it (and
// the band grows), while what stands beside it stays; a text wider than its
// box prints smaller inside it; a word longer than a whole line breaks.
TEST_F(ReportDocument, GrowingTextsPushDownAndWideTextsShrinkIntoTheirBoxes)
{
    escribe(QStringLiteral("Crece.rpt"), R"(<report name="Crece">
  <page size="A4" margin="10"/>
  <data table="MV_ASIENTOS"><sort field="MV_ASIENTOS.SECUENCIA"/></data>
  <detail height="12">
    <field field="MV_ASIENTOS.DETALLE" canGrow="true" x="0" y="0" width="40" height="5"/>
    <text x="50" y="0" width="20" height="5">alLado</text>
    <field field="MV_ASIENTOS.IMPORTE" format="money" grouping="true" x="70" y="0" width="15" height="5" align="right"/>
    <line x="0" y="5.5" width="100" height="0"/>
    <text x="0" y="6" width="20" height="5">debajo</text>
  </detail>
</report>)");
    asientos(2);
    ASSERT_TRUE(m_db.exec(QStringLiteral(
        "UPDATE MV_ASIENTOS SET DETALLE = 'uno dos tres cuatro cinco seis siete ocho nueve diez once doce' "
        "|| char(13) || char(10) || 'Otra línea' || char(13) || char(10) || "
        "'Palabrasinblancosmuchomaslargaquetodalacolumnadelreporte', IMPORTE = 99999999999999.75 "
        "WHERE SECUENCIA = 1")));
    const QList<pdftools::Word> palabras = pdftools::words(pdf(QStringLiteral("Crece.rpt")));
    const auto busca = [&](const QString &texto) {
        for (const pdftools::Word &w : palabras) {
            if (w.text == texto)
                return w;
        }
        ADD_FAILURE() << "no word " << texto.toStdString();
        return pdftools::Word{};
    };
    const QList<pdftools::Word> debajo = [&] {
        QList<pdftools::Word> d;
        for (const pdftools::Word &w : palabras) {
            if (w.text == QLatin1String("debajo"))
                d << w;
        }
        return d;
    }();
    ASSERT_EQ(debajo.size(), 2);
    // The grown text: its lines, the text's own line ends, the long word
    // broken in the column, and what stood below it under all of them.
    const pdftools::Word uno = busca(QStringLiteral("uno"));
    const pdftools::Word otra = busca(QStringLiteral("Otra"));
    EXPECT_GT(otra.yMin, uno.yMax);
    double ultima = 0;
    QString larga;
    for (const pdftools::Word &w : palabras) {
        if (w.page == 1 && w.yMin < debajo.first().yMin && w.xMin < 10 + 40) {
            ultima = std::max(ultima, w.yMax);
            EXPECT_LE(w.xMax, 10 + 40 + 0.5) << w.text.toStdString();
        }
        if (w.text.startsWith(QLatin1String("Palabra")) || (!larga.isEmpty() && !larga.endsWith(QLatin1String("reporte"))))
            larga += w.text;
    }
    EXPECT_EQ(larga, QStringLiteral("Palabrasinblancosmuchomaslargaquetodalacolumnadelreporte"));
    EXPECT_GT(debajo.first().yMin, ultima);
    // Beside it, on its first line; the second row under the first, which
    // grew by as much.
    EXPECT_NEAR(busca(QStringLiteral("alLado")).yMin, uno.yMin, 0.5);
    EXPECT_GT(busca(QStringLiteral("Línea")).yMin, debajo.first().yMax);
    // The largest amount inside its 15 mm box.
    const pdftools::Word monto = busca(QStringLiteral("99.999.999.999.999,75"));
    EXPECT_GE(monto.xMin, 10 + 70 - 0.3);
    EXPECT_LE(monto.xMax, 10 + 85 + 0.3);
}

// A growing text without a width of its own wraps at the right margin, and
// what follows stands below its last line.
TEST_F(ReportDocument, GrowingTextWithoutWidthWrapsAtTheMargin)
{
    escribe(QStringLiteral("Ancho.rpt"), R"(<report name="Ancho">
  <page size="A4" margin="10"/>
  <data table="MV_ASIENTOS"><sort field="MV_ASIENTOS.SECUENCIA"/></data>
  <detail height="5">
    <field field="MV_ASIENTOS.DETALLE" canGrow="true" x="20" y="0" height="5"/>
  </detail>
</report>)");
    asientos(2);
    QString larga;
    for (int i = 1; i <= 60; ++i)
        larga += QStringLiteral("palabra%1 ").arg(i);
    ASSERT_TRUE(m_db.exec(QStringLiteral("UPDATE MV_ASIENTOS SET DETALLE = '%1' WHERE SECUENCIA = 1").arg(larga)));
    const QList<pdftools::Word> palabras = pdftools::words(pdf(QStringLiteral("Ancho.rpt")));
    QStringList textos;
    double ultima = 0, segunda = 0;
    for (const pdftools::Word &w : palabras) {
        textos << w.text;
        EXPECT_LE(w.xMax, 200 + 0.5) << w.text.toStdString();
        if (w.text.startsWith(QLatin1String("palabra")))
            ultima = std::max(ultima, w.yMax);
        else if (w.text == QLatin1String("2"))
            segunda = w.yMin;
    }
    EXPECT_EQ(textos.join(QLatin1Char(' ')), larga + QStringLiteral("Línea 2"));
    EXPECT_GE(segunda, ultima - 0.1);
    EXPECT_GT(ultima, 20); // several lines
}

// Below a tall report header a band that does not fit starts the next
// page, where it stands whole above the page footer.
TEST_F(ReportDocument, BandBelowTheReportHeaderThatDoesNotFitStartsTheNextPage)
{
    escribe(QStringLiteral("Alto.rpt"), R"(<report name="Alto">
  <page size="A4" margin="10"/>
  <data table="MV_ASIENTOS"><sort field="MV_ASIENTOS.SECUENCIA"/></data>
  <reportHeader height="200"><text x="0" y="0" width="40" height="6">Cabecera</text></reportHeader>
  <pageHeader height="10"><text x="100" y="0" width="40" height="6">Encabezado</text></pageHeader>
  <detail height="5">
    <field field="MV_ASIENTOS.DETALLE" canGrow="true" x="0" y="0" width="60" height="5"/>
  </detail>
  <pageFooter height="10"><text x="100" y="0" width="40" height="6">Pie</text></pageFooter>
</report>)");
    asientos(1);
    QStringList renglones;
    for (int i = 1; i <= 25; ++i)
        renglones << QStringLiteral("renglon%1").arg(i);
    ASSERT_TRUE(m_db.exec(
        QStringLiteral("UPDATE MV_ASIENTOS SET DETALLE = '%1'").arg(renglones.join(QStringLiteral("' || char(13) || char(10) || '")))));
    const QString archivo = pdf(QStringLiteral("Alto.rpt"));
    ASSERT_EQ(pdftools::pages(archivo), 2);
    QStringList impresos;
    for (const pdftools::Word &w : pdftools::words(archivo)) {
        if (!w.text.startsWith(QLatin1String("renglon")))
            continue;
        impresos << w.text;
        EXPECT_EQ(w.page, 2) << w.text.toStdString();
        // Between the page header and the page footer.
        EXPECT_GE(w.yMin, 20 - 0.3) << w.text.toStdString();
        EXPECT_LE(w.yMax, 277 + 0.3) << w.text.toStdString();
    }
    EXPECT_EQ(impresos, renglones);
}

// A word broken at the line end breaks between whole characters: a letter
// keeps its accent even in a column narrower than the letter.
TEST_F(ReportDocument, LongWordsBreakBetweenWholeCharacters)
{
    escribe(QStringLiteral("Angosto.rpt"), R"(<report name="Angosto">
  <page size="A4" margin="10"/>
  <data table="MV_ASIENTOS"><sort field="MV_ASIENTOS.SECUENCIA"/></data>
  <detail height="5">
    <field field="MV_ASIENTOS.DETALLE" canGrow="true" x="0" y="0" width="1" height="5"/>
  </detail>
</report>)");
    asientos(1);
    ASSERT_TRUE(m_db.exec(QStringLiteral("UPDATE MV_ASIENTOS SET DETALLE = 'e' || char(769) || 'e' || char(769) || "
                                         "'e' || char(769)")));
    QStringList palabras;
    for (const pdftools::Word &w : pdftools::words(pdf(QStringLiteral("Angosto.rpt"))))
        palabras << w.text.normalized(QString::NormalizationForm_C);
    EXPECT_EQ(palabras, QStringList(3, QStringLiteral("é")));
}

// Bands kept with the next stay on one page with it; a group's heading for
// later pages prints at the top of each of them and nowhere else.
TEST_F(ReportDocument, KeptBandsStayTogetherAndLaterPagesRepeatTheirHeading)
{
    // 257 mm between the page header and footer: 24 lines of 10 mm leave
    // 17 mm, less than the 24 mm of the totals kept together.
    escribe(QStringLiteral("Juntos.rpt"), R"(<report name="Juntos">
  <page size="A4" margin="10"/>
  <data table="MV_ASIENTOS"><sort field="MV_ASIENTOS.SECUENCIA"/></data>
  <pageHeader height="10"><text x="0" y="0" width="40" height="6">Encabezado</text></pageHeader>
  <group field="MV_ASIENTOS.PERIODO">
    <header height="0"/>
    <header height="8" repeat="continued"><text x="0" y="0" width="60" height="6">Sigue el periodo</text></header>
    <footer height="8" keepWithNext="true"><text x="0" y="0" width="40" height="6">Subtotal</text></footer>
    <footer height="8" keepWithNext="true"><text x="0" y="0" width="40" height="6">Impuesto</text></footer>
    <footer height="8"><text x="0" y="0" width="40" height="6">Total</text></footer>
  </group>
  <detail height="10"><field field="MV_ASIENTOS.DETALLE" x="0" y="0" width="60" height="6"/></detail>
  <pageFooter height="10"><pageNumber format="Hoja %1/%2" x="0" y="0" width="40" height="6"/></pageFooter>
</report>)");
    asientos(24);
    const QString archivo = pdf(QStringLiteral("Juntos.rpt"));
    ASSERT_EQ(pdftools::pages(archivo), 2);
    QHash<QString, int> pagina;
    int sigue = 0;
    for (const pdftools::Word &w : pdftools::words(archivo)) {
        pagina.insert(w.text, w.page);
        sigue += w.text == QLatin1String("Sigue");
    }
    for (const char *t : {"Subtotal", "Impuesto", "Total"})
        EXPECT_EQ(pagina.value(QLatin1String(t)), 2) << t;
    EXPECT_EQ(sigue, 1);
    EXPECT_EQ(pagina.value(QStringLiteral("Sigue")), 2);
    // A flowing output prints the heading for later pages nowhere.
    report::ReportDocument::open(ruta(QStringLiteral("Juntos.rpt")), {}, m_fuente, false)
        ->writeFile(ruta(QStringLiteral("juntos.html")), report::kFileHtml);
    QFile html(ruta(QStringLiteral("juntos.html")));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString h = QString::fromUtf8(html.readAll());
    EXPECT_FALSE(h.contains(QStringLiteral("Sigue"))) << h.toStdString();
    EXPECT_TRUE(h.contains(QStringLiteral("Total")));
}

// A heading for later pages prints on the pages after the one its group
// started on: never above a group that starts at the top of a page, and
// below a group's own heading that ended the page before.
TEST_F(ReportDocument, HeadingForLaterPagesFollowsThePageWhereItsGroupStarts)
{
    // 277 mm between the margins and a group of four 10 mm lines per entry.
    const struct
    {
        const char *top;    // what stands above the groups on page 1
        const char *header; // the group's own heading
        int lines;
        QList<int> sigue;   // the pages headed "Sigue"
    } casos[] = {
        // Six entries fill page 1 to its foot; the seventh starts page 2.
        {R"(<reportHeader height="37"/>)", "", 32, {}},
        // The sixth entry's heading ends page 1 alone.
        {R"(<reportHeader height="29"/>)", R"(<header height="8"><text x="0" y="0" width="60" height="6">Grupo</text></header>)",
         32, {2}},
        // The seventh entry runs from page 1 onto page 2.
        {R"(<reportHeader height="7"/>)", "", 32, {2}},
    };
    int hechas = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.top);
        escribe(QStringLiteral("Sigue.rpt"), QStringLiteral(R"(<report name="Sigue">
  <page size="A4" margin="10"/>
  <data table="MV_ASIENTOS"><sort field="MV_ASIENTOS.SECUENCIA"/></data>
  %1
  <group field="MV_ASIENTOS.NUMERO ASIENTO">
    %2
    <header height="8" repeat="continued"><text x="0" y="0" width="60" height="6">Sigue</text></header>
  </group>
  <detail height="10"><field field="MV_ASIENTOS.DETALLE" x="0" y="0" width="60" height="6"/></detail>
</report>)")
                                                 .arg(QLatin1String(c.top), QLatin1String(c.header))
                                                 .toUtf8());
        ASSERT_TRUE(m_db.exec(QStringLiteral("DELETE FROM MV_ASIENTOSCCOSTO; DELETE FROM MV_ASIENTOS")));
        asientos(c.lines);
        const QString archivo = pdf(QStringLiteral("Sigue.rpt"), {}, ruta(QStringLiteral("s%1.pdf").arg(++hechas)));
        ASSERT_EQ(pdftools::pages(archivo), 2);
        QList<int> sigue;
        QStringList lineas;
        for (const pdftools::Word &w : pdftools::words(archivo)) {
            if (w.text == QLatin1String("Sigue"))
                sigue << w.page;
            else if (w.text.startsWith(QLatin1String("L")))
                lineas << w.text;
        }
        EXPECT_EQ(sigue, c.sigue);
        EXPECT_EQ(lineas.size(), c.lines);
    }
}

// A group kept together that is taller than a page splits like any other:
// its heading repeats on the pages it runs onto, and its bands kept with
// the next stay with it.
TEST_F(ReportDocument, KeptTogetherGroupThatSplitsRepeatsItsHeadingAndKeepsItsTotals)
{
    // 257 mm hold the heading and 29 lines of 9 mm on each page; the 29
    // lines of page 2 leave room for the subtotal but not for the total.
    escribe(QStringLiteral("Grupo.rpt"), R"(<report name="Grupo">
  <page size="A4" margin="10"/>
  <data table="MV_ASIENTOS"><sort field="MV_ASIENTOS.SECUENCIA"/></data>
  <group field="MV_ASIENTOS.PERIODO" keepTogether="true">
    <header height="8" repeat="true"><text x="0" y="0" width="60" height="6">Encabezado</text></header>
    <footer height="9" keepWithNext="true"><text x="0" y="0" width="40" height="6">Subtotal</text></footer>
    <footer height="9"><text x="0" y="0" width="40" height="6">Total</text></footer>
  </group>
  <detail height="9"><field field="MV_ASIENTOS.DETALLE" x="0" y="0" width="60" height="6"/></detail>
</report>)");
    asientos(58);
    const QString archivo = pdf(QStringLiteral("Grupo.rpt"));
    const int paginas = pdftools::pages(archivo);
    ASSERT_GE(paginas, 2);
    QList<int> encabezados(paginas + 1, 0);
    QHash<QString, int> pagina;
    for (const pdftools::Word &w : pdftools::words(archivo)) {
        pagina.insert(w.text, w.page);
        encabezados[w.page] += w.text == QLatin1String("Encabezado");
    }
    EXPECT_EQ(pagina.value(QStringLiteral("Subtotal")), pagina.value(QStringLiteral("Total")));
    for (int p = 1; p <= paginas; ++p)
        EXPECT_EQ(encabezados.at(p), 1) << "page " << p;
}

TEST_F(ReportDocument, SelectionAndSortOfTheCaller)
{
    reportesDePrueba();
    asientos(8);
    report::PrintRequest pedido;
    pedido.selection = QStringLiteral("{MV_ASIENTOS.NUMERO ASIENTO} = 2 and {ma_cuentas.descripcion} <> 'Caja en pesos'");
    pedido.sort = QStringList{QString(), QStringLiteral("-{MV_ASIENTOS.SECUENCIA}")};
    const QString t = texto(pdf(QStringLiteral("Lineas.rpt"), pedido));
    EXPECT_FALSE(t.contains(QStringLiteral("Línea 1 "))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("Línea 6 "))) << t.toStdString();
    EXPECT_LT(t.indexOf(QStringLiteral("Línea 8")), t.indexOf(QStringLiteral("Línea 5"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Total asiento 100,00 150,00"))) << t.toStdString();
}

TEST_F(ReportDocument, FaultsNameTheFileThePlaceAndTheCause)
{
    reportesDePrueba();
    escribe(QStringLiteral("Malo.rpt"), "<report name=\"Malo\">\n<data table=\"MV_ASIENTOS\"/>\n<detail height=\"5\">\n"
                                        "<field field=\"MV_ASIENTOS.NADA\" x=\"0\" y=\"0\" width=\"5\" height=\"5\"/>\n"
                                        "</detail>\n</report>\n");
    escribe(QStringLiteral("Roto.rpt"), "<report name=\"Roto\"><data table=\"MV_ASIENTOS\"><detail></report>");
    // A band condition nested 20,000 deep.
    const QByteArray hondo = QByteArray(20000, '(') + "{MV_ASIENTOS.TC} = 'FC'" + QByteArray(20000, ')');
    escribe(QStringLiteral("Hondo.rpt"), "<report name=\"Hondo\">\n<data table=\"MV_ASIENTOS\"/>\n<detail height=\"5\" when=\""
                                             + hondo + "\">\n</detail>\n</report>\n");
    report::PrintRequest vistaAjena;
    vistaAjena.selection = QStringLiteral("{V_MV_CPTE.TC} = 'FC'");
    report::PrintRequest ordenAjeno;
    ordenAjeno.sort = QStringList{QStringLiteral("+{MV_ASIENTOS.NADA}")};
    struct Caso
    {
        QString reporte;
        report::PrintRequest pedido;
        qint32 numero;
        QString texto;
    };
    const Caso casos[] = {
        {QStringLiteral("NoEsta.rpt"), {}, report::kErrReportNotFound,
         QStringLiteral("No se encontró el reporte ") + ruta(QStringLiteral("NoEsta.rpt"))},
        {QStringLiteral("Malo.rpt"), {}, report::kErrReportInvalid,
         QStringLiteral("Malo.rpt, línea 4: la vista MV_ASIENTOS no tiene el campo NADA")},
        {QStringLiteral("Lineas.rpt"), vistaAjena, report::kErrFormula,
         QStringLiteral("Lineas.rpt: error en la fórmula de selección, posición 1: el reporte no lee la vista "
                        "V_MV_CPTE: {V_MV_CPTE.TC} = 'FC'")},
        {QStringLiteral("Hondo.rpt"), {}, report::kErrFormula,
         QStringLiteral("Hondo.rpt, línea 3: error en la condición de la banda, posición 101: la fórmula anida más "
                        "de 100 niveles de paréntesis o NOT: ")
             + QString(160, QLatin1Char('(')) + QStringLiteral("…")},
        {QStringLiteral("Lineas.rpt"), ordenAjeno, report::kErrFormula,
         QStringLiteral("Lineas.rpt: el orden \"+{MV_ASIENTOS.NADA}\": la vista MV_ASIENTOS no tiene el campo NADA")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.reporte.toStdString());
        const report::ReportError e = falla(c.reporte, c.pedido);
        EXPECT_EQ(e.number(), c.numero);
        EXPECT_EQ(e.description(), c.texto);
    }
    const report::ReportError roto = falla(QStringLiteral("Roto.rpt"));
    EXPECT_EQ(roto.number(), report::kErrReportInvalid);
    EXPECT_TRUE(roto.description().startsWith(QStringLiteral("Roto.rpt: línea 1: "))) << roto.description().toStdString();
}

// A format the program adds is named in a report like the engine's own; a
// report that names one nobody added is refused with its place.
TEST_F(ReportDocument, FormatsAddedByTheProgramShowTheirText)
{
    asientos(4);
    escribe(QStringLiteral("Mitades.rpt"), R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="Mitades">
  <data table="MV_ASIENTOS"><sort field="MV_ASIENTOS.SECUENCIA"/></data>
  <detail height="5">
    <field field="MV_ASIENTOS.CUENTA" x="0" y="0" width="30" height="5"/>
    <field field="MV_ASIENTOS.IMPORTE" format="Mitad" x="30" y="0" width="40" height="5"/>
  </detail>
</report>
)");
    const report::ReportError sinFormato = falla(QStringLiteral("Mitades.rpt"));
    EXPECT_EQ(sinFormato.number(), report::kErrReportInvalid);
    EXPECT_EQ(sinFormato.description(), QStringLiteral("Mitades.rpt: línea 6: formato desconocido \"mitad\""));

    report::setValueFormat(QStringLiteral("MITAD"), [](const Variant &v) {
        return QStringLiteral("la mitad es %1").arg(v.toDouble() / 2);
    });
    const QString t = texto(pdf(QStringLiteral("Mitades.rpt")));
    report::setValueFormat(QStringLiteral("mitad"), {});
    EXPECT_EQ(t, QStringLiteral("51010101 la mitad es 50 11010101 la mitad es 25 21010101 la mitad es 60 "
                                "21010101 la mitad es 15"));
    EXPECT_EQ(report::valueFormat(QStringLiteral("Mitad")), nullptr);
}

TEST_F(ReportDocument, VoucherFormReadsItsRowsByTypeAndItsQrPicture)
{
    QImage qr(21, 21, QImage::Format_Mono);
    qr.fill(0);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    qr.save(&buffer, "PNG");
    ASSERT_TRUE(m_db.exec(QStringLiteral(
        "INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, NOMBRE) VALUES ('FC', '000100000042A', 0, 'Cliente Uno');"
        "INSERT INTO AUX_MV_CPTE (TC, USUARIO, TIPO, IDCOMPROBANTE, IDCOMPLEMENTO, COLUMNA1, COLUMNA2) VALUES "
        "('FC', 'PC01|ana', 'IN', '000100000042A', 0, 'ART-1', 'Tornillo'),"
        "('FC', 'PC01|ana', 'OB', '000100000042A', 0, '{\\rtf1\\ansi Entregar\\par por la tarde}', NULL),"
        "('FC', 'PC01|ana', 'IN', '000100000042A', 0, 'ART-2', 'Tuerca'),"
        "('FC', 'OTRO|pepe', 'IN', '000100000042A', 0, 'ART-9', 'De otro puesto');"
        "INSERT INTO AUX_MV_CPTEQR (Usuario, TC, IdComprobante, QR_AFIP) VALUES ('PC01|ana', 'FC', '000100000042A', "
        "X'%1');")
                              .arg(QString::fromLatin1(png.toHex()))))
        << m_db.error().toStdString();
    escribe(QStringLiteral("FC-A.RPT"), R"(<report name="FC-A">
  <page size="A4" margin="10"/>
  <data table="V_MV_CPTE">
    <join table="AUX_MV_CPTE" alias="Aux_MV_Cpte" type="inner">
      <on field="TC" equals="V_MV_CPTE.TC"/>
      <on field="IDCOMPROBANTE" equals="V_MV_CPTE.IDCOMPROBANTE"/>
      <on field="IDCOMPLEMENTO" equals="V_MV_CPTE.IDCOMPLEMENTO"/>
    </join>
    <join table="AUX_MV_CPTEQR">
      <on field="TC" equals="V_MV_CPTE.TC"/>
      <on field="IdComprobante" equals="V_MV_CPTE.IDCOMPROBANTE"/>
      <on field="Usuario" equals="AUX_MV_CPTE.USUARIO"/>
    </join>
    <sort field="AUX_MV_CPTE.ID"/>
  </data>
  <reportHeader height="30">
    <field field="V_MV_CPTE.NOMBRE" x="0" y="0" width="80" height="6"/>
    <picture field="AUX_MV_CPTEQR.QR_AFIP" x="150" y="0" width="25" height="25"/>
  </reportHeader>
  <detail height="6" when="{AUX_MV_CPTE.TIPO} = 'IN'">
    <field field="AUX_MV_CPTE.COLUMNA1" x="0" y="0" width="30" height="5"/>
    <field field="AUX_MV_CPTE.COLUMNA2" x="35" y="0" width="60" height="5"/>
  </detail>
  <detail height="6" when="{AUX_MV_CPTE.TIPO} = 'OB'">
    <text x="0" y="0" width="30" height="5">Observaciones</text>
    <field field="AUX_MV_CPTE.COLUMNA1" rtf="plain" canGrow="true" x="35" y="0" width="100" height="5"/>
  </detail>
</report>)");
    report::PrintRequest pedido;
    // The print driver's voucher selection: a leading blank, the view's
    // name in another case, the complement bare.
    pedido.selection = QStringLiteral(" {V_MV_CPTE.TC} = 'FC' AND {V_MV_CPTE.IDCOMPROBANTE} = '000100000042A' AND "
                                      "{V_MV_CPTE.IDCOMPLEMENTO} = 0 AND {Aux_MV_CPte.USUARIO} = 'PC01|ana'");
    const QString archivo = pdf(QStringLiteral("fc-a.rpt"), pedido);
    EXPECT_EQ(pdftools::images(archivo), 1);
    const QString t = texto(archivo);
    EXPECT_EQ(t, QStringLiteral("Cliente Uno ART-1 Tornillo Observaciones Entregar por la tarde ART-2 Tuerca"));
}

// Amounts reach the forms as numbers and as texts written either way
// ("1234,50", "13000.00", "0"); the form shows them all in one regional
// format. Blank texts show nothing; texts that are no number as they are;
// the amounts inside a text as money, with the separator between them.
TEST(ReportRunFormat, AmountsShowInOneFormat)
{
    Regional::reset();
    report::Element money;
    money.format = QStringLiteral("money");
    money.grouping = true;
    report::Element inText;
    inText.format = QStringLiteral("amounts");
    inText.grouping = true;
    inText.separator = QStringLiteral("; ");
    const struct
    {
        const report::Element *element;
        Variant value;
        const char *text;
    } cases[] = {
        {&money, Variant(QStringLiteral("13000.00")), "13.000,00"},
        {&money, Variant(QStringLiteral("15000,00")), "15.000,00"},
        {&money, Variant(QStringLiteral("0")), "0,00"},
        {&money, Variant(QStringLiteral("-1234,5")), "-1.234,50"},
        {&money, Variant(Currency::fromRaw(12345000)), "1.234,50"},
        {&money, Variant(QStringLiteral("  ")), ""},
        {&money, Variant(QStringLiteral("Socio: 4509")), "Socio: 4509"},
        {&inText, Variant(QStringLiteral("Su pago: Caja moneda nacional 1420 Tarjetas de crédito a cobrar 1000")),
         "Su pago: Caja moneda nacional 1.420,00; Tarjetas de crédito a cobrar 1.000,00"},
        {&inText, Variant(QStringLiteral("Su pago: Caja 1420,5  ")), "Su pago: Caja 1.420,50  "},
        {&inText, Variant(QStringLiteral("Tel:0351 CUIT 30-70987654-3")), "Tel:0351 CUIT 30-70987654-3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        EXPECT_EQ(report::ReportRun::formatValue(c.value, *c.element), QString::fromUtf8(c.text));
    }
}
