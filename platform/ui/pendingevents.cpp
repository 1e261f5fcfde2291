#include "platform/ui/pendingevents.h"

#include <QCoreApplication>

void PendingEvents::letRun()
{
    if (m_last.isValid() && (++m_calls % m_callsPerLook != 0 || !m_last.hasExpired(kIntervalMs)))
        return;
    QCoreApplication::processEvents();
    m_last.start();
}
