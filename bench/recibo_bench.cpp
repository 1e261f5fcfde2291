// The receipt print data against a bare program running the same SQL.
//
// A generated collection receipt that applies 1,000 invoices and is paid by
// 1,000 entry lines (cash and third-party cheques, every cheque with its
// bank), printed in 2 copies: GeneraAuxiliarRecibo_PagoCobranza, as the
// voucher-mailing operation calls it, against the same statements (in
// SQLite's form, prepared once, the values bound) through the raw SQLite C
// API, one statement at a time without a transaction, as the routine runs
// them. Both sides run in this process, taking turns at going first; prints
// "recibo", the program's and the raw side's best time of several runs.
//
// run_receipt_bench.sh runs it and compares.
#include "bench/medicion.h"
#include "data/db_dll.h"
#include "platform/lib/apppaths.h"
#include "platform/lib/infosistema.h"
#include "platform/lib/processsetup.h"
#include "platform/text/regional.h"
#include "platform/ui/dialogs.h"
#include "printing/claveequipousuario.h"
#include "printing/imp_recibos.h"
#include "schema/schemadb.h"
#include "startup/modglobal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kCorridas = 5;
constexpr int kCopias = 2;
constexpr int kItems = 12;

// Every dialog counted and answered with Ignore, so a failure shows and the
// run goes on.
class Dialogos : public ui::Dialogs
{
public:
    int msgBox(const QString &prompt, int, const QString &) override
    {
        std::fprintf(stderr, "dialog: %s\n", qPrintable(prompt));
        ++mostrados;
        return ui::vbIgnore;
    }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &, bool) override
    {
        return std::nullopt;
    }
    int mostrados = 0;
};

QByteArray numero(int i)
{
    return QByteArray::number(i).rightJustified(8, '0');
}

// The receipt CB 0009-00000001X of customer C0001: n invoices applied in
// full but the last, n entry lines, every second one a cheque.
bool preparaRecibo(sqlite3 *db, int n)
{
    bool ok = medicion::ejecutaSqlite(db, "BEGIN")
        && medicion::ejecutaSqlite(
               db, "INSERT INTO MA_CUENTAS (Codigo, Descripcion, MedioDePago, TipoVista) VALUES "
                   "('11010101', 'Caja', 'EF', NULL), ('11010103', 'Valores a depositar', 'CH', NULL), "
                   "('11030101', 'Deudores por ventas', NULL, NULL);"
                   "INSERT INTO TA_COMPROBANTES (CODIGO, DESCRIPCION, SISTEMA) VALUES ('FC', 'Factura', 'VENTAS'), "
                   "('CB', 'Recibo', 'COBRANZAS');"
                   "INSERT INTO TA_BANCOS (IDBANCO, DESCRIPCION) VALUES ('0011', 'Banco de la Nación');"
                   "INSERT INTO TA_CUENTASIVA (CB_DESCUENTO) VALUES ('42010101');"
                   "INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, FECHA, CUENTA, IMPORTE) VALUES "
                   "('CB', '000900000001X', '2025-04-10', 'C0001', 0)");
    for (int i = 1; ok && i <= n; ++i) {
        const QByteArray num = numero(i);
        const QByteArray importe = QByteArray::number(100 + i % 37);
        const bool cheque = i % 2 == 0;
        const QByteArray sql =
            "INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, FECHA, CUENTA, IMPORTE) VALUES ('FC', '0009" + num
            + "A', '2025-03-01', 'C0001', " + importe + (i == n ? " + 50" : "") + ");"
            + "INSERT INTO MV_APLICACION (TC, SUCURSAL, NUMERO, LETRA, IDCOMPROBANTE, TCO_ORIGEN, SUCURSAL_ORIGEN, "
              "NUMERO_ORIGEN, LETRA_ORIGEN, IDCOMPROBANTE_ORIGEN, CUENTA, IMPORTE, TC_PRINT, IDCOMPROBANTE_PRINT) "
              "VALUES ('CB', '0009', '00000001', 'X', '000900000001X', 'FC', '0009', '"
            + num + "', 'A', '0009" + num + "A', 'C0001', " + importe + ", 'CB', '000900000001X');"
            + "INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, FECHA, "
              "[DEBE-HABER], IMPORTE, TC, SUCURSAL, NUMERO, LETRA, DETALLE, NROCOMPROBANTEBANCARIO, IdBanco, "
              "VENCIMIENTO, tj_observaciones) VALUES (2025, 4, 1, '   5', '"
            + (cheque ? "11010103" : "11010101") + "', " + QByteArray::number(i) + ", '2025-04-10', 'D', " + importe
            + ", 'CB', '0009', '00000001', 'X', 'Cobranza de marzo', "
            + (cheque ? "'ch-" + num + "', '0011', '2025-05-10', '30-70987654-3'" : "NULL, NULL, NULL, NULL") + ");";
        ok = medicion::ejecutaSqlite(db, sql.constData());
    }
    return medicion::ejecutaSqlite(db, ok ? "COMMIT" : "ROLLBACK") && ok;
}

