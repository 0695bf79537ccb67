/*
 * Opens the dialogs of one editor screen and carries what is chosen in them back to the screen or
 * the settings. The outline and the document figures flush pending edits before they read the
 * text, so they work on what has been typed so far. The outline, font and figures dialogs are
 * shown with open(), which returns at once, so choices made in the first two arrive later through
 * signals and callbacks. Only the outline sheet is remembered between calls.
 */
#include "views/editor/DocumentEditorSheets.h"

#include "platform/preferences/EditorPreferences.h"
#include "services/editor/DocumentOutlineService.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "views/editor/DocumentEditorNotices.h"
#include "views/editor/DocumentEditorSubmissionLayout.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/DocumentInfoView.h"
#include "views/editor/DocumentOutlineListView.h"
#include "views/editor/FontPickerView.h"
#include "views/editor/DocumentEditorToolbar.h"
#include "views/editor/PageWorkflowBar.h"
#include "views/editor/PaginatedTextEditor.h"
#include "views/editor/RichTextEditor.h"
#include "views/editor/SubmissionFormatInfoPopover.h"
#include "views/editor/RichPasteTextView.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace mirefell {

// Parented to the screen, so this object goes when the screen does; settings is only a reference
// and has to outlive it.
DocumentEditorSheets::DocumentEditorSheets(DocumentEditorView& screen, Settings& settings)
    : QObject(&screen), m_screen(screen), m_settings(settings)
{
}

void DocumentEditorSheets::showDocumentOutline()
{
    // The pointer is a QPointer and the sheet deletes itself on close, so it turns null by itself
    // and the next request builds a new sheet.
    if (m_outlineSheet)
        return;
    m_screen.flushPendingEdits();
    auto* sheet = new QDialog(m_screen.window());
    sheet->setObjectName(QStringLiteral("DocumentOutlineSheet"));
    sheet->setWindowTitle(tr("Chapters & Acts"));
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setMinimumSize(420, 420);
    auto* column = new QVBoxLayout(sheet);
    auto* list = new DocumentOutlineListView(
        {}, tr("Add headings such as Chapter 1, Chapter One, Act I, Prologue, or Epilogue to create quick jumps inside "
               "this manuscript."),
        tr("Jump"), sheet);
    list->setLoading(true);
    column->addWidget(list, 1);
    auto* buttons = new QDialogButtonBox(sheet);
    buttons->addButton(tr("Done"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, sheet, &QDialog::accept);
    column->addWidget(buttons);
    QPointer<DocumentEditorView> self(&m_screen);
    connect(list, &DocumentOutlineListView::selected, sheet, [self, sheet](const DocumentOutlineItem& item) {
        sheet->accept();
        // The editor selects the heading itself.
        const TextRange range = item.range;
        // The range is copied because item is only a reference, while the jump runs 200 ms after
        // the sheet was accepted. With the screen as context, the timer's call is dropped if the
        // screen is gone by then.
        QTimer::singleShot(outlineNavigationDelayMilliseconds, self, [self, range] {
            if (self)
                self->navigateToRange(range);
        });
    });
    m_outlineSheet = sheet;
    // The headings are found off the GUI thread; a long book never stalls the sheet.
    const AttributedString content = m_screen.documentText();
    // The worker gets its own copy of the text and touches no widget.
    auto future = QtConcurrent::run([content] { return DocumentOutlineService::outlineItems(content); });
    // Owned by the sheet: closing it early deletes the watcher too, so the scan runs to its end
    // and its result is ignored.
    auto* watcher = new QFutureWatcher<std::vector<DocumentOutlineItem>>(sheet);
    connect(watcher, &QFutureWatcherBase::finished, list, [watcher, list] { list->setItems(watcher->result()); });
    // Set after the connection above, so that a scan that finishes quickly is not missed.
    watcher->setFuture(future);
    sheet->open();
}

void DocumentEditorSheets::showFontPicker()
{
    using EP = EditorPreferences;
    auto* picker = new FontPickerView(EP::fontSize.value(m_settings), EP::fontName.value(m_settings),
                                      [self = QPointer<DocumentEditorView>(&m_screen)](QString name, double size) {
                                          if (self)
                                              self->applyFont(name, size);
                                      },
                                      &m_screen);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    // Size and name are stored separately as each signal comes; the callback given to the picker
    // is what changes the text.
    connect(picker, &FontPickerView::fontSizeChanged, &m_screen,
            [this](double size) { EP::fontSize.setValue(m_settings, size); });
    connect(picker, &FontPickerView::fontNameChanged, &m_screen,
            [this](const QString& name) { EP::fontName.setValue(m_settings, name); });
    picker->open();
}

void DocumentEditorSheets::showDocumentInfo()
{
    m_screen.flushPendingEdits();
    // Counted once, from the text at this moment; the dialog is handed the figures, not the
    // editor.
    const auto counts = DocumentInfoView::documentCounts(m_screen.editor()->plainText());
    auto* info = new DocumentInfoView(counts, &m_screen);
    info->setAttribute(Qt::WA_DeleteOnClose);
    info->open();
}

void DocumentEditorSheets::showPageSettings()
{
    // The sheet belongs to the screen: in continuous mode it still opens, on the stored setup.
    if (auto* paged = qobject_cast<PaginatedTextEditor*>(m_screen.editor())) {
        // A missing editor fails the cast just as a continuous one does, and both get the message
        // below.
        paged->showPageSettings();
        return;
    }
    QMessageBox::information(&m_screen, tr("Page Setup"),
                             tr("Page setup applies to the paged editor. Choose Paginated in "
                                "Preferences to lay out pages."));
}

void DocumentEditorSheets::showSubmissionFormatInfo()
{
    auto* popover = new SubmissionFormatInfoPopover(&m_screen);
    DocumentEditorView* screen = &m_screen;
    // Closed either way, the keys go back to the text.
    connect(popover, &QDialog::finished, &m_screen, [screen] {
        // Looked up again on closing, since the screen may have replaced its editor while the
        // popover was open.
        if (screen->editor() && screen->editor()->textView()) {
            // The window that opened the popup takes the keys back too, whatever the window
            // manager makes of a popup that closes.
            screen->window()->activateWindow();
            screen->editor()->textView()->setFocus(Qt::PopupFocusReason);
        }
    });
    connect(popover, &SubmissionFormatInfoPopover::applyRequested, &m_screen, [screen] {
        // False means the document refused the layout or did not take the text, so no toast claims
        // success.
        if (screen->submissionLayout()->apply())
            screen->notices()->showSubmissionFormatToast();
    });
    // Under the button that asked, or (asked from the menu bar, with the bar hidden) at the top
    // of the editor.
    QWidget* button = m_screen.toolbar()->pageWorkflowBar()->submissionButton();
    QWidget* area = m_screen.editor() ? static_cast<QWidget*>(m_screen.editor()) : &m_screen;
    // A button inside a hidden bar counts as not visible. The fallback point is centred on the
    // area, 12 pixels down: an editor 800 wide gives (400, 12), mapped to screen coordinates.
    if (button->isVisible())
        popover->popUp(button);
    else
        popover->popUp(nullptr, area->mapToGlobal(QPoint(area->width() / 2, 12)));
}

} // namespace mirefell
