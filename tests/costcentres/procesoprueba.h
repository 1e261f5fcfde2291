#pragma once

// What the test programs that the tests start as processes of their own
// share: their messages printed on standard output and answered as asked,
// and the start-up of a run on a database file in a private program folder.
#include "platform/lib/apppaths.h"
#include "platform/ui/dialogs.h"
#include "startup/inicio.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>

namespace procesoprueba {

// One line on standard output, flushed at once.
inline void escribe(const QString &linea)
{
    std::fputs((linea + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Every message is printed as "MSG <title>|<text>" (line ends as "\n") and
// answered: a Yes/No question with `siNo`, a Retry/Cancel box with Retry
// after `reintentaMs` (Cancel when it is negative), any other with OK
// (which leaves an error dialog's routine); an input box is cancelled.
class DialogosImpresos : public ui::Dialogs
{
public:
    explicit DialogosImpresos(int siNo, int reintentaMs = -1) : m_siNo(siNo), m_reintentaMs(reintentaMs) {}

    int msgBox(const QString &prompt, int style, const QString &title) override
    {
        QString texto = prompt;
        texto.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
        escribe(QStringLiteral("MSG ") + title + QLatin1Char('|') + texto);
        if ((style & 7) == ui::vbRetryCancel && m_reintentaMs >= 0) {
            QThread::msleep(static_cast<unsigned long>(m_reintentaMs));
            return ui::vbRetry;
        }
        return (style & 7) == ui::vbYesNo ? m_siNo : ui::vbOK;
    }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &, bool) override
    {
        return std::nullopt;
    }

private:
    int m_siNo;
    int m_reintentaMs;
};

// The program folder and TEMP in `programa`, the messages through
// DialogosImpresos, and the command line of a run on the embedded database
// `base` as the suite's menu starts it.
inline void prepara(const QTemporaryDir &programa, const QString &base, int siNo, int reintentaMs = -1)
{
    AppPaths::setProgramFolder(programa.path());
    qputenv("TEMP", programa.path().toUtf8());
    ui::setDialogs(std::make_unique<DialogosImpresos>(siNo, reintentaMs));
    setLineaComandos({QStringLiteral("reparte-centros"),
                      QStringLiteral("@server=sqlite;@dbname=%1;@usuario=admin;@Password=;@UsuarioLogeado=admin;"
                                     "@Caja=1;")
                          .arg(base)});
}

} // namespace procesoprueba
