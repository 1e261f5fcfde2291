#include "sending/utilidadescorreo.h"

#include "data/db_dll.h"
#include "platform/db/errors.h"
#include "platform/db/recordset.h"
#include "platform/lib/apppaths.h"
#include "platform/lib/componentes.h"
#include "platform/lib/safefile.h"
#include "platform/text/win1252.h"
#include "sending/relojes.h"
#include "startup/configuracion.h"
#include "startup/errorreporter.h"

#include <QFile>

#include <functional>
#include <memory>
#include <optional>

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// Error numbers of the file statements, as the error dialogs show them.
constexpr qint32 kErrNumeroArchivo = 52;
constexpr qint32 kErrAccesoArchivo = 75;
constexpr qint32 kErrRutaNoEncontrada = 76;

ErrInfo errorArchivo(qint32 numero, const QString &descripcion)
{
    return ErrInfo{numero, descripcion, AppPaths::executableName()};
}

// Runs a step until it is done or the operator decides: true to go on with
// the next step (done, or ignored), false to leave the routine.
bool paso(const QString &rutina, const std::function<std::optional<ErrInfo>()> &accion)
{
    for (;;) {
        const std::optional<ErrInfo> error = accion();
        if (!error)
            return true;
        const RespuestaOperador respuesta = InformaError(*error, std::nullopt, rutina);
        if (respuesta == ui::vbRetry)
            continue;
        return respuesta == ui::vbIgnore;
    }
}

bool esPagoOCobranza(const QString &tc)
{
    static const QStringList familias{QStringLiteral("PG"), QStringLiteral("OPG"), QStringLiteral("PGFP"),
                                      QStringLiteral("CB"), QStringLiteral("CBFP"), QStringLiteral("CBCT")};
    return familias.contains(tc, Qt::CaseInsensitive);
}

// A flag is set when its value is neither Null nor 0.
bool marcado(const Variant &valor)
{
    return !valor.isMissing() && valor.toDouble() != 0.0;
}

// The one temporary text file of ArchivoTextoTemporal.
struct ArchivoAbierto
{
    QString ruta;
    std::unique_ptr<QFile> archivo;
};

ArchivoAbierto &temporal()
{
    static ArchivoAbierto estado;
    return estado;
}

void cierraTemporal()
{
    ArchivoAbierto &t = temporal();
    if (t.archivo) {
        t.archivo->close();
        t.archivo.reset();
    }
}

std::optional<ErrInfo> escribeLinea(const QString &texto)
{
    ArchivoAbierto &t = temporal();
    if (!t.archivo)
        return errorArchivo(kErrNumeroArchivo, QStringLiteral("Nombre o número de archivo incorrecto"));
    const QString fin = t.ruta.endsWith(QLatin1String("xls"), Qt::CaseInsensitive) ? kCRLF
                                                                                     : QStringLiteral("\r") + kCRLF;
    const QByteArray bytes = Win1252::encode(texto + fin);
    if (t.archivo->write(bytes) != bytes.size() || !t.archivo->flush())
        return errorArchivo(kErrAccesoArchivo, QStringLiteral("No se puede escribir el archivo ") + t.ruta);
    return std::nullopt;
}

} // namespace

QString MailsContactos(const QString &TC, const QString &Cuenta)
{
    const QString tc = TC.trimmed();
    QString sql = QStringLiteral("Select * from ma_contactos where mailPGCB = 1 and CuentaRel = ")
        + gDB->SQLValue(Variant(Cuenta)).toString() + QStringLiteral(" and email <> ''");
    QString resultado;
    ado::Recordset rs;
    gDB->AbrirRecordset(sql, rs);
    try {
        while (!rs.Eof()) {
            bool tomar = false;
            if (esPagoOCobranza(tc))
                tomar = marcado(rs.value(QStringLiteral("MAILPGCB")));
            else if (tc.compare(QLatin1String("OT"), Qt::CaseInsensitive) == 0)
                tomar = marcado(rs.value(QStringLiteral("MAILOT")));
            else if (tc.compare(QLatin1String("OC"), Qt::CaseInsensitive) == 0)
                tomar = marcado(rs.value(QStringLiteral("MAILOC")));
            else
                tomar = !gFunciones->CampoTexto(rs.value(QStringLiteral("EMail"))).isEmpty();
            if (tomar)
                resultado += gFunciones->CampoTexto(rs.value(QStringLiteral("EMail"))) + QLatin1Char(';');
            rs.MoveNext();
        }
    } catch (const ado::DbError &) {
        // The data class has shown its own dialog for a query it could not
        // open; what was read stands.
    }
    gDB->CierraRecordset(rs);

    if (resultado.trimmed().isEmpty()) {
        resultado = gDB->DatosTabla(QStringLiteral("ma_cuentasadic"), Cuenta, QStringLiteral("mail"),
                                    QStringLiteral("Codigo"), Variant(qint32(8)), QString(), true, false)
                        .toString();
    }
    const QString recortado = resultado.trimmed();
    if (!recortado.isEmpty() && recortado.endsWith(QLatin1Char(';')))
        resultado = recortado.chopped(1);
    return resultado;
}

