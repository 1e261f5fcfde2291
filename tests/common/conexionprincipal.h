#pragma once

#include "data/db_dll.h"
#include "startup/modglobal.h"
#include "tests/common/testdb.h"

// Opens the run-wide main connection gDB on a test database as start-up does
// for the embedded engine (user admin, the default settings table). False
// when it did not open. For the tests that link the core library.
inline bool abreConexionPrincipal(const TestDb &db)
{
    gDB.release();
    gTablaConfiguracion.clear();
    gDB->gServidor = QStringLiteral("sqlite");
    gDB->gDBName = db.path();
    gDB->gUsuario = QStringLiteral("admin");
    gDB->OpenServerADODB(false, 3, QString(), false, false);
    return gDB->gOpenFlag;
}
