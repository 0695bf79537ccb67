/*
 * Lays out the toolbar's buttons and title and turns clicks into calls on the model or on the
 * callbacks in Actions. New Chat and the context refresh go straight to the model, while the other
 * commands go through the callbacks. The options menu is emptied and refilled each time it is
 * about to show, so its items reflect the session, settings and draft of that moment. Done and the
 * title are not driven from here; the owner reaches them through the accessors.
 */
#include "views/ai/AIAssistantSheetToolbar.h"

#include "models/ai/AISettings.h"
#include "theme/AIChatTextSize.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/AIAssistantViewModel.h"
#include "views/ai/AIChatSurfaceControls.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <utility>

namespace mirefell {

// The callbacks are called without a check, so the owner has to fill in every member of Actions;
// calling an empty std::function throws.
AIAssistantSheetToolbar::AIAssistantSheetToolbar(AIAssistantViewModel& model, Actions actions)
    : m_model(model)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("aiSheetToolbar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    m_sessions = new QToolButton;
    m_sessions->setObjectName(QStringLiteral("aiSheetSessions"));
    m_sessions->setIcon(SymbolIcon::icon(u"list.bullet", AppTheme::Colors::textSecondary));
    m_sessions->setAccessibleName(tr("Show Chat Sessions"));
    m_sessions->setToolTip(tr("Show Chat Sessions"));
    m_sessions->setAutoRaise(true);
    connect(m_sessions, &QToolButton::clicked, this, [this] { m_actions.toggleSessionList(); });
    row->addWidget(m_sessions);
    m_title = new ThemeLabel(tr("AI Assistant"), AppTheme::Colors::textPrimary);
    setTextStyleFont(m_title, AppTheme::Typography::bodySmall, QFont::DemiBold);
    m_title->setAlignment(Qt::AlignCenter);
    // Ignored drops the label's own width from the layout, so a long chat title cannot widen the
    // toolbar. The stretch factor then gives it the space between the buttons.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_title, 1);
    m_options = new QToolButton;
    m_options->setObjectName(QStringLiteral("aiSheetOptions"));
    m_options->setIcon(SymbolIcon::icon(u"ellipsis.circle", AppTheme::Colors::textSecondary));
    m_options->setAccessibleName(tr("AI Assistant Options"));
    m_options->setToolTip(tr("AI Assistant Options"));
    m_options->setAutoRaise(true);
    m_options->setPopupMode(QToolButton::InstantPopup);
    m_menu = new QMenu(m_options);
    // aboutToShow comes just before the menu is displayed, early enough for the new items to count
    // in its size.
    connect(m_menu, &QMenu::aboutToShow, this, &AIAssistantSheetToolbar::fillOptionsMenu);
    m_options->setMenu(m_menu);
    row->addWidget(m_options);
    m_done = new QPushButton(tr("Done"));
    m_done->setObjectName(QStringLiteral("aiSheetDone"));
    // In a dialog a push button is auto-default, and Enter could then trigger Done.
    m_done->setAutoDefault(false);
    row->addWidget(m_done);
}

void AIAssistantSheetToolbar::fillOptionsMenu()
{
    // Without this each opening would add a second set of items below the first.
    clearAIChatMenu(m_menu);
    m_menu->addAction(SymbolIcon::icon(u"plus"), tr("New Chat"), this, [this] { m_model.createNewSession(); });
    // With no current session the menu holds just New Chat, the text size and Settings.
    if (m_model.currentSession()) {
        QAction* compress = m_menu->addAction(SymbolIcon::icon(u"arrow.triangle.branch"), tr("Compress Chat"), this,
                                              [this] { m_actions.compressChat(); });
        compress->setEnabled(m_model.canCompressCurrentSession());
        m_menu->addAction(SymbolIcon::icon(u"square.and.arrow.up"), tr("Export Chat"), this,
                          [this] { m_actions.exportChat(); });
        QAction* refreshContext = m_menu->addAction(SymbolIcon::icon(u"arrow.clockwise"), tr("Refresh Document Context"),
                                                    this, [this] { m_model.refreshDocumentContextArtifact(); });
        AISettings* settings = m_model.settings();
        // Null settings disable the item, and the check before the arrow keeps them from being
        // dereferenced.
        refreshContext->setEnabled(m_actions.hasDraft() && settings && settings->includeDocumentContext());
    }
    addAIChatTextSizeMenu(m_menu, [this](const QString& raw) { m_actions.applyTextSize(raw); });
    m_menu->addSeparator();
    m_menu->addAction(SymbolIcon::icon(u"gear"), tr("Settings"), this, [this] { m_actions.openSettings(); });
}

} // namespace mirefell
