// The voucher key a detail window receives, fitted as its page queries fit
// it, finds the voucher as stored.
#include "platform/lib/funcionesgenerales.h"
#include "tests/common/testdb.h"

#include <gtest/gtest.h>

// Each of the three tables gets one row for voucher FCC 0001-00001260 A. The header and the
// application row store the key joined as IDCOMPROBANTE, where '000100001260A' is branch '0001',
// then number '00001260', then letter 'A'. The entry line and the application row also store the
// parts separately.
TEST(ClaveComprobante, FittedKeyFindsTheStoredVoucher)
{
    TestDb db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    ASSERT_TRUE(db.exec(QStringLiteral(
        "INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, FECHA, IMPORTE) VALUES"
        " ('FCC', '000100001260A', 'P0009', '2025-01-03 00:00:00', 30741.39);"
        "INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, FECHA,"
        " [DEBE-HABER], IMPORTE, TC, SUCURSAL, NUMERO, LETRA) VALUES"
        " (2025, 1, 12, '   1', '51010101', 1, '2025-01-03 00:00:00', 'D', 25406.11, 'FCC', '0001', '00001260', 'A');"
        "INSERT INTO MV_APLICACION (TC, SUCURSAL, NUMERO, LETRA, IDCOMPROBANTE, TCO_ORIGEN, SUCURSAL_ORIGEN,"
        " NUMERO_ORIGEN, LETRA_ORIGEN, IDCOMPROBANTE_ORIGEN, CUENTA, IMPORTE) VALUES"
        " ('FCC', '0001', '00001260', 'A', '000100001260A', 'OC', '0001', '00000031', 'X', '000100000031X',"
        " 'P0009', 30741.39);")))
        << db.error().toStdString();

    // The fitted parts below go into the queries exactly as they come back, so the fitting must
    // reproduce the stored text or a count falls to zero.
    const FuncionesGenerales f;
    // As the pages fit a key: type, branch and letter to 4, number to 8.
    const QString tc = f.FormateaCodigo(QStringLiteral("FCC"), 4);
    const QString sucursal = f.FormateaCodigo(QStringLiteral("0001"), 4);
    const QString numero = f.FormateaCodigo(QStringLiteral("00001260"), 8);
    const QString letra = f.FormateaCodigo(QStringLiteral("A"), 4);
    // Fitting to 4 returns "FCC" and "A" unchanged, with no padding added, so they still equal the
    // three- and one-character values stored. Branch and number already have their full widths of
    // 4 and 8.
    EXPECT_EQ(tc, QStringLiteral("FCC"));
    EXPECT_EQ(letra, QStringLiteral("A"));

    // Each case pairs a label for SCOPED_TRACE with a COUNT query. Two cases look the voucher up
    // by fitted type plus joined key, and two by every fitted part.
    const struct
    {
        const char *consulta;
        QString sql;
    } casos[] = {
        {"header, fitted type and received key",
         QStringLiteral("SELECT COUNT(*) FROM C_MV_CPTE WHERE TC = '%1' AND IDCOMPROBANTE = '000100001260A'").arg(tc)},
        {"entry lines, every part fitted",
         QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS with(nolock) WHERE TC = '%1' AND SUCURSAL = '%2' AND "
                        "NUMERO = '%3' AND LETRA = '%4'")
             .arg(tc, sucursal, numero, letra)},
        {"applied-by, every part fitted",
         QStringLiteral("SELECT COUNT(*) FROM MV_APLICACION WHERE CUENTA = 'P0009' AND TC = '%1' AND SUCURSAL = '%2' "
                        "AND NUMERO = '%3' AND LETRA = '%4'")
             .arg(tc, sucursal, numero, letra)},
        {"applying-to, fitted type and received key",
         QStringLiteral("SELECT COUNT(*) FROM MV_APLICACION WHERE TCO_ORIGEN = '%1' AND IDCOMPROBANTE_ORIGEN = "
                        "'000100000031X'")
             .arg(f.FormateaCodigo(QStringLiteral("OC"), 4))},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.consulta);
        // Only one row per table matches these keys, so 1 means the fitted key found the stored
        // voucher and 0 means some fitted part differs from what was stored.
        EXPECT_EQ(db.cuenta(c.sql), 1);
    }
}
