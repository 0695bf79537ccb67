/*
 * Decides whether a reported failure takes the banner, waits or is dropped, and brings the next
 * one forward. A message takes the banner in report() or showNext(), which set its kind and time
 * along with it; close() and withdraw() go through showNext().
 */
#include "services/library/FailureQueue.h"

#include <algorithm>

namespace mirefell {

FailureQueue::FailureQueue(std::function<QDateTime()> now) : m_now(std::move(now)) {}

bool FailureQueue::report(const QString& message, Kind kind)
{
    const QDateTime now = m_now();
    if (m_shown) {
        if (message == m_message)
            return false;
        // A repeat of a waiting message gives up its old place, so it can't stand in the queue
        // twice.
        std::erase_if(m_waiting, [&](const Waiting& waiting) { return waiting.message == message; });
        // A clock set back gives a negative difference, also below the limit, hence the last test.
        // After 9 seconds a failure still follows, after 10 it doesn't.
        const bool followsShown = m_shownAt.isValid() && m_shownAt.secsTo(now) < followUpSeconds && now >= m_shownAt;
        const bool unsavedAgain = kind == Kind::unsavedChanges && m_kind == kind;
        if (followsShown && (kind == Kind::followUp || unsavedAgain)) {
            // Most likely a consequence of the failure shown: it waits behind it.
            if (m_waiting.size() < maximumWaiting)
                m_waiting.push_back({message, kind});
            return false;
        }
        // A shown failure of the same kind is replaced without being queued.
        if (kind != m_kind)
            m_waiting.push_front({m_message, m_kind});
    }
    // A few at most wait, those next in turn.
    while (m_waiting.size() > maximumWaiting)
        m_waiting.pop_back();
    m_message = message;
    m_kind = kind;
    m_shownAt = now;
    m_shown = true;
    return true;
}

void FailureQueue::close()
{
    if (m_shown)
        showNext();
}

void FailureQueue::reopen()
{
    m_shown = true;
}

void FailureQueue::withdraw(const QString& message)
{
    std::erase_if(m_waiting, [&](const Waiting& waiting) { return waiting.message == message; });
    if (m_shown && m_message == message)
        showNext();
}

QStringList FailureQueue::waiting() const
{
    QStringList messages;
    for (const Waiting& waiting : m_waiting)
        messages << waiting.message;
    return messages;
}

void FailureQueue::showNext()
{
    if (m_waiting.empty()) {
        // Message and kind stay, since reopen() shows them again.
        m_shown = false;
        return;
    }
    m_message = m_waiting.front().message;
    m_kind = m_waiting.front().kind;
    m_waiting.pop_front();
    m_shownAt = m_now();
    m_shown = true;
}

} // namespace mirefell
