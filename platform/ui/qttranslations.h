#pragma once

namespace ui {

// Installs Qt's own Spanish texts (the standard buttons of message boxes
// and dialogs: "Sí", "No", "Cancelar", ...) from Qt's translations folder on
// the running application; once per process. False when the catalogue is
// not installed: Qt's texts then stay in English.
bool installQtSpanish();

// The program's language for Qt's widgets, set once at start-up before any
// window: Spanish (Argentina) as the default locale, so that calendars,
// spin boxes and the print dialogs name months and days in Spanish and
// start the week on Monday, and Qt's own texts in Spanish
// (installQtSpanish). The texts the program formats itself keep following
// the regional settings (platform/text/regional.h). False when Qt's Spanish
// texts are not installed.
bool installSpanish();

} // namespace ui
