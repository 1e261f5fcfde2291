#include "platform/db/batchsplit.h"
#include "tests/platform/db/qtprinters.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase
{
    const char *name;
    QString batch;
    QStringList expected;
};

TEST(BatchSplit, SplitsWhereANewStatementStarts)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString cr = QStringLiteral("\r");
    const QString insert = QStringLiteral("INSERT INTO T (A,B) VALUES ('x',1)");
    const QString del = QStringLiteral("DELETE MV_ASIENTOSCCOSTO WHERE PERIODO='2024' and secuencia=1");
    const SplitCase cases[] = {
        {"transaction script with CR LF", QStringLiteral("BEGIN TRANSACTION") + crlf + del + crlf + insert + crlf,
         {QStringLiteral("BEGIN TRANSACTION"), del, insert}},
        {"script runner layout with bare CR", QStringLiteral("BEGIN TRANSACTION ") + cr + cr + cr + insert + cr + insert + cr,
         {QStringLiteral("BEGIN TRANSACTION"), insert, insert}},
        {"semicolons", QStringLiteral("SELECT 1; SELECT 2;"), {QStringLiteral("SELECT 1"), QStringLiteral("SELECT 2")}},
        {"blank and comment-only statements dropped",
         QStringLiteral(" ;\r\n-- nothing here\r\n; SELECT 1 ; ;"), {QStringLiteral("SELECT 1")}},
        {"LF alone", QStringLiteral("SET NOCOUNT ON\nSELECT 1"), {QStringLiteral("SET NOCOUNT ON"), QStringLiteral("SELECT 1")}},
        {"a line of an unknown word fails on its own",
         insert + crlf + QStringLiteral("INSERTAR cuentas") + crlf + QStringLiteral("UPDATE T SET A = 1"),
         {insert, QStringLiteral("INSERTAR cuentas"), QStringLiteral("UPDATE T SET A = 1")}},
    };
    for (const SplitCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ado::splitBatch(c.batch), c.expected);
    }
}

TEST(BatchSplit, KeepsAStatementWrittenOverSeveralLines)
{
    const char *const whole[] = {
        "INSERT INTO T (A)\r\nSELECT A FROM U",
        "SELECT A, B\r\nFROM T\r\nWHERE A = 1\r\nORDER BY B",
        "UPDATE T\r\nSET A = 1\r\nWHERE B = 2",
        "if not exists(select 1 from T where A = 'x')\r\nINSERT INTO T (A) VALUES ('x')",
        "SELECT A FROM T\r\nUNION ALL\r\nSELECT A FROM U",
        "SELECT A FROM T WHERE B IN (\r\nSELECT B FROM U)",
        "SELECT CASE WHEN A = 1\r\nTHEN 'x'\r\nELSE 'y' END FROM T",
        "SELECT A +\r\nB FROM T",
        "SELECT A,\r\nB FROM T",
        "CREATE VIEW V AS\r\nSELECT A FROM T",
        "SELECT 1 -- SELECT 2\r\n, 3",
        "SELECT A FROM T\r\nORDER BY A\r\nDESC",
        "SELECT A FROM T a\r\nLEFT JOIN U b\r\nON a.x = b.x\r\nWITH (NOLOCK)",
        "INSERT INTO T\r\n(A, B)\r\nVALUES\r\n('x', 1)",
    };
    for (const char *text : whole) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ado::splitBatch(QString::fromUtf8(text)), QStringList{QString::fromUtf8(text)});
    }
}

TEST(BatchSplit, NeverSplitsInsideLiteralsNamesOrComments)
{
    const char *const whole[] = {
        "INSERT INTO T (A) VALUES ('a;b\r\nSELECT c')",
        "SELECT [col;\r\nSELECT] FROM T",
        "SELECT 1 /* ;\r\nDELETE T */ FROM T",
        "SELECT 'it''s; fine' FROM T",
    };
    for (const char *text : whole) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ado::splitBatch(QString::fromUtf8(text)), QStringList{QString::fromUtf8(text)});
    }
}

TEST(BatchSplit, AfterAnInsertSourceOrAnUpdateSetANewLineSplits)
{
    EXPECT_EQ(ado::splitBatch(QStringLiteral("INSERT INTO T VALUES (1)\r\nSELECT * FROM T")),
              (QStringList{QStringLiteral("INSERT INTO T VALUES (1)"), QStringLiteral("SELECT * FROM T")}));
    EXPECT_EQ(ado::splitBatch(QStringLiteral("UPDATE T SET A = 1\r\nSET NOCOUNT OFF")),
              (QStringList{QStringLiteral("UPDATE T SET A = 1"), QStringLiteral("SET NOCOUNT OFF")}));
    EXPECT_EQ(ado::splitBatch(QStringLiteral("IF EXISTS (SELECT 1 FROM T) DELETE T WHERE A=1\r\nDELETE U WHERE B=2")),
              (QStringList{QStringLiteral("IF EXISTS (SELECT 1 FROM T) DELETE T WHERE A=1"),
                           QStringLiteral("DELETE U WHERE B=2")}));
}

} // namespace
