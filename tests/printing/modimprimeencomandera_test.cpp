/*
 * Tests the order-ticket printing routines: amount line layout, printer-name and port parsing,
 * ticket composition checked against reference byte files, and delivery over a serial port.
 * ImprimeEnComanderaTest loads a restaurant order into a test database and fixes the workstation
 * identity, program folder and ticket clock. It runs ArmaTicketComandera through compone, which
 * also checks that each write is a single unit. ImprimeEnComanderaPuerto adds a KRELMAT.INI that
 * maps COM3 to a pseudo-terminal, plus a Comanderas.cfg of fixed-length records keyed to the
 * workstation. This lets ImprimeEnComandera be followed from printer name to bytes on the line,
 * through missing records, bad or busy ports, time-outs and retries. A last test runs the sample
 * records against the demo database.
 */
#include "printing/modimprimeencomandera.h"

#include "data/db_dll.h"
#include "platform/lib/apppaths.h"
#include "platform/lib/infosistema.h"
#include "platform/serial/puertoserie.h"
#include "platform/text/win1252.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/scripteddialogs.h"
#include "tests/common/conexionprincipal.h"
#include "tests/common/pseudoterminal.h"
#include "tests/platform/db/qtprinters.h"
#include "tests/printing/registrocomandera.h"
#include "tests/startup/variableentorno.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Voucher type and id of the order in kFilas; every test on that order composes its ticket with
// this pair.
const QString kTC = QStringLiteral("PE");
const QString kPedido = QStringLiteral("000300000042X");

// A restaurant's order: kitchen items ("C"), bar items ("B"), one for both
// in small letters, a weighable one, one without stations, one without an
// article and one of quantity 0.
const char *const kFilas = R"SQL(
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux, PoliticaNegocio) VALUES
    ('DATOS', 'NOMBRE', 'La Parrilla de Tito', '', 0),
    ('DATOS', 'CALLE', 'Av. Colón', '', 0),
    ('DATOS', 'NUMERO', '1234', '', 0),
    ('DATOS', 'LOCALIDAD', 'Córdoba', '', 0);
INSERT INTO TA_VENDEDORES (IDVENDEDOR, NOMBRE) VALUES ('7', 'Ramón Ignacio Gutiérrez Soto');
INSERT INTO MA_ARTICULOS (IDARTICULO, DESCRIPCION, Pesable, talledefault) VALUES
    ('BIFE', 'Bife', 0, 'C'), ('PAPAS', 'Papas', 0, 'C'), ('VINO', 'Vino', 0, 'B'),
    ('FERNET', 'Fernet', 0, 'cb'), ('QUESO', 'Queso', 1, 'C'), ('AGUA', 'Agua', 0, ''),
    ('POSTRE', 'Postre', 0, 'C');
INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, NOMBRE, transporte, IdVendedor, IMPORTE) VALUES
    ('PE', '000300000042X', 'Martín Pérez', ' 12 ', '7', 49145.68);
INSERT INTO MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDARTICULO, DESCRIPCION, CANTIDAD, IMPORTE, Cantidadpreparada,
                            CANTIDADAFACTURAR) VALUES
    ('PE', '000300000042X', 'BIFE', 'Bife de chorizo c/guarnición', 2, 6172.84, 0, 2),
    ('PE', '000300000042X', 'PAPAS', 'Papas fritas', 1, 3500, 1, 1),
    ('PE', '000300000042X', 'VINO', 'Vino Malbec 750 ml', 1, 9800, 0, 0),
    ('PE', '000300000042X', 'FERNET', 'Fernet con cola', 3, 4200, 1, 4),
    ('PE', '000300000042X', 'QUESO', 'Queso de campo al peso', 0.35, 18000, NULL, NULL),
    ('PE', '000300000042X', 'AGUA', 'Agua mineral', 2, 1500, 0, 0),
    ('PE', '000300000042X', 'CUBIERTO', 'Cubierto', 2, 800, 0, 0),
    ('PE', '000300000042X', 'POSTRE', 'Postre del día', 0, 2500, 0, 0);
)SQL";

// One QChar per code, so control characters in expected tickets can be written by number.
QString caracteres(std::initializer_list<int> codigos)
{
    QString s;
    for (const int c : codigos)
        s += QChar(c);
    return s;
}

// Builds the seven-character shape that compone accepts as one mode write: 0x1B first and 0x0D at
// index 3, with n and m in the third and seventh places.
QString modo(int n, int m)
{
    return caracteres({0x1B, 0x21, n, 0x0D, 0x1B, 0x61, m});
}

// With no argument this is a blank line; either way the write ends in exactly one line feed, as
// compone requires.
QString linea(const QString &texto = QString())
{
    return texto + QLatin1Char('\n');
}

// The cut write, accepted by compone as a unit of its own and ending each ticket that these tests
// build by hand.
const QString kCorte = caracteres({0x1D, 0x56, 0});

