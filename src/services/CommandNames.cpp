/*
 * Keeps two lookups over the same command constants: a fixed array that lists them, and a hash
 * that tells how each one is addressed. Both are built on first use and only read afterwards. They
 * are written out separately, so a new command has to be entered in each of them, and the array's
 * length has to agree with count. Nothing in CommandCenter::post consults either one, so they
 * describe commands without restricting what can be posted.
 */
#include "services/CommandNames.h"

#include <QHash>

namespace mirefell::CommandNames {

const std::array<QLatin1String, count>& all()
{
    // The array's size comes from count, not from the list. More names than count do not compile,
    // but fewer do: the remaining slots would be null strings, which a caller looping over the
    // result would take for commands. The static makes the returned reference valid after the
    // call.
    static const std::array<QLatin1String, count> names{
        newDocument,
        newPopOutDocument,
        newPopOutDocumentInSeries,
        openDocumentInPopOutWindow,
        saveActiveDocument,
        saveActiveDocumentAs,
        exportToPDF,
        exportSubmissionDocX,
        documentRenamed,
        attachDocumentToSeries,
        showFindPanel,
        showFindReplacePanel,
        findNextInDocument,
        findPreviousInDocument,
        formatBold,
        formatItalic,
        formatUnderline,
        formatStrikethrough,
        formatFontSize,
        applyFontChange,
        formatHeading,
        formatBody,
        formatNoIndentParagraph,
        formatBlockQuote,
        formatPoetry,
        formatBulletList,
        formatNumberedList,
        formatIncreaseIndent,
        formatDecreaseIndent,
        formatAlignLeft,
        formatAlignCenter,
        formatAlignRight,
        formatAlignJustify,
        applyLineSpacing,
        insertSceneBreak,
        insertPageBreak,
        removePageBreak,
        insertFrontBackMatterSection,
        cleanImportedText,
        applyStandardManuscriptFormatting,
        applyChapterPageBreaks,
        toggleProofingPanel,
        showProofingPanel,
        proofingNextIssue,
        proofingPreviousIssue,
        proofingApplyFirstSuggestion,
        proofingIgnoreIssue,
        showContinuityChecker,
        highlightRange,
        clearHighlight,
        navigateToRange,
        zoomIn,
        zoomOut,
        zoomReset,
        zoomFitToWidth,
        toggleSidebar,
        toggleFocusMode,
        openCommandPalette,
        searchDocuments,
        navigateTo,
        openProfilesWindow,
        openTimelineWindow,
        openRelationshipsWindow,
        openWorldbuildingWindow,
        showMainWindow,
        toggleAIPanel,
        openAIChatWindow,
        showAISettings,
        showAISetupWizard,
        insertAIText,
        replaceSelectionWithAIText,
        queryPendingEditorContentSync,
    };
    return names;
}

// Looks the name up exactly, case included. The result has two levels: nullopt means the name is
// not in the table, while an optional holding CommandAddressing::none means a known command of
// that kind. Testing the optional for truth therefore answers only whether the command is known;
// the kind has to be read from its value.
std::optional<CommandAddressing> addressing(const QString& name)
{
    // The lambda fills a local hash and hands it over whole, so the table itself can be const.
    // Initialization of a function's static runs once even when threads race for the first call,
    // and later lookups only read, so they take no lock.
    static const QHash<QString, CommandAddressing> table = [] {
        QHash<QString, CommandAddressing> t;
        // Inserting a key again replaces its value, so if two constants held the same text, the
        // later line would decide the kind for both.
        t.insert(newDocument, CommandAddressing::none);
        t.insert(newPopOutDocument, CommandAddressing::none);
        t.insert(newPopOutDocumentInSeries, CommandAddressing::none);
        t.insert(openDocumentInPopOutWindow, CommandAddressing::none);
        // The kind follows the single command, not its neighbours: saving and exporting are scope,
        // yet documentRenamed and attachDocumentToSeries just below are none.
        t.insert(saveActiveDocument, CommandAddressing::scope);
        t.insert(saveActiveDocumentAs, CommandAddressing::scope);
        t.insert(exportToPDF, CommandAddressing::scope);
        t.insert(exportSubmissionDocX, CommandAddressing::scope);
        t.insert(documentRenamed, CommandAddressing::none);
        t.insert(attachDocumentToSeries, CommandAddressing::none);
        t.insert(showFindPanel, CommandAddressing::scope);
        t.insert(showFindReplacePanel, CommandAddressing::scope);
        t.insert(findNextInDocument, CommandAddressing::scope);
        t.insert(findPreviousInDocument, CommandAddressing::scope);
        t.insert(formatBold, CommandAddressing::scope);
        t.insert(formatItalic, CommandAddressing::scope);
        t.insert(formatUnderline, CommandAddressing::scope);
        t.insert(formatStrikethrough, CommandAddressing::scope);
        t.insert(formatFontSize, CommandAddressing::scope);
        t.insert(applyFontChange, CommandAddressing::scope);
        t.insert(formatHeading, CommandAddressing::scope);
        t.insert(formatBody, CommandAddressing::scope);
        t.insert(formatNoIndentParagraph, CommandAddressing::scope);
        t.insert(formatBlockQuote, CommandAddressing::scope);
        t.insert(formatPoetry, CommandAddressing::scope);
        t.insert(formatBulletList, CommandAddressing::scope);
        t.insert(formatNumberedList, CommandAddressing::scope);
        t.insert(formatIncreaseIndent, CommandAddressing::scope);
        t.insert(formatDecreaseIndent, CommandAddressing::scope);
        t.insert(formatAlignLeft, CommandAddressing::scope);
        t.insert(formatAlignCenter, CommandAddressing::scope);
        t.insert(formatAlignRight, CommandAddressing::scope);
        t.insert(formatAlignJustify, CommandAddressing::scope);
        t.insert(applyLineSpacing, CommandAddressing::scope);
        t.insert(insertSceneBreak, CommandAddressing::scope);
        t.insert(insertPageBreak, CommandAddressing::scope);
        t.insert(removePageBreak, CommandAddressing::scope);
        t.insert(insertFrontBackMatterSection, CommandAddressing::scope);
        t.insert(cleanImportedText, CommandAddressing::scope);
        t.insert(applyStandardManuscriptFormatting, CommandAddressing::scope);
        t.insert(applyChapterPageBreaks, CommandAddressing::scope);
        t.insert(toggleProofingPanel, CommandAddressing::scope);
        t.insert(showProofingPanel, CommandAddressing::scope);
        t.insert(proofingNextIssue, CommandAddressing::scope);
        t.insert(proofingPreviousIssue, CommandAddressing::scope);
        t.insert(proofingApplyFirstSuggestion, CommandAddressing::scope);
        t.insert(proofingIgnoreIssue, CommandAddressing::scope);
        // An exception among its neighbours: the proofing commands before it and the highlighting
        // ones after it are scope.
        t.insert(showContinuityChecker, CommandAddressing::none);
        t.insert(highlightRange, CommandAddressing::scope);
        t.insert(clearHighlight, CommandAddressing::scope);
        t.insert(navigateToRange, CommandAddressing::scope);
        t.insert(zoomIn, CommandAddressing::scope);
        t.insert(zoomOut, CommandAddressing::scope);
        t.insert(zoomReset, CommandAddressing::scope);
        t.insert(zoomFitToWidth, CommandAddressing::scope);
        // From here to showAISetupWizard every entry is none, in contrast to the zoom commands
        // above, which are scope.
        t.insert(toggleSidebar, CommandAddressing::none);
        t.insert(toggleFocusMode, CommandAddressing::none);
        t.insert(openCommandPalette, CommandAddressing::none);
        t.insert(searchDocuments, CommandAddressing::none);
        t.insert(navigateTo, CommandAddressing::none);
        t.insert(openProfilesWindow, CommandAddressing::none);
        t.insert(openTimelineWindow, CommandAddressing::none);
        t.insert(openRelationshipsWindow, CommandAddressing::none);
        t.insert(openWorldbuildingWindow, CommandAddressing::none);
        t.insert(showMainWindow, CommandAddressing::none);
        t.insert(toggleAIPanel, CommandAddressing::none);
        t.insert(openAIChatWindow, CommandAddressing::none);
        t.insert(showAISettings, CommandAddressing::none);
        t.insert(showAISetupWizard, CommandAddressing::none);
        // The two commands that put AI text into a document are scope, although the panel, chat
        // and settings commands before them are none.
        t.insert(insertAIText, CommandAddressing::scope);
        t.insert(replaceSelectionWithAIText, CommandAddressing::scope);
        // The only query entry. Its notification carries a query object that holds the answer once
        // post() returns, which relies on delivery being synchronous.
        t.insert(queryPendingEditorContentSync, CommandAddressing::query);
        return t;
    }();
    // Finding an iterator keeps a missing name apart from a stored value; QHash::value() would
    // return a default-constructed CommandAddressing for an unknown name, which looks like a real
    // answer. For example, zoomIn yields scope and toggleSidebar yields none, but a name that was
    // never inserted reaches the end iterator and yields nullopt.
    auto it = table.constFind(name);
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace mirefell::CommandNames
