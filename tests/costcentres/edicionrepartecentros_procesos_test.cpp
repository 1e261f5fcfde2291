// Apply to group run by separate processes on one database file: killed at
// a random moment, and two workstations at once. Every line must end with
// either all its old rows or the whole new distribution.
#include "platform/db/sqlite/translation/sqliteextensions.h"
#include "schema/schemadb.h"
#include "tests/common/procesodetenido.h"
#include "tests/common/testdb.h"
#include "tests/platform/db/unidadsshfs.h"

#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cmath>

namespace {

constexpr int kLineas = 1000;

// One line per entry, ten a day from 01/01/2025 (the last on 10/04/2025),
// each with the old rows A 50 % / B 50 %; codes "  77" X 20 / Y 30 / Z 50
// and "  88" P 60 / Q 40.
const char *const kFixture = R"(
INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION, Titulo) VALUES
  ('A', 'A', 0), ('B', 'B', 0), ('X', 'X', 0), ('Y', 'Y', 0), ('Z', 'Z', 0), ('P', 'P', 0), ('Q', 'Q', 0);
INSERT INTO MA_CUENTAS (Codigo, Descripcion, USACCOSTOS) VALUES ('5.1.01', 'Gastos', 1);
INSERT INTO MA_CUENTAS_CCDIST (CODIGO, NOMBRE, CONCEPTO, CCOSTO, PORCENTAJE) VALUES
  ('  77', 'Tres', 'c', 'X', 20), ('  77', 'Tres', 'c', 'Y', 30), ('  77', 'Tres', 'c', 'Z', 50),
  ('  88', 'Dos', 'c', 'P', 60), ('  88', 'Dos', 'c', 'Q', 40);
CREATE TEMP TABLE L AS
WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 1000)
SELECT I, date('2025-01-01', '+' || ((I - 1) / 10) || ' days') || ' 00:00:00' AS F,
       ((I * 37) % 1000) + 100.25 AS M FROM N;
INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, FECHA, [DEBE-HABER],
                         IMPORTE, MONEDA, TC, SUCURSAL, NUMERO, LETRA)
SELECT 2025, CAST(strftime('%m', F) AS INTEGER), I, '   2', '5.1.01', 1, F, 'D', M, '   1', 'FC', '0001',
       substr('0000000' || I, -8), 'A' FROM L;
INSERT INTO MV_ASIENTOSCCOSTO (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, [DEBE-HABER],
                               MONEDA, FECHA, CCOSTO, PORCENTAJE, IMPORTE)
SELECT 2025, CAST(strftime('%m', F) AS INTEGER), I, '   2', '5.1.01', 1, 'D', '   1', F, C.CC, 50, round(M / 2, 2)
FROM L, (SELECT 'A' AS CC UNION ALL SELECT 'B') C;
)";

const QString kCentros77 = QStringLiteral("X 20|Y 30|Z 50");
const QString kCentros88 = QStringLiteral("P 60|Q 40");

// The stored state of every line: its rows with and without the amounts,
// and the line's amount.
struct Linea
{
    QString centros;
    QString filas;
    double importe = 0;
    double suma = 0;
};

class Archivo
{
public:
    explicit Archivo(const QString &ruta)
    {
        m_ok = sqlite3_open_v2(ruta.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
               && ado::sqlite::registerExtensions(m_db) == SQLITE_OK;
    }
    ~Archivo() { sqlite3_close(m_db); }
    bool ok() const { return m_ok; }

    // Runs a query; each row's columns joined by blanks.
    QStringList filas(const char *sql)
    {
        QStringList salida;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(m_db);
            return salida;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList columnas;
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                columnas << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)));
            salida << columnas.join(QLatin1Char(' '));
        }
        sqlite3_finalize(st);
        return salida;
    }

    QMap<int, Linea> lineas()
    {
        QMap<int, Linea> m;
        for (const QString &f : filas("SELECT [NUMERO ASIENTO], IMPORTE FROM MV_ASIENTOS")) {
            const QStringList c = f.split(QLatin1Char(' '));
            m[c.at(0).toInt()].importe = c.at(1).toDouble();
        }
        for (const QString &f : filas("SELECT [NUMERO ASIENTO], CCOSTO, PORCENTAJE, IMPORTE FROM MV_ASIENTOSCCOSTO "
                                      "ORDER BY [NUMERO ASIENTO], CCOSTO")) {
            const QStringList c = f.split(QLatin1Char(' '));
            Linea &l = m[c.at(0).toInt()];
            const QString sep = l.centros.isEmpty() ? QString() : QStringLiteral("|");
            l.centros += sep + c.at(1) + QLatin1Char(' ') + c.at(2);
            l.filas += sep + c.mid(1).join(QLatin1Char(' '));
            l.suma += c.at(3).toDouble();
        }
        return m;
    }

