#include "printing/imprimeasientoscpte.h"

#include "data/db_dll.h"
#include "platform/lib/funcionesgenerales.h"
#include "printing/ast.h"

ErrInfo ImprimeAsientosCpte(const QString &tc, const QString &idComprobante, const QString &fecha, bool conCCosto)
{
    DB_Dll &db = gDB.get();
    const QString sucursal = idComprobante.mid(0, 4);
    const QString numero = idComprobante.mid(4, 8);
    const QString letra = idComprobante.mid(12, 1);
    auto q = [&db](const QString &valor) { return db.SQLValue(Variant(valor), QStringLiteral("'")).toString(); };
    QString sentencia = QStringLiteral("SELECT TC, SUCURSAL, NUMERO, LETRA, [NUMERO ASIENTO],MES_OPERATIVO,PERIODO "
                                       "FROM @ADMIN_MV_ASIENTOS with(nolock) WHERE TC=")
        + q(tc) + QStringLiteral(" AND SUCURSAL=") + q(sucursal) + QStringLiteral(" AND NUMERO=") + q(numero)
        + QStringLiteral(" AND LETRA=") + q(letra) + QStringLiteral(" AND FECHA=") + q(fecha)
        + QStringLiteral(" GROUP BY TC, SUCURSAL, NUMERO, LETRA, [NUMERO ASIENTO],MES_OPERATIVO,PERIODO");
    ado::Recordset rs;
    db.AbrirRecordset(sentencia, rs);
    if (rs.State() != ado::adStateOpen)
        return ErrInfo{};
    const FuncionesGenerales &f = db.funciones();
    ErrInfo error;
    if (!rs.BOF() || !rs.Eof()) {
        rs.MoveFirst();
        while (!rs.Eof()) {
            error = ast::ImprimeAsiento(tc, sucursal, numero, letra, f.CampoTexto(rs.value(QStringLiteral("MES_OPERATIVO"))),
                                        f.CampoTexto(rs.value(QStringLiteral("NUMERO ASIENTO"))),
                                        Variant(f.CampoTexto(rs.value(QStringLiteral("PERIODO")))), conCCosto, true,
                                        false);
            if (error.Number != 0)
                break;
            rs.MoveNext();
        }
    }
    db.CierraRecordset(rs);
    return error;
}
