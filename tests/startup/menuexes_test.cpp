/*
 * Tests the menu-launch helpers. ParametrosMenuExes builds the semicolon-separated session text
 * from gDB and the login globals. ArmaComandoMenuExes splits a menu entry into a program path and
 * an argument list, with the session text last. MenuExes starts that program through the starter
 * set with setIniciaProceso and shows dialogs when there is no program. The fixture fills fixed
 * connection values in SetUp and puts back the default starter in TearDown.
 */
#include "startup/menuexes.h"

#include "startup/inicio.h"
#include "startup/modglobal.h"
#include "tests/startup/entorno_inicio.h"

#include "platform/ui/scripteddialogs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

namespace {

class MenuExesTest : public EntornoInicio {
protected:
    void SetUp() override
    {
        EntornoInicio::SetUp();
        // Fixed values let the expected parameter text be spelled out in full.
        gDB->gServidor = QStringLiteral("SRV");
        gDB->gDBName = QStringLiteral("EMPRESA");
        gDB->gUsuario = QStringLiteral("ana");
        gDB->gUserPassWord = QStringLiteral("clave");
        gUsuarioLogeado = QStringLiteral("Ana Gómez");
        gCaja = QStringLiteral("2");
    }

    void TearDown() override
    {
        // An empty function restores the default starter, so a capturing lambda that refers to a
        // finished test's locals is not left behind.
        setIniciaProceso({});
        EntornoInicio::TearDown();
    }

