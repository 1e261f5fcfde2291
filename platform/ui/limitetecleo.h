#pragma once

#include <QString>
#include <QValidator>

class QLineEdit;

namespace ui {

// A maximum length that limits what a person types into a line edit, as a
// Windows edit control's limit does: typing, pasting or dropping adds only
// what fits within it (nothing once the text is that long or longer),
// deleting is always possible, and text that the program puts into the box
// (setText) is never cut. In place of QLineEdit::setMaxLength, which cuts
// the program's text as well, and of any other validator of the box.
class LimiteTecleo : public QValidator
{
    Q_OBJECT

public:
    // Sets the limit of `caja` (characters, UTF-16 units), or removes it for
    // 0 or less.
    static void aplica(QLineEdit *caja, int maximo);
    // The limit of `caja`; 0 when it has none.
    static int de(const QLineEdit *caja);

    State validate(QString &texto, int &posicion) const override;

private:
    LimiteTecleo(QLineEdit *caja, int maximo);

    QLineEdit *m_caja;
    int m_maximo;
    // The box's text before the edit under way.
    QString m_previo;
};

} // namespace ui
