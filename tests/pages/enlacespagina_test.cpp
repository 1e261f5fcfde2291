// The links of the detail pages: how each window decodes an address and
// what it opens, the article program started through MenuExes, and links
// clicked on a rendered page reaching the handler with the values written.
#include "pages/enlacespagina.h"

#include "pages/frmcontroldiferenciascbtedetalle.h"
#include "pages/frmcontroldiferenciaspopup.h"
#include "pages/frmcontroldiferenciasrecibodetalle.h"
#include "pages/frmcontroldiferenciastcstock.h"
#include "pages/frmrepartecentrosdetalle.h"
#include "platform/browser/webbrowser.h"
#include "platform/lib/apppaths.h"
#include "platform/text/regional.h"
#include "platform/ui/scripteddialogs.h"
#include "startup/menuexes.h"
#include "tests/common/conexionprincipal.h"
#include "tests/common/paginaweb.h"
#include "tests/common/testdb.h"
#include "tests/startup/variableentorno.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using EnlacesPagina::Apertura;
using EnlacesPagina::Destino;
using EnlacesPagina::Ventana;

namespace EnlacesPagina {

// Because PrintTo is in the namespace of Apertura, gtest finds it through argument lookup. A
// failed comparison of an Apertura or an optional Apertura then prints destination (as an
// integer), sharing, the four key parts, the sale flag, the account and the code.
void PrintTo(const Apertura &a, std::ostream *os)
{
    *os << "{destino " << static_cast<int>(a.destino) << (a.compartida ? " compartida" : " nueva") << " ["
        << a.clave.iTc.toStdString() << "|" << a.clave.iSucursal.toStdString() << "|" << a.clave.iNumero.toStdString()
        << "|" << a.clave.iLetra.toStdString() << "] venta " << a.EsVenta << " cuenta '" << a.cuenta.toStdString()
        << "' codigo '" << a.codigo.toStdString() << "'}";
}

} // namespace EnlacesPagina

namespace {

// Used only for trace text; "?" covers any value outside the listed windows.
const char *nombreVentana(Ventana v)
{
    switch (v) {
    case Ventana::ReparteCentrosDetalle:
        return "ReparteCentrosDetalle";
    case Ventana::CBTEDetalle:
        return "CBTEDetalle";
    case Ventana::TCStock:
        return "TCStock";
    case Ventana::ReciboDetalle:
        return "ReciboDetalle";
    case Ventana::CBTECtable:
        return "CBTECtable";
    case Ventana::PopUp:
        return "PopUp";
    }
    return "?";
}

// Builds the opening expected for a key link: destination, whether the shared window is used,
// type/branch/number/letter, the sale flag and the account. The code stays at its default.
Apertura abre(Destino d, bool compartida, const char *tc, const char *suc, const char *num, const char *letra,
              bool venta = false, const char *cuenta = "")
{
    Apertura a;
    a.destino = d;
    a.compartida = compartida;
    a.clave = {QString::fromUtf8(tc), QString::fromUtf8(suc), QString::fromUtf8(num), QString::fromUtf8(letra)};
    a.EsVenta = venta;
    a.cuenta = QString::fromUtf8(cuenta);
    return a;
}

// Builds the opening expected for a code link, such as an article or an account. Sharing, key and
// sale flag keep the defaults of Apertura.
Apertura codigo(Destino d, const char *c)
{
    Apertura a;
    a.destino = d;
    a.codigo = QString::fromUtf8(c);
    return a;
}

// A link the window recognises and follows to nothing.
const Apertura kNada{};

// Every case address is appended to this folder URL, so decoding must work on what follows the
// page's folder.
constexpr char kCarpeta[] = "file:///tmp/rc/detalles/";

} // namespace

