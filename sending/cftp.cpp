#include "sending/cftp.h"

#include "platform/ftp/ftpsession.h"
#include "platform/text/currency.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/rununderway.h"
#include "sending/ajustesenvio.h"
#include "sending/frmnotificacionrecepcioon.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSaveFile>

#include <limits>

bool gFTPDesatendido = false;

namespace {

constexpr qint32 kAtributoCarpeta = 0x10;
constexpr qint32 kAtributoNormal = 0x80;
// Milliseconds from 1601-01-01 to 1970-01-01.
constexpr qint64 kMsDe1601A1970 = 11644473600000LL;
// The platform's number for an invalid parameter.
constexpr qint32 kErrParametro = 87;
constexpr qint32 kErrTipos = 13;
constexpr qint32 kErrDesbordamiento = 6;
// The notice's bar is painted at most this often during a file.
constexpr qint64 kPintaBarraMs = 40;
// The whole-file transfers move this much at a time.
constexpr qint64 kBloque = 64 * 1024;
// A chunk's yield lets the window's events through at most this often: a
// pass of the event loop per 255 bytes would cost several times the
// transfer itself, and no one sees a difference below a few milliseconds.
constexpr qint64 kCedeMs = 5;
// libcurl's code for a transfer that ended before the whole file came.
constexpr int kArchivoParcial = 18;
// libcurl's code for a server that gave nothing.
constexpr int kNadaQueBajar = 52;

QDateTime fechaCero()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

// The port as a 16-bit whole number, rounded as the classic conversion does.
qint16 puertoDe(const QString &sPort)
{
    const std::optional<Currency> valor = Currency::parse(sPort.trimmed());
    if (!valor)
        throw ErrorFTP(kErrTipos, QStringLiteral("No coinciden los tipos"));
    const qint64 entero = valor->rounded(0).toInt();
    if (entero < std::numeric_limits<qint16>::min() || entero > std::numeric_limits<qint16>::max())
        throw ErrorFTP(kErrDesbordamiento, QStringLiteral("Desbordamiento"));
    return qint16(entero);
}

// The yield of each chunk of a transfer.
void cede()
{
    static QElapsedTimer ultima;
    if (ultima.isValid() && ultima.elapsed() < kCedeMs)
        return;
    ui::letEventsRun();
    ultima.start();
}

bool coincide(const QString &nombre, const QString &filtro)
{
    const QString f = filtro.trimmed();
    if (f.isEmpty() || f == QLatin1String("*.*") || f == QLatin1String("*"))
        return true;
    const QRegularExpression patron(QRegularExpression::wildcardToRegularExpression(f),
                                    QRegularExpression::CaseInsensitiveOption);
    return patron.match(nombre).hasMatch();
}

} // namespace

ErrorFTP::ErrorFTP(qint32 numero, const QString &descripcion)
    : std::runtime_error(descripcion.toStdString()), Number(numero), Description(descripcion)
{
}

// ---- cDirList ---------------------------------------------------------------

void cDirList::Add(qint32 lAttrib, const QDateTime &dtCreationTime, const QDateTime &dtLastAccessTime,
                   const QDateTime &dtLastWriteTime, qint32 lFileSize, const QString &sFilename)
{
    const QString clave = sFilename.toCaseFolded();
    if (m_claves.contains(clave))
        return;
    cDirItem item;
    item.ReadOnly = lAttrib & 0x1;
    item.Hidden = lAttrib & 0x2;
    item.System = lAttrib & 0x4;
    item.Directory = lAttrib & 0x10;
    item.Archive = lAttrib & 0x20;
    item.Normal = lAttrib & 0x80;
    item.Temporary = lAttrib & 0x100;
    item.Compressed = lAttrib & 0x800;
    item.Offline = lAttrib & 0x1000;
    item.CreationTime = dtCreationTime;
    item.LastAccessTime = dtLastAccessTime;
    item.LastWriteTime = dtLastWriteTime;
    item.FileSize = lFileSize;
    item.Filename = sFilename;
    m_claves.insert(clave, m_items.size());
    m_items.append(item);
}

const cDirItem *cDirList::Item(qint32 Index) const
{
    if (Index < 1 || Index > m_items.size())
        return nullptr;
    return &m_items.at(Index - 1);
}

const cDirItem *cDirList::Item(const QString &Index) const
{
    const auto it = m_claves.constFind(Index.toCaseFolded());
    return it == m_claves.cend() ? nullptr : &m_items.at(*it);
}

