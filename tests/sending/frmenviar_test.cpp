#include "sending/frmenviar.h"

#include "lookup/lib_clscons3.h"
#include "platform/lib/componentes.h"
#include "platform/lib/dialogoarchivos.h"
#include "platform/lib/infosistema.h"
#include "platform/text/win1252.h"
#include "sending/frmmsgbox.h"
#include "sending/logicaenviar.h"
#include "sending/relojes.h"
#include "startup/modglobal.h"
#include "tests/sending/entornoenvios.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// One log row, as read back from the table.
struct FilaRegistro
{
    QString De, Para, Asunto, mensaje, adjunto, FechaHora, Usuario, TC, IdComprobante, Status, Cuenta, CuentaEmail,
        Tipo, uidl, contestadopor;
};

class FrmEnviarTest : public EntornoEnvios
{
protected:
    void SetUp() override
    {
        EntornoEnvios::SetUp();
        gEnviar.release();
        gConsulta.release();
        gUsuarioLogeado = QStringLiteral("ana");
        m_servidorAnterior = Relojes::setServidor([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2)); });
        m_abrirAnterior = InfoSistema::setOpenHandler([this](const QString &destino, int estilo) {
            m_abiertos << destino;
            m_estilos << estilo;
            return true;
        });
        gConsulta->setContestador([this](const Lib_ClsCons3::Pedido &pedido) {
            m_consultas << pedido.sql;
            m_multiples << pedido.CheckBoxes;
            m_devueltos << pedido.CampoDevuelto;
            Lib_ClsCons3::Eleccion eleccion;
            if (m_respuesta)
                m_respuesta(eleccion);
            return eleccion;
        });
    }

    void TearDown() override
    {
        if (FrmEnviar::cargado())
            delete &FrmEnviar::instancia();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gEnviar.release();
        gConsulta.release();
        InfoSistema::setOpenHandler(std::move(m_abrirAnterior));
        DialogoArchivos::setHandler({});
        Relojes::setServidor(std::move(m_servidorAnterior));
        gUsuarioLogeado.clear();
        EntornoEnvios::TearDown();
    }

    void instala(const QString &texto)
    {
        ASSERT_TRUE(Win1252::writeFile(m_programa.path() + QStringLiteral("/KRELMAT.INI"), texto));
    }

    void ajuste(const char *clave, const char *valor, const char *aux = "")
    {
        ASSERT_TRUE(m_db.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux) "
                                             "VALUES ('DATOS', '%1', '%2', '%3')")
                                  .arg(QLatin1String(clave), QString::fromUtf8(valor), QString::fromUtf8(aux))))
            << m_db.error().toStdString();
    }

    void usuario(const char *tipo, const char *usuario = "ana@x.example", const char *de = "")
    {
        ASSERT_TRUE(m_db.exec(QStringLiteral("INSERT INTO TA_USUARIOS (Nombre, eMail_Server, email_usuario, "
                                             "email_Password, email_ServerOtro, email_De) VALUES "
                                             "('ana', '%1', '%2', 'clave-ana', 'smtp.x.example', '%3')")
                                  .arg(QLatin1String(tipo), QLatin1String(usuario), QLatin1String(de))))
            << m_db.error().toStdString();
    }

    // Loads the form anew (closing a loaded one first).
    FrmEnviar &carga()
    {
        if (FrmEnviar::cargado())
            FrmEnviar::instancia().close();
        return FrmEnviar::instancia();
    }

    QList<FilaRegistro> registro()
    {
        QList<FilaRegistro> filas;
        ado::Recordset rs;
        QString sql = QStringLiteral("select * from MA_EMAILMOV order by ID");
        gDB->AbrirRecordset(sql, rs);
        for (; rs.State() != 0 && !rs.Eof(); rs.MoveNext()) {
            const auto t = [&](const char *c) { return gFunciones->CampoTexto(rs.value(QLatin1String(c))); };
            filas << FilaRegistro{t("De"), t("Para"), t("Asunto"), t("mensaje"), t("adjunto"),
                                  rs.value(QStringLiteral("FechaHora")).toDateTime().toString(Qt::ISODate),
                                  t("Usuario"), t("TC"), t("IdComprobante"), t("Status"), t("Cuenta"),
                                  t("CuentaEmail"), t("Tipo"), t("uidl"), t("contestadopor")};
        }
        return filas;
    }

    QStringList m_abiertos;
    QList<int> m_estilos;
    QStringList m_consultas;
    QList<bool> m_multiples;
    QStringList m_devueltos;
    std::function<void(Lib_ClsCons3::Eleccion &)> m_respuesta;
    Relojes::Fuente m_servidorAnterior;
    InfoSistema::OpenHandler m_abrirAnterior;
};

} // namespace

