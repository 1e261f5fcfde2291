#include "printing/rutinaslineas.h"
#include "startup/configuracion.h"
#include "tests/printing/auxiliarcomprobantesprueba.h"
#include "tests/platform/db/qtprinters.h"

#include <QCoreApplication>

#include <stdexcept>

namespace {

// The demo vouchers of branch 0001 and a few of the tests' own.
class LineasTest : public AuxiliarComprobantesTest
{
protected:
    void TearDown() override
    {
        gMaderera = false;
        AuxiliarComprobantesTest::TearDown();
    }

    // The columns of the print rows of a voucher, in ID order, joined by "|"
    // (NULL as nothing).
    static QStringList filas(const QString &tc, const QString &id,
                             const QStringList &columnas = {QStringLiteral("TIPO"), QStringLiteral("SECCION"),
                                                            QStringLiteral("COLUMNA1"), QStringLiteral("COLUMNA2"),
                                                            QStringLiteral("PieDePagina")})
    {
        QStringList partes;
        for (const QString &c : columnas)
            partes << QStringLiteral("IFNULL(%1, '')").arg(c);
        return columna(QStringLiteral("SELECT %1 FROM AUX_MV_CPTE WHERE TC = '%2' AND IDCOMPROBANTE = '%3' ORDER BY ID")
                           .arg(partes.join(QStringLiteral(" || '|' || ")), tc, id));
    }

    // The rows of one type, only the given columns.
    static QStringList filasTipo(const QString &tc, const QString &id, const QString &tipo, const QStringList &columnas)
    {
        QStringList partes;
        for (const QString &c : columnas)
            partes << QStringLiteral("IFNULL(%1, '<null>')").arg(c);
        return columna(QStringLiteral("SELECT %1 FROM AUX_MV_CPTE WHERE TC = '%2' AND IDCOMPROBANTE = '%3' AND "
                                      "TIPO = '%4' ORDER BY ID")
                           .arg(partes.join(QStringLiteral(" || '|' || ")), tc, id, tipo));
    }

    // A fixture value as an SQL literal: NULL for a null text.
    static QString sql(QString texto)
    {
        return texto.isNull() ? QStringLiteral("NULL")
                              : QLatin1Char('\'') + texto.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    }

    // A sale voucher of branch 0001 of the tests' own.
    void comprobante(const QString &tc, const QString &id, const QString &condicionIva = QStringLiteral("RI"),
                     const QString &tcOrigen = QString(), const QString &origen = QString())
    {
        ejecuta(QStringLiteral("INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, NOMBRE, "
                               "CondicionIva, MONEDA, IMPORTE, TcOrigen, ComprobanteOrigen) VALUES ('%1', '%2', 0, "
                               "'2025-03-20 00:00:00', 'C0001', 'Cliente', '%3', '   1', 100, %4, %5)")
                    .arg(tc, id, condicionIva, sql(tcOrigen), sql(origen)));
    }

    // An item line: article, description, batches, quantities of the batches.
    void item(const QString &tc, const QString &id, const QString &articulo, const QString &descripcion,
              const QString &lotes = QString(), const QString &cantidades = QString(), const QString &cantidad = "1")
    {
        ejecuta(QStringLiteral("INSERT INTO MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION, "
                               "IDUNIDAD, CANTIDAD, IMPORTE, TOTAL, IMPORTE_S_IVA, AlicIVA, Nro_Lote, Nro_Serie, "
                               "Ud_Pr, Importe_Ud) VALUES ('%1', '%2', 0, %3, %4, 'UN', %5, 10, 10, 10, 21, %6, %7, "
                               "'M2', 12.5)")
                    .arg(tc, id, sql(articulo), sql(descripcion), cantidad, sql(lotes), sql(cantidades)));
    }

    void despacho(const QString &lote, const QString &controladoPor, const QString &descripcion)
    {
        ejecuta(QStringLiteral("INSERT INTO stk_despachos (NroLote, ControladoPor, Descripcion) VALUES (%1, %2, %3)")
                    .arg(sql(lote), sql(controladoPor), sql(descripcion)));
    }

    void observacion(const QString &tc, const QString &id, const QString &tipo, const QString &texto,
                     const QString &importes = QStringLiteral("NULL, NULL"))
    {
        ejecuta(QStringLiteral("INSERT INTO MV_CPTE_OBSERV (TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO_OBS, OBSERVACION, "
                               "IMPORTE, IMPORTE_S_IVA) VALUES ('%1', '%2', 0, '%3', %4, %5)")
                    .arg(tc, id, tipo, sql(texto), importes));
    }

