#pragma once
// Decides when to ask for a testimonial: after at least 5 counted runs and 14 days since the
// first, unless one was shared already or "Not Now" was chosen within the last 90 days. The
// counts and answers live in the settings; whether the prompt is due lives only in memory.

#include <QDateTime>
#include <QObject>
#include <QUrl>

#include <functional>

namespace mirefell {

class Settings;

class TestimonialPromptManager : public QObject {
    Q_OBJECT
public:
    // The one manager; the first use counts this run as a session.
    static TestimonialPromptManager& shared();
    // Records the first launch (once) and counts a session.
    explicit TestimonialPromptManager(Settings& settings, std::function<QDateTime()> now = {}, QObject* parent = nullptr);

    bool shouldShowPrompt() const { return m_shouldShowPrompt; }
    void evaluatePrompt();
    void markSubmitted();
    void markDismissed();

    // https://<maker's site>/testimonials/submit/?source=app&variant=<edition>
    static QUrl testimonialURL();

    qint64 daysSinceFirstLaunch() const;
    bool isWithinDismissCooldown() const;

private:
    QDateTime current() const;
    qint64 daysSince(double secondsSince1970) const;

    Settings& m_settings;
    std::function<QDateTime()> m_now;
    bool m_shouldShowPrompt = false;
};

} // namespace mirefell
