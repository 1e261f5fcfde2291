/*
 * Shows the rows of a lookup query as a tree and hands back the chosen code or the ticked values.
 * The nodes live in m_arbol, and m_items holds the matching widget items at the same positions;
 * each item also stores its position under kIndice. Nothing is built until the window is first
 * shown. Then Form_Load empties Valores and the tree, and construye builds the nodes from sql.
 * Ticks go through TreeV_NodeCheck, and m_propagando keeps the ticks set by code from running it
 * again. [Aceptar] and [Cancelar] set the results and hide the window; Form_Unload empties the
 * tree.
 */
#include "lookup/lib_frmcons3tree.h"

#include "platform/db/errors.h"
#include "platform/lib/pasos.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

#include <exception>

namespace {

// The data role under which each item keeps its node's position in m_arbol.nodos() and m_items;
// indiceDe reads it back.
constexpr int kIndice = Qt::UserRole;

QPushButton *boton(QWidget *padre, const QString &texto, int left)
{
    auto *b = new QPushButton(texto, padre);
    b->setGeometry(twips::rect(left, 0, 1695, 495));
    return b;
}

} // namespace

Lib_FrmCons3Tree::Lib_FrmCons3Tree(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setWindowTitle(QStringLiteral("Consulta..."));
    setModal(true);
    resize(twips::px(5910), twips::px(4755));
    // Centres the window on the screen's free area; with no screen the window keeps its default
    // place.
    if (const QScreen *pantalla = screen())
        move(pantalla->availableGeometry().center() - rect().center());

    picFields = new QWidget(this);
    picFields->setObjectName(QStringLiteral("picFields"));
    picFields->setGeometry(twips::rect(0, 0, 5895, 4035));
    CmbSearch = new QComboBox(picFields);
    CmbSearch->setObjectName(QStringLiteral("CmbSearch0"));
    CmbSearch->setEditable(true);
    // With NoInsert and no completer, the typed text is used only for searching: Enter adds no
    // entry and nothing completes it.
    CmbSearch->setInsertPolicy(QComboBox::NoInsert);
    CmbSearch->setCompleter(nullptr);
    CmbSearch->setToolTip(QStringLiteral("F5 realiza nueva busqueda"));
    CmbSearch->setGeometry(twips::rect(0, 0, 5895, 315));
    TreeV = new QTreeWidget(picFields);
    TreeV->setObjectName(QStringLiteral("TreeV"));
    TreeV->setGeometry(twips::rect(0, 330, 5895, 3705));
    TreeV->setHeaderHidden(true);
    // A node's text is never cut: a long one scrolls the tree sideways.
    TreeV->header()->setStretchLastSection(false);
    TreeV->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    TreeV->setRootIsDecorated(true);
    TreeV->setSortingEnabled(false);

    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setGeometry(twips::rect(0, 4095, 5910, 495));
    CmdAceptar = boton(frame, QStringLiteral("&Aceptar"), 120);
    CmdAceptar->setObjectName(QStringLiteral("CmdAceptar"));
    CmdAceptar->setDefault(true);
    cmdCancelar = boton(frame, QStringLiteral("&Cancelar"), 2040);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));
    CmdNueva = boton(frame, QStringLiteral("&Nueva Busqueda"), 3915);
    CmdNueva->setObjectName(QStringLiteral("CmdNueva"));
    // Turning auto-default off on all three buttons and then setting [Aceptar] as default makes
    // Enter accept, whichever button has the focus.
    for (QPushButton *b : {CmdAceptar, cmdCancelar, CmdNueva})
        b->setAutoDefault(false);
    CmdAceptar->setDefault(true);

    connect(CmbSearch, &QComboBox::editTextChanged, this, [this] { CmbSearch_Change(); });
    // Both typing and picking an entry from the list run the search again.
    connect(CmbSearch, &QComboBox::activated, this, [this] { CmbSearch_Change(); });
    // itemChanged also fires when code sets a check state; TreeV_NodeCheck sorts those out.
    connect(TreeV, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *i) { TreeV_NodeCheck(i); });
    connect(TreeV, &QTreeWidget::itemDoubleClicked, this, [this] { CmdAceptar_Click(); });
    connect(CmdAceptar, &QPushButton::clicked, this, &Lib_FrmCons3Tree::CmdAceptar_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &Lib_FrmCons3Tree::cmdCancelar_Click);
    connect(CmdNueva, &QPushButton::clicked, this, &Lib_FrmCons3Tree::CmdNueva_Click);
    // An editable combo's keys reach its line edit, so the filter is installed on both.
    CmbSearch->installEventFilter(this);
    if (CmbSearch->lineEdit())
        CmbSearch->lineEdit()->installEventFilter(this);
    CmbSearch->setFocus();
}

