// The editor screen's submission layout: the explanation before it is applied, the layout
// itself, and the toasts that report it.

#include "views/editor/DocumentEditorView.h"
#include "views/editor/SeriesParagraphSearchView.h"
#include "views/editor/RefinementView.h"

#include "models/editor/EditorMode.h"
#include "models/writing/WritingDocument.h"
#include "platform/Logging.h"
#include "platform/Settings.h"
#include "platform/preferences/EditorPreferences.h"
#include "platform/preferences/ReadAloudPreferences.h"
#include "platform/spelling/SpellChecker.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/windows/WindowScenes.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "services/editor/DocumentFindNavigator.h"
#include "services/editor/DocumentOutlineService.h"
#include "services/library/DocumentManager.h"
#include "services/library/SeriesCitationResolution.h"
#include "services/pages/DocumentPageConfigurationStore.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "viewmodels/TextToSpeechViewModel.h"
#include "views/editor/AIFloatingButton.h"
#include "views/editor/EditorToolbarSection.h"
#include "views/components/EmptyStateView.h"
#include "views/components/MirefellMenu.h"
#include "views/editor/ToolbarIconButton.h"
#include "views/editor/ContinuityCheckerView.h"
#include "services/library/EditableDocument.h"
#include "views/editor/DocumentInfoView.h"
#include "views/editor/EditorFindController.h"
#include "views/editor/EditorReadAloudController.h"
#include "views/editor/FocusModeVeil.h"
#include "views/editor/DocumentOutlineListView.h"
#include "views/editor/EditorPanelView.h"
#include "views/editor/EditorSpellHighlighter.h"
#include "views/editor/FontPickerView.h"
#include "views/editor/EditorToolStrip.h"
#include "views/editor/ManuscriptStatusBar.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/editor/SubmissionExportController.h"
#include "views/editor/VersionHistoryView.h"
#include "views/editor/EditorFormattingBar.h"
#include "views/editor/PaginatedTextEditor.h"
#include "views/components/MenuText.h"
#include "views/editor/ZoomToolbarView.h"

#include <QScrollBar>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QFutureWatcher>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QStackedLayout>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace mirefell {

namespace {

using EP = EditorPreferences;

} // namespace

// ---- submission layout and exports -----------------------------------------------------------

void DocumentEditorView::showSubmissionFormatInfo()
{
    // This dialog only explains and asks. Cancel changes nothing, and the work is done by
    // prepareSubmissionLayout() after Apply Format. open() returns at once, so the outcome is
    // handled in the accepted handler and not after the call.
    auto* popover = new QDialog(this);
    popover->setObjectName(QStringLiteral("SubmissionFormatInfo"));
    popover->setWindowTitle(tr("Review Changes"));
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setMaximumWidth(360);
    auto* column = new QVBoxLayout(popover);
    column->setSpacing(8);
    auto* title = new QLabel(tr("Review Changes"), popover);
    title->setFont(AppTheme::Typography::headlineSemibold());
    column->addWidget(title);
    auto* question = new QLabel(tr("Apply standard manuscript formatting to this document?"), popover);
    question->setWordWrap(true);
    column->addWidget(question);
    // Symbol names paired with the sentences shown beside them. The list is display text and
    // drives nothing, so a change to what prepareSubmissionLayout() applies has to be repeated
    // here by hand.
    const std::pair<const char*, QString> steps[] = {
        {"textformat.size", tr("Setting 12-point Times New Roman")},
        {"text.justify.left", tr("Applying double spacing and paragraph indents")},
        {"number", tr("Adding page numbers and the running header")},
        {"doc.plaintext", tr("Creating a first page with contact info, word count, title, and byline")},
        {"doc.text", tr("Formatting chapter breaks for manuscript pages")},
    };
    for (const auto& [icon, text] : steps) {
        auto* row = new QHBoxLayout;
        auto* glyph = new QLabel(popover);
        glyph->setPixmap(SymbolIcon::icon(QString::fromLatin1(icon)).pixmap(14, 14));
        row->addWidget(glyph);
        auto* label = new QLabel(text, popover);
        label->setWordWrap(true);
        label->setFont(AppTheme::Typography::caption());
        row->addWidget(label, 1);
        column->addLayout(row);
    }
    auto* buttons = new QDialogButtonBox(popover);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton* apply = buttons->addButton(tr("Apply Format"), QDialogButtonBox::AcceptRole);
    apply->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, popover, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, popover, [this, popover] {
        // The dialog is closed before the layout runs, and the toast appears only when the layout
        // reports that it was stored. A refused or ineffective layout shows no confirmation.
        popover->accept();
        if (prepareSubmissionLayout())
            showSubmissionFormatToast();
    });
    column->addWidget(buttons);
    popover->open();
}

