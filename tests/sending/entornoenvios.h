#pragma once

#include "data/db_dll.h"
#include "platform/lib/apppaths.h"
#include "platform/ui/scripteddialogs.h"
#include "sending/relojes.h"
#include "startup/modglobal.h"
#include "tests/common/testdb.h"
#include "tests/data/conexionprueba.h"
#include "tests/startup/variableentorno.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

inline void PrintTo(const QString &texto, std::ostream *os)
{
    *os << '"' << texto.toStdString() << '"';
}

// The main connection on a fresh schema/ database, TEMP and the program
// folder pointed at private folders of the test, the workstation's clock
// pinned at 09:05:07 and every dialog answered from a script.
class EntornoEnvios : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_db.ok()) << m_db.error().toStdString();
        ASSERT_TRUE(m_temp.isValid());
        ASSERT_TRUE(m_programa.isValid());
        m_variableTemp.pon(m_temp.path());
        AppPaths::setProgramFolder(m_programa.path());
        gTablaConfiguracion.clear();
        gDB.release();
        ASSERT_NO_FATAL_FAILURE(conectaPrueba(*gDB, m_db.path()));
        m_relojAnterior = Relojes::setEquipo([] { return QDateTime(QDate(2025, 3, 14), QTime(9, 5, 7)); });
    }

    void TearDown() override
    {
        Relojes::setEquipo(std::move(m_relojAnterior));
        gDB.release();
        AppPaths::setProgramFolder(QString());
    }

    // TEMP with its trailing "/".
    QString temp() const { return m_temp.path() + QLatin1Char('/'); }

    static std::optional<QByteArray> lee(const QString &ruta)
    {
        QFile f(ruta);
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        return f.readAll();
    }

    static bool escribe(const QString &ruta, const QByteArray &bytes)
    {
        QFile f(ruta);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

    // Plants at `enlace` a link to a file "de otro" outside TEMP, as another
    // user could; returns the linked file's path.
    QString enlaceAjeno(const QString &enlace)
    {
        const QString ajeno = m_otro.path() + QStringLiteral("/ajeno");
        EXPECT_TRUE(escribe(ajeno, "de otro"));
        EXPECT_TRUE(QFile::link(ajeno, enlace));
        return ajeno;
    }

    static QByteArray golden(const char *nombre)
    {
        return lee(QStringLiteral(RC_SENDING_GOLDEN "/") + QLatin1String(nombre)).value_or(QByteArray("(missing)"));
    }

    TestDb m_db;
    QTemporaryDir m_temp;
    QTemporaryDir m_programa;
    QTemporaryDir m_otro;
    VariableEntorno m_variableTemp{"TEMP"};
    ui::ScopedScriptedDialogs m_dialogos;
    Relojes::Fuente m_relojAnterior;
};
