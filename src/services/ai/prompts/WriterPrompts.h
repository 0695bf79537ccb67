/*
 * Declares how a writing request becomes chat messages: an enum of tasks, a table with the texts
 * for each task, and static builders that return ready message lists. The task value links the
 * parts: a quick action carries one, taskSystemPrompt turns it into an instruction, and
 * buildTaskPrompt takes it together with the selected text. The two classes cannot be
 * instantiated, so their functions are called on the class itself.
 */
#pragma once

// The texts with which the assistant speaks to a model as a writing assistant, and the builders
// that turn an author's request into the two messages of a chat request.

#include "services/ai/providers/AIServiceTypes.h"

#include "platform/RawEnum.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace mirefell::ai {

// A new task also needs a row in the EnumTable specialization below; nothing in this header ties
// the two lists together.
enum class WritingTaskPrompt {
    improveDialogue, expandDescription, alternativePhrasing, checkConsistency, analyzePacing,
    developCharacter, plotHoleFinder, sceneStructure, continueWriting, summarize,
};

} // namespace mirefell::ai

namespace mirefell {
// A template can only be specialized in its own namespace or an enclosing one, so ai is closed
// here and opened again afterwards. The specialization must also come before any code that would
// instantiate the table for this enum.
template <>
struct EnumTable<ai::WritingTaskPrompt> {
    // The title cannot be derived from the identifier: plotHoleFinder is shown as Find Plot Holes
    // and sceneStructure as Analyze Scene Structure.
    static constexpr EnumCase<ai::WritingTaskPrompt> cases[] = {
        {ai::WritingTaskPrompt::improveDialogue, "improveDialogue", "Improve Dialogue", "quote.bubble"},
        {ai::WritingTaskPrompt::expandDescription, "expandDescription", "Expand Description", "text.word.spacing"},
        {ai::WritingTaskPrompt::alternativePhrasing, "alternativePhrasing", "Alternative Phrasing", "arrow.triangle.branch"},
        {ai::WritingTaskPrompt::checkConsistency, "checkConsistency", "Check Consistency", "checkmark.shield"},
        {ai::WritingTaskPrompt::analyzePacing, "analyzePacing", "Analyze Pacing", "waveform.path"},
        {ai::WritingTaskPrompt::developCharacter, "developCharacter", "Develop Character", "person.fill.questionmark"},
        {ai::WritingTaskPrompt::plotHoleFinder, "plotHoleFinder", "Find Plot Holes", "magnifyingglass"},
        {ai::WritingTaskPrompt::sceneStructure, "sceneStructure", "Analyze Scene Structure", "rectangle.3.group"},
        {ai::WritingTaskPrompt::continueWriting, "continueWriting", "Continue Writing", "text.append"},
        {ai::WritingTaskPrompt::summarize, "summarize", "Summarize", "doc.text.magnifyingglass"},
    };
};
} // namespace mirefell

namespace mirefell::ai {

// The base system prompt: role, guidelines, response style and the proposal block formats.
const QString& mirefellBasePrompt();
// The task instruction of a writing task.
QString taskSystemPrompt(WritingTaskPrompt task);

struct QuickActionPrompt {
    QString name;
    QString iconName;
    // The link to the instruction text; name and iconName are separate strings that this struct
    // does not tie to the enum table.
    WritingTaskPrompt task;
};

class QuickActionPrompts {
public:
    QuickActionPrompts() = delete;
    static const std::vector<QuickActionPrompt>& actions();
};

class WriterPromptBuilder {
public:
    WriterPromptBuilder() = delete;

    static const QString& closingReminder();
    // The details are positional: a caller who knows only the chapter number passes std::nullopt
    // for the three before it and leaves off the last.
    static QString buildSystemPrompt(const std::optional<QString>& manuscriptTitle = std::nullopt,
                                     const std::optional<QString>& manuscriptGenre = std::nullopt,
                                     const std::optional<QString>& chapterTitle = std::nullopt,
                                     std::optional<qint64> chapterNumber = std::nullopt,
                                     const std::optional<QString>& additionalContext = std::nullopt);
    static std::vector<ChatMessageData> buildTaskPrompt(WritingTaskPrompt task, const QString& selectedText,
                                                        const std::optional<QString>& surroundingContext = std::nullopt);
    static std::vector<ChatMessageData> buildContinueWritingPrompt(const QString& textBeforeCursor,
                                                                   qint64 maxContextChars = 2000);
    // std::nullopt and an empty list are different arguments here, so both have to be handled.
    static std::vector<ChatMessageData> buildDialoguePrompt(const QString& dialogue,
                                                            const std::optional<QStringList>& characterNames = std::nullopt);
    static std::vector<ChatMessageData> buildCharacterPrompt(const QString& characterName,
                                                             const std::optional<QString>& existingDescription = std::nullopt,
                                                             const std::optional<QStringList>& traits = std::nullopt,
                                                             const std::optional<QString>& focusArea = std::nullopt);
};

} // namespace mirefell::ai
