// Fuzz driver of the planner statistics the program's open writes into a
// file, run by hand (ctest does not run it):
//
//   RC_FUZZ_SECONDS=600 RC_FUZZ_SEED=7 build/tests/schema/fuzz_schema_estadisticas
//
// (RC_FUZZ_SECONDS defaults to 20, RC_FUZZ_SEED to the clock; the seed is
// printed. Build it in a sanitizer build to have ASan and UBSan watch it.)
//
// Each round copies the corpus's fixture database (the schema with the rows
// of tests/platform/db/corpus/fixture.sql) and gives the copy at random: no
// statistics, some, all, the file's own (ANALYZE), odd rows (figures that
// are no numbers, indexes that do not exist, rows without an index, names in
// another case, the same index twice), a sqlite_stat4 table of junk; the
// rollback journal or WAL; a read-only file; and a second process that holds
// its write lock (BEGIN IMMEDIATE or EXCLUSIVE, with pages written) or a read
// while the program opens it. Checked:
// - the open never waits for the lock another process holds (it takes well
//   under a second, or writes the figures, which takes the disk's time; the
//   command time-out is 3 s);
// - every figure the file had is still there as it was, and the rows written
//   are the schema's, only for indexes the file has and its figures lacked,
//   and none while another process holds the file's write lock or the file is
//   read-only;
// - PRAGMA integrity_check says "ok";
// - the program's own statements (corpus.json) give the rows they give on
//   the same file without any statistics (as sets where the statement fixes
//   no order), or the same error.
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/db/recordset.h"
#include "platform/db/sqlite/backend/plannerstats.h"
#include "platform/db/sqlite/translation/sqliteextensions.h"
#include "schema/schemadb.h"
#include "tests/common/testdb.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <set>

namespace {

qint64 entorno(const char *nombre, qint64 porDefecto)
{
    bool ok = false;
    const qint64 v = qEnvironmentVariable(nombre).toLongLong(&ok);
    return ok ? v : porDefecto;
}

// --- the corpus ---------------------------------------------------------------

struct Caso
{
    QString nombre;
    QString sql;
    QString luego;
    bool sinOrden = false;
    bool escribe = false; // changes the file: runs on a copy of its own
};

std::vector<Caso> leeCorpus()
{
    std::vector<Caso> out;
    QFile archivo(QStringLiteral(RC_CORPUS_DIR "/corpus.json"));
    if (!archivo.open(QIODevice::ReadOnly))
        return out;
    const QJsonObject doc = QJsonDocument::fromJson(archivo.readAll()).object();
    const QJsonObject textos = doc.value(QStringLiteral("texts")).toObject();
    const auto expande = [&](QString t) {
        for (auto it = textos.begin(); it != textos.end(); ++it)
            t.replace(QStringLiteral("${") + it.key() + QLatin1Char('}'), it.value().toString());
        return t;
    };
    for (const QJsonValue &v : doc.value(QStringLiteral("cases")).toArray()) {
        const QJsonObject o = v.toObject();
        if (o.contains(QStringLiteral("skip")) || o.contains(QStringLiteral("bind")))
            continue;
        // An answer that is a pattern changes with the clock.
        if (QJsonDocument(o.value(QStringLiteral("rows")).toArray()).toJson().contains("\"re:"))
            continue;
        Caso c;
        c.nombre = o.value(QStringLiteral("name")).toString();
        c.sql = expande(o.value(QStringLiteral("sql")).toString());
        c.luego = expande(o.value(QStringLiteral("then")).toString());
        c.sinOrden = o.value(QStringLiteral("unordered")).toBool();
        const QString inicio = c.sql.trimmed().left(6).toUpper();
        c.escribe = !c.luego.isEmpty() || (inicio != QLatin1String("SELECT") && !inicio.startsWith(QLatin1String("WITH")));
        out.push_back(c);
    }
    return out;
}

QString celda(const Variant &v)
{
    switch (v.type()) {
    case Variant::Type::Empty:
        return QString();
    case Variant::Type::Null:
        return QStringLiteral("NULL");
    case Variant::Type::Date:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case Variant::Type::Bytes:
        return QString::fromLatin1(v.toBytes().toHex());
    default:
        return v.toString();
    }
}

// A text's answer: its rows (sorted when it fixes no order), or its error.
QString respuesta(ado::Connection &cn, const QString &sql, bool sinOrden)
{
    try {
        ado::Recordset rs = cn.Execute(sql);
        QStringList filas;
        if (rs.State() != 0 && !(rs.BOF() && rs.Eof())) {
            for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
                QStringList celdas;
                for (int i = 0; i < rs.fieldCount(); ++i)
                    celdas << celda(rs.field(i).Value());
                filas << celdas.join(QStringLiteral(" | "));
            }
        }
        if (sinOrden)
            filas.sort();
        return filas.join(QLatin1Char('\n'));
    } catch (const ado::DbError &e) {
        const ado::Errors &errs = cn.errors();
        return QStringLiteral("error %1").arg(errs.Count() > 0 ? errs[0].nativeError : e.nativeError());
    }
}

