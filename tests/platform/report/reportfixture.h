#pragma once

#include "platform/db/connection.h"
#include "platform/report/compiledreport.h"
#include "platform/report/datasource.h"
#include "tests/common/testdb.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A schema database with a chart of three accounts, a folder for report
// files and outputs, and the report engine reading the database through a
// connection of the database layer (also as the engine's default source).
class ReportFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // `lineas` entry lines of one voucher (FC 0001-00000001 A), four lines
    // per entry (debit 100,00 and 50,00, credit 120,00 and 30,00), entries
    // numbered from 1; the first line of each entry carries two cost-centre
    // rows.
    void asientos(int lineas);
    // Writes a file into the folder.
    void escribe(const QString &nombre, const QByteArray &contenido);
    QString ruta(const QString &nombre) const { return m_dir.filePath(nombre); }
    // The report "Lineas.rpt": company formula, page header, a group per
    // entry with debit and credit sums, lines with account names, page
    // numbers "Página n de m", and the cost-centre subreport "CC.rpt".
    void reportesDePrueba();
    // Prints a report file to PDF through the engine; the PDF's path.
    QString pdf(const QString &reporte, const report::PrintRequest &pedido = {}, const QString &salida = {});

    TestDb m_db;
    QTemporaryDir m_dir;
    ado::Connection m_cn;
    std::shared_ptr<report::DataSource> m_fuente;
};
