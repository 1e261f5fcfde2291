#include "sending/swftpc.h"

#include "platform/lib/apppaths.h"
#include "platform/lib/pasos.h"
#include "platform/text/win1252.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/rununderway.h"
#include "sending/cftp.h"
#include "sending/frmmainftp.h"
#include "sending/frmnotificacionrecepcioon.h"
#include "sending/modnotificacion.h"
#include "startup/instalacion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include <cerrno>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace {

constexpr qint32 kErrArgumento = 5;
constexpr qint32 kErrDesbordamiento = 6;
constexpr qint32 kErrArchivoNoEncontrado = 53;
constexpr qint32 kErrAccesoRuta = 75;
constexpr qint32 kErrRutaNoEncontrada = 76;
constexpr qsizetype kLargoMaximo = 32767;

// The notice's slide: opacity, step and size in twips.
constexpr quint8 kOpacidad = 220;
constexpr qint16 kPaso = 5;
constexpr qint16 kAncho = 6375;
constexpr qint16 kAlto = 2190;

const QString kCRLF = QStringLiteral("\r\n");
const QString kSubiendo = QStringLiteral("||FTP Subiendo||");

SWFTPc::Seguimiento &seguimiento()
{
    static SWFTPc::Seguimiento actual;
    return actual;
}

// Why the last job left a file of its list without uploading it.
QString &ultimoFallo()
{
    static QString texto;
    return texto;
}

// The name a file of the list travels under until the server has it whole:
// a name no link gives, so that a transfer cut part-way never leaves half a
// document where a link points.
QString nombreParcial(const QString &nombre)
{
    return QLatin1Char('.') + nombre + QStringLiteral(".parcial");
}