QByteArray golden(const char *nombre)
{
    // A missing file yields an empty array; callers assert it is non-empty, so a missing reference
    // file fails instead of comparing against nothing.
    QFile f(QStringLiteral(RC_GOLDEN_DIR "/comandera/") + QLatin1String(nombre));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Bytes with the control characters spelt out, so that a failure shows them.
std::string legible(const QByteArray &bytes)
{
    std::string s;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // A line feed becomes a visible \n plus a real newline, so a failing comparison splits per
        // ticket line. Other bytes below 0x20 or from 0x7F up, which includes accented
        // Windows-1252 letters, print as two hex digits in angle brackets.
        if (b == '\n')
            s += "\\n\n";
        else if (b < 0x20 || b >= 0x7F)
            s += QStringLiteral("<%1>").arg(b, 2, 16, QLatin1Char('0')).toStdString();
        else
            s += char(b);
    }
    return s;
}

// The record of each ticket of the golden files.
FilaComandera fila(const QString &impresora, const QString &puerto = QStringLiteral("COM3"))
{
    // Every record is keyed to "Caja01|ana", the identity SetUp installs, so ImprimeEnComandera
    // finds it for this workstation and user. The port defaults to COM3, which the port fixture
    // maps to the pseudo-terminal.
    return FilaComandera::de(QStringLiteral("Caja01|ana"), impresora, puerto);
}

FilaComandera caja()
{
    // The full ticket with both headers, number, client and footer turned on. encabezado2Si is a
    // lower-case s, so the reference file also pins how that flag is read.
    FilaComandera f = fila(QStringLiteral("CAJA"));
    f.encabezado1Si = QStringLiteral("S");
    f.encabezado1 = QStringLiteral("La Parrilla de Tito");
    f.encabezado2Si = QStringLiteral("s");
    f.encabezado2 = QStringLiteral("Av. Colón 1234 - Córdoba");
    f.numeroSi = QStringLiteral("S");
    f.clienteSi = QStringLiteral("S");
    f.pieSi = QStringLiteral("S");
    f.pie = QStringLiteral("¡Gracias por su visita!");
    return f;
}

FilaComandera cocina()
{
    // The port is written in lower case, so LosTresTicketsLleganByteAByte shows that com3 reaches
    // the same pseudo-terminal as COM3.
    FilaComandera f = fila(QStringLiteral("COCINA"), QStringLiteral("com3"));
    f.numeroSi = QStringLiteral("S");
    return f;
}

FilaComandera barra()
{
    FilaComandera f = fila(QStringLiteral("BARRA"));
    f.clienteSi = QStringLiteral("S");
    f.dosLineas = QStringLiteral("S");
    return f;
}

FilaComandera dosLineas()
{
    FilaComandera f = fila(QStringLiteral("DOS"));
    f.dosLineas = QStringLiteral("S");
    return f;
}

RegistroComandera registro(const FilaComandera &f)
{
    // Going through the byte form, instead of using the row directly, exercises parsing of the
    // fixed-length record just as reading Comanderas.cfg does.
    return RegistroComandera::desdeBytes(f.bytes());
}

QByteArray bytes(const QStringList &escrituras)
{
    // Joins the writes and encodes them as Windows-1252, the byte form in which the reference
    // files and the pseudo-terminal are compared.
    return Win1252::encode(escrituras.join(QString()));
}

// The main connection on the order above, the workstation "Caja01" of
// user "ana", a program folder of its own and the ticket's clock at
// 14 March 2025, 21:05:30.
class ImprimeEnComanderaTest : public ::testing::Test
{
protected:
    // The rows are loaded before the main connection opens. The setters for identity and clock
    // return what was in force, and these are kept in members so TearDown can put them back.
    void SetUp() override
    {
        ASSERT_TRUE(m_db.ok()) << m_db.error().toStdString();
        ASSERT_TRUE(m_db.exec(QString::fromUtf8(kFilas))) << m_db.error().toStdString();
        ASSERT_TRUE(m_carpeta.isValid());
        AppPaths::setProgramFolder(m_carpeta.path());
        // TEMP points at the same temporary folder, with a trailing slash.
        m_temp.pon(m_carpeta.path() + QStringLiteral("/"));
        ASSERT_TRUE(abreConexionPrincipal(m_db));
        m_identidad = InfoSistema::setIdentidad(InfoSistema::Identidad{QStringLiteral("Caja01"), QStringLiteral("ana")});
        // A fixed clock makes the date line of every ticket identical on every run.
        m_reloj = setRelojComandera([] { return QDateTime(QDate(2025, 3, 14), QTime(21, 5, 30)); });
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: clock, identity, then the global connection and the program
        // folder.
        setRelojComandera(m_reloj);
        InfoSistema::setIdentidad(m_identidad);
        gDB.release();
        AppPaths::setProgramFolder(QString());
    }

