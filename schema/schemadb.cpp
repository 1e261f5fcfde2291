#include "schema/schemadb.h"

// Placeholder until the schema lands.
namespace SchemaDb {
int version() { return 0; }
bool create(const QString &, QString *error) { if (error) *error = QStringLiteral("no schema yet"); return false; }
bool loadDemo(const QString &, QString *error) { if (error) *error = QStringLiteral("no schema yet"); return false; }
bool generate(const QString &, qint64, quint32, QString *error) { if (error) *error = QStringLiteral("no schema yet"); return false; }
QString connectionString(const QString &path, const QString &user, const QString &password)
{
    return QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite;Database =") + path + QStringLiteral(";UId=") + user
        + QStringLiteral(";Pwd=") + password + QStringLiteral(";");
}
} // namespace SchemaDb
