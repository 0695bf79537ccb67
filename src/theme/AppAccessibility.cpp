/*
 * Supplies translated control texts, posts spoken announcements and starts animations that heed
 * reduce motion. An announcement goes from announce() on any thread through the event queue to
 * post() on the GUI thread, which picks a target, updates that target's hidden label, raises the
 * accessibility events and appends to a log. The log is shared between threads, so its users hold
 * logMutex.
 */
#include "theme/AppAccessibility.h"

#include "theme/AccessibilitySettings.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMutex>
#include <QPropertyAnimation>

namespace mirefell {

namespace {

constexpr const char* announcerName = "mirefell-accessibility-announcer";

QMutex logMutex;
// The caller must hold logMutex for as long as it uses the returned reference.
QList<AppAccessibility::Announcement>& log()
{
    static QList<AppAccessibility::Announcement> entries;
    return entries;
}

QString tr(const char* text)
{
    return QCoreApplication::translate("AppAccessibility", text);
}

// The application's main window: the first visible top-level main window.
QWidget* mainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && qobject_cast<QMainWindow*>(widget))
            return widget;
    }
    return nullptr;
}

// The hidden label that speaks for `target`: a child of the target window, or a window of its
// own when the announcement goes to the application.
QLabel* announcerFor(QObject* target)
{
    // A guarded pointer: once the label is deleted it reads as null, and the next call makes a new
    // one.
    static QPointer<QLabel> applicationAnnouncer;
    if (auto* window = qobject_cast<QWidget*>(target)) {
        // Found again by object name, so a window gets one label that later announcements reuse.
        // Being a child, it is deleted with its window.
        if (auto* label = window->findChild<QLabel*>(QLatin1String(announcerName), Qt::FindDirectChildrenOnly))
            return label;
        auto* label = new QLabel(window);
        label->setObjectName(QLatin1String(announcerName));
        label->hide();
        return label;
    }
    if (!applicationAnnouncer) {
        applicationAnnouncer = new QLabel;
        applicationAnnouncer->setObjectName(QLatin1String(announcerName));
        applicationAnnouncer->setAttribute(Qt::WA_DontShowOnScreen);
        // This label has no parent to delete it, so quitting schedules its deletion.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, applicationAnnouncer.data(), &QObject::deleteLater);
    }
    return applicationAnnouncer;
}

// Touches widgets and must therefore run on the GUI thread.
void post(const QString& text)
{
    QObject* target = AppAccessibility::announcementTarget(QApplication::activeWindow(), mainWindow(), qApp);
    QLabel* label = announcerFor(target);
    // The text and name are set before the events go out, so a screen reader that queries the
    // label on either event gets the new message.
    label->setText(text);
    label->setAccessibleName(text);
    QAccessibleEvent nameChanged(label, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&nameChanged);
    QAccessibleEvent alert(label, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    // Locked only for the append. The mutex is not recursive, so holding it during the
    // accessibility calls above would deadlock if one of them led to a read of the log.
    QMutexLocker lock(&logMutex);
    log().append({text, target, AppAccessibility::highPriority});
}

} // namespace

// The label names what pressing the control will do and the value names the present state: while
// active they are "Exit Focus Mode" and "On".
QString AppAccessibility::focusModeLabel(bool isActive)
{
    return isActive ? tr("Exit Focus Mode") : tr("Enter Focus Mode");
}
QString AppAccessibility::focusModeValue(bool isActive)
{
    return isActive ? tr("On") : tr("Off");
}
QString AppAccessibility::compactAIAssistantLabel(bool isVisible)
{
    return isVisible ? tr("Hide AI Assistant") : tr("Show AI Assistant");
}
QString AppAccessibility::compactAIAssistantValue(bool isVisible)
{
    return isVisible ? tr("Visible") : tr("Hidden");
}
QString AppAccessibility::compactNavigationLabel() { return tr("Navigation"); }
QString AppAccessibility::compactNavigationHint() { return tr("Opens navigation and document commands"); }
QString AppAccessibility::compactAddDocumentLabel() { return tr("Add Document"); }
QString AppAccessibility::compactAddDocumentHint() { return tr("Opens options to create or open a document"); }
QString AppAccessibility::compactSettingsLabel() { return tr("Settings"); }
QString AppAccessibility::compactSettingsHint() { return tr("Opens app settings"); }

void AppAccessibility::announce(const QString& message)
{
    const QString text = message.trimmed();
    if (text.isEmpty())
        return;
    // Queued to the application object, which lives on the GUI thread: calls from any thread
    // post in the order they were made.
    QMetaObject::invokeMethod(qApp, [text] { post(text); }, Qt::QueuedConnection);
}

QObject* AppAccessibility::announcementTarget(QWidget* keyWindow, QWidget* mainWindow, QObject* application)
{
    if (keyWindow)
        return keyWindow;
    if (mainWindow)
        return mainWindow;
    return application;
}

QList<AppAccessibility::Announcement> AppAccessibility::announcementLog()
{
    // The list is copied under the lock, so the caller can go through it while other announcements
    // are being added.
    QMutexLocker lock(&logMutex);
    return log();
}

void AppAccessibility::clearAnnouncementLog()
{
    QMutexLocker lock(&logMutex);
    log().clear();
}

QPropertyAnimation* AppAccessibility::motionAwareAnimation(QObject* target, const QByteArray& property,
                                                           const QVariant& value,
                                                           std::optional<AnimationCurve> animation)
{
    if (!target)
        return nullptr;
    // The name is specific to the property, so animations of different properties on one target do
    // not stop each other.
    const QString animationName = QStringLiteral("mirefell-motion-aware-") + QString::fromLatin1(property);
    if (auto* running = target->findChild<QPropertyAnimation*>(animationName, Qt::FindDirectChildrenOnly)) {
        // Stopping leaves the property at its intermediate value, from which the next animation
        // continues.
        running->stop();
        running->deleteLater();
        // deleteLater() leaves the old animation among the children until the event loop runs.
        // Without its name it can't be found by another call made before then.
        running->setObjectName(QString());
    }
    if (!animation || AccessibilitySettings::shared().reduceMotion()) {
        // Comes after the stop above, so a running animation can't overwrite the value set here.
        target->setProperty(property.constData(), value);
        return nullptr;
    }
    auto* anim = new QPropertyAnimation(target, property, target);
    anim->setObjectName(animationName);
    // No start value is given, so the animation begins from the property's value at the moment it
    // starts.
    anim->setEndValue(value);
    anim->setDuration(animation->durationMs());
    anim->setEasingCurve(animation->easingCurve());
    // The animation deletes itself when it ends, so a caller that keeps the returned pointer needs
    // a guarded one.
    anim->start(QAbstractAnimation::DeleteWhenStopped);
    return anim;
}

} // namespace mirefell