QString respuestaDelCaso(ado::Connection &cn, const Caso &c)
{
    QString r = respuesta(cn, c.sql, c.sinOrden);
    if (!c.luego.isEmpty())
        r += QStringLiteral("\nthen:\n") + respuesta(cn, c.luego, c.sinOrden);
    return r;
}

// --- the file, raw ------------------------------------------------------------

class Crudo
{
public:
    explicit Crudo(const QString &ruta, int flags = SQLITE_OPEN_READWRITE)
    {
        if (sqlite3_open_v2(QFile::encodeName(ruta).constData(), &m_db, flags, nullptr) == SQLITE_OK)
            ado::sqlite::registerExtensions(m_db);
    }
    ~Crudo() { sqlite3_close_v2(m_db); }
    Crudo(const Crudo &) = delete;
    Crudo &operator=(const Crudo &) = delete;

    QString exec(const QString &sql)
    {
        char *err = nullptr;
        const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
        const QString out = rc == SQLITE_OK ? QString() : QString::fromUtf8(err ? err : sqlite3_errstr(rc));
        sqlite3_free(err);
        return out;
    }
    // Every row of a query, its cells joined by "\t" (NULL as "<null>").
    std::vector<QString> filas(const QString &sql)
    {
        std::vector<QString> out;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            return out;
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList celdas;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
                celdas << (t ? QString::fromUtf8(t) : QStringLiteral("<null>"));
            }
            out.push_back(celdas.join(QLatin1Char('\t')));
        }
        sqlite3_finalize(st);
        return out;
    }
    bool tiene(const QString &tabla)
    {
        return !filas(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE name = '%1'").arg(tabla)).empty();
    }

private:
    sqlite3 *m_db = nullptr;
};

std::multiset<QString> estadisticas(const QString &ruta)
{
    Crudo f(ruta, SQLITE_OPEN_READONLY);
    if (!f.tiene(QStringLiteral("sqlite_stat1")))
        return {};
    const std::vector<QString> v = f.filas(QStringLiteral("SELECT tbl, idx, stat FROM sqlite_stat1"));
    return {v.begin(), v.end()};
}

// A second process that holds the file: its write lock, with pages written
// ("immediate", "exclusive"), or a read ("read"), until it is told to let go.
class OtroProceso
{
public:
    OtroProceso(const QString &ruta, const QString &modo)
    {
        static const QString guion = QStringLiteral(
            "import sqlite3, sys\n"
            "path, mode = sys.argv[1], sys.argv[2]\n"
            "c = sqlite3.connect(path, isolation_level=None, timeout=0)\n"
            "if mode == 'read':\n"
            "    c.execute('BEGIN')\n"
            "    c.execute('SELECT COUNT(*) FROM sqlite_schema').fetchall()\n"
            "else:\n"
            "    c.execute('BEGIN IMMEDIATE' if mode == 'immediate' else 'BEGIN EXCLUSIVE')\n"
            "    for i in range(40):\n"
            "        c.execute('INSERT INTO rc_fuzz_bloqueo VALUES (randomblob(4000))')\n"
            "print('held', flush=True)\n"
            "sys.stdin.readline()\n"
            "c.execute('ROLLBACK')\n"
            "c.close()\n");
        m_proceso.start(QStringLiteral(RC_PYTHON3), {QStringLiteral("-c"), guion, ruta, modo});
        m_ok = m_proceso.waitForStarted(10000) && m_proceso.waitForReadyRead(20000)
               && m_proceso.readLine().trimmed() == "held";
        if (!m_ok)
            m_error = QString::fromUtf8(m_proceso.readAllStandardError());
    }
    ~OtroProceso() { suelta(); }
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    void suelta()
    {
        if (m_proceso.state() == QProcess::NotRunning)
            return;
        m_proceso.write("\n");
        if (!m_proceso.waitForFinished(20000)) {
            m_proceso.kill();
            m_proceso.waitForFinished(5000);
        }
    }

private:
    QProcess m_proceso;
    bool m_ok = false;
    QString m_error;
};