qint32 cDirList::Count() const
{
    return qint32(m_items.size());
}

void cDirList::Clear()
{
    m_items.clear();
    m_claves.clear();
}

// ---- file times ---------------------------------------------------------------

QDateTime FileTimeAFecha(qint64 fileTime)
{
    if (fileTime < 0) {
        ui::MsgBox(QString::number(kErrParametro));
        return fechaCero();
    }
    return QDateTime::fromMSecsSinceEpoch(fileTime / 10000 - kMsDe1601A1970, Qt::UTC).toLocalTime();
}

qint64 FechaAFileTime(const QDateTime &fecha)
{
    if (!fecha.isValid())
        return 0;
    return (fecha.toMSecsSinceEpoch() + kMsDe1601A1970) * 10000;
}

// ---- cFTP ---------------------------------------------------------------------

cFTP::cFTP(QObject *parent) : QObject(parent), m_sesion(std::make_unique<ftp::Session>())
{
    m_sesion->setBinary(false);
    // While the session waits on the server the windows keep running; the
    // operator's input waits for the next chunk's yield.
    m_sesion->setEventsWhileWaiting(true);
}

cFTP::~cFTP()
{
    CloseConnection();
}

void cFTP::ReportarErrorFTP(const QString &rutina)
{
    const ftp::Failure &fallo = m_sesion->failure();
    // A request the server refused reads as the server's own reply.
    if (fallo.refused())
        sLastError = fallo.reply;
    else
        sLastError = rutina + QStringLiteral(" error code: ") + QString::number(fallo.code)
            + QStringLiteral(" Message: ") + fallo.text;
}

void cFTP::reportaLocal(const QString &rutina, int numero, const QString &texto)
{
    m_sesion->setFailure(numero, texto);
    ReportarErrorFTP(rutina);
}

void cFTP::reportaEscritura(const QString &rutina, QFileDevice &local)
{
    // A write that stops short gives no reason of its own (the system tells
    // it at the next write): the rest is tried once more to learn it.
    if (local.isOpen() && local.error() != QFileDevice::ResourceError)
        local.flush();
    if (local.error() == QFileDevice::ResourceError)
        reportaLocal(rutina, local.error(),
                     QStringLiteral("No queda espacio en el disco para %1.").arg(local.fileName()));
    else
        reportaLocal(rutina, local.error(), local.errorString());
}

bool cFTP::guarda(QSaveFile &local)
{
    // The last bytes are written before the commit: a commit whose own
    // write stops short would put a cut file in the old one's place.
    return local.flush() && local.commit();
}

void cFTP::barraAviso(qint32 maximo, qint32 valor) const
{
    if (!gFTPDesatendido)
        return;
    FrmNotificacionRecepcioon *aviso = FrmNotificacionRecepcioon::cargada();
    if (!aviso)
        return;
    // The bar shows the newest value at the start and end of a file and at
    // most every few milliseconds between: setting each of a file's hundreds
    // of steps (a text and a repaint check each) would cost more than the
    // transfer, and no one sees the steps in between.
    static QElapsedTimer pintado;
    const bool pinta = valor == 0 || valor >= maximo || !pintado.isValid()
        || pintado.elapsed() >= kPintaBarraMs;
    if (!pinta)
        return;
    QProgressBar *pb = aviso->pb;
    // An empty file shows as a bar that is already full.
    pb->setRange(0, maximo > 0 ? maximo : 1);
    pb->setValue(maximo > 0 ? valor : 1);
    pintado.start();
}

bool cFTP::OpenConnection(const QString &sServer, const QString &sUser, const QString &sPassword,
                          const QString &sPort)
{
    CloseConnection();
    const quint16 puerto = quint16(puertoDe(sPort));
    m_sesion->setPassive(lConnectMode == INTERNET_FLAG_PASSIVE);
    m_sesion->setStallTimeout(AjustesEnvio::segundosSinAvance());
    if (!m_sesion->open(sServer, puerto, sUser, sPassword)) {
        ReportarErrorFTP(QStringLiteral("InternetConnect"));
        return false;
    }
    return true;
}

void cFTP::CloseConnection()
{
    m_sesion->close();
}

QString cFTP::GetFTPDirectory()
{
    if (!m_sesion->isOpen()) {
        m_sesion->setFailure(ftp::Session::kNotConnected, ftp::Session::kNotConnectedText);
        ReportarErrorFTP(QStringLiteral("FtpGetCurrentDirectory"));
        return QString();
    }
    return m_sesion->directory();
}

