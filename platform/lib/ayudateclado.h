#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QLineEdit;
class QWidget;

// Keyboard helpers of the data-entry windows. Keys are Qt key codes
// (Qt::Key_Return...); typed characters are Unicode code points.
class AyudaTeclado
{
public:
    // The property that names a control's data field.
    static constexpr const char *kDataField = "dataField";
    // The property that says what a text box accepts, read by FiltraTecla:
    // "entero" digits only; "numero" digits, "-" and one decimal separator
    // ("," and "." both type the regional one); "fecha" digits and "/" ("-"
    // and "." type "/"); "mayusculas" letters in upper case. Any other value,
    // or none, accepts every character.
    static constexpr const char *kTipoCampo = "tipoCampo";

    // True for a key that ends the editing of a field: Enter, Return, Up,
    // Down, Tab and Backtab.
    bool EsTeclaMovimiento(int key) const;
    // Moves the focus from `from` (the focused control when null) to the next
    // control of its window (Enter, Return, Down, Tab) or the previous one
    // (Up, Backtab), skipping hidden, disabled and unfocusable ones. True when
    // the focus moved.
    bool MueveFoco(int key, QWidget *from = nullptr) const;
    // Filters a character typed into `edit` by its kTipoCampo property: the
    // code may be changed; a dropped character leaves 0 in `charCode` and
    // returns false. Control characters (Backspace, Enter, Esc...) pass.
    bool FiltraTecla(QLineEdit *edit, int &charCode) const;
    // The index of the control whose kDataField property equals `field`
    // without regard to letter case; -1 when none.
    template <class W>
    int IndiceControl(const QString &field, const QList<W *> &controls) const
    {
        for (qsizetype i = 0; i < controls.size(); ++i) {
            if (tieneCampo(controls.at(i), field))
                return static_cast<int>(i);
        }
        return -1;
    }
    // A text whose first character is the regional decimal separator.
    QString CaracterDecimal() const;

private:
    static bool tieneCampo(const QObject *control, const QString &field);
};
