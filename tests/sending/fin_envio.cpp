// A send run during which the program ends, as the program runs it: inside
// the event loop, on the demo company, mailing through a local SMTP sink.
// The database's link is lost for good and the lost-connection question is
// answered No. Started by the tests as a process of its own, whose output
// they read.
//
//   rc-fin-envio <way>
//
// way: "forma-inicio": the send form, one recipient; the link is lost
//      before [F2], so the run's first step (storing the last message)
//      meets it.
//      "forma-espera": the send form, one recipient; the link is lost and
//      the list of the main window read again while the run waits for the
//      server's greeting.
//      "comprobante": a receipt mailed without confirmation to its one
//      contact; the link is lost as in "forma-espera".
//      "comprobante-dos": an invoice whose profile shows the form, for two
//      contacts; [F2] on the form, then the link is lost as in
//      "forma-espera", and a page link's handler is put off meanwhile.
//      "registro": the send form, one recipient; the link is lost while the
//      server takes its time to confirm the mail, so the mail's log row
//      meets it.
//      "espera-confirmacion": the send form, one recipient; the link is lost
//      and the list read again while the server takes its time to confirm
//      the mail it has.
//      "sin-confirmar": the send form, one recipient; the server has the
//      mail and confirms it only after the stall limit, so it is not known
//      whether the mail went, and the link is lost meanwhile, so that
//      mail's log row meets it.
//      "ftp-lote": the FTP batch runner uploads a list of two files; the
//      link is lost and the list read again as the first file's notice
//      slides in, and a page link's handler is put off meanwhile.
//      "subida-reloj": the send form with its message box hidden and two
//      files, one recipient: the link's upload reads the server's clock as
//      the link is lost, so that statement meets it.
//      "subida-eventos": the same; the link is lost and the list read again
//      from an event that the upload lets run once the file is copied.
//      "ventana-ftp": the FTP window connects; the link is lost and the list
//      read again while the window waits for the listing of the folder.
//      "miniatura": a picture pasted on the send form; the link is lost as
//      its name is taken from the server's clock, so that statement meets
//      it.
// Prints "MSG <title>|<text>" for every message shown (a question answered
// No, any other OK), "DIFERIDA" when the handler put off runs, "VUELVE" when
// the send or the mailing returned to its caller; once the event loop has
// returned, the messages kept for the end, then "CORREOS <n>" (mails the
// sink took), "SUBIDOS <n>" (files the FTP server got), "VISIBLES <n>"
// (windows on screen), "FILAS <n>" (rows of the send log) and "RASTROS
// <what>" (what the run left after the end: "lista", the upload's list file
// written; "ajustes", the FTP window's login stored; "imagenes", the pasted
// picture saved; "-" for nothing), and leaves with the program's end code.
#include "data/db_dll.h"
#include "data/fuentereportes.h"
#include "platform/db/recordset.h"
#include "platform/ftp/ftpsession.h"
#include "platform/lib/apppaths.h"
#include "platform/lib/componentes.h"
#include "platform/lib/infosistema.h"
#include "platform/mail/smtpmail.h"
#include "platform/secret/userdataprotection.h"
#include "platform/text/regional.h"
#include "platform/text/win1252.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/rununderway.h"
#include "sending/frmenviar.h"
#include "sending/frmmainftp.h"
#include "sending/logicaenviar.h"
#include "sending/relojes.h"
#include "sending/swftpc.h"
#include "startup/modglobal.h"
#include "startup/utilidades.h"
#include "tests/common/conexionprincipal.h"
#include "tests/common/entornoqt.h"
#include "tests/common/servidorftp.h"
#include "tests/common/servidorsmtp.h"
#include "tests/common/testdb.h"
#include "tests/costcentres/procesoprueba.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <utility>