TEST(EnlacesPagina, EachWindowDecodesAndDispatchesItsLinks)
{
    struct Caso
    {
        Ventana ventana;
        const char *direccion; // after the page's folder
        // nullopt means the window does not take the address as one of its links at all, as with
        // its own page file. kNada means it takes the link but opens nothing.
        std::optional<Apertura> esperada;
    };
    // In the list window, "_TC_FCC_..._LETRA_AB_CUENTA_P0009" opens a voucher with the letter cut
    // to "A" and account "P0009". The same key under "_VER_ASIENTO" keeps "AB" but needs
    // "_CUENTA_", because without it nothing opens. A blank inside the type, the type VJ, or a
    // missing number also opens nothing. Markers may be lowercase, and the type keeps its case. In
    // the stock window the letter runs to the end, so "X_CUENTA_P0001" becomes the letter. In the
    // account window, a trailing "_CUENTA_" makes a key link open nothing.
    const Caso casos[] = {
        // The main list's voucher window.
        {Ventana::ReparteCentrosDetalle, "_tc_fc_sucursal_0001_numero_00000001_letra_A_cuenta_41010101",
         abre(Destino::Comprobante, false, "fc", "0001", "00000001", "A", true, "41010101")},
        {Ventana::ReparteCentrosDetalle, "_TC_FCC_SUCURSAL_0001_NUMERO_00001260_LETRA_AB_CUENTA_P0009",
         abre(Destino::Comprobante, false, "FCC", "0001", "00001260", "A", false, "P0009")},
        {Ventana::ReparteCentrosDetalle, "_TC_NCC_SUCURSAL_0002_NUMERO_00000001_LETRA_A",
         abre(Destino::Comprobante, false, "NCC", "0002", "00000001", "A", false, "")},
        {Ventana::ReparteCentrosDetalle, "_TC_IR_SUCURSAL_0001_NUMERO_00000045_LETRA_R",
         abre(Destino::Stock, false, "IR", "0001", "00000045", "R", true)},
        {Ventana::ReparteCentrosDetalle, "_TC_PG_SUCURSAL_0005_NUMERO_00000001_LETRA_X_CUENTA_P0009",
         abre(Destino::Recibo, false, "PG", "0005", "00000001", "X", true)},
        {Ventana::ReparteCentrosDetalle, "_TC_ncpe_SUCURSAL_0001_NUMERO_00000003_LETRA_X_CUENTA_P0009",
         abre(Destino::Asiento, true, "ncpe", "0001", "00000003", "X")},
        {Ventana::ReparteCentrosDetalle, "_TC_VJ_SUCURSAL_0001_NUMERO_00000003_LETRA_X", kNada},
        {Ventana::ReparteCentrosDetalle, "_TC_FC _SUCURSAL_0001_NUMERO_00000003_LETRA_X", kNada},
        {Ventana::ReparteCentrosDetalle, "_VER_ASIENTOTC_FCC_SUCURSAL_0001_NUMERO_00001260_LETRA_AB_CUENTA_52010104",
         abre(Destino::Asiento, true, "FCC", "0001", "00001260", "AB", false, "52010104")},
        {Ventana::ReparteCentrosDetalle, "_VER_ASIENTOTC_FCC_SUCURSAL_0001_NUMERO_00001260_LETRA_A", kNada},
        {Ventana::ReparteCentrosDetalle, "_TC_FCC_SUCURSAL_0001_LETRA_A", kNada},
        {Ventana::ReparteCentrosDetalle, "ControlDiferenciasCBTEdetalles.htm", std::nullopt},
        // The detailed voucher window.
        {Ventana::CBTEDetalle, "_TC_IR_SUCURSAL_0001_NUMERO_00000045_LETRA_R",
         abre(Destino::Stock, false, "IR", "0001", "00000045", "R", true)},
        {Ventana::CBTEDetalle, "_TC_fc_SUCURSAL_0001_NUMERO_00000001_LETRA_A ",
         abre(Destino::Comprobante, false, "fc", "0001", "00000001", "A", true, "")},
        {Ventana::CBTEDetalle, "_VER_ASIENTOTC_FCC_SUCURSAL_0001_NUMERO_00001260_LETRA_AB_CABCUENTA_P0009",
         abre(Destino::Asiento, true, "FCC", "0001", "00001260", "A", false, "P0009")},
        {Ventana::CBTEDetalle, "_VER_ASIENTOTC_FCC_SUCURSAL_0001_NUMERO_00001260_LETRA_A_CABCUENTA_",
         abre(Destino::Asiento, true, "FCC", "0001", "00001260", "A")},
        {Ventana::CBTEDetalle, "_TC_NCPE_SUCURSAL_0001_NUMERO_00000003_LETRA_X",
         abre(Destino::Asiento, true, "NCPE", "0001", "00000003", "X")},
        {Ventana::CBTEDetalle, "FrmControlDiferenciasCBTEDetalle.htm", std::nullopt},
        // The stock window: no account anywhere, the letter to the end.
        {Ventana::TCStock, "_TC_IR_SUCURSAL_0001_NUMERO_00000045_LETRA_R", kNada},
        {Ventana::TCStock, "_TC_FC_SUCURSAL_0001_NUMERO_00000001_LETRA_AB",
         abre(Destino::Comprobante, false, "FC", "0001", "00000001", "AB", true)},
        {Ventana::TCStock, "_TC_OC_SUCURSAL_0001_NUMERO_00000031_LETRA_X_CUENTA_P0001",
         abre(Destino::Comprobante, false, "OC", "0001", "00000031", "X_CUENTA_P0001", false)},
        {Ventana::TCStock, "_TC_NCPE_SUCURSAL_0001_NUMERO_00000003_LETRA_X",
         abre(Destino::Asiento, true, "NCPE", "0001", "00000003", "X")},
        {Ventana::TCStock, "_VER_ASIENTOTC_IR_SUCURSAL_0001_NUMERO_00000045_LETRA_R",
         abre(Destino::Asiento, true, "IR", "0001", "00000045", "R")},
        // The receipt window: articles first; NCPE is any other type.
        {Ventana::ReciboDetalle, "ARTICULO_TEL-01", codigo(Destino::Articulo, "TEL-01")},
        {Ventana::ReciboDetalle, "x_articulo_TEL-01", kNada},
        {Ventana::ReciboDetalle, "_TC_CBCT_SUCURSAL_0001_NUMERO_00000009_LETRA_C",
         abre(Destino::Recibo, false, "CBCT", "0001", "00000009", "C", true)},
        {Ventana::ReciboDetalle, "_TC_NCPE_SUCURSAL_0001_NUMERO_00000003_LETRA_X", kNada},
        {Ventana::ReciboDetalle, "_VER_ASIENTOTC_PG_SUCURSAL_0005_NUMERO_00000001_LETRA_X",
         abre(Destino::Asiento, true, "PG", "0005", "00000001", "X")},
        // The entry window decodes no entry link.
        {Ventana::CBTECtable, "_VER_ASIENTOTC_PG_SUCURSAL_0005_NUMERO_00000001_LETRA_X", std::nullopt},
        {Ventana::CBTECtable, "_TC_OPG_SUCURSAL_0005_NUMERO_00000001_LETRA_X",
         abre(Destino::Recibo, false, "OPG", "0005", "00000001", "X", true)},
        // The account window: any "CUENTA_" is an account link; other
        // types open the shared entry window.
        {Ventana::PopUp, "CUENTA_11010101", codigo(Destino::Cuenta, "11010101")},
        {Ventana::PopUp, "_TC_FC_SUCURSAL_0001_NUMERO_00000001_LETRA_A_CUENTA_41010101", kNada},
        {Ventana::PopUp, "_TC_XX_SUCURSAL_0001_NUMERO_00000001_LETRA_A",
         abre(Destino::Asiento, true, "XX", "0001", "00000001", "A")},
        {Ventana::PopUp, "_TC_IR_SUCURSAL_0001_NUMERO_00000045_LETRA_R",
         abre(Destino::Asiento, true, "IR", "0001", "00000045", "R")},
        {Ventana::PopUp, "_TC_FCC_SUCURSAL_0001_NUMERO_00001260_LETRA_A",
         abre(Destino::Comprobante, true, "FCC", "0001", "00001260", "A", false)},
        {Ventana::PopUp, "_TC_PG_SUCURSAL_0005_NUMERO_00000001_LETRA_X",
         abre(Destino::Recibo, true, "PG", "0005", "00000001", "X", false)},
        {Ventana::PopUp, "_TC_CB_SUCURSAL_0001_NUMERO_00000001_LETRA_X",
         abre(Destino::Recibo, true, "CB", "0001", "00000001", "X", true)},
        {Ventana::PopUp, "_TC_VJ_SUCURSAL_0001_NUMERO_00000001_LETRA_X", kNada},
    };
    // Decodifica receives the full address, folder included. The trace names the window and the
    // address so a failure points to its case.
    for (const Caso &c : casos) {
        const QString direccion = QLatin1String(kCarpeta) + QString::fromUtf8(c.direccion);
        SCOPED_TRACE(std::string(nombreVentana(c.ventana)) + " " + direccion.toStdString());
        EXPECT_EQ(EnlacesPagina::Decodifica(c.ventana, direccion), c.esperada);
    }
}