    // The builder for one task of a voucher.
    static void generaTarea(const QString &tc, const QString &idComprobante, const QString &idTarea)
    {
        QString tipo = tc;
        GeneraAuxiliarComprobantes(tipo, idComprobante.mid(0, 4), idComprobante.mid(4, 8), idComprobante.mid(12, 1),
                                   QStringLiteral("0"), 3, QString(), QString(), QString(), QString(), QString(),
                                   QString(), idTarea, false);
    }

    static const QString kTitulo;
};

const QString LineasTest::kTitulo = QStringLiteral("Insumos - Materiales Utilizados - Productos");

TEST_F(LineasTest, CadaComprobanteDeLaDemoEnSuOrdenDeImpresion)
{
    QFile archivo(QStringLiteral(RC_GOLDEN_DIR "/filas_demo.txt"));
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    QStringList esperado;
    for (const QString &linea : QString::fromUtf8(archivo.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!linea.startsWith(QLatin1Char('#')))
            esperado << linea;
    }

    QStringList obtenido;
    // The voucher picker's (branch 0009), the print driver's (branch 0014)
    // and the receipts' (branch 0004) demo vouchers are printed by the
    // driver's tests, the detail pages' (branch 0007) are shown by theirs.
    ado::Recordset comprobantes = gDB->gCnn.Execute(
        QStringLiteral("SELECT TC, IDCOMPROBANTE FROM MV_CPTE WHERE IDCOMPROBANTE NOT LIKE '0009%' AND "
                       "IDCOMPROBANTE NOT LIKE '0014%' AND IDCOMPROBANTE NOT LIKE '0004%' AND "
                       "IDCOMPROBANTE NOT LIKE '0007%' ORDER BY ID"));
    std::vector<std::pair<QString, QString>> lista;
    while (!comprobantes.Eof()) {
        lista.emplace_back(comprobantes.field(0).Value().toString(), comprobantes.field(1).Value().toString());
        comprobantes.MoveNext();
    }
    comprobantes.Close();
    for (const auto &[tc, id] : lista) {
        genera(tc, id);
        obtenido << QStringLiteral("= %1 %2").arg(tc, id);
        for (QString fila : filas(tc, id))
            obtenido << fila.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        // The header observation (or ".") and the amount in words on every row.
        const QString encabezado = columna(QStringLiteral("SELECT IFNULL(OBSERVACION, '.') FROM MV_CPTE C LEFT JOIN "
                                                          "MV_CPTE_OBSERV O ON O.TC = C.TC AND O.IDCOMPROBANTE = "
                                                          "C.IDCOMPROBANTE AND O.TIPO_OBS = 'EN' WHERE C.TC = '%1' AND "
                                                          "C.IDCOMPROBANTE = '%2'")
                                               .arg(tc, id))
                                       .value(0);
        EXPECT_EQ(columna(QStringLiteral("SELECT DISTINCT IFNULL(Encabezado, '<null>') FROM AUX_MV_CPTE")),
                  QStringList{encabezado})
            << tc.toStdString() << id.toStdString();
        EXPECT_EQ(m_db.cuenta(QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTE WHERE IMPORTEENLETRAS IS NULL OR "
                                             "IMPORTEENLETRAS = ''")),
                  0);
    }
    EXPECT_EQ(obtenido, esperado);
    EXPECT_EQ(m_dialogos->count(), 0);
}

TEST_F(LineasTest, FormatoHorasConElSeparadorDelAjuste)
{
    struct Caso
    {
        const char *separador; // nullptr: no setting
        const char *minutos;
        const char *texto;
        qint32 horas;   // -7: not written
        qint32 resto;
    };
    const Caso casos[] = {
        {nullptr, "150", "02:30", 2, 30},   {nullptr, "45", "00:45", 0, 45},     {nullptr, "0", "00:00", 0, 0},
        {nullptr, "6000", "100:00", 100, 0}, {nullptr, "-90", "-01:-30", -1, -30}, {nullptr, "90,5", "01:30", 1, 30},
        {nullptr, "91.5", "01:32", 1, 32},  {"h", "150", "02h30", 2, 30},         {"   ", "150", "02:30", 2, 30},
        {".", "150", "2.50", -7, -7},       {".", "30", ".50", -7, -7},           {".", "100", "1.67", -7, -7},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.separador ? c.separador : "(sin ajuste)") + " " + c.minutos);
        // The setting is read at each call.
        setting(QStringLiteral("SeparadorHora"), c.separador);
        qint32 horas = -7;
        qint32 resto = -7;
        EXPECT_EQ(FormatoHoras(QLatin1String(c.minutos), horas, resto, false), QLatin1String(c.texto));
        EXPECT_EQ(horas, c.horas);
        EXPECT_EQ(resto, c.resto);
    }
    qint32 horas = 0;
    qint32 resto = 0;
    EXPECT_EQ(FormatoHoras(QStringLiteral("150"), horas, resto, true), QStringLiteral("02:30"));
    EXPECT_THROW(FormatoHoras(QString(), horas, resto, false), std::invalid_argument);
    EXPECT_THROW(FormatoHoras(QStringLiteral("dos horas"), horas, resto, false), std::invalid_argument);
}

