#pragma once

// The suggested-task row of a chat's input bar, in one of three forms: the bar of task chips,
// a compact row pairing the draft/chat-only chip with a tasks button, or one "Suggested Tasks"
// button that opens the bar on demand. Which form shows is decided by AITaskShortcutRules from
// plain values; the widget only draws the form it is given and calls back.

#include "services/ai/chat/AIChatTurnTypes.h"

#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;

namespace mirefell {

class AICapsuleButton;
class AITaskShortcutChip;

struct AITaskShortcutRules {
    enum class Form { none, bar, compactContextAndTaskRow, toggleRow };

    bool isStreaming = false;
    bool hasSelectedText = false;
    bool showingOnDemand = false;
    bool defaultVisible = true;
    bool isCompactLayout = false;
    // Messages in the chat's window; 3 when older ones lie beyond it.
    qint64 sessionMessageCount = 0;
    // The settings exist and attach the draft by default.
    bool includesDocumentContextBySetting = false;
    bool hasDraftContext = false;
    DocumentContextStatus status;

    bool canShowTaskShortcuts() const { return !isStreaming && !hasSelectedText; }
    bool shouldShowTaskShortcutBar() const;
    bool shouldInlineContextToggleWithTaskTrigger() const;
    Form form() const;

    static qint64 messageCountOf(qint64 windowMessages, bool hasOlderMessages)
    {
        return hasOlderMessages ? 3 : windowMessages;
    }
};

class AITaskShortcutArea : public QWidget {
    Q_OBJECT
public:
    struct Values {
        AITaskShortcutRules::Form form = AITaskShortcutRules::Form::none;
        bool hasDraftContext = false;
        bool isCompactLayout = false;
        bool includesDraft = false;
        // Replaces the message field's text with a ready-made request and focuses the field.
        std::function<void(const QString&)> fillMessage;
        // Starts the extraction of characters, events and relationships from the draft.
        std::function<void()> extract;
        // The bar's close button.
        std::function<void()> hide;
        // Opens the bar on demand.
        std::function<void()> showOnDemand;
        // Flips whether the next message includes the draft.
        std::function<void()> toggleContext;
    };

    explicit AITaskShortcutArea(QWidget* parent = nullptr);

    void setValues(Values values);
    const Values& values() const { return m_values; }
    // The inset of each line from the sides (12 unless the host already insets the area).
    void setHorizontalInset(int inset);

    static QString compactContextToggleTitle(bool includesDraft, bool isCompactLayout);
    // The requests the chips put in the message field.
    static QString askRequest();
    static QString brainstormRequest();
    static QString summarizeRequest(bool hasDraftContext);

    // Parts, for tests; empty or null when the form does not have them.
    const std::vector<AITaskShortcutChip*>& chips() const { return m_chips; }
    QAbstractButton* hideButton() const { return m_hide; }
    AICapsuleButton* contextChip() const { return m_contextChip; }
    AICapsuleButton* tasksButton() const { return m_tasks; }

private:
    void rebuild();

    Values m_values;
    bool m_built = false;
    int m_inset = 12;
    std::vector<AITaskShortcutChip*> m_chips;
    QAbstractButton* m_hide = nullptr;
    AICapsuleButton* m_contextChip = nullptr;
    AICapsuleButton* m_tasks = nullptr;
};

} // namespace mirefell
