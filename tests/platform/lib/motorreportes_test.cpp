/*
 * Checks the report engine's failure report and its per-job settings. A print call here is
 * expected to fail, and its error must name the report file without containing the connection
 * string's password. The test also checks that the four destination codes are distinct, that
 * option names ignore case, and that FinImpresion clears formulas and options.
 */
#include "platform/lib/motorreportes.h"

#include <gtest/gtest.h>

TEST(MotorReportes, ImprimeReporteFailsWithoutLeakingTheConnection)
{
    MotorReportes motor;
    motor.Destino = motor.DestinoPantalla();
    const ErrInfo err = motor.ImprimeReporte("/rep/factura.rpt", {"+{V.TC}"}, "{V.TC} = 'FC'",
                                             "DSN=emp; UID=ana; PWD=secreta");
    EXPECT_NE(err.Number, 0);
    EXPECT_TRUE(err.Description.contains("factura.rpt"));
    EXPECT_FALSE(err.Description.contains("secreta"));
}

TEST(MotorReportes, DestinationCodesDifferAndJobSettingsEndWithTheJob)
{
    MotorReportes motor;
    const QList<qint16> codes{motor.DestinoPantalla(), motor.DestinoImpresora(), motor.DestinoArchivo(),
                              motor.DestinoMail()};
    // Each code must first appear at its own index, which rules out any duplicate.
    for (qsizetype i = 0; i < codes.size(); ++i)
        EXPECT_EQ(codes.indexOf(codes.at(i)), i);
    motor.Formulas({"Empresa='X'", ""});
    motor.Opcion("PrintFileName", "/tmp/a.pdf");
    // The lowercase name replaces the earlier value instead of adding a second option.
    motor.Opcion("printfilename", "/tmp/b.pdf");
    EXPECT_EQ(motor.opcion("PrintFileName"), "/tmp/b.pdf");
    EXPECT_EQ(motor.formulas().size(), 2);
    motor.FinImpresion(30);
    EXPECT_TRUE(motor.formulas().isEmpty());
    EXPECT_EQ(motor.opcion("PrintFileName"), "");
}
