/*
 * Builds a panel and a click-to-close scrim side by side and slides the two as one widget by
 * animating its pos. Opening refills the rows from the model's sessions, sizes the widget to its
 * parent and then moves it in; closing moves it out and hides it when the animation ends.
 * m_showing holds the intended state and isHidden() the actual one, and they differ during the
 * slide out. Row clicks go to the model, and choosing a chat also closes the list.
 */
#include "views/ai/AIAssistantSheetSessionList.h"

#include "models/ai/ChatSession.h"
#include "theme/AIChatTextSize.h"
#include "theme/AppAccessibility.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/AIAssistantViewModel.h"
#include "views/ai/AIChatSurfaceParts.h"
#include "views/ai/SessionRow.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

namespace mirefell {

namespace {

// The dimmed part of the sheet beside the chat list; a click closes the list.
class SheetSessionScrim : public QWidget {
public:
    explicit SheetSessionScrim(std::function<void()> onTap) : m_onTap(std::move(onTap)) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Black at 77 of 255, about 30 percent, so the sheet stays readable underneath.
        painter.fillRect(rect(), QColor(0, 0, 0, 77));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The release must still be over the scrim, so pressing on it and dragging off leaves the
        // list open. An empty m_onTap is skipped because calling an empty std::function throws.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

// The widgets made here without a parent get one when their layout is installed or joined to the
// panel's, or through setWidget. The rows stay empty until the first setShowing(true) or
// rebuild().
AIAssistantSheetSessionList::AIAssistantSheetSessionList(AIAssistantViewModel& model, QWidget* over)
    : QWidget(over)
    , m_model(model)
{
    setObjectName(QStringLiteral("aiSheetSessionList"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_panel = new QWidget;
    m_panel->setObjectName(QStringLiteral("aiSheetSessionPanel"));
    // A plain child widget paints no background of its own, so the sheet would show through the
    // panel without this.
    m_panel->setAutoFillBackground(true);
    auto* panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    auto* title = new ThemeLabel(tr("Chat History"), AppTheme::Colors::textPrimary);
    // The theme's own heading, whatever the chat text size.
    title->setFont(AppTheme::Typography::displaySmall());
    m_title = title;
    header->addWidget(title);
    header->addStretch(1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("aiSheetSessionListClose"));
    close->setAutoRaise(true);
    close->setIcon(SymbolIcon::icon(u"xmark.circle.fill", AppTheme::Colors::textTertiary));
    close->setIconSize(QSize(24, 24));
    close->setAccessibleName(tr("Close"));
    connect(close, &QToolButton::clicked, this, [this] { setShowing(false); });
    header->addWidget(close);
    panel->addLayout(header);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    setAIChatTextColor(line, AppTheme::Colors::divider);
    panel->addWidget(line);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(8, 8, 8, 8);
    m_rows->setSpacing(2);
    // This stretch stays the last layout item and keeps a short list at the top. rebuild() counts
    // on it being there.
    m_rows->addStretch(1);
    scroll->setWidget(list);
    m_rowsScroll = scroll;
    panel->addWidget(scroll, 1);
    m_emptyState = new QWidget;
    auto* empty = new QVBoxLayout(m_emptyState);
    empty->setSpacing(12);
    empty->addStretch(1);
    empty->addWidget(new SymbolView(QStringLiteral("clock.badge.xmark"), 40, AppTheme::Colors::textTertiary), 0,
                     Qt::AlignHCenter);
    m_empty = new ThemeLabel(tr("No chat history"), AppTheme::Colors::textSecondary, AppTheme::Typography::body);
    m_empty->setAlignment(Qt::AlignCenter);
    empty->addWidget(m_empty);
    empty->addStretch(1);
    panel->addWidget(m_emptyState, 1);
    row->addWidget(m_panel);
    // The scrim takes the width the panel leaves free; fitToHost() fixes the panel's width.
    row->addWidget(new SheetSessionScrim([this] { setShowing(false); }), 1);
    // Hidden explicitly, so the list does not appear along with its parent and the first
    // setShowing(true) takes the branch that places it off the edge.
    hide();
}

// Reopening during the slide out skips the initial placement, so the list turns round from where
// it is instead of jumping to the edge. Closing a list that is already hidden changes nothing but
// m_showing.
void AIAssistantSheetSessionList::setShowing(bool show)
{
    const AnimationCurve slide = AppTheme::Animation::standard;
    m_showing = show;
    if (show) {
        rebuild();
        if (isHidden()) {
            // The size comes first because hiddenPosition() uses the width. With m_showing already
            // true, fitToHost() places the list at its open position, so the move after it is
            // needed to start the slide from outside.
            fitToHost();
            move(hiddenPosition());
            QWidget::show();
        }
        raise();
        AppAccessibility::motionAwareAnimation(this, "pos", QPoint(0, 0), slide);
    } else if (!isHidden()) {
        QPropertyAnimation* away = AppAccessibility::motionAwareAnimation(this, "pos", hiddenPosition(), slide);
        // With no animation there is no finished signal to wait for, so the list is hidden at
        // once.
        if (away)
            connect(away, &QAbstractAnimation::finished, this, &QWidget::hide);
        else
            QWidget::hide();
    }
}

void AIAssistantSheetSessionList::rebuild()
{
    // Stops at one item to spare the trailing stretch: with three chats the layout holds four
    // items and three are taken.
    while (m_rows->count() > 1) {
        QLayoutItem* item = m_rows->takeAt(0);
        if (QWidget* widget = item->widget()) {
            // Taking the item out of the layout leaves the row a visible child of the list, so it
            // is hidden now. deleteLater() keeps it alive until control returns to the event loop,
            // in case one of its own handlers led here.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const auto& sessions = m_model.sessions();
    ChatSession* current = m_model.currentSession();
    int position = 0;
    for (ChatSession* session : sessions) {
        // Compared by id; with no current session no row is marked.
        const bool selected = current && current->id() == session->id();
        // The callbacks keep the raw session pointer, so a row must not be used after its session
        // is gone. The timers have the list as context and do not fire once it is destroyed.
        auto* row = new SessionRow(
            session, selected,
            [this, session] {
                m_model.selectSession(session);
                setShowing(false);
            },
            [this, session] {
                // Deleting reloads the list; the old rows go after this click.
                QTimer::singleShot(0, this, [this, session] { m_model.deleteSession(session); });
            },
            [this, session] { QTimer::singleShot(0, this, [this, session] { m_model.togglePin(session); }); });
        // Counting up from 0 keeps the model's order and leaves the stretch behind the last row.
        m_rows->insertWidget(position++, row);
        // Shown now, not on the layout's next pass: the list may be on screen (sliding away or
        // back) while it is rebuilt.
        row->show();
    }
    // The scroll area and the empty state share the same place in the panel, so exactly one of
    // them is shown.
    m_rowsScroll->setVisible(!sessions.empty());
    m_emptyState->setVisible(sessions.empty());
}

// A running slide keeps control of the position; only the size is updated then. The panel takes 80
// percent of the host up to 300: a host 320 wide gives 256, one 500 wide gives 300.
void AIAssistantSheetSessionList::fitToHost()
{
    const QWidget* host = parentWidget();
    resize(host->size());
    if (!aiChatIsAnimating(this, "pos"))
        move(m_showing ? QPoint(0, 0) : hiddenPosition());
    m_panel->setFixedWidth(std::min(300, int(host->width() * 0.8)));
}

// Returns the rows in layout order; the stretch has no widget and drops out at the cast. While the
// list itself is hidden, hidden rows count too.
std::vector<SessionRow*> AIAssistantSheetSessionList::rows() const
{
    std::vector<SessionRow*> rows;
    for (int index = 0; index < m_rows->count(); ++index)
        if (auto* row = qobject_cast<SessionRow*>(m_rows->itemAt(index)->widget()))
            if (!row->isHidden() || isHidden())
                rows.push_back(row);
    return rows;
}

// One full width away, so nothing of the list overlaps the host: at 400 wide, x is -400 left to
// right and 400 right to left.
QPoint AIAssistantSheetSessionList::hiddenPosition() const
{
    // Off the leading edge.
    return QPoint(layoutDirection() == Qt::RightToLeft ? width() : -width(), 0);
}

} // namespace mirefell