const QStringList kRarezas = {QStringLiteral(""),         QStringLiteral("0"),
                              QStringLiteral("abc"),      QStringLiteral("-5 -1"),
                              QStringLiteral("1 2 3 4 5 6 7 8 9 10 11 12"),
                              QStringLiteral("18446744073709551616 1"),
                              QStringLiteral("100 0"),    QStringLiteral("100 5 unordered"),
                              QStringLiteral("100 5 sz=10 noskipscan"), QStringLiteral("1e9 7"),
                              QStringLiteral("  12   3 "), QStringLiteral("ñ")};

class EstadisticasFuzz
{
public:
    EstadisticasFuzz(const QString &base, const QString &carpeta, quint32 semilla)
        : m_base(base), m_carpeta(carpeta), m_azar(semilla)
    {
    }

    bool prepara(QString *error);
    void ronda();
    int rondas() const { return m_rondas; }
    int bloqueadas() const { return m_bloqueadas; }
    int comparados() const { return m_comparados; }
    // Opens that waited as long, or failed, without the statistics, and how.
    int esperasAjenas() const { return m_esperasAjenas; }
    const std::set<QString> &ajenas() const { return m_ajenas; }
    // Slow opens that wrote the figures: the write's own time on a busy disk.
    int escriturasLentas() const { return m_escriturasLentas; }
    qint64 masLenta() const { return m_masLenta; }
    int soloLecturaAbiertos() const { return m_soloLecturaAbiertos; }
    int soloLecturaRechazados() const { return m_soloLecturaRechazados; }

private:
    int al(int n) { return n <= 0 ? 0 : static_cast<int>(m_azar() % static_cast<unsigned>(n)); }
    bool moneda(int enCien) { return al(100) < enCien; }
    QString copia(const QString &desde, const QString &nombre);
    QString desordena(const QString &ruta, QStringList *traza);

    QString m_base;
    QString m_carpeta;
    std::mt19937 m_azar;
    std::vector<Caso> m_casos;
    std::vector<QString> m_sinEstadisticas; // each case's answer on the file without any
    std::map<QString, QString> m_estadisticaDe; // the schema's figures by table and index, lower case
    int m_rondas = 0;
    int m_bloqueadas = 0;
    int m_comparados = 0;
    int m_esperasAjenas = 0;
    std::set<QString> m_ajenas;
    int m_escriturasLentas = 0;
    qint64 m_masLenta = 0;
    int m_soloLecturaAbiertos = 0;
    int m_soloLecturaRechazados = 0;
};

QString EstadisticasFuzz::copia(const QString &desde, const QString &nombre)
{
    const QString ruta = m_carpeta + QLatin1Char('/') + nombre;
    for (const char *resto : {"", "-wal", "-shm", "-journal"}) {
        QFile f(ruta + QLatin1String(resto));
        if (f.exists()) {
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), f.fileName()});
            f.remove();
        }
    }
    return QFile::copy(desde, ruta) ? ruta : QString();
}

bool EstadisticasFuzz::prepara(QString *error)
{
    m_casos = leeCorpus();
    if (m_casos.empty()) {
        *error = QStringLiteral("no corpus");
        return false;
    }
    for (const ado::sqlite::PlannerStat &s : SchemaDb::plannerStatistics())
        m_estadisticaDe[s.table.toLower() + QLatin1Char('\t') + s.index.toLower()] = s.stat;
    // Every case's answer on the file without statistics, each on a copy.
    ado::sqlite::setPlannerStatistics({});
    for (const Caso &c : m_casos) {
        const QString ruta = copia(m_base, QStringLiteral("sin.db"));
        {
            Crudo f(ruta);
            f.exec(QStringLiteral("DROP TABLE IF EXISTS sqlite_stat1"));
        }
        ado::Connection cn;
        cn.setCursorLocation(3);
        cn.Open(SchemaDb::connectionString(ruta));
        m_sinEstadisticas.push_back(respuestaDelCaso(cn, c));
        cn.Close();
    }
    ado::sqlite::setPlannerStatistics(SchemaDb::plannerStatistics());
    return true;
}

