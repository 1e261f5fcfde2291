/*
 * Reads and rewrites the stored column widths file. Lines are split at LF with a trailing CR
 * dropped, each line is cut into its two fields, and only lines whose first field names the table
 * (any case) are used. Lee fills a vector of optional widths in file order, so a later line
 * overwrites an earlier one. Graba rebuilds the whole file in memory from the other tables' lines
 * plus the new one, writes it to a temporary file and renames that over the original. A
 * process-wide handler, held in a function-local static and swapped by setRenombra, can stand in
 * for the rename.
 */
#include "lookup/anchoscolumnas.h"

#include "platform/lib/funcionesgenerales.h"
#include "platform/text/win1252.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace AnchosColumnas {

namespace {

// Empty until setRenombra installs a handler; Graba checks it on every call.
Renombra &renombraPrueba()
{
    static Renombra handler;
    return handler;
}

// The two fields of a line: each in double quotes, or as it stands up to
// the comma. Nothing for a line without a second field.
std::optional<std::pair<QString, QString>> campos(const QString &linea)
{
    QStringList leidos;
    qsizetype i = 0;
    while (leidos.size() < 2) {
        while (i < linea.size() && linea.at(i) == QLatin1Char(' '))
            ++i;
        if (i >= linea.size())
            break;
        QString campo;
        // A quoted field runs to its closing quote, or to the line end when there is none, and
        // anything after it up to the next comma is dropped: "MA_CUENTAS" x,"1|2|" gives
        // MA_CUENTAS and 1|2|.
        if (linea.at(i) == QLatin1Char('"')) {
            const qsizetype cierre = linea.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype fin = cierre < 0 ? linea.size() : cierre;
            campo = linea.mid(i + 1, fin - i - 1);
            i = fin + 1;
            const qsizetype coma = linea.indexOf(QLatin1Char(','), i);
            i = coma < 0 ? linea.size() : coma + 1;
        } else {
            // An unquoted field runs to the comma and is trimmed; after the last field i lies past
            // the line, so the next pass stops at the size check.
            const qsizetype coma = linea.indexOf(QLatin1Char(','), i);
            const qsizetype fin = coma < 0 ? linea.size() : coma;
            campo = linea.mid(i, fin - i).trimmed();
            i = fin + 1;
        }
        leidos.append(campo);
    }
    // An empty line, or one with a single field, yields nothing: Lee skips it and Graba keeps it
    // as it stands.
    if (leidos.size() < 2)
        return std::nullopt;
    return std::make_pair(leidos.at(0), leidos.at(1));
}

QStringList lineas(const QString &texto)
{
    // Splitting at LF and chopping one CR reads both CR LF and LF files.
    QStringList out = texto.split(QLatin1Char('\n'));
    for (QString &l : out) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    }
    return out;
}

bool mismaTabla(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString descripcionError(const QString &que, const QString &ruta, const QString &detalle)
{
    return que + QLatin1Char(' ') + ruta + QStringLiteral(": ") + detalle;
}

} // namespace

QString Ruta(const QString &carpeta)
{
    return carpeta + QLatin1String(kArchivo);
}

std::vector<std::optional<int>> Lee(const QString &ruta, const QString &tabla, int columnas)
{
    // Every column starts with no width; a negative count gives an empty vector.
    std::vector<std::optional<int>> anchos(static_cast<size_t>(std::max(0, columnas)));
    const std::optional<QString> texto = Win1252::readFile(ruta);
    if (!texto)
        return anchos;
    const FuncionesGenerales fg;
    for (const QString &linea : lineas(*texto)) {
        const auto par = campos(linea);
        if (!par || !mismaTabla(par->first, tabla))
            continue;
        QString resto = par->second;
        // With columnas 3 and "1440|2880|", columns 0 and 1 get 1440 and 2880; no third bar is
        // found, so the function returns at once, column 2 keeps what an earlier line gave, and
        // later lines are never read.
        for (size_t col = 0; col < anchos.size(); ++col) {
            const qsizetype barra = resto.indexOf(QLatin1Char('|'));
            if (barra < 0)
                return anchos;
            const qint64 ancho = fg.TextoANumero(resto.left(barra)).rounded(0).toInt();
            if (ancho < 0)
                return anchos;
            // A width beyond int range is capped at the int maximum instead of wrapping.
            anchos[col] = static_cast<int>(std::min<qint64>(ancho, std::numeric_limits<int>::max()));
            resto = resto.mid(barra + 1);
        }
    }
    return anchos;
}

QString Linea(const QString &tabla, const QList<int> &anchos)
{
    QString valores;
    for (int ancho : anchos)
        valores += QString::number(ancho) + QLatin1Char('|');
    // An empty list still writes both fields, as "T","".
    return QLatin1Char('"') + tabla + QStringLiteral("\",\"") + valores + QLatin1Char('"');
}

std::optional<QString> Graba(const QString &ruta, const QString &tabla, const QList<int> &anchos)
{
    QString contenido;
    // Without an existing file the new content is only this table's line.
    if (QFileInfo::exists(ruta)) {
        const std::optional<QString> anterior = Win1252::readFile(ruta);
        if (!anterior)
            return descripcionError(QStringLiteral("No se pudo leer el archivo"), ruta, QStringLiteral("sin acceso"));
        for (const QString &linea : lineas(*anterior)) {
            // Blank lines are dropped, and lines that do not parse into two fields are kept
            // unchanged.
            if (linea.trimmed().isEmpty())
                continue;
            const auto par = campos(linea);
            if (par && mismaTabla(par->first, tabla))
                continue;
            contenido += linea + QStringLiteral("\r\n");
        }
    }
    contenido += Linea(tabla, anchos) + QStringLiteral("\r\n");

    // The temporary file is placed in the target's own folder, so the rename stays within one
    // directory.
    const QString temporal = QFileInfo(ruta).absolutePath() + QLatin1Char('/') + QLatin1String(kArchivoTemporal);
    QFile aux(temporal);
    if (!aux.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return descripcionError(QStringLiteral("No se pudo crear el archivo"), temporal, aux.errorString());
    const QByteArray bytes = Win1252::encode(contenido);
    // fsync puts the bytes on disk before the rename; any failure removes the temporary file
    // before the target has been touched.
    if (aux.write(bytes) != bytes.size() || !aux.flush() || ::fsync(aux.handle()) != 0) {
        const QString detalle = aux.errorString();
        aux.close();
        QFile::remove(temporal);
        return descripcionError(QStringLiteral("No se pudo escribir el archivo"), temporal, detalle);
    }
    aux.close();

    bool renombrado = false;
    QString detalle;
    // A test handler reports only success or failure, so its failure detail is a fixed text; the
    // real rename takes its detail from errno.
    if (const Renombra &h = renombraPrueba()) {
        renombrado = h(temporal, ruta);
        detalle = QStringLiteral("no se pudo reemplazar");
    } else {
        renombrado = std::rename(QFile::encodeName(temporal).constData(), QFile::encodeName(ruta).constData()) == 0;
        if (!renombrado)
            detalle = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (!renombrado) {
        QFile::remove(temporal);
        return descripcionError(QStringLiteral("No se pudo reemplazar el archivo"), ruta, detalle);
    }
    return std::nullopt;
}

Renombra setRenombra(Renombra handler)
{
    // Moving the old handler out before assigning returns it and leaves the slot holding the new
    // one.
    Renombra anterior = std::move(renombraPrueba());
    renombraPrueba() = std::move(handler);
    return anterior;
}

} // namespace AnchosColumnas
