#include "platform/ui/rununderway.h"

#include "platform/db/lockwait.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <utility>
#include <vector>

namespace ui {

namespace {

// Runs belong to the windows' thread; waits are counted per thread, so that
// a worker thread's waits never stand for the windows'.
int runs = 0;
thread_local int waits = 0;
// The window the program is closing itself (closeByProgram).
QWidget *closingByProgram = nullptr;

bool idle()
{
    return runs == 0 && waits == 0;
}

struct Parked
{
    QPointer<QObject> context;
    std::function<void()> action;
};

// Actions put off by whenIdle() (the windows' thread only).
std::vector<Parked> &parked()
{
    static std::vector<Parked> list;
    return list;
}

// `action` through whenIdle() on the event loop, while `context` lives.
void post(QObject *context, std::function<void()> action)
{
    QMetaObject::invokeMethod(
        context, [context, action = std::move(action)] { whenIdle(context, action); }, Qt::QueuedConnection);
}

// Once nothing is under way, the actions put off go to the event loop: never
// from inside the code whose run or wait has just ended.
void release()
{
    // Once the program has ended nothing put off runs.
    if (ProgramEnded())
        parked().clear();
    if (!idle() || parked().empty())
        return;
    std::vector<Parked> items;
    items.swap(parked());
    for (Parked &p : items) {
        if (p.context)
            post(p.context, std::move(p.action));
    }
}

// The window an event's receiver belongs to (nullptr for a receiver outside
// any widget, such as a window of the platform, which hands its input on to
// its widget).
QWidget *windowOf(QObject *receiver)
{
    for (QObject *o = receiver; o; o = o->parent()) {
        if (o->isWidgetType())
            return static_cast<QWidget *>(o)->window();
    }
    return nullptr;
}

bool holds(const QList<QPointer<QWidget>> &list, const QWidget *w)
{
    for (const QPointer<QWidget> &p : list) {
        if (p && p == w)
            return true;
    }
    return false;
}

// The application's filter while a run is under way.
class InputHold : public QObject
{
public:
    using QObject::QObject;

    // The windows on screen when the outermost run began, the runs' owners
    // and the closes held for after the run.
    QList<QPointer<QWidget>> open;
    QList<QPointer<QWidget>> owners;
    QList<QPointer<QWidget>> held;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            if (!holds(open, windowOf(watched)))
                return false;
            event->ignore();
            return true;
        case QEvent::ShortcutOverride:
            if (!holds(open, windowOf(watched)))
                return false;
            // Taken as a plain key, which is then dropped: no shortcut of the
            // window fires.
            event->accept();
            return true;
        case QEvent::Close: {
            auto *w = qobject_cast<QWidget *>(watched);
            if (!w || w == closingByProgram || !w->isWindow() || !holds(open, w) || holds(owners, w))
                return false;
            event->ignore();
            if (!holds(held, w))
                held << w;
            return true;
        }
        default:
            return false;
        }
    }
};

QPointer<InputHold> &inputHold()
{
    static QPointer<InputHold> hold;
    return hold;
}

// A statement waiting for another workstation's lock on the database lets
// the windows paint, as a wait of a run does: the operator's input is
// dropped, a close is held, and nothing put off runs inside it (a statement
// asked for by an event it handles is refused by the database layer). Once
// the program has ended the wait ends.
bool waitOnDatabaseLock()
{
    if (ProgramEnded())
        return false;
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    // Off the windows' thread, or inside another wait (whose limit holds and
    // whose events are not taken in again here): the wait only sleeps.
    if (!app || QThread::currentThread() != app->thread() || WaitUnderWay::active())
        return true;
    const RunUnderWay run;
    letEventsRun();
    return !ProgramEnded();
}

[[maybe_unused]] const bool databaseLockWaits = (ado::setLockWaitHook(&waitOnDatabaseLock), true);

} // namespace

RunUnderWay::RunUnderWay(QWidget *owner)
{
    if (runs++ == 0) {
        if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
            // Owned by the application, so it goes with it.
            if (!inputHold())
                inputHold() = new InputHold(app);
            InputHold &hold = *inputHold();
            hold.open.clear();
            hold.owners.clear();
            // A window shown later, made before or not, is the run's own.
            const QWidgetList windows = QApplication::topLevelWidgets();
            for (QWidget *w : windows) {
                if (w->isVisible())
                    hold.open << w;
            }
            app->installEventFilter(&hold);
        }
    }
    if (owner && inputHold())
        inputHold()->owners << owner;
}

RunUnderWay::~RunUnderWay()
{
    if (--runs > 0)
        return;
    if (InputHold *hold = inputHold()) {
        QCoreApplication::instance()->removeEventFilter(hold);
        const QList<QPointer<QWidget>> held = std::exchange(hold->held, {});
        hold->open.clear();
        hold->owners.clear();
        if (!ProgramEnded()) {
            for (const QPointer<QWidget> &w : held) {
                if (w)
                    post(w, [w = w.data()] { w->close(); });
            }
        }
    }
    release();
}

bool RunUnderWay::active()
{
    return runs > 0;
}

WaitUnderWay::WaitUnderWay()
{
    ++waits;
}

WaitUnderWay::~WaitUnderWay()
{
    if (--waits == 0)
        release();
}

bool WaitUnderWay::active()
{
    return waits > 0;
}

bool closeByProgram(QWidget *window)
{
    if (!window)
        return false;
    QWidget *const before = std::exchange(closingByProgram, window);
    const bool closed = window->close();
    closingByProgram = before;
    return closed;
}

void letEventsRun(QEventLoop::ProcessEventsFlags flags)
{
    const WaitUnderWay wait;
    if (RunUnderWay::active())
        flags &= ~QEventLoop::ProcessEventsFlags(QEventLoop::ExcludeUserInputEvents);
    else
        flags |= QEventLoop::ExcludeUserInputEvents;
    QCoreApplication::processEvents(flags);
}

void whenIdle(QObject *context, std::function<void()> action)
{
    if (!context || !action || ProgramEnded())
        return;
    if (idle()) {
        action();
        return;
    }
    parked().push_back(Parked{context, std::move(action)});
}

} // namespace ui
