#include "costcentres/clsrepartecentros.h"

#include "data/db_dll.h"
#include "pages/lineahtml.h"
#include "platform/browser/webbrowser.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/text/win1252.h"
#include "platform/ui/scripteddialogs.h"
#include "tests/common/testdb.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

const QString kGolden = QStringLiteral(RC_GOLDEN_DIR);
const QString kTitulo = QStringLiteral("Modificación de Centros de Costos (Se muestran hasta 1000 registros)");

const QString kSelectSin = QStringLiteral(
    "Select TOP 1000 VT_CCOSTO_ASIENTOS_SIN.FECHA,VT_CCOSTO_ASIENTOS_SIN.CUENTA,VT_CCOSTO_ASIENTOS_SIN.DESCRIPCION,"
    "VT_CCOSTO_ASIENTOS_SIN.TC,VT_CCOSTO_ASIENTOS_SIN.SUCURSAL+VT_CCOSTO_ASIENTOS_SIN.NUMERO+"
    "VT_CCOSTO_ASIENTOS_SIN.LETRA AS IDCOMPROBANTE, VT_CCOSTO_ASIENTOS_SIN.importe, "
    "VT_CCOSTO_ASIENTOS_SIN.Usuario,VT_CCOSTO_ASIENTOS_SIN.CABCUENTA,VT_CCOSTO_ASIENTOS_SIN.DETALLE,"
    "VT_CCOSTO_ASIENTOS_SIN.PERIODO,VT_CCOSTO_ASIENTOS_SIN.MES_OPERATIVO,"
    "VT_CCOSTO_ASIENTOS_SIN.[NUMERO ASIENTO],VT_CCOSTO_ASIENTOS_SIN.TIPO_REG,VT_CCOSTO_ASIENTOS_SIN.MONEDA,"
    "VT_CCOSTO_ASIENTOS_SIN.SECUENCIA,VT_CCOSTO_ASIENTOS_SIN.[DEBE-HABER], UNEGOCIO from VT_CCOSTO_ASIENTOS_SIN ");
const QString kOrdenSin = QStringLiteral(
    "  order by VT_CCOSTO_ASIENTOS_SIN.FECHA,VT_CCOSTO_ASIENTOS_SIN.CUENTA,VT_CCOSTO_ASIENTOS_SIN.tc,"
    "VT_CCOSTO_ASIENTOS_SIN.SUCURSAL,VT_CCOSTO_ASIENTOS_SIN.NUMERO,VT_CCOSTO_ASIENTOS_SIN.LETRA desc");
const QString kSelectCon = QStringLiteral(
    "Select TOP 1000 VT_CCOSTO_ASIENTOS_CON.fecha,VT_CCOSTO_ASIENTOS_CON.CUENTA,VT_CCOSTO_ASIENTOS_CON.DESCRIPCION,"
    "VT_CCOSTO_ASIENTOS_CON.TC,VT_CCOSTO_ASIENTOS_CON.SUCURSAL+VT_CCOSTO_ASIENTOS_CON.NUMERO+"
    "VT_CCOSTO_ASIENTOS_CON.LETRA AS IDCOMPROBANTE, VT_CCOSTO_ASIENTOS_CON.importe, "
    "VT_CCOSTO_ASIENTOS_CON.Usuario,VT_CCOSTO_ASIENTOS_CON.cabcuenta,VT_CCOSTO_ASIENTOS_CON.detalle,"
    "VT_CCOSTO_ASIENTOS_CON.PERIODO,VT_CCOSTO_ASIENTOS_CON.MES_OPERATIVO,"
    "VT_CCOSTO_ASIENTOS_CON.[NUMERO ASIENTO],VT_CCOSTO_ASIENTOS_CON.TIPO_REG ,VT_CCOSTO_ASIENTOS_CON.MONEDA,"
    "VT_CCOSTO_ASIENTOS_CON.SECUENCIA,VT_CCOSTO_ASIENTOS_CON.[DEBE-HABER],UNEGOCIO from VT_CCOSTO_ASIENTOS_CON ");
