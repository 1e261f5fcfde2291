-- Demo rows for the lookup windows and the voucher picker. Runs after demo.sql.

-- The article lookups' settings: the colours of the article rows by stock
-- level (colour numbers, blue-green-red: green with no reorder point, navy
-- above it, red below it, orange at it or without stock) and the headings of
-- the eight price classes.
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux, PoliticaNegocio) VALUES
    ('DATOS', 'Stk_Nivel1', '32768', '', 0),
    ('DATOS', 'Stk_Nivel2', '8388608', '', 0),
    ('DATOS', 'Stk_Nivel3', '255', '', 0),
    ('DATOS', 'Stk_Nivel4', '33023', '', 0),
    ('DATOS', 'NOM_PCLASE1', 'Lista', '', 0),
    ('DATOS', 'NOM_PCLASE2', 'Contado', '', 0),
    ('DATOS', 'NOM_PCLASE3', 'Mayorista', '', 0),
    ('DATOS', 'NOM_PCLASE4', 'Distribuidor', '', 0),
    ('DATOS', 'NOM_PCLASE5', 'Gremio', '', 0),
    ('DATOS', 'NOM_PCLASE6', 'Tarjeta', '', 0),
    ('DATOS', 'NOM_PCLASE7', 'Oferta', '', 0),
    ('DATOS', 'NOM_PCLASE8', 'Exportación', '', 0);

-- Articles of the demo company's shop floor, with stock above, below and at
-- the reorder point, without a reorder point, without stock, and two
-- suspended ones.
INSERT INTO MA_ARTICULOS (IDARTICULO, DESCRIPCION, idrubro, PUNTOPEDIDO, STOCK, SUSPENDIDO, PRECIO1, PRECIO2, PRECIO3) VALUES
    ('1001', 'Tornillo hexagonal 3/8 x 1"', '1', 200, 850, 0, 45.50, 43.20, 38.70),
    ('1002', 'Tornillo hexagonal 1/2 x 2"', '1', 200, 120, 0, 78.00, 74.10, 66.30),
    ('1003', 'Tornillo autorroscante 8 x 1/2"', '1', 500, 500, 0, 12.40, 11.80, 10.50),
    ('1004', 'Tuerca hexagonal 3/8"', '1', 300, 1200, 0, 18.90, 18.00, 16.10),
    ('1005', 'Tuerca autofrenante 1/2"', '1', 150, 40, 0, 35.60, 33.80, 30.30),
    ('1006', 'Arandela plana 3/8"', '1', 0, 2500, 0, 6.30, 6.00, 5.40),
    ('1007', 'Arandela grower 1/2"', '1', 0, 0, 0, 8.10, 7.70, 6.90),
    ('1008', 'Bulón 5/8 x 4" con tuerca', '1', 50, 50, 0, 310.00, 294.50, 263.50),
    ('1009', 'Remache pop 4 x 12 mm', '1', 1000, 3400, 0, 4.20, 4.00, 3.60),
    ('1010', 'Varilla roscada 3/8" x 1 m', '1', 40, 12, 0, 980.00, 931.00, 833.00),
    ('2001', 'Chapa laminada en frío 1 mm', '2', 20, 35, 0, 45200.00, 42940.00, 38420.00),
    ('2002', 'Chapa galvanizada 0,7 mm', '2', 20, 8, 0, 39800.00, 37810.00, 33830.00),
    ('2003', 'Planchuela 1 1/4 x 3/16"', '2', 60, 60, 0, 14300.00, 13585.00, 12155.00),
    ('2004', 'Caño estructural 40 x 40 x 1,6', '2', 30, 110, 0, 28750.00, 27312.50, 24437.50),
    ('2005', 'Hierro redondo liso 10 mm', '2', 0, -6, 0, 9850.00, 9357.50, 8372.50),
    ('2006', 'Ángulo 1 1/2 x 1/8"', '2', 0, 75, 0, 16900.00, 16055.00, 14365.00),
    ('3001', 'Electrodo 2,5 mm (kg)', '3', 25, 90, 0, 6400.00, 6080.00, 5440.00),
    ('3002', 'Alambre MIG 0,8 mm (rollo 15 kg)', '3', 10, 3, 0, 52300.00, 49685.00, 44455.00),
    ('3003', 'Disco de corte 115 mm', '3', 100, 100, 0, 1850.00, 1757.50, 1572.50),
    ('3004', 'Disco flap 115 mm grano 80', '3', 60, 210, 0, 2900.00, 2755.00, 2465.00),
    ('3005', 'Gas argón-CO2 (tubo)', '3', 0, 0, 0, 38500.00, 36575.00, 32725.00),
    ('4001', 'Pintura antióxido gris 4 l', '4', 12, 30, 0, 21400.00, 20330.00, 18190.00),
    ('4002', 'Esmalte sintético negro 4 l', '4', 12, 5, 0, 26900.00, 25555.00, 22865.00),
    ('4003', 'Diluyente sintético 1 l', '4', 24, 24, 0, 4300.00, 4085.00, 3655.00),
    ('4004', 'Lija al agua grano 220', '4', 0, 340, 0, 780.00, 741.00, 663.00),
    ('5001', 'Guantes de cuero (par)', '5', 40, 95, 0, 5200.00, 4940.00, 4420.00),
    ('5002', 'Antiparras de seguridad', '5', 20, 7, 0, 3900.00, 3705.00, 3315.00),
    ('5003', 'Máscara de soldar fotosensible', '5', 5, 5, 0, 48500.00, 46075.00, 41225.00),
    ('5004', 'Protector auditivo de copa', '5', 10, 14, 0, 8600.00, 8170.00, 7310.00),
    ('ESP-01', 'Bisagra de libro 3" (modelo anterior)', '1', 0, 15, 1, 950.00, 902.50, 807.50),
    ('ESP-02', 'Pintura epoxi blanca 4 l (discontinuada)', '4', 0, 2, 1, 41200.00, 39140.00, 35020.00);

