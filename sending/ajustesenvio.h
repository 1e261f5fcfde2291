#pragma once

#include <QString>
#include <QStringList>

// Installation settings of the send form: the automatic sender account, the
// document server that receives the files a WhatsApp message links to, and
// the messaging service's web host. They are read from the section
// "Instalacion" of "KRELMAT.INI" in the program folder, for example:
//
//   [Instalacion]
//   CorreoAutomaticoUsuario=avisos@empresa.example
//   CorreoAutomaticoPassword=<scrambled with FuncionesGenerales::Codifica>
//   CorreoAutomaticoServidor=smtp.empresa.example
//   DocumentosHostPublico=docs.empresa.example
//   DocumentosHostLocal=servidor-docs
//   DocumentosEquiposLocales=PUESTO1,PUESTO2
//   DocumentosUsuarioFTP=documentos
//   DocumentosPasswordFTP=<scrambled with FuncionesGenerales::Codifica>
//   WhatsappHostWeb=web.whatsapp.com
//   CorreoServidorGmail=smtp.gmail.com
//   CorreoServidorHotmail=smtp-mail.outlook.com
//   SegundosSinAvance=60
//
// Passwords are stored scrambled, as the file's other credentials are.
namespace AjustesEnvio {

// The automatic-sender account (kind "Otro", port "25").
struct CuentaEnvioAutomatico
{
    QString usuario;
    QString password;
    QString servidor;
};
CuentaEnvioAutomatico cuentaEnvioAutomatico();

// The document server of the web links.
struct ServidorDocumentos
{
    QString hostPublico;
    QString hostLocal;
    QStringList equiposLocales;
    QString usuarioFTP;
    QString passwordFTP;
};
ServidorDocumentos servidorDocumentos();

// The messaging service's web host ("web.whatsapp.com" when the file names
// none).
QString hostWhatsapp();

// The outgoing mail servers of the sender-account kinds "Gmail" and
// "Hotmail" (the providers' servers when the file names none).
QString servidorGmail();
QString servidorHotmail();

// The seconds a mail or FTP transfer may go without progress (nothing sent
// or received, no reply) before it ends as failed: "SegundosSinAvance", a
// whole number from 1 on; 60 when the file names none or no such number.
int segundosSinAvance();

} // namespace AjustesEnvio
