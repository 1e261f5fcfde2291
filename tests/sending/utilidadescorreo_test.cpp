#include "sending/utilidadescorreo.h"

#include "platform/lib/infosistema.h"
#include "tests/sending/entornoenvios.h"

#include <QFileInfo>

namespace {

class UtilidadesCorreo : public EntornoEnvios
{
protected:
    void SetUp() override
    {
        EntornoEnvios::SetUp();
        ASSERT_TRUE(m_db.exec(
            "INSERT INTO MA_CONTACTOS (CuentaRel, nombre_y_apellido, EMail, mailPGCB, MAILOT, MAILOC) VALUES "
            "('P1', 'Ana', 'ana@p1.example', 1, 0, 0), "
            "('P1', 'Sin dirección', '', 1, 1, 1), "
            "('P1', 'Beto', 'beto@p1.example', 1, NULL, 1), "
            "('P2', 'Ciro', 'ciro@p2.example', 0, 1, 1), "
            "('P2', 'Dora', 'dora@p2.example', 1, 1, 0), "
            "('P3', 'Eva', 'eva@p3.example', 0, 0, 0), "
            "('O''B', 'Fede', 'fede@ob.example', 1, 0, 0)"))
            << m_db.error().toStdString();
        ASSERT_TRUE(m_db.exec("INSERT INTO MA_CUENTASADIC (Codigo, Mail) VALUES "
                              "('P3', 'compras@p3.example'), ('P4', ' a@p4.example;b@p4.example; ')"))
            << m_db.error().toStdString();
    }
};

} // namespace

TEST_F(UtilidadesCorreo, MailsContactosSegunElTipoDeComprobante)
{
    const struct
    {
        const char *tc;
        const char *cuenta;
        const char *mails;
    } casos[] = {
        {"cb", "P1", "ana@p1.example;beto@p1.example"},
        {"OPG", "P1", "ana@p1.example;beto@p1.example"},
        {"OT", "P1", ""}, // flagged for OT, but without an address
        {"OC", "P1", "beto@p1.example"},
        {"OT", "P2", "dora@p2.example"}, // Ciro: MAILOT set, mailPGCB 0
        {"FC", "P2", "dora@p2.example"},
        {"CB", "P3", "compras@p3.example"}, // no contact taken: the account's mail
        {"CB", "P4", "a@p4.example;b@p4.example"},
        {"CB", "P9", ""},
        {"OT", "O'B", ""},
        {"FC", "O'B", "fede@ob.example"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.tc) + " " + c.cuenta);
        EXPECT_EQ(MailsContactos(QString::fromUtf8(c.tc), QString::fromUtf8(c.cuenta)), QString::fromUtf8(c.mails));
    }
    EXPECT_EQ(m_dialogos->count(), 0);
}

TEST_F(UtilidadesCorreo, PieDePaginaConYSinNombre)
{
    ASSERT_TRUE(m_db.exec("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) "
                          "VALUES ('DATOS', 'NOMBRE', 'Metalúrgica O''Higgins S.A.')"));
    QString ruta = QStringLiteral("sin cambiar");
    GeneraPiePagina(ruta);
    EXPECT_EQ(ruta, temp() + "PiePag.htm");
    EXPECT_EQ(lee(ruta), golden("PiePag_nombre.htm"));

    ASSERT_TRUE(m_db.exec("DELETE FROM TA_CONFIGURACION"));
    GeneraPiePagina(ruta);
    EXPECT_EQ(lee(ruta), golden("PiePag_sin_nombre.htm"));
    EXPECT_EQ(m_dialogos->count(), 0);
}

TEST_F(UtilidadesCorreo, PieDePaginaQueNoSePuedeEscribir)
{
    // A TEMP that does not exist: the private folder stands in for it.
    m_variableTemp.pon(m_temp.path() + "/no_existe");
    QString ruta;
    GeneraPiePagina(ruta);
    EXPECT_EQ(ruta, AppPaths::privateTempFolder() + "PiePag.htm");

    // A TEMP that is a file cannot take the page: Retry asks again, Abort
    // leaves the path alone, Ignore goes on and sets it.
    ASSERT_TRUE(escribe(temp() + "archivo", "x"));
    m_variableTemp.pon(temp() + "archivo");
    ruta = QStringLiteral("sin cambiar");
    m_dialogos->answer(ui::vbRetry);
    m_dialogos->answer(ui::vbAbort);
    GeneraPiePagina(ruta);
    EXPECT_EQ(m_dialogos->count(), 2);
    EXPECT_TRUE(m_dialogos->last().title.contains("GeneraPiePagina")) << m_dialogos->last().title.toStdString();
    EXPECT_EQ(ruta, "sin cambiar");
    m_dialogos->answer(ui::vbIgnore);
    GeneraPiePagina(ruta);
    EXPECT_EQ(ruta, temp() + "archivo/PiePag.htm");
}