// Gives the file's statistics a random shape; says what it did.
QString EstadisticasFuzz::desordena(const QString &ruta, QStringList *traza)
{
    Crudo f(ruta);
    QString err;
    const auto corre = [&](const QString &sql) {
        const QString e = f.exec(sql);
        if (!e.isEmpty() && err.isEmpty())
            err = sql + QStringLiteral(": ") + e;
    };
    switch (al(5)) {
    case 0:
        *traza << QStringLiteral("none");
        corre(QStringLiteral("DROP TABLE sqlite_stat1"));
        break;
    case 1:
        *traza << QStringLiteral("all the schema's");
        break;
    case 2:
        *traza << QStringLiteral("the file's own (ANALYZE)");
        corre(QStringLiteral("ANALYZE"));
        if (moneda(50)) {
            *traza << QStringLiteral("some deleted");
            corre(QStringLiteral("DELETE FROM sqlite_stat1 WHERE abs(random()) % 3 = 0"));
        }
        break;
    default:
        *traza << QStringLiteral("some of the schema's");
        corre(QStringLiteral("DELETE FROM sqlite_stat1 WHERE abs(random()) % %1 = 0").arg(2 + al(4)));
        break;
    }
    // Odd rows.
    if (f.tiene(QStringLiteral("sqlite_stat1"))) {
        const std::vector<QString> indices =
            f.filas(QStringLiteral("SELECT tbl_name, name FROM sqlite_schema WHERE type = 'index'"));
        for (int i = 0, n = moneda(50) ? al(6) : 0; i < n; ++i) {
            const QString rareza = kRarezas.at(al(static_cast<int>(kRarezas.size())));
            const QStringList ti = indices.at(static_cast<size_t>(al(static_cast<int>(indices.size())))).split('\t');
            QString tabla = ti.at(0), indice = ti.at(1);
            switch (al(6)) {
            case 0:
                *traza << QStringLiteral("odd figures [%1] for %2").arg(rareza, indice);
                corre(QStringLiteral("DELETE FROM sqlite_stat1 WHERE idx = '%1'").arg(indice));
                corre(QStringLiteral("INSERT INTO sqlite_stat1 VALUES ('%1', '%2', '%3')").arg(tabla, indice, rareza));
                break;
            case 1:
                *traza << QStringLiteral("a row for no index");
                corre(QStringLiteral("INSERT INTO sqlite_stat1 VALUES ('%1', 'IX_NO_ESTA', '%2')").arg(tabla, rareza));
                break;
            case 2:
                *traza << QStringLiteral("a table's row without index, %1").arg(tabla);
                corre(QStringLiteral("INSERT INTO sqlite_stat1 VALUES ('%1', NULL, '%2')").arg(tabla, rareza));
                break;
            case 3:
                *traza << QStringLiteral("%1 in lower case").arg(indice);
                corre(QStringLiteral("DELETE FROM sqlite_stat1 WHERE idx = '%1'").arg(indice));
                corre(QStringLiteral("INSERT INTO sqlite_stat1 VALUES ('%1', '%2', '77 7')")
                          .arg(tabla.toLower(), indice.toLower()));
                break;
            case 4:
                *traza << QStringLiteral("%1 twice").arg(indice);
                corre(QStringLiteral("INSERT INTO sqlite_stat1 VALUES ('%1', '%2', '%3')").arg(tabla, indice, rareza));
                break;
            default:
                *traza << QStringLiteral("NULL figures for %1").arg(indice);
                corre(QStringLiteral("DELETE FROM sqlite_stat1 WHERE idx = '%1'").arg(indice));
                corre(QStringLiteral("INSERT INTO sqlite_stat1 VALUES ('%1', '%2', NULL)").arg(tabla, indice));
                break;
            }
        }
    }
    if (moneda(10)) {
        *traza << QStringLiteral("a sqlite_stat4 of junk");
        corre(QStringLiteral("PRAGMA writable_schema = 1; "
                             "CREATE TABLE IF NOT EXISTS sqlite_stat4(tbl,idx,neq,nlt,ndlt,sample); "
                             "PRAGMA writable_schema = 0; "
                             "INSERT INTO sqlite_stat4 VALUES ('MV_ASIENTOS', 'IX_MV_ASIENTOS_CUENTA', '1 1', "
                             "'0 0', '0 0', x'00'), ('x', NULL, NULL, NULL, NULL, NULL)"));
    }
    const bool wal = moneda(50);
    *traza << (wal ? QStringLiteral("WAL") : QStringLiteral("rollback journal"));
    corre(wal ? QStringLiteral("PRAGMA journal_mode = WAL") : QStringLiteral("PRAGMA journal_mode = DELETE"));
    return err;
}

