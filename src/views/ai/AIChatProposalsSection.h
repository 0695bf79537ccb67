#pragma once

// The suggestions section of a chat surface (the AI panel and the editor's assistant sheet): the
// story-bible proposals of the latest replies on a warm box, with their count, the ready and
// review pills, the line about blocks that could not be read, Add All / Add Ready and Dismiss
// All, and a card per proposal. Adding one runs the duplicate check and, for a duplicate or a
// conflicting profile, the "Review Suggestion" alert; what came of it goes to the surface as an
// outcome notice. Each surface keeps its own look and wording through Look.

#include "theme/AIChatTextSize.h"
#include "theme/AppTheme.h"
#include "views/ai/AIActionOutcomeBanner.h"
#include "views/ai/AIChatSurfaceParts.h"

#include <QFont>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QMessageBox;
class QPushButton;
class QVBoxLayout;

namespace mirefell {

class AIAssistantViewModel;
class AIProposalCardView;
struct AIProposal;

class AIChatProposalsSection : public AISuggestionsBox {
    Q_OBJECT
public:
    struct Look {
        double cornerRadius = 12;
        int padding = 12;
        int spacing = 8;
        int symbolSize = 12;
        TextStyleFont titleFont = AppTheme::Typography::captionSemibold;
        std::optional<QFont::Weight> titleWeight;
        // The count pill at the trailing edge of the title row, or right after the title.
        bool countAtTrailingEdge = true;
        TextStyleFont buttonFont = AppTheme::Typography::captionSmall;
        // Off in a dialog, where Return would otherwise press a focused button.
        bool autoDefaultButtons = true;
        // The bulk buttons as bare texts (their frames their texts, so the row's spacing is the
        // texts' spacing), or as flat push buttons.
        bool bulkButtonsAsText = false;
        // Whether the section says how many blocks of the replies could not be read, and stands
        // for that line alone when no proposal is pending.
        bool listsUnreadable = true;
        // The added notice names the proposal's kind ("… your profile notes.") or says "story notes".
        bool noticeNamesKind = false;
        // Object names of the parts.
        QString sectionName;
        QString countName;
        QString unreadableName;
        QString addReadyName;
        QString dismissAllName;
        QString reviewAlertName;
    };
    // The surface's view model, asked each time (the panel's may change), and where the notices
    // go (the surface's outcome banner). The review alert is a child of `surface`.
    using ModelSource = std::function<AIAssistantViewModel&()>;
    using OutcomeSink = std::function<void(const AIActionOutcome&)>;

    AIChatProposalsSection(Look look, ModelSource model, OutcomeSink report, QWidget* surface);

    // Follows the view model's pending proposals; `surfaceShown` is whether the surface is on
    // screen (new cards fade in and the section settles only then). Returns the number pending.
    size_t refresh(bool surfaceShown);

    // Adds one proposal (with the duplicate review) or every ready one.
    void acceptProposal(const AIProposal& proposal);
    void acceptAllReady();

    // Colours held in palettes, resolved against `reference` (whose palette is the appearance's).
    void applyColors(const QWidget* reference);

    std::vector<AIProposalCardView*> cards() const;
    QLabel* countBadge() const { return m_count; }
    QLabel* readyPill() const { return m_readyPill; }
    QLabel* reviewPill() const { return m_reviewPill; }
    QLabel* unreadableLine() const { return m_unreadable; }
    QPushButton* bulkAddButton() const { return m_bulkAdd; }
    QPushButton* dismissAllButton() const { return m_dismissAll; }
    QMessageBox* reviewAlert() const { return m_reviewAlert; }

private:
    void openReviewAlert(const AIProposal& proposal, const QString& addTitle, const QString& message);
    void reportAdded(const AIProposal& proposal);

    Look m_look;
    QWidget* m_surface = nullptr;
    ModelSource m_model;
    OutcomeSink m_report;
    QStringList m_shownIDs;
    QLabel* m_count = nullptr;
    QWidget* m_summary = nullptr;
    QLabel* m_readyPill = nullptr;
    QLabel* m_reviewPill = nullptr;
    QLabel* m_unreadable = nullptr;
    QWidget* m_bulkRow = nullptr;
    QPushButton* m_bulkAdd = nullptr;
    QPushButton* m_dismissAll = nullptr;
    QVBoxLayout* m_cards = nullptr;
    QPointer<QMessageBox> m_reviewAlert;
};

} // namespace mirefell