Lib_FrmCons3Tree::~Lib_FrmCons3Tree()
{
    // Only a loaded window has a tree to empty.
    if (m_cargado)
        Form_Unload();
}

// --- load and build -------------------------------------------------------------------

void Lib_FrmCons3Tree::Form_Load()
{
    // The flag is set before the build runs, so setVisible does not load again even when the build
    // fails.
    m_cargado = true;
    const auto resultado = Pasos::ejecutaPaso(
        [&] {
            Valores = QList<Variant>();
            m_arbol.limpia();
            // The widget is emptied before the build, so a failed build leaves an empty tree and
            // not the previous query's nodes.
            muestraNodos();
            construye();
        },
        Pasos::traduccion(5, QCoreApplication::applicationName()), ArbolConsulta::DialogoError(QStringLiteral("FORM_LOAD")));
    Q_UNUSED(resultado)
}

void Lib_FrmCons3Tree::construye()
{
    if (ArbolConsulta::EsFamilias(sql))
        ArmarTreeVFamilias();
    else
        ArmarTreeVAutomatico();
}

void Lib_FrmCons3Tree::ArmarTreeVFamilias()
{
    m_arbol.ArmarFamilias(sql);
    muestraNodos();
}

void Lib_FrmCons3Tree::ArmarTreeVAutomatico()
{
    m_arbol.ArmarAutomatico(sql);
    muestraNodos();
}

void Lib_FrmCons3Tree::muestraNodos()
{
    // Creating items and setting their check states emits itemChanged; the flag makes
    // TreeV_NodeCheck ignore those signals.
    m_propagando = true;
    TreeV->clear();
    m_items.clear();
    const std::vector<ArbolConsulta::Nodo> &nodos = m_arbol.nodos();
    for (size_t i = 0; i < nodos.size(); ++i) {
        const ArbolConsulta::Nodo &n = nodos[i];
        auto *item = n.padre < 0 ? new QTreeWidgetItem(TreeV)
                                 : new QTreeWidgetItem(m_items.at(static_cast<size_t>(n.padre)));
        item->setText(0, n.texto);
        item->setData(0, kIndice, static_cast<int>(i));
        if (CheckBoxes) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, n.marcado ? Qt::Checked : Qt::Unchecked);
        }
        m_items.push_back(item);
    }
    // Only the first root starts expanded.
    if (!m_items.empty())
        m_items.front()->setExpanded(true);
    m_propagando = false;
}

int Lib_FrmCons3Tree::indiceDe(const QTreeWidgetItem *item) const
{
    // A null item gives -1, which callers read as no current node.
    return item ? item->data(0, kIndice).toInt() : -1;
}

// --- search ------------------------------------------------------------------------------

void Lib_FrmCons3Tree::CmbSearch_Change()
{
    Pasos::intenta([&] {
        // A negative result means that no node matches, and the selection stays as it was.
        const int i = m_arbol.Busca(CmbSearch->currentText());
        if (i < 0)
            return;
        TreeV->setCurrentItem(item(i));
        TreeV->scrollToItem(item(i));
    });
}

void Lib_FrmCons3Tree::CmbSearch_F5()
{
    Pasos::intenta([&] { sql = ArbolConsulta::SentenciaF5(sql, CmbSearch->currentText()); });
    Pasos::intenta([&] {
        // Blocking the signals stops the cleared text from searching the old tree before Form_Load
        // rebuilds it from the narrowed sql.
        const QSignalBlocker bloqueo(CmbSearch);
        CmbSearch->setEditText(QString());
    });
    Form_Load();
}

