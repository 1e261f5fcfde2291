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
// While a fill reads its records the window handles its pending events; a
// second fill asked for meanwhile ([Buscar], Enter on it, ListaVales) is
// ignored, and unloading the window ends the fill at the next record and
// closes its recordset.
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
    bool llenando() const { return m_llenando; }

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

    ado::Recordset m_rs;
    bool m_soloPendientes = false;
    bool m_esTransporte = false;
    bool m_cargado = false;
    bool m_llenando = false;
    bool m_detener = false;
};
