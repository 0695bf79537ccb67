// The editor screen's page setup and formatting: this document's page setup as it is kept with
// it, the font and line spacing sent to the editor, and the submission layout.

#include "views/editor/DocumentEditorView.h"
#include "views/editor/DocumentEditorView_p.h"

#include "platform/Settings.h"
#include "platform/preferences/EditorPreferences.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/pages/DocumentPageConfigurationStore.h"
#include "services/library/EditableDocument.h"
#include "views/editor/ManuscriptStatusBar.h"
#include "views/editor/PaginatedTextEditor.h"
#include "views/editor/RichTextEditor.h"
#include "views/editor/SubmissionExportController.h"

#include <QTextCursor>
#include <QTextDocument>

namespace mirefell {

void DocumentEditorView::applyFont(const QString& name, double size)
{
    m_commands.post(CommandNames::applyFontChange, m_inputs.editorScopeID,
                    QVariantMap{{QStringLiteral("fontName"), name}, {QStringLiteral("fontSize"), size}});
}

void DocumentEditorView::applyLineSpacing(double multiplier)
{
    EditorPreferences::lineSpacingMultiplier.setValue(m_settings, multiplier);
    m_commands.post(CommandNames::applyLineSpacing, m_inputs.editorScopeID,
                    QVariantMap{{QStringLiteral("multiplier"), multiplier}});
}

void DocumentEditorView::restorePageConfiguration()
{
    DocumentPageConfigurationStore pages(m_settings);
    pages.migrateStoredConfigurationsOnce();
    d->pageConfiguration =
        DocumentPageConfigurationStore::repairedConfiguration(pages.configuration(m_inputs.documentID, m_inputs.documentTitle));
    // Kept at once: the setup a document starts from is its own from now on.
    pages.store(m_inputs.documentID, d->pageConfiguration);
    pages.removeObsoleteKey();
}

void DocumentEditorView::takePageConfiguration(const PageConfiguration& configuration)
{
    d->pageConfiguration = configuration;
    DocumentPageConfigurationStore(m_settings).store(m_inputs.documentID, configuration);
    d->statusBar->setHeader(configuration.headerContent.leftText, configuration.headerContent.centerText,
                           configuration.headerContent.rightText, m_inputs.documentTitle);
}

// ---- submission layout ----------------------------------------------------------------------

bool DocumentEditorView::prepareSubmissionLayout()
{
    using EP = EditorPreferences;
    if (d->restoringRevision || !d->editable || !documentAcceptsEdits()) {
        refreshEditability();
        return false;
    }
    flushPendingEdits();
    EP::fontName.setValue(m_settings, QStringLiteral("Times New Roman"));
    EP::fontSize.setValue(m_settings, 12.0);
    EP::lineSpacingMultiplier.setValue(m_settings, 2.0);
    EP::autoIndentEnabled.setValue(m_settings, true);
    // The new text and its chapter breaks are one step for Undo: one Undo takes the layout back.
    QTextCursor step(m_editor->document());
    step.beginEditBlock();
    m_commands.post(CommandNames::applyStandardManuscriptFormatting, m_inputs.editorScopeID,
                    d->submissionExports->resolvedSubmissionFormatOptions().notificationUserInfo());
    const PageConfiguration configuration = d->submissionExports->submissionPageConfiguration();
    if (auto* paged = qobject_cast<PaginatedTextEditor*>(m_editor))
        paged->setPageConfiguration(configuration);
    takePageConfiguration(configuration);
    m_commands.post(CommandNames::applyChapterPageBreaks, m_inputs.editorScopeID,
                    QVariantMap{{QStringLiteral("pageTextAreaHeight"), configuration.textAreaSize().height()}});
    step.endEditBlock();
    // The layout counts only when the editor changed the text and the document took it (its
    // revision moved).
    if (!m_editor->hasPendingSync() || !m_editor->changedSinceHandover())
        return false;
    const quint64 revision = m_inputs.document ? m_inputs.document->contentRevision() : 0;
    m_editor->flushPendingSync();
    return !m_inputs.document || m_inputs.document->contentRevision() != revision;
}

} // namespace mirefell
