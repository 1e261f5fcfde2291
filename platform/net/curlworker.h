#pragma once

#include <curl/curl.h>

#include <functional>
#include <memory>

// Runs libcurl's waits on a thread of its own, so that the thread of the
// windows never waits on a server: run() hands a job (a request driven to
// its end) to the worker's thread and, until the job has ended, calls an
// idle function on the calling thread every few milliseconds, where the
// caller lets its windows paint and keeps its own deadlines.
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

    // The idle function is called this often by default.
    static constexpr int kIdleMilliseconds = 20;

    // Runs `job` on the worker's thread and returns when it has ended; an
    // exception it raises is raised again here. Meanwhile `idle` (when set)
    // is called on the calling thread every `idleMilliseconds`, first once
    // that long has passed: a job that ends sooner calls it never. False,
    // with nothing run, when a job of this worker is under way already (a
    // call from inside `idle`). Each run() lifts the refusal of new sockets
    // that an earlier cut() set. `job` must not touch windows.
    bool run(const std::function<void()> &job, const std::function<void()> &idle = {},
             int idleMilliseconds = kIdleMilliseconds);
    bool busy() const;

    // libcurl opens and closes the sockets of `easy` through this worker
    // from now on (its open- and close-socket options), so that cut()
    // reaches them. Several handles may share one worker.
    void track(CURL *easy);
    // From any thread: shuts down every socket tracked now (reading,
    // writing and a connect under way fail at once), and refuses the
    // sockets asked for until the next run(). The sockets stay open until
    // libcurl closes them.
    void cut();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace net
