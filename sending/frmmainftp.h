#pragma once

#include "platform/ui/closewhenidle.h"

#include <QString>
#include <QWidget>

#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class cFTP;

// The interactive FTP window: connect to a server, browse its folders,
// upload, download, rename and delete files, make and remove folders. It
// remembers the last server, user and password of this user of the computer.
class frmMainFTP : public QWidget
{
    Q_OBJECT

public:
    explicit frmMainFTP(QWidget *parent = nullptr);
    ~frmMainFTP() override;

    // The shared window: shown without waiting for it, made on first use.
    static void Muestra();
    // Closes the shared window when it is open.
    static void Cierra();
    // The shared window when it is open, else nullptr.
    static frmMainFTP *abierta();

    // Kinds of the list's rows.
    enum Fila { FilaArchivo = 0, FilaCarpeta = 1, FilaArriba = 2 };
    static constexpr int kRolFila = 0x0100 + 1; // Qt::UserRole + 1

    QLineEdit *txtServer = nullptr;
    QLineEdit *txtUser = nullptr;
    QLineEdit *txtPassword = nullptr;
    QRadioButton *optBin = nullptr;
    QRadioButton *optAscii = nullptr;
    QRadioButton *optActive = nullptr;
    QRadioButton *optPassive = nullptr;
    QLineEdit *TxtProxy = nullptr;
    QLineEdit *TxtProxyPass = nullptr;
    QPushButton *cmdConnect = nullptr;
    QPushButton *cmdDisconnect = nullptr;
    QLineEdit *TxtDir = nullptr;
    QTreeWidget *lv = nullptr;
    QPushButton *cmdDownload = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdRefresh = nullptr;
    QPushButton *cmdUpload = nullptr;
    QPushButton *cmdRename = nullptr;
    QPushButton *cmdCreateDir = nullptr;
    QProgressBar *pb = nullptr;

    cFTP *mFTP = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cmdConnect_Click();
    void cmdDisconnect_Click();
    void cmdDownload_Click();
    void cmdDelete_Click();
    void cmdUpload_Click();
    void cmdRename_Click();
    void cmdCreateDir_Click();
    void TxtDir_Enter();
    void lv_DblClick();
    void mFTP_FileTransferProgress(qint32 lCurrentBytes, qint32 lTotalBytes);
    void ListarDirectorio();

    // The selected row and its kind; nullptr when none is selected.
    QTreeWidgetItem *seleccion() const;
    static int tipo(const QTreeWidgetItem *item);
    // Shows the bar and, when a name was given, runs the transfer and tells
    // its time in seconds between `hecho` and `unidad`, or the client's
    // error; then hides the bar and refreshes the list.
    void transfiere(bool conNombre, const std::function<bool()> &transferencia, const QString &hecho,
                    const QString &unidad);
    // A command of the window, during which the window is not closed.
    std::function<void()> ocupada(void (frmMainFTP::*comando)());

    // A command under way: the window closes after it.
    CloseWhenIdle m_cierre{this};
};