bool igual(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// A name of the server's listing that, appended to the local folder, stays
// a file of that folder.
bool nombreLocalSeguro(const QString &nombre)
{
    return !nombre.isEmpty() && nombre != QLatin1String(".") && nombre != QLatin1String("..")
        && !nombre.contains(QLatin1Char('/')) && !nombre.contains(QLatin1Char('\\')) && !nombre.contains(QChar(0));
}

// The lines of the list file as the classic line reader gives them: ended
// by CR LF, CR or LF; a last line end adds no line.
QStringList leeLista(const QString &ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) {
        if (!QFileInfo::exists(ruta))
            throw ErrorFTP(kErrArchivoNoEncontrado, QStringLiteral("No se encontró el archivo"));
        throw ErrorFTP(kErrAccesoRuta, QStringLiteral("Error de acceso a la ruta o el archivo"));
    }
    QString texto = Win1252::decode(f.readAll());
    texto.replace(kCRLF, QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (texto.endsWith(QLatin1Char('\n')))
        texto.chop(1);
    if (texto.isEmpty())
        return {};
    return texto.split(QLatin1Char('\n'));
}

// One run of a job.
class Corrida
{
public:
    Corrida(const QString &comando, bool &hayError) : m_comando(comando), m_hayError(hayError) {}

    void ejecuta();
    // Why a file of the list was not uploaded (the last one that was not).
    const QString &fallo() const { return m_fallo; }

private:
    bool paso(const std::function<void()> &accion);
    Pasos::Accion alFallar(const ErrInfo &error);
    bool conecta();
    void carpetaLocal();
    void rotula(const QString &caption, const QString &titulo, const QString &info);
    void desliza();

    void bajaUno();
    void subeUno();
    void bajaTodos();
    bool subeTodos();
    bool subeLista();
    bool subeSinReemplazar(const QString &nombre);
    std::optional<bool> existeEnServidor(const QString &nombre);

    const QString &m_comando;
    bool &m_hayError;
    std::unique_ptr<cFTP> m_ftp;
    bool m_conectado = false;
    QString m_linea;
    QString m_fallo;

    QString DOWNLOAD;
    QString SERVER;
    QString USUARIO;
    QString PASSWORD;
    QString PUERTO;
    QString ARCHIVO;
    QString DIRWEB;
    QString DIRDESTINO;
    QString PROXY;
    QString PROXYPASS;
};

bool Corrida::paso(const std::function<void()> &accion)
{
    const Pasos::Traduccion traduce = [](const std::exception &e) {
        if (const auto *ftp = dynamic_cast<const ErrorFTP *>(&e))
            return ErrInfo{ftp->Number, ftp->Description, QStringLiteral("SWFTPc")};
        return Pasos::errorDe(e, kErrArgumento, QStringLiteral("SWFTPc"));
    };
    return Pasos::ejecutaPaso(accion, traduce, [this](const ErrInfo &e) { return alFallar(e); })
        != Pasos::Resultado::Abandonado;
}

Pasos::Accion Corrida::alFallar(const ErrInfo &error)
{
    const QString texto = QStringLiteral("Error ") + error.Description + kCRLF + QStringLiteral("Archivo:") + ARCHIVO
        + kCRLF + QStringLiteral("Dest: ") + DIRDESTINO + kCRLF + QStringLiteral("imagen: ") + m_linea + kCRLF
        + QStringLiteral("DirWeb ") + DIRWEB;
    switch (ui::MsgBox(texto, ui::vbAbortRetryIgnore, QStringLiteral("Atencion"))) {
    case ui::vbRetry:
        return Pasos::Accion::Repetir;
    case ui::vbIgnore:
        return Pasos::Accion::Seguir;
    default:
        return Pasos::Accion::Salir;
    }
}

void Corrida::ejecuta()
{
    const struct
    {
        const char *clave;
        QString *valor;
    } claves[] = {
        {"DOWNLOAD", &DOWNLOAD}, {"SERVER", &SERVER},   {"USUARIO", &USUARIO},       {"PASSWORD", &PASSWORD},
        {"PUERTO", &PUERTO},     {"ARCHIVO", &ARCHIVO}, {"DIRWEB", &DIRWEB},         {"DIRDESTINO", &DIRDESTINO},
        {"PROXY", &PROXY},       {"PROXYPASS", &PROXYPASS},
    };
    for (const auto &c : claves) {
        c.valor->clear();
        if (!paso([&] { *c.valor = ValorComandoFTP(m_comando, QLatin1String(c.clave)); }))
            return;
    }

    m_ftp = std::make_unique<cFTP>();
    if (PUERTO.trimmed().isEmpty())
        PUERTO = QStringLiteral("21");
    m_ftp->pProxyName = PROXY;
    m_ftp->pProxyPass = PROXYPASS;
    m_ftp->SetModePassive();
    m_ftp->SetTransferBinary();

    if (!conecta())
        return;
    if (m_conectado && !ui::ProgramEnded()) {
        if (igual(ARCHIVO, "TODOS")) {
            if (igual(DOWNLOAD, "SI"))
                bajaTodos();
            else if (!subeTodos())
                return;
        } else if (igual(ARCHIVO, "ComandosI.txt")) {
            if (!subeLista())
                return;
        } else if (igual(DOWNLOAD, "SI")) {
            bajaUno();
        } else if (igual(DOWNLOAD, "NO")) {
            subeUno();
        } else if (igual(DOWNLOAD, "BORRAR")) {
            m_ftp->DeleteFTPFile(ARCHIVO);
        }
    }

    FrmNotificacionRecepcioon::Descarga(kOpacidad, kPaso, kAncho, kAlto);
    frmMainFTP::Cierra();
    m_ftp.reset();
}

// False when the operator aborted the run.
bool Corrida::conecta()
{
    m_conectado = false;
    bool abierta = false;
    if (!paso([&] { abierta = m_ftp->OpenConnection(SERVER, USUARIO, PASSWORD, PUERTO); }))
        return false;
    // Ended meanwhile: no other server is tried.
    if (ui::ProgramEnded())
        return false;
    QString porQue;
    if (abierta) {
        m_conectado = true;
    } else {
        // Why the server named could not be reached, before the fallback's
        // own failure (none when it is not set) is added.
        porQue = m_ftp->GetLastErrorMessage();
        // The fallback server stands for the rest of the run.
        SERVER = Instalacion::valor(QStringLiteral("ServidorFTPAlternativo")).trimmed();
        if (!paso([&] { m_conectado = m_ftp->OpenConnection(SERVER, USUARIO, PASSWORD, PUERTO); }))
            return false;
        if (!m_conectado && !SERVER.isEmpty())
            porQue += kCRLF + m_ftp->GetLastErrorMessage();
    }
    if (!m_conectado) {
        m_fallo = porQue;
        return true;
    }
    if (DIRWEB.trimmed().isEmpty())
        DIRWEB = QStringLiteral("/");
    else if (!DIRWEB.startsWith(QLatin1Char('/')))
        DIRWEB.prepend(QLatin1Char('/'));
    m_ftp->FtpCreaArbolDirectorios(DIRWEB);
    m_ftp->SetFTPDirectory(DIRWEB);
    return paso([this] { carpetaLocal(); });
}

// The local folder is made private to this user. It is not made read-only:
// a read-only folder would refuse the files downloaded into it.
void Corrida::carpetaLocal()
{
    if (DIRDESTINO.trimmed().isEmpty() || QFileInfo(DIRDESTINO).isDir())
        return;
    if (::mkdir(QFile::encodeName(DIRDESTINO).constData(), 0700) == 0)
        return;
    if (errno == ENOENT)
        throw ErrorFTP(kErrRutaNoEncontrada, QStringLiteral("No se ha encontrado la ruta de acceso"));
    throw ErrorFTP(kErrAccesoRuta, QStringLiteral("Error de acceso a la ruta o el archivo"));
}

void Corrida::rotula(const QString &caption, const QString &titulo, const QString &info)
{
    FrmNotificacionRecepcioon::instancia().Rotula(caption, titulo, info);
}

void Corrida::desliza()
{
    FrmNotificacionRecepcioon &aviso = FrmNotificacionRecepcioon::instancia();
    if (seguimiento())
        seguimiento()(aviso.windowTitle(), aviso.LblTitulo->text(), aviso.LblInfo->text());
    ModNotificacion::MostrarNotificacion(&aviso, 0, kOpacidad, kPaso, kAncho, kAlto);
}

void Corrida::bajaUno()
{
    rotula(QStringLiteral("||FTP Descargando||"), QStringLiteral("Descargando Información"),
           QStringLiteral("Descargando ") + ARCHIVO);
    desliza();
    QString local = DIRDESTINO + ARCHIVO;
    m_ftp->FTPDownloadFile(local, ARCHIVO);
}

void Corrida::subeUno()
{
    rotula(kSubiendo, QStringLiteral("Subiendo Información"), QStringLiteral("Subiendo ") + ARCHIVO);
    desliza();
    QString local = DIRDESTINO + ARCHIVO;
    m_ftp->FTPUploadFile(local, ARCHIVO);
}

void Corrida::bajaTodos()
{
    m_ftp->GetDirectoryListing(QStringLiteral("*.*"));
    const QList<cDirItem> items(m_ftp->Directory().begin(), m_ftp->Directory().end());
    for (const cDirItem &item : items) {
        if (ui::ProgramEnded())
            return;
        if (item.Directory)
            continue;
        ARCHIVO = item.Filename.trimmed();
        // The names come from the server: one that is no plain name would
        // write outside the local folder.
        if (!nombreLocalSeguro(ARCHIVO))
            continue;
        QString local = DIRDESTINO + ARCHIVO;
        m_ftp->FTPDownloadFile(local, ARCHIVO);
    }
}

bool Corrida::subeTodos()
{
    const QDir carpeta(DIRDESTINO.isEmpty() ? QStringLiteral(".") : DIRDESTINO);
    const QStringList nombres = carpeta.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &nombre : nombres) {
        if (ui::ProgramEnded())
            return false;
        ARCHIVO = nombre;
        rotula(kSubiendo, QStringLiteral("Subiendo Información"), QStringLiteral("Subiendo ") + ARCHIVO);
        desliza();
        ui::letEventsRun();
        QString local = DIRDESTINO + ARCHIVO;
        if (!m_ftp->FTPUploadFile(local, ARCHIVO)) {
            rotula(kSubiendo, QStringLiteral("Subiendo "), QStringLiteral("** FALLO  ") + ARCHIVO);
            if (!conecta())
                return false;
            if (m_conectado) {
                local = DIRDESTINO + ARCHIVO;
                m_ftp->FTPUploadFile(local, ARCHIVO);
            }
            desliza();
        }
        ui::letEventsRun();
    }
    return true;
}

