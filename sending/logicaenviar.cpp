#include "sending/logicaenviar.h"

#include "data/db_dll.h"
#include "lookup/lib_clscons3.h"
#include "platform/db/recordset.h"
#include "platform/lib/apppaths.h"
#include "platform/lib/componentes.h"
#include "platform/lib/pasos.h"
#include "platform/lib/safefile.h"
#include "platform/text/win1252.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/rununderway.h"
#include "sending/ajustesenvio.h"
#include "sending/emailaux.h"
#include "sending/relojes.h"
#include "sending/subidaftp.h"
#include "startup/configuracion.h"
#include "startup/errorreporter.h"
#include "startup/modglobal.h"
#include "startup/utilidades.h"

#include <QFile>
#include <QRandomGenerator>
#include <QUrl>

#include <stdexcept>

AutoInstance<LogicaEnviar> gEnviar;

namespace {

const QString kCRLF = QStringLiteral("\r\n");
const QString kSeleccionMultiple = QStringLiteral("Seleccion Multiple");
const QString kListaFTP = QStringLiteral("ComandosI.txt");

QString campoTexto(ado::Recordset &rs, const char *nombre)
{
    return gFunciones->CampoTexto(rs.value(QLatin1String(nombre)));
}

// An SQL text literal: apostrophes doubled, in apostrophes.
QString literal(const QString &texto)
{
    return QLatin1Char('\'') + QString(texto).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

void dejaCorrerEventos()
{
    ui::letEventsRun();
}

// An upload name is a file name in the program folder and on the server:
// folder separators and control characters in the caller's name become "_",
// so the copy never lands outside the program folder and the list file
// keeps one name on its one line.
QString nombreSeguro(QString nombre)
{
    for (QChar &c : nombre) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('_');
    }
    return nombre;
}

} // namespace

// --- loading ----------------------------------------------------------------

void LogicaEnviar::ReiniciaDestinatarios()
{
    DestinatariosSeleccionados = QStringList{QString()};
}

bool LogicaEnviar::ConvierteAdjuntoReporte()
{
    if (!archAdjunto.contains(QLatin1String(".RPT"), Qt::CaseInsensitive))
        return false;
    QString extension = QStringLiteral("PDF");
    const QString ruta = eMailAux::ArchivoTemporal(QString(), extension);
    eMailAux::ExportarReporte(archAdjunto, ruta, eMailAux::kFormatoPDF);
    archAdjunto = ruta;
    return true;
}

QString LogicaEnviar::CargaMensaje(const QString &actual) const
{
    QString texto = actual;
    if (texto.trimmed().isEmpty()) {
        QString ultimo;
        Cfg(QStringLiteral("UM_") + gDB->gUsuario.trimmed() + AppPaths::executableName().trimmed(), ultimo);
        texto = ultimo;
    }
    if (texto.trimmed().isEmpty())
        texto = kCRLF + kCRLF + Cfg(QStringLiteral("Nombre")).trimmed();
    return texto;
}

