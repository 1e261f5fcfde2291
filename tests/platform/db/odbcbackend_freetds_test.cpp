// The ODBC engine on SQL Server's path: the real FreeTDS driver through the
// unixODBC driver manager, against the TDS responder of tests/common, which
// answers as the server would and records what reached it.
#include "platform/db/adoconst.h"
#include "platform/db/backend.h"
#include "platform/db/connection.h"
#include "platform/db/odbc/odbcbackend.h"
#include "platform/db/recordset.h"
#include "tests/common/tdsresponder.h"
#include "tests/platform/db/qtprinters.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <memory>

namespace {

using ado::DbError;
using R = TdsResponder;

class OdbcFreeTds : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (m_cn.State() != ado::adStateClosed)
            m_cn.Close();
        if (m_server) {
            EXPECT_TRUE(m_server->fallos().isEmpty()) << m_server->fallos().toStdString();
        }
    }

    // Starts the responder with `rules` and opens m_cn on it.
    void abre(const QJsonArray &rules)
    {
        m_server = std::make_unique<TdsResponder>(rules);
        ASSERT_TRUE(m_server->ok()) << m_server->error().toStdString();
        try {
            m_cn.Open(m_server->connectionString());
        } catch (const DbError &e) {
            FAIL() << "FreeTDS did not log in (run scripts/setup.sh): " << e.description().toStdString();
        }
    }

    // The error a statement raises, or 0.
    qint32 fallo(const QString &sql)
    {
        try {
            m_cn.Execute(sql);
        } catch (const DbError &e) {
            return e.number();
        }
        return 0;
    }

    std::unique_ptr<TdsResponder> m_server;
    ado::Connection m_cn;
};

TEST_F(OdbcFreeTds, ConnectAsksForTds74DayFirstDatesAndWholeLongValues)
{
    abre({});
    const QList<QJsonObject> logins = m_server->record(QStringLiteral("login"));
    ASSERT_EQ(logins.size(), 1);
    EXPECT_EQ(logins[0].value(QStringLiteral("tds")).toString(), QStringLiteral("0x74000004"));
    EXPECT_EQ(logins[0].value(QStringLiteral("user")).toString(), QStringLiteral("sa"));
    EXPECT_EQ(logins[0].value(QStringLiteral("database")).toString(), QStringLiteral("EMPRESA"));
    const QString enviado = m_server->batches().join(QLatin1Char('\n'));
    EXPECT_TRUE(enviado.contains(QStringLiteral("SET DATEFORMAT dmy"))) << enviado.toStdString();
    EXPECT_TRUE(enviado.contains(QStringLiteral("SET TEXTSIZE 2147483647"))) << enviado.toStdString();
}

TEST_F(OdbcFreeTds, LongValuesComeBackWhole)
{
    // Over a megabyte each, and U+FEFF at the head of the value and of a
    // later piece of the reader: text, not a byte-order mark.
    const QString memo = QStringLiteral("Año ñandú € ").repeated(90000);
    QByteArray datos(1 << 20, '\0');
    for (int i = 0; i < datos.size(); ++i)
        datos[i] = char((i * 7) % 256);
    const QString marcas = QChar(0xFEFF) + QString(2046, QLatin1Char('a')) + QChar(0xFEFF) + QStringLiteral("z");
    abre({R::regla(QStringLiteral("FROM MEMOS"),
                   {R::filas({{QStringLiteral("MEMO"), QStringLiteral("nvarchar(max)")},
                              {QStringLiteral("DATOS"), QStringLiteral("varbinary(max)")},
                              {QStringLiteral("MARCAS"), QStringLiteral("nvarchar(max)")}},
                             {QJsonArray{memo, QString::fromLatin1(datos.toHex()), marcas}})})});

    ado::Recordset rs = m_cn.Execute(QStringLiteral("SELECT MEMO, DATOS, MARCAS FROM MEMOS"));
    ASSERT_EQ(rs.RecordCount(), 1);
    const QString leido = rs.value(QStringLiteral("MEMO")).toString();
    EXPECT_EQ(leido.size(), memo.size());
    EXPECT_TRUE(leido == memo);
    const QByteArray bytes = rs.value(QStringLiteral("DATOS")).toBytes();
    EXPECT_EQ(bytes.size(), datos.size());
    EXPECT_TRUE(bytes == datos);
    EXPECT_EQ(rs.value(QStringLiteral("MARCAS")).toString(), marcas);
}

