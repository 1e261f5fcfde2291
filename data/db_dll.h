#pragma once

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/lib/autoinstance.h"
#include "platform/lib/errinfo.h"
#include "platform/text/variant.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class DialogoArchivo;
class FuncionesGenerales;

// What the connection dialog shows and hands back (the dialog step of
// OpenServerADODB). platformIndex 0 is SQL Server, 1 Oracle.
struct DatosConexion
{
    QString dbName;
    QString servidor;
    QString usuario;
    QString password;
    int platformIndex = 0;
};

// The data-access class: one database connection with the login it was
// opened with, and the query, lookup, literal and schema operations every
// other part of the program uses.
class DB_Dll
{
public:
    DB_Dll();
    ~DB_Dll();
    DB_Dll(const DB_Dll &) = delete;
    DB_Dll &operator=(const DB_Dll &) = delete;

    // --- public variables ---------------------------------------------------
    DialogoArchivo &CmdDlg(); // created on first use
    bool gOpenFlag = false;
    Variant gIgnoraPassWord;
    ado::Connection gCnn;
    ado::Recordset glrcs;     // declared; no operation uses it
    Variant gCursorLocation; // declared; no operation uses it
    QString gProveedor;
    QString gDsn;
    QString gServidor;
    QString gDBName;
    QString gUsuario;
    bool gEsAdmin = false;
    QString gUserPassWord;
    QString gConnString;
    QString gExtended;
    QString gLogErr;
    bool ParametrosSQL = false;
    qint16 gQVTimeOut = 0;

    // --- connection ---------------------------------------------------------
    void OpenServerADODB(bool PideParametrosSQL = false, qint32 lCursor = 3, const QString &ConnString = QString(),
                         bool ValidaAdmin = true, bool MuestraError = true);
    void ReintentaConectar();
    void OpenLocalADODB(const QString &ConnString = QString(), const QString &CadenaID = QStringLiteral("User Id"),
                        const QString &CadenaPWD = QStringLiteral("Password"));
    static QString pJETOLEDB40() { return QStringLiteral("Microsoft.Jet.OLEDB.4.0"); }
    static QString pJETOLEDB35() { return QStringLiteral("Microsoft.Jet.OLEDB.3.51"); }
    static QString pSQLOLEDB() { return QStringLiteral("SQLOLEDB"); }

    // A login value for a connection string: as it stands, or in double
    // quotes (inner quotes doubled) when it holds a ";" or begins with a
    // quote or a brace, so that it cannot be read as more than one entry.
    static QString ValorConexion(const QString &texto);
    // The connection strings of a SQL Server and of an Oracle login, every
    // value through ValorConexion.
    static QString CadenaSQLServer(const QString &Proveedor, const QString &Servidor, const QString &Base,
                                   const QString &Usuario, const QString &Password);
    static QString CadenaOracle(const QString &Base, const QString &Usuario, const QString &Password);
    // What OpenLocalADODB adds to its connection string after the database
    // password was rejected: gUserPassWord when gIgnoraPassWord is True,
    // otherwise what the operator types in a masked input box; nothing when
    // the operator cancels the box.
    std::optional<QString> TextoPasswordAccess();

    // The connection dialog used by the dialog step; returns true when the
    // operator accepted (frmAcceso's Aceptar). Start-up installs frmAcceso.
    using DialogoConexion = std::function<bool(DatosConexion &)>;
    static DialogoConexion setDialogoConexion(DialogoConexion dialog);

    // Asked, when set, before OpenServerADODB opens a connection string
    // (also one the dialog gave): false keeps the connection closed
    // (gOpenFlag False) with no further message, the check having told the
    // operator why. Start-up sets it on the main connection.
    std::function<bool(const QString &connString)> RevisaAntesDeAbrir;

    // --- recordsets and statements ------------------------------------------
    void AbrirRecordset(QString &SentenciaSQL, ado::Recordset &Lrcs,
                        const ado::Connection *Conexionactiva = nullptr, qint32 CursorType = 0,
                        qint32 LockType = 1, qint32 Options = -1, bool ConvOracle = true);
    void CierraRecordset(ado::Recordset &LrcsTemp);
    void EjecutaConsultaSQL(QString &SentenciaSQL, qint32 *RecordsAffected = nullptr,
                            ado::Recordset *Lrcs = nullptr);
    void EjecutaConsultaRSQL(QString &SentenciaSQL, qint32 *RecordsAffected = nullptr,
                             ado::Recordset *Lrcs = nullptr);
    QString SS_TSinonimos(const QString &texto) const;

