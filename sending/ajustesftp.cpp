#include "sending/ajustesftp.h"

#include "platform/secret/userdataprotection.h"
#include "platform/text/currency.h"
#include "sending/cftp.h"

#include <QSettings>

namespace AjustesFTP {

namespace {

const QString kAplicacion = QStringLiteral("ZARAVCliente");
const QString kSeccion = QStringLiteral("Settings");
const QString kServer = QStringLiteral("Server");
const QString kUser = QStringLiteral("User");
const QString kPassword = QStringLiteral("Password");

} // namespace

Login Lee()
{
    QSettings ajustes(QSettings::NativeFormat, QSettings::UserScope, kAplicacion);
    ajustes.beginGroup(kSeccion);
    Login login;
    login.Server = ajustes.value(kServer).toString();
    login.User = ajustes.value(kUser).toString();
    login.Password = UserDataProtection::unprotect(ajustes.value(kPassword).toString()).value_or(QString());
    return login;
}

void Graba(const Login &login)
{
    QSettings ajustes(QSettings::NativeFormat, QSettings::UserScope, kAplicacion);
    ajustes.beginGroup(kSeccion);
    ajustes.setValue(kServer, login.Server);
    ajustes.setValue(kUser, login.User);
    if (const std::optional<QString> sellada = UserDataProtection::protect(login.Password))
        ajustes.setValue(kPassword, *sellada);
    else
        ajustes.remove(kPassword);
}

QString TextoAtributos(const cDirItem &item)
{
    const struct
    {
        bool puesto;
        const char *marca;
    } marcas[] = {
        {item.Archive, " A "}, {item.Compressed, " C "}, {item.Directory, " D "},
        {item.Hidden, " H "},  {item.Normal, " N "},     {item.Offline, " O "},
        {item.ReadOnly, " R "}, {item.System, " S "},    {item.Temporary, " T "},
    };
    QString texto;
    for (const auto &m : marcas)
        texto += m.puesto ? QLatin1String(m.marca) : QLatin1String(" - ");
    return texto;
}

QString Segundos(double segundos)
{
    return Currency::fromDouble(segundos).toString(2, true);
}

} // namespace AjustesFTP
