/*
 * A find bar that searches a WebBrowser's page. The constructor lays out a label, a text box,
 * previous and next buttons, a status label and a close button in one row, and starts hidden. open
 * shows the bar and focuses the text box. Enter, Shift+Enter and the arrow buttons all go through
 * find, whose result arrives later, updates the status and emits searched. Esc and the close
 * button go through dismiss, which clears the highlight by searching for empty text.
 */
#include "platform/browser/findbar.h"

#include "platform/browser/webbrowser.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QToolButton>

FindBar::FindBar(WebBrowser *browser, QWidget *parent)
    : QWidget(parent), m_browser(browser), m_text(new QLineEdit(this)), m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("barraBuscar"));
    // The bar lies over the page, so it paints its own background.
    setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);
    layout->addWidget(new QLabel(QStringLiteral("Buscar:"), this));
    m_text->setObjectName(QStringLiteral("txtBuscar"));
    m_text->setClearButtonEnabled(true);
    // The filter catches Enter, Shift+Enter and Esc in the text box.
    m_text->installEventFilter(this);
    layout->addWidget(m_text, 1);

    // Each button is appended to the layout, so the call order sets the row: previous, next,
    // status, close.
    const auto boton = [this, layout](const QString &ayuda, QStyle::StandardPixmap dibujo) {
        auto *b = new QToolButton(this);
        b->setToolTip(ayuda);
        b->setIcon(style()->standardIcon(dibujo));
        b->setAutoRaise(true);
        layout->addWidget(b);
        return b;
    };
    connect(boton(QStringLiteral("Anterior"), QStyle::SP_ArrowUp), &QToolButton::clicked, this,
            &FindBar::findPrevious);
    connect(boton(QStringLiteral("Siguiente"), QStyle::SP_ArrowDown), &QToolButton::clicked, this,
            &FindBar::findNext);
    layout->addWidget(m_status);
    connect(boton(QStringLiteral("Cerrar"), QStyle::SP_TitleBarCloseButton), &QToolButton::clicked, this,
            &FindBar::dismiss);
    // Editing the text clears a stale "No encontrado".
    connect(m_text, &QLineEdit::textChanged, this, [this] { m_status->clear(); });
    hide();
}

void FindBar::open()
{
    show();
    raise();
    m_text->setFocus();
    m_text->selectAll();
}

void FindBar::dismiss()
{
    hide();
    m_status->clear();
    // An empty search clears the highlight. No result is wanted, and WebBrowser::findText checks
    // for a null callback.
    m_browser->findText(QString(), false, nullptr);
    m_browser->setFocus();
}

void FindBar::findNext()
{
    find(false);
}

void FindBar::findPrevious()
{
    find(true);
}

void FindBar::find(bool backward)
{
    // An empty text searches nothing and emits no signal.
    if (m_text->text().isEmpty())
        return;
    // The result arrives after this call returns, and the QPointer lets it skip a bar deleted in
    // the meantime.
    QPointer<FindBar> self(this);
    m_browser->findText(m_text->text(), backward, [self](bool found) {
        if (!self)
            return;
        self->m_status->setText(found ? QString() : QStringLiteral("No encontrado"));
        emit self->searched(found);
    });
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift selects a backward search.
            find(key->modifiers() & Qt::ShiftModifier);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            dismiss();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
