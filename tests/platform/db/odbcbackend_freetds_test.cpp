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
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <memory>

#include <link.h>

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

    // Starts the responder with `rules` (and `tablas`) and opens m_cn on it.
    void abre(const QJsonArray &rules, const QJsonObject &tablas = QJsonObject())
    {
        m_server = std::make_unique<TdsResponder>(rules, QJsonObject(), TdsResponder::Modo::Responde, tablas);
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

// The tables of the scripts below, as the server holds them before each.
QJsonObject tablasDePrueba()
{
    return {
        {QStringLiteral("CUENTAS"),
         R::tabla({{QStringLiteral("CODIGO"), QStringLiteral("varchar(10)")},
                   {QStringLiteral("SALDO"), QStringLiteral("decimal(18,4)")}},
                  {QStringLiteral("CODIGO")}, {QJsonArray{QStringLiteral("1"), 50}, QJsonArray{QStringLiteral("2"), 0}})},
        {QStringLiteral("MA_PERIODOS"),
         R::tabla({{QStringLiteral("PERIODO"), QStringLiteral("int")}, {QStringLiteral("CERRADO"), QStringLiteral("bit")}},
                  {QStringLiteral("PERIODO")}, {QJsonArray{2024, 1}, QJsonArray{2025, 0}})},
        {QStringLiteral("T_OLD"),
         R::tabla({{QStringLiteral("ID"), QStringLiteral("int")}}, {QStringLiteral("ID")}, {QJsonArray{1}, QJsonArray{2}})},
        {QStringLiteral("T_NEW"),
         R::tabla({{QStringLiteral("ID"), QStringLiteral("int")}}, {QStringLiteral("ID")}, {QJsonArray{1}})},
        {QStringLiteral("MV_ASIENTOSCCOSTO"),
         R::tabla({{QStringLiteral("CUENTA"), QStringLiteral("varchar(20)")},
                   {QStringLiteral("SECUENCIA"), QStringLiteral("int")},
                   {QStringLiteral("CCOSTO"), QStringLiteral("varchar(4)")},
                   {QStringLiteral("IMPORTE"), QStringLiteral("decimal(18,4)")}},
                  {QStringLiteral("CUENTA"), QStringLiteral("SECUENCIA"), QStringLiteral("CCOSTO")},
                  {QJsonArray{QStringLiteral("5.1.01"), 1, QStringLiteral("A"), 500},
                   QJsonArray{QStringLiteral("5.1.01"), 1, QStringLiteral("B"), 500},
                   QJsonArray{QStringLiteral("5.1.02"), 2, QStringLiteral("C"), 200}})},
    };
}

// A statement the server picks as a deadlock victim.
QJsonArray interbloqueoEnBloqueada()
{
    return {R::regla(QStringLiteral("^UPDATE BLOQUEADA"), {R::interbloqueo()})};
}

const QStringList kCuentasSinCambio = {QStringLiteral("1|50"), QStringLiteral("2|0")};

// Each text goes to the server whole, in one call, and leaves exactly the
// rows the server's own rules leave; the caller is told of the first error.
TEST_F(OdbcFreeTds, ScriptsLeaveTheRowsTheServerLeaves)
{
    struct Caso
    {
        const char *nombre;
        const char *texto;
        qint32 primerError; // native code; 0: none
        std::vector<std::pair<QString, QStringList>> quedan;
    };
    const Caso casos[] = {
        {"THROW inside a transaction ends the batch before its COMMIT",
         "BEGIN TRAN\r\nUPDATE CUENTAS SET SALDO = SALDO - 100 WHERE CODIGO = '1'\r\n"
         "IF (SELECT SALDO FROM CUENTAS WHERE CODIGO = '1') < 0\r\n    THROW 50001, 'saldo negativo', 1\r\n"
         "UPDATE CUENTAS SET SALDO = SALDO + 100 WHERE CODIGO = '2'\r\nCOMMIT TRAN",
         50001, {{QStringLiteral("CUENTAS"), kCuentasSinCambio}}},
        {"THROW outside a transaction keeps the DELETE after it from running",
         "IF EXISTS (SELECT 1 FROM MA_PERIODOS WHERE PERIODO = 2024 AND CERRADO = 1)\r\n"
         "    THROW 50002, 'periodo cerrado', 1\r\nDELETE FROM MA_PERIODOS WHERE PERIODO = 2024",
         50002, {{QStringLiteral("MA_PERIODOS"), {QStringLiteral("2024|1"), QStringLiteral("2025|0")}}}},
        {"a duplicate key under XACT_ABORT ON ends the batch",
         "SET XACT_ABORT ON\r\nINSERT INTO T_NEW (ID) VALUES (1)\r\nDELETE FROM T_OLD",
         2627, {{QStringLiteral("T_OLD"), {QStringLiteral("1"), QStringLiteral("2")}}}},
        {"a deadlock after a BEGIN TRAN that follows a DECLARE",
         "DECLARE @n INT\r\nBEGIN TRAN\r\nSELECT @n = COUNT(*) FROM CUENTAS\r\n"
         "UPDATE CUENTAS SET SALDO = @n WHERE CODIGO = '1'\r\nUPDATE BLOQUEADA SET A = 1\r\n"
         "UPDATE CUENTAS SET SALDO = 9 WHERE CODIGO = '2'\r\nCOMMIT TRAN",
         1205, {{QStringLiteral("CUENTAS"), kCuentasSinCambio}}},
        {"a deadlock after a BEGIN TRAN under IF @@TRANCOUNT = 0",
         "IF @@TRANCOUNT = 0\r\n    BEGIN TRAN\r\nUPDATE CUENTAS SET SALDO = 0 WHERE CODIGO = '1'\r\n"
         "UPDATE BLOQUEADA SET A = 1\r\nUPDATE CUENTAS SET SALDO = 9 WHERE CODIGO = '2'\r\nCOMMIT TRAN",
         1205, {{QStringLiteral("CUENTAS"), kCuentasSinCambio}}},
        {"a deadlock after a rollback to a savepoint",
         "BEGIN TRAN\r\nSAVE TRAN antes\r\nUPDATE CUENTAS SET SALDO = 1 WHERE CODIGO = '1'\r\n"
         "ROLLBACK TRAN antes\r\nUPDATE CUENTAS SET SALDO = 0 WHERE CODIGO = '1'\r\n"
         "UPDATE BLOQUEADA SET A = 1\r\nUPDATE CUENTAS SET SALDO = 9 WHERE CODIGO = '2'\r\nCOMMIT TRAN",
         1205, {{QStringLiteral("CUENTAS"), kCuentasSinCambio}}},
        {"DELETE with OUTPUT and WHERE on lines of their own deletes only what the WHERE names",
         "DELETE FROM MV_ASIENTOSCCOSTO\r\nOUTPUT deleted.*\r\nWHERE CUENTA = '5.1.01' AND SECUENCIA = 1",
         0, {{QStringLiteral("MV_ASIENTOSCCOSTO"), {QStringLiteral("5.1.02|2|C|200")}}}},
        {"statements inside a nested comment never run",
         "UPDATE CUENTAS SET SALDO = 1 WHERE CODIGO = '2'\r\n/* disabled: /* old note */\r\nDELETE FROM T_OLD\r\n"
         "UPDATE CUENTAS SET SALDO = 0 */",
         0,
         {{QStringLiteral("T_OLD"), {QStringLiteral("1"), QStringLiteral("2")}},
          {QStringLiteral("CUENTAS"), {QStringLiteral("1|50"), QStringLiteral("2|1")}}}},
        {"outside a transaction a duplicate key stops only its own statement",
         "INSERT INTO T_NEW (ID) VALUES (2)\r\nINSERT INTO T_NEW (ID) VALUES (1)\r\nINSERT INTO T_NEW (ID) VALUES (3)",
         2627, {{QStringLiteral("T_NEW"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}}}},
        {"the statements after a failing first one still run",
         "INSERT INTO T_NEW (ID) VALUES (1)\r\nDELETE FROM T_OLD WHERE ID = 1\r\nINSERT INTO T_NEW (ID) VALUES (4)",
         2627,
         {{QStringLiteral("T_NEW"), {QStringLiteral("1"), QStringLiteral("4")}},
          {QStringLiteral("T_OLD"), {QStringLiteral("2")}}}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        abre(interbloqueoEnBloqueada(), tablasDePrueba());
        const QString texto = QString::fromUtf8(c.texto);
        qint32 nativo = 0;
        try {
            m_cn.Execute(texto);
        } catch (const DbError &e) {
            nativo = e.nativeError();
        }
        EXPECT_EQ(nativo, c.primerError);
        if (c.primerError != 0) {
            ASSERT_GE(m_cn.errors().Count(), 1);
            EXPECT_EQ(m_cn.errors()[0].nativeError, c.primerError);
        }
        // One call, the text as the caller wrote it.
        EXPECT_EQ(m_server->batches().mid(1), QStringList{texto});
        for (const auto &[tabla, filas] : c.quedan)
            EXPECT_EQ(m_server->durables(tabla), filas) << tabla.toStdString();
        m_cn.Close();
        EXPECT_TRUE(m_server->fallos().isEmpty()) << m_server->fallos().toStdString();
    }
}

// The errors that end only their own statement, first in the text: the
// statement after each still runs, and its result is read.
TEST_F(OdbcFreeTds, StatementErrorsLetTheTextGoOn)
{
    QJsonObject tablas = tablasDePrueba();
    tablas.insert(QStringLiteral("CLIENTES"),
                  R::tabla({{QStringLiteral("CODIGO"), QStringLiteral("int")},
                            {QStringLiteral("CUIT"), QStringLiteral("varchar(13)")},
                            {QStringLiteral("NOMBRE"), QStringLiteral("varchar(5)")},
                            {QStringLiteral("CUENTA"), QStringLiteral("varchar(10)")}},
                           {QStringLiteral("CODIGO")},
                           {QJsonArray{1, QStringLiteral("20-1"), QStringLiteral("Ana"), QStringLiteral("1")}},
                           {{QStringLiteral("unique"), QJsonArray{QStringLiteral("CUIT")}},
                            {QStringLiteral("notnull"), QJsonArray{QStringLiteral("NOMBRE")}},
                            {QStringLiteral("refs"),
                             QJsonArray{QJsonArray{QStringLiteral("CUENTA"), QStringLiteral("CUENTAS"),
                                                   QStringLiteral("CODIGO")}}}}));
    const struct
    {
        qint32 nativo;
        const char *insercion;
    } casos[] = {
        {ado::kNativeDuplicateKey, "INSERT INTO CLIENTES VALUES (1, '20-2', 'Eva', '1')"},
        {ado::kNativeDuplicateIndex, "INSERT INTO CLIENTES VALUES (2, '20-1', 'Eva', '1')"},
        {ado::kNativeConstraint, "INSERT INTO CLIENTES VALUES (2, '20-2', 'Eva', '9')"},
        {515, "INSERT INTO CLIENTES VALUES (2, '20-2', NULL, '1')"},
        {ado::kNativeTruncation, "INSERT INTO CLIENTES VALUES (2, '20-2', 'Evangelina', '1')"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nativo);
        abre({}, tablas);
        qint32 nativo = 0;
        try {
            m_cn.Execute(QString::fromUtf8(c.insercion) + QStringLiteral("\r\nDELETE FROM T_OLD WHERE ID = 1"));
        } catch (const DbError &e) {
            nativo = e.nativeError();
        }
        EXPECT_EQ(nativo, c.nativo);
        EXPECT_EQ(m_server->durables(QStringLiteral("CLIENTES")), QStringList{QStringLiteral("1|20-1|Ana|1")});
        EXPECT_EQ(m_server->durables(QStringLiteral("T_OLD")), QStringList{QStringLiteral("2")});
        m_cn.Close();
    }
}

TEST_F(OdbcFreeTds, EveryResultOfATextIsRead)
{
    abre({R::regla(QStringLiteral("SELECT 'primera'"),
                   {R::filas({{QStringLiteral("A"), QStringLiteral("int")}}, {QJsonArray{1}, QJsonArray{2}})}),
          R::regla(QStringLiteral("SELECT 'segunda'"),
                   {R::filas({{QStringLiteral("B"), QStringLiteral("int")}}, {QJsonArray{3}})})},
         tablasDePrueba());
    // The failing first statement, the deleted rows of OUTPUT, counts, a
    // second failure and two more rowsets: all of them are read.
    try {
        m_cn.Execute(QStringLiteral("INSERT INTO T_NEW (ID) VALUES (1)\r\n"
                                    "DELETE FROM MV_ASIENTOSCCOSTO OUTPUT deleted.CCOSTO WHERE SECUENCIA = 1\r\n"
                                    "INSERT INTO T_NEW (ID) VALUES (5)\r\nINSERT INTO T_NEW (ID) VALUES (5)\r\n"
                                    "SELECT 'primera'\r\nUPDATE CUENTAS SET SALDO = 3\r\nSELECT 'segunda'"));
        ADD_FAILURE() << "no error";
    } catch (const DbError &e) {
        EXPECT_EQ(e.nativeError(), ado::kNativeDuplicateKey);
    }
    // Each failure with its notice that the statement was ended.
    ASSERT_EQ(m_cn.errors().Count(), 4);
    EXPECT_EQ(m_cn.errors()[0].nativeError, ado::kNativeDuplicateKey);
    EXPECT_EQ(m_cn.errors()[1].nativeError, ado::kNativeStatementTerminated);
    EXPECT_EQ(m_cn.errors()[1].number, ado::kErrIntegrity);
    EXPECT_EQ(m_cn.errors()[2].nativeError, ado::kNativeDuplicateKey);
    EXPECT_EQ(m_server->durables(QStringLiteral("T_NEW")), (QStringList{QStringLiteral("1"), QStringLiteral("5")}));
    EXPECT_EQ(m_server->durables(QStringLiteral("CUENTAS")), (QStringList{QStringLiteral("1|3"), QStringLiteral("2|3")}));

    // Without a failure the first rowset comes back, and the counts of the
    // statements that return no rows add up.
    qint32 cambiadas = 0;
    ado::Recordset rs = m_cn.Execute(QStringLiteral("DELETE FROM MV_ASIENTOSCCOSTO OUTPUT deleted.CCOSTO WHERE SECUENCIA = 2\r\n"
                                                    "INSERT INTO T_NEW (ID) VALUES (6)\r\nUPDATE CUENTAS SET SALDO = 4"),
                                     &cambiadas);
    EXPECT_EQ(cambiadas, 3);
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.value(QStringLiteral("CCOSTO")), Variant(QStringLiteral("C")));
}

namespace {

// The FreeTDS library of the system, or "" when it is not installed.
QString libreriaFreeTds()
{
    QDirIterator it(QStringLiteral("/usr/lib"), {QStringLiteral("libtdsodbc.so")}, QDir::Files,
                    QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

// True when the process loaded a library by a path that ends with `nombre`.
bool cargadaComo(const QByteArray &nombre)
{
    struct Busqueda
    {
        QByteArray nombre;
        bool hallada = false;
    } b{nombre};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *b = static_cast<Busqueda *>(data);
            b->hallada = b->hallada || QByteArray(info->dlpi_name).endsWith(b->nombre);
            return 0;
        },
        &b);
    return b.hallada;
}

} // namespace

// FreeTDS registered under a versioned file name, as some systems install
// it: the library the driver manager loaded is the driver's all the same,
// and every result of a text whose first statement fails is read.
TEST_F(OdbcFreeTds, ADriverRegisteredUnderAnotherFileNameReadsEveryResult)
{
    const QString real = libreriaFreeTds();
    if (real.isEmpty())
        GTEST_SKIP() << "FreeTDS is not installed";
    QTemporaryDir lista;
    ASSERT_TRUE(QFile::link(real, lista.filePath(QStringLiteral("libtdsodbc.so.0"))));
    QFile ini(lista.filePath(QStringLiteral("odbcinst.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[FreeTDS]\nDescription=FreeTDS\nDriver=" + QFile::encodeName(lista.filePath(QStringLiteral("libtdsodbc.so.0")))
              + "\n");
    ini.close();
    qputenv("ODBCSYSINI", QFile::encodeName(lista.path()));
    abre({}, tablasDePrueba());
    qunsetenv("ODBCSYSINI");
    ASSERT_TRUE(cargadaComo("/libtdsodbc.so.0"));
    EXPECT_TRUE(m_cn.openNotice().isEmpty()) << m_cn.openNotice().toStdString();
    EXPECT_EQ(fallo(QStringLiteral("INSERT INTO T_NEW (ID) VALUES (1)\r\nINSERT INTO T_NEW (ID) VALUES (5)\r\n"
                                   "INSERT INTO T_NEW (ID) VALUES (5)\r\nUPDATE CUENTAS SET SALDO = 3")),
              ado::kErrIntegrity);
    ASSERT_EQ(m_cn.errors().Count(), 4);
    EXPECT_EQ(m_cn.errors()[2].nativeError, ado::kNativeDuplicateKey);
    EXPECT_EQ(m_server->durables(QStringLiteral("CUENTAS")), (QStringList{QStringLiteral("1|3"), QStringLiteral("2|3")}));
}

// Where the driver's own entry points cannot be used, the program says so
// at the open, and a text whose first statement failed never leaves the
// connection inside a transaction its unread statements opened: a line
// written after it is really written.
TEST_F(OdbcFreeTds, WithoutTheDriversOwnCallsNoTextLeavesATransactionOpen)
{
    const bool antes = ado::odbc::setDriverEntryPointsDisabled(true);
    abre({}, tablasDePrueba());
    ado::odbc::setDriverEntryPointsDisabled(antes);
    EXPECT_TRUE(m_cn.openNotice().contains(QStringLiteral("SQL Server"))) << m_cn.openNotice().toStdString();
    EXPECT_EQ(fallo(QStringLiteral("INSERT INTO T_NEW (ID) VALUES (1)\r\nBEGIN TRANSACTION\r\n"
                                   "INSERT INTO T_NEW (ID) VALUES (8)")),
              ado::kErrIntegrity);
    ASSERT_GE(m_cn.errors().Count(), 2);
    EXPECT_EQ(m_cn.errors()[m_cn.errors().Count() - 1].sqlState, QStringLiteral("25000"));
    EXPECT_EQ(fallo(QStringLiteral("BEGIN TRANSACTION\r\nINSERT INTO T_NEW (ID) VALUES (9)")), 0);
    EXPECT_EQ(fallo(QStringLiteral("COMMIT TRANSACTION")), 0);
    m_cn.Close();
    EXPECT_EQ(m_server->durables(QStringLiteral("T_NEW")), (QStringList{QStringLiteral("1"), QStringLiteral("9")}));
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

TEST_F(OdbcFreeTds, ADeadlockEndsTheCallersTransactionAndTheText)
{
    abre(interbloqueoEnBloqueada(), tablasDePrueba());
    const QString guion = QStringLiteral("UPDATE CUENTAS SET SALDO = 1\r\nUPDATE BLOQUEADA SET A = 1\r\n"
                                         "INSERT INTO T_NEW (ID) VALUES (7)");
    m_cn.BeginTrans();
    try {
        m_cn.Execute(guion);
        ADD_FAILURE() << "the deadlock was not reported";
    } catch (const DbError &e) {
        EXPECT_EQ(e.nativeError(), 1205);
    }
    ASSERT_GE(m_cn.errors().Count(), 1);
    EXPECT_EQ(m_cn.errors()[0].nativeError, 1205);
    EXPECT_EQ(m_server->batches().mid(1), QStringList{guion});
    // The caller's rollback finds nothing to undo, and that is no failure.
    EXPECT_NO_THROW(m_cn.RollbackTrans());
    EXPECT_EQ(m_cn.errors().Count(), 0);
    EXPECT_EQ(m_server->durables(QStringLiteral("CUENTAS")), kCuentasSinCambio);
    EXPECT_EQ(m_server->durables(QStringLiteral("T_NEW")), QStringList{QStringLiteral("1")});
    // The connection goes on in auto-commit.
    m_cn.Execute(QStringLiteral("UPDATE CUENTAS SET SALDO = 2 WHERE CODIGO = '2'"));
    EXPECT_EQ(m_server->durables(QStringLiteral("CUENTAS")), (QStringList{QStringLiteral("1|50"), QStringLiteral("2|2")}));
}

TEST_F(OdbcFreeTds, AStatementTimeOutEndsTheText)
{
    abre({R::regla(QStringLiteral("^UPDATE CUENTAS"), {R::espera(5), R::cuenta(1)})}, tablasDePrueba());
    m_cn.setCommandTimeout(1);
    EXPECT_EQ(fallo(QStringLiteral("UPDATE CUENTAS SET SALDO = 1\r\nDELETE FROM T_OLD")), ado::kErrTimeout);
    ASSERT_GE(m_cn.errors().Count(), 1);
    EXPECT_EQ(m_cn.errors()[0].sqlState, QStringLiteral("HYT00"));
    EXPECT_EQ(m_server->record(QStringLiteral("attention")).size(), 1);
    // The server ended the text at the attention.
    EXPECT_EQ(m_server->durables(QStringLiteral("T_OLD")), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // The connection is still there for the next statement.
    EXPECT_EQ(fallo(QStringLiteral("SELECT 1")), 0);
}

TEST_F(OdbcFreeTds, ControlOfFlowReachesTheServerWhole)
{
    abre({}, tablasDePrueba());
    const QString texto = QStringLiteral("BEGIN TRANSACTION\r\nIF EXISTS (SELECT 1 FROM CUENTAS WHERE CODIGO = '1')\r\n"
                                         "BEGIN\r\nUPDATE CUENTAS SET SALDO = 7 WHERE CODIGO = '1'\r\n"
                                         "DELETE T_OLD WHERE ID = 1\r\nEND\r\nELSE\r\n"
                                         "INSERT INTO CUENTAS VALUES ('1', 0)\r\n"
                                         "DECLARE @n INT\r\nSELECT @n = COUNT(*) FROM CUENTAS\r\n"
                                         "UPDATE CUENTAS SET SALDO = @n WHERE CODIGO = '2'\r\nCOMMIT TRANSACTION");
    m_cn.Execute(texto);
    EXPECT_EQ(m_server->batches().mid(1), QStringList{texto});
    EXPECT_EQ(m_server->durables(QStringLiteral("CUENTAS")), (QStringList{QStringLiteral("1|7"), QStringLiteral("2|2")}));
    EXPECT_EQ(m_server->durables(QStringLiteral("T_OLD")), QStringList{QStringLiteral("2")});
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
