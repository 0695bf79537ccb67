#pragma once

// The card that helps an author who has no AI provider yet: a title, a line of explanation,
// the providers that can be set up (labels only) and an "Open Settings" button. It shows only
// while missing API keys are all that keep AI from answering (see shouldShow).

#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

namespace mirefell {

class AIProviderSetupCard : public QWidget {
    Q_OBJECT
public:
    // `onShowSettings` may be empty: the button then does nothing.
    explicit AIProviderSetupCard(std::function<void()> onShowSettings, QWidget* parent = nullptr);

    // A ready on-device model or any available provider hides the card; so does a cloud
    // provider that is unavailable for another reason than a missing key.
    static bool shouldShow(bool onDeviceChatIsReady, bool hasAvailableProvider, bool allUnavailableDueToMissingKeys)
    {
        return !onDeviceChatIsReady && !hasAvailableProvider && allUnavailableDueToMissingKeys;
    }

    QAbstractButton* openSettingsButton() const { return m_openSettings; }
    QStringList providerNames() const;
    // The line under the title (the editor's sheet names more of what a key unlocks).
    void setExplanation(const QString& text);
    QString explanation() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> m_onShowSettings;
    QAbstractButton* m_openSettings = nullptr;
    QLabel* m_explanation = nullptr;
    QStringList m_providerNames;
};

} // namespace mirefell
