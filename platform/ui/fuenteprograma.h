#pragma once

namespace ui {

// The program's interface font, set once at start-up before any window:
// the platform's default family at 8 points. The windows are laid out in
// the suite's units (15 twips to a pixel) for an 8-point interface font.
void installProgramFont();

} // namespace ui