bool cFTP::SetFTPDirectory(const QString &sDir)
{
    if (m_sesion->changeDirectory(sDir))
        return true;
    ReportarErrorFTP(QStringLiteral("FtpSetCurrentDirectory"));
    return false;
}

bool cFTP::CreateFTPDirectory(const QString &sDirectory)
{
    if (m_sesion->makeDirectory(sDirectory))
        return true;
    ReportarErrorFTP(QStringLiteral("CreateFTPDirectory"));
    return false;
}

bool cFTP::RemoveFTPDirectory(const QString &sDirectory)
{
    if (m_sesion->removeDirectory(sDirectory))
        return true;
    ReportarErrorFTP(QStringLiteral("RemoveFTPDirectory"));
    return false;
}

bool cFTP::DeleteFTPFile(const QString &sRemote)
{
    if (m_sesion->deleteFile(sRemote))
        return true;
    ReportarErrorFTP(QStringLiteral("DeleteFTPFile"));
    return false;
}

bool cFTP::RenameFTPFile(const QString &sExisting, const QString &sNewName)
{
    if (m_sesion->rename(sExisting, sNewName))
        return true;
    ReportarErrorFTP(QStringLiteral("RenameFTPFile"));
    return false;
}

void cFTP::FtpCreaArbolDirectorios(const QString &sDir)
{
    // The whole path first, without recording a failure.
    const bool existe = m_sesion->changeDirectory(sDir);
    QString ruta;
    for (const QString &parte : sDir.split(QLatin1Char('/'))) {
        const QString nombre = parte.trimmed();
        if (nombre.isEmpty())
            continue;
        ruta += QLatin1Char('/') + nombre;
        if (existe) {
            SetFTPDirectory(ruta);
        } else {
            SetFTPDirectory(ruta);
            CreateFTPDirectory(ruta);
            SetFTPDirectory(ruta);
        }
    }
}

qint32 cFTP::GetFTPFileSize(const QString &sFile)
{
    qint64 bytes = 0;
    switch (m_sesion->size(sFile, bytes)) {
    case ftp::SizeResult::Found:
        return qint32(quint32(bytes & 0xFFFFFFFF));
    case ftp::SizeResult::Missing:
        return -1;
    case ftp::SizeResult::Failed:
        break;
    }
    ReportarErrorFTP(QStringLiteral("FtpFindFirstFile"));
    return -2;
}

const cDirList *cFTP::GetDirectoryListing(const QString &sFilter)
{
    m_lista.reset();
    const std::optional<QList<ftp::Entry>> entradas = m_sesion->list();
    if (!entradas) {
        ReportarErrorFTP(QStringLiteral("FtpFindFirstFile"));
        return nullptr;
    }
    cDirList &lista = Directory();
    for (const ftp::Entry &e : *entradas) {
        if (!coincide(e.name, sFilter))
            continue;
        lista.Add(e.directory ? kAtributoCarpeta : kAtributoNormal, FileTimeAFecha(FechaAFileTime(e.created)),
                  FileTimeAFecha(FechaAFileTime(e.modified)), FileTimeAFecha(FechaAFileTime(e.modified)),
                  qint32(quint32(e.size & 0xFFFFFFFF)), e.name);
    }
    // Nothing that matches is no error.
    return lista.Count() > 0 ? &lista : nullptr;
}

cDirList &cFTP::Directory()
{
    if (!m_lista)
        m_lista = std::make_unique<cDirList>();
    return *m_lista;
}

