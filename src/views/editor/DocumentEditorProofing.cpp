/*
 * Carries proofing results back into the screen's text by three routes: corrections from the
 * panel, suggestions from the refinement sheet, and the action picked in the sheet for a
 * selection. Each route checks that the screen still accepts edits before it changes anything. The
 * first two flush pending edits, compute the new text from the current one and commit both through
 * the screen. The third records the picked action while its sheet is open, then checks the source
 * again and performs it from the event loop after the sheet has finished.
 */
#include "views/editor/DocumentEditorProofing.h"

#include "models/writing/WritingDocument.h"
#include "platform/spelling/SpellChecker.h"
#include "services/CommandCenter.h"
#include "services/editor/DocumentOutlineService.h"
#include "services/proofreading/CustomDictionaryManager.h"
#include "services/proofreading/NativeProofreading.h"
#include "services/proofreading/ProofingCorrection.h"
#include "services/proofreading/RefinementService.h"
#include "views/editor/DocumentEditorNavigation.h"
#include "views/editor/DocumentEditorView.h"
#include "services/library/EditableDocument.h"
#include "views/editor/EditorGrammarHighlighter.h"
#include "views/editor/EditorSpellingMenu.h"
#include "views/editor/RefinementView.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/proofreading/LocalProofreadingSheet.h"

#include <QMenu>
#include <QTextDocument>