TEST_F(LineasTest, ObservacionesDeEncabezadoYPie)
{
    // Several header observations: the first one; an apostrophe kept whole
    // in the header row and in every row.
    observacion(QStringLiteral("NC"), QStringLiteral("000100000001A"), QStringLiteral("EN"),
                QStringLiteral("Nota d'crédito 1"));
    observacion(QStringLiteral("NC"), QStringLiteral("000100000001A"), QStringLiteral("EN"), QStringLiteral("Otra"));
    genera(QStringLiteral("NC"), QStringLiteral("000100000001A"));
    EXPECT_EQ(filas(QStringLiteral("NC"), QStringLiteral("000100000001A"), {QStringLiteral("TIPO"),
                                                                            QStringLiteral("Encabezado")})
                  .value(0),
              QStringLiteral("|Nota d'crédito 1"));
    EXPECT_EQ(columna(QStringLiteral("SELECT DISTINCT Encabezado FROM AUX_MV_CPTE")),
              QStringList{QStringLiteral("Nota d'crédito 1")});
    EXPECT_EQ(m_db.cuenta(QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTE WHERE TIPO = '' AND PieDePagina IS NOT NULL")),
              1);

    // A footer with an apostrophe; no header observation: "." everywhere.
    observacion(QStringLiteral("FC"), QStringLiteral("000100000002A"), QStringLiteral("PP"),
                QStringLiteral("Pagadero en U$S al cambio del día d'pago"));
    genera(QStringLiteral("FC"), QStringLiteral("000100000002A"));
    EXPECT_EQ(filas(QStringLiteral("FC"), QStringLiteral("000100000002A"),
                    {QStringLiteral("TIPO"), QStringLiteral("Encabezado"), QStringLiteral("PieDePagina")})
                  .last(),
              QStringLiteral("|.|Pagadero en U$S al cambio del día d'pago"));
    EXPECT_EQ(columna(QStringLiteral("SELECT DISTINCT Encabezado FROM AUX_MV_CPTE")), QStringList{QStringLiteral(".")});

    // No footer observation: no footer row.
    genera(QStringLiteral("FC"), QStringLiteral("000100000001B"));
    EXPECT_EQ(m_db.cuenta(QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTE WHERE TIPO = ''")), 1);
    EXPECT_EQ(columna(QStringLiteral("SELECT DISTINCT Encabezado FROM AUX_MV_CPTE")),
              QStringList{QStringLiteral("Retira en sucursal: D'Alessandro, Martina")});

    // For one task none of the three steps writes.
    generaTarea(QStringLiteral("OT"), QStringLiteral("000100000001X"), QStringLiteral("T01"));
    EXPECT_EQ(m_db.cuenta(QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTE WHERE TIPO = '' OR Encabezado IS NOT NULL")),
              0);
    EXPECT_EQ(m_db.cuenta(QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTE WHERE TIPO = 'TA'")), 1);
    EXPECT_EQ(m_dialogos->count(), 0);
}

TEST_F(LineasTest, ObservacionRechazadaNoPisaOtraFila)
{
    // The last row this connection inserted belongs to another workstation;
    // the header row of the voucher is refused.
    QString otra = QStringLiteral("INSERT INTO AUX_MV_CPTE (USUARIO, TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO, "
                                  "Encabezado) VALUES ('PC-Caja2|luis', 'FC', '000100000001B', 0, '', 'suya')");
    gDB->EjecutaConsultaSQL(otra);
    ASSERT_EQ(gDB->gCnn.errors().Count(), 0);
    ejecuta(QStringLiteral("CREATE TRIGGER rechaza BEFORE INSERT ON AUX_MV_CPTE WHEN NEW.TIPO = '' AND "
                           "NEW.Encabezado = '' BEGIN SELECT RAISE(ABORT, 'fila rechazada'); END"));
    genera(QStringLiteral("FC"), QStringLiteral("000100000001B"), true);
    EXPECT_EQ(columna(QStringLiteral("SELECT Encabezado FROM AUX_MV_CPTE WHERE USUARIO = 'PC-Caja2|luis'")),
              QStringList{QStringLiteral("suya")});
    EXPECT_EQ(m_db.cuenta(QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTE WHERE USUARIO = 'PC-Caja1|ana' AND TIPO = ''")),
              0);
    // The rows that were written still carry the observation.
    EXPECT_EQ(columna(QStringLiteral("SELECT DISTINCT Encabezado FROM AUX_MV_CPTE WHERE USUARIO = 'PC-Caja1|ana'")),
              QStringList{QStringLiteral("Retira en sucursal: D'Alessandro, Martina")});
}

TEST_F(LineasTest, OtrosConceptosPorLetraYConImportesCero)
{
    const QStringList columnas = {QStringLiteral("COLUMNA1"), QStringLiteral("COLUMNA2"),  QStringLiteral("COLUMNA3"),
                                  QStringLiteral("COLUMNA4"), QStringLiteral("COLUMNA5"),  QStringLiteral("COLUMNA6"),
                                  QStringLiteral("COLUMNA7"), QStringLiteral("COLUMNA8"),  QStringLiteral("COLUMNA12"),
                                  QStringLiteral("COLUMNA13")};
    // Letter A: the amount without VAT in both columns; the trip's date and
    // number.
    genera(QStringLiteral("FC"), QStringLiteral("000100000001A"));
    const QStringList a = filasTipo(QStringLiteral("FC"), QStringLiteral("000100000001A"), QStringLiteral("OC"), columnas);
    ASSERT_EQ(a.size(), 1);
    EXPECT_TRUE(a[0].startsWith(QStringLiteral("|Flete a obra|0|0|0|45,25|45,25|0|"))) << a[0].toStdString();
    EXPECT_TRUE(a[0].endsWith(QStringLiteral("|V-0038"))) << a[0].toStdString();
    EXPECT_FALSE(a[0].contains(QStringLiteral("<null>"))) << a[0].toStdString();

    // Letter B: the amount with VAT first; no trip: NULL. Apostrophes and
    // outer blanks go; a zero amount prints as such while the setting is
    // off (missing, or "si" with a blank in front).
    observacion(QStringLiteral("FC"), QStringLiteral("000100000001B"), QStringLiteral("OC"),
                QStringLiteral("  Armado d'equipo  "), QStringLiteral("121, 100"));
    const QString cero = QStringLiteral("|Envío a domicilio sin cargo|0|0|0|0,00|0,00|0|<null>|<null>");
    const QString armado = QStringLiteral("|Armado dequipo|0|0|0|121,00|100,00|0|<null>|<null>");
    for (const char *ajuste : {static_cast<const char *>(nullptr), " si"}) {
        SCOPED_TRACE(ajuste ? ajuste : "(sin ajuste)");
        setting(QStringLiteral("IgnoraImportesCeroEnOC"), ajuste);
        genera(QStringLiteral("FC"), QStringLiteral("000100000001B"));
        EXPECT_EQ(filasTipo(QStringLiteral("FC"), QStringLiteral("000100000001B"), QStringLiteral("OC"), columnas),
                  (QStringList{cero, armado}));
    }
    // On: the zero amounts print empty, the concept is kept.
    setting(QStringLiteral("IgnoraImportesCeroEnOC"), "si");
    genera(QStringLiteral("FC"), QStringLiteral("000100000001B"));
    EXPECT_EQ(filasTipo(QStringLiteral("FC"), QStringLiteral("000100000001B"), QStringLiteral("OC"), columnas),
              (QStringList{QStringLiteral("|Envío a domicilio sin cargo|0|0|0|||0|<null>|<null>"), armado}));
    // No concept: no section.
    genera(QStringLiteral("NC"), QStringLiteral("000100000001A"));
    EXPECT_EQ(m_db.cuenta(QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTE WHERE SECCION LIKE 'Otros%'")), 0);
}

TEST_F(LineasTest, TareasYDiariosDeUnaOrdenDeTrabajo)
{
    const QStringList columnas = {QStringLiteral("COLUMNA1"), QStringLiteral("COLUMNA2"), QStringLiteral("COLUMNA3"),
                                  QStringLiteral("COLUMNA4"), QStringLiteral("COLUMNA5"), QStringLiteral("COLUMNA6"),
                                  QStringLiteral("COLUMNA7")};
    const QString t01 = QStringLiteral("T01|Diagnóstico del sistema hidráulico| |02:00|3025,00|6050,00|2500,00");
    const QString t02 = QStringLiteral("T02|{\\rtf1\\ansi\\deff0 Reparación de bomba hidráulica\r\n Cambio del retén y "
                                       "prueba a 'alta presión'| |02:30|3025,00|7562,50|2500,00");
    const QString ot = QStringLiteral("000100000001X");
    // Rates with VAT beside their net rate, so that each column shows which
    // one it holds.
    ejecuta(QStringLiteral("UPDATE MV_CPTETAREAS SET VALORHORA = 3025, TOTAL = HORAS * 3025 / 60.0 WHERE TC = 'OT' AND "
                           "IDCOMPROBANTE = '000100000001X'"));
    genera(QStringLiteral("OT"), ot);
    EXPECT_EQ(filasTipo(QStringLiteral("OT"), ot, QStringLiteral("TA"), columnas), (QStringList{t01, t02}));

    // One task of the voucher: its row only, the diary is not read.
    ejecuta(QStringLiteral("INSERT INTO MV_DIARIOS (TC, IDCOMPROBANTE, IDTAREA, DESCRIPCION, MINUTOS) VALUES "
                           "('OT', '000100000001X', 'T02', 'No se lee', 10)"));
    generaTarea(QStringLiteral("OT"), ot, QStringLiteral("T02"));
    EXPECT_EQ(filas(QStringLiteral("OT"), ot, {QStringLiteral("TIPO"), QStringLiteral("SECCION")}),
              (QStringList{QStringLiteral("3|"), QStringLiteral("M|Detalles de Tareas a Realizar"), QStringLiteral("3|"),
                           QStringLiteral("TA|")}));
    EXPECT_EQ(filasTipo(QStringLiteral("OT"), ot, QStringLiteral("TA"), columnas), QStringList{t02});

    // A task it does not list: its diary entries, each with its own text
    // (the second completed for its apostrophe).
    generaTarea(QStringLiteral("OT"), ot, QStringLiteral("T03"));
    EXPECT_EQ(filasTipo(QStringLiteral("OT"), ot, QStringLiteral("TA"), columnas),
              (QStringList{QStringLiteral("T03|{\\rtf1\\ansi\\deff0 Inspección de frenos\r\n Pastillas dentro de "
                                          "tolerancia| |00:45|0|0|0"),
                           QStringLiteral("T03|{\\rtf1\\ansi\\deff0 Inspección de frenos\r\n Líquido cambiado, ver nota "
                                          "'urgente'| |00:30|0|0|0")}));
    // Neither task nor diary: the title alone.
    generaTarea(QStringLiteral("OT"), ot, QStringLiteral("T09"));
    EXPECT_EQ(filas(QStringLiteral("OT"), ot, {QStringLiteral("TIPO")}),
              (QStringList{QStringLiteral("3"), QStringLiteral("M"), QStringLiteral("3")}));

    // Minutes that show no number: the row without hours (it used to be
    // lost); a blank addition: the description alone.
    ejecuta(QStringLiteral("UPDATE MV_CPTETAREAS SET HORAS = NULL, descripcionadicional = '  ' WHERE IDTAREA = 'T02'"));
    genera(QStringLiteral("OT"), ot);
    EXPECT_EQ(filasTipo(QStringLiteral("OT"), ot, QStringLiteral("TA"), columnas).value(1),
              QStringLiteral("T02|Reparación de bomba hidráulica| ||3025,00|7562,50|2500,00"));
    EXPECT_EQ(m_dialogos->count(), 0);
}

TEST_F(LineasTest, HorasOcultasSoloEnOrdenesDeTrabajo)
{
    setting(QStringLiteral("NoMostrarImportesEnOT"), "SI        ");
    genera(QStringLiteral("OT"), QStringLiteral("000100000001X"));
    EXPECT_EQ(filasTipo(QStringLiteral("OT"), QStringLiteral("000100000001X"), QStringLiteral("TA"),
                        {QStringLiteral("COLUMNA4"), QStringLiteral("COLUMNA6")}),
              (QStringList{QStringLiteral("      |5000,00"), QStringLiteral("      |6250,00")}));
    // A quote keeps its hours, as do the item amounts of the work order.
    comprobante(QStringLiteral("PR"), QStringLiteral("000100000005X"));
    ejecuta(QStringLiteral("INSERT INTO MV_CPTETAREAS (TC, IDCOMPROBANTE, IDTAREA, DESCRIPCION, HORAS, VALORHORA, TOTAL, "
                           "valorHora_S_Iva) SELECT 'PR', '000100000005X', IDTAREA, DESCRIPCION, HORAS, VALORHORA, "
                           "TOTAL, valorHora_S_Iva FROM MV_CPTETAREAS WHERE TC = 'OT' AND "
                           "IDCOMPROBANTE = '000100000001X'"));
    genera(QStringLiteral("PR"), QStringLiteral("000100000005X"));
    EXPECT_EQ(filasTipo(QStringLiteral("PR"), QStringLiteral("000100000005X"), QStringLiteral("TA"),
                        {QStringLiteral("COLUMNA4")}),
              (QStringList{QStringLiteral("02:00"), QStringLiteral("02:30")}));
}

TEST_F(LineasTest, TitulosDeSeccionSegunElTipo)
{
    struct Caso
    {
        const char *tc;
        const char *tareas;
        const char *items;
    };
    const Caso casos[] = {
        {"OT", "Detalles de Tareas a Realizar", "Insumos - Materiales a Utilizar - Productos"},
        {" pr ", "Detalles de Tareas a Realizar", "Insumos - Materiales a Utilizar - Productos"},
        {"FC", "Detalles de Tareas Realizadas", "Insumos - Materiales Utilizados - Productos"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tc);
        const QString tc = QString::fromLatin1(c.tc).trimmed().toUpper();
        comprobante(tc, QStringLiteral("000100000007T"));
        ejecuta(QStringLiteral("INSERT INTO MV_CPTETAREAS (TC, IDCOMPROBANTE, IDTAREA, DESCRIPCION, HORAS) VALUES "
                               "('%1', '000100000007T', 'T1', 'Tarea', 60)")
                    .arg(tc));
        item(tc, QStringLiteral("000100000007T"), QStringLiteral("PAL-2020"), QStringLiteral("Perfil"));
        genera(QLatin1String(c.tc), QStringLiteral("000100000007T"));
        EXPECT_EQ(columna(QStringLiteral("SELECT SECCION FROM AUX_MV_CPTE WHERE TIPO = 'M' ORDER BY ID")),
                  (QStringList{QLatin1String(c.tareas), QLatin1String(c.items)}));
    }
}

TEST_F(LineasTest, IvaSumadoAlPrecioDeUnaProforma)
{
    const QString id = QStringLiteral("000100000003A");
    for (const char *tc : {"FP", "NCFP", "FC"}) {
        comprobante(QLatin1String(tc), id, QStringLiteral("1"));
        item(QLatin1String(tc), id, QStringLiteral("PAL-2020"), QStringLiteral("Perfil"));
    }
    struct Caso
    {
        const char *nombre;
        const char *tc;
        const char *cambio; // an UPDATE after the item of the rule
        const char *ajuste;
        const char *importes;
    };
    const Caso casos[] = {
        {"suma", "FP", nullptr, "si", "121,00|242,00|100,00"},
        {"nota de credito", "NCFP", nullptr, "SI", "121,00|242,00|100,00"},
        {"sin IVA distinto", "FP", "UPDATE MV_CPTEINSUMOS SET IMPORTE_S_IVA = 82.64", "si", "100,00|200,00|82,64"},
        {"alicuota cero", "FP", "UPDATE MV_CPTEINSUMOS SET AlicIVA = 0", "si", "100,00|200,00|100,00"},
        {"condicion 4", "FP", "UPDATE MV_CPTE SET CondicionIva = '4' WHERE TC = 'FP'", "si", "100,00|200,00|100,00"},
        {"ajuste con blanco", "FP", nullptr, " si", "100,00|200,00|100,00"},
        {"factura", "FC", nullptr, "si", "100,00|200,00|100,00"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        ejecuta(QStringLiteral("UPDATE MV_CPTEINSUMOS SET IMPORTE = 100, IMPORTE_S_IVA = 100, TOTAL = 200, AlicIVA = 21 "
                               "WHERE IDCOMPROBANTE = '000100000003A'"));
        ejecuta(QStringLiteral("UPDATE MV_CPTE SET CondicionIva = '1' WHERE IDCOMPROBANTE = '000100000003A'"));
        if (c.cambio)
            ejecuta(QLatin1String(c.cambio) + (QLatin1String(c.cambio).contains(QLatin1String("WHERE"))
                                                   ? QString()
                                                   : QStringLiteral(" WHERE IDCOMPROBANTE = '000100000003A'")));
        setting(QStringLiteral("RobaIvaProforma"), c.ajuste);
        genera(QLatin1String(c.tc), id);
        EXPECT_EQ(filasTipo(QLatin1String(c.tc), id, QStringLiteral("IN"),
                            {QStringLiteral("COLUMNA5"), QStringLiteral("COLUMNA6"), QStringLiteral("COLUMNA7")}),
                  QStringList{QLatin1String(c.importes)});
    }
}

TEST_F(LineasTest, LotesDespachosYResumen)
{
    const QString id = QStringLiteral("000100000004A");
    comprobante(QStringLiteral("FC"), id);
    despacho(QStringLiteral("L1"), QString(""), QString(""));
    despacho(QStringLiteral("LX"), QStringLiteral("25001IC04000999Z"), QStringLiteral("Perú\tdel Sur"));
    despacho(QStringLiteral("O'Hara"), QString(""), QString(""));
    // Two items of batch L1: one batch line.
    item(QStringLiteral("FC"), id, QStringLiteral("A1"), QStringLiteral("Uno"), QStringLiteral("|L1|"),
         QStringLiteral("|1|"));
    item(QStringLiteral("FC"), id, QStringLiteral("A2"), QStringLiteral("Dos"), QStringLiteral("L1"),
         QStringLiteral("3"));
    // No batch with a positive quantity: an empty text in the summary.
    item(QStringLiteral("FC"), id, QStringLiteral("A3"), QStringLiteral("Tres d'tres'"), QStringLiteral("|P|Q|"),
         QStringLiteral("|0|0|"));
    // A batch decorated with its dispatch: no batch line.
    item(QStringLiteral("FC"), id, QStringLiteral("A4"), QStringLiteral("Cuatro"), QStringLiteral("|LX|LY|"),
         QStringLiteral("|2|0|"));
    // An apostrophe in a batch number, written and looked up as it is.
    item(QStringLiteral("FC"), id, QStringLiteral("A5"), QStringLiteral("Cinco"), QStringLiteral("|O'Hara|"),
         QStringLiteral("|1|"));
    genera(QStringLiteral("FC"), id);

    EXPECT_EQ(filas(QStringLiteral("FC"), id, {QStringLiteral("TIPO"), QStringLiteral("SECCION"),
                                               QStringLiteral("COLUMNA1"), QStringLiteral("RTRIM(COLUMNA8)")}),
              (QStringList{
                  QStringLiteral("|||"), QStringLiteral("3|||"), QStringLiteral("M|") + kTitulo + QStringLiteral("||"),
                  QStringLiteral("3|||"), QStringLiteral("IN||A1|L1"), QStringLiteral("XX|L1 -  Orig.||"),
                  QStringLiteral("IN||A2|L1"), QStringLiteral("IN||A3||P|Q|"),
                  QStringLiteral("IN||A4|LX /25001IC04000999Z/Orig.Perú del Sur"), QStringLiteral("IN||A5|O'Hara"),
                  QStringLiteral("XX|O'Hara -  Orig.||"), QStringLiteral("ZZ|L1 L1  LX O'Hara||")}));
    // The batch column is fitted to 50 characters; the description keeps
    // no apostrophe.
    EXPECT_EQ(filasTipo(QStringLiteral("FC"), id, QStringLiteral("IN"),
                        {QStringLiteral("LENGTH(COLUMNA8)"), QStringLiteral("COLUMNA2"), QStringLiteral("RTRIM(COLUMNA16)"),
                         QStringLiteral("LENGTH(COLUMNA16)")})
                  .value(2),
              QStringLiteral("50|Tres dtres|Tres dtres|50"));

    // A credit note takes the batch numbers whatever the quantities say.
    comprobante(QStringLiteral("NC"), id);
    item(QStringLiteral("NC"), id, QStringLiteral("A1"), QStringLiteral("Uno"), QStringLiteral("|P|Q|"),
         QStringLiteral("|0|1|"));
    genera(QStringLiteral("NC"), id);
    EXPECT_EQ(filasTipo(QStringLiteral("NC"), id, QStringLiteral("ZZ"), {QStringLiteral("SECCION")}),
              QStringList{QStringLiteral("PQ")});
    EXPECT_EQ(m_dialogos->count(), 0);
}

TEST_F(LineasTest, ItemsDeUnaMaderera)
{
    const QStringList columnas = {QStringLiteral("RTRIM(COLUMNA16)"), QStringLiteral("COLUMNA17"),
                                  QStringLiteral("PieDePagina")};
    genera(QStringLiteral("OT"), QStringLiteral("000100000001X"));
    EXPECT_EQ(filasTipo(QStringLiteral("OT"), QStringLiteral("000100000001X"), QStringLiteral("IN"), columnas),
              QStringList{QStringLiteral("Retén hidráulico 45 mm|21|RH45")});
    ejecuta(QStringLiteral("UPDATE MV_CPTEINSUMOS SET Ud_Pr = 'M3', Importe_Ud = 12.5 WHERE TC = 'OT'"));
    gMaderera = true;
    genera(QStringLiteral("OT"), QStringLiteral("000100000001X"));
    EXPECT_EQ(filasTipo(QStringLiteral("OT"), QStringLiteral("000100000001X"), QStringLiteral("IN"), columnas),
              QStringList{QStringLiteral("M3|12.5|<null>")});
}

TEST_F(LineasTest, ItemRechazadoSeAvisaYSigue)
{
    ejecuta(QStringLiteral("CREATE TRIGGER rechaza BEFORE INSERT ON AUX_MV_CPTE WHEN NEW.TIPO = 'IN' AND "
                           "NEW.COLUMNA1 = 'TOR-0812' BEGIN SELECT RAISE(ABORT, 'artículo bloqueado'); END"));
    m_dialogos->answer(ui::vbOK);
    genera(QStringLiteral("FC"), QStringLiteral("000100000001A"));
    ASSERT_EQ(m_dialogos->count(), 1);
    EXPECT_TRUE(m_dialogos->last().prompt.contains(QStringLiteral("artículo bloqueado")))
        << m_dialogos->last().prompt.toStdString();
    EXPECT_EQ(m_dialogos->last().style, ui::vbOKOnly);
    EXPECT_EQ(m_dialogos->last().title, QCoreApplication::applicationName());
    // The batch line and the rest of the voucher are written all the same.
    EXPECT_EQ(filas(QStringLiteral("FC"), QStringLiteral("000100000001A"), {QStringLiteral("TIPO")}),
              (QStringList{"", "3", "M", "3", "IN", "XX", "ZZ", "3", "M", "3", "OC", ""}));
}

TEST_F(LineasTest, ItemsPendientesDelPedidoEnElRemito)
{
    const QStringList columnas = {QStringLiteral("COLUMNA1"), QStringLiteral("COLUMNA4"), QStringLiteral("COLUMNA5"),
                                  QStringLiteral("COLUMNA6"), QStringLiteral("COLUMNA8"), QStringLiteral("COLUMNA12"),
                                  QStringLiteral("CANTIDAD_ORIGEN")};
    const QString rm = QStringLiteral("000100000001R");
    const auto origen = [&] {
        const QStringList todas = filas(QStringLiteral("RM"), rm, {QStringLiteral("TIPO"), QStringLiteral("SECCION")});
        const qsizetype desde = todas.indexOf(QStringLiteral("M|Insumos - Materiales Utilizados - Productos (Sin Preparación)"));
        return desde < 0 ? QStringList() : todas.mid(desde);
    };
    // Only the pending items, in the order's ID order; the ordered quantity
    // with "." as decimal point.
    ejecuta(QStringLiteral("UPDATE MV_CPTEINSUMOS SET Nro_Lote = '|B1|B2|', ControladoPor = '3' WHERE TC = 'NP' AND "
                           "IDARTICULO = 'RET-45'"));
    genera(QStringLiteral("RM"), rm);
    const QStringList items = filasTipo(QStringLiteral("RM"), rm, QStringLiteral("IN"), columnas);
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items.mid(2), (QStringList{QStringLiteral("ELE-06|0|2500,00|12500,00||0|5"),
                                         QStringLiteral("RET-45|0|1466,12|3665,29|B1B2|3|2.5")}));
    EXPECT_EQ(m_db.cuenta(QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTE WHERE CANTIDAD_ORIGEN = 2.5")), 1);

    // Everything delivered: the title without rows.
    ejecuta(QStringLiteral("INSERT INTO MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDARTICULO, CANTIDAD) VALUES "
                           "('RM', '000100000001R', 'ELE-06', 3), ('RM', '000100000001R', 'RET-45', 2.5)"));
    genera(QStringLiteral("RM"), rm);
    EXPECT_EQ(origen(), (QStringList{QStringLiteral("M|Insumos - Materiales Utilizados - Productos (Sin Preparación)"),
                                     QStringLiteral("3|")}));

    // Not made from an order, or not a retail installation: no section.
    ejecuta(QStringLiteral("DELETE FROM MV_CPTEINSUMOS WHERE TC = 'RM' AND ((IDARTICULO = 'ELE-06' AND CANTIDAD = 3) "
                           "OR IDARTICULO = 'RET-45')"));
    struct Caso
    {
        const char *nombre;
        const char *cambio;
    };
    const Caso casos[] = {
        {"sin origen", "UPDATE MV_CPTE SET ComprobanteOrigen = NULL WHERE TC = 'RM'"},
        {"origen factura", "UPDATE MV_CPTE SET ComprobanteOrigen = '000100000001X', TcOrigen = 'FC' WHERE TC = 'RM'"},
        {"no retail", "UPDATE TA_CONFIGURACION SET Valor = 'NO' WHERE Clave = 'RETAIL'"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        ejecuta(QStringLiteral("UPDATE MV_CPTE SET ComprobanteOrigen = '000100000001X', TcOrigen = 'NP' WHERE TC = 'RM'"));
        ejecuta(QStringLiteral("UPDATE TA_CONFIGURACION SET Valor = 'SI' WHERE Clave = 'RETAIL'"));
        ejecuta(QLatin1String(c.cambio));
        genera(QStringLiteral("RM"), rm);
        EXPECT_EQ(origen(), QStringList());
        EXPECT_EQ(m_db.cuenta(QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTE WHERE TIPO = 'IN'")), 2);
    }
    EXPECT_EQ(m_dialogos->count(), 0);
}

} // namespace
