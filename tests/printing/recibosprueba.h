/*
 * Fixture and helpers for the receipt-printing tests. SetUp fills a temporary database with
 * accounts, banks, voucher types and configuration rows, opens the main connection on it, sets two
 * decimals and sets a workstation and user identity; TearDown puts those globals back. A test
 * inserts entry lines, applications and sales with linea, aplicacion and venta, runs the generator
 * through genera, and then reads the print rows it wrote with filas or derechas. Those rows are
 * filtered by ClaveEquipoUsuario(), and the identity is set in SetUp before the connection is
 * opened.
 */
#pragma once

#include "data/db_dll.h"
#include "platform/lib/apppaths.h"
#include "platform/lib/componentes.h"
#include "platform/lib/funcionesgenerales.h"
#include "platform/lib/infosistema.h"
#include "platform/ui/scripteddialogs.h"
#include "printing/claveequipousuario.h"
#include "printing/imp_recibos.h"
#include "startup/configuracion.h"
#include "startup/modglobal.h"
#include "tests/common/conexionprincipal.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Lets gtest show QString values, and lists of them, as quoted UTF-8 text in failure messages.
inline void PrintTo(const QString &texto, std::ostream *os)
{
    *os << '"' << texto.toStdString() << '"';
}

// This workstation's print rows as "TIPO|COLUMNA1|...", columns in `columnas`.
inline QStringList filasAux(const QString &columnas, const QString &condicion = QString())
{
    // The key is a local copy, so doubling its single quotes leaves no trace outside; O'Neil
    // becomes O''Neil inside the SQL literal. `condicion` is appended as raw SQL, so it must begin
    // with " AND".
    QString clave = ClaveEquipoUsuario();
    QStringList salida;
    ado::Recordset rs = gDB->gCnn.Execute(
        QStringLiteral("SELECT %1 FROM AUX_MV_CPTE WHERE USUARIO = '%2'%3 ORDER BY ID")
            .arg(columnas, clave.replace(QLatin1Char('\''), QStringLiteral("''")), condicion));
    // Each row's cells become text joined by '|': cells "1" and "A" give "1|A". Rows come in ID
    // order.
    while (!rs.Eof()) {
        QStringList valores;
        for (int i = 0; i < rs.fieldCount(); ++i)
            valores << rs.field(i).Value().toString();
        salida << valores.join(QLatin1Char('|'));
        rs.MoveNext();
    }
    rs.Close();
    return salida;
}


