#pragma once

#include "theme/AppTheme.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <optional>

class QObject;
class QPropertyAnimation;
class QWidget;

namespace mirefell {

// Accessibility pieces shared by every screen: the spoken texts of recurring controls,
// announcements for assistive technologies, and animations that respect reduce motion.
class AppAccessibility {
public:
    AppAccessibility() = delete;

    static QString focusModeLabel(bool isActive);
    static QString focusModeValue(bool isActive);
    static QString compactAIAssistantLabel(bool isVisible);
    static QString compactAIAssistantValue(bool isVisible);
    // The compact layout's toolbar controls, the same words wherever such a control shows.
    static QString compactNavigationLabel();
    static QString compactNavigationHint();
    static QString compactAddDocumentLabel();
    static QString compactAddDocumentHint();
    static QString compactSettingsLabel();
    static QString compactSettingsHint();

    // One announcement as it was posted.
    struct Announcement {
        QString message;
        QPointer<QObject> target; // the window or the application it was posted on
        int priority = 0;
    };
    static constexpr int highPriority = 90;

    // Hands `message`, trimmed, to assistive technologies without moving focus. Whitespace-only
    // messages post nothing. Safe from any thread: the posting happens later on the GUI thread,
    // in call order, on the target that announcementTarget() picks at that moment. It reaches
    // screen readers as an alert from a hidden, accessible label of the target window.
    static void announce(const QString& message);

    // The key window when there is one, else the main window, else the application.
    static QObject* announcementTarget(QWidget* keyWindow, QWidget* mainWindow, QObject* application);

    // Every announcement posted so far in this process (oldest first), for tests and diagnostics.
    static QList<Announcement> announcementLog();
    static void clearAnnouncementLog();

    // Sets `property` of `target` to `value`: animated with `animation` when motion is allowed
    // and an animation is given, at once otherwise (reduce motion on, or no animation). A new
    // change of the same property replaces a running animation of it. Returns the running
    // animation, or null when the value was set at once.
    static QPropertyAnimation* motionAwareAnimation(QObject* target, const QByteArray& property, const QVariant& value,
                                                    std::optional<AnimationCurve> animation);
};

} // namespace mirefell
