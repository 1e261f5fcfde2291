/*
 * Tests general helpers: picking an element from a separated list, money formatting with regional
 * separators and configured decimals, clearing part of a grid row, file checks and copying,
 * leading-number parsing with 16-bit conversion, account lookup, and the server date. The fixture
 * gives each test a temporary folder that is also TEMP and the program folder, a test database
 * with four accounts, a closed gDB and scripted dialogs. SetUp and TearDown reset the formatting
 * globals.
 */
#include "startup/utilidades.h"

#include "data/db_dll.h"
#include "platform/grid/flexgrid.h"
#include "platform/lib/apppaths.h"
#include "platform/text/regional.h"
#include "platform/ui/scripteddialogs.h"
#include "startup/configuracion.h"
#include "startup/modglobal.h"
#include "tests/common/testdb.h"
#include "tests/data/conexionprueba.h"
#include "tests/startup/variableentorno.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

#include <stdexcept>

// Readable QString values in failure messages.
inline void PrintTo(const QString &texto, std::ostream *os)
{
    *os << '"' << texto.toStdString() << '"';
}

namespace {

// A private folder for files, a database with a few accounts, and the
// run-wide main connection left closed until a test opens it.
class Utilidades : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_carpeta.isValid());
        ASSERT_TRUE(m_db.ok()) << m_db.error().toStdString();
        // BCO is both an account code and the optional code of 11020101, which makes lookup order
        // matter; O''1 is the SQL escape for an apostrophe.
        ASSERT_TRUE(m_db.exec("INSERT INTO MA_CUENTAS (Codigo, CodigoOpcional, Descripcion) VALUES "
                              "('11010101', 'CAJA', 'Caja'), ('11020101', 'BCO', 'Banco'), "
                              "('BCO', 'X1', 'Código que es opcional de otra'), ('O''1', NULL, 'Apóstrofo')"))
            << m_db.error().toStdString();
        m_variableTemp.pon(m_carpeta.path());
        AppPaths::setProgramFolder(m_carpeta.path());
        // Each test starts with the main connection closed, and conecta opens it on the test
        // database.
        gDB.release();
        // Empty means no decimals are configured.
        gCantidadDecimales.clear();
        gUtilizarFechaDia = false;
        gTablaConfiguracion.clear();
        gSSConfidencialidad = false;
    }

    void TearDown() override
    {
        gDB.release();
        Regional::reset();
        gCantidadDecimales.clear();
        gUtilizarFechaDia = false;
        AppPaths::setProgramFolder(QString());
    }

    void conecta() { conectaPrueba(*gDB, m_db.path()); }

    QString ruta(const QString &nombre) const { return m_carpeta.filePath(nombre); }

    static bool escribe(const QString &ruta, const QByteArray &datos)
    {
        QFile f(ruta);
        // Succeeds only when every byte was written.
        return f.open(QIODevice::WriteOnly) && f.write(datos) == datos.size();
    }

    static QByteArray lee(const QString &ruta)
    {
        QFile f(ruta);
        // A marker instead of an empty array, so a missing file never equals the empty copy case.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sin archivo>");
    }

    QTemporaryDir m_carpeta;
    TestDb m_db;
    VariableEntorno m_variableTemp{"TEMP"};
    ui::ScopedScriptedDialogs m_dialogos;
};

} // namespace

TEST_F(Utilidades, ObtieneElemento)
{
    struct Caso
    {
        const char *lista;
        qint32 n;
        const char *separador;
        const char *elemento;
    };
    // n counts from 1, and 0 or past the end gives empty. Elements are trimmed, and an empty slot
    // between separators counts. A closing separator adds nothing, the separator matches in any
    // case, and a list without it is one element.
    const Caso casos[] = {
        {"10, 20 ,30", 1, ",", "10"},
        {"10, 20 ,30", 2, ",", "20"},
        {"10, 20 ,30", 3, ",", "30"},
        {"10, 20 ,30", 4, ",", ""},
        {"a,,b", 2, ",", ""},
        {"a,,b", 3, ",", "b"},
        {"a,b,", 2, ",", "b"},
        {"a,b,", 3, ",", ""}, // a closing separator adds no element
        {"a,b", 0, ",", ""},
        {"", 1, ",", ""},
        {"  uno  ", 1, ",", "uno"},
        {"aXbxc", 3, "x", "c"}, // separator found without regard to case
        {"a;b", 1, ",", "a;b"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.lista) + " #" + std::to_string(c.n));
        EXPECT_EQ(ObtieneElemento(QString::fromUtf8(c.lista), c.n, QString::fromUtf8(c.separador)),
                  QString::fromUtf8(c.elemento));
    }
}

