#include "startup/revisionbase.h"

#include "platform/db/backend.h"
#include "platform/lib/apppaths.h"
#include "platform/ui/dialogs.h"
#include "schema/schemadb.h"

#include <QFile>
#include <QtEndian>

std::optional<QString> ProblemaBaseDeDatos(const QString &connString)
{
    const ado::ConnectionSettings s = ado::parseConnectionString(connString, AppPaths::programFolder());
    if (s.engine != ado::ConnectionSettings::Engine::Sqlite)
        return std::nullopt;
    QFile archivo(s.sqliteFile);
    if (!archivo.exists() || !archivo.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The engine's file header: 16 bytes of signature, the schema version
    // (PRAGMA user_version) big-endian at byte 60.
    const QByteArray cabecera = archivo.read(100);
    if (cabecera.isEmpty())
        return QStringLiteral("El archivo %1 está vacío: no es una base de datos del sistema. El programa termina.")
            .arg(s.sqliteFile);
    if (cabecera.size() < 100 || !cabecera.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        return QStringLiteral("El archivo %1 no es una base de datos del sistema. El programa termina.")
            .arg(s.sqliteFile);
    const qint32 version = qFromBigEndian<qint32>(cabecera.constData() + 60);
    if (version != SchemaDb::version())
        return QStringLiteral("La base de datos %1 es de la versión %2 del esquema y este programa trabaja con la "
                              "versión %3. El programa termina.")
            .arg(s.sqliteFile)
            .arg(version)
            .arg(SchemaDb::version());
    return std::nullopt;
}

bool RevisaBaseDeDatos(const QString &connString)
{
    const std::optional<QString> problema = ProblemaBaseDeDatos(connString);
    if (problema)
        ui::MsgBox(*problema, ui::vbOKOnly + ui::vbCritical, QStringLiteral(" Error de Conexion a Base de Datos"));
    return !problema;
}