bool Corrida::subeLista()
{
    QStringList lineas;
    const QString ruta = AppPaths::programFolder() + ARCHIVO;
    if (!paso([&] { lineas = leeLista(ruta); }))
        return false;
    const QString n = QString::number(lineas.size());
    qsizetype i = 0;
    for (const QString &linea : lineas) {
        if (ui::ProgramEnded())
            return false;
        ++i;
        m_linea = linea;
        if (linea.trimmed().isEmpty())
            continue;
        const QString titulo = QStringLiteral("Subiendo ") + QString::number(i) + QStringLiteral(" de ") + n;
        rotula(kSubiendo, titulo, QStringLiteral("Subiendo ") + linea);
        desliza();
        ui::letEventsRun();
        if (subeSinReemplazar(linea)) {
            m_hayError = false;
        } else {
            rotula(kSubiendo, titulo, QStringLiteral("** FALLO  ") + linea);
            if (!conecta())
                return false;
            bool subido = false;
            if (m_conectado) {
                rotula(kSubiendo, titulo, QStringLiteral("** REINTENTANDO  ") + linea);
                subido = subeSinReemplazar(linea);
                if (subido) {
                    m_hayError = false;
                    rotula(kSubiendo, titulo, QStringLiteral("** OK  ") + linea);
                }
            }
            // What a cut transfer left goes, where the server can be
            // reached; it never stood under the file's own name.
            if (!subido && m_conectado && !ui::ProgramEnded())
                m_ftp->DeleteFTPFile(nombreParcial(linea.trimmed()));
            desliza();
        }
        ui::letEventsRun();
    }
    m_linea.clear();
    return true;
}

