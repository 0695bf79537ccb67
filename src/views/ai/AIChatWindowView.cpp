#include "views/ai/AIChatWindowView.h"

#include "platform/Settings.h"
#include "platform/preferences/AIChatPreferences.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "theme/AppAccessibility.h"
#include "theme/AppTheme.h"
#include "views/ai/AIChatSurfaceParts.h"
#include "theme/SymbolIcon.h"
#include "viewmodels/chat/AIAssistantWindowContextStore.h"
#include "viewmodels/chat/AIChatCoordinator.h"
#include "viewmodels/chat/MainAIChatState.h"
#include "views/ai/AISidePanelContent.h"
#include "views/components/DividerLine.h"
#include "views/components/WindowKeys.h"
#include "views/components/WindowPlacement.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace mirefell {

namespace {

// The header row, on the secondary background above the window's primary one.
class ChatWindowHeader : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), AppTheme::Colors::backgroundSecondary.resolve(this));
    }
};

} // namespace

AIChatWindowView::AIChatWindowView(store::ModelContext* context, DocumentManager& library,
                                   ParagraphIndexDatabase* paragraphIndex, Settings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_context(context)
    , m_paragraphIndex(paragraphIndex)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("ai-chat-window"));
    setWindowTitle(tr("AI Assistant"));
    // Ctrl+W closes it as it closes every window; Escape belongs to the chat inside.
    WindowKeys::closeOnCtrlW(this);
    setMinimumSize(minimumWidth, 500);
    resize(420, 700);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* headerRow = new ChatWindowHeader;
    headerRow->setObjectName(QStringLiteral("aiChatWindowHeader"));
    auto* header = new QHBoxLayout(headerRow);
    header->setContentsMargins(12, 12, 12, 12);
    auto* title = new AIGradientTitle(tr("AI Assistant"));
    title->setObjectName(QStringLiteral("aiAssistantTitle"));
    title->setSymbol(QStringLiteral("sparkles"), 15, 6);
    header->addWidget(title);
    header->addStretch(1);
    auto* settingsButton = new QToolButton;
    settingsButton->setAutoRaise(true);
    settingsButton->setIcon(SymbolIcon::icon(u"gearshape", AppTheme::Colors::textSecondary));
    settingsButton->setToolTip(tr("AI Settings — Ctrl+Shift+,"));
    settingsButton->setAccessibleName(tr("AI Settings"));
    connect(settingsButton, &QToolButton::clicked, this,
            [] { CommandCenter::shared().post(QString(CommandNames::showAISettings)); });
    header->addWidget(settingsButton);
    layout->addWidget(headerRow);
    layout->addWidget(new DividerLine(Qt::Horizontal));
    AISidePanelInputs initial;
    initial.coordinator = &activeCoordinator();
    m_panel = new AISidePanelContent(std::move(initial), library, context, paragraphIndex, this);
    layout->addWidget(m_panel, 1);

    m_dragEnd.setSingleShot(true);
    m_dragEnd.setInterval(300);
    connect(&m_dragEnd, &QTimer::timeout, this, [this] {
        // The end of the author's drag: a new width is kept, unless the window went full screen.
        const auto before = std::exchange(m_widthBeforeDrag, std::nullopt);
        if (before && isVisible() && !isFullScreen() && !isMaximized() && frameGeometry().width() != *before)
            AIChatPreferences::aiChatWindowWidth.setValue(m_settings, double(frameGeometry().width()));
    });
    connect(&AIAssistantWindowContextStore::shared(), &AIAssistantWindowContextStore::changed, this,
            &AIChatWindowView::bindToStore);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            if (const auto width = std::exchange(m_widthBeforeSwitchingApps, std::nullopt); width && isVisible())
                restoreWidthAfterLayout(*width);
        } else if (isVisible() && !isMinimized() && !isFullScreen()) {
            m_widthBeforeSwitchingApps = frameGeometry().width();
        }
    });
    bindToStore();
}

AIChatWindowView::~AIChatWindowView()
{
    if (isVisible())
        AIAssistantWindowContextStore::shared().setWindowVisible(false);
}

AIChatCoordinator& AIChatWindowView::activeCoordinator()
{
    if (AIChatCoordinator* shared = AIAssistantWindowContextStore::shared().coordinator())
        return *shared;
    if (!m_fallbackChat) {
        m_fallbackChat = std::make_unique<AIChatCoordinator>();
        m_fallbackChat->setAnnouncer([](const QString& message) { AppAccessibility::announce(message); });
        m_fallbackChat->setParagraphIndex(m_paragraphIndex);
    }
    return *m_fallbackChat;
}

