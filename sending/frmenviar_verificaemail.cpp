// Mailing one voucher: profile, print into the work folder, fill and send.

#include "sending/frmenviar.h"

#include "data/db_dll.h"
#include "platform/browser/webbrowser.h"
#include "platform/lib/apppaths.h"
#include "platform/lib/componentes.h"
#include "platform/text/regional.h"
#include "platform/ui/dialogs.h"
#include "printing/auxiliarcomprobantes.h"
#include "printing/imp_recibos.h"
#include "printing/imprimircomprobante.h"
#include "sending/emailaux.h"
#include "sending/logicaenviar.h"
#include "sending/relojes.h"
#include "sending/utilidadescorreo.h"
#include "startup/configuracion.h"
#include "startup/errorreporter.h"
#include "startup/modglobal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <cerrno>
#include <optional>
#include <sys/stat.h>

namespace {

const QString kRutina = QStringLiteral("VerificaeMail");
// The work folders one second may take.
constexpr int kCarpetasPorSegundo = 9999;

bool esUno(const QString &tc, std::initializer_list<const char *> codigos)
{
    for (const char *c : codigos)
        if (tc.trimmed().compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool esCobranza(const QString &tc)
{
    return esUno(tc, {"CB", "CBCT", "CBFP"});
}

bool esPago(const QString &tc)
{
    return esUno(tc, {"PG", "PGFP", "OPG", "IBR", "IVA", "GAN"});
}

bool esCompra(const QString &tc)
{
    return esUno(tc, {"FCC", "NCC", "LNCC", "NDC", "LNDC", "RMC", "FPC", "NCCP"});
}

QString apostrofesDobles(QString texto)
{
    return texto.replace(QLatin1Char('\''), QStringLiteral("''"));
}

// Runs a step that can fail; a failure asks the common error dialog: Retry
// runs it again, Ignore goes on (true), anything else leaves (false).
template <typename Paso>
bool conReintento(Paso paso)
{
    for (;;) {
        const ErrInfo error = paso();
        if (error.Number == 0)
            return true;
        const RespuestaOperador r = InformaError(error, std::nullopt, kRutina);
        if (r == 4)
            continue;
        return r == 5;
    }
}

// The work folder of this call under the mail path's temporary folder:
// E-MAILS/ENVIOS/<short date, "/" as "-">/<time, ":" as ".">, each missing
// level made private to this user. Date and time are written in the
// program's regional settings, whatever the machine's locale. The last
// level is this call's own, made by it: a call in a second that has its
// folder already (a batch of vouchers, another instance of the program)
// takes the time followed by "-2", "-3", ..., so that a print can never
// meet a file another call left.
ErrInfo hazCarpetaTrabajo(QString &carpeta)
{
    const QString temp = AppPaths::tempFolder();
    if (temp.isEmpty())
        return ErrInfo{76, QStringLiteral("No se encontró la carpeta temporal"), kRutina};
    const QDateTime ahora = Relojes::Equipo();
    const Regional &regional = Regional::current();
    const QStringList niveles{
        QStringLiteral("E-MAILS"), QStringLiteral("ENVIOS"),
        ahora.date().toString(regional.shortDateFormat).replace(QLatin1Char('/'), QLatin1Char('-')),
        ahora.time().toString(regional.timeFormat).replace(QLatin1Char(':'), QLatin1Char('.'))};
    QString ruta = AppPaths::withSlash(temp);
    for (const QString &nivel : niveles.mid(0, niveles.size() - 1)) {
        if (!ruta.endsWith(QLatin1Char('/')))
            ruta += QLatin1Char('/');
        ruta += nivel;
        const QFileInfo info(ruta);
        if (info.isSymLink() || (info.exists() && !info.isDir()))
            return ErrInfo{75, QStringLiteral("No se puede usar la carpeta ") + ruta, kRutina};
        if (!info.exists()
            && !QDir().mkdir(ruta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return ErrInfo{75, QStringLiteral("No se pudo crear la carpeta ") + ruta, kRutina};
    }
    if (!ruta.endsWith(QLatin1Char('/')))
        ruta += QLatin1Char('/');
    for (int n = 1; n <= kCarpetasPorSegundo; ++n) {
        const QString propia = ruta + niveles.last() + (n == 1 ? QString() : QLatin1Char('-') + QString::number(n));
        // Made here or not at all: one that stands (a folder, a file, a
        // link) belongs to someone else.
        if (::mkdir(QFile::encodeName(propia).constData(), 0700) == 0) {
            carpeta = propia;
            return {};
        }
        if (errno != EEXIST)
            return ErrInfo{75, QStringLiteral("No se pudo crear la carpeta ") + propia, kRutina};
    }
    return ErrInfo{75, QStringLiteral("No se pudo crear la carpeta de este envío en ") + ruta, kRutina};
}

// The operator is told that the voucher was not mailed: its print left no
// file of its own.
void avisaSinImpresion(const QString &TC, const QString &IdComprobante)
{
    ui::MsgBox(QStringLiteral("El comprobante ") + ComprobanteLegible(TC, IdComprobante)
                   + QStringLiteral(" no se imprimió: no se envía por correo."),
               ui::vbExclamation | ui::vbOKOnly, QStringLiteral("Atención"));
}

// The voucher printed; `adjunto` is the attachment path ("" when nothing
// was printed). False when the operator left through the error dialog, or
// when the print wrote no file: a voucher that did not print is not mailed,
// and the operator is told so.
bool imprimeComprobante(QString &Cuenta, QString &TC, const QString &IdComprobante, bool PorPantalla,
                        QString &adjunto)
{
    if (Cuenta.trimmed().isEmpty())
        Cuenta = IdComprobante;

    // Without its work folder the voucher has nowhere to be printed: going on
    // after the error ends the mailing as well.
    QString carpeta;
    if (!conReintento([&] { return hazCarpetaTrabajo(carpeta); }) || carpeta.isEmpty())
        return false;

    gReporte->Destino = PorPantalla ? gReporte->DestinoPantalla() : gReporte->DestinoArchivo();
    QString seleccion = esCompra(TC)
        ? QStringLiteral("{C_MV_CPTE.CUENTA}= '") + apostrofesDobles(Cuenta.trimmed()) + QLatin1Char('\'')
        : QString();
    QString sucursal = IdComprobante.mid(0, 4);
    QString numero = IdComprobante.mid(4, 8);
    QString letra = IdComprobante.mid(12, 1);
    QStringList orden{QString()};
    QStringList formulas{QString()};

    if (esUno(TC, {"@CJA"}))
        return true;
    QString reportes;
    if (esCobranza(TC) || esPago(TC)) {
        qint32 copias = gFunciones->TextoAEntero(Cfg(QStringLiteral("CobranzasCopiasPorPagina")));
        qint32 items = gFunciones->TextoAEntero(Cfg(QStringLiteral("CobranzasItems")));
        QString cuenta = esCobranza(TC) ? QString() : Cuenta;
        GeneraAuxiliarRecibo_PagoCobranza(TC, sucursal, numero, letra, cuenta, formulas, copias, items);
    } else {
        GeneraAuxiliarComprobantes(TC, sucursal, numero, letra, QStringLiteral("0"), 3, QString(), QString(),
                                   QString(), QString(), QString(), QString(), QString(), false);
        reportes = QStringLiteral("Todos");
    }

    const QString base = AppPaths::withSlash(carpeta) + Cuenta + QStringLiteral("1.");
    if (!PorPantalla) {
        QString formato = Cfg(QStringLiteral("eMail_formatoadjunto")).trimmed();
        if (formato.isEmpty())
            formato = QStringLiteral("PDF");
        if (formato.compare(QLatin1String("PDF"), Qt::CaseInsensitive) == 0)
            formato = QStringLiteral("RPT");
        int tipo = 0;
        if (esUno(formato, {"HTML", "HTM"}))
            tipo = 22;
        else if (esUno(formato, {"RTF"}))
            tipo = 15;
        else if (esUno(formato, {"XLS"}))
            tipo = 25;
        else if (esUno(formato, {"RPT"}))
            tipo = 7;
        adjunto = base + formato;
        gReporte->Opcion(QStringLiteral("PrintFileName"), adjunto);
        gReporte->Opcion(QStringLiteral("PrintFileType"), QString::number(tipo));
    }

    qint16 destino = gReporte->Destino;
    bool contable = false;
    ImprimirComprobante(TC, IdComprobante, QStringLiteral("0"), TC, orden, seleccion, formulas, destino, false,
                        QString(), reportes, contable, true);

    // The folder is this call's own: a file in it is this print's.
    if (!PorPantalla && !QFileInfo(adjunto).isFile()) {
        avisaSinImpresion(TC, IdComprobante);
        return false;
    }
    if (!PorPantalla) {
        QString formato = Cfg(QStringLiteral("eMail_formatoadjunto")).trimmed();
        if (formato.isEmpty())
            formato = QStringLiteral("PDF");
        if (formato.compare(QLatin1String("PDF"), Qt::CaseInsensitive) == 0) {
            const QString pdf = base + formato;
            // An export that failed (Abort or Ignore answered) leaves no
            // attachment: what it may have begun to write is no document.
            if (!eMailAux::ExportarArchivo(adjunto, pdf, eMailAux::kFormatoPDF) || !QFileInfo(pdf).isFile()) {
                QFile::remove(pdf);
                avisaSinImpresion(TC, IdComprobante);
                return false;
            }
            adjunto = pdf;
        }
    }
    return true;
}

// Set while a call waits on the shown form.
bool &esperando()
{
    static bool valor = false;
    return valor;
}

} // namespace

void FrmEnviar::VerificaeMail(QString &Cuenta, QString &TC, QString &IdComprobante)
{
    bool porPantalla = false;
    VerificaeMail(Cuenta, TC, IdComprobante, porPantalla, false);
}

void FrmEnviar::VerificaeMail(QString &Cuenta, QString &TC, QString &IdComprobante, bool &PorPantalla,
                              bool ForzarEnvio)
{
    // A mailing started from inside another one's wait would take over the
    // same form and its variables.
    if (esperando())
        return;

    bool SinConfirmacion = false;
    ado::Recordset rs;
    bool hayPerfil = false;
    if (ForzarEnvio) {
        PorPantalla = false;
    } else {
        QString sql = QStringLiteral("select * from v_ma_email where codigoactivador like '%") + apostrofesDobles(TC)
            + QStringLiteral("%' and baja = 0");
        gDB->AbrirRecordset(sql, rs);
        hayPerfil = rs.State() != 0 && !rs.Eof();
        if (!hayPerfil) {
            gDB->CierraRecordset(rs);
            if (cargado())
                instancia().close();
            return;
        }
        const Variant sin = rs.value(QStringLiteral("SinConfirmacion"));
        SinConfirmacion = !sin.isMissing() && sin.toBool();
    }

    QString adjunto;
    if (!imprimeComprobante(Cuenta, TC, IdComprobante, PorPantalla, adjunto)) {
        gDB->CierraRecordset(rs);
        return;
    }
    // Ended from a dialog while the voucher printed: nothing is mailed.
    if (PorPantalla || ui::ProgramEnded()) {
        gDB->CierraRecordset(rs);
        return;
    }

    // Fill and send.
    QString pie;
    GeneraPiePagina(pie);
    LogicaEnviar &e = *gEnviar;
    e.MostrarAntes = !SinConfirmacion;
    e.ArchivoWeb = pie;
    e.TC = TC;
    e.IdComprobante = IdComprobante;
    e.Cuenta = Cuenta;
    FrmEnviar &f = instancia();
    f.txtAttach->setText(adjunto);
    e.archAdjunto = adjunto;

    if (!Cuenta.trimmed().isEmpty()) {
        const QString fax = gDB->DatosTabla(QStringLiteral("vt_clientes"), Cuenta, QStringLiteral("fax"),
                                            QStringLiteral("Codigo"), Variant(qint32(8)), QString(), true, false)
                                .toString();
        f.txtParaWhatsapp->setText(fax);
        f.LblMailWSapp->setText(fax);
    }

    const QString referencia = TC + QLatin1Char(' ') + IdComprobante;
    if (ForzarEnvio) {
        f.ponCampo(QStringLiteral("Mensaje"), QString());
        if (f.campo(QStringLiteral("De")).trimmed().isEmpty())
            f.ponCampo(QStringLiteral("De"), Cfg(QStringLiteral("email_de")).trimmed());
        if (!Cuenta.trimmed().isEmpty() && f.campo(QStringLiteral("Para")).trimmed().isEmpty())
            f.ponCampo(QStringLiteral("Para"), MailsContactos(TC, Cuenta));
        if (f.campo(QStringLiteral("Asunto")).trimmed().isEmpty())
            f.ponCampo(QStringLiteral("Asunto"), referencia);
    } else {
        const auto texto = [&](const char *c) { return gFunciones->CampoTexto(rs.value(QLatin1String(c))); };
        f.ponCampo(QStringLiteral("De"), texto("De"));
        QString para = MailsContactos(TC, Cuenta);
        if (para.trimmed().isEmpty())
            para = texto("Para");
        f.ponCampo(QStringLiteral("Para"), para);
        f.ponCampo(QStringLiteral("Asunto"), texto("Asunto") + QLatin1Char('(') + referencia + QLatin1Char(')'));
        f.ponCampo(QStringLiteral("Mensaje"), texto("mensaje"));
    }
    gDB->CierraRecordset(rs);

    if (f.WebBrowser1)
        f.WebBrowser1->hide();
    QWidget *mensaje = f.txtfields.value(3);
    if (mensaje)
        mensaje->resize(mensaje->width(), 5460 / 15);
    f.CargaMensaje();
    e.MostrarAntes = false;

    if (SinConfirmacion) {
        const QPointer<FrmEnviar> forma(&f);
        f.cmdSend_Click();
        // Nobody saw the form: what did not go, or may have gone, is told
        // once the mailing is over, in one box for all its mails.
        const QStringList avisos = forma ? forma->AvisosDeLaCorrida() : QStringList();
        if (!avisos.isEmpty() && !ui::ProgramEnded())
            ui::MsgBox(QStringLiteral("El envío por correo del comprobante ") + ComprobanteLegible(TC, IdComprobante)
                           + QStringLiteral(" terminó con estos avisos:\r\n\r\n") + avisos.join(QStringLiteral("\r\n\r\n")),
                       ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Aviso al operador"));
    } else {
        e.pSalir = false;
        e.MostrarAntes = true;
        esperando() = true;
        // The form waits for the operator until a send or an exit ends it,
        // or the program ends (from a dialog of a run); then it is not shown
        // again.
        while (!gEnviar->pSalir && cargado() && !ui::ProgramEnded()) {
            instancia().show();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        esperando() = false;
    }
    if (cargado())
        instancia().close();
}
