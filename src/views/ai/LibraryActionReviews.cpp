/*
 * Shows the library actions proposed in a chat message as rows that can be applied or dismissed,
 * and carries out the choice. The message holds the state: a choice is written back to it by
 * storeAction(), and refresh() then rebuilds the rows from it. Applying first takes a snapshot of
 * the library and checks the action against it, so that a change since the review leads to a new
 * review instead of an edit. Opening an item takes a separate path that finishes later, in a
 * coroutine. While a reply streams or an action is being applied, the buttons are locked.
 */
#include "views/ai/LibraryActionReviews.h"

#include "models/ai/ChatMessage.h"
#include "models/ai/LibraryAction.h"
#include "platform/store/ModelContext.h"
#include "services/ai/actions/LibraryActionService.h"
#include "services/ai/actions/LibraryActionSnapshot.h"
#include "services/library/DocumentManager.h"
#include "theme/AIChatTextSize.h"
#include "theme/AppAccessibility.h"
#include "theme/AppTheme.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/AIAssistantViewModel.h"
#include "viewmodels/chat/AIAssistantWindowContextStore.h"
#include "viewmodels/chat/AIChatCoordinator.h"
#include "views/ai/AIChatSurfaceParts.h"
#include "views/components/RoundedCornerMac.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace mirefell {

namespace {

// Joins only the parts the action has, so a missing one leaves no gap. With target A, title B and
// series C the text is the kind's label followed by “A” → “B” in “C”.
QString describeAction(const LibraryAction& action)
{
    QStringList parts{label(action.kind)};
    if (action.targetTitle)
        parts << QStringLiteral("“%1”").arg(*action.targetTitle);
    if (action.title)
        parts << QStringLiteral("→ “%1”").arg(*action.title);
    if (action.seriesTitle)
        parts << QObject::tr("in “%1”").arg(*action.seriesTitle);
    return parts.join(QLatin1Char(' '));
}

// These kinds go through the window's opener and finish later; apply() runs the others at once.
bool opensItem(LibraryAction::Kind kind)
{
    return kind == LibraryAction::Kind::openDocument || kind == LibraryAction::Kind::openSeries;
}

} // namespace