void GeneraPiePagina(QString &Ruta)
{
    const QString rutina = QStringLiteral("GeneraPiePagina");
    const QString carpeta = AppPaths::tempFolder();
    const QString ruta = carpeta + QStringLiteral("PiePag.htm");
    const QString texto = QStringLiteral("<HTML>") + kCRLF + QStringLiteral("<HEAD>") + kCRLF
        + QStringLiteral("</HEAD>") + kCRLF + QStringLiteral("<BODY>") + kCRLF + QStringLiteral("<BR>") + kCRLF
        + QStringLiteral("<B>") + Cfg(QStringLiteral("NOMBRE")) + QStringLiteral("</B><BR>") + kCRLF
        + QStringLiteral("<BR>") + kCRLF + QStringLiteral("<BR>") + kCRLF + QStringLiteral("</BODY>") + kCRLF
        + QStringLiteral("</HTML>") + kCRLF;
    const bool seguir = paso(rutina, [&]() -> std::optional<ErrInfo> {
        if (carpeta.isEmpty())
            return errorArchivo(kErrRutaNoEncontrada, QStringLiteral("No hay una carpeta temporal utilizable"));
        if (!SafeFile::write(ruta, Win1252::encodeHtml(texto)))
            return errorArchivo(kErrAccesoArchivo, QStringLiteral("No se puede escribir el archivo ") + ruta);
        return std::nullopt;
    });
    if (seguir)
        Ruta = ruta;
}

void ArchivoTextoTemporal(qint16 Accion, const QString &Texto, const QString &Extension, QString &Archivo)
{
    const QString rutina = QStringLiteral("ArchivoTextoTemporal");
    ArchivoAbierto &t = temporal();
    switch (Accion) {
    case 1: {
        // One file at a time: a file still open is closed first.
        cierraTemporal();
        t.ruta.clear();
        QString extension = Extension;
        if (!extension.startsWith(QLatin1Char('.')))
            extension.prepend(QLatin1Char('.'));
        QString ruta = Archivo;
        if (ruta.isEmpty()) {
            const QString carpeta = AppPaths::tempFolder();
            if (carpeta.isEmpty()) {
                InformaError(errorArchivo(kErrRutaNoEncontrada, QStringLiteral("No hay una carpeta temporal utilizable")),
                             std::nullopt, rutina);
                return;
            }
            ruta = carpeta + Relojes::Equipo().time().toString(QStringLiteral("HHmmss")) + extension;
        }
        if (!paso(rutina, [&]() -> std::optional<ErrInfo> {
                auto archivo = std::make_unique<QFile>();
                if (!SafeFile::openTruncated(*archivo, ruta))
                    return errorArchivo(kErrAccesoArchivo, QStringLiteral("No se puede crear el archivo ") + ruta);
                t.archivo = std::move(archivo);
                t.ruta = ruta;
                return std::nullopt;
            })) {
            return;
        }
        if (!Texto.trimmed().isEmpty()) {
            if (!t.archivo) {
                // Ignored open: there is no file to write to.
                return;
            }
            if (!paso(rutina, [&] { return escribeLinea(Texto); }))
                return;
        }
        break;
    }
    case 2:
        if (!t.archivo) {
            cierraTemporal();
            return;
        }
        if (!paso(rutina, [&] { return escribeLinea(Texto); }))
            return;
        break;
    case 3:
        cierraTemporal();
        if (!t.ruta.isEmpty())
            AbreDocumento(t.ruta, true);
        break;
    case 4:
        cierraTemporal();
        if (!t.ruta.isEmpty())
            SafeFile::remove(t.ruta);
        break;
    default:
        break;
    }
    Archivo = t.ruta;
}

bool AbreDocumento(const QString &Archivo, bool Minimizado)
{
    QString ruta = Archivo;
    if (!ruta.contains(QLatin1Char('"')) && ruta.contains(QLatin1Char(' ')))
        ruta = QLatin1Char('"') + ruta + QLatin1Char('"');
    return gInfoSistema->EjecutaArchivo(nullptr, QString(), ruta, QString(), QString(), Minimizado ? 6 : 0);
}
