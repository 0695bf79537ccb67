#include "views/ai/AIChatWindowView.h"

#include "platform/Settings.h"
#include "platform/preferences/AIChatPreferences.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "theme/AppAccessibility.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "viewmodels/chat/AIAssistantWindowContextStore.h"
#include "viewmodels/chat/AIChatCoordinator.h"
#include "viewmodels/chat/MainAIChatState.h"
#include "views/ai/AISidePanelContent.h"
#include "views/components/DividerLine.h"
#include "views/components/WindowKeys.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirefell {

AIChatWindowView::AIChatWindowView(store::ModelContext* context, Settings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_context(context)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("ai-chat-window"));
    setWindowTitle(tr("AI Assistant"));
    WindowKeys::closeOnEscapeOrCtrlW(this);
    setMinimumSize(minimumWidth, 500);
    resize(420, 700);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 12, 12);
    header->addWidget(new SymbolView(QStringLiteral("sparkles"), 15, AppTheme::Colors::aiGradientStart));
    auto* title = new QLabel(tr("AI Assistant"));
    title->setFont(AppTheme::Typography::headlineSemibold());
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
    layout->addLayout(header);
    layout->addWidget(new DividerLine(Qt::Horizontal));
    AISidePanelInputs initial;
    initial.coordinator = &activeCoordinator();
    m_panel = new AISidePanelContent(std::move(initial), context, this);
    layout->addWidget(m_panel, 1);

    m_dragEnd.setSingleShot(true);
    m_dragEnd.setInterval(300);
    connect(&m_dragEnd, &QTimer::timeout, this, [this] {
        if (m_draggedWidth >= minimumWidth)
            AIChatPreferences::aiChatWindowWidth.setValue(m_settings, double(m_draggedWidth));
    });
    connect(&AIAssistantWindowContextStore::shared(), &AIAssistantWindowContextStore::changed, this,
            &AIChatWindowView::bindToStore);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible())
            restoreWidth();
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

std::optional<int> AIChatWindowView::rememberedWidth() const
{
    const double stored = AIChatPreferences::aiChatWindowWidth.valueOr(m_settings, 0.0);
    if (stored < minimumWidth)
        return std::nullopt;
    return int(stored);
}

void AIChatWindowView::restoreWidth()
{
    const auto width = rememberedWidth();
    if (!width || *width == this->width())
        return;
    ++m_programResizes;
    resize(*width, height());
}

void AIChatWindowView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    AIAssistantWindowContextStore::shared().setWindowVisible(true);
    bindToStore();
    restoreWidth();
}

void AIChatWindowView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    AIAssistantWindowContextStore::shared().setWindowVisible(false);
}

void AIChatWindowView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_programResizes > 0) {
        --m_programResizes;
        return;
    }
    if (!event->spontaneous() || event->oldSize().width() == event->size().width() || !isVisible())
        return;
    m_draggedWidth = event->size().width();
    m_dragEnd.start();
}

} // namespace mirefell