void EstadisticasFuzz::ronda()
{
    ++m_rondas;
    QStringList traza;
    const QString ruta = copia(m_base, QStringLiteral("ronda.db"));
    ASSERT_FALSE(ruta.isEmpty());
    const QString fallo = desordena(ruta, &traza);
    ASSERT_TRUE(fallo.isEmpty()) << fallo.toStdString();
    const std::multiset<QString> antes = estadisticas(ruta);

    bool soloLectura = false;
    QString bloqueo;
    std::unique_ptr<OtroProceso> otro;
    switch (al(6)) {
    case 0:
        soloLectura = true;
        QFile(ruta).setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        // Its owner is the super-user, whom no mode stops.
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), ruta});
        traza << QStringLiteral("read-only");
        break;
    case 1:
        bloqueo = QStringLiteral("immediate");
        break;
    case 2:
        bloqueo = QStringLiteral("exclusive");
        break;
    case 3:
        bloqueo = QStringLiteral("read");
        break;
    default:
        break;
    }
    if (!bloqueo.isEmpty()) {
        ++m_bloqueadas;
        traza << QStringLiteral("another process holds: ") + bloqueo;
        otro = std::make_unique<OtroProceso>(ruta, bloqueo);
        ASSERT_TRUE(otro->ok()) << otro->error().toStdString();
    }
    const std::string donde = traza.join(QStringLiteral(", ")).toStdString();

    // The program's open, waiting for a lock 3 s at most.
    ado::Connection cn;
    cn.setCursorLocation(3);
    cn.setCommandTimeout(3);
    const auto abre = [&](ado::Connection &c, QString *porque) {
        try {
            c.Open(SchemaDb::connectionString(ruta));
            return true;
        } catch (const ado::DbError &e) {
            *porque = e.description();
            return false;
        }
    };
    QElapsedTimer reloj;
    reloj.start();
    QString porque;
    std::string lentaSinExcusa;
    const bool abrio = abre(cn, &porque);
    const qint64 ms = reloj.elapsed();
    m_masLenta = std::max(m_masLenta, ms);
    if (soloLectura)
        (abrio ? m_soloLecturaAbiertos : m_soloLecturaRechazados)++;
    // Only a lock can make it wait (writing the figures on a busy disk
    // takes its time, but waits for no one).
    const bool lenta = ms >= 1000 && !bloqueo.isEmpty();
    if (lenta || !abrio) {
        // Whether the open waits as long, or fails, without the statistics:
        // then that is not theirs.
        ado::sqlite::setPlannerStatistics({});
        ado::Connection sin;
        sin.setCommandTimeout(3);
        QString tambien;
        reloj.start();
        const bool abrioSin = abre(sin, &tambien);
        const qint64 msSin = reloj.elapsed();
        ado::sqlite::setPlannerStatistics(SchemaDb::plannerStatistics());
        if (lenta ? msSin >= 1000 : !abrioSin) {
            ++m_esperasAjenas;
            m_ajenas.insert(QStringLiteral("%1: %2 (%3)")
                                .arg(traza.mid(traza.size() - (soloLectura || !bloqueo.isEmpty() ? 2 : 1))
                                         .join(QStringLiteral(", ")),
                                     lenta ? QStringLiteral("waited") : QStringLiteral("failed"),
                                     abrio ? QStringLiteral("opened") : porque));
        } else {
            lentaSinExcusa = "the open took " + std::to_string(ms) + " ms, " + std::to_string(msSin)
                             + " ms without the statistics (" + (abrio ? "opened" : porque.toStdString())
                             + "; without them " + (abrioSin ? "opened" : tambien.toStdString()) + "): " + donde;
        }
    }
    const bool escribe = bloqueo == QLatin1String("immediate") || bloqueo == QLatin1String("exclusive");
    if (otro)
        otro->suelta();

    // The figures the file had are all there as they were; the rows written
    // are the schema's for the indexes whose figures it lacked.
    const std::multiset<QString> despues = estadisticas(ruta);
    // A slow open that wrote the figures held the write lock itself (it
    // never waits for one): the time was its write's, on a busy disk (a
    // file in WAL is written while another process reads it).
    if (!lentaSinExcusa.empty()) {
        if (despues.size() > antes.size())
            ++m_escriturasLentas;
        else
            ADD_FAILURE() << lentaSinExcusa;
    }
    std::multiset<QString> quedan = despues;
    for (const QString &fila : antes) {
        const auto it = quedan.find(fila);
        if (it == quedan.end()) {
            ADD_FAILURE() << "a figure of the file went: [" << fila.toStdString() << "]: " << donde;
        } else {
            quedan.erase(it);
        }
    }
    std::set<QString> conFiguras;
    for (const QString &fila : antes) {
        const QStringList c = fila.split('\t');
        if (c.value(1) != QLatin1String("<null>"))
            conFiguras.insert(c.value(0).toLower() + QLatin1Char('\t') + c.value(1).toLower());
    }
    if (escribe || soloLectura) {
        EXPECT_TRUE(quedan.empty()) << "figures were written into a file it could not write: " << donde;
    }
    for (const QString &fila : quedan) {
        const QStringList c = fila.split('\t');
        const QString clave = c.value(0).toLower() + QLatin1Char('\t') + c.value(1).toLower();
        const auto it = m_estadisticaDe.find(clave);
        EXPECT_TRUE(it != m_estadisticaDe.end() && it->second == c.value(2))
            << "a row that is not the schema's: [" << fila.toStdString() << "]: " << donde;
        EXPECT_EQ(conFiguras.count(clave), 0u) << "written over the file's own: [" << fila.toStdString() << "]: " << donde;
    }
    {
        Crudo f(ruta, SQLITE_OPEN_READONLY);
        const std::vector<QString> integridad = f.filas(QStringLiteral("PRAGMA integrity_check"));
        EXPECT_EQ(integridad, std::vector<QString>{QStringLiteral("ok")}) << donde;
    }
    if (soloLectura)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), ruta});
    if (!abrio)
        return;

    // The program's statements: those that read on this connection, those
    // that write each on a copy of the file as it stands.
    for (size_t i = 0; i < m_casos.size(); ++i) {
        const Caso &c = m_casos[i];
        QString obtenida;
        if (!c.escribe) {
            obtenida = respuestaDelCaso(cn, c);
        } else {
            if (soloLectura || !moneda(25))
                continue;
            const QString otra = copia(ruta, QStringLiteral("caso.db"));
            ado::Connection cc;
            cc.setCursorLocation(3);
            cc.Open(SchemaDb::connectionString(otra));
            obtenida = respuestaDelCaso(cc, c);
            cc.Close();
        }
        ++m_comparados;
        EXPECT_EQ(obtenida.toStdString(), m_sinEstadisticas[i].toStdString())
            << c.nombre.toStdString() << "\n" << c.sql.toStdString() << "\n" << donde;
    }
    cn.Close();
}

} // namespace

