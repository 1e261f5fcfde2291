#pragma once

// Shared by the start-up tests: a program folder holding a database built
// from schema/, the run-wide objects released around every test, the end of
// the program observed instead of exiting, and a helper that works the next
// modal dialog of a type.

#include "data/db_dll.h"
#include "lookup/lib_clscons3.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/lib/apppaths.h"
#include "platform/lib/componentes.h"
#include "platform/text/win1252.h"
#include "platform/ui/dialogs.h"
#include "startup/dll_display.h"
#include "startup/registroacceso.h"
#include "tests/common/testdb.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

class EntornoInicio : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_db.ok()) << m_db.error().toStdString();
        AppPaths::setProgramFolder(m_db.folder());
        liberaTodo();
        ui::setEndProgramHandler([this](int codigo) { m_finPrograma = codigo; });
    }

    void TearDown() override
    {
        liberaTodo();
        ui::setEndProgramHandler({});
        AppPaths::setProgramFolder(QString());
    }

    static void liberaTodo()
    {
        gDB.release();
        gDBEstadisticas.release();
        gConsulta.release();
        gDisplay.release();
        gArchivoIni.release();
        gFunciones.release();
        gInfoSistema.release();
        gReporte.release();
        gIdAcceso = 0;
        DB_Dll::setDialogoConexion({});
    }

    // A parameter text that names the test database on the embedded engine.
    QString parametros(const QString &usuario = QStringLiteral("admin")) const
    {
        return QStringLiteral("@server=sqlite;@dbname=") + m_db.path() + QStringLiteral(";@usuario=") + usuario
            + QStringLiteral(";@Password=;");
    }

    // Opens gDB on the test database as start-up would.
    void conectaGDB(const QString &usuario = QStringLiteral("admin"))
    {
        gDB->gServidor = QStringLiteral("sqlite");
        gDB->gDBName = m_db.path();
        gDB->gUsuario = usuario;
        gDB->OpenServerADODB(false, 3, QString(), true, false);
        ASSERT_TRUE(gDB->gOpenFlag);
    }

    bool escribeIni(const QString &texto) const
    {
        return Win1252::writeFile(m_db.folder() + QStringLiteral("KRELMAT.INI"), texto);
    }

    // The rows of a query, read on a connection of the test's own.
    std::vector<std::vector<Variant>> filas(const QString &sql) const
    {
        std::vector<std::vector<Variant>> out;
        ado::Connection cnn;
        cnn.Open(m_db.connectionString());
        ado::Recordset rs;
        rs.Open(sql, cnn);
        while (!rs.Eof()) {
            std::vector<Variant> fila;
            for (int i = 0; i < rs.fieldCount(); ++i)
                fila.push_back(rs.field(i).Value());
            out.push_back(std::move(fila));
            rs.MoveNext();
        }
        return out;
    }

    TestDb m_db{true};
    std::optional<int> m_finPrograma;
};

// Runs SQL on a database file of the embedded engine, outside the code under
// test.
inline bool ejecutaEn(const QString &archivo, const QString &sql)
{
    try {
        ado::Connection cnn;
        cnn.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite;Database =") + archivo
                 + QStringLiteral(";UId=a;Pwd=;"));
        cnn.Execute(sql);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// Runs `accion` on the next modal dialog of type T once it is on screen.
template <class T> void alAparecer(std::function<void(T *)> accion)
{
    auto *reloj = new QTimer;
    reloj->setInterval(10);
    QObject::connect(reloj, &QTimer::timeout, [reloj, accion] {
        if (auto *dialogo = qobject_cast<T *>(QApplication::activeModalWidget())) {
            reloj->stop();
            reloj->deleteLater();
            accion(dialogo);
        }
    });
    reloj->start();
}
