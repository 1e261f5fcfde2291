-- The suite's views, SQLite dialect. Every column is qualified by its source,
-- so the views can be joined with each other and with the tables freely.

-- Entry lines without cost-centre rows, with their account's description;
-- only lines whose account uses cost centres take a distribution.
CREATE VIEW VT_CCOSTO_ASIENTOS_SIN AS
SELECT A.PERIODO          AS PERIODO,
       A.MES_OPERATIVO    AS MES_OPERATIVO,
       A.[NUMERO ASIENTO] AS [NUMERO ASIENTO],
       A.TIPO_REG         AS TIPO_REG,
       A.CUENTA           AS CUENTA,
       A.SECUENCIA        AS SECUENCIA,
       A.FECHA            AS FECHA,
       A.[DEBE-HABER]     AS [DEBE-HABER],
       A.IMPORTE          AS IMPORTE,
       A.MONEDA           AS MONEDA,
       A.TC               AS TC,
       A.SUCURSAL         AS SUCURSAL,
       A.NUMERO           AS NUMERO,
       A.LETRA            AS LETRA,
       A.DETALLE          AS DETALLE,
       A.CABCUENTA        AS CABCUENTA,
       A.USUARIO          AS USUARIO,
       A.UNEGOCIO         AS UNEGOCIO,
       C.Descripcion      AS DESCRIPCION,
       -- The name the list's name filter compares: the line's detail, which
       -- carries the voucher and the counterpart's name.
       A.DETALLE          AS NOMBRE
FROM MV_ASIENTOS A
JOIN MA_CUENTAS C ON C.Codigo = A.CUENTA AND C.USACCOSTOS = 1
WHERE NOT EXISTS (SELECT 1 FROM MV_ASIENTOSCCOSTO D
                  WHERE D.PERIODO = A.PERIODO AND D.MES_OPERATIVO = A.MES_OPERATIVO
                    AND D.[NUMERO ASIENTO] = A.[NUMERO ASIENTO] AND D.TIPO_REG = A.TIPO_REG
                    AND D.CUENTA = A.CUENTA AND D.SECUENCIA = A.SECUENCIA);

-- Entry lines with cost-centre rows: one row per line, whatever the number
-- of its cost centres; only lines whose account uses cost centres.
CREATE VIEW VT_CCOSTO_ASIENTOS_CON AS
SELECT A.PERIODO          AS PERIODO,
       A.MES_OPERATIVO    AS MES_OPERATIVO,
       A.[NUMERO ASIENTO] AS [NUMERO ASIENTO],
       A.TIPO_REG         AS TIPO_REG,
       A.CUENTA           AS CUENTA,
       A.SECUENCIA        AS SECUENCIA,
       A.FECHA            AS FECHA,
       A.[DEBE-HABER]     AS [DEBE-HABER],
       A.IMPORTE          AS IMPORTE,
       A.MONEDA           AS MONEDA,
       A.TC               AS TC,
       A.SUCURSAL         AS SUCURSAL,
       A.NUMERO           AS NUMERO,
       A.LETRA            AS LETRA,
       A.DETALLE          AS DETALLE,
       A.CABCUENTA        AS CABCUENTA,
       A.USUARIO          AS USUARIO,
       A.UNEGOCIO         AS UNEGOCIO,
       C.Descripcion      AS DESCRIPCION,
       -- The name the list's name filter compares: the line's detail, which
       -- carries the voucher and the counterpart's name.
       A.DETALLE          AS NOMBRE
FROM MV_ASIENTOS A
JOIN MA_CUENTAS C ON C.Codigo = A.CUENTA AND C.USACCOSTOS = 1
WHERE EXISTS (SELECT 1 FROM MV_ASIENTOSCCOSTO D
              WHERE D.PERIODO = A.PERIODO AND D.MES_OPERATIVO = A.MES_OPERATIVO
                AND D.[NUMERO ASIENTO] = A.[NUMERO ASIENTO] AND D.TIPO_REG = A.TIPO_REG
                AND D.CUENTA = A.CUENTA AND D.SECUENCIA = A.SECUENCIA);

-- Voucher types, as the lookups of the suite read them.
CREATE VIEW VT_TA_CPTE AS
SELECT T.CODIGO AS CODIGO, T.DESCRIPCION AS DESCRIPCION, T.SISTEMA AS SISTEMA
FROM TA_COMPROBANTES T;

-- Business units.
CREATE VIEW V_TA_UNIDADNEGOCIO AS
SELECT U.CODIGO AS CODIGO, U.DESCRIPCION AS DESCRIPCION
FROM TA_UNIDADNEGOCIO U;

-- Restricted synonyms read in place of the tables by logins without
-- administrator rights: confidential accounts and their entry lines are left
-- out.
CREATE VIEW SS_MA_CUENTAS AS
SELECT C.* FROM MA_CUENTAS C WHERE C.Confidencial = 0;

CREATE VIEW SS_MV_ASIENTOS AS
SELECT A.* FROM MV_ASIENTOS A
WHERE NOT EXISTS (SELECT 1 FROM MA_CUENTAS C WHERE C.Codigo = A.CUENTA AND C.Confidencial = 1);
