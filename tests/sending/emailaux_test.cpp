#include "sending/emailaux.h"

#include "tests/sending/entornoenvios.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

#include <sys/stat.h>

namespace {

class EMailAux : public EntornoEnvios
{
};

} // namespace

TEST_F(EMailAux, ArchivoTemporalNombraPorLaHoraYBorraElAnterior)
{
    ASSERT_TRUE(escribe(temp() + "090507.PDF", "viejo"));
    QString extension = QStringLiteral("PDF");
    EXPECT_EQ(eMailAux::ArchivoTemporal(QString(), extension), temp() + "090507.PDF");
    EXPECT_EQ(extension, ".PDF");
    EXPECT_FALSE(QFileInfo::exists(temp() + "090507.PDF"));

    extension = QStringLiteral(".txt");
    EXPECT_EQ(eMailAux::ArchivoTemporal(QStringLiteral("datos"), extension), temp() + "datos.txt");
    EXPECT_EQ(extension, ".txt");
}

TEST_F(EMailAux, ArchivoTemporalBorraUnEnlaceYNoSuDestino)
{
    const QString ajeno = enlaceAjeno(temp() + "090507.PDF");
    QString extension = QStringLiteral("PDF");
    const QString ruta = eMailAux::ArchivoTemporal(QString(), extension);
    EXPECT_FALSE(QFileInfo(ruta).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(ruta));
    EXPECT_EQ(lee(ajeno), QByteArray("de otro"));
}

TEST_F(EMailAux, CarpetaTemporalCompartidaOEnBlancoEsLaPrivada)
{
    // A TEMP that other users can write into is not used.
    QTemporaryDir compartida;
    ASSERT_TRUE(compartida.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(compartida.path()).constData(), 01777), 0);
    m_variableTemp.pon(compartida.path());
    QString extension = QStringLiteral("PDF");
    EXPECT_EQ(eMailAux::ArchivoTemporal(QString(), extension), AppPaths::privateTempFolder() + "090507.PDF");

    m_variableTemp.pon(QStringLiteral("   "));
    EXPECT_EQ(eMailAux::ArchivoTemporal(QStringLiteral("datos"), extension),
              AppPaths::privateTempFolder() + "datos.PDF");

    // Blanks around a usable TEMP are trimmed.
    m_variableTemp.pon("  " + m_temp.path() + "  ");
    EXPECT_EQ(eMailAux::ArchivoTemporal(QStringLiteral("datos"), extension), temp() + "datos.PDF");
}

TEST_F(EMailAux, ColorARGBYTextoAHTML)
{
    const struct
    {
        const char *color;
        const char *html;
    } casos[] = {
        {"255", "#FF0000"},       {"65280", "#00FF00"},    {"16711680", "#0000FF"}, {"0", "#000000"},
        {"-1", "#FFFFFF"},        {"16777215", "#FFFFFF"}, {"255.5", "#000100"},    {"254,5", "#FE0000"},
        {"19088743", "#674523"}, // 0x1234567: seven digits, the last six kept
        {" 128 ", "#800000"},     {"-256", "#00FFFF"},     {"", ""},                {"abc", ""},
        {"12abc", ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.color);
        EXPECT_EQ(eMailAux::ColorARGB(QString::fromUtf8(c.color)), QString::fromUtf8(c.html));
    }

    QString texto = QStringLiteral("a\r\nb\rc");
    EXPECT_EQ(eMailAux::TextoAHTML(texto), "<HTML><BODY>a<BR>\nb<BR>c</BODY></HTML>");
    EXPECT_EQ(texto, "a<BR>\nb<BR>c");
}

TEST_F(EMailAux, HojaDeEstilosSinClasificacionesYConFilas)
{
    // The list writer's sheet of the same name in the same folder stays.
    ASSERT_TRUE(escribe(temp() + "Style_RezuZEZA.css", "lista"));
    const QString hoja = temp() + "correo/Style_RezuZEZA.css";

    EXPECT_EQ(eMailAux::CrearHojaEstilos(m_temp.path()).Number, 0);
    EXPECT_EQ(lee(hoja), golden("Style_RezuZEZA_vacia.css"));

    ASSERT_TRUE(m_db.exec("INSERT INTO TA_CLASIFICACIONES (Codigo, Color) VALUES "
                          "(' 12 ', 255), ('5', NULL), ('6', 'abc'), ('7', 16711680)"))
        << m_db.error().toStdString();
    EXPECT_EQ(eMailAux::CrearHojaEstilos(temp()).Number, 0);
    EXPECT_EQ(lee(hoja), golden("Style_RezuZEZA_filas.css"));

    EXPECT_EQ(lee(temp() + "Style_RezuZEZA.css"), QByteArray("lista"));
    EXPECT_EQ(m_dialogos->count(), 0);
}