namespace {

// Each test here gets a database with the main connection opened on it, a temporary program folder
// and scripted dialogs. Process starting is replaced by a recorder, so no program really runs.
// TearDown puts the previous starter back and clears the program folder.
class EnlacesPaginaPrograma : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_db.ok()) << m_db.error().toStdString();
        ASSERT_TRUE(m_programa.isValid());
        // The program folder is the temporary folder, so the article program is looked for there
        // and exists only after creaPrograma.
        AppPaths::setProgramFolder(m_programa.path());
        ASSERT_TRUE(abreConexionPrincipal(m_db));
        // The recorder captures this. The previous starter is kept so TearDown can restore it, and
        // no later test calls into a destroyed fixture.
        m_anterior = setIniciaProceso([this](const QString &programa, const QStringList &argumentos) {
            m_iniciados << (QStringList{programa} + argumentos);
            // Records program and arguments as one list and returns the id 4242 without starting
            // anything.
            return qint64(4242);
        });
    }
    void TearDown() override
    {
        setIniciaProceso(m_anterior);
        gDB.release();
        AppPaths::setProgramFolder(QString());
    }
    // An empty file with the program's name is enough for the article program to be found, since
    // it is never started.
    void creaPrograma()
    {
        QFile f(m_programa.filePath(QLatin1String(EnlacesPagina::kProgramaArticulos)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    TestDb m_db;
    QTemporaryDir m_programa;
    // The dialog count is checked to prove that neither a missing program nor a bad code shows a
    // message.
    ui::ScopedScriptedDialogs m_dialogs;
    IniciaProceso m_anterior;
    QList<QStringList> m_iniciados;
};

} // namespace

// The article program starts from the program folder with the fitted code;
// a code with ";" or "@", or a program not there, starts nothing and says
// nothing.
TEST_F(EnlacesPaginaPrograma, ArticleLinkStartsTheArticleProgram)
{
    // The program file is not there yet, so the link starts nothing and shows nothing.
    EnlacesPagina::Abre(codigo(Destino::Articulo, "TEL-01"), nullptr);
    EXPECT_TRUE(m_iniciados.isEmpty());
    EXPECT_EQ(m_dialogs->count(), 0);

    creaPrograma();
    // Codes containing ";" or "@" are refused even when the program exists. "@" is the marker that
    // opens arguments such as "@idarticulo=" and "@dbname=".
    for (const char *malo : {"TEL;01", "TEL@01"}) {
        EnlacesPagina::Abre(codigo(Destino::Articulo, malo), nullptr);
        EXPECT_TRUE(m_iniciados.isEmpty()) << malo;
    }
    EnlacesPagina::Abre(codigo(Destino::Articulo, "TEL-01"), nullptr);
    EnlacesPagina::Abre(codigo(Destino::Articulo, "77"), nullptr);
    ASSERT_EQ(m_iniciados.size(), 2);
    const QString programa = m_programa.filePath(QLatin1String(EnlacesPagina::kProgramaArticulos));
    // For a non-numeric code the marker and code form one argument, right after the program path.
    EXPECT_EQ(m_iniciados.at(0).mid(0, 2), (QStringList{programa, QStringLiteral("@idarticulo=TEL-01")}));
    // A code of digits is fitted right-aligned to 25 characters: the blanks
    // part it from the marker on the command line.
    EXPECT_EQ(m_iniciados.at(1).mid(0, 3), (QStringList{programa, QStringLiteral("@idarticulo="), QStringLiteral("77")}));
    // The login follows the code.
    EXPECT_TRUE(m_iniciados.at(0).last().contains(QStringLiteral("@dbname=")));
    // Successful starts show no dialog either.
    EXPECT_EQ(m_dialogs->count(), 0);
}

namespace {

// A purchase invoice under an account with an apostrophe, the order it
// applies and a payment with a blank letter that applies it.
const char kCompraEnlaces[] =
    "INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, FECHA, NOMBRE, UNEGOCIO, IMPORTE) VALUES"
    " ('FCC', '000100001260A', 'O''P9', '2025-01-03 00:00:00', 'Proveedor', '   1', 10);"
    "INSERT INTO MV_APLICACION (TC, SUCURSAL, NUMERO, LETRA, IDCOMPROBANTE, TCO_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN,"
    " LETRA_ORIGEN, IDCOMPROBANTE_ORIGEN, CUENTA, IMPORTE) VALUES"
    " ('FCC', '0001', '00001260', 'A', '000100001260A', 'OC', '0001', '00000031', 'X', '000100000031X', 'O''P9', 10),"
    " ('PG', '0005', '00000001', ' ', '000500000001 ', 'FCC', '0001', '00001260', 'A', '000100001260A', 'O''P9', 10);";

} // namespace

// Links followed on the rendered voucher and detailed voucher pages as a
// person does (Tab to each link, Enter) reach the window's handler with the
// values written; the browser stays on the page.
TEST(EnlacesPaginaVentana, LinksClickedOnTheRenderedPageReachTheHandler)
{
    TestDb db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    ASSERT_TRUE(db.exec(QString::fromUtf8(kCompraEnlaces))) << db.error().toStdString();
    // The program folder and TEMP each point at a fresh temporary folder for this test.
    QTemporaryDir programa, temp;
    AppPaths::setProgramFolder(programa.path());
    ASSERT_TRUE(abreConexionPrincipal(db));
    VariableEntorno varTemp("TEMP");
    varTemp.pon(temp.path());
    ui::ScopedScriptedDialogs dialogos;

    QList<std::pair<Ventana, Apertura>> abiertas;
    // Clicked links are recorded as window plus opening instead of opening real windows. The
    // previous opener is restored at the end.
    const EnlacesPagina::Abridor anterior =
        EnlacesPagina::setAbridor([&](Ventana v, const Apertura &a) { abiertas.append({v, a}); });

    // The rows give these expectations. The invoice applies order OC 0001-00000031 X and is
    // applied by payment PG 0005-00000001 with a blank letter. The account stored as 'O''P9'
    // reaches the opening as O'P9, with one apostrophe. The payment opens as a sale with no
    // account, and the entry opens in the shared window with the account.
    const Apertura orden = abre(Destino::Comprobante, false, "OC", "0001", "00000031", "X", false, "O'P9");
    const Apertura pago = abre(Destino::Recibo, false, "PG", "0005", "00000001", " ", true);
    const Apertura asiento = abre(Destino::Asiento, true, "FCC", "0001", "00001260", "A", false, "O'P9");
    const QList<Apertura> esperadas = {orden, orden, pago, pago, asiento};

    // Shows the window, waits for its page, then for each expected opening tabs to the next link,
    // checks that its index is i, presses Enter and waits for the i-th opening. At the end the
    // browser must still be on the page.
    const auto recorre = [&](VentanaDetalle *ventana, Ventana tipo, bool mostrado) {
        QPointer<VentanaDetalle> guardada(ventana);
        ventana->Muestra(mostrado);
        const QUrl pagina = QUrl::fromLocalFile(ventana->archivoPagina());
        ASSERT_TRUE(paginaweb::esperaDocumento(ventana->wbExplorer(), pagina));
        // Clearing after the page has loaded leaves only the clicks recorded, so entry i matches
        // link i.
        abiertas.clear();
        ASSERT_TRUE(paginaweb::enfoca(ventana->wbExplorer()));
        for (int i = 0; i < esperadas.size(); ++i) {
            SCOPED_TRACE(i);
            const std::optional<paginaweb::Foco> enlace = paginaweb::siguienteEnlace(ventana->wbExplorer());
            ASSERT_TRUE(enlace.has_value());
            EXPECT_EQ(enlace->enlace, i);
            ASSERT_TRUE(paginaweb::pulsaEnter(ventana->wbExplorer()));
            // The handler runs after Enter, through the event loop, so the count is polled up to
            // kEspera.
            QTRY_COMPARE_WITH_TIMEOUT(abiertas.size(), i + 1, paginaweb::kEspera);
            EXPECT_EQ(abiertas.at(i).first, tipo);
            EXPECT_EQ(abiertas.at(i).second, esperadas.at(i));
        }
        EXPECT_EQ(ventana->wbExplorer()->url(), pagina);
        // If the window has already deleted itself, the QPointer is null and this delete does
        // nothing.
        delete guardada.data();
    };
    const QString tc = QStringLiteral("FCC"), suc = QStringLiteral("0001"), num = QStringLiteral("00001260"),
                  letra = QStringLiteral("A"), cuenta = QStringLiteral("O'P9");
    {
        SCOPED_TRACE("comprobante detallado");
        auto *v = new FrmControlDiferenciasCBTEDetalle;
        // Mostrar runs before recorre's body, and its result is passed as the flag that Muestra
        // receives.
        recorre(v, Ventana::CBTEDetalle, v->Mostrar(tc, suc, num, letra, false, cuenta));
    }
    {
        SCOPED_TRACE("comprobante del listado");
        auto *v = new FrmReparteCentrosDetalle;
        recorre(v, Ventana::ReparteCentrosDetalle, v->Mostrar(tc, suc, num, letra, false, cuenta));
    }
    // Neither window may have shown a dialog while its links were followed.
    EXPECT_EQ(dialogos->count(), 0);

    EnlacesPagina::setAbridor(anterior);
    gDB.release();
    AppPaths::setProgramFolder(QString());
}

// An account link in the account window: the page is shown again when the
// account exists (the code read as a literal), and nothing happens when it
// does not.
TEST(EnlacesPaginaVentana, AccountLinkShowsThePageAgainWhenTheAccountExists)
{
    TestDb db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    // Only account 11010101 exists, so it is the only code whose link should reload the page.
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO MA_CUENTAS (Codigo, Descripcion) VALUES ('11010101', 'Caja');")))
        << db.error().toStdString();
    QTemporaryDir programa, temp;
    AppPaths::setProgramFolder(programa.path());
    ASSERT_TRUE(abreConexionPrincipal(db));
    VariableEntorno varTemp("TEMP");
    varTemp.pon(temp.path());
    ui::ScopedScriptedDialogs dialogos;

    auto *ventana = new FrmControlDiferenciasPopUp;
    QPointer<FrmControlDiferenciasPopUp> guardada(ventana);
    // The first argument of loadFinished is its success flag, which cargas counts.
    QSignalSpy cargada(ventana->wbExplorer(), &WebBrowser::loadFinished);
    // The page Mostrar wrote is overwritten with a minimal body, and account links are then
    // navigated to directly instead of being clicked.
    ASSERT_TRUE(ventana->Mostrar(QString(), Variant(), QString(), Variant(), QString(), QString(), 0, {}, {}, true,
                                 Variant()));
    QFile pagina(ventana->archivoPagina());
    ASSERT_TRUE(pagina.open(QIODevice::WriteOnly));
    pagina.write("<html><body>Cuentas</body></html>");
    pagina.close();
    ventana->Muestra(true);
    ASSERT_TRUE(cargada.wait(60000));
    // This folder is joined straight to "CUENTA_", forming the same address shape the account
    // window decodes.
    const QString carpeta = ventana->carpetaTemporal();

    // Clearing the spy first makes each count cover only the loads caused by this navigation.
    const auto pulsa = [&](const QString &codigo) {
        cargada.clear();
        ventana->wbExplorer()->navigate(QUrl::fromLocalFile(carpeta + QStringLiteral("CUENTA_") + codigo).toString());
    };
    // The link itself is cancelled (a load that did not finish); the page
    // loaded again is a load that did.
    const auto cargas = [&] {
        int n = 0;
        for (const QList<QVariant> &c : cargada)
            n += c.first().toBool() ? 1 : 0;
        return n;
    };
    pulsa(QStringLiteral("11010101"));
    // Exactly one successful load means the page was shown again. The cancelled link counts only
    // as a failed load.
    QTRY_COMPARE_WITH_TIMEOUT(cargas(), 1, 30000);
    EXPECT_EQ(ventana->wbExplorer()->url(), QUrl::fromLocalFile(ventana->archivoPagina()));
    // "99" names no account. "1'1" must be read as a literal code, so its apostrophe matches
    // nothing rather than altering the query. Each gets 1.5 s in which no successful load may
    // happen.
    for (const char *otra : {"99", "1'1"}) {
        pulsa(QString::fromLatin1(otra));
        cargada.wait(1500);
        EXPECT_EQ(cargas(), 0) << otra;
    }
    // After all three links the browser is still on the window's page.
    EXPECT_EQ(ventana->wbExplorer()->url(), QUrl::fromLocalFile(ventana->archivoPagina()));
    EXPECT_EQ(dialogos->count(), 0);
    delete guardada.data();
    gDB.release();
    AppPaths::setProgramFolder(QString());
}

namespace {

// Follows the links of a window's rendered page one after the other (Tab,
// Enter) until one opens the accounting entry; what each opened.
void sigueHastaElAsiento(VentanaDetalle *ventana, bool mostrado, Ventana tipo, QList<Apertura> &abiertas)
{
    // Each opening must come from the window type given, and is collected into abiertas for the
    // caller.
    const EnlacesPagina::Abridor anterior = EnlacesPagina::setAbridor([&](Ventana v, const Apertura &a) {
        EXPECT_EQ(v, tipo);
        abiertas.append(a);
    });
    ventana->Muestra(mostrado);
    EXPECT_TRUE(paginaweb::esperaDocumento(ventana->wbExplorer(), QUrl::fromLocalFile(ventana->archivoPagina())));
    EXPECT_TRUE(paginaweb::enfoca(ventana->wbExplorer()));
    // Stops once the last opening is an accounting entry, or after 10 links. Waiting for i+1
    // openings makes any link that opens nothing fail.
    for (int i = 0; i < 10 && (abiertas.isEmpty() || abiertas.last().destino != Destino::Asiento); ++i) {
        // A missing next link or a failed Enter ends the walk with a failure instead of waiting on
        // a link that was never followed.
        if (!paginaweb::siguienteEnlace(ventana->wbExplorer()) || !paginaweb::pulsaEnter(ventana->wbExplorer())) {
            ADD_FAILURE() << "the page's link " << i << " could not be followed";
            break;
        }
        QTRY_COMPARE_WITH_TIMEOUT(abiertas.size(), i + 1, paginaweb::kEspera);
    }
    EnlacesPagina::setAbridor(anterior);
    // The opener is restored before the window is deleted here. The caller hands the window over
    // and must not use it afterwards.
    delete ventana;
}

} // namespace

// The demo's payment and receiving report: the settled invoices open their
// detailed pages without an account, the entry links the shared entry
// window without one.
TEST(EnlacesPaginaVentana, LinksOfTheDemoPaymentAndReceivingReport)
{
    TestDb db(true);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    QTemporaryDir programa, temp;
    AppPaths::setProgramFolder(programa.path());
    ASSERT_TRUE(abreConexionPrincipal(db));
    VariableEntorno varTemp("TEMP");
    varTemp.pon(temp.path());
    ui::ScopedScriptedDialogs dialogos;

    auto *recibo = new FrmControlDiferenciasRECIBODetalle;
    QList<Apertura> delPago;
    // Mostrar runs first, and its result becomes the shown flag passed in.
    sigueHastaElAsiento(recibo,
                        recibo->Mostrar(QStringLiteral("PG"), QStringLiteral("0005"), QStringLiteral("00000001"),
                                        QStringLiteral("X"), true),
                        Ventana::ReciboDetalle, delPago);
    // The payment page has three links in order: two settled invoices, FCC 0001-00001294 A and
    // 00001304 A, opening without account or sale flag, then the payment's own entry in the shared
    // window.
    ASSERT_EQ(delPago.size(), 3);
    EXPECT_EQ(delPago.at(0), abre(Destino::Comprobante, false, "FCC", "0001", "00001294", "A", false));
    EXPECT_EQ(delPago.at(1), abre(Destino::Comprobante, false, "FCC", "0001", "00001304", "A", false));
    EXPECT_EQ(delPago.at(2), abre(Destino::Asiento, true, "PG", "0005", "00000001", "X"));

    auto *stock = new FrmControlDiferenciasTCSTOCK;
    QList<Apertura> delInforme;
    sigueHastaElAsiento(stock,
                        stock->Mostrar(QStringLiteral("IR"), QStringLiteral("0001"), QStringLiteral("00000045"),
                                       QStringLiteral("R"), true),
                        Ventana::TCStock, delInforme);
    // For the receiving report only the final opening is checked: its entry in the shared window,
    // with no account.
    ASSERT_FALSE(delInforme.isEmpty());
    EXPECT_EQ(delInforme.last(), abre(Destino::Asiento, true, "IR", "0001", "00000045", "R"));
    EXPECT_EQ(dialogos->count(), 0);
    gDB.release();
    AppPaths::setProgramFolder(QString());
}