-- The voucher picker's demo vouchers, all of branch 0009: sales vouchers of
-- every kind the picker lists (one of them cancelled, one order pending
-- preparation and one prepared), purchase vouchers and purchase orders of
-- two suppliers (one order a warranty order, one with its receiving report),
-- a transport delivery note applied to an invoice, and a voucher handed to a
-- third party.
INSERT INTO MA_PROVEEDORES (CODIGO, RAZON_SOCIAL, CONTACTO) VALUES
    ('P0901', 'Aceros del Litoral S.A.', 'Ramiro Quintana'),
    ('P0902', 'Pinturerías Centro SRL', 'Laura Ibarra');

INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, NOMBRE, IMPORTE, OBSERVACIONES, COMENTARIOS,
                     ANULADA, APROBADO, FINALIZADA, BLOQUEADA, COMPLEMENTARIO, FechaPreparacion,
                     FechaHora_Grabacion) VALUES
    ('FC', '000900000001A', 0, '2025-04-01 00:00:00', 'C0901', 'Metalúrgica San Justo S.A.', 15400, 'Entrega en obra',
     NULL, 0, 1, 0, 0, 0, NULL, '2025-04-01 09:15:00'),
    ('FC', '000900000002A', 0, '2025-04-02 00:00:00', 'C0902', 'Herrería O''Brien', 980.5, NULL, NULL, 0, 0, 0, 0, 0,
     NULL, '2025-04-02 11:30:45'),
    ('FC', '000900000003B', 0, '2025-04-03 00:00:00', 'C0903', 'Nowhere Instalaciones', 2300, NULL, NULL, 1, 0, 0, 0,
     0, NULL, '2025-04-03 16:05:10'),
    ('RM', '000900000001R', 0, '2025-04-04 00:00:00', 'C0901', 'Metalúrgica San Justo S.A.', 15400, 'Retira cliente',
     NULL, 0, 1, 0, 0, 0, NULL, '2025-04-04 08:00:00'),
    ('RM', '000900000002R', 0, '2025-04-05 00:00:00', 'C0902', 'Herrería O''Brien', 720, NULL, NULL, 0, 0, 1, 0, 0,
     NULL, '2025-04-05 10:20:00'),
    ('RM', '000900000003R', 0, '2025-04-06 00:00:00', 'C0903', 'Nowhere Instalaciones', 450, NULL, NULL, 0, 0, 0, 0, 1,
     NULL, NULL),
    ('NP', '000900000001X', 0, '2025-04-07 00:00:00', 'C0901', 'Metalúrgica San Justo S.A.', 8800, 'Urgente', NULL, 0,
     0, 0, 0, 0, NULL, '2025-04-07 07:45:00'),
    ('NP', '000900000002X', 0, '2025-04-08 00:00:00', 'C0902', 'Herrería O''Brien', 3100, NULL, NULL, 0, 0, 0, 0, 0,
     '2025-04-09 12:00:00', '2025-04-08 18:10:00'),
    ('OT', '000900000001X', 0, '2025-04-09 00:00:00', 'C0903', 'Nowhere Instalaciones', 12600, NULL, NULL, 0, 1, 0, 0,
     0, NULL, '2025-04-09 13:00:00'),
    ('PR', '000900000001X', 0, '2025-04-10 00:00:00', 'C0901', 'Metalúrgica San Justo S.A.', 56000, NULL,
     'Validez 15 días', 0, 1, 0, 0, 0, NULL, '2025-04-10 09:00:00'),
    ('PR', '000900000002X', 0, '2025-04-11 00:00:00', 'C0902', 'Herrería O''Brien', 4300, NULL, 'Sin IVA', 0, 0, 0, 0, 0,
     NULL, '2025-04-11 15:30:00'),
    ('FP', '000900000001X', 0, '2025-04-12 00:00:00', 'C0903', 'Nowhere Instalaciones', 9900, NULL, NULL, 0, 1, 0, 0, 0,
     NULL, '2025-04-12 10:10:00');

