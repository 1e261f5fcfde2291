#pragma once

#include "data/db_dll.h"

#include <QString>

#include <gtest/gtest.h>

// Opens `db` on the SQLite file `archivo` through the data class's own
// connection steps, logged in as `usuario`, with no administrator check.
// Call it under ASSERT_NO_FATAL_FAILURE where a test must stop on failure.
inline void conectaPrueba(DB_Dll &db, const QString &archivo, const QString &usuario = QStringLiteral("admin"))
{
    db.gServidor = QStringLiteral("sqlite");
    db.gDBName = archivo;
    db.gUsuario = usuario;
    db.OpenServerADODB(false, 3, QString(), false, false);
    ASSERT_TRUE(db.gOpenFlag);
}
