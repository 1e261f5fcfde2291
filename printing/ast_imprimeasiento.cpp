/*
 * Builds the record-selection formula for one accounting entry of MV_ASIENTOS and prints it
 * through the shared report engine, filtered to the configured company. ImprimeAsiento first picks
 * the formula: only the voucher key when the period reads as zero, otherwise the full key from
 * FormulaAsiento. It then picks the report file from the cost-centre and 80 mm flags, sends output
 * to the screen or the printer, and runs the report. Text pieces pass through the database's
 * literal quoting, while the month and entry number go in bare when they are whole numbers.
 */
#include "printing/ast.h"

#include "costcentres/sqlccosto.h"
#include "data/db_dll.h"
#include "platform/lib/componentes.h"
#include "platform/text/currency.h"
#include "startup/configuracion.h"
#include "startup/modglobal.h"

namespace ast {

namespace {

// Quotes through the data layer with the apostrophe as delimiter, so every text piece becomes a
// literal of the report formula.
QString literal(const Variant &valor)
{
    return gDB->SQLValue(valor, QStringLiteral("'")).toString();
}

// A piece that the formula takes bare: a whole number as it came, anything
// else as a literal.
QString entero(const QString &texto)
{
    // The test uses the trimmed text but the untrimmed text is returned. FormulaAsiento trims
    // numeroAsiento before the call but passes mesOperativo as it came, so blanks around a whole
    // month stay in the formula.
    return SqlCCosto::esEntero(texto.trimmed()) ? texto : literal(Variant(texto));
}

// A period that reads as the number zero ("0", 0, " 00 ").
bool periodoCero(const Variant &periodo)
{
    // A numeric variant is compared by its raw currency value, so 0 and 0.0 both count as zero.
    if (periodo.isNumeric())
        return periodo.toCurrency().raw() == 0;
    // Any other non-string type, such as a null or a date, never counts as zero.
    if (periodo.type() != Variant::Type::String)
        return false;
    // Text that does not parse, for example "abc", gives no value and so is not zero.
    const std::optional<Currency> n = Currency::parse(periodo.toString().trimmed());
    return n && n->raw() == 0;
}

} // namespace

QString FormulaAsiento(const QString &tc, const QString &sucursal, const QString &numero, const QString &letra,
                       const QString &mesOperativo, const QString &numeroAsiento, const Variant &periodo)
{
    // The period goes in as a literal of whatever type periodo holds. Example: a period of 2, type
    // "AS", month 3 and entry 15 give "{MV_ASIENTOS.PERIODO} = ..." with the month and entry
    // written bare as 3 and 15.
    return QStringLiteral("{MV_ASIENTOS.PERIODO} = ") + literal(periodo) + QStringLiteral(" AND {MV_ASIENTOS.TC} = ")
        + literal(Variant(tc.trimmed())) + QStringLiteral(" AND {MV_ASIENTOS.SUCURSAL} = ")
        + literal(Variant(sucursal.trimmed())) + QStringLiteral(" AND {MV_ASIENTOS.NUMERO} = ")
        + literal(Variant(numero.trimmed())) + QStringLiteral(" AND {MV_ASIENTOS.LETRA} = ")
        + literal(Variant(letra.trimmed())) + QStringLiteral(" AND {MV_ASIENTOS.MES_OPERATIVO} = ")
        + entero(mesOperativo) + QStringLiteral(" AND {MV_ASIENTOS.NUMERO ASIENTO} = ")
        + entero(numeroAsiento.trimmed());
}

QString FormulaEmpresa()
{
    QString nombre = Cfg(QStringLiteral("NOMBRE"));
    return QStringLiteral("EMPRESA = '") + nombre.replace(QLatin1Char('\''), QLatin1String("''"))
        + QLatin1Char('\'');
}

ErrInfo ImprimeAsiento(const QString &tc, const QString &sucursal, const QString &numero, const QString &letra,
                       const QString &mesOperativo, const QString &numeroAsiento, const Variant &periodo,
                       bool conCCosto, bool aPantalla, bool de80mm)
{
    QString formula;
    // A zero period drops the period, month and entry number from the filter, leaving type,
    // branch, number and letter. Every entry of that voucher then matches.
    if (periodoCero(periodo)) {
        formula = QStringLiteral("{MV_ASIENTOS.TC} = ") + literal(Variant(tc.trimmed()))
            + QStringLiteral(" AND {MV_ASIENTOS.SUCURSAL} = ") + literal(Variant(sucursal.trimmed()))
            + QStringLiteral(" AND {MV_ASIENTOS.NUMERO} = ") + literal(Variant(numero.trimmed()))
            + QStringLiteral(" AND {MV_ASIENTOS.LETRA} = ") + literal(Variant(letra.trimmed()));
    } else {
        formula = FormulaAsiento(tc, sucursal, numero, letra, mesOperativo, numeroAsiento, periodo);
    }
    MotorReportes &motor = gReporte.get();
    // The destination is set before the report runs; aPantalla false means the printer.
    motor.Destino = aPantalla ? motor.DestinoPantalla() : motor.DestinoImpresora();
    motor.OpcionImpresion = true;

    QString reporte = QStringLiteral("Asientos");
    QString subreporte;
    // The cost-centre flag wins over the 80 mm flag. With both set, AsientoCCosto prints with its
    // AsientoSueldosCC subreport.
    if (conCCosto) {
        reporte = QStringLiteral("AsientoCCosto");
        subreporte = QStringLiteral("AsientoSueldosCC");
    } else if (de80mm) {
        reporte = QStringLiteral("Asientos_80mm");
    }
    // The company filter and the currency selection are always passed, whichever report is chosen.
    const ErrInfo error = motor.ImprimeReporte(reporte, QStringList{QString()}, formula, gCadenaODBC, FormulaEmpresa(),
                                               QStringLiteral("ENQUEMONEDA = '1'"), QString(), QString(), QString(),
                                               subreporte, QString(), QString());
    // Any non-zero error number returns at once, so FinImpresion runs only after a successful
    // print.
    if (error.Number != 0)
        return error;
    motor.FinImpresion(10);
    // A default ErrInfo is returned for success.
    return ErrInfo{};
}

} // namespace ast
