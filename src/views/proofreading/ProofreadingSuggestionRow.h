#pragma once
// One suggestion of the selection proofreading sheet: its category as a heading, the original
// text, the suggested replacement (or "Remove the original text"), the reason, and the two
// actions "Show in Editor" and "Apply". The buttons stand side by side while they fit the row's
// width and stack otherwise.

#include "services/proofreading/LocalProofreadingSource.h"

#include <QWidget>

#include <functional>

class QBoxLayout;

namespace mirefell {

class StyledButton;

class ProofreadingSuggestionRow : public QWidget {
    Q_OBJECT
public:
    ProofreadingSuggestionRow(LocalProofreadingSuggestion suggestion, std::function<void()> onShow,
                              std::function<void()> onApply, QWidget* parent = nullptr);

    const LocalProofreadingSuggestion& suggestion() const { return m_suggestion; }
    StyledButton* showButton() const { return m_show; }
    StyledButton* applyButton() const { return m_apply; }
    // True while the two buttons stand in one row.
    bool actionsSideBySide() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrangeActions();

    LocalProofreadingSuggestion m_suggestion;
    QBoxLayout* m_actions = nullptr;
    StyledButton* m_show = nullptr;
    StyledButton* m_apply = nullptr;
};

} // namespace mirefell
