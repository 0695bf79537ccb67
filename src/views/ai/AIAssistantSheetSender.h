#pragma once

// How the assistant sheet sends, and what a turn that did not go through leaves behind. A
// question on a sheet with a series and no document goes to series chat, anything else is a
// chat message; each runs as a coroutine of its own once the call has returned, with the
// sheet's inputs as they were when it was sent.
//
// The sheet keeps no failed text of its own and offers no retry: a typed message whose turn was
// not taken (refused, or failed before the chat kept it) comes back into the field, where the
// assistant's error row says why. Into an empty field it comes back as it was; when the author
// has typed something meanwhile it goes in front of that, on its own paragraph, so neither text
// is lost.

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace mirefell {

class AIAssistantSheet;
class AIChatInputField;
class ParagraphIndexDatabase;

class AIAssistantSheetSender : public QObject {
    Q_OBJECT
public:
    // `field` is the sheet's message field; `index` is the paragraph index series questions
    // search (none: they are not sent).
    AIAssistantSheetSender(AIAssistantSheet& sheet, AIChatInputField& field, ParagraphIndexDatabase* index);

    // `fromField`: the text is the field's, which empties at once.
    void send(const QString& text, bool fromField);
    // Asks a cited series question again, searching the series, for the sheet's document only.
    void runSeriesQuestionAgain(const QString& question, const QString& seriesID);
    // A turn runs: a send is on its way or being answered, or a reply streams, here or on
    // another surface that shows the same chat.
    bool isBusy() const;

signals:
    // What the sheet shows of the sends changed.
    void changed();

private:
    // Puts a text whose turn was not taken back into the field, ahead of anything typed since:
    // the sheet keeps no other copy of it (no retry row), so it would otherwise be lost.
    void giveBack(const QString& text);
    // Counts a send from now until the last copy of what this returns is gone (its turn over).
    std::shared_ptr<void> startTurn();

    AIAssistantSheet& m_sheet;
    AIChatInputField& m_field;
    ParagraphIndexDatabase* m_index;
    int m_turnsOut = 0;
};

} // namespace mirefell
