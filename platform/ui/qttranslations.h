#pragma once

namespace ui {

// Installs Qt's own Spanish texts (the standard buttons of message boxes
// and dialogs: "Sí", "No", "Cancelar", ...) from Qt's translations folder on
// the running application; once per process. False when the catalogue is
// not installed: Qt's texts then stay in English.
bool installQtSpanish();

} // namespace ui