namespace {

using procesoprueba::escribe;

// The link of the main connection is lost and the file cannot be opened
// again: the link does not come back.
void pierdeLaBase(const QString &base)
{
    gDB->gCnn.breakLink();
    QFile::rename(base, base + QStringLiteral(".fuera"));
    QDir().mkdir(base);
}

// The main window reads its list again: the lost link's question comes up.
void leeLaLista()
{
    QString sql = QStringLiteral("select * from Mv_asientos");
    ado::Recordset rs;
    gDB->AbrirRecordset(sql, rs);
}

bool copiaReportes(const QString &destino)
{
    const QString origen = QStringLiteral(RC_REPORTS_DIR "/");
    QDirIterator it(origen, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString archivo = it.next();
        const QString copia = destino + QLatin1Char('/') + archivo.mid(origen.size());
        if (!QDir().mkpath(QFileInfo(copia).path()) || !QFile::copy(archivo, copia))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // The form's preview is a browser, which runs as the tests run it.
    preparaEntornoQt();
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fputs("usage: rc-fin-envio <way>\n", stderr);
        return 2;
    }
    const QString manera = args.at(1);
    const bool comprobante = manera.startsWith(QLatin1String("comprobante"));
    const bool subida = manera.startsWith(QLatin1String("subida"));
    const bool miniatura = manera == QLatin1String("miniatura");

    Regional::reset();
    QTemporaryDir programa;
    TestDb db(true);
    if (!programa.isValid() || !db.ok() || !copiaReportes(programa.path())) {
        std::fputs("no program folder or database\n", stderr);
        return 2;
    }
    AppPaths::setProgramFolder(programa.path());
    qputenv("TEMP", programa.path().toUtf8());
    // The FTP window's stored login, in a folder of the run.
    const QString ajustes = programa.path() + QStringLiteral("/ajustes");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, ajustes);
    UserDataProtection::setKeyFolder(ajustes + QStringLiteral("/clave"));
    ui::setDialogs(std::make_unique<procesoprueba::DialogosImpresos>(ui::vbNo));
    InfoSistema::setIdentidad(InfoSistema::Identidad{QStringLiteral("PC-Caja1"), QStringLiteral("ana")});
    gPuesto = QStringLiteral("PC-CAJA1|ANA");
    if (!abreConexionPrincipal(db)) {
        std::fputs("no connection\n", stderr);
        return 2;
    }
    // The upload reads its settings through the statistics connection.
    gDBEstadisticas.release();
    gDBEstadisticas->gServidor = QStringLiteral("sqlite");
    gDBEstadisticas->gDBName = db.path();
    gDBEstadisticas->gUsuario = QStringLiteral("admin");
    gDBEstadisticas->OpenServerADODB(false, 3, QString(), false, false);
    InstalaFuenteReportes();
    gReporte->RutaAplicacion = programa.path() + QLatin1Char('/');
    gUsuarioLogeado = QStringLiteral("ana");
    gDB->gUsuario = QStringLiteral("ana");
    const QStringList filas{
        QStringLiteral("INSERT INTO TA_USUARIOS (Nombre, eMail_Server, email_usuario, email_Password, "
                       "email_ServerOtro, email_De) VALUES ('ana', 'Otro', 'ana@x.example', 'clave-ana', "
                       "'smtp.otro.example', 'ana@x.example')"),
        QStringLiteral("DELETE FROM MA_CONTACTOS WHERE CuentaRel = 'C0001'"),
        QStringLiteral("INSERT INTO MA_CONTACTOS (CuentaRel, EMail, mailPGCB) VALUES ('C0001', 'uno@cliente.example', 1)"),
    };
    for (const QString &sql : filas) {
        if (!db.exec(sql)) {
            std::fputs(db.error().toUtf8().constData(), stderr);
            return 2;
        }
    }
    if (manera == QLatin1String("comprobante-dos")
        && !db.exec(QStringLiteral("INSERT INTO MA_CONTACTOS (CuentaRel, EMail, mailPGCB) VALUES "
                                   "('C0001', 'dos@cliente.example', 1)")))
        return 2;

    ServidorSmtp::Opciones opciones;
    opciones.tls = ServidorSmtp::Tls::StartTls;
    opciones.usuario = QStringLiteral("ana@x.example");
    opciones.password = QStringLiteral("clave-ana");
    const bool sinConfirmar = manera == QLatin1String("sin-confirmar");
    const bool confirmaTarde = manera == QLatin1String("registro") || manera == QLatin1String("espera-confirmacion")
        || sinConfirmar;
    if (sinConfirmar)
        opciones.confirmaTarde = 3;
    else if (confirmaTarde)
        opciones.confirmaTarde = 1.5;
    else
        opciones.saludaTarde = 1.5;
    ServidorSmtp sumidero(opciones);
    QString error;
    if (!sumidero.inicia(&error)) {
        std::fputs(error.toUtf8().constData(), stderr);
        return 2;
    }
    mail::SmtpMail::setCaFile(ServidorSmtp::archivoCA());
    mail::SmtpMail::setConnectTo({QStringLiteral("::127.0.0.1:%1").arg(sumidero.puerto())});
    // No three-second notice after a mail that went.
    gEnviar->IdEvento = QStringLiteral("1");