TEST_F(FrmEnviarTest, CuentaDelRemitenteSegunElUsuarioYLosAjustes)
{
    ajuste("email_puerto", "587");
    ajuste("email_server", "Hotmail");
    ajuste("eMail_De", "ventas@empresa.example");
    const struct
    {
        const char *tipo; // nullptr: no user row
        const char *de;
        const char *tipoEsperado;
        const char *puerto;
        const char *remitente;
    } casos[] = {
        {"gmail", "", "gmail", "465", "ventas@empresa.example"},
        {"OTRO", "ana@x.example", "OTRO", "25", "ana@x.example"},
        {"Hotmail ", "", "Hotmail ", "25", "ventas@empresa.example"},
        // An empty kind takes the setting; the port stays the earlier load's.
        {"", "", "Hotmail", "25", "ventas@empresa.example"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.tipo);
        ASSERT_TRUE(m_db.exec("DELETE FROM TA_USUARIOS"));
        usuario(c.tipo, "ana@x.example", c.de);
        FrmEnviar &f = carga();
        EXPECT_EQ(gEnviar->tipoServidor(), QString::fromUtf8(c.tipoEsperado));
        EXPECT_EQ(gEnviar->puertoCorreo(), QString::fromUtf8(c.puerto));
        EXPECT_EQ(gEnviar->usuarioCorreo(), QStringLiteral("ana@x.example"));
        EXPECT_EQ(gEnviar->claveCorreo(), QStringLiteral("clave-ana"));
        EXPECT_EQ(gEnviar->servidorOtro(), QStringLiteral("smtp.x.example"));
        EXPECT_EQ(f.campo(QStringLiteral("De")), QString::fromUtf8(c.remitente));
    }

    // An empty kind on the first load of the run: the port of the setting.
    gEnviar.release();
    carga();
    EXPECT_EQ(gEnviar->puertoCorreo(), QStringLiteral("587"));
    EXPECT_EQ(m_dialogos->count(), 0);
}

TEST_F(FrmEnviarTest, SinUsuarioNiAjustesLaCuentaAutomatica)
{
    instala(QStringLiteral("[Instalacion]\r\nCorreoAutomaticoUsuario=avisos@empresa.example\r\n"
                           "CorreoAutomaticoPassword=%1\r\nCorreoAutomaticoServidor=smtp.empresa.example\r\n")
                .arg(gFunciones->Codifica(QStringLiteral("Clave10car"))));
    FrmEnviar &f = carga();
    EXPECT_EQ(gEnviar->usuarioCorreo(), QStringLiteral("avisos@empresa.example"));
    EXPECT_EQ(gEnviar->claveCorreo(), QStringLiteral("Clave10car"));
    EXPECT_EQ(gEnviar->servidorOtro(), QStringLiteral("smtp.empresa.example"));
    EXPECT_EQ(gEnviar->tipoServidor(), QStringLiteral("Otro"));
    EXPECT_EQ(gEnviar->puertoCorreo(), QStringLiteral("25"));
    EXPECT_EQ(f.campo(QStringLiteral("De")), QString());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Formulario Envio de eMail"));
    EXPECT_FALSE(f.vistaPreviaVisible());
    EXPECT_EQ(f.altoMensajeTwips(), 5460);
}

