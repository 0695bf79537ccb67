#pragma once

// The assistant sheet's input bar, under a divider: the series provider row (a series chat
// without a document) or the provider label (a document), the suggested tasks with the
// draft-context card, the message field with its send / stop button, the notices that the
// draft and the chat history were shortened, and the chat error row with "Open AI Settings" and
// "Dismiss". The field and the stop button follow the assistant at once; what the sheet alone
// knows (the placeholder, whether the chat is on a series or a document, the task rules' inputs)
// it hands in with refresh().

#include "views/ai/AIChatSurfaceControls.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace mirefell {

class AIAssistantViewModel;
class AIChatInputField;
class ChatProviderLabel;
class SeriesProviderRow;
struct AIChatFonts;

class AIAssistantSheetInputBar : public QWidget {
    Q_OBJECT
public:
    // What the sheet does for the bar.
    struct Actions {
        // The field's text is sent (Return or the send button, with text and nothing streaming).
        std::function<void()> send;
        // "Extract" of the suggested tasks.
        std::function<void()> extractAll;
        // The draft-context card's switch.
        std::function<void()> toggleContext;
        std::function<void()> openSettings;
        // The field's text changed, or a control changed what the sheet shows.
        std::function<void()> edited;
        std::function<void()> changed;
    };

    AIAssistantSheetInputBar(AIAssistantViewModel& model, const AIChatFonts& fonts, Actions actions);
    ~AIAssistantSheetInputBar() override;

    AIChatInputField* field() const { return m_rows.field; }
    QString text() const;
    // Replaces the text, the caret at its end (a text already there is left as it is).
    void setText(const QString& text);

    void refresh(const QString& placeholder, bool seriesOnly, bool hasDocument);
    void refreshTasks(const AIChatTaskControls::State& state);
    // After a change of the chat text size, and of the appearance (colours held in palettes).
    void applyFonts(const AIChatFonts& fonts);
    void applyColors(const QWidget* reference);

private:
    AIAssistantViewModel& m_model;
    Actions m_actions;
    SeriesProviderRow* m_seriesProviderRow = nullptr;
    ChatProviderLabel* m_providerLabel = nullptr;
    std::unique_ptr<AIChatTaskControls> m_taskControls;
    AIChatInputRows m_rows;
    QPushButton* m_dismissError = nullptr;
};

} // namespace mirefell
