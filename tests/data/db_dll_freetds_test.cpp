// The data class on SQL Server's path: FreeTDS against the TDS responder of
// tests/common, for what the class decides from the server's answers (the
// truncation notice, duplicate keys, a lost link).
#include "data/db_dll.h"
#include "data/scriptrunner.h"

#include "platform/db/adoconst.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/scripteddialogs.h"
#include "tests/common/tdsresponder.h"
#include "tests/data/conexionperdida.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using R = TdsResponder;

class DBDllFreeTds : public ::testing::Test
{
protected:
    void SetUp() override { gDB.release(); }
    void TearDown() override
    {
        gDB.release();
        if (m_server) {
            EXPECT_TRUE(m_server->fallos().isEmpty()) << m_server->fallos().toStdString();
        }
    }

    // Starts the responder with `rules` and opens gDB on it through the
    // class's own connection steps.
    void abre(const QJsonArray &rules)
    {
        m_server = std::make_unique<TdsResponder>(rules);
        ASSERT_TRUE(m_server->ok()) << m_server->error().toStdString();
        DB_Dll &db = *gDB;
        db.gServidor = m_server->servidor();
        db.gDBName = QStringLiteral("EMPRESA");
        db.gUsuario = QStringLiteral("sa");
        db.gUserPassWord = QStringLiteral("clave");
        db.OpenServerADODB(false, 3, QString(), false, false);
        ASSERT_TRUE(db.gOpenFlag);
    }

    std::unique_ptr<TdsResponder> m_server;
    ui::ScopedScriptedDialogs m_dialogs;
};

TEST_F(DBDllFreeTds, BothTruncationNoticesAreClearedOutsideTransactions)
{
    QJsonArray reglas;
    for (int nativo : {ado::kNativeTruncation, ado::kNativeTruncationNamed})
        reglas.append(R::regla(QStringLiteral("T") + QString::number(nativo) + QStringLiteral("\\b"),
                               {R::error(nativo, 1, 16, QStringLiteral("String or binary data would be truncated."))}));
    abre(reglas);
    DB_Dll &db = *gDB;
    for (int nativo : {ado::kNativeTruncation, ado::kNativeTruncationNamed}) {
        SCOPED_TRACE(nativo);
        const QString update = QStringLiteral("UPDATE T") + QString::number(nativo) + QStringLiteral(" SET A = 'largo'");
        QString sola = update;
        db.EjecutaConsultaSQL(sola);
        EXPECT_EQ(db.gCnn.errors().Count(), 0);

        QString script = QStringLiteral("BEGIN TRANSACTION\r\n") + update;
        db.EjecutaConsultaSQL(script);
        ASSERT_EQ(db.gCnn.errors().Count(), 2);
        EXPECT_EQ(db.gCnn.errors()[0].nativeError, nativo);
        EXPECT_EQ(db.gCnn.errors()[0].number, ado::kErrDataOverflow);
    }
}

TEST_F(DBDllFreeTds, ADuplicateInAUniqueIndexIsADuplicateKey)
{
    abre({R::regla(QStringLiteral("INSERT INTO CONTROL"),
                   {R::error(2601, 1, 14,
                             QStringLiteral("Cannot insert duplicate key row in object 'dbo.CONTROL' with unique "
                                            "index 'IX_CONTROL'."))})});
    bool huboError = false;
    qint32 nativo = 0;
    QString script, texto;
    GActualizarDatoScript({QStringLiteral("INSERT INTO CONTROL VALUES (1)")}, huboError, nativo, true, false, script,
                          texto, true);
    EXPECT_TRUE(huboError);
    EXPECT_EQ(nativo, ado::kNativeDuplicateIndex);
    // The plain description, no "2601 : " line, and no message.
    EXPECT_TRUE(texto.contains(QStringLiteral("]Cannot insert duplicate key row"))) << texto.toStdString();
    EXPECT_EQ(m_dialogs->count(), 0);
    EXPECT_TRUE(m_server->batches().contains(QStringLiteral("ROLLBACK TRANSACTION")));
}

