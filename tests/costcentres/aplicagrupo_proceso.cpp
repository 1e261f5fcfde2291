// A workstation that applies a distribution code to a list of lines, as the
// review window's [F2] does with "Pide confirmación" unchecked: start-up on
// a database file, the list of lines with cost centres between two dates,
// every line accepted unseen. Started by the tests as a separate process.
//
//   rc-aplicagrupo-proceso <database file> <code> <date from> <date to>
//
// Prints, each line flushed at once:
//   "L <n>"            when the run takes its n-th line
//   "MSG <title>|<text>" for every message shown (line ends as "\n")
//   "FIN"              when the run is over
// The confirmation question is answered Yes, every other message OK.
#include "costcentres/clsrepartecentros.h"
#include "costcentres/edicionrepartecentros.h"
#include "data/db_dll.h"
#include "platform/lib/apppaths.h"
#include "platform/ui/dialogs.h"
#include "startup/inicio.h"
#include "tests/costcentres/procesoprueba.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

using procesoprueba::escribe;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 5) {
        std::fputs("usage: rc-aplicagrupo-proceso <database> <code> <from> <to>\n", stderr);
        return 2;
    }
    QTemporaryDir programa;
    if (!programa.isValid())
        return 2;
    procesoprueba::prepara(programa, args.at(1), ui::vbYes);
    QString sinCadena;
    IniciaSistema(false, QString(), sinCadena, 3);

    EdicionReparteCentros edicion;
    int lineas = 0;
    edicion.NuevoEditor = [&](bool) {
        escribe(QStringLiteral("L %1").arg(++lineas));
        return EdicionReparteCentros::EditorSinVentana();
    };
    edicion.PideDistribucion = [&] { return std::optional<DistribucionElegida>({args.at(2), false}); };
    edicion.Recargar = [] {};

    FiltrosListado filtros;
    filtros.Fecha_Desde = args.at(3);
    filtros.Fecha_Hasta = args.at(4);
    edicion.AplicaAlGrupo(clsReparteCentros::ArmaSelect(true, filtros));
    escribe(QStringLiteral("FIN"));
    FinalizaSistema();
    return 0;
}