TEST_F(FrmEnviarTest, MensajeUltimoDelUsuarioOFirma)
{
    ajuste("Nombre", " Metalúrgica San Roque ");
    EXPECT_EQ(gEnviar->CargaMensaje(QString()), QStringLiteral("\r\n\r\nMetalúrgica San Roque"));
    EXPECT_EQ(gEnviar->CargaMensaje(QStringLiteral("ya escrito")), QStringLiteral("ya escrito"));

    ajuste(qPrintable(QStringLiteral("UM_admin") + AppPaths::executableName()), "x", "Saludos cordiales,\r\nAna");
    FrmEnviar &f = carga();
    EXPECT_EQ(f.campo(QStringLiteral("Mensaje")), QStringLiteral("Saludos cordiales,\nAna"));
}

TEST_F(FrmEnviarTest, ReporteAdjuntoSeExportaAPdf)
{
    gEnviar->archAdjunto = m_programa.path() + QStringLiteral("/factura.rpt");
    FrmEnviar &f = carga();
    EXPECT_TRUE(gEnviar->archAdjunto.startsWith(temp()));
    EXPECT_TRUE(gEnviar->archAdjunto.endsWith(QLatin1String(".PDF")));
    EXPECT_EQ(f.txtAttach->text(), gEnviar->archAdjunto);
}

TEST_F(FrmEnviarTest, ConsultaDeDestinatarios)
{
    FrmEnviar &f = carga();
    const struct
    {
        QList<Variant> valores;
        const char *para;
        QStringList lista;
    } casos[] = {
        {{Variant(QStringLiteral("a@x.example"))}, "a@x.example", {QString(), QStringLiteral("a@x.example")}},
        {{Variant(QStringLiteral("a@x.example")), Variant(QStringLiteral("b@x.example")),
          Variant(QStringLiteral("c@x.example"))},
         "Seleccion Multiple",
         {QString(), QStringLiteral("a@x.example"), QStringLiteral("b@x.example"), QStringLiteral("c@x.example")}},
        // Nothing chosen: "Para" empties, the list keeps the last choice.
        {{},
         "",
         {QString(), QStringLiteral("a@x.example"), QStringLiteral("b@x.example"), QStringLiteral("c@x.example")}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.para);
        m_respuesta = [&](Lib_ClsCons3::Eleccion &motor) { motor.Valores = c.valores; };
        QTest::keyClick(&f, Qt::Key_F5);
        EXPECT_EQ(f.campo(QStringLiteral("Para")), QString::fromUtf8(c.para));
        EXPECT_EQ(gEnviar->destinatariosSeleccionados(), c.lista);
    }
    EXPECT_EQ(m_consultas.constFirst(), QStringLiteral("Select * from vt_e_mail order by razonsocial"));
    EXPECT_TRUE(m_multiples.constFirst());
    EXPECT_EQ(m_devueltos.constFirst(), QStringLiteral("email"));
    EXPECT_FALSE(gConsulta->Checks);
    EXPECT_TRUE(FrmEnviar::cargado());

    // A new load starts again from one empty element.
    carga();
    EXPECT_EQ(gEnviar->destinatariosSeleccionados(), QStringList{QString()});
}

TEST_F(FrmEnviarTest, ConsultaDeContactoEnWhatsapp)
{
    gEnviar->Cuenta = QStringLiteral("O'B");
    FrmEnviar &f = carga();
    f.optMetodoEnvio_Click(1);
    m_respuesta = [](Lib_ClsCons3::Eleccion &motor) { motor.ValorDevuelto = Variant(QStringLiteral("341 555-0101")); };
    QTest::keyClick(&f, Qt::Key_F5);
    EXPECT_EQ(f.txtParaWhatsapp->text(), QStringLiteral("341 555-0101"));
    EXPECT_EQ(m_consultas.constLast(), QStringLiteral("Select nombre_y_apellido, telefono from ma_contactos "
                                                      "where cuentarel = 'O''B' order by nombre_y_apellido"));
    EXPECT_FALSE(m_multiples.constLast());
    EXPECT_EQ(m_devueltos.constLast(), QStringLiteral("telefono"));

    m_respuesta = [](Lib_ClsCons3::Eleccion &motor) { motor.ValorDevuelto = Variant(QString()); };
    f.cmdConsultarContacto_Click();
    EXPECT_EQ(f.txtParaWhatsapp->text(), QString());
}