// Applies the manuscript layout and returns true only if it reached the document. The preferences
// and the page configuration are written before that is known, so false speaks about the text
// alone and does not mean that those settings were left as they were.
bool DocumentEditorView::prepareSubmissionLayout()
{
    // Nothing has been written yet at this point. During a revision restore, or when the editor or
    // the document refuses edits, the editable state is refreshed and the layout is given up.
    if (m_restoringRevision || !m_editable || !documentAcceptsEdits()) {
        refreshEditability();
        return false;
    }
    // Flushing earlier typing first lets the pending-sync test further down speak for the layout
    // alone; otherwise a few typed words could pass for a successful layout.
    flushPendingEdits();
    // These preferences mirror the formatting command posted below: 12-point Times New Roman,
    // double spacing and automatic indents.
    EP::fontName.setValue(m_settings, QStringLiteral("Times New Roman"));
    EP::fontSize.setValue(m_settings, 12.0);
    EP::lineSpacingMultiplier.setValue(m_settings, 2.0);
    EP::autoIndentEnabled.setValue(m_settings, true);
    m_commands.post(CommandNames::applyStandardManuscriptFormatting, m_inputs.editorScopeID,
                    m_submissionExports->resolvedSubmissionFormatOptions().notificationUserInfo());
    const PageConfiguration configuration = m_submissionExports->submissionPageConfiguration();
    // Only a paged editor can take the configuration directly. takePageConfiguration() runs for
    // either kind of editor, so the stored setup and the status bar's header follow in continuous
    // mode too.
    if (auto* paged = qobject_cast<PaginatedTextEditor*>(m_editor))
        paged->setPageConfiguration(configuration);
    takePageConfiguration(configuration);
    // The text height comes from the configuration applied just above, so the chapter breaks are
    // worked out for the new pages and not for the former ones. This has to stay after the page
    // setup. The test that follows reads the editor straight after the post, so it sees only
    // changes made by then.
    m_commands.post(CommandNames::applyChapterPageBreaks, m_inputs.editorScopeID,
                    QVariantMap{{QStringLiteral("pageTextAreaHeight"), configuration.textAreaSize().height()}});
    // The layout counts only when the editor changed the text and the document took it (its
    // revision moved).
    if (!m_editor->hasPendingSync() || !m_editor->changedSinceHandover())
        return false;
    // The revision is read before the flush and compared after it. If it stands at 8 and is still
    // 8 afterwards, the document did not take the text and the result is false; at 9 it is true.
    // Without a document there is nothing to compare, and the changed editor counts as success.
    const quint64 revision = m_inputs.document ? m_inputs.document->contentRevision() : 0;
    m_editor->flushPendingSync();
    const bool stored = !m_inputs.document || m_inputs.document->contentRevision() != revision;
    if (stored)
        emit submissionLayoutApplied();
    return stored;
}

void DocumentEditorView::placeToast(QLabel* toast)
{
    if (!toast || !m_editorHost)
        return;
    // Leaves 16 pixels on each side but never goes below 80. In a host 500 wide, a toast that
    // wants 300 gets 300 and starts at x = 100. In a host 100 wide the room would be 68, so it
    // becomes 80 and the toast starts at x = 10.
    const int room = std::max(80, m_editorHost->width() - 32);
    const int width = std::min(room, toast->sizeHint().width());
    // Wrapped text grows taller as it gets narrower, so the height is asked for the width just
    // chosen. The size hint serves only labels whose height does not depend on the width.
    const int height = toast->hasHeightForWidth() ? toast->heightForWidth(width) : toast->sizeHint().height();
    // The position is computed once from the host's present width, so the toast has to be placed
    // again after the host is resized or its text changes.
    toast->setGeometry((m_editorHost->width() - width) / 2, 12, width, height);
    // A capsule: the radius is half the height.
    toast->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: %3px; }")
                             .arg(AppTheme::Colors::textPrimary.resolve(this).name(),
                                  AppTheme::Colors::backgroundSecondary.resolve(this).name())
                             .arg(std::min(height / 2, 16)));
    toast->raise();
}

void DocumentEditorView::showEditorToast(const QString& text, bool autoHide)
{
    // The text is set before placing, because placeToast() measures the label. With autoHide false
    // the toast stays until something else hides it.
    m_extractionToast->setText(text);
    m_extractionToast->show();
    placeToast(m_extractionToast);
    if (autoHide)
        QTimer::singleShot(toastMilliseconds * 2, m_extractionToast, [label = m_extractionToast, text] {
            // The label is shared by successive messages. A timer started for an earlier one finds
            // a different text and leaves the newer message standing.
            if (label->text() == text)
                label->hide();
        });
}

void DocumentEditorView::showSubmissionFormatToast()
{
    m_toast->show();
    placeToast(m_toast);
    // The label is the timer's context, so nothing is called if it is destroyed before the time is
    // up.
    QTimer::singleShot(toastMilliseconds, m_toast, &QWidget::hide);
}

} // namespace mirefell
