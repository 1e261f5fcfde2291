#include "startup/apariencia.h"

#include "data/db_dll.h"
#include "platform/lib/apppaths.h"
#include "platform/lib/componentes.h"
#include "startup/modglobal.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QWidget>

#include <cmath>
#include <exception>

Skin SkinPorNumero(int numero)
{
    switch (numero) {
    case 1:
        return {QStringLiteral("Styles/Vista.cjstyles"), QString()};
    case 2:
        return {QStringLiteral("Styles/WinXP.Luna.cjstyles"), QString()};
    case 3:
        return {QStringLiteral("Styles/WinXP.Royale.cjstyles"), QString()};
    case 4:
        return {QStringLiteral("Styles/iTunes"), QStringLiteral("Normalitunes.ini")};
    default:
        return {QStringLiteral("Styles/Office2007.cjstyles"), QString()};
    }
}

QString ArchivoSkin()
{
    const QString seccion = gInfoSistema->UsuarioSistema().toUpper() + QLatin1Char('_') + gDB->gDBName.toUpper()
        + QStringLiteral("Styles");
    const QString texto
        = gArchivoIni->LeeIni(QStringLiteral("krelmat.ini"), seccion, QStringLiteral("Styles"), QStringLiteral("4"));
    const int numero = static_cast<int>(std::nearbyint(gFunciones->TextoANumero(texto).toDouble()));
    const Skin skin = SkinPorNumero(numero);
    QString ruta = gFunciones->AgregaBarra(AppPaths::programFolder()) + skin.rutaRelativa;
    if (!skin.archivoIni.isEmpty())
        ruta = gFunciones->AgregaBarra(ruta) + skin.archivoIni;
    return ruta;
}

void CargaSkin(QWidget *ventana)
{
    if (!ventana)
        return;
    QFile archivo(ArchivoSkin());
    if (!QFileInfo(archivo.fileName()).isFile() || !archivo.open(QIODevice::ReadOnly))
        return;
    ventana->setStyleSheet(QString::fromUtf8(archivo.readAll()));
}

void ConfiguraFormulario(QWidget *ventana)
{
    if (!ventana)
        return;
    try {
        const QString recurso = QStringLiteral(":/ICONQUORVAN");
        if (QFileInfo::exists(recurso))
            ventana->setWindowIcon(QIcon(recurso));
        if (ventana->windowIcon().isNull()) {
            // By its bare name: the current folder.
            const QString archivo = QStringLiteral("quorvan.ico");
            const QIcon icono(archivo);
            if (QFileInfo(archivo).isFile() && !icono.pixmap(QSize(32, 32)).isNull())
                ventana->setWindowIcon(icono);
        }

        const QString tipo = QString::fromLatin1(ventana->metaObject()->className());
        if (tipo.compare(QLatin1String("FRMMDI"), Qt::CaseInsensitive) == 0)
            return;

        for (const char *nombre : {"UtilNet1", "TBarRep1", "Util0011"}) {
            if (QObject *barra = ventana->findChild<QObject *>(QLatin1String(nombre)))
                barra->setProperty("StyleBar", gFlatToolbars);
        }
        QCoreApplication::processEvents();
    } catch (const std::exception &) {
    }
}