bool LogicaEnviar::CargarCuentaCorreo()
{
    TipoServidor.clear();
    UsuarioCorreo.clear();
    ClaveCorreo.clear();
    ServidorOtro.clear();
    RemitentePorDefecto.clear();
    try {
        ado::Recordset rs;
        if (gDB->ExisteEnTabla(QStringLiteral("ta_usuarios"), gUsuarioLogeado, QStringLiteral("nombre"), &rs,
                               Variant(qint32(8)), QString(), true)) {
            TipoServidor = campoTexto(rs, "eMail_Server");
            UsuarioCorreo = campoTexto(rs, "email_usuario");
            ClaveCorreo = campoTexto(rs, "email_Password");
            ServidorOtro = campoTexto(rs, "email_ServerOtro");
            RemitentePorDefecto = campoTexto(rs, "email_De");
            if (TipoServidor.compare(QLatin1String("OTRO"), Qt::CaseInsensitive) == 0)
                PuertoCorreo = QStringLiteral("25");
            else if (TipoServidor.compare(QLatin1String("Gmail"), Qt::CaseInsensitive) == 0)
                PuertoCorreo = QStringLiteral("465");
            else if (TipoServidor.trimmed().compare(QLatin1String("Hotmail"), Qt::CaseInsensitive) == 0)
                PuertoCorreo = QStringLiteral("25");
        }
        if (rs.State() != 0)
            rs.Close();

        const auto completa = [](QString &valor, const char *clave) {
            if (valor.trimmed().isEmpty())
                valor = Cfg(QLatin1String(clave)).trimmed();
        };
        completa(TipoServidor, "email_server");
        completa(UsuarioCorreo, "email_usuario");
        completa(ClaveCorreo, "email_password");
        completa(ServidorOtro, "eMail_OtroServer");
        completa(PuertoCorreo, "email_puerto");

        if (UsuarioCorreo.trimmed().isEmpty()) {
            const AjustesEnvio::CuentaEnvioAutomatico cuenta = AjustesEnvio::cuentaEnvioAutomatico();
            UsuarioCorreo = cuenta.usuario;
            TipoServidor = QStringLiteral("Otro");
            ClaveCorreo = cuenta.password;
            ServidorOtro = cuenta.servidor;
            PuertoCorreo = QStringLiteral("25");
        }
        completa(RemitentePorDefecto, "eMail_De");
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

// --- lookups and attachments -------------------------------------------------

QString LogicaEnviar::ConsultaDestinatarios()
{
    gConsulta->Checks = true;
    gConsulta->CampoDevuelto = QStringLiteral("email");
    gConsulta->ConsultaSearch(QStringLiteral("Select * from vt_e_mail order by razonsocial"));
    const std::optional<QList<Variant>> &valores = gConsulta->Valores;
    if (!valores || valores->isEmpty())
        return QString();
    DestinatariosSeleccionados = QStringList{QString()};
    for (const Variant &v : *valores)
        DestinatariosSeleccionados.append(gFunciones->CampoTexto(v));
    return valores->size() == 1 ? DestinatariosSeleccionados.at(1) : kSeleccionMultiple;
}

QString LogicaEnviar::ConsultaContacto()
{
    gConsulta->Checks = false;
    gConsulta->CampoDevuelto = QStringLiteral("telefono");
    gConsulta->ConsultaSearch(QStringLiteral("Select nombre_y_apellido, telefono from ma_contactos where cuentarel = ")
                              + literal(Cuenta) + QStringLiteral(" order by nombre_y_apellido"));
    return gFunciones->CampoTexto(gConsulta->ValorDevuelto);
}

QString LogicaEnviar::AgregaAdjuntos(const QString &actual, const QStringList &rutas)
{
    QString texto = actual;
    for (const QString &ruta : rutas) {
        if (texto.isEmpty())
            texto = ruta;
        else
            texto += QLatin1Char(';') + ruta;
    }
    return texto;
}

void LogicaEnviar::AbrirAdjunto(QString QueArchivo, bool MostrarVentana)
{
    if (!QueArchivo.contains(QLatin1Char('"')) && QueArchivo.contains(QLatin1Char(' ')))
        QueArchivo = QLatin1Char('"') + QueArchivo + QLatin1Char('"');
    gInfoSistema->EjecutaArchivo(nullptr, QString(), QueArchivo, QString(), QString(), MostrarVentana ? 6 : 0);
}

// --- send log -----------------------------------------------------------------

QString LogicaEnviar::ParaRegistroWhatsapp(const QString &numero)
{
    return gFunciones->LimpiaTexto(gFunciones->QuitaCaracteres(numero, QStringLiteral(" -/")));
}

bool LogicaEnviar::RegistrarEnvio(const TextosEnvio &textos, bool HayError, const QString &TextoError,
                                  const QString &CodigoActivador, bool esWhatsapp)
{
    // The dialog of a failed step names the message whose row it is and
    // what became of it: Retry writes the row (once another workstation's
    // lock is free), anything else leaves the message without it.
    const QString destinatario = (esWhatsapp ? ParaRegistroWhatsapp(textos.ParaWhatsapp) : textos.Para).trimmed();
    const QString cual = (esWhatsapp ? QStringLiteral("El mensaje de Whatsapp a ") : QStringLiteral("El correo a "))
        + destinatario;
    const QString suerte = !HayError ? QStringLiteral(" se envió") : QStringLiteral(" no se envió");
    const QString fila = cual + suerte + QStringLiteral(" y su fila del registro de envíos no se pudo escribir: "
                                                        "Reintentar vuelve a escribirla.");
    const Pasos::AlFallar alFallar = [fila](const ErrInfo &error) {
        ErrInfo nombrado = error;
        nombrado.Description += kCRLF + fila;
        const RespuestaOperador r = InformaError(nombrado, std::nullopt, QStringLiteral("RegistrarEnvio"));
        if (r == ui::vbRetry)
            return Pasos::Accion::Repetir;
        if (r == ui::vbIgnore)
            return Pasos::Accion::Seguir;
        return Pasos::Accion::Salir;
    };
    bool escrita = false;
    ado::Recordset rs;
    QString sql = QStringLiteral("select top 1 * from v_ma_emailmov");
    const auto pon = [&rs](const char *columna, const Variant &valor) { rs[QLatin1String(columna)] = valor; };
    const std::vector<Pasos::Paso> pasos{
        [&] {
            gDB->AbrirRecordset(sql, rs, nullptr, ado::adOpenDynamic, ado::adLockOptimistic, -1, true);
            return true;
        },
        [&] {
            rs.AddNew();
            return true;
        },
        [&] {
            if (esWhatsapp) {
                pon("De", gUsuarioLogeado);
                pon("Para", ParaRegistroWhatsapp(textos.ParaWhatsapp));
                pon("Asunto", QStringLiteral("Enviado Via Whatsapp"));
                pon("mensaje", textos.MensajeWhatsapp);
                pon("adjunto", QString());
            } else {
                pon("De", textos.De);
                pon("Para", textos.Para);
                pon("Asunto", textos.Asunto);
                pon("mensaje", textos.Mensaje);
                pon("adjunto", textos.Adjunto);
            }
            pon("CodigoActivador", CodigoActivador);
            pon("FechaHora", Relojes::Servidor());
            pon("Usuario", gUsuarioLogeado);
            pon("TC", TC);
            pon("IdComprobante", IdComprobante);
            pon("Status", HayError ? TextoError : QStringLiteral("OK"));
            pon("Cuenta", Cuenta);
            pon("CuentaEmail", esWhatsapp ? QStringLiteral("Whatsapp") : UsuarioCorreo);
            pon("Tipo", QStringLiteral("E"));
            return true;
        },
        [&] {
            rs.Update();
            escrita = true;
            return true;
        },
        [&] {
            gDB->CierraRecordset(rs);
            return true;
        },
    };
    Pasos::ejecuta(pasos, Pasos::traduccion(5, QStringLiteral("FrmEnviar")), alFallar);
    if (rs.State() != 0) {
        if (rs.EditMode() != 0)
            rs.CancelUpdate();
        rs.Close();
    }
    return escrita;
}

void LogicaEnviar::ActualizaContestado(const QString &Usuario, const QString &UIDL, const QString &CuentaEmail)
{
    Q_UNUSED(CuentaEmail)
    if (UIDL.trimmed().isEmpty())
        return;
    QString sql = QStringLiteral("update V_MA_EMAILMOV set STATUS = 'HTML', contestadopor = ") + literal(Usuario.trimmed())
                  + QStringLiteral(" where uidl = ") + literal(UIDL);
    gDB->EjecutaConsultaSQL(sql);
}

// --- WhatsApp -------------------------------------------------------------------

QString LogicaEnviar::NumeroWhatsapp(const QString &numero)
{
    QString n = gFunciones->LimpiaTexto(gFunciones->QuitaCaracteres(numero, QStringLiteral(" -/"), QStringLiteral("+")));
    if (!n.startsWith(QLatin1String("549")))
        n.prepend(QLatin1String("549"));
    return QLatin1Char('+') + n;
}

QString LogicaEnviar::TextoWhatsapp(const QString &texto)
{
    QString t = texto;
    t.replace(kCRLF, QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Unreserved characters stay; a blank becomes %20 and a line feed %0A.
    return QString::fromLatin1(QUrl::toPercentEncoding(t));
}

QString LogicaEnviar::DireccionWhatsapp(const QString &numero, const QString &texto)
{
    return QStringLiteral("https://") + AjustesEnvio::hostWhatsapp() + QStringLiteral("/send?phone=")
           + NumeroWhatsapp(numero) + QStringLiteral("&text=") + TextoWhatsapp(texto);
}

void LogicaEnviar::SubeAdjuntoAlCambiar()
{
    // A link of an earlier send never reaches this message.
    LinkArchivoWeb.clear();
    FalloSubida.clear();
    if (archAdjunto.trimmed().isEmpty())
        return;
    const QString nombreFecha = Relojes::Equipo().date().toString(QStringLiteral("yyyyMMdd"));
    if (!TC.isEmpty()) {
        uploadAdjuntoWeb(archAdjunto, TC + IdComprobante, QStringLiteral("PDF"), false);
    } else if (!archAdjunto.contains(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        const qsizetype puntoYComa = archAdjunto.indexOf(QLatin1Char(';'));
        if (puntoYComa >= 0)
            archAdjunto = archAdjunto.left(puntoYComa);
        uploadAdjuntoWeb(archAdjunto, nombreFecha, QStringLiteral("HTML"), false);
    } else {
        uploadAdjuntoWeb(archAdjunto, nombreFecha, QStringLiteral("PDF"), false);
    }
}

QString LogicaEnviar::MensajeWhatsapp(const QString &asunto) const
{
    QString texto = asunto.trimmed();
    if (!LinkArchivoWeb.isEmpty())
        texto += kCRLF + QStringLiteral("Link del documento : ") + LinkArchivoWeb;
    return texto;
}

// --- upload ---------------------------------------------------------------------

QString LogicaEnviar::NombreSubida(const QString &nombre, const QString &ext, const QDateTime &servidor,
                                   bool MantenerNombre, const QString &propia)
{
    if (MantenerNombre)
        return nombre + QLatin1Char('.') + ext;
    // Padded, so that no two moments read alike, and with a part of this
    // upload's own, so that two uploads of one second (two workstations)
    // never share a name: a link opens the document it was made for.
    return nombre + QLatin1Char('_') + servidor.toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('_') + propia
           + QLatin1Char('.') + ext;
}

QString LogicaEnviar::ParteUnica()
{
    return QString::number(QRandomGenerator::system()->generate64() & 0xFFFFFFFFFFFFull, 16)
        .rightJustified(12, QLatin1Char('0'));
}

QString LogicaEnviar::TrabajoFTP(const QString &servidor, const QString &usuario, const QString &password,
                                 const QString &dirWeb, const QString &dirDestino)
{
    return QStringLiteral("DOWNLOAD=NO;PUERTO=21;SERVER=") + servidor + QStringLiteral(";USUARIO=") + usuario
           + QStringLiteral(";PASSWORD=") + password + QStringLiteral(";ARCHIVO=") + kListaFTP
           + QStringLiteral(";DIRWEB=") + dirWeb + QStringLiteral(";DIRDESTINO=") + dirDestino + QLatin1Char(';');
}

QString LogicaEnviar::CarpetaWeb(const QString &cliente, const QDate &fecha)
{
    return QStringLiteral("DOC_ONLINE/") + cliente + QLatin1Char('/') + fecha.toString(QStringLiteral("yyyyMM"))
           + QLatin1Char('/');
}

QString LogicaEnviar::LinkDocumento(const QString &host, const QString &cliente, const QDate &fecha,
                                    const QString &nombre)
{
    return QStringLiteral("http://") + host + QStringLiteral("/Clientes/") + cliente + QLatin1Char('/')
           + fecha.toString(QStringLiteral("yyyyMM")) + QLatin1Char('/') + nombre;
}

QString LogicaEnviar::uploadAdjuntoWeb(const QString &archivoOriginal, const QString &NombreArchivo,
                                       const QString &ext, bool MantenerNombre)
{
    QString nombre = NombreArchivo;
    QString extension = ext;
    return uploadAdjuntoWeb(archivoOriginal, nombre, extension, MantenerNombre);
}

QString LogicaEnviar::uploadAdjuntoWeb(const QString &archivoOriginal, QString &NombreArchivo, QString &ext,
                                       bool MantenerNombre)
{
    // Whatever happens below, no earlier link stands for this file.
    LinkArchivoWeb.clear();
    FalloSubida.clear();
    // Once the program has ended nothing is read, copied or uploaded.
    if (ui::ProgramEnded())
        return QString();
    QString cliente;
    Pasos::intenta([&] { cliente = CfgQV(QStringLiteral("FTP_CODIGOCTA")); });
    if (ui::ProgramEnded())
        return QString();
    if (cliente.trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("Debe configurar el codigo de cliente!") + kCRLF
                       + QStringLiteral("Comuníquese con su proveedor de sistemas."),
                   ui::vbInformation, QStringLiteral("Aviso"));
        return QString();
    }
    if (NombreArchivo.isEmpty())
        NombreArchivo = QStringLiteral("DOCUMENTO_TMP");
    if (ext.contains(QLatin1Char('.')))
        ext.remove(QLatin1Char('.'));

    const QString carpeta = AppPaths::withSlash(AppPaths::programFolder());
    const QString nombre =
        nombreSeguro(NombreSubida(NombreArchivo, ext, Relojes::Servidor(), MantenerNombre, ParteUnica()));
    // The server's clock is read with a statement, which may have met a lost
    // link whose question ended the program: nothing is copied.
    if (ui::ProgramEnded())
        return QString();
    const QString copia = carpeta + nombre;
    Pasos::intenta([&] { CopiaArchivo(archivoOriginal, copia); });

    const AjustesEnvio::ServidorDocumentos servidor = AjustesEnvio::servidorDocumentos();
    const QString equipo = gInfoSistema->NombreEquipo().toUpper();
    bool local = false;
    for (const QString &nombreEquipo : servidor.equiposLocales)
        local = local || nombreEquipo.toUpper() == equipo;
    const QString host = local ? servidor.hostLocal : servidor.hostPublico;

    if (SubidaFTP::ClienteDisponible()) {
        const QDate hoy = Relojes::Equipo().date();
        const QString web = CarpetaWeb(cliente, hoy);
        // An event handled between the steps may end the program: then no
        // list is written and nothing goes (the copy goes below).
        const auto sube = [&] {
            dejaCorrerEventos();
            if (ui::ProgramEnded())
                return;
            const QString lista = carpeta + kListaFTP;
            SafeFile::remove(lista);
            dejaCorrerEventos();
            if (ui::ProgramEnded())
                return;
            crearArchivo(lista, nombre, false);
            QString trabajo = TrabajoFTP(host, servidor.usuarioFTP, servidor.passwordFTP, web, carpeta);
            QString fallo;
            const bool hayError = SubidaFTP::Ejecuta(trabajo, &fallo);
            dejaCorrerEventos();
            if (!hayError) {
                SafeFile::remove(copia);
                LinkArchivoWeb = LinkDocumento(servidor.hostPublico, cliente, hoy, nombre);
            } else {
                FalloSubida = fallo.trimmed().isEmpty()
                    ? QStringLiteral("El servidor de documentos no recibió el archivo.")
                    : fallo;
            }
            dejaCorrerEventos();
        };
        sube();
    } else {
        ui::MsgBox(QStringLiteral("No se encuentra el cliente FTP VaRUV, comuniquelo a su proveedor de sistemas."),
                   ui::vbInformation, QStringLiteral("Aviso"));
    }
    if (ArchivoAccesible(copia))
        SafeFile::remove(copia);
    return QString();
}

Variant LogicaEnviar::crearArchivo(const QString &Ruta, const QString &dato, bool NoAgrega)
{
    Win1252::writeFile(Ruta, dato + kCRLF, NoAgrega ? Win1252::Mode::Truncate : Win1252::Mode::Append);
    dejaCorrerEventos();
    return Variant();
}

QString LogicaEnviar::GetStringFile(QString &Value, bool Force)
{
    if (Force)
        Value.replace(QLatin1Char('+'), QLatin1Char(' '));
    Value.replace(QLatin1String("%25"), QString(QChar(0)));
    for (qsizetype p = Value.indexOf(QLatin1Char('%')); p >= 0; p = Value.indexOf(QLatin1Char('%'))) {
        const QString hex = Value.mid(p + 1, 2);
        const auto esHex = [](QChar c) { return QStringLiteral("0123456789abcdefABCDEF").contains(c); };
        if (hex.size() != 2 || !esHex(hex.at(0)) || !esHex(hex.at(1)))
            throw std::invalid_argument("GetStringFile: % without two hexadecimal digits");
        const int codigo = hex.toInt(nullptr, 16);
        Value.replace(QLatin1Char('%') + hex, QString(QChar(codigo)));
    }
    Value.replace(QChar(0), QLatin1Char('%'));
    Value.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return QString(Value).replace(QLatin1Char(' '), QLatin1Char('_'));
}

Variant LogicaEnviar::NombreArchivoDeURL(const QString &url)
{
    const qsizetype barra = url.lastIndexOf(QLatin1Char('/'));
    if (barra < 0)
        return Variant();
    QString resto = url.mid(barra + 1);
    return Variant(GetStringFile(resto, true));
}