TEST_F(Utilidades, FmtMoneda)
{
    struct Caso
    {
        const char *valor;
        int decimales;
        bool miles;
        const char *configurados; // gCantidadDecimales
        const char *resultado;
    };
    // Decimals: a positive count is used as given; -2 means none, rounding half to even (2.5
    // becomes 2, 3.5 becomes 4); 0 uses the locale's money digits; -1 reads gCantidadDecimales as
    // a leading number (" 3 dígitos" gives 3), falling back to the locale when it is not numeric.
    // Text that is not a number is returned unchanged, an empty value formats as zero, and -0,001
    // loses its sign.
    const Caso casos[] = {
        {"no es número", -3, false, "2", "no es número"},
        {"1234.5", 2, true, "", "1.234,50"},
        {"1234,5", 2, false, "", "1234,50"},
        {"-1234567,125", 2, true, "", "-1.234.567,12"}, // half to even
        {"2.5", -2, false, "", "2"},
        {"3.5", -2, false, "", "4"},
        {"1234,5", -2, true, "", "1.234"},
        {"1,23456", 0, false, "", "1,23"},     // the locale's money digits
        {"1,2", -1, false, "3", "1,200"},      // the configured decimals
        {"1,2", -1, false, " 3 dígitos", "1,200"},
        {"1,2", -1, false, "abc", "1,20"},     // none configured: the locale's
        {"1,2", -1, false, "-2", "1"},         // -2 read from the setting: none
        {"7", 6, false, "", "7,000000"},
        {"", 2, false, "", "0,00"},
        {"-0,001", 2, false, "", "0,00"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.valor) + " / " + std::to_string(c.decimales));
        gCantidadDecimales = QString::fromUtf8(c.configurados);
        EXPECT_EQ(FmtMoneda(QString::fromUtf8(c.valor), c.decimales, c.miles).toString(),
                  QString::fromUtf8(c.resultado));
    }
}

TEST_F(Utilidades, FmtMonedaSigueLosSeparadoresYDigitosRegionales)
{
    // A period as the decimal mark, a comma for grouping and 3 money digits, so 0 decimals gives
    // 1.500; after reset the decimal separator is the comma again.
    Regional r;
    r.decimalSeparator = QLatin1Char('.');
    r.groupSeparator = QLatin1Char(',');
    r.moneyDigits = 3;
    Regional::setCurrent(r);
    EXPECT_EQ(FmtMoneda(QStringLiteral("1234.5"), 2, true).toString(), QStringLiteral("1,234.50"));
    EXPECT_EQ(FmtMoneda(QStringLiteral("1234.5"), 2, false).toString(), QStringLiteral("1234.50"));
    EXPECT_EQ(FmtMoneda(QStringLiteral("1.5"), 0).toString(), QStringLiteral("1.500"));
    EXPECT_EQ(SeparadorDecimal(), QStringLiteral("."));
    Regional::reset();
    EXPECT_EQ(SeparadorDecimal(), QStringLiteral(","));
}

TEST_F(Utilidades, FmtMonedaRechazaDecimalesNegativos)
{
    // Both a -4 argument and a -5 read from the setting throw std::invalid_argument.
    EXPECT_THROW(FmtMoneda(QStringLiteral("1"), -4), std::invalid_argument);
    gCantidadDecimales = QStringLiteral("-5");
    EXPECT_THROW(FmtMoneda(QStringLiteral("1")), std::invalid_argument);
}

TEST_F(Utilidades, LimpiaFilaGrilla)
{
    FlexGrid grilla;
    grilla.setRows(3);
    grilla.setCols(5);
    for (int f = 0; f < 3; ++f)
        for (int c = 0; c < 5; ++c)
            grilla.setTextMatrix(f, c, QStringLiteral("%1%2").arg(f).arg(c));

    // Row 1 is cleared from column 2 to the last; a start past the last column or a row outside
    // the grid changes nothing, and the row count stays 3.
    LimpiaFilaGrilla(grilla, 1, 2);
    LimpiaFilaGrilla(grilla, 2, 5); // past the last column: nothing
    LimpiaFilaGrilla(grilla, 7, 0); // not a row of the grid: nothing
    QStringList celdas;
    for (int f = 0; f < 3; ++f)
        for (int c = 0; c < 5; ++c)
            celdas << grilla.TextMatrix(f, c);
    EXPECT_EQ(celdas.join(QLatin1Char('|')), QStringLiteral("00|01|02|03|04|10|11||||20|21|22|23|24"));
    EXPECT_EQ(grilla.Rows(), 3);
}

