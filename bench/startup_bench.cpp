// Start-up of the program: from launching its executable on the demo
// database (as the run command starts it) to its main window on screen,
// against a bare Qt program that shows an empty main window the same way
// (this bench started again with --ventana-vacia). Target: the main window
// on screen within 400 ms. Also prints when the window's browser first
// finished loading its blank page, which may come after the window is shown
// (informative, no target).
//
// The program reports its moments when RC_SONDA_ARRANQUE is set
// (app/sondaarranque.h): "ventana <ns>" and "navegador <ns>" on the steady
// clock, which this bench reads too. Each run launches both sides, taking
// turns at going first; the best of each is reported.
//
//   startup_bench --programa EXE [--carpeta DIR] [--runs N]
// The program folder DIR (default: a temporary one) gets the demo database
// when it has none of this schema version. Exits 1 when the target is
// missed, 2 on a failure.
#include "bench/medicion.h"
#include "schema/schemadb.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr double kObjetivoMs = 400;

qint64 ahoraNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The bare side: an empty main window shown as the program shows its own,
// its first frame noted as the program notes it.
int ventanaVacia(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow ventana;
    ventana.setCentralWidget(new QWidget);
    if (const QScreen *pantalla = ventana.screen())
        ventana.setGeometry(pantalla->availableGeometry());
    ventana.showMaximized();
    struct Filtro : QObject
    {
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
                watched->removeEventFilter(this);
                QTimer::singleShot(0, [] {
                    std::printf("ventana %lld\n", static_cast<long long>(ahoraNs()));
                    std::fflush(stdout);
                    QCoreApplication::quit();
                });
            }
            return false;
        }
    } filtro;
    ventana.windowHandle()->installEventFilter(&filtro);
    return app.exec();
}

struct Arranque
{
    double ventanaMs = -1;
    double navegadorMs = -1;
};

// Launches a program and reads its moments; nothing when it did not report
// its window.
std::optional<Arranque> lanza(const QString &exe, const QStringList &argumentos, const QString &carpeta)
{
    QProcess proceso;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("RC_SONDA_ARRANQUE"), QStringLiteral("1"));
    entorno.insert(QStringLiteral("RC_PROGRAM_DIR"), carpeta);
    proceso.setProcessEnvironment(entorno);
    proceso.setProcessChannelMode(QProcess::SeparateChannels);
    proceso.setStandardErrorFile(QProcess::nullDevice());
    const qint64 inicio = ahoraNs();
    proceso.start(exe, argumentos);
    if (!proceso.waitForFinished(60000)) {
        proceso.kill();
        proceso.waitForFinished();
        std::fprintf(stderr, "%s did not end\n", qPrintable(exe));
        return std::nullopt;
    }
    Arranque a;
    for (const QByteArray &linea : proceso.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> partes = linea.trimmed().split(' ');
        if (partes.size() != 2)
            continue;
        const double ms = (partes[1].toLongLong() - inicio) / 1e6;
        if (partes[0] == "ventana")
            a.ventanaMs = ms;
        else if (partes[0] == "navegador")
            a.navegadorMs = ms;
    }
    if (a.ventanaMs < 0) {
        std::fprintf(stderr, "%s did not report its window (exit code %d)\n", qPrintable(exe), proceso.exitCode());
        return std::nullopt;
    }
    return a;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--ventana-vacia") == 0)
            return ventanaVacia(argc, argv);
    }
    QCoreApplication app(argc, argv);
    QString programa;
    QString carpeta;
    int corridas = 7;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--programa") && i + 1 < args.size())
            programa = args[++i];
        else if (args[i] == QLatin1String("--carpeta") && i + 1 < args.size())
            carpeta = args[++i];
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            corridas = args[++i].toInt();
        else {
            std::fprintf(stderr, "usage: startup_bench --programa EXE [--carpeta DIR] [--runs N]\n");
            return 2;
        }
    }
    if (programa.isEmpty() || corridas < 1) {
        std::fprintf(stderr, "usage: startup_bench --programa EXE [--carpeta DIR] [--runs N]\n");
        return 2;
    }
    QTemporaryDir tmp;
    if (carpeta.isEmpty())
        carpeta = tmp.path();
    QDir().mkpath(carpeta);
    const QString demo = QDir(carpeta).filePath(QStringLiteral("demo.db"));
    if (!medicion::preparaBase(demo, QStringLiteral("the demo company"),
                               [&](QString *error) { return SchemaDb::loadDemo(demo, error); }))
        return 2;

    const QStringList argumentosPrograma = {
        QStringLiteral("@server=sqlite;@dbname=demo.db;@usuario=admin;@Password=;@UsuarioLogeado=admin;@Caja=1;")};
    const QString yo = QCoreApplication::applicationFilePath();
    std::vector<double> ventana, vacia, navegador;
    // The first run of each side only fills the file cache.
    for (int corrida = 0; corrida <= corridas; ++corrida) {
        const auto lado = [&](bool esPrograma) {
            const std::optional<Arranque> a = esPrograma
                                                  ? lanza(programa, argumentosPrograma, carpeta)
                                                  : lanza(yo, {QStringLiteral("--ventana-vacia")}, carpeta);
            if (!a)
                return false;
            if (corrida == 0)
                return true;
            if (esPrograma) {
                ventana.push_back(a->ventanaMs);
                if (a->navegadorMs >= 0)
                    navegador.push_back(a->navegadorMs);
            } else {
                vacia.push_back(a->ventanaMs);
            }
            return true;
        };
        if (!lado(corrida % 2 == 0) || !lado(corrida % 2 != 0))
            return 2;
    }
    const double mejorVentana = medicion::mejor(ventana);
    const double mejorVacia = medicion::mejor(vacia);
    const bool pasa = mejorVentana <= kObjetivoMs;
    std::printf("%-62s program %9.2f ms   bare window %9.2f ms   ratio %.2f (target %.0f ms)%s\n",
                qPrintable(QStringLiteral("main window on screen after launch (best of %1)").arg(corridas)),
                mejorVentana, mejorVacia, mejorVentana / mejorVacia, kObjetivoMs, pasa ? "" : "   OVER");
    if (navegador.size() == ventana.size())
        std::printf("%-62s %9.2f ms\n", "  its browser's blank page loaded after launch (best)", medicion::mejor(navegador));
    else
        std::printf("  its browser did not report its blank page in every run\n");
    return pasa ? 0 : 1;
}
