/*
 * Nested Busy scopes count the window's operations; a close that postpone refused is carried out
 * by the outermost Busy's destructor.
 */
#include "platform/ui/closewhenidle.h"

#include <QCloseEvent>

CloseWhenIdle::Busy::Busy(CloseWhenIdle &owner) : m_owner(owner), m_run(owner.m_window.data())
{
    ++m_owner.m_depth;
}

CloseWhenIdle::Busy::~Busy()
{
    if (--m_owner.m_depth > 0 || !m_owner.m_pending)
        return;
    // Cleared first: close() runs closeEvent again, where postpone now sees depth 0 and lets the
    // close through.
    m_owner.m_pending = false;
    if (m_owner.m_window)
        m_owner.m_window->close();
}

bool CloseWhenIdle::postpone(QCloseEvent *event)
{
    if (m_depth == 0) {
        m_pending = false;
        return false;
    }
    m_pending = true;
    event->ignore();
    return true;
}
