#pragma once

// The per-window chat controller around one AIAssistantViewModel. It keeps what belongs to the
// conversation as the author sees it in that window rather than to the chat records: the text
// being typed, the text of a submission on its way, the text of one that failed, the last
// error, whether the open document goes along, which home chat the window is in, and focus
// requests for the input field.
//
// send() starts one submission: the view model first decides whether the message is a library
// task; a library task goes to the library assistant with a fresh library snapshot (and a
// proposed open is carried out at once through the main window's handler), a writing turn in a
// window with a series but no document goes to series chat, every other message is a chat
// message. A result is dropped when the submission was cancelled or replaced, or when the
// chat, document or series changed while it ran.
//
// Main thread only. An equal value assigned to a property is stored without notifying.

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace mirefell {

class AIAssistantViewModel;
class ChatSession;
class DocumentManager;
class ParagraphIndexDatabase;
namespace store {
class ModelContext;
}

class AIChatCoordinator : public QObject {
    Q_OBJECT
public:
    // Without a model the coordinator creates (and owns) one with default dependencies.
    explicit AIChatCoordinator(AIAssistantViewModel* model = nullptr, QObject* parent = nullptr);
    ~AIChatCoordinator() override;

    AIAssistantViewModel& model() const { return *m_model; }

    const QString& inputText() const { return m_inputText; }
    void setInputText(const QString& text);
    const QString& starterDraft() const { return m_starterDraft; }
    void setStarterDraft(const QString& text);
    bool applyingAction() const { return m_applyingAction; }
    void setApplyingAction(bool value);
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const std::optional<QString>& message);
    bool includeDocumentContext() const { return m_includeDocumentContext; }
    void setIncludeDocumentContext(bool value);
    bool submitting() const { return m_submitting; }
    const std::optional<QString>& pendingText() const { return m_pendingText; }
    const std::optional<QString>& failedText() const { return m_failedText; }
    void setFailedText(const std::optional<QString>& text);
    bool homePinned() const { return m_homePinned; }
    const QUuid& focusRequest() const { return m_focusRequest; }
    store::ModelContext* context() const { return m_context; }
    // The paragraph index of saved books that turns about a series search; without one a series
    // turn is refused and a book's chat keeps its turns.
    ParagraphIndexDatabase* paragraphIndex() const { return m_paragraphIndex; }
    void setParagraphIndex(ParagraphIndexDatabase* index) { m_paragraphIndex = index; }

    bool isBusy() const;
    // Busy, or a turn of the same chat runs on another surface: the chat takes one turn at a
    // time, so nothing is sent, retried or taken back meanwhile.
    bool chatIsBusy() const;
    std::optional<QString> pendingMessage() const;
    // Whether the last failed text is offered for a retry: it is kept and nothing is running.
    bool offersRetry() const { return m_failedText.has_value() && !chatIsBusy(); }
    std::vector<ChatSession*> homeSessions() const;
    bool hasHomeConversation() const;

    void configure(store::ModelContext* context);
    void updateContext(const std::optional<QString>& documentID, const std::optional<QString>& seriesID,
                       const std::optional<QString>& text);
    // Stops the turn; the text of a stopped reply's question stays in failedText() for a retry.
    void cancel();
    bool startHomeChat();
    void continueHomeChat();
    void selectSession(ChatSession* session);
    void newChat();
    void requestFocus();

    // Starts a submission; false when refused (blank text, busy, unconfigured, no chat). A
    // submission that does not go through leaves its text in failedText(), kept here only.
    bool send(const QString& text, DocumentManager* documents, bool includeDocument,
              const std::optional<QString>& selectedText);
    // The text Edit puts into the field: the failed text, then (after a blank line) whatever
    // the author has typed since (`typed`).
    static QString withFailedTextInFront(const QString& failed, const QString& typed);

    // How state changes are spoken (AI surfaces install the platform announcer).
    void setAnnouncer(std::function<void(const QString&)> announcer) { m_announcer = std::move(announcer); }

signals:
    // Any stored property changed (views re-read what they show).
    void changed();
    void focusRequested();

private:
    struct Submission;
    QCoro::Task<void> runSubmission(std::shared_ptr<Submission> submission);
    QCoro::Task<void> openProposedItem(std::shared_ptr<Submission> submission);
    bool ownsRequest(const Submission& submission) const;
    void reportFailure(const Submission& submission, const QString& description);
    void closeSubmission(const Submission& submission);
    void announce(const QString& message);
    template <class T>
    void assign(T& field, const T& value);

    AIAssistantViewModel* m_model = nullptr;
    std::unique_ptr<AIAssistantViewModel> m_ownedModel;
    QString m_inputText;
    QString m_starterDraft;
    bool m_applyingAction = false;
    std::optional<QString> m_errorMessage;
    bool m_includeDocumentContext = true;
    bool m_submitting = false;
    std::optional<QString> m_pendingText;
    std::optional<QString> m_failedText;
    bool m_homePinned = false;
    QUuid m_focusRequest = QUuid::createUuid();
    std::set<QString> m_pendingMessageIDs;
    store::ModelContext* m_context = nullptr;
    ParagraphIndexDatabase* m_paragraphIndex = nullptr;
    std::optional<QString> m_lastHomeSessionID;
    // The text of the last submission whose reply may still be streaming after it closed.
    std::optional<QString> m_lastSubmittedText;
    std::shared_ptr<Submission> m_submissionTask;
    // The chat counted as running a turn from the moment a submission starts until it closes,
    // so another surface showing the chat starts none before this one's turn claims it.
    std::shared_ptr<void> m_chatHold;
    std::optional<QUuid> m_submissionID;
    std::function<void(const QString&)> m_announcer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace mirefell
