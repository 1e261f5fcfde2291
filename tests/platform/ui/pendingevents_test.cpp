#include "platform/ui/pendingevents.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>

#include <gtest/gtest.h>

#include <thread>

namespace {

class Contador : public QObject
{
public:
    int recibidos = 0;

protected:
    void customEvent(QEvent *) override { ++recibidos; }
};

void publica(Contador &c)
{
    QCoreApplication::postEvent(&c, new QEvent(QEvent::User));
}

} // namespace

TEST(PendingEvents, RunFirstThenOnlyOnceTheIntervalHasPassed)
{
    Contador c;
    PendingEvents eventos;
    QElapsedTimer desde; // started before the interval is
    desde.start();
    publica(c);
    eventos.letRun();
    EXPECT_EQ(c.recibidos, 1) << "the first call runs the events";

    // Within the interval, however many calls come, nothing runs (unless
    // the machine stalled this thread past it).
    publica(c);
    for (int i = 0; i < 4 * PendingEvents::kCallsPerLook; ++i)
        eventos.letRun();
    if (!desde.hasExpired(PendingEvents::kIntervalMs)) {
        EXPECT_EQ(c.recibidos, 1);
    } else {
        QCoreApplication::processEvents();
        c.recibidos = 1;
        publica(c);
    }

    // Once it has passed, within the calls between two looks at the clock.
    std::this_thread::sleep_for(std::chrono::milliseconds(PendingEvents::kIntervalMs + 5));
    for (int i = 0; i < PendingEvents::kCallsPerLook; ++i)
        eventos.letRun();
    EXPECT_EQ(c.recibidos, 2);
    QCoreApplication::processEvents();
}