// A database with the small chart of accounts of a receipt (one account per
// means of payment and withholding), the main connection open on it, two
// decimals configured and this process acting as workstation PC-Caja1 of
// user ana.
class RecibosTest : public ::testing::Test
{
protected:
    // An ASSERT failing here ends SetUp and the test body does not run. gCantidadDecimales is
    // saved first so TearDown can restore it.
    void SetUp() override
    {
        ASSERT_TRUE(m_db.ok()) << m_db.error().toStdString();
        ASSERT_TRUE(m_carpeta.isValid());
        AppPaths::setProgramFolder(m_carpeta.path());
        puesto(QStringLiteral("PC-Caja1"), QStringLiteral("ana"));
        ASSERT_TRUE(abreConexionPrincipal(m_db));
        m_decimales = gCantidadDecimales;
        gCantidadDecimales = QStringLiteral("2");
        // Two withholding accounts, ROTRA and RSUSS, share the MedioDePago 'RO'. C1 is the default
        // account of venta.
        ejecuta("INSERT INTO MA_CUENTAS (Codigo, CodigoOpcional, Descripcion, MedioDePago, TipoVista) VALUES "
                "('CAJA', 'EFE', ' Caja ', 'EF', NULL), ('BANCO', 'BCO', 'Banco Nación', 'CH', 'BC'), "
                "('VALORES', 'VAL', 'Valores', 'CH', NULL), ('DEBITO', 'DEB', 'Débito', 'DB', NULL), "
                "('TARJ', 'TJ', 'Tarjeta', 'TJ', NULL), ('RIVA', NULL, 'Ret IVA', 'RI', NULL), "
                "('RGAN', NULL, 'Ret ganancias', 'RG', NULL), ('RIB', NULL, 'Ret IB', 'RB', NULL), "
                "('ROTRA', NULL, 'Ret otras', 'RO', NULL), ('RSUSS', NULL, 'Ret SUSS', 'RO', NULL), "
                "('DESC', NULL, 'Descuentos', NULL, NULL), ('DEUD', NULL, 'Deudores', NULL, NULL), "
                "('C1', NULL, 'Caja del cliente', 'EF', NULL)");
        // DESC serves as the discount account on both sides.
        ejecuta("INSERT INTO TA_CUENTASIVA (CB_DESCUENTO, PG_DESCUENTO) VALUES ('DESC', 'DESC')");
        ejecuta("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('DATOS', 'CTA_RET_OTRA_RSUSS', 'su'), "
                "('DATOS', 'IncluirCuitLibrador', 'si')");
        ejecuta("INSERT INTO TA_BANCOS (IDBANCO, DESCRIPCION) VALUES ('11', 'Nación')");
        ejecuta("INSERT INTO TA_COMPROBANTES (CODIGO, DESCRIPCION, SISTEMA) VALUES ('FC', 'Factura', 'VENTAS'), "
                "('FCC', 'Factura de compra', 'COMPRAS'), ('NC', 'Nota de crédito', 'VENTAS')");
    }

    // Clears the identity and the program folder so that a later test does not inherit this test's
    // workstation or temporary folder.
    void TearDown() override
    {
        gCantidadDecimales = m_decimales;
        gDB.release();
        InfoSistema::setIdentidad(std::nullopt);
        AppPaths::setProgramFolder(QString());
    }

    static void puesto(const QString &equipo, const QString &usuario)
    {
        InfoSistema::setIdentidad(InfoSistema::Identidad{equipo, usuario});
    }

    // ASSERT_TRUE inside a helper returns only from the helper, so a failed statement does not
    // stop the calling test.
    void ejecuta(const char *sql) { ejecuta(QString::fromUtf8(sql)); }
    void ejecuta(const QString &sql) { ASSERT_TRUE(m_db.exec(sql)) << m_db.error().toStdString(); }

    // An entry line of the receipt CB 0001-00000001X (or of `tc`/`id`);
    // `columnas`/`valores` add fields such as the cheque's.
    void linea(const QString &cuenta, const char *importe, const QString &columnas = QString(),
               const QString &valores = QString(), const QString &tc = QStringLiteral("CB"),
               const QString &id = QStringLiteral("000100000001X"))
    {
        // m_secuencia counts the lines of one test from 1. It is both the SECUENCIA and the suffix
        // of DETALLE, so lines read "Cobro1", "Cobro2" and so on. Each chained arg() fills the
        // lowest placeholders still open: %1–%2, then %3, then %4–%8, then %9, then %10. The
        // default id splits into SUCURSAL "0001", NUMERO "00000001" and LETRA "X". The amount goes
        // in unquoted, as a number.
        ++m_secuencia;
        ejecuta(QStringLiteral("INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, "
                               "SECUENCIA, FECHA, [DEBE-HABER], IMPORTE, TC, SUCURSAL, NUMERO, LETRA, DETALLE%1) "
                               "VALUES (2025, 4, 1, '   5', '%2', %3, '2025-04-10', 'D', %4, '%5', '%6', '%7', '%8', "
                               "'Cobro%9'%10)")
                    .arg(columnas.isEmpty() ? QString() : QStringLiteral(", ") + columnas, cuenta)
                    .arg(m_secuencia)
                    .arg(QString::fromLatin1(importe), tc, id.left(4), id.mid(4, 8), id.mid(12, 1))
                    .arg(m_secuencia)
                    .arg(valores.isEmpty() ? QString() : QStringLiteral(", ") + valores));
    }

