/*
 * Sets up the report-engine tests. SetUp checks the test database and the temporary folder, loads
 * three accounts and two cost centres, and installs a data source over a database-layer connection
 * as the engine's default. TearDown removes that default again. Tests then call asientos for entry
 * lines, reportesDePrueba for the two report files, and pdf to print one of them. pdf reads the
 * report from the folder by name, so reportesDePrueba must run first.
 */
#include "tests/platform/report/reportfixture.h"

#include "platform/report/connectiondatasource.h"
#include "platform/report/reportdocument.h"

#include <QFile>

void ReportFixture::SetUp()
{
    ASSERT_TRUE(m_db.ok()) << m_db.error().toStdString();
    ASSERT_TRUE(m_dir.isValid());
    // Both statements run in one exec. The cost-centre codes '201' and '303' are the ones asientos
    // writes, so the subreport's join finds a description for each of its rows.
    ASSERT_TRUE(m_db.exec(QStringLiteral(
        "INSERT INTO MA_CUENTAS (Codigo, Descripcion) VALUES ('11010101', 'Caja en pesos'),"
        " ('51010101', 'Materias primas'), ('21010101', 'Proveedores');"
        "INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('201', 'Planta norte'), ('303', 'Administración');")))
        << m_db.error().toStdString();
    m_cn.Open(m_db.connectionString());
    ado::Connection cn = m_cn;
    // The data source gets a factory instead of a connection. The lambda captures the local cn by
    // value, so it does not refer to the fixture member.
    m_fuente = std::make_shared<report::ConnectionDataSource>([cn] { return cn; });
    report::DataSource::setDefault(m_fuente);
}

void ReportFixture::TearDown()
{
    // Clearing the default stops later tests from reaching a data source built over this fixture's
    // connection after the fixture is gone.
    report::DataSource::setDefault(nullptr);
}

void ReportFixture::asientos(int lineas)
{
    // Every insert goes into one script run by a single exec inside BEGIN and COMMIT. With lineas
    // 0 the script is only BEGIN;COMMIT;.
    QString sql = QStringLiteral("BEGIN;");
    static const char *const cuentas[] = {"51010101", "11010101", "21010101", "21010101"};
    static const char *const dh[] = {"D", "D", "H", "H"};
    static const char *const importes[] = {"100", "50", "120", "30"};
    for (int i = 0; i < lineas; ++i) {
        // Example with lineas 6: i 0 to 3 make entry 1, and i 4 and 5 make entry 2 with k 0 and 1.
        // Only full groups of four balance, at 150 debit and 150 credit. SECUENCIA (i + 1) runs 1
        // to 6 across entries and does not restart.
        const int asiento = i / 4 + 1;
        const int k = i % 4;
        sql += QStringLiteral("INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, "
                              "SECUENCIA, FECHA, [DEBE-HABER], IMPORTE, TC, SUCURSAL, NUMERO, LETRA, DETALLE) VALUES "
                              "(2025, 1, %1, '   2', '%2', %3, '2025-01-03 00:00:00', '%4', %5, 'FC', '0001', "
                              "'00000001', 'A', 'Línea %6');")
                   .arg(asiento)
                   .arg(QLatin1String(cuentas[k]))
                   .arg(i + 1)
                   .arg(QLatin1String(dh[k]), QLatin1String(importes[k]))
                   .arg(i + 1);
        // Only the debit of 100 on 51010101 gets cost-centre rows: 30 to '201' and 70 to '303',
        // which add up to 100. They share that line's entry number and sequence, which the
        // subreport links on. One arg replaces both %1 markers.
        if (k == 0) {
            sql += QStringLiteral("INSERT INTO MV_ASIENTOSCCOSTO (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, "
                                  "CUENTA, SECUENCIA, CCOSTO, PORCENTAJE, IMPORTE) VALUES "
                                  "(2025, 1, %1, '   2', '51010101', %2, '201', 30, 30),"
                                  "(2025, 1, %1, '   2', '51010101', %2, '303', 70, 70);")
                       .arg(asiento)
                       .arg(i + 1);
        }
    }
    ASSERT_TRUE(m_db.exec(sql + QStringLiteral("COMMIT;"))) << m_db.error().toStdString();
}

void ReportFixture::escribe(const QString &nombre, const QByteArray &contenido)
{
    // If open fails, ASSERT_TRUE returns only from this helper, so the calling test keeps running.
    // The file is closed when f goes out of scope.
    QFile f(ruta(nombre));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenido);
}

