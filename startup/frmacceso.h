#pragma once

#include "data/db_dll.h"
#include "startup/basesregistradas.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The connection dialog "Control de Acceso": the operator types user,
// password, database, server and port and picks the platform, or picks one of
// the connections registered in "BASES.TXT". "Registrar" tests the typed
// connection and adds it to the file.
class FrmAcceso : public QDialog {
    Q_OBJECT

public:
    // Loads the dialog: centred, list filled, prompts put in the blank boxes.
    explicit FrmAcceso(QWidget *parent = nullptr);
    ~FrmAcceso() override;

    // True when the dialog was closed with "Aceptar" (or a double click in
    // the list), false after "Cancelar", Esc or the close box.
    bool Aceptar = false;

    // Runs a command line (split into program and arguments, no shell) and
    // waits until it ends, letting the dialog's events run. False, with
    // "Error al ejecutar el comando" in ErrDevuelto, when it cannot start.
    bool EjecutarCmdRegDB(const QString &Archivo, QString *ErrDevuelto = nullptr);
    // Fills lstBases from "BASES.TXT" and selects the first entry.
    void llenarlist();
    // Keeps the fields of the registered entry named `Nombre`; nothing is
    // kept when no entry matches.
    void DatosBase(const QString &Nombre);
    // True when a SQL Server connection opens with these values (on gDB's
    // connection, which is closed again).
    bool ExisteBaseDeDatos(const QString &Servidor, const QString &Dbname, const QString &Usuario,
                           const QString &Password, const QString &Proveedor = QStringLiteral("SQLOLEDB"));
    // Fills the boxes from the entry selected in the list.
    void AsignarDatosBase();
    // Puts a box's prompt into it while it is blank.
    void MensajeInicial(QLineEdit *ObjTxt);

    // Registers the typed connection ("Registrar").
    void Registrar();
    // Puts a launcher of the program on the desktop ("Crear Acceso Directo").
    void CrearAccesoDirecto();

    // The connection dialog step of DB_Dll::OpenServerADODB: shows the dialog
    // with the given values and hands back what was accepted. While the
    // dialog is already on screen (a retry asked during "Registrar") it is
    // not shown again and counts as cancelled.
    static bool muestraDialogoConexion(DatosConexion &datos);
    // Makes this dialog the data class's connection dialog unless another one
    // has been installed.
    static void instalaDialogoConexion();

    // Controls.
    QLabel *Label1[2] = {};
    QLineEdit *TxtUserId = nullptr;
    QLineEdit *TxtUserPassword = nullptr;
    QLineEdit *TxtDbName = nullptr;
    QLineEdit *TxtServidor = nullptr;
    QComboBox *CboPlataformaDB = nullptr;
    QLineEdit *TxtPuerto = nullptr;
    QListWidget *lstBases = nullptr;
    QPushButton *bcAceptar = nullptr;
    QPushButton *bcCancelar = nullptr;
    QPushButton *CmdRegistrar = nullptr;
    QPushButton *CmdLineaComando = nullptr;

    // The entry DatosBase kept, and the current port ("" until one is taken).
    const BaseRegistrada &baseActual() const { return m_base; }
    const QString &puertoActual() const { return m_puerto; }

public slots:
    void done(int r) override;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void showEvent(QShowEvent *evento) override;
    void hideEvent(QHideEvent *evento) override;

private:
    void bcAceptar_Click();
    void bcCancelar_Click();
    void lanzaCompanero(const QString &servidor);

    BaseRegistrada m_base;
    QString m_puerto;
    QString m_rutaBases;
    bool m_enMensaje = false;
    bool m_enPantalla = false;
};
