-- Demo rows for the voucher detail pages. Runs after demo.sql.
--
-- Every purchase voucher of the demo entries gets its header in C_MV_CPTE
-- (supplier, net amount, VAT and total as its entry lines), one to four
-- items, and an 'A' row of history; some get tasks, notes and an 'M' row.
-- The suppliers get their addresses and contacts. Credit notes apply
-- invoices, two payments of branch 0005 settle invoices and one invoice
-- applies a purchase order, whose receiving report is in MV_STOCK. Branch
-- 0006 holds two more receiving reports of the order (one cancelled), two
-- payments with their accounting entries, the banks and the warehouses.

CREATE TEMP TABLE demo_proveedor_datos (
    CODIGO        TEXT PRIMARY KEY,
    DOMICILIO     TEXT NOT NULL,
    LOCALIDAD     TEXT NOT NULL,
    CODIGOPOSTAL  TEXT NOT NULL,
    TELEFONO      TEXT NOT NULL,
    CONTACTO      TEXT NOT NULL,
    MAIL          TEXT NOT NULL,
    COMENTARIOS   TEXT
);

INSERT INTO demo_proveedor_datos (CODIGO, DOMICILIO, LOCALIDAD, CODIGOPOSTAL, TELEFONO, CONTACTO, MAIL, COMENTARIOS) VALUES
    ('P0001', 'Av. Circunvalación 2450', 'Rosario', '2000', '0341 456-7800', 'Ing. Carlos Bertoni',
     'ventas@acerosdellitoral.example', 'Entrega en planta norte'),
    ('P0002', 'Ruta 7 km 1032', 'Mendoza', '5500', '0261 430-1122', 'Laura Sosa', 'pedidos@insumoscuyo.example',
     'Cuenta corriente a 30 días'),
    ('P0003', 'Bv. San Juan 890', 'Córdoba', '5000', '0800 777-3742', 'Atención a grandes clientes',
     'pagos@energiaregional.example', NULL),
    ('P0004', 'Calle 14 Nº 355', 'Villa María', '5900', '0353 452-9090', 'Jorge Mecano',
     'servicio@mecano.example', 'Servicio técnico en planta'),
    ('P0005', 'Parque Industrial, lote 12', 'San Lorenzo', '2200', '03476 42-5151', 'Marta Ruiz',
     'administracion@transporteslaruta.example', NULL),
    ('P0006', 'Sarmiento 120', 'Córdoba', '5000', '0351 421-3300', 'Gustavo Paz', 'libreria@comercialcentro.example',
     NULL),
    ('P0007', 'Dean Funes 1740', 'Córdoba', '5003', '0351 488-6060', 'Silvia Ortega',
     'administracion@limpiezasintegrales.example', 'Servicio mensual de limpieza'),
    ('P0008', 'Independencia 540, piso 3', 'Córdoba', '5000', '0351 423-7788', 'Cr. Andrés Ríos',
     'estudio@riosyasociados.example', NULL),
    ('P0009', 'Av. Colón 5120', 'Córdoba', '5009', '0810 555-2663', 'Mesa de ayuda empresas',
     'empresas@conectar.example', 'Débito automático'),
    ('P0010', 'Av. del Parque 300', 'Córdoba', '5010', '0351 460-1010', 'Ana Belén Torres',
     'alquileres@inmobiliariadelparque.example', 'Contrato de locación 2024-2026'),
    ('P0011', 'Belgrano 77', 'Tucumán', '4000', '0381 430-2020', 'Lucía "Lu" Ferreyra & equipo',
     'hola@creativanorte.example', NULL),
    ('P0012', 'Ruta 20 km 8', 'Córdoba', '5016', '0351 497-4545', 'Estación de servicio del Oeste',
     'flota@combustiblesoeste.example', 'Tarjeta de flota'),
    ('P0013', 'Los Álamos 45', 'Villa Allende', '5105', '03543 43-1234', 'Martín Oliveira',
     'martin.oliveira@correo.example', NULL);

INSERT INTO MA_CUENTASADIC (CODIGO, CONTACTO, MAIL)
SELECT CODIGO, CONTACTO, MAIL FROM demo_proveedor_datos;

-- One row per purchase voucher of the entries: the supplier (the entry's
-- header account), the first expense account, the net amount, the VAT and
-- the total.
CREATE TEMP TABLE demo_cabecera AS
SELECT A.TC AS TC, A.SUCURSAL AS SUCURSAL, A.NUMERO AS NUMERO, A.LETRA AS LETRA,
       A.SUCURSAL || A.NUMERO || A.LETRA AS IDCOMPROBANTE, A.CABCUENTA AS CUENTA, MIN(A.FECHA) AS FECHA,
       MIN(A.UNEGOCIO) AS UNEGOCIO, MIN(A.USUARIO) AS USUARIO,
       MIN(CASE WHEN A.SECUENCIA = 1 THEN substr(A.DETALLE, length(A.TC) + 16) END) AS NOMBRE,
       MIN(CASE WHEN A.SECUENCIA = 1 THEN A.CUENTA END) AS CUENTAGASTO,
       ROUND(SUM(CASE WHEN A.CUENTA NOT IN ('11020101', '21010101') THEN A.IMPORTE ELSE 0 END), 2) AS NETO,
       ROUND(SUM(CASE WHEN A.CUENTA = '11020101' THEN A.IMPORTE ELSE 0 END), 2) AS IVA,
       ROUND(SUM(CASE WHEN A.CUENTA = '21010101' THEN A.IMPORTE ELSE 0 END), 2) AS TOTAL
