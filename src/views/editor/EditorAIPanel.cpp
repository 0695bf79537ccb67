/*
 * Draws the AI side panel's header and column background, and turns drags on the handle into a
 * stored panel width. The header asks the connectivity manager for its state once when built and
 * again on each status change. The handle never resizes the panel itself: it writes the width to
 * the settings, and each drag starts from the value stored there. Press, move and release share
 * the pressed and dragging flags, so a plain click stores nothing.
 */
#include "views/editor/EditorAIPanel.h"

#include "platform/Settings.h"
#include "platform/preferences/AIChatPreferences.h"
#include "services/ai/providers/AIConnectivityManager.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "views/components/DividerLine.h"
#include "views/components/HeaderIconButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirefell {

namespace {

// The round badge of the header: sparkles on the AI gradient.
class AIPanelBadge : public QWidget {
public:
    explicit AIPanelBadge(QWidget* parent) : QWidget(parent) { setFixedSize(36, 36); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, AppTheme::Colors::aiGradientStart.resolve(this));
        gradient.setColorAt(1, AppTheme::Colors::aiGradientEnd.resolve(this));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(rect());
        const QIcon sparkles = SymbolIcon::icon(u"sparkles", QColor(Qt::white));
        // Centred in the 36-point circle: (36 - 16) / 2 = 10 on each side.
        sparkles.paint(&painter, QRect(10, 10, 16, 16));
    }
};

} // namespace

void EditorAIPanelColumn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The colour is resolved at each paint rather than kept, so a repaint after an appearance
    // change picks up the new one.
    painter.fillRect(rect(), AppTheme::Colors::backgroundPrimary.resolve(this));
}

EditorAIPanelHeader::EditorAIPanelHeader(ai::AIConnectivityManager& connectivity, std::function<void()> onShowSettings,
                                         std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), m_connectivity(connectivity)
{
    setObjectName(QStringLiteral("EditorAIPanelHeader"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    row->addWidget(new AIPanelBadge(this));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new QLabel(tr("AI Assistant"), this);
    title->setFont(AppTheme::Typography::headlineSemibold());
    titles->addWidget(title);
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(6);
    m_dot = new SymbolView(QStringLiteral("circle.fill"), 6, AppTheme::Colors::warning, this);
    statusRow->addWidget(m_dot);
    m_status = new QLabel(this);
    m_status->setFont(AppTheme::Typography::caption());
    m_status->setForegroundRole(QPalette::PlaceholderText);
    statusRow->addWidget(m_status);
    statusRow->addStretch(1);
    titles->addLayout(statusRow);
    row->addLayout(titles);
    // Takes the spare width, which keeps the titles at the left and the two buttons at the right
    // edge.
    row->addStretch(1);
    m_settings = makeHeaderIconButton("gear", tr("AI Settings"), 18, AppTheme::Colors::textSecondary,
                                      std::move(onShowSettings), this);
    m_close = makeHeaderIconButton("xmark.circle.fill", tr("Close AI Assistant"), 24, AppTheme::Colors::textTertiary,
                                   std::move(onClose), this);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_settings);
    buttons->addWidget(m_close);
    row->addLayout(buttons);
    column->addLayout(row);
    column->addWidget(new DividerLine(Qt::Horizontal, this));
    // The status follows the monitor while the panel is open.
    connect(&m_connectivity, &ai::AIConnectivityManager::providerStatusesChanged, this,
            &EditorAIPanelHeader::refreshStatus);
    // The signal tells only of later changes, so the first state is read here. It has to come
    // after the label and the dot are created, as refreshStatus writes to both.
    refreshStatus();
}

void EditorAIPanelHeader::refreshStatus()
{
    // One available provider is enough to count as connected; text and dot are set from the same
    // answer so they can't disagree.
    m_connected = m_connectivity.hasAvailableProvider();
    m_status->setText(m_connected ? tr("Connected") : tr("Offline"));
    m_dot->setColor(m_connected ? AppTheme::Colors::success : AppTheme::Colors::warning);
}

void EditorAIPanelHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::Colors::backgroundPrimary.resolve(this));
}

// ---- the resize handle ----------------------------------------------------------------------

AIPanelResizeHandle::AIPanelResizeHandle(Settings& settings, QWidget* parent) : QWidget(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("AIPanelResizeHandle"));
    setFixedWidth(hitWidth);
    setCursor(Qt::SizeHorCursor);
    setAccessibleName(tr("Resize AI Assistant"));
}

double AIPanelResizeHandle::clamped(double width)
{
    // Widths outside the range land on the nearer end: 200 gives 280, 700 gives 600.
    return std::min(600.0, std::max(280.0, width));
}

void AIPanelResizeHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The widget is wider than what it draws, to be easier to grab: with 12 points of width and a
    // 6-point bar, the bar starts at x = 3.
    const QRect bar((width() - visibleWidth) / 2, 0, visibleWidth, height());
    if (m_dragging)
        painter.fillRect(bar, AppTheme::Colors::accent.withOpacity(0.6).resolve(this));
    QColor line = AppTheme::Colors::textTertiary.resolve(this);
    // Scales the opacity the theme colour already has instead of replacing it; the line is faint
    // at rest and stronger during a drag.
    line.setAlphaF(line.alphaF() * (m_dragging ? 0.8 : 0.3));
    painter.fillRect(QRect(width() / 2, 0, 1, height()), line);
}

void AIPanelResizeHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    // Global coordinates, because the handle itself shifts as the panel's width changes; a
    // position local to it would shift too and upset the distance.
    m_startX = event->globalPosition().x();
    // Clamped here as well, so a stored value out of range can't leave a stretch of the drag
    // without effect.
    m_startWidth = clamped(AIChatPreferences::aiPanelWidth.value(m_settings));
    event->accept();
}

void AIPanelResizeHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    const double translation = event->globalPosition().x() - m_startX;
    // Movement under one point doesn't start a drag. Once one runs the test no longer applies, so
    // the pointer can return to its starting place and restore the starting width.
    if (!m_dragging && std::abs(translation) < 1)
        return;
    setDragging(true);
    // Toward the text (leftwards) widens the panel.
    storeWidth(m_startWidth - translation);
    // The width is always worked out from the start of the drag, not from the last move. From 380,
    // a move of 50 to the left gives 380 - (-50) = 430; a move of 400 gives 780, stored as 600.
    event->accept();
}

void AIPanelResizeHandle::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    setDragging(false);
    event->accept();
}

void AIPanelResizeHandle::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click arrives here and not in mousePressEvent; with the flag
    // cleared, moving before the release can't drag the width away from the default.
    m_pressed = false;
    setDragging(false);
    // Emitted before the setting changes, so a directly connected listener can prepare for the
    // change that follows.
    emit restoringDefaultWidth();
    storeWidth(380);
    event->accept();
}

void AIPanelResizeHandle::setDragging(bool dragging)
{
    // Called on every move of a drag, so it repaints only when the state really changes.
    if (m_dragging == dragging)
        return;
    m_dragging = dragging;
    update();
}

void AIPanelResizeHandle::storeWidth(double width)
{
    // Both the drag and the double click write through here, which keeps what the handle stores
    // within the range.
    AIChatPreferences::aiPanelWidth.setValue(m_settings, clamped(width));
}

} // namespace mirefell
