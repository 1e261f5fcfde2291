#pragma once

#include "platform/db/recordset.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

class ListView;
class QKeyEvent;
class QLineEdit;
class QPushButton;

// The voucher picker: lists the vouchers of one type, or the pending or
// special subset a type alias names, narrows the list by name or number and
// hands the chosen voucher back through its public members. A caller sets
// TC and filtro, shows the window modally (the load fills the list) and
// reads NroComprobante, IdComplemento and Proveedor when it has closed; TC
// then holds the base code. [Cancelar] leaves every member as it was.
//
// The list is filled as its records come: a fill reads the first screens'
// worth and the rest as the list is scrolled towards its end, so the window
// opens at once and holds only the rows read, however many vouchers the
// type has. A sorted list reads every record before it sorts. Pending
// window events run between records while any read goes on; a fill asked
// for meanwhile ([Buscar], ListaVales) ends the read under way and starts
// over, and unloading the window ends it and closes its recordset.
class FrmConsComprobantes : public QDialog
{
    Q_OBJECT

public:
    explicit FrmConsComprobantes(QWidget *parent = nullptr);
    ~FrmConsComprobantes() override;

    // --- public members -------------------------------------------------------
    // An SQL condition without a leading AND; "" for none.
    QString filtro;
    // The voucher type code or an alias ("RM/PENDIENTES" ...).
    QString TC;
    // The chosen voucher's number ("OC": the ticked ones joined with ",");
    // "" when no row was selected.
    QString NroComprobante;
    QString IdComplemento;
    QString Proveedor;

    // --- public operations ------------------------------------------------------
    // Fills the list for TC, filtro and the two search boxes.
    void ListaVales();
    // The column headings for the current TC.
    void Encolumnar();
    // The position (from 1) in ImageList1 of the image tagged `texto`, else
    // of "Generico"; 0 when there is neither.
    qint16 ObtieneIndiceImagen(const QString &texto) const;

    // The load (run at the first show) and the unload (the list cleared, the
    // window hidden).
    void Form_Load();
    void Form_Unload();
    bool cargado() const { return m_cargado; }
    // A read of records under way (events run meanwhile).
    bool llenando() const { return m_leyendo; }
    // Records of the last fill remain to be read.
    bool quedanFilas() const { return m_quedan; }

    // --- controls -------------------------------------------------------------
    QLineEdit *TxtNombre = nullptr;
    QLineEdit *TxtNumero = nullptr;
    QPushButton *CmdBuscar = nullptr;
    ListView *ListView1 = nullptr;
    QPushButton *CmdAceptar = nullptr;
    QPushButton *CmdCancelar = nullptr;
    // The row images and their tags, in the same order.
    struct ListaImagenes
    {
        QStringList etiquetas;
        QList<QIcon> imagenes;
    };
    ListaImagenes ImageList1;

    // --- events ---------------------------------------------------------------
    void CmdBuscar_Click();
    void CmdAceptar_Click();
    void CmdCancelar_Click();
    void ListView1_ColumnClick(int column);

    // The private flags of the last fill, for tests.
    bool SoloPendientes() const { return m_soloPendientes; }
    bool EsTransporte() const { return m_esTransporte; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void setVisible(bool visible) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    bool ListView1_KeyDown(QKeyEvent *event);

    // Reads records into rows, `filas` of them (every one in a sorted
    // list), then sorts a sorted list whose records have all been read and
    // starts over a fill asked for meanwhile.
    void lee(int filas);
    // Reads records until `filas` rows were added, the records end or a
    // step leaves the routine (the recordset is then closed), or another
    // fill or the unload came meanwhile (its rows are dropped).
    void leeFilas(int filas);
    // The list's ask for further rows, or a heading's for the rest: read
    // from the event loop, never inside the list's own layout or click.
    void pideMasFilas();
    void cierraLectura();

    ado::Recordset m_rs;
    bool m_soloPendientes = false;
    bool m_esTransporte = false;
    bool m_cargado = false;
    // Records remain in m_rs.
    bool m_quedan = false;
    bool m_leyendo = false;
    bool m_masPedidas = false;
    // A fill asked for while a read went on.
    bool m_rehacer = false;
    // Grows at every fill and unload: a read that sees it change stops.
    quint64 m_generacion = 0;
    // The order the heading clicks asked for; the list is sorted once all
    // its records are in.
    bool m_ordenada = false;
    int m_columnaOrden = 0;
    Qt::SortOrder m_orden = Qt::AscendingOrder;
};
