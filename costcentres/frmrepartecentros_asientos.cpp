/*
 * Shows one accounting entry in the report engine's screen preview: it builds the entry's
 * selection formula and runs the report through the engine from gReporte, handing any engine
 * failure back unchanged.
 */
#include "costcentres/frmrepartecentros.h"

#include "platform/lib/componentes.h"
#include "printing/ast.h"
#include "startup/modglobal.h"

ErrInfo FrmReparteCentros::ImprimirAsientos(const QString &TC, const QString &Sucursal, const QString &Numero,
                                            const QString &letra, const QString &Mes_Operativo,
                                            const QString &AsientoActual, const Variant &Periodo)
{
    const QString formula = ast::FormulaAsiento(TC, Sucursal, Numero, letra, Mes_Operativo, AsientoActual, Periodo);
    MotorReportes &motor = gReporte.get();
    motor.Destino = motor.DestinoPantalla();
    motor.OpcionImpresion = true;
    const ErrInfo error = motor.ImprimeReporte(QStringLiteral("Asientos"), QStringList{QString()}, formula, gCadenaODBC,
                                               ast::FormulaEmpresa(), QStringLiteral("ENQUEMONEDA = '1'"));
    // On failure the error returns before FinImpresion is called, so the caller gets the engine's
    // error and the print is not finished here.
    if (error.Number != 0)
        return error;
    motor.FinImpresion(10);
    return ErrInfo{};
}
