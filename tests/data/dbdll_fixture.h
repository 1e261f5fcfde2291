#pragma once

#include "data/db_dll.h"
#include "schema/schemadb.h"
#include "tests/common/testdb.h"

#include "platform/db/adoconst.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

// The fixture of the data class's tests in this folder: gDB released after
// every test, and, for the tests that need one, a database from schema/ with
// a few rows, opened on gDB as an administrator login.
class DBDll : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (gDB.exists() && gDB->gCnn.State() != ado::adStateClosed)
            gDB->gCnn.Close();
        gDB.release();
    }

    // Builds the database, runs `filas` on it and opens gDB on it. With
    // `nombreArchivo` the file is copied under that name first (a connection
    // string naming Oracle, for the Oracle script runner).
    void abre(const QString &filas = QString(), const QString &nombreArchivo = QString())
    {
        m_db = std::make_unique<TestDb>();
        ASSERT_TRUE(m_db->ok()) << m_db->error().toStdString();
        if (!filas.isEmpty()) {
            ASSERT_TRUE(m_db->exec(filas)) << m_db->error().toStdString();
        }
        m_ruta = m_db->path();
        if (!nombreArchivo.isEmpty()) {
            m_ruta = m_db->folder() + nombreArchivo;
            ASSERT_TRUE(QFile::copy(m_db->path(), m_ruta));
        }
        gDB->gServidor = QStringLiteral("sqlite");
        gDB->gDBName = m_ruta;
        gDB->gUsuario = QStringLiteral("admin");
        gDB->gConnString = SchemaDb::connectionString(m_ruta);
        gDB->gCnn.setCursorLocation(ado::adUseClient);
        gDB->gCnn.Open(gDB->gConnString);
        gDB->gOpenFlag = true;
        gDB->gEsAdmin = true;
    }

    std::unique_ptr<TestDb> m_db;
    QString m_ruta;
};
