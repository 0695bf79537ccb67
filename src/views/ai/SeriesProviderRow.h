#pragma once

// Who answers the next chat message, and the series search options:
//   - ChatProviderLabel: the provider and model as the assistant words them;
//   - SeriesProviderRow: that label, a caption of the series options that are on, and a menu to
//     switch "Force Series Search" and "Quote Lookup" (offered while the on-device model is
//     available, or while it is already on so it can always be switched off);
//   - ChatProviderToast: for six seconds, the notice raised when a message goes to a configured
//     provider. Dismissal is by the notice's id, so an older notice's timer never clears a newer
//     one.
// All three read and write the AIAssistantViewModel and keep no state of their own.

#include <QPointer>
#include <QUuid>
#include <QWidget>

class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace mirefell {

class AIActionOutcomeBanner;
class AIAssistantViewModel;

class ChatProviderLabel : public QWidget {
    Q_OBJECT
public:
    explicit ChatProviderLabel(AIAssistantViewModel& viewModel, QWidget* parent = nullptr);
    QString text() const;

private:
    void refresh();
    AIAssistantViewModel& m_viewModel;
    QLabel* m_text = nullptr;
};

class SeriesProviderRow : public QWidget {
    Q_OBJECT
public:
    explicit SeriesProviderRow(AIAssistantViewModel& viewModel, QWidget* parent = nullptr);

    // "Quote Lookup" and "Force Series Search", in that order, as far as they are on.
    QStringList activeOptions() const;
    ChatProviderLabel* providerLabel() const { return m_label; }
    QLabel* optionsCaption() const { return m_caption; }
    QToolButton* optionsButton() const { return m_options; }
    // Whether the menu offers "Quote Lookup" now.
    bool offersQuoteLookup() const;

private:
    void refresh();
    void fillMenu();

    AIAssistantViewModel& m_viewModel;
    ChatProviderLabel* m_label = nullptr;
    QLabel* m_caption = nullptr;
    QToolButton* m_options = nullptr;
    QMenu* m_menu = nullptr;
};

class ChatProviderToast : public QWidget {
    Q_OBJECT
public:
    explicit ChatProviderToast(AIAssistantViewModel& viewModel, QWidget* parent = nullptr);
    AIActionOutcomeBanner* banner() const { return m_banner; }

    static constexpr int displayMilliseconds = 6000;

private:
    void refresh();

    AIAssistantViewModel& m_viewModel;
    QVBoxLayout* m_slot = nullptr;
    QPointer<AIActionOutcomeBanner> m_banner;
    QUuid m_shownID;
};

} // namespace mirefell