TEST(EstadisticasFuzz, RandomFilesOpenWithoutWaitingKeepTheirFiguresAndAnswerAlike)
{
    const qint64 segundos = entorno("RC_FUZZ_SECONDS", 20);
    const auto semilla = static_cast<quint32>(entorno("RC_FUZZ_SEED", QDateTime::currentMSecsSinceEpoch()));
    std::printf("seed %u, %lld s\n", semilla, static_cast<long long>(segundos));

    TestDb base;
    ASSERT_TRUE(base.ok()) << base.error().toStdString();
    QFile fixture(QStringLiteral(RC_CORPUS_DIR "/fixture.sql"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    ASSERT_TRUE(base.exec(QString::fromUtf8(fixture.readAll()))) << base.error().toStdString();
    // What the other process writes into.
    ASSERT_TRUE(base.exec(QStringLiteral("CREATE TABLE rc_fuzz_bloqueo (x)"))) << base.error().toStdString();

    QTemporaryDir carpeta;
    EstadisticasFuzz fuzz(base.path(), carpeta.path(), semilla);
    QString error;
    ASSERT_TRUE(fuzz.prepara(&error)) << error.toStdString();
    QElapsedTimer reloj;
    reloj.start();
    while (!reloj.hasExpired(segundos * 1000) && !::testing::Test::HasFailure())
        fuzz.ronda();
    ado::sqlite::setPlannerStatistics({});
    std::printf("%d files, %d held by another process, %d answers compared\n", fuzz.rondas(), fuzz.bloqueadas(),
                fuzz.comparados());
    std::printf("slowest open %lld ms; read-only files: %d opened, %d refused\n",
                static_cast<long long>(fuzz.masLenta()), fuzz.soloLecturaAbiertos(), fuzz.soloLecturaRechazados());
    std::printf("%d slow opens wrote the figures (their write's time)\n", fuzz.escriturasLentas());
    std::printf("%d opens waited as long, or failed, without the statistics:\n", fuzz.esperasAjenas());
    for (const QString &a : fuzz.ajenas())
        std::printf("  %s\n", qPrintable(a));
}
