/*
 * Tests access logging. RegistraIngreso inserts a Control_Acceso row for the running program and
 * keeps its ID in gIdAcceso, RegistraEgreso stamps Egreso on that row, and FechaHoraAcceso gives a
 * short date and time. The fixture links a user to a TA_MENU task through TA_TAREAS, and the
 * task's Proceso names this executable. Keys under [Instalacion] in the ini rename the program,
 * clear its task or skip the row.
 */
#include "startup/registroacceso.h"

#include "startup/modglobal.h"
#include "tests/startup/entorno_inicio.h"

#include "platform/ui/scripteddialogs.h"

namespace {

class RegistraIngresoTest : public EntornoInicio {
protected:
    // The executable's name, which RegistraIngreso compares with the task's Proceso.
    QString programa() const { return AppPaths::executableName(); }

    void agregaTarea(const QString &usuario, const QString &clave, const QString &proceso, const QString &nombre)
    {
        // Values are formatted straight into the SQL, so the arguments must not contain
        // apostrophes.
        ASSERT_TRUE(ejecutaEn(m_db.path(),
                              QStringLiteral("INSERT INTO TA_MENU (Clave, Proceso, Nombre) VALUES "
                                             "('%1', '%2', '%3')")
                                  .arg(clave, proceso, nombre)));
        ASSERT_TRUE(ejecutaEn(
            m_db.path(),
            QStringLiteral("INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES ('%1', '%2')").arg(usuario, clave)));
    }