FROM MV_ASIENTOS A
WHERE A.TC IN ('FCC', 'NCC', 'NDC') AND A.CABCUENTA LIKE 'P%'
GROUP BY A.TC, A.SUCURSAL, A.NUMERO, A.LETRA, A.CABCUENTA;

INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, FECHA, NOMBRE, DOMICILIO, LOCALIDAD, CODIGOPOSTAL, TELEFONO,
                       COMENTARIOS, OBSERVACIONES, UNEGOCIO, IMPORTE, IMPORTE_S_IVA, PORCDESCUENTO1, IMPDESCUENTO1,
                       PORCDESCUENTO2, IMPDESCUENTO2, PORCDESCUENTO3, IMPDESCUENTO3, PORCDESCUENTO4, IMPDESCUENTO4,
                       ImporteImpuestosInternos, AlicIva, ImporteIva, AlicIva2, ImporteIva2, AlicIvaRec,
                       ImporteIvaRec, APROBADO)
SELECT C.TC, C.IDCOMPROBANTE, C.CUENTA, C.FECHA, C.NOMBRE, D.DOMICILIO, D.LOCALIDAD, D.CODIGOPOSTAL, D.TELEFONO,
       D.COMENTARIOS,
       CASE C.TC WHEN 'NCC' THEN 'Nota de crédito por bonificación comercial' END,
       C.UNEGOCIO, C.TOTAL, C.NETO, 0, 0, 0, 0, 0, 0, 0, 0, 0,
       CASE WHEN C.NETO <> 0 THEN ROUND(C.IVA * 100 / C.NETO, 0) ELSE 0 END, C.IVA, 0, 0, 0, 0, 1
FROM demo_cabecera C LEFT JOIN demo_proveedor_datos D ON D.CODIGO = C.CUENTA;

-- The articles each expense account buys, four per account.
CREATE TEMP TABLE demo_articulo (
    CUENTA       TEXT NOT NULL,
    ORDEN        INTEGER NOT NULL,
    IDARTICULO   TEXT NOT NULL,
    DESCRIPCION  TEXT NOT NULL,
    IDUNIDAD     TEXT NOT NULL,
    PRIMARY KEY (CUENTA, ORDEN)
);

INSERT INTO demo_articulo (CUENTA, ORDEN, IDARTICULO, DESCRIPCION, IDUNIDAD) VALUES
    ('51010101', 1, 'ACE-1020', 'Barra de acero SAE 1020 Ø 25 mm', 'KG'),
    ('51010101', 2, 'ACE-CH3', 'Chapa laminada en frío 3 mm', 'KG'),
    ('51010101', 3, 'ACE-TUB', 'Tubo estructural 40 x 40 x 2', 'UN'),
    ('51010101', 4, 'ACE-ANG', 'Ángulo 2" x 3/16"', 'UN'),
    ('51010102', 1, 'INS-ELE', 'Electrodos 2,5 mm', 'KG'),
    ('51010102', 2, 'INS-DIS', 'Discos de corte 115 mm', 'UN'),
    ('51010102', 3, 'INS-GAS', 'Gas argón-CO2, tubo de 10 m3', 'UN'),
    ('51010102', 4, 'INS-GUA', 'Guantes de descarne', 'PAR'),
    ('51020101', 1, 'ENE-KWH', 'Energía activa', 'KWH'),
    ('51020101', 2, 'ENE-POT', 'Cargo por potencia', 'KW'),
    ('51020101', 3, 'ENE-FIJ', 'Cargo fijo', 'UN'),
    ('51020101', 4, 'ENE-REA', 'Energía reactiva', 'KVAR'),
    ('51020102', 1, 'MAN-REP', 'Repuestos de torno', 'UN'),
    ('51020102', 2, 'MAN-ROD', 'Rodamientos 6205', 'UN'),
    ('51020102', 3, 'MAN-ACE', 'Aceite hidráulico ISO 68', 'LT'),
    ('51020102', 4, 'MAN-COR', 'Correas en V', 'UN'),
    ('51020103', 1, 'FLE-KM', 'Flete por kilómetro', 'KM'),
    ('51020103', 2, 'FLE-CAR', 'Carga y descarga', 'UN'),
    ('51020103', 3, 'FLE-ESP', 'Tiempo de espera', 'HS'),
    ('51020103', 4, 'FLE-SEG', 'Seguro de carga', 'UN'),
    ('52010101', 1, 'PAP-A4', 'Resma A4 75 g', 'UN'),
    ('52010101', 2, 'PAP-TON', 'Tóner para impresora', 'UN'),
    ('52010101', 3, 'PAP-CAR', 'Carpetas de tres solapas', 'UN'),
    ('52010101', 4, 'PAP-BIR', 'Bolígrafos azules', 'CAJ'),
    ('52010102', 1, 'LIM-SER', 'Servicio de limpieza mensual', 'UN'),
    ('52010102', 2, 'LIM-VID', 'Limpieza de vidrios', 'UN'),
    ('52010102', 3, 'LIM-INS', 'Insumos de limpieza', 'UN'),
    ('52010102', 4, 'LIM-EXT', 'Horas extra', 'HS'),
    ('52010103', 1, 'HON-AUD', 'Auditoría de estados contables', 'UN'),
    ('52010103', 2, 'HON-IMP', 'Liquidación de impuestos', 'UN'),
    ('52010103', 3, 'HON-SUE', 'Liquidación de sueldos', 'UN'),
    ('52010103', 4, 'HON-ASE', 'Asesoramiento impositivo', 'HS'),
    ('52010104', 1, 'TEL-ABO', 'Abono de internet 300 Mb', 'UN'),
    ('52010104', 2, 'TEL-LIN', 'Líneas telefónicas', 'UN'),
    ('52010104', 3, 'TEL-MOV', 'Telefonía móvil', 'UN'),
    ('52010104', 4, 'TEL-EXC', 'Excedente de consumo', 'UN'),
    ('52010105', 1, 'ALQ-OFI', 'Alquiler de oficinas', 'MES'),
    ('52010105', 2, 'ALQ-EXP', 'Expensas', 'MES'),
    ('52010105', 3, 'ALQ-COC', 'Cocheras', 'UN'),
    ('52010105', 4, 'ALQ-DEP', 'Depósito de materiales', 'UN'),
    ('52010106', 1, 'DIR-HON', 'Honorarios de directorio', 'MES'),
    ('52010106', 2, 'DIR-VIA', 'Viáticos', 'UN'),
    ('52010106', 3, 'DIR-REU', 'Reuniones de directorio', 'UN'),
    ('52010106', 4, 'DIR-ASE', 'Asesoramiento estratégico', 'HS'),
    ('53010101', 1, 'PUB-DIS', 'Diseño de campaña', 'UN'),
    ('53010101', 2, 'PUB-RED', 'Pauta en redes sociales', 'UN'),
    ('53010101', 3, 'PUB-IMP', 'Folletería impresa <A4>', 'MIL'),
    ('53010101', 4, 'PUB-FOT', 'Producción fotográfica', 'UN'),
    ('53010102', 1, 'COM-GAS', 'Gasoil grado 2', 'LT'),
    ('53010102', 2, 'COM-NAF', 'Nafta súper', 'LT'),
    ('53010102', 3, 'COM-LUB', 'Lubricante 15W40', 'LT'),
    ('53010102', 4, 'COM-GNC', 'GNC', 'M3');

