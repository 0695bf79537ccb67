#pragma once

// What the two chat surfaces (the AI panel and the editor's assistant sheet) do alike beyond
// their painted pieces: the input rows that follow the view model, the task shortcuts with the
// draft-context card, the outcome banner's slot, the chat export, the spoken status, the rows of
// a series reply's citations, and the requests that go only while the chat still shows the
// surface's document. Each surface builds its own look around them.

#include "services/ai/chat/ChatExportService.h"
#include "services/ai/prompts/WriterPrompts.h"
#include "theme/AppTheme.h"
#include "viewmodels/chat/AIAssistantWindowContextStore.h"
#include "views/ai/AIActionOutcomeBanner.h"
#include "views/ai/AIStoryTrackingSection.h"
#include "views/ai/ChatTranscriptView.h"

#include <QDateTime>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class QFont;
class QHBoxLayout;
class QLabel;
class QMenu;
class QMessageBox;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace mirefell {

class AIAssistantViewModel;
class AIChatInputField;
class AIChatProposalsSection;
class AIChatSendButton;
class AIContextUsageCard;
class AIQuickActionsBar;
class AITaskShortcutArea;
class ChatMessage;
class ChatSession;
class DataExportShareSheet;
class DocumentManager;
struct AITaskShortcutRules;
struct AIChatFonts;
enum class AIChatFont;
struct ManualCompactionResult;
namespace ai {
class AIConnectivityManager;
}

// Tells a surface when the chat it shows was written to, by itself or by another surface showing
// the same stored chat (the sheet over a pop-out window, the main window's panel): its
// `updatedAt` moved while it stayed the chat shown. The window of newest messages is then built
// again; a chat just switched to has had its window built by the switch.
class ShownChatChanges {
public:
    // Whether `session` is the chat seen last time and was changed since; remembers it (none: no
    // chat shown).
    bool changedSince(const ChatSession* session);

private:
    std::optional<std::pair<QString, QDateTime>> m_last;
};

// A surface's view model, asked each time it is needed: the panel's may change with its coordinator.
using AIChatModelSource = std::function<AIAssistantViewModel&()>;

// The rows of an input bar that follow the view model: the message field and its send / stop
// button, the notices that the draft context and the chat history were shortened, and the chat
// error with "Open AI Settings". The surface builds the error row itself and fills in its parts.
struct AIChatInputRows {
    struct MessageLook {
        QString fieldName;
        QString sendName;
        QMargins margins;
        int spacing = 8;
        int fieldMinimumHeight = 60;
        int fieldMaximumHeight = 160;
        int sendSize = 36;
        // In the compact size class, where the surface has them (0: as above at every width).
        int compactFieldMinimumHeight = 0;
        int compactFieldMaximumHeight = 0;
        int compactSendSize = 0;
    };

    AIChatInputField* field = nullptr;
    AIChatSendButton* send = nullptr;
    QWidget* contextNoticeRow = nullptr;
    QLabel* contextNotice = nullptr;
    QWidget* historyNoticeRow = nullptr;
    QLabel* historyNotice = nullptr;
    QWidget* errorRow = nullptr;
    QLabel* error = nullptr;
    QPushButton* openSettings = nullptr;
    MessageLook look;

    // The field beside its button, bottom-aligned; the field's font is `font`.
    QHBoxLayout* makeMessageRow(const MessageLook& look, const QFont& font);
    // The field's bounds and the button's size for the compact size class, or the regular ones.
    void setCompact(bool compact);
    // The two notices, hidden until they have something to say, added to `column`.
    void addNotices(QVBoxLayout* column, const QMargins& margins, const QFont& font);
    // The notices' and the error's font (after a change of the chat text size).
    void setCaptionFont(const QFont& font);

    // Follows the model: the field is disabled while a reply streams, the button is the stop
    // square then and otherwise sends while `canSend`, and the notices and the error show what
    // the model holds. `hasText` is whether the field holds more than blanks.
    void refresh(AIAssistantViewModel& model, const QString& placeholder, bool hasText, bool canSend) const;
};

// The suggested-task row and the draft-context card under it, and whether the tasks were asked
// for on demand (a new chat shows them by itself unless the author hid them for good).
class AIChatTaskControls {
public:
    struct Actions {
        std::function<void(const QString&)> fillMessage;
        std::function<void()> extract;
        std::function<void()> toggleContext;
        std::function<void()> refreshContext;
        // The surface refreshes soon (a control changed what shows).
        std::function<void()> changed;
    };
    struct State {
        bool hasSelectedText = false;
        bool isCompactLayout = false;
        bool hasDraft = false;
        // A series chat without a document shows its provider row in place of the tasks.
        bool seriesOnly = false;
        bool includesDraft = true;
    };

    AIChatTaskControls(AITaskShortcutArea* area, AIContextUsageCard* card, Actions actions);

    AITaskShortcutRules rules(AIAssistantViewModel& model, const State& state) const;
    void refresh(AIAssistantViewModel& model, const State& state);
    // The tasks asked for on demand are no longer up (the surface's view was closed).
    void endOnDemand() { m_showingOnDemand = false; }

private:
    AITaskShortcutArea* m_area;
    AIContextUsageCard* m_card;
    Actions m_actions;
    bool m_showingOnDemand = false;
};

// The slot at the top of a surface that shows the last action's outcome as a banner; a new
// title is announced. Every outcome, a success as much as an info, stays until the author
// closes it or another outcome takes its place.
class AIChatOutcomeSlot {
public:
    explicit AIChatOutcomeSlot(QVBoxLayout* slot);