const QString kOrdenCon = QStringLiteral(
    "  order by VT_CCOSTO_ASIENTOS_CON.FECHA,VT_CCOSTO_ASIENTOS_CON.CUENTA,VT_CCOSTO_ASIENTOS_CON.tc,"
    "VT_CCOSTO_ASIENTOS_CON.SUCURSAL,VT_CCOSTO_ASIENTOS_CON.NUMERO,VT_CCOSTO_ASIENTOS_CON.LETRA desc");

QByteArray leeArchivo(const QString &ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing: ") + ruta.toUtf8() + ">";
    return f.readAll();
}

// A golden page with today's date in the head's comment.
QByteArray golden(const QString &nombre)
{
    QByteArray bytes = leeArchivo(kGolden + QLatin1Char('/') + nombre);
    return bytes.replace("{HOY}", QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")).toLatin1());
}

// The writer on gDB, connected to a test database; pages go to a private
// folder.
class ClsReparteCentrosTest : public ::testing::Test
{
protected:
    explicit ClsReparteCentrosTest(bool demo = false) : m_db(demo) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_db.ok()) << m_db.error().toStdString();
        ASSERT_TRUE(m_dir.isValid());
        gDB->gServidor = QStringLiteral("sqlite");
        gDB->gDBName = m_db.path();
        gDB->gUsuario = QStringLiteral("admin");
        gDB->gUserPassWord.clear();
        gDB->OpenServerADODB(false, 3, QString(), false, false);
        ASSERT_TRUE(gDB->gOpenFlag);
    }

    void TearDown() override { gDB.release(); }

    bool escribe(clsReparteCentros &w, const FiltrosListado &f = FiltrosListado())
    {
        return w.writeHTML(pagina(), kTitulo, QStringLiteral(" encabezado generico "), f.Fecha_Desde, f.Fecha_Hasta,
                           f.Cuenta_Desde, f.Cuenta_Hasta, f.NombreLike, f.Tc_Origen, f.Suc_Origen,
                           f.Numero_Origen, f.Letra_Origen, {}, f.Usuario, f.Uneg);
    }

    // Rows of a query in the embedded engine's own dialect.
    qint32 cuenta(const QString &sql) { return m_db.cuenta(sql); }

    QString pagina() const { return m_dir.path() + QStringLiteral("/RezuZEZA.htm"); }

    TestDb m_db;
    QTemporaryDir m_dir;
    ui::ScopedScriptedDialogs m_dialogs;
};

class ClsReparteCentrosDemo : public ClsReparteCentrosTest
{
protected:
    ClsReparteCentrosDemo() : ClsReparteCentrosTest(true) {}
};

// Two lines on one account: a Null cabecera, detail and currency on the
// first; a time of day, a blank letter and markup-like text on the second;
// the account's description holds markup characters.
class ClsReparteCentrosPagina : public ClsReparteCentrosTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_db.exec(QStringLiteral(
            "INSERT INTO MA_CUENTAS (Codigo, CodigoOpcional, Descripcion, USACCOSTOS) VALUES "
            "('51010101', 'MATPRI', 'Materias <primas> & \"insumos\"', 1);"
            "INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, FECHA,"
            " [DEBE-HABER], IMPORTE, MONEDA, TC, SUCURSAL, NUMERO, LETRA, DETALLE, CABCUENTA, USUARIO, UNEGOCIO) VALUES "
            "(2025, 3, 18, '   1', '51010101', 2, '2025-03-06 10:30:00', 'H', 480000, '   1', 'FCC', '0001',"
            " '00001235', ' ', 'Pago a cuenta & saldo', '21010101', 'mgarcia', '   2'),"
            "(2025, 3, 17, '   1', '51010101', 1, '2025-03-05 00:00:00', 'D', 1234.5, NULL, 'FCC', '0001',"
            " '00001234', 'A', NULL, NULL, 'admin', '   1');")))
            << m_db.error().toStdString();
        ClsReparteCentrosTest::SetUp();
    }
};

} // namespace

