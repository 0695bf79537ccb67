#pragma once

// The bar of writing tasks for the text selected in the editor: a divider, a header, a short
// preview of the selection and one button per quick action. A click hands the action's task
// and the whole selection the bar was built with to `onAction`; the bar sends nothing itself.

#include "services/ai/prompts/WriterPrompts.h"

#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QHBoxLayout;
class QLabel;

namespace mirefell {

class AIQuickActionsBar : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void(ai::WritingTaskPrompt task, const QString& selectedText)>;

    AIQuickActionsBar(const QString& selectedText, Action onAction, QWidget* parent = nullptr);

    // A new selection; the buttons keep their order.
    void setSelectedText(const QString& selectedText);
    const QString& selectedText() const { return m_selectedText; }

    // The first 24 user-perceived characters, followed by "..." from 25 on.
    // The first `kept` characters as the author sees them, then "..." when more follow.
    static QString selectionPreview(const QString& selectedText, int kept = 24);
    // The editor's assistant sheet shows one character more of the selection.
    void setPreviewLength(int kept);
    // The row of the chip and the buttons inset at both ends inside the bar's own inset (the AI
    // panel's); none by default.
    void setChipRowInset(int inset);

    QLabel* previewLabel() const { return m_preview; }
    const std::vector<QAbstractButton*>& actionButtons() const { return m_buttons; }

private:
    QString m_selectedText;
    int m_previewLength = 24;
    Action m_onAction;
    QLabel* m_preview = nullptr;
    QHBoxLayout* m_chipRow = nullptr;
    std::vector<QAbstractButton*> m_buttons;
};

} // namespace mirefell
