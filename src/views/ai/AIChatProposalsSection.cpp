/*
 * Shows the assistant's pending proposals as cards and carries the author's choices back to the
 * model. refresh() is the way in from outside: it reads the model anew, sets the visibility and
 * words of the header and bulk row, and has the cards rebuilt. A card's buttons or the bulk row
 * then act on the model's proposals, and additions and updates go to the report callback as
 * notices. Accepting one proposal can lead through a review alert first. The handlers here change
 * the model without calling refresh(), so the surface has to call it after a change.
 */
#include "views/ai/AIChatProposalsSection.h"

#include "models/ai/AIProposal.h"
#include "theme/AIChatTextSize.h"
#include "theme/AppTheme.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/AIAssistantViewModel.h"
#include "views/ai/AIChatSurfaceParts.h"
#include "views/ai/AIProposalCardView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <optional>
#include <utility>

namespace mirefell {

namespace {

QString proposalKindWord(AIProposalType type)
{
    switch (type) {
    case AIProposalType::profile:
        return QStringLiteral("Profile");
    case AIProposalType::timelineEvent:
        return QStringLiteral("Timeline Event");
    case AIProposalType::relationship:
        return QStringLiteral("Relationship");
    case AIProposalType::worldbuilding:
        return QStringLiteral("Worldbuilding");
    case AIProposalType::storyMemory:
        return QStringLiteral("Story Memory");
    }
    // Reached for a value outside the enumerators; with no default label the compiler can still
    // warn when a new one lacks a case.
    return QStringLiteral("Story");
}

// A button drawn as its text alone, in the palette's button text colour: no bezel, no padding.
class BulkTextButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    QSize sizeHint() const override
    {
        // Rounded up, since a size cut down to whole pixels could clip the last letter.
        const QFontMetricsF metrics(font());
        return QSize(int(std::ceil(metrics.horizontalAdvance(text()))), int(std::ceil(metrics.height())));
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor ink = palette().color(QPalette::ButtonText);
        if (isDown())
            ink.setAlphaF(ink.alphaF() * 0.6f);
        QFont shown = font();
        // The keyboard's focus as an underline: a ring would crowd the text.
        shown.setUnderline(hasFocus());
        painter.setFont(shown);
        painter.setPen(ink);
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }
};

} // namespace

