#pragma once

#include "platform/ui/rununderway.h"

#include <QPointer>
#include <QWidget>

class QCloseEvent;

// Keeps a window from being closed, and so deleted, while one of its
// operations is under way: a close asked for meanwhile (from an event that a
// wait on a server lets run) is put off until the outermost operation has
// ended, and done then. Each operation is a run (RunUnderWay) owned by the
// window: the operator's input waits for its end.
//
//   void Ventana::closeEvent(QCloseEvent *e) {
//       if (m_cierre.postpone(e)) return;   // closes when the work ends
//       ...
//   }
//   void Ventana::cmdAlgo_Click() {
//       CloseWhenIdle::Busy busy(m_cierre);
//       ...                                  // may wait on a server
//   }
class CloseWhenIdle
{
public:
    explicit CloseWhenIdle(QWidget *window) : m_window(window) {}

    // An operation of the window under way, for its scope.
    class Busy
    {
    public:
        explicit Busy(CloseWhenIdle &owner);
        ~Busy();
        Busy(const Busy &) = delete;
        Busy &operator=(const Busy &) = delete;

    private:
        CloseWhenIdle &m_owner;
        ui::RunUnderWay m_run;
    };

    bool busy() const { return m_depth > 0; }
    // From the window's closeEvent: true when an operation is under way;
    // the event is then ignored, and the window closes once the operations
    // have ended.
    bool postpone(QCloseEvent *event);

private:
    QPointer<QWidget> m_window;
    int m_depth = 0;
    bool m_pending = false;
};
