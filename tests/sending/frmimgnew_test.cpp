#include "sending/frmimgnew.h"

#include "platform/lib/apppaths.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/scripteddialogs.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The bounding box of the pixels of `color` in a picture.
QRect zonaDe(const QImage &imagen, QRgb color)
{
    QRect zona;
    for (int y = 0; y < imagen.height(); ++y) {
        for (int x = 0; x < imagen.width(); ++x) {
            if ((imagen.pixel(x, y) & 0xffffff) == (color & 0xffffff))
                zona |= QRect(x, y, 1, 1);
        }
    }
    return zona;
}

class VisorImagen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_programa.isValid());
        AppPaths::setProgramFolder(m_programa.path());
        // A red picture of 200 by 100 pixels under the program folder.
        QImage foto(200, 100, QImage::Format_RGB32);
        foto.fill(qRgb(255, 0, 0));
        ASSERT_TRUE(foto.save(m_programa.filePath(QStringLiteral("foto.png"))));
    }
    void TearDown() override { AppPaths::setProgramFolder(QString()); }

    QTemporaryDir m_programa;
    ui::ScopedScriptedDialogs m_dialogos;
};

} // namespace

// The viewer shown on a picture named relative to the program folder: its
// caption is the path, the picture is fitted and centred, never enlarged,
// and painted again at the window's new size.
TEST_F(VisorImagen, MuestraLaImagenAjustadaYCentrada)
{
    FrmImgNew visor;
    visor.pImagen = QStringLiteral("foto.png");
    visor.resize(400, 400);
    visor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&visor));
    EXPECT_EQ(visor.windowTitle(), QStringLiteral("foto.png"));
    EXPECT_EQ(visor.Image1.size(), QSize(200, 100));
    EXPECT_EQ(m_dialogos->count(), 0);

    const struct
    {
        QSize ventana;
        QRect foto;
    } casos[] = {
        // Smaller than the window: its own size, in the middle.
        {QSize(400, 400), QRect(100, 150, 200, 100)},
        // Narrower than the picture: fitted to the width, proportions kept.
        {QSize(100, 300), QRect(0, 125, 100, 50)},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::to_string(c.ventana.width()) + "x" + std::to_string(c.ventana.height()));
        visor.resize(c.ventana);
        QApplication::processEvents();
        EXPECT_EQ(visor.Picture1->size(), c.ventana);
        const QImage pintado = visor.Picture1->pixmap().toImage();
        ASSERT_EQ(pintado.size(), c.ventana);
        const QRect rojo = zonaDe(pintado, qRgb(255, 0, 0));
        EXPECT_NEAR(rojo.left(), c.foto.left(), 1);
        EXPECT_NEAR(rojo.top(), c.foto.top(), 1);
        EXPECT_NEAR(rojo.width(), c.foto.width(), 2);
        EXPECT_NEAR(rojo.height(), c.foto.height(), 2);
        if (qEnvironmentVariableIsSet("RC_MUESTRA"))
            visor.grab().save(qEnvironmentVariable("RC_MUESTRA") + QStringLiteral("visor-%1.png").arg(c.ventana.width()));
    }
}

// A path that holds no picture: the error dialog names it as no valid
// picture; an answer other than retry leaves the window empty and open.
TEST_F(VisorImagen, ArchivoSinImagenAvisaYQuedaVacio)
{
    m_dialogos->answer(ui::vbAbort);
    FrmImgNew visor;
    visor.pImagen = QStringLiteral("no-esta.png");
    visor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&visor));
    ASSERT_EQ(m_dialogos->count(), 1);
    EXPECT_TRUE(m_dialogos->last().prompt.contains(QStringLiteral("Imagen no válida")))
        << m_dialogos->last().prompt.toStdString();
    EXPECT_TRUE(visor.Image1.isNull());
    EXPECT_TRUE(visor.isVisible());
}