void AIChatWindowView::bindToStore()
{
    auto& store = AIAssistantWindowContextStore::shared();
    AISidePanelInputs inputs;
    inputs.coordinator = &activeCoordinator();
    inputs.documentId = store.documentId();
    inputs.seriesId = store.seriesId();
    inputs.seriesDocuments = store.seriesDocuments();
    inputs.seriesMemberIDs = store.seriesMemberIDs();
    inputs.openSeriesCitation = store.openSeriesCitation;
    inputs.documentContext = store.documentContext();
    inputs.selectedText = store.selectedText();
    // Into the main editor of the chat's document, never a pop-out on another document.
    inputs.onInsertToDocument = [this](const QString& text) {
        MainAIChatState::postInsertAIText(CommandCenter::shared(), activeCoordinator(), text);
    };
    inputs.onShowSettings = [] { CommandCenter::shared().post(QString(CommandNames::showAISettings)); };
    m_panel->setInputs(std::move(inputs));
}

std::optional<double> AIChatWindowView::rememberedWidth() const
{
    const double stored = AIChatPreferences::aiChatWindowWidth.valueOr(m_settings, 0.0);
    if (!std::isfinite(stored) || stored <= 0)
        return std::nullopt;
    return stored;
}

std::optional<QRect> AIChatWindowView::restoredFrame(double requested, const QRect& frame,
                                                     const std::optional<QRect>& room, int leastWidth, int mostWidth)
{
    const double lower = std::max(leastWidth, int(minimumWidth));
    double upper = std::min(requested, double(mostWidth));
    if (room)
        upper = std::min(upper, double(room->width()));
    const int target = int(std::floor(lower <= upper ? upper : lower));
    if (frame.width() == target)
        return std::nullopt;
    int x = frame.x();
    if (room)
        x = std::max(room->left(), std::min(room->right() + 1 - target, frame.left()));
    return QRect(x, frame.y(), target, frame.height());
}

void AIChatWindowView::restoreWidthAfterLayout(double requested)
{
    // After the layout pass that is under way; dropped when the window has gone, is being
    // resized by the author, or is minimised or full screen by then.
    QTimer::singleShot(0, this, [this, requested] {
        if (!isVisible() || m_dragEnd.isActive() || isMinimized() || isFullScreen())
            return;
        const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        std::optional<QRect> room;
        if (screen)
            room = screen->availableGeometry();
        const QMargins margins = WindowPlacement::frameMargins(this);
        const int sides = margins.left() + margins.right();
        const int most = maximumWidth() >= QWIDGETSIZE_MAX - sides ? QWIDGETSIZE_MAX : maximumWidth() + sides;
        const auto frame = restoredFrame(requested, frameGeometry(), room, QWidget::minimumWidth() + sides, most);
        if (!frame)
            return;
        m_resizingItself = true;
        // The frame's corner, then the inner size: setting the inner rectangle at the frame's
        // corner would put the title bar above it (off the screen at the top edge).
        move(frame->topLeft());
        resize(frame->size().shrunkBy(margins));
        m_resizingItself = false;
    });
}

void AIChatWindowView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    AIAssistantWindowContextStore::shared().setWindowVisible(true);
    bindToStore();
    if (event->spontaneous())
        return;
    // Opened (again): the stored width, and the remembered ones start afresh.
    m_widthBeforeDrag.reset();
    m_widthBeforeSwitchingApps.reset();
    if (const auto width = rememberedWidth()) {
        restoreWidthAfterLayout(*width);
        // Once the window manager has framed the window, the frame's own width counts.
        WindowPlacement::placeAgainWhenFramed(this, [this, width = *width] { restoreWidthAfterLayout(width); });
    }
}

void AIChatWindowView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Minimised (the window system unmaps it, the window stays open) the conversation is still
    // here: only a window that was closed or hidden gives it back to the main window.
    if (event->spontaneous() && isVisible())
        return;
    AIAssistantWindowContextStore::shared().setWindowVisible(false);
}

void AIChatWindowView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        m_stateChange.start();
}

void AIChatWindowView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Maximising, going full screen and coming back are the window manager's resizes, not a
    // drag by the author: no width is kept from them.
    if (isMaximized() || isFullScreen() || m_stateChange.isValid() && m_stateChange.elapsed() < 500) {
        m_widthBeforeDrag.reset();
        m_dragEnd.stop();
        return;
    }
    if (m_resizingItself || !event->spontaneous() || event->oldSize().width() == event->size().width() || !isVisible())
        return;
    // The author's drag: the width it started from, and its end once the resizes stop.
    if (!m_widthBeforeDrag)
        m_widthBeforeDrag = event->oldSize().width() + (frameGeometry().width() - width());
    m_dragEnd.start();
}

} // namespace mirefell
