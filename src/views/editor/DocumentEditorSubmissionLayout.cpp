#include "views/editor/DocumentEditorSubmissionLayout.h"

#include "platform/Settings.h"
#include "platform/preferences/EditorPreferences.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/library/EditableDocument.h"
#include "views/editor/DocumentEditorPageSetup.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/PaginatedTextEditor.h"
#include "views/editor/RichTextEditor.h"
#include "views/editor/SubmissionExportController.h"

#include <QTextCursor>
#include <QTextDocument>

namespace mirefell {

DocumentEditorSubmissionLayout::DocumentEditorSubmissionLayout(DocumentEditorView& screen,
                                                               DocumentEditorPageSetup& pageSetup, Settings& settings,
                                                               CommandCenter& commands)
    : QObject(&screen), m_screen(screen), m_pageSetup(pageSetup), m_settings(settings), m_commands(commands)
{
    setObjectName(QStringLiteral("SubmissionLayout"));
    DocumentEditorView* s = &screen;
    SubmissionExportController::Host host;
    host.editorScopeID = [s] { return s->editorScopeID(); };
    host.documentTitle = [s] { return s->documentTitle(); };
    host.flushPendingEdits = [s] { s->flushPendingEdits(); };
    host.exportedText = [s] { return s->documentText(); };
    host.pageConfiguration = [this] { return m_pageSetup.laidOutConfiguration(); };
    host.document = [s] { return s->document(); };
    host.onShowError = [s](const QString& message) { s->reportError(message); };
    // The screen parents the exports' save panels and alerts.
    m_exports = new SubmissionExportController(std::move(host), m_settings, m_commands, &screen);
    m_exports->setObjectName(QStringLiteral("SubmissionExports"));
}

bool DocumentEditorSubmissionLayout::apply()
{
    using EP = EditorPreferences;
    if (m_screen.isRestoringRevision() || !m_screen.isEditable() || !m_screen.documentAcceptsEdits()) {
        m_screen.refreshEditability();
        return false;
    }
    m_screen.flushPendingEdits();
    EP::fontName.setValue(m_settings, QStringLiteral("Times New Roman"));
    EP::fontSize.setValue(m_settings, 12.0);
    EP::lineSpacingMultiplier.setValue(m_settings, 2.0);
    EP::autoIndentEnabled.setValue(m_settings, true);
    RichTextEditor* editor = m_screen.editor();
    const QString scope = m_screen.editorScopeID();
    // The new text and its chapter breaks are one step for Undo: one Undo takes the layout back.
    QTextCursor step(editor->document());
    step.beginEditBlock();
    m_commands.post(CommandNames::applyStandardManuscriptFormatting, scope,
                    m_exports->resolvedSubmissionFormatOptions().notificationUserInfo());
    const PageConfiguration configuration = m_exports->submissionPageConfiguration();
    if (auto* paged = qobject_cast<PaginatedTextEditor*>(editor))
        paged->setPageConfiguration(configuration);
    m_pageSetup.take(configuration);
    m_commands.post(CommandNames::applyChapterPageBreaks, scope,
                    QVariantMap{{QStringLiteral("pageTextAreaHeight"), configuration.textAreaSize().height()}});
    step.endEditBlock();
    // A text already in the submission layout has nothing to hand over: the layout is applied
    // all the same. A changed text counts only when the document took it (its revision moved).
    if (!editor->hasPendingSync() || !editor->changedSinceHandover())
        return true;
    EditableDocument* document = m_screen.document();
    const quint64 revision = document ? document->contentRevision() : 0;
    editor->flushPendingSync();
    if (!document || document->contentRevision() != revision)
        return true;
    // The document kept its revision: it already held this text (the layout was there), which
    // is applied all the same, or it refused the text, which is not.
    return m_screen.documentAcceptsEdits();
}

} // namespace mirefell