TEST_F(EMailAux, HojaDeEstilosNoSigueUnEnlaceNiEscribeSiFallaLaConsulta)
{
    // Made private, as the program makes it.
    ASSERT_TRUE(QDir().mkdir(temp() + "correo", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString ajeno = enlaceAjeno(temp() + "correo/Style_RezuZEZA.css");
    EXPECT_EQ(eMailAux::CrearHojaEstilos(temp()).Number, 0);
    EXPECT_EQ(lee(ajeno), QByteArray("de otro"));
    EXPECT_EQ(lee(temp() + "correo/Style_RezuZEZA.css"), golden("Style_RezuZEZA_vacia.css"));

    // A link in place of the mail folder itself is refused.
    QTemporaryDir otraTemp;
    ASSERT_TRUE(otraTemp.isValid());
    ASSERT_TRUE(QFile::link(m_otro.path(), otraTemp.path() + "/correo"));
    EXPECT_NE(eMailAux::CrearHojaEstilos(otraTemp.path()).Number, 0);
    EXPECT_FALSE(QFileInfo::exists(m_otro.path() + "/Style_RezuZEZA.css"));

    // A failing query goes back to the caller and the sheet is not touched.
    ASSERT_TRUE(m_db.exec("DROP TABLE TA_CLASIFICACIONES"));
    m_dialogos->answer(ui::vbIgnore);
    const QString hoja = temp() + "correo/Style_RezuZEZA.css";
    ASSERT_TRUE(escribe(hoja, "anterior"));
    EXPECT_NE(eMailAux::CrearHojaEstilos(temp()).Number, 0);
    EXPECT_EQ(lee(hoja), QByteArray("anterior"));
}

// Every class that the list page and the detail pages use is defined by the
// mail path's sheet (HTML class names compare without regard to case in
// these pages, which have no document type).
TEST_F(EMailAux, HojaDeEstilosDefineLasClasesDeLasPaginas)
{
    const QStringList clases{"TableTitulo",   "TableCaption",    "TableDetalles", "TableRow",
                             "TableRow2",     "TableCABDetalle", "TableRowDetalle"};
    ASSERT_EQ(eMailAux::CrearHojaEstilos(temp()).Number, 0);
    const QString hoja = QString::fromLatin1(lee(temp() + "correo/Style_RezuZEZA.css").value_or(QByteArray()));
    QStringList definidas;
    for (const QString &linea : hoja.split("\r\n")) {
        if (linea.startsWith('.'))
            definidas << linea.mid(1).section(QRegularExpression("[ {]"), 0, 0).toLower();
    }
    EXPECT_EQ(hoja.count("\r\n"), 33);
    for (const QString &clase : clases)
        EXPECT_TRUE(definidas.contains(clase.toLower())) << clase.toStdString();
}

TEST_F(EMailAux, ExportarSinReporteAvisaYNoEscribe)
{
    const QString destino = temp() + "salida.pdf";
    const QString reporte = temp() + "no_existe.rpt";
    const std::function<void()> exportaciones[] = {
        [&] { eMailAux::ExportarReporte(reporte, destino, eMailAux::kFormatoPDF); },
        [&] { EXPECT_FALSE(eMailAux::ExportarArchivo(reporte, destino, eMailAux::kFormatoPDF)); },
    };
    for (const auto &exporta : exportaciones) {
        m_dialogos->clear();
        exporta();
        ASSERT_EQ(m_dialogos->count(), 1);
        EXPECT_EQ(m_dialogos->last().prompt, "No se encontró el Reporte: \r\n" + reporte);
        EXPECT_EQ(m_dialogos->last().title, "Aviso al Operador!!!");
        EXPECT_EQ(m_dialogos->last().style, ui::vbInformation);
        EXPECT_FALSE(QFileInfo::exists(destino));
    }
    // A hidden file is not looked at.
    ASSERT_TRUE(escribe(temp() + ".oculto.rpt", "x"));
    m_dialogos->clear();
    eMailAux::ExportarReporte(temp() + ".oculto.rpt", destino, eMailAux::kFormatoPDF);
    EXPECT_EQ(m_dialogos->count(), 1);
}

TEST_F(EMailAux, ExportarConElMotorQueFalla)
{
    const QString reporte = temp() + "FC.rpt";
    const QString destino = temp() + "FC.pdf";
    ASSERT_TRUE(escribe(reporte, "<reporte/>"));

    // ExportarReporte passes the failure over without a word.
    eMailAux::ExportarReporte(reporte, destino, eMailAux::kFormatoPDF);
    EXPECT_EQ(m_dialogos->count(), 0);

    const struct
    {
        const char *nombre;
        QList<int> respuestas;
    } casos[] = {
        {"Reintentar y luego ignorar", {ui::vbRetry, ui::vbRetry, ui::vbIgnore}},
        {"Ignorar", {ui::vbIgnore}},
        {"Anular", {ui::vbAbort}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        m_dialogos->clear();
        for (int r : c.respuestas)
            m_dialogos->answer(r);
        // The caller learns that nothing was exported, whatever the answer.
        EXPECT_FALSE(eMailAux::ExportarArchivo(reporte, destino, eMailAux::kFormatoPDF));
        ASSERT_EQ(m_dialogos->count(), c.respuestas.size());
        EXPECT_EQ(m_dialogos->pendingAnswers(), 0);
        for (const auto &mostrado : m_dialogos->shown()) {
            EXPECT_TRUE(QRegularExpression("^Ha ocurrido el siguiente error al intentar exportar el Archivo "
                                           "[0-9]+ \\S")
                            .match(mostrado.prompt)
                            .hasMatch())
                << mostrado.prompt.toStdString();
            EXPECT_EQ(mostrado.title, "ExportarArchivo");
            EXPECT_EQ(mostrado.style, ui::vbAbortRetryIgnore + ui::vbQuestion);
        }
        EXPECT_FALSE(QFileInfo::exists(destino));
    }
}
