-- Master data of the demo company, shared by the demo database and the
-- generated benchmark databases: settings, business units, users, periods,
-- cost centres, chart of accounts, distributions and voucher types.

INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux, PoliticaNegocio) VALUES
    ('DATOS', 'NOMBRE', 'Metalúrgica San Roque S.A.', '', 0),
    ('DATOS', 'PERIODO', '2025', '', 0),
    ('DATOS', 'Digitos_Capitulo', '1', '', 0),
    ('DATOS', 'Digitos_SubCapitulo', '1', '', 0),
    ('DATOS', 'Digitos_Rubro', '2', '', 0),
    ('DATOS', 'Digitos_SubRubro', '2', '', 0),
    ('DATOS', 'Digitos_Cuenta', '2', '', 0),
    ('DATOS', 'Digitos_SubCuenta', '0', '', 0),
    ('DATOS', 'CantidadDecimales', '2', '', 0),
    ('DATOS', 'USACCOSTO', 'SI', '', 0),
    ('DATOS', 'SS_CONFIDENCIALIDAD', 'NO', '', 0),
    ('DATOS', 'CFondo', '12648447', '', 0),
    ('DATOS', 'CLetra', '0', '', 0),
    ('DATOS', 'THEME', '1', '', 0),
    ('DATOS', 'UTILIZARFECHADIA', 'NO', '', 0),
    ('DATOS', 'CONDIVAEMPRESA', '1', '', 0),
    ('DATOS', 'Top_Default', '1000', '', 0),
    ('DATOS', 'TituloClientes', 'Clientes', '', 0),
    ('DATOS', 'TituloProveedores', 'Proveedores', '', 0),
    ('DATOS', 'MostrarStockenConsultas', 'NO', '', 0),
    ('DATOS', 'UsaConsultaLike', 'SI', '', 0),
    ('DATOS', 'UsaMultilesMonedas', 'NO', '', 0),
    ('DATOS', 'UsaFacturaProforma', 'NO', '', 0),
    ('DATOS', 'ModuloOrdenDeTrabajo', 'NO', '', 0),
    ('DATOS', 'MADERERA', 'NO', '', 0),
    ('DATOS', 'CuentaDesCuentosObtenidos', '42010101', '', 0);

INSERT INTO TA_UNIDADNEGOCIO (CODIGO, DESCRIPCION) VALUES
    ('   1', 'Casa central'),
    ('   2', 'Sucursal Rosario'),
    ('   3', 'Sucursal Córdoba');

INSERT INTO TA_USUARIOS (Nombre, Administrador, UNegocio, verproforma) VALUES
    ('admin', 1, '   1', 1),
    ('mgarcia', 0, '   1', 0),
    ('jperez', 0, '   2', 0),
    ('lfernandez', 0, '   3', 0);

INSERT INTO TA_MENU (Clave, Proceso, Nombre) VALUES
    ('CONT01', 'reparte-centros', 'Distribución de centros de costos'),
    ('CONT02', 'asientos', 'Asientos contables'),
    ('COMP01', 'compras', 'Comprobantes de compra');

INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES
    ('admin', 'CONT01'),
    ('admin', 'CONT02'),
    ('admin', 'COMP01'),
    ('mgarcia', 'CONT01'),
    ('mgarcia', 'CONT02'),
    ('jperez', 'COMP01'),
    ('lfernandez', 'CONT01');

INSERT INTO MV_EJERCICIOS (PERIODO, DESCRIPCION, [FECHA DESDE], [FECHA HASTA], CERRADO) VALUES
    (2025, 'Ejercicio 2025', '2025-01-01 00:00:00', '2025-12-31 00:00:00', 0);

-- Cost centres: the one-digit codes are titles of the codes below them.
INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION, Titulo) VALUES
    ('1', 'ADMINISTRACIÓN', 1),
    ('101', 'Gerencia general', 0),
    ('102', 'Contabilidad y finanzas', 0),
    ('103', 'Sistemas', 0),
    ('2', 'PRODUCCIÓN', 1),
    ('201', 'Planta Norte', 0),
    ('202', 'Planta Sur', 0),
    ('203', 'Mantenimiento', 0),
    ('3', 'COMERCIAL', 1),
    ('301', 'Ventas', 0),
    ('302', 'Marketing', 0),
    ('303', 'Logística', 0);