-- The maintenance supplier's invoices carry the work done, in minutes at
-- 18000 an hour: each task that takes at most half the invoice's net
-- amount, so that its items keep a part of it.
INSERT INTO C_MV_CPTETAREAS (TC, IDCOMPROBANTE, CUENTA, IDTAREA, DESCRIPCION, HORAS, VALORHORA, TOTAL)
SELECT C.TC, C.IDCOMPROBANTE, C.CUENTA, T.IDTAREA, T.DESCRIPCION, T.HORAS, 18000, ROUND(T.HORAS * 18000 / 60.0, 2)
FROM demo_cabecera C
JOIN (SELECT 'T01' AS IDTAREA, 'Diagnóstico y revisión del equipo' AS DESCRIPCION, 90 AS HORAS
      UNION ALL SELECT 'T02', 'Cambio de rodamientos', 45
      UNION ALL SELECT 'T03', 'Puesta en marcha y pruebas', 150) T
  ON ROUND(T.HORAS * 18000 / 60.0, 2) <= C.NETO / 2
WHERE C.CUENTA = 'P0004'
ORDER BY C.FECHA, C.IDCOMPROBANTE, T.IDTAREA;

-- Notes: the period of the service invoices, the terms of the credit
-- notes and an extra charge on the freight.
INSERT INTO C_MV_CPTE_OBSERV (TC, IDCOMPROBANTE, CUENTA, TIPO_OBS, OBSERVACION, IMPORTE)
SELECT C.TC, C.IDCOMPROBANTE, C.CUENTA, 'EN',
       'Período facturado: ' || substr(C.FECHA, 6, 2) || '/' || substr(C.FECHA, 1, 4), NULL
FROM demo_cabecera C WHERE C.CUENTA IN ('P0003', 'P0009')
UNION ALL
SELECT C.TC, C.IDCOMPROBANTE, C.CUENTA, 'PP', 'Se aplica a las facturas pendientes del proveedor', NULL
FROM demo_cabecera C WHERE C.TC = 'NCC'
UNION ALL
SELECT C.TC, C.IDCOMPROBANTE, C.CUENTA, 'OC', 'Peaje y estacionamiento', 3500
FROM demo_cabecera C WHERE C.CUENTA = 'P0005';

-- One to four items per voucher from its first expense account, adding up
-- with its tasks and extra charges to the net amount: item k of n takes k
-- parts of n(n+1)/2 of what those leave, the last one what is left.
INSERT INTO C_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, CUENTA, IDARTICULO, DESCRIPCION, IDUNIDAD, CANTIDAD, IMPORTE, TOTAL)
WITH N AS (
    SELECT C.TC, C.IDCOMPROBANTE, C.CUENTA, C.NUMERO, C.FECHA, C.CUENTAGASTO,
           ROUND(C.NETO - IFNULL((SELECT SUM(T.TOTAL) FROM C_MV_CPTETAREAS T
                                  WHERE T.TC = C.TC AND T.IDCOMPROBANTE = C.IDCOMPROBANTE
                                    AND T.CUENTA = C.CUENTA), 0)
                        - IFNULL((SELECT SUM(O.IMPORTE) FROM C_MV_CPTE_OBSERV O
                                  WHERE O.TC = C.TC AND O.IDCOMPROBANTE = C.IDCOMPROBANTE
                                    AND O.CUENTA = C.CUENTA), 0), 2) AS NETO,
           1 + CAST(C.NUMERO AS INTEGER) % 4 AS ITEMS
    FROM demo_cabecera C
),
K AS (
    SELECT N.*, A.ORDEN AS K, A.IDARTICULO, A.DESCRIPCION, A.IDUNIDAD,
           1 + (CAST(N.NUMERO AS INTEGER) + A.ORDEN) % 5 AS CANTIDAD,
           CASE WHEN A.ORDEN < N.ITEMS THEN ROUND(N.NETO * A.ORDEN * 2.0 / (N.ITEMS * (N.ITEMS + 1)), 2) END AS PARTE
    FROM N JOIN demo_articulo A ON A.CUENTA = N.CUENTAGASTO AND A.ORDEN <= N.ITEMS
),
T AS (
    SELECT K.*,
           IFNULL(K.PARTE, ROUND(K.NETO - IFNULL((SELECT SUM(O.PARTE) FROM K O
                                                   WHERE O.TC = K.TC AND O.IDCOMPROBANTE = K.IDCOMPROBANTE
                                                     AND O.CUENTA = K.CUENTA AND O.K < K.K), 0), 2)) AS TOTALITEM
    FROM K
)
SELECT T.TC, T.IDCOMPROBANTE, T.CUENTA, T.IDARTICULO, T.DESCRIPCION, T.IDUNIDAD, T.CANTIDAD,
       ROUND(T.TOTALITEM / T.CANTIDAD, 4), T.TOTALITEM
