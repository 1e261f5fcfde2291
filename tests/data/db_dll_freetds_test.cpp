// The data class on SQL Server's path: FreeTDS against the TDS responder of
// tests/common, for what the class decides from the server's answers (the
// truncation notice, duplicate keys, a lost link).
#include "costcentres/edicionrepartecentros.h"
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

// Each test starts a TdsResponder with its own rules and opens the global gDB on it. m_dialogs
// queues the answers to message boxes and records every box shown.
class DBDllFreeTds : public ::testing::Test
{
protected:
    // gDB is released before the test, so the only connection a test uses is the one abre opens.
    void SetUp() override { gDB.release(); }
    void TearDown() override
    {
        // gDB is released before the responder is destroyed with the fixture's members.
        gDB.release();
        if (m_server) {
            // Anything the responder logged in `fallos` fails the test and is printed.
            EXPECT_TRUE(m_server->fallos().isEmpty()) << m_server->fallos().toStdString();
        }
    }

    // Starts the responder with `rules` (and `tablas`) and opens gDB on it
    // through the class's own connection steps.
    void abre(const QJsonArray &rules, const QJsonObject &tablas = QJsonObject())
    {
        // Released again because ALineEditLeavesItsRowsOrNothing calls abre once per case, each
        // time on a new responder.
        gDB.release();
        m_server = std::make_unique<TdsResponder>(rules, QJsonObject(), TdsResponder::Modo::Responde, tablas);
        ASSERT_TRUE(m_server->ok()) << m_server->error().toStdString();
        DB_Dll &db = *gDB;
        db.gServidor = m_server->servidor();
        db.gDBName = QStringLiteral("EMPRESA");
        db.gUsuario = QStringLiteral("sa");
        db.gUserPassWord = QStringLiteral("clave");
        // Same arguments as the SQLite helper, but here against the responder's address with a SQL
        // Server user and password.
        db.OpenServerADODB(false, 3, QString(), false, false);
        ASSERT_TRUE(db.gOpenFlag);
    }

    std::unique_ptr<TdsResponder> m_server;
    ui::ScopedScriptedDialogs m_dialogs;
};

TEST_F(DBDllFreeTds, BothTruncationNoticesAreClearedOutsideTransactions)
{
    QJsonArray reglas;
    // Each native truncation code gets its own table name, T plus the code. The \b keeps one rule
    // from matching the other table's name.
    for (int nativo : {ado::kNativeTruncation, ado::kNativeTruncationNamed})
        reglas.append(R::regla(QStringLiteral("T") + QString::number(nativo) + QStringLiteral("\\b"),
                               {R::error(nativo, 1, 16, QStringLiteral("String or binary data would be truncated."))}));
    abre(reglas);
    DB_Dll &db = *gDB;
    for (int nativo : {ado::kNativeTruncation, ado::kNativeTruncationNamed}) {
        SCOPED_TRACE(nativo);
        const QString update = QStringLiteral("UPDATE T") + QString::number(nativo) + QStringLiteral(" SET A = 'largo'");
        QString sola = update;
        // Outside a transaction the truncation error is expected to leave the connection's error
        // list empty.
        db.EjecutaConsultaSQL(sola);
        EXPECT_EQ(db.gCnn.errors().Count(), 0);

        QString script = QStringLiteral("BEGIN TRANSACTION\r\n") + update;
        // Inside a script that opens a transaction, the same error is kept: two entries, the first
        // carrying the native code and the data-overflow number.
        db.EjecutaConsultaSQL(script);
        ASSERT_EQ(db.gCnn.errors().Count(), 2);
        EXPECT_EQ(db.gCnn.errors()[0].nativeError, nativo);
        EXPECT_EQ(db.gCnn.errors()[0].number, ado::kErrDataOverflow);
    }
}

TEST_F(DBDllFreeTds, ADuplicateInAUniqueIndexIsADuplicateKey)
{
    // The server answers the insert with native error 2601, class 14, a duplicate in a unique
    // index.
    abre({R::regla(QStringLiteral("INSERT INTO CONTROL"),
                   {R::error(2601, 1, 14,
                             QStringLiteral("Cannot insert duplicate key row in object 'dbo.CONTROL' with unique "
                                            "index 'IX_CONTROL'."))})});
    bool huboError = false;
    qint32 nativo = 0;
    QString script, texto;
    GActualizarDatoScript({QStringLiteral("INSERT INTO CONTROL VALUES (1)")}, huboError, nativo, true, false, script,
                          texto, true);
    // The flags are written by GActualizarDatoScript. The outcome expected is an error flagged
    // with the duplicate-index native code and no dialog.
    EXPECT_TRUE(huboError);
    EXPECT_EQ(nativo, ado::kNativeDuplicateIndex);
    // The plain description, no "2601 : " line, and no message.
    EXPECT_TRUE(texto.contains(QStringLiteral("]Cannot insert duplicate key row"))) << texto.toStdString();
    EXPECT_EQ(m_dialogs->count(), 0);
    // After the error the runner's script is expected to have sent a rollback to the server.
    EXPECT_TRUE(m_server->batches().contains(QStringLiteral("ROLLBACK TRANSACTION")));
}