TEST_F(OdbcFreeTds, BatchGoesOnPastAFailingStatement)
{
    abre({R::regla(QStringLiteral("VALUES \\('1'"),
                   {R::error(2627, 1, 14, QStringLiteral("Violation of PRIMARY KEY constraint 'PK_CUENTAS'."))}),
          R::regla(QStringLiteral("VALUES \\('2'"), {R::cuenta(1)}),
          R::regla(QStringLiteral("^UPDATE"), {R::cuenta(3)})});

    const QString lote = QStringLiteral("BEGIN TRANSACTION\r\n"
                                        "INSERT INTO CUENTAS VALUES ('1', 'Caja')\r\n"
                                        "INSERT INTO CUENTAS VALUES ('2', 'Bancos')\r\n"
                                        "UPDATE CUENTAS SET NOMBRE = 'x'");
    EXPECT_EQ(fallo(lote), ado::kErrIntegrity);
    // Each statement reached the server (after the failure, once the server
    // said that the transaction was still open), and the failure kept its
    // notice that the statement was ended, as a second entry.
    const QStringList enviados = m_server->batches().mid(1);
    EXPECT_EQ(enviados, QStringList({QStringLiteral("BEGIN TRANSACTION"),
                                     QStringLiteral("INSERT INTO CUENTAS VALUES ('1', 'Caja')"),
                                     QStringLiteral("SELECT XACT_STATE()"),
                                     QStringLiteral("INSERT INTO CUENTAS VALUES ('2', 'Bancos')"),
                                     QStringLiteral("UPDATE CUENTAS SET NOMBRE = 'x'")}));
    ASSERT_EQ(m_cn.errors().Count(), 2);
    EXPECT_EQ(m_cn.errors()[0].nativeError, ado::kNativeDuplicateKey);
    EXPECT_EQ(m_cn.errors()[1].nativeError, ado::kNativeStatementTerminated);
    EXPECT_EQ(m_cn.errors()[1].number, ado::kErrIntegrity);

    // Without a failure, the counts of every statement add up.
    qint32 cambiadas = 0;
    m_cn.Execute(QStringLiteral("INSERT INTO CUENTAS VALUES ('2', 'Bancos')\r\nUPDATE CUENTAS SET NOMBRE = 'x'"),
                 &cambiadas);
    EXPECT_EQ(cambiadas, 4);
}

TEST_F(OdbcFreeTds, ServerErrorsKeepTheirNativeCodeAndGetTheNumberCallersTest)
{
    struct Caso
    {
        int nativo;
        int estado;
        qint32 numero;
    };
    const Caso casos[] = {
        {2627, 1, ado::kErrIntegrity},    {2601, 1, ado::kErrIntegrity},   {547, 0, ado::kErrIntegrity},
        {8152, 14, ado::kErrDataOverflow}, {2628, 1, ado::kErrDataOverflow}, {208, 1, ado::kErrNoSuchTable},
    };
    QJsonArray reglas;
    for (const Caso &c : casos)
        reglas.append(R::regla(QStringLiteral("ERROR_") + QString::number(c.nativo) + QStringLiteral("\\b"),
                               {R::error(c.nativo, c.estado, 16, QStringLiteral("error ") + QString::number(c.nativo))}));
    abre(reglas);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nativo);
        EXPECT_EQ(fallo(QStringLiteral("UPDATE ERROR_") + QString::number(c.nativo) + QStringLiteral(" SET A = 1")),
                  c.numero);
        ASSERT_GE(m_cn.errors().Count(), 1);
        EXPECT_EQ(m_cn.errors()[0].nativeError, c.nativo);
        EXPECT_EQ(m_cn.errors()[0].number, c.numero);
    }
}

