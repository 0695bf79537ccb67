// "Proofread Selection" in the editor screen: capturing the selection as a proofreading source,
// presenting the proofreading sheet over the editor, and carrying out the suggestion the author
// picked once the sheet has closed, only while the manuscript is still the text proofread.

#include "views/editor/DocumentEditorView.h"

#include "services/CommandCenter.h"
#include "services/editor/DocumentOutlineService.h"
#include "platform/spelling/SpellChecker.h"
#include "services/proofreading/NativeProofreading.h"
#include "services/proofreading/CustomDictionaryManager.h"
#include "services/library/EditableDocument.h"
#include "views/editor/EditorGrammarHighlighter.h"
#include "views/editor/EditorSpellingMenu.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/proofreading/LocalProofreadingSheet.h"

#include <QMenu>
#include <QTextDocument>

namespace mirefell {

namespace {

QDateTime proofreadingRevision(EditableDocument* document)
{
    if (!document)
        return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    const auto snapshot = document->snapshot();
    return snapshot ? snapshot->lastModified : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}

} // namespace

LocalProofreadingSheet* DocumentEditorView::localProofreadingSheet() const
{
    return m_localProofreadingSheet;
}

void DocumentEditorView::showEditorContextMenu(const QPoint& position)
{
    if (!m_editor)
        return;
    RichPasteTextView* view = m_editor->textView();
    // The view's own menu: the paged editor's selects the word under the pointer and offers
    // "Remove Page Break".
    QMenu* menu = view->createContextMenu(position);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // On a word with a spelling underline, its guesses and the dictionary's items come first.
    EditorSpellingMenu::addItems(*menu, *m_editor, view->positionAt(position), SpellChecker::shared(),
                                 CustomDictionaryManager::shared());
    // On words with a grammar mark, the finding's explanation and corrections.
    if (auto* grammar = m_editor->findChild<EditorGrammarHighlighter*>(QString(), Qt::FindDirectChildrenOnly))
        grammar->addMenuItems(*menu, view->positionAt(position));
    menu->addSeparator();
    QAction* proofread = menu->addAction(tr("Proofread Selection"));
    proofread->setObjectName(QStringLiteral("ProofreadSelectionAction"));
    proofread->setEnabled(view->textCursor().hasSelection());
    connect(proofread, &QAction::triggered, this, [this] { startLocalProofreading(); });
    menu->popup(view->viewport()->mapToGlobal(position));
}

void DocumentEditorView::startLocalProofreading()
{
    if (!documentAcceptsEdits() || m_restoringRevision)
        return;
    flushPendingEdits();
    const QString selectText = tr("Highlight the manuscript text you want to proofread.");
    const auto showError = [this](const QString& message) {
        reportError(message);
    };
    NativeProofreadingSelection request(m_inputs.editorScopeID);
    const auto captured = request.capture(&m_commands);
    if (!captured) {
        showError(selectText);
        return;
    }
    const auto& [range, manuscript] = *captured;
    const AttributedString content = documentText();
    const AttributedString outlineText = content.string() == manuscript ? content : AttributedString(manuscript);
    std::vector<TextRange> chapters;
    for (const auto& section :
         DocumentOutlineService::summarySections(outlineText, {0, int(outlineText.string().size())}))
        chapters.push_back(section.range);
    auto source = LocalProofreadingSource::make(m_inputs.documentID, proofreadingRevision(m_inputs.document),
                                                manuscript, range, chapters);
    if (!source) {
        showError(selectText);
        return;
    }
    if (m_localProofreadingSheet)
        m_localProofreadingSheet->reject();
    m_pendingLocalProofreadingAction.reset();
    const auto record = [this](LocalProofreadingAction::Kind kind) {
        return [this, kind](const LocalProofreadingSuggestion& suggestion) {
            if (m_localProofreadingSheet)
                m_pendingLocalProofreadingAction =
                    LocalProofreadingAction{kind, m_localProofreadingSheet->source(), suggestion};
            return true;
        };
    };
    const LocalProofreadingSource taken = *source;
    auto* sheet = new LocalProofreadingSheet(
        *source, [this, taken] { return isCurrentLocalProofreadingSource(taken); },
        record(LocalProofreadingAction::Kind::show), record(LocalProofreadingAction::Kind::apply), {}, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    m_localProofreadingSheet = sheet;
    // Anything that changes the text while the sheet is open is news for it.
    connect(m_editor->document(), &QTextDocument::contentsChanged, sheet, [sheet] { sheet->refresh(); });
    connect(sheet, &QDialog::finished, this, [this] {
        // After the sheet has gone: the editor acts, and the selection it makes stays.
        QMetaObject::invokeMethod(this, [this] { performPendingLocalProofreadingAction(); }, Qt::QueuedConnection);
    });
    sheet->show();
    sheet->raise();
}

bool DocumentEditorView::isCurrentLocalProofreadingSource(const LocalProofreadingSource& source)
{
    if (!documentAcceptsEdits() || m_restoringRevision)
        return false;
    NativeProofreadingSelection request(m_inputs.editorScopeID);
    const auto captured = request.capture(&m_commands);
    if (!captured)
        return false;
    return source.matches(m_inputs.documentID, proofreadingRevision(m_inputs.document), captured->second);
}

void DocumentEditorView::performPendingLocalProofreadingAction()
{
    if (!m_pendingLocalProofreadingAction)
        return;
    const LocalProofreadingAction action = std::move(*m_pendingLocalProofreadingAction);
    m_pendingLocalProofreadingAction.reset();
    const auto showError = [this](const QString& message) {
        reportError(message);
    };
    if (!isCurrentLocalProofreadingSource(action.source)) {
        showError(LocalProofreadingSource::changedMessage);
        return;
    }
    // A long book may still be laid out for an opening passage: that navigation ends here.
    m_pendingInitialNavigationRange.reset();
    ++m_initialNavigationToken;
    if (action.kind == LocalProofreadingAction::Kind::show) {
        navigateToRange(action.suggestion.range);
        return;
    }
    NativeProofreadingEdit edit(m_inputs.editorScopeID, action.source, action.suggestion);
    if (edit.apply(&m_commands)) {
        navigateToRange({action.suggestion.range.location, int(action.suggestion.replacement.size())});
        return;
    }
    showError(tr("The correction could not be applied. Select the passage and proofread it again."));
}

} // namespace mirefell
