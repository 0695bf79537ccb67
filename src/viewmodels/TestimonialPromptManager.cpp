/*
 * Keeps the usage record behind the testimonial prompt and decides from it whether the prompt is
 * due. Constructing the manager updates the record, evaluatePrompt reads it and may raise an
 * in-memory flag, and the two mark functions store the user's answer and lower the flag. Dates are
 * stored as seconds since 1970, with 0 meaning not set.
 */
#include "viewmodels/TestimonialPromptManager.h"

#include "platform/Logging.h"
#include "platform/Settings.h"
#include "services/ai/providers/AppVariant.h"
#include "platform/preferences/OnboardingPreferences.h"

#include <QUrlQuery>

MIREFELL_LOG(lcTestimonialPrompt, "TestimonialPrompt")

namespace mirefell {

namespace {
constexpr int requiredDays = 14;
constexpr int requiredSessions = 5;
constexpr int dismissCooldownDays = 90;
} // namespace

TestimonialPromptManager& TestimonialPromptManager::shared()
{
    // Created at the first call and never deleted, so it stays valid until the process ends and
    // the constructor's session count runs once for it.
    static auto* manager = new TestimonialPromptManager(Settings::standard());
    return *manager;
}

TestimonialPromptManager::TestimonialPromptManager(Settings& settings, std::function<QDateTime()> now, QObject* parent)
    : QObject(parent), m_settings(settings), m_now(std::move(now))
{
    // Only an unset date is filled in, so later runs keep the original start of the 14 days.
    if (OnboardingPreferences::testimonialFirstLaunchDate.value(m_settings) == 0.0) {
        OnboardingPreferences::testimonialFirstLaunchDate.setValue(m_settings,
                                                                  double(current().toMSecsSinceEpoch()) / 1000.0);
        qCInfo(lcTestimonialPrompt) << "Recorded first launch date.";
    }
    const auto& sessions = OnboardingPreferences::testimonialSessionCount;
    // Every construction adds one, including a second manager on the same settings.
    sessions.setValue(m_settings, sessions.value(m_settings) + 1);
}

QDateTime TestimonialPromptManager::current() const
{
    // A clock passed to the constructor replaces the system time in every date calculation here.
    return m_now ? m_now() : QDateTime::currentDateTimeUtc();
}

// Whole days elapsed in the local calendar, partial days dropped.
qint64 TestimonialPromptManager::daysSince(double secondsSince1970) const
{
    const QDateTime then = QDateTime::fromMSecsSinceEpoch(qint64(secondsSince1970 * 1000.0)).toLocalTime();
    const QDateTime now = current().toLocalTime();
    // daysTo compares dates alone, so the time of day corrects it. From 1 March 18:00 to 15 March
    // 09:00 it gives 14, but 09:00 is before 18:00, so 13 whole days have passed. The second
    // branch does the same for a moment that lies in the future, rounding towards zero.
    qint64 days = then.date().daysTo(now.date());
    if (days > 0 && now.time() < then.time())
        --days;
    else if (days < 0 && now.time() > then.time())
        ++days;
    return days;
}

qint64 TestimonialPromptManager::daysSinceFirstLaunch() const
{
    const double first = OnboardingPreferences::testimonialFirstLaunchDate.value(m_settings);
    return first > 0 ? daysSince(first) : 0;
}

bool TestimonialPromptManager::isWithinDismissCooldown() const
{
    const double dismissed = OnboardingPreferences::testimonialPromptDismissedDate.value(m_settings);
    if (dismissed <= 0)
        return false;
    // Day 89 is still inside the cooldown, day 90 is outside.
    return daysSince(dismissed) < dismissCooldownDays;
}

void TestimonialPromptManager::evaluatePrompt()
{
    if (OnboardingPreferences::testimonialSubmitted.value(m_settings)) {
        qCDebug(lcTestimonialPrompt) << "Testimonial already submitted — skipping prompt.";
        return;
    }
    if (isWithinDismissCooldown()) {
        qCDebug(lcTestimonialPrompt) << "Within dismiss cooldown — skipping prompt.";
        return;
    }
    const qint64 days = daysSinceFirstLaunch();
    const qint64 sessions = OnboardingPreferences::testimonialSessionCount.value(m_settings);
    // Both limits are inclusive: exactly 14 days and 5 sessions are enough, while 30 days with 4
    // sessions are not.
    if (days < requiredDays || sessions < requiredSessions) {
        qCDebug(lcTestimonialPrompt).noquote()
            << QStringLiteral("Usage criteria not met (days: %1, sessions: %2).").arg(days).arg(sessions);
        return;
    }
    // This function raises the flag but does not lower it; an early return above leaves an earlier
    // true as it was. markSubmitted and markDismissed reset it.
    m_shouldShowPrompt = true;
    qCInfo(lcTestimonialPrompt) << "Testimonial prompt criteria met — will show prompt.";
}

void TestimonialPromptManager::markSubmitted()
{
    OnboardingPreferences::testimonialSubmitted.setValue(m_settings, true);
    m_shouldShowPrompt = false;
}

void TestimonialPromptManager::markDismissed()
{
    // Each dismissal overwrites the date, so the cooldown starts afresh.
    OnboardingPreferences::testimonialPromptDismissedDate.setValue(m_settings,
                                                                   double(current().toMSecsSinceEpoch()) / 1000.0);
    m_shouldShowPrompt = false;
}

QUrl TestimonialPromptManager::testimonialURL()
{
    QUrl url(QStringLiteral("https://mirefell.app/testimonials/submit/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("source"), QStringLiteral("app"));
    query.addQueryItem(QStringLiteral("variant"), ai::toRaw(ai::currentAppVariant()));
    url.setQuery(query);
    return url;
}

} // namespace mirefell