    // The writes of a ticket, with each write checked to be one unit: a
    // mode-and-alignment sequence, one line with its line feed, or the cut.
    std::optional<QStringList> compone(const QString &id, const RegistroComandera &r, bool enCocina, bool enBarra)
    {
        const auto escrituras = ArmaTicketComandera(kTC, id, r, enCocina, enBarra);
        if (escrituras) {
            for (const QString &e : *escrituras) {
                // A mode write is exactly seven characters with 0x1B first and 0x0D at index 3. A
                // line write holds one line feed, at its end, and no 0x1B. Anything else, such as
                // two lines merged into one write, fails here even when the joined bytes match.
                const bool esModo = e.size() == 7 && e.at(0) == QChar(0x1B) && e.at(3) == QChar(0x0D);
                const bool esLinea = e.endsWith(QLatin1Char('\n')) && e.count(QLatin1Char('\n')) == 1
                    && !e.contains(QChar(0x1B));
                EXPECT_TRUE(esModo || esLinea || e == kCorte) << legible(Win1252::encode(e));
            }
        }
        // A nullopt, as after answering Abort to an error dialog, is passed back without checks.
        return escrituras;
    }

    TestDb m_db;
    QTemporaryDir m_carpeta;
    VariableEntorno m_temp{"TEMP"};
    // Tests queue answers on it and then count and inspect the dialogs that were shown.
    ui::ScopedScriptedDialogs m_dialogos;
    std::optional<InfoSistema::Identidad> m_identidad;
    RelojComandera m_reloj;
};

} // namespace

TEST(ArmaLineaConImporte, TextoRecortadoEImporteAlineadoSinCortar)
{
    struct Caso
    {
        QString texto;
        Currency importe;
        double ancho;
        QString esperado;
    };
    // At width 33 the text takes 24 places, cut or padded, then "$", a blank and the amount
    // right-aligned in seven places: "Bife" plus 20 blanks, "$", " ", "  12,50". At width 20 the
    // text gets 11 places. An eight-character amount such as 12345,67 is not cut, so that line
    // runs to 34.
    const Caso casos[] = {
        {QStringLiteral("Bife"), Currency::fromDouble(12.5), 33, QStringLiteral("Bife                    $   12,50")},
        {QStringLiteral("Descripción de más de veinticuatro"), Currency::fromInt(7), 33,
         QStringLiteral("Descripción de más de ve$    7,00")},
        {QStringLiteral("Empanadas"), Currency::fromDouble(-5), 33, QStringLiteral("Empanadas               $   -5,00")},
        {QStringLiteral("Parrillada"), Currency::fromDouble(1234.565), 33,
         QStringLiteral("Parrillada              $ 1234,56")},
        // An amount of eight characters or more stays whole.
        {QStringLiteral("Lechón"), Currency::fromDouble(12345.67), 33, QStringLiteral("Lechón                  $ 12345,67")},
        {QStringLiteral("Texto"), Currency::fromInt(1), 20, QStringLiteral("Texto      $    1,00")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.esperado.toStdString());
        EXPECT_EQ(ArmaLineaConImporte(c.texto, c.importe, c.ancho), c.esperado);
    }
}

TEST(ImprimeEnComandera, NombreDeImpresoraYNumeroDePuerto)
{
    // The expected names are what follows the last colon, trimmed, or the whole text when there is
    // no colon; a colon with nothing after it gives an empty name.
    EXPECT_EQ(NombreComandera(QStringLiteral("Comandera : COCINA")), QStringLiteral("COCINA"));
    EXPECT_EQ(NombreComandera(QStringLiteral("COMANDERA :barra ")), QStringLiteral("barra"));
    EXPECT_EQ(NombreComandera(QStringLiteral("comandera : Comandera : Caja")), QStringLiteral("Caja"));
    EXPECT_EQ(NombreComandera(QStringLiteral("Comandera")), QStringLiteral("Comandera"));
    EXPECT_EQ(NombreComandera(QStringLiteral("Comandera :")), QString());

    struct Caso
    {
        QString puerto;
        std::optional<qint16> numero;
    };
    // A trailing NUL is ignored, as in a padded record field. COM0 still parses, to 0, and is
    // refused later in the CERO case of the port tests. A bare COM, a letter or a trailing letter
    // gives no number.
    const Caso casos[] = {
        {QStringLiteral("COM3 "), 3},    {QStringLiteral("com3 "), 3},   {QStringLiteral(" COM12"), 12},
        {QStringLiteral("3    "), 3},    {QStringLiteral("COM0 "), 0},   {QStringLiteral("COM"), std::nullopt},
        {QStringLiteral("COMx "), std::nullopt}, {QStringLiteral("COM3a"), std::nullopt},
        {QStringLiteral("COM3") + QChar(0), 3},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.puerto.toStdString());
        EXPECT_EQ(NumeroPuertoComandera(c.puerto), c.numero);
    }
}