bool cFTP::FTPUploadFile(QString &sLocal, QString &sRemote)
{
    sLocal = sLocal.trimmed();
    sRemote = sRemote.trimmed();
    if (sLocal.isEmpty() || sRemote.isEmpty())
        return false;

    // The local file is opened before the remote one, so that a file that
    // cannot be read never leaves the remote one emptied.
    QFile local(sLocal);
    if (!local.open(QIODevice::ReadOnly)) {
        reportaLocal(QStringLiteral("FTPUploadFile"), local.error(), local.errorString());
        return false;
    }
    if (local.size() > std::numeric_limits<qint32>::max()) {
        reportaLocal(QStringLiteral("FTPUploadFile"), ftp::Session::kFileTooLarge,
                     QStringLiteral("Maximum file size exceeded"));
        return false;
    }
    const qint32 tamano = qint32(local.size());
    if (!m_sesion->startUpload(sRemote)) {
        ReportarErrorFTP(QStringLiteral("FtpOpenFile:PutFile"));
        return false;
    }
    barraAviso(tamano, 0);

    char trozo[kTrozo];
    qint32 hecho = 0;
    const qint32 enteros = tamano / kTrozo;
    for (qint32 i = 0; i < enteros; ++i) {
        if (local.read(trozo, kTrozo) != kTrozo) {
            m_sesion->abortTransfer();
            reportaLocal(QStringLiteral("FTPUploadFile"), local.error(), local.errorString());
            return false;
        }
        if (!m_sesion->write(trozo, kTrozo)) {
            ReportarErrorFTP(QStringLiteral("InternetWriteFile"));
            return false;
        }
        cede();
        hecho += kTrozo;
        barraAviso(tamano, hecho);
        emit FileTransferProgress(hecho, tamano);
    }
    const qint32 resto = tamano % kTrozo;
    if (local.read(trozo, resto) != resto) {
        m_sesion->abortTransfer();
        reportaLocal(QStringLiteral("FTPUploadFile"), local.error(), local.errorString());
        return false;
    }
    if (!m_sesion->write(trozo, resto) || !m_sesion->finishUpload()) {
        ReportarErrorFTP(QStringLiteral("InternetWriteFile2"));
        return false;
    }
    hecho += resto;
    emit FileTransferProgress(hecho, hecho);
    return true;
}

bool cFTP::FTPDownloadFile(QString &sLocal, QString &sRemote)
{
    sLocal = sLocal.trimmed();
    sRemote = sRemote.trimmed();
    if (sLocal.isEmpty() || sRemote.isEmpty())
        return false;

    // A missing or empty remote file is not downloaded; the text says why,
    // not what an earlier call left.
    qint64 bytes = 0;
    if (m_sesion->size(sRemote, bytes) != ftp::SizeResult::Found) {
        ReportarErrorFTP(QStringLiteral("FtpFindFirstFile"));
        return false;
    }
    if (bytes <= 0) {
        reportaLocal(QStringLiteral("FTPDownloadFile"), kNadaQueBajar,
                     QStringLiteral("El archivo %1 del servidor está vacío: no se descarga.")
                         .arg(m_sesion->resolve(sRemote)));
        return false;
    }
    if (bytes > std::numeric_limits<qint32>::max()) {
        reportaLocal(QStringLiteral("FTPDownloadFile"), ftp::Session::kFileTooLarge,
                     QStringLiteral("Maximum file size exceeded"));
        return false;
    }
    const qint32 tamano = qint32(bytes);
    barraAviso(tamano, 0);
    if (!m_sesion->startDownload(sRemote, tamano)) {
        ReportarErrorFTP(QStringLiteral("FtpOpenFile:GetFile"));
        return false;
    }
    // The bytes go to a file beside the local one, which takes its place
    // only once the server has confirmed the whole file: a failed download
    // leaves the local file as it was.
    QSaveFile local(sLocal);
    if (!local.open(QIODevice::WriteOnly)) {
        m_sesion->abortTransfer();
        reportaLocal(QStringLiteral("FTPDownloadFile"), local.error(), local.errorString());
        return false;
    }

    char trozo[kTrozo];
    qint32 hecho = 0;
    // The server ended the transfer before the size it gave; its closing
    // reply says how, when there was one.
    const auto cortada = [&](const QString &rutina) {
        const QString respuesta = m_sesion->lastReply();
        const QString como = respuesta.isEmpty() || respuesta.startsWith(QLatin1Char('1'))
            ? QStringLiteral(".")
            : QStringLiteral(": ") + respuesta;
        reportaLocal(rutina, kArchivoParcial,
                     QStringLiteral("El servidor terminó la transferencia de %1 con %2 de %3 bytes%4")
                         .arg(m_sesion->resolve(sRemote), QString::number(m_sesion->transferred()),
                              QString::number(tamano), como));
    };
    const auto pasa = [&](qint32 cuantos, const QString &rutina) {
        const qint64 leidos = m_sesion->read(trozo, cuantos);
        if (leidos < 0) {
            const ftp::Failure &fallo = m_sesion->failure();
            if (fallo.code == kArchivoParcial)
                cortada(rutina);
            else
                ReportarErrorFTP(rutina);
            return false;
        }
        if (leidos < cuantos) {
            m_sesion->abortTransfer();
            cortada(rutina);
            return false;
        }
        if (local.write(trozo, leidos) != leidos) {
            m_sesion->abortTransfer();
            reportaEscritura(QStringLiteral("FTPDownloadFile"), local);
            return false;
        }
        return true;
    };
    const qint32 enteros = tamano / kTrozo;
    for (qint32 i = 0; i < enteros; ++i) {
        if (!pasa(kTrozo, QStringLiteral("InternetReadFile")))
            return false;
        cede();
        hecho += kTrozo;
        emit FileTransferProgress(hecho, tamano);
        barraAviso(tamano, hecho);
    }
    const qint32 resto = tamano % kTrozo;
    if (resto != 0 && !pasa(resto, QStringLiteral("InternetReadFile2")))
        return false;
    hecho += resto;
    // The size is what the server said before: what it sends beyond it is
    // part of the file too (a text file in ASCII mode grows by its line
    // ends). The file is whole only when the server says so at its end.
    for (;;) {
        const qint64 leidos = m_sesion->read(trozo, kTrozo);
        if (leidos < 0) {
            ReportarErrorFTP(QStringLiteral("InternetReadFile2"));
            return false;
        }
        if (leidos == 0)
            break;
        if (local.write(trozo, leidos) != leidos) {
            m_sesion->abortTransfer();
            reportaEscritura(QStringLiteral("FTPDownloadFile"), local);
            return false;
        }
        hecho += qint32(leidos);
        cede();
    }
    if (!m_sesion->finishDownload()) {
        ReportarErrorFTP(QStringLiteral("InternetReadFile2"));
        return false;
    }
    if (!guarda(local)) {
        reportaEscritura(QStringLiteral("FTPDownloadFile"), local);
        return false;
    }
    emit FileTransferProgress(hecho, hecho);
    return true;
}

