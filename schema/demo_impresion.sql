-- Demo rows for the voucher printing, receipts and order tickets. Runs after demo.sql.

-- Voucher printing: the company's tax id, where its logo lies (the program
-- folder) and where the voucher forms print it.
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux, PoliticaNegocio) VALUES
    ('DATOS', 'CUIT', '30-71234567-9', '', 0),
    ('DATOS', 'RutaImagenes', '', '', 0),
    ('DATOS', 'PrintLogo_FC_NC_ND', 'SI', '', 0),
    ('DATOS', 'PrintLogo_Proforma', 'NO', '', 0),
    ('DATOS', 'PrintLogo_Otros', 'SI', '', 0),
    ('DATOS', 'FORMULARIOS_LOGO_IZQUIERDA', 'NO', '', 0);

-- Currencies and the rates recorded on 12 March: the afternoon one counts.
INSERT INTO TA_MONEDAS (CODIGO, DESCRIPCION) VALUES
    ('   1', 'Pesos'),
    ('   2', 'Dólares'),
    ('   3', 'Euros');

INSERT INTO TA_COTIZACION (FECHA_HORA, MONEDA2, MONEDA3) VALUES
    ('2025-03-12 09:30:00', 1065.5, 1150.25),
    ('2025-03-12 15:45:00', 1068.75, 1152.4);

-- Sale vouchers of branch 0001: invoices A (one in dollars) and B, a credit
-- note A, an order, the delivery note made from it and a work order.
INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, NOMBRE, DOMICILIO, LOCALIDAD, CondicionIva,
                     documentotipo, documentonumero, UNEGOCIO, MONEDA, cotizacion, IMPORTE, IMPORTE_S_IVA, AlicIva,
                     ImporteIva, CodCpteAfip, TcOrigen, ComprobanteOrigen, FechaHora_Grabacion) VALUES
    ('FC', '000100000001A', 0, '2025-03-10 00:00:00', 'C0001', 'Construcciones del Sur S.A.', 'Av. San Martín 1450',
     'Córdoba', 'RI', 80, '30-70987654-3', '   1', '   1', 1, 1234.5, 1020.25, 21, 214.25, 1, NULL, NULL,
     '2025-03-10 10:12:00'),
    ('FC', '000100000002A', 0, '2025-03-12 00:00:00', 'C0002', 'Exportadora Andina S.A.', 'Ruta 9 km 12',
     'Rosario', 'RI', 80, '30-71555444-1', '   1', '   2', 1068.75, 2500, 2066.12, 21, 433.88, 1, NULL, NULL,
     '2025-03-12 16:02:00'),
    ('FC', '000100000001B', 0, '2025-03-11 00:00:00', 'C0003', 'Martina Gómez', 'Belgrano 230', 'Córdoba', 'CF',
     96, '28456789', '   1', '   1', 1, 85400.8, 70579.17, 21, 14821.63, 6, NULL, NULL, '2025-03-11 11:40:00'),
    ('NC', '000100000001A', 0, '2025-03-14 00:00:00', 'C0001', 'Construcciones del Sur S.A.', 'Av. San Martín 1450',
     'Córdoba', 'RI', 80, '30-70987654-3', '   1', '   1', 1, 234.5, 193.8, 21, 40.7, 3, 'FC', '000100000001A',
     '2025-03-14 09:05:00'),
    ('NP', '000100000001X', 0, '2025-03-03 00:00:00', 'C0004', 'Talleres Mediterráneo SRL', 'Colón 880', 'Córdoba',
     'RI', 80, '30-70111222-5', '   1', '   1', 1, 48600, 40165.29, 21, 8434.71, NULL, NULL, NULL,
     '2025-03-03 08:50:00'),
    ('RM', '000100000001R', 0, '2025-03-05 00:00:00', 'C0004', 'Talleres Mediterráneo SRL', 'Colón 880', 'Córdoba',
     'RI', 80, '30-70111222-5', '   1', '   1', 1, 48600, 40165.29, 21, 8434.71, NULL, 'NP', '000100000001X',
     '2025-03-05 14:20:00'),
    ('OT', '000100000001X', 0, '2025-03-07 00:00:00', 'C0005', 'Agropecuaria Los Álamos S.A.', 'Ruta 36 km 601',
     'Río Cuarto', 'RI', 80, '30-70333444-7', '   1', '   1', 1, 15730, 13000, 21, 2730, NULL, NULL, NULL,
     '2025-03-07 17:30:00');

-- The tax agency's authorisation of the electronic ones.
INSERT INTO MV_CPTE_ELECTRONICOS (TC, IDCOMPROBANTE, CAE, FECHA_CPTE) VALUES
    ('FC', '000100000001A', '75101234567890', '2025-03-10 00:00:00'),
    ('FC', '000100000002A', '75109876543210', '2025-03-12 00:00:00'),
    ('NC', '000100000001A', '75111122223333', '2025-03-14 00:00:00');

-- Order tickets: a restaurant order "PE" of branch 0003 for table 12, its
-- waiters, and articles made in the kitchen ("C"), served at the bar ("B"),
-- both ("cb"), neither, and one sold by weight.
INSERT INTO TA_VENDEDORES (IDVENDEDOR, NOMBRE) VALUES
    ('MZ01', 'Julián Ferreyra'),
    ('MZ02', 'Sofía Luján Benavídez');

INSERT INTO MA_ARTICULOS (IDARTICULO, DESCRIPCION, Pesable, talledefault) VALUES
    ('RST-BIFE', 'Bife de chorizo con papas', 0, 'C'),
    ('RST-PROVO', 'Provoleta a la parrilla', 0, 'C'),
    ('RST-CRUDO', 'Jamón crudo al peso (kg)', 1, 'C'),
    ('RST-VINO', 'Vino Malbec reserva 750 ml', 0, 'B'),
    ('RST-LIMON', 'Limonada con menta y jengibre', 0, 'cb'),
    ('RST-AGUA', 'Agua mineral sin gas', 0, '');

INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, NOMBRE, UNEGOCIO, MONEDA, cotizacion, IMPORTE,
                     IdVendedor, transporte, FechaHora_Grabacion) VALUES
    ('PE', '000300000001X', 0, '2025-03-14 00:00:00', 'C0003', 'Martina Gómez', '   1', '   1', 1, 76700, 'MZ01',
     '12', '2025-03-14 21:05:00');

-- Part of the order is already prepared (Cantidadpreparada) or served
-- (CANTIDADAFACTURAR), so the kitchen and bar tickets show what is left.
INSERT INTO MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION, CANTIDAD, IMPORTE, TOTAL,
                            Cantidadpreparada, CANTIDADAFACTURAR) VALUES
    ('PE', '000300000001X', 0, 'RST-BIFE', 'Bife de chorizo con papas', 2, 14500, 29000, 1, 0),
    ('PE', '000300000001X', 0, 'RST-PROVO', 'Provoleta a la parrilla', 1, 7800, 7800, 0, 0),
    ('PE', '000300000001X', 0, 'RST-CRUDO', 'Jamón crudo al peso (kg)', 0.25, 36000, 9000, 0, 0),
    ('PE', '000300000001X', 0, 'RST-VINO', 'Vino Malbec reserva 750 ml', 1, 18500, 18500, 0, 0),
    ('PE', '000300000001X', 0, 'RST-LIMON', 'Limonada con menta y jengibre', 2, 4200, 8400, 0, 1),
    ('PE', '000300000001X', 0, 'RST-AGUA', 'Agua mineral sin gas', 2, 2000, 4000, 0, 0);