FROM T
ORDER BY T.FECHA, T.TC, T.IDCOMPROBANTE, T.K;

-- History: who entered each voucher, and a change to every third one the
-- day after.
INSERT INTO MV_CPTEACCIONES (TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO_ACCION, FECHAHORA, USUARIO, PC, SYSTEMUSER)
SELECT C.TC, C.IDCOMPROBANTE, NULL, 'A', substr(C.FECHA, 1, 10) || ' 09:15:00', C.USUARIO,
       'PUESTO-0' || (1 + CAST(C.NUMERO AS INTEGER) % 3), lower(C.USUARIO) || '.compras'
FROM demo_cabecera C
UNION ALL
SELECT C.TC, C.IDCOMPROBANTE, NULL, 'M', datetime(C.FECHA, '+1 day', '+11 hours', '+40 minutes'), 'admin',
       'PUESTO-01', 'admin.contable'
FROM demo_cabecera C WHERE CAST(C.NUMERO AS INTEGER) % 3 = 0;

-- Credit notes of Insumos Industriales Cuyo applied to two of its invoices.
INSERT INTO MV_APLICACION (TC, SUCURSAL, NUMERO, LETRA, IDCOMPROBANTE, TCO_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN,
                           LETRA_ORIGEN, IDCOMPROBANTE_ORIGEN, CUENTA, IMPORTE)
SELECT N.TC, N.SUCURSAL, N.NUMERO, N.LETRA, N.IDCOMPROBANTE, F.TC, F.SUCURSAL, F.NUMERO, F.LETRA, F.IDCOMPROBANTE,
       N.CUENTA, N.TOTAL
FROM demo_cabecera N
JOIN demo_cabecera F ON F.CUENTA = N.CUENTA AND F.TC = 'FCC'
WHERE (N.TC = 'NCC' AND N.NUMERO = '00007529' AND F.NUMERO = '00007472')
   OR (N.TC = 'NCC' AND N.NUMERO = '00007583' AND F.NUMERO = '00007541');

-- A purchase order of Aceros del Litoral, the invoice that applies it and
-- the receiving report of its goods.
INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, FECHA, NOMBRE, DOMICILIO, LOCALIDAD, CODIGOPOSTAL, TELEFONO,
                       COMENTARIOS, UNEGOCIO, IMPORTE, IMPORTE_S_IVA, AlicIva, ImporteIva, APROBADO, FINALIZADO)
SELECT 'OC', '000100000031X', C.CUENTA, '2025-01-06 00:00:00', C.NOMBRE, D.DOMICILIO, D.LOCALIDAD, D.CODIGOPOSTAL,
       D.TELEFONO, 'Orden de compra de acero para el primer trimestre', C.UNEGOCIO, C.TOTAL, C.NETO, 21, C.IVA, 1, 1
FROM demo_cabecera C JOIN demo_proveedor_datos D ON D.CODIGO = C.CUENTA
WHERE C.TC = 'FCC' AND C.IDCOMPROBANTE = '000300005714A';

INSERT INTO C_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, CUENTA, IDARTICULO, DESCRIPCION, IDUNIDAD, CANTIDAD, IMPORTE, TOTAL)
SELECT 'OC', '000100000031X', I.CUENTA, I.IDARTICULO, I.DESCRIPCION, I.IDUNIDAD, I.CANTIDAD, I.IMPORTE, I.TOTAL
FROM C_MV_CPTEINSUMOS I WHERE I.TC = 'FCC' AND I.IDCOMPROBANTE = '000300005714A'
ORDER BY I.ID;

INSERT INTO MV_CPTEACCIONES (TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO_ACCION, FECHAHORA, USUARIO, PC, SYSTEMUSER)
VALUES ('OC', '000100000031X', NULL, 'A', '2025-01-06 16:20:00', 'jperez', 'PUESTO-02', 'jperez.compras');

INSERT INTO MV_APLICACION (TC, SUCURSAL, NUMERO, LETRA, IDCOMPROBANTE, TCO_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN,
                           LETRA_ORIGEN, IDCOMPROBANTE_ORIGEN, CUENTA, IMPORTE)
SELECT F.TC, F.SUCURSAL, F.NUMERO, F.LETRA, F.IDCOMPROBANTE, 'OC', '0001', '00000031', 'X', '000100000031X',
       F.CUENTA, F.TOTAL