    // Usuario, Formulario, Tarea, NombreUsuario and Maquina of every row.
    std::vector<std::vector<Variant>> accesos() const
    {
        // Index 5 is Ingreso and index 6 is ID, which the tests compare with gIdAcceso.
        return filas(QStringLiteral("SELECT Usuario, Formulario, Tarea, NombreUsuario, Maquina, Ingreso, ID "
                                    "FROM Control_Acceso ORDER BY ID"));
    }
};

TEST_F(RegistraIngresoTest, EscribeLaFilaConLaTareaDelMenu)
{
    // Proceso is a full Windows path ending in .exe, yet the task is still found for this program.
    agregaTarea(QStringLiteral("admin"), QStringLiteral("T1"),
                QStringLiteral("c:\\suite\\") + programa() + QStringLiteral(".exe"),
                QStringLiteral("Reparto de prueba"));
    conectaGDB();
    RegistraIngreso(QString());

    const auto filasLeidas = accesos();
    ASSERT_EQ(filasLeidas.size(), 1u);
    const auto &f = filasLeidas[0];
    // Usuario, Formulario and Tarea are stored in upper case, NombreUsuario keeps its case, and
    // Maquina is the trimmed, upper-cased computer name.
    EXPECT_EQ(f[0].toString(), QStringLiteral("ADMIN"));
    EXPECT_EQ(f[1].toString(), programa().toUpper());
    EXPECT_EQ(f[2].toString(), QStringLiteral("REPARTO DE PRUEBA"));
    EXPECT_EQ(f[3].toString(), QStringLiteral("admin"));
    EXPECT_EQ(f[4].toString(), gInfoSistema->NombreEquipo().trimmed().toUpper());
    EXPECT_FALSE(f[5].isMissing());
    EXPECT_EQ(f[6].toLong(), gIdAcceso);
    EXPECT_EQ(gUsuarioLogeado, QStringLiteral("admin"));
}

TEST_F(RegistraIngresoTest, TareaSinMenu)
{
    struct Caso {
        QString usuario;
        QString tarea;
    };
    // Without a menu task for the user, Tarea is either empty or the upper-cased program name,
    // depending on the user.
    const Caso casos[] = {
        {QStringLiteral("mgarcia"), QString()},
        {m_db.path().toUpper(), programa().toUpper()},
        {QStringLiteral("vpcfcivzvu mkcjbos je"), programa().toUpper()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.usuario.toStdString());
        ASSERT_TRUE(ejecutaEn(m_db.path(), QStringLiteral("DELETE FROM Control_Acceso")));
        // Releasing gDB lets conectaGDB open a new connection as this case's user.
        gDB.release();
        conectaGDB(c.usuario);
        RegistraIngreso(QString());
        const auto f = accesos();
        ASSERT_EQ(f.size(), 1u);
        EXPECT_EQ(f[0][2].toString(), c.tarea);
    }
}

TEST_F(RegistraIngresoTest, UsuarioConApostrofe)
{
    conectaGDB(QStringLiteral("o'brien"));
    RegistraIngreso(QString());
    const auto f = accesos();
    ASSERT_EQ(f.size(), 1u);
    // The apostrophe is removed from the user before the row is written and before gUsuarioLogeado
    // is set.
    EXPECT_EQ(f[0][0].toString(), QStringLiteral("OBRIEN"));
    EXPECT_EQ(f[0][3].toString(), QStringLiteral("obrien"));
    EXPECT_EQ(gUsuarioLogeado, QStringLiteral("obrien"));
}

TEST_F(RegistraIngresoTest, ListasDeProgramasDeLaInstalacion)
{
    agregaTarea(QStringLiteral("admin"), QStringLiteral("T1"), QStringLiteral("otro.exe"),
                QStringLiteral("Otra tarea"));
    agregaTarea(QStringLiteral("admin"), QStringLiteral("T2"), programa(), QStringLiteral("Propia"));
    struct Caso {
        QString ini;
        size_t filas;
        const char *formulario;
        const char *tarea;
    };
    const QString p = programa().toUpper();
    // ProgramasRenombrados maps this program to OTRO, so the row uses OTRO and the task whose
    // Proceso is otro.exe. ProgramasSinTarea matches despite the space and the case and leaves
    // Tarea empty. ProgramasSinIngreso writes no row. With no setting, the program's own task is
    // used.
    const Caso casos[] = {
        {QStringLiteral("ProgramasRenombrados=x:y,%1:OTRO").arg(p), 1, "OTRO", "OTRA TAREA"},
        {QStringLiteral("ProgramasSinTarea=a, %1").arg(programa()), 1, nullptr, ""},
        {QStringLiteral("ProgramasSinIngreso=%1").arg(p), 0, nullptr, nullptr},
        {QString(), 1, nullptr, "PROPIA"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.ini.toStdString());
        ASSERT_TRUE(ejecutaEn(m_db.path(), QStringLiteral("DELETE FROM Control_Acceso")));
        ASSERT_TRUE(escribeIni(QStringLiteral("[Instalacion]\r\n") + c.ini + QStringLiteral("\r\n")));
        gDB.release();
        // Cleared so that a skipped insert shows up as 0.
        gIdAcceso = 0;
        conectaGDB();
        RegistraIngreso(QString());
        const auto f = accesos();
        ASSERT_EQ(f.size(), c.filas);
        if (c.filas == 0) {
            EXPECT_EQ(gIdAcceso, 0);
            continue;
        }
        EXPECT_EQ(f[0][1].toString(), c.formulario ? QString::fromUtf8(c.formulario) : p);
        EXPECT_EQ(f[0][2].toString(), QString::fromUtf8(c.tarea));
    }
}

TEST_F(RegistraIngresoTest, InsercionFallidaConservaElId)
{
    conectaGDB();
    RegistraIngreso(QString());
    const qint32 anterior = gIdAcceso;
    ASSERT_GT(anterior, 0);

    // Dropping the table makes the next insert fail; the previous ID must survive, and a warning
    // is shown.
    ASSERT_TRUE(ejecutaEn(m_db.path(), QStringLiteral("DROP TABLE Control_Acceso")));
    ui::ScopedScriptedDialogs dialogos;
    RegistraIngreso(QString());
    EXPECT_EQ(gIdAcceso, anterior);
    ASSERT_GE(dialogos->count(), 1);
    EXPECT_EQ(dialogos->last().title, QStringLiteral("Aviso al Operador!"));
}

TEST(RegistraEgreso, SoloLaFilaDeLaUltimaEntradaYUnaSolaVez)
{
    TestDb db(true);
    ASSERT_TRUE(db.ok());
    // IDs 1 to 3 follow the insert order; row C already has an Egreso.
    ASSERT_TRUE(ejecutaEn(db.path(),
                          QStringLiteral("INSERT INTO Control_Acceso (Maquina, Egreso) VALUES "
                                         "('A', NULL), ('B', NULL), ('C', '20240102 10:00')")));
    gDB->gServidor = QStringLiteral("sqlite");
    gDB->gDBName = db.path();
    gDB->OpenServerADODB(false, 3, QString(), true, false);
    ASSERT_TRUE(gDB->gOpenFlag);

    // ID 2 stamps row B; ID 3 points at row C, whose Egreso is kept; 0 matches no row, so row A
    // stays NULL.
    for (qint32 id : {2, 3, 0}) {
        gIdAcceso = id;
        RegistraEgreso();
    }
    ado::Connection cnn;
    cnn.Open(db.connectionString());
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT ID, Egreso FROM Control_Acceso ORDER BY ID"), cnn);
    std::vector<Variant> egresos;
    for (; !rs.Eof(); rs.MoveNext())
        egresos.push_back(rs.value(QStringLiteral("Egreso")));
    ASSERT_EQ(egresos.size(), 3u);
    EXPECT_TRUE(egresos[0].isNull());
    EXPECT_FALSE(egresos[1].isMissing());
    EXPECT_EQ(egresos[2].toDateTime(), QDateTime(QDate(2024, 1, 2), QTime(10, 0)));
    // Globals are reset by hand because this test has no fixture.
    gDB.release();
    gIdAcceso = 0;
}

TEST(FechaHoraAcceso, FormaCorta)
{
    const QString texto = FechaHoraAcceso();
    // "dd/MM/yy HH:mm" is 14 characters; checking only the month tolerates the minute changing
    // between the two calls.
    EXPECT_EQ(texto.size(), 14);
    EXPECT_EQ(QDateTime::fromString(texto, QStringLiteral("dd/MM/yy HH:mm")).date().month(),
              QDate::currentDate().month());
}

} // namespace
