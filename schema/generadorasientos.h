#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class BaseSqlite;

// Fills a database with a large, realistic set of purchase entries for
// benchmarks: vouchers of two to four lines (expense, VAT, supplier) spread
// over the 24 months of the periods 2024 and 2025, over about 110 expense
// accounts, 400 suppliers, the users and the business units, with
// cost-centre rows for a share of the expense lines. The same seed gives the
// same rows.
class GeneradorAsientos
{
public:
    GeneradorAsientos(BaseSqlite &db, quint32 seed);

    // Adds exactly `lineas` entry lines in one transaction, after the master
    // data `maestros` (SQL; empty when the database holds it already) and
    // the accounts and period the generator needs. Entry numbers continue
    // after the ones already stored. Returns false and sets *error on failure;
    // nothing is then added.
    bool generar(qint64 lineas, const QString &maestros, QString *error);

    // Cost-centre rows written by the last generar().
    qint64 filasCentros() const { return m_filasCentros; }

private:
    struct Proveedor
    {
        std::string codigo;
        std::string nombre;
        std::string sucursal;
        std::string cuenta;
        int alicuota = 0; // VAT rate in tenths of a percent; 0 for letter C
        qint64 numero = 0;
    };
    struct Usuario
    {
        std::string nombre;
        std::string unegocio;
    };

    bool prepararMaestros(const QString &maestros, QString *error);
    bool leerMaestros(QString *error);
    void armarProveedores();
    bool escribirLineas(qint64 lineas, QString *error);

    std::uint64_t siguiente();
    // Uniform in [0, n).
    std::uint64_t azar(std::uint64_t n) { return siguiente() % n; }
    bool probable(unsigned porCiento) { return azar(100) < porCiento; }

    BaseSqlite &m_db;
    std::uint64_t m_estado;
    qint64 m_filasCentros = 0;
    std::vector<std::string> m_gastos;
    std::vector<std::string> m_centros;
    std::vector<std::string> m_unidades;
    std::vector<Usuario> m_usuarios;
    std::vector<Proveedor> m_proveedoresA;
    std::vector<Proveedor> m_proveedoresC;
};
