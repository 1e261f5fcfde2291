#include "startup/apariencia.h"

#include "startup/modglobal.h"
#include "tests/startup/entorno_inicio.h"

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QToolBar>

namespace {

// The suite's multiple-document frame window goes by this type name.
class FRMMDI : public QWidget {
    Q_OBJECT
};

class AparienciaTest : public EntornoInicio {
protected:
    QString seccion(const QString &base) const
    {
        return gInfoSistema->UsuarioSistema().toUpper() + QLatin1Char('_') + base.toUpper() + QStringLiteral("Styles");
    }
};

TEST_F(AparienciaTest, SkinSegunUsuarioYBase)
{
    const QString carpeta = m_db.folder();
    ASSERT_TRUE(escribeIni(QStringLiteral("[") + seccion(QStringLiteral("ventas"))
                           + QStringLiteral("]\r\nStyles=2\r\n[") + seccion(QStringLiteral("compras"))
                           + QStringLiteral("]\r\nStyles=7\r\n[") + seccion(QStringLiteral("stock"))
                           + QStringLiteral("]\r\nStyles=abc\r\n[") + seccion(QStringLiteral("otra"))
                           + QStringLiteral("]\r\nStyles=0,6\r\n")));
    const std::pair<const char *, QString> casos[] = {
        {"Ventas", carpeta + QStringLiteral("Styles/WinXP.Luna.cjstyles")},
        {"compras", carpeta + QStringLiteral("Styles/Office2007.cjstyles")},
        {"stock", carpeta + QStringLiteral("Styles/Office2007.cjstyles")},
        {"otra", carpeta + QStringLiteral("Styles/Vista.cjstyles")},
        {"sin-clave", carpeta + QStringLiteral("Styles/iTunes/Normalitunes.ini")},
    };
    for (const auto &[base, archivo] : casos) {
        gDB->gDBName = QString::fromUtf8(base);
        EXPECT_EQ(ArchivoSkin(), archivo) << base;
    }
    EXPECT_EQ(SkinPorNumero(3).rutaRelativa, QStringLiteral("Styles/WinXP.Royale.cjstyles"));
}

TEST_F(AparienciaTest, CargaSkinAplicaLaHojaSoloSiExiste)
{
    gDB->gDBName = QStringLiteral("x");
    QWidget ventana;
    ventana.setStyleSheet(QStringLiteral("QWidget { color: red; }"));
    CargaSkin(&ventana);
    EXPECT_EQ(ventana.styleSheet(), QStringLiteral("QWidget { color: red; }"));

    ASSERT_TRUE(QDir(m_db.folder()).mkpath(QStringLiteral("Styles/iTunes")));
    ASSERT_TRUE(Win1252::writeFile(m_db.folder() + QStringLiteral("Styles/iTunes/Normalitunes.ini"),
                                   QStringLiteral("QWidget { background: white; }")));
    CargaSkin(&ventana);
    EXPECT_EQ(ventana.styleSheet(), QStringLiteral("QWidget { background: white; }"));
}

TEST_F(AparienciaTest, ConfiguraFormularioIconoYBarras)
{
    QTemporaryDir actual;
    const QString anterior = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(actual.path()));
    QImage imagen(16, 16, QImage::Format_ARGB32);
    imagen.fill(Qt::blue);
    ASSERT_TRUE(imagen.save(QStringLiteral("quorvan.ico")));
    gFlatToolbars = 1;

    QWidget sinIcono;
    auto *barra = new QToolBar(&sinIcono);
    barra->setObjectName(QStringLiteral("TBarRep1"));
    ConfiguraFormulario(&sinIcono);
    EXPECT_FALSE(sinIcono.windowIcon().isNull());
    EXPECT_EQ(barra->property("StyleBar").toInt(), 1);

    QWidget conIcono;
    QPixmap propio(16, 16);
    propio.fill(Qt::red);
    conIcono.setWindowIcon(QIcon(propio));
    ConfiguraFormulario(&conIcono);
    EXPECT_EQ(conIcono.windowIcon().pixmap(16, 16).toImage().pixelColor(0, 0), QColor(Qt::red));

    FRMMDI marco;
    auto *barraMarco = new QToolBar(&marco);
    barraMarco->setObjectName(QStringLiteral("UtilNet1"));
    ConfiguraFormulario(&marco);
    EXPECT_FALSE(marco.windowIcon().isNull());
    EXPECT_FALSE(barraMarco->property("StyleBar").isValid());

    QDir::setCurrent(anterior);
    gFlatToolbars = 0;
}

} // namespace

#include "apariencia_test.moc"