TEST(ClsReparteCentros, StyleSheetIsTheThirtyOneLinesInWindows1252)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder is given without its trailing separator.
    EXPECT_TRUE(clsReparteCentros().writeStyleCSS(dir.path()));
    EXPECT_EQ(leeArchivo(dir.path() + QStringLiteral("/Style_RezuZEZA.css")),
              leeArchivo(kGolden + QStringLiteral("/Style_RezuZEZA.css")));
    EXPECT_FALSE(clsReparteCentros().writeStyleCSS(dir.path() + QStringLiteral("/no/existe")));
}

TEST(ClsReparteCentros, PageHeadEndsWithBodyUnlessFrames)
{
    const clsReparteCentros w;
    const QString hoy = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
    const QString sinBody = QStringLiteral(
        "<HTML><HEAD><META NAME=\"\"; GENERATOR; \"\"; CONTENT = \"\"reparte-centros\"\" > "
        "<META HTTP-EQUIV=\"\"Content-Type\"\"; CONTENT = \"\"; Text / html; Charset = iso - 8859 - 1; \"\" > "
        "<!-- Generado por Zavozav ud Ozazovizuvi - %1--><TITLE> Detalle</TITLE>"
        "<LINK REL =\"stylesheet\" TYPE=\"text/css\" HREF=\"Style_RezuZEZA.css\" TITLE=\"Style\"></HEAD>")
                                  .arg(hoy);
    EXPECT_EQ(w.getCabeceraHTML(QStringLiteral("Detalle"), true), sinBody);
    EXPECT_EQ(w.getCabeceraHTML(QStringLiteral("Detalle")), sinBody + QStringLiteral("<BODY>"));
}

