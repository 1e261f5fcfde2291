#include "printing/impresoracomprobante.h"

#include "tests/printing/entornoeleccion.h"

namespace {

class ImpresoraComprobante : public EntornoEleccion
{
protected:
    // The printer table's rows of the cases below.
    void filas()
    {
        ejecuta(QStringLiteral(
            "INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO, impresora, CantCopias, CantLineas, DestinoDefault) "
            "VALUES "
            "('FC', 'A', NULL, 'General|LPT1', '1', '20', 'Pantalla'),"
            "('FC', 'A', 'PC-Caja1|ana', '  HP Caja | LPT2  ', '3', '40', ' Impresora '),"
            "('FC', 'B', NULL, '  Laser | USB001  ', '2 copias', '60', 'Pantalla'),"
            "('ND', 'A', NULL, 'x', '2.5', '1', 'Pantalla'),"
            "('ND', 'B', NULL, 'x', '3.5', '1', 'Pantalla'),"
            "('ND', 'C', NULL, 'x', '', '', ''),"
            "('ND', 'E', NULL, NULL, NULL, NULL, NULL),"
            "('NC', 'A', 'OTRA|pepe', 'De pepe', '5', '1', 'E-M@ail'),"
            "('NC', 'A', 'PC-2|o''brien', 'De O''Brien', '4', '1', 'Selectivo'),"
            "('NC', 'A', NULL, 'General', '1', '1', 'Pantalla'),"
            "('RM', 'R', NULL, 'x', '70000', '9', 'Ninguno')"));
    }
};

} // namespace

TEST_F(ImpresoraComprobante, WorkstationRowThenGeneralRowElseTheCallersValues)
{
    filas();
    struct Caso
    {
        const char *tc, *letra;
        const char *puesto;   // passed in
        const char *usuario;  // this workstation's user
        const char *impresora;
        qint16 copias, lineas;
        const char *destino;
        const char *puestoFinal;
    };
    const Caso casos[] = {
        {"FC", "A", "", "ana", "HP Caja | LPT2", 3, 40, "Impresora", "PC-Caja1|ana"},
        {"fc", "a", "   ", "ana", "HP Caja | LPT2", 3, 40, "Impresora", "PC-Caja1|ana"},
        {"FC", "B", "", "ana", "Laser | USB001", 2, 60, "Pantalla", "PC-Caja1|ana"},
        // No row: Impresora empty, no copies, the caller's lines and destination.
        {"NP", "X", "", "ana", "", 0, 33, "Mail previo", "PC-Caja1|ana"},
        {"ND", "A", "", "ana", "x", 2, 1, "Pantalla", "PC-Caja1|ana"},
        {"ND", "B", "", "ana", "x", 4, 1, "Pantalla", "PC-Caja1|ana"},
        {"ND", "C", "", "ana", "x", 0, 0, "", "PC-Caja1|ana"},
        {"ND", "E", "", "ana", "", 0, 0, "", "PC-Caja1|ana"},
        // A given key is used as it stands and kept.
        {"NC", "A", "OTRA|pepe", "ana", "De pepe", 5, 1, "E-M@ail", "OTRA|pepe"},
        {"NC", "A", "", "o'brien", "De O'Brien", 4, 1, "Selectivo", "PC-2|o'brien"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.tc) + "-" + c.letra + " " + c.usuario);
        puesto(QString::fromUtf8(c.usuario) == QLatin1String("o'brien") ? QStringLiteral("PC-2")
                                                                        : QStringLiteral("PC-Caja1"),
               QString::fromUtf8(c.usuario));
        QString impresora = QStringLiteral("antes");
        qint16 copias = 9;
        qint16 lineas = 33;
        QString destino = QStringLiteral("Mail previo");
        QString clave = QString::fromUtf8(c.puesto);
        ObtieneImpresoraComprobante(QString::fromUtf8(c.tc), QString::fromUtf8(c.letra), impresora, copias, lineas,
                                    destino, clave);
        EXPECT_EQ(impresora, QString::fromUtf8(c.impresora));
        EXPECT_EQ(copias, c.copias);
        EXPECT_EQ(lineas, c.lineas);
        EXPECT_EQ(destino, QString::fromUtf8(c.destino));
        EXPECT_EQ(clave, QString::fromUtf8(c.puestoFinal));
    }
    EXPECT_EQ(m_dialogs->count(), 0);
}

TEST_F(ImpresoraComprobante, CopiesBeyondTheRangeAskTheOperator)
{
    filas();
    auto obtiene = [](qint16 &copias, QString &destino) {
        QString impresora;
        qint16 lineas = 0;
        QString clave;
        ObtieneImpresoraComprobante(QStringLiteral("RM"), QStringLiteral("R"), impresora, copias, lineas, destino,
                                    clave);
        return impresora;
    };
    // Ignore: the copies stay as they were and the destination is still read.
    m_dialogs->answer(ui::vbIgnore);
    qint16 copias = 7;
    QString destino;
    EXPECT_EQ(obtiene(copias, destino), QStringLiteral("x"));
    EXPECT_EQ(copias, 7);
    EXPECT_EQ(destino, QStringLiteral("Ninguno"));
    ASSERT_EQ(m_dialogs->count(), 1);
    EXPECT_EQ(m_dialogs->last().prompt, QStringLiteral("Ha ocurrido el Siguiente Error (6) Desbordamiento"));
    EXPECT_TRUE(m_dialogs->last().title.contains(QStringLiteral(" - ObtieneImpresoraComprobante Aviso al operador")))
        << m_dialogs->last().title.toStdString();

    // Abort: the routine ends there.
    m_dialogs->clear();
    m_dialogs->answer(ui::vbAbort);
    destino = QStringLiteral("sin tocar");
    obtiene(copias, destino);
    EXPECT_EQ(m_dialogs->count(), 1);
    EXPECT_EQ(destino, QStringLiteral("sin tocar"));
}
