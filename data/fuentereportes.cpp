/*
 * Installs the report engine's default data source: it reads through gDB's main connection, and
 * each statement gets the synonym rewrite, then the Oracle rewrite.
 */
#include "data/fuentereportes.h"

#include "data/db_dll.h"
#include "platform/report/connectiondatasource.h"

void InstalaFuenteReportes()
{
    report::DataSource::setDefault(std::make_shared<report::ConnectionDataSource>(
        [] { return gDB->gCnn; },
        [](const QString &sentencia) {
            DB_Dll &db = gDB.get();
            const QString texto = db.SS_TSinonimos(sentencia);
            // Oracle is told here by the live connection string, not by gProveedor.
            const bool oracle = db.gCnn.ConnectionString().contains(QLatin1String("ORACLE"), Qt::CaseInsensitive);
            return oracle ? db.ORACLE_Dicc(texto) : texto;
        }));
}
