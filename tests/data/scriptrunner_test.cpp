#include "data/scriptrunner.h"

#include "data/db_dll.h"
#include "platform/db/adoconst.h"
#include "platform/lib/apppaths.h"
#include "platform/ui/scripteddialogs.h"
#include "tests/common/testdb.h"
#include "tests/data/conexionprueba.h"

#include <gtest/gtest.h>

namespace {

// gDB on a test database with a keyed table of its own.
class ScriptRunner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_db.ok()) << m_db.error().toStdString();
        ASSERT_TRUE(m_db.exec(QStringLiteral("CREATE TABLE T_PRUEBA (CODIGO TEXT PRIMARY KEY, NOMBRE TEXT);")));
        gDB.release();
        ASSERT_NO_FATAL_FAILURE(conectaPrueba(*gDB, m_db.path(), QStringLiteral("operador")));
    }

    void TearDown() override { gDB.release(); }

    // The values of one column, row by row, of a query on gDB.
    static QStringList columna(const QString &sql, const QString &campo)
    {
        QString sentencia = sql;
        ado::Recordset rs;
        gDB->AbrirRecordset(sentencia, rs);
        QStringList valores;
        while (rs.State() != ado::adStateClosed && !rs.Eof()) {
            valores << rs.value(campo).toString();
            rs.MoveNext();
        }
        return valores;
    }

    TestDb m_db;
    ui::ScopedScriptedDialogs m_dialogs;
};

struct Resultado
{
    bool huboError = true;
    qint32 nativo = -1;
    QString script = QStringLiteral("sin tocar");
    QString textoError = QStringLiteral("sin tocar");
};

Resultado corre(const QStringList &sentencias, bool ignoraDuplicados = false, bool muestra = true)
{
    Resultado r;
    GActualizarDatoScript(sentencias, r.huboError, r.nativo, ignoraDuplicados, false, r.script, r.textoError, muestra);
    return r;
}

} // namespace

TEST_F(ScriptRunner, SinSentenciasNoCorreNada)
{
    const Resultado r = corre({QString(), QStringLiteral("   ")});
    EXPECT_FALSE(r.huboError);
    EXPECT_EQ(r.nativo, -1);
    EXPECT_EQ(r.script, QStringLiteral("sin tocar"));
    EXPECT_EQ(r.textoError, QStringLiteral("sin tocar"));
    EXPECT_EQ(m_dialogs->count(), 0);
}

TEST_F(ScriptRunner, ConfirmaUnScriptBueno)
{
    const Resultado r = corre({QStringLiteral("INSERT INTO T_PRUEBA VALUES ('1','uno')"), QStringLiteral(" "),
                               QStringLiteral("INSERT INTO T_PRUEBA VALUES ('2','dos')")});
    EXPECT_FALSE(r.huboError);
    EXPECT_EQ(r.nativo, 0);
    EXPECT_EQ(r.script, QStringLiteral("BEGIN TRANSACTION \r\r\rINSERT INTO T_PRUEBA VALUES ('1','uno')\r"
                                       "INSERT INTO T_PRUEBA VALUES ('2','dos')\r"));
    EXPECT_EQ(r.textoError, QStringLiteral("sin tocar"));
    EXPECT_EQ(columna(QStringLiteral("SELECT CODIGO FROM T_PRUEBA ORDER BY CODIGO"), QStringLiteral("CODIGO")),
              QStringList({QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(gDB->gCnn.errors().Count(), 0);
    EXPECT_EQ(m_dialogs->count(), 0);
}

TEST_F(ScriptRunner, DeshaceUnScriptMaloYLoAnota)
{
    ASSERT_TRUE(m_db.exec(QStringLiteral("INSERT INTO T_PRUEBA VALUES ('1','uno');")));
    const QStringList sentencias = {QStringLiteral("INSERT INTO T_PRUEBA VALUES ('2','dos')"),
                                    QStringLiteral("INSERT INTO T_PRUEBA VALUES ('1','repetida')")};

    for (const bool ignoraDuplicados : {false, true}) {
        SCOPED_TRACE(ignoraDuplicados);
        m_dialogs->clear();
        ASSERT_TRUE(m_db.exec(QStringLiteral("DELETE FROM AUX_ERR;")));
        const Resultado r = corre(sentencias, ignoraDuplicados);

        EXPECT_TRUE(r.huboError);
        EXPECT_EQ(r.nativo, ado::kNativeDuplicateKey);
        EXPECT_EQ(columna(QStringLiteral("SELECT CODIGO FROM T_PRUEBA"), QStringLiteral("CODIGO")),
                  QStringList{QStringLiteral("1")});

        const QStringList descripciones = columna(QStringLiteral("SELECT * FROM AUX_ERR"), QStringLiteral("Descripcion"));
        ASSERT_EQ(descripciones.size(), 1);
        EXPECT_EQ(columna(QStringLiteral("SELECT * FROM AUX_ERR"), QStringLiteral("Error")),
                  QStringList{QStringLiteral("2627")});
        EXPECT_EQ(columna(QStringLiteral("SELECT * FROM AUX_ERR"), QStringLiteral("Usuario")),
                  QStringList{QStringLiteral("operador")});
        EXPECT_EQ(columna(QStringLiteral("SELECT * FROM AUX_ERR"), QStringLiteral("Proceso")),
                  QStringList{AppPaths::executableName()});
        EXPECT_TRUE(columna(QStringLiteral("SELECT * FROM AUX_ERR"), QStringLiteral("sql"))
                        .value(0)
                        .contains(QStringLiteral("'repetida'")));

        if (!ignoraDuplicados) {
            // One line per error (all but the last when there are several).
            EXPECT_TRUE(r.textoError.startsWith(QStringLiteral("2627 : "))) << r.textoError.toStdString();
            EXPECT_TRUE(r.textoError.endsWith(QStringLiteral("\r\n")));
            EXPECT_EQ(r.textoError.count(QStringLiteral("\r\n")), 1);
            EXPECT_EQ(descripciones[0].trimmed(), r.textoError.trimmed());
            ASSERT_EQ(m_dialogs->count(), 1);
            EXPECT_EQ(m_dialogs->last().prompt, r.textoError);
            EXPECT_EQ(m_dialogs->last().title, QStringLiteral("Aviso al Operador!"));
            EXPECT_EQ(m_dialogs->last().style, ui::vbCritical);
        } else {
            // Quiet: the plain description, no message, an empty message row.
            EXPECT_FALSE(r.textoError.startsWith(QStringLiteral("2627")));
            EXPECT_FALSE(r.textoError.isEmpty());
            EXPECT_TRUE(descripciones[0].trimmed().isEmpty());
            EXPECT_EQ(m_dialogs->count(), 0);
        }
    }

    // With the message off a failure still leaves its row and shows nothing.
    m_dialogs->clear();
    corre(sentencias, false, false);
    EXPECT_EQ(m_dialogs->count(), 0);
    EXPECT_EQ(columna(QStringLiteral("SELECT * FROM AUX_ERR"), QStringLiteral("Error")).size(), 2);
}
