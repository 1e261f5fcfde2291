#pragma once

#include "data/db_dll.h"
#include "platform/ui/scripteddialogs.h"
#include "startup/modglobal.h"
#include "tests/common/testdb.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// A database with the cost centres, accounts and distributions the editor
// reads, opened as the main connection; two money decimals, business unit 1.
//
//   TA_CCOSTO          A, B, C, and the title T
//   MA_CUENTAS_CCDIST  "  10" A 50 / B 50 (confirmation flag set),
//                      "  20" A 33.33 / B 33.33 / C 33.34 (no flag)
//   5.1.01  code "  10"           5.1.02  own rows A 60 / B 40 (flag set)
//   5.1.03  by business unit: unit 1 B 30 / C 70, own row A 100
//   5.1.04  by business unit, rows only for unit 2; own row A 100
//   5.1.05  no rows, takes cost centres      5.1.06  no rows, takes none
//   5.1.08  code "  99" (no rows), takes cost centres, own row A 100
//   5.1.09  code "  20"
//   5.1.10  own rows A 33.33 / B 33.33 / C 33.34 (flag set)
//   5.1.11  own rows A 50 / Z 50, Z unknown (flag set)
class BaseEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        ASSERT_TRUE(db.exec(QStringLiteral(R"(
INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION, Titulo) VALUES
  ('A', 'Administración', 0), ('B', 'Ventas', 0), ('C', 'Producción', 0), ('T', 'Títulos', 1);
INSERT INTO MA_CUENTAS (Codigo, Descripcion, USACCOSTOS, CC_DIST) VALUES
  ('5.1.01', 'Gastos generales', 1, '  10'), ('5.1.02', 'Sueldos', 1, NULL),
  ('5.1.03', 'Alquileres', 1, NULL), ('5.1.04', 'Seguros', 1, NULL), ('5.1.05', 'Varios', 1, NULL),
  ('5.1.06', 'Bancos', 0, NULL), ('5.1.08', 'Fletes', 1, '  99'), ('5.1.09', 'Servicios', 1, '  20'),
  ('5.1.10', 'Energía', 1, NULL), ('5.1.11', 'Agua', 1, NULL);
INSERT INTO MA_CUENTAS_CCDIST (CODIGO, NOMBRE, CONCEPTO, CCOSTO, PORCENTAJE, PIDECONFIRMACION) VALUES
  ('  10', 'Reparto general', 'Gastos', 'A', 50, 1), ('  10', 'Reparto general', 'Gastos', 'B', 50, 1),
  ('  20', 'Tercios', 'Servicios', 'A', 33.33, NULL), ('  20', 'Tercios', 'Servicios', 'B', 33.33, NULL),
  ('  20', 'Tercios', 'Servicios', 'C', 33.34, NULL);
INSERT INTO MA_CUENTASCCOSTO (CODIGO, CCOSTO, PORCENTAJE, VARIABLEPORUD, PIDECONFIRMACION) VALUES
  ('5.1.02', 'A', 60, 0, 1), ('5.1.02', 'B', 40, 0, 1),
  ('5.1.03', 'A', 100, 1, NULL), ('5.1.04', 'A', 100, 1, NULL), ('5.1.08', 'A', 100, 0, NULL),
  ('5.1.10', 'A', 33.33, 0, 1), ('5.1.10', 'B', 33.33, 0, 1), ('5.1.10', 'C', 33.34, 0, 1),
  ('5.1.11', 'A', 50, 0, 1), ('5.1.11', 'Z', 50, 0, 1);
INSERT INTO MA_CUENTASCCOSTO_UNEG (CODIGO, UNEGOCIO, CCOSTO, PORCENTAJE) VALUES
  ('5.1.03', '   1', 'B', 30), ('5.1.03', '   1', 'C', 70), ('5.1.04', '   2', 'C', 100);
)")))
            << db.error().toStdString();
        gDB->OpenServerADODB(false, 3, db.connectionString(), false, false);
        ASSERT_EQ(gDB->gCnn.State(), 1);
        m_decimales = gCantidadDecimales;
        m_unidad = gUNegocio;
        gCantidadDecimales = QStringLiteral("2");
        gUNegocio = QStringLiteral("1");
    }

    void TearDown() override
    {
        gCantidadDecimales = m_decimales;
        gUNegocio = m_unidad;
        gDB.release();
    }

    TestDb db;
    ui::ScopedScriptedDialogs dialogos;

private:
    QString m_decimales;
    QString m_unidad;
};
