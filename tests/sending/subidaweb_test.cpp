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
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>

#include <memory>

namespace {

// The folder of the links of March 2025 on the server, and the start of
// its links.
const QString kCarpetaWeb = QStringLiteral("DOC_ONLINE/1234/202503/");
const QString kLinks = QStringLiteral("http://docs.example/Clientes/1234/202503/");

// The file name a link of that folder gives for an upload of `nombre` and
// `ext` at the server's 5 March 2024 09:07:02; "" when it is none.
QString subida(const QString &link, const QString &nombre, const QString &ext)
{
    const QRegularExpression forma(QLatin1Char('^') + QRegularExpression::escape(kLinks + nombre)
                                   + QStringLiteral("_20240305090702_[0-9a-f]{12}\\.")
                                   + QRegularExpression::escape(ext) + QLatin1Char('$'));
    return forma.match(link).hasMatch() ? link.mid(kLinks.size()) : QString();
}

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
    // The files in the links' folder of the server, hidden ones too.
    QStringList enServidor() const
    {
        return QDir(m_ftp.ruta(kCarpetaWeb)).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    QString documento() const { return m_otro.path() + QStringLiteral("/factura.pdf"); }

    ServidorFtp m_ftp;
    Relojes::Fuente m_servidorAnterior;
};

} // namespace

TEST_F(SubidaWeb, SubeElArchivoYFormaElLink)
{
    gEnviar->uploadAdjuntoWeb(documento(), QStringLiteral("FACTURA7"), QStringLiteral(".PDF"));
    const QString nombre = subida(gEnviar->linkArchivoWeb(), QStringLiteral("FACTURA7"), QStringLiteral("PDF"));
    ASSERT_FALSE(nombre.isEmpty()) << gEnviar->linkArchivoWeb().toStdString();
    EXPECT_EQ(m_ftp.lee(kCarpetaWeb + nombre), QByteArray("%PDF-1.4 factura"));
    EXPECT_EQ(lee(programa() + QStringLiteral("ComandosI.txt")), (nombre + QStringLiteral("\r\n")).toUtf8());
    EXPECT_FALSE(QFileInfo::exists(programa() + nombre));
    EXPECT_EQ(enServidor(), QStringList{nombre});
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
    const QString tmp = subida(gEnviar->linkArchivoWeb(), QStringLiteral("DOCUMENTO_TMP"), QStringLiteral("pdf"));
    ASSERT_FALSE(tmp.isEmpty()) << gEnviar->linkArchivoWeb().toStdString();
    EXPECT_TRUE(m_ftp.lee(kCarpetaWeb + tmp).has_value());
}

// Two uploads of one name in the same second of the server's clock (two
// workstations mailing two customers' documents) get names of their own: each
// link opens its own document.
TEST_F(SubidaWeb, DosSubidasDelMismoSegundoNoChocan)
{
    const QString otro = m_otro.path() + QStringLiteral("/otra.pdf");
    ASSERT_TRUE(escribe(otro, "%PDF-1.4 otro cliente"));
    gEnviar->uploadAdjuntoWeb(documento(), QStringLiteral("FACTURA7"), QStringLiteral("PDF"));
    const QString primero = subida(gEnviar->linkArchivoWeb(), QStringLiteral("FACTURA7"), QStringLiteral("PDF"));
    gEnviar->uploadAdjuntoWeb(otro, QStringLiteral("FACTURA7"), QStringLiteral("PDF"));
    const QString segundo = subida(gEnviar->linkArchivoWeb(), QStringLiteral("FACTURA7"), QStringLiteral("PDF"));
    ASSERT_FALSE(primero.isEmpty());
    ASSERT_FALSE(segundo.isEmpty());
    EXPECT_NE(primero, segundo);
    EXPECT_EQ(m_ftp.lee(kCarpetaWeb + primero), QByteArray("%PDF-1.4 factura"));
    EXPECT_EQ(m_ftp.lee(kCarpetaWeb + segundo), QByteArray("%PDF-1.4 otro cliente"));
}

// An upload never replaces a file that stands on the server under the name
// it would take (an upload that keeps its name): that file stays as it was,
// the upload gives no link and leaves nothing of its own there.
TEST_F(SubidaWeb, UnaSubidaNoReemplazaUnArchivoDelServidor)
{
    ASSERT_TRUE(QDir().mkpath(m_ftp.ruta(kCarpetaWeb)));
    ASSERT_TRUE(m_ftp.escribe(kCarpetaWeb + QStringLiteral("anexo.pdf"), "%PDF de otro cliente"));
    gEnviar->uploadAdjuntoWeb(documento(), QStringLiteral("anexo"), QStringLiteral("pdf"), true);
    EXPECT_EQ(gEnviar->linkArchivoWeb(), QString());
    EXPECT_FALSE(gEnviar->falloSubida().isEmpty());
    EXPECT_EQ(m_ftp.lee(kCarpetaWeb + QStringLiteral("anexo.pdf")), QByteArray("%PDF de otro cliente"));
    EXPECT_EQ(enServidor(), QStringList{QStringLiteral("anexo.pdf")});
}

