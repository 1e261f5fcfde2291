#include "sending/logicaenviar.h"

#include "platform/ftp/ftpsession.h"
#include "platform/lib/componentes.h"
#include "platform/lib/dialogoarchivo.h"
#include "platform/lib/infosistema.h"
#include "platform/text/win1252.h"
#include "sending/frmenviar.h"
#include "tests/common/servidorftp.h"
#include "tests/sending/entornoenvios.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <memory>

namespace {

// The document server is docs.example (local: local.example) on port 21,
// both redirected to the local FTP server of the test; the client code is
// 1234; the server's clock reads 5 March 2024 09:07:02, the workstation's
// 14 March 2025.
class SubidaWeb : public EntornoEnvios
{
protected:
    void SetUp() override
    {
        EntornoEnvios::SetUp();
        gEnviar.release();
        gDBEstadisticas.release();
        ASSERT_NO_FATAL_FAILURE(conectaPrueba(*gDBEstadisticas, m_db.path()));
        ASSERT_TRUE(m_db.exec("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('DATOS', 'FTP_CODIGOCTA', '1234')"));
        m_servidorAnterior = Relojes::setServidor([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2)); });
        QString error;
        ASSERT_TRUE(m_ftp.inicia(&error)) << error.toStdString();
        ftp::Session::setConnectTo({QStringLiteral("docs.example:21:127.0.0.1:%1").arg(m_ftp.puerto()),
                                    QStringLiteral("local.example:21:127.0.0.1:%1").arg(m_ftp.puerto())});
        instala(ServidorFtp::kPassword);
        ASSERT_TRUE(escribe(documento(), "%PDF-1.4 factura"));
    }

    void TearDown() override
    {
        if (FrmEnviar::cargado())
            delete &FrmEnviar::instancia();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ftp::Session::setConnectTo({});
        InfoSistema::setIdentidad(std::nullopt);
        DialogoArchivo::setHandler({});
        Relojes::setServidor(std::move(m_servidorAnterior));
        gEnviar.release();
        gDBEstadisticas.release();
        EntornoEnvios::TearDown();
    }

    void instala(const QString &password, const QString &extra = QString())
    {
        ASSERT_TRUE(Win1252::writeFile(
            m_programa.path() + QStringLiteral("/KRELMAT.INI"),
            QStringLiteral("[Instalacion]\r\nDocumentosHostPublico=docs.example\r\nDocumentosHostLocal=local.example\r\n"
                           "DocumentosEquiposLocales=PUESTO1,PUESTO2\r\nDocumentosUsuarioFTP=%1\r\n"
                           "DocumentosPasswordFTP=%2\r\n")
                    .arg(ServidorFtp::kUsuario, gFunciones->Codifica(password))
                + extra));
    }

    QString programa() const { return m_programa.path() + QLatin1Char('/'); }
    QString documento() const { return m_otro.path() + QStringLiteral("/factura.pdf"); }

    ServidorFtp m_ftp;
    Relojes::Fuente m_servidorAnterior;
};

const QString kLink = QStringLiteral("http://docs.example/Clientes/1234/202503/FACTURA7_202435972.PDF");

} // namespace

TEST_F(SubidaWeb, SubeElArchivoYFormaElLink)
{
    gEnviar->uploadAdjuntoWeb(documento(), QStringLiteral("FACTURA7"), QStringLiteral(".PDF"));
    EXPECT_EQ(gEnviar->linkArchivoWeb(), kLink);
    EXPECT_EQ(m_ftp.lee(QStringLiteral("DOC_ONLINE/1234/202503/FACTURA7_202435972.PDF")),
              QByteArray("%PDF-1.4 factura"));
    EXPECT_EQ(lee(programa() + QStringLiteral("ComandosI.txt")), QByteArray("FACTURA7_202435972.PDF\r\n"));
    EXPECT_FALSE(QFileInfo::exists(programa() + QStringLiteral("FACTURA7_202435972.PDF")));
    EXPECT_EQ(m_dialogos->count(), 0);

    EXPECT_EQ(LogicaEnviar::TrabajoFTP(QStringLiteral("docs.example"), QStringLiteral("u"), QStringLiteral("p"),
                                       QStringLiteral("DOC_ONLINE/1234/202503/"), programa()),
              QStringLiteral("DOWNLOAD=NO;PUERTO=21;SERVER=docs.example;USUARIO=u;PASSWORD=p;ARCHIVO=ComandosI.txt;"
                             "DIRWEB=DOC_ONLINE/1234/202503/;DIRDESTINO=")
                  + programa() + QLatin1Char(';'));

    // A workstation of the local network goes to the local host; the link
    // keeps the public one. Default name and extension.
    InfoSistema::setIdentidad(InfoSistema::Identidad{QStringLiteral("puesto2"), QStringLiteral("x")});
    ftp::Session::setConnectTo({QStringLiteral("local.example:21:127.0.0.1:%1").arg(m_ftp.puerto())});
    gEnviar->uploadAdjuntoWeb(documento());
    EXPECT_EQ(gEnviar->linkArchivoWeb(),
              QStringLiteral("http://docs.example/Clientes/1234/202503/DOCUMENTO_TMP_202435972.pdf"));
    EXPECT_TRUE(m_ftp.lee(QStringLiteral("DOC_ONLINE/1234/202503/DOCUMENTO_TMP_202435972.pdf")).has_value());
}

