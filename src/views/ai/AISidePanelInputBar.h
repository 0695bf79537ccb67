#pragma once

// The AI panel's input bar, under a divider: the submission's error, the offer to send the last
// failed submission again or to edit it, the series provider row (a series chat without a book)
// or the suggested tasks, the provider label (a book), the draft-context card, the message
// field with send / stop, the truncation notices and the chat error row with "Open AI Settings".
// The field holds the chat coordinator's input text; the coordinator is asked each time, as the
// panel's may change. What the panel alone knows (the placeholder, whether the chat is on a
// series or a book, the task rules' inputs) it hands in with refresh().

#include "views/ai/AIChatSurfaceControls.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QVBoxLayout;

namespace mirefell {

class AIAssistantViewModel;
class AIChatCoordinator;
class AIChatInputField;
class AIContextUsageCard;
class ChatProviderLabel;
class SeriesProviderRow;
class UnsentMessageRow;
struct AIChatFonts;
enum class AIChatTextSize;

class AISidePanelInputBar : public QWidget {
    Q_OBJECT
public:
    using ChatSource = std::function<AIChatCoordinator&()>;
    // What the panel does for the bar.
    struct Actions {
        // The field's text is sent (Return or the send button, with text and nothing streaming).
        std::function<void()> send;
        // The last failed submission is sent again.
        std::function<void()> retryLast;
        // "Extract" of the suggested tasks.
        std::function<void()> extractAll;
        std::function<void()> showSettings;
        // The field's text changed, or a control changed what the panel shows.
        std::function<void()> edited;
        std::function<void()> changed;
    };

    // `size` is the chat text size of the panel the bar joins.
    AISidePanelInputBar(ChatSource chat, AIChatTextSize size, Actions actions);
    ~AISidePanelInputBar() override;

    AIChatInputField* field() const { return m_rows.field; }
    // Makes the provider rows anew for `model` (the chat's, after a change of chat).
    void bindModel(AIAssistantViewModel& model);

    // `compact`: the panel is laid out for the compact size class (a smaller field and a larger
    // send / stop circle).
    void refresh(const QString& placeholder, bool seriesChat, bool hasDocument, bool compact);
    void refreshTasks(const AIChatTaskControls::State& state);
    // The suggested tasks opened on demand close with the panel view: it opens anew without them.
    void endTaskShortcutsOnDemand();
    // A suggested task's request goes into the field, the caret at its end.
    void fillMessage(const QString& request);
    // After a change of the chat text size, and of the appearance (colours held in palettes).
    void applyFonts(const AIChatFonts& fonts);
    void applyColors(const QWidget* reference);

private:
    void takeBackFailed();
    // The submission error is in the callout text style, which grows and shrinks with the
    // chat text size as the platform's text styles do.
    void applyErrorFont();

    ChatSource m_chat;
    Actions m_actions;
    QLabel* m_submissionError = nullptr;
    UnsentMessageRow* m_unsentRow = nullptr;
    QWidget* m_seriesRowBox = nullptr;
    QVBoxLayout* m_seriesSlot = nullptr;
    QWidget* m_providerLabelBox = nullptr;
    QVBoxLayout* m_providerLabelSlot = nullptr;
    QWidget* m_contextCardBox = nullptr;
    QVBoxLayout* m_contextCardSlot = nullptr;
    AIContextUsageCard* m_contextCard = nullptr;
    SeriesProviderRow* m_seriesProviderRow = nullptr;
    ChatProviderLabel* m_providerLabel = nullptr;
    std::unique_ptr<AIChatTaskControls> m_taskControls;
    AIChatInputRows m_rows;
};

} // namespace mirefell