FROM demo_cabecera F WHERE F.TC = 'FCC' AND F.IDCOMPROBANTE = '000300005714A';

INSERT INTO MV_STOCK (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, FECHA, UNEGOCIO, CUENTAPROVEEDOR, CONTROLADOPOR,
                      TC_ORIGEN, IDCOMPROBANTE_ORIGEN, IDARTICULO, DESCRIPCION, IDUNIDAD, CANTIDAD, COSTO)
SELECT 'IR', '000100000045R', 0, ROW_NUMBER() OVER (ORDER BY I.ID), '2025-01-15 00:00:00', '   1', I.CUENTA,
       'Depósito central', 'OC', '000100000031X', I.IDARTICULO, I.DESCRIPCION, I.IDUNIDAD, I.CANTIDAD, I.IMPORTE
FROM C_MV_CPTEINSUMOS I WHERE I.TC = 'OC' AND I.IDCOMPROBANTE = '000100000031X';

-- Two payments of branch 0005: one settles the March and April invoices
-- of Conectar Telecomunicaciones, the other the steel invoices of January
-- and February. Each settles as many invoices as its entry has lines, so
-- that its print pairs every invoice with a line (the invoices' entries
-- post the supplier to the ledger account, where the print cannot look
-- their totals up).
INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, NOMBRE, DOMICILIO, LOCALIDAD, CODIGOPOSTAL,
                     TELEFONO, COMENTARIOS, UNEGOCIO, MONEDA, cotizacion, IMPORTE, FechaHora_Grabacion)
SELECT 'PG', P.IDCOMPROBANTE, 0, P.FECHA, C.CUENTA, C.NOMBRE, D.DOMICILIO, D.LOCALIDAD, D.CODIGOPOSTAL, D.TELEFONO,
       'Pago por transferencia bancaria', '   1', '   1', 1, SUM(C.TOTAL), P.FECHA
FROM (SELECT '000500000001X' AS IDCOMPROBANTE, '2025-04-30 00:00:00' AS FECHA, 'P0009' AS CUENTA
      UNION ALL SELECT '000500000002X', '2025-02-24 00:00:00', 'P0001') P
JOIN demo_cabecera C ON C.CUENTA = P.CUENTA AND C.TC = 'FCC'
                    AND C.IDCOMPROBANTE IN ('000100001294A', '000100001304A', '000300005714A', '000300005752A')
JOIN demo_proveedor_datos D ON D.CODIGO = C.CUENTA
GROUP BY P.IDCOMPROBANTE, P.FECHA, C.CUENTA, C.NOMBRE, D.DOMICILIO, D.LOCALIDAD, D.CODIGOPOSTAL, D.TELEFONO;

INSERT INTO MV_APLICACION (TC, SUCURSAL, NUMERO, LETRA, IDCOMPROBANTE, TCO_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN,
                           LETRA_ORIGEN, IDCOMPROBANTE_ORIGEN, CUENTA, IMPORTE, TC_PRINT, IDCOMPROBANTE_PRINT)
SELECT 'PG', substr(P.IDCOMPROBANTE, 1, 4), substr(P.IDCOMPROBANTE, 5, 8), substr(P.IDCOMPROBANTE, 13, 1),
       P.IDCOMPROBANTE, C.TC, C.SUCURSAL, C.NUMERO, C.LETRA, C.IDCOMPROBANTE, C.CUENTA, C.TOTAL, 'PG', P.IDCOMPROBANTE
FROM MV_CPTE P
JOIN demo_cabecera C ON C.CUENTA = P.CUENTA AND C.TC = 'FCC'
                    AND C.IDCOMPROBANTE IN ('000100001294A', '000100001304A', '000300005714A', '000300005752A')
WHERE P.TC = 'PG' AND P.IDCOMPROBANTE LIKE '0005%'
ORDER BY P.IDCOMPROBANTE, C.FECHA;

INSERT INTO MV_CPTEACCIONES (TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO_ACCION, FECHAHORA, USUARIO, PC, SYSTEMUSER)
SELECT P.TC, P.IDCOMPROBANTE, P.IDCOMPLEMENTO, 'A', substr(P.FECHA, 1, 10) || ' 12:05:00', 'mgarcia', 'PUESTO-01',
       'mgarcia.tesoreria'
FROM MV_CPTE P WHERE P.TC = 'PG' AND P.IDCOMPROBANTE LIKE '0005%';

-- Their entries: the supplier's line on the suppliers' ledger account and
-- the bank transfer that pays the whole amount.
INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, FECHA, [DEBE-HABER],
                         IMPORTE, MONEDA, TC, SUCURSAL, NUMERO, LETRA, DETALLE, CABCUENTA, USUARIO, UNEGOCIO,
                         NROCOMPROBANTEBANCARIO, IdBanco, VENCIMIENTO)
SELECT 2025, CAST(substr(P.FECHA, 6, 2) AS INTEGER), 502 + CAST(substr(P.IDCOMPROBANTE, 5, 8) AS INTEGER), '   5',
       CASE M.SEC WHEN 1 THEN '21010101' ELSE '11010201' END, M.SEC, P.FECHA, M.DH, P.IMPORTE, '   1', 'PG', '0005',
       substr(P.IDCOMPROBANTE, 5, 8), 'X', 'Transferencia PG 0005-' || substr(P.IDCOMPROBANTE, 5, 8) || ' ' || P.NOMBRE,
       P.CUENTA, 'mgarcia', '   1',
       CASE M.SEC WHEN 2 THEN 'TRF-' || substr(P.FECHA, 6, 2) || substr(P.FECHA, 9, 2) || '-' || substr(P.IDCOMPROBANTE, 12, 1) END,
       CASE M.SEC WHEN 2 THEN '011' END, CASE M.SEC WHEN 2 THEN P.FECHA END