TEST_F(FrmEnviarTest, AdjuntosDelDialogoYCancelar)
{
    FrmEnviar &f = carga();
    f.txtAttach->setText(QStringLiteral("/docs/previo.pdf"));
    DialogoArchivos::setHandler([](const DialogoArchivos &d) -> std::optional<QStringList> {
        EXPECT_EQ(d.Titulo, QStringLiteral("Select File Attachment(s)"));
        return QStringList{QStringLiteral("/docs/a.pdf"), QStringLiteral("/docs/b.pdf")};
    });
    f.cmdBrowse_Click();
    EXPECT_EQ(f.txtAttach->text(), QStringLiteral("/docs/previo.pdf;/docs/a.pdf;/docs/b.pdf"));

    DialogoArchivos::setHandler([](const DialogoArchivos &) -> std::optional<QStringList> { return std::nullopt; });
    f.cmdBrowse_Click();
    EXPECT_EQ(f.txtAttach->text(), QStringLiteral("/docs/previo.pdf;/docs/a.pdf;/docs/b.pdf"));
    ASSERT_EQ(m_dialogos->count(), 1);
    EXPECT_EQ(m_dialogos->last().title, QStringLiteral("Error"));
    EXPECT_EQ(m_dialogos->last().style, ui::vbCritical);

    EXPECT_EQ(LogicaEnviar::AgregaAdjuntos(QString(), {QStringLiteral("/a.pdf")}), QStringLiteral("/a.pdf"));

    f.txtAttach->setText(QStringLiteral("/docs/mi factura.pdf"));
    f.CmdAbrir_Click();
    EXPECT_EQ(m_abiertos, QStringList{QStringLiteral("/docs/mi factura.pdf")});
    EXPECT_EQ(m_estilos, QList<int>{6});
}

TEST_F(FrmEnviarTest, EscapeCierraYConservaLasVariables)
{
    gEnviar->TC = QStringLiteral("FC");
    gEnviar->EnvioManual = true;
    FrmEnviar &f = carga();
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_FALSE(FrmEnviar::cargado());
    EXPECT_TRUE(gEnviar->pSalir);
    EXPECT_FALSE(gEnviar->EnvioManual);
    EXPECT_EQ(gEnviar->TC, QStringLiteral("FC"));

    // In the WhatsApp layout Esc closes too.
    gEnviar->pSalir = false;
    FrmEnviar &g = carga();
    g.optMetodoEnvio_Click(1);
    QTest::keyClick(&g, Qt::Key_Escape);
    EXPECT_FALSE(FrmEnviar::cargado());
    EXPECT_TRUE(gEnviar->pSalir);
}

// A key stands for its button only while the button may be pressed: [F2],
// [F5] and [Esc] do nothing while theirs are disabled.
TEST_F(FrmEnviarTest, UnaTeclaNoPulsaUnBotonDeshabilitado)
{
    gConsulta->setContestador([](const Lib_ClsCons3::Pedido &) {
        ADD_FAILURE() << "lookup opened";
        return Lib_ClsCons3::Eleccion();
    });
    FrmEnviar &f = carga();
    f.show();
    for (QPushButton *b : {f.cmdSend, f.CmdConsultar, f.cmdExit})
        b->setEnabled(false);
    for (const Qt::Key tecla : {Qt::Key_F2, Qt::Key_F5, Qt::Key_Escape})
        QTest::keyClick(&f, tecla);
    EXPECT_EQ(m_dialogos->count(), 0);
    EXPECT_TRUE(FrmEnviar::cargado());
    EXPECT_EQ(m_db.cuenta("select count(*) from TA_CONFIGURACION where Clave like 'UM_%'"), 0);

    f.optMetodoEnvio_Click(1);
    f.txtParaWhatsapp->setText(QStringLiteral("3415550101"));
    f.txtMensajeWhatsapp->setPlainText(QStringLiteral("hola"));
    for (QPushButton *b : {f.cmdEnviarWhatsapp, f.cmdConsultarContacto, f.cmdSalir})
        b->setEnabled(false);
    for (const Qt::Key tecla : {Qt::Key_F2, Qt::Key_F5, Qt::Key_Escape})
        QTest::keyClick(&f, tecla);
    EXPECT_TRUE(m_abiertos.isEmpty());
    EXPECT_TRUE(FrmEnviar::cargado());
}

