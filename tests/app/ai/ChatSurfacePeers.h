/*
 * Each accessor looks its widget up in the surface's object tree at the moment it is called, so
 * nothing is cached and a test sees the surface as it is then. The two parts classes are thin
 * wrappers over one lookup helper: some accessors ask it directly by name, others go through a
 * found part to reach what that part owns. A parts(surface) call picks the wrapper from the
 * surface's type. The object names are a contract with the views, since a renamed widget still
 * compiles here but is no longer found.
 */
#pragma once

// Test peers of the two chat surfaces (the editor's assistant sheet and the AI panel): the parts
// a test reaches, found among the surface's children by object name. parts(surface) takes the
// surface by reference or by pointer.

#include "views/ai/AIAssistantSheet.h"
#include "views/ai/AIAssistantSheetSessionList.h"
#include "views/ai/AIAssistantSheetToolbar.h"
#include "views/ai/AIChatEmptyState.h"
#include "views/ai/AIChatInputField.h"
#include "views/ai/AIChatInsertConfirmation.h"
#include "views/ai/AIChatProposalsSection.h"
#include "views/ai/AIContextUsageCard.h"
#include "views/ai/AIProviderSetupCard.h"
#include "views/ai/AIQuickActionsBar.h"
#include "views/ai/AIShareSheet.h"
#include "views/ai/AISidePanelContent.h"
#include "views/ai/AIStoryTrackingSection.h"
#include "views/ai/AITaskShortcutArea.h"
#include "views/ai/ChatHistoryOverlay.h"
#include "views/ai/ChatTranscriptView.h"
#include "views/ai/LibraryActionReviews.h"
#include "views/ai/MarkdownMessageView.h"
#include "views/ai/MessageBubble.h"
#include "views/ai/SeriesAnswerCitationsView.h"
#include "views/ai/SeriesProviderRow.h"
#include "views/ai/SessionRow.h"
#include "views/ai/SidePanelMessageBubble.h"
#include "views/ai/StreamingBubble.h"
#include "views/ai/UnsentMessageRow.h"
#include "views/export/DataExportShareSheet.h"

#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

#include <memory>
#include <vector>

namespace mirefell {

namespace chat_surface_parts {

// Searches the whole subtree below the surface, not just its direct children, and needs both the
// name and the type to match. It gives null when either differs, so a null can mean a part not
// built yet, a changed name or a changed class. The surface may be const while the result is not,
// which lets a test click and type through a const reference.
template <class T>
T* named(const QObject& surface, const char* name)
{
    return surface.findChild<T*>(QString::fromLatin1(name));
}

} // namespace chat_surface_parts

// Meant to be used as a temporary, as in parts(sheet).inputField(). Accessors that return
// find(...) directly can give null, and a test can assert on that. Those that chain through
// another accessor dereference its result, so the part they pass through must exist first.
class AIAssistantSheetParts {
public:
    explicit AIAssistantSheetParts(const AIAssistantSheet& sheet) : m_sheet(sheet) {}

