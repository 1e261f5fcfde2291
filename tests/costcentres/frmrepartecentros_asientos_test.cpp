/*
 * Checks how the main window's voucher-entry printing builds the report selection from padded
 * arguments. The fixture copies every report file into the program folder and replaces the report
 * preview with a handler that records each report's name, selection formula, first formula value
 * and PDF text. The four lists grow together, so the same index in each describes one preview. The
 * handler must be cleared in TearDown, because it captures the fixture.
 */
#include "platform/lib/motorreportes.h"
#include "platform/report/reportdocument.h"
#include "tests/common/pdftools.h"
#include "tests/costcentres/ventanademo.h"

#include <QDir>

namespace {

// The main window of a demo run, the default reports in its program
// folder, previews recorded.
class ImprimirAsientos : public VentanaDemo
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(VentanaDemo::SetUp());
        // Without these copies the engine would find no reports in the program folder; a failed
        // copy stops the test.
        for (const QString &rpt : QDir(QStringLiteral(RC_REPORTS_DIR)).entryList({QStringLiteral("*.rpt")}))
            ASSERT_TRUE(QFile::copy(QStringLiteral(RC_REPORTS_DIR "/") + rpt, m_programa.filePath(rpt)));
        MotorReportes::setPreviewHandler([this](report::ReportDocument &doc) {
            // Every preview overwrites the same PDF, so its text is read before the next preview.
            const QString pdf = m_programa.filePath(QStringLiteral("vista.pdf"));
            doc.writeFile(pdf, report::kFilePdf);
            m_reportes << doc.name();
            m_formulas << doc.request().selection;
            // value(0) yields an empty pair when no formulas were sent, so an empty company name
            // is recorded rather than a crash.
            m_empresas << doc.request().formulas.value(0).second;
            m_textos << pdftools::text(pdf).simplified();
        });
    }
    void TearDown() override
    {
        // A later preview would otherwise call into this destroyed fixture.
        MotorReportes::setPreviewHandler({});
        VentanaDemo::TearDown();
    }

    QStringList m_reportes;
    QStringList m_formulas;
    QStringList m_empresas;
    QStringList m_textos;
};

} // namespace

TEST_F(ImprimirAsientos, TrimsTheKeyAndEntryButNotThePeriodOrMonth)
{
    // This is the middle shared by both expected formulas, with TC, branch, number and letter
    // trimmed.
    const QString clave = QStringLiteral(" AND {MV_ASIENTOS.TC} = 'FCC' AND {MV_ASIENTOS.SUCURSAL} = '0001' AND "
                                         "{MV_ASIENTOS.NUMERO} = '00001260' AND {MV_ASIENTOS.LETRA} = 'A' AND "
                                         "{MV_ASIENTOS.MES_OPERATIVO} = ");
    // Month "1" and entry " 1 " give "MES_OPERATIVO = 1" and "NUMERO ASIENTO = 1", so only the
    // entry is trimmed.
    EXPECT_EQ(m_ventana->ImprimirAsientos(QStringLiteral(" FCC "), QStringLiteral(" 0001"), QStringLiteral("00001260 "),
                                          QStringLiteral(" A"), QStringLiteral("1"), QStringLiteral(" 1 "),
                                          Variant(qint16(2025)))
                  .Number,
              0);
    // Month " 1" keeps its space, and the text period " 2025" is quoted as given.
    EXPECT_EQ(m_ventana->ImprimirAsientos(QStringLiteral("FCC"), QStringLiteral("0001"), QStringLiteral("00001260"),
                                          QStringLiteral("A"), QStringLiteral(" 1"), QStringLiteral("1"),
                                          Variant(QStringLiteral(" 2025")))
                  .Number,
              0);
    // This assert keeps the at(1) calls below within range.
    ASSERT_EQ(m_formulas.size(), 2);
    EXPECT_EQ(m_reportes, (QStringList{QStringLiteral("Asientos"), QStringLiteral("Asientos")}));
    EXPECT_EQ(m_formulas.at(0), QStringLiteral("{MV_ASIENTOS.PERIODO} = '2025'") + clave
                                    + QStringLiteral("1 AND {MV_ASIENTOS.NUMERO ASIENTO} = 1"));
    EXPECT_EQ(m_formulas.at(1), QStringLiteral("{MV_ASIENTOS.PERIODO} = ' 2025'") + clave
                                    + QStringLiteral(" 1 AND {MV_ASIENTOS.NUMERO ASIENTO} = 1"));
    EXPECT_EQ(m_empresas.at(0), QStringLiteral("Metalúrgica San Roque S.A."));
    // Started by the window's own start-up: the engine reads the demo
    // database through the main connection.
    EXPECT_TRUE(m_textos.at(0).contains(QStringLiteral("52010104"))) << m_textos.at(0).toStdString();
    EXPECT_TRUE(m_textos.at(0).contains(QStringLiteral("Totales 32.265,76 32.265,76"))) << m_textos.at(0).toStdString();
}