TEST_F(OdbcFreeTds, ALinkTheServerClosesIsLostAtTheFirstCall)
{
    abre({R::regla(QStringLiteral("FROM CAIDA"), {R::cierre()}, true),
          R::regla(QStringLiteral("FROM CAIDA"), {R::filas({{QStringLiteral("N"), QStringLiteral("int")}}, {QJsonArray{7}})})});
    EXPECT_EQ(fallo(QStringLiteral("SELECT N FROM CAIDA")), ado::kErrUnspecified);
    ASSERT_GE(m_cn.errors().Count(), 1);
    EXPECT_EQ(m_cn.errors()[0].sqlState, QStringLiteral("08S01"));
    // Still lost at the next call, until opened again.
    EXPECT_EQ(fallo(QStringLiteral("SELECT 1")), ado::kErrUnspecified);
    m_cn.Close();
    m_cn.Open();
    ado::Recordset rs = m_cn.Execute(QStringLiteral("SELECT N FROM CAIDA"));
    EXPECT_EQ(rs.value(QStringLiteral("N")), Variant(qint32(7)));
    EXPECT_EQ(m_server->record(QStringLiteral("login")).size(), 2);
}

TEST_F(OdbcFreeTds, LoginValuesArriveWhole)
{
    struct Caso
    {
        const char *usuario;
        const char *password;
        const char *base;
    };
    const Caso casos[] = {
        {"sa", "clave;con;puntos", "EMPRESA"},
        {"sa", "llave}cerrada", "EMPRESA"},
        {"sa", "abre{y}cierra;", "EMPRESA"},
        {"sa", "a};b", "EMPRESA"},
        {"sa", "}", "EMPRESA"},
        {"sa", "x=y;z", "EMPRESA"},
        {"sa", "{empieza", "EMPRESA"},
        {"sa", "  año ñandú  ", "EMPRESA"},
        {"us}er;1", "p}w", "BASE;}X"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.password);
        const QString usuario = QString::fromUtf8(c.usuario);
        const QString password = QString::fromUtf8(c.password);
        const QString base = QString::fromUtf8(c.base);
        TdsResponder server({}, QJsonObject{{usuario, password}});
        ASSERT_TRUE(server.ok()) << server.error().toStdString();
        ado::Connection cn;
        try {
            cn.Open(server.connectionString(usuario, password, base));
        } catch (const DbError &e) {
            ADD_FAILURE() << e.description().toStdString();
        }
        const QList<QJsonObject> logins = server.record(QStringLiteral("login"));
        ASSERT_EQ(logins.size(), 1);
        EXPECT_EQ(logins[0].value(QStringLiteral("user")).toString(), usuario);
        EXPECT_EQ(logins[0].value(QStringLiteral("password")).toString(), password);
        EXPECT_EQ(logins[0].value(QStringLiteral("database")).toString(), base);
        EXPECT_EQ(cn.State(), ado::adStateOpen);
    }
}

TEST_F(OdbcFreeTds, BoundNullGoesWithItsColumnsType)
{
    // FreeTDS cannot describe parameters; a Null declared as a text would not
    // go into an image column, so it goes with its column's type.
    abre({});
    ado::ConnectionSettings settings = ado::parseConnectionString(m_server->connectionString(), QString());
    std::unique_ptr<ado::Backend> backend = ado::makeOdbcBackend();
    ado::Errors errs;
    backend->open(settings, errs);
    struct Caso
    {
        int tipo;
        const char *declarado;
    };
    const Caso casos[] = {
        {ado::adLongVarBinary, "varbinary"}, {ado::adVarBinary, "varbinary"}, {ado::adInteger, "int"},
        {ado::adDBTimeStamp, "datetime"},    {ado::adNumeric, "decimal"},     {ado::adEmpty, "nvarchar"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.declarado);
        backend->executeBoundTyped(QStringLiteral("UPDATE IMAGENES SET FOTO = ? WHERE ID = ?"),
                                   {Variant::null(), Variant(qint32(4))}, {c.tipo, ado::adInteger}, errs);
        // The last request that ran the statement (FreeTDS unprepares after).
        QJsonObject ejecucion;
        for (const QJsonObject &rpc : m_server->record(QStringLiteral("rpc"))) {
            if (rpc.value(QStringLiteral("proc")).toString() != QLatin1String("sp_unprepare"))
                ejecucion = rpc;
        }
        const QJsonArray params = ejecucion.value(QStringLiteral("params")).toArray();
        ASSERT_GE(params.size(), 2) << QJsonDocument(ejecucion).toJson().toStdString();
        const QJsonObject nulo = params[params.size() - 2].toObject();
        EXPECT_TRUE(nulo.value(QStringLiteral("null")).toBool());
        EXPECT_TRUE(nulo.value(QStringLiteral("type")).toString().startsWith(QLatin1String(c.declarado)))
            << nulo.value(QStringLiteral("type")).toString().toStdString();
        EXPECT_EQ(params.last().toObject().value(QStringLiteral("value")).toInt(), 4);
    }
    backend->close();
}

