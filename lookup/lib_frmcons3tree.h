#pragma once

#include "lookup/arbolconsulta.h"
#include "platform/text/variant.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QComboBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The tree lookup window: the rows of a lookup query as a tree of codes,
// each code under the longest code it begins with (or the families tree of
// "v_ta_familias"). Its user (the lookup engine) sets sql, CampoDevuelto and
// CheckBoxes, shows it modally and reads ValorDevuelto and Valores.
//
// The window loads when it is first shown: the tree is built. Typing in the
// search box selects the first matching node, [F5] narrows the query on the
// server and [Nueva Busqueda] rebuilds from the current query. [Aceptar]
// (also Enter or a double click) and [Cancelar] (also Esc) hide the window;
// the close box unloads it without handing anything back.
class Lib_FrmCons3Tree : public QDialog
{
    Q_OBJECT

public:
    explicit Lib_FrmCons3Tree(QWidget *parent = nullptr);
    ~Lib_FrmCons3Tree() override;

    // --- public variables ---------------------------------------------------------
    // The lookup query: first column the code, second the description.
    QString sql;
    // The column handed back; "IDFAMILIA", "IDPOSICION" or "CODIGO" (any
    // case) choose where [Aceptar] looks the code up.
    QString CampoDevuelto;
    // The nodes carry check boxes (multiple choice).
    bool CheckBoxes = false;
    // Single choice: the chosen value, "" when not found or cancelled; unset
    // after the close box.
    Variant ValorDevuelto;
    // Multiple choice: a new empty list at every load; absent after [Cancelar].
    std::optional<QList<Variant>> Valores;
    std::optional<QStringList> CmpsDevueltos;

    // --- public operations ----------------------------------------------------------
    void ArmarTreeVFamilias();
    void Form_Load();
    void Form_Unload();
    bool cargado() const { return m_cargado; }

    // --- controls -------------------------------------------------------------------
    QWidget *picFields = nullptr;
    QComboBox *CmbSearch = nullptr;
    QTreeWidget *TreeV = nullptr;
    QPushButton *CmdAceptar = nullptr;
    QPushButton *cmdCancelar = nullptr;
    QPushButton *CmdNueva = nullptr;

    // --- events ---------------------------------------------------------------------
    void CmbSearch_Change();
    void CmbSearch_F5();
    void CmdAceptar_Click();
    void cmdCancelar_Click();
    void CmdNueva_Click();

    // The nodes as the window holds them (tests read them).
    const ArbolConsulta &arbol() const { return m_arbol; }
    // The tree control's item of a node position.
    QTreeWidgetItem *item(int indice) const { return m_items.at(static_cast<size_t>(indice)); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void setVisible(bool visible) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void ArmarTreeVAutomatico();
    void construye();
    void muestraNodos();
    void TreeV_NodeCheck(QTreeWidgetItem *item);
    int indiceDe(const QTreeWidgetItem *item) const;

    ArbolConsulta m_arbol;
    std::vector<QTreeWidgetItem *> m_items;
    bool m_cargado = false;
    bool m_propagando = false;
};