TEST_F(ImprimeEnComanderaTest, CompletoCocinaYBarraComoLosArchivosDeReferencia)
{
    struct Caso
    {
        const char *golden;
        FilaComandera fila;
        bool enCocina;
        bool enBarra;
    };
    const Caso casos[] = {
        {"completo_una_linea.bin", caja(), false, false},
        {"completo_dos_lineas.bin", dosLineas(), false, false},
        {"cocina.bin", cocina(), true, false},
        {"barra.bin", barra(), false, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.golden);
        // Each ticket is compared first in readable form, for a clear diff, and then byte for
        // byte.
        const auto escrituras = compone(kPedido, registro(c.fila), c.enCocina, c.enBarra);
        ASSERT_TRUE(escrituras);
        const QByteArray esperado = golden(c.golden);
        ASSERT_FALSE(esperado.isEmpty());
        EXPECT_EQ(legible(bytes(*escrituras)), legible(esperado));
        EXPECT_EQ(bytes(*escrituras), esperado);
    }
    // None of the four tickets may show a dialog.
    EXPECT_EQ(m_dialogos->count(), 0);
}

TEST_F(ImprimeEnComanderaTest, DescripcionesDeCocinaEnTrozosDeVeintisiete)
{
    // 36 characters repeated three times gives 108, enough for the 90-character case.
    const QString abc = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789").repeated(3);
    // Lengths on each side of the 27-character pieces (27 and 28, 54 and 55), one past the 81 that
    // three lines hold, and an empty description.
    const int largos[] = {27, 28, 54, 55, 90, 0};
    QString filas;
    for (const int largo : largos)
        filas += QStringLiteral("INSERT INTO MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDARTICULO, DESCRIPCION, CANTIDAD, IMPORTE) "
                                "VALUES ('PE', '000300000043X', 'BIFE', '%1', 1, 10);")
                     .arg(abc.left(largo));
    ASSERT_TRUE(m_db.exec(QStringLiteral("INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, transporte, IdVendedor, IMPORTE) "
                                         "VALUES ('PE', '000300000043X', '4', '7', 60);")
                          + filas));

    const auto escrituras = compone(QStringLiteral("000300000043X"), registro(fila(QStringLiteral("X"))), true, false);
    ASSERT_TRUE(escrituras);
    const QString seis = QStringLiteral("      ");
    const QStringList items = {
        // 27: one line
        linea(QStringLiteral("1,00  ") + abc.left(27)),
        // 28: two lines
        linea(QStringLiteral("1,00  ") + abc.left(27)), linea(seis + abc.mid(27, 1)),
        // 54: two lines
        linea(QStringLiteral("1,00  ") + abc.left(27)), linea(seis + abc.mid(27, 27)),
        // 55: three lines
        linea(QStringLiteral("1,00  ") + abc.left(27)), linea(seis + abc.mid(27, 27)), linea(seis + abc.mid(54, 1)),
        // 90: three lines, the 82nd character on lost
        linea(QStringLiteral("1,00  ") + abc.left(27)), linea(seis + abc.mid(27, 27)), linea(seis + abc.mid(54, 27)),
        // empty: the quantity alone
        linea(QStringLiteral("1,00  ")),
    };
    // The header line comes from transporte '4' and waiter '7', whose name is kept to its first 15
    // characters. After the items come two blank lines, the kitchen trailer and the cut.
    const QStringList esperado = QStringList{modo(0, 2), linea(), linea(QStringLiteral("14/03/25 21:05")),
                                             linea(QStringLiteral("MESA:4  Mozo:Ramón Ignacio G"))}
        + items
        + QStringList{linea(), linea(), modo(32, 2), linea(), linea(), linea(QStringLiteral("** COCINA **")),
                      linea(), linea(), linea(), linea(), linea(), kCorte};
    EXPECT_EQ(legible(bytes(*escrituras)), legible(bytes(esperado)));
}