bool cFTP::SimpleFTPPutFile(const QString &sLocal, const QString &sRemote)
{
    const QString rutina = QStringLiteral("SimpleFtpPutFile");
    QFile local(sLocal);
    if (!local.open(QIODevice::ReadOnly)) {
        reportaLocal(rutina, local.error(), local.errorString());
        return false;
    }
    if (!m_sesion->startUpload(sRemote)) {
        ReportarErrorFTP(rutina);
        return false;
    }
    QByteArray bloque;
    while (!(bloque = local.read(kBloque)).isEmpty()) {
        if (!m_sesion->write(bloque.constData(), bloque.size())) {
            ReportarErrorFTP(rutina);
            return false;
        }
    }
    if (local.error() != QFileDevice::NoError) {
        m_sesion->abortTransfer();
        reportaLocal(rutina, local.error(), local.errorString());
        return false;
    }
    if (!m_sesion->finishUpload()) {
        ReportarErrorFTP(rutina);
        return false;
    }
    return true;
}

bool cFTP::SimpleFTPGetFile(const QString &sLocal, const QString &sRemote)
{
    const QString rutina = QStringLiteral("SimpleFtpGetFile");
    if (!m_sesion->startDownload(sRemote)) {
        ReportarErrorFTP(rutina);
        return false;
    }
    // The local file is replaced only by a whole download.
    QSaveFile local(sLocal);
    if (!local.open(QIODevice::WriteOnly)) {
        m_sesion->abortTransfer();
        reportaLocal(rutina, local.error(), local.errorString());
        return false;
    }
    QByteArray bloque(kBloque, '\0');
    for (;;) {
        const qint64 leidos = m_sesion->read(bloque.data(), kBloque);
        if (leidos < 0) {
            ReportarErrorFTP(rutina);
            return false;
        }
        if (leidos == 0)
            break;
        if (local.write(bloque.constData(), leidos) != leidos) {
            m_sesion->abortTransfer();
            reportaEscritura(rutina, local);
            return false;
        }
    }
    if (!m_sesion->finishDownload()) {
        ReportarErrorFTP(rutina);
        return false;
    }
    if (!guarda(local)) {
        reportaEscritura(rutina, local);
        return false;
    }
    return true;
}

void cFTP::SetTransferASCII()
{
    lTransferType = FTP_TRANSFER_TYPE_ASCII;
    m_sesion->setBinary(false);
}

void cFTP::SetTransferBinary()
{
    lTransferType = FTP_TRANSFER_TYPE_BINARY;
    m_sesion->setBinary(true);
}

void cFTP::SetModeActive()
{
    lConnectMode = 0;
}

void cFTP::SetModePassive()
{
    lConnectMode = INTERNET_FLAG_PASSIVE;
}

QString cFTP::GetLastErrorMessage() const
{
    return sLastError;
}