-- Chart of accounts: levels of 1, 1, 2, 2 and 2 digits; the eight-digit
-- accounts take entries.
INSERT INTO MA_CUENTAS (Codigo, CodigoOpcional, Descripcion, Imputable, MedioDePago, TipoVista, USACCOSTOS, CC_DIST, Confidencial) VALUES
    ('1', NULL, 'ACTIVO', 0, NULL, NULL, 0, NULL, 0),
    ('11', NULL, 'ACTIVO CORRIENTE', 0, NULL, NULL, 0, NULL, 0),
    ('1101', NULL, 'CAJA Y BANCOS', 0, NULL, NULL, 0, NULL, 0),
    ('110101', NULL, 'CAJA', 0, NULL, NULL, 0, NULL, 0),
    ('11010101', 'CAJA', 'Caja moneda nacional', 1, 'EF', NULL, 0, NULL, 0),
    ('110102', NULL, 'BANCOS', 0, NULL, NULL, 0, NULL, 0),
    ('11010201', 'BNA', 'Banco Provincial cuenta corriente', 1, 'CH', 'BC', 0, NULL, 0),
    ('1102', NULL, 'CRÉDITOS FISCALES', 0, NULL, NULL, 0, NULL, 0),
    ('110201', NULL, 'IVA', 0, NULL, NULL, 0, NULL, 0),
    ('11020101', 'IVACF', 'IVA crédito fiscal', 1, NULL, NULL, 0, NULL, 0),
    ('11020102', 'PERCIVA', 'Percepciones de IVA sufridas', 1, NULL, NULL, 0, NULL, 0),
    ('2', NULL, 'PASIVO', 0, NULL, NULL, 0, NULL, 0),
    ('21', NULL, 'PASIVO CORRIENTE', 0, NULL, NULL, 0, NULL, 0),
    ('2101', NULL, 'DEUDAS COMERCIALES', 0, NULL, NULL, 0, NULL, 0),
    ('210101', NULL, 'PROVEEDORES', 0, NULL, NULL, 0, NULL, 0),
    ('21010101', 'PROV', 'Proveedores', 1, NULL, NULL, 0, NULL, 0),
    ('2102', NULL, 'DEUDAS FISCALES', 0, NULL, NULL, 0, NULL, 0),
    ('210201', NULL, 'RETENCIONES A DEPOSITAR', 0, NULL, NULL, 0, NULL, 0),
    ('21020101', 'RETIVA', 'Retenciones de IVA a depositar', 1, 'RI', NULL, 0, NULL, 0),
    ('21020102', 'RETGAN', 'Retenciones de ganancias a depositar', 1, 'RG', NULL, 0, NULL, 0),
    ('3', NULL, 'PATRIMONIO NETO', 0, NULL, NULL, 0, NULL, 0),
    ('31', NULL, 'CAPITAL', 0, NULL, NULL, 0, NULL, 0),
    ('3101', NULL, 'CAPITAL SUSCRIPTO', 0, NULL, NULL, 0, NULL, 0),
    ('310101', NULL, 'CAPITAL SOCIAL', 0, NULL, NULL, 0, NULL, 0),
    ('31010101', 'CAPITAL', 'Capital social', 1, NULL, NULL, 0, NULL, 0),
    ('4', NULL, 'INGRESOS', 0, NULL, NULL, 0, NULL, 0),
    ('41', NULL, 'VENTAS', 0, NULL, NULL, 0, NULL, 0),
    ('4101', NULL, 'VENTAS DE PRODUCTOS', 0, NULL, NULL, 0, NULL, 0),
    ('410101', NULL, 'VENTAS MERCADO INTERNO', 0, NULL, NULL, 0, NULL, 0),
    ('41010101', 'VENTAS', 'Ventas mercado interno', 1, NULL, NULL, 0, NULL, 0),
    ('42', NULL, 'OTROS INGRESOS', 0, NULL, NULL, 0, NULL, 0),
    ('4201', NULL, 'INGRESOS FINANCIEROS', 0, NULL, NULL, 0, NULL, 0),
    ('420101', NULL, 'DESCUENTOS', 0, NULL, NULL, 0, NULL, 0),
    ('42010101', 'DESCOBT', 'Descuentos obtenidos', 1, NULL, NULL, 0, NULL, 0),
    ('5', NULL, 'EGRESOS', 0, NULL, NULL, 0, NULL, 0),
    ('51', NULL, 'COSTO DE PRODUCCIÓN', 0, NULL, NULL, 0, NULL, 0),
    ('5101', NULL, 'MATERIALES', 0, NULL, NULL, 0, NULL, 0),
    ('510101', NULL, 'MATERIAS PRIMAS E INSUMOS', 0, NULL, NULL, 0, NULL, 0),
    ('51010101', 'MATPRI', 'Materias primas', 1, NULL, NULL, 1, NULL, 0),
    ('51010102', 'INSUMOS', 'Insumos de fabricación', 1, NULL, NULL, 1, '   2', 0),
    ('5102', NULL, 'GASTOS DE FABRICACIÓN', 0, NULL, NULL, 0, NULL, 0),
    ('510201', NULL, 'SERVICIOS DE PLANTA', 0, NULL, NULL, 0, NULL, 0),
    ('51020101', 'ENERGIA', 'Energía eléctrica', 1, NULL, NULL, 1, '   1', 0),
    ('51020102', 'MANTEN', 'Mantenimiento y reparaciones', 1, NULL, NULL, 1, NULL, 0),
    ('51020103', 'FLETES', 'Fletes y acarreos', 1, NULL, NULL, 1, NULL, 0),
    ('52', NULL, 'GASTOS DE ADMINISTRACIÓN', 0, NULL, NULL, 0, NULL, 0),
    ('5201', NULL, 'GASTOS GENERALES', 0, NULL, NULL, 0, NULL, 0),
    ('520101', NULL, 'GASTOS DE OFICINA', 0, NULL, NULL, 0, NULL, 0),
    ('52010101', 'PAPEL', 'Papelería y útiles', 1, NULL, NULL, 1, '   3', 0),
    ('52010102', 'LIMPIEZA', 'Servicios de limpieza', 1, NULL, NULL, 1, NULL, 0),
    ('52010103', 'HONOR', 'Honorarios profesionales', 1, NULL, NULL, 1, '   4', 0),
    ('52010104', 'TELEF', 'Telefonía e internet', 1, NULL, NULL, 1, '   1', 0),
    ('52010105', 'ALQUIL', 'Alquileres', 1, NULL, NULL, 1, NULL, 0),
    ('52010106', 'HONDIR', 'Honorarios de directorio', 1, NULL, NULL, 1, '   3', 1),
    ('53', NULL, 'GASTOS DE COMERCIALIZACIÓN', 0, NULL, NULL, 0, NULL, 0),
    ('5301', NULL, 'GASTOS DE VENTAS', 0, NULL, NULL, 0, NULL, 0),
    ('530101', NULL, 'PROMOCIÓN Y DISTRIBUCIÓN', 0, NULL, NULL, 0, NULL, 0),
    ('53010101', 'PUBLIC', 'Publicidad y propaganda', 1, NULL, NULL, 1, '   5', 0),
    ('53010102', 'COMBUS', 'Combustibles y lubricantes', 1, NULL, NULL, 1, NULL, 0);