FROM MV_CPTE P
JOIN (SELECT 1 AS SEC, 'D' AS DH UNION ALL SELECT 2, 'H') M
WHERE P.TC = 'PG' AND P.IDCOMPROBANTE LIKE '0005%'
ORDER BY P.IDCOMPROBANTE, M.SEC;

-- Banks and warehouses.
INSERT INTO TA_BANCOS (IDBANCO, DESCRIPCION) VALUES
    ('007', 'Banco Galicia'), ('011', 'Banco de la Nación Argentina'), ('017', 'Banco BBVA Argentina');

INSERT INTO TA_DEPOSITO (IDDEPOSITO, DESCRIPCION, UNIDADNEGOCIO, Confidencial) VALUES
    ('   1', 'Depósito central', '   1', 0), ('   2', 'Depósito planta norte', '   3', 0);

-- Two receiving reports of branch 0006 of the steel order, into each
-- warehouse; the second one was cancelled.
INSERT INTO MV_STOCK (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, FECHA, IDDEPOSITO, UNEGOCIO, CUENTAPROVEEDOR,
                      CONTROLADOPOR, TC_ORIGEN, IDCOMPROBANTE_ORIGEN, IDARTICULO, DESCRIPCION, IDUNIDAD, CANTIDAD, COSTO,
                      PRECIOVENTA, ANULADO)
SELECT R.TC, R.IDCOMPROBANTE, 0, ROW_NUMBER() OVER (PARTITION BY R.IDCOMPROBANTE ORDER BY I.ID), R.FECHA, R.DEPOSITO,
       '   1', I.CUENTA, R.CONTROLADOPOR, 'OC', '000100000031X', I.IDARTICULO, I.DESCRIPCION, I.IDUNIDAD,
       I.CANTIDAD, I.IMPORTE, ROUND(I.IMPORTE * 1.35, 2), R.ANULADO
FROM (SELECT 'IR' AS TC, '000600000046R' AS IDCOMPROBANTE, '2025-01-20 00:00:00' AS FECHA, '   1' AS DEPOSITO,
             'Juan Pérez' AS CONTROLADOPOR, 0 AS ANULADO
      UNION ALL SELECT 'IR', '000600000047R', '2025-01-22 00:00:00', '   2', 'Marta Gómez', 1) R
JOIN C_MV_CPTEINSUMOS I ON I.TC = 'OC' AND I.IDCOMPROBANTE = '000100000031X'
ORDER BY R.IDCOMPROBANTE, I.ID;

INSERT INTO MV_CPTEACCIONES (TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO_ACCION, FECHAHORA, USUARIO, PC, SYSTEMUSER) VALUES
    ('IR', '000600000046R', 0, 'A', '2025-01-20 08:40:00', 'jperez', 'PUESTO-02', 'jperez.stock'),
    ('IR', '000600000047R', 0, 'A', '2025-01-22 09:10:00', 'jperez', 'PUESTO-02', 'jperez.stock'),
    ('IR', '000600000047R', 0, 'B', '2025-01-23 15:30:00', 'admin', 'PUESTO-01', 'admin.stock');

-- Two payments of branch 0006 to their suppliers, with their accounting
-- entries: the supplier's line on the suppliers' ledger account (no means
-- of payment), and the means: a bank cheque with its number, bank and due
-- date and cash for the maintenance supplier's three invoices; a card in
-- three instalments for the fuel supplier's two.
CREATE TEMP TABLE demo_pago AS
SELECT '000600000001X' AS IDCOMPROBANTE, '2025-03-31 00:00:00' AS FECHA, C.CUENTA AS CUENTA, C.NOMBRE AS NOMBRE,
       SUM(C.TOTAL) AS TOTAL, 3 AS MES, 501 AS ASIENTO
FROM demo_cabecera C WHERE C.TC = 'FCC' AND C.IDCOMPROBANTE IN ('000200005276A', '000200005309A', '000200005325A')
GROUP BY C.CUENTA, C.NOMBRE
UNION ALL
SELECT '000600000002X', '2025-04-15 00:00:00', C.CUENTA, C.NOMBRE, SUM(C.TOTAL), 4, 502
FROM demo_cabecera C WHERE C.TC = 'FCC' AND C.IDCOMPROBANTE IN ('000100005298A', '000100005331A')
GROUP BY C.CUENTA, C.NOMBRE;

INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, NOMBRE, DOMICILIO, LOCALIDAD, CODIGOPOSTAL,
                     TELEFONO, COMENTARIOS, UNEGOCIO, MONEDA, cotizacion, IMPORTE, RETGAN_IMPORTE, IMPDESCUENTO1,
                     IMPDESCUENTO2, IMPDESCUENTO3, IMPDESCUENTO4, FechaHora_Grabacion)
SELECT 'PG', P.IDCOMPROBANTE, 0, P.FECHA, P.CUENTA, P.NOMBRE, D.DOMICILIO, D.LOCALIDAD, D.CODIGOPOSTAL, D.TELEFONO,
       CASE P.MES WHEN 3 THEN 'Pago con cheque y efectivo' ELSE 'Pago con tarjeta en 3 cuotas' END, '   1', '   1', 1,
       P.TOTAL, CASE P.MES WHEN 3 THEN 0 END, 0, 0, 0, 0, P.FECHA
