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

-- Mail accounts of the users: mgarcia sends through the company's own
-- server (kind "Otro"), jperez through a Gmail account; admin and
-- lfernandez have none and take the settings below. Passwords are entered
-- by each site.
UPDATE TA_USUARIOS SET eMail_Server = 'Otro', email_usuario = 'mgarcia@sanroque.example', email_Password = '',
       email_ServerOtro = 'smtp.sanroque.example', email_De = 'mgarcia@sanroque.example'
 WHERE Nombre = 'mgarcia';
UPDATE TA_USUARIOS SET eMail_Server = 'Gmail', email_usuario = 'jperez.sanroque@gmail.example', email_Password = '',
       email_ServerOtro = '', email_De = 'jperez.sanroque@gmail.example'
 WHERE Nombre = 'jperez';

-- The company's mail settings: the account of users without their own, the
-- port, the default sender and SSL; FTP_CODIGOCTA, the client code of the
-- document server, is read from the statistics database, which the demo
-- keeps in this same settings table.
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux, PoliticaNegocio) VALUES
    ('DATOS', 'email_server', 'Otro', '', 0),
    ('DATOS', 'email_usuario', 'administracion@sanroque.example', '', 0),
    ('DATOS', 'email_password', '', '', 0),
    ('DATOS', 'eMail_OtroServer', 'smtp.sanroque.example', '', 0),
    ('DATOS', 'email_puerto', '587', '', 0),
    ('DATOS', 'eMail_De', 'administracion@sanroque.example', '', 0),
    ('DATOS', 'eMail_SSL', 'SI', '', 0),
    ('DATOS', 'FTP_CODIGOCTA', '1234', '', 0);

-- Two mails and a WhatsApp message already sent.
INSERT INTO MA_EMAILMOV (De, Para, Asunto, mensaje, adjunto, CodigoActivador, FechaHora, Usuario, TC, IdComprobante,
                         Status, Cuenta, CuentaEmail, Tipo) VALUES
    ('mgarcia@sanroque.example', 'lbenitez@aceroslitoral.example', 'Orden de pago', 'Adjuntamos la orden de pago.',
     '', '', '2025-03-10 10:15:00', 'mgarcia', 'OPG', '000100000012', 'OK', 'P0001', 'mgarcia@sanroque.example', 'E'),
    ('mgarcia@sanroque.example', 'pagos@energiaregional.example', 'Orden de pago', 'Adjuntamos la orden de pago.',
     '', '', '2025-03-11 11:20:00', 'mgarcia', 'OPG', '000100000013',
     'No se pudo enviar el correo, verifique la configuracion de la cuenta', 'P0003', 'mgarcia@sanroque.example', 'E'),
    ('jperez', '3415550501', 'Enviado Via Whatsapp', 'Orden de compra', '', '', '2025-03-12 09:00:00', 'jperez', '', '',
     'OK', 'P0005', 'Whatsapp', 'E');

-- Mail profiles of the voucher mailing: invoices and credit notes are shown
-- to the operator before they go; receipts go at once; the old remittance
-- profile is retired.
INSERT INTO MA_EMAIL (codigoactivador, baja, SinConfirmacion, De, Para, Asunto, mensaje) VALUES
    ('FC,NC', 0, 0, 'facturacion@sanroque.example', 'administracion@sanroque.example', 'Comprobante ',
     'Adjuntamos su comprobante.'),
    ('CB', 0, 1, 'cobranzas@sanroque.example', 'administracion@sanroque.example', 'Recibo ', NULL),
    ('RM', 1, 1, 'deposito@sanroque.example', '', 'Remito ', NULL);

-- The WhatsApp numbers of two customers.
UPDATE MA_CLIENTES SET FAX = '341 555-1001' WHERE CODIGO = 'C0001';
UPDATE MA_CLIENTES SET FAX = '341 555-1002' WHERE CODIGO = 'C0002';

-- The attachment format of mailed vouchers.
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux, PoliticaNegocio) VALUES
    ('DATOS', 'eMail_formatoadjunto', 'PDF', '', 0);