-- What the sale vouchers of branch 0009 print: the customer's tax number,
-- address and VAT condition, the net amount and its VAT (the totals above
-- are theirs), and their lines. Invoices A, orders, quotes, the pro-forma
-- invoice and the work order show net prices under a net subtotal; the
-- invoice B shows prices with VAT; the quote of an exempt course carries
-- none; delivery notes show quantities.
CREATE TEMP TABLE demo_clientes_0009 (CUENTA, DOMICILIO, LOCALIDAD, CondicionIva, documentonumero);
INSERT INTO demo_clientes_0009 VALUES
    ('C0901', 'Av. Juan B. Justo 4120', 'Córdoba', 'RI', '30-71022333-8'),
    ('C0902', 'Rivadavia 75', 'San Francisco', 'RI', '20-28765432-1'),
    ('C0903', 'Bv. Los Andes 560', 'Villa María', 'MT', '20-31222333-4');
UPDATE MV_CPTE SET
    DOMICILIO = (SELECT D.DOMICILIO FROM demo_clientes_0009 D WHERE D.CUENTA = MV_CPTE.CUENTA),
    LOCALIDAD = (SELECT D.LOCALIDAD FROM demo_clientes_0009 D WHERE D.CUENTA = MV_CPTE.CUENTA),
    CondicionIva = (SELECT D.CondicionIva FROM demo_clientes_0009 D WHERE D.CUENTA = MV_CPTE.CUENTA),
    documentotipo = 80,
    documentonumero = (SELECT D.documentonumero FROM demo_clientes_0009 D WHERE D.CUENTA = MV_CPTE.CUENTA)
WHERE IDCOMPROBANTE LIKE '0009%';
DROP TABLE demo_clientes_0009;

CREATE TEMP TABLE demo_netos_0009 (TC, IDCOMPROBANTE, NETO, ALICUOTA, IVA);
INSERT INTO demo_netos_0009 VALUES
    ('FC', '000900000001A', 12727.27, 21, 2672.73),
    ('FC', '000900000002A', 810.33, 21, 170.17),
    ('FC', '000900000003B', 1900.83, 21, 399.17),
    ('NP', '000900000001X', 7272.73, 21, 1527.27),
    ('NP', '000900000002X', 2561.98, 21, 538.02),
    ('OT', '000900000001X', 10413.22, 21, 2186.78),
    ('PR', '000900000001X', 46280.99, 21, 9719.01),
    ('PR', '000900000002X', 4300, 0, 0),
    ('FP', '000900000001X', 8181.82, 21, 1718.18);