    // The toolbar,
    AIAssistantSheetToolbar* toolbar() const { return find<AIAssistantSheetToolbar>("aiSheetToolbar"); }
    // The toolbar hands out its own buttons, label and menu, so these five need no object names of
    // their own, but they do need the toolbar to be found.
    QToolButton* sessionsButton() const { return toolbar()->sessionsButton(); }
    QLabel* titleLabel() const { return toolbar()->titleLabel(); }
    QToolButton* optionsButton() const { return toolbar()->optionsButton(); }
    QMenu* optionsMenu() const { return toolbar()->optionsMenu(); }
    QPushButton* doneButton() const { return toolbar()->doneButton(); }
    // the chat,
    QWidget* chatView() const { return find<QWidget>("aiSheetChat"); }
    ChatTranscriptView* transcript() const { return find<ChatTranscriptView>("aiSheetTranscript"); }
    QWidget* compactionCard() const { return find<QWidget>("aiSheetCompactionCard"); }
    QWidget* olderMessagesNotice() const { return find<QWidget>("aiSheetOlderNotice"); }
    // The transcript selects its rows by type, and the vector is returned by value. A test waiting
    // for a message must therefore call this again on each poll instead of keeping an earlier
    // vector.
    std::vector<MessageBubble*> messageBubbles() const { return transcript()->rows<MessageBubble>(); }
    std::vector<SeriesAnswerCitationsView*> seriesCitations() const
    {
        return transcript()->rows<SeriesAnswerCitationsView>();
    }
    StreamingBubble* streamingBubble() const { return transcript()->streamingBubble(); }
    AIChatProposalsSection* proposalsSection() const { return find<AIChatProposalsSection>("aiSheetProposals"); }
    AIChatInsertConfirmation* insertConfirmation() const
    {
        return find<AIChatInsertConfirmation>("aiInsertConfirmation");
    }
    QMessageBox* exportOptions() const { return find<QMessageBox>("aiSheetExportOptions"); }
    // Found by type alone, without an object name, so it would match any AIShareSheet below the
    // assistant sheet.
    AIShareSheet* shareSheet() const { return m_sheet.findChild<AIShareSheet*>(); }
    // the empty state,
    AIChatEmptyState* emptyState() const { return find<AIChatEmptyState>("aiSheetEmptyState"); }
    // The card belongs to the empty state, so check emptyState() before calling this or
    // storyTrackingSection().
    AIProviderSetupCard* setupCard() const { return emptyState()->setupCard(); }
    AIStoryTrackingSection* storyTrackingSection() const { return emptyState()->trackingSection(); }
    // the input bar,
    AIQuickActionsBar* quickActionsBar() const { return find<AIQuickActionsBar>("aiSheetQuickActions"); }
    SeriesProviderRow* seriesProviderRow() const { return find<SeriesProviderRow>("aiSheetSeriesProviderRow"); }
    AITaskShortcutArea* taskShortcutArea() const { return find<AITaskShortcutArea>("aiSheetTaskArea"); }
    ChatProviderLabel* providerLabel() const { return find<ChatProviderLabel>("aiSheetProviderLabel"); }
    AIContextUsageCard* contextUsageCard() const { return find<AIContextUsageCard>("aiSheetContextCard"); }
    AIChatInputField* inputField() const { return find<AIChatInputField>("aiSheetMessageField"); }
    QToolButton* sendButton() const { return find<QToolButton>("aiSheetSendButton"); }
    QWidget* chatErrorRow() const { return find<QWidget>("aiSheetErrorRow"); }
    QLabel* chatErrorLabel() const { return find<QLabel>("aiSheetErrorLabel"); }
    QPushButton* dismissErrorButton() const { return find<QPushButton>("aiSheetDismissError"); }
    // and the chat list.
    AIAssistantSheetSessionList* sessionListOverlay() const
    {
        return find<AIAssistantSheetSessionList>("aiSheetSessionList");
    }
    // The panel, rows and empty label are reached through the list overlay, which must be present
    // before any of the three is called.
    QWidget* sessionListPanel() const { return sessionListOverlay()->panel(); }
    std::vector<SessionRow*> sessionRows() const { return sessionListOverlay()->rows(); }
    QLabel* sessionListEmptyLabel() const { return sessionListOverlay()->emptyLabel(); }

private:
    template <class T>
    T* find(const char* name) const
    {
        return chat_surface_parts::named<T>(m_sheet, name);
    }

    // A reference, not a copy or an owner: the sheet must outlive this object.
    const AIAssistantSheet& m_sheet;
};

// Follows the same rules as the sheet's wrapper, but searches below the panel and mostly under its
// own names, so both surfaces can exist at once without their parts being confused.
class AISidePanelParts {
public:
    explicit AISidePanelParts(const AISidePanelContent& panel) : m_panel(panel) {}

