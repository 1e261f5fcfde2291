#include "platform/ui/limitetecleo.h"

#include <QLineEdit>

namespace ui {

LimiteTecleo::LimiteTecleo(QLineEdit *caja, int maximo)
    : QValidator(caja), m_caja(caja), m_maximo(maximo), m_previo(caja->text())
{
    connect(caja, &QLineEdit::textChanged, this, [this](const QString &texto) { m_previo = texto; });
}

void LimiteTecleo::aplica(QLineEdit *caja, int maximo)
{
    auto *anterior = qobject_cast<LimiteTecleo *>(const_cast<QValidator *>(caja->validator()));
    if (maximo <= 0) {
        caja->setValidator(nullptr);
    } else if (anterior) {
        anterior->m_maximo = maximo;
        return;
    } else {
        caja->setValidator(new LimiteTecleo(caja, maximo));
    }
    delete anterior;
}

int LimiteTecleo::de(const QLineEdit *caja)
{
    const auto *limite = qobject_cast<const LimiteTecleo *>(caja->validator());
    return limite ? limite->m_maximo : 0;
}

QValidator::State LimiteTecleo::validate(QString &texto, int &posicion) const
{
    // The box calls this after every change, and with its own text when it
    // asks whether that is acceptable: it always is. Only an edit of the
    // person's (the box is modified since the program last set it) that
    // takes the text past the limit keeps just what fits of what it added.
    if (texto.size() <= m_maximo || texto == m_previo || !m_caja->isModified())
        return Acceptable;
    const QString &viejo = m_previo;
    // What follows the cursor is what the edit left in place, unless the
    // edit was of another kind: then the longest common end.
    qsizetype fin = texto.size() - posicion;
    if (fin < 0 || fin > viejo.size() || QStringView(texto).right(fin) != QStringView(viejo).right(fin)) {
        fin = 0;
        while (fin < viejo.size() && fin < texto.size() && viejo.at(viejo.size() - 1 - fin) == texto.at(texto.size() - 1 - fin))
            ++fin;
    }
    const qsizetype tope = qMin(viejo.size(), texto.size()) - fin;
    qsizetype inicio = 0;
    while (inicio < tope && viejo.at(inicio) == texto.at(inicio))
        ++inicio;
    const qsizetype agregado = texto.size() - fin - inicio;
    const qsizetype queda = inicio + fin;
    const qsizetype cabe = qMax<qsizetype>(0, m_maximo - queda);
    if (agregado <= cabe)
        return Acceptable;
    texto = viejo.left(inicio) + texto.mid(inicio, cabe) + viejo.right(fin);
    posicion = int(inicio + cabe);
    return Acceptable;
}

} // namespace ui
