-- Rows the corpus statements read and write, in the embedded engine's own
-- dialect, on a database built from schema/. Small on purpose: every
-- expected row of corpus.json can be checked by hand against these.

INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux, PoliticaNegocio) VALUES
    ('DATOS', 'NOMBRE', 'Metalúrgica San Roque S.A.', 'aux', 0),
    ('DATOS', 'THEME', '2', NULL, 0),
    ('DATOS', '[FECHA DESDE]', '01/01/2025', '', 0),
    ('DATOS', 'O''BRIEN', 'con apóstrofo', '', 1),
    ('DATOS', 'TopConsArt', '1000', '', 0);

INSERT INTO TA_UNIDADNEGOCIO (CODIGO, DESCRIPCION) VALUES
    ('   1', 'Casa central'),
    ('   2', 'Sucursal Rosario'),
    ('   3', 'Sucursal Córdoba');

INSERT INTO TA_USUARIOS (Nombre, Administrador, UNegocio, verproforma) VALUES
    ('admin', 1, '   1', 1),
    ('mgarcia', 0, '   2', 0);

INSERT INTO TA_MENU (Clave, Proceso, Nombre) VALUES
    ('CONT01', 'reparte-centros', 'Distribución de centros de costos'),
    ('CONT02', 'REPARTE-CENTROS.EXE', 'Centros de costos (copia)'),
    ('COMP01', 'compras', 'Comprobantes de compra');

INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES
    ('admin', 'CONT01'),
    ('admin', 'COMP01'),
    ('mgarcia', 'CONT02');

INSERT INTO MV_EJERCICIOS (PERIODO, DESCRIPCION, [FECHA DESDE], [FECHA HASTA], CERRADO) VALUES
    (2025, 'Ejercicio 2025', '2025-01-01 00:00:00', '2025-12-31 00:00:00', 0);

INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION, Titulo) VALUES
    ('101', 'Gerencia general', 0),
    ('102', 'Contabilidad', 0),
    ('201', 'Planta Norte', 0);

INSERT INTO MA_CUENTAS (Codigo, CodigoOpcional, Descripcion, Imputable, USACCOSTOS, CC_DIST, Confidencial) VALUES
    ('11020101', 'IVACF', 'IVA crédito fiscal', 1, 0, NULL, 0),
    ('21010101', 'PROV', 'Proveedores', 1, 0, NULL, 0),
    ('51010101', 'MATPRI', 'Materias primas', 1, 1, NULL, 0),
    ('51010102', 'INSUMOS', 'Insumos de fabricación', 1, 1, '   2', 0),
    ('52010101', 'PAPEL', 'Papelería y útiles', 1, 1, '   1', 0),
    ('52010106', 'HONDIR', 'Honorarios de directorio', 1, 1, NULL, 1),
    ('53010101', 'PUBLIC', 'Álamos (alquiler)', 1, 0, NULL, 0);

INSERT INTO MA_CUENTAS_CCDIST (CODIGO, NOMBRE, CONCEPTO, CCOSTO, PORCENTAJE, PIDECONFIRMACION) VALUES
    ('   1', 'Administración', 'Gastos generales', '101', 60, 0),
    ('   1', 'Administración', 'Gastos generales', '102', 40, 0),
    ('   2', 'Planta', 'Producción', '201', 100, 1);

INSERT INTO MA_CUENTASCCOSTO (CODIGO, CCOSTO, PORCENTAJE, VARIABLEPORUD, PIDECONFIRMACION) VALUES
    ('51010101', '101', 25, 1, 0),
    ('51010101', '201', 75, 1, 0);

INSERT INTO MA_CUENTASCCOSTO_UNEG (CODIGO, UNEGOCIO, CCOSTO, PORCENTAJE) VALUES
    ('51010101', '   1', '201', 100),
    ('51010101', '   2', '101', 50),
    ('51010101', '   2', '102', 50);

INSERT INTO TA_COMPROBANTES (CODIGO, DESCRIPCION, SISTEMA) VALUES
    ('FCC', 'Factura de compra', 'COMPRAS'),
    ('NCC', 'Nota de crédito de compra', 'compras'),
    ('FCV', 'Factura de venta', 'VENTAS');

-- Four vouchers: an invoice of three lines (the first with cost centres),
-- an invoice of another user and business unit, a credit note of March and
-- one of the previous period.
INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, FECHA, [DEBE-HABER],
                         IMPORTE, MONEDA, TC, SUCURSAL, NUMERO, LETRA, DETALLE, CABCUENTA, USUARIO, UNEGOCIO) VALUES
    (2025, 1, 10, '   1', '51010101', 1, '2025-01-03 00:00:00', 'D', 1000.5, '   1', 'FCC', '0001', '00001260', 'A',
     'Acero <laminado> & co', '21010101', 'admin', '   1'),
    (2025, 1, 10, '   1', '11020101', 2, '2025-01-03 00:00:00', 'D', 210.105, '   1', 'FCC', '0001', '00001260', 'A',
     NULL, '21010101', 'admin', '   1'),
    (2025, 1, 10, '   1', '21010101', 3, '2025-01-03 00:00:00', 'H', 1210.605, '   1', 'FCC', '0001', '00001260', 'A',
     'Proveedor', '21010101', 'admin', '   1'),
    (2025, 2, 11, '   1', '52010101', 1, '2025-02-10 00:00:00', 'D', 500, '   1', 'FCC', '0002', '00000077', 'B',
     'Resmas', '21010101', 'mgarcia', '   2'),
    (2025, 3, 12, '   1', '51010101', 1, '2025-03-15 00:00:00', 'H', 300.25, NULL, 'NCC', '0001', '00000005', 'A',
     'Devolución', '21010101', 'MGARCIA', '   1'),
    (2024, 12, 99, '   1', '52010101', 1, '2024-12-31 00:00:00', 'D', 75, '   1', 'FCC', '0001', '00000900', 'C',
     'Cierre', '21010101', 'admin', '   1');

INSERT INTO MV_ASIENTOSCCOSTO (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, [DEBE-HABER],
                               MONEDA, FECHA, CCOSTO, PORCENTAJE, IMPORTE) VALUES
    (2025, 1, 10, '   1', '51010101', 1, 'D', '   1', '2025-01-03 00:00:00', '101', 60, 600.3),
    (2025, 1, 10, '   1', '51010101', 1, 'D', '   1', '2025-01-03 00:00:00', '102', 40, 400.2);
