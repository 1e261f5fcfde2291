#include "printing/ast.h"

#include "startup/configuracion.h"
#include "startup/utilidades.h"

#include <array>
#include <optional>
#include <stdexcept>

namespace ast {

qint16 DigitosNivel[8] = {};
qint16 FinNivel[8] = {};

namespace {

qint16 entero16(double numero)
{
    const std::optional<qint16> n = Entero16(numero);
    if (!n)
        throw std::overflow_error("Desbordamiento en la estructura de la cuenta");
    return *n;
}

} // namespace

void CargaDigitosCuenta()
{
    static const std::array<const char *, 6> claves = {"Digitos_Capitulo", "Digitos_SubCapitulo", "Digitos_Rubro",
                                                       "Digitos_SubRubro", "Digitos_Cuenta", "Digitos_SubCuenta"};
    for (size_t k = 0; k < claves.size(); ++k)
        DigitosNivel[k + 1] = entero16(NumeroInicial(Cfg(QString::fromLatin1(claves[k]))));
    qint16 suma = 0;
    for (int k = 1; k <= 6; ++k)
        suma = entero16(double(suma) + double(DigitosNivel[k]));
    DigitosNivel[7] = suma;
}

void CargaPosicionesCuenta()
{
    static const std::array<const char *, 6> claves = {"DIGITOS_CAPITULO", "DIGITOS_SUBCAPITULO", "DIGITOS_RUBRO",
                                                       "DIGITOS_SUBRUBRO", "DIGITOS_CUENTA", "DIGITOS_SUBCUENTA"};
    FinNivel[1] = entero16(NumeroInicial(Cfg(QString::fromLatin1(claves[0]))));
    for (size_t k = 1; k < claves.size(); ++k)
        FinNivel[k + 1] = entero16(NumeroInicial(Cfg(QString::fromLatin1(claves[k]))) + double(FinNivel[k]));
    FinNivel[7] = FinNivel[6];
}

} // namespace ast