// The box's base is set up before the members, so `look` is still whole when its corner radius is
// read and is moved only afterwards. The model is kept as a source to call, and each handler asks
// it again instead of holding on to one model.
AIChatProposalsSection::AIChatProposalsSection(Look look, ModelSource model, OutcomeSink report, QWidget* surface)
    : AISuggestionsBox(look.cornerRadius)
    , m_look(std::move(look))
    , m_surface(surface)
    , m_model(std::move(model))
    , m_report(std::move(report))
{
    setObjectName(m_look.sectionName);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(m_look.padding, m_look.padding, m_look.padding, m_look.padding);
    column->setSpacing(m_look.spacing);

    auto* title = new QHBoxLayout;
    title->setSpacing(6);
    title->addWidget(new SymbolView(QStringLiteral("lightbulb.fill"), m_look.symbolSize, AppTheme::Colors::warning));
    auto* suggestions = new ThemeLabel(tr("Suggestions"), AppTheme::Colors::textPrimary);
    setTextStyleFont(suggestions, m_look.titleFont, m_look.titleWeight);
    title->addWidget(suggestions);
    m_count = new AISuggestionsPill(ThemeColor::fixed({1, 1, 1}), AppTheme::Colors::warning, 6, 2);
    m_count->setObjectName(m_look.countName);
    if (m_look.countAtTrailingEdge)
        title->addStretch(1);
    title->addWidget(m_count);
    if (!m_look.countAtTrailingEdge)
        title->addStretch(1);
    column->addLayout(title);

    m_summary = new QWidget;
    auto* summary = new QHBoxLayout(m_summary);
    summary->setContentsMargins(0, 0, 0, 0);
    summary->setSpacing(6);
    m_readyPill = new AISuggestionsPill(AppTheme::Colors::success, AppTheme::Colors::success.withOpacity(0.12), 8, 3);
    m_reviewPill = new AISuggestionsPill(AppTheme::Colors::warning, AppTheme::Colors::warning.withOpacity(0.12), 8, 3);
    summary->addWidget(m_readyPill);
    summary->addWidget(m_reviewPill);
    summary->addStretch(1);
    column->addWidget(m_summary);
    m_unreadable = makeUnreadableProposalsLine(m_look.unreadableName);
    column->addWidget(m_unreadable);

    // A widget rather than a bare layout, so refresh() can hide the row in one call.
    m_bulkRow = new QWidget;
    auto* bulk = new QHBoxLayout(m_bulkRow);
    bulk->setContentsMargins(0, 0, 0, 0);
    bulk->setSpacing(12);
    if (m_look.bulkButtonsAsText) {
        m_bulkAdd = new BulkTextButton;
        m_dismissAll = new BulkTextButton(tr("Dismiss All"));
    } else {
        m_bulkAdd = new QPushButton;
        m_dismissAll = new QPushButton(tr("Dismiss All"));
    }
    m_bulkAdd->setObjectName(m_look.addReadyName);
    m_dismissAll->setObjectName(m_look.dismissAllName);
    for (QPushButton* button : {m_bulkAdd, m_dismissAll}) {
        button->setFlat(true);
        if (!m_look.autoDefaultButtons)
            button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
        setTextStyleFont(button, m_look.buttonFont);
    }
    applyColors(nullptr);
    connect(m_bulkAdd, &QPushButton::clicked, this, &AIChatProposalsSection::acceptAllReady);
    connect(m_dismissAll, &QPushButton::clicked, this, [this] { m_model().proposals().clearAllProposals(); });
    bulk->addWidget(m_bulkAdd);
    bulk->addWidget(m_dismissAll);
    bulk->addStretch(1);
    column->addWidget(m_bulkRow);

    m_cards = new QVBoxLayout;
    m_cards->setSpacing(8);
    column->addLayout(m_cards);
}

void AIChatProposalsSection::applyColors(const QWidget* reference)
{
    setAIChatTextColor(m_bulkAdd, AppTheme::Colors::success, reference);
    setAIChatTextColor(m_dismissAll, AppTheme::Colors::textSecondary, reference);
}

