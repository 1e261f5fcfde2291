/*
 * Reads Comanderas.cfg from the program folder as a run of fixed-length records and decodes each
 * into a RegistroComandera, using a table of field offsets and widths. ExisteComanderaPuesto scans
 * those records for one that belongs to this workstation and names a printer. Each record it reads
 * is stored in the shared global gComandera. When a match is found, gComandera holds that record
 * for callers to read after the call. Otherwise gComandera holds the last record read.
 */
#include "printing/comanderas.h"

#include "platform/lib/apppaths.h"
#include "platform/lib/componentes.h"
#include "platform/text/win1252.h"

#include <QFile>

RegistroComandera gComandera;

namespace {

const QString kArchivo = QStringLiteral("Comanderas.cfg");

// Field by field: its place in the record and its width.
struct Campo
{
    QString RegistroComandera::*miembro;
    int inicio;
    int ancho;
};

// Offsets are contiguous, with each start equal to the previous start plus its width. For example,
// Impresora starts at 254 and is 150 wide, so Puerto starts at 404. The last field ends at 908 + 2
// = 910.
const Campo kCampos[] = {
    {&RegistroComandera::Puesto, 0, 254},
    {&RegistroComandera::Impresora, 254, 150},
    {&RegistroComandera::Puerto, 404, 5},
    {&RegistroComandera::Reservado04, 409, 2},
    {&RegistroComandera::ImprimeEncabezado1, 411, 1},
    {&RegistroComandera::Encabezado1, 412, 150},
    {&RegistroComandera::ImprimeEncabezado2, 562, 1},
    {&RegistroComandera::Encabezado2, 563, 150},
    {&RegistroComandera::ImprimeNumero, 713, 1},
    {&RegistroComandera::ImprimeCliente, 714, 1},
    {&RegistroComandera::ImprimePie, 715, 1},
    {&RegistroComandera::Pie, 716, 150},
    {&RegistroComandera::Reservado13, 866, 1},
    {&RegistroComandera::Reservado14, 867, 20},
    {&RegistroComandera::Reservado15, 887, 20},
    {&RegistroComandera::DosLineas, 907, 1},
    {&RegistroComandera::Reservado17, 908, 2},
};

} // namespace

RegistroComandera RegistroComandera::desdeBytes(const QByteArray &bytes)
{
    // Input longer than kLargo is cut and shorter input is padded with zero bytes, so every mid()
    // call below stays in range.
    QByteArray registro = bytes.left(kLargo);
    registro.append(kLargo - registro.size(), '\0');
    RegistroComandera r;
    for (const Campo &c : kCampos)
        r.*c.miembro = Win1252::decode(registro.mid(c.inicio, c.ancho));
    return r;
}

bool RegistroComandera::Activo(const QString &flag)
{
    // Only "S" or "s" counts as active; " S" with a space does not.
    return flag.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
}

QString ArchivoComanderas()
{
    return gFunciones->AgregaBarra(AppPaths::programFolder()) + kArchivo;
}

void ExisteComanderaPuesto(bool &Encontrado, const QString &Impresora)
{
    const QString ruta = ArchivoComanderas();
    QFile archivo(ruta);
    // If the file can't be opened, Encontrado is left as it was; this function never sets it to
    // false, so the caller must.
    if (!archivo.open(QIODevice::ReadOnly)) {
        // As opening for record access does: a missing file is created
        // empty, and an existing one is never touched.
        QFile nuevo(ruta);
        if (!nuevo.exists() && nuevo.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            nuevo.close();
        return;
    }
    // Integer division drops a trailing partial record; for example, a file of 2.5 records is read
    // as 2.
    const qint64 registros = archivo.size() / RegistroComandera::kLargo;
    // This is the same key as ClaveEquipoUsuario, but trimmed before comparing.
    const QString puesto = (gInfoSistema->NombreEquipo() + QLatin1Char('|') + gInfoSistema->UsuarioSistema()).trimmed();
    for (qint64 n = 0; n < registros; ++n) {
        const QByteArray bytes = archivo.read(RegistroComandera::kLargo);
        // A short read ends the search with no match.
        if (bytes.size() != RegistroComandera::kLargo)
            return;
        gComandera = RegistroComandera::desdeBytes(bytes);
        if (gFunciones->LimpiaTextoFijo(gComandera.Puesto).compare(puesto, Qt::CaseInsensitive) != 0)
            continue;
        const QString impresora = gFunciones->LimpiaTextoFijo(gComandera.Impresora);
        // A record of this workstation with an empty printer name never matches, even when no
        // printer was asked for.
        if (impresora.isEmpty())
            continue;
        // An empty Impresora argument accepts the first record of this workstation that has any
        // printer; otherwise the names must match, ignoring case.
        if (Impresora.isEmpty() || impresora.compare(Impresora, Qt::CaseInsensitive) == 0) {
            Encontrado = true;
            return;
        }
    }
}
