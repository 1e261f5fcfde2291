-- Demo rows for the receipt and payment print data (branch 0004). Runs after
-- demo_impresion.sql. Every account a receipt line uses carries no cost
-- centres, so the review window's lists are not touched.

-- Accounts of the means of payment and withholdings that the chart lacks:
-- card coupons, third-party cheques, withholdings suffered and the
-- customers' account.
INSERT INTO MA_CUENTAS (Codigo, CodigoOpcional, Descripcion, Imputable, MedioDePago, TipoVista, USACCOSTOS, CC_DIST, Confidencial) VALUES
    ('11010102', 'CUPONES', 'Cupones de tarjeta', 1, 'TJ', NULL, 0, NULL, 0),
    ('11010103', 'VALORES', 'Valores a depositar', 1, 'CH', NULL, 0, NULL, 0),
    ('11020103', 'RETSUSS', 'Retenciones de SUSS sufridas', 1, 'RO', NULL, 0, NULL, 0),
    ('11020104', 'RETIBSUF', 'Retenciones de ingresos brutos sufridas', 1, 'RB', NULL, 0, NULL, 0),
    ('1103', NULL, 'CRÉDITOS POR VENTAS', 0, NULL, NULL, 0, NULL, 0),
    ('110301', NULL, 'DEUDORES', 0, NULL, NULL, 0, NULL, 0),
    ('11030101', 'DEUDORES', 'Deudores por ventas', 1, NULL, NULL, 0, NULL, 0);

-- The tax table: withholding accounts of receipts and payments and the
-- discount account of receipts; payments take theirs from the setting.
INSERT INTO TA_CUENTASIVA (CB_RETIVA, CB_RETGAN, CB_RETIB, CB_DESCUENTO, PG_RETIVA, PG_RETGAN, PG_RETIB,
                           PG_DESCUENTO, CFI_RETPERC, CFI_RETIGAN, CFI_RETIBTOS) VALUES
    ('21020101', '21020102', '11020104', '42010101', '', '', '', '', '21020101', '21020102', '11020104');

-- Receipts print two copies of up to 12 rows; cheques show the drawer's
-- tax number; the SUSS withholding account. Payments take their discount
-- account from the company's CuentaDesCuentosObtenidos.
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux, PoliticaNegocio) VALUES
    ('DATOS', 'CobranzasCopiasPorPagina', '2', '', 0),
    ('DATOS', 'CobranzasItems', '12', '', 0),
    ('DATOS', 'IncluirCuitLibrador', 'SI', '', 0),
    ('DATOS', 'CTA_RET_OTRA_11020103', 'SU', '', 0);

INSERT INTO TA_BANCOS (IDBANCO, DESCRIPCION) VALUES
    ('0011', 'Banco de la Nación'),
    ('0285', 'Banco Macro');

-- Customer invoices and a credit note of branch 0004, with what they
-- print: the customer's tax number, address and VAT condition, the net
-- amount and its VAT, and their lines at net prices.
INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, NOMBRE, DOMICILIO, LOCALIDAD, CondicionIva,
                     documentotipo, documentonumero, UNEGOCIO, MONEDA, cotizacion, IMPORTE, IMPORTE_S_IVA, AlicIva,
                     ImporteIva, FechaHora_Grabacion) VALUES
    ('FC', '000400000101A', 0, '2025-04-01 00:00:00', 'C0001', 'Construcciones del Sur S.A.', 'Av. San Martín 1450',
     'Córdoba', 'RI', 80, '30-70987654-3', '   1', '   1', 1, 10000, 8264.46, 21, 1735.54, '2025-04-01 09:00:00'),
    ('FC', '000400000102A', 0, '2025-04-03 00:00:00', 'C0001', 'Construcciones del Sur S.A.', 'Av. San Martín 1450',
     'Córdoba', 'RI', 80, '30-70987654-3', '   1', '   1', 1, 5000, 4132.23, 21, 867.77, '2025-04-03 09:00:00'),
    ('FC', '000400000103A', 0, '2025-04-04 00:00:00', 'C0002', 'Exportadora Andina S.A.', 'Ruta 9 km 12', 'Rosario',
     'RI', 80, '30-71555444-1', '   1', '   1', 1, 8000, 6611.57, 21, 1388.43, '2025-04-04 09:00:00'),
    ('NC', '000400000011A', 0, '2025-04-05 00:00:00', 'C0001', 'Construcciones del Sur S.A.', 'Av. San Martín 1450',
     'Córdoba', 'RI', 80, '30-70987654-3', '   1', '   1', 1, 500, 413.22, 21, 86.78, '2025-04-05 09:00:00');

