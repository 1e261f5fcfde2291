#pragma once

#include "data/db_dll.h"
#include "platform/db/recordset.h"
#include "platform/lib/autoinstance.h"
#include "platform/lib/funcionesgenerales.h"
#include "platform/text/variant.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class ListView;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QPushButton;
class QScrollBar;

// The second data object of the list lookup: the window reads its statement
// through it when UsarUDBC is set. Nothing in the program connects it.
extern AutoInstance<DB_Dll> gDBAlterno;

// The list lookup window: runs one SELECT, shows every row of the result in
// a list with one search box above each column, and hands back the value of
// a named column of the chosen row, or of every ticked row. Its user (the
// lookup engine) sets the public variables, shows it modally, reads
// ValorDevuelto, Valores and Cantidades afterwards and then closes it.
//
// The window loads when it is first shown (or when Form_Load is called
// first): the statement runs, its columns and rows are built, the stored
// column widths are applied and the window is sized to its columns. [F5] in
// a search box narrows the statement on the server and [Nueva Busqueda]
// restores the first one, each loading again. [Aceptar] (also Enter or a
// double click on the list) and [Cancelar] (also Esc) hide the window,
// which ends the modal show; closing it unloads it (the column widths are
// stored when GrabarCfg is set).
class Lib_FrmCons3 : public QDialog
{
    Q_OBJECT

public:
    explicit Lib_FrmCons3(QWidget *parent = nullptr);
    ~Lib_FrmCons3() override;

    // --- public variables, in interface order --------------------------------
    // The stock colours of article rows (colour numbers 0x00BBGGRR, or
    // texts that read as one); a blank value means no colour.
    Variant StkNivel1;
    Variant StkNivel2;
    Variant StkNivel3;
    Variant StkNivel4;
    // "SI" (any case) switches the stock colours on.
    QString MuestraStock;
    // The statement; blank: the window runs none and its user fills the
    // list. [F5] narrows it.
    QString sql;
    // Heading of the column whose value is handed back; also decides the
    // rows ticked at the load.
    QString CampoDevuelto;
    // Headings of the columns whose values in the chosen row go to Valores.
    std::optional<QStringList> CmpsDevueltos;
    // The rows carry check boxes (multiple choice).
    bool CheckBoxes = false;
    // Handed over by the engine; unused.
    QString gConnString;
    // The value of the chosen row; unset until a row is chosen.
    Variant ValorDevuelto;
    // Put into the first search box after the rows are loaded.
    QString FiltroInicial;
    // Handed over by the engine; unused.
    QString CampoBusqueda;
    // The list sorts its rows itself.
    bool OrdenarPorLwv = false;
    // Results: a new empty list at every load; absent after [Cancelar].
    std::optional<QList<Variant>> Valores;
    // A new empty list at every load; the window adds nothing to it.
    std::optional<QList<Variant>> Cantidades;
    // Quantities are entered in the column headed "**Cantidad**".
    bool UsaCantidades = false;
    // Values whose rows start ticked; "@10" widens the columns of a list
    // that is not a price list.
    QString ValoresDefault;
    // [F5]: the column must contain the words (yes) or begin with the text.
    bool CfgUsaConsultaLIKE = false;
    // Store the column widths when the window unloads.
    bool GrabarCfg = false;
    // Read the statement through gDBAlterno; every unload sets it back.
    bool UsarUDBC = false;

    // --- public operations -----------------------------------------------------
    // Places the search boxes over their columns and sizes the list, the
    // picture box, the scroll bar and the window to the columns.
    void CalcularAncho();
    // Reads every row of the statement's result from its current position
    // into the list (both arguments are ignored).
    void Leer(qint32 Cdesde, qint32 Cuantas);
    // Builds the list's columns and the search boxes from the result,
    // leaving out the columns whose names mark a password.
    void Encolumnar();
    // The position (from 1) of the first row, in the list's order, whose
    // text in a column (Clave 0 or less: the first; k: column k + 1),
    // trimmed, begins with QueValor, trimmed, in any case; 0 when none.
    qint32 Busqueda(qint32 Clave, const QString &QueValor);
    // The position (from 1) of the column with this heading (trimmed, any
    // case); 0 when none.
    qint32 IndiceColumna(const QString &Columna);

    // The load, run at the first show and again, whole, by [F5] and [Nueva
    // Busqueda]. Errors go to the error dialog ("FORM_LOAD").
    void Form_Load();
    // The unload: UsarUDBC back to no, the widths stored (GrabarCfg), the
    // rows removed, the window hidden. The close box and the destruction of
    // a loaded window run it.
    void Form_Unload();
    bool cargado() const { return m_cargado; }

    // --- controls -------------------------------------------------------------
    QPushButton *CmdNuevo = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *CmdTodos = nullptr;
    QWidget *picFields = nullptr;
    QList<QComboBox *> CmbSearch; // indexed group; member 0 always exists
    ListView *ListView1 = nullptr;
    QScrollBar *HScroll1 = nullptr;
    QFrame *Frame1 = nullptr;
    QPushButton *CmdAceptar = nullptr;
    QPushButton *cmdCancelar = nullptr;
    QPushButton *CmdNueva = nullptr;

    // --- events, as the controls raise them -------------------------------------
    void CmdAceptar_Click();
    void cmdCancelar_Click();
    void CmdNueva_Click();
    void CmdTodos_Click();
    void CmdNuevo_Click();
    void ListView1_ColumnClick(int column);
    void HScroll1_Change(int value);

    // Private state that tests read.
    const QString &TablaConsulta() const { return m_tablaConsulta; }
    const QString &SqlInicial() const { return m_sqlInicial; }
    bool EsArticulos() const { return m_esArticulos; }
    int ComboActivo() const { return m_comboActivo; }

    // Outer size of the window in twips (the resize layout works with it):
    // the inside plus the nominal frame and title.
    int anchoExterior() const;
    int altoExterior() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void setVisible(bool visible) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void reject() override;

private:
    QComboBox *nuevoBuscador(int index);
    int indiceBuscador(const QObject *control) const;
    void CmbSearch_Change(int index);
    bool CmbSearch_KeyDown(int index, int keyCode);
    void CmbSearch_F5(int index);
    bool Form_KeyDown(int keyCode);
    bool ListView1_KeyDown(QKeyEvent *event);
    void Form_Resize();
    void agregaAlBuscador(const QString &texto);
    void quitaDelBuscador();
    // The selected row and the quantity column; throws the error the
    // classic list raises when either is missing.
    struct CeldaCantidad
    {
        int fila;
        int columna;
    };
    CeldaCantidad celdaCantidad();
    void PideCantidad();
    void SumaCantidad();
    void RestaCantidad();
    void InformaFaltante();
    void LeerAnchosColumnas();
    std::optional<QString> GrabarAnchosColumnas();
    QString rutaAnchos() const;
    QString valorEnColumna(int fila, const QString &columna);
    void setAnchoVentana(int ancho);

    FuncionesGenerales m_funciones;
    ado::Recordset m_rsConsulta;
    // The result's columns that the list shows, by position in the result.
    std::vector<int> m_campos;
    bool m_cargado = false;
    bool m_esArticulos = false;
    QString m_tablaConsulta;
    QString m_sqlInicial;
    QString m_sqlBase;
    QString m_sqlCola;
    int m_comboActivo = 0;
    int m_filaActual = -1;
};