TEST_F(FrmEnviarTest, RegistroDeCorreoEnviadoYFallido)
{
    usuario("Otro", "ana@x.example", "ana@x.example");
    FrmEnviar &f = carga();
    gEnviar->TC = QStringLiteral("FC");
    gEnviar->IdComprobante = QStringLiteral("0001000001234");
    gEnviar->Cuenta = QStringLiteral("C0001");
    gEnviar->IdEvento = QStringLiteral("7");
    f.ponCampo(QStringLiteral("Para"), QStringLiteral(" b@y.example "));
    f.ponCampo(QStringLiteral("Asunto"), QStringLiteral("Factura "));
    f.ponCampo(QStringLiteral("Mensaje"), QStringLiteral("Hola"));
    f.txtAttach->setText(QStringLiteral("/tmp/f.pdf"));
    f.show();
    f.MostrarProgreso(40);
    EXPECT_EQ(f.lblProgress->text(), QStringLiteral("40%"));
    f.EnvioCorrecto();
    EXPECT_TRUE(f.isHidden());
    EXPECT_EQ(f.lblProgress->text(), QString());

    gEnviar->MostrarAntes = true;
    f.cmdSend->setEnabled(false);
    f.EnvioFallido();
    EXPECT_TRUE(f.cmdSend->isEnabled());
    ASSERT_EQ(m_dialogos->count(), 1);
    EXPECT_EQ(m_dialogos->last().prompt, QStringLiteral("El envío del Email falló por las posibles razones:: \r\n"
                                                         "No se pudo enviar el correo, verifique la configuracion de "
                                                         "la cuenta"));

    const QList<FilaRegistro> filas = registro();
    ASSERT_EQ(filas.size(), 2);
    for (const FilaRegistro &r : filas) {
        EXPECT_EQ(r.De, QStringLiteral("ana@x.example"));
        EXPECT_EQ(r.Para, QStringLiteral(" b@y.example "));
        EXPECT_EQ(r.Asunto, QStringLiteral("Factura "));
        EXPECT_EQ(r.mensaje, QStringLiteral("Hola"));
        EXPECT_EQ(r.adjunto, QStringLiteral("/tmp/f.pdf"));
        EXPECT_EQ(r.FechaHora, QStringLiteral("2024-03-05T09:07:02"));
        EXPECT_EQ(r.Usuario, QStringLiteral("ana"));
        EXPECT_EQ(r.TC, QStringLiteral("FC"));
        EXPECT_EQ(r.IdComprobante, QStringLiteral("0001000001234"));
        EXPECT_EQ(r.Cuenta, QStringLiteral("C0001"));
        EXPECT_EQ(r.CuentaEmail, QStringLiteral("ana@x.example"));
        EXPECT_EQ(r.Tipo, QStringLiteral("E"));
    }
    EXPECT_EQ(filas[0].Status, QStringLiteral("OK"));
    EXPECT_EQ(filas[1].Status, QStringLiteral("No se pudo enviar el correo, verifique la configuracion de la cuenta"));
}

TEST_F(FrmEnviarTest, AvisoDeEnvioSoloConUnDestinatario)
{
    FrmEnviar &f = carga();
    QString avisado;
    QTimer::singleShot(0, [&] {
        if (auto *aviso = qobject_cast<FrmMsgBox *>(QApplication::activeModalWidget())) {
            avisado = aviso->Titulo + QLatin1Char('|') + aviso->mensaje;
            aviso->close();
        }
    });
    f.EnvioCorrecto();
    EXPECT_EQ(avisado, QStringLiteral("Aviso del mail|Mensaje Enviado correctamente"));

    // Three addresses chosen: no notice (a notice would block this test).
    m_respuesta = [](Lib_ClsCons3::Eleccion &motor) {
        motor.Valores = QList<Variant>{Variant(QStringLiteral("a@x")), Variant(QStringLiteral("b@x")),
                                       Variant(QStringLiteral("c@x"))};
    };
    f.CmdConsultar_Click();
    f.EnvioCorrecto();
    f.EnvioCorrecto();
    EXPECT_EQ(registro().size(), 3);
}