INSERT INTO MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION, IDUNIDAD, CANTIDAD, IMPORTE,
                            PorcDto, TOTAL, IMPORTE_S_IVA, AlicIVA, Impuestos, CantidadUd, IdUnidadBase, Equiv_UDBase,
                            CANTIDAD_ORIGEN) VALUES
    ('FC', '000400000101A', 0, 'CHA-304', 'Chapa inoxidable 304 de 1 mm', 'UN', 5, 1200, 0, 6000, 1200, 21, 0, 5, 'UN',
     1, 0),
    ('FC', '000400000101A', 0, 'SRV-ASE', 'Servicio de asesoría técnica', 'HS', 1, 2264.46, 0, 2264.46, 2264.46, 21, 0,
     1, 'HS', 1, 0),
    ('FC', '000400000102A', 0, 'ELE-06', 'Electrodos de 2,5 mm (caja)', 'CJ', 1, 2500, 0, 2500, 2500, 21, 0, 1, 'CJ', 1,
     0),
    ('FC', '000400000102A', 0, 'SRV-ASE', 'Servicio de asesoría técnica', 'HS', 1, 1632.23, 0, 1632.23, 1632.23, 21, 0,
     1, 'HS', 1, 0),
    ('FC', '000400000103A', 0, 'AMO-115', 'Amoladora angular 115 mm', 'UN', 2, 2950, 0, 5900, 2950, 21, 0, 2, 'UN', 1,
     0),
    ('FC', '000400000103A', 0, 'SRV-ASE', 'Servicio de asesoría técnica', 'HS', 1, 711.57, 0, 711.57, 711.57, 21, 0, 1,
     'HS', 1, 0),
    ('NC', '000400000011A', 0, 'ELE-06', 'Bonificación sobre la factura 0004-00000102', 'CJ', 1, 413.22,
     0, 413.22, 413.22, 21, 0, 1, 'CJ', 1, 0);

-- The receipts and the payment of branch 0004.
INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, NOMBRE, UNEGOCIO, MONEDA, cotizacion, IMPORTE,
                     FechaHora_Grabacion) VALUES
    ('CB', '000400000001X', 0, '2025-04-10 00:00:00', 'C0001', 'Construcciones del Sur S.A.', '   1', '   1', 1,
     12500, '2025-04-10 09:00:00'),
    ('CB', '000400000002X', 0, '2025-04-11 00:00:00', 'C0002', 'Exportadora Andina S.A.', '   1', '   1', 1, 8000,
     '2025-04-11 09:00:00'),
    ('PG', '000400000001X', 0, '2025-04-12 00:00:00', 'P0001', 'Aceros del Litoral S.A.', '   1', '   1', 1,
     20000, '2025-04-12 09:00:00');

-- Supplier invoices of branch 0004, paid by the payment.
INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, FECHA, NOMBRE, UNEGOCIO, IMPORTE, IMPORTE_S_IVA, AlicIva,
                       ImporteIva) VALUES
    ('FCC', '000400000501A', 'P0001', '2025-04-02 00:00:00', 'Aceros del Litoral S.A.', '   1', 24200, 20000, 21,
     4200),
    ('FCC', '000400000502A', 'P0001', '2025-04-05 00:00:00', 'Aceros del Litoral S.A.', '   1', 6000, 4958.68, 21,
     1041.32),
    ('FCC', '000400000503A', 'P0001', '2025-04-06 00:00:00', 'Aceros del Litoral S.A.', '   1', 4000, 3305.79, 21,
     694.21);

INSERT INTO C_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, CUENTA, IDARTICULO, DESCRIPCION, IDUNIDAD, CANTIDAD, IMPORTE, TOTAL)
VALUES
    ('FCC', '000400000501A', 'P0001', 'CHA-304', 'Chapa inoxidable 304 de 1 mm', 'UN', 20, 1000, 20000),
    ('FCC', '000400000502A', 'P0001', 'ELE-06', 'Electrodos de 2,5 mm (caja)', 'CJ', 2, 2479.34, 4958.68),
    ('FCC', '000400000503A', 'P0001', 'RET-45', 'Retén hidráulico 45 mm', 'UN', 1, 3305.79, 3305.79);

-- What the receipts and the payment apply: the first receipt settles one
-- invoice and part of another, beside the credit note it takes as payment;
-- the second settles its invoice; the payment settles two supplier invoices
-- and part of a third.
INSERT INTO MV_APLICACION (TC, SUCURSAL, NUMERO, LETRA, IDCOMPROBANTE, TCO_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN,
                           LETRA_ORIGEN, IDCOMPROBANTE_ORIGEN, CUENTA, IMPORTE, TC_PRINT, IDCOMPROBANTE_PRINT) VALUES
    ('CB', '0004', '00000001', 'X', '000400000001X', 'FC', '0004', '00000101', 'A', '000400000101A', 'C0001',
     10000, 'CB', '000400000001X'),
    ('CB', '0004', '00000001', 'X', '000400000001X', 'FC', '0004', '00000102', 'A', '000400000102A', 'C0001',
     2500, 'CB', '000400000001X'),
    ('NC', '0004', '00000011', 'A', '000400000011A', 'FC', '0004', '00000102', 'A', '000400000102A', 'C0001',
     500, 'CB', '000400000001X'),
    ('CB', '0004', '00000002', 'X', '000400000002X', 'FC', '0004', '00000103', 'A', '000400000103A', 'C0002',
     8000, 'CB', '000400000002X'),
    ('PG', '0004', '00000001', 'X', '000400000001X', 'FCC', '0004', '00000501', 'A', '000400000501A', 'P0001',
     10000, 'PG', '000400000001X'),
    ('PG', '0004', '00000001', 'X', '000400000001X', 'FCC', '0004', '00000502', 'A', '000400000502A', 'P0001',
     6000, 'PG', '000400000001X'),
    ('PG', '0004', '00000001', 'X', '000400000001X', 'FCC', '0004', '00000503', 'A', '000400000503A', 'P0001',
     4000, 'PG', '000400000001X');

