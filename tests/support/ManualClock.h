#pragma once
// A clock the test moves by hand, so countdowns and pauses take no real time and a test never
// races the machine's load.

#include "platform/Clock.h"

#include <QCoreApplication>
#include <QDateTime>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <chrono>

namespace mirefell::test {

class ManualClock : public Clock {
    Q_OBJECT
public:
    QCoro::Task<void> sleep(std::chrono::milliseconds duration) override
    {
        const auto deadline = m_elapsed + duration;
        while (m_elapsed < deadline)
            co_await qCoro(this, &ManualClock::advanced);
    }
    QDateTime now() const override { return m_start.addMSecs(m_elapsed.count()); }
    void advance(std::chrono::milliseconds by)
    {
        m_elapsed += by;
        emit advanced();
        QCoreApplication::processEvents();
    }

signals:
    void advanced();

private:
    QDateTime m_start = QDateTime::currentDateTimeUtc();
    std::chrono::milliseconds m_elapsed{0};
};

} // namespace mirefell::test
