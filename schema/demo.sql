-- The demo company's purchases of the first half of the current period:
-- the suppliers and vouchers below become entry lines (net amount, VAT and
-- supplier), and the lines of January to March carry the cost-centre rows
-- of their account's distribution. Runs after master.sql.

CREATE TEMP TABLE demo_proveedor (
    CODIGO    TEXT PRIMARY KEY,
    NOMBRE    TEXT NOT NULL,
    CUENTA    TEXT NOT NULL,   -- the expense account its invoices go to
    LETRA     TEXT NOT NULL,   -- 'C' suppliers charge no VAT
    ALICUOTA  NUMERIC NOT NULL -- VAT rate in percent
);

INSERT INTO demo_proveedor (CODIGO, NOMBRE, CUENTA, LETRA, ALICUOTA) VALUES
    ('P0001', 'Aceros del Litoral S.A.', '51010101', 'A', 21),
    ('P0002', 'Insumos Industriales Cuyo SRL', '51010102', 'A', 21),
    ('P0003', 'Energía Regional S.A.', '51020101', 'A', 27),
    ('P0004', 'Servicios Técnicos Mecano SRL', '51020102', 'A', 21),
    ('P0005', 'Transportes La Ruta S.A.', '51020103', 'A', 21),
    ('P0006', 'Librería Comercial Centro', '52010101', 'C', 0),
    ('P0007', 'Limpiezas Integrales SRL', '52010102', 'A', 21),
    ('P0008', 'Estudio Contable Ríos y Asociados', '52010103', 'A', 21),
    ('P0009', 'Conectar Telecomunicaciones S.A.', '52010104', 'A', 27),
    ('P0010', 'Inmobiliaria del Parque', '52010105', 'C', 0),
    ('P0011', 'Agencia Creativa Norte', '53010101', 'A', 21),
    ('P0012', 'Combustibles del Oeste S.A.', '53010102', 'A', 21),
    ('P0013', 'Martín Oliveira', '52010106', 'C', 0);

-- One row per voucher; CUENTA2 and NETO2 give a second expense line.
CREATE TEMP TABLE demo_comprobante (
    FECHA      TEXT NOT NULL,
    TC         TEXT NOT NULL,
    SUCURSAL   TEXT NOT NULL,
    NUMERO     TEXT NOT NULL,
    PROVEEDOR  TEXT NOT NULL,
    NETO       NUMERIC NOT NULL,
    CUENTA2    TEXT,
    NETO2      NUMERIC,
    USUARIO    TEXT NOT NULL,
    UNEGOCIO   TEXT NOT NULL
);

