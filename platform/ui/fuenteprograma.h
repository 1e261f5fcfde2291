#pragma once

namespace ui {

// The program's interface font, set once at start-up before any window:
// the platform's default family at 8 points. The windows are laid out in
// the suite's units (15 twips to a pixel) for an 8-point interface font,
// and grow where this font needs more room than they were designed with.
void installProgramFont();

} // namespace ui