UPDATE MV_CPTE SET
    IMPORTE_S_IVA = (SELECT N.NETO FROM demo_netos_0009 N WHERE N.TC = MV_CPTE.TC AND N.IDCOMPROBANTE = MV_CPTE.IDCOMPROBANTE),
    AlicIva = (SELECT N.ALICUOTA FROM demo_netos_0009 N WHERE N.TC = MV_CPTE.TC AND N.IDCOMPROBANTE = MV_CPTE.IDCOMPROBANTE),
    ImporteIva = (SELECT N.IVA FROM demo_netos_0009 N WHERE N.TC = MV_CPTE.TC AND N.IDCOMPROBANTE = MV_CPTE.IDCOMPROBANTE)
WHERE EXISTS (SELECT 1 FROM demo_netos_0009 N WHERE N.TC = MV_CPTE.TC AND N.IDCOMPROBANTE = MV_CPTE.IDCOMPROBANTE);
DROP TABLE demo_netos_0009;

INSERT INTO MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION, IDUNIDAD, CANTIDAD, IMPORTE,
                            PorcDto, TOTAL, IMPORTE_S_IVA, AlicIVA, Impuestos, CantidadUd, IdUnidadBase, Equiv_UDBase,
                            CANTIDAD_ORIGEN) VALUES
    ('FC', '000900000001A', 0, '1001', 'Tornillo hexagonal 3/8 x 1"', 'UN', 100, 45.5, 0, 4550, 45.5, 21, 0, 100, 'UN',
     1, 100),
    ('FC', '000900000001A', 0, '1004', 'Tuerca hexagonal 3/8"', 'UN', 100, 18.9, 0, 1890, 18.9, 21, 0, 100, 'UN', 1,
     100),
    ('FC', '000900000001A', 0, 'SRV-CORTE', 'Corte y plegado de chapa a medida', 'UN', 1, 6287.27, 0, 6287.27, 6287.27,
     21, 0, 1, 'UN', 1, 0),
    ('FC', '000900000002A', 0, '1003', 'Tornillo autorroscante 8 x 1/2"', 'UN', 50, 12.4, 0, 620, 12.4, 21, 0, 50,
     'UN', 1, 0),
    ('FC', '000900000002A', 0, '1010', 'Varilla roscada 3/8" x 1 m', 'UN', 1, 190.33, 0, 190.33, 190.33, 21, 0, 1,
     'UN', 1, 0),
    ('FC', '000900000003B', 0, '3004', 'Disco flap 115 mm grano 80', 'UN', 1, 2300, 0, 2300, 1900.83, 21, 0, 1, 'UN',
     1, 0),
    ('RM', '000900000001R', 0, '1001', 'Tornillo hexagonal 3/8 x 1"', 'UN', 100, 45.5, 0, 4550, 45.5, 21, 0, 100, 'UN',
     1, 0),
    ('RM', '000900000001R', 0, '1004', 'Tuerca hexagonal 3/8"', 'UN', 100, 18.9, 0, 1890, 18.9, 21, 0, 100, 'UN', 1,
     0),
    ('RM', '000900000002R', 0, '1003', 'Tornillo autorroscante 8 x 1/2"', 'UN', 50, 12.4, 0, 620, 12.4, 21, 0, 50,
     'UN', 1, 0),
    ('RM', '000900000003R', 0, '1006', 'Arandela plana 3/8"', 'UN', 60, 6.3, 0, 378, 6.3, 21, 0, 60, 'UN', 1, 0),
    ('NP', '000900000001X', 0, '1008', 'Bulón 5/8 x 4" con tuerca', 'UN', 20, 310, 0, 6200, 310, 21, 0, 20, 'UN', 1,
     0),
    ('NP', '000900000001X', 0, '1010', 'Varilla roscada 3/8" x 1 m', 'UN', 1, 1072.73, 0, 1072.73, 1072.73, 21, 0, 1,
     'UN', 1, 0),
    ('NP', '000900000002X', 0, '4004', 'Lija al agua grano 220', 'UN', 3, 780, 0, 2340, 780, 21, 0, 3, 'UN', 1, 0),
    ('NP', '000900000002X', 0, '3003', 'Disco de corte 115 mm', 'UN', 1, 221.98, 0, 221.98, 221.98, 21, 0, 1, 'UN', 1,
     0),
    ('OT', '000900000001X', 0, '2004', 'Caño estructural 40 x 40 x 1,6', 'UN', 1, 2413.22, 0, 2413.22, 2413.22, 21, 0,
     1, 'UN', 1, 0),
    ('PR', '000900000001X', 0, '2003', 'Planchuela 1 1/4 x 3/16"', 'UN', 2, 14300, 0, 28600, 14300, 21, 0, 2, 'UN', 1,
     0),
    ('PR', '000900000001X', 0, '2006', 'Ángulo 1 1/2 x 1/8"', 'UN', 1, 16900, 0, 16900, 16900, 21, 0, 1, 'UN', 1, 0),
    ('PR', '000900000001X', 0, '4004', 'Lija al agua grano 220', 'UN', 1, 780.99, 0, 780.99, 780.99, 21, 0, 1, 'UN', 1,
     0),
    ('PR', '000900000002X', 0, 'CAP-MIG', 'Curso de soldadura MIG (capacitación, exento)', 'UN', 1, 4300, 0, 4300, 4300,
     0, 0, 1, 'UN', 1, 0),
    ('FP', '000900000001X', 0, '3001', 'Electrodo 2,5 mm (kg)', 'KG', 1, 6400, 0, 6400, 6400, 21, 0, 1, 'KG', 1, 0),
    ('FP', '000900000001X', 0, '3003', 'Disco de corte 115 mm', 'UN', 1, 1781.82, 0, 1781.82, 1781.82, 21, 0, 1, 'UN',
     1, 0);