    // --- Oracle dialect -----------------------------------------------------
    QString ORACLE_Dicc(const QString &Valor) const;

    // --- error dialog and log -----------------------------------------------
    qint16 TratamientoErrores(const ErrInfo &CodErr, std::optional<qint32> Botones = std::nullopt,
                              const std::optional<QString> &Rutina = std::nullopt);
    Variant ArchivoErrores() const { return Variant(gLogErr); }
    void setArchivoErrores(const Variant &vNewValue) { gLogErr = vNewValue.toString(); }

    // --- table lookups ------------------------------------------------------
    bool ExisteEnTabla(const QString &Tabla, const QString &ValorBuscado, const QString &Campo = QStringLiteral("Codigo"),
                       ado::Recordset *Lrcs = nullptr, const Variant &Tipodato = Variant(qint32(8)),
                       const QString &Condicion = QString(), bool SoloLectura = true);
    bool ExisteEnTablaST(const QString &Tabla, const QString &ValorBuscado, const QString &Campo = QStringLiteral("Codigo"),
                         ado::Recordset *Lrcs = nullptr, const Variant &Tipodato = Variant(qint32(8)),
                         const QString &Condicion = QString(), bool SoloLectura = false);
    Variant DatosTabla(const QString &Tabla, const QString &ValorBuscado, const QString &CampoDevuelto,
                       const QString &Campo = QStringLiteral("Codigo"), const Variant &Tipodato = Variant(qint32(8)),
                       const QString &Condicion = QString(), bool UsaTrim = true, bool IgnoraError = false);
    // Tipo and Condicion "not passed" are Empty variants; Condicion may be
    // extended in place.
    Variant BuscaMaximo(const QString &QueTabla, const QString &QueCampo, const Variant &Tipo = Variant(),
                        Variant *Condicion = nullptr);
    Variant BuscaMinimo(const QString &QueTabla, const QString &QueCampo, const Variant &Tipo = Variant(),
                        const Variant &Condicion = Variant());
    Variant BuscaUltimoCodigo(const QString &QueTabla, const QString &QueCampo, const Variant &Tipo = Variant(qint32(8)),
                              const QString &Condicion = QString());

    // --- literal and name helpers -------------------------------------------
    Variant SQLValue(const Variant &Valor, const QString &Tipo = QStringLiteral("'")) const;
    static bool adodate(const Variant &Qtype);
    static QString ADOComilla(const Variant &Qtype);
    static bool ADOText(const Variant &Qtype);
    static bool ADONumeric(const Variant &Qtype);
    static bool ADOCurrency(const Variant &Qtype);
    static bool ADOBoolean(const Variant &Qtype);
    static QString stSTF(QString &rsName, qint16 rnPart);
    static QString AddBrackets(const QString &rObjName);
    static QString StripConnect(const QString &rsTblName);
    static QString StripBrackets(const QString &rsObjName);
    static QString StripOwner(QString &rsTblName);
    static QString StripFileName(const QString &rsFileName);
    void QConsulta(const QString &, const QString &, const QString &, const QString &,
                   const QString & = QStringLiteral("Codigo"), const QString & = QString()) {}
    void QGridConsulta(const QString &, const QString &, const QString &, const QString &, const QString &) {}

    // --- schema checks ------------------------------------------------------
    bool ExisteTablaDB(const QString &Tabla);
    bool ExisteCampoDB(const QString &Tabla, const QString &Campo);
    void AddField(const QString &Tabla, const QString &Campo, const QString &Tipo, bool PermiteNulos,
                  const Variant &ValorDefault = Variant());
    bool VerCampoDB(const QString &Tabla, const QString &Campo, bool Agregar = true, const QString &Tipo = QString(),
                    bool PermiteNulos = false, const Variant &ValorDefault = Variant());

    // The class's own component-library helper (created on first use).
    FuncionesGenerales &funciones() const;

private:
    // Oracle script runner (private in the class's interface).
    void EjecutaScriptOracle(QString &script, qint32 &recordsAffected);
    static QString FiltraSentenciaOracle(QString &texto);

    std::unique_ptr<DialogoArchivo> m_cmdDlg;
    mutable std::unique_ptr<FuncionesGenerales> m_funciones;
};

// The run-wide instances: the main connection and the statistics connection.
extern AutoInstance<DB_Dll> gDB;
extern AutoInstance<DB_Dll> gDBEstadisticas;