// A file of the list goes under a name of its own and takes its name once
// the server has it whole, and only where no file stands under it: an
// upload never replaces a file of the server (another document's link may
// point to it).
bool Corrida::subeSinReemplazar(const QString &nombre)
{
    QString local = DIRDESTINO + nombre;
    QString parcial = nombreParcial(nombre.trimmed());
    if (!m_ftp->FTPUploadFile(local, parcial)) {
        m_fallo = m_ftp->GetLastErrorMessage();
        return false;
    }
    const QString propio = nombre.trimmed();
    const std::optional<bool> existe = existeEnServidor(propio);
    if (existe != std::optional<bool>(false)) {
        m_fallo = existe.has_value()
            ? QStringLiteral("Ya hay un archivo %1 en el servidor: no se reemplaza.").arg(propio)
            : QStringLiteral("No se pudo saber si hay un archivo %1 en el servidor: no se reemplaza.").arg(propio);
        m_ftp->DeleteFTPFile(parcial);
        return false;
    }
    if (!m_ftp->RenameFTPFile(parcial, propio)) {
        m_fallo = m_ftp->GetLastErrorMessage();
        m_ftp->DeleteFTPFile(parcial);
        return false;
    }
    return true;
}

// Whether a file of that name stands in the remote folder; nullopt when the
// server cannot tell (its size and its listing both failed).
std::optional<bool> Corrida::existeEnServidor(const QString &nombre)
{
    const qint32 tamano = m_ftp->GetFTPFileSize(nombre);
    if (tamano == -1)
        return false;
    if (tamano != -2)
        return true;
    // A server that tells no sizes: its listing decides (it holds at least
    // the file just uploaded, so none means a failure).
    const cDirList *lista = m_ftp->GetDirectoryListing(QStringLiteral("*"));
    if (!lista)
        return std::nullopt;
    for (const cDirItem &item : *lista) {
        if (item.Filename.compare(nombre, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

QString ValorComandoFTP(const QString &Comando, const QString &Clave)
{
    if (Comando.size() > kLargoMaximo)
        throw ErrorFTP(kErrDesbordamiento, QStringLiteral("Desbordamiento"));
    const qsizetype clave = Comando.indexOf(Clave, 0, Qt::CaseInsensitive);
    if (clave < 0 || Clave.isEmpty())
        return QString();
    const qsizetype despues = clave + Clave.size();
    const qsizetype inicio = despues + 1;
    const qsizetype fin = Comando.indexOf(QLatin1Char(';'), despues);
    if (fin < inicio)
        throw ErrorFTP(kErrArgumento, QStringLiteral("Argumento o llamada a procedimiento no válida"));
    return Comando.mid(inicio, fin - inicio);
}

void EjecutarComandoFTP(QString &Comando, bool &HayError)
{
    static bool enMarcha = false;
    HayError = true;
    // Nothing more goes out once the program has ended.
    if (enMarcha || ui::ProgramEnded())
        return;
    gFTPDesatendido = false;
    if (Comando.trimmed().isEmpty()) {
        frmMainFTP::Muestra();
        return;
    }
    enMarcha = true;
    struct Fin
    {
        ~Fin() { enMarcha = false; }
    } fin;
    // The job is one run: the operator's input waits for its end.
    const ui::RunUnderWay corridaEnMarcha;
    gFTPDesatendido = true;
    ultimoFallo().clear();
    Corrida corrida(Comando, HayError);
    corrida.ejecuta();
    ultimoFallo() = HayError ? corrida.fallo() : QString();
}

namespace SWFTPc {

QString UltimoFallo()
{
    return ultimoFallo();
}

Seguimiento setSeguimiento(Seguimiento nuevo)
{
    Seguimiento anterior = std::move(seguimiento());
    seguimiento() = std::move(nuevo);
    return anterior;
}

} // namespace SWFTPc