void ReportFixture::reportesDePrueba()
{
    // Lines are grouped by entry number, and the footer sums IMPORTE separately for D and H, so a
    // full entry from asientos shows 150 on each side. Each detail amount appears in the column
    // its when condition picks.
    escribe(QStringLiteral("Lineas.rpt"), R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="Lineas">
  <page size="A4" left="10" top="10" right="10" bottom="10"/>
  <data table="MV_ASIENTOS">
    <join table="MA_CUENTAS"><on field="Codigo" equals="MV_ASIENTOS.CUENTA"/></join>
    <sort field="MV_ASIENTOS.SECUENCIA"/>
  </data>
  <formula name="EMPRESA">'sin nombre'</formula>
  <reportHeader height="10"><formula name="EMPRESA" x="0" y="0" width="100" height="6" bold="true"/></reportHeader>
  <pageHeader height="10"><text x="0" y="0" width="40" height="6">CUENTA</text></pageHeader>
  <group field="MV_ASIENTOS.NUMERO ASIENTO">
    <header height="8">
      <text x="0" y="0" width="20" height="6">Asiento</text>
      <field field="MV_ASIENTOS.NUMERO ASIENTO" x="20" y="0" width="10" height="6"/>
    </header>
    <footer height="8">
      <text x="0" y="0" width="40" height="6">Total asiento</text>
      <sum field="MV_ASIENTOS.IMPORTE" filter="{MV_ASIENTOS.DEBE-HABER} = 'D'" format="money" x="100" y="0" width="30" height="6" align="right"/>
      <sum field="MV_ASIENTOS.IMPORTE" filter="{MV_ASIENTOS.DEBE-HABER} = 'H'" format="money" x="140" y="0" width="30" height="6" align="right"/>
    </footer>
  </group>
  <detail height="8" canGrow="true">
    <field field="MV_ASIENTOS.CUENTA" x="0" y="0" width="25" height="6"/>
    <field field="MA_CUENTAS.Descripcion" x="26" y="0" width="40" height="6"/>
    <field field="MV_ASIENTOS.DETALLE" rtf="plain" x="67" y="0" width="30" height="6"/>
    <field field="MV_ASIENTOS.IMPORTE" when="{MV_ASIENTOS.DEBE-HABER} = 'D'" format="money" x="100" y="0" width="30" height="6" align="right"/>
    <field field="MV_ASIENTOS.IMPORTE" when="{MV_ASIENTOS.DEBE-HABER} = 'H'" format="money" x="140" y="0" width="30" height="6" align="right"/>
    <subreport name="CC" file="cc.RPT" x="30">
      <link field="MV_ASIENTOSCCOSTO.NUMERO ASIENTO" equals="MV_ASIENTOS.NUMERO ASIENTO"/>
      <link field="MV_ASIENTOSCCOSTO.SECUENCIA" equals="MV_ASIENTOS.SECUENCIA"/>
    </subreport>
  </detail>
  <pageFooter height="10"><pageNumber format="Página %1 de %2" x="120" y="2" width="60" height="6" align="right"/></pageFooter>
</report>
)");
    // Linked to the first line of an entry, this report prints Planta norte 30 and then
    // Administración 70, sorted by centre code.
    escribe(QStringLiteral("CC.rpt"), R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="CC">
  <data table="MV_ASIENTOSCCOSTO">
    <join table="TA_CCOSTO"><on field="CODIGO" equals="MV_ASIENTOSCCOSTO.CCOSTO"/></join>
    <sort field="MV_ASIENTOSCCOSTO.CCOSTO"/>
  </data>
  <detail height="6">
    <text x="0" y="0" width="15" height="5">Centro</text>
    <field field="TA_CCOSTO.DESCRIPCION" x="15" y="0" width="50" height="5"/>
    <field field="MV_ASIENTOSCCOSTO.IMPORTE" format="money" x="70" y="0" width="30" height="5" align="right"/>
  </detail>
</report>
)");
}

QString ReportFixture::pdf(const QString &reporte, const report::PrintRequest &pedido, const QString &salida)
{
    // With no output path given, each call overwrites salida.pdf in the temporary folder.
    const QString archivo = salida.isEmpty() ? ruta(QStringLiteral("salida.pdf")) : salida;
    report::ReportDocument::open(ruta(reporte), pedido, m_fuente, false)->writeFile(archivo, report::kFilePdf);
    return archivo;
}
