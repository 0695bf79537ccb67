/*
 * Lists the chats of one scope in a column over a dimmed backdrop and carries out opening, pinning
 * and deleting them. m_home picks the scope, and the coordinator is fetched through m_chat at each
 * use instead of being kept. The constructor creates no rows: setShowingHomeHistory or rebuild has
 * to run to fill the list. Row actions change the model first and then rebuild the rows from it.
 * Closing is only requested by a signal; the overlay does not hide itself.
 */
#include "views/ai/ChatHistoryOverlay.h"

#include "models/ai/ChatSession.h"
#include "platform/store/ModelContext.h"
#include "theme/AIChatTextSize.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/AIAssistantViewModel.h"
#include "viewmodels/chat/AIChatCoordinator.h"
#include "views/ai/SessionRow.h"
#include "views/components/DividerLine.h"
#include "views/components/SegmentButton.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

#include <algorithm>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace mirefell {

ChatHistoryOverlay::ChatHistoryOverlay(std::function<AIChatCoordinator&()> chat, QWidget* parent)
    : QWidget(parent)
    , m_chat(std::move(chat))
{
    setObjectName(QStringLiteral("chatHistoryOverlay"));
    setFocusPolicy(Qt::StrongFocus);
    // The column is in no layout of the overlay; layoutColumn places it on each resize. It fills
    // its own background so that the backdrop does not show through.
    m_column = new QWidget(this);
    m_column->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    auto* title = new QLabel(tr("Chat History"));
    setTextStyleFont(title, AppTheme::Typography::displaySmall);
    header->addWidget(title);
    header->addStretch(1);
    auto* close = new QToolButton;
    close->setAutoRaise(true);
    close->setIcon(SymbolIcon::icon(u"xmark.circle.fill", AppTheme::Colors::textTertiary));
    close->setIconSize(QSize(22, 22));
    close->setAccessibleName(tr("Close"));
    connect(close, &QToolButton::clicked, this, &ChatHistoryOverlay::closeRequested);
    header->addWidget(close);
    column->addLayout(header);

    // The scope: one segmented choice named "History", Workspace then Home.
    m_scopePicker = new QWidget;
    m_scopePicker->setObjectName(QStringLiteral("chatHistoryScopePicker"));
    m_scopePicker->setAccessibleName(tr("History"));
    auto* picker = new QHBoxLayout(m_scopePicker);
    picker->setContentsMargins(16, 0, 16, 8);
    picker->setSpacing(4);
    auto* segments = new QButtonGroup(m_scopePicker);
    // Exclusive, so checking one segment unchecks the other and setShowingHomeHistory needs to
    // check only the new one.
    segments->setExclusive(true);
    m_workspace = new SegmentButton;
    m_workspace->setText(tr("Workspace"));
    m_homeButton = new SegmentButton;
    m_homeButton->setText(tr("Home"));
    for (QAbstractButton* segment : {m_workspace, m_homeButton}) {
        segment->setCheckable(true);
        // The two halves share the column's width, as one control.
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        segments->addButton(segment);
        picker->addWidget(segment, 1);
    }
    // Bound to clicked, which setChecked does not emit, so setShowingHomeHistory can check a
    // segment without being called again.
    connect(m_workspace, &QAbstractButton::clicked, this, [this] { setShowingHomeHistory(false); });
    connect(m_homeButton, &QAbstractButton::clicked, this, [this] { setShowingHomeHistory(true); });
    column->addWidget(m_scopePicker);
    m_divider = new DividerLine(Qt::Horizontal);
    m_divider->setObjectName(QStringLiteral("chatHistoryDivider"));
    column->addWidget(m_divider);

    m_failure = new QLabel;
    m_failure->setWordWrap(true);
    m_failure->setContentsMargins(16, 0, 16, 8);
    QPalette failurePalette = m_failure->palette();
    failurePalette.setColor(QPalette::WindowText, AppTheme::Colors::error.resolve(this));
    m_failure->setPalette(failurePalette);
    m_failure->hide();
    column->addWidget(m_failure);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* listHolder = new QWidget;
    m_list = new QVBoxLayout(listHolder);
    m_list->setContentsMargins(8, 8, 8, 8);
    m_list->setSpacing(2);
    // The stretch stays last and pushes the rows to the top; rebuild inserts the rows in front of
    // it.
    m_list->addStretch(1);
    scroll->setWidget(listHolder);
    m_listScroll = scroll;
    column->addWidget(scroll, 1);

    // Nothing in this scope: a crossed-out clock over "No chat history", centred in the column.
    m_emptyState = new QWidget;
    auto* empty = new QVBoxLayout(m_emptyState);
    empty->setContentsMargins(16, 16, 16, 16);
    empty->setSpacing(12);
    empty->addStretch(1);
    m_emptySymbol = new SymbolView(QStringLiteral("clock.badge.xmark"), 36, AppTheme::Colors::textTertiary);
    empty->addWidget(m_emptySymbol, 0, Qt::AlignHCenter);
    m_empty = new ThemeLabel(tr("No chat history"), AppTheme::Colors::textSecondary, AppTheme::Typography::body);
    m_empty->setAlignment(Qt::AlignCenter);
    empty->addWidget(m_empty, 0, Qt::AlignHCenter);
    empty->addStretch(1);
    // It has the same stretch as the scroll area, as the two take turns filling the rest of the
    // column.
    column->addWidget(m_emptyState, 1);
    // Matches m_home, which starts as false.
    m_workspace->setChecked(true);
}