private:
    sqlite3 *m_db = nullptr;
    bool m_ok = false;
};

bool esNueva(const Linea &l, const QString &centros)
{
    return l.centros == centros && std::abs(l.suma - l.importe) < 0.05;
}

// A run of the workstation program.
class Proceso
{
public:
    // `entorno`: variables of its own (the machine it takes itself for).
    Proceso(const QString &db, const char *codigo, const char *desde, const char *hasta,
            const QStringList &entorno = {})
    {
        m_p.setProgram(QStringLiteral(RC_PROCESO_APLICA));
        m_p.setArguments({db, QLatin1String(codigo), QLatin1String(desde), QLatin1String(hasta)});
        if (!entorno.isEmpty())
            m_p.setEnvironment(QProcess::systemEnvironment() + entorno);
        m_p.setProcessChannelMode(QProcess::SeparateChannels);
        m_p.start();
    }
    ~Proceso()
    {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.kill();
            m_p.waitForFinished(5000);
        }
    }

    // Reads what the process printed; false once its output has ended.
    bool lee(int ms)
    {
        if (!m_p.canReadLine() && !m_p.waitForReadyRead(ms))
            return m_p.state() == QProcess::Running;
        while (m_p.canReadLine()) {
            const QString l = QString::fromUtf8(m_p.readLine()).trimmed();
            if (l.startsWith(QLatin1String("L "))) {
                m_linea = l.mid(2).toInt();
            } else if (l.startsWith(QLatin1String("S "))) {
                m_guiones.insert(l.mid(2).toInt());
            } else if (l.startsWith(QLatin1String("MSG "))) {
                m_mensajes << l.mid(4);
                // The box of a line whose script was made and not written.
                if (m_guiones.contains(m_linea) && !m_fallidas.contains(m_linea)
                    && l.startsWith(QStringLiteral("MSG ATENCIÓN|")))
                    m_fallidas.insert(m_linea, l.mid(4));
            } else if (l == QLatin1String("FIN")) {
                m_fin = true;
            }
        }
        return true;
    }
    // Waits for the end and reads the rest.
    bool termina(int ms)
    {
        const bool fin = m_p.waitForFinished(ms);
        lee(0);
        return fin && m_p.exitStatus() == QProcess::NormalExit && m_p.exitCode() == 0;
    }
    void mata() { m_p.kill(); m_p.waitForFinished(5000); }

    int linea() const { return m_linea; }
    bool fin() const { return m_fin; }
    // The lines whose script was made and that were not written, with the
    // box that said so; and how many were reported written.
    const QMap<int, QString> &fallidas() const { return m_fallidas; }
    int escritas() const { return int(m_guiones.size() - m_fallidas.size()); }
    qint64 pid() const { return m_p.processId(); }
    const QStringList &mensajes() const { return m_mensajes; }
    QString error() { return QString::fromUtf8(m_p.readAllStandardError()); }

private:
    QProcess m_p;
    int m_linea = 0;
    bool m_fin = false;
    QStringList m_mensajes;
    QSet<int> m_guiones;
    QMap<int, QString> m_fallidas;
};

// The messages of a run that ended: the question and "Proceso Finalizado",
// nothing else.
void sinErrores(const QStringList &mensajes)
{
    ASSERT_EQ(mensajes.size(), 2) << mensajes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(mensajes.at(0).startsWith(QStringLiteral("ATENCIÓN|ATENCIÓN\\nEste proceso")));
    EXPECT_EQ(mensajes.at(1), QStringLiteral("Aviso al Usuario|Proceso Finalizado"));
}