TEST_F(DBDllFreeTds, ALostLinkIsReopenedAndTheRetryReadsTheRows)
{
    abre({R::regla(QStringLiteral("FROM TA_CONFIGURACION"), {R::cierre()}, true),
          R::regla(QStringLiteral("FROM TA_CONFIGURACION"),
                   {R::filas({{QStringLiteral("Clave"), QStringLiteral("nvarchar(30)")}},
                             {QJsonArray{QStringLiteral("SS_CONFIDENCIALIDAD")}})})});
    m_dialogs->answer(ui::vbRetry);
    QString sql = QStringLiteral("SELECT Clave FROM TA_CONFIGURACION");
    ado::Recordset rs;
    gDB->AbrirRecordset(sql, rs);
    ASSERT_EQ(rs.State(), ado::adStateOpen);
    EXPECT_EQ(rs.value(QStringLiteral("Clave")), Variant(QStringLiteral("SS_CONFIDENCIALIDAD")));
    // Reopened silently at the first failure; the failed open still reached
    // the error dialog, whose Retry read the rows.
    EXPECT_EQ(m_server->record(QStringLiteral("login")).size(), 2);
    ASSERT_EQ(m_dialogs->count(), 1);
    EXPECT_TRUE(m_dialogs->last().title.endsWith(QStringLiteral(" - AbrirRecordset Aviso al operador!!! - 5 ")));
}

TEST_F(DBDllFreeTds, AServerThatIsGoneLeadsToTheReconnectQuestion)
{
    abre({R::regla(QStringLiteral("FROM TA_CONFIGURACION"), {R::cierre(true)})});
    const QStringList preguntas =
        preguntasHastaElFin(*gDB, QStringLiteral("SELECT Clave FROM TA_CONFIGURACION"), *m_dialogs);
    ASSERT_EQ(preguntas.size(), 2);
    EXPECT_TRUE(preguntas[0].contains(QStringLiteral("Se perdio la conexion con la base de datos EMPRESA\r\n Servidor ")
                                      + m_server->servidor()));
}

TEST_F(DBDllFreeTds, ALineWhoseTransactionTheServerEndedWritesNothingMore)
{
    // The deadlock victim's transaction is gone on the server: what followed
    // in the script would have committed on its own.
    abre({R::regla(QStringLiteral("^UPDATE BLOQUEADA"), {R::interbloqueo()})});
    bool huboError = false;
    qint32 nativo = 0;
    QString script, texto;
    GActualizarDatoScript({QStringLiteral("UPDATE CUENTAS SET A = 1"), QStringLiteral("UPDATE BLOQUEADA SET A = 1"),
                           QStringLiteral("INSERT INTO ASIENTOS VALUES (1)")},
                          huboError, nativo, false, false, script, texto, false);
    EXPECT_TRUE(huboError);
    EXPECT_EQ(nativo, 1205);
    const QStringList enviados = m_server->batches();
    const qsizetype inicio = enviados.indexOf(QStringLiteral("BEGIN TRANSACTION"));
    ASSERT_GE(inicio, 0);
    EXPECT_EQ(enviados.mid(inicio, 5),
              QStringList({QStringLiteral("BEGIN TRANSACTION"), QStringLiteral("UPDATE CUENTAS SET A = 1"),
                           QStringLiteral("UPDATE BLOQUEADA SET A = 1"), QStringLiteral("SELECT XACT_STATE()"),
                           QStringLiteral("ROLLBACK TRANSACTION")}));
    EXPECT_FALSE(enviados.contains(QStringLiteral("INSERT INTO ASIENTOS VALUES (1)")));
}

TEST_F(DBDllFreeTds, AServerThatTakesTheLinkAndNeverAnswersLeadsToTheReconnectQuestion)
{
    // The link drops and the server goes silent: each reopen waits out its
    // login time-out and fails as a lost connection, without the error
    // dialog, until the operator is asked.
    gDB->gExtended = QStringLiteral("Connect Timeout=1;");
    abre({R::regla(QStringLiteral("FROM TA_CONFIGURACION"), {R::silencio()})});
    const QStringList preguntas =
        preguntasHastaElFin(*gDB, QStringLiteral("SELECT Clave FROM TA_CONFIGURACION"), *m_dialogs);
    EXPECT_EQ(preguntas.size(), 2);
    EXPECT_EQ(m_dialogs->count(), 2);
    EXPECT_GE(m_server->record(QStringLiteral("silent")).size(), 3);
}

} // namespace
