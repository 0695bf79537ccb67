/*
 * Wraps the shared AI panel in a dialog and keeps its inputs current. Changes of the window's
 * state, the document text or the AI context all lead to refreshInputs(), which reads a full new
 * set of inputs from the state. Each way of closing ends in the dialog's finished signal, where
 * m_keepAssistant decides whether the assistant's flag is cleared.
 */
#include "views/ai/AIAssistantModalContent.h"

#include "theme/AIChatTextSize.h"
#include "theme/AppTheme.h"
#include "theme/SymbolView.h"
#include "viewmodels/MainWindowState.h"
#include "viewmodels/chat/MainAIChatState.h"
#include "views/ai/AIPanelColumn.h"
#include "views/ai/AISidePanelContent.h"
#include "views/components/DividerLine.h"

#include <QHBoxLayout>
#include <algorithm>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace mirefell {

// The dialog keeps a reference to the state and uses it until it closes, so the state must outlive
// it.
AIAssistantModalContent::AIAssistantModalContent(MainAIChatState& state, QWidget* parent)
    : QDialog(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("aiAssistantSheet"));
    setWindowTitle(tr("AI Assistant"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(320, 420);
    // Most of the narrow window it opens over.
    if (parent)
        resize(std::max(320, parent->window()->width() - 40), std::max(420, parent->window()->height() - 80));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 8, 8);
    bar->setSpacing(6);
    bar->addWidget(new SymbolView(QStringLiteral("sparkles"), 15, AppTheme::Colors::aiGradientStart));
    auto* title = new QLabel(tr("AI Assistant"));
    setTextStyleFont(title, AppTheme::Typography::headlineSemibold);
    bar->addWidget(title);
    bar->addStretch(1);
    m_done = new QPushButton(tr("Done"));
    m_done->setObjectName(QStringLiteral("aiAssistantSheetDone"));
    // Keeps Enter pressed elsewhere in the dialog from triggering Done and closing the sheet.
    m_done->setAutoDefault(false);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    bar->addWidget(m_done);
    layout->addLayout(bar);
    layout->addWidget(new DividerLine(Qt::Horizontal));

    m_panel = new AISidePanelContent(AIPanelColumn::windowInputs(state), state.window().library(),
                                     state.window().modelContext(), nullptr, this);
    layout->addWidget(m_panel, 1);
    connect(&state.window(), &MainWindowState::stateChanged, this, &AIAssistantModalContent::refreshInputs);
    connect(&state.window(), &MainWindowState::documentTextChanged, this, &AIAssistantModalContent::refreshInputs);
    connect(&state, &MainAIChatState::aiContextChanged, this, &AIAssistantModalContent::refreshInputs);
    // However the sheet goes (Done, Escape, its close button), the assistant is hidden, unless
    // the window closed it for the regular layout's column.
    connect(this, &QDialog::finished, this, [this] {
        if (!m_keepAssistant)
            m_state.setShowingAIPanel(false);
    });
}

void AIAssistantModalContent::refreshInputs()
{
    m_panel->setInputs(AIPanelColumn::windowInputs(m_state));
}

void AIAssistantModalContent::closeKeepingAssistant()
{
    // Must come before reject(), which emits finished before it returns; set later, the handler
    // would already have hidden the assistant.
    m_keepAssistant = true;
    reject();
}

} // namespace mirefell