TEST_F(OdbcFreeTds, SpanishTextAndExactMoney)
{
    abre({R::regla(QStringLiteral("FROM TEXTOS"),
                   {R::filas({{QStringLiteral("ANCHO"), QStringLiteral("nvarchar(40)")},
                              {QStringLiteral("ESTRECHO"), QStringLiteral("varchar(40)")},
                              {QStringLiteral("MINIMO"), QStringLiteral("money")},
                              {QStringLiteral("CENTESIMA"), QStringLiteral("decimal(18,4)")},
                              {QStringLiteral("FECHA"), QStringLiteral("datetime")},
                              {QStringLiteral("MARCA"), QStringLiteral("bit")}},
                             {QJsonArray{QStringLiteral("Año ñandú € çÁÉ"), QStringLiteral("Año ñandú € ü"),
                                         QStringLiteral("-922337203685477.5808"), QStringLiteral("-0.0001"),
                                         QStringLiteral("2024-02-29 23:59:58.000"), true}})})});
    const QString insercion = QStringLiteral("INSERT INTO TEXTOS VALUES (N'Año ñandú €', 'señal')");
    m_cn.Execute(insercion);
    EXPECT_EQ(m_server->batches().last(), insercion);

    ado::Recordset rs = m_cn.Execute(QStringLiteral("SELECT * FROM TEXTOS"));
    EXPECT_EQ(rs.value(QStringLiteral("ANCHO")), Variant(QStringLiteral("Año ñandú € çÁÉ")));
    EXPECT_EQ(rs.value(QStringLiteral("ESTRECHO")), Variant(QStringLiteral("Año ñandú € ü")));
    EXPECT_EQ(rs.value(QStringLiteral("MINIMO")), Variant(Currency::fromRaw(std::numeric_limits<qint64>::min())));
    EXPECT_EQ(rs.value(QStringLiteral("CENTESIMA")), Variant(Currency::fromRaw(-1)));
    EXPECT_EQ(rs.value(QStringLiteral("FECHA")), Variant(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58))));
    EXPECT_EQ(rs.value(QStringLiteral("MARCA")), Variant(true));
}

TEST_F(OdbcFreeTds, WindowsLoginAndServerNamesCarriedOver)
{
    // A Windows login cannot be had here: said before anything is tried.
    m_server = std::make_unique<TdsResponder>(QJsonArray());
    ASSERT_TRUE(m_server->ok());
    try {
        m_cn.Open(QStringLiteral("Provider=SQLOLEDB;Data Source=") + m_server->servidor()
                  + QStringLiteral(";Initial Catalog=EMPRESA;Integrated Security=SSPI;"));
        FAIL() << "opened without a login";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("usuario y una contraseña de SQL Server")))
            << e.description().toStdString();
    }
    EXPECT_TRUE(m_server->record(QStringLiteral("login")).isEmpty());

    // "tcp:" in front of the server is the network, not part of the name.
    m_cn.Open(QStringLiteral("Provider=SQLOLEDB;Data Source=tcp:") + m_server->servidor()
              + QStringLiteral(";Initial Catalog=EMPRESA;User ID=sa;Password=clave;Trusted_Connection=yes;"));
    EXPECT_EQ(m_server->record(QStringLiteral("login")).size(), 1);
}