TEST_F(ImprimeEnComanderaTest, SinItemsOTodoPreparadoElTicketSaleIgual)
{
    // Voucher 44 has no table and a waiter code with no row in TA_VENDEDORES. Voucher 45 has every
    // item fully prepared, with Cantidadpreparada equal to CANTIDAD.
    ASSERT_TRUE(m_db.exec(QStringLiteral(
        "INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, transporte, IdVendedor, IMPORTE) VALUES "
        "('PE', '000300000044X', NULL, 'NADIE', 1234567.89), ('PE', '000300000045X', '9', '7', 100);"
        "INSERT INTO MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDARTICULO, DESCRIPCION, CANTIDAD, IMPORTE, "
        "Cantidadpreparada) VALUES ('PE', '000300000045X', 'BIFE', 'Bife', 2, 50, 2),"
        "('PE', '000300000045X', 'FERNET', 'Fernet', 1, 0, 1);")));
    const RegistroComandera r = registro(fila(QStringLiteral("X")));
    const QString fecha = linea(QStringLiteral("14/03/25 21:05"));
    // Three blank lines and the cut end both tickets.
    const QStringList cola = {linea(), linea(), linea(), kCorte};

    // Full ticket of a voucher without items, a waiter that does not exist
    // and a total longer than its nine places, which is not cut.
    auto escrituras = compone(QStringLiteral("000300000044X"), r, false, false);
    ASSERT_TRUE(escrituras);
    // The total is right-aligned in nine places, as in "TOTAL $ 76700,00" of the demo test.
    // 1234567,89 has ten characters, so it is printed whole with no blank after "$".
    EXPECT_EQ(legible(bytes(*escrituras)),
              legible(bytes(QStringList{modo(0, 2), linea(), fecha, linea(QStringLiteral("MESA:  Mozo:")), linea(),
                                        linea(), modo(32, 2), linea(QStringLiteral("TOTAL $1234567,89")), linea(),
                                        linea(), linea()}
                            + cola)));

    // Kitchen ticket of an order whose every item is prepared.
    escrituras = compone(QStringLiteral("000300000045X"), r, true, false);
    ASSERT_TRUE(escrituras);
    EXPECT_EQ(legible(bytes(*escrituras)),
              legible(bytes(QStringList{modo(0, 2), linea(), fecha, linea(QStringLiteral("MESA:9  Mozo:Ramón Ignacio G")),
                                        linea(), linea(), modo(32, 2), linea(), linea(),
                                        linea(QStringLiteral("** COCINA **")), linea(), linea()}
                            + cola)));
}

