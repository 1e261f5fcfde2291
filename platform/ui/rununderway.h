#pragma once

#include <QEventLoop>

#include <functional>

class QObject;
class QWidget;

// A command of a window that waits on servers (a send, an upload, an FTP
// command, a batch job) runs as one piece: the windows keep painting and
// their timers keep running, but nothing the operator does reaches them
// before the run ends; a request to a server asked for meanwhile is refused
// as busy, and the actions put off with whenIdle() (a page link's handler,
// a held close) wait for the end. A statement that waits for another
// workstation's lock on the embedded database waits the same way (this
// layer installs the database's lock-wait hook).
namespace ui {

// A run under way, for its scope (runs nest; the outermost one counts).
// While one lives, the operator's keys, clicks, wheel turns and drops on the
// windows that were on screen when it began are dropped, as on a disabled
// window; a window shown during the run (its own message boxes, dialogs and
// notices) takes them. A close of one of those windows is held and done
// once the run has ended. The run's owner window decides on its own close
// (its closeEvent sees it: see CloseWhenIdle).
class RunUnderWay
{
public:
    explicit RunUnderWay(QWidget *owner = nullptr);
    ~RunUnderWay();
    RunUnderWay(const RunUnderWay &) = delete;
    RunUnderWay &operator=(const RunUnderWay &) = delete;

    static bool active();
};

// A loop that lets pending events run while it waits (on a server, between
// the steps of a run), for its scope, on this thread.
class WaitUnderWay
{
public:
    WaitUnderWay();
    ~WaitUnderWay();
    WaitUnderWay(const WaitUnderWay &) = delete;
    WaitUnderWay &operator=(const WaitUnderWay &) = delete;

    static bool active();
};

// The program's own close of a window it manages (not the operator's): done
// at once, also while a run holds the closes of the windows open when it
// began. Returns what QWidget::close() returns.
bool closeByProgram(QWidget *window);

// Lets the pending events run once, as a wait: with `flags`, the operator's
// input excluded (it waits for the event loop), except while a run is under
// way, whose input is taken in now so that it is dropped and never acted
// on after the run.
void letEventsRun(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

// Runs `action` at once when no run and no wait is under way; otherwise it
// is kept and run on the event loop once the last of them has ended (and
// kept again if another has begun by then). Nothing runs once `context` is
// gone, nor once the program has ended (ui::EndProgram), kept or not.
void whenIdle(QObject *context, std::function<void()> action);

} // namespace ui