TEST_F(ClsReparteCentrosDemo, SelectTextsForFilterSetsRunOnTheDemoSchema)
{
    struct Caso
    {
        const char *nombre;
        bool con;
        FiltrosListado filtros;
        QString condicion;
        QString cuentaFilas; // the same lines counted in the engine's dialect
    };
    const auto filtros = [](std::initializer_list<std::pair<QString FiltrosListado::*, const char *>> valores) {
        FiltrosListado f;
        for (const auto &[campo, valor] : valores)
            f.*campo = QString::fromUtf8(valor);
        return f;
    };
    const QString sin = QStringLiteral("SELECT COUNT(*) FROM VT_CCOSTO_ASIENTOS_SIN ");
    const Caso casos[] = {
        {"todo vacío", false, FiltrosListado(), QString(), sin},
        {"uneg vacío sin comillas", false, filtros({{&FiltrosListado::Uneg, ""}}), QString(), sin},
        {"solo desde", false, filtros({{&FiltrosListado::Fecha_Desde, "01/03/2025"}}),
         " WHERE    FECHA>='01/03/2025'", sin + "WHERE FECHA >= '20250301'"},
        {"usuario con asterisco", false, filtros({{&FiltrosListado::Usuario, "*garc*"}}),
         " WHERE  USUARIO LIKE '%garc%'", sin + "WHERE USUARIO LIKE '%garc%'"},
        {"usuario con porcentaje", false, filtros({{&FiltrosListado::Usuario, "jp%"}}),
         " WHERE  USUARIO LIKE 'jp%'", sin + "WHERE USUARIO LIKE 'jp%'"},
        {"usuario exacto", false, filtros({{&FiltrosListado::Usuario, "mgarcia"}}),
         " WHERE  Usuario = 'mgarcia'", sin + "WHERE USUARIO = 'mgarcia'"},
        {"nombre con asterisco", false, filtros({{&FiltrosListado::NombreLike, "*Aceros*"}}),
         " WHERE  NOMBRE LIKE '%Aceros%'", sin + "WHERE NOMBRE LIKE '%Aceros%'"},
        {"sucursal de dos dígitos", false, filtros({{&FiltrosListado::Suc_Origen, "12"}}),
         " WHERE   SUCURSAL='0012'", sin + "WHERE SUCURSAL = '0012'"},
        {"dos unidades", false, filtros({{&FiltrosListado::Uneg, "'   1','   3'"}}),
         " WHERE  UNEGOCIO IN ('   1','   3')", sin + "WHERE UNEGOCIO IN ('   1','   3')"},
        {"apóstrofo en la cuenta", false, filtros({{&FiltrosListado::Cuenta_Desde, "5'2"}}),
         " WHERE  CUENTA>='5''2'", sin + "WHERE CUENTA >= '5''2'"},
        {"todas en orden", true,
         filtros({{&FiltrosListado::Fecha_Desde, "01/01/2025"},
                  {&FiltrosListado::Fecha_Hasta, "31/03/2025"},
                  {&FiltrosListado::Cuenta_Desde, "51010101"},
                  {&FiltrosListado::Cuenta_Hasta, "51999999"},
                  {&FiltrosListado::Tc_Origen, "FCC"},
                  {&FiltrosListado::Suc_Origen, "3"},
                  {&FiltrosListado::Numero_Origen, "5714"},
                  {&FiltrosListado::Letra_Origen, "A"},
                  {&FiltrosListado::Usuario, "lfernandez"},
                  {&FiltrosListado::Uneg, "'   1'"}}),
         " WHERE    FECHA>='01/01/2025' AND   FECHA<='31/03/2025' AND  CUENTA>='51010101' AND  CUENTA<='51999999'"
         " AND   TC='FCC' AND   SUCURSAL='0003' AND   NUMERO='00005714' AND  LETRA='A' AND  Usuario = 'lfernandez'"
         " AND  UNEGOCIO IN ('   1')",
         "SELECT COUNT(*) FROM VT_CCOSTO_ASIENTOS_CON WHERE FECHA >= '20250101'"
         " AND FECHA <= '20250331' AND CUENTA BETWEEN '51010101' AND '51999999' AND TC = 'FCC'"
         " AND SUCURSAL = '0003' AND NUMERO = '00005714' AND LETRA = 'A'"
         " AND USUARIO = 'lfernandez' AND UNEGOCIO = '   1'"},
        {"con distribución", true, filtros({{&FiltrosListado::Fecha_Hasta, "31/01/2025"}}),
         " WHERE   FECHA<='31/01/2025'",
         "SELECT COUNT(*) FROM VT_CCOSTO_ASIENTOS_CON WHERE FECHA <= '20250131'"},
    };

    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        m_dialogs->clear();
        clsReparteCentros w;
        w.VerConCCostos = [&c] { return c.con; };
        ASSERT_TRUE(escribe(w, c.filtros));
        EXPECT_EQ(w.pSelect, (c.con ? kSelectCon : kSelectSin) + c.condicion + (c.con ? kOrdenCon : kOrdenSin));
        EXPECT_EQ(m_dialogs->count(), 0) << (m_dialogs->count() ? m_dialogs->last().prompt.toStdString() : "");
        // Every set finds lines on the demo data, so the page shows the
        // statement did its filtering.
        const qint32 esperadas = std::min<qint32>(cuenta(c.cuentaFilas), 1000);
        EXPECT_GT(esperadas, 0);
        EXPECT_EQ(leeArchivo(pagina()).count("<TR>\r\n"), esperadas);
    }
}

TEST_F(ClsReparteCentrosPagina, PageOfTwoLinesMatchesTheGoldenPage)
{
    clsReparteCentros w;
    ASSERT_TRUE(escribe(w));
    EXPECT_EQ(m_dialogs->count(), 0);
    EXPECT_EQ(leeArchivo(pagina()), golden(QStringLiteral("RezuZEZA_filas.htm")));
}