// Brings the section in line with the model and returns the number of pending proposals, which is
// not zero merely because a streaming reply hides the section. The order matters: the old
// visibility, height and focused card are read first, then the widgets change, and the focus is
// placed last.
size_t AIChatProposalsSection::refresh(bool surfaceShown)
{
    AIAssistantViewModel& model = m_model();
    const auto& pending = model.proposals().pendingProposals();
    const bool shownBefore = isVisible();
    const int heightBefore = shownBefore ? height() : 0;
    // Where the look does not list unreadable proposals the count stays 0, so they cannot hold the
    // section open by themselves.
    const qint64 unreadable = m_look.listsUnreadable ? model.proposals().unreadableProposalCount() : 0;
    const bool shown = (!pending.empty() || unreadable > 0) && !model.isStreaming();
    // A card accepted or dismissed from the keyboard takes its focused button with it: the focus
    // stays in the chat, on the next card or, with none left, in the message field.
    QStringList ids;
    for (const AIProposal& proposal : pending)
        ids << proposal.id;
    std::optional<ChatFocusKeeper> focus;
    int focusedCard = -1;
    // The order of the ids counts too, so a reordered list is handled like a changed one. An
    // unchanged list in a section that stays shown leaves the focus alone.
    if ((shownBefore && !shown) || ids != m_shownIDs) {
        const auto before = cards();
        for (size_t index = 0; index < before.size(); ++index)
            if (QWidget* focused = QApplication::focusWidget(); focused && before[index]->isAncestorOf(focused))
                focusedCard = int(index);
        focus.emplace(this);
        // Settled before the section hides, because Qt moves the focus off a widget that
        // disappears.
        if (!shown)
            focus->settle({});
    }
    setVisible(shown);
    showUnreadableProposals(m_unreadable, unreadable);
    const qint64 ready = model.proposals().readyProposalCount();
    const qint64 review = model.proposals().reviewProposalCount();
    // One proposal has just its card. With three pending, two ready and one for review, the header
    // shows 3, "2 ready to add" and "1 need review", and the button reads "Add Ready"; with none
    // for review it reads "Add All".
    const bool several = pending.size() >= 2;
    m_count->setVisible(several);
    m_count->setText(QString::number(pending.size()));
    m_summary->setVisible(several);
    m_readyPill->setVisible(ready >= 1);
    m_readyPill->setText(QString::number(ready) + tr(" ready to add"));
    m_reviewPill->setVisible(review >= 1);
    m_reviewPill->setText(QString::number(review) + tr(" need review"));
    m_bulkRow->setVisible(several);
    m_bulkAdd->setVisible(several && ready >= 1);
    m_bulkAdd->setText(review >= 1 ? tr("Add Ready") : tr("Add All"));
    m_dismissAll->setVisible(several);
    const bool rebuilt = rebuildProposalCards(m_cards, m_shownIDs, pending, shownBefore && surfaceShown,
                                              [this](const AIProposal& proposal) {
                                                  // The callbacks hold their own copies of the
                                                  // proposal, since they run long after the reference
                                                  // passed in here has gone.
                                                  auto* card = new AIProposalCardView(
                                                      proposal, [this, proposal] { acceptProposal(proposal); }, {},
                                                      [this, proposal] { m_model().proposals().dismissProposal(proposal); });
                                                  card->setObjectName(proposal.id);
                                                  return card;
                                              });
    if (rebuilt && surfaceShown)
        settleProposalSection(this, shownBefore, heightBefore);
    if (focus && shown) {
        const auto after = cards();
        std::vector<QWidget*> candidates{focus->previous()};
        // The card now at the old index is the one that followed, and the index before it serves
        // when the last card went. From A, B, C with the focus in B, removing B offers C and then
        // A; with the focus in C, removing C offers B. With no card focused both indexes are
        // negative and skipped.
        for (const int index : {focusedCard, focusedCard - 1})
            if (index >= 0 && index < int(after.size())) {
                // A card just added to a layout is shown later by the event loop, and a hidden
                // button cannot take the focus now.
                after[size_t(index)]->show();
                candidates.push_back(after[size_t(index)]->addButton());
            }
        candidates.insert(candidates.end(), {m_bulkAdd, m_dismissAll});
        focus->settle(candidates);
    }
    return pending.size();
}

// Read from the layout on each call, so a result taken before a rebuild must not be used after it.
std::vector<AIProposalCardView*> AIChatProposalsSection::cards() const { return proposalCardsIn(m_cards); }

// Words the notice for a proposal that went in, whether at once or through the alert. Where the
// look names the kind, the notice for a timeline event ends in "was added to your timeline event
// notes."
void AIChatProposalsSection::reportAdded(const AIProposal& proposal)
{
    const QString notes = m_look.noticeNamesKind
        ? tr(" was added to your ") + proposalKindWord(proposal.type).toLower() + tr(" notes.")
        : tr(" was added to your story notes.");
    m_report(AIActionOutcome{tr("Suggestion added"), proposal.displayTitle() + notes,
                             QStringLiteral("checkmark.circle.fill"), AIActionOutcomeTone::success});
}