    ServidorFtp::Opciones opcionesFtp;
    // The window's listing of the folder waits on a silent server.
    opcionesFtp.listadosMudos = manera == QLatin1String("ventana-ftp");
    ServidorFtp ftp(opcionesFtp);
    if (!ftp.inicia(&error)) {
        std::fputs(error.toUtf8().constData(), stderr);
        return 2;
    }
    ftp::Session::setConnectTo({QStringLiteral("127.0.0.1:21:127.0.0.1:%1").arg(ftp.puerto()),
                                QStringLiteral("docs.example:21:127.0.0.1:%1").arg(ftp.puerto())});
    // The document server of a link's upload.
    if (!Win1252::writeFile(programa.path() + QStringLiteral("/KRELMAT.INI"),
                            QStringLiteral("[Instalacion]\r\nDocumentosHostPublico=docs.example\r\n"
                                           "DocumentosUsuarioFTP=%1\r\nDocumentosPasswordFTP=%2\r\n")
                                    .arg(ServidorFtp::kUsuario, gFunciones->Codifica(ServidorFtp::kPassword))
                                + (sinConfirmar ? QStringLiteral("SegundosSinAvance=1\r\n") : QString())))
        return 2;
    const QString locales = programa.path() + QStringLiteral("/locales/");
    QDir().mkdir(locales);
    for (const char *nombre : {"a.txt", "b.txt"}) {
        QFile f(locales + QLatin1String(nombre));
        if (!f.open(QIODevice::WriteOnly) || f.write("datos") != 5)
            return 2;
    }
    const QString lista = programa.path() + QStringLiteral("/ComandosI.txt");
    const QByteArray listaOriginal("a.txt\r\nb.txt\r\n");
    {
        QFile f(lista);
        if (!f.open(QIODevice::WriteOnly) || f.write(listaOriginal) < 0)
            return 2;
    }

