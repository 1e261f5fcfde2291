/*
 * Keyboard behaviour for data-entry forms. It tells which keys end a field, moves the focus along
 * the window's tab order, filters typed characters by each line edit's tipoCampo property, and
 * finds a control by its dataField property. The filter and CaracterDecimal both take the decimal
 * separator from Regional::current(), so they follow the same regional setting.
 */
#include "platform/lib/ayudateclado.h"

#include "platform/text/regional.h"

#include <QApplication>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>

bool AyudaTeclado::EsTeclaMovimiento(int key) const
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        return false;
    }
}

bool AyudaTeclado::MueveFoco(int key, QWidget *from) const
{
    bool forward = true;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
    case Qt::Key_Tab:
        break;
    case Qt::Key_Up:
    case Qt::Key_Backtab:
        forward = false;
        break;
    default:
        return false;
    }
    // With no widget given and nothing focused, there is nowhere to start from and the call
    // returns false.
    QWidget *start = from ? from : QApplication::focusWidget();
    if (!start)
        return false;
    QWidget *window = start->window();
    QWidget *candidate = start;
    // The focus chain is a ring over every widget of the application's
    // windows; the bound only guards against a broken ring.
    for (int guard = 0; guard < 100000; ++guard) {
        candidate = forward ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        // Coming back to start means no other control qualifies.
        if (!candidate || candidate == start)
            return false;
        // The chain runs through every window, so controls of other windows are skipped here. A
        // widget with a focus proxy is passed over.
        if (candidate->window() == window && candidate->isEnabled() && candidate->isVisibleTo(window)
            && (candidate->focusPolicy() & Qt::TabFocus) && !candidate->focusProxy()) {
            candidate->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

bool AyudaTeclado::FiltraTecla(QLineEdit *edit, int &charCode) const
{
    // Control characters, and any character when there is no edit, pass unfiltered.
    if (charCode < 0x20 || charCode == 0x7F || !edit)
        return true;
    const QString kind = edit->property(kTipoCampo).toString().trimmed().toLower();
    const char32_t c = static_cast<char32_t>(charCode);
    const bool digit = c >= U'0' && c <= U'9';
    auto drop = [&charCode] {
        charCode = 0;
        return false;
    };

    // "entero" rejects "-" as well, so only digits can be typed.
    if (kind == QLatin1String("entero"))
        return digit ? true : drop();
    if (kind == QLatin1String("numero")) {
        if (digit || c == U'-')
            return true;
        if (c != U',' && c != U'.')
            return drop();
        const QChar separator = Regional::current().decimalSeparator;
        // The text as it will be once the typed character replaces the
        // selection.
        QString remaining = edit->text();
        // Example, with "," as the regional separator: if the text "1,5" is wholly selected and
        // "," is typed, the remaining text is "", so the separator is accepted. With nothing
        // selected it would be dropped.
        if (edit->hasSelectedText())
            remaining.remove(edit->selectionStart(), edit->selectedText().size());
        if (remaining.contains(separator))
            return drop();
        // Either "," or "." is typed as the regional separator.
        charCode = separator.unicode();
        return true;
    }
    if (kind == QLatin1String("fecha")) {
        if (digit || c == U'/')
            return true;
        if (c == U'-' || c == U'.') {
            charCode = '/';
            return true;
        }
        return drop();
    }
    if (kind == QLatin1String("mayusculas")) {
        // When upper-casing gives more than one character (as "ß" gives "SS"), the character is
        // kept as typed.
        const QString upper = QString::fromUcs4(&c, 1).toUpper();
        if (upper.size() == 1)
            charCode = upper.at(0).unicode();
        return true;
    }
    return true;
}

QString AyudaTeclado::CaracterDecimal() const
{
    return QString(Regional::current().decimalSeparator);
}

bool AyudaTeclado::tieneCampo(const QObject *control, const QString &field)
{
    if (!control)
        return false;
    // A control without the property gives an invalid QVariant and never matches.
    const QVariant value = control->property(kDataField);
    return value.isValid() && value.toString().compare(field, Qt::CaseInsensitive) == 0;
}