// Tries to add one proposal and lets the model's check choose what follows. Success and an
// identical entry end in a notice, a duplicate or a conflict asks the author first, and an error
// ends without a notice.
void AIChatProposalsSection::acceptProposal(const AIProposal& proposal)
{
    const ProposalAcceptResult result = m_model().proposals().acceptProposalWithCheck(proposal);
    using Kind = ProposalAcceptResult::Kind;
    const QString quoted = QStringLiteral("\"%1\"").arg(result.existingName);
    switch (result.kind) {
    case Kind::success:
        reportAdded(proposal);
        return;
    case Kind::duplicateIdentical:
        m_report(AIActionOutcome{tr("Nothing new to add"), quoted + tr(" is already tracked and up to date."),
                                 QStringLiteral("info.circle.fill"), AIActionOutcomeTone::info});
        return;
    case Kind::duplicate:
        openReviewAlert(proposal, tr("Add Anyway"),
                        quoted + tr(" already exists. You can update it with new details, add a separate entry, or cancel."));
        return;
    case Kind::conflicting:
        openReviewAlert(proposal, tr("Add Separate Entry"),
                        result.reason + QStringLiteral("\n\n") + quoted
                            + tr(" already exists. You can update the tracked profile, add a separate entry, or cancel."));
        return;
    case Kind::error:
        return;
    }
}

void AIChatProposalsSection::openReviewAlert(const AIProposal& proposal, const QString& addTitle, const QString& message)
{
    if (QMessageBox* previous = m_reviewAlert) {
        // Cleared before the delete, so a finished signal from the old box would no longer match
        // and its handler would do nothing.
        m_reviewAlert = nullptr;
        delete previous;
    }
    auto* alert = new QMessageBox(QMessageBox::Question, tr("Review Suggestion"), message, QMessageBox::NoButton, m_surface);
    m_reviewAlert = alert;
    if (!m_look.reviewAlertName.isEmpty())
        alert->setObjectName(m_look.reviewAlertName);
    QPushButton* update = alert->addButton(tr("Update Existing"), QMessageBox::AcceptRole);
    QPushButton* add = alert->addButton(addTitle, QMessageBox::ActionRole);
    alert->addButton(QMessageBox::Cancel);
    alert->setWindowModality(Qt::WindowModal);
    // open() returns at once, so the handler keeps its own copy of the proposal. Cancel matches
    // neither button and changes nothing.
    connect(alert, &QMessageBox::finished, this, [this, alert, update, add, proposal] {
        if (m_reviewAlert != alert)
            return;
        m_reviewAlert = nullptr;
        QAbstractButton* clicked = alert->clickedButton();
        // The box is still emitting this signal, so it cannot be deleted on the spot.
        alert->deleteLater();
        AIAssistantViewModel& model = m_model();
        // The click is tested before the model is touched, and a notice follows just when the
        // model reports that the change went through.
        if (clicked == update && model.proposals().updateExistingWithProposal(proposal))
            m_report(AIActionOutcome{tr("Existing entry updated"),
                                     proposal.displayTitle() + tr(" picked up the new details from this suggestion."),
                                     QStringLiteral("square.and.pencil.circle.fill"), AIActionOutcomeTone::success});
        else if (clicked == add && model.proposals().forceAcceptProposal(proposal))
            reportAdded(proposal);
    });
    alert->open();
}

void AIChatProposalsSection::acceptAllReady()
{
    const qint64 count = m_model().proposals().acceptAllReadyProposals();
    if (count < 1)
        return;
    if (count == 1)
        m_report(AIActionOutcome{tr("1 suggestion added"), tr("The ready suggestion was added to your story notes."),
                                 QStringLiteral("checkmark.circle.fill"), AIActionOutcomeTone::success});
    else
        m_report(AIActionOutcome{tr("%1 suggestions added").arg(count),
                                 tr("All ready suggestions were added. Items that still need review remain in the list."),
                                 QStringLiteral("checkmark.circle.fill"), AIActionOutcomeTone::success});
}

} // namespace mirefell