TEST_F(Utilidades, ArchivoAccesibleYExisteArchivo)
{
    const QString archivo = ruta(QStringLiteral("con blanco.txt"));
    ASSERT_TRUE(escribe(archivo, "x"));
    QString entreComillas = QLatin1Char('"') + archivo + QLatin1Char('"');
    const QString original = entreComillas;

    // ArchivoAccesible takes the path literally, so quotes make it fail, while ExisteArchivo
    // accepts the quoted path without altering the caller's string. Folders and empty paths are
    // not accessible files.
    EXPECT_TRUE(ArchivoAccesible(archivo));
    EXPECT_FALSE(ArchivoAccesible(entreComillas));
    EXPECT_TRUE(ExisteArchivo(entreComillas));
    EXPECT_EQ(entreComillas, original);
    EXPECT_FALSE(ArchivoAccesible(ruta(QStringLiteral("no-existe.txt"))));
    EXPECT_FALSE(ArchivoAccesible(m_carpeta.path()));
    EXPECT_FALSE(ArchivoAccesible(QString()));
}

TEST_F(Utilidades, CopiaArchivo)
{
    // 40000 bytes of the pattern i*7 % 251, zero bytes included.
    QByteArray grande(40000, '\0');
    for (int i = 0; i < grande.size(); ++i)
        grande[i] = char(i * 7 % 251);
    struct Caso
    {
        const char *nombre;
        QByteArray datos;
    };
    const Caso casos[] = {{"vacio", QByteArray()}, {"chico", QByteArray("abc")}, {"grande", grande}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString origen = ruta(QString::fromUtf8(c.nombre));
        const QString destino = origen + QStringLiteral(".copia");
        ASSERT_TRUE(escribe(origen, c.datos));
        // A longer destination shows the copy replaces the old content instead of overwriting only
        // its start.
        ASSERT_TRUE(escribe(destino, QByteArray(50000, 'z'))); // emptied first
        EXPECT_TRUE(CopiaArchivo(origen, destino));
        EXPECT_EQ(lee(destino), c.datos);
    }

    // A missing source fails and leaves no destination behind.
    EXPECT_FALSE(CopiaArchivo(ruta(QStringLiteral("no-existe")), ruta(QStringLiteral("destino"))));
    EXPECT_FALSE(QFile::exists(ruta(QStringLiteral("destino"))));
    // Onto itself: refused, the file kept.
    EXPECT_FALSE(CopiaArchivo(ruta(QStringLiteral("chico")), ruta(QStringLiteral("./chico"))));
    EXPECT_EQ(lee(ruta(QStringLiteral("chico"))), QByteArray("abc"));
    // A destination folder that does not exist.
    EXPECT_FALSE(CopiaArchivo(ruta(QStringLiteral("chico")), ruta(QStringLiteral("no/hay/carpeta"))));
}

TEST_F(Utilidades, NumeroInicialYEntero16)
{
    struct Caso
    {
        const char *texto;
        double numero;
        std::optional<qint16> entero;
    };
    // NumeroInicial reads the numeric prefix, allowing spaces, a sign and an exponent; "2e" stops
    // before the incomplete exponent, and ',' ends the number. Entero16 rounds half to even (.5
    // becomes 0) and returns nullopt outside the qint16 range; 32767.5 rounds to 32768, one past
    // the maximum.
    const Caso casos[] = {
        {"2.5", 2.5, 2},   {"3.5", 3.5, 4},     {"12x", 12, 12},      {"abc", 0, 0},
        {" ", 0, 0},       {"", 0, 0},          {"  -3", -3, -3},     {"+7", 7, 7},
        {"1e3", 1000, 1000}, {"2e", 2, 2},      {".5", 0.5, 0},       {"2,5", 2, 2},
        {"32767", 32767, 32767}, {"-32768", -32768, -32768}, {"70000", 70000, std::nullopt},
        {"32767.5", 32767.5, std::nullopt},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        const double n = NumeroInicial(QString::fromUtf8(c.texto));
        EXPECT_DOUBLE_EQ(n, c.numero);
        EXPECT_EQ(Entero16(n), c.entero);
    }
}

// ------------------------------------------------------------- database