INSERT INTO demo_comprobante (FECHA, TC, SUCURSAL, NUMERO, PROVEEDOR, NETO, CUENTA2, NETO2, USUARIO, UNEGOCIO) VALUES
    ('2025-01-03 00:00:00', 'FCC', '0001', '00001260', 'P0009', 25406.11, NULL, NULL, 'admin', '   3'),
    ('2025-01-04 00:00:00', 'FCC', '0001', '00001165', 'P0008', 17721.49, NULL, NULL, 'jperez', '   1'),
    ('2025-01-08 00:00:00', 'NCC', '0001', '00002300', 'P0007', 106527.34, NULL, NULL, 'lfernandez', '   1'),
    ('2025-01-10 00:00:00', 'FCC', '0001', '00003061', 'P0011', 23218.19, NULL, NULL, 'lfernandez', '   2'),
    ('2025-01-10 00:00:00', 'FCC', '0001', '00003068', 'P0013', 146655.24, NULL, NULL, 'mgarcia', '   1'),
    ('2025-01-16 00:00:00', 'FCC', '0001', '00007472', 'P0002', 553928.73, NULL, NULL, 'admin', '   1'),
    ('2025-01-17 00:00:00', 'FCC', '0003', '00005714', 'P0001', 840944.14, '51010101', 192783.63, 'lfernandez', '   1'),
    ('2025-01-19 00:00:00', 'FCC', '0001', '00005262', 'P0012', 174737.96, NULL, NULL, 'lfernandez', '   3'),
    ('2025-01-22 00:00:00', 'FCC', '0002', '00005276', 'P0004', 147633.78, NULL, NULL, 'mgarcia', '   3'),
    ('2025-01-27 00:00:00', 'FCC', '0001', '00003795', 'P0010', 480000.00, NULL, NULL, 'admin', '   3'),
    ('2025-01-27 00:00:00', 'FCC', '0012', '00006129', 'P0003', 17325.73, NULL, NULL, 'admin', '   1'),
    ('2025-02-02 00:00:00', 'FCC', '0012', '00006166', 'P0003', 248294.70, NULL, NULL, 'mgarcia', '   3'),
    ('2025-02-09 00:00:00', 'FCC', '0001', '00005298', 'P0012', 71770.00, NULL, NULL, 'mgarcia', '   3'),
    ('2025-02-13 00:00:00', 'FCC', '0001', '00002306', 'P0007', 44092.47, NULL, NULL, 'lfernandez', '   3'),
    ('2025-02-19 00:00:00', 'FCC', '0002', '00005309', 'P0004', 237705.32, NULL, NULL, 'jperez', '   1'),
    ('2025-02-20 00:00:00', 'NDC', '0001', '00003809', 'P0010', 480000.00, NULL, NULL, 'mgarcia', '   1'),
    ('2025-02-21 00:00:00', 'FCC', '0003', '00005757', 'P0001', 886430.83, '51010101', 30886.38, 'admin', '   1'),
    ('2025-02-22 00:00:00', 'FCC', '0001', '00007482', 'P0002', 88441.45, '51020103', 12500.00, 'mgarcia', '   1'),
    ('2025-02-22 00:00:00', 'FCC', '0003', '00005752', 'P0001', 176373.44, '51010101', 37678.51, 'lfernandez', '   2'),
    ('2025-02-23 00:00:00', 'FCC', '0001', '00001262', 'P0009', 235340.20, NULL, NULL, 'mgarcia', '   2'),
    ('2025-02-28 00:00:00', 'FCC', '0001', '00006554', 'P0005', 101547.77, NULL, NULL, 'jperez', '   1'),
    ('2025-03-03 00:00:00', 'FCC', '0001', '00003847', 'P0006', 51586.42, NULL, NULL, 'jperez', '   1'),
    ('2025-03-03 00:00:00', 'FCC', '0012', '00006176', 'P0003', 159699.17, NULL, NULL, 'lfernandez', '   2'),
    ('2025-03-07 00:00:00', 'FCC', '0003', '00005809', 'P0001', 730580.68, NULL, NULL, 'mgarcia', '   2'),
    ('2025-03-12 00:00:00', 'FCC', '0001', '00001294', 'P0009', 248296.37, NULL, NULL, 'jperez', '   3'),
    ('2025-03-16 00:00:00', 'FCC', '0001', '00003816', 'P0010', 480000.00, NULL, NULL, 'jperez', '   2'),
    ('2025-03-17 00:00:00', 'FCC', '0001', '00007484', 'P0002', 714251.01, NULL, NULL, 'mgarcia', '   3'),
    ('2025-03-17 00:00:00', 'FCC', '0003', '00005780', 'P0001', 698165.05, '51010101', 158020.43, 'mgarcia', '   2'),
    ('2025-03-20 00:00:00', 'FCC', '0001', '00007515', 'P0002', 819641.29, NULL, NULL, 'admin', '   2'),
    ('2025-03-20 00:00:00', 'FCC', '0002', '00005325', 'P0004', 205128.24, NULL, NULL, 'mgarcia', '   1'),
    ('2025-03-23 00:00:00', 'FCC', '0001', '00003102', 'P0013', 76628.15, NULL, NULL, 'mgarcia', '   1'),
    ('2025-03-27 00:00:00', 'FCC', '0001', '00002308', 'P0007', 53688.11, NULL, NULL, 'mgarcia', '   2'),
    ('2025-04-01 00:00:00', 'FCC', '0001', '00002342', 'P0007', 188125.57, NULL, NULL, 'jperez', '   1'),
    ('2025-04-02 00:00:00', 'FCC', '0003', '00005843', 'P0001', 506566.06, NULL, NULL, 'lfernandez', '   1'),
    ('2025-04-05 00:00:00', 'FCC', '0001', '00005331', 'P0012', 7620.10, NULL, NULL, 'mgarcia', '   3'),
    ('2025-04-06 00:00:00', 'FCC', '0001', '00001304', 'P0009', 148930.64, NULL, NULL, 'mgarcia', '   3'),
    ('2025-04-08 00:00:00', 'FCC', '0001', '00003078', 'P0011', 137455.13, NULL, NULL, 'admin', '   1'),
    ('2025-04-20 00:00:00', 'FCC', '0001', '00003839', 'P0010', 480000.00, NULL, NULL, 'admin', '   1'),
    ('2025-04-20 00:00:00', 'NCC', '0001', '00007529', 'P0002', 140279.69, NULL, NULL, 'lfernandez', '   1'),
    ('2025-04-24 00:00:00', 'FCC', '0001', '00006592', 'P0005', 204316.62, NULL, NULL, 'lfernandez', '   3'),
    ('2025-04-26 00:00:00', 'FCC', '0012', '00006202', 'P0003', 117400.65, NULL, NULL, 'mgarcia', '   1'),
    ('2025-04-28 00:00:00', 'FCC', '0001', '00007517', 'P0002', 237873.81, NULL, NULL, 'lfernandez', '   2'),
    ('2025-05-03 00:00:00', 'FCC', '0001', '00002347', 'P0007', 55534.38, NULL, NULL, 'admin', '   2'),
    ('2025-05-03 00:00:00', 'FCC', '0001', '00007541', 'P0002', 254344.80, NULL, NULL, 'jperez', '   1'),
    ('2025-05-07 00:00:00', 'FCC', '0001', '00003866', 'P0010', 480000.00, NULL, NULL, 'mgarcia', '   3'),
    ('2025-05-08 00:00:00', 'FCC', '0003', '00005869', 'P0001', 798165.60, '51010101', 136888.26, 'mgarcia', '   1'),
    ('2025-05-11 00:00:00', 'NDC', '0003', '00005871', 'P0001', 314112.02, '51010101', 143598.76, 'mgarcia', '   3'),
    ('2025-05-15 00:00:00', 'FCC', '0001', '00001337', 'P0009', 235550.78, NULL, NULL, 'lfernandez', '   2'),
    ('2025-05-17 00:00:00', 'FCC', '0002', '00005330', 'P0004', 30873.94, NULL, NULL, 'admin', '   1'),
    ('2025-05-17 00:00:00', 'FCC', '0012', '00006207', 'P0003', 112482.35, NULL, NULL, 'mgarcia', '   1'),
    ('2025-05-23 00:00:00', 'FCC', '0001', '00006618', 'P0005', 86761.69, NULL, NULL, 'mgarcia', '   1'),
    ('2025-05-25 00:00:00', 'FCC', '0001', '00003112', 'P0013', 65517.64, NULL, NULL, 'jperez', '   1'),
    ('2025-05-28 00:00:00', 'FCC', '0001', '00001191', 'P0008', 39893.88, NULL, NULL, 'mgarcia', '   3'),
    ('2025-06-01 00:00:00', 'NCC', '0001', '00007583', 'P0002', 159473.17, NULL, NULL, 'jperez', '   1'),
    ('2025-06-07 00:00:00', 'FCC', '0001', '00001217', 'P0008', 247391.20, NULL, NULL, 'mgarcia', '   1'),
    ('2025-06-10 00:00:00', 'FCC', '0001', '00007555', 'P0002', 271615.34, NULL, NULL, 'mgarcia', '   1'),
    ('2025-06-11 00:00:00', 'FCC', '0001', '00003884', 'P0010', 480000.00, NULL, NULL, 'lfernandez', '   1'),
    ('2025-06-12 00:00:00', 'FCC', '0001', '00003850', 'P0006', 6790.49, NULL, NULL, 'lfernandez', '   1'),
    ('2025-06-14 00:00:00', 'FCC', '0012', '00006209', 'P0003', 159706.56, NULL, NULL, 'admin', '   2'),
    ('2025-06-16 00:00:00', 'FCC', '0003', '00005878', 'P0001', 597613.48, NULL, NULL, 'lfernandez', '   3'),
    ('2025-06-20 00:00:00', 'FCC', '0001', '00001354', 'P0009', 216105.42, NULL, NULL, 'admin', '   3'),
    ('2025-06-23 00:00:00', 'FCC', '0001', '00002358', 'P0007', 67688.14, NULL, NULL, 'mgarcia', '   1'),
    ('2025-06-27 00:00:00', 'FCC', '0001', '00003098', 'P0011', 172872.21, NULL, NULL, 'mgarcia', '   1');