    // A program in the program folder (a file is all MenuExes looks for).
    void creaPrograma(const QString &nombre, const QString &guion = QStringLiteral("#!/bin/sh\n"))
    {
        // The program folder is joined directly with the name, so it must end with a separator.
        const QString ruta = m_db.folder() + nombre;
        ASSERT_TRUE(Win1252::writeFile(ruta, guion));
        // The owner-execute bit lets the real starter run the script in
        // LosArgumentosNoPasanPorUnaConsola.
        QFile::setPermissions(ruta, QFile::permissions(ruta) | QFileDevice::ExeOwner);
    }
};

TEST_F(MenuExesTest, TextoDeParametros)
{
    const QString texto = ParametrosMenuExes(QStringLiteral("MA_CUENTAS"));
    EXPECT_EQ(texto,
              QStringLiteral(" ; @server=SRV; @dbname=EMPRESA; @usuario=ana; @Password=clave; "
                             "@ParametroAdicional=MA_CUENTAS; QVSYS ; @UsuarioLogeado = Ana Gómez; @Caja=2;"));

    // What the started program reads back.
    const ParametrosSesion p = ParametrosSesion::lee(texto);
    EXPECT_EQ(p.servidor, QStringLiteral("SRV"));
    EXPECT_EQ(p.dbName, QStringLiteral("EMPRESA"));
    EXPECT_EQ(p.usuario, QStringLiteral("ana"));
    EXPECT_EQ(p.password, QStringLiteral("clave"));
    EXPECT_EQ(p.parametroAdicional, QStringLiteral("MA_CUENTAS"));
    EXPECT_EQ(p.usuarioLogeado, QStringLiteral("Ana Gómez"));
    EXPECT_EQ(p.caja, QStringLiteral("2"));

    // MarcaParametros from the ini takes the place of QVSYS, and an empty additional parameter
    // still leaves the key with nothing after '='.
    ASSERT_TRUE(escribeIni(QStringLiteral("[Instalacion]\r\nMarcaParametros=ZZSYS\r\n")));
    EXPECT_TRUE(ParametrosMenuExes(QString()).contains(QStringLiteral("; @ParametroAdicional=; ZZSYS ; ")));
}

TEST_F(MenuExesTest, ProgramaYArgumentos)
{
    const QString carpeta = m_db.folder();
    const QString p = ParametrosMenuExes(QStringLiteral("1"));
    struct Caso {
        QString texto;
        QString programa;
        QStringList argumentos;
    };
    // SHELL: is dropped in any case; a bare name is taken from the program folder; words after the
    // program become arguments ahead of the session text; in the fourth case the leading XXXXXX is
    // not part of the path and backslashes become slashes.
    const Caso casos[] = {
        {QStringLiteral("SHELL:ARTICULOS"), carpeta + QStringLiteral("ARTICULOS"), {p}},
        {QStringLiteral("shell:ARTICULOS @idarticulo=00012"),
         carpeta + QStringLiteral("ARTICULOS"),
         {QStringLiteral("@idarticulo=00012"), p}},
        {QStringLiteral("COMPRAS"), carpeta + QStringLiteral("COMPRAS"), {p}},
        {QStringLiteral("XXXXXXC:\\suite\\ventas.exe"), QStringLiteral("C:/suite/ventas.exe"), {p}},
        {QStringLiteral("SHELL:/opt/suite/ventas -x"), QStringLiteral("/opt/suite/ventas"), {QStringLiteral("-x"), p}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        const ComandoMenuExes comando = ArmaComandoMenuExes(c.texto, QStringLiteral("1"));
        EXPECT_EQ(comando.programa, c.programa);
        EXPECT_EQ(comando.argumentos, c.argumentos);
    }
}

TEST_F(MenuExesTest, IniciaElProgramaConElParametroRecortado)
{
    creaPrograma(QStringLiteral("ARTICULOS"));
    QString programa;
    QStringList argumentos;
    // Captures what would be launched and returns a fake process id, which MenuExes must pass back
    // in resultado.
    setIniciaProceso([&](const QString &prog, const QStringList &args) {
        programa = prog;
        argumentos = args;
        return qint64(4321);
    });
    ui::ScopedScriptedDialogs dialogos;
    QString texto = QStringLiteral("SHELL:ARTICULOS");
    QString extra = QStringLiteral("uno dos tres");
    qint32 resultado = 0;
    // With extra "uno dos tres", the first word is removed, leaving "dos tres" both in extra and
    // as @ParametroAdicional.
    MenuExes(texto, extra, resultado);

    EXPECT_EQ(resultado, 4321);
    EXPECT_EQ(extra, QStringLiteral("dos tres"));
    EXPECT_EQ(programa, m_db.folder() + QStringLiteral("ARTICULOS"));
    ASSERT_EQ(argumentos.size(), 1);
    EXPECT_TRUE(argumentos[0].contains(QStringLiteral("; @ParametroAdicional=dos tres; ")));
    EXPECT_EQ(dialogos->count(), 0);
}

TEST_F(MenuExesTest, ProgramaInexistente)
{
    struct Caso {
        int respuesta;
        int dialogos;
    };
    // Answering Ignore to the first dialog brings a second one saying the option is not
    // implemented; Abort stops after the first. Both leave resultado at 0.
    for (const Caso c : {Caso{ui::vbIgnore, 2}, Caso{ui::vbAbort, 1}}) {
        SCOPED_TRACE(c.respuesta);
        ui::ScopedScriptedDialogs dialogos;
        dialogos->answer(c.respuesta);
        QString texto = QStringLiteral("SHELL:NOEXISTE");
        QString extra;
        qint32 resultado = 0;
        MenuExes(texto, extra, resultado);
        EXPECT_EQ(resultado, 0);
        ASSERT_EQ(dialogos->count(), c.dialogos);
        EXPECT_TRUE(dialogos->shown()[0].title.contains(QStringLiteral("MenuExes")));
        if (c.dialogos == 2) {
            EXPECT_EQ(dialogos->last().prompt,
                      QStringLiteral("Opcion no Implementada!\rComuniquese con su proveedor de sistemas"));
            EXPECT_EQ(dialogos->last().style, ui::vbCritical);
            EXPECT_EQ(dialogos->last().title, QStringLiteral("Atención"));
        }
    }
}

TEST_F(MenuExesTest, SinProgramaSoloAvisa)
{
    ui::ScopedScriptedDialogs dialogos;
    bool iniciado = false;
    setIniciaProceso([&](const QString &, const QStringList &) {
        iniciado = true;
        return qint64(1);
    });
    // An empty entry means no program: one notice, and the starter is never called.
    QString texto;
    QString extra = QStringLiteral("MA_CUENTAS");
    qint32 resultado = 0;
    MenuExes(texto, extra, resultado);
    EXPECT_FALSE(iniciado);
    EXPECT_EQ(resultado, 0);
    ASSERT_EQ(dialogos->count(), 1);
    EXPECT_EQ(dialogos->last().prompt, QStringLiteral("Opcion no Implementada!\rComuniquese con su proveedor de sistemas"));
}

TEST_F(MenuExesTest, LosArgumentosNoPasanPorUnaConsola)
{
    // A password that a shell would run as a second command.
    gDB->gUserPassWord = QStringLiteral("x; touch HACKED");
    const QString salida = m_db.folder() + QStringLiteral("args.txt");
    // The script writes each argument followed by '|' to a temporary file and then renames it, so
    // the test never reads a half-written file.
    creaPrograma(QStringLiteral("ECO"),
                 QStringLiteral("#!/bin/sh\nprintf '%s|' \"$@\" > \"") + salida + QStringLiteral(".tmp\"\nmv \"")
                     + salida + QStringLiteral(".tmp\" \"") + salida + QStringLiteral("\"\n"));
    ui::ScopedScriptedDialogs dialogos;
    QString texto = QStringLiteral("SHELL:ECO @idarticulo=7");
    QString extra = QStringLiteral("1");
    qint32 resultado = 0;
    MenuExes(texto, extra, resultado);
    EXPECT_GT(resultado, 0);

    QElapsedTimer espera;
    espera.start();
    // The real starter does not wait for the program, so the file is polled for up to 5 seconds.
    while (!QFile::exists(salida) && espera.elapsed() < 5000)
        QTest::qWait(20);
    QFile f(salida);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Exactly two arguments arrive, the second being the whole session text with the
    // semicolon-bearing password intact, and no HACKED file appears.
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QStringLiteral("@idarticulo=7|") + ParametrosMenuExes(QStringLiteral("1")) + QLatin1Char('|'));
    EXPECT_FALSE(QFile::exists(m_db.folder() + QStringLiteral("HACKED")));
    EXPECT_EQ(dialogos->count(), 0);
}

} // namespace
