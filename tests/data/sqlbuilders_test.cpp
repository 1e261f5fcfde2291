// The INSERT, UPDATE and condition builders of the shared module.
#include "data/sqlbuilders.h"
#include "tests/data/dbdll_fixture.h"

#include <QDateTime>

namespace {

// The builders' tests; those that run what they build open gDB on a
// database from schema/.
class SqlBuilders : public DBDll
{
};

QList<CampoValor> dosCampos()
{
    return {CampoValor{QStringLiteral("A"), QStringLiteral("'x'")}, CampoValor{QStringLiteral("B"), QStringLiteral("5")}};
}

TEST_F(SqlBuilders, ArmaSentenciaInsertYUpdate)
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

TEST_F(SqlBuilders, ArmaSentenciaCondicionesDeUpdate)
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

TEST_F(SqlBuilders, ArmaValoresExtiendeElTextoYVaciaLaLista)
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

TEST_F(SqlBuilders, ArmaCondicion)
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

TEST_F(SqlBuilders, TieneApostrofe)
{
    EXPECT_TRUE(TieneApostrofe(QStringLiteral("O'Neil")));
    EXPECT_FALSE(TieneApostrofe(QStringLiteral("Neil")));
    EXPECT_FALSE(TieneApostrofe(QString()));
}

TEST_F(SqlBuilders, AgregaCampoQuitaApostrofesYEscribeNull)
{
    QString viejo = QStringLiteral("x");
    AgregaCampo(QStringLiteral("Viejo"), viejo, QStringLiteral("'"), true);
    QString nombre = QStringLiteral("O'Neil");
    AgregaCampo(QStringLiteral("Usuario"), nombre, QStringLiteral("'"), true);
    QString nulo = QStringLiteral("nULl");
    AgregaCampo(QStringLiteral("Egreso"), nulo, QStringLiteral("'"), false);
    QString importe = QStringLiteral("1234,5");
    AgregaCampo(QStringLiteral("Importe"), importe, QStringLiteral("@"), false);
    QString funcion = QStringLiteral("GETDATE()");
    AgregaCampo(QStringLiteral("Ingreso"), funcion, QString(), false);

    EXPECT_EQ(nombre, QStringLiteral("ONeil"));
    QString texto;
    ArmaValores(texto, gListaCampos, false);
    EXPECT_EQ(texto, QStringLiteral("(Usuario,Egreso,Importe,Ingreso) VALUES ('ONeil',Null,1234.5,GETDATE())"));
}

// What the builders make runs on the database and reads back.
TEST_F(SqlBuilders, InsertYUpdateEnLaBase)
{
    abre();
    QString maquina = QStringLiteral("PC|O'NEIL");
    QString usuario = QStringLiteral("ana");
    QString ingreso = QStringLiteral("31/12/2024 10:30:00");
    QString tarea = QStringLiteral("Ingreso");
    AgregaCampo(QStringLiteral("Maquina"), maquina, QStringLiteral("'"), true);
    AgregaCampo(QStringLiteral("Usuario"), usuario, QStringLiteral("'"), false);
    AgregaCampo(QStringLiteral("Ingreso"), ingreso, QStringLiteral("'"), false);
    AgregaCampo(QStringLiteral("Tarea"), tarea, QStringLiteral("'"), false);
    QStringList sentencias{QString()};
    QString condicion;
    ArmaSentencia(gListaCampos, sentencias, QStringLiteral("Control_Acceso"), false, condicion, false);

    QString egreso = QStringLiteral("01/01/2025 08:00:00");
    QString nulo = QStringLiteral("NULL");
    AgregaCampo(QStringLiteral("Egreso"), egreso, QStringLiteral("'"), true);
    AgregaCampo(QStringLiteral("Tarea"), nulo, QStringLiteral("'"), false);
    condicion = QStringLiteral("Maquina = 'PC|ONEIL'");
    ArmaSentencia(gListaCampos, sentencias, QStringLiteral("Control_Acceso"), true, condicion, false);
    ASSERT_EQ(sentencias.size(), 5);

    for (QString sentencia : {sentencias.at(1), sentencias.at(3)}) {
        SCOPED_TRACE(sentencia.toStdString());
        gDB->EjecutaConsultaSQL(sentencia);
        EXPECT_EQ(gDB->gCnn.errors().Count(), 0);
    }
    ado::Recordset fila = gDB->gCnn.Execute(QStringLiteral("SELECT * FROM Control_Acceso"));
    ASSERT_EQ(fila.RecordCount(), 1);
    EXPECT_EQ(fila.value(QStringLiteral("Maquina")), Variant(QStringLiteral("PC|ONEIL")));
    EXPECT_EQ(fila.value(QStringLiteral("Usuario")), Variant(QStringLiteral("ana")));
    EXPECT_EQ(fila.value(QStringLiteral("Ingreso")), Variant(QDateTime(QDate(2024, 12, 31), QTime(10, 30))));
    EXPECT_EQ(fila.value(QStringLiteral("Egreso")), Variant(QDateTime(QDate(2025, 1, 1), QTime(8, 0))));
    EXPECT_TRUE(fila.value(QStringLiteral("Tarea")).isNull());
}

} // namespace
