#include "printing/ast.h"

#include "data/db_dll.h"
#include "platform/lib/componentes.h"
#include "platform/lib/funcionesgenerales.h"
#include "platform/lib/pasos.h"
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

namespace ast {

namespace {

bool igual(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString textoCampo(ado::Recordset &rs, const QString &columna)
{
    return gFunciones->CampoTexto(rs.value(columna));
}

// How a classification finds its account when it is given only the
// optional code.
enum class PorOpcional { ExisteCuenta, Columna };

// Step 2 of the classifications: the account row into `rs`, or false. In
// layout A the exact code wins, in layout B the optional one.
bool buscaCuenta(bool layoutB, const QString &codigoOpcional, const QString &codigo, PorOpcional porOpcional,
                 ado::Recordset &rs, bool &porCodigoOpcional)
{
    const QString ma = QStringLiteral("ma_cuentas");
    const auto porColumna = [&](const QString &columna, const QString &valor) {
        return gDB->ExisteEnTabla(ma, valor.trimmed(), columna, &rs, Variant(qint32(8)), QString(), true);
    };
    const auto porOpcionalBusca = [&] {
        porCodigoOpcional = true;
        if (porOpcional == PorOpcional::ExisteCuenta) {
            QString copia = codigoOpcional.trimmed();
            bool opcionalPrimero = true;
            return ExisteCuenta(copia, &rs, true, &opcionalPrimero);
        }
        return porColumna(QStringLiteral("CodigoOpcional"), codigoOpcional);
    };
    porCodigoOpcional = false;
    if (!layoutB) {
        if (!codigo.isEmpty())
            return porColumna(QStringLiteral("Codigo"), codigo);
        if (codigoOpcional.trimmed().isEmpty())
            return false;
        return porOpcionalBusca();
    }
    if (!codigoOpcional.isEmpty())
        return porOpcionalBusca();
    if (codigo.trimmed().isEmpty())
        return false;
    return porColumna(QStringLiteral("Codigo"), codigo);
}

bool medioEs(ado::Recordset &rs, std::initializer_list<const char *> codigos, bool sinRecortar = false)
{
    QString medio = textoCampo(rs, QStringLiteral("MedioDePago"));
    if (!sinRecortar)
        medio = medio.trimmed();
    for (const char *c : codigos) {
        if (igual(medio, QLatin1String(c)))
            return true;
    }
    return false;
}

template <typename Prueba>
bool clasificaA(const QString &codigoOpcional, QString &descripcion, const QString &codigo, PorOpcional porOpcional,
                Prueba prueba)
{
    ado::Recordset rs;
    bool porCodigoOpcional = false;
    if (!buscaCuenta(false, codigoOpcional, codigo, porOpcional, rs, porCodigoOpcional))
        return false;
    descripcion = textoCampo(rs, QStringLiteral("Descripcion")).trimmed();
    const bool es = prueba(rs, porCodigoOpcional);
    gDB->CierraRecordset(rs);
    return es;
}

template <typename Prueba>
bool clasificaB(const QString &codigoOpcional, QString &codigo, QString &descripcion, Prueba prueba)
{
    ado::Recordset rs;
    bool porCodigoOpcional = false;
    if (!buscaCuenta(true, codigoOpcional, codigo, PorOpcional::Columna, rs, porCodigoOpcional))
        return false;
    descripcion = textoCampo(rs, QStringLiteral("Descripcion")).trimmed();
    codigo = textoCampo(rs, QStringLiteral("Codigo")).trimmed();
    const bool es = prueba(rs, porCodigoOpcional);
    gDB->CierraRecordset(rs);
    return es;
}

} // namespace

void ObtieneCuentasRetencion(QString &CuentaIVA, QString &CuentaIIBB, QString &CuentaGanancias,
                             QString &CuentaDescuento, bool EsCobranza)
{
    const QString prefijo = EsCobranza ? QStringLiteral("CB_") : QStringLiteral("PG_");
    ado::Recordset rs;
    const auto columna = [&](const QString &propia, const QString &general) {
        const QString valor = textoCampo(rs, prefijo + propia).trimmed();
        return valor.isEmpty() ? textoCampo(rs, general).trimmed() : valor;
    };
    const std::vector<Pasos::Paso> pasos = {
        [&] {
            QString sql = QStringLiteral("SELECT * FROM TA_CUENTASIVA with(nolock)  ");
            gDB->AbrirRecordset(sql, rs);
            return true;
        },
        [&] {
            if (rs.State() != ado::adStateClosed && !rs.Eof())
                return true;
            CuentaIVA.clear();
            CuentaGanancias.clear();
            CuentaIIBB.clear();
            CuentaDescuento = Cfg(QStringLiteral("CuentaDesCuentosObtenidos"));
            return false;
        },
        [&] {
            CuentaIVA = columna(QStringLiteral("RETIVA"), QStringLiteral("CFI_RETPERC"));
            return true;
        },
        [&] {
            CuentaGanancias = columna(QStringLiteral("RETGAN"), QStringLiteral("CFI_RETIGAN"));
            return true;
        },
        [&] {
            CuentaIIBB = columna(QStringLiteral("RETIB"), QStringLiteral("CFI_RETIBTOS"));
            return true;
        },
        [&] {
            CuentaDescuento = textoCampo(rs, prefijo + QStringLiteral("DESCUENTO")).trimmed();
            if (CuentaDescuento.isEmpty())
                CuentaDescuento = Cfg(QStringLiteral("CuentaDesCuentosObtenidos"));
            return true;
        },
    };
    Pasos::ejecuta(pasos, Pasos::traduccion(5, QStringLiteral("ast")), [](const ErrInfo &error) {
        switch (gDB->TratamientoErrores(error, std::nullopt, QStringLiteral("CuentaIVADF"))) {
        case 4:
            return Pasos::Accion::Repetir;
        case 5:
            return Pasos::Accion::Seguir;
        default:
            return Pasos::Accion::Salir;
        }
    });
    Pasos::intenta([&] { gDB->CierraRecordset(rs); });
}

bool EsCuentaEfectivoORetencion(const QString &CodigoOpcional, QString &Descripcion, const QString &Codigo)
{
    Descripcion.clear();
    return clasificaA(CodigoOpcional, Descripcion, Codigo, PorOpcional::ExisteCuenta, [](ado::Recordset &rs, bool) {
        return medioEs(rs, {"EF", "RI", "RG", "RB", "RO"});
    });
}

bool EsCuentaCheque(const QString &CodigoOpcional, QString &Descripcion, const QString &Codigo)
{
    return clasificaA(CodigoOpcional, Descripcion, Codigo, PorOpcional::Columna,
                      [](ado::Recordset &rs, bool) { return medioEs(rs, {"CH"}); });
}

bool EsCuentaTarjeta(const QString &CodigoOpcional, QString &Descripcion, const QString &Codigo)
{
    return clasificaA(CodigoOpcional, Descripcion, Codigo, PorOpcional::Columna,
                      [](ado::Recordset &rs, bool) { return medioEs(rs, {"TJ"}); });
}

bool EsCuentaBancaria(const QString &CodigoOpcional, QString &Codigo, QString &Descripcion)
{
    return clasificaB(CodigoOpcional, Codigo, Descripcion, [](ado::Recordset &rs, bool) {
        return igual(textoCampo(rs, QStringLiteral("TipoVista")).trimmed(), QStringLiteral("BC"))
            && medioEs(rs, {"CH"});
    });
}

bool EsCuentaDebito(const QString &CodigoOpcional, QString &Codigo, QString &Descripcion)
{
    return clasificaB(CodigoOpcional, Codigo, Descripcion, [](ado::Recordset &rs, bool porCodigoOpcional) {
        return medioEs(rs, {"DB"}, porCodigoOpcional);
    });
}

} // namespace ast
