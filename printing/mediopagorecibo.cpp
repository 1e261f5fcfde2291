#include "printing/mediopagorecibo.h"

#include "data/db_dll.h"
#include "platform/lib/componentes.h"
#include "platform/lib/funcionesgenerales.h"
#include "printing/ast.h"
#include "printing/imp_recibos.h"
#include "startup/configuracion.h"

namespace {

bool igual(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

const QString kMarcaPago = QStringLiteral("   1");

} // namespace

MedioDePagoRecibo::MedioDePagoRecibo(const QString &cuenta, const QString &cuentaDescuento, bool incluirCuitLibrador)
    : m_cuenta(cuenta)
    , m_cuentaDescuento(cuentaDescuento)
    , m_incluirCuitLibrador(incluirCuitLibrador)
{
}

QString MedioDePagoRecibo::ColumnaImporte(const Currency &importe)
{
    return importe.toString(2, false);
}

void MedioDePagoRecibo::Ejecuta(ado::Recordset &lineas, const QString &cuentaAplicacion, ado::Recordset &fila)
{
    FuncionesGenerales &f = *gFunciones;
    const auto texto = [&](const char *columna) { return f.CampoTexto(lineas.value(QLatin1String(columna))); };

    for (;;) {
        const QString a = texto("Cuenta");

        // The party's own line is never printed as a means of payment.
        bool propia = !m_cuenta.isEmpty() && igual(a, m_cuenta) && igual(a, cuentaAplicacion);
        QString descripcion;
        const bool efectivo = ast::EsCuentaEfectivoORetencion(QString(), descripcion, a);
        if (!propia)
            propia = efectivo && igual(a, m_cuenta);

        if (!propia && igual(m_cuentaDescuento, m_cuenta))
            m_cuentaDescuento.clear();
        if (m_concepto.trimmed().isEmpty())
            m_concepto = texto("Detalle").trimmed();

        const Currency importe = f.TextoANumero(texto("Importe"));
        if (igual(a, ObtieneCuentaRetOtras(a))) {
            const QString clave = QStringLiteral("CTA_RET_OTRA_") + a;
            if (igual(Cfg(clave), QStringLiteral("SU")))
                m_totales.RetSUSS += importe;
            else
                m_totales.RetOtras += importe;
            return;
        }
        if (igual(a, ObtieneCuentaRetIVA(a))) {
            m_totales.RetIVA += importe;
            return;
        }
        if (igual(a, ObtieneCuentaRetIBrutos(a))) {
            m_totales.RetIBrtos += importe;
            return;
        }
        if (igual(a, ObtieneCuentaRetGanancias(a))) {
            m_totales.RetGanancias += importe;
            return;
        }
        if (igual(a, m_cuentaDescuento)) {
            m_totales.DescuentosOtorgados += importe;
            return;
        }

        const auto importeYMarca = [&] {
            fila[QStringLiteral("COLUMNA8")] = Variant(ColumnaImporte(importe));
            m_totales.ImporteMP += importe;
            fila[QStringLiteral("COLUMNA10")] = Variant(kMarcaPago);
        };

        if (efectivo && !propia) {
            fila[QStringLiteral("COLUMNA4")] = Variant(descripcion);
            importeYMarca();
            return;
        }

        QString nombre;
        bool banco = false;
        if (!propia) {
            // All three are asked; any of them makes a bank row.
            QString d1;
            QString d2;
            QString d3;
            QString c2 = a;
            QString c3 = a;
            const bool cheque = ast::EsCuentaCheque(QString(), d1, a);
            const bool bancaria = ast::EsCuentaBancaria(QString(), c2, d2);
            const bool debito = ast::EsCuentaDebito(QString(), c3, d3);
            banco = cheque || bancaria || debito;
            nombre = cheque ? d1 : bancaria ? d2 : d3;
        }
        if (banco) {
            const Variant propio = lineas.value(QStringLiteral("ChPropio"));
            const bool chPropio = !propio.isMissing() && propio.toBool();
            fila[QStringLiteral("COLUMNA4")] = Variant(chPropio ? nombre + QStringLiteral("(Propio)") : nombre);
            QString numero = texto("NROCOMPROBANTEBANCARIO").toUpper();
            const QString observaciones = texto("tj_observaciones").trimmed();
            if (m_incluirCuitLibrador && !observaciones.isEmpty())
                numero += QStringLiteral(" (") + f.QuitaCaracteres(observaciones, QStringLiteral("-"),
                                                                    QStringLiteral("/"))
                    + QStringLiteral(")");
            fila[QStringLiteral("COLUMNA5")] = Variant(numero);
            const QString idBanco = texto("IdBanco");
            fila[QStringLiteral("COLUMNA6")] = Variant(
                idBanco + QStringLiteral("-")
                + gDB->DatosTabla(QStringLiteral("V_TA_BANCOS"), idBanco, QStringLiteral("DESCRIPCION"),
                                  QStringLiteral("IDBANCO"))
                      .toString());
            fila[QStringLiteral("COLUMNA7")] = Variant(texto("Vencimiento"));
            importeYMarca();
            return;
        }

        if (!propia && ast::EsCuentaTarjeta(QString(), nombre, a)) {
            fila[QStringLiteral("COLUMNA4")] = Variant(nombre + QStringLiteral("(Propio)"));
            fila[QStringLiteral("COLUMNA5")] = Variant(texto("TJ_NroCupon").toUpper());
            const Variant socio = lineas.value(QStringLiteral("TJ_NroSocio"));
            if (!socio.isNull())
                fila[QStringLiteral("COLUMNA6")] = Variant(QStringLiteral("Socio: ") + f.CampoTexto(socio));
            fila[QStringLiteral("COLUMNA7")] = Variant(QStringLiteral(" Nº Cuotas ") + texto("TJ_cuotas"));
            importeYMarca();
            return;
        }

        lineas.MoveNext();
        if (lineas.Eof())
            return;
    }
}