void ChatHistoryOverlay::setShowingHomeHistory(bool home)
{
    // Set before rebuild, which reads the scope through historySessions.
    m_home = home;
    (home ? m_homeButton : m_workspace)->setChecked(true);
    rebuild();
}

std::vector<ChatSession*> ChatHistoryOverlay::historySessions() const
{
    AIChatCoordinator& chat = m_chat();
    return m_home ? chat.homeSessions() : chat.model().contextualSessions();
}

std::vector<SessionRow*> ChatHistoryOverlay::rows() const
{
    std::vector<SessionRow*> rows;
    // The stretch is an item without a widget; the cast turns that null into null and skips it.
    // Rows come out in the order they are shown.
    for (int index = 0; index < m_list->count(); ++index)
        if (auto* row = qobject_cast<SessionRow*>(m_list->itemAt(index)->widget()))
            rows.push_back(row);
    return rows;
}

void ChatHistoryOverlay::rebuild()
{
    // Later: the row whose button started this may still be handling its click.
    for (SessionRow* row : rows()) {
        // Deletion waits for the event loop, but the row leaves the layout at once. New rows can
        // then start at index 0, and rows() no longer reports the old one. The loop runs over a
        // copied list, so removing items does not disturb it.
        m_list->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    AIChatCoordinator& chat = m_chat();
    const auto sessions = historySessions();
    // Null when no chat is current, and then no row is marked. The match is by id, not by pointer.
    const ChatSession* current = chat.model().currentSession();
    int index = 0;
    for (ChatSession* session : sessions) {
        // The row's callbacks keep the plain session pointer, so the rows must be rebuilt after
        // anything that removes a session.
        auto* row = new SessionRow(
            session, current && current->id() == session->id(),
            [this, session] {
                m_chat().selectSession(session);
                emit closeRequested();
            },
            [this, session] { deleteSession(session); },
            [this, session] {
                AIChatCoordinator& coordinator = m_chat();
                coordinator.model().togglePin(session);
                // Asked after the toggle, as changes still pending then mean that the pin was not
                // stored. With a null context there is nothing to ask, and the failure line is
                // hidden.
                store::ModelContext* context = coordinator.context();
                // The pin stays unsaved when the store refused it: say so instead of showing
                // a pin that will not outlive the session.
                if (context && context->hasChanges()) {
                    m_failure->setText(tr("The chat could not be saved. Try again."));
                    m_failure->show();
                } else {
                    m_failure->hide();
                }
                // Queued because this runs inside the row's own callback, and rebuild would
                // replace that row.
                QMetaObject::invokeMethod(this, &ChatHistoryOverlay::rebuild, Qt::QueuedConnection);
            });
        m_list->insertWidget(index++, row);
    }
    // Exactly one of the two is visible, so the column is filled whether or not there are chats.
    m_emptyState->setVisible(sessions.empty());
    m_listScroll->setVisible(!sessions.empty());
}

void ChatHistoryOverlay::deleteSession(ChatSession* session)
{
    AIChatCoordinator& chat = m_chat();
    // Copied before the delete, since the session pointer may no longer be valid afterwards. The
    // check below therefore looks for the id.
    const QString id = session->id();
    chat.model().deleteSession(session);
    // Only a delete that failed is told here: the chat's error line may still hold a failure
    // of another turn, which is not this list's to show.
    const auto sessions = historySessions();
    const bool kept = std::any_of(sessions.begin(), sessions.end(), [&](ChatSession* s) { return s->id() == id; });
    const auto error = chat.model().errorMessage();
    // Both conditions are needed. A chat that is gone clears the line even if the model still
    // holds an older error, and a chat that stayed without an error message has nothing to show.
    if (kept && error) {
        m_failure->setText(*error);
        m_failure->show();
    } else {
        m_failure->hide();
    }
    // Later: the row whose button started this is still handling its click.
    QMetaObject::invokeMethod(this, &ChatHistoryOverlay::rebuild, Qt::QueuedConnection);
}

void ChatHistoryOverlay::layoutColumn()
{
    // 85% of the overlay, at most 280: a width of 300 gives 255, while 400 would give 340 and is
    // cut to 280. The rest stays free as backdrop to click on.
    const int width = std::min(int(0.85 * this->width()), 280);
    m_column->setGeometry(0, 0, width, height());
}

void ChatHistoryOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutColumn();
}

void ChatHistoryOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Black at an alpha of 76 out of 255. The column is a child widget, so it is painted over
    // this.
    painter.fillRect(rect(), QColor(0, 0, 0, int(0.3 * 255)));
}

bool ChatHistoryOverlay::event(QEvent* event)
{
    // Escape is the overlay's own while it has the keys, before any shortcut of the window.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // Accepting the override only claims the key. Qt then delivers it as an ordinary key
            // press, and keyPressEvent does the closing.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void ChatHistoryOverlay::keyPressEvent(QKeyEvent* event)
{
    // Reached from the overlay and from any of its controls, which leave Escape alone.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        emit closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ChatHistoryOverlay::mousePressEvent(QMouseEvent* event)
{
    // A press that the column's widgets ignore travels up to the overlay too, so the position has
    // to be tested: only one outside the column asks to close.
    if (!m_column->geometry().contains(event->position().toPoint()))
        emit closeRequested();
    QWidget::mousePressEvent(event);
}

} // namespace mirefell