    // The session header and the messages,
    QPushButton* sessionTitleButton() const { return find<QPushButton>("aiSessionTitle"); }
    QToolButton* sessionMenuButton() const { return find<QToolButton>("aiPanelSessionMenu"); }
    QWidget* chatView() const { return find<QWidget>("aiPanelChat"); }
    ChatTranscriptView* transcript() const { return find<ChatTranscriptView>("aiPanelTranscript"); }
    // Goes through the transcript, so the transcript has to be found first.
    QScrollArea* messageScroll() const { return transcript()->scrollArea(); }
    QWidget* compactionCard() const { return find<QWidget>("aiPanelCompactionCard"); }
    QWidget* olderMessagesNotice() const { return find<QWidget>("aiPanelOlderNotice"); }
    std::vector<SidePanelMessageBubble*> messageBubbles() const { return transcript()->rows<SidePanelMessageBubble>(); }
    std::vector<LibraryActionReviews*> libraryReviews() const { return transcript()->rows<LibraryActionReviews>(); }
    std::vector<SeriesAnswerCitationsView*> seriesCitations() const
    {
        return transcript()->rows<SeriesAnswerCitationsView>();
    }
    // The input bar's offer to send the last failed submission again or to edit it.
    UnsentMessageRow* unsentRow() const { return find<UnsentMessageRow>("aiPanelUnsentRow"); }
    // The row, its retry button and its edit button all come from unsentRow(), which must not be
    // null here.
    QWidget* retryRow() const { return unsentRow()->offer(); }
    QPushButton* retryButton() const { return unsentRow()->retryButton(); }
    QPushButton* editButton() const { return unsentRow()->editButton(); }
    StreamingBubble* streamingBubble() const { return transcript()->streamingBubble(); }
    // The submission on its way: "You" and its text.
    QWidget* pendingRow() const { return find<QWidget>("pending-submission"); }
    QLabel* pendingAuthor() const { return find<QLabel>("aiPanelPendingAuthor"); }
    QLabel* pendingText() const { return find<QLabel>("aiPanelPendingText"); }
    // The input bar's line with the last submission's error.
    QLabel* submissionError() const { return find<QLabel>("aiPanelSubmissionError"); }
    AIChatProposalsSection* proposalsSection() const { return find<AIChatProposalsSection>("aiProposalsSection"); }
    // the empty state and the notices over the chat,
    AIChatEmptyState* emptyState() const { return find<AIChatEmptyState>("aiEmptyState"); }
    AIProviderSetupCard* setupCard() const { return emptyState()->setupCard(); }
    AIStoryTrackingSection* storyTrackingSection() const { return emptyState()->trackingSection(); }
    ChatProviderToast* providerToast() const { return find<ChatProviderToast>("aiPanelProviderToast"); }
    ChatHistoryOverlay* historyOverlay() const { return find<ChatHistoryOverlay>("aiPanelHistory"); }
    AIChatInsertConfirmation* insertConfirmation() const
    {
        // The sheet's wrapper uses this same name. The results stay apart because each search
        // starts at its own surface.
        return find<AIChatInsertConfirmation>("aiInsertConfirmation");
    }
    QMessageBox* exportOptions() const { return find<QMessageBox>("aiExportOptions"); }
    // Matched by type only, and the type differs from the sheet's, which looks for an
    // AIShareSheet.
    DataExportShareSheet* shareSheet() const { return m_panel.findChild<DataExportShareSheet*>(); }
    // and the input bar.
    AIQuickActionsBar* quickActionsBar() const { return find<AIQuickActionsBar>("aiPanelQuickActions"); }
    SeriesProviderRow* seriesProviderRow() const { return find<SeriesProviderRow>("aiPanelSeriesProviderRow"); }
    ChatProviderLabel* providerLabel() const { return find<ChatProviderLabel>("aiPanelProviderLabel"); }
    AITaskShortcutArea* taskShortcutArea() const { return find<AITaskShortcutArea>("aiPanelTaskArea"); }
    AIContextUsageCard* contextUsageCard() const { return find<AIContextUsageCard>("aiPanelContextCard"); }
    AIChatInputField* inputField() const { return find<AIChatInputField>("aiMessageField"); }
    QToolButton* sendButton() const { return find<QToolButton>("aiSendButton"); }
    QLabel* chatErrorLabel() const { return find<QLabel>("aiPanelErrorLabel"); }

private:
    template <class T>
    T* find(const char* name) const
    {
        return chat_surface_parts::named<T>(m_panel, name);
    }

    const AISidePanelContent& m_panel;
};

inline AIAssistantSheetParts parts(const AIAssistantSheet& sheet) { return AIAssistantSheetParts(sheet); }
inline AIAssistantSheetParts parts(const AIAssistantSheet* sheet) { return AIAssistantSheetParts(*sheet); }
// A unique_ptr does not convert to a raw pointer by itself, so it needs its own overload. Like the
// pointer overloads, it dereferences at once and must not be given null.
inline AIAssistantSheetParts parts(const std::unique_ptr<AIAssistantSheet>& sheet)
{
    return AIAssistantSheetParts(*sheet);
}
inline AISidePanelParts parts(const AISidePanelContent& panel) { return AISidePanelParts(panel); }
inline AISidePanelParts parts(const AISidePanelContent* panel) { return AISidePanelParts(*panel); }

// The font a message's Markdown shows the run holding `text` in (the default font when none does).
inline QFont markdownRunFont(const MarkdownMessageView* view, const QString& text)
{
    // Visits the blocks in document order and, in each, the fragments, which are stretches of text
    // sharing one character format. The first fragment containing the text wins. The text must lie
    // within a single fragment: if "a " is plain and "bold" is bold, searching for "bold" gives
    // the bold font, while "a bold" spans two fragments and matches neither. An empty text matches
    // the first fragment there is.
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
        for (auto run = block.begin(); !run.atEnd(); ++run)
            if (run.fragment().text().contains(text))
                return run.fragment().charFormat().font();
    // A default font looks like an ordinary result, so a test expecting plain text cannot tell
    // from it whether the text was found.
    return {};
}

} // namespace mirefell