namespace mirefell {

namespace {

// The document's last modification time serves as its revision. With no document or no snapshot it
// is the epoch in UTC, a fixed value, so two such readings compare equal instead of differing by
// the moment they were taken.
QDateTime proofreadingRevision(EditableDocument* document)
{
    if (!document)
        return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    const auto snapshot = document->snapshot();
    return snapshot ? snapshot->lastModified : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}

} // namespace

DocumentEditorProofing::DocumentEditorProofing(DocumentEditorView& screen, CommandCenter& commands)
    : QObject(&screen), m_screen(screen), m_commands(commands)
{
}

ProofingCorrectionApplicationResult DocumentEditorProofing::applyCorrections(const std::vector<ProofingCorrection>& corrections)
{
    // Flushed before the text is read, so that typing still waiting in the editor is part of what
    // the corrections are matched against.
    m_screen.flushPendingEdits();
    if (!m_screen.documentAcceptsEdits())
        return ProofingCorrectionApplicationResult::stale();
    const AttributedString current = m_screen.documentText();
    ProofingCorrectionApplicationResult result = ProofingCorrectionApplier::apply(corrections, current);
    // The commit gets the text from before the edit along with the result, so `current` must be
    // the same copy the corrections were applied to. Without an applied text nothing is committed,
    // and the caller learns why from the returned result.
    if (result.applied)
        m_screen.commitProofingEdit(current, *result.applied);
    return result;
}

// ---- refinement -------------------------------------------------------------------------------

RefinementView* DocumentEditorProofing::refinementSheet() const
{
    return m_refinementSheet;
}

RefinementView* DocumentEditorProofing::showRefinement(int refinementType)
{
    // Any number other than 1 or 2 opens conciseness, so an unexpected value such as 7 does so
    // too.
    const RefinementType type = refinementType == 1 ? RefinementType::clarity
        : refinementType == 2                       ? RefinementType::formality
                                                    : RefinementType::conciseness;
    // One refinement sheet at a time: the previous one closes before its pointer is replaced.
    if (m_refinementSheet)
        m_refinementSheet->close();
    m_screen.flushPendingEdits();
    store::ModelContext* context = m_screen.storyContext();
    // A suggestion goes into the document the sheet was opened for, and only while its text is
    // the one the sheet expects; anything else is stale and leaves the document as it is.
    DocumentEditorView* s = &m_screen;
    // The document ID is copied now, at opening, while the text is read at each call. A suggestion
    // that arrives after the screen has moved to another document is therefore refused before
    // anything is flushed or changed.
    auto apply = [s, openedFor = m_screen.documentID()](const AIRefinementSuggestion& suggestion,
                                                         const QString& expectedText) {
        if (s->documentID() != openedFor)
            return ProofingCorrectionApplicationResult::stale();
        s->flushPendingEdits();
        if (!s->documentAcceptsEdits())
            return ProofingCorrectionApplicationResult::stale();
        const AttributedString current = s->documentText();
        ProofingCorrectionApplicationResult result = RefinementSuggestionApplier::apply(suggestion, expectedText, current);
        if (result.applied)
            s->commitProofingEdit(current, *result.applied);
        return result;
    };
    auto* sheet = new RefinementView(type, m_screen.documentText().string(), std::move(apply),
                                     [context] { return RefinementView::storedSettings(context); },
                                     m_screen.aiServices(), &m_screen);
    // Lets the sheet ask for the text as it stands. No value means the screen shows another
    // document, which is different from an empty string, the text of an empty document.
    sheet->setCurrentText([s, openedFor = m_screen.documentID()]() -> std::optional<QString> {
        if (s->documentID() != openedFor)
            return std::nullopt;
        s->flushPendingEdits();
        return s->documentText().string();
    });
    // The sheet deletes itself on closing; m_refinementSheet is a QPointer and turns null then, so
    // refinementSheet never hands out a dangling pointer.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    m_refinementSheet = sheet;
    sheet->show();
    sheet->raise();
    return sheet;
}

// ---- the context menu -------------------------------------------------------------------------

void DocumentEditorProofing::showContextMenu(const QPoint& position)
{
    RichTextEditor* editor = m_screen.editor();
    if (!editor)
        return;
    RichPasteTextView* view = editor->textView();
    // The view's own menu: the paged editor's selects the word under the pointer and offers
    // "Remove Page Break".
    QMenu* menu = view->createContextMenu(position);
    // popup returns at once while the menu is still open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // On a word with a spelling underline, its guesses and the dictionary's items come first.
    EditorSpellingMenu::addItems(*menu, *editor, view->positionAt(position), SpellChecker::shared(),
                                 CustomDictionaryManager::shared());
    // On words with a grammar mark, the finding's explanation and corrections.
    if (auto* grammar = editor->findChild<EditorGrammarHighlighter*>(QString(), Qt::FindDirectChildrenOnly))
        grammar->addMenuItems(*menu, view->positionAt(position));
    menu->popup(view->viewport()->mapToGlobal(position));
}

// ---- Proofread Selection ----------------------------------------------------------------------

LocalProofreadingSheet* DocumentEditorProofing::localProofreadingSheet() const
{
    return m_localProofreadingSheet;
}

void DocumentEditorProofing::startOver()
{
    // Dropped first: closing the sheet runs whatever action is still pending.
    m_pendingLocalProofreadingAction.reset();
    if (m_localProofreadingSheet)
        m_localProofreadingSheet->reject();
}

void DocumentEditorProofing::startLocalProofreading()
{
    // Nothing is captured while the document refuses edits or a revision is being restored, since
    // a correction could not be placed then.
    if (!m_screen.documentAcceptsEdits() || m_screen.isRestoringRevision())
        return;
    m_screen.flushPendingEdits();
    const QString selectText = tr("Highlight the manuscript text you want to proofread.");
    // The selection is asked for through the command center under this editor's scope ID, and
    // comes back as a range together with the manuscript text it belongs to.
    NativeProofreadingSelection request(m_screen.editorScopeID());
    const auto captured = request.capture(&m_commands);
    if (!captured) {
        m_screen.reportError(selectText);
        return;
    }
    const auto& [range, manuscript] = *captured;
    const AttributedString content = m_screen.documentText();
    // Chapter ranges have to count characters in the same string as the selection. When the
    // document's text differs from the captured manuscript, the outline is taken from the captured
    // string instead, without attributes.
    const AttributedString outlineText = content.string() == manuscript ? content : AttributedString(manuscript);
    std::vector<TextRange> chapters;
    for (const auto& section :
         DocumentOutlineService::summarySections(outlineText, {0, int(outlineText.string().size())}))
        chapters.push_back(section.range);
    auto source = LocalProofreadingSource::make(m_screen.documentID(), proofreadingRevision(m_screen.document()),
                                                manuscript, range, chapters);
    if (!source) {
        m_screen.reportError(selectText);
        return;
    }
    // Closed before the reset below: its finished signal only queues the pending action, and by
    // the time that call runs the action is gone. A choice made in the old sheet thus never acts
    // on the new one's behalf.
    if (m_localProofreadingSheet)
        m_localProofreadingSheet->reject();
    m_pendingLocalProofreadingAction.reset();
    // Makes the sheet's two callbacks, which differ only in kind. They edit nothing themselves:
    // they keep the suggestion with the sheet's source and return true, and a later pick replaces
    // an earlier one.
    const auto record = [this](LocalProofreadingAction::Kind kind) {
        return [this, kind](const LocalProofreadingSuggestion& suggestion) {
            if (m_localProofreadingSheet)
                m_pendingLocalProofreadingAction =
                    LocalProofreadingAction{kind, m_localProofreadingSheet->source(), suggestion};
            return true;
        };
    };
    // A copy for the callback, which runs long after the local `source` has gone out of scope.
    const LocalProofreadingSource taken = *source;
    auto* sheet = new LocalProofreadingSheet(
        *source, [this, taken] { return isCurrentLocalProofreadingSource(taken); },
        record(LocalProofreadingAction::Kind::show), record(LocalProofreadingAction::Kind::apply), {}, &m_screen);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    m_localProofreadingSheet = sheet;
    // Anything that changes the text while the sheet is open is news for it.
    connect(m_screen.editor()->document(), &QTextDocument::contentsChanged, sheet, [sheet] { sheet->refresh(); });
    // Every way of closing ends here, with or without a picked action;
    // performPendingLocalProofreadingAction returns at once when there is none.
    connect(sheet, &QDialog::finished, this, [this] {
        // After the sheet has gone: the editor acts, and the selection it makes stays.
        QMetaObject::invokeMethod(this, [this] { performPendingLocalProofreadingAction(); }, Qt::QueuedConnection);
    });
    sheet->show();
    sheet->raise();
}

// Captures the selection afresh and compares document ID, revision and manuscript text with those
// of the source. The newly selected range is not compared, but a capture that yields nothing
// counts as not current.
bool DocumentEditorProofing::isCurrentLocalProofreadingSource(const LocalProofreadingSource& source)
{
    if (!m_screen.documentAcceptsEdits() || m_screen.isRestoringRevision())
        return false;
    NativeProofreadingSelection request(m_screen.editorScopeID());
    const auto captured = request.capture(&m_commands);
    if (!captured)
        return false;
    return source.matches(m_screen.documentID(), proofreadingRevision(m_screen.document()), captured->second);
}

void DocumentEditorProofing::performPendingLocalProofreadingAction()
{
    if (!m_pendingLocalProofreadingAction)
        return;
    // Taken out and cleared before anything runs, so that an action is performed once at most,
    // even when a step below fails or leads back here.
    const LocalProofreadingAction action = std::move(*m_pendingLocalProofreadingAction);
    m_pendingLocalProofreadingAction.reset();
    if (!isCurrentLocalProofreadingSource(action.source)) {
        m_screen.reportError(LocalProofreadingSource::changedMessage);
        return;
    }
    // A long book may still be laid out for an opening passage: that navigation ends here.
    m_screen.navigation()->cancel();
    // Showing only selects the passage the suggestion is about; the text stays as it is.
    if (action.kind == LocalProofreadingAction::Kind::show) {
        m_screen.navigateToRange(action.suggestion.range);
        return;
    }
    NativeProofreadingEdit edit(m_screen.editorScopeID(), action.source, action.suggestion);
    if (edit.apply(&m_commands)) {
        // Selects the replacement, whose length may differ from the original's: a suggestion at
        // 120 that puts in 5 characters selects {120, 5}, whatever number it took out.
        m_screen.navigateToRange({action.suggestion.range.location, int(action.suggestion.replacement.size())});
        return;
    }
    m_screen.reportError(tr("The correction could not be applied. Select the passage and proofread it again."));
}

} // namespace mirefell
