// Every LIKE text the program builds from what a person typed: the typed
// text is searched as it stands.
#include "data/literalsql.h"

#include "costcentres/clsrepartecentros.h"
#include "data/db_dll.h"
#include "lookup/arbolconsulta.h"
#include "lookup/busquedaservidor.h"
#include "lookup/consultacomprobantes.h"
#include "platform/db/recordset.h"
#include "platform/ui/scripteddialogs.h"
#include "tests/common/testdb.h"
#include "tests/platform/db/qtprinters.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Four cost centres, and four entry lines whose user names are the
// centres' descriptions (the line's sequence is the centre's code).
class LiteralSQLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        ASSERT_TRUE(db.exec(QStringLiteral(R"(
INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION, Titulo) VALUES
  ('1', 'Taller [a-z] norte', 0), ('2', 'Taller b norte', 0), ('3', 'Casa O''Brien', 0), ('4', 'Depósito', 0);
INSERT INTO MA_CUENTAS (Codigo, Descripcion, USACCOSTOS) VALUES ('5', 'Gastos', 1);
INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, FECHA, [DEBE-HABER],
                         IMPORTE, USUARIO)
SELECT 2025, 1, 1, '   1', '5', CAST(CODIGO AS INTEGER), '2025-01-15 00:00:00', 'D', 10, DESCRIPCION FROM TA_CCOSTO;
)")))
            << db.error().toStdString();
        gDB->OpenServerADODB(false, 3, db.connectionString(), false, false);
        ASSERT_EQ(gDB->gCnn.State(), 1);
    }

    void TearDown() override { gDB.release(); }

    // The codes (column `columna`) of the rows a statement returns, sorted.
    QStringList codigos(const QString &sql, const QString &columna)
    {
        QStringList out;
        ado::Recordset rs = gDB->gCnn.Execute(sql);
        for (; !rs.Eof(); rs.MoveNext())
            out << rs.value(columna).toString().trimmed();
        out.sort();
        return out;
    }

    TestDb db;
    ui::ScopedScriptedDialogs dialogos;
};

} // namespace

// "[" would open a set of characters ("[a-z]" then matches every name with a
// letter), an apostrophe would end the literal, and a NUL would cut the
// statement: none of them may change what the search finds.
TEST_F(LiteralSQLTest, EveryLikeBuiltFromTypedTextFindsThatText)
{
    const QString centros = QStringLiteral("SELECT CODIGO, DESCRIPCION FROM TA_CCOSTO");
    struct Busqueda
    {
        const char *que;
        std::function<QString(const QString &texto)> sentencia;
        const char *columna;
    };
    const Busqueda busquedas[] = {
        {"list [F5], like-search",
         [&](const QString &t) { return BusquedaServidor::Arma(centros, centros, QStringLiteral("DESCRIPCION"), t, true).sql; },
         "CODIGO"},
        {"list [F5], begins with",
         [&](const QString &t) {
             return BusquedaServidor::Arma(centros, centros, QStringLiteral("DESCRIPCION"), QLatin1Char('*') + t, false)
                 .sql;
         },
         "CODIGO"},
        {"tree [F5]", [&](const QString &t) { return ArbolConsulta::SentenciaF5(centros + QStringLiteral(" ORDER BY CODIGO"), t); },
         "CODIGO"},
        {"voucher picker, name",
         [](const QString &t) {
             return QStringLiteral("SELECT * FROM (SELECT CODIGO, DESCRIPCION AS NOMBRE FROM TA_CCOSTO) T WHERE 1 = 1 ")
                 + ConsultaComprobantes::ClausulaBusqueda(t, QString());
         },
         "CODIGO"},
        {"review window, user",
         [](const QString &t) {
             FiltrosListado f;
             f.Usuario = QLatin1Char('*') + t + QLatin1Char('*');
             return clsReparteCentros::ArmaSelect(false, f);
         },
         "SECUENCIA"},
    };
    const struct
    {
        QString texto;
        QStringList encontrados;
    } textos[] = {
        {QStringLiteral("[a-z]"), {QStringLiteral("1")}},
        {QStringLiteral("O'Brien"), {QStringLiteral("3")}},
        {QStringLiteral("nor") + QChar(0) + QStringLiteral("te"), {QStringLiteral("1"), QStringLiteral("2")}},
    };
    for (const Busqueda &b : busquedas) {
        for (const auto &t : textos) {
            SCOPED_TRACE(std::string(b.que) + " \"" + t.texto.toStdString() + "\"");
            const QString sql = b.sentencia(t.texto);
            EXPECT_FALSE(sql.contains(QChar(0)));
            EXPECT_EQ(codigos(sql, QLatin1String(b.columna)), t.encontrados) << sql.toStdString();
        }
    }
    EXPECT_EQ(dialogos->count(), 0);
}

// The data class's literal of a text: a NUL would cut the statement.
TEST_F(LiteralSQLTest, SQLValueDropsNuls)
{
    const QString valor = QStringLiteral("Casa O'Bri") + QChar(0) + QStringLiteral("en");
    EXPECT_EQ(gDB->SQLValue(Variant(valor)).toString(), QStringLiteral("'Casa O''Brien'"));
    EXPECT_EQ(codigos(QStringLiteral("SELECT CODIGO FROM TA_CCOSTO WHERE DESCRIPCION = ")
                          + gDB->SQLValue(Variant(valor)).toString(),
                      QStringLiteral("CODIGO")),
              QStringList{QStringLiteral("3")});
}
