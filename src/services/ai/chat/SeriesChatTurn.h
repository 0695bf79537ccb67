#pragma once

// One series chat turn of the assistant (AIChatTurnRunner::sendSeriesMessage): the values it
// fixes when it starts and the stages that answer it. Private to the assistant's sources; it
// reaches the chat through AIChatTurnHost.
//
// Stages live in files of their own:
//   SeriesChatTurn.cpp          admission, session, ownership check, save, clean-up, failure path
//   SeriesChatDirectReplies.cpp membership, statistics and opening replies
//   SeriesChatAttempts.cpp      routing, answer attempts, the general reply, the provider call
//   SeriesChatEvidenceStage.cpp the walk over the books, the grounded prompt, the answer check
//
// Everything runs on the main thread; every stage checks that the turn still owns the chat
// after each wait and before it changes anything visible, and ends silently otherwise.

#include "services/ai/chat/AIChatRouting.h"
#include "services/ai/chat/AIChatSessions.h"
#include "services/ai/chat/AIChatTurnHost.h"
#include "services/ai/chat/AIChatTurnTypes.h"
#include "services/ai/series/SeriesChatEvidence.h"
#include "services/ai/series/SeriesOpeningQuestion.h"
#include "services/ai/series/SeriesStatisticsQuestion.h"

#include "models/ai/AISettings.h"
#include "models/ai/SeriesAnswerSources.h"
#include "services/editor/IndexedManuscript.h"
#include "services/editor/ManuscriptParagraphIndex.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSet>
#include <QUuid>

#include <exception>
#include <optional>
#include <vector>

namespace mirefell {
class ChatMessage;
class ChatSession;
class DocumentManager;
class Manuscript;
class ParagraphIndexDatabase;
} // namespace mirefell

namespace mirefell::ai {

// A text the author reads, in the series chat's translation context.
inline QString seriesChatText(const char* text) { return QCoreApplication::translate("SeriesChat", text); }

// Ends a turn quietly with result false: it lost the chat, or a refusal already set its text.
struct SeriesTurnEnded {};

// A failure of the library, the store or the index carried to the failure path with its text.
class SeriesTurnFailure final : public AIError {
public:
    explicit SeriesTurnFailure(QString text, bool cancelled = false)
        : m_text(std::move(text)), m_cancelled(cancelled)
    {
    }
    QString description() const override { return m_text; }
    bool cancelled() const { return m_cancelled; }

private:
    QString m_text;
    bool m_cancelled = false;
};

// A book of the series as read when it was fetched (records are not held across waits).
struct SeriesBook {
    QString id;
    QString title;
    std::optional<QString> documentId;
    std::optional<qint64> seriesOrder;
    // The document id when it is a UUID.
    std::optional<QUuid> documentUUID() const;
    // The same book in the same place of a list: id, title and document id. The position is
    // not compared, so renumbering books without reordering them changes nothing.
    bool sameEntry(const SeriesBook& other) const
    {
        return id == other.id && title == other.title && documentId == other.documentId;
    }
};

struct SeriesBooks {
    std::vector<SeriesBook> fetchOrder;
    std::vector<SeriesBook> readingOrder; // WritingSeries::precedesInReadingOrder
    // By position (none as 0), then id: the order the titles list and the walk use.
    std::vector<SeriesBook> positionOrder() const;
    QStringList readingTitles() const;
    // The reading order holds the same books as `snapshot`, entry for entry.
    bool sameReadingOrder(const std::vector<SeriesBook>& snapshot) const;
};

// What one answer attempt runs on.
struct SeriesAttempt {
    bool onDevice = false;
    QString modelLabel;
    std::optional<QString> cloudDestination;
    qint64 contextTokens = 4096;
    qint64 replyTokenLimit = 512;
};

class SeriesChatTurn {
public:
    explicit SeriesChatTurn(AIChatTurnHost& host) : r(host) {}