class EdicionReparteCentrosProcesos : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        ASSERT_TRUE(db.exec(QString::fromUtf8(kFixture))) << db.error().toStdString();
    }

    void integridad()
    {
        Archivo a(db.path());
        ASSERT_TRUE(a.ok());
        EXPECT_EQ(a.filas("PRAGMA integrity_check"), QStringList{QStringLiteral("ok")});
        EXPECT_EQ(a.filas("PRAGMA foreign_key_check"), QStringList());
    }

    TestDb db;
};

} // namespace

// Killed while it writes, again and again on the same file: each line holds
// the rows it had before that run or the whole new distribution.
TEST_F(EdicionReparteCentrosProcesos, KilledRunLeavesEveryLineWhole)
{
    const quint32 semilla = QRandomGenerator::global()->generate();
    SCOPED_TRACE(semilla);
    QRandomGenerator azar(semilla);
    int muertesEnCurso = 0;
    for (int vuelta = 0; vuelta < 8; ++vuelta) {
        SCOPED_TRACE(vuelta);
        const bool con77 = vuelta % 2 == 0;
        QMap<int, Linea> antes;
        {
            Archivo a(db.path());
            ASSERT_TRUE(a.ok());
            antes = a.lineas();
        }
        ASSERT_EQ(antes.size(), kLineas);

        // Early in the list: each kill costs little, so there can be more.
        const int objetivo = 1 + static_cast<int>(azar.bounded(300));
        Proceso p(db.path(), con77 ? "77" : "88", "01/01/2025", "10/04/2025");
        while (p.linea() < objetivo && !p.fin() && p.lee(30000)) {
        }
        QThread::usleep(azar.bounded(2000u));
        p.mata();
        p.lee(0);
        if (!p.fin())
            ++muertesEnCurso;
        ASSERT_GE(p.linea(), 1) << p.error().toStdString();
        // Only the question was shown before the kill.
        for (const QString &m : p.mensajes())
            EXPECT_TRUE(m.startsWith(QStringLiteral("ATENCIÓN|ATENCIÓN\\n"))) << m.toStdString();

        integridad();
        Archivo a(db.path());
        ASSERT_TRUE(a.ok());
        const QMap<int, Linea> despues = a.lineas();
        int nuevas = 0;
        for (auto it = despues.cbegin(); it != despues.cend(); ++it) {
            const Linea &l = it.value();
            if (esNueva(l, con77 ? kCentros77 : kCentros88))
                ++nuevas;
            else
                EXPECT_EQ(l.filas, antes.value(it.key()).filas) << "line " << it.key();
        }
        // The lines before the one in progress were committed.
        EXPECT_GE(nuevas, p.linea() - 1);
    }
    EXPECT_GT(muertesEnCurso, 0);

    // The file goes on working: a whole run gives every line the code.
    Proceso p(db.path(), "77", "01/01/2025", "10/04/2025");
    ASSERT_TRUE(p.termina(60000)) << p.error().toStdString();
    EXPECT_TRUE(p.fin());
    sinErrores(p.mensajes());
    Archivo a(db.path());
    ASSERT_TRUE(a.ok());
    for (const Linea &l : a.lineas())
        EXPECT_TRUE(esNueva(l, kCentros77)) << l.filas.toStdString();
}

// Two workstations give different codes to overlapping lists of one file at
// once: both finish without an error, and each line holds one whole code.
TEST_F(EdicionReparteCentrosProcesos, TwoWorkstationsApplyCodesAtOnce)
{
    // Lines 1 to 690 and 311 to 1000.
    Proceso uno(db.path(), "77", "01/01/2025", "10/03/2025");
    Proceso dos(db.path(), "88", "01/02/2025", "10/04/2025");
    ASSERT_TRUE(uno.termina(120000)) << uno.error().toStdString();
    ASSERT_TRUE(dos.termina(120000)) << dos.error().toStdString();
    EXPECT_EQ(uno.linea(), 690);
    EXPECT_EQ(dos.linea(), 690);
    sinErrores(uno.mensajes());
    sinErrores(dos.mensajes());

    integridad();
    Archivo a(db.path());
    ASSERT_TRUE(a.ok());
    const QMap<int, Linea> lineas = a.lineas();
    ASSERT_EQ(lineas.size(), kLineas);
    for (auto it = lineas.cbegin(); it != lineas.cend(); ++it) {
        const int n = it.key();
        const bool de77 = esNueva(it.value(), kCentros77);
        const bool de88 = esNueva(it.value(), kCentros88);
        if (n <= 310)
            EXPECT_TRUE(de77) << n << " " << it.value().filas.toStdString();
        else if (n > 690)
            EXPECT_TRUE(de88) << n << " " << it.value().filas.toStdString();
        else
            EXPECT_TRUE(de77 || de88) << n << " " << it.value().filas.toStdString();
    }
}

