/*
 * Shows the AI panel under a header of three buttons and keeps the panel's inputs in step with the
 * window. windowInputs() gathers the chat, document, series, draft and selection, together with
 * the editor actions, into one value, and refreshInputs() hands that value to the panel. State
 * signals, the column's own showing and the panel's show event all lead there, so a hidden column
 * skips the work and catches up when shown. The state is held by reference and must outlive the
 * column.
 */
#include "views/ai/AIPanelColumn.h"

#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/library/DocumentManager.h"
#include "theme/AppStyles.h"
#include "theme/AppTheme.h"
#include "views/ai/AIChatSurfaceParts.h"
#include "theme/SymbolIcon.h"
#include "viewmodels/chat/AIChatCoordinator.h"
#include "viewmodels/chat/MainAIChatState.h"
#include "viewmodels/MainWindowPassageNavigation.h"
#include "viewmodels/MainWindowState.h"
#include "views/ai/AISidePanelContent.h"
#include "views/components/DividerLine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirefell {

AIPanelColumn::AIPanelColumn(MainAIChatState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("aiPanelColumn"));
    setMinimumWidth(300);
    setMaximumWidth(560);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 8, 8, 8);
    header->setSpacing(6);
    // The symbol and the title under one gradient, as the chat window's header has them.
    auto* title = new AIGradientTitle(tr("AI Assistant"));
    title->setSymbol(QStringLiteral("sparkles"), 15, 6);
    title->setObjectName(QStringLiteral("aiAssistantTitle"));
    header->addWidget(title);
    header->addStretch(1);
    // The three buttons keep 8 apart, whatever the title beside them takes.
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("aiPanelHeaderButtons"));
    buttons->setSpacing(8);
    header->addLayout(buttons);
    // Builds one header button. It shows an icon without text, so the name is given to assistive
    // tools, and an empty tip sets no tooltip. The symbol's name stays readable on the button as a
    // dynamic property.
    const auto button = [&](const char* symbol, const QString& name, const QString& tip) {
        auto* b = new QToolButton;
        b->setAutoRaise(true);
        b->setIcon(SymbolIcon::icon(QString::fromLatin1(symbol), AppTheme::Colors::textSecondary));
        b->setIconSize(QSize(15, 15));
        accessibleControlTarget(b);
        b->setAccessibleName(name);
        b->setProperty("symbol", QString::fromLatin1(symbol));
        if (!tip.isEmpty())
            b->setToolTip(tip);
        buttons->addWidget(b);
        return b;
    };
    m_popOut = button("arrow.up.left.and.arrow.down.right", tr("Pop Out AI Assistant"),
                      tr("Pop Out to Window — Ctrl+Shift+K"));
    m_settings = button("gearshape", tr("AI Settings"), QString());
    m_close = button("xmark", tr("Close AI Assistant"), QString());
    connect(m_popOut, &QToolButton::clicked, this, [this] { m_state.popOutAIChat(); });
    connect(m_settings, &QToolButton::clicked, this, [this] { showSettings(m_state); });
    connect(m_close, &QToolButton::clicked, this, [this] { m_state.setShowingAIPanel(false); });
    layout->addLayout(header);
    layout->addWidget(new DividerLine(Qt::Horizontal));

    // The panel starts with the chat alone; document, draft and callbacks follow once the column
    // is shown.
    AISidePanelInputs initial;
    initial.coordinator = &state.aiChat();
    m_panel = new AISidePanelContent(std::move(initial), state.window().library(), state.window().modelContext(),
                                     nullptr, this);
    layout->addWidget(m_panel, 1);
    // The filter and the connections below come after m_panel is made, because refreshInputs()
    // uses it without a check.
    m_panel->installEventFilter(this);
    connect(&state.window(), &MainWindowState::stateChanged, this, &AIPanelColumn::refreshInputs);
    connect(&state.window(), &MainWindowState::documentTextChanged, this, &AIPanelColumn::refreshInputs);
    connect(&state, &MainAIChatState::aiContextChanged, this, &AIPanelColumn::refreshInputs);
}

void AIPanelColumn::showEvent(QShowEvent* event)
{
    // Qt marks the widget visible before it sends this event, so the visibility check in
    // refreshInputs() lets the call through.
    refreshInputs();
    QWidget::showEvent(event);
}

bool AIPanelColumn::eventFilter(QObject* watched, QEvent* event)
{
    // Qt shows the children before the column hears of its own showing, and the panel hands its
    // inputs to the chat as it shows: it must hold the window's book by then, or the chat would
    // leave the book for nothing and come back, dropping the draft attached to it.
    if (watched == m_panel && event->type() == QEvent::Show)
        refreshInputs();
    return QWidget::eventFilter(watched, event);
}

void AIPanelColumn::refreshInputs()
{
    // A hidden column hands on no document text; showing it hands on the current one.
    if (!isVisible())
        return;
    m_panel->setInputs(windowInputs(m_state));
}

void AIPanelColumn::showSettings(MainAIChatState& state)
{
    // Not while a revision is being restored.
    if (!state.window().library().isRestoringRevision())
        CommandCenter::shared().post(QString(CommandNames::showAISettings));
}

// Builds a fresh value on each call. The callbacks capture the state or its window by reference,
// so they must not be called once the state is gone.
AISidePanelInputs AIPanelColumn::windowInputs(MainAIChatState& state)
{
    MainWindowState& window = state.window();
    AISidePanelInputs inputs;
    inputs.coordinator = &state.aiChat();
    inputs.documentId = window.currentMirefellDocumentId();
    inputs.seriesId = window.currentMirefellSeriesId();
    inputs.seriesDocuments = &window.library();
    // Without an open series the member set stays empty.
    if (inputs.seriesId)
        for (const QUuid& id : window.passages().seriesMemberIDs(*inputs.seriesId))
            inputs.seriesMemberIDs.insert(id);
    // The arguments arrive by value and are moved on, and the result of the navigation goes back
    // to the caller.
    inputs.openSeriesCitation = [&window](SeriesPassageCitation citation, QString seriesID) {
        return window.passages().navigateToSeriesCitation(std::move(citation), std::move(seriesID));
    };
    inputs.documentContext = state.currentAIChatDocumentContext();
    inputs.selectedText = state.currentAIChatSelectedText();
    inputs.onInsertToDocument = [&state](const QString& text) { state.insertAIText(text); };
    // Without a selection the replace callback stays empty, while the insert callback is set in
    // every case.
    if (inputs.selectedText)
        inputs.onReplaceSelection = [&state](const QString& text) { state.replaceSelectionWithAIText(text); };
    inputs.onShowSettings = [&state] { showSettings(state); };
    return inputs;
}

} // namespace mirefell
