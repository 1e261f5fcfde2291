#include "printing/impresoracomprobante.h"

#include "data/db_dll.h"
#include "platform/lib/componentes.h"
#include "platform/ui/puntero.h"
#include "printing/claveequipousuario.h"
#include "printing/pasosconaviso.h"
#include "startup/utilidades.h"

#include <stdexcept>

namespace {

// A count of the table, stored as text or as a number.
qint16 numeroDe(const Variant &campo)
{
    const double numero = campo.isNumeric() ? campo.toDouble() : NumeroInicial(gFunciones->CampoTexto(campo));
    const std::optional<qint16> entero = Entero16(numero);
    if (!entero)
        throw std::overflow_error("Desbordamiento");
    return *entero;
}

} // namespace

void ObtieneImpresoraComprobante(const QString &TC, const QString &Letra, QString &Impresora, qint16 &CantCopias,
                                 qint16 &CantLineas, QString &DestinoDefault, QString &Puesto)
{
    DB_Dll &db = gDB.get();
    auto q = [&db](const QString &valor) { return db.SQLValue(Variant(valor)).toString(); };
    const QString inicio = QStringLiteral("SELECT * FROM TA_CONFIG_IMP_CPTE  with(nolock)  WHERE TC = ") + q(TC)
        + QStringLiteral(" AND LETRA = ") + q(Letra);
    ado::Recordset rs;
    QString sql;
    bool sinFila = true;

    EjecutaConAviso(
        {
            [&] {
                if (Puesto.trimmed().isEmpty())
                    Puesto = ClaveEquipoUsuario();
            },
            [&] {
                sql = inicio + QStringLiteral(" AND USUARIO = ") + q(Puesto);
                db.AbrirRecordset(sql, rs);
            },
            [&] {
                if (rs.BOF()) {
                    sql = inicio + QStringLiteral(" AND USUARIO IS NULL");
                    db.AbrirRecordset(sql, rs);
                }
            },
            [&] { sinFila = rs.BOF(); },
            [&] {
                if (sinFila)
                    Impresora.clear();
                else
                    Impresora = gFunciones->CampoTexto(rs.value(QStringLiteral("impresora"))).trimmed();
            },
            [&] { CantCopias = sinFila ? 0 : numeroDe(rs.value(QStringLiteral("CantCopias"))); },
            [&] {
                if (!sinFila)
                    CantLineas = numeroDe(rs.value(QStringLiteral("CantLineas")));
            },
            [&] {
                if (!sinFila)
                    DestinoDefault = gFunciones->CampoTexto(rs.value(QStringLiteral("DestinoDefault"))).trimmed();
            },
            [&] { db.CierraRecordset(rs); },
        },
        QStringLiteral("ObtieneImpresoraComprobante"), [] { ui::PunteroNormal(); });
}
