#include "views/editor/DocumentEditorToolbar.h"

#include "models/editor/EditorMode.h"
#include "platform/preferences/EditorPreferences.h"
#include "theme/SymbolIcon.h"
#include "viewmodels/TextToSpeechViewModel.h"
#include "views/components/MenuText.h"
#include "views/components/MirefellMenu.h"
#include "views/editor/DocumentEditorProofing.h"
#include "views/editor/DocumentEditorReadAloud.h"
#include "views/editor/DocumentEditorSheets.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/EditorFindController.h"
#include "views/editor/EditorFormattingBar.h"
#include "views/editor/EditorToolStrip.h"
#include "views/editor/PageWorkflowBar.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/editor/ToolbarIconButton.h"

#include <QApplication>
#include <QMenu>
#include <QTextDocument>
#include <QToolButton>

namespace mirefell {

DocumentEditorToolbar::DocumentEditorToolbar(DocumentEditorView& screen, Settings& settings, CommandCenter& commands)
    : QObject(&screen), m_screen(screen), m_settings(settings)
{
    // One row: the tool strip, the formatting controls and the menus.
    m_strip = new EditorToolStrip(&screen);
    DocumentEditorView* s = &screen;
    // The formatting bar is a row of its own below this one, which the screen places.
    m_formattingBar = new EditorFormattingBar(screen.editorScopeID(), &screen, &commands);
    // It folds its menus when narrow rather than hold the window wide.
    m_formattingBar->setSizePolicy(QSizePolicy::Ignored, m_formattingBar->sizePolicy().verticalPolicy());
    // The page actions have a bar of their own, which the screen places below this row.
    m_pageWorkflowBar = new PageWorkflowBar(&screen);
    connect(m_pageWorkflowBar, &PageWorkflowBar::pageSetupRequested, this, [s] { s->sheets()->showPageSettings(); });
    connect(m_pageWorkflowBar, &PageWorkflowBar::submissionLayoutRequested, this,
            [s] { s->sheets()->showSubmissionFormatInfo(); });

    m_mirefellMenu = new MirefellMenu({}, false, m_strip);
    m_strip->addMenuWidget(m_mirefellMenu);
    // The screen's own group: Find & Replace, Undo, Redo and the Writing Tools menu.
    m_find = editorIconButton(QStringLiteral("magnifyingglass"), tr("Find & Replace"), m_strip);
    m_find->setObjectName(QStringLiteral("FindReplaceButton"));
    connect(m_find, &QToolButton::clicked, this, [s] {
        if (s->find())
            s->find()->toggle();
    });
    m_undo = editorIconButton(QStringLiteral("arrow.uturn.backward"), tr("Undo"), m_strip);
    m_undo->setObjectName(QStringLiteral("UndoButton"));
    connect(m_undo, &QToolButton::clicked, this, [this] { sendToFocus(true); });
    m_redo = editorIconButton(QStringLiteral("arrow.uturn.forward"), tr("Redo"), m_strip);
    m_redo->setObjectName(QStringLiteral("RedoButton"));
    connect(m_redo, &QToolButton::clicked, this, [this] { sendToFocus(false); });
    m_writingTools = editorIconButton(QStringLiteral("ellipsis.circle"), tr("Writing Tools"), m_strip);
    m_writingTools->setObjectName(QStringLiteral("WritingToolsButton"));
    m_writingTools->setPopupMode(QToolButton::InstantPopup);
    m_writingToolsMenu = new QMenu(m_writingTools);
    m_writingTools->setMenu(m_writingToolsMenu);
    connect(m_writingToolsMenu, &QMenu::aboutToShow, this, &DocumentEditorToolbar::rebuildWritingToolsMenu);
    for (QToolButton* b : {m_find, m_undo, m_redo, m_writingTools})
        m_strip->addMenuWidget(b);
    // Tab goes along the tool row, then along the page bar below it.
    QWidget::setTabOrder(m_writingTools, m_pageWorkflowBar->pageSetupButton());
    QWidget::setTabOrder(m_pageWorkflowBar->pageSetupButton(), m_pageWorkflowBar->submissionButton());
}

void DocumentEditorToolbar::followUndo(RichTextEditor& editor)
{
    // Read after the document's operation is over, and after every change: while an undo or
    // redo runs, and while an edit drops the redo steps, the document reports one availability
    // midway and may not report again when the end state matches what it last said, so a state
    // read in the signal itself can stay wrong.
    QTextDocument* document = editor.document();
    for (const auto signal : {&QTextDocument::undoAvailable, &QTextDocument::redoAvailable})
        connect(document, signal, this, &DocumentEditorToolbar::scheduleUndoRefresh);
    connect(document, &QTextDocument::contentsChanged, this, &DocumentEditorToolbar::scheduleUndoRefresh);
    refreshUndo();
}

void DocumentEditorToolbar::scheduleUndoRefresh()
{
    if (m_undoRefreshScheduled)
        return;
    m_undoRefreshScheduled = true;
    QMetaObject::invokeMethod(this, [this] {
        m_undoRefreshScheduled = false;
        refreshUndo();
    }, Qt::QueuedConnection);
}

void DocumentEditorToolbar::refreshUndo()
{
    // The screen's editor now: the screen rebuilds its editor when the mode changes.
    const QTextDocument* document = m_screen.editor() ? m_screen.editor()->document() : nullptr;
    m_undo->setEnabled(document && document->isUndoAvailable());
    m_redo->setEnabled(document && document->isRedoAvailable());
}

void DocumentEditorToolbar::updateVisibility(bool showsHistory, bool focusMode, bool paginated)
{
    // Focus mode leaves the page and the editor's own tools: no formatting, no page bars.
    m_strip->setVisible(!showsHistory);
    m_formattingBar->setVisible(!showsHistory && !focusMode);
    m_pageWorkflowBar->setVisible(!showsHistory && !focusMode && paginated);
}

void DocumentEditorToolbar::sendToFocus(bool undo)
{
    // Undo and redo belong to whichever text field has the keyboard (the find field's typing
    // is undone there), as the Edit menu's keys do; the buttons take no focus themselves.
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return;
    if (auto* text = qobject_cast<RichPasteTextView*>(focus)) {
        // A manuscript text view: only while the screen takes edits.
        if (m_screen.editor() && text == m_screen.editor()->textView() && !m_screen.isEditable())
            return;
        undo ? text->undo() : text->redo();
        return;
    }
    const char* method = undo ? "undo()" : "redo()";
    if (focus->metaObject()->indexOfMethod(method) >= 0)
        QMetaObject::invokeMethod(focus, undo ? "undo" : "redo");
}

void DocumentEditorToolbar::rebuildWritingToolsMenu()
{
    QMenu* menu = m_writingToolsMenu;
    DocumentEditorView* s = &m_screen;
    menu->clear();
    const auto add = [menu](const QString& icon, const QString& title, auto action) {
        QAction* a = menu->addAction(icon.isEmpty() ? QIcon() : SymbolIcon::icon(icon), menuText(title));
        QObject::connect(a, &QAction::triggered, menu, action);
        return a;
    };
    menu->addSection(tr("Navigate"));
    add(QStringLiteral("magnifyingglass"), tr("Find & Replace"), [s] { s->find()->toggle(); });
    add(QStringLiteral("list.bullet.rectangle"), tr("Chapters & Acts"), [s] { s->sheets()->showDocumentOutline(); });
    menu->addSection(tr("Formatting"));
    add(QStringLiteral("textformat.size"), tr("Font & Size"), [s] { s->sheets()->showFontPicker(); });
    QMenu* spacing = menu->addMenu(tr("Line Spacing"));
    for (const auto& [title, value] : {std::pair{tr("Single"), 1.0}, std::pair{tr("1.5"), 1.5}, std::pair{tr("Double"), 2.0}}) {
        QAction* a = spacing->addAction(title);
        connect(a, &QAction::triggered, &m_screen, [s, value = value] { s->applyLineSpacing(value); });
    }
    if (EditorModes::current(m_settings) != EditorMode::continuous)
        add(QStringLiteral("doc.badge.gearshape"), tr("Page Setup"), [s] { s->sheets()->showPageSettings(); });
    if (!m_screen.isFocusMode()) {
        menu->addSection(tr("Review"));
        add(QStringLiteral("text.badge.checkmark"), tr("Proofread Selection"), [s] { s->proofing()->startLocalProofreading(); })
            ->setObjectName(QStringLiteral("ProofreadSelectionAction"));
        add(QStringLiteral("checkmark.circle"), m_screen.showingEditorPanel() ? tr("Hide Proofing") : tr("Show Proofing"),
            [s] { s->setShowingEditorPanel(!s->showingEditorPanel()); });
    }
    menu->addSection(tr("Read Aloud"));
    DocumentEditorReadAloud* readAloud = m_screen.readAloud();
    const bool speaking = readAloud->controller()->isSpeaking();
    QAction* primary = add(speaking ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"),
                           speaking ? tr("Pause Read Aloud") : tr("Read Aloud from Cursor"),
                           [readAloud] { readAloud->handlePrimaryAction(); });
    primary->setEnabled(m_screen.editor() && !m_screen.editor()->document()->isEmpty());
    QAction* stop = add(QStringLiteral("stop.fill"), tr("Stop Read Aloud"), [readAloud] { readAloud->stop(); });
    stop->setEnabled(readAloud->controller()->playbackState() != PlaybackState::idle);
}

} // namespace mirefell