-- The work order's task: four hours at a net rate.
INSERT INTO MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDTAREA, DESCRIPCION, descripcionadicional, HORAS,
                           VALORHORA, valorHora_S_Iva, TOTAL) VALUES
    ('OT', '000900000001X', 0, 'T01', 'Montaje de estructura metálica', 'Soldadura y pintura antióxido en obra', 240,
     2000, 2000, 8000);

INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, FECHA, NOMBRE, IMPORTE, COMENTARIOS, ANULADA, APROBADO, FINALIZADO,
                       Garantia) VALUES
    ('FCC', '000900000011A', 'P0901', '2025-04-01 00:00:00', 'Aceros del Litoral S.A.', 120500, NULL, 0, 1, 0, 0),
    ('FCC', '000900000012A', 'P0902', '2025-04-03 00:00:00', 'Pinturerías Centro SRL', 18300, NULL, 1, 1, 0, 0),
    ('NCC', '000900000004A', 'P0901', '2025-04-05 00:00:00', 'Aceros del Litoral S.A.', 3200, NULL, 0, 1, 0, 0),
    ('RMC', '000900000021R', 'P0902', '2025-04-06 00:00:00', 'Pinturerías Centro SRL', 18300, NULL, 0, 1, 0, 0),
    ('OC', '000900000031X', 'P0901', '2025-04-07 00:00:00', 'Aceros del Litoral S.A.', 95000, 'Chapas y perfiles', 0,
     1, 0, 0),
    ('OC', '000900000032X', 'P0902', '2025-04-08 00:00:00', 'Pinturerías Centro SRL', 21000, 'Reposición garantía', 0,
     1, 0, 1),
    ('OC', '000900000033X', 'P0901', '2025-04-09 00:00:00', 'Aceros del Litoral S.A.', 7400, 'Tornillería', 0, 1, 0,
     0),
    ('OC', '000900000034X', 'P0902', '2025-04-10 00:00:00', 'Pinturerías Centro SRL', 3300, 'Sin aprobar', 0, 0, 0, 0);

