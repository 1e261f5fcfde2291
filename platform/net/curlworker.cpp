#include "platform/net/curlworker.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/rununderway.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace net {

namespace {

// A job of a request is often over within a fraction of a millisecond, and
// the next one follows as soon: each side looks for the other's answer this
// long before it sleeps, so that a short job costs no wake-up of a sleeping
// thread.
constexpr auto kSpin = std::chrono::microseconds(300);

// Whether `ready` comes true within kSpin, yielding the processor meanwhile.
template <typename Ready>
bool spinFor(Ready ready)
{
    const auto until = std::chrono::steady_clock::now() + kSpin;
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace

struct CurlWorker::Impl
{
    std::mutex mutex;
    // The worker waits on `wake` for a job or its end; the caller on `done`.
    std::condition_variable wake;
    std::condition_variable done;
    std::thread thread;
    // Written under `mutex`; read without it while a side spins.
    std::atomic<const std::function<void()> *> job{nullptr};
    std::atomic<bool> finished{false};
    bool quit = false;
    bool running = false;
    // The job asked for its watch (wake()).
    bool woken = false;
    // The calling thread's event loop while it handles its events: the end
    // of the job and wake() wake it there.
    QAbstractEventDispatcher *dispatcher = nullptr;
    std::exception_ptr raised;

    mutable std::mutex socketsMutex;
    std::vector<curl_socket_t> sockets;
    bool refusing = false;

    void loop()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            if (!job && !quit) {
                lock.unlock();
                spinFor([this] { return job.load() != nullptr; });
                lock.lock();
            }
            wake.wait(lock, [this] { return job != nullptr || quit; });
            if (!job)
                return;
            const std::function<void()> *current = job;
            lock.unlock();
            std::exception_ptr error;
            try {
                (*current)();
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            raised = error;
            job = nullptr;
            finished = true;
            wakeCaller();
        }
    }

    // Under `mutex`.
    void wakeCaller()
    {
        done.notify_all();
        if (dispatcher)
            dispatcher->wakeUp();
    }

    // The calling thread's part of a job's run, from the first wait to the
    // job's end: one pass of the loop for each time it wakes.
    void await(const Waiting &waiting)
    {
        QAbstractEventDispatcher *events =
            waiting.events && QCoreApplication::instance() ? QAbstractEventDispatcher::instance() : nullptr;
        // What is handled meanwhile starts no other request to a server.
        const ui::WaitUnderWay wait;
        // Made when the watch first asks for a time while events run.
        std::unique_ptr<QTimer> timer;
        std::unique_lock<std::mutex> lock(mutex);
        dispatcher = events;
        bool ended = false;
        while (!finished) {
            // The program has ended (from an event handled here): the wait
            // returns as soon as the job does, which the cut ends at once.
            if (!ended && ui::ProgramEnded()) {
                ended = true;
                dispatcher = nullptr;
                events = nullptr;
                lock.unlock();
                cutSockets();
                lock.lock();
                continue;
            }
            woken = false;
            int next = -1;
            if (waiting.watch) {
                lock.unlock();
                next = waiting.watch();
                lock.lock();
            }
            if (finished || woken)
                continue;
            if (events) {
                if (next >= 0) {
                    if (!timer) {
                        timer = std::make_unique<QTimer>();
                        timer->setSingleShot(true);
                        timer->setTimerType(Qt::PreciseTimer);
                    }
                    timer->start(next);
                } else if (timer) {
                    timer->stop();
                }
                lock.unlock();
                ui::letEventsRun(QEventLoop::WaitForMoreEvents);
                lock.lock();
            } else if (next >= 0) {
                done.wait_for(lock, std::chrono::milliseconds(next), [this] { return finished.load() || woken; });
            } else {
                done.wait(lock, [this] { return finished.load() || woken; });
            }
        }
        dispatcher = nullptr;
    }

    void cutSockets()
    {
        std::lock_guard<std::mutex> lock(socketsMutex);
        refusing = true;
        for (const curl_socket_t s : sockets)
            ::shutdown(s, SHUT_RDWR);
    }

    static curl_socket_t openSocket(void *self, curlsocktype, curl_sockaddr *address)
    {
        Impl *d = static_cast<Impl *>(self);
        std::lock_guard<std::mutex> lock(d->socketsMutex);
        if (d->refusing)
            return CURL_SOCKET_BAD;
        const curl_socket_t s = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        if (s != CURL_SOCKET_BAD)
            d->sockets.push_back(s);
        return s;
    }

    static int closeSocket(void *self, curl_socket_t s)
    {
        Impl *d = static_cast<Impl *>(self);
        {
            std::lock_guard<std::mutex> lock(d->socketsMutex);
            d->sockets.erase(std::remove(d->sockets.begin(), d->sockets.end(), s), d->sockets.end());
        }
        return ::close(s);
    }
};

CurlWorker::CurlWorker() : d(std::make_unique<Impl>()) {}

CurlWorker::~CurlWorker()
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->quit = true;
    }
    d->wake.notify_all();
    if (d->thread.joinable())
        d->thread.join();
}

bool CurlWorker::run(const std::function<void()> &job, const Waiting &waiting)
{
    // A request asked for from inside another wait would hold that wait
    // past its own limit: it is refused, as one of the same worker is, and
    // so is any request once the program has ended.
    if (nestedRefused())
        return false;
    std::unique_lock<std::mutex> lock(d->mutex);
    if (d->running)
        return false;
    d->running = true;
    if (!d->thread.joinable())
        d->thread = std::thread([this] { d->loop(); });
    {
        std::lock_guard<std::mutex> sockets(d->socketsMutex);
        d->refusing = false;
    }
    d->job = &job;
    d->finished = false;
    d->raised = nullptr;
    d->wake.notify_all();
    lock.unlock();
    if (!spinFor([this] { return d->finished.load(); }))
        d->await(waiting);
    lock.lock();
    d->running = false;
    const std::exception_ptr raised = d->raised;
    d->raised = nullptr;
    lock.unlock();
    if (raised)
        std::rethrow_exception(raised);
    return true;
}

bool CurlWorker::run(const std::function<void()> &job)
{
    return run(job, Waiting());
}

bool CurlWorker::finish(const std::function<void()> &job, const Waiting &waiting)
{
    if (!nestedRefused())
        return run(job, waiting);
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (d->running)
            return false;
    }
    // Nothing of this worker runs: the job may run here, with nothing left
    // to wait for on the cut sockets.
    cut();
    job();
    return true;
}

bool CurlWorker::nestedRefused()
{
    return ui::WaitUnderWay::active() || ui::ProgramEnded();
}

bool CurlWorker::busy() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->running;
}

void CurlWorker::wake()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->woken = true;
    d->wakeCaller();
}

void CurlWorker::track(CURL *easy)
{
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &Impl::openSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, d.get());
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &Impl::closeSocket);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, d.get());
}

void CurlWorker::cut()
{
    d->cutSockets();
}

qint64 CurlWorker::unacknowledgedBytes() const
{
    std::lock_guard<std::mutex> lock(d->socketsMutex);
    qint64 total = 0;
    for (const curl_socket_t s : d->sockets) {
        int queued = 0;
        if (::ioctl(s, SIOCOUTQ, &queued) == 0 && queued > 0)
            total += queued;
    }
    return total;
}

} // namespace net