FROM demo_pago P JOIN demo_proveedor_datos D ON D.CODIGO = P.CUENTA;

INSERT INTO MV_APLICACION (TC, SUCURSAL, NUMERO, LETRA, IDCOMPROBANTE, TCO_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN,
                           LETRA_ORIGEN, IDCOMPROBANTE_ORIGEN, CUENTA, IMPORTE, TC_PRINT, IDCOMPROBANTE_PRINT)
SELECT 'PG', '0006', substr(P.IDCOMPROBANTE, 5, 8), 'X', P.IDCOMPROBANTE, C.TC, C.SUCURSAL, C.NUMERO, C.LETRA,
       C.IDCOMPROBANTE, C.CUENTA, C.TOTAL, 'PG', P.IDCOMPROBANTE
FROM demo_pago P
JOIN demo_cabecera C ON C.CUENTA = P.CUENTA AND C.TC = 'FCC'
                    AND C.IDCOMPROBANTE IN ('000200005276A', '000200005309A', '000200005325A', '000100005298A',
                                            '000100005331A')
ORDER BY P.IDCOMPROBANTE, C.FECHA;

INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, FECHA, [DEBE-HABER],
                         IMPORTE, MONEDA, TC, SUCURSAL, NUMERO, LETRA, DETALLE, CABCUENTA, USUARIO, UNEGOCIO,
                         NROCOMPROBANTEBANCARIO, IdBanco, VENCIMIENTO, tj_cuotas)
SELECT 2025, P.MES, P.ASIENTO, '   5', IFNULL(M.CUENTA, '21010101'), M.SEC, P.FECHA, M.DH,
       CASE WHEN M.SEC = 3 THEN ROUND(P.TOTAL - ROUND(P.TOTAL * 0.8, 2), 2) ELSE ROUND(P.TOTAL * M.PARTE, 2) END,
       '   1', 'PG', '0006', substr(P.IDCOMPROBANTE, 5, 8), 'X',
       'PG 0006-' || substr(P.IDCOMPROBANTE, 5, 8) || ' ' || P.NOMBRE, P.CUENTA, 'mgarcia', '   1', M.CHEQUE, M.BANCO,
       M.VENCE, M.CUOTAS
FROM demo_pago P
JOIN (SELECT 3 AS MES, 1 AS SEC, NULL AS CUENTA, 'D' AS DH, 1.0 AS PARTE, NULL AS CHEQUE, NULL AS BANCO,
             NULL AS VENCE, NULL AS CUOTAS
      UNION ALL SELECT 3, 2, '11010201', 'H', 0.8, '00045871', '011', '2025-04-30 00:00:00', NULL
      UNION ALL SELECT 3, 3, '11010101', 'H', 0.2, NULL, NULL, NULL, NULL
      UNION ALL SELECT 4, 1, NULL, 'D', 1.0, NULL, NULL, NULL, NULL
      UNION ALL SELECT 4, 2, '11010201', 'H', 1.0, '4509-7781', '007', '2025-05-15 00:00:00', 3) M ON M.MES = P.MES
ORDER BY P.MES, M.SEC;

INSERT INTO MV_CPTEACCIONES (TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO_ACCION, FECHAHORA, USUARIO, PC, SYSTEMUSER,
                             Tipo_Reg, Mes_Operativo, NumeroAsiento)
SELECT 'PG', P.IDCOMPROBANTE, 0, 'A', substr(P.FECHA, 1, 10) || ' 11:30:00', 'mgarcia', 'PUESTO-01',
       'mgarcia.tesoreria', '   5', P.MES, P.ASIENTO
FROM demo_pago P;

DROP TABLE demo_pago;
-- The sale side, branch 0007: Martín Oliveira, a supplier, is also a
-- customer. His tractor's repair is invoiced to him (parts at 10.5 % VAT,
-- labour at 21 %, the work in minutes); one of his own invoices compensates
-- part of it and his receipt settles the rest.
INSERT INTO TA_VENDEDORES (IDVENDEDOR, NOMBRE) VALUES ('V07', 'Ramiro Quiroga');
INSERT INTO TA_CPRA_VTA (IDCOND_CPRA_VTA, DESCRIPCION) VALUES ('CC30', 'Cuenta corriente a 30 días');

INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, NOMBRE, DOMICILIO, LOCALIDAD, CODIGOPOSTAL,
                     TELEFONO, COMENTARIOS, OBSERVACIONES, UNEGOCIO, MONEDA, cotizacion, IMPORTE, IMPORTE_S_IVA,
                     AlicIva, ImporteIva, AlicIva2, ImporteIva2, MODELO, SERIE, FECHAESTINICIO, FECHAESTFIN,
                     IdVendedor, IDCOND_CPRA_VTA, FechaHora_Grabacion, PORCDESCUENTO1, IMPDESCUENTO1, PORCDESCUENTO2,
                     IMPDESCUENTO2, PORCDESCUENTO3, IMPDESCUENTO3, PORCDESCUENTO4, IMPDESCUENTO4,
                     ImporteImpuestosInternos, AlicIvaRec, ImporteIvaRec) VALUES
    ('FC', '000700000001B', 0, '2025-02-14 00:00:00', 'P0013', 'Martín Oliveira', 'Los Álamos 45', 'Villa Allende',
     '5105', '03543 43-1234', 'Reparación de tractor en taller', 'Retira el cliente', '   1', '   1', 1, 341075,
     287000, 21, 47880, 10.5, 6195, 'Tractor TR-120 4x4', 'SN 48213-K', '2025-02-10 08:00:00', '2025-02-13 17:30:00',
     'V07', 'CC30', '2025-02-14 09:10:00', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
    ('CB', '000700000001X', 0, '2025-02-28 00:00:00', 'P0013', 'Martín Oliveira', 'Los Álamos 45', 'Villa Allende',
     '5105', '03543 43-1234', 'Saldo de la reparación del tractor', NULL, '   1', '   1', 1, 194419.76, NULL,
     NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'V07', NULL, '2025-02-28 11:20:00', NULL, NULL, NULL, NULL,
     NULL, NULL, NULL, NULL, NULL, NULL, NULL);

INSERT INTO MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION, IDUNIDAD, CANTIDAD, IMPORTE,
                            TOTAL, IMPORTEDTO) VALUES
    ('FC', '000700000001B', 0, 'REP-FILT', 'Filtro de aceite', 'UN', 2, 8500, 17000, 0),
    ('FC', '000700000001B', 0, 'REP-JUNT', 'Juego de juntas de tapa de cilindros', 'UN', 1, 42000, 42000, 0);