TEST_F(ClsReparteCentrosPagina, EmptyResultGivesTheCompletePageWithoutRows)
{
    clsReparteCentros w;
    FiltrosListado f;
    f.Usuario = QStringLiteral("nadie");
    ASSERT_TRUE(escribe(w, f));
    EXPECT_EQ(leeArchivo(pagina()), golden(QStringLiteral("RezuZEZA_vacia.htm")));
}

TEST_F(ClsReparteCentrosPagina, EditLinkComesBackWholeFromTheBrowser)
{
    clsReparteCentros w;
    ASSERT_TRUE(escribe(w));
    const QString page = Win1252::decode(leeArchivo(pagina()));
    const qsizetype inicio = page.lastIndexOf(QStringLiteral("HREF=\"_EDIT_")) + 6;
    const QString href = page.mid(inicio, page.indexOf(QLatin1Char('"'), inicio) - inicio);
    // As the browser resolves it against the page's own address.
    const QUrl url = QUrl::fromLocalFile(pagina()).resolved(QUrl(href));
    EXPECT_TRUE(WebBrowser::addressText(url).endsWith(QStringLiteral(
        "_EDIT_|*01|2025|*02|3|*03|18|*04|1|*05|51010101|*06|480000|*07|FCC|*08|000100001235 "
        "|*09|06/03/2025 10:30:00|*10|1|*11|H|*12|2|*13|")))
        << WebBrowser::addressText(url).toStdString();
}

TEST_F(ClsReparteCentrosPagina, SecondListWhileOneIsBeingWrittenIsRefused)
{
    clsReparteCentros w;
    bool segunda = true;
    bool escribiendo = false;
    // Runs among the pending events the writer lets through between rows.
    QTimer::singleShot(0, [&] {
        escribiendo = w.escribiendo();
        FiltrosListado nadie;
        nadie.Usuario = QStringLiteral("nadie");
        segunda = escribe(w, nadie);
    });
    ASSERT_TRUE(escribe(w));
    EXPECT_TRUE(escribiendo);
    EXPECT_FALSE(segunda);
    EXPECT_FALSE(w.escribiendo());
    // The page and the statement are those of the first list, untouched.
    EXPECT_EQ(w.pSelect, kSelectSin + kOrdenSin);
    EXPECT_EQ(leeArchivo(pagina()), golden(QStringLiteral("RezuZEZA_filas.htm")));
}

TEST_F(ClsReparteCentrosPagina, UnwritablePageAsksUnderGenerarAndStopsOnAbort)
{
    clsReparteCentros w;
    m_dialogs->answer(ui::vbAbort);
    EXPECT_FALSE(w.writeHTML(m_dir.path() + QStringLiteral("/no/existe/RezuZEZA.htm"), kTitulo, QString(), {}, {},
                             {}, {}, {}, {}, {}, {}, {}, {}, {}, QStringLiteral("''")));
    ASSERT_EQ(m_dialogs->count(), 1);
    EXPECT_TRUE(m_dialogs->last().title.contains(QStringLiteral("Generar")));
    EXPECT_TRUE(m_dialogs->last().prompt.contains(QStringLiteral("/no/existe/RezuZEZA.htm")));
    EXPECT_TRUE(w.pSelect.isEmpty());
}

