#pragma once

// How the assistant sheet sends, and what a turn that did not go through leaves behind. A
// question on a sheet with a series and no document goes to series chat, anything else is a
// chat message; each runs as a coroutine of its own once the call has returned, with the
// sheet's inputs as they were when it was sent.
//
// A turn that failed keeps its message in the chat with the error it met, so it is offered
// again after a restart too; one refused for the chat's settings was never sent and stays
// offered here only, in the chat it was meant for; a text refused before anything was sent
// comes back into the field while the author has typed nothing new. A failed message sent
// again leaves the chat once the new attempt was answered or kept in its place.

#include <QObject>
#include <QString>

#include <optional>

namespace mirefell {

class AIAssistantSheet;
class ChatSession;

class AIAssistantSheetSender : public QObject {
    Q_OBJECT
public:
    explicit AIAssistantSheetSender(AIAssistantSheet& sheet);

    // `fromField`: the text is the field's, which empties at once; after Edit it replaces the
    // failed message it was taken from.
    void send(const QString& text, bool fromField, std::optional<QString> replacesFailedID = std::nullopt);
    // A stored failed message sent again (`resend`) or put back into the field to be changed.
    void takeBackFailed(const QString& messageID, bool resend);
    // The text of the last turn that failed, offered below the chat: sent again, or put back
    // into the field.
    void retryUnsent();
    void editUnsent();
    // That text while it is offered in `session` (never while a reply streams).
    std::optional<QString> unsentOffer(const ChatSession* session, bool streaming) const;
    // Asks a cited series question again, searching the series, for the sheet's document only.
    void runSeriesQuestionAgain(const QString& question, const QString& seriesID);

signals:
    // What the sheet shows of the sends changed.
    void changed();

private:
    void keepUnsent(const QString& text, const std::optional<QString>& replacesFailedID);

    AIAssistantSheet& m_sheet;
    // The text of the last turn that failed, and the chat it belongs to.
    std::optional<QString> m_unsentText;
    std::optional<QString> m_unsentSessionID;
    // The failed message whose text Edit put into the field; a send from the field replaces it.
    std::optional<QString> m_editingFailedID;
};

} // namespace mirefell