INSERT INTO MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDTAREA, DESCRIPCION, HORAS, VALORHORA, TOTAL) VALUES
    ('FC', '000700000001B', 0, 'T-DIAG', 'Diagnóstico del motor', 90, 24000, 36000),
    ('FC', '000700000001B', 0, 'T-TAPA', 'Rectificado y armado de la tapa de cilindros', 480, 24000, 192000);

INSERT INTO MV_CPTE_OBSERV (TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO_OBS, OBSERVACION, IMPORTE) VALUES
    ('FC', '000700000001B', 0, 'EN', 'Equipo traído al taller por el cliente', NULL),
    ('FC', '000700000001B', 0, 'PP', 'Garantía de 60 días sobre la mano de obra', NULL);

INSERT INTO MV_APLICACION (TC, SUCURSAL, NUMERO, LETRA, IDCOMPROBANTE, TCO_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN,
                           LETRA_ORIGEN, IDCOMPROBANTE_ORIGEN, CUENTA, IMPORTE, TC_PRINT, IDCOMPROBANTE_PRINT)
SELECT C.TC, C.SUCURSAL, C.NUMERO, C.LETRA, C.IDCOMPROBANTE, 'FC', '0007', '00000001', 'B', '000700000001B', C.CUENTA,
       C.TOTAL, C.TC, C.IDCOMPROBANTE
FROM demo_cabecera C WHERE C.TC = 'FCC' AND C.CUENTA = 'P0013' AND C.IDCOMPROBANTE = '000100003068C';

INSERT INTO MV_APLICACION (TC, SUCURSAL, NUMERO, LETRA, IDCOMPROBANTE, TCO_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN,
                           LETRA_ORIGEN, IDCOMPROBANTE_ORIGEN, CUENTA, IMPORTE, TC_PRINT, IDCOMPROBANTE_PRINT) VALUES
    ('CB', '0007', '00000001', 'X', '000700000001X', 'FC', '0007', '00000001', 'B', '000700000001B', 'P0013',
     194419.76, 'CB', '000700000001X');

INSERT INTO MV_CPTEACCIONES (TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO_ACCION, FECHAHORA, USUARIO, PC, SYSTEMUSER) VALUES
    ('FC', '000700000001B', 0, 'A', '2025-02-14 09:10:00', 'mgarcia', 'PUESTO-01', 'mgarcia.ventas'),
    ('CB', '000700000001X', 0, 'A', '2025-02-28 11:20:00', 'mgarcia', 'PUESTO-01', 'mgarcia.tesoreria');

-- Their entries: his current account with the company (the one his
-- purchases are posted to), sales and VAT; the cash received.
INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, FECHA, [DEBE-HABER],
                         IMPORTE, MONEDA, TC, SUCURSAL, NUMERO, LETRA, DETALLE, CABCUENTA, USUARIO, UNEGOCIO) VALUES
    (2025, 2, 701, '   1', '21010101', 1, '2025-02-14 00:00:00', 'D', 341075, '   1', 'FC', '0007', '00000001', 'B',
     'FC 0007-00000001 Martín Oliveira', 'P0013', 'mgarcia', '   1'),
    (2025, 2, 701, '   1', '41010101', 2, '2025-02-14 00:00:00', 'H', 287000, '   1', 'FC', '0007', '00000001', 'B',
     'FC 0007-00000001 Martín Oliveira', 'P0013', 'mgarcia', '   1'),
    (2025, 2, 701, '   1', '11020101', 3, '2025-02-14 00:00:00', 'H', 54075, '   1', 'FC', '0007', '00000001', 'B',
     'FC 0007-00000001 Martín Oliveira', 'P0013', 'mgarcia', '   1'),
    (2025, 2, 702, '   1', '11010101', 1, '2025-02-28 00:00:00', 'D', 194419.76, '   1', 'CB', '0007', '00000001',
     'X', 'CB 0007-00000001 Martín Oliveira', 'P0013', 'mgarcia', '   1'),
    (2025, 2, 702, '   1', '21010101', 2, '2025-02-28 00:00:00', 'H', 194419.76, '   1', 'CB', '0007', '00000001',
     'X', 'CB 0007-00000001 Martín Oliveira', 'P0013', 'mgarcia', '   1');

DROP TABLE demo_articulo;
DROP TABLE demo_cabecera;
DROP TABLE demo_proveedor_datos;
