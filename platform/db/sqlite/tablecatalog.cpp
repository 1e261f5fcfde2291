#include "platform/db/sqlite/tablecatalog.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

namespace ado::sqlite {

namespace {

QString text(sqlite3_stmt *stmt, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                             sqlite3_column_bytes(stmt, column));
}

} // namespace

CatalogTable readTable(sqlite3 *db, QStringView name)
{
    CatalogTable table;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, type FROM pragma_table_info(?1)", -1, &stmt, nullptr) == SQLITE_OK) {
        const QByteArray utf8 = name.toUtf8();
        sqlite3_bind_text(stmt, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            CatalogColumn column;
            column.name = text(stmt, 0);
            column.declared = text(stmt, 1).trimmed();
            column.kind = dates::kindOfType(column.declared);
            table.columns.push_back(std::move(column));
        }
    }
    sqlite3_finalize(stmt);
    return table;
}

} // namespace ado::sqlite
