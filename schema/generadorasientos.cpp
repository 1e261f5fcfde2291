#include "schema/generadorasientos.h"

#include "schema/basesqlite.h"

#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <map>

namespace {

constexpr const char *kCuentaIva = "11020101";
constexpr const char *kCuentaProveedores = "21010101";
constexpr const char *kTipoRegCompras = "   2";
constexpr int kPrimerPeriodo = 2024;
constexpr int kMeses = 24;
constexpr int kProveedores = 400;

int diasDelMes(int anio, int mes)
{
    static constexpr std::array<int, 12> dias = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bisiesto = (anio % 4 == 0 && anio % 100 != 0) || anio % 400 == 0;
    return dias[mes - 1] + (mes == 2 && bisiesto ? 1 : 0);
}

// Binds a text that outlives the statement's next step.
void bindTexto(sqlite3_stmt *stmt, int index, const std::string &text)
{
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

double importe(qint64 centavos)
{
    return static_cast<double>(centavos) / 100.0;
}

// The chart's extra expense accounts: rubro 54 with ten sub-rubros of ten
// accounts; a third take a distribution code, a third their own cost
// centres, the rest none.
QString cuentasExtra()
{
    QString sql = QStringLiteral(
        "INSERT OR IGNORE INTO MA_CUENTAS (Codigo, Descripcion, Imputable, USACCOSTOS) VALUES "
        "('54', 'OTROS GASTOS OPERATIVOS', 0, 0), ('5401', 'GASTOS OPERATIVOS VARIOS', 0, 0);\n");
    int n = 0;
    for (int sub = 1; sub <= 10; ++sub) {
        const QString subrubro = QStringLiteral("5401%1").arg(sub, 2, 10, QLatin1Char('0'));
        sql += QStringLiteral("INSERT OR IGNORE INTO MA_CUENTAS (Codigo, Descripcion, Imputable, USACCOSTOS) "
                              "VALUES ('%1', 'GASTOS OPERATIVOS %2', 0, 0);\n")
                   .arg(subrubro)
                   .arg(sub);
        for (int c = 1; c <= 10; ++c, ++n) {
            const QString codigo = subrubro + QStringLiteral("%1").arg(c, 2, 10, QLatin1Char('0'));
            const QString dist = n % 3 == 0 ? QStringLiteral("'   %1'").arg(n / 3 % 5 + 1) : QStringLiteral("NULL");
            sql += QStringLiteral("INSERT OR IGNORE INTO MA_CUENTAS (Codigo, Descripcion, Imputable, USACCOSTOS, "
                                  "CC_DIST) VALUES ('%1', 'Gasto operativo %2.%3', 1, 1, %4);\n")
                       .arg(codigo)
                       .arg(sub)
                       .arg(c)
                       .arg(dist);
            if (n % 3 == 1)
                sql += QStringLiteral("INSERT OR IGNORE INTO MA_CUENTASCCOSTO (CODIGO, CCOSTO, PORCENTAJE, "
                                      "VARIABLEPORUD, PIDECONFIRMACION) VALUES ('%1', '201', 50, 0, 1), "
                                      "('%1', '301', 50, 0, 1);\n")
                           .arg(codigo);
        }
    }
    sql += QStringLiteral("INSERT OR IGNORE INTO MV_EJERCICIOS (PERIODO, DESCRIPCION, [FECHA DESDE], [FECHA HASTA], "
                          "CERRADO) VALUES (2024, 'Ejercicio 2024', '2024-01-01 00:00:00', "
                          "'2024-12-31 00:00:00', 1), (2025, 'Ejercicio 2025', '2025-01-01 00:00:00', "
                          "'2025-12-31 00:00:00', 0);\n");
    return sql;
}

} // namespace

GeneradorAsientos::GeneradorAsientos(BaseSqlite &db, quint32 seed)
    : m_db(db)
    , m_estado(0x9E3779B97F4A7C15ULL ^ seed)
{
}

std::uint64_t GeneradorAsientos::siguiente()
{
    // splitmix64: small, fast and the same on every platform.
    std::uint64_t z = (m_estado += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

bool GeneradorAsientos::generar(qint64 lineas, const QString &maestros, QString *error)
{
    m_filasCentros = 0;
    // One big transaction; these settings last as long as this handle.
    if (!m_db.ejecutar(QStringLiteral("PRAGMA synchronous=OFF; PRAGMA cache_size=-131072; PRAGMA temp_store=MEMORY"),
                       QStringLiteral("settings"), error))
        return false;
    bool ok = m_db.ejecutar(QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("begin"), error)
        && prepararMaestros(maestros, error) && leerMaestros(error);
    if (ok) {
        armarProveedores();
        ok = escribirLineas(lineas, error)
            && m_db.ejecutar(QStringLiteral("COMMIT"), QStringLiteral("commit"), error);
    }
    if (!ok)
        m_db.ejecutar(QStringLiteral("ROLLBACK"), QString(), nullptr);
    return ok;
}

bool GeneradorAsientos::prepararMaestros(const QString &maestros, QString *error)
{
    if (!maestros.isEmpty() && !m_db.ejecutar(maestros, QStringLiteral("master data"), error))
        return false;
    return m_db.ejecutar(cuentasExtra(), QStringLiteral("accounts"), error);
}

bool GeneradorAsientos::leerMaestros(QString *error)
{
    auto leer = [&](const char *sql, auto &&fila) {
        Sentencia stmt(m_db.preparar(sql, error));
        if (!stmt)
            return false;
        while (sqlite3_step(stmt.get()) == SQLITE_ROW)
            fila(stmt.get());
        return true;
    };
    auto texto = [](sqlite3_stmt *stmt, int col) {
        const unsigned char *t = sqlite3_column_text(stmt, col);
        return std::string(t ? reinterpret_cast<const char *>(t) : "");
    };
    m_gastos.clear();
    m_centros.clear();
    m_unidades.clear();
    m_usuarios.clear();
    const bool ok =
        leer("SELECT Codigo FROM MA_CUENTAS WHERE USACCOSTOS = 1 AND Imputable = 1 AND Confidencial = 0 "
             "ORDER BY Codigo",
             [&](sqlite3_stmt *s) { m_gastos.push_back(texto(s, 0)); })
        && leer("SELECT CODIGO FROM TA_CCOSTO WHERE Titulo = 0 ORDER BY CODIGO",
                [&](sqlite3_stmt *s) { m_centros.push_back(texto(s, 0)); })
        && leer("SELECT CODIGO FROM TA_UNIDADNEGOCIO ORDER BY CODIGO",
                [&](sqlite3_stmt *s) { m_unidades.push_back(texto(s, 0)); })
        && leer("SELECT Nombre, IFNULL(UNegocio, '   1') FROM TA_USUARIOS ORDER BY Nombre",
                [&](sqlite3_stmt *s) { m_usuarios.push_back({texto(s, 0), texto(s, 1)}); });
    if (!ok)
        return false;
    if (m_gastos.empty() || m_centros.size() < 3 || m_unidades.empty() || m_usuarios.empty()) {
        if (error)
            *error = QStringLiteral("the master data lacks expense accounts, cost centres, business units or users");
        return false;
    }
    return true;
}

void GeneradorAsientos::armarProveedores()
{
    m_proveedoresA.clear();
    m_proveedoresC.clear();
    char buffer[64];
    for (int i = 1; i <= kProveedores; ++i) {
        Proveedor p;
        std::snprintf(buffer, sizeof buffer, "P%04d", 1000 + i);
        p.codigo = buffer;
        std::snprintf(buffer, sizeof buffer, "Proveedor %04d %s", 1000 + i, i % 2 ? "S.A." : "SRL");
        p.nombre = buffer;
        std::snprintf(buffer, sizeof buffer, "%04d", static_cast<int>(1 + azar(20)));
        p.sucursal = buffer;
        p.cuenta = m_gastos[azar(m_gastos.size())];
        p.numero = static_cast<qint64>(azar(50000));
        if (probable(25)) {
            m_proveedoresC.push_back(std::move(p));
        } else {
            const auto r = azar(10);
            p.alicuota = r < 7 ? 210 : r < 9 ? 105 : 270;
            m_proveedoresA.push_back(std::move(p));
        }
    }
}

bool GeneradorAsientos::escribirLineas(qint64 lineas, QString *error)
{
    Sentencia linea(m_db.preparar(
        "INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, FECHA, "
        "[DEBE-HABER], IMPORTE, MONEDA, TC, SUCURSAL, NUMERO, LETRA, DETALLE, CABCUENTA, USUARIO, UNEGOCIO) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18)",
        error));
    Sentencia centro(m_db.preparar(
        "INSERT INTO MV_ASIENTOSCCOSTO (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, "
        "[DEBE-HABER], MONEDA, FECHA, CCOSTO, PORCENTAJE, IMPORTE) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)",
        error));
    Sentencia ultimos(m_db.preparar("SELECT PERIODO, MES_OPERATIVO, MAX([NUMERO ASIENTO]) FROM MV_ASIENTOS "
                                    "WHERE TIPO_REG = ?1 GROUP BY PERIODO, MES_OPERATIVO",
                                    error));
    if (!linea || !centro || !ultimos)
        return false;

    // Entries are numbered per period, month and entry type, after the
    // numbers already used.
    std::map<int, qint64> numeroAsiento;
    const std::string tipoReg = kTipoRegCompras;
    bindTexto(ultimos.get(), 1, tipoReg);
    while (sqlite3_step(ultimos.get()) == SQLITE_ROW)
        numeroAsiento[sqlite3_column_int(ultimos.get(), 0) * 100 + sqlite3_column_int(ultimos.get(), 1)] =
            sqlite3_column_int64(ultimos.get(), 2);

    auto paso = [&](sqlite3_stmt *stmt) {
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        if (rc != SQLITE_DONE) {
            if (error)
                *error = QStringLiteral("insert: %1").arg(m_db.ultimoError());
            return false;
        }
        return true;
    };

    std::string fecha, tc, numero, letra, detalle, moneda, cuenta, dh, ccosto;
    const std::string cuentaIva = kCuentaIva;
    const std::string cuentaProveedores = kCuentaProveedores;
    char buffer[160];

    for (int m = 0; m < kMeses; ++m) {
        const int periodo = kPrimerPeriodo + m / 12;
        const int mes = m % 12 + 1;
        const qint64 cuota = lineas * (m + 1) / kMeses - lineas * m / kMeses;
        const int dias = diasDelMes(periodo, mes);
        qint64 &asiento = numeroAsiento[periodo * 100 + mes];
        qint64 hechas = 0;
        while (hechas < cuota) {
            const qint64 resto = cuota - hechas;
            // Voucher size: 2 lines for letter C (expense, supplier), 3 for
            // letter A (expense, VAT, supplier), 4 with a second expense line.
            qint64 tamano;
            if (resto <= 4) {
                tamano = resto;
            } else {
                const auto r = azar(100);
                tamano = r < 25 ? 2 : r < 80 ? 3 : 4;
                if (resto - tamano == 1)
                    tamano = tamano == 4 ? 3 : tamano + 1;
            }
            const int dia = static_cast<int>(1 + hechas * dias / cuota);
            std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d 00:00:00", periodo, mes, dia);
            fecha = buffer;

            const auto r = azar(100);
            tc = r < 85 ? "FCC" : r < 93 ? "NCC" : "NDC";
            const bool credito = tc == "NCC";
            std::vector<Proveedor> &grupo = tamano <= 2 ? m_proveedoresC : m_proveedoresA;
            Proveedor &prov = grupo[azar(grupo.size())];
            prov.numero += 1 + static_cast<qint64>(azar(30));
            std::snprintf(buffer, sizeof buffer, "%08lld", static_cast<long long>(prov.numero % 100000000));
            numero = buffer;
            letra = tamano <= 2 ? "C" : "A";
            detalle = tc + ' ' + prov.sucursal + '-' + numero + ' ' + prov.nombre;
            const Usuario &usuario = m_usuarios[azar(m_usuarios.size())];
            const std::string &unegocio = probable(70) ? usuario.unegocio : m_unidades[azar(m_unidades.size())];
            moneda = probable(95) ? "   1" : "   2";
            ++asiento;

            // Amounts in cents: expense lines, VAT on their sum, supplier total.
            std::vector<std::pair<std::string, qint64>> gastos;
            auto neto = [&] {
                const double x = static_cast<double>(azar(1000000)) / 1000000.0;
                return static_cast<qint64>(100000 + x * x * x * 50000000) + static_cast<qint64>(azar(100));
            };
            gastos.emplace_back(probable(60) ? prov.cuenta : m_gastos[azar(m_gastos.size())], neto());
            if (tamano == 4)
                gastos.emplace_back(m_gastos[azar(m_gastos.size())], neto());
            qint64 suma = 0;
            for (const auto &g : gastos)
                suma += g.second;
            const qint64 iva = tamano >= 3 ? (suma * prov.alicuota + 500) / 1000 : 0;

            struct Linea
            {
                const std::string *cuenta;
                qint64 centavos;
                bool gasto;
                bool debe;
            };
            std::vector<Linea> renglones;
            for (const auto &g : gastos)
                renglones.push_back({&g.first, g.second, true, !credito});
            if (tamano >= 3)
                renglones.push_back({&cuentaIva, iva, false, !credito});
            if (tamano >= 2)
                renglones.push_back({&cuentaProveedores, suma + iva, false, credito});

            int secuencia = 0;
            for (const Linea &l : renglones) {
                ++secuencia;
                dh = l.debe ? "D" : "H";
                sqlite3_stmt *s = linea.get();
                sqlite3_bind_int(s, 1, periodo);
                sqlite3_bind_int(s, 2, mes);
                sqlite3_bind_int64(s, 3, asiento);
                bindTexto(s, 4, tipoReg);
                bindTexto(s, 5, *l.cuenta);
                sqlite3_bind_int(s, 6, secuencia);
                bindTexto(s, 7, fecha);
                bindTexto(s, 8, dh);
                sqlite3_bind_double(s, 9, importe(l.centavos));
                bindTexto(s, 10, moneda);
                bindTexto(s, 11, tc);
                bindTexto(s, 12, prov.sucursal);
                bindTexto(s, 13, numero);
                bindTexto(s, 14, letra);
                bindTexto(s, 15, detalle);
                bindTexto(s, 16, prov.codigo);
                bindTexto(s, 17, usuario.nombre);
                bindTexto(s, 18, unegocio);
                if (!paso(s))
                    return false;

                // Close to half the expense lines are distributed over one
                // to three cost centres; the last one takes the rounding.
                if (!l.gasto || !probable(45))
                    continue;
                const auto centros = 1 + azar(3);
                std::array<qint64, 3> porcentaje{100, 0, 0};
                if (centros == 2) {
                    porcentaje[0] = 5 * static_cast<qint64>(2 + azar(17));
                    porcentaje[1] = 100 - porcentaje[0];
                } else if (centros == 3) {
                    porcentaje[0] = 5 * static_cast<qint64>(1 + azar(9));
                    porcentaje[1] = 5 * static_cast<qint64>(1 + azar(9));
                    porcentaje[2] = 100 - porcentaje[0] - porcentaje[1];
                }
                const std::size_t primero = azar(m_centros.size());
                qint64 repartido = 0;
                for (std::size_t k = 0; k < centros; ++k) {
                    ccosto = m_centros[(primero + k) % m_centros.size()];
                    const qint64 parte =
                        k + 1 == centros ? l.centavos - repartido : (l.centavos * porcentaje[k] + 50) / 100;
                    repartido += parte;
                    sqlite3_stmt *c = centro.get();
                    sqlite3_bind_int(c, 1, periodo);
                    sqlite3_bind_int(c, 2, mes);
                    sqlite3_bind_int64(c, 3, asiento);
                    bindTexto(c, 4, tipoReg);
                    bindTexto(c, 5, *l.cuenta);
                    sqlite3_bind_int(c, 6, secuencia);
                    bindTexto(c, 7, dh);
                    bindTexto(c, 8, moneda);
                    bindTexto(c, 9, fecha);
                    bindTexto(c, 10, ccosto);
                    sqlite3_bind_int64(c, 11, porcentaje[k]);
                    sqlite3_bind_double(c, 12, importe(parte));
                    if (!paso(c))
                        return false;
                    ++m_filasCentros;
                }
            }
            hechas += tamano;
        }
    }
    return true;
}