// The raw side: the routine's statements, prepared once, run as it runs
// them.
class Crudo
{
public:
    Crudo(sqlite3 *db, const QByteArray &clave) : m_db(db), m_clave(clave) {}
    ~Crudo()
    {
        for (sqlite3_stmt *st : m_sentencias)
            sqlite3_finalize(st);
    }

    bool corre()
    {
        const QByteArray id = "000900000001X";
        m_ok = true;
        lee(sentencia("SELECT Valor, ValorAux FROM TA_CONFIGURACION WHERE Clave = ?"), {"IncluirCuitLibrador"});
        lee(sentencia("SELECT * FROM TA_CUENTASIVA"), {});
        lee(sentencia("DELETE FROM AUX_MV_CPTE WHERE USUARIO = ?"), {m_clave});
        const auto apl = lee(sentencia("SELECT CUENTA,TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, SUM(IMPORTE) AS IMPORTE, "
                                       "TC_PRINT, IDCOMPROBANTE_PRINT, SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN "
                                       "From MV_APLICACION  WHERE TC_PRINT = ? AND IDCOMPROBANTE_PRINT = ? GROUP BY "
                                       "CUENTA, TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, TC_PRINT, IDCOMPROBANTE_PRINT, "
                                       "SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN ORDER BY TCO_ORIGEN, "
                                       "IDCOMPROBANTE_ORIGEN"),
                             {"CB", id});
        const auto lineas = lee(sentencia("SELECT * FROM MV_ASIENTOS WHERE TC = ? AND SUCURSAL = ? AND NUMERO = ? "
                                          "AND LETRA = ?"),
                                {"CB", "0009", "00000001", "X"});
        sqlite3_stmt *cuenta = sentencia("SELECT * FROM ma_cuentas WHERE LTRIM(RTRIM(Codigo)) = ? LIMIT 1");
        sqlite3_stmt *retencion = sentencia("select * from ma_cuentas where codigo = ? and MedioDePago = ?");
        sqlite3_stmt *fila = sentencia(
            "INSERT INTO AUX_MV_CPTE (TC, USUARIO, TIPO, IDCOMPROBANTE, IDCOMPLEMENTO, COLUMNA1, COLUMNA2, COLUMNA3, "
            "COLUMNA4, COLUMNA5, COLUMNA6, COLUMNA7, COLUMNA8, COLUMNA9, COLUMNA10, COLUMNA11) VALUES "
            "(?, ?, '1', ?, '0', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (size_t i = 0; i < apl.size(); ++i) {
            const QList<QByteArray> &a = apl[i];
            const QByteArray clave = a[6] + a[7] + a[8];
            const auto sistema =
                lee(sentencia("SELECT * FROM V_TA_CPTE WHERE LTRIM(RTRIM(Codigo)) = ? LIMIT 1"), {a[1]});
            const auto cpte = lee(sentencia("SELECT FECHA,IMPORTE FROM V_MV_CPTE WHERE TC = ? AND IDCOMPROBANTE = ?"),
                                  {a[1], clave});
            const auto saldo = lee(sentencia("SELECT SALDO FROM VE_SALDOAPLICACION WHERE TCO_ORIGEN = ? AND "
                                             "SUCURSAL_ORIGEN = ? AND NUMERO_ORIGEN = ? AND LETRA_ORIGEN = ?"),
                                   {a[1], a[6], a[7], a[8]});
            QList<QByteArray> derecha(5);
            if (i < lineas.size()) {
                const QByteArray &c = lineas[i][4];
                lee(cuenta, {c});
                for (const char *medio : {"RO", "RI", "RB", "RG"})
                    lee(retencion, {c, medio});
                if (c != "11010101") {
                    for (int k = 0; k < 3; ++k)
                        lee(cuenta, {c});
                    lee(sentencia("SELECT * FROM V_TA_BANCOS WHERE LTRIM(RTRIM(IDBANCO)) = ? LIMIT 1"), {"0011"});
                    derecha = {"Valores a depositar", "CH", "0011-Banco de la Nación", "10/05/2025", lineas[i][8]};
                } else {
                    derecha = {"Caja", "", "", "", lineas[i][8]};
                }
            }
            lee(fila, {"CB", m_clave, id, cpte.empty() ? "" : cpte[0][0], a[1] + "-" + clave, a[3], derecha[0],
                       derecha[1], derecha[2], derecha[3], derecha[4], cpte.empty() ? "" : cpte[0][1], "   1",
                       saldo.empty() ? "0" : saldo[0][0]});
            (void)sistema;
        }
        lee(sentencia("SELECT * FROM MV_APLICACION WHERE TC_PRINT = ? AND IDCOMPROBANTE_PRINT = ? AND (TC = 'NC' OR "
                      "TC = 'CB' OR TC = 'CBCT' OR TC = 'CBFP') AND (TC || IDCOMPROBANTE <> ?) ORDER BY "
                      "IDCOMPROBANTE_PRINT"),
            {"CB", id, "CB" + id});
        lee(sentencia("SELECT COUNT(*) FROM AUX_MV_CPTE WHERE TC = ? AND IDCOMPROBANTE = ? AND USUARIO = ?"),
            {"CB", id, m_clave});
        for (int n = 2; n <= kCopias; ++n) {
            lee(sentencia("INSERT INTO AUX_MV_CPTE (TC, USUARIO, TIPO, Seccion, IDCOMPROBANTE, IDCOMPLEMENTO, "
                          "COLUMNA1, COLUMNA2, COLUMNA3, COLUMNA4, COLUMNA5, COLUMNA6, COLUMNA7, COLUMNA8, Encabezado, "
                          "PieDePagina, COLUMNA9, COLUMNA10, COLUMNA11) SELECT TC, USUARIO, ?, Seccion, IDCOMPROBANTE, "
                          "IDCOMPLEMENTO, COLUMNA1, COLUMNA2, COLUMNA3, COLUMNA4, COLUMNA5, COLUMNA6, COLUMNA7, "
                          "COLUMNA8, Encabezado, PieDePagina, COLUMNA9, COLUMNA10, COLUMNA11 FROM AUX_MV_CPTE WHERE "
                          "IDCOMPROBANTE = ? AND TC = ? AND USUARIO = ? AND TIPO = '1'"),
                {QByteArray::number(n), id, "CB", m_clave});
        }
        lee(sentencia("SELECT * From V_MV_CPTE  WHERE TC = ? AND IDCOMPROBANTE = ?"), {"CB", id});
        return m_ok;
    }

private:
    sqlite3_stmt *sentencia(const char *sql)
    {
        sqlite3_stmt *&st = m_porTexto[sql];
        if (!st) {
            if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK) {
                std::fprintf(stderr, "raw prepare: %s\n", sqlite3_errmsg(m_db));
                m_ok = false;
                return nullptr;
            }
            m_sentencias.push_back(st);
        }
        return st;
    }

    // Runs a statement with its values and reads every row as text.
    std::vector<QList<QByteArray>> lee(sqlite3_stmt *st, const QList<QByteArray> &valores)
    {
        std::vector<QList<QByteArray>> filas;
        if (!st)
            return filas;
        for (int i = 0; i < valores.size(); ++i)
            sqlite3_bind_text(st, i + 1, valores[i].constData(), int(valores[i].size()), SQLITE_TRANSIENT);
        int rc = 0;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QList<QByteArray> fila;
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                fila << QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, c)));
            filas.push_back(fila);
        }
        if (rc != SQLITE_DONE) {
            std::fprintf(stderr, "raw step: %s\n", sqlite3_errmsg(m_db));
            m_ok = false;
        }
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        return filas;
    }

    sqlite3 *m_db;
    QByteArray m_clave;
    bool m_ok = true;
    std::map<const char *, sqlite3_stmt *> m_porTexto;
    std::vector<sqlite3_stmt *> m_sentencias;
};

} // namespace