TEST_F(DBDllFreeTds, ALostLinkIsReopenedAndTheRetryReadsTheRows)
{
    // The flagged first rule answers the first SELECT by closing the link. The next one gets a
    // single row from a one-column result.
    abre({R::regla(QStringLiteral("FROM TA_CONFIGURACION"), {R::cierre()}, true),
          R::regla(QStringLiteral("FROM TA_CONFIGURACION"),
                   {R::filas({{QStringLiteral("Clave"), QStringLiteral("nvarchar(30)")}},
                             {QJsonArray{QStringLiteral("SS_CONFIDENCIALIDAD")}})})});
    // One Retry for the single error dialog the failed open is expected to raise.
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
    // cierre(true) closes the link with the server gone for good, so every reopen fails and the
    // lost-connection question follows.
    abre({R::regla(QStringLiteral("FROM TA_CONFIGURACION"), {R::cierre(true)})});
    const QStringList preguntas =
        preguntasHastaElFin(*gDB, QStringLiteral("SELECT Clave FROM TA_CONFIGURACION"), *m_dialogs);
    // Two questions, one for each answer preguntasHastaElFin queued: Yes, then No.
    ASSERT_EQ(preguntas.size(), 2);
    EXPECT_TRUE(preguntas[0].contains(QStringLiteral("Se perdio la conexion con la base de datos EMPRESA\r\n Servidor ")
                                      + m_server->servidor()));
}

// A line's stored cost-centre rows (A 50 % and B 50 % of 1000) and a table
// of the access registration, as the server holds them.
QJsonObject tablasDeLinea()
{
    // One stored row per centre, in MV_ASIENTOSCCOSTO's column order: 50 % of 1000 gives 500 for
    // each.
    const auto fila = [](const char *centro) {
        return QJsonArray{QStringLiteral("2025"), 10, QStringLiteral("D"), QStringLiteral("   2"), QStringLiteral("   1"),
                          QStringLiteral("2025-01-15"), 1, QStringLiteral("5.1.01"), 1, QLatin1String(centro), 50, 500};
    };
    // The second list is the key; CCOSTO is in it, so two rows of one line with the same centre
    // clash. CONTROL starts empty with ID as its key.
    return {
        {QStringLiteral("MV_ASIENTOSCCOSTO"),
         R::tabla({{QStringLiteral("PERIODO"), QStringLiteral("varchar(4)")},
                   {QStringLiteral("NUMERO ASIENTO"), QStringLiteral("int")},
                   {QStringLiteral("DEBE-HABER"), QStringLiteral("varchar(1)")},
                   {QStringLiteral("TIPO_REG"), QStringLiteral("varchar(4)")},
                   {QStringLiteral("MONEDA"), QStringLiteral("varchar(4)")},
                   {QStringLiteral("FECHA"), QStringLiteral("datetime")},
                   {QStringLiteral("MES_OPERATIVO"), QStringLiteral("int")},
                   {QStringLiteral("CUENTA"), QStringLiteral("varchar(20)")},
                   {QStringLiteral("SECUENCIA"), QStringLiteral("int")},
                   {QStringLiteral("CCOSTO"), QStringLiteral("varchar(4)")},
                   {QStringLiteral("PORCENTAJE"), QStringLiteral("decimal(18,4)")},
                   {QStringLiteral("IMPORTE"), QStringLiteral("decimal(18,4)")}},
                  {QStringLiteral("PERIODO"), QStringLiteral("NUMERO ASIENTO"), QStringLiteral("MES_OPERATIVO"),
                   QStringLiteral("TIPO_REG"), QStringLiteral("CUENTA"), QStringLiteral("SECUENCIA"),
                   QStringLiteral("CCOSTO")},
                  {fila("A"), fila("B")})},
        {QStringLiteral("CONTROL"),
         R::tabla({{QStringLiteral("ID"), QStringLiteral("int")}}, {QStringLiteral("ID")}, {})},
    };
}

// The durable rows of the line as "centre percentage amount", joined by " / ".
QString centrosDurables(const TdsResponder &server)
{
    QStringList out;
    for (const QString &fila : server.durables(QStringLiteral("MV_ASIENTOSCCOSTO"))) {
        const QStringList v = fila.split(QLatin1Char('|'));
        // Columns from index 9 on are CCOSTO, PORCENTAJE and IMPORTE, so a stored row becomes "A
        // 50 500".
        out << v.mid(9).join(QLatin1Char(' '));
    }
    return out.join(QStringLiteral(" / "));
}

