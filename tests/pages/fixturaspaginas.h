#pragma once

// Small fixtures of the voucher pages' tests: the company and the masters
// the pages name, a purchase invoice and a sale invoice with their lines.
namespace FixturasPaginas {

// The company, its business units and the voucher types the pages name.
inline constexpr char kMaestros[] =
    "INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux, PoliticaNegocio) VALUES"
    " ('DATOS', 'NOMBRE', 'Metalúrgica San Roque S.A.', '', 0);"
    "INSERT INTO TA_UNIDADNEGOCIO (CODIGO, DESCRIPCION) VALUES ('   1', 'Casa central'), ('   3', 'Sucursal Córdoba');"
    "INSERT INTO TA_COMPROBANTES (CODIGO, DESCRIPCION, SISTEMA) VALUES ('FCC', 'Factura de compra', 'COMPRAS'),"
    " ('FC', 'Factura de venta', 'VENTAS'), ('OC', 'Orden de compra', 'COMPRAS'), ('PG', 'Pago a proveedor', 'PAGOS');"
    "INSERT INTO MA_CUENTASADIC (CODIGO, CONTACTO, MAIL) VALUES ('P0009', 'Mesa de ayuda empresas', 'e@conectar.ar'),"
    " ('C0001', 'Ing. Paula Díaz', 'pd@sur.ar');";

// A purchase invoice with two items, two tasks, a note, an order it
// applies, a payment that applies it (and one under another account, not
// listed) and four history rows.
inline constexpr char kCompra[] =
    "INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, FECHA, NOMBRE, DOMICILIO, LOCALIDAD, CODIGOPOSTAL, TELEFONO,"
    " COMENTARIOS, OBSERVACIONES, UNEGOCIO, IMPORTE, IMPORTE_S_IVA, PORCDESCUENTO1, IMPDESCUENTO1, PORCDESCUENTO2,"
    " IMPDESCUENTO2, PORCDESCUENTO3, IMPDESCUENTO3, PORCDESCUENTO4, IMPDESCUENTO4, ImporteImpuestosInternos, AlicIva,"
    " ImporteIva, AlicIva2, ImporteIva2, AlicIvaRec, ImporteIvaRec) VALUES ('FCC', '000100001260A', 'P0009',"
    " '2025-01-03 00:00:00', 'Conectar Telecomunicaciones S.A.', 'Av. Colón 5120', 'Córdoba', '5009', '0810 555-2663',"
    " 'Débito automático', 'Abono de diciembre', '   3', 29039.19, 25406.11, 10, 2540.61, 0, 0, 0, 0, 0, 0, 0, 27,"
    " 6173.69, NULL, NULL, 0, 0);"
    "INSERT INTO C_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, CUENTA, IDARTICULO, DESCRIPCION, IDUNIDAD, CANTIDAD, IMPORTE,"
    " TOTAL) VALUES ('FCC', '000100001260A', 'P0009', ' TEL-ABO ', 'Abono de internet 300 Mb', 'UN', 1, 20000, 20000),"
    " ('FCC', '000100001260A', 'P0009', 'TEL-MOV', '  Telefonía móvil <3 líneas> & datos', 'UN', 3, 1802.0367,"
    " 5406.11);"
    "INSERT INTO C_MV_CPTETAREAS (TC, IDCOMPROBANTE, CUENTA, IDTAREA, DESCRIPCION, HORAS, VALORHORA, TOTAL) VALUES"
    " ('FCC', '000100001260A', 'P0009', 'T01', 'Instalación de router', 90, 12000, 18000),"
    " ('FCC', '000100001260A', 'P0009', 'T02 ', 'Configuración', 45, 12000, 9000);"
    "INSERT INTO C_MV_CPTE_OBSERV (TC, IDCOMPROBANTE, CUENTA, TIPO_OBS, OBSERVACION, IMPORTE) VALUES"
    " ('FCC', '000100001260A', 'P0009', 'EN', 'Período facturado: 12/2024', NULL);"
    "INSERT INTO MV_APLICACION (TC, SUCURSAL, NUMERO, LETRA, IDCOMPROBANTE, TCO_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN,"
    " LETRA_ORIGEN, IDCOMPROBANTE_ORIGEN, CUENTA, IMPORTE) VALUES"
    " ('FCC', '0001', '00001260', 'A', '000100001260A', 'OC', '0001', '00000031', 'X', '000100000031X', 'P0009',"
    " 29039.19),"
    " ('PG', '0005', '00000001', 'X', '000500000001X', 'FCC', '0001', '00001260', 'A', '000100001260A', 'P0009',"
    " 29039.19),"
    " ('PG', '0005', '00000002', 'X', '000500000002X', 'FCC', '0001', '00001260', 'A', '000100001260A', 'P0001', 5);"
    "INSERT INTO MV_CPTEACCIONES (TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO_ACCION, FECHAHORA, USUARIO, PC, SYSTEMUSER)"
    " VALUES ('FCC', '000100001260A', NULL, 'A', '2025-01-03 09:15:00', 'admin', 'PUESTO-01', 'admin.compras'),"
    " ('FCC', '000100001260A', NULL, 'm', '2025-01-04 11:40:00', 'mgarcia', 'PUESTO-02', 'mgarcia.compras'),"
    " ('FCC', '000100001260A', NULL, 'X', '2025-01-05 00:00:00', 'jperez', 'PUESTO-03', NULL),"
    " ('FCC', '000100001260A', NULL, NULL, '2025-01-06 08:00:00', 'jperez', 'PUESTO-03', 'jperez.compras');";

// A sale invoice with its complement 0, the lines of another complement
// (not listed) and the third and fourth VAT rates.
inline constexpr char kVenta[] =
    "INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, NOMBRE, DOMICILIO, LOCALIDAD, CODIGOPOSTAL,"
    " TELEFONO, COMENTARIOS, OBSERVACIONES, UNEGOCIO, IMPORTE, IMPORTE_S_IVA, PORCDESCUENTO1, IMPDESCUENTO1,"
    " PORCDESCUENTO2, IMPDESCUENTO2, PORCDESCUENTO3, IMPDESCUENTO3, PORCDESCUENTO4, IMPDESCUENTO4,"
    " ImporteImpuestosInternos, AlicIva, ImporteIva, AlicIva2, ImporteIva2, AlicIva3, ImpIVA3, AlicIva4, ImpIVA4,"
    " AlicIvaRec, ImporteIvaRec, MATRICULA, MODELO, SERIE, FECHAESTINICIO, FECHAESTFIN) VALUES ('FC', '000100000001A',"
    " 0, '2025-03-10 00:00:00', 'C0001', 'Construcciones del Sur S.A.', 'Av. San Martín 1450', 'Córdoba', '5000',"
    " '0351 422-1100', 'Entrega inmediata', 'Obra Barrio Norte', '   1', 1234.5, 1020.25, 5, 51.01, 2.5, 24.23, NULL,"
    " NULL, 0, 0, 12.4, 21, 160.5, 10.5, 20.1, 27, 5.4, 2.5, 1.25, 3, 4.5, 'AB123CD', 'Hilux', 'SR 4x4',"
    " '2025-03-10 08:30:00', '2025-03-20 00:00:00');"
    "INSERT INTO MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION, IDUNIDAD, CANTIDAD, IMPORTE,"
    " TOTAL, IMPORTEDTO) VALUES ('FC', '000100000001A', 0, 'HOR-01', 'Hormigón H21', 'M3', 2.5, 300, 712.5, 37.5),"
    " ('FC', '000100000001A', 1, 'OTRO', 'De otro complemento', 'UN', 1, 1, 1, 0);"
    "INSERT INTO MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDTAREA, DESCRIPCION, HORAS, VALORHORA, TOTAL) VALUES"
    " ('FC', '000100000001A', 0, 'T10', 'Bombeo', 90, 20000, 30000);"
    "INSERT INTO MV_CPTE_OBSERV (TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO_OBS, OBSERVACION, IMPORTE) VALUES"
    " ('FC', '000100000001A', 0, 'PP', 'Pago contra entrega', 0),"
    " ('FC', '000100000001A', 1, 'PP', 'De otro complemento', 0);"
    "INSERT INTO MV_CPTEACCIONES (TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO_ACCION, FECHAHORA, USUARIO, PC, SYSTEMUSER)"
    " VALUES ('FC', '000100000001A', 0, 'A', '2025-03-10 10:12:00', 'mgarcia', 'PUESTO-01', 'mgarcia.ventas'),"
    " ('FC', '000100000001A', 1, 'A', '2025-03-11 10:12:00', 'mgarcia', 'PUESTO-01', 'otro complemento');";

} // namespace FixturasPaginas
