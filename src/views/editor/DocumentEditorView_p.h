#pragma once
// The parts of a DocumentEditorView and the state it keeps between them, seen only by the
// screen's own files.

#include "views/editor/DocumentEditorView.h"

class QStackedLayout;
class QVBoxLayout;

namespace mirefell {
class SidePanelSlide;
}

namespace mirefell {

struct DocumentEditorView::Impl {
    std::vector<QMetaObject::Connection> observers;

    QStackedLayout* stack = nullptr;
    QWidget* main = nullptr;
    DocumentEditorToolbar* toolbar = nullptr;
    DocumentEditorAssistantButton* assistantButton = nullptr;
    EmptyStateView* emptyState = nullptr;
    QWidget* editorHost = nullptr;
    QVBoxLayout* editorArea = nullptr;
    DocumentEditorFindBar* find = nullptr;
    DocumentEditorNotices* notices = nullptr;
    DocumentEditorSheets* sheets = nullptr;
    DocumentEditorStoryChecks* storyChecks = nullptr;
    DocumentEditorProofing* proofing = nullptr;
    DocumentEditorNavigation* navigation = nullptr;
    DocumentEditorPageSetup* pageSetup = nullptr;
    DocumentEditorSubmissionLayout* submissionLayout = nullptr;
    QWidget* panelDivider = nullptr;
    SidePanelSlide* panelSlide = nullptr;
    // The next layout pass follows a change of showingEditorPanel: the panel moves in or out.
    bool panelChangeMoves = false;
    EditorPanelView* panel = nullptr;
    ManuscriptStatusBar* statusBar = nullptr;
    DocumentEditorHistory* history = nullptr;
    FocusModeVeil* focusVeil = nullptr;

    bool paginated = true;
    bool focusMode = false;
    bool restoringRevision = false;
    bool showsHistory = false;
    bool editedElsewhere = false;
    bool editable = true;
    bool showingEditorPanel = false;
    int pageCount = 1;
    int appearance = 0; // counts start-ups; a font notice belongs to the latest
    bool isLoadingPages = false;
    TextRange selectedRange;
    std::optional<TextRange> pendingProgrammaticSelectionRange;
    // Where the author was writing while the proofing panel is shown (the panel's own moves of
    // the selection do not count); closing the panel puts the caret back there.
    std::optional<TextRange> authorSelection;
    bool panelMovesSelection = false;
    // The place in the last document shown, for when the same document is handed over again
    // (back from a pop-out window, say) after the screen showed none in between.
    struct ShownPlace {
        QString documentID;
        TextRange selection;
        int verticalScroll = 0;
        int horizontalScroll = 0;
    };
    ShownPlace lastShownPlace;
    QString lastPublished;
    // The document's content revision the editor shows (its own edits included).
    quint64 shownContentRevision = 0;
    DocumentEditorReadAloud* readAloud = nullptr;
};

} // namespace mirefell
