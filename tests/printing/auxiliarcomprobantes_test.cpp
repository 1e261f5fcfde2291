/*
 * Tests that drive AuxiliarComprobantes against a demo database: each run builds one on a
 * workstation, calls PreparaEntrada on a voucher type and then the selection, title, logo or
 * generation calls, and checks the SQL it returns or the rows it leaves in AUX_MV_CPTE and
 * AUX_MV_CPTEQR. The fixture's helpers run queries, set or remove settings, insert earlier rows,
 * switch the workstation and user, and read the stored QR JSON. Rows are keyed by a
 * "workstation|user" text, and most tests end by checking that no dialog was raised.
 */
#include "tests/printing/auxiliarcomprobantesprueba.h"

#include "tests/platform/db/qtprinters.h"

namespace {

TEST_F(AuxiliarComprobantesTest, CondicionDeSeleccionSegunLosArgumentos)
{
    // Two real IDs of different types, an FC and an NC, so the ID cases can show which filters
    // keep both and which keep one.
    const qint32 idFcB = m_db.cuenta(QStringLiteral("SELECT ID FROM MV_CPTE WHERE TC = 'FC' AND IDCOMPROBANTE = '000100000001B'"));
    const qint32 idNc = m_db.cuenta(QStringLiteral("SELECT ID FROM MV_CPTE WHERE TC = 'NC'"));
    const QString unId = QString::number(idFcB);
    const QString dosIds = QStringLiteral("%1, %2").arg(idFcB).arg(idNc);
    // Each case gives the type passed in, the selection, the exact WHERE text expected, the type
    // left afterwards and how many demo vouchers that text selects.
    struct Caso
    {
        const char *nombre;
        QString tc;
        SeleccionComprobantes seleccion;
        QString condicion;
        QString tcDespues;
        qint32 comprobantes;
    };
    // A list of voucher numbers wins over the ID list, and its blanks after commas are dropped. "
    // FC " comes back as "FC", and the list selects 2 vouchers.
    const Caso casos[] = {
        {"lista de comprobantes",
         QStringLiteral(" FC "),
         {.ListaIDs = unId, .ListaIdComprobantes = QStringLiteral("'000100000001A', '000100000002A'")},
         QStringLiteral(" WHERE TC = 'FC' AND IdComprobante IN ( '000100000001A','000100000002A')"),
         QStringLiteral("FC"),
         2},
        {"una lista que cierra su literal",
         QStringLiteral("FC"),
         {.ListaIdComprobantes = QStringLiteral("'x'') OR (''1''=''1'")},
         QStringLiteral(" WHERE TC = 'FC' AND IdComprobante IN ( 'x'') OR (''1''=''1')"),
         QStringLiteral("FC"),
         0},
        {"Todo con un ID", QStringLiteral("Todo"), {.ListaIDs = QLatin1Char(' ') + unId + QLatin1Char(' ')},
         QStringLiteral(" WHERE ID IN(%1)").arg(idFcB), QStringLiteral("FC"), 1},
        {"Todo con dos IDs", QStringLiteral("todo"), {.ListaIDs = dosIds},
         QStringLiteral(" WHERE ID IN(%1,%2)").arg(idFcB).arg(idNc), QString(), 2},
        {"lista de IDs", QStringLiteral("FC"), {.ListaIDs = dosIds},
         QStringLiteral(" WHERE TC = 'FC' AND ID IN(%1,%2)").arg(idFcB).arg(idNc), QStringLiteral("FC"), 1},
        {"rango",
         QStringLiteral("FC"),
         {.SucDesde = QStringLiteral("0001"), .NumDesde = QStringLiteral("00000001"), .LetraDesde = QStringLiteral("A"),
          .ComplDesde = QStringLiteral("0"), .SucHasta = QStringLiteral("0001"), .NumHasta = QStringLiteral("00000002"),
          .LetraHasta = QStringLiteral("A"), .ComplHasta = QStringLiteral("0"), .ListaIDs = QStringLiteral("   ")},
         QStringLiteral(" WHERE TC = 'FC' AND IDCOMPROBANTE >= '000100000001A' AND IDCOMPLEMENTO >= 0"
                        " AND IDCOMPROBANTE <= '000100000002A' AND IDCOMPLEMENTO <= 0"),
         QStringLiteral("FC"),
         3},
        // The lower complement is written as its number, as the upper ones.
        {"solo el primero",
         QStringLiteral("FC"),
         {.SucDesde = QStringLiteral("0001"), .NumDesde = QStringLiteral("00000001"), .LetraDesde = QStringLiteral("B"),
          .ComplDesde = QStringLiteral("0 OR 1=1")},
         QStringLiteral(" WHERE TC = 'FC' AND IDCOMPROBANTE >= '000100000001B' AND IDCOMPLEMENTO >= 0"
                        " AND IDCOMPROBANTE <= '000100000001B' AND IDCOMPLEMENTO <= 0"),
         QStringLiteral("FC"),
         1},
        {"sin extremos", QStringLiteral("FC"), {.ComplDesde = QStringLiteral("0")},
         QStringLiteral(" WHERE TC = 'FC' AND IDCOMPROBANTE >= '' AND IDCOMPLEMENTO >= 0"), QStringLiteral("FC"),
         11}, // every invoice of the demo: the voucher picker's three of branch 0009, the print driver's of 0014,
              // the receipts' three of 0004 and the detail pages' repair invoice of 0007 too
    };
    // A new builder for every case, so no type or state carries over from the previous case.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // The 3 is the number of title rows, as FilasDelTituloDeSeccion shows; it plays no part in
        // the selection.
        AuxiliarComprobantes constructor(3, QString(), false);
        QString tc = c.tc;
        constructor.PreparaEntrada(tc);
        // The doubled quotes of the second case keep all its text in one literal, so the IN
        // matches no voucher and the count is 0. For the range case, '000100000001B' falls between
        // '...01A' and '...02A' as a string, which gives 3.
        const QString condicion = constructor.CondicionSeleccion(tc, c.seleccion);
        EXPECT_EQ(condicion, c.condicion);
        // The type written back into the argument and the one the builder keeps must agree.
        EXPECT_EQ(tc, c.tcDespues);
        EXPECT_EQ(constructor.TC(), c.tcDespues);
        // Running the returned text against V_MV_CPTE checks that it is valid SQL and selects the
        // expected number of vouchers.
        EXPECT_EQ(m_db.cuenta(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE") + condicion), c.comprobantes);
    }
    // None of the cases shows a dialog, including those whose list or complement holds extra SQL
    // text.
    EXPECT_EQ(m_dialogos->count(), 0);
}

TEST_F(AuxiliarComprobantesTest, FilasDelTituloDeSeccion)
{
    // The expected TIPO sequence for each title-row count. With 0 or 1 there is only the title row
    // "M". After that, filas/2 blank rows "3" go above it and the rest below: 4 gives 2 above and
    // 1 below.
    const std::vector<QStringList> tipos = {
        {"M"}, {"M"}, {"3", "M"}, {"3", "M", "3"}, {"3", "3", "M", "3"}, {"3", "3", "M", "3", "3"},
    };
    for (qint16 filas = 0; filas < qint16(tipos.size()); ++filas) {
        SCOPED_TRACE(filas);
        // Emptied before each run, because the check reads every row in the table.
        ejecuta(QStringLiteral("DELETE FROM AUX_MV_CPTE"));
        AuxiliarComprobantes constructor(filas, QString(), false);
        QString tc = QStringLiteral("OT");
        constructor.PreparaEntrada(tc);
        // Actual() is written through directly, so the title row takes these voucher parts:
        // "0001"+"00000001"+"X" becomes IDCOMPROBANTE 000100000001X.
        constructor.Actual().Sucursal = QStringLiteral("0001");
        constructor.Actual().Numero = QStringLiteral("00000001");
        constructor.Actual().Letra = QStringLiteral("X");
        constructor.Actual().Complemento = QStringLiteral("0");
        constructor.TituloSeccion(QStringLiteral("Tareas d'hoy"));
        EXPECT_EQ(columna(QStringLiteral("SELECT TIPO FROM AUX_MV_CPTE ORDER BY ID")), tipos[size_t(filas)]);
    }
    // Only the last run's rows remain. Its title row keeps the apostrophe and the fixture's
    // workstation and user, "PC-Caja1|ana".
    EXPECT_EQ(columna(QStringLiteral("SELECT SECCION || '|' || USUARIO || '|' || TC || '|' || IDCOMPROBANTE || '|' || "
                                     "IDCOMPLEMENTO FROM AUX_MV_CPTE WHERE TIPO = 'M'")),
              QStringList{QStringLiteral("Tareas d'hoy|PC-Caja1|ana|OT|000100000001X|0")});
}

TEST_F(AuxiliarComprobantesTest, PosicionDelLogoYHorasOcultas)
{
    // Each case sets one logo setting, named by clave, plus the left-side flag, and gives the
    // position expected for that type.
    struct Caso
    {
        const char *tc;
        const char *familia;   // the value of the setting the type reads
        const char *clave;     // which setting that is
        const char *izquierda; // FORMULARIOS_LOGO_IZQUIERDA
        const char *posicion;
    };
    const Caso casos[] = {
        {"fc", "si", "PrintLogo_FC_NC_ND", nullptr, "CE"},
        {"fc", nullptr, "PrintLogo_FC_NC_ND", "SI", "NO"},
        {" FCE ", " SI ", "PrintLogo_FC_NC_ND", " si ", "IZ"},
        {"NCFP", "SI", "PrintLogo_Proforma", "NO", "CE"},
        {"Todo", "SI", "PrintLogo_Otros", "SI", "IZ"},
        {"RM", "NO", "PrintLogo_Otros", "SI", "NO"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tc);
        // All three keys are cleared first so a value set by an earlier case cannot decide this
        // one.
        for (const char *clave : {"PrintLogo_FC_NC_ND", "PrintLogo_Proforma", "PrintLogo_Otros"})
            setting(QLatin1String(clave), nullptr);
        setting(QLatin1String(c.clave), c.familia);
        setting(QStringLiteral("FORMULARIOS_LOGO_IZQUIERDA"), c.izquierda);
        AuxiliarComprobantes constructor(3, QString(), false);
        QString tc = QString::fromLatin1(c.tc);
        constructor.PreparaEntrada(tc);
        EXPECT_EQ(constructor.PosicionLogo(), QLatin1String(c.posicion));
    }

    const struct
    {
        const char *valor;
        bool oculta;
    } horas[] = {{"SI        ", true}, {"si        ", true}, {"SI", false}, {nullptr, false}};
    for (const auto &h : horas) {
        SCOPED_TRACE(h.valor ? h.valor : "(sin fila)");
        setting(QStringLiteral("NoMostrarImportesEnOT"), h.valor);
        AuxiliarComprobantes constructor(3, QString(), false);
        QString tc = QStringLiteral("OT");
        constructor.PreparaEntrada(tc);
        EXPECT_EQ(constructor.OcultaHoras(), h.oculta);
    }
}

TEST_F(AuxiliarComprobantesTest, QrDelComprobanteSeLeeConSuImporteMonedaYCotizacion)
{
    // genera returns the type it ended with, here the same "FC".
    EXPECT_EQ(genera(QStringLiteral("FC"), QStringLiteral("000100000001A")), QStringLiteral("FC"));
    QJsonObject qr = qrLeido(QStringLiteral("FC"), QStringLiteral("000100000001A"));
    EXPECT_EQ(qr.value(QStringLiteral("ver")).toInt(), 1) << m_json.toStdString();
    EXPECT_EQ(qr.value(QStringLiteral("fecha")).toString(), QStringLiteral("2025-03-10"));
    // The CUIT, document number and authorisation code are read as doubles because they do not fit
    // in an int.
    EXPECT_EQ(qr.value(QStringLiteral("cuit")).toDouble(), 30712345679.0);
    EXPECT_EQ(qr.value(QStringLiteral("ptoVta")).toInt(), 1);
    EXPECT_EQ(qr.value(QStringLiteral("tipoCmp")).toInt(), 1);
    EXPECT_EQ(qr.value(QStringLiteral("nroCmp")).toInt(), 1);
    EXPECT_EQ(qr.value(QStringLiteral("moneda")).toString(), QStringLiteral("PES"));
    EXPECT_EQ(qr.value(QStringLiteral("ctz")).toDouble(), 1.0);
    EXPECT_EQ(qr.value(QStringLiteral("tipoDocRec")).toInt(), 80);
    EXPECT_EQ(qr.value(QStringLiteral("nroDocRec")).toDouble(), 30709876543.0);
    EXPECT_EQ(qr.value(QStringLiteral("tipoCodAut")).toString(), QStringLiteral("A"));
    EXPECT_EQ(qr.value(QStringLiteral("codAut")).toDouble(), 75101234567890.0);
    // The amount keeps its two decimals as written.
    EXPECT_TRUE(m_json.contains("\"importe\":1234.50")) << m_json.toStdString();

    // A voucher in dollars: the rate of the last row recorded on its day.
    genera(QStringLiteral("FC"), QStringLiteral("000100000002A"));
    qr = qrLeido(QStringLiteral("FC"), QStringLiteral("000100000002A"));
    EXPECT_EQ(qr.value(QStringLiteral("moneda")).toString(), QStringLiteral("DOL")) << m_json.toStdString();
    // The rate is written with six decimals.
    EXPECT_TRUE(m_json.contains("\"ctz\":1068.750000")) << m_json.toStdString();
    EXPECT_TRUE(m_json.contains("\"importe\":2500.00")) << m_json.toStdString();

    // No authorisation: the row is written all the same.
    genera(QStringLiteral("FC"), QStringLiteral("000100000001B"));
    qr = qrLeido(QStringLiteral("FC"), QStringLiteral("000100000001B"));
    // With -1 as the fallback, a missing key cannot pass for the 0 expected.
    EXPECT_EQ(qr.value(QStringLiteral("codAut")).toInt(-1), 0) << m_json.toStdString();
    EXPECT_EQ(qr.value(QStringLiteral("nroDocRec")).toInt(), 28456789);

    // The pictures: the agency's logo and, shown centred, the company logo.
    EXPECT_EQ(columna(QStringLiteral("SELECT muestra_logo FROM AUX_MV_CPTEQR")), QStringList{QStringLiteral("CE")});
    QFile afip(m_carpeta.filePath(QStringLiteral("AFIP.PNG")));
    QFile logo(m_carpeta.filePath(QStringLiteral("logo.jpg")));
    ASSERT_TRUE(afip.open(QIODevice::ReadOnly) && logo.open(QIODevice::ReadOnly));
    // Both pictures are stored byte for byte as the files in the test folder.
    EXPECT_EQ(bytes(QStringLiteral("SELECT IMG_AFIP FROM AUX_MV_CPTEQR WHERE IdComprobante = '000100000001B'")),
              afip.readAll());
    EXPECT_EQ(bytes(QStringLiteral("SELECT LOGO_EMPRESA FROM AUX_MV_CPTEQR WHERE IdComprobante = '000100000001B'")),
              logo.readAll());
    EXPECT_EQ(m_dialogos->count(), 0);
}

TEST_F(AuxiliarComprobantesTest, SinLogoDeLaEmpresaNoSeMuestra)
{
    struct Caso
    {
        const char *nombre;
        const char *rutaImagenes;
        const char *posicion;
    };
    // With no setting, or a folder name with no trailing slash, no company logo is loaded:
    // position "NO" and LOGO_EMPRESA null. An empty folder loads it from the program's folder and
    // centres it.
    const Caso casos[] = {
        // The setting's one blank stays in front of the file name.
        {"sin ajuste", nullptr, "NO"},
        {"carpeta sin barra", "Logos", "NO"},
        {"carpeta del programa", "", "CE"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        setting(QStringLiteral("RutaImagenes"), c.rutaImagenes);
        genera(QStringLiteral("NC"), QStringLiteral("000100000001A"));
        // In SQLite, IS NULL yields 1 or 0, so the expected text pairs "NO" with "|1" and a shown
        // logo with "|0".
        EXPECT_EQ(columna(QStringLiteral("SELECT muestra_logo || '|' || (LOGO_EMPRESA IS NULL) FROM AUX_MV_CPTEQR")),
                  QStringList{QLatin1String(c.posicion) + (QLatin1String(c.posicion) == QLatin1String("NO")
                                                               ? QStringLiteral("|1")
                                                               : QStringLiteral("|0"))});
    }
}

TEST_F(AuxiliarComprobantesTest, ImporteEnLetrasEnCadaFilaDelComprobante)
{
    // The key of the fixture's own workstation, so these earlier rows belong to the run that
    // follows.
    const QString clave = ClaveEquipoUsuario();
    for (const char *tipo : {"M", "3", "IN"})
        filaAnterior(clave, QStringLiteral("FC"), QStringLiteral("000100000001A"), QLatin1String(tipo));
    filaAnterior(clave, QStringLiteral("FC"), QStringLiteral("000100000002A"), QStringLiteral("M"));

    // An adding run: the earlier title, blank and IN rows of the voucher keep their place and all
    // get the same words, so DISTINCT yields one value.
    genera(QStringLiteral("FC"), QStringLiteral("000100000001A"), true);
    EXPECT_EQ(columna(QStringLiteral("SELECT DISTINCT IMPORTEENLETRAS FROM AUX_MV_CPTE WHERE IDCOMPROBANTE = "
                                     "'000100000001A'")),
              QStringList{QStringLiteral(" mil doscientos treinta y cuatro Pesos con 50/100")});
    // The one row left without words is the earlier row of 000100000002A, which this run did not
    // touch.
    EXPECT_EQ(m_db.cuenta(QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTE WHERE IMPORTEENLETRAS IS NULL")), 1);

    // A currency name with an apostrophe is stored whole.
    ejecuta(QStringLiteral("UPDATE TA_MONEDAS SET DESCRIPCION = 'Dólares d''Oro' WHERE CODIGO = '   2'"));
    // The currency name is read after the earlier UPDATE, so each new run shows the table as it is
    // now.
    genera(QStringLiteral("FC"), QStringLiteral("000100000002A"), true);
    EXPECT_EQ(columna(QStringLiteral("SELECT DISTINCT IMPORTEENLETRAS FROM AUX_MV_CPTE WHERE IDCOMPROBANTE = "
                                     "'000100000002A'")),
              QStringList{QStringLiteral(" dos mil quinientos Dólares d'Oro con 00/100")});

    // A currency the table does not hold leaves two blanks for its name.
    ejecuta(QStringLiteral("DELETE FROM TA_MONEDAS WHERE CODIGO = '   2'"));
    genera(QStringLiteral("FC"), QStringLiteral("000100000002A"), true);
    EXPECT_EQ(columna(QStringLiteral("SELECT DISTINCT IMPORTEENLETRAS FROM AUX_MV_CPTE WHERE IDCOMPROBANTE = "
                                     "'000100000002A'")),
              QStringList{QStringLiteral(" dos mil quinientos con 00/100")});
    EXPECT_EQ(m_dialogos->count(), 0);
}

TEST_F(AuxiliarComprobantesTest, CadaPuestoConstruyeYBorraSoloSusFilas)
{
    // The second key's user has an apostrophe and a mixed-case name, so any quoting of the key in
    // the builder's SQL is exercised.
    const QString caja1 = QStringLiteral("PC-Caja1|ana");
    const QString caja2 = QStringLiteral("PC-Caja2|Ana O'Neill");
    filaAnterior(caja1, QStringLiteral("NC"), QStringLiteral("000100000001A"), QStringLiteral("M"));
    filaAnterior(caja1, QStringLiteral("FC"), QStringLiteral("000100000001A"), QStringLiteral("M"));
    filaAnterior(caja2, QStringLiteral("FC"), QStringLiteral("000100000001A"), QStringLiteral("M"));

    // The rows of the earlier runs (no run writes a title without its text).
    const QString anteriores = QStringLiteral(" FROM AUX_MV_CPTE WHERE TIPO = 'M' AND SECCION IS NULL ORDER BY ID");

    // Adding keeps the workstation's earlier rows and gives them the words.
    genera(QStringLiteral("FC"), QStringLiteral("000100000001A"), true);
    // Only caja1's FC row for the generated voucher gets the words. Its NC row and caja2's row
    // stay as they were.
    EXPECT_EQ(columna(QStringLiteral("SELECT USUARIO || '|' || TC || '|' || IFNULL(IMPORTEENLETRAS, '-')") + anteriores),
              (QStringList{caja1 + QStringLiteral("|NC|-"),
                           caja1 + QStringLiteral("|FC| mil doscientos treinta y cuatro Pesos con 50/100"),
                           caja2 + QStringLiteral("|FC|-")}));

    // A run that does not add clears this workstation's rows alone.
    genera(QStringLiteral("FC"), QStringLiteral("000100000001A"));
    // A non-adding run deletes caja1's earlier rows whatever their type, and leaves caja2's.
    EXPECT_EQ(columna(QStringLiteral("SELECT USUARIO") + anteriores), QStringList{caja2});

    // puesto switches the workstation and user that later runs act as.
    puesto(QStringLiteral("PC-Caja2"), QStringLiteral("Ana O'Neill"));
    genera(QStringLiteral("FC"), QStringLiteral("000100000001A"));
    EXPECT_EQ(columna(QStringLiteral("SELECT USUARIO") + anteriores), QStringList());
    // Each workstation now holds only the rows of its own latest run.
    EXPECT_EQ(columna(QStringLiteral("SELECT DISTINCT USUARIO FROM AUX_MV_CPTE ORDER BY USUARIO")),
              (QStringList{caja1, caja2}));
    const QStringList dosFilas = columna(QStringLiteral("SELECT Usuario || '|' || TC || '|' || IdComprobante FROM "
                                                        "AUX_MV_CPTEQR ORDER BY Usuario"));
    EXPECT_EQ(dosFilas, (QStringList{caja1 + QStringLiteral("|FC|000100000001A"),
                                     caja2 + QStringLiteral("|FC|000100000001A")}));

    // Built again, only this workstation's QR row is replaced.
    const qint32 idCaja1 = m_db.cuenta(QStringLiteral("SELECT ID FROM AUX_MV_CPTEQR WHERE Usuario = 'PC-Caja1|ana'"));
    const qint32 idCaja2 = m_db.cuenta(QStringLiteral("SELECT ID FROM AUX_MV_CPTEQR WHERE Usuario = 'PC-Caja2|Ana O''Neill'"));
    genera(QStringLiteral("FC"), QStringLiteral("000100000001A"));
    EXPECT_EQ(m_db.cuenta(QStringLiteral("SELECT ID FROM AUX_MV_CPTEQR WHERE Usuario = 'PC-Caja1|ana'")), idCaja1);
    // The rebuilt caja2 row gets a higher ID, as it was written anew, while caja1's row keeps its
    // ID.
    EXPECT_GT(m_db.cuenta(QStringLiteral("SELECT ID FROM AUX_MV_CPTEQR WHERE Usuario = 'PC-Caja2|Ana O''Neill'")),
              idCaja2);
    EXPECT_EQ(m_db.cuenta(QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTEQR")), 2);

    // A voucher that matches nothing writes nothing, and still clears.
    puesto(QStringLiteral("PC-Caja1"), QStringLiteral("ana"));
    // Voucher 099 is not in the demo data. caja1's QR row is deleted even though no new row is
    // written.
    genera(QStringLiteral("FC"), QStringLiteral("000100000099A"));
    EXPECT_EQ(columna(QStringLiteral("SELECT Usuario FROM AUX_MV_CPTEQR")), QStringList{caja2});
    // None of these runs, including the one that finds no voucher, raises a dialog.
    EXPECT_EQ(m_dialogos->count(), 0);
}

} // namespace