TEST_F(Utilidades, ExisteCuentaPorCodigoYPorCodigoOpcional)
{
    conecta();
    struct Caso
    {
        const char *cuenta;
        bool opcionalPrimero;
        bool existe;
        const char *cuentaDespues;
        bool porOpcionalDespues;
    };
    // A match by code comes first. A match only by optional code replaces cuenta with the real
    // code and sets the flag. A true flag on entry tries the optional code first, and a later
    // match by code leaves the flag true. When nothing matches, cuenta and the flag are unchanged.
    const Caso casos[] = {
        {"11010101", false, true, "11010101", false},
        {"CAJA", false, true, "11010101", true},  // only an optional code
        {"BCO", false, true, "BCO", false},       // a code wins over an optional code
        {"BCO", true, true, "11020101", true},    // unless the optional code is asked first
        {"11020101", true, true, "11020101", true}, // second query by code: the code stays
        {"NADA", false, false, "NADA", false},
        {"NADA", true, false, "NADA", true},
        {"O'1", false, true, "O'1", false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.cuenta) + (c.opcionalPrimero ? " opcional" : ""));
        QString cuenta = QString::fromUtf8(c.cuenta);
        bool porOpcional = c.opcionalPrimero;
        EXPECT_EQ(ExisteCuenta(cuenta, nullptr, true, &porOpcional), c.existe);
        EXPECT_EQ(cuenta, QString::fromUtf8(c.cuentaDespues));
        EXPECT_EQ(porOpcional, c.porOpcionalDespues);
    }
    // Without the flag pointer the optional code is still searched.
    QString sinBandera = QStringLiteral("CAJA");
    EXPECT_TRUE(ExisteCuenta(sinBandera));
    EXPECT_EQ(sinBandera, QStringLiteral("11010101"));
    EXPECT_EQ(m_dialogos->count(), 0);
}

TEST_F(Utilidades, ExisteCuentaDejaElRecordsetEnLaFila)
{
    conecta();
    ado::Recordset rs;
    QString cuenta = QStringLiteral("CAJA");
    // The recordset is left on the found row, and the Update below shows it accepts changes.
    ASSERT_TRUE(ExisteCuenta(cuenta, &rs, false));
    EXPECT_EQ(rs.value(QStringLiteral("Descripcion")).toString(), QStringLiteral("Caja"));
    // Opened updatable when asked.
    rs.field(QStringLiteral("Descripcion")) = Variant(QStringLiteral("Caja chica"));
    rs.Update();
    gDB->CierraRecordset(rs);

    cuenta = QStringLiteral("NADA");
    // Even when nothing is found the recordset stays open and at BOF, so the caller still has to
    // close it.
    EXPECT_FALSE(ExisteCuenta(cuenta, &rs));
    EXPECT_EQ(rs.State(), ado::adStateOpen);
    EXPECT_TRUE(rs.BOF());
    gDB->CierraRecordset(rs);

    cuenta = QStringLiteral("11010101");
    ASSERT_TRUE(ExisteCuenta(cuenta, &rs));
    // The earlier Update was saved in the database.
    EXPECT_EQ(rs.value(QStringLiteral("Descripcion")).toString(), QStringLiteral("Caja chica"));
    gDB->CierraRecordset(rs);
}

TEST_F(Utilidades, FechaServidorDelServidorAlSegundo)
{
    conecta();
    // A two-second margin on each side; the server's time has no milliseconds.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-2);
    const QDateTime fecha = FechaServidor();
    ASSERT_TRUE(fecha.isValid());
    EXPECT_EQ(fecha.time().msec(), 0);
    EXPECT_GE(fecha, antes);
    EXPECT_LE(fecha, QDateTime::currentDateTime().addSecs(2));
    EXPECT_EQ(m_dialogos->count(), 0);
}

// Without the server's answer (no connection), the workstation's clock; the
// data class's own error dialog is the only one shown.
TEST_F(Utilidades, FechaServidorSinRespuestaUsaElReloj)
{
    // gDB is not connected, and both settings of gUtilizarFechaDia must fall back to the clock
    // with at most one dialog.
    for (bool fechaDia : {false, true}) {
        SCOPED_TRACE(fechaDia);
        m_dialogos->clear();
        gUtilizarFechaDia = fechaDia;
        const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
        const QDateTime fecha = FechaServidor();
        EXPECT_GE(fecha, antes);
        EXPECT_LE(fecha, QDateTime::currentDateTime().addSecs(1));
        EXPECT_LE(m_dialogos->count(), 1);
    }
}
