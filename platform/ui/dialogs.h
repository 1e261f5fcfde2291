#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

// Every message box, question, input box and error dialog of the program
// goes through here, so that tests answer them and check their texts. The
// styles and answers are the classic message-box values.
namespace ui {

// Buttons (add one icon and optionally a default button).
constexpr int vbOKOnly = 0;
constexpr int vbOKCancel = 1;
constexpr int vbAbortRetryIgnore = 2;
constexpr int vbYesNoCancel = 3;
constexpr int vbYesNo = 4;
constexpr int vbRetryCancel = 5;
// Icons.
constexpr int vbCritical = 16;
constexpr int vbQuestion = 32;
constexpr int vbExclamation = 48;
constexpr int vbInformation = 64;
// Default button.
constexpr int vbDefaultButton1 = 0;
constexpr int vbDefaultButton2 = 256;
constexpr int vbDefaultButton3 = 512;
// Answers.
constexpr int vbOK = 1;
constexpr int vbCancel = 2;
constexpr int vbAbort = 3;
constexpr int vbRetry = 4;
constexpr int vbIgnore = 5;
constexpr int vbYes = 6;
constexpr int vbNo = 7;

// The implementation that shows dialogs: Qt windows in the program, scripted
// answers in tests.
class Dialogs
{
public:
    virtual ~Dialogs() = default;
    // Modal message box; returns the answer of the pressed button.
    virtual int msgBox(const QString &prompt, int style, const QString &title) = 0;
    // Modal input box; nothing when cancelled. `masked` hides what is typed.
    virtual std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                            const QString &defaultText, bool masked) = 0;
};

// The current implementation (the Qt one unless a test installed another).
Dialogs &dialogs();
// Installs an implementation; returns the previous one.
std::unique_ptr<Dialogs> setDialogs(std::unique_ptr<Dialogs> implementation);

// Shortcuts through the current implementation. Once the program has ended
// (EndProgram) nothing is shown: a message box gives its OK, No or Cancel
// answer at once and an input box is cancelled.
int MsgBox(const QString &prompt, int style = vbOKOnly, const QString &title = QString());
std::optional<QString> InputBox(const QString &prompt, const QString &title = QString(),
                                const QString &defaultText = QString(), bool masked = false);

// A message the operator must read even when the program ends meanwhile (a
// mail that left without its log row): shown at once while the program
// runs; once it has ended, kept and shown by ShowMessagesAtEnd(), after the
// windows and the event loops have gone.
void MsgBoxAtEnd(const QString &prompt, int style = vbOKOnly, const QString &title = QString());
// Shows, in order, the messages kept since the program ended (main() calls
// it once its event loop has returned) and forgets them.
void ShowMessagesAtEnd();

// Ends the program at once, as the classic "End" statement: no window's
// closing handling runs. Tests install a handler to observe it. Without one
// the program's windows are hidden and its event loops left, so that main()
// returns `code` and the program ends as after its last window closed;
// meanwhile no further dialog is shown (see MsgBox). Without an application
// the process exits with `code`.
void EndProgram(int code = 0);
std::function<void(int)> setEndProgramHandler(std::function<void(int)> handler);
// EndProgram has ended the program (not through a handler), and its code.
bool ProgramEnded();
int ProgramEndCode();

} // namespace ui
