#pragma once

// The manuscript a chat may attach to its turns: the newest draft handed in (normalised,
// fingerprinted and counted once, on a worker for a long one), the artifact stored with the
// current chat (the whole draft, or labelled excerpts when it is longer than the limit), the
// attachment's status and the notice that the draft was condensed.
//
// Main thread only. It reads the current chat and the settings from the chats it serves and the
// model's context from the model choice; it follows the current chat by itself.

#include "platform/TaskScope.h"
#include "services/ai/chat/AIChatTurnTypes.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <optional>

namespace mirefell {

class AISettings;
class ChatSession;

namespace ai {

class AIChatSessions;
class ChatModelChoice;

class AIChatAttachments : public QObject {
    Q_OBJECT

public:
    AIChatAttachments(AIChatSessions& sessions, const ChatModelChoice& models, QObject* parent = nullptr);
    ~AIChatAttachments() override;

    const DocumentContextStatus& status() const { return m_status; }
    void setStatus(const DocumentContextStatus& value);
    // Why the attached draft was condensed; none when it went whole.
    const std::optional<QString>& truncationMessage() const { return m_truncationMessage; }
    void setTruncationMessage(const std::optional<QString>& value);
    // The notice for a turn's attachment (none unless it was condensed).
    void updateTruncationMessage(const std::optional<DocumentContextPayload>& payload);

    // Hands in the draft the chat may attach. A long draft is normalised, fingerprinted and
    // counted on a worker; its result is applied when it returns, unless a newer draft was handed
    // in meanwhile (the newest always wins). Until then the source, its fingerprint and the
    // status are those of the previous draft. Whatever needs the draft's result now awaits
    // settled().
    void updateSource(const std::optional<QString>& text);
    // Ends once the newest draft handed in has been applied (at once when none is pending).
    QCoro::Task<void> settled();
    bool isPreparing() const { return m_pending.has_value(); }
    // The draft a turn attaches: the one handed in with it, unless a newer one came since.
    std::optional<QString> latestSource(const std::optional<QString>& handed) const;
    const std::optional<QString>& sourceFingerprint() const { return m_fingerprint; }
    // Forgets the draft (the chat left its scope); a draft still being prepared is dropped.
    void clearSource();

    void refreshStatus();
    // Rebuilds the current chat's artifact from the newest draft (once it is known).
    void refreshArtifact();
    void clearSessionArtifact(bool touchSession);
    // The attachment of a turn in `session`: its stored artifact when it still fits the draft,
    // else a new one stored with the session.
    std::optional<DocumentContextPayload> resolvePayload(ChatSession& session, const std::optional<QString>& sourceContext,
                                                         bool forceRefresh);
    qint64 effectiveLimit(const AISettings& settings, std::optional<qint64> sourceCharacterCount) const;

    static QString buildArtifact(const QString& text, qint64 maxCharacters);
    static QString promptSection(const DocumentContextPayload& payload);
    static QString normalizedText(const QString& text);
    static QString formatCharCount(qint64 count);

signals:
    void statusChanged();
    void truncationMessageChanged();

private:
    // What a draft handed to updateSource comes to. The last one is kept, so the same draft
    // handed again (every host of the panel pushes it on appearing) is not prepared again; a
    // whole manuscript takes a tenth of a second, on a worker.
    struct Memo {
        QString text;
        std::optional<QString> source;
        std::optional<QString> fingerprint;
        qint64 sourceChars = 0;
        qint64 normalizedChars = 0;
        qint64 normalizedWords = 0;
    };
    // The draft being prepared on a worker; a newer draft (or none) takes a new generation, and a
    // result whose generation is no longer the pending one is dropped.
    struct Pending {
        quint64 generation = 0;
        QString text;
        QFuture<Memo> memo;
        qint64 startedNanoseconds = 0;
    };

    AISettings* chatSettings() const;
    ChatSession* currentChat() const;
    static Memo makeMemo(const QString& text);
    QCoro::Task<void> applyWhenReady(quint64 generation, QFuture<Memo> memo);
    void finishPending(quint64 generation);
    void applySource(const Memo* memo, qint64 startedNanoseconds);
    void rebuildArtifact();
    std::optional<QString> reusableArtifact(const ChatSession& session, const QString& fingerprint) const;
    // The condensing of a text that is already normalised.
    static QString condensedArtifact(const QString& normalized, qint64 maxCharacters);

    AIChatSessions& m_sessions;
    const ChatModelChoice& m_models;
    DocumentContextStatus m_status;
    std::optional<QString> m_truncationMessage;
    std::optional<QString> m_source;
    std::optional<QString> m_fingerprint;
    // The draft as handed in, and the characters and words of its normalised source.
    std::optional<QString> m_text;
    qint64 m_characters = 0;
    qint64 m_words = 0;
    std::optional<Memo> m_memo;
    std::optional<Pending> m_pending;
    quint64 m_generation = 0;
    QElapsedTimer m_clock;
    TaskScope m_scope;
};

} // namespace ai
} // namespace mirefell
