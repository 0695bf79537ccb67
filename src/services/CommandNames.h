/*
 * Gives every command one shared spelling, so that a sender and a receiver meet on a constant the
 * compiler checks and not on a string typed twice. The constants hold only the text; what object
 * travels with a notification is kept apart and asked for through the lookup by name. The table
 * and its size tie the two together: each constant counted here is meant to have one entry there.
 * Nothing here sends or receives anything, and the header holds no state that changes while the
 * program runs.
 */
#pragma once
// The names of the application's command notifications. Every sender and receiver uses these
// constants; a name's text is its identifier ("formatBold" is "formatBold").
//
// What a notification's object is depends on the name:
// - scope: the scope id of the editor meant (ActiveDocumentEditorScopeStore::activeNotificationObject
//   when the sender serves whichever editor is active); editor receivers check it with
//   ActiveDocumentEditorScopeStore::matches and ignore notifications meant for another editor;
// - none: no object; receivers act on every notification of the name;
// - query: a PendingEditorContentSyncQuery, answered while the post runs.

#include <QLatin1String>
#include <QString>

#include <array>
#include <optional>

namespace mirefell {

// Here none is a real answer, meaning that the command exists and carries no object. An unknown
// name gives an empty optional from addressing instead. Callers must test the optional before
// comparing values, or they will mix up a command without an object and a name that is no command.
enum class CommandAddressing { scope, none, query };

namespace CommandNames {

// Each constant is a view of a string literal, built at compile time, so it needs no allocation
// and can be used during static initialisation in any translation unit. Being inline, it is one
// object across the whole program.
inline constexpr QLatin1String newDocument{"newDocument"};
inline constexpr QLatin1String newPopOutDocument{"newPopOutDocument"};
// This name begins with the whole of newPopOutDocument, as saveActiveDocumentAs begins with
// saveActiveDocument. Names must therefore be compared in full; a prefix test would take one
// command for the other.
inline constexpr QLatin1String newPopOutDocumentInSeries{"newPopOutDocumentInSeries"};
inline constexpr QLatin1String openDocumentInPopOutWindow{"openDocumentInPopOutWindow"};
inline constexpr QLatin1String saveActiveDocument{"saveActiveDocument"};
inline constexpr QLatin1String saveActiveDocumentAs{"saveActiveDocumentAs"};
inline constexpr QLatin1String exportToPDF{"exportToPDF"};
inline constexpr QLatin1String exportSubmissionDocX{"exportSubmissionDocX"};
inline constexpr QLatin1String documentRenamed{"documentRenamed"};
inline constexpr QLatin1String attachDocumentToSeries{"attachDocumentToSeries"};
inline constexpr QLatin1String showFindPanel{"showFindPanel"};
inline constexpr QLatin1String showFindReplacePanel{"showFindReplacePanel"};
inline constexpr QLatin1String findNextInDocument{"findNextInDocument"};
inline constexpr QLatin1String findPreviousInDocument{"findPreviousInDocument"};
inline constexpr QLatin1String formatBold{"formatBold"};
inline constexpr QLatin1String formatItalic{"formatItalic"};
inline constexpr QLatin1String formatUnderline{"formatUnderline"};
inline constexpr QLatin1String formatStrikethrough{"formatStrikethrough"};
inline constexpr QLatin1String formatFontSize{"formatFontSize"};
inline constexpr QLatin1String applyFontChange{"applyFontChange"};
inline constexpr QLatin1String formatHeading{"formatHeading"};
inline constexpr QLatin1String formatBody{"formatBody"};
inline constexpr QLatin1String formatNoIndentParagraph{"formatNoIndentParagraph"};
inline constexpr QLatin1String formatBlockQuote{"formatBlockQuote"};
inline constexpr QLatin1String formatPoetry{"formatPoetry"};
inline constexpr QLatin1String formatBulletList{"formatBulletList"};
inline constexpr QLatin1String formatNumberedList{"formatNumberedList"};
inline constexpr QLatin1String formatIncreaseIndent{"formatIncreaseIndent"};
inline constexpr QLatin1String formatDecreaseIndent{"formatDecreaseIndent"};
inline constexpr QLatin1String formatAlignLeft{"formatAlignLeft"};
inline constexpr QLatin1String formatAlignCenter{"formatAlignCenter"};
inline constexpr QLatin1String formatAlignRight{"formatAlignRight"};
inline constexpr QLatin1String formatAlignJustify{"formatAlignJustify"};
inline constexpr QLatin1String applyLineSpacing{"applyLineSpacing"};
inline constexpr QLatin1String insertSceneBreak{"insertSceneBreak"};
inline constexpr QLatin1String insertPageBreak{"insertPageBreak"};
inline constexpr QLatin1String removePageBreak{"removePageBreak"};
inline constexpr QLatin1String insertFrontBackMatterSection{"insertFrontBackMatterSection"};
inline constexpr QLatin1String cleanImportedText{"cleanImportedText"};
inline constexpr QLatin1String applyStandardManuscriptFormatting{"applyStandardManuscriptFormatting"};
inline constexpr QLatin1String applyChapterPageBreaks{"applyChapterPageBreaks"};
inline constexpr QLatin1String toggleProofingPanel{"toggleProofingPanel"};
inline constexpr QLatin1String showProofingPanel{"showProofingPanel"};
inline constexpr QLatin1String proofingNextIssue{"proofingNextIssue"};
inline constexpr QLatin1String proofingPreviousIssue{"proofingPreviousIssue"};
inline constexpr QLatin1String proofingApplyFirstSuggestion{"proofingApplyFirstSuggestion"};
inline constexpr QLatin1String proofingIgnoreIssue{"proofingIgnoreIssue"};
inline constexpr QLatin1String showContinuityChecker{"showContinuityChecker"};
inline constexpr QLatin1String highlightRange{"highlightRange"};
inline constexpr QLatin1String clearHighlight{"clearHighlight"};
inline constexpr QLatin1String navigateToRange{"navigateToRange"};
inline constexpr QLatin1String zoomIn{"zoomIn"};
inline constexpr QLatin1String zoomOut{"zoomOut"};
inline constexpr QLatin1String zoomReset{"zoomReset"};
inline constexpr QLatin1String zoomFitToWidth{"zoomFitToWidth"};
inline constexpr QLatin1String toggleSidebar{"toggleSidebar"};
inline constexpr QLatin1String toggleFocusMode{"toggleFocusMode"};
inline constexpr QLatin1String openCommandPalette{"openCommandPalette"};
inline constexpr QLatin1String searchDocuments{"searchDocuments"};
// The "destination" value must hold a NavigationDestination made with toVariant. The reader,
// fromVariant, compares the exact meta type and converts nothing, so a plain string with a
// document id yields no destination.
inline constexpr QLatin1String navigateTo{"navigateTo"};
inline constexpr QLatin1String openProfilesWindow{"openProfilesWindow"};
inline constexpr QLatin1String openTimelineWindow{"openTimelineWindow"};
inline constexpr QLatin1String openRelationshipsWindow{"openRelationshipsWindow"};
inline constexpr QLatin1String openWorldbuildingWindow{"openWorldbuildingWindow"};
inline constexpr QLatin1String showMainWindow{"showMainWindow"};
inline constexpr QLatin1String toggleAIPanel{"toggleAIPanel"};
inline constexpr QLatin1String openAIChatWindow{"openAIChatWindow"};
inline constexpr QLatin1String showAISettings{"showAISettings"};
inline constexpr QLatin1String showAISetupWizard{"showAISetupWizard"};
inline constexpr QLatin1String insertAIText{"insertAIText"};
inline constexpr QLatin1String replaceSelectionWithAIText{"replaceSelectionWithAIText"};
// The answer is due while the post runs, so a receiver has to fill in the query before its handler
// returns. A handler that runs later, such as one behind a queued connection, would answer too
// late.
inline constexpr QLatin1String queryPendingEditorContentSync{"queryPendingEditorContentSync"};

// Must equal the number of constants above, 72 from newDocument to queryPendingEditorContentSync.
// The size is part of the array's type: a 73rd command needs 73 here and its own entry in the
// table. If the count is raised without an entry, aggregate initialisation still compiles and
// leaves an empty name at the end.
inline constexpr std::size_t count = 72;
// Every name, in the order of the command table.
const std::array<QLatin1String, count>& all();
// How notifications of `name` are addressed; none for a name that is not a command.
std::optional<CommandAddressing> addressing(const QString& name);
} // namespace CommandNames

} // namespace mirefell
