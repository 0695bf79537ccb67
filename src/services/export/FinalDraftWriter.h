#pragma once
// Writes a document as a Final Draft screenplay (.fdx): every non-blank line becomes one
// paragraph whose type (scene heading, action, character, parenthetical, dialogue, transition)
// comes from its own text and its neighbours. Only the plain characters are written: fonts,
// styles and page breaks are not carried over (a page break just ends a line). A character
// cue names someone, so it holds at
// least one letter, and a scene break ("* * *") or a chapter heading ("CHAPTER ONE") is always
// action: it ends any dialogue.

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace mirefell {

class WritingDocument;

class FinalDraftWriter {
public:
    struct Paragraph {
        QString text;
        QString type;
        bool operator==(const Paragraph&) const = default;
    };

    static QString generateFinalDraftXML(const QString& title, const QString& plainText,
                                         const QDateTime& written = QDateTime::currentDateTimeUtc());
    static QString generateFinalDraftXML(const WritingDocument& document);
    static std::vector<Paragraph> classifyFinalDraftParagraphs(const QString& text);
    static QString determineFinalDraftElementType(const QString& line, const std::optional<QString>& previousType,
                                                  const std::optional<QString>& nextParagraph);
    static bool isFinalDraftSceneHeading(const QString& text);
    static bool isFinalDraftTransition(const QString& text);
    static bool isFinalDraftCharacterCue(const QString& line, const QString& uppercase,
                                         const std::optional<QString>& nextParagraph);
    // The five XML entities; characters XML forbids are dropped.
    static QString escapeXML(const QString& text);
};

} // namespace mirefell
