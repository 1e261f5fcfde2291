#pragma once

#include <QtGlobal>

#include <curl/curl.h>

#include <functional>
#include <memory>

// Runs libcurl's waits on a thread of its own, so that the thread of the
// windows never waits on a server: run() hands a job (a request driven to
// its end) to the worker's thread, and the calling thread sleeps until
// there is something to do: the job's end, news the job gives (wake()), a
// time its watch asked for, or, when it lets them run, its own events
// (timers, posted events, paints).
//
// It also keeps the sockets that libcurl opens for the handles it tracks,
// so that a connection that stalled can be cut: cut() shuts them down, every
// wait on them ends at once, and libcurl closes them without waiting for a
// goodbye the server will not give (no reply to QUIT awaited).
namespace net {

class CurlWorker
{
public:
    CurlWorker();
    // Waits for a job under way to end (cut() it first when it must not be
    // waited for), then ends the thread.
    ~CurlWorker();
    CurlWorker(const CurlWorker &) = delete;
    CurlWorker &operator=(const CurlWorker &) = delete;

    // How the calling thread spends a job's run.
    struct Waiting
    {
        // Called on the calling thread when the job has not ended at once,
        // and again each time the thread wakes while it runs: at wake(),
        // after its events were handled, and when the time the watch asked
        // for has come. It answers the milliseconds until it wants to be
        // called again; a negative number: only when something else wakes
        // the thread.
        std::function<int()> watch;
        // The calling thread handles its own events while it waits, as its
        // event loop would (timers, posted events, paints; the operator's
        // input waits for the end of the job). Without an event loop on the
        // thread it sleeps as without this.
        bool events = false;
    };

    // Runs `job` on the worker's thread and returns when it has ended; an
    // exception it raises is raised again here. False, with nothing run,
    // when a job of this worker is under way already (a call from the watch
    // or from an event handled meanwhile), when any other wait is under way
    // on the calling thread (ui::WaitUnderWay: a call from an event that
    // wait handles), which this one would hold past its limits, or once the
    // program has ended (ui::EndProgram). When the program ends during the
    // run (from an event handled meanwhile), the job's sockets are cut and
    // the run returns as soon as the job has ended. Each run() lifts the
    // refusal of new sockets that an earlier cut() set. `job` must not
    // touch windows.
    bool run(const std::function<void()> &job, const Waiting &waiting);
    // The same, the calling thread sleeping until the job's end.
    bool run(const std::function<void()> &job);
    // For a job that ends a connection (its goodbye, the cleanup of the
    // handles): as run(); where run() would refuse because another wait is
    // under way, the sockets are cut and the job runs on the calling thread
    // at once. False, with nothing run, only while a job of this worker is
    // under way.
    bool finish(const std::function<void()> &job, const Waiting &waiting);
    // A run() from here would be refused as nested in another wait, or
    // because the program has ended.
    static bool nestedRefused();
    bool busy() const;
    // From the job: the calling thread wakes and calls the watch soon.
    void wake();

    // libcurl opens and closes the sockets of `easy` through this worker
    // from now on (its open- and close-socket options), so that cut()
    // reaches them. Several handles may share one worker.
    void track(CURL *easy);
    // From any thread: shuts down every socket tracked now (reading,
    // writing and a connect under way fail at once), and refuses the
    // sockets asked for until the next run(). The sockets stay open until
    // libcurl closes them.
    void cut();
    // From any thread: the bytes written to the tracked sockets that their
    // peers have not taken yet (still in this side's send queues).
    qint64 unacknowledgedBytes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace net