-- Entry lines: the expense line(s), the VAT line when there is VAT and the
-- supplier's line, debit and credit swapped for credit notes. Entries are
-- numbered per month in date order.
INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, FECHA,
                         [DEBE-HABER], IMPORTE, MONEDA, TC, SUCURSAL, NUMERO, LETRA, DETALLE, CABCUENTA,
                         USUARIO, UNEGOCIO)
WITH C AS (
    SELECT V.FECHA, V.TC, V.SUCURSAL, V.NUMERO, V.PROVEEDOR, V.NETO, V.CUENTA2, V.NETO2, V.USUARIO,
           V.UNEGOCIO, P.NOMBRE, P.CUENTA AS CUENTA1, P.LETRA,
           ROUND((V.NETO + IFNULL(V.NETO2, 0)) * P.ALICUOTA / 100, 2) AS IVA,
           ROW_NUMBER() OVER (PARTITION BY substr(V.FECHA, 6, 2)
                              ORDER BY V.FECHA, V.TC, V.SUCURSAL, V.NUMERO) AS ASIENTO,
           CASE V.TC WHEN 'NCC' THEN 'H' ELSE 'D' END AS DH_GASTO
    FROM demo_comprobante V JOIN demo_proveedor P ON P.CODIGO = V.PROVEEDOR
),
L AS (
    SELECT C.*, 1 AS SEC, C.CUENTA1 AS CTA, C.NETO AS IMP, C.DH_GASTO AS DH FROM C
    UNION ALL
    SELECT C.*, 2, C.CUENTA2, C.NETO2, C.DH_GASTO FROM C WHERE C.CUENTA2 IS NOT NULL
    UNION ALL
    SELECT C.*, 2 + (C.CUENTA2 IS NOT NULL), '11020101', C.IVA, C.DH_GASTO FROM C WHERE C.IVA > 0
    UNION ALL
    SELECT C.*, 2 + (C.CUENTA2 IS NOT NULL) + (C.IVA > 0), '21010101',
           C.NETO + IFNULL(C.NETO2, 0) + C.IVA, CASE C.DH_GASTO WHEN 'D' THEN 'H' ELSE 'D' END FROM C
)
SELECT 2025, CAST(substr(L.FECHA, 6, 2) AS INTEGER), L.ASIENTO, '   2', L.CTA, L.SEC, L.FECHA,
       L.DH, L.IMP, '   1', L.TC, L.SUCURSAL, L.NUMERO, L.LETRA,
       L.TC || ' ' || L.SUCURSAL || '-' || L.NUMERO || ' ' || L.NOMBRE, L.PROVEEDOR,
       L.USUARIO, L.UNEGOCIO