TEST_F(UtilidadesCorreo, ArchivoTextoTemporalEscribeYBorra)
{
    QString archivo;
    ArchivoTextoTemporal(1, QStringLiteral("uno"), QStringLiteral("txt"), archivo);
    EXPECT_EQ(archivo, temp() + "090507.txt");
    QString otro;
    ArchivoTextoTemporal(2, QStringLiteral("dos ñ"), QString(), otro);
    EXPECT_EQ(otro, archivo);
    ArchivoTextoTemporal(2, QString(), QString(), otro);
    ArchivoTextoTemporal(9, QStringLiteral("nada"), QString(), otro);
    EXPECT_EQ(lee(archivo), QByteArray("uno\r\r\ndos \xf1\r\r\n\r\r\n"));

    // A second open in the same second names the same file, from empty; a
    // blank text writes no line.
    QString segundo;
    ArchivoTextoTemporal(1, QStringLiteral("  "), QStringLiteral(".txt"), segundo);
    EXPECT_EQ(segundo, archivo);
    ArchivoTextoTemporal(4, QString(), QString(), segundo);
    EXPECT_EQ(segundo, archivo);
    EXPECT_FALSE(QFileInfo::exists(archivo));

    // Writing without an open file leaves without touching Archivo.
    QString sinArchivo = QStringLiteral("igual");
    ArchivoTextoTemporal(2, QStringLiteral("x"), QString(), sinArchivo);
    EXPECT_EQ(sinArchivo, "igual");
    EXPECT_EQ(m_dialogos->count(), 0);
}

TEST_F(UtilidadesCorreo, ArchivoTextoTemporalXlsYAbrirMinimizado)
{
    QStringList abiertos;
    QList<int> estilos;
    auto anterior = InfoSistema::setOpenHandler([&](const QString &archivo, int estilo) {
        abiertos << archivo;
        estilos << estilo;
        return true;
    });
    QString archivo = temp() + "con blanco.XLS";
    ArchivoTextoTemporal(1, QStringLiteral("a\tb"), QStringLiteral("xls"), archivo);
    ArchivoTextoTemporal(3, QString(), QString(), archivo);
    InfoSistema::setOpenHandler(std::move(anterior));

    EXPECT_EQ(archivo, temp() + "con blanco.XLS");
    EXPECT_EQ(lee(archivo), QByteArray("a\tb\r\n"));
    EXPECT_EQ(abiertos, QStringList{archivo});
    EXPECT_EQ(estilos, QList<int>{6});
}

TEST_F(UtilidadesCorreo, ArchivoTextoTemporalNoSigueUnEnlace)
{
    const QString ajeno = enlaceAjeno(temp() + "090507.txt");
    QString archivo;
    ArchivoTextoTemporal(1, QStringLiteral("nuevo"), QStringLiteral("txt"), archivo);
    ArchivoTextoTemporal(4, QString(), QString(), archivo);
    EXPECT_EQ(lee(ajeno), QByteArray("de otro"));
    EXPECT_FALSE(QFileInfo::exists(archivo));
}

TEST(UtilidadesCorreoDemo, DestinatariosDeLosProveedoresDeLaDemo)
{
    TestDb demo(true);
    ASSERT_TRUE(demo.ok()) << demo.error().toStdString();
    ui::ScopedScriptedDialogs dialogos;
    gDB.release();
    ASSERT_NO_FATAL_FAILURE(conectaPrueba(*gDB, demo.path()));
    EXPECT_EQ(MailsContactos("PG", "P0001"), "lbenitez@aceroslitoral.example;cobranzas@aceroslitoral.example");
    EXPECT_EQ(MailsContactos("OC", "P0001"), "lbenitez@aceroslitoral.example");
    EXPECT_EQ(MailsContactos("PG", "P0003"), "pagos@energiaregional.example");
    EXPECT_EQ(MailsContactos("OT", "P0005"), "raguirre@transporteslaruta.example");
    EXPECT_EQ(demo.cuenta("SELECT COUNT(*) FROM TA_CLASIFICACIONES WHERE Color IS NULL"), 1);
    EXPECT_EQ(dialogos->count(), 0);
    gDB.release();
}
