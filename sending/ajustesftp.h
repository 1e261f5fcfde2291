#pragma once

#include <QString>

struct cDirItem;

// What the FTP window keeps between runs and the texts it shows.
namespace AjustesFTP {

// The last login, per user of the computer, in the settings of
// "ZARAVCliente", section "Settings" (Server, User, Password). The password
// is kept sealed for this user (UserDataProtection): an earlier value kept
// in plain text reads as it stands, a sealed one that cannot be opened
// reads "".
struct Login
{
    QString Server;
    QString User;
    QString Password;
};

Login Lee();
// Writes the three values; when the password cannot be sealed it is not
// kept at all, never in plain text.
void Graba(const Login &login);

// Nine marks of three characters, each the mark when the flag is set and
// " - " when not: Archive " A ", Compressed " C ", Directory " D ", Hidden
// " H ", Normal " N ", Offline " O ", ReadOnly " R ", System " S ",
// Temporary " T ".
QString TextoAtributos(const cDirItem &item);

// Seconds in the form "###,##0.00" with the regional separators.
QString Segundos(double segundos);

} // namespace AjustesFTP
