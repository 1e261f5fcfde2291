#pragma once

#include <QString>
#include <QtGlobal>

class QImage;
class QLabel;

// Pictures of the send form: the proportional fit, the thumbnail bitmap
// under the program's image folder, absolute paths and the scaled painting
// shared by the send form and the image viewer.
//
// Folders are relative to the program folder and end with "/".
namespace Rt_ImgThumbs {

// The thumbnails' subfolder of an image folder.
inline const char *const kThumbs = "thumbs5";

// Fits Ancho x Alto into MaxAncho x MaxAlto without enlarging: the side that
// is too large (the longer one when both are) is brought to its limit and
// the other follows, until both fit. Single precision throughout.
void AjustarProporcion(float Ancho, float Alto, float MaxAncho, float MaxAlto, float &AnchoFinal,
                       float &AltoFinal);
// Reduces Medida by Cantidad; Otra keeps its proportion (0 when Medida was
// not above 0).
void ReducirProporcion(float &Medida, float &Otra, float Cantidad);

// Copies Origen into the image folder Carpeta as Id (with "_" Numero when
// Numero is not 0) and its extension, relative name in NombreSalida, and
// writes the thumbnail Carpeta/thumbs5/Id.bmp: at most MaxAncho x MaxAlto
// pixels, sizes rounded half to even, smooth scaling. False only when the
// copy failed (told to the operator); a picture that cannot be read leaves
// no thumbnail, so callers check that it exists.
bool GenerarMiniatura(const QString &Carpeta, const QString &Origen, const QString &Id, qint16 Numero,
                      QString &NombreSalida, qint16 MaxAncho, qint16 MaxAlto);

bool ExisteCarpeta(const QString &carpeta);
QString CrearCarpeta(const QString &carpeta);

// A path made absolute under the program folder: "" for fewer than three
// characters; a file (a "." after its first character) unchanged when
// absolute, else under the program folder; a folder the same, with a
// trailing "/". Absolute: starting with "/", "\\" or a drive letter.
QString RutaAbsoluta(const QString &ruta);

// Paints the picture into the box, fitted (never enlarged) and centred;
// nothing for a null picture.
void Escalar_Imagen(const QImage &Img1, QLabel *Destino);

} // namespace Rt_ImgThumbs