    const QString base = db.path();
    // Watches the sink: once the run has reached the server (or once the
    // server has the mail and takes its time to confirm it), the link goes.
    QTimer vigia;
    vigia.setInterval(5);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (confirmaTarde ? sumidero.recibidos() < 1 : sumidero.conexiones() < 1)
            return;
        vigia.stop();
        pierdeLaBase(base);
        if (manera == QLatin1String("registro") || sinConfirmar)
            return;
        // A page link clicked meanwhile: its handler waits for the run.
        ui::whenIdle(&app, [] { escribe(QStringLiteral("DIFERIDA")); });
        leeLaLista();
    });
    // The FTP window, connected, waits for its listing: the link goes.
    QTimer listado;
    listado.setInterval(5);
    QObject::connect(&listado, &QTimer::timeout, [&] {
        const frmMainFTP *w = frmMainFTP::abierta();
        if (!w || !w->windowTitle().startsWith(QLatin1String("Conectado a")) || !ui::WaitUnderWay::active())
            return;
        listado.stop();
        pierdeLaBase(base);
        leeLaLista();
    });
    // The operator's [F2] on the mailing's form, once it is on screen.
    QTimer forma;
    forma.setInterval(5);
    QObject::connect(&forma, &QTimer::timeout, [&] {
        if (!FrmEnviar::cargado() || !FrmEnviar::instancia().isVisible())
            return;
        forma.stop();
        QTimer::singleShot(0, [] {
            if (FrmEnviar::cargado())
                QTest::keyClick(&FrmEnviar::instancia(), Qt::Key_F2);
        });
    });

    // The first reading of the server's clock (the upload's, the picture's).
    bool relojLeido = false;
    QTimer::singleShot(0, [&] {
        if (manera == QLatin1String("ftp-lote")) {
            bool perdida = false;
            SWFTPc::setSeguimiento([&](const QString &, const QString &, const QString &) {
                if (std::exchange(perdida, true))
                    return;
                pierdeLaBase(base);
                ui::whenIdle(&app, [] { escribe(QStringLiteral("DIFERIDA")); });
                leeLaLista();
            });
            QString trabajo = QStringLiteral("DOWNLOAD=NO;PUERTO=21;SERVER=127.0.0.1;USUARIO=%1;PASSWORD=%2;"
                                             "ARCHIVO=ComandosI.txt;DIRWEB=web;DIRDESTINO=%3;")
                                  .arg(ServidorFtp::kUsuario, ServidorFtp::kPassword, locales);
            bool hayError = false;
            EjecutarComandoFTP(trabajo, hayError);
        } else if (manera == QLatin1String("ventana-ftp")) {
            frmMainFTP::Muestra();
            frmMainFTP &w = *frmMainFTP::abierta();
            w.txtServer->setText(QStringLiteral("127.0.0.1"));
            w.txtUser->setText(ServidorFtp::kUsuario);
            w.txtPassword->setText(ServidorFtp::kPassword);
            listado.start();
            w.cmdConnect->click();
        } else if (comprobante) {
            vigia.start();
            if (manera == QLatin1String("comprobante-dos"))
                forma.start();
            else
                db.exec(QStringLiteral("UPDATE MA_EMAIL SET SinConfirmacion = 1"));
            QString cuenta = QStringLiteral("C0001");
            QString tc = manera == QLatin1String("comprobante-dos") ? QStringLiteral("FC") : QStringLiteral("CB");
            QString id = tc == QLatin1String("FC") ? QStringLiteral("001400000001A") : QStringLiteral("000400000001X");
            FrmEnviar::VerificaeMail(cuenta, tc, id);
        } else {
            FrmEnviar &f = FrmEnviar::instancia();
            f.ponCampo(QStringLiteral("Para"), QStringLiteral("uno@cliente.example"));
            f.ponCampo(QStringLiteral("Asunto"), QStringLiteral("Factura"));
            f.show();
            if (manera == QLatin1String("forma-inicio")) {
                pierdeLaBase(base);
            } else if (subida || miniatura) {
                if (subida) {
                    // The link's upload sends both files before the mail.
                    f.txtfields.at(3)->hide();
                    f.txtAttach->setText(locales + QStringLiteral("a.txt;") + locales + QStringLiteral("b.txt"));
                }
                Relojes::setServidor([&] {
                    if (std::exchange(relojLeido, true))
                        return FechaServidor();
                    if (manera != QLatin1String("subida-eventos")) {
                        pierdeLaBase(base);
                        return FechaServidor();
                    }
                    QTimer::singleShot(0, [&] {
                        pierdeLaBase(base);
                        leeLaLista();
                    });
                    return QDateTime(QDate(2025, 3, 14), QTime(9, 5, 7));
                });
            } else {
                vigia.start();
            }
            if (miniatura) {
                QImage imagen(40, 30, QImage::Format_RGB32);
                imagen.fill(Qt::darkCyan);
                QApplication::clipboard()->setImage(imagen);
                f.cmdPegar_Click();
            } else {
                QTest::keyClick(&f, Qt::Key_F2);
            }
        }
        escribe(QStringLiteral("VUELVE"));
        // The program went on: it ends as the operator closes its windows.
        if (!ui::ProgramEnded())
            QCoreApplication::quit();
    });
    const int codigo = app.exec();
    ui::ShowMessagesAtEnd();

    escribe(QStringLiteral("CORREOS %1").arg(sumidero.recibidos()));
    int subidos = 0;
    for (QDirIterator it(ftp.raiz(), QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++subidos;
    escribe(QStringLiteral("SUBIDOS %1").arg(subidos));
    int visibles = 0;
    for (const QWidget *w : QApplication::topLevelWidgets())
        visibles += w->isVisible() ? 1 : 0;
    escribe(QStringLiteral("VISIBLES %1").arg(visibles));
    gDB.release();
    QDir().rmdir(base);
    QFile::rename(base + QStringLiteral(".fuera"), base);
    escribe(QStringLiteral("FILAS %1").arg(db.cuenta(QStringLiteral("SELECT COUNT(*) FROM MA_EMAILMOV WHERE Usuario = 'ana'"))));
    QStringList rastros;
    {
        QFile f(lista);
        if (!f.open(QIODevice::ReadOnly) || f.readAll() != listaOriginal)
            rastros << QStringLiteral("lista");
    }
    if (QFileInfo::exists(ajustes + QStringLiteral("/ZARAVCliente.conf")))
        rastros << QStringLiteral("ajustes");
    if (QFileInfo::exists(programa.path() + QStringLiteral("/IMAGENES")))
        rastros << QStringLiteral("imagenes");
    escribe(QStringLiteral("RASTROS ") + (rastros.isEmpty() ? QStringLiteral("-") : rastros.join(QLatin1Char(','))));
    return ui::ProgramEnded() ? ui::ProgramEndCode() : codigo;
}