-- Their lines, and the net amount and VAT of the invoice and the credit
-- note, so that each prints whole: the lines make the net amount, or the
-- total where the voucher has no VAT of its own (the delivery note and the
-- orders).
UPDATE C_MV_CPTE SET
    IMPORTE_S_IVA = CASE IDCOMPROBANTE WHEN '000900000011A' THEN 99586.78 WHEN '000900000012A' THEN 15123.97
                                       ELSE 2644.63 END,
    AlicIva = 21,
    ImporteIva = CASE IDCOMPROBANTE WHEN '000900000011A' THEN 20913.22 WHEN '000900000012A' THEN 3176.03
                                    ELSE 555.37 END
WHERE (TC = 'FCC' AND IDCOMPROBANTE IN ('000900000011A', '000900000012A'))
   OR (TC = 'NCC' AND IDCOMPROBANTE = '000900000004A');
INSERT INTO C_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, CUENTA, IDARTICULO, DESCRIPCION, IDUNIDAD, CANTIDAD, IMPORTE, TOTAL)
VALUES
    ('FCC', '000900000011A', 'P0901', '2001', 'Chapa laminada en frío 1 mm', 'UN', 2, 38420, 76840),
    ('FCC', '000900000011A', 'P0901', '2004', 'Caño estructural 40 x 40 x 1,6', 'UN', 1, 22746.78, 22746.78),
    ('FCC', '000900000012A', 'P0902', '4001', 'Pintura antióxido gris 4 l', 'UN', 1, 11468.97, 11468.97),
    ('FCC', '000900000012A', 'P0902', '4003', 'Diluyente sintético 1 l', 'UN', 1, 3655, 3655),
    ('NCC', '000900000004A', 'P0901', '2004', 'Caño estructural 40 x 40 x 1,6', 'UN', 1, 2644.63, 2644.63),
    ('RMC', '000900000021R', 'P0902', '4001', 'Pintura antióxido gris 4 l', 'UN', 1, 14645, 14645),
    ('RMC', '000900000021R', 'P0902', '4003', 'Diluyente sintético 1 l', 'UN', 1, 3655, 3655),
    ('OC', '000900000031X', 'P0901', '2001', 'Chapa laminada en frío 1 mm', 'UN', 10, 9500, 95000),
    ('OC', '000900000032X', 'P0902', '4002', 'Esmalte sintético negro 4 l', 'UN', 1, 21000, 21000),
    ('OC', '000900000033X', 'P0901', '1001', 'Tornillo hexagonal 3/8 x 1"', 'UN', 100, 38.7, 3870),
    ('OC', '000900000033X', 'P0901', '1004', 'Tuerca hexagonal 3/8"', 'UN', 200, 17.65, 3530),
    ('OC', '000900000034X', 'P0902', '4003', 'Diluyente sintético 1 l', 'UN', 1, 3300, 3300);

-- The receiving report of the first purchase order, and a delivery note of
-- the transport trip "TTE", not yet reviewed, applied to the first invoice.
INSERT INTO MV_STOCK (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, FECHA, IDDEPOSITO, CUENTAPROVEEDOR, IDVIAJE,
                      Revisado, TC_ORIGEN, IDCOMPROBANTE_ORIGEN, IDARTICULO, DESCRIPCION, CANTIDAD) VALUES
    ('IR', '000900000041R', 0, 1, '2025-04-11 00:00:00', '1', 'P0901', NULL, 0, 'OC', '000900000031X', '2001',
     'Chapa laminada en frío 1 mm', 10),
    ('RM', '000900000001R', 0, 1, '2025-04-04 00:00:00', '1', 'P0901', 'TTE', 0, NULL, NULL, '1001',
     'Tornillo hexagonal 3/8 x 1"', 100),
    ('RM', '000900000001R', 0, 2, '2025-04-04 00:00:00', '1', 'P0901', 'TTE', 0, NULL, NULL, '1004',
     'Tuerca hexagonal 3/8"', 100);

