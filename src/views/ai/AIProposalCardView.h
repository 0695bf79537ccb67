#pragma once

// One story-bible suggestion from a reply: its kind, title and summary, a review badge when it
// matches something already tracked, and "Add" and dismiss buttons ("Edit" only with onEdit).

#include "models/ai/AIProposal.h"

#include <QWidget>

#include <functional>

class QPushButton;
class QToolButton;

namespace mirefell {

class AIProposalCardView : public QWidget {
    Q_OBJECT
public:
    AIProposalCardView(const AIProposal& proposal, std::function<void()> onAccept, std::function<void()> onEdit,
                       std::function<void()> onDismiss, QWidget* parent = nullptr);

    const AIProposal& proposal() const { return m_proposal; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* editButton() const { return m_edit; }
    QToolButton* dismissButton() const { return m_dismiss; }

private:
    AIProposal m_proposal;
    QPushButton* m_add = nullptr;
    QPushButton* m_edit = nullptr;
    QToolButton* m_dismiss = nullptr;
};

} // namespace mirefell