namespace {

// The lines of one month that hold exactly the rows of a code's centres
// (`centros`: "CC %|CC %" in the order of the centres).
int lineasConCodigo(const QString &ruta, const char *mes, const QString &centros)
{
    Archivo a(ruta);
    if (!a.ok())
        return -1;
    const QByteArray sql = "SELECT COUNT(*) FROM (SELECT group_concat(c, '|') AS centros FROM (SELECT PERIODO, "
                           "MES_OPERATIVO, [NUMERO ASIENTO] AS n, TIPO_REG, CUENTA, SECUENCIA, trim(CCOSTO) || ' ' || "
                           "CAST(PORCENTAJE AS INTEGER) AS c FROM MV_ASIENTOSCCOSTO WHERE substr(FECHA, 1, 7) = '"
                           + QByteArray(mes)
                           + "' ORDER BY PERIODO, MES_OPERATIVO, n, TIPO_REG, CUENTA, SECUENCIA, trim(CCOSTO)) GROUP "
                             "BY PERIODO, MES_OPERATIVO, n, TIPO_REG, CUENTA, SECUENCIA) WHERE centros = '"
                           + centros.toUtf8() + "'";
    const QStringList filas = a.filas(sql.constData());
    return filas.size() == 1 ? filas.first().toInt() : -1;
}

// Waits for the folder `inotify` watches to see one of `eventos` (a mask)
// on a file named `nombre`; false after `ms` without.
bool esperaEvento(int inotify, const QByteArray &nombre, quint32 eventos, int ms)
{
    QElapsedTimer reloj;
    reloj.start();
    alignas(struct inotify_event) char buffer[4096];
    while (reloj.elapsed() < ms) {
        struct pollfd p = {inotify, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const ssize_t n = ::read(inotify, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const auto *e = reinterpret_cast<const struct inotify_event *>(buffer + at);
            if (e->len > 0 && (e->mask & eventos) && nombre == e->name)
                return true;
            at += ssize_t(sizeof(struct inotify_event) + e->len);
        }
    }
    return false;
}

} // namespace

// Two machines apply codes to one database file of a real share (sshfs,
// one mount each, each machine with its own host name, machine id and
// boot; the record renewed every 5 s, stale after 20 s). Machine A's sshfs
// client stops at a point of a line's write: so long after the line's
// journal shows on the server, or as it goes from it (the commit done
// there, its answer not yet back to A). B opens the file once A's record
// is stale, taking it over, and applies another code to other lines; A's
// client comes back while B writes. Every line A reports written is in the
// file B holds, and no other.
struct ParadaCliente
{
    const char *caso;
    quint32 evento;  // on the journal's name, on the server
    int momento;     // µs after it
};

class EquipoDetenidoEnUnaLinea : public ::testing::TestWithParam<ParadaCliente>
{
};

TEST_P(EquipoDetenidoEnUnaLinea, NoInformaEscritaUnaLineaQueNoQuedoEnLaBase)
{
    const ParadaCliente &parada = GetParam();
    otroequipo::UnidadSshfs unidad(2);
    if (!unidad.motivo().isEmpty())
        GTEST_SKIP() << unidad.motivo().toStdString();
    const QString nombre = QStringLiteral("base.db");
    const QString ruta = unidad.servidor() + QLatin1Char('/') + nombre;
    QString error;
    ASSERT_TRUE(SchemaDb::create(ruta, &error) && SchemaDb::generate(ruta, 150000, 1, &error))
        << error.toStdString();
    // Code "   4" on March's lines from A, code "   5" on April's from B:
    // no generated line holds either.
    const QString centrosA = QStringLiteral("101 30|102 20|301 30|302 20");
    const QString centrosB = QStringLiteral("301 50|302 30|303 20");
    ASSERT_EQ(lineasConCodigo(ruta, "2025-03", centrosA), 0);
    ASSERT_EQ(lineasConCodigo(ruta, "2025-04", centrosB), 0);

    const QStringList tiempos{QStringLiteral("RC_EQUIPO_TIEMPOS=5000,20000")};
    Proceso a(unidad.montaje(0) + QLatin1Char('/') + nombre, "4", "01/03/2025", "31/03/2025",
              tiempos + QStringList{QStringLiteral("RC_EQUIPO=EQUIPO-A")});
    while (a.linea() < 30 && !a.fin() && a.lee(60000)) {
    }
    ASSERT_GE(a.linea(), 30) << a.mensajes().join(QLatin1Char('\n')).toStdString() << a.error().toStdString();
    const int inotify = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(inotify, 0);
    ASSERT_GE(::inotify_add_watch(inotify, QFile::encodeName(unidad.servidor()).constData(), parada.evento), 0);
    const bool visto =
        esperaEvento(inotify, QFile::encodeName(nombre + QStringLiteral("-journal")), parada.evento, 30000);
    if (visto) {
        QThread::usleep(static_cast<unsigned long>(parada.momento));
        unidad.congelaCliente(0);
    }
    ::close(inotify);
    ASSERT_TRUE(visto) << "A wrote no line";
    ASSERT_TRUE(procesoDetenido(unidad.cliente(0), 5000));
    a.lee(0);
    ASSERT_FALSE(a.fin());

    // B tries every 3 s, as its operator would, until A's record is stale.
    Proceso b(unidad.montaje(1) + QLatin1Char('/') + nombre, "5", "01/04/2025", "30/04/2025",
              tiempos + QStringList{QStringLiteral("RC_EQUIPO=EQUIPO-B"), QStringLiteral("RC_REINTENTA_MS=3000")});
    QElapsedTimer reloj;
    reloj.start();
    while (b.linea() < 1 && !b.fin() && reloj.elapsed() < 90000 && b.lee(1000)) {
    }
    ASSERT_GE(b.linea(), 1) << b.mensajes().join(QLatin1Char('\n')).toStdString() << b.error().toStdString();
    reloj.restart();
    while (reloj.elapsed() < 5000 && b.lee(200)) {
    }
    unidad.descongelaCliente(0);

    ASSERT_TRUE(a.termina(180000)) << a.error().toStdString();
    ASSERT_TRUE(b.termina(180000)) << b.error().toStdString();
    // A was told that its hold was lost (its data class opens the file
    // again once B has closed it, and the lines after that are written).
    // Every message is Spanish. B wrote all its lines.
    EXPECT_GT(a.mensajes().size(), 1);
    for (const QString &m : a.mensajes())
        EXPECT_FALSE(m.contains(QStringLiteral("Communication link")) || m.contains(QStringLiteral("disk I/O")))
            << m.toStdString();
    EXPECT_TRUE(b.fallidas().isEmpty()) << b.fallidas().first().toStdString();
    Archivo archivo(ruta);
    ASSERT_TRUE(archivo.ok());
    EXPECT_EQ(archivo.filas("PRAGMA integrity_check"), QStringList{QStringLiteral("ok")});
    EXPECT_EQ(lineasConCodigo(ruta, "2025-03", centrosA), a.escritas())
        << a.mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lineasConCodigo(ruta, "2025-04", centrosB), b.escritas());
    EXPECT_EQ(b.escritas(), b.linea());
}

INSTANTIATE_TEST_SUITE_P(
    EdicionReparteCentrosUnidadDeRed, EquipoDetenidoEnUnaLinea,
    ::testing::Values(ParadaCliente{"AlAparecerSuDiario", IN_CREATE, 0},
                      ParadaCliente{"MientrasEscribeSuDiario", IN_CREATE, 3000},
                      ParadaCliente{"MientrasEscribeLaBase", IN_CREATE, 9000},
                      ParadaCliente{"AlBorrarseSuDiario", IN_DELETE | IN_MOVED_FROM, 0}),
    [](const ::testing::TestParamInfo<ParadaCliente> &info) { return std::string(info.param.caso); });
