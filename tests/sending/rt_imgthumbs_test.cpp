/*
 * Covers the thumbnail helpers and the picture actions of the sending form. The pure tests trace
 * the fitting arithmetic and path resolution. The fixture pins the server clock, which names
 * pasted pictures. The file tests check the copies written under IMAGENES in the program folder,
 * the bitmap thumbnails under IMAGENES/thumbs5, and the dialogs raised for pictures that cannot be
 * read.
 */
#include "sending/rt_imgthumbs.h"

#include "platform/lib/apppaths.h"
#include "platform/lib/dialogoarchivo.h"
#include "sending/frmenviar.h"
#include "sending/logicaenviar.h"
#include "tests/sending/entornoenvios.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

TEST(RtImgThumbs, AjusteProporcional)
{
    const struct
    {
        float ancho, alto, anchoFinal, altoFinal;
    } casos[] = {
        {4000, 3000, 1100, 825},
        {600, 2000, 285, 950},
        {800, 600, 800, 600},
        {2000, 900, 1100, 495},
        {3000, 4000, 712.5f, 950},
        {1100, 950, 1100, 950},
    };
    // Fitting into 1100 by 950 keeps proportions and never enlarges. 4000x3000 is limited by
    // width, so height becomes 3000*1100/4000 = 825. 3000x4000 is limited by height, so width
    // becomes 3000*950/4000 = 712.5. 800x600 already fits and stays as it is.
    for (const auto &c : casos) {
        SCOPED_TRACE(std::to_string(c.ancho) + "x" + std::to_string(c.alto));
        float w = 0;
        float h = 0;
        Rt_ImgThumbs::AjustarProporcion(c.ancho, c.alto, 1100, 950, w, h);
        EXPECT_FLOAT_EQ(w, c.anchoFinal);
        EXPECT_FLOAT_EQ(h, c.altoFinal);
    }
    float medida = 0;
    float otra = 50;
    Rt_ImgThumbs::ReducirProporcion(medida, otra, -10);
    EXPECT_FLOAT_EQ(medida, 10);
    EXPECT_FLOAT_EQ(otra, 0);
}

TEST(RtImgThumbs, RutaAbsoluta)
{
    AppPaths::setProgramFolder(QStringLiteral("/prog"));
    // A two-character name gives an empty path.
    EXPECT_EQ(Rt_ImgThumbs::RutaAbsoluta(QStringLiteral("ab")), QString());
    // A relative path is joined to the program folder; a rooted path or one starting with two
    // backslashes is kept as it is.
    EXPECT_EQ(Rt_ImgThumbs::RutaAbsoluta(QStringLiteral("IMAGENES/x.bmp")), QStringLiteral("/prog/IMAGENES/x.bmp"));
    EXPECT_EQ(Rt_ImgThumbs::RutaAbsoluta(QStringLiteral("/datos/x.bmp")), QStringLiteral("/datos/x.bmp"));
    EXPECT_EQ(Rt_ImgThumbs::RutaAbsoluta(QStringLiteral("\\\\srv\\fotos\\x.bmp")),
              QStringLiteral("\\\\srv\\fotos\\x.bmp"));
    // C:\FOTOS and IMAGENES come back with a slash added at the end, and IMAGENES is also joined
    // to the program folder.
    EXPECT_EQ(Rt_ImgThumbs::RutaAbsoluta(QStringLiteral("C:\\FOTOS")), QStringLiteral("C:\\FOTOS/"));
    EXPECT_EQ(Rt_ImgThumbs::RutaAbsoluta(QStringLiteral("IMAGENES")), QStringLiteral("/prog/IMAGENES/"));
    // The program folder is process-wide, so it is cleared for later tests.
    AppPaths::setProgramFolder(QString());
}

namespace {

class ImagenesEnvio : public EntornoEnvios
{
protected:
    void SetUp() override
    {
        EntornoEnvios::SetUp();
        gEnviar.release();
        // Pasted pictures are named from the server clock, so it is pinned here and its previous
        // source is kept for TearDown.
        m_servidorAnterior = Relojes::setServidor([] { return QDateTime(QDate(2024, 6, 28), QTime(15, 3, 9)); });
    }

    void TearDown() override
    {
        // The sending form is shared; deleting it and flushing deferred deletes gives the next
        // test a fresh one.
        if (FrmEnviar::cargado())
            delete &FrmEnviar::instancia();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gEnviar.release();
        DialogoArchivo::setHandler({});
        Relojes::setServidor(std::move(m_servidorAnterior));
        EntornoEnvios::TearDown();
    }

    QString programa() const { return m_programa.path() + QLatin1Char('/'); }

    // A photo of w x h pixels in the test's folder.
    QString foto(const char *nombre, int w, int h, const char *formato = "JPG")
    {
        // A solid colour, saved in the given format (JPG by default) in the test's other folder,
        // outside the program folder.
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(QColor(30, 120, 200));
        const QString ruta = m_otro.path() + QLatin1Char('/') + QLatin1String(nombre);
        EXPECT_TRUE(img.save(ruta, formato));
        return ruta;
    }

    Relojes::Fuente m_servidorAnterior;
};

} // namespace

