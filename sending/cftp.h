#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <stdexcept>

class QFileDevice;
class QSaveFile;

namespace ftp {
class Session;
}

// True while the batch runner runs a job: the chunked transfers then also
// move the progress bar of the runner's notice.
extern bool gFTPDesatendido;

// An error that the FTP operations raise to their caller instead of
// reporting it by their result: its number and description as the error
// boxes show them.
class ErrorFTP : public std::runtime_error
{
public:
    ErrorFTP(qint32 numero, const QString &descripcion);
    qint32 Number;
    QString Description;
};

// One entry of a remote folder's listing.
struct cDirItem
{
    bool ReadOnly = false;   // attribute 0x1
    bool Hidden = false;     // 0x2
    bool System = false;     // 0x4
    bool Directory = false;  // 0x10
    bool Archive = false;    // 0x20
    bool Normal = false;     // 0x80
    bool Temporary = false;  // 0x100
    bool Compressed = false; // 0x800
    bool Offline = false;    // 0x1000
    QDateTime CreationTime;   // local time
    QDateTime LastAccessTime; // local time
    QDateTime LastWriteTime;  // local time
    qint32 FileSize = 0;      // the low 32 bits of the size in bytes
    QString Filename;         // without folder
};

// A listing: items in the order they were added, each under its file name;
// names are unique without regard to letter case (a later item whose name
// equals an earlier one is not added).
class cDirList
{
public:
    void Add(qint32 lAttrib, const QDateTime &dtCreationTime, const QDateTime &dtLastAccessTime,
             const QDateTime &dtLastWriteTime, qint32 lFileSize, const QString &sFilename);
    // The item at a position (from 1) or of a name; nullptr when none.
    const cDirItem *Item(qint32 Index) const;
    const cDirItem *Item(const QString &Index) const;
    qint32 Count() const;
    void Clear();

    QList<cDirItem>::const_iterator begin() const { return m_items.cbegin(); }
    QList<cDirItem>::const_iterator end() const { return m_items.cend(); }

private:
    QList<cDirItem> m_items;
    QHash<QString, qsizetype> m_claves;
};

// A platform file time (100-nanosecond units since 1601-01-01 UTC) as a
// local date-time. A time that cannot be converted shows the error number
// in a message box and gives the zero date-time (1899-12-30 00:00).
QDateTime FileTimeAFecha(qint64 fileTime);
// The file time of a date-time (the inverse, for listings).
qint64 FechaAFileTime(const QDateTime &fecha);

// The program's FTP client: one connection at a time, the current remote
// folder, folders, renames and deletes, the listing of the remote folder,
// sizes, and transfers of one file. Failures are reported by the result and
// a readable text (GetLastErrorMessage): the routine, " error code: ", a
// number and " Message: " with a text, or the server's refusal alone. The
// password is never part of a text.
//
// A call made while one of the chunked transfers yields (from an event it
// lets run) fails with a text that says a transfer is in progress.
class cFTP : public QObject
{
    Q_OBJECT

public:
    // Transfer types and connection modes as the classic flags.
    static constexpr qint32 FTP_TRANSFER_TYPE_ASCII = 1;
    static constexpr qint32 FTP_TRANSFER_TYPE_BINARY = 2;
    static constexpr qint32 INTERNET_FLAG_PASSIVE = 0x08000000;

    explicit cFTP(QObject *parent = nullptr);
    ~cFTP() override;

    QString pProxyName;
    QString pProxyPass;

    // Connects and logs in, closing any open connection first. sPort must
    // read as a 16-bit whole number; otherwise ErrorFTP is raised (13 for no
    // number, 6 for one out of range).
    bool OpenConnection(const QString &sServer, const QString &sUser, const QString &sPassword,
                        const QString &sPort);
    void CloseConnection();
    QString GetFTPDirectory();
    bool SetFTPDirectory(const QString &sDir);
    bool CreateFTPDirectory(const QString &sDirectory);
    bool RemoveFTPDirectory(const QString &sDirectory);
    bool DeleteFTPFile(const QString &sRemote);
    bool RenameFTPFile(const QString &sExisting, const QString &sNewName);
    // Enters a path of folders ("/" between them) from the root, making each
    // level that is missing.
    void FtpCreaArbolDirectorios(const QString &sDir);
    // The size of a remote file; -1 no such file (nothing recorded); -2 error.
    qint32 GetFTPFileSize(const QString &sFile);
    // The entries of the remote folder whose names match sFilter ("*.*":
    // all); nullptr on failure or when none matches.
    const cDirList *GetDirectoryListing(const QString &sFilter);
    cDirList &Directory();
    // Chunked transfers of 255 bytes with FileTransferProgress after each
    // chunk; the names are trimmed in the caller's variables.
    bool FTPUploadFile(QString &sLocal, QString &sRemote);
    bool FTPDownloadFile(QString &sLocal, QString &sRemote);
    // Whole-file transfers, without progress.
    bool SimpleFTPPutFile(const QString &sLocal, const QString &sRemote);
    bool SimpleFTPGetFile(const QString &sLocal, const QString &sRemote);
    void SetTransferASCII();
    void SetTransferBinary();
    // Take effect at the next connect.
    void SetModeActive();
    void SetModePassive();
    QString GetLastErrorMessage() const;

    // The size of a chunk of the chunked transfers.
    static constexpr qint32 kTrozo = 255;

signals:
    void FileTransferProgress(qint32 lCurrentBytes, qint32 lTotalBytes);

private:
    void ReportarErrorFTP(const QString &rutina);
    void reportaLocal(const QString &rutina, int numero, const QString &texto);
    // Records why a local file could not be written; a full disk says so.
    void reportaEscritura(const QString &rutina, QFileDevice &local);
    // Puts a downloaded file in the place of the local one; false when its
    // bytes could not all be written.
    static bool guarda(QSaveFile &local);
    void barraAviso(qint32 maximo, qint32 valor) const;

    std::unique_ptr<ftp::Session> m_sesion;
    qint32 lTransferType = FTP_TRANSFER_TYPE_ASCII;
    qint32 lConnectMode = 0;
    QString sLastError;
    std::unique_ptr<cDirList> m_lista;
};