// The line edit's script (BEGIN TRANSACTION, the delete line, the inserts)
// goes to the server whole; a failure in its middle leaves nothing after
// the edit's rollback, whose "no transaction" (3903, after a deadlock) is no
// error of its own.
TEST_F(DBDllFreeTds, ALineEditLeavesItsRowsOrNothing)
{
    // The delete statement for this line's stored rows, matching the period, entry, account and
    // sequence of the A and B rows.
    const QString borrado = *EdicionReparteCentros::LineaBorrado(QStringLiteral("2025"), QStringLiteral("10"),
                                                                  QStringLiteral("1"), QStringLiteral("   2"),
                                                                  QStringLiteral("5.1.01"), QStringLiteral("1"));
    const auto insercion = [](const char *centro, int porcentaje) {
        // The amount is ten times the percentage, a share of 1000: 20 gives 200.
        return QStringLiteral("INSERT INTO MV_ASIENTOSCCOSTO (PERIODO,[NUMERO ASIENTO],[DEBE-HABER],Tipo_Reg,Moneda,"
                              "Fecha,MES_OPERATIVO,CUENTA,SECUENCIA,CCosto,Porcentaje,Importe) VALUES ('2025',10,'D',"
                              "'   2','   1','15/01/2025',1,'5.1.01',1,'%1',%2,%3)\r\n")
            .arg(QLatin1String(centro))
            .arg(porcentaje)
            .arg(porcentaje * 10);
    };
    // Per case: the script, whether GrabaLinea should report it written, the durable rows expected
    // after it, and a text the one dialog must hold, or null for no dialog.
    const struct
    {
        const char *caso;
        QString script;
        bool grabada;
        const char *filas;
        const char *mensaje;
    } casos[] = {
        {"written", borrado + insercion("X", 20) + insercion("Y", 80), true, "X 20 200 / Y 80 800", nullptr},
        {"a duplicate key in the middle", borrado + insercion("X", 20) + insercion("X", 30) + insercion("Z", 50), false,
         "A 50 500 / B 50 500", "Violation of PRIMARY KEY constraint"},
        {"a deadlock in the middle", borrado + insercion("X", 20) + insercion("V", 30) + insercion("Z", 50), false,
         "A 50 500 / B 50 500", "deadlock victim"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // abre recreates the responder with the original A and B rows for every case. Only the
        // insert with 'V',30 matches the deadlock rule.
        abre({R::regla(QStringLiteral("'V',30"), {R::interbloqueo()})}, tablasDeLinea());
        m_dialogs->clear();
        // GrabaLinea's result must match whether the script was committed.
        EXPECT_EQ(EdicionReparteCentros::GrabaLinea(c.script), c.grabada);
        EXPECT_EQ(centrosDurables(*m_server), QString::fromUtf8(c.filas));
        if (c.mensaje) {
            ASSERT_EQ(m_dialogs->count(), 1);
            EXPECT_TRUE(m_dialogs->last().prompt.contains(QLatin1String(c.mensaje)))
                << m_dialogs->last().prompt.toStdString();
        } else {
            EXPECT_EQ(m_dialogs->count(), 0);
        }
        // The script went in one call.
        const QStringList enviados = m_server->batches();
        // The whole script, prefixed by BEGIN TRANSACTION, must appear as a single batch.
        EXPECT_TRUE(enviados.contains(QStringLiteral("BEGIN TRANSACTION\r\n") + c.script));
        EXPECT_TRUE(m_server->fallos().isEmpty()) << m_server->fallos().toStdString();
    }
}

TEST_F(DBDllFreeTds, TheScriptRunnersTextCommitsItsRows)
{
    abre({}, tablasDeLinea());
    // Started opposite to the expected results, so the test shows GActualizarDatoScript writes
    // both.
    bool huboError = true;
    qint32 nativo = -1;
    QString script, texto;
    GActualizarDatoScript({QStringLiteral("INSERT INTO CONTROL VALUES (1)"), QStringLiteral("INSERT INTO CONTROL VALUES (2)")},
                          huboError, nativo, false, false, script, texto, true);
    EXPECT_FALSE(huboError);
    EXPECT_EQ(nativo, 0);
    // Both inserts are durable, so the script was committed.
    EXPECT_EQ(m_server->durables(QStringLiteral("CONTROL")), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // The script text the runner hands back is exactly a batch the server received.
    EXPECT_TRUE(m_server->batches().contains(script));
}

TEST_F(DBDllFreeTds, AServerThatTakesTheLinkAndNeverAnswersLeadsToTheReconnectQuestion)
{
    // The link drops and the server goes silent: each reopen waits out its
    // login time-out and fails as a lost connection, without the error
    // dialog, until the operator is asked.
    gDB->gExtended = QStringLiteral("Connect Timeout=1;");
    // silencio() makes the server take the link and never answer the SELECT.
    abre({R::regla(QStringLiteral("FROM TA_CONFIGURACION"), {R::silencio()})});
    const QStringList preguntas =
        preguntasHastaElFin(*gDB, QStringLiteral("SELECT Clave FROM TA_CONFIGURACION"), *m_dialogs);
    EXPECT_EQ(preguntas.size(), 2);
    // The two lost-connection questions are the only boxes shown, so no error dialog came before
    // them.
    EXPECT_EQ(m_dialogs->count(), 2);
    // The responder recorded the silence at least three times: the first SELECT plus at least two
    // reopens that waited it out.
    EXPECT_GE(m_server->record(QStringLiteral("silent")).size(), 3);
}

} // namespace
