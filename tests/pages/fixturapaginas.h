#pragma once

// What the tests of the entry, stock and receipt pages share: a database
// from schema/ with the company, its business units and voucher types, the
// main connection on it, the statements the pages open and the page read
// back.
#include "pages/consultapagina.h"
#include "pages/paginacomprobante.h"
#include "platform/lib/apppaths.h"
#include "platform/text/regional.h"
#include "platform/ui/scripteddialogs.h"
#include "tests/common/conexionprincipal.h"
#include "tests/common/testdb.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

inline QByteArray leeArchivoPagina(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no se pudo leer>");
}

class FixturaPaginas : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Regional::reset();
        ASSERT_TRUE(m_db.ok()) << m_db.error().toStdString();
        ASSERT_TRUE(m_programa.isValid());
        AppPaths::setProgramFolder(m_programa.path());
        ASSERT_TRUE(m_db.exec(QString::fromUtf8(
            "INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux, PoliticaNegocio) VALUES"
            " ('DATOS', 'NOMBRE', 'Metalúrgica San Roque S.A.', '', 0);"
            "INSERT INTO TA_UNIDADNEGOCIO (CODIGO, DESCRIPCION) VALUES ('   1', 'Casa central'),"
            " ('   3', 'Sucursal Córdoba');"
            "INSERT INTO TA_COMPROBANTES (CODIGO, DESCRIPCION, SISTEMA) VALUES ('FCC', 'Factura de compra', 'COMPRAS'),"
            " ('IR', 'Informe de recepción', 'STOCK'), ('PG', 'Pago a proveedor', 'PAGOS'),"
            " ('RC', 'Recibo de cobranza', 'COBRANZAS'), ('FC', 'Factura de venta', 'VENTAS');")))
            << m_db.error().toStdString();
        ASSERT_TRUE(abreConexionPrincipal(m_db));
        m_oyenteAnterior = ConsultaPagina::escucha([this](const QString &s) { m_consultas << s; });
    }

    void TearDown() override
    {
        ConsultaPagina::escucha(m_oyenteAnterior);
        gDB.release();
        AppPaths::setProgramFolder(QString());
    }

    QString ruta() const { return m_programa.filePath(QStringLiteral("pagina.htm")); }

    // The page head the tests put in place of the page class's.
    static PaginaComprobante::Entorno entorno()
    {
        return {[](const QString &titulo) {
                    return QStringLiteral("<HTML><HEAD><TITLE> ") + titulo + QStringLiteral("</TITLE></HEAD><BODY>");
                },
                QDate(2025, 3, 5)};
    }

    // Writes a page with `generar` and reads it back.
    template <class Generar>
    QByteArray escribe(Generar &&generar)
    {
        m_consultas.clear();
        generar(ruta(), entorno());
        return leeArchivoPagina(ruta());
    }

    // Runs fixture rows; fails the test on an error.
    void filas(const char *sql)
    {
        ASSERT_TRUE(m_db.exec(QString::fromUtf8(sql))) << m_db.error().toStdString();
    }

    TestDb m_db;
    QTemporaryDir m_programa;
    ui::ScopedScriptedDialogs m_dialogs;
    QStringList m_consultas;
    ConsultaPagina::Oyente m_oyenteAnterior;
};
