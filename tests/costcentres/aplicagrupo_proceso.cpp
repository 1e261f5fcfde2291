// A workstation that applies a distribution code to a list of lines, as the
// review window's [F2] does with "Pide confirmación" unchecked: start-up on
// a database file, the list of lines with cost centres between two dates,
// every line accepted unseen. Started by the tests as a separate process.
//
//   rc-aplicagrupo-proceso <database file> <code> <date from> <date to>
//
// Prints, each line flushed at once:
//   "L <n>"            when the run takes its n-th line
//   "S <n>"            when the n-th line's script is made: the line is
//                      written then, unless an "ATENCIÓN" box follows
//   "MSG <title>|<text>" for every message shown (line ends as "\n")
//   "FIN"              when the run is over
// The confirmation question is answered Yes, every other message OK.
//
// As one of several machines on a database file of a network drive:
//   RC_EQUIPO=<name>             the machine it takes itself for (its host
//                                name and machine id; a boot of its own)
//   RC_EQUIPO_TIEMPOS=<ms>,<ms>  its record's renewal and stale times
//   RC_REINTENTA_MS=<ms>         a refused open is tried again after <ms>
//                                (else the run ends there)
#include "costcentres/clsrepartecentros.h"
#include "costcentres/edicionrepartecentros.h"
#include "data/db_dll.h"
#include "platform/db/sqlite/networkdrive/machinelock.h"
#include "platform/lib/apppaths.h"
#include "platform/ui/dialogs.h"
#include "startup/inicio.h"
#include "tests/costcentres/procesoprueba.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

using procesoprueba::escribe;

namespace {

// The unseen editor, telling when a line's script is made (the line is
// written right after it).
class EditorContado : public EditorLinea
{
public:
    EditorContado(std::unique_ptr<EditorLinea> editor, int linea) : m_editor(std::move(editor)), m_linea(linea) {}
    void setLblTitulo(const QString &t) override { m_editor->setLblTitulo(t); }
    void setLblCuenta(const QString &t) override { m_editor->setLblCuenta(t); }
    void setLblImporte(const QString &t) override { m_editor->setLblImporte(t); }
    void setCuentaCC(const QString &c) override { m_editor->setCuentaCC(c); }
    bool CargarCcostos(const QString &c, Currency i, const QString &d, const QString &a) override
    {
        return m_editor->CargarCcostos(c, i, d, a);
    }
    void CargarCcostosEdit(ado::Recordset &rs) override { m_editor->CargarCcostosEdit(rs); }
    void Mostrar() override { m_editor->Mostrar(); }
    void CmdAceptar_Click() override { m_editor->CmdAceptar_Click(); }
    bool gCancelar() const override { return m_editor->gCancelar(); }
    QString SCriptCCosto(const QString &a, const QString &b, const QString &c, const QString &d, const QString &e,
                         const QString &f, const QString &g) override
    {
        QString guion = m_editor->SCriptCCosto(a, b, c, d, e, f, g);
        escribe(QStringLiteral("S %1").arg(m_linea));
        return guion;
    }

private:
    std::unique_ptr<EditorLinea> m_editor;
    int m_linea;
};

} // namespace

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
    if (const QString equipo = qEnvironmentVariable("RC_EQUIPO"); !equipo.isEmpty())
        ado::sqlite::setMachineIdentity({equipo, equipo.toUtf8(), "arranque-" + equipo.toUtf8()});
    if (const QStringList tiempos = qEnvironmentVariable("RC_EQUIPO_TIEMPOS").split(QLatin1Char(','));
        tiempos.size() == 2)
        ado::sqlite::setMachineLockTimes(std::chrono::milliseconds(tiempos.at(0).toLongLong()),
                                         std::chrono::milliseconds(tiempos.at(1).toLongLong()));
    const int reintenta =
        qEnvironmentVariableIsSet("RC_REINTENTA_MS") ? qEnvironmentVariableIntValue("RC_REINTENTA_MS") : -1;
    procesoprueba::prepara(programa, args.at(1), ui::vbYes, reintenta);
    QString sinCadena;
    IniciaSistema(false, QString(), sinCadena, 3);

    EdicionReparteCentros edicion;
    int lineas = 0;
    edicion.NuevoEditor = [&](bool) {
        escribe(QStringLiteral("L %1").arg(++lineas));
        return std::make_unique<EditorContado>(EdicionReparteCentros::EditorSinVentana(), lineas);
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