TEST_F(FrmEnviarTest, RegistroDeWhatsappYContestados)
{
    FrmEnviar &f = carga();
    f.optMetodoEnvio_Click(1);
    f.txtMensajeWhatsapp->setPlainText(QStringLiteral(" Hola "));
    for (const char *numero : {" 11 4444-5555", "+54 9 11 4444 5555", "11/4444/5555"}) {
        f.txtParaWhatsapp->setText(QString::fromUtf8(numero));
        f.cmdEnviarWhatsapp_Click();
    }
    const QList<FilaRegistro> filas = registro();
    ASSERT_EQ(filas.size(), 3);
    EXPECT_EQ(filas[0].Para, QStringLiteral("1144445555"));
    EXPECT_EQ(filas[1].Para, QStringLiteral("+5491144445555"));
    EXPECT_EQ(filas[2].Para, QStringLiteral("1144445555"));
    EXPECT_EQ(filas[0].De, QStringLiteral("ana"));
    EXPECT_EQ(filas[0].Asunto, QStringLiteral("Enviado Via Whatsapp"));
    EXPECT_EQ(filas[0].mensaje, QStringLiteral(" Hola "));
    EXPECT_EQ(filas[0].adjunto, QString());
    EXPECT_EQ(filas[0].CuentaEmail, QStringLiteral("Whatsapp"));
    EXPECT_EQ(filas[0].Status, QStringLiteral("OK"));
    EXPECT_TRUE(gEnviar->pSalir);
    EXPECT_TRUE(FrmEnviar::cargado());

    ASSERT_TRUE(m_db.exec("UPDATE MA_EMAILMOV SET uidl = 'U-1' WHERE ID = 2"));
    gEnviar->ActualizaContestado(QStringLiteral("  jose  "), QStringLiteral("   "), QString());
    EXPECT_EQ(m_db.cuenta("select count(*) from MA_EMAILMOV where contestadopor is not null"), 0);
    gEnviar->ActualizaContestado(QStringLiteral("  jose  "), QStringLiteral("U-1"), QString());
    const QList<FilaRegistro> despues = registro();
    EXPECT_EQ(despues[1].Status, QStringLiteral("HTML"));
    EXPECT_EQ(despues[1].contestadopor, QStringLiteral("jose"));
    EXPECT_EQ(despues[0].Status, QStringLiteral("OK"));
    EXPECT_EQ(despues[2].contestadopor, QString());
}

TEST_F(FrmEnviarTest, WhatsappQueNoSeAbreNoSeRegistraComoEnviado)
{
    InfoSistema::setOpenHandler([this](const QString &destino, int) {
        m_abiertos << destino;
        return false;
    });
    FrmEnviar &f = carga();
    f.optMetodoEnvio_Click(1);
    gEnviar->pSalir = false;
    f.txtParaWhatsapp->setText(QStringLiteral("3415550101"));
    f.txtMensajeWhatsapp->setPlainText(QStringLiteral("Hola"));
    f.cmdEnviarWhatsapp_Click();

    EXPECT_EQ(m_abiertos.size(), 1);
    const QString error = QStringLiteral("No se pudo abrir la página de envío de Whatsapp");
    ASSERT_EQ(m_dialogos->count(), 1);
    EXPECT_EQ(m_dialogos->last().prompt, error);
    const QList<FilaRegistro> filas = registro();
    ASSERT_EQ(filas.size(), 1);
    EXPECT_EQ(filas[0].Status, error);
    EXPECT_EQ(filas[0].Asunto, QStringLiteral("Enviado Via Whatsapp"));
    EXPECT_EQ(filas[0].Para, QStringLiteral("3415550101"));
    // The form stays for another try; a mailing that waits on it goes on
    // waiting.
    EXPECT_FALSE(gEnviar->pSalir);
    EXPECT_TRUE(FrmEnviar::cargado());
}

