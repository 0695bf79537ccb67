/*
 * Holds one chat coordinator for a main window and keeps it supplied with what the chat may read.
 * Text reported by the editor, or else the open document's content, is resolved here and handed on
 * along two paths: to the coordinator itself, and through the shared window-context store to the
 * detached chat window. Changes of the window's state, its text, the selection or the panel's
 * visibility run through syncDetachedAIChatContextIfNeeded, which decides how much is passed on.
 * The coordinator must be configured with the window's model context before a chat starts, so the
 * entry points that show a chat call configure first.
 */
#include "viewmodels/chat/MainAIChatState.h"

#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/preferences/AIChatPreferences.h"
#include "services/ai/chat/AIChatText.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "services/library/DocumentManager.h"
#include "viewmodels/AIAssistantViewModel.h"
#include "viewmodels/chat/AIAssistantWindowContextStore.h"
#include "viewmodels/chat/AIChatCoordinator.h"
#include "viewmodels/MainWindowPassageNavigation.h"
#include "viewmodels/MainWindowState.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

#include <algorithm>
#include <utility>

namespace mirefell {

Q_LOGGING_CATEGORY(lcMainAIChatPerformance, "LargeManuscriptPerformance")

namespace {
// Counted in UTF-16 units, because QString::left does the cutting: a document of 2,500,000 units
// gives its first 2,000,000. Context text offered by the editor is not cut to this limit.
constexpr qsizetype maximumContextUnits = 2'000'000;
} // namespace

// A coordinator passed in is taken over; without one a new one is made, so m_chat is not null for
// the life of this object.
MainAIChatState::MainAIChatState(MainWindowState& window, Settings& settings, CommandCenter& commands,
                                 std::unique_ptr<AIChatCoordinator> coordinator, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_settings(settings)
    , m_commands(commands)
    , m_chat(coordinator ? std::move(coordinator) : std::make_unique<AIChatCoordinator>())
{
    m_commands.observe(QString(CommandNames::toggleAIPanel), this, [this](const CommandNotification&) { toggleAIPanel(); });
    m_commands.observe(QString(CommandNames::openAIChatWindow), this, [this](const CommandNotification&) { popOutAIChat(); });
    // The coordinator is configured and published each time the window's content appears, or
    // sooner when a chat is wanted; the home card learns of stored home chats from then on.
    connect(&m_window.launchFlow(), &MainWindowLaunchFlow::contentAppeared, this, [this] {
        // On the first appearance configure publishes too. On later ones it returns at once, and
        // the separate publish puts this window's coordinator back into the shared store.
        configure();
        publish();
    });
    connect(&m_window, &MainWindowState::stateChanged, this, &MainAIChatState::syncDetachedAIChatContextIfNeeded);
    connect(&m_window, &MainWindowState::documentTextChanged, this, &MainAIChatState::syncDetachedAIChatContextIfNeeded);
    // A selection and the editor's context text belong to the document they came from.
    const auto forgetDocumentTexts = [this] {
        // Each setter syncs and signals only when its text really changes, so clearing texts that
        // are already empty costs nothing.
        setSelectedTextForAI(QString());
        setContextForAI(QString());
    };
    connect(&m_window.library(), &DocumentManager::currentDocumentChanged, this, forgetDocumentTexts);
    // Activating a workspace starts afresh, also when it shows the draft already open.
    connect(&m_window, &MainWindowState::documentActivated, this, forgetDocumentTexts);
}

MainAIChatState::~MainAIChatState()
{
    // The store is shared and holds a plain pointer to the coordinator, which dies with this
    // object. Both entries are cleared only while the store still names this coordinator, so that
    // what another owner has published since stays in place.
    auto& store = AIAssistantWindowContextStore::shared();
    if (store.coordinator() == m_chat.get()) {
        store.setCoordinator(nullptr);
        store.openLibraryItem = {};
    }
}

void MainAIChatState::setShowingAIPanel(bool shown)
{
    if (shown == m_showingAIPanel)
        return;
    // Configured before the flag changes, so that whoever hears showingAIPanelChanged finds the
    // coordinator set up.
    if (shown)
        configure();
    // The sync reads this flag, so it has to be set first: opening then gives the coordinator the
    // document text, and closing takes it away unless the chat window is visible.
    m_showingAIPanel = shown;
    syncDetachedAIChatContextIfNeeded();
    emit showingAIPanelChanged(shown);
}

double MainAIChatState::aiPanelWidth() const
{
    return AIChatPreferences::aiPanelWidth.value(m_settings);
}

int MainAIChatState::idealAIPanelWidth() const
{
    // The fraction is dropped: 420.7 gives 420, while 250 gives 300 and 900 gives 560. With the
    // arguments in this order a stored value that is not a number also ends at 300.
    return int(std::min(560.0, std::max(300.0, aiPanelWidth())));
}

std::optional<QString> MainAIChatState::currentAIChatDocumentContext() const
{
    if (!m_window.hasActiveDocumentContext() || !m_window.library().currentDocument())
        return std::nullopt;
    // The editor's own context text when it offers one, as it stands.
    if (!m_contextText.trimmed().isEmpty())
        return m_contextText;
    const QString& text = m_window.library().currentDocument()->content.string();
    return text.left(maximumContextUnits);
}

std::optional<QString> MainAIChatState::currentAIChatSelectedText() const
{
    if (!m_window.hasActiveDocumentContext() || !m_window.library().currentDocument())
        return std::nullopt;
    // Trimming serves the test only; a selection that counts is returned with its surrounding
    // white space.
    if (m_selectedText.trimmed().isEmpty())
        return std::nullopt;
    return m_selectedText;
}

void MainAIChatState::setSelectedTextForAI(const QString& text)
{
    if (text == m_selectedText)
        return;
    m_selectedText = text;
    syncDetachedAIChatContextIfNeeded();
    emit aiContextChanged();
}

void MainAIChatState::setContextForAI(const QString& text)
{
    if (text == m_contextText)
        return;
    m_contextText = text;
    syncDetachedAIChatContextIfNeeded();
    emit aiContextChanged();
}

void MainAIChatState::configure()
{
    // Without a model context the flag stays false, so a later call can still do the work.
    if (m_configured || !m_window.modelContext())
        return;
    m_configured = true;
    m_chat->configure(m_window.modelContext());
    publish();
}

void MainAIChatState::publish()
{
    if (!m_window.modelContext())
        return;
    auto& store = AIAssistantWindowContextStore::shared();
    store.setCoordinator(m_chat.get());
    // What an applied library action names opens in this window.
    MainWindowState* window = &m_window;
    // The callback captures the window, not this object. It is no coroutine itself but hands back
    // the window's task, so nothing in its own captures has to outlive the call.
    store.openLibraryItem = [window](LibraryAction::Kind kind, QString id) -> QCoro::Task<bool> {
        return window->openLibraryItemFromAssistant(kind, std::move(id));
    };
}

void MainAIChatState::toggleAIPanel()
{
    // Closing needs no setup check; only opening may be held up by the setup.
    if (m_showingAIPanel) {
        setShowingAIPanel(false);
        return;
    }
    // The setup comes first; the panel stays closed until the author asks for it again.
    if (m_window.launchFlow().presentAISetupIfNeeded())
        return;
    setShowingAIPanel(true);
}

bool MainAIChatState::startHomeConversation(const QString& text)
{
    configure();
    // A busy chat refuses before its context is touched, so a running answer keeps what it was
    // started with.
    if (m_chat->isBusy())
        return false;
    // The home chat starts without document, series or text, so those of an open book are emptied
    // before startHomeChat.
    m_chat->updateContext(std::nullopt, std::nullopt, std::nullopt);
    if (!m_chat->startHomeChat())
        return false;
    showSharedConversation();
    // Sent last, when the conversation is already on screen; a false result here therefore leaves
    // the chat showing.
    return m_chat->send(text, &m_window.library(), false, std::nullopt);
}

void MainAIChatState::continueHomeConversation()
{
    configure();
    // The stored home chat is taken up only when no chat is on screen and none is at work.
    // Otherwise the conversation in progress stays and is merely brought forward.
    if (!m_showingAIPanel && !AIAssistantWindowContextStore::shared().isWindowVisible() && !m_chat->isBusy())
        m_chat->continueHomeChat();
    showSharedConversation();
}

void MainAIChatState::showSharedConversation()
{
    auto& store = AIAssistantWindowContextStore::shared();
    store.setCoordinator(m_chat.get());
    m_chat->requestFocus();
    if (store.isWindowVisible()) {
        // Forced, so the window has the current context before the panel closes and the signal
        // raises it.
        syncDetachedAIChatContext(true);
        setShowingAIPanel(false);
        emit aiChatWindowRequested();
    } else {
        setShowingAIPanel(true);
    }
}

void MainAIChatState::popOutAIChat()
{
    if (m_window.launchFlow().presentAISetupIfNeeded())
        return;
    configure();
    AIAssistantWindowContextStore::shared().setCoordinator(m_chat.get());
    // The window may not be visible yet, and an unforced sync would then return without doing
    // anything. Closing the panel next can empty the coordinator's text again, but by then the
    // store has been given the context.
    syncDetachedAIChatContext(true);
    setShowingAIPanel(false);
    emit aiChatWindowRequested();
}

void MainAIChatState::syncDetachedAIChatContextIfNeeded()
{
    const bool windowVisible = AIAssistantWindowContextStore::shared().isWindowVisible();
    // No document text stays with the coordinator while no chat is on screen.
    const auto text = (m_showingAIPanel || windowVisible) ? currentAIChatDocumentContext() : std::nullopt;
    // The ids are passed on in every case; only the text depends on a chat being visible.
    m_chat->updateContext(m_window.currentMirefellDocumentId(), m_window.currentMirefellSeriesId(), text);
    if (windowVisible)
        syncDetachedAIChatContext(false);
}

void MainAIChatState::syncDetachedAIChatContext(bool force)
{
    auto& store = AIAssistantWindowContextStore::shared();
    if (!force && !store.isWindowVisible())
        return;
    QElapsedTimer timer;
    timer.start();
    const auto context = currentAIChatDocumentContext();
    const auto selected = currentAIChatSelectedText();
    // Covers the resolving of the two texts, not the counting or the store update below.
    // Nanoseconds become seconds: 12,000,000 is logged as 0.012.
    const double elapsed = timer.nsecsElapsed() / 1e9;
    const auto documentId = m_window.currentMirefellDocumentId();
    // When this category is switched off, qCInfo skips the whole streamed expression, and with it
    // the counting of a long text.
    qCInfo(lcMainAIChatPerformance).noquote()
        << QStringLiteral("ai-context detached-sync documentId=%1 contextChars=%2 selectedChars=%3 resolveElapsed=%4s")
               .arg(documentId.value_or(QString()))
               .arg(context ? ai::GraphemeText::countOf(*context) : 0)
               .arg(selected ? ai::GraphemeText::countOf(*selected) : 0)
               .arg(elapsed, 0, 'f', 3);
    const auto seriesId = m_window.currentMirefellSeriesId();
    // Stays empty when no series is in force.
    QSet<QUuid> members;
    if (seriesId)
        for (const QUuid& id : m_window.passages().seriesMemberIDs(*seriesId))
            members.insert(id);
    store.update(documentId, seriesId, context, selected, &m_window.library(), members,
                 [this](SeriesPassageCitation citation, QString seriesID) {
                     return m_window.passages().navigateToSeriesCitation(std::move(citation), std::move(seriesID));
                 });
}

std::optional<QString> MainAIChatState::aiTextTargetScope(const AIChatCoordinator& chat)
{
    // Asks the chat's own model, not the window, so the text follows the conversation even when
    // another editor has become active.
    if (const auto& document = chat.model().currentDocumentId())
        return ActiveDocumentEditorScopeStore::mainEditorScopeID(*document);
    return ActiveDocumentEditorScopeStore::shared().activeScopeID();
}

void MainAIChatState::postAIText(const QString& command, const QString& text)
{
    const auto scope = aiTextTargetScope();
    // Without a scope the command still goes out, with an invalid QVariant in its place.
    m_commands.post(command, scope ? QVariant(*scope) : QVariant(), QVariantMap{{QStringLiteral("text"), text}});
}

// Static, so a caller that has only a coordinator and a command center can insert text by the same
// targeting rule.
void MainAIChatState::postInsertAIText(CommandCenter& commands, const AIChatCoordinator& chat, const QString& text)
{
    const auto scope = aiTextTargetScope(chat);
    commands.post(QString(CommandNames::insertAIText), scope ? QVariant(*scope) : QVariant(),
                  QVariantMap{{QStringLiteral("text"), text}});
}

void MainAIChatState::insertAIText(const QString& text)
{
    postAIText(QString(CommandNames::insertAIText), text);
}

void MainAIChatState::replaceSelectionWithAIText(const QString& text)
{
    postAIText(QString(CommandNames::replaceSelectionWithAIText), text);
}

} // namespace mirefell