    // ---- the turn's values ----
    QUuid requestID;
    AIChatTurnHost::Turn handle;
    QString question;
    QString seriesID;
    DocumentManager* documents = nullptr;
    ParagraphIndexDatabase* index = nullptr;
    SeriesChatClassifier classify;
    bool forceSeriesSearch = false;
    std::optional<QString> documentID;
    store::ModelContext* context = nullptr;
    ChatSession* session = nullptr;
    QString sessionID;
    AISettings* settings = nullptr;
    bool quoteLookupMode = false;
    bool prefersOnDevice = false;
    bool onDeviceAvailable = false;
    std::optional<ConfiguredChatTarget> configuredTarget;
    std::optional<QString> selectedText;
    std::optional<QString> previousQuestion;
    bool followsSearch = false;
    std::vector<ChatMessage*> recentMessages;
    std::optional<SeriesOpeningQuestion> openingQuestion;
    bool openingCandidate = false;
    std::optional<std::vector<SeriesBook>> openingBooks;
    std::optional<SeriesStatisticsQuestion::Selection> statisticsSelection;
    std::vector<SeriesStatisticsBook> statisticsBooks;
    bool answersWithModel = false;

    // ---- spine (SeriesChatTurn.cpp) ----
    // One question about a whole series (AIChatTurnRunner::sendSeriesMessage); true when a reply
    // was saved in the chat.
    static QCoro::Task<bool> send(AIChatTurnHost& r, QString question, DocumentManager& documents, QString seriesID,
                                  bool forceSeriesSearch, ParagraphIndexDatabase& index, SeriesChatClassifier classify,
                                  std::optional<QString> selectedText);
    static bool matchesScope(AIChatTurnHost& host, const std::optional<QString>& documentID,
                             const QString& seriesID);
    bool owns() const;
    // Throws SeriesTurnEnded when the turn no longer owns the chat.
    void ensureOwns() const;
    void setProgress(const QString& text);
    // The question and the reply, saved together; on failure nothing of them stays.
    void saveChatReply(const QString& answer, const std::optional<QString>& model, const TokenUsage& usage,
                       const std::optional<SeriesAnswerSources>& sources, bool userIncludesManuscript,
                       bool replyIncludesManuscript);
    SeriesAnswerSources sourcesWith(std::vector<SeriesPassageCitation> citations) const;
    // Failure path: shown only while the turn owns the chat.
    void fail(const std::exception_ptr& failure);
    void cleanUp();
    QCoro::Task<bool> run();
    // The series' books; throws SeriesTurnFailure with the store's text.
    static SeriesBooks fetchBooks(const QString& seriesID, store::ModelContext& context);
    SeriesBooks fetchBooks() const { return fetchBooks(seriesID, *context); }

    // ---- direct replies (SeriesChatDirectReplies.cpp) ----
    // The membership reply, before any task; false when refused or not saved.
    static bool membershipReply(AIChatTurnHost& host, SeriesMembershipQuestion kind, const QString& question,
                                const QString& seriesID, const std::optional<QString>& expectedSessionSeries);
    QCoro::Task<bool> statisticsReply();
    QCoro::Task<bool> openingStage();
    QCoro::Task<bool> openingLookup(SeriesOpeningQuestion asked);
    QCoro::Task<bool> saveOpeningReply(const SeriesBook& book, qsizetype position, const QString& text,
                                       std::vector<SeriesPassageCitation> citations);

    // ---- routing and attempts (SeriesChatAttempts.cpp) ----
    QCoro::Task<bool> route(bool openingHandOver);
    QCoro::Task<bool> answer(bool searchWanted);
    QCoro::Task<bool> generalReply(const SeriesAttempt& attempt);
    QCoro::Task<AIChatResponse> providerReply(AIChatRequest request, bool grounded, const SeriesAttempt& attempt);
    QCoro::Task<AIChatResponse> configuredSeriesReply(AIChatRequest request, AIProviderType provider,
                                                      QString endpoint);
    // Why the configured provider answers instead of the on-device model.
    std::optional<QString> reason;

    // ---- walk, evidence and answer check (SeriesChatEvidenceStage.cpp) ----
    QCoro::Task<bool> searchAndAnswer(const SeriesAttempt& attempt);

private:
    AIChatTurnHost& r;
};

} // namespace mirefell::ai
