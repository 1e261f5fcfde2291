-- Demo rows for the sending by mail, WhatsApp and FTP. Runs after demo.sql.

-- Classifications: three with a colour of their own (red, green and a pale
-- blue, stored red in the lowest byte) and one without.
INSERT INTO TA_CLASIFICACIONES (Codigo, Color) VALUES
    ('1', 255),
    ('2', 65280),
    ('3', 16769248),
    ('4', NULL);

-- Contacts of three suppliers, with mixed mail flags: Aceros del Litoral
-- mails payments to two contacts and purchase orders to one of them;
-- Energía Regional has a contact for work orders that gets no payments and
-- one without an address; Transportes La Ruta has one contact that gets
-- everything.
INSERT INTO MA_CONTACTOS (CuentaRel, nombre_y_apellido, Domicilio, Localidad, telefono, EMail, mailPGCB, MAILOT, MAILOC) VALUES
    ('P0001', 'Laura Benítez', 'Av. San Martín 1450', 'Rosario', '341 555-0101', 'lbenitez@aceroslitoral.example', 1, 0, 1),
    ('P0001', 'Jorge Paz', 'Av. San Martín 1450', 'Rosario', '341 555-0102', 'cobranzas@aceroslitoral.example', 1, 0, 0),
    ('P0003', 'Mariela Quiroga', 'Ruta 40 km 12', 'Mendoza', '261 555-0301', 'mquiroga@energiaregional.example', 0, 1, 0),
    ('P0003', 'Mesa de ayuda', 'Ruta 40 km 12', 'Mendoza', '261 555-0300', NULL, 1, 1, 1),
    ('P0005', 'Ramón Aguirre', 'Bv. Oroño 88', 'Rosario', '341 555-0501', 'raguirre@transporteslaruta.example', 1, 1, 1);

-- The suppliers' own mail addresses: Energía Regional's is where its
-- payments go, since none of its contacts with an address takes them. The
-- suppliers' additional data may be there already (with their contact).
INSERT INTO MA_CUENTASADIC (Codigo, Mail) VALUES
    ('P0003', 'pagos@energiaregional.example'),
    ('P0005', 'administracion@transporteslaruta.example')
ON CONFLICT (Codigo) DO UPDATE SET Mail = excluded.Mail;