bool Lib_FrmCons3Tree::eventFilter(QObject *watched, QEvent *event)
{
    // Arrow and page keys move the focus to the tree and are consumed, so the first press changes
    // no selection.
    if (event->type() == QEvent::KeyPress && (watched == CmbSearch || watched == CmbSearch->lineEdit())) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_F5:
            CmbSearch_F5();
            return true;
        case Qt::Key_Down:
        case Qt::Key_Up:
        case Qt::Key_PageDown:
        case Qt::Key_PageUp:
            TreeV->setFocus();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- ticks --------------------------------------------------------------------------------

void Lib_FrmCons3Tree::TreeV_NodeCheck(QTreeWidgetItem *cambiado)
{
    // Returns early during a rebuild or a propagation, and in single-choice mode.
    if (m_propagando || !CheckBoxes)
        return;
    const int indice = indiceDe(cambiado);
    if (indice < 0)
        return;
    const bool marcado = cambiado->checkState(0) == Qt::Checked;
    // itemChanged also fires for changes other than the tick; a state that already matches the
    // node's mark is ignored.
    if (m_arbol.nodos().at(static_cast<size_t>(indice)).marcado == marcado)
        return;
    m_propagando = true;
    m_arbol.setMarcado(indice, marcado);
    // Propaga returns the positions of the nodes that change along with this one; setting their
    // states here passes back through this method, where m_propagando stops it.
    for (const int i : m_arbol.Propaga(indice, marcado))
        item(i)->setCheckState(0, marcado ? Qt::Checked : Qt::Unchecked);
    m_propagando = false;
}

// --- buttons ------------------------------------------------------------------------------

void Lib_FrmCons3Tree::CmdAceptar_Click()
{
    QString codigo;
    // The steps run in order and share codigo by reference; the first step fills it and the second
    // reads it.
    std::vector<Pasos::Paso> pasos;
    if (!CheckBoxes) {
        pasos.push_back([&] {
            const int indice = indiceDe(TreeV->currentItem());
            if (indice < 0)
                throw ado::DbError(91, QStringLiteral("Object variable or With block variable not set"),
                                   QCoreApplication::applicationName());
            codigo = m_arbol.codigo(indice);
            return true;
        });
        pasos.push_back([&] {
            // When ValorElegido finds nothing, ValorDevuelto keeps its earlier value.
            if (const std::optional<QString> valor = ArbolConsulta::ValorElegido(codigo, CampoDevuelto))
                ValorDevuelto = Variant(*valor);
            return true;
        });
    } else {
        pasos.push_back([&] {
            // After [Cancelar] the list is absent and is recreated here. A second acceptance
            // without a reload appends the ticked values again.
            if (!Valores)
                Valores = QList<Variant>();
            Valores->append(m_arbol.ValoresMarcados(CampoDevuelto));
            return true;
        });
    }
    pasos.push_back([&] {
        hide();
        return true;
    });
    Pasos::ejecuta(pasos, Pasos::traduccion(5, QCoreApplication::applicationName()), ArbolConsulta::DialogoError(QStringLiteral("CmdAceptar_Click")));
}

void Lib_FrmCons3Tree::cmdCancelar_Click()
{
    // Cancelling hands back "" and no lists.
    ValorDevuelto = Variant(QString());
    CmpsDevueltos.reset();
    Valores.reset();
    hide();
}

void Lib_FrmCons3Tree::reject()
{
    // Esc and every other rejection go through [Cancelar].
    cmdCancelar_Click();
}

void Lib_FrmCons3Tree::CmdNueva_Click()
{
    // Rebuilds from the current sql; Valores is left as it is.
    Pasos::intenta([&] { construye(); });
}

// --- show and unload ------------------------------------------------------------------------

void Lib_FrmCons3Tree::setVisible(bool visible)
{
    // Only the first show loads; later shows keep the tree and its ticks.
    if (visible && !m_cargado)
        Form_Load();
    QDialog::setVisible(visible);
}

void Lib_FrmCons3Tree::Form_Unload()
{
    // Cleared first, so that the next show loads again even if the emptying below throws.
    m_cargado = false;
    try {
        m_arbol.limpia();
        muestraNodos();
    } catch (const std::exception &e) {
        // A failure is reported in a message box, and the window is still hidden.
        ui::MsgBox(QString::fromLocal8Bit(e.what()), ui::vbOKOnly + ui::vbCritical, QStringLiteral("Aviso al Operador"));
    }
    hide();
}

void Lib_FrmCons3Tree::closeEvent(QCloseEvent *event)
{
    // The close box unloads the window, so the next show builds the tree anew.
    Form_Unload();
    event->accept();
}