    // With `animate` the banner comes in with the spring (unless reduce motion is on).
    void show(const std::optional<AIActionOutcome>& outcome, bool animate);
    const std::optional<AIActionOutcome>& outcome() const { return m_outcome; }

private:
    QVBoxLayout* m_slot;
    QPointer<AIActionOutcomeBanner> m_banner;
    std::optional<AIActionOutcome> m_outcome;
};

// "Export Chat" and its share sheet: the choice of format, the file written from the current
// chat and the sheet that offers it. A failure to write shows nothing.
class AIChatExporter {
public:
    // `assistantShareSheet`: the file is offered in the assistant sheet's "Share" sheet rather
    // than the library's "Export Ready" sheet.
    AIChatExporter(QWidget* surface, QString optionsName, AIChatModelSource model, bool assistantShareSheet = false);

    void showOptions();
    void exportChat(ai::ChatExportService::ExportFormat format);
    const std::optional<QString>& url() const { return m_url; }

private:
    QWidget* m_surface;
    QString m_optionsName;
    AIChatModelSource m_model;
    QMessageBox* m_options = nullptr;
    bool m_assistantShareSheet = false;
    QPointer<QDialog> m_shareSheet;
    std::optional<QString> m_url;
};

// Refreshes `receiver` (through `refresh`, which should coalesce) whenever what a chat surface
// shows changes in `model`; the streamed text goes straight to `transcript`'s bubble, without a
// library-action block that is arriving when `hideLibraryBlocks`. `receiver` is the context of
// every connection, so disconnecting it from the model undoes them.
void connectAIChatSurface(AIAssistantViewModel* model, QObject* receiver, const std::function<void()>& refresh,
                          ChatTranscriptView* transcript, bool hideLibraryBlocks);
// Shows the reply being streamed (or hides it) with what assistive technology reads for it.
void showAIChatStreaming(ChatTranscriptView* transcript, AIAssistantViewModel& model, bool streaming,
                         bool hideLibraryBlocks);
// What follows the messages once they are shown: the reply being streamed (or none), the
// suggestions of `proposals` (which fade in only while the surface is shown), and the values
// that scroll the list.
void showAIChatReplyAndSuggestions(ChatTranscriptView* transcript, AIAssistantViewModel& model,
                                   AIChatProposalsSection* proposals, bool streaming, bool hideLibraryBlocks,
                                   bool surfaceShown);

// Says "AI is responding." when a reply starts, "AI response finished." when it ends and
// "AI error. " with the message when a new error shows.
class AIChatStatusAnnouncer : public QObject {
public:
    explicit AIChatStatusAnnouncer(QObject* parent) : QObject(parent) {}
    // Listens to `model` (and no longer to the one before).
    void watch(AIAssistantViewModel* model);
    // Takes the model's present state as already heard.
    void resync();

private:
    QPointer<AIAssistantViewModel> m_model;
    bool m_wasStreaming = false;
    std::optional<QString> m_lastError;
};

// Runs `run` on the next pass of the event loop unless a run is already queued (`queued`).
void queueAIChatRefresh(QObject* owner, bool& queued, std::function<void()> run);

// Stores the chat text size `raw`; the surfaces that follow it take it from there.
void storeAIChatTextSize(const QString& raw);
// Keeps `surface` at the stored chat text size, whoever writes it (a surface's own menu or the
// preferences): each change is put into effect for `surface` and handed to `apply` as fonts.
void followAIChatTextSize(QWidget* surface, std::function<void(const AIChatFonts&)> apply);
// Empties a chat options menu (made anew each time it opens) and adds the text size submenu.
void clearAIChatMenu(QMenu* menu);
void addAIChatTextSizeMenu(QMenu* menu, std::function<void(const QString&)> apply);

// The outcome of compressing the current chat.
AIActionOutcome aiChatCompressionOutcome(const ManualCompactionResult& result);

// The connectivity monitor the model's chat uses, and whether the on-device model will answer.
ai::AIConnectivityManager& aiChatConnectivity(AIAssistantViewModel& model);
bool aiChatPrefersReadyOnDeviceModel(AIAssistantViewModel& model);
// The setup card shows while no provider can answer because keys are missing.
bool aiChatNeedsProviderSetup(AIAssistantViewModel& model, bool onDeviceReady);

// The quick actions for the selection, shown while something is selected and nothing streams.
void showAIChatQuickActions(AIQuickActionsBar* bar, const std::optional<QString>& selectedText, bool streaming);

// Requests that go after this event and only while the chat still shows `documentId`; they run
// to their end even when the surface closes meanwhile. Nothing goes without a document (and,
// for extraction, without a draft).
void sendAIChatExtraction(AIAssistantViewModel& model, const std::optional<QString>& documentId,
                          const std::optional<QString>& documentContext, ExtractionType type);
void sendAIChatQuickAction(AIAssistantViewModel& model, const std::optional<QString>& documentId,
                           const std::optional<QString>& documentContext, ai::WritingTaskPrompt task,
                           const QString& selectedText);

// The rows of a series reply's sources, for replies about the surface's series when it has a
// library; `askAgain` runs the question again (question, series id).
struct AIChatCitationInputs {
    std::optional<QString> seriesId;
    bool showsSearchLabel = false;
    DocumentManager* documents = nullptr;
    QSet<QUuid> memberIDs;
    AIAssistantWindowContextStore::CitationOpener openCitation;
    bool streaming = false;
    std::function<void(const QString&, const QString&)> askAgain;
};
ChatTranscriptView::RowMaker aiChatCitationRows(AIChatCitationInputs inputs);


} // namespace mirefell