TEST_F(ClsReparteCentrosTest, AccountLevelFunctionsFollowTheLevelTable)
{
    // Levels of 2, 1, 2, 2, 2 and 3 digits end at 2, 3, 5, 7, 9 and 12.
    ASSERT_TRUE(m_db.exec(QStringLiteral(
        "INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux, PoliticaNegocio) VALUES "
        "('DATOS', 'Digitos_Capitulo', '2', '', 0), ('DATOS', 'Digitos_SubCapitulo', '1', '', 0),"
        "('DATOS', 'Digitos_Rubro', '2', '', 0), ('DATOS', 'Digitos_SubRubro', '2', '', 0),"
        "('DATOS', 'Digitos_Cuenta', '2', '', 0), ('DATOS', 'Digitos_SubCuenta', '3', '', 0);")));
    struct Caso
    {
        int largo;
        const char *color;
        qint16 proxima;
        qint16 anterior;
    };
    const Caso casos[] = {
        {0, "#f9aba9", 2, 0},  {1, "#f0aaa8", 5, 2},   {2, "#f9aba9", 3, 0},   {3, "#f0aaa8", 5, 2},
        {4, "#f0bab7", 7, 3},  {5, "#f0bab7", 7, 3},   {7, "#f0cac6", 9, 5},   {9, "#ffcac4", 12, 7},
        {12, "#ffcac3", 12, 9}, {13, "#f0cac0", 12, 12},
    };
    const clsReparteCentros w;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.largo);
        const QString cuenta(c.largo, QLatin1Char('5'));
        EXPECT_EQ(w.ObtenerColorNivel(cuenta), QLatin1String(c.color));
        EXPECT_EQ(w.ObtenerProximaCuenta(cuenta), c.proxima);
        EXPECT_EQ(w.ObtenerAnteriorCuenta(cuenta), c.anterior);
    }
}

// A value in a link address is what QUrl's percent-encoding of its UTF-8
// form gives, also beyond ASCII and for a lone surrogate.
TEST(ClsReparteCentros, LinkValuesArePercentEncodedAsUrlsDo)
{
    const QString valores[] = {
        QString(), QStringLiteral("2025"), QStringLiteral("06/03/2025 10:30:00"), QStringLiteral("a-b.c_d~e"),
        QStringLiteral("|*#?%&\"<>'\\+ "), QStringLiteral("Año Ñandú €"), QString::fromUtf16(u"\U0001D11E x"),
        QString(QChar(0xD834)) + QStringLiteral("z"),
    };
    for (const QString &v : valores) {
        SCOPED_TRACE(v.toStdString());
        EXPECT_EQ(clsReparteCentros::ValorEnlace(v), QString::fromLatin1(QUrl::toPercentEncoding(v)));
    }
}

// Cell texts beyond ASCII reach the page in Windows-1252 (a character
// reference where it has no character; control characters but tab left
// out, so the row stays one line), links in percent-encoded UTF-8.
TEST_F(ClsReparteCentrosTest, RowBeyondAsciiIsWrittenAsWindows1252)
{
    ASSERT_TRUE(m_db.exec(QStringLiteral(
        "INSERT INTO MA_CUENTAS (Codigo, Descripcion, USACCOSTOS) VALUES ('5.1', 'Energía € ñ', 1);"
        "INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, FECHA,"
        " [DEBE-HABER], IMPORTE, MONEDA, TC, SUCURSAL, NUMERO, LETRA, DETALLE, USUARIO) VALUES "
        "(2025, 3, 18, '   1', '5.1', 2, '2025-03-06 00:00:00', 'H', 10, '   1', 'FÇ', '0001', '00001235', 'A',"
        " 'Ñu 𝄞 中' || char(1) || char(13) || char(10) || char(9) || char(127) || char(133) || '& co', 'josé');")));
    clsReparteCentros w;
    ASSERT_TRUE(w.writeHTML(pagina(), kTitulo, QString(), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
                            QStringLiteral("''")));
    const QByteArray page = leeArchivo(pagina());
    const QString linea =
        QStringLiteral("<TD CLASS=TableRow2>06/03/2025</TD><TD CLASS=TableRow2>5.1</TD><TD CLASS=TableRow2>"
                       "Energía € ñ</TD><TD CLASS=TableRow2><A HREF=\"_TCorigen_%1_CpteOrigen_000100001235A_Cuenta_"
                       "5.1\"><B>FÇ</B></A></TD><TD CLASS=TableRow2><A HREF=\"_TCorigen_%1_CpteOrigen_"
                       "000100001235A_Cuenta_5.1\"><B>000100001235A</B></A></TD><TD CLASS=TableRow2></TD>"
                       "<TD CLASS=TableRow2> Ñu &#119070; &#20013;\t&amp; co</TD><TD CLASS=TableRow2 align=right>10</TD>"
                       "<TD CLASS=TableRow2>josé</TD><TD CLASS=TableRow2></TD><TD CLASS=TableRow2><A HREF=\"_EDIT_"
                       "|*01|2025|*02|3|*03|18|*04|1|*05|5.1|*06|10|*07|%1|*08|000100001235A|*09|06%2F03%2F2025"
                       "|*10|1|*11|H|*12|2|*13|\"><B> Modificar </B></A></TD></TR>\r\n")
            .arg(clsReparteCentros::ValorEnlace(QStringLiteral("FÇ")));
    EXPECT_TRUE(page.contains("<TR>\r\n" + Win1252::encode(linea))) << page.toStdString();
    EXPECT_TRUE(page.contains("Energ\xED\x61 \x80 \xF1")) << page.toStdString();
    EXPECT_FALSE(page.contains('?')) << page.toStdString();
}

