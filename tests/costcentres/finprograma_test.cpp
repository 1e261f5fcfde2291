// The ways the program ends from a dialog or a key, each in a process of its
// own: the program leaves with its code, never on a signal.
#include "tests/common/testdb.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(FinPrograma, TerminaSinSenalDesdeCadaDialogo)
{
    struct Caso
    {
        const char *manera;
        bool baseValida;
        int codigo;
        const char *mensaje;
    };
    const Caso casos[] = {
        {"conexion", true, 0, "Se perdio la conexion con la base de datos"},
        {"arranque", false, 1, "MSG "},
        {"escape", true, 0, ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.manera);
        TestDb demo(true);
        ASSERT_TRUE(demo.ok()) << demo.error().toStdString();
        QString base = demo.path();
        if (!c.baseValida) {
            base = demo.folder() + QStringLiteral("ajena.db");
            QFile ajena(base);
            ASSERT_TRUE(ajena.open(QIODevice::WriteOnly));
            ajena.write("esto no es una base de datos\n");
        }
        QProcess programa;
        programa.setProcessChannelMode(QProcess::SeparateChannels);
        programa.start(QStringLiteral(RC_PROCESO_FIN), {QLatin1String(c.manera), base});
        ASSERT_TRUE(programa.waitForFinished(120000));
        const QString salida = QString::fromUtf8(programa.readAllStandardOutput());
        EXPECT_EQ(programa.exitStatus(), QProcess::NormalExit) << programa.readAllStandardError().toStdString();
        EXPECT_EQ(programa.exitCode(), c.codigo) << salida.toStdString();
        EXPECT_TRUE(salida.contains(QLatin1String(c.mensaje))) << salida.toStdString();
    }
}
