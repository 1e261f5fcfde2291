/*
 * Runs one report query through a database connection. The SQL first passes through the rewrite
 * function when one is set, then opens with its values bound, and each row's field values are
 * copied into a DataTable in column order. Database errors are rethrown as ReportError with the
 * same number, description and source.
 */
#include "platform/report/connectiondatasource.h"

#include "platform/db/recordset.h"

namespace report {

ConnectionDataSource::ConnectionDataSource(ConnectionFn connection, RewriteFn rewrite)
    : m_connection(std::move(connection)), m_rewrite(std::move(rewrite))
{
}

DataTable ConnectionDataSource::query(const QString &sql, const std::vector<Variant> &values)
{
    const QString text = m_rewrite ? m_rewrite(sql) : sql;
    try {
        ado::Connection cn = m_connection();
        ado::Recordset rs = cn.OpenBound(text, values);
        DataTable table;
        const int columns = rs.fieldCount();
        for (int c = 0; c < columns; ++c)
            table.columns << rs.field(c).Name();
        // A negative record count is clamped to zero so it never becomes a huge size_t reserve.
        table.rows.reserve(size_t(std::max(rs.RecordCount(), 0)));
        if (!rs.Eof())
            rs.MoveFirst();
        while (!rs.Eof()) {
            std::vector<Variant> row;
            row.reserve(size_t(columns));
            for (int c = 0; c < columns; ++c)
                row.push_back(rs.field(c).Value());
            table.rows.push_back(std::move(row));
            rs.MoveNext();
        }
        return table;
    } catch (const ado::DbError &e) {
        throw ReportError(e.number(), e.description(), e.source());
    }
}

} // namespace report