// The form switched to WhatsApp cannot upload its voucher (the server
// refuses the file, the document server is down, the link is cut part-way
// on every try): the operator is told, before the message goes, that it
// goes without the document's link; nothing stays on the server under a
// name a link gives.
TEST_F(SubidaWeb, WhatsappSinSuDocumentoSeAvisaAntesDeEnviar)
{
    QByteArray grande(20000, 'x');
    grande.prepend("%PDF-1.4 ");
    ASSERT_TRUE(escribe(documento(), grande));
    const struct
    {
        const char *nombre;
        ServidorFtp::Opciones opciones;
        bool caido;
    } casos[] = {
        {"el servidor rechaza el archivo", [] {
             ServidorFtp::Opciones o;
             o.rechazaSiempre = {QStringLiteral("*FC*")};
             return o;
         }(), false},
        {"el servidor de documentos no responde", {}, true},
        {"el enlace se corta en cada intento", [] {
             ServidorFtp::Opciones o;
             o.cortesDeSubida = {QStringLiteral("*:4000")};
             return o;
         }(), false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        ServidorFtp servidor(c.opciones);
        QString error;
        ASSERT_TRUE(servidor.inicia(&error)) << error.toStdString();
        const quint16 puerto = c.caido ? ServidorFtp::puertoCerrado() : servidor.puerto();
        ftp::Session::setConnectTo({QStringLiteral("docs.example:21:127.0.0.1:%1").arg(puerto)});
        m_dialogos->clear();
        if (FrmEnviar::cargado())
            FrmEnviar::instancia().close();
        gEnviar->archAdjunto = documento();
        gEnviar->TC = QStringLiteral("FC");
        gEnviar->IdComprobante = QStringLiteral("000100000001A");
        FrmEnviar &f = FrmEnviar::instancia();
        f.ponCampo(QStringLiteral("Asunto"), QStringLiteral("Su factura"));
        f.txtParaWhatsapp->setText(QStringLiteral("3415550101"));
        f.show();
        f.optMetodoEnvio[1]->click();

        ASSERT_EQ(m_dialogos->count(), 1);
        EXPECT_TRUE(m_dialogos->last().prompt.startsWith(
            QStringLiteral("No se pudo subir el documento factura.pdf al servidor de documentos: el mensaje de "
                           "Whatsapp no lleva su link.")))
            << m_dialogos->last().prompt.toStdString();
        EXPECT_EQ(f.txtMensajeWhatsapp->toPlainText(), QStringLiteral("Su factura"));
        EXPECT_EQ(gEnviar->linkArchivoWeb(), QString());
        const QStringList quedan =
            QDir(servidor.ruta(kCarpetaWeb)).entryList(QDir::Files | QDir::Hidden | QDir::System);
        EXPECT_TRUE(quedan.isEmpty()) << quedan.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(SubidaWeb, SinCodigoOLoginRechazadoNoQuedaLink)
{
    gEnviar->uploadAdjuntoWeb(documento(), QStringLiteral("FACTURA7"), QStringLiteral("PDF"));
    ASSERT_FALSE(subida(gEnviar->linkArchivoWeb(), QStringLiteral("FACTURA7"), QStringLiteral("PDF")).isEmpty());

    instala(QStringLiteral("no-es-la-clave"));
    gEnviar->uploadAdjuntoWeb(documento(), QStringLiteral("FACTURA8"), QStringLiteral("PDF"));
    EXPECT_EQ(gEnviar->linkArchivoWeb(), QString());
    EXPECT_TRUE(enServidor().filter(QStringLiteral("FACTURA8")).isEmpty());
    EXPECT_TRUE(QDir(programa()).entryList({QStringLiteral("FACTURA8*")}, QDir::Files).isEmpty());

    instala(ServidorFtp::kPassword);
    gEnviar->uploadAdjuntoWeb(documento(), QStringLiteral("FACTURA7"), QStringLiteral("PDF"));
    ASSERT_FALSE(subida(gEnviar->linkArchivoWeb(), QStringLiteral("FACTURA7"), QStringLiteral("PDF")).isEmpty());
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
    const QString link = gEnviar->linkArchivoWeb();
    EXPECT_FALSE(subida(link, QStringLiteral("FACTURA7"), QStringLiteral("PDF")).isEmpty()) << link.toStdString();
    EXPECT_EQ(f.txtMensajeWhatsapp->toPlainText(), QStringLiteral("Su factura\nLink del documento : ") + link);
    EXPECT_TRUE(f.frmEspera->isHidden());
    EXPECT_EQ(m_dialogos->count(), 0);

    // The next send, to another customer, without attachment: no link.
    f.close();
    gEnviar->archAdjunto.clear();
    gEnviar->TC.clear();
    EXPECT_EQ(gEnviar->linkArchivoWeb(), link);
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
    EXPECT_FALSE(subida(gEnviar->linkArchivoWeb(), QStringLiteral("20250314"), QStringLiteral("HTML")).isEmpty())
        << gEnviar->linkArchivoWeb().toStdString();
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

    const QString link = gEnviar->linkArchivoWeb();
    const QString nombre = subida(link, QStringLiteral("DOCUMENTO_IMAGEN"), QStringLiteral("bmp"));
    ASSERT_FALSE(nombre.isEmpty()) << link.toStdString();
    const std::optional<QByteArray> subido = m_ftp.lee(kCarpetaWeb + nombre);
    ASSERT_TRUE(subido.has_value());
    QImage imagen;
    ASSERT_TRUE(imagen.loadFromData(*subido, "BMP"));
    EXPECT_EQ(imagen.size(), QSize(1100, 825));
    EXPECT_EQ(f.txtMensajeWhatsapp->toPlainText(), QStringLiteral("Mire la foto\nLink del documento : ") + link);
    // Picked: year, month, day, hour, minute, second.
    EXPECT_EQ(f.campo(QStringLiteral("RutaImagen")), programa() + QStringLiteral("IMAGENES/thumbs5/202435972.bmp"));
    EXPECT_EQ(f.imglogoToolTip, foto);
    EXPECT_EQ(m_dialogos->count(), 0);
}
