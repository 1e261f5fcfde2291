// The program ended during a send run, an FTP batch job or a command of the
// FTP window (the lost-connection question answered No), each way in a
// process of its own: no mail and no file goes after the end, nor is
// anything written for one, the voucher mailing returns to its caller
// without showing its form again and nothing put off runs, and a mail that
// went before the end without its log row (or may have gone without one,
// the server having it unconfirmed) is the operator's last message.
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The value printed after `clave` ("CORREOS 1"), or -1 when it was not.
int valor(const QStringList &lineas, const QString &clave)
{
    for (const QString &l : lineas) {
        if (l.startsWith(clave + QLatin1Char(' ')))
            return l.mid(clave.size() + 1).toInt();
    }
    return -1;
}

TEST(FinDelProgramaEnUnEnvio, NingunCorreoSaleDespuesDelFinYLaCorridaVuelve)
{
    const QString kSinRegistro =
        QStringLiteral("MSG Aviso al operador|El correo a uno@cliente.example se envió, pero el programa terminó sin "
                       "anotarlo en el registro de envíos.");
    struct Caso
    {
        const char *manera;
        int correos;
        // The last message shown; "" for the lost connection's question.
        QString ultimo;
        // Files the FTP server got.
        int subidos = 0;
    };
    const Caso casos[] = {
        {"forma-inicio", 0, QString()},
        {"forma-espera", 0, QString()},
        {"comprobante", 0, QString()},
        {"comprobante-dos", 0, QString()},
        {"registro", 1, kSinRegistro},
        {"espera-confirmacion", 1,
         QStringLiteral("MSG Aviso al operador|No se sabe si el correo a uno@cliente.example salió: el programa "
                        "terminó mientras se enviaba, y no quedó anotado en el registro de envíos.")},
        // The server has the mail and never confirmed it in time: not
        // known whether it went.
        {"sin-confirmar", 1,
         QStringLiteral("MSG Aviso al operador|No se sabe si el correo a uno@cliente.example salió, y el programa "
                        "terminó sin anotarlo en el registro de envíos.\\nEl servidor smtp.otro.example:25 no "
                        "confirmó el correo en 1 s.")},
        {"ftp-lote", 0, QString()},
        {"subida-reloj", 0, QString()},
        {"subida-eventos", 0, QString()},
        {"ventana-ftp", 0, QString()},
        {"miniatura", 0, QString()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.manera);
        QProcess programa;
        programa.setProcessChannelMode(QProcess::SeparateChannels);
        programa.start(QStringLiteral(RC_PROCESO_FIN_ENVIO), {QLatin1String(c.manera)});
        const bool termino = programa.waitForFinished(90000);
        if (!termino) {
            programa.kill();
            programa.waitForFinished(5000);
        }
        const QString salida = QString::fromUtf8(programa.readAllStandardOutput());
        const QStringList lineas = salida.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_TRUE(termino) << "still running after 90 s:\n" << salida.toStdString();
        if (!termino)
            continue;
        EXPECT_EQ(programa.exitStatus(), QProcess::NormalExit) << programa.readAllStandardError().toStdString();
        EXPECT_EQ(programa.exitCode(), 0) << salida.toStdString();

        EXPECT_TRUE(lineas.contains(QStringLiteral("VUELVE"))) << salida.toStdString();
        EXPECT_FALSE(lineas.contains(QStringLiteral("DIFERIDA"))) << salida.toStdString();
        EXPECT_EQ(valor(lineas, QStringLiteral("CORREOS")), c.correos) << salida.toStdString();
        EXPECT_EQ(valor(lineas, QStringLiteral("SUBIDOS")), c.subidos) << salida.toStdString();
        EXPECT_EQ(valor(lineas, QStringLiteral("VISIBLES")), 0) << salida.toStdString();
        EXPECT_EQ(valor(lineas, QStringLiteral("FILAS")), 0) << salida.toStdString();
        // Nothing written after the end (the upload's list file, the FTP
        // window's login, a pasted picture).
        EXPECT_TRUE(lineas.contains(QStringLiteral("RASTROS -"))) << salida.toStdString();
        const QStringList mensajes = lineas.filter(QRegularExpression(QStringLiteral("^MSG ")));
        ASSERT_FALSE(mensajes.isEmpty()) << salida.toStdString();
        if (c.ultimo.isEmpty())
            EXPECT_TRUE(mensajes.last().contains(QStringLiteral("Se perdio la conexion con la base de datos")))
                << salida.toStdString();
        else
            EXPECT_EQ(mensajes.last(), c.ultimo) << salida.toStdString();
    }
}

} // namespace
