#include "printing/imp_recibos.h"

#include "data/db_dll.h"
#include "platform/lib/apppaths.h"
#include "platform/lib/componentes.h"
#include "platform/lib/funcionesgenerales.h"
#include "platform/lib/pasos.h"
#include "printing/ast.h"
#include "printing/claveequipousuario.h"
#include "printing/importeenletras.h"
#include "printing/mediopagorecibo.h"
#include "startup/configuracion.h"
#include "startup/errorreporter.h"
#include "startup/utilidades.h"

#include <functional>
#include <optional>

namespace {

constexpr qint32 kErrLlamadaNoValida = 5;
// Passed over without a dialog, as the suite's programs always did.
constexpr qint32 kErrSinDialogo = 401;

const QString kRutina = QStringLiteral("GeneraAuxiliarRecibo_PagoCobranza");
const QString kMarcaPago = QStringLiteral("   1");

bool igual(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool esUnoDe(const QString &tc, std::initializer_list<const char *> tipos)
{
    for (const char *t : tipos) {
        if (igual(tc, QLatin1String(t)))
            return true;
    }
    return false;
}

// A value to go between apostrophes in a statement.
QString q(const QString &valor)
{
    QString v = valor;
    return v.replace(QLatin1Char('\''), QStringLiteral("''"));
}

// The withholding check shared by the four members.
QString cuentaRetencion(const QString &codigo, const char *medio)
{
    if (codigo.isEmpty())
        return QString();
    QString sql = QStringLiteral("select * from ma_cuentas where codigo = '") + q(codigo)
        + QStringLiteral("' and MedioDePago = '") + QLatin1String(medio) + QStringLiteral("'");
    ado::Recordset rs;
    gDB->AbrirRecordset(sql, rs);
    const bool existe = rs.State() != ado::adStateClosed && !rs.Eof();
    gDB->CierraRecordset(rs);
    return existe ? codigo : QString();
}

// Leaves the routine after the operator chose to.
struct SalidaRutina
{
};

// One statement of the routine under its error handler: Retry runs it again,
// Ignore goes on after it, any other answer leaves the routine.
void paso(const std::function<void()> &sentencia)
{
    const Pasos::Resultado r = Pasos::ejecutaPaso(
        sentencia, Pasos::traduccion(kErrLlamadaNoValida, AppPaths::executableName()), [](const ErrInfo &error) {
            if (error.Number == kErrSinDialogo)
                return Pasos::Accion::Seguir;
            switch (InformaError(error, std::nullopt, kRutina)) {
            case 4:
                return Pasos::Accion::Repetir;
            case 5:
                return Pasos::Accion::Seguir;
            default:
                return Pasos::Accion::Salir;
            }
        });
    if (r == Pasos::Resultado::Abandonado)
        throw SalidaRutina{};
}

// The whole number of rows of a list (0 when it is closed or empty), and the
// list left on its first row.
qint32 cuenta(ado::Recordset &rs)
{
    if (rs.State() == ado::adStateClosed || (rs.BOF() && rs.Eof()))
        return 0;
    rs.MoveFirst();
    rs.MoveLast();
    const qint32 n = rs.RecordCount();
    rs.MoveFirst();
    return n;
}

bool alFinal(const ado::Recordset &rs)
{
    return rs.State() == ado::adStateClosed || rs.Eof();
}

// Every word with its first letter in capitals and the rest in small ones.
QString palabrasConMayuscula(const QString &texto)
{
    QString salida = texto;
    bool inicio = true;
    for (QChar &c : salida) {
        if (c.isSpace()) {
            inicio = true;
            continue;
        }
        c = inicio ? c.toUpper() : c.toLower();
        inicio = false;
    }
    return salida;
}

class ReciboPagoCobranza
{
public:
    ReciboPagoCobranza(const QString &tc, const QString &sucursal, const QString &numero, const QString &letra,
                       const QString &cuenta)
        : m_tc(tc)
        , m_sucursal(sucursal)
        , m_numero(numero)
        , m_letra(letra)
        , m_cuenta(cuenta)
        , m_id(sucursal + numero + letra)
        , m_tcAjustado(gFunciones->FormateaCodigo(tc.trimmed(), 4))
        , m_clave(ClaveEquipoUsuario())
    {
        const QString c = cuenta.trimmed();
        if (!c.isEmpty())
            m_clausulaCuenta = QStringLiteral(" AND CUENTA = '") + q(c) + QStringLiteral("' ");
    }

    // False when the routine was left, or ended with nothing to print.
    bool Genera(qint32 copias, qint32 items);
    QStringList Parametros() const;

private:
    QString texto(ado::Recordset &rs, const char *columna) const
    {
        return gFunciones->CampoTexto(rs.value(QLatin1String(columna)));
    }
    static QString importeTexto(const QString &texto) { return FmtMoneda(texto, -1, false).toString(); }
    void nuevaFila(ado::Recordset &fila) const;
    void izquierda(ado::Recordset &apl, ado::Recordset &fila, bool aplicacionesGuian, QString &c1, QString &c9,
                   QString &c11) const;

    QString m_tc;
    QString m_sucursal;
    QString m_numero;
    QString m_letra;
    QString m_cuenta;
    QString m_id;
    QString m_tcAjustado;
    QString m_clave;
    QString m_clausulaCuenta;
    std::optional<MedioDePagoRecibo> m_medio;
};

void ReciboPagoCobranza::nuevaFila(ado::Recordset &fila) const
{
    fila.AddNew();
    fila[QStringLiteral("USUARIO")] = Variant(m_clave);
    fila[QStringLiteral("TC")] = Variant(m_tc);
    fila[QStringLiteral("IDCOMPROBANTE")] = Variant(m_id);
    fila[QStringLiteral("IDCOMPLEMENTO")] = Variant(QStringLiteral("0"));
    fila[QStringLiteral("TIPO")] = Variant(QStringLiteral("1"));
}

void ReciboPagoCobranza::izquierda(ado::Recordset &apl, ado::Recordset &fila, bool aplicacionesGuian, QString &c1,
                                   QString &c9, QString &c11) const
{
    const QString tco = texto(apl, "Tco_Origen");
    const QString suc = texto(apl, "SUCURSAL_ORIGEN");
    const QString num = texto(apl, "Numero_Origen");
    const QString letra = texto(apl, "Letra_Origen");
    const QString clave = suc + num + letra;
    const QString tipo = gFunciones->FormateaCodigo(tco, 4);
    fila[QStringLiteral("COLUMNA2")] = Variant(tco + QStringLiteral("-") + clave);

    const auto consulta = [](const QString &sql) { return gDB->gCnn.Execute(sql, nullptr, -1); };
    const QString continuacion = QStringLiteral(" WHERE TC = '") + q(tipo) + QStringLiteral("' AND IDCOMPROBANTE = '")
        + q(clave) + QStringLiteral("' ") + m_clausulaCuenta;

    ado::Recordset rs;
    if (aplicacionesGuian) {
        const QString sistema =
            gDB->DatosTabla(QStringLiteral("V_TA_CPTE"), tco, QStringLiteral("SISTEMA")).toString().trimmed();
        const QString tabla = igual(sistema, QStringLiteral("COMPRAS")) ? QStringLiteral("C_MV_CPTE")
                                                                        : QStringLiteral("V_MV_CPTE");
        rs = consulta(QStringLiteral("SELECT FECHA,IMPORTE FROM ") + tabla + continuacion);
        if (alFinal(rs)) {
            rs = consulta(QStringLiteral("SELECT FECHA,IMPORTE FROM MV_ASIENTOS WHERE TC = '") + q(tipo)
                          + QStringLiteral("' AND SUCURSAL + NUMERO + LETRA = '") + q(clave) + QStringLiteral("' ")
                          + m_clausulaCuenta);
        }
        // A voucher no lookup finds leaves its date and total empty.
        if (!alFinal(rs)) {
            c1 = texto(rs, "Fecha");
            c9 = importeTexto(texto(rs, "Importe"));
        }
    } else {
        rs = consulta(QStringLiteral("SELECT FECHA,IMPORTE FROM V_MV_CPTE") + continuacion);
        if (!alFinal(rs)) {
            c1 = texto(rs, "Fecha");
            c9 = importeTexto(texto(rs, "Importe"));
        } else {
            rs = consulta(QStringLiteral("SELECT FECHA,CABIMPORTE, FECHASUBDIARIO FROM MV_ASIENTOS WHERE TC = '")
                          + q(tipo) + QStringLiteral("' AND SUCURSAL = '") + q(suc) + QStringLiteral("' AND NUMERO = '")
                          + q(num) + QStringLiteral("' AND LETRA = '") + q(letra) + QStringLiteral("' ")
                          + m_clausulaCuenta);
            if (!alFinal(rs)) {
                const Variant subdiario = rs.value(QStringLiteral("FechaSUBDIARIO"));
                c1 = subdiario.isNull() ? texto(rs, "Fecha") : gFunciones->CampoTexto(subdiario);
                c9 = importeTexto(texto(rs, "CabImporte"));
            }
        }
    }
    if (!c1.isEmpty() || !c9.isEmpty()) {
        fila[QStringLiteral("COLUMNA1")] = Variant(c1);
        fila[QStringLiteral("COLUMNA9")] = Variant(c9);
    }

    rs = consulta(QStringLiteral("SELECT SALDO FROM VE_SALDOAPLICACION WHERE TCO_ORIGEN = '") + q(tipo)
                  + QStringLiteral("' AND SUCURSAL_ORIGEN = '") + q(suc) + QStringLiteral("' AND NUMERO_ORIGEN = '")
                  + q(num) + QStringLiteral("' AND LETRA_ORIGEN = '") + q(letra) + QStringLiteral("' ")
                  + m_clausulaCuenta);
    c11 = alFinal(rs) ? QStringLiteral("0") : importeTexto(texto(rs, "Saldo"));
    fila[QStringLiteral("COLUMNA11")] = Variant(c11);
}

bool ReciboPagoCobranza::Genera(qint32 copias, qint32 items)
{
    FuncionesGenerales &f = *gFunciones;
    const bool esCobranza = esUnoDe(m_tc, {"CB", "CBFP", "CBCT"});
    bool incluirCuit = false;
    QString cuentaIVA;
    QString cuentaIIBB;
    QString cuentaGanancias;
    QString cuentaDescuento;
    ado::Recordset fila;
    ado::Recordset apl;
    ado::Recordset lin;
    qint32 nApl = 0;
    qint32 nLin = 0;
    const QString clave = q(m_clave);

    try {
        paso([&] {
            incluirCuit = igual(Cfg(QStringLiteral("IncluirCuitLibrador")), QStringLiteral("SI"));
        });
        paso([&] { ast::ObtieneCuentasRetencion(cuentaIVA, cuentaIIBB, cuentaGanancias, cuentaDescuento, esCobranza); });
        paso([&] {
            QString sql = QStringLiteral("DELETE AUX_MV_CPTE WHERE USUARIO = '") + clave + QStringLiteral("'");
            gDB->EjecutaConsultaSQL(sql);
        });
        paso([&] {
            QString sql = QStringLiteral("SELECT TOP 1 * FROM AUX_MV_CPTE ");
            gDB->AbrirRecordset(sql, fila, nullptr, ado::adOpenDynamic, ado::adLockOptimistic);
        });
        paso([&] {
            QString sql = QStringLiteral("SELECT CUENTA,TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, SUM(IMPORTE) AS IMPORTE, "
                                         "TC_PRINT, IDCOMPROBANTE_PRINT, SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN "
                                         "From MV_APLICACION ")
                + QStringLiteral(" WHERE TC_PRINT = '") + q(m_tcAjustado) + QStringLiteral("' AND IDCOMPROBANTE_PRINT = '")
                + q(m_id)
                + QStringLiteral("' GROUP BY CUENTA, TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, TC_PRINT, IDCOMPROBANTE_PRINT, "
                                 "SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN ORDER BY TCO_ORIGEN, "
                                 "IDCOMPROBANTE_ORIGEN");
            gDB->AbrirRecordset(sql, apl);
        });
        paso([&] { nApl = cuenta(apl); });
        paso([&] {
            QString sql = QStringLiteral("SELECT * FROM MV_ASIENTOS WHERE TC = '") + q(m_tcAjustado)
                + QStringLiteral("' AND SUCURSAL = '") + q(m_sucursal) + QStringLiteral("' AND NUMERO = '")
                + q(m_numero) + QStringLiteral("' AND LETRA = '") + q(m_letra) + QStringLiteral("'");
            gDB->AbrirRecordset(sql, lin);
        });
        paso([&] { nLin = cuenta(lin); });
        m_medio.emplace(m_cuenta, cuentaDescuento, incluirCuit);
        TotalesRecibo &t = m_medio->Totales();
        if (nApl == 0 && nLin == 0)
            return false;

        // Pairing: the longer list drives (ties go to the applications).
        const bool aplicacionesGuian = nApl >= nLin;
        ado::Recordset &guia = aplicacionesGuian ? apl : lin;
        ado::Recordset &pareja = aplicacionesGuian ? lin : apl;
        while (!alFinal(guia)) {
            QString c1;
            QString c3;
            QString c9;
            QString c11;
            paso([&] { nuevaFila(fila); });
            if (!alFinal(apl)) {
                paso([&] { izquierda(apl, fila, aplicacionesGuian, c1, c9, c11); });
                paso([&] {
                    c3 = importeTexto(texto(apl, "Importe"));
                    fila[QStringLiteral("COLUMNA3")] = Variant(c3);
                });
            }
            t.ImporteCpte += f.TextoANumero(c9);
            t.ImporteAplicado += f.TextoANumero(c3);
            t.ImporteSaldo += f.TextoANumero(c11);
            if (!alFinal(lin)) {
                paso([&] {
                    const QString cuentaAplicacion = alFinal(apl) ? QString() : texto(apl, "Cuenta");
                    m_medio->Ejecuta(lin, cuentaAplicacion, fila);
                });
            }
            paso([&] { fila.Update(); });
            paso([&] {
                if (!alFinal(guia))
                    guia.MoveNext();
                if (!alFinal(guia) && !alFinal(pareja))
                    pareja.MoveNext();
            });
        }

        // Other vouchers taken as payment.
        QString tipos;
        if (esCobranza)
            tipos = QStringLiteral("' AND (TC = 'NC' OR TC = 'CB' OR TC = 'CBCT' OR TC = 'CBFP') ");
        else if (esUnoDe(m_tc, {"PG", "OPG", "PGFP"}))
            tipos = QStringLiteral("' AND (TC = 'NCC' OR TC = 'NCCP' OR TC = 'ND' OR TC = 'FC'  OR TC = 'PG' OR "
                                   "TC = 'OPG' OR TC = 'CJA' OR TC = 'CC' OR TC = 'RC') ");
        if (!tipos.isEmpty()) {
            ado::Recordset otros;
            paso([&] {
                QString sql = QStringLiteral("SELECT * FROM MV_APLICACION WHERE TC_PRINT = '") + q(m_tcAjustado)
                    + QStringLiteral("' AND IDCOMPROBANTE_PRINT = '") + q(m_id) + tipos + m_clausulaCuenta
                    + QStringLiteral(" AND (TC + IDCOMPROBANTE <> '") + q(m_tc + m_id) + QStringLiteral("')")
                    + QStringLiteral(" ORDER BY IDCOMPROBANTE_PRINT");
                gDB->AbrirRecordset(sql, otros);
            });
            while (!alFinal(otros)) {
                paso([&] { nuevaFila(fila); });
                paso([&] {
                    const QString tc = texto(otros, "TC");
                    const Currency importe = f.TextoANumero(texto(otros, "Importe"));
                    fila[QStringLiteral("COLUMNA4")] = Variant(tc);
                    fila[QStringLiteral("COLUMNA6")] = Variant(tc + QStringLiteral(" ") + texto(otros, "IdComprobante"));
                    fila[QStringLiteral("COLUMNA8")] = Variant(importeTexto(importe.toString()));
                    fila[QStringLiteral("COLUMNA10")] = Variant(kMarcaPago);
                    t.ImporteMP += importe;
                });
                paso([&] { fila.Update(); });
                paso([&] { otros.MoveNext(); });
            }
            paso([&] { gDB->CierraRecordset(otros); });
        }

        const QString filasPropias = QStringLiteral(" AND USUARIO = '") + clave + QStringLiteral("'");
        if (items != -1) {
            qint32 hechas = 0;
            paso([&] {
                ado::Recordset rs;
                QString sql = QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTE WHERE TC = '") + q(m_tc)
                    + QStringLiteral("' AND IDCOMPROBANTE = '") + q(m_id) + QStringLiteral("'") + filasPropias;
                gDB->AbrirRecordset(sql, rs);
                hechas = alFinal(rs) ? 0 : rs.field(0).Value().toString().toInt();
                gDB->CierraRecordset(rs);
            });
            if (hechas > 0 && hechas < items) {
                const QString relleno = QStringLiteral(" INSERT INTO AUX_MV_CPTE (TC,IDCOMPROBANTE,IDCOMPLEMENTO, "
                                                       "USUARIO,COLUMNA4,TIPO) VALUES ('")
                    + q(m_tc) + QStringLiteral("','") + q(m_id) + QStringLiteral("',0,'") + clave
                    + QStringLiteral("','  ','1')");
                for (qint32 i = 0; i < items - hechas; ++i)
                    paso([&] { gDB->gCnn.Execute(relleno, nullptr, -1); });
            }
        }

        for (qint32 n = 2; n <= copias; ++n) {
            paso([&] {
                gDB->gCnn.Execute(
                    QStringLiteral(" INSERT INTO AUX_MV_CPTE (TC, USUARIO, TIPO, Seccion, IDCOMPROBANTE, "
                                   "IDCOMPLEMENTO, COLUMNA1, COLUMNA2, COLUMNA3, COLUMNA4, COLUMNA5, COLUMNA6, "
                                   "COLUMNA7, COLUMNA8, Encabezado, PieDePagina, COLUMNA9, COLUMNA10, COLUMNA11)")
                        + QStringLiteral(" SELECT TC, USUARIO, '") + QString::number(n)
                        + QStringLiteral("', Seccion, IDCOMPROBANTE,") + QStringLiteral(" IDCOMPLEMENTO, COLUMNA1, "
                                                                                         "COLUMNA2, COLUMNA3, ")
                        + QStringLiteral(" COLUMNA4, COLUMNA5, COLUMNA6, COLUMNA7, ")
                        + QStringLiteral(" COLUMNA8, Encabezado, PieDePagina, COLUMNA9, ")
                        + QStringLiteral(" COLUMNA10, COLUMNA11 FROM AUX_MV_CPTE WHERE IDCOMPROBANTE = '") + q(m_id)
                        + QStringLiteral("' AND TC = '") + q(m_tc) + QStringLiteral("' ") + filasPropias.mid(1)
                        + QStringLiteral(" AND TIPO = '1'"),
                    nullptr, -1);
            });
        }

        // Withholdings of the voucher header.
        const QString cabecera = QStringLiteral("SELECT * From V_MV_CPTE ") + QStringLiteral(" WHERE TC = '")
            + q(m_tcAjustado) + QStringLiteral("' AND IDCOMPROBANTE = '") + q(m_id) + QStringLiteral("'");
        const auto leeCabecera = [&](const std::function<void(ado::Recordset &)> &lee) {
            ado::Recordset rs;
            paso([&] {
                QString sql = cabecera;
                gDB->AbrirRecordset(sql, rs);
            });
            paso([&] {
                if (!alFinal(rs))
                    lee(rs);
            });
            paso([&] { gDB->CierraRecordset(rs); });
        };
        const auto numero = [&](ado::Recordset &rs, const char *columna) { return f.TextoANumero(texto(rs, columna)); };
        if (t.RetGanancias + t.RetIVA + t.RetIBrtos + t.DescuentosOtorgados == Currency() && nLin == 0) {
            leeCabecera([&](ado::Recordset &rs) {
                t.RetGanancias = numero(rs, "RetGan_Importe");
                t.RetIVA = numero(rs, "RetIVA_importe");
                t.RetIBrtos = numero(rs, "RETIBR_Importe");
                t.DescuentosOtorgados = numero(rs, "ImpDescuento1");
                t.RetSUSS = numero(rs, "retsuss_importe");
            });
        }
        if (t.RetSUSS == Currency())
            leeCabecera([&](ado::Recordset &rs) { t.RetSUSS = numero(rs, "retsuss_importe"); });
    } catch (const SalidaRutina &) {
        Pasos::intenta([&] {
            if (fila.EditMode() != 0)
                fila.CancelUpdate();
        });
        return false;
    }
    Pasos::intenta([&] { gDB->CierraRecordset(fila); });
    return true;
}

QStringList ReciboPagoCobranza::Parametros() const
{
    const TotalesRecibo &t = m_medio->Totales();
    const auto importe = [](const Currency &c) { return importeTexto(c.toString()); };
    const auto entrada = [](const char *nombre, const QString &valor) {
        return QLatin1String(nombre) + QStringLiteral(" = '") + q(valor) + QStringLiteral("'");
    };
    QString aplicado = importe(t.ImporteAplicado);
    aplicado.replace(QLatin1Char(','), QLatin1Char('.'));
    return {
        entrada("Prm_ImporteCpte", importe(t.ImporteCpte)),
        entrada("Prm_ImporteAplicado", aplicado),
        entrada("Prm_ImporteSaldo", importe(t.ImporteSaldo)),
        entrada("Prm_ImporteEnLetras",
                palabrasConMayuscula(ImporteEnLetras(t.ImporteMP.toString(), std::nullopt, QStringLiteral(" Pesos ")))),
        entrada("Prm_ImporteMP", importe(t.ImporteMP)),
        entrada("Prm_RetGanancias", importe(t.RetGanancias)),
        entrada("Prm_RetIVA", importe(t.RetIVA + t.RetOtras)),
        entrada("Prm_RetIBrtos", importe(t.RetIBrtos)),
        entrada("Prm_RetSUSS", importe(t.RetSUSS)),
        entrada("Prm_DescuentosOtorgados", importe(t.DescuentosOtorgados)),
        entrada("Prm_Concepto", m_medio->Concepto()),
    };
}

} // namespace

QString ObtieneCuentaRetIVA(const QString &Codigo)
{
    return cuentaRetencion(Codigo, "RI");
}

QString ObtieneCuentaRetGanancias(const QString &Codigo)
{
    return cuentaRetencion(Codigo, "RG");
}

QString ObtieneCuentaRetIBrutos(const QString &Codigo)
{
    return cuentaRetencion(Codigo, "RB");
}

QString ObtieneCuentaRetOtras(const QString &Codigo)
{
    return cuentaRetencion(Codigo, "RO");
}

void GeneraAuxiliarRecibo_PagoCobranza(QString &TC, QString &Sucursal, QString &Numero, QString &Letra,
                                       QString &Cuenta, QStringList &Formulas, qint32 &CopiasPorPagina,
                                       qint32 &ItemsPorPagina)
{
    ReciboPagoCobranza recibo(TC, Sucursal, Numero, Letra, Cuenta);
    if (!recibo.Genera(CopiasPorPagina, ItemsPorPagina))
        return;
    const QString elementoCero = Formulas.isEmpty() ? QString() : Formulas.first();
    Formulas = QStringList{elementoCero} + recibo.Parametros();
}