FROM L;

-- Distributions of January to March, from the account's distribution code,
-- else from its rows for the line's business unit when it varies by unit,
-- else from its own rows; one freight line of February was spread by hand
-- and the other one is still waiting.
INSERT INTO MV_ASIENTOSCCOSTO (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA,
                               [DEBE-HABER], MONEDA, FECHA, CCOSTO, PORCENTAJE, IMPORTE)
SELECT A.PERIODO, A.MES_OPERATIVO, A.[NUMERO ASIENTO], A.TIPO_REG, A.CUENTA, A.SECUENCIA,
       A.[DEBE-HABER], A.MONEDA, A.FECHA, D.CCOSTO, D.PORCENTAJE, ROUND(A.IMPORTE * D.PORCENTAJE / 100, 2)
FROM MV_ASIENTOS A
JOIN MA_CUENTAS C ON C.Codigo = A.CUENTA
JOIN MA_CUENTAS_CCDIST D ON D.CODIGO = C.CC_DIST
WHERE A.MES_OPERATIVO <= 3 AND C.USACCOSTOS = 1 AND TRIM(IFNULL(C.CC_DIST, '')) <> ''
UNION ALL
SELECT A.PERIODO, A.MES_OPERATIVO, A.[NUMERO ASIENTO], A.TIPO_REG, A.CUENTA, A.SECUENCIA,
       A.[DEBE-HABER], A.MONEDA, A.FECHA, U.CCOSTO, U.PORCENTAJE, ROUND(A.IMPORTE * U.PORCENTAJE / 100, 2)
