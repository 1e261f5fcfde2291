#include "platform/db/sqlite/sqlitebackend.h"

#include "platform/db/adoconst.h"
#include "platform/db/sqlite/sqliteerrors.h"
#include "platform/db/sqlite/sqlitevalues.h"

#include <sqlite3.h>

#include <climits>

// What the database holds: its tables and views, their columns and keys,
// in the shape of ADO's schema recordsets.
namespace ado::sqlite {


namespace {

ColumnInfo textColumn(const char *name)
{
    ColumnInfo c;
    c.name = QString::fromLatin1(name);
    c.type = adVarWChar;
    c.definedSize = 128;
    return c;
}

ColumnInfo numberColumn(const char *name, int type)
{
    ColumnInfo c;
    c.name = QString::fromLatin1(name);
    c.type = type;
    c.definedSize = type == adInteger ? 4 : 2;
    return c;
}

} // namespace

ResultSet SqliteBackend::schemaTables(Errors &errs)
{
    requireLink(errs);
    ResultSet rs;
    rs.columns = {textColumn("TABLE_CATALOG"), textColumn("TABLE_SCHEMA"), textColumn("TABLE_NAME"),
                  textColumn("TABLE_TYPE")};
    const QString sql = QStringLiteral(
        "SELECT name, type FROM sqlite_schema WHERE type IN ('table', 'view') ORDER BY name COLLATE NOCASE");
    const Prepared preparedStmt = prepare(sql, errs, sql);
    if (!preparedStmt)
        throw DbError(errs.Item(errs.Count() - 1).number, errs.Item(errs.Count() - 1).description, kProvider);
    sqlite3_stmt *stmt = preparedStmt.stmt;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const QString name = columnText(stmt, 0);
        const QString type = columnText(stmt, 1);
        QString kind = type == QLatin1String("view") ? QStringLiteral("VIEW") : QStringLiteral("TABLE");
        if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            kind = QStringLiteral("SYSTEM TABLE");
        rs.rows.push_back({Variant(m_settings.database), Variant(QStringLiteral("dbo")), Variant(name), Variant(kind)});
    }
    if (rc != SQLITE_DONE)
        addEngineError(sqlite3_extended_errcode(m_db), sql, errs);
    release(preparedStmt);
    if (rc != SQLITE_DONE) {
        const ErrorItem &e = errs.Item(errs.Count() - 1);
        throwItem(e);
    }
    return rs;
}

ResultSet SqliteBackend::schemaColumns(const QString &table, Errors &errs)
{
    requireLink(errs);
    ResultSet rs;
    rs.columns = {textColumn("TABLE_CATALOG"),
                  textColumn("TABLE_SCHEMA"),
                  textColumn("TABLE_NAME"),
                  textColumn("COLUMN_NAME"),
                  numberColumn("ORDINAL_POSITION", adInteger),
                  numberColumn("IS_NULLABLE", adBoolean),
                  numberColumn("DATA_TYPE", adSmallInt),
                  numberColumn("CHARACTER_MAXIMUM_LENGTH", adInteger),
                  numberColumn("NUMERIC_PRECISION", adSmallInt),
                  numberColumn("NUMERIC_SCALE", adSmallInt)};
    // The stored names (matched without regard to case), then their columns.
    const QString tablesSql = QStringLiteral(
        "SELECT name FROM sqlite_schema WHERE type IN ('table', 'view') AND (?1 = '' OR name = ?1 COLLATE NOCASE) "
        "ORDER BY name COLLATE NOCASE");
    const QString columnsSql = QStringLiteral("SELECT cid, name, type, \"notnull\", pk FROM pragma_table_info(?1)");
    auto failed = [&]() {
        const ErrorItem &e = errs.Item(errs.Count() - 1);
        throwItem(e);
    };
    const Prepared preparedTables = prepare(tablesSql, errs, tablesSql);
    if (!preparedTables)
        failed();
    sqlite3_stmt *tables = preparedTables.stmt;
    const QByteArray wanted = table.trimmed().toUtf8();
    sqlite3_bind_text(tables, 1, wanted.constData(), static_cast<int>(wanted.size()), SQLITE_TRANSIENT);
    QStringList names;
    int rc;
    while ((rc = sqlite3_step(tables)) == SQLITE_ROW)
        names << columnText(tables, 0);
    if (rc != SQLITE_DONE)
        addEngineError(sqlite3_extended_errcode(m_db), tablesSql, errs);
    release(preparedTables);
    if (rc != SQLITE_DONE)
        failed();
    const Prepared preparedCols = prepare(columnsSql, errs, columnsSql);
    if (!preparedCols)
        failed();
    sqlite3_stmt *cols = preparedCols.stmt;
    for (const QString &name : std::as_const(names)) {
        const QByteArray n = name.toUtf8();
        sqlite3_bind_text(cols, 1, n.constData(), static_cast<int>(n.size()), SQLITE_TRANSIENT);
        while ((rc = sqlite3_step(cols)) == SQLITE_ROW) {
            const QByteArray decl(reinterpret_cast<const char *>(sqlite3_column_text(cols, 2)));
            DeclaredType t = parseDeclaredType(decl.constData());
            if (t.type == adEmpty) {
                t.type = adVarChar; // no declared type: any value
                t.size = INT_MAX;
            }
            const bool text = t.kind == Kind::Text;
            const bool numeric = t.precision > 0;
            rs.rows.push_back({Variant(m_settings.database), Variant(QStringLiteral("dbo")), Variant(name),
                               Variant(columnText(cols, 1)), Variant(static_cast<qint32>(sqlite3_column_int(cols, 0) + 1)),
                               Variant(sqlite3_column_int(cols, 3) == 0 && sqlite3_column_int(cols, 4) == 0),
                               Variant(static_cast<qint16>(t.type)),
                               text ? Variant(static_cast<qint32>(t.size)) : Variant::null(),
                               numeric ? Variant(static_cast<qint16>(t.precision)) : Variant::null(),
                               numeric && t.kind != Kind::Int16 && t.kind != Kind::Int32 && t.kind != Kind::Int64
                                   ? Variant(static_cast<qint16>(t.scale))
                                   : Variant::null()});
        }
        if (rc != SQLITE_DONE)
            addEngineError(sqlite3_extended_errcode(m_db), columnsSql, errs);
        release(preparedCols);
        if (rc != SQLITE_DONE)
            failed();
    }
    return rs;
}

QStringList SqliteBackend::primaryKey(const QString &table, Errors &errs)
{
    requireLink(errs);
    const QString sql = QStringLiteral("SELECT name FROM pragma_table_info(?1) WHERE pk > 0 ORDER BY pk");
    const Prepared preparedStmt = prepare(sql, errs, sql);
    if (!preparedStmt) {
        const ErrorItem &e = errs.Item(errs.Count() - 1);
        throwItem(e);
    }
    sqlite3_stmt *stmt = preparedStmt.stmt;
    const QByteArray name = table.trimmed().toUtf8();
    sqlite3_bind_text(stmt, 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    QStringList key;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        key << columnText(stmt, 0);
    if (rc != SQLITE_DONE)
        addEngineError(sqlite3_extended_errcode(m_db), sql, errs);
    release(preparedStmt);
    if (rc != SQLITE_DONE) {
        const ErrorItem &e = errs.Item(errs.Count() - 1);
        throwItem(e);
    }
    return key;
}

} // namespace ado::sqlite