TEST_F(SubidaWeb, SinCodigoOLoginRechazadoNoQuedaLink)
{
    gEnviar->uploadAdjuntoWeb(documento(), QStringLiteral("FACTURA7"), QStringLiteral("PDF"));
    ASSERT_EQ(gEnviar->linkArchivoWeb(), kLink);

    instala(QStringLiteral("no-es-la-clave"));
    gEnviar->uploadAdjuntoWeb(documento(), QStringLiteral("FACTURA8"), QStringLiteral("PDF"));
    EXPECT_EQ(gEnviar->linkArchivoWeb(), QString());
    EXPECT_FALSE(m_ftp.lee(QStringLiteral("DOC_ONLINE/1234/202503/FACTURA8_202435972.PDF")).has_value());
    EXPECT_FALSE(QFileInfo::exists(programa() + QStringLiteral("FACTURA8_202435972.PDF")));

    instala(ServidorFtp::kPassword);
    gEnviar->uploadAdjuntoWeb(documento(), QStringLiteral("FACTURA7"), QStringLiteral("PDF"));
    ASSERT_EQ(gEnviar->linkArchivoWeb(), kLink);
    ASSERT_TRUE(m_db.exec("DELETE FROM TA_CONFIGURACION WHERE Clave = 'FTP_CODIGOCTA'"));
    gEnviar->uploadAdjuntoWeb(documento(), QStringLiteral("FACTURA9"), QStringLiteral("PDF"));
    EXPECT_EQ(gEnviar->linkArchivoWeb(), QString());
    ASSERT_EQ(m_dialogos->count(), 1);
    EXPECT_TRUE(m_dialogos->last().prompt.startsWith(QLatin1String("Debe configurar el codigo de cliente!\r\n")));
}

TEST_F(SubidaWeb, CambioAWhatsappSubeElAdjuntoYElLinkEsDeEseEnvio)
{
    gEnviar->archAdjunto = documento();
    gEnviar->TC = QStringLiteral("FACTURA");
    gEnviar->IdComprobante = QStringLiteral("7");
    FrmEnviar &f = FrmEnviar::instancia();
    f.ponCampo(QStringLiteral("Asunto"), QStringLiteral(" Su factura "));
    f.optMetodoEnvio_Click(1);
    EXPECT_EQ(f.txtMensajeWhatsapp->toPlainText(), QStringLiteral("Su factura\nLink del documento : ") + kLink);
    EXPECT_TRUE(f.frmEspera->isHidden());

    // The next send, to another customer, without attachment: no link.
    f.close();
    gEnviar->archAdjunto.clear();
    gEnviar->TC.clear();
    EXPECT_EQ(gEnviar->linkArchivoWeb(), kLink);
    FrmEnviar &g = FrmEnviar::instancia();
    EXPECT_EQ(gEnviar->linkArchivoWeb(), QString());
    g.ponCampo(QStringLiteral("Asunto"), QStringLiteral("Presupuesto"));
    g.optMetodoEnvio_Click(1);
    EXPECT_EQ(g.txtMensajeWhatsapp->toPlainText(), QStringLiteral("Presupuesto"));

    // Two pages without a voucher type: the first, under the date name.
    const QString pagina = m_otro.path() + QStringLiteral("/a.htm");
    ASSERT_TRUE(escribe(pagina, "<html></html>"));
    gEnviar->archAdjunto = pagina + QStringLiteral(";") + m_otro.path() + QStringLiteral("/b.htm");
    g.optMetodoEnvio_Click(0);
    g.optMetodoEnvio_Click(1);
    EXPECT_EQ(gEnviar->archAdjunto, pagina);
    EXPECT_EQ(gEnviar->linkArchivoWeb(),
              QStringLiteral("http://docs.example/Clientes/1234/202503/20250314_202435972.HTML"));
}

TEST_F(SubidaWeb, FotoElegidaSubeSuMiniatura)
{
    QImage img(4000, 3000, QImage::Format_RGB32);
    img.fill(QColor(200, 40, 40));
    const QString foto = m_otro.path() + QStringLiteral("/foto.jpg");
    ASSERT_TRUE(img.save(foto, "JPG"));
    DialogoArchivo::setHandler([&](const DialogoArchivo &) -> std::optional<QString> { return foto; });
    FrmEnviar &f = FrmEnviar::instancia();
    f.optMetodoEnvio_Click(1);
    f.txtMensajeWhatsapp->setPlainText(QStringLiteral("Mire la foto"));
    f.CmdBuscar_Click();

    const QString nombre = QStringLiteral("DOCUMENTO_IMAGEN_202435972.bmp");
    const std::optional<QByteArray> subida = m_ftp.lee(QStringLiteral("DOC_ONLINE/1234/202503/") + nombre);
    ASSERT_TRUE(subida.has_value());
    QImage enServidor;
    ASSERT_TRUE(enServidor.loadFromData(*subida, "BMP"));
    EXPECT_EQ(enServidor.size(), QSize(1100, 825));
    EXPECT_EQ(f.txtMensajeWhatsapp->toPlainText(),
              QStringLiteral("Mire la foto\nLink del documento : http://docs.example/Clientes/1234/202503/") + nombre);
    // Picked: year, month, day, hour, minute, second.
    EXPECT_EQ(f.campo(QStringLiteral("RutaImagen")), programa() + QStringLiteral("IMAGENES/thumbs5/202435972.bmp"));
    EXPECT_EQ(f.imglogoToolTip, foto);
    EXPECT_EQ(m_dialogos->count(), 0);
}
