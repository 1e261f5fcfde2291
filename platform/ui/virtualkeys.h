#pragma once

class QKeyEvent;

// The classic virtual-key codes with which the windows' key handlers work:
// one mapping from Qt's keys, so that a handler written against these codes
// reads as its rules are stated. Letters give their capital's code whatever
// the shift state; the digits of the numeric keypad and its signs have codes
// of their own.
namespace ui {

constexpr int vbKeyBack = 8;
constexpr int vbKeyTab = 9;
constexpr int vbKeyReturn = 13;
constexpr int vbKeyShift = 16;
constexpr int vbKeyControl = 17;
constexpr int vbKeyMenu = 18; // Alt
constexpr int vbKeyPause = 19;
constexpr int vbKeyCapital = 20;
constexpr int vbKeyEscape = 27;
constexpr int vbKeySpace = 32;
constexpr int vbKeyPageUp = 33;
constexpr int vbKeyPageDown = 34;
constexpr int vbKeyEnd = 35;
constexpr int vbKeyHome = 36;
constexpr int vbKeyLeft = 37;
constexpr int vbKeyUp = 38;
constexpr int vbKeyRight = 39;
constexpr int vbKeyDown = 40;
constexpr int vbKeyPrint = 42;
constexpr int vbKeyInsert = 45;
constexpr int vbKeyDelete = 46;
constexpr int vbKeyHelp = 47;
constexpr int vbKey0 = 48; // to vbKey0 + 9
constexpr int vbKeyA = 65; // to vbKeyA + 25
constexpr int vbKeyNumpad0 = 96; // to vbKeyNumpad0 + 9
constexpr int vbKeyMultiply = 106;
constexpr int vbKeyAdd = 107;
constexpr int vbKeySeparator = 108;
constexpr int vbKeySubtract = 109;
constexpr int vbKeyDecimal = 110;
constexpr int vbKeyDivide = 111;
constexpr int vbKeyF1 = 112; // to vbKeyF1 + 23 (F24)
constexpr int vbKeyF5 = 116;
constexpr int vbKeyF12 = 123;
// Signs of the main keyboard (their codes lie above the function keys).
constexpr int vbKeyOemSign = 186;

// The code of the key of a key press; 0 for a key without one.
int virtualKey(const QKeyEvent &event);

// Shift state bits of a key press as the classic handlers receive them:
// 1 Shift, 2 Ctrl, 4 Alt.
int shiftState(const QKeyEvent &event);

} // namespace ui
