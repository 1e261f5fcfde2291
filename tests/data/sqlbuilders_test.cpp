// The INSERT, UPDATE and condition builders of the shared module.
#include "data/sqlbuilders.h"

#include <gtest/gtest.h>

namespace {

QList<CampoValor> dosCampos()
{
    return {CampoValor{QStringLiteral("A"), QStringLiteral("'x'")}, CampoValor{QStringLiteral("B"), QStringLiteral("5")}};
}

TEST(SqlBuilders, ArmaSentenciaInsertYUpdate)
{
    QStringList sentencias{QString()};
    QList<CampoValor> lista = dosCampos();
    QString condicion = QStringLiteral("K = 1");
    ArmaSentencia(lista, sentencias, QStringLiteral("T"), false, condicion, true);
    ArmaSentencia(lista, sentencias, QStringLiteral("T"), true, condicion, false);

    EXPECT_EQ(sentencias, (QStringList{QString(), QStringLiteral("INSERT INTO T (A,B) VALUES ('x',5)"), QString(),
                                       QStringLiteral("UPDATE T SET A = 'x',B = 5  WHERE K = 1"), QString()}));
    // The condition got its WHERE in the caller's variable; the list is
    // back to one empty pair.
    EXPECT_EQ(condicion, QStringLiteral(" WHERE K = 1"));
    ASSERT_EQ(lista.size(), 1);
    EXPECT_TRUE(lista.at(0).Campo.isEmpty() && lista.at(0).Valor.isEmpty());
}

TEST(SqlBuilders, ArmaSentenciaCondicionesDeUpdate)
{
    struct Caso
    {
        const char *condicion;
        const char *sentencia;
    };
    const Caso casos[] = {
        {"where K = 1", "UPDATE T SET A = 'x',B = 5 where K = 1"},
        {" INNER JOIN U ON 1=1 WHERE U.K = 1", "UPDATE T SET A = 'x',B = 5  INNER JOIN U ON 1=1 WHERE U.K = 1"},
        {"", "UPDATE T SET A = 'x',B = 5  WHERE "},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.condicion);
        QStringList sentencias{QString()};
        QList<CampoValor> lista = dosCampos();
        QString condicion = QString::fromUtf8(c.condicion);
        ArmaSentencia(lista, sentencias, QStringLiteral("T"), true, condicion, false);
        EXPECT_EQ(sentencias.value(1), QString::fromUtf8(c.sentencia));
    }
}

TEST(SqlBuilders, ArmaValoresExtiendeElTextoYVaciaLaLista)
{
    QList<CampoValor> lista = dosCampos();
    QString texto = QStringLiteral("INSERT INTO AUX_MV_CPTE ");
    ArmaValores(texto, lista, false);
    EXPECT_EQ(texto, QStringLiteral("INSERT INTO AUX_MV_CPTE (A,B) VALUES ('x',5)"));
    EXPECT_EQ(lista.size(), 2);

    texto.clear();
    ArmaValores(texto, lista, true);
    EXPECT_EQ(texto, QStringLiteral("(A,B) VALUES ('x',5)"));
    EXPECT_TRUE(lista.isEmpty());
}

TEST(SqlBuilders, ArmaCondicion)
{
    struct Caso
    {
        QStringList valores;
        const char *comilla;
        Variant conNulos;
        bool omiteVacios;
        const char *condicion;
    };
    const Caso casos[] = {
        {{"1", "", "3"}, "", Variant(true), true, " e=1 OR  e=3 OR  e is null "},
        {{"1", "", "3"}, "", Variant(false), false, " e=1 OR  e= OR  e=3"},
        {{" ", "2"}, "", Variant::null(), true, " e=  OR  e=2"},
        {{"O'Neil", "x"}, "'", Variant(), false, " e='O''Neil' OR  e='x'"},
        {{}, "'", Variant(true), false, "1=1"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.condicion);
        EXPECT_EQ(ArmaCondicion(QStringLiteral(" e"), QStringLiteral("="), c.valores, QStringLiteral(" OR "),
                                QString::fromUtf8(c.comilla), c.conNulos, c.omiteVacios),
                  QString::fromUtf8(c.condicion));
    }
}

TEST(SqlBuilders, TieneApostrofe)
{
    EXPECT_TRUE(TieneApostrofe(QStringLiteral("O'Neil")));
    EXPECT_FALSE(TieneApostrofe(QStringLiteral("Neil")));
    EXPECT_FALSE(TieneApostrofe(QString()));
}

} // namespace
