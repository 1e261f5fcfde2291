#include "sending/rt_imgthumbs.h"

#include "platform/lib/apppaths.h"
#include "platform/lib/componentes.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"
#include "startup/utilidades.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace Rt_ImgThumbs {

namespace {

QString carpetaPrograma()
{
    return AppPaths::withSlash(AppPaths::programFolder());
}

bool absoluta(const QString &ruta)
{
    return ruta.startsWith(QLatin1Char('/')) || ruta.startsWith(QLatin1String("\\\\"))
           || (ruta.size() > 1 && ruta.at(1) == QLatin1Char(':'));
}

int enteroPar(float valor)
{
    return int(std::nearbyint(double(valor)));
}

} // namespace

void ReducirProporcion(float &Medida, float &Otra, float Cantidad)
{
    const float p = Medida > 0 ? float(Otra * 100.0f / Medida) : 0.0f;
    Medida = float(Medida - Cantidad);
    Otra = float(Medida * p / 100.0f);
}

void AjustarProporcion(float Ancho, float Alto, float MaxAncho, float MaxAlto, float &AnchoFinal,
                       float &AltoFinal)
{
    for (;;) {
        if (Ancho > MaxAncho) {
            if (Alto > MaxAlto && Ancho < Alto)
                ReducirProporcion(Alto, Ancho, Alto - MaxAlto);
            else
                ReducirProporcion(Ancho, Alto, Ancho - MaxAncho);
        } else if (Alto > MaxAlto) {
            ReducirProporcion(Alto, Ancho, Alto - MaxAlto);
        } else {
            break;
        }
    }
    AnchoFinal = Ancho;
    AltoFinal = Alto;
}

bool ExisteCarpeta(const QString &carpeta)
{
    return QFileInfo(carpeta).isDir();
}

QString CrearCarpeta(const QString &carpeta)
{
    QDir().mkdir(carpeta);
    return carpeta;
}

bool GenerarMiniatura(const QString &Carpeta, const QString &Origen, const QString &Id, qint16 Numero,
                      QString &NombreSalida, qint16 MaxAncho, qint16 MaxAlto)
{
    const QString programa = carpetaPrograma();
    QString carpeta, archivo, extension, nombre;
    gFunciones->SeparaRuta(Origen, carpeta, archivo, extension, nombre);
    NombreSalida = Carpeta + Id.trimmed()
                   + (Numero == 0 ? QString() : QLatin1Char('_') + QString::number(Numero)) + QLatin1Char('.')
                   + extension;
    const bool enSitio = Origen == NombreSalida || Origen == programa + NombreSalida;

    if (!ExisteCarpeta(programa + Carpeta))
        CrearCarpeta(programa + Carpeta);
    if (!ExisteCarpeta(programa + Carpeta + QLatin1String(kThumbs)))
        CrearCarpeta(programa + Carpeta + QLatin1String(kThumbs));

    if (!enSitio && !CopiaArchivo(Origen, programa + NombreSalida)) {
        ui::MsgBox(QStringLiteral("No se pudo cargar la imagen ") + Origen + QStringLiteral("\r\nen ") + NombreSalida,
                   ui::vbOKOnly, AppPaths::executableName());
        return false;
    }

    QImageReader lector(programa + NombreSalida);
    const QImage fuente = lector.read();
    if (fuente.isNull())
        return true;
    float ancho = 0;
    float alto = 0;
    AjustarProporcion(float(fuente.width()), float(fuente.height()), float(MaxAncho), float(MaxAlto), ancho, alto);
    const QImage miniatura = fuente.convertToFormat(QImage::Format_RGB32)
                                 .scaled(qMax(1, enteroPar(ancho)), qMax(1, enteroPar(alto)), Qt::IgnoreAspectRatio,
                                         Qt::SmoothTransformation);
    miniatura.save(programa + Carpeta + QLatin1String(kThumbs) + QLatin1Char('/') + Id + QStringLiteral(".bmp"),
                   "BMP");
    return true;
}

QString RutaAbsoluta(const QString &ruta)
{
    if (ruta.size() < 3)
        return QString();
    const qsizetype punto = ruta.indexOf(QLatin1Char('.'));
    if (punto >= 1)
        return absoluta(ruta) ? ruta : carpetaPrograma() + ruta;
    return absoluta(ruta) ? AppPaths::withSlash(ruta) : carpetaPrograma() + AppPaths::withSlash(ruta);
}

void Escalar_Imagen(const QImage &Img1, QLabel *Destino)
{
    if (Img1.isNull() || !Destino)
        return;
    const QSize caja = Destino->size();
    QPixmap lienzo(caja.isEmpty() ? QSize(1, 1) : caja);
    lienzo.fill(Destino->palette().color(Destino->backgroundRole()));
    float ancho = 0;
    float alto = 0;
    AjustarProporcion(float(twips::desdePx(Img1.width())), float(twips::desdePx(Img1.height())),
                      float(twips::desdePx(caja.width())), float(twips::desdePx(caja.height())), ancho, alto);
    const int w = twips::px(int(ancho));
    const int h = twips::px(int(alto));
    QPainter pintor(&lienzo);
    pintor.setRenderHint(QPainter::SmoothPixmapTransform);
    pintor.drawImage(QRect((caja.width() - w) / 2, (caja.height() - h) / 2, w, h), Img1);
    pintor.end();
    Destino->setPixmap(lienzo);
}

} // namespace Rt_ImgThumbs
