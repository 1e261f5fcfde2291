#pragma once

#include "platform/db/connection.h"
#include "platform/report/datasource.h"

#include <functional>

namespace report {

// Rows read through a database connection of platform/db: the statement is
// first handed to `rewrite` (the data class's table-name rewrite), then run
// with its values bound. The connection is asked for at each query, so a
// connection opened again after a loss is the one used.
class ConnectionDataSource : public DataSource
{
public:
    using ConnectionFn = std::function<ado::Connection()>;
    using RewriteFn = std::function<QString(const QString &)>;

    explicit ConnectionDataSource(ConnectionFn connection, RewriteFn rewrite = {});

    DataTable query(const QString &sql, const std::vector<Variant> &values) override;

private:
    ConnectionFn m_connection;
    RewriteFn m_rewrite;
};

} // namespace report
