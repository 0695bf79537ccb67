#pragma once

// The main window's side of the AI chat: the one chat coordinator it owns for its whole life
// (published in the window context store), whether the AI panel is wanted, the context the
// chat may read (the open document's text), the home conversations started from the home
// card, and AI text sent into the editor. It answers "toggleAIPanel" and "openAIChatWindow".
//
// AI text goes to the main editor of the chat's document when the chat has one, never to
// whichever editor was active last (that may be a pop-out on another document).

#include "viewmodels/chat/AIChatCoordinator.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace mirefell {

class AIChatCoordinator;
class CommandCenter;
class MainWindowState;
class Settings;

class MainAIChatState : public QObject {
    Q_OBJECT
public:
    MainAIChatState(MainWindowState& window, Settings& settings, CommandCenter& commands,
                    std::unique_ptr<AIChatCoordinator> coordinator = nullptr, QObject* parent = nullptr);
    ~MainAIChatState() override;

    AIChatCoordinator& aiChat() const { return *m_chat; }
    MainWindowState& window() const { return m_window; }

    bool showingAIPanel() const { return m_showingAIPanel; }
    void setShowingAIPanel(bool shown);
    // The stored preferred width of the AI column (never written by the main window).
    double aiPanelWidth() const;
    // The width the regular layout gives the column: the preference clamped to 300...560.
    int idealAIPanelWidth() const;

    std::optional<QString> currentAIChatDocumentContext() const;
    // The editor's selection while a book's workspace shows the open document; a selection of
    // white space only counts as none.
    std::optional<QString> currentAIChatSelectedText() const;
    // The main editor reports its selection (emptied when the open document changes).
    void setSelectedTextForAI(const QString& text);
    const QString& selectedTextForAI() const { return m_selectedText; }
    // The context text the main editor offers the AI (emptied when the open document changes);
    // when it holds more than white space it stands for the document's text.
    void setContextForAI(const QString& text);
    const QString& contextForAI() const { return m_contextText; }

    // Configures the coordinator (once) and publishes it with the window's opener of library
    // items in the shared window-context store; each appearance of the window's content
    // publishes them again.
    void configure();
    void publish();
    void toggleAIPanel();
    bool startHomeConversation(const QString& text);
    void continueHomeConversation();
    void showSharedConversation();
    void popOutAIChat();
    void syncDetachedAIChatContextIfNeeded();
    void syncDetachedAIChatContext(bool force);

    // The editor AI text goes to: the main editor of the chat's document, else the active one.
    std::optional<QString> aiTextTargetScope() const { return aiTextTargetScope(*m_chat); }
    static std::optional<QString> aiTextTargetScope(const AIChatCoordinator& chat);
    // Posts "insertAIText" with `text` to that editor.
    static void postInsertAIText(CommandCenter& commands, const AIChatCoordinator& chat, const QString& text);
    void insertAIText(const QString& text);
    void replaceSelectionWithAIText(const QString& text);

signals:
    void showingAIPanelChanged(bool shown);
    // The selection the chat may work on changed: hosts of the panel hand it on.
    void aiContextChanged();
    // Open (or raise) the AI chat window.
    void aiChatWindowRequested();

private:
    void postAIText(const QString& command, const QString& text);

    MainWindowState& m_window;
    Settings& m_settings;
    CommandCenter& m_commands;
    std::unique_ptr<AIChatCoordinator> m_chat;
    bool m_showingAIPanel = false;
    bool m_configured = false;
    QString m_selectedText;
    QString m_contextText;
};

} // namespace mirefell