FROM MV_ASIENTOS A
JOIN MA_CUENTAS C ON C.Codigo = A.CUENTA
JOIN MA_CUENTASCCOSTO_UNEG U ON U.CODIGO = A.CUENTA AND U.UNEGOCIO = A.UNEGOCIO
WHERE A.MES_OPERATIVO <= 3 AND C.USACCOSTOS = 1 AND TRIM(IFNULL(C.CC_DIST, '')) = ''
  AND EXISTS (SELECT 1 FROM MA_CUENTASCCOSTO V WHERE V.CODIGO = A.CUENTA AND V.VARIABLEPORUD = 1)
UNION ALL
SELECT A.PERIODO, A.MES_OPERATIVO, A.[NUMERO ASIENTO], A.TIPO_REG, A.CUENTA, A.SECUENCIA,
       A.[DEBE-HABER], A.MONEDA, A.FECHA, O.CCOSTO, O.PORCENTAJE, ROUND(A.IMPORTE * O.PORCENTAJE / 100, 2)
FROM MV_ASIENTOS A
JOIN MA_CUENTAS C ON C.Codigo = A.CUENTA
JOIN MA_CUENTASCCOSTO O ON O.CODIGO = A.CUENTA
WHERE A.MES_OPERATIVO <= 3 AND C.USACCOSTOS = 1 AND TRIM(IFNULL(C.CC_DIST, '')) = ''
  AND NOT EXISTS (SELECT 1 FROM MA_CUENTASCCOSTO V WHERE V.CODIGO = A.CUENTA AND V.VARIABLEPORUD = 1)
UNION ALL
SELECT A.PERIODO, A.MES_OPERATIVO, A.[NUMERO ASIENTO], A.TIPO_REG, A.CUENTA, A.SECUENCIA,
       A.[DEBE-HABER], A.MONEDA, A.FECHA, M.CCOSTO, M.PORCENTAJE, ROUND(A.IMPORTE * M.PORCENTAJE / 100, 2)
FROM MV_ASIENTOS A
JOIN (SELECT '201' AS CCOSTO, 30 AS PORCENTAJE UNION ALL SELECT '303', 70) M
WHERE A.MES_OPERATIVO = 2 AND A.CUENTA = '51020103' AND A.SECUENCIA = 1;

DROP TABLE demo_comprobante;
DROP TABLE demo_proveedor;