TEST_F(ImprimeEnComanderaTest, EncabezadosEnBlancoTomanLaConfiguracion)
{
    // Both header flags are on but the header texts are left unset, so the ticket must take its
    // headers from the DATOS keys of TA_CONFIGURACION.
    FilaComandera f = fila(QStringLiteral("X"));
    f.encabezado1Si = QStringLiteral("S");
    f.encabezado2Si = QStringLiteral("S");
    f.relleno = '\0'; // fields never written
    const RegistroComandera r = registro(f);

    struct Caso
    {
        const char *nombre;
        const char *sql;
        QString encabezado1;
        QString encabezado2;
    };
    // With the configuration removed, the second header still joins CALLE, a blank, NUMERO, " - "
    // and LOCALIDAD. With one blank per missing key, " " + " " + " " + " - " + " " gives "    -
    // ".
    const Caso casos[] = {
        {"con la configuracion", "", QStringLiteral("La Parrilla de Tito"), QStringLiteral("Av. Colón 1234 - Córdoba")},
        // Cfg gives one blank for a missing key.
        {"sin la configuracion", "DELETE FROM TA_CONFIGURACION", QStringLiteral(" "), QStringLiteral("    -  ")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        ASSERT_TRUE(m_db.exec(QString::fromLatin1(c.sql)));
        const auto escrituras = compone(kPedido, r, true, false);
        ASSERT_TRUE(escrituras);
        ASSERT_GE(escrituras->size(), 4);
        // Only the first four writes are checked: the first header follows modo(32, 1) and the
        // second follows modo(0, 1).
        EXPECT_EQ(escrituras->mid(0, 4),
                  (QStringList{modo(32, 1), linea(c.encabezado1), modo(0, 1), linea(c.encabezado2)}));
    }
}

TEST_F(ImprimeEnComanderaTest, UnErrorDeLecturaPreguntaYSeguirLoSalta)
{
    // The voucher does not exist: every line that reads its header fails.
    m_dialogos->answer(ui::vbIgnore);
    // A second answer is queued as well, yet the count check below still requires exactly one
    // dialog.
    m_dialogos->answer(ui::vbIgnore);
    const auto escrituras = compone(QStringLiteral("000399999999X"), registro(fila(QStringLiteral("X"))), true, false);
    ASSERT_TRUE(escrituras);
    ASSERT_EQ(m_dialogos->count(), 1) << "the table line; the kitchen ticket reads no other header field";
    EXPECT_TRUE(m_dialogos->last().title.contains(QStringLiteral("ImprimeEnComandera")));
    // Ignore skips the failed table line, so no MESA: text appears, while the rest of the kitchen
    // ticket still comes out.
    EXPECT_FALSE(escrituras->join(QString()).contains(QStringLiteral("MESA:")));
    EXPECT_TRUE(escrituras->join(QString()).contains(QStringLiteral("** COCINA **")));

    m_dialogos->clear();
    // Abort on the first error makes ArmaTicketComandera return no ticket at all, after a single
    // dialog.
    m_dialogos->answer(ui::vbAbort);
    EXPECT_FALSE(compone(QStringLiteral("000399999999X"), registro(fila(QStringLiteral("X"))), false, false));
    EXPECT_EQ(m_dialogos->count(), 1);
}

// --- the ticket on the port ---------------------------------------------------

namespace {

// The order tickets of "Caja01|ana" on port COM3, which KRELMAT.INI maps to
// a pseudo-terminal, and on COM5, a device that does not exist.
class ImprimeEnComanderaPuerto : public ImprimeEnComanderaTest
{
protected:
    void SetUp() override
    {
        ImprimeEnComanderaTest::SetUp();
        // An ASSERT in the base SetUp returns only from that function, so a fatal failure there is
        // checked before going on.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_terminal.ok());
        QFile ini(m_carpeta.path() + QStringLiteral("/KRELMAT.INI"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // COM3 names the pseudo-terminal's slave device, and COM5 names a path inside the
        // temporary folder that does not exist; lines end in CR LF.
        ini.write(QStringLiteral("[PuertosSerie]\r\nCOM3=%1\r\nCOM5=%2/no-existe\r\n")
                      .arg(m_terminal.slave(), m_carpeta.path())
                      .toLocal8Bit());
        ini.close();

        // Comanderas.cfg holds the records end to end: the four reference printers, then AUSENTE
        // on "com5 ", LETRAS on a port that is not a number and CERO on port 0.
        QByteArray archivo = caja().bytes() + cocina().bytes() + barra().bytes() + dosLineas().bytes();
        for (const auto &[impresora, puerto] : {std::pair{"AUSENTE", "com5 "}, {"LETRAS", "COMx "}, {"CERO", "COM0 "}})
            archivo += fila(QLatin1String(impresora), QLatin1String(puerto)).bytes();
        QFile cfg(m_carpeta.path() + QStringLiteral("/Comanderas.cfg"));
        ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
        cfg.write(archivo);
        cfg.close();
        // PuertoComandera() is called afresh and still reports the last port used, so its settings
        // outlive a test. SetUp sets 150 and 0, and TearDown puts back 2000 and 3.
        PuertoComandera().setEspera(150, 0);
    }

    void TearDown() override
    {
        PuertoComandera().setEspera(2000, 3);
        ImprimeEnComanderaTest::TearDown();
    }

    // The pseudo-terminal behind COM3: lee returns what reached it, and llena fills it with '#'
    // bytes so that later writes time out.
    PseudoTerminal m_terminal;
};

// Scripted dialogs that run a step of the test whenever a dialog shows.
class DialogosConPaso : public ui::ScriptedDialogs
{
public:
    std::function<void()> alMostrar;
    // alMostrar runs before the scripted answer is taken, so the step can queue the answer for the
    // very dialog now showing.
    int msgBox(const QString &prompt, int style, const QString &title) override
    {
        if (alMostrar)
            alMostrar();
        return ui::ScriptedDialogs::msgBox(prompt, style, title);
    }
};

} // namespace

TEST_F(ImprimeEnComanderaPuerto, LosTresTicketsLleganByteAByte)
{
    struct Caso
    {
        QString destino;
        bool enCocina;
        bool enBarra;
        const char *golden;
    };
    // Destinations differ in case and in blanks around the name, yet each must reach its record
    // and the COM3 pseudo-terminal.
    const Caso casos[] = {
        {QStringLiteral("Comandera : CAJA"), false, false, "completo_una_linea.bin"},
        {QStringLiteral("COMANDERA :cocina"), true, false, "cocina.bin"},
        {QStringLiteral("Comandera : Barra "), false, true, "barra.bin"},
        {QStringLiteral("comandera : DOS"), false, false, "completo_dos_lineas.bin"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.golden);
        ImprimeEnComandera(kTC, kPedido, c.destino, c.enCocina, c.enBarra);
        EXPECT_EQ(legible(m_terminal.lee()), legible(golden(c.golden)));
        // After every ticket the port is closed again, while CommPort still reports 3.
        EXPECT_FALSE(PuertoComandera().PortOpen());
        EXPECT_EQ(PuertoComandera().CommPort(), 3);
    }
    EXPECT_EQ(m_dialogos->count(), 0);
}

TEST_F(ImprimeEnComanderaPuerto, SinComanderaOSinPuertoSoloElAviso)
{
    const QString sinPuerto = QStringLiteral("Error de Comunicacion con el Puerto seleccionado (%1) verifiquelo y "
                                             "vuelva a intentarlo. EL COMPROBANTE NO SE HA IMPRESO");
    const QString tituloSinPuerto = QStringLiteral("Aviso al operador!!");
    // The common error dialog, told by its routine in the title.
    const std::pair<QString, QString> error{QStringLiteral("(8002)"), QStringLiteral("ImprimeEnComandera")};
    struct Caso
    {
        const char *nombre;
        QString destino;
        std::vector<int> respuestas;
        std::vector<std::pair<QString, QString>> avisos; // prompt and title, in order
    };
    // Without a record, the only notice is the setup one. For a missing device or a port that does
    // not parse, the notice quotes the stored port text, blank included. Port 0 first raises the
    // common (8002) error, and only Ignore goes on to the port notice.
    const Caso casos[] = {
        {"sin registro",
         QStringLiteral("Comandera : PATIO"),
         {},
         {{QStringLiteral("No se ha configurado una comandera en este equipo, verifiquelo y vuelva a intentarlo!!!"),
           QStringLiteral("Aviso al operador!!! - 7")}}},
        {"dispositivo inexistente",
         QStringLiteral("Comandera : AUSENTE"),
         {},
         {{sinPuerto.arg(QStringLiteral("com5 ")), tituloSinPuerto}}},
        {"puerto que no es numero",
         QStringLiteral("Comandera : LETRAS"),
         {},
         {{sinPuerto.arg(QStringLiteral("COMx ")), tituloSinPuerto}}},
        {"numero rechazado, seguir",
         QStringLiteral("Comandera : CERO"),
         {ui::vbIgnore},
         {error, {sinPuerto.arg(QStringLiteral("COM0 ")), tituloSinPuerto}}},
        {"numero rechazado, abandonar", QStringLiteral("Comandera : CERO"), {ui::vbAbort}, {error}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        m_dialogos->clear();
        for (const int r : c.respuestas)
            m_dialogos->answer(r);
        ImprimeEnComandera(kTC, kPedido, c.destino, false, false);
        ASSERT_EQ(m_dialogos->count(), int(c.avisos.size()));
        for (size_t i = 0; i < c.avisos.size(); ++i) {
            const ui::ScriptedDialogs::Shown &s = m_dialogos->shown().at(qsizetype(i));
            const auto &[prompt, titulo] = c.avisos[i];
            // The common error is matched by containment because its prompt and title carry more
            // text. Every operator notice must match exactly and be critical with an OK button
            // only.
            if (c.avisos[i] == error) {
                EXPECT_TRUE(s.prompt.contains(prompt)) << s.prompt.toStdString();
                EXPECT_TRUE(s.title.contains(titulo)) << s.title.toStdString();
            } else {
                EXPECT_EQ(s.prompt, prompt);
                EXPECT_EQ(s.title, titulo);
                EXPECT_EQ(s.style, ui::vbCritical | ui::vbOKOnly);
            }
        }
        // In every case nothing may reach the terminal, and the port must be left closed.
        EXPECT_TRUE(m_terminal.lee(50).isEmpty());
        EXPECT_FALSE(PuertoComandera().PortOpen());
    }
}

TEST_F(ImprimeEnComanderaPuerto, UnPuertoOcupadoEsUnPuertoQueNoAbre)
{
    // Another PuertoSerie holding COM3 open makes the open fail, which gives the same notice as a
    // missing device, quoting the stored "COM3 ".
    PuertoSerie otro;
    otro.setCommPort(3);
    otro.setPortOpen(true);
    ImprimeEnComandera(kTC, kPedido, QStringLiteral("Comandera : CAJA"), false, false);
    ASSERT_EQ(m_dialogos->count(), 1);
    EXPECT_EQ(m_dialogos->last().prompt,
              QStringLiteral("Error de Comunicacion con el Puerto seleccionado (COM3 ) verifiquelo y vuelva a "
                             "intentarlo. EL COMPROBANTE NO SE HA IMPRESO"));
    EXPECT_EQ(m_dialogos->last().title, QStringLiteral("Aviso al operador!!"));
    EXPECT_TRUE(m_terminal.lee(50).isEmpty());
    EXPECT_FALSE(PuertoComandera().PortOpen());
}

TEST_F(ImprimeEnComanderaPuerto, TiempoAgotadoAbandonarCierraYElSiguienteImprime)
{
    // Filling the terminal makes the ticket's writes time out; Abort on the (8020) dialog must
    // still leave the port closed.
    m_terminal.llena();
    m_dialogos->answer(ui::vbAbort);
    ImprimeEnComandera(kTC, kPedido, QStringLiteral("Comandera : CAJA"), false, false);
    ASSERT_EQ(m_dialogos->count(), 1);
    const ui::ScriptedDialogs::Shown &aviso = m_dialogos->last();
    EXPECT_TRUE(aviso.title.contains(QStringLiteral("ImprimeEnComandera"))) << aviso.title.toStdString();
    EXPECT_TRUE(aviso.prompt.contains(QStringLiteral("(8020)"))) << aviso.prompt.toStdString();
    EXPECT_TRUE(aviso.prompt.contains(QStringLiteral("COM3"))) << aviso.prompt.toStdString();
    EXPECT_TRUE(aviso.prompt.contains(m_terminal.slave())) << aviso.prompt.toStdString();
    EXPECT_FALSE(PuertoComandera().PortOpen());

    // Draining the terminal lets the next print go through whole, matching the reference file from
    // its first byte.
    m_terminal.lee();
    m_dialogos->clear();
    ImprimeEnComandera(kTC, kPedido, QStringLiteral("Comandera : CAJA"), false, false);
    EXPECT_EQ(legible(m_terminal.lee()), legible(golden("completo_una_linea.bin")));
    EXPECT_EQ(m_dialogos->count(), 0);
}

TEST_F(ImprimeEnComanderaPuerto, ReintentarEnviaSoloLoQueFaltaba)
{
    auto dialogos = std::make_unique<DialogosConPaso>();
    DialogosConPaso &d = *dialogos;
    auto anteriores = ui::setDialogs(std::move(dialogos));

    // llena returns how many '#' bytes it wrote; the ticket can only arrive after them.
    const qint64 relleno = m_terminal.llena();
    ASSERT_GT(relleno, 0);
    QByteArray recibido;
    int avisos = 0;
    // Each error dialog empties the line first, so that trying again goes on.
    d.alMostrar = [&] {
        ++avisos;
        recibido += m_terminal.lee();
        // The answer is queued inside the hook, so the dialog now showing consumes it and the
        // routine retries.
        d.answer(ui::vbRetry);
    };
    ImprimeEnComandera(kTC, kPedido, QStringLiteral("Comandera : COCINA"), true, false);
    recibido += m_terminal.lee();
    ui::setDialogs(std::move(anteriores));

    EXPECT_GE(avisos, 1);
    // Everything after the filler must equal the reference kitchen ticket, so a retry that resent
    // written bytes or dropped some would fail here.
    EXPECT_EQ(recibido.left(relleno), QByteArray(relleno, '#'));
    EXPECT_EQ(legible(recibido.mid(relleno)), legible(golden("cocina.bin")));
    EXPECT_FALSE(PuertoComandera().PortOpen());
}

TEST(ImprimeEnComanderaDemo, ElPedidoYLasComanderasDeMuestra)
{
    // The sample file must hold exactly three records, checked by size before any is parsed.
    QFile muestra(QStringLiteral(RC_REPORTS_DIR "/Comanderas.cfg"));
    ASSERT_TRUE(muestra.open(QIODevice::ReadOnly));
    const QByteArray archivo = muestra.readAll();
    ASSERT_EQ(archivo.size(), 3 * RegistroComandera::kLargo);

    // No fixture runs here, so the demo connection, the scripted dialogs and the final gDB.release
    // are handled by this test.
    TestDb demo(true);
    ASSERT_TRUE(demo.ok()) << demo.error().toStdString();
    ASSERT_TRUE(abreConexionPrincipal(demo));
    ui::ScopedScriptedDialogs dialogos;

    struct Caso
    {
        const char *impresora;
        bool enCocina;
        bool enBarra;
        QStringList lineas;
    };
    // Only writes listed here are picked out, in ticket order, so a ticket may hold other lines.
    // The weighed item's text is cut to 24 places: "[0,25 X $ 36000,00] Jamó" is 24 characters,
    // followed by "$", a blank and 9000,00.
    const Caso casos[] = {
        {"CAJA", false, false,
         {QStringLiteral("Av. Colon 1234 - Cordoba\n"), QStringLiteral("MESA:12  Mozo:Julián Ferreyra\n"),
          QStringLiteral("Martina Gómez\n"), QStringLiteral("[0,25 X $ 36000,00] Jamó$ 9000,00\n"),
          QStringLiteral("TOTAL $ 76700,00\n"), QStringLiteral("Gracias por su visita\n")}},
        {"COCINA", true, false,
         {QStringLiteral("COCINA\n"), QStringLiteral("1,00  Bife de chorizo con papas\n"),
          QStringLiteral("1,00  Provoleta a la parrilla\n"), QStringLiteral("0,25  Jamón crudo al peso (kg)\n"),
          QStringLiteral("2,00  Limonada con menta y jengib\n"), QStringLiteral("** COCINA **\n")}},
        {"BARRA", false, true,
         {QStringLiteral("BARRA\n"), QStringLiteral("1,00  Vino Malbec reserva 750 ml\n"),
          QStringLiteral("1,00  Limonada con menta y jengib\n"), QStringLiteral("** BARRA **\n")}},
    };
    for (int i = 0; i < 3; ++i) {
        const Caso &c = casos[i];
        SCOPED_TRACE(c.impresora);
        // Record i starts at i times kLargo, and its port must parse to i + 1.
        const RegistroComandera r = RegistroComandera::desdeBytes(archivo.mid(i * RegistroComandera::kLargo));
        EXPECT_EQ(r.Impresora.trimmed(), QLatin1String(c.impresora));
        EXPECT_EQ(NumeroPuertoComandera(r.Puerto), i + 1);
        const auto escrituras = ArmaTicketComandera(kTC, QStringLiteral("000300000001X"), r, c.enCocina, c.enBarra);
        ASSERT_TRUE(escrituras);
        QStringList lineas;
        for (const QString &e : *escrituras) {
            if (c.lineas.contains(e))
                lineas << e;
        }
        EXPECT_EQ(lineas, c.lineas);
        // Neither the kitchen nor the bar ticket may mention the Agua article.
        if (c.enCocina || c.enBarra) {
            EXPECT_FALSE(escrituras->join(QString()).contains(QStringLiteral("Agua")));
        }
    }
    EXPECT_EQ(dialogos->count(), 0);
    // Releases the demo connection, which in the fixture tests TearDown does.
    gDB.release();
}