TEST_F(ImagenesEnvio, MiniaturaDeUnaFoto)
{
    const QString origen = foto("foto.jpg", 4000, 3000);
    QString salida;
    EXPECT_TRUE(Rt_ImgThumbs::GenerarMiniatura(QStringLiteral("IMAGENES/"), origen, QStringLiteral(" 77 "), 0, salida,
                                               1100, 950));
    // The copy is named from the trimmed id in the given folder. The thumbnail keeps the untrimmed
    // id and is a bitmap fitted to 1100 by 950, so 4000x3000 becomes 1100x825.
    EXPECT_EQ(salida, QStringLiteral("IMAGENES/77.jpg"));
    EXPECT_TRUE(QFileInfo::exists(programa() + salida));
    QImageReader miniatura(programa() + QStringLiteral("IMAGENES/thumbs5/ 77 .bmp"));
    EXPECT_EQ(miniatura.format(), QByteArray("bmp"));
    EXPECT_EQ(miniatura.size(), QSize(1100, 825));

    EXPECT_TRUE(Rt_ImgThumbs::GenerarMiniatura(QStringLiteral("IMAGENES/"), origen, QStringLiteral("8"), 3, salida,
                                               1100, 950));
    // A non-zero index is added to the name after an underscore.
    EXPECT_EQ(salida, QStringLiteral("IMAGENES/8_3.jpg"));
    EXPECT_EQ(m_dialogos->count(), 0);

    // A source that cannot be copied: told, and false.
    EXPECT_FALSE(Rt_ImgThumbs::GenerarMiniatura(QStringLiteral("IMAGENES/"), m_otro.path() + "/no.jpg",
                                                QStringLiteral("9"), 0, salida, 1100, 950));
    ASSERT_EQ(m_dialogos->count(), 1);
    // The prompt names the source and then, after CRLF, the target copy.
    EXPECT_EQ(m_dialogos->last().prompt,
              QStringLiteral("No se pudo cargar la imagen ") + m_otro.path() + "/no.jpg\r\nen IMAGENES/9.jpg");
}

TEST_F(ImagenesEnvio, PegarSinImagen)
{
    QApplication::clipboard()->setText(QStringLiteral("solo texto"));
    FrmEnviar &f = FrmEnviar::instancia();
    f.optMetodoEnvio_Click(1);
    f.txtMensajeWhatsapp->setPlainText(QStringLiteral("Hola"));
    // Clipboard text is no picture: one notice, nothing written, the WhatsApp message kept and the
    // wait panel hidden again.
    f.cmdPegar_Click();
    ASSERT_EQ(m_dialogos->count(), 1);
    EXPECT_EQ(m_dialogos->last().prompt, QStringLiteral("Imagen no válida"));
    EXPECT_EQ(m_dialogos->last().title, QStringLiteral("Aviso"));
    EXPECT_TRUE(f.frmEspera->isHidden());
    EXPECT_FALSE(QFileInfo::exists(programa() + QStringLiteral("IMAGENES")));
    EXPECT_EQ(f.txtMensajeWhatsapp->toPlainText(), QStringLiteral("Hola"));
}

TEST_F(ImagenesEnvio, PegarGuardaMapaDeBitsYMiniatura)
{
    QImage img(600, 2000, QImage::Format_RGB32);
    img.fill(Qt::red);
    QApplication::clipboard()->setImage(img);
    FrmEnviar &f = FrmEnviar::instancia();
    f.optMetodoEnvio_Click(1);
    f.cmdPegar_Click();
    // Pasted: year, month, hour, minute, second.
    const QString id = QStringLiteral("202461539");
    QImageReader copia(programa() + QStringLiteral("IMAGENES/") + id + QStringLiteral(".jpg"));
    // The copy keeps a .jpg name but holds bitmap data.
    EXPECT_EQ(copia.format(), QByteArray("bmp"));
    EXPECT_EQ(QImageReader(programa() + QStringLiteral("IMAGENES/thumbs5/") + id + QStringLiteral(".bmp")).size(),
              QSize(285, 950));
    // No temporary TMP_ copy is left behind.
    EXPECT_FALSE(QFileInfo::exists(programa() + QStringLiteral("IMAGENES/TMP_") + id + QStringLiteral(".jpg")));
    // The RutaImagen field points at the thumbnail, which is also loaded into imglogo.
    EXPECT_EQ(f.campo(QStringLiteral("RutaImagen")),
              programa() + QStringLiteral("IMAGENES/thumbs5/") + id + QStringLiteral(".bmp"));
    EXPECT_FALSE(f.imglogo.isNull());
    EXPECT_TRUE(f.frmEspera->isHidden());
}

TEST_F(ImagenesEnvio, BuscarUnaImagenQueNoSeLee)
{
    const QString ruta = m_otro.path() + QStringLiteral("/dibujo.wmf");
    ASSERT_TRUE(escribe(ruta, QByteArray("\xd7\xcd\xc6\x9a no es un mapa de bits", 24)));
    // The handler checks the browse dialog's title and returns the unreadable file.
    DialogoArchivo::setHandler([&](const DialogoArchivo &d) -> std::optional<QString> {
        EXPECT_EQ(d.Titulo, QStringLiteral("Buscar Archivos"));
        return ruta;
    });
    FrmEnviar &f = FrmEnviar::instancia();
    f.optMetodoEnvio_Click(1);
    f.CmdBuscar_Click();
    ASSERT_EQ(m_dialogos->count(), 1);
    EXPECT_EQ(m_dialogos->last().prompt, QStringLiteral("Imagen no válida"));
    EXPECT_EQ(m_dialogos->last().title, QStringLiteral("Aviso al operador!!!"));
    // No picture is loaded and no IMAGENES folder is created.
    EXPECT_TRUE(f.imglogo.isNull());
    EXPECT_FALSE(QFileInfo::exists(programa() + QStringLiteral("IMAGENES")));

    // "Abrir" without a picture path does nothing.
    f.ponCampo(QStringLiteral("RutaImagen"), QString());
    // With RutaImagen empty, Abrir raises no dialog, so the count stays at one.
    f.cmdAbrirImg_Click();
    EXPECT_EQ(m_dialogos->count(), 1);
}
