#pragma once

#include "platform/lib/autoinstance.h"
#include "platform/text/variant.h"

#include <QString>

#include <memory>

class CartelDisplay;

// The progress notice: a borderless, translucent window with up to three
// lines, a turning wheel and an optional cancel button.
class Dll_Display
{
public:
    Dll_Display();
    ~Dll_Display();

    void CartelInicio(const QString &Titulo, qint16 PermiteCancelar);
    // Lines not passed (Empty variants) keep their text. Cancelado: true once
    // the cancel button was pressed.
    void CartelMostrar(bool &Cancelado, const Variant &L1 = Variant(), const Variant &l2 = Variant(),
                       const Variant &l3 = Variant());
    void CartelCerrar();
    void setSiempre_Visible(bool vNewValue);

    // For tests: the window, when one exists.
    CartelDisplay *ventana() const;

private:
    CartelDisplay *window();
    std::unique_ptr<CartelDisplay> m_window;
};

extern AutoInstance<Dll_Display> gDisplay;