int main(int argc, char **argv)
{
    // The process starts as the program's own does.
    ProcessSetup::prepare();
    QCoreApplication app(argc, argv);
    Regional::reset();
    const int n = 1000;
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("recibo.db"));
    QString error;
    if (!dir.isValid() || !SchemaDb::create(ruta, &error)) {
        std::fprintf(stderr, "could not build the bench database: %s\n", qPrintable(error));
        return 1;
    }
    sqlite3 *crudo = medicion::abreCrudo(ruta);
    if (!crudo || !preparaRecibo(crudo, n))
        return 1;

    AppPaths::setProgramFolder(dir.path());
    qputenv("TEMP", dir.path().toUtf8());
    auto *dialogos = new Dialogos;
    ui::setDialogs(std::unique_ptr<ui::Dialogs>(dialogos));
    InfoSistema::setIdentidad(InfoSistema::Identidad{QStringLiteral("BENCH01"), QStringLiteral("ana")});
    gCantidadDecimales = QStringLiteral("2");
    DB_Dll &db = gDB.get();
    db.gServidor = QStringLiteral("sqlite");
    db.gDBName = ruta;
    db.gUsuario = QStringLiteral("admin");
    db.OpenServerADODB(false, 3, QString(), false, false);
    if (!db.gOpenFlag) {
        std::fprintf(stderr, "the program could not open the database\n");
        return 1;
    }

    const QString clave = ClaveEquipoUsuario();
    Crudo lado(crudo, clave.toUtf8());
    std::vector<double> programa;
    std::vector<double> base;
    int filas = 0;
    for (int corrida = 0; corrida <= kCorridas; ++corrida) {
        for (int turno = 0; turno < 2; ++turno) {
            const bool primeroPrograma = (corrida + turno) % 2 == 0;
            QElapsedTimer t;
            t.start();
            if (primeroPrograma) {
                QString tc = QStringLiteral("CB");
                QString s = QStringLiteral("0009");
                QString num = QStringLiteral("00000001");
                QString l = QStringLiteral("X");
                QString c;
                QStringList formulas{QString()};
                qint32 copias = kCopias;
                qint32 items = kItems;
                GeneraAuxiliarRecibo_PagoCobranza(tc, s, num, l, c, formulas, copias, items);
                if (formulas.size() != 12) {
                    std::fprintf(stderr, "the routine gave no parameters\n");
                    return 1;
                }
            } else if (!lado.corre()) {
                return 1;
            }
            const double ms = t.nsecsElapsed() / 1e6;
            if (corrida > 0) // the first run warms the caches of both sides
                (primeroPrograma ? programa : base).push_back(ms);
            if (primeroPrograma)
                filas = medicion::leeCrudo(crudo, "SELECT * FROM AUX_MV_CPTE");
        }
    }
    if (filas != 2 * n || dialogos->mostrados != 0) {
        std::fprintf(stderr, "the program wrote %d rows (expected %d) and showed %d dialogs\n", filas, 2 * n,
                     dialogos->mostrados);
        return 1;
    }
    sqlite3_close(crudo);
    std::printf("recibo %.2f %.2f\n", medicion::mejor(programa), medicion::mejor(base));
    return 0;
}