TEST_F(OdbcFreeTds, AFailureThatEndsTheTransactionEndsTheScript)
{
    abre({R::regla(QStringLiteral("^UPDATE BLOQUEADA"), {R::interbloqueo()}),
          R::regla(QStringLiteral("^UPDATE"), {R::cuenta(1)})});
    const QString guion = QStringLiteral("UPDATE CUENTAS SET A = 1\r\nUPDATE SALDOS SET A = 1\r\n"
                                         "UPDATE BLOQUEADA SET A = 1\r\nINSERT INTO ASIENTOS VALUES (1)");
    m_cn.BeginTrans();
    try {
        m_cn.Execute(guion);
        ADD_FAILURE() << "the deadlock was not reported";
    } catch (const DbError &e) {
        EXPECT_EQ(e.nativeError(), 1205);
    }
    ASSERT_GE(m_cn.errors().Count(), 1);
    EXPECT_EQ(m_cn.errors()[0].nativeError, 1205);
    // Asked whether the transaction lived on, and sent nothing more: the
    // insert would have committed on its own.
    EXPECT_EQ(m_server->batches().mid(1),
              QStringList({QStringLiteral("UPDATE CUENTAS SET A = 1"), QStringLiteral("UPDATE SALDOS SET A = 1"),
                           QStringLiteral("UPDATE BLOQUEADA SET A = 1"), QStringLiteral("SELECT XACT_STATE()")}));
    // The caller's rollback finds nothing to undo, and that is no failure.
    EXPECT_NO_THROW(m_cn.RollbackTrans());
    EXPECT_EQ(m_cn.errors().Count(), 0);
    m_cn.Execute(QStringLiteral("UPDATE CUENTAS SET A = 2"));
    EXPECT_EQ(m_server->batches().last(), QStringLiteral("UPDATE CUENTAS SET A = 2"));
}

TEST_F(OdbcFreeTds, AStatementTimeOutEndsTheScript)
{
    abre({R::regla(QStringLiteral("^UPDATE"), {R::espera(5), R::cuenta(1)})});
    m_cn.setCommandTimeout(1);
    EXPECT_EQ(fallo(QStringLiteral("UPDATE CUENTAS SET A = 1\r\nUPDATE SALDOS SET A = 1")), ado::kErrTimeout);
    ASSERT_GE(m_cn.errors().Count(), 1);
    EXPECT_EQ(m_cn.errors()[0].sqlState, QStringLiteral("HYT00"));
    EXPECT_EQ(m_server->batches().mid(1), QStringList{QStringLiteral("UPDATE CUENTAS SET A = 1")});
    EXPECT_EQ(m_server->record(QStringLiteral("attention")).size(), 1);
    // The connection is still there for the next statement.
    EXPECT_EQ(fallo(QStringLiteral("SELECT 1")), 0);
}

TEST_F(OdbcFreeTds, ControlOfFlowReachesTheServerWhole)
{
    abre({});
    const QString bloque = QStringLiteral("IF EXISTS (SELECT 1 FROM CUENTAS WHERE CODIGO = '1')\r\nBEGIN\r\n"
                                          "UPDATE CUENTAS SET NOMBRE = 'Caja' WHERE CODIGO = '1'\r\n"
                                          "DELETE SALDOS WHERE CODIGO = '1'\r\nEND\r\nELSE\r\n"
                                          "INSERT INTO CUENTAS VALUES ('1', 'Caja')");
    const QString variables = QStringLiteral("DECLARE @n INT\r\nSELECT @n = COUNT(*) FROM CUENTAS\r\n"
                                             "UPDATE CONTROL SET CUENTAS = @n");
    m_cn.Execute(QStringLiteral("BEGIN TRANSACTION\r\n") + bloque + QStringLiteral("\r\n") + variables
                 + QStringLiteral("\r\nCOMMIT TRANSACTION"));
    EXPECT_EQ(m_server->batches().mid(1),
              QStringList({QStringLiteral("BEGIN TRANSACTION"), bloque, variables, QStringLiteral("COMMIT TRANSACTION")}));
}