LibraryActionReviews::LibraryActionReviews(DocumentManager* documents, ChatMessage* message, AIChatCoordinator& chat,
                                           QWidget* parent)
    : QWidget(parent)
    , m_documents(documents)
    , m_message(message)
    , m_chat(chat)
{
    setObjectName(QStringLiteral("libraryActionReviews"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(44, 0, 0, 0);
    auto* card = new RoundedCornerFrame(AppTheme::Colors::backgroundSecondary, 12, RectCorner::allCorners);
    m_rows = new QVBoxLayout(card);
    m_rows->setContentsMargins(12, 10, 12, 10);
    m_rows->setSpacing(8);
    outer->addWidget(card);
    // The card's texts wrap anywhere: a name without a break (a long title, a path) takes more
    // lines instead of widening the card, and with it every row of the chat, past the view.
    m_error = new ThemeLabel(QString(), AppTheme::Colors::error);
    m_error->setWordWrap(true);
    m_error->hide();
    // Placed outside the card's row layout, so a rebuild of the rows leaves a shown error
    // standing.
    outer->addWidget(m_error);
    // The buttons follow whether a reply streams or an action is being applied.
    const auto followLock = [this] {
        // Compares with the lock the rows were last built for. Other changes of the chat rebuild
        // nothing, which spares the rows and the focus in them.
        if ((m_chat.model().isStreaming() || m_chat.applyingAction()) != m_locked)
            refresh();
    };
    connect(&chat, &AIChatCoordinator::changed, this, followLock);
    connect(&chat.model(), &AIAssistantViewModel::isStreamingChanged, this, followLock);
    refresh();
}

// Null past the last row. The index is the action's place in the message, as settled actions keep
// their entries too.
QPushButton* LibraryActionReviews::applyButton(int index) const
{
    return index < int(m_apply.size()) ? m_apply[size_t(index)] : nullptr;
}

QPushButton* LibraryActionReviews::dismissButton(int index) const
{
    return index < int(m_dismiss.size()) ? m_dismiss[size_t(index)] : nullptr;
}

QLabel* LibraryActionReviews::statusLabel(int index) const
{
    return index < int(m_status.size()) ? m_status[size_t(index)] : nullptr;
}

// Rebuilds the rows in a fixed order: note which button has the focus, take the old rows away,
// build new ones, then give the focus back. It reads the message and the lock afresh, so callers
// must change both before calling it.
void LibraryActionReviews::refresh()
{
    const ChatFocusKeeper focus(this);
    if (focus.held() && focus.previous() != this) {
        // Skipped while the focus is on the card itself, so a row noted before the lock is still
        // known when the lock ends. Focus on anything else inside clears the note.
        m_focusedRow = -1;
        for (size_t index = 0; index < m_apply.size(); ++index)
            if (focus.previous() == m_apply[index] || focus.previous() == m_dismiss[index]) {
                m_focusedRow = int(index);
                m_focusedApply = focus.previous() == m_apply[index];
            }
    }
    // Later: the button that started this may still be handling its click.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Deletion waits for the event loop, so the old row is hidden now to keep it from
            // showing beside its replacement.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() hands the layout item over to the caller, and deleting the item does not delete
        // its widget.
        delete item;
    }
    // Cleared only after the focus lookup above, which compares against these pointers.
    m_apply.clear();
    m_dismiss.clear();
    m_status.clear();
    const bool locked = m_chat.model().isStreaming() || m_chat.applyingAction();
    m_locked = locked;
    for (const LibraryAction& action : m_message->libraryActions()) {
        auto* row = new QWidget;
        auto* layout = new QVBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        auto* title = new ThemeLabel(describeAction(action));
        title->setWordWrap(true);
        setTextStyleFont(title, AppTheme::Typography::captionSemibold);
        layout->addWidget(title);
        auto* status = new ThemeLabel;
        status->setWordWrap(true);
        setTextStyleFont(status, AppTheme::Typography::captionSmall);
        // One entry per action goes into each of the three lists, pending or not, so that an index
        // means the same action in all of them.
        m_status.push_back(status);
        auto* apply = new QPushButton(tr("Apply"));
        auto* dismiss = new QPushButton(tr("Dismiss"));
        m_apply.push_back(apply);
        m_dismiss.push_back(dismiss);
        if (action.state == LibraryAction::State::pending) {
            auto* buttons = new QHBoxLayout;
            buttons->addWidget(apply);
            buttons->addWidget(dismiss);
            buttons->addStretch(1);
            apply->setEnabled(!locked);
            dismiss->setEnabled(!locked);
            // The handlers keep the id rather than the action, because the message's list is
            // replaced whenever an action is stored. They look the action up again when clicked.
            // Inside them this-> is needed, as the local buttons hide the methods of the same
            // names.
            const QString id = action.id;
            connect(apply, &QPushButton::clicked, this, [this, id] { this->apply(id); });
            connect(dismiss, &QPushButton::clicked, this, [this, id] { this->dismiss(id); });
            layout->addLayout(buttons);
            status->hide();
        } else {
            apply->hide();
            dismiss->hide();
            // An applied action without a recorded outcome falls back to the general text.
            status->setText(action.state == LibraryAction::State::applied ? action.outcome.value_or(tr("Applied."))
                                                                          : tr("Dismissed"));
        }
        layout->addWidget(status);
        m_rows->addWidget(row);
        // Shown now rather than at the layout's next turn, so that its button can take the focus.
        if (isVisible())
            row->show();
    }
    // The same button of the rebuilt row, else the row's other button, else any pending one.
    std::vector<QWidget*> candidates;
    // The list may be shorter than when the row was noted, hence the upper bound. With the focus
    // on Dismiss in row 1, the order is Dismiss 1, Apply 1, then the buttons of all rows from row
    // 0 on.
    if (m_focusedRow >= 0 && m_focusedRow < int(m_apply.size())) {
        const auto row = size_t(m_focusedRow);
        candidates = m_focusedApply ? std::vector<QWidget*>{m_apply[row], m_dismiss[row]}
                                    : std::vector<QWidget*>{m_dismiss[row], m_apply[row]};
    }
    for (size_t index = 0; index < m_apply.size(); ++index) {
        candidates.push_back(m_apply[index]);
        candidates.push_back(m_dismiss[index]);
    }
    // While the buttons are locked the focus waits on the card for them.
    if (!locked)
        focus.settle(candidates);
}

// Replaces the action with the same id in a copy of the list and writes the whole list back, then
// saves if the chat has a context. A failed save shows its error below the card. The rows are not
// rebuilt here; callers do that afterwards.
void LibraryActionReviews::storeAction(const LibraryAction& updated)
{
    std::vector<LibraryAction> actions = m_message->libraryActions();
    for (LibraryAction& action : actions)
        if (action.id == updated.id)
            action = updated;
    m_message->setLibraryActions(actions);
    if (store::ModelContext* context = m_chat.context()) {
        if (auto saved = context->save(); !saved) {
            m_error->setText(saved.error().description());
            m_error->show();
        }
    }
}

// Repeats the test behind the buttons' enabled state, and acts only on an action still pending, so
// one already settled keeps its state.
void LibraryActionReviews::dismiss(const QString& actionID)
{
    if (m_chat.model().isStreaming() || m_chat.applyingAction())
        return;
    for (LibraryAction action : m_message->libraryActions())
        if (action.id == actionID && action.state == LibraryAction::State::pending) {
            action.state = LibraryAction::State::dismissed;
            storeAction(action);
        }
    refresh();
}

void LibraryActionReviews::finishApplying()
{
    // The lock ends before the rebuild, since refresh() reads it to decide whether the new buttons
    // are enabled.
    m_chat.setApplyingAction(false);
    refresh();
}

void LibraryActionReviews::apply(const QString& actionID)
{
    store::ModelContext* context = m_chat.context();
    // Nothing is locked yet at this point, so leaving needs no cleanup.
    if (m_chat.model().isStreaming() || m_chat.applyingAction() || !context || !m_documents)
        return;
    // A copy, which stays valid when storeAction() replaces the message's list further down. A
    // second click on an action already settled finds nothing and ends here.
    std::optional<LibraryAction> found;
    for (const LibraryAction& action : m_message->libraryActions())
        if (action.id == actionID && action.state == LibraryAction::State::pending)
            found = action;
    if (!found)
        return;
    m_error->hide();
    // Taken before any work, so that another action cannot start while this one is under way,
    // including the time an opening is awaited.
    m_chat.setApplyingAction(true);
    auto snapshot = ai::LibraryActionService::snapshot(*m_documents, *context);
    if (!snapshot) {
        // Nothing has been stored, so the action stays pending and can be tried again.
        m_error->setText(snapshot.error().description());
        m_error->show();
        finishApplying();
        return;
    }
    // Holds its own copy of the snapshot, because the opening coroutine may call it after apply()
    // has returned.
    const auto refreshStale = [this, snapshot = *snapshot](const LibraryAction& action) {
        // The library changed since the review: show the action as it reads now.
        storeAction(snapshot.prepared(action));
        m_error->setText(errorDescription(LibraryActionError::staleReview));
        m_error->show();
    };
    if (opensItem(found->kind)) {
        const auto opener = AIAssistantWindowContextStore::shared().openLibraryItem;
        if (!opener) {
            finishApplying();
            return;
        }
        QPointer<LibraryActionReviews> self(this);
        const LibraryAction action = *found;
        const ai::LibraryActionSnapshot fresh = *snapshot;
        // The values go in as parameters, not captures. A coroutine keeps its parameters in its
        // own frame, while captures live in the lambda object, a temporary that is gone once this
        // statement ends, possibly with the opening still suspended.
        [](QPointer<LibraryActionReviews> self, LibraryAction action, ai::LibraryActionSnapshot fresh,
           ai::LibraryActionService::Opener opener, std::function<void(const LibraryAction&)> refreshStale) -> QCoro::Task<void> {
            auto opened = co_await ai::LibraryActionService::openReviewed(action, fresh, opener);
            // The card may have been deleted during the wait. This must come before any use of
            // self and before refreshStale, which holds a plain pointer to the card.
            if (!self)
                co_return;
            if (opened) {
                self->storeAction(*opened);
                AppAccessibility::announce(opened->outcome.value_or(QObject::tr("Opened.")));
            } else if (opened.error() == LibraryActionError::staleReview) {
                refreshStale(action);
            } else {
                self->m_error->setText(errorDescription(opened.error()));
                self->m_error->show();
            }
            self->finishApplying();
        }(self, action, fresh, opener, refreshStale);
        // The opening may still be running here; the lock stays on until the coroutine calls
        // finishApplying().
        return;
    }
    // Prepared again against the library as it is now: when what the action depends on changed
    // since the review, the author reviews the refreshed action instead.
    const LibraryAction refreshed = snapshot->prepared(*found);
    // If the action was reviewed with fingerprint A and the library now gives B, nothing is
    // applied. The refreshed action is stored with B, so a later Apply compares against what the
    // author has seen since.
    if (refreshed.reviewedFingerprint != found->reviewedFingerprint) {
        refreshStale(*found);
        finishApplying();
        return;
    }
    const auto result = ai::LibraryActionService::apply(refreshed, *m_documents, *context);
    if (result) {
        LibraryAction applied = refreshed;
        // State and outcome are stored together, so the rebuilt row can show the result's text at
        // once.
        applied.state = LibraryAction::State::applied;
        applied.outcome = *result;
        storeAction(applied);
        AppAccessibility::announce(*result);
    } else if (result.error().actionError() == LibraryActionError::staleReview) {
        // The service can also find the review out of date while applying; that ends the same way
        // as the fingerprint check above.
        refreshStale(*found);
    } else {
        m_error->setText(result.error().description());
        m_error->show();
    }
    // Reached after success, a stale review and other errors alike, so each of them unlocks the
    // chat and rebuilds the rows.
    finishApplying();
}

} // namespace mirefell
