#pragma once

// The program started inside a bench as its run command starts it, with
// every message answered and counted.
#include "data/db_dll.h"
#include "platform/lib/apppaths.h"
#include "platform/ui/dialogs.h"
#include "startup/inicio.h"

#include <QDir>
#include <QString>

#include <cstdio>
#include <memory>
#include <optional>

namespace medicion {

// Yes to a question, OK to anything else; counts what it was shown and
// keeps the last text.
class DialogosBench : public ui::Dialogs
{
public:
    int msgBox(const QString &prompt, int style, const QString &) override
    {
        ++mostrados;
        ultimo = prompt;
        return (style & 7) == ui::vbYesNo ? ui::vbYes : ui::vbOK;
    }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &, bool) override
    {
        return std::nullopt;
    }
    int mostrados = 0;
    QString ultimo;
};

// Starts the program from `carpeta` on the database at `rutaBase`; the
// dialogs it installs, or nullptr when the database did not open.
inline DialogosBench *arrancaPrograma(const QString &carpeta, const QString &rutaBase)
{
    AppPaths::setProgramFolder(carpeta);
    qputenv("TEMP", carpeta.toUtf8());
    auto *dialogos = new DialogosBench;
    ui::setDialogs(std::unique_ptr<ui::Dialogs>(dialogos));
    setLineaComandos({QStringLiteral("reparte-centros"),
                      QStringLiteral("@server=sqlite;@dbname=%1;@usuario=admin;@Password=;@UsuarioLogeado=admin;"
                                     "@Caja=1;")
                          .arg(QDir(rutaBase).absolutePath())});
    QString sinCadena;
    IniciaSistema(false, QString(), sinCadena, 3);
    if (gDB->gCnn.State() != 1) {
        std::fprintf(stderr, "the program could not open the database\n");
        return nullptr;
    }
    return dialogos;
}

} // namespace medicion