INSERT INTO MV_APLICACION (TC, SUCURSAL, NUMERO, LETRA, IDCOMPROBANTE, TCO_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN,
                           LETRA_ORIGEN, IDCOMPROBANTE_ORIGEN, CUENTA, IMPORTE) VALUES
    ('FC', '0009', '00000001', 'A', '000900000001A', 'RM', '0009', '00000001', 'R', '000900000001R', 'C0901', 15400);

INSERT INTO MV_CPTETERCEROS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, NOMBRE, FECHAENVIADO, FECHARECIBIDO) VALUES
    ('T3', '000900000051X', 0, '2025-04-02 00:00:00', 'C0901', 'Metalúrgica San Justo S.A.', '2025-04-02 00:00:00',
     NULL),
    ('T3', '000900000052X', 1, '2025-04-03 00:00:00', 'C0902', 'Herrería O''Brien', '2025-04-03 00:00:00',
     '2025-04-08 00:00:00');
-- Lookup engine: the row limit of the lookups it builds.
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux, PoliticaNegocio) VALUES
    ('DATOS', 'TopConsArt', '1000', '', 0);

-- The demo company's suppliers (those of its purchases) and a few customers;
-- one of each is no longer in use.
INSERT INTO MA_PROVEEDORES (CODIGO, RAZON_SOCIAL, CONTACTO, Dada_De_Baja) VALUES
    ('P0001', 'Aceros del Litoral S.A.', 'Jorge Paredes', 0),
    ('P0002', 'Insumos Industriales Cuyo SRL', 'Marta Ibáñez', 0),
    ('P0003', 'Energía Regional S.A.', 'Atención comercial', 0),
    ('P0004', 'Servicios Técnicos Mecano SRL', 'Raúl Mecano', 0),
    ('P0005', 'Transportes La Ruta S.A.', 'Lucía Ferreyra', 0),
    ('P0006', 'Librería Comercial Centro', 'Ana Quiroga', 0),
    ('P0007', 'Limpiezas Integrales SRL', 'Pedro Salinas', 0),
    ('P0008', 'Estudio Contable Ríos y Asociados', 'Carla Ríos', 0),
    ('P0009', 'Conectar Telecomunicaciones S.A.', 'Mesa de ayuda', 0),
    ('P0010', 'Inmobiliaria del Parque', 'Sergio Paz', 0),
    ('P0011', 'Agencia Creativa Norte', 'Valeria Sosa', 0),
    ('P0012', 'Combustibles del Oeste S.A.', 'Daniel Luna', 1),
    ('P0013', 'Martín Oliveira', 'Martín Oliveira', 0);

INSERT INTO MA_CLIENTES (CODIGO, RAZON_SOCIAL, CONTACTO, FAX, Dada_De_Baja) VALUES
    ('C0001', 'Construcciones del Sur S.A.', 'Hugo Benítez', '', 0),
    ('C0002', 'Exportadora Andina S.A.', 'Silvia Acosta', '', 0),
    ('C0003', 'Martina Gómez', 'Martina Gómez', '', 0),
    ('C0004', 'Talleres Mediterráneo SRL', 'Oscar Medina', '', 1),
    ('C0005', 'Agropecuaria Los Álamos S.A.', 'Nicolás Vera', '', 0),
    ('C0901', 'Metalúrgica San Justo S.A.', 'Hernán Suárez', '', 0),
    ('C0902', 'Herrería O''Brien', 'Kevin O''Brien', '', 0),
    ('C0903', 'Nowhere Instalaciones', 'Paula Ríos', '', 0);

-- Article families (a family under the one whose code begins its own) and
-- warehouse positions.
INSERT INTO TA_FAMILIAS (IdFamilia, Descripcion) VALUES
    ('1', 'Fijaciones'),
    ('101', 'Tornillos'),
    ('10101', 'Tornillos hexagonales'),
    ('102', 'Tuercas y arandelas'),
    ('2', 'Perfiles y chapas'),
    ('201', 'Chapas'),
    ('3', 'Soldadura');

INSERT INTO MA_POSICIONES (IDPOSICION, Descripcion) VALUES
    ('A01', 'Estantería A, nivel 1'),
    ('A02', 'Estantería A, nivel 2'),
    ('B01', 'Estantería B, nivel 1');
