#pragma once

namespace ui {

// Puts the mouse pointer back to the default arrow: every override cursor
// of the application is removed. Nothing without a widget application.
void PunteroNormal();

} // namespace ui