TEST_F(FrmEnviarTest, DireccionesDeWhatsappAlAbridor)
{
    instala(QStringLiteral("[Instalacion]\r\nWhatsappHostWeb=wa.example\r\n"));
    FrmEnviar &f = carga();
    f.optMetodoEnvio_Click(1);
    const struct
    {
        const char *numero;
        const char *texto;
        const char *direccion;
    } casos[] = {
        {"11 4444-5555", "Hola Ana", "https://wa.example/send?phone=+5491144445555&text=Hola%20Ana"},
        {"+54 9 11 4444 5555", "Hola", "https://wa.example/send?phone=+5491144445555&text=Hola"},
        {" 341 555 0101 ", "a\r\nb\rc\nd", "https://wa.example/send?phone=+5493415550101&text=a%0Ab%0Ac%0Ad"},
        {"3415550101", "P&G #1 50% + IVA", "https://wa.example/send?phone=+5493415550101&text=P%26G%20%231%2050%25%20%2B%20IVA"},
        {"3415550101", "Facturación", "https://wa.example/send?phone=+5493415550101&text=Facturaci%C3%B3n"},
        {"3415550101", "a-b_c.d~e", "https://wa.example/send?phone=+5493415550101&text=a-b_c.d~e"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        m_abiertos.clear();
        f.txtParaWhatsapp->setText(QString::fromUtf8(c.numero));
        f.txtMensajeWhatsapp->setPlainText(QString::fromUtf8(c.texto));
        // The plain-text box keeps a lone CR as a line end; the address
        // itself is built from the text as given.
        EXPECT_EQ(LogicaEnviar::DireccionWhatsapp(QString::fromUtf8(c.numero), QString::fromUtf8(c.texto)),
                  QString::fromUtf8(c.direccion));
        f.cmdEnviarWhatsapp_Click();
        ASSERT_EQ(m_abiertos.size(), 1);
        EXPECT_EQ(m_abiertos.constFirst(), QString::fromUtf8(c.direccion));
    }

    m_abiertos.clear();
    const int filas = m_db.cuenta("select count(*) from MA_EMAILMOV");
    f.txtParaWhatsapp->setText(QStringLiteral("  "));
    f.cmdEnviarWhatsapp_Click();
    f.txtParaWhatsapp->setText(QStringLiteral("3415550101"));
    f.txtMensajeWhatsapp->setPlainText(QStringLiteral(" \r\n "));
    QTest::keyClick(&f, Qt::Key_F2);
    ASSERT_EQ(m_dialogos->count(), 2);
    EXPECT_EQ(m_dialogos->shown()[0].prompt, QStringLiteral("Debe informar el número de contacto"));
    EXPECT_EQ(m_dialogos->shown()[1].prompt, QStringLiteral("Debe informar el mensaje a enviar"));
    EXPECT_EQ(m_dialogos->last().title, QStringLiteral("Aviso"));
    EXPECT_TRUE(m_abiertos.isEmpty());
    EXPECT_EQ(m_db.cuenta("select count(*) from MA_EMAILMOV"), filas);
}

TEST_F(FrmEnviarTest, CambioDeDisenio)
{
    FrmEnviar &f = carga();
    f.ponCampo(QStringLiteral("Asunto"), QStringLiteral("  Factura FC 0001-00001234  "));
    f.optMetodoEnvio_Click(1);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Formulario Envio de Whatsapp"));
    EXPECT_FALSE(f.frameWhatsapp->isHidden());
    EXPECT_TRUE(f.Frame5->isHidden());
    EXPECT_TRUE(f.Frame3->isHidden());
    EXPECT_TRUE(f.Frame4->isHidden());
    EXPECT_TRUE(f.frmEspera->isHidden());
    EXPECT_EQ(f.height(), 709);
    EXPECT_EQ(f.txtMensajeWhatsapp->toPlainText(), QStringLiteral("Factura FC 0001-00001234"));

    f.optMetodoEnvio_Click(0);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Formulario Envio de eMail"));
    EXPECT_TRUE(f.frameWhatsapp->isHidden());
    EXPECT_FALSE(f.Frame3->isHidden());
    EXPECT_EQ(m_dialogos->count(), 0);
}

TEST_F(FrmEnviarTest, VistaPreviaDeLaPagina)
{
    const QString pagina = temp() + QStringLiteral("pagina.htm");
    ASSERT_TRUE(escribe(pagina, "<html><body>Hola</body></html>"));
    gEnviar->ArchivoWeb = pagina;
    gEnviar->MostrarAntes = true;
    FrmEnviar &f = carga();
    EXPECT_TRUE(f.vistaPreviaVisible());
    EXPECT_EQ(f.altoMensajeTwips(), 1260);

    f.close();
    gEnviar->EnvioManual = true;
    FrmEnviar &g = FrmEnviar::instancia();
    EXPECT_FALSE(g.vistaPreviaVisible());
    EXPECT_EQ(g.altoMensajeTwips(), 5460);
}

TEST(LogicaEnviar, GetStringFileYNombreDeURL)
{
    QString valor = QStringLiteral("mi+archivo%2Fv1%25.pdf");
    EXPECT_EQ(LogicaEnviar::GetStringFile(valor, true), QStringLiteral("mi_archivo\\v1%.pdf"));
    EXPECT_EQ(valor, QStringLiteral("mi archivo\\v1%.pdf"));
    QString sinForzar = QStringLiteral("a+b%20c");
    EXPECT_EQ(LogicaEnviar::GetStringFile(sinForzar, false), QStringLiteral("a+b_c"));
    QString malo = QStringLiteral("a%2");
    EXPECT_THROW(LogicaEnviar::GetStringFile(malo), std::invalid_argument);
    QString malo2 = QStringLiteral("a%zz");
    EXPECT_THROW(LogicaEnviar::GetStringFile(malo2), std::invalid_argument);
    EXPECT_EQ(LogicaEnviar::NombreArchivoDeURL(QStringLiteral("http://h/x/mi%20doc.pdf")).toString(),
              QStringLiteral("mi_doc.pdf"));
    EXPECT_TRUE(LogicaEnviar::NombreArchivoDeURL(QStringLiteral("sin-barra")).isEmpty());
}

TEST(LogicaEnviar, NombresYLinkDeLaSubida)
{
    const QDateTime servidor(QDate(2024, 3, 5), QTime(9, 7, 2));
    const QString propia = QStringLiteral("0a1b2c3d4e5f");
    EXPECT_EQ(LogicaEnviar::NombreSubida(QStringLiteral("FACTURA7"), QStringLiteral("PDF"), servidor, false, propia),
              QStringLiteral("FACTURA7_20240305090702_0a1b2c3d4e5f.PDF"));
    EXPECT_EQ(LogicaEnviar::NombreSubida(QStringLiteral("FACTURA7"), QStringLiteral("PDF"), servidor, true, propia),
              QStringLiteral("FACTURA7.PDF"));
    // Moments whose unpadded figures read alike get names of their own, and
    // so do two uploads of one second.
    const auto nombre = [&](const QDateTime &momento, const QString &parte) {
        return LogicaEnviar::NombreSubida(QStringLiteral("F"), QStringLiteral("PDF"), momento, false, parte);
    };
    EXPECT_NE(nombre(QDateTime(QDate(2024, 3, 5), QTime(9, 1, 15)), propia),
              nombre(QDateTime(QDate(2024, 3, 5), QTime(9, 11, 5)), propia));
    QSet<QString> partes;
    for (int i = 0; i < 1000; ++i) {
        const QString parte = LogicaEnviar::ParteUnica();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{12}$")).match(parte).hasMatch()) << parte.toStdString();
        partes.insert(parte);
    }
    EXPECT_EQ(partes.size(), 1000);
    EXPECT_EQ(LogicaEnviar::CarpetaWeb(QStringLiteral("1234"), QDate(2024, 3, 31)),
              QStringLiteral("DOC_ONLINE/1234/202403/"));
    EXPECT_EQ(LogicaEnviar::LinkDocumento(QStringLiteral("docs.example"), QStringLiteral("1234"), QDate(2024, 3, 31),
                                          QStringLiteral("FACTURA7_202435972.PDF")),
              QStringLiteral("http://docs.example/Clientes/1234/202403/FACTURA7_202435972.PDF"));
}