    // An application printed with the receipt (or with `tcPrint`/`idPrint`),
    // made by the voucher `tcAplica`.
    void aplicacion(const QString &tco, const QString &idOrigen, const QString &cuenta, const char *importe,
                    const QString &tcPrint = QStringLiteral("CB"),
                    const QString &idPrint = QStringLiteral("000100000001X"), const QString &tcAplica = QString(),
                    const QString &idAplica = QString())
    {
        // Unless tcAplica or idAplica are given, the application is made by the printed voucher
        // itself.
        const QString tc = tcAplica.isEmpty() ? tcPrint : tcAplica;
        const QString id = idAplica.isEmpty() ? idPrint : idAplica;
        // A multi-argument arg() fills only %1–%9, so a second arg() fills %10–%14 with idOrigen,
        // cuenta, the amount, tcPrint and idPrint.
        ejecuta(QStringLiteral("INSERT INTO MV_APLICACION (TC, SUCURSAL, NUMERO, LETRA, IDCOMPROBANTE, TCO_ORIGEN, "
                               "SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN, IDCOMPROBANTE_ORIGEN, CUENTA, IMPORTE, "
                               "TC_PRINT, IDCOMPROBANTE_PRINT) VALUES ('%1', '%2', '%3', '%4', '%5', '%6', '%7', "
                               "'%8', '%9', '%10', '%11', %12, '%13', '%14')")
                    .arg(tc, id.left(4), id.mid(4, 8), id.mid(12, 1), id, tco, idOrigen.left(4), idOrigen.mid(4, 8),
                         idOrigen.mid(12, 1))
                    .arg(idOrigen, cuenta, QString::fromLatin1(importe), tcPrint, idPrint));
    }

    // A sale voucher (its date and total).
    void venta(const QString &tc, const QString &id, const char *fecha, const char *importe,
               const QString &cuenta = QStringLiteral("C1"))
    {
        ejecuta(QStringLiteral("INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, FECHA, CUENTA, IMPORTE) VALUES "
                               "('%1', '%2', '%3', '%4', %5)")
                    .arg(tc, id, QString::fromLatin1(fecha), cuenta, QString::fromLatin1(importe)));
    }

    // The voucher-mailing operation's call.
    static QStringList genera(const QString &tc = QStringLiteral("CB"),
                              const QString &id = QStringLiteral("000100000001X"), const QString &cuenta = QString(),
                              qint32 copias = 1, qint32 items = -1, QStringList formulas = {QStringLiteral("cero")})
    {
        // The generator takes non-const references, so the arguments are copied into locals. The
        // returned list is `formulas` as the call leaves it.
        QString t = tc;
        QString s = id.left(4);
        QString n = id.mid(4, 8);
        QString l = id.mid(12, 1);
        QString c = cuenta;
        GeneraAuxiliarRecibo_PagoCobranza(t, s, n, l, c, formulas, copias, items);
        return formulas;
    }

    static QStringList filas(const QString &columnas, const QString &condicion = QString())
    {
        return filasAux(columnas, condicion);
    }

    // The right halves of the first copy's rows.
    static QStringList derechas()
    {
        // Only rows with TIPO '1' are read, and only these six columns.
        return filas(QStringLiteral("COLUMNA4, COLUMNA5, COLUMNA6, COLUMNA7, COLUMNA8, COLUMNA10"),
                     QStringLiteral(" AND TIPO = '1'"));
    }

    // A new fixture object is made for each test, so m_secuencia starts at 0 every time. Members
    // are destroyed in reverse order, so the temporary folder is removed before the test database.
    TestDb m_db;
    QTemporaryDir m_carpeta;
    ui::ScopedScriptedDialogs m_dialogos;
    QString m_decimales;
    int m_secuencia = 0;
};