-- Stored distribution codes (their percentages add up to 100).
INSERT INTO MA_CUENTAS_CCDIST (CODIGO, NOMBRE, CONCEPTO, CCOSTO, PORCENTAJE, PIDECONFIRMACION) VALUES
    ('   1', 'Gastos generales', 'Prorrateo por superficie', '101', 20, 1),
    ('   1', 'Gastos generales', 'Prorrateo por superficie', '102', 15, 1),
    ('   1', 'Gastos generales', 'Prorrateo por superficie', '103', 10, 1),
    ('   1', 'Gastos generales', 'Prorrateo por superficie', '201', 25, 1),
    ('   1', 'Gastos generales', 'Prorrateo por superficie', '202', 20, 1),
    ('   1', 'Gastos generales', 'Prorrateo por superficie', '301', 10, 1),
    ('   2', 'Producción', 'Partes iguales entre plantas', '201', 50, 1),
    ('   2', 'Producción', 'Partes iguales entre plantas', '202', 50, 1),
    ('   3', 'Administración', 'Dotación de personal', '101', 40, 0),
    ('   3', 'Administración', 'Dotación de personal', '102', 40, 0),
    ('   3', 'Administración', 'Dotación de personal', '103', 20, 0),
    ('   4', 'Administración y comercial', 'Horas asignadas', '101', 30, 0),
    ('   4', 'Administración y comercial', 'Horas asignadas', '102', 20, 0),
    ('   4', 'Administración y comercial', 'Horas asignadas', '301', 30, 0),
    ('   4', 'Administración y comercial', 'Horas asignadas', '302', 20, 0),
    ('   5', 'Comercial', 'Presupuesto comercial', '301', 50, 1),
    ('   5', 'Comercial', 'Presupuesto comercial', '302', 30, 1),
    ('   5', 'Comercial', 'Presupuesto comercial', '303', 20, 1);