-- The receipts' and the payment's entries: cash, a third-party cheque with
-- its bank and the drawer's tax number, a card in three instalments, VAT
-- and SUSS withholdings, a discount and the customer's own line; the
-- payment by an own cheque less an income-tax withholding.
INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, FECHA, [DEBE-HABER],
                         IMPORTE, MONEDA, TC, SUCURSAL, NUMERO, LETRA, DETALLE, CABCUENTA, USUARIO, UNEGOCIO,
                         NROCOMPROBANTEBANCARIO, IdBanco, VENCIMIENTO, ChPropio, tj_cuotas, TJ_NroCupon, TJ_NroSocio,
                         tj_observaciones) VALUES
    (2025, 4, 9001, '   5', '11010101', 1, '2025-04-10 00:00:00', 'D', 5000, '   1', 'CB', '0004', '00000001', 'X',
     'Cobranza facturas de abril', 'C0001', 'admin', '   1', NULL, NULL, NULL, 0, NULL, NULL, NULL, NULL),
    (2025, 4, 9001, '   5', '11010103', 2, '2025-04-10 00:00:00', 'D', 4000, '   1', 'CB', '0004', '00000001', 'X',
     'Cobranza facturas de abril', 'C0001', 'admin', '   1', 'ch-00012345', '0011', '2025-05-10 00:00:00', 0, NULL,
     NULL, NULL, '30-70987654-3'),
    (2025, 4, 9001, '   5', '11010102', 3, '2025-04-10 00:00:00', 'D', 2500, '   1', 'CB', '0004', '00000001', 'X',
     'Cobranza facturas de abril', 'C0001', 'admin', '   1', NULL, NULL, NULL, 0, 3, 'cp-778', '4509-1122', NULL),
    (2025, 4, 9001, '   5', '21020101', 4, '2025-04-10 00:00:00', 'D', 300, '   1', 'CB', '0004', '00000001', 'X',
     'Cobranza facturas de abril', 'C0001', 'admin', '   1', NULL, NULL, NULL, 0, NULL, NULL, NULL, NULL),
    (2025, 4, 9001, '   5', '11020103', 5, '2025-04-10 00:00:00', 'D', 200, '   1', 'CB', '0004', '00000001', 'X',
     'Cobranza facturas de abril', 'C0001', 'admin', '   1', NULL, NULL, NULL, 0, NULL, NULL, NULL, NULL),
    (2025, 4, 9001, '   5', '42010101', 6, '2025-04-10 00:00:00', 'D', 500, '   1', 'CB', '0004', '00000001', 'X',
     'Cobranza facturas de abril', 'C0001', 'admin', '   1', NULL, NULL, NULL, 0, NULL, NULL, NULL, NULL),
    (2025, 4, 9001, '   5', '11030101', 7, '2025-04-10 00:00:00', 'H', 12500, '   1', 'CB', '0004', '00000001', 'X',
     'Cobranza facturas de abril', 'C0001', 'admin', '   1', NULL, NULL, NULL, 0, NULL, NULL, NULL, NULL),
    (2025, 4, 9002, '   5', '11030101', 1, '2025-04-11 00:00:00', 'H', 8000, '   1', 'CB', '0004', '00000002', 'X',
     'Cobranza factura 0004-00000103', 'C0002', 'admin', '   1', NULL, NULL, NULL, 0, NULL, NULL, NULL, NULL),
    (2025, 4, 9002, '   5', '11010101', 2, '2025-04-11 00:00:00', 'D', 8000, '   1', 'CB', '0004', '00000002', 'X',
     'Cobranza factura 0004-00000103', 'C0002', 'admin', '   1', NULL, NULL, NULL, 0, NULL, NULL, NULL, NULL),
    (2025, 4, 9003, '   5', '21010101', 1, '2025-04-12 00:00:00', 'D', 20000, '   1', 'PG', '0004', '00000001', 'X',
     'Pago factura de acero', 'P0001', 'admin', '   1', NULL, NULL, NULL, 0, NULL, NULL, NULL, NULL),
    (2025, 4, 9003, '   5', '11010201', 2, '2025-04-12 00:00:00', 'H', 18000, '   1', 'PG', '0004', '00000001', 'X',
     'Pago factura de acero', 'P0001', 'admin', '   1', '00004521', '0285', '2025-04-30 00:00:00', 1, NULL, NULL,
     NULL, NULL),
    (2025, 4, 9003, '   5', '21020102', 3, '2025-04-12 00:00:00', 'H', 2000, '   1', 'PG', '0004', '00000001', 'X',
     'Pago factura de acero', 'P0001', 'admin', '   1', NULL, NULL, NULL, 0, NULL, NULL, NULL, NULL);

