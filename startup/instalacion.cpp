/*
 * Reads the installation's own values from the "Instalacion" section of KRELMAT.INI through
 * gArchivoIni. valor gets one raw value and lista splits a comma-separated one; the other
 * functions build the passwords, the parameter marker and the program lists on top of these two.
 */
#include "startup/instalacion.h"

#include "platform/lib/componentes.h"

#include <QPair>

namespace Instalacion {

namespace {

const QString kArchivo = QStringLiteral("KRELMAT.INI");
const QString kSeccion = QStringLiteral("Instalacion");

// What the suite writes when the installation names no marker of its own.
const QString kMarcaPorDefecto = QStringLiteral("QVSYS");

} // namespace

QString valor(const QString &clave, const QString &defecto)
{
    return gArchivoIni->LeeIni(kArchivo, kSeccion, clave, defecto);
}

QStringList lista(const QString &clave)
{
    QStringList out;
    // Example: " A, ,B" gives {"A", "B"}; a missing key gives an empty list.
    const QStringList partes = valor(clave).split(QLatin1Char(','));
    for (const QString &parte : partes) {
        const QString p = parte.trimmed();
        if (!p.isEmpty())
            out.append(p);
    }
    return out;
}

QString passwordEstadisticas()
{
    // The stored text is trimmed before Decodifica, so blanks around the value in the file do not
    // count.
    return gFunciones->Decodifica(valor(QStringLiteral("PasswordEstadisticas")).trimmed());
}

QString passwordBaseDatos()
{
    return gFunciones->Decodifica(valor(QStringLiteral("PasswordBaseDatos")).trimmed());
}

QString marcaParametros()
{
    const QString marca = valor(QStringLiteral("MarcaParametros")).trimmed();
    // A blank or missing value gives kMarcaPorDefecto.
    return marca.isEmpty() ? kMarcaPorDefecto : marca;
}

QList<QPair<QString, QString>> programasRenombrados()
{
    QList<QPair<QString, QString>> pares;
    for (const QString &entrada : lista(QStringLiteral("ProgramasRenombrados"))) {
        const qsizetype dos = entrada.indexOf(QLatin1Char(':'));
        // Entries with no ':' or one at position 0 are skipped, as are entries with nothing after
        // the first ':'. Example: "VIEJO1:NUEVO1" gives ("VIEJO1", "NUEVO1").
        if (dos <= 0)
            continue;
        const QString nuevo = entrada.mid(dos + 1).trimmed();
        if (!nuevo.isEmpty())
            pares.append({entrada.left(dos).trimmed(), nuevo});
    }
    return pares;
}

QStringList programasSinTarea()
{
    return lista(QStringLiteral("ProgramasSinTarea"));
}

QStringList programasSinIngreso()
{
    return lista(QStringLiteral("ProgramasSinIngreso"));
}

QStringList programasMantenimiento()
{
    // Positions carry the roles: blank entries are kept, not dropped.
    QStringList programas = valor(QStringLiteral("ProgramasMantenimiento")).split(QLatin1Char(','));
    for (QString &p : programas)
        p = p.trimmed();
    // Pads with "" or drops extra entries: "TABLAS,,TECNICOS" gives {"TABLAS", "", "TECNICOS", "",
    // ""}, and a missing key gives five "".
    programas.resize(5);
    return programas;
}

} // namespace Instalacion