-- Accounts' own distributions; maintenance varies by business unit.
INSERT INTO MA_CUENTASCCOSTO (CODIGO, CCOSTO, PORCENTAJE, VARIABLEPORUD, PIDECONFIRMACION) VALUES
    ('51010101', '201', 60, 0, 1),
    ('51010101', '202', 40, 0, 1),
    ('51020102', '203', 100, 1, 0),
    ('52010102', '101', 25, 0, 1),
    ('52010102', '102', 25, 0, 1),
    ('52010102', '201', 25, 0, 1),
    ('52010102', '202', 25, 0, 1),
    ('52010105', '101', 50, 0, 0),
    ('52010105', '301', 50, 0, 0),
    ('53010102', '301', 30, 0, 1),
    ('53010102', '303', 70, 0, 1);

INSERT INTO MA_CUENTASCCOSTO_UNEG (CODIGO, UNEGOCIO, CCOSTO, PORCENTAJE) VALUES
    ('51020102', '   1', '203', 100),
    ('51020102', '   2', '201', 70),
    ('51020102', '   2', '203', 30),
    ('51020102', '   3', '202', 100);

-- Voucher types. SISTEMA names the module that issues each one; the
-- programs compare 'COMPRAS' (purchases, kept in C_MV_CPTE), 'STOCK' (stock
-- vouchers, kept in MV_STOCK) and 'CONTABLE' (accounting entries).
INSERT INTO TA_COMPROBANTES (CODIGO, DESCRIPCION, SISTEMA) VALUES
    ('FCC', 'Factura de compra', 'COMPRAS'),
    ('NCC', 'Nota de crédito de compra', 'COMPRAS'),
    ('NDC', 'Nota de débito de compra', 'COMPRAS'),
    ('OC', 'Orden de compra', 'COMPRAS'),
    ('RMC', 'Remito de compra', 'COMPRAS'),
    ('LNCC', 'Nota de crédito de compra (libro)', 'COMPRAS'),
    ('LNDC', 'Nota de débito de compra (libro)', 'COMPRAS'),
    ('NCCP', 'Nota de crédito de compra proforma', 'COMPRAS'),
    ('FPC', 'Factura proforma de compra', 'COMPRAS'),
    ('NCPE', 'Nota de crédito de proveedor', 'COMPRAS'),
    ('NDPR', 'Nota de débito de proveedor', 'COMPRAS'),
    ('FC', 'Factura de venta', 'VENTAS'),
    ('FCE', 'Factura de crédito electrónica', 'VENTAS'),
    ('NC', 'Nota de crédito de venta', 'VENTAS'),
    ('ND', 'Nota de débito de venta', 'VENTAS'),
    ('FP', 'Factura proforma', 'VENTAS'),
    ('NCFP', 'Nota de crédito proforma', 'VENTAS'),
    ('TK', 'Ticket', 'VENTAS'),
    ('TKFC', 'Ticket factura', 'VENTAS'),
    ('RM', 'Remito', 'VENTAS'),
    ('NP', 'Nota de pedido', 'VENTAS'),
    ('OT', 'Orden de trabajo', 'VENTAS'),
    ('PR', 'Presupuesto', 'VENTAS'),
    ('PE', 'Pedido', 'VENTAS'),
    ('PEC', 'Comanda', 'VENTAS'),
    ('PECO', 'Comanda de cocina', 'VENTAS'),
    ('PEBA', 'Comanda de barra', 'VENTAS'),
    ('PEBR', 'Comanda de barra 2', 'VENTAS'),
    ('T3', 'Comprobante de terceros', 'VENTAS'),
    ('VJ', 'Viaje', 'VENTAS'),
    ('IR', 'Informe de recepción', 'STOCK'),
    ('CB', 'Recibo de cobranza', 'COBRANZAS'),
    ('CBCT', 'Recibo de contado', 'COBRANZAS'),
    ('CBFP', 'Recibo de factura proforma', 'COBRANZAS'),
    ('OP', 'Orden de pago', 'PAGOS'),
    ('PG', 'Pago a proveedor', 'PAGOS'),
    ('OPG', 'Orden de pago a proveedor', 'PAGOS'),
    ('PGFP', 'Pago de factura proforma', 'PAGOS'),
    ('IBR', 'Retención de ingresos brutos', 'PAGOS'),
    ('IVA', 'Retención de IVA', 'PAGOS'),
    ('GAN', 'Retención de ganancias', 'PAGOS'),
    ('AS', 'Asiento manual', 'CONTABLE');

-- Entry types: 1 general journal, 2 purchases, 3 sales, 4 cash and banks.
INSERT INTO MA_SUBDIARIOSCOMPROBANTES (TC, SUBDIARIO) VALUES
    ('FCC', '   2'),
    ('NCC', '   2'),
    ('NDC', '   2'),
    ('FC', '   3'),
    ('NC', '   3'),
    ('CB', '   4'),
    ('OP', '   4'),
    ('AS', '   1');