TEST_F(OdbcFreeTds, ValuesArriveAndComeBackExact)
{
    abre({R::regla(QStringLiteral("FROM MOVIMIENTOS"),
                   {R::filas({{QStringLiteral("FECHA"), QStringLiteral("datetime")}},
                             {QJsonArray{QStringLiteral("2024-02-29 23:59:59.997")},
                              QJsonArray{QStringLiteral("2024-03-01 10:00:00.003")}})})});
    const QDateTime fecha(QDate(2024, 2, 29), QTime(23, 59, 59, 997));
    ado::Recordset rs = m_cn.OpenBound(QStringLiteral("SELECT FECHA FROM MOVIMIENTOS WHERE FECHA = ? AND IMPORTE = ? "
                                                      "AND SALDO = ?"),
                                       {Variant(fecha), Variant(Currency::fromRaw(123456789)),
                                        Variant(Currency::fromRaw(-1))});
    // Milliseconds read back.
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.value(QStringLiteral("FECHA")), Variant(fecha));
    rs.MoveNext();
    EXPECT_EQ(rs.value(QStringLiteral("FECHA")), Variant(QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0, 3))));

    // What went out: the date as the text a datetime column compares equal
    // (not a datetime2, against which .997 is missed), the money with its
    // four decimals.
    QJsonArray params;
    for (const QJsonObject &rpc : m_server->record(QStringLiteral("rpc"))) {
        if (rpc.value(QStringLiteral("proc")).toString() != QLatin1String("sp_unprepare"))
            params = rpc.value(QStringLiteral("params")).toArray();
    }
    ASSERT_GE(params.size(), 3);
    const auto valor = [&](qsizetype desdeElFinal) { return params[params.size() - desdeElFinal].toObject(); };
    EXPECT_TRUE(valor(3).value(QStringLiteral("type")).toString().startsWith(QLatin1String("varchar")))
        << valor(3).value(QStringLiteral("type")).toString().toStdString();
    EXPECT_EQ(valor(3).value(QStringLiteral("value")).toString(), QStringLiteral("2024-02-29T23:59:59.997"));
    EXPECT_EQ(valor(2).value(QStringLiteral("type")).toString(), QStringLiteral("decimal(19,4)"));
    EXPECT_EQ(valor(2).value(QStringLiteral("value")).toString(), QStringLiteral("12345.6789"));
    EXPECT_EQ(valor(1).value(QStringLiteral("value")).toString(), QStringLiteral("-0.0001"));
}

TEST_F(OdbcFreeTds, ClosingAfterALostLinkGivesBackItsHandles)
{
    const int antes = ado::odbc::handlesInUse();
    abre({R::regla(QStringLiteral("FROM CAIDA"), {R::cierre()})});
    for (int vez = 0; vez < 3; ++vez) {
        SCOPED_TRACE(vez);
        if (m_cn.State() == ado::adStateClosed)
            m_cn.Open();
        EXPECT_EQ(fallo(QStringLiteral("SELECT N FROM CAIDA")), ado::kErrUnspecified);
        m_cn.Close();
        EXPECT_EQ(ado::odbc::handlesInUse(), antes);
    }
}

TEST_F(OdbcFreeTds, ALoginThatGetsNoAnswerFailsAsAnOpenInTime)
{
    // A server that takes the connection and never answers; without a
    // "Connect Timeout" the login waits 15 seconds.
    struct Caso
    {
        const char *extra;
        qint64 segundos;
    };
    const Caso casos[] = {{"Connect Timeout=1;", 1}, {"", 15}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.segundos);
        TdsResponder mudo({}, {}, TdsResponder::Modo::Mudo);
        ASSERT_TRUE(mudo.ok()) << mudo.error().toStdString();
        ado::Connection cn;
        QElapsedTimer reloj;
        reloj.start();
        try {
            cn.Open(mudo.connectionString() + QString::fromUtf8(c.extra));
            ADD_FAILURE() << "opened";
        } catch (const DbError &e) {
            // The number of a server that cannot be reached.
            EXPECT_EQ(e.number(), ado::kErrUnspecified);
        }
        EXPECT_GE(reloj.elapsed(), (c.segundos - 1) * 1000);
        EXPECT_LT(reloj.elapsed(), (c.segundos + 10) * 1000);
        EXPECT_EQ(mudo.record(QStringLiteral("silent")).size(), 1);
    }
}

} // namespace