// Values long and at their widest in both forms (a character without a
// Windows-1252 form: a reference as text, three percent-encoded bytes in a
// link) in every text column the row writes, some of them four times: the
// row, several times the size of the page's buffer, is written whole.
TEST_F(ClsReparteCentrosTest, RowOfLongValuesAtTheirWidestIsWrittenWhole)
{
    const QString ancho(3000, QChar(0xFFFF));
    const QString sql = QStringLiteral(
        "INSERT INTO MA_CUENTAS (Codigo, Descripcion, USACCOSTOS) VALUES ('%1', '%1', 1);"
        "INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, FECHA,"
        " [DEBE-HABER], IMPORTE, MONEDA, TC, SUCURSAL, NUMERO, LETRA, DETALLE, USUARIO) VALUES "
        "(2025, 3, 18, '%1', '%1', 2, '2025-03-06 00:00:00', '%1', 10, '%1', '%1', '0001', '00001235', '%1',"
        " '%1', '%1');");
    ASSERT_TRUE(m_db.exec(sql.arg(ancho))) << m_db.error().toStdString();
    clsReparteCentros w;
    ASSERT_TRUE(w.writeHTML(pagina(), kTitulo, QString(), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
                            QStringLiteral("''")));
    const QByteArray page = leeArchivo(pagina());

    QByteArray texto, enlace;
    LineaHTML(texto).texto(ancho);
    LineaHTML(enlace).enlace(ancho);
    ASSERT_EQ(texto, QByteArray("&#65535;").repeated(3000));
    ASSERT_EQ(enlace, QByteArray("%EF%BF%BF").repeated(3000));
    const QByteArray dato = "<TD CLASS=TableRow2>" + texto + "</TD>";
    const QByteArray comprobante = "<A HREF=\"_TCorigen_" + enlace + "_CpteOrigen_00010000" + "1235" + enlace
                                   + "_Cuenta_" + enlace + "\"><B>";
    EXPECT_TRUE(page.contains("<TD CLASS=TableRow2>06/03/2025</TD>" + dato + dato + "<TD CLASS=TableRow2>"
                              + comprobante + texto + "</B></A></TD><TD CLASS=TableRow2>" + comprobante + "00010000"
                              + "1235" + texto + "</B></A></TD>"));
    EXPECT_TRUE(page.contains("<TD CLASS=TableRow2> " + texto + "</TD><TD CLASS=TableRow2 align=right>10</TD>" + dato
                              + "<TD CLASS=TableRow2></TD>"));
    EXPECT_TRUE(page.contains("<A HREF=\"_EDIT_|*01|2025|*02|3|*03|18|*04|" + enlace + "|*05|" + enlace
                              + "|*06|10|*07|" + enlace + "|*08|000100001235" + enlace + "|*09|06%2F03%2F2025|*10|"
                              + enlace + "|*11|" + enlace + "|*12|2|*13|\"><B> Modificar </B></A></TD></TR>\r\n"
                              + "</TABLE>\r\n</body></html>\r\n"));
}
