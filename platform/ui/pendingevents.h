#pragma once

#include <QElapsedTimer>

// Lets the pending window events run from inside a long loop on the
// user-interface thread, at most once every few milliseconds: handled that
// often, keys, clicks and repaints are taken in without a delay anyone can
// see, and a loop over thousands of short steps does not spend its time
// asking an empty event queue.
class PendingEvents
{
public:
    // The shortest time between two runs.
    static constexpr qint64 kIntervalMs = 10;
    // The clock is looked at every this many calls by default: the loops
    // that call take microseconds a step, and reading the clock costs as
    // much as a short step.
    static constexpr int kCallsPerLook = 8;

    // callsPerLook: 1 for a caller whose steps may be long, so that it never
    // waits for further calls to have its events run.
    explicit PendingEvents(unsigned callsPerLook = kCallsPerLook) : m_callsPerLook(callsPerLook) {}

    // Runs the pending events on the first call, and then whenever the last
    // run is kIntervalMs or more ago (seen at every callsPerLook-th call).
    void letRun();

private:
    QElapsedTimer m_last;
    unsigned m_callsPerLook;
    unsigned m_calls = 0;
};
