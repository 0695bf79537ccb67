#include "views/editor/LibraryDocumentEditor.h"

#include "models/writing/Manuscript.h"
#include "platform/Settings.h"
#include "platform/store/ModelContext.h"
#include "platform/Uuid.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "services/library/DocumentManager.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "views/editor/DocumentEditorSheets.h"
#include "views/editor/DocumentEditorToolbar.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/EditorToolStrip.h"
#include "views/editor/DocumentInfoView.h"
#include "services/library/EditableDocument.h"
#include "views/editor/FontPickerView.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/editor/SaveStatusView.h"
#include "views/editor/VersionHistoryView.h"
#include "views/editor/PaginatedTextEditor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorotimer.h>

namespace mirefell {

LibraryDocumentEditor::LibraryDocumentEditor(DocumentManager& library, QWidget* parent)
    : QWidget(parent), m_library(library)
{
    setObjectName(QStringLiteral("LibraryDocumentEditor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("DocumentHeader"));
    auto* toolbar = new QHBoxLayout(m_header);
    toolbar->setContentsMargins(12, 6, 12, 6);
    m_title = new QLabel(this);
    m_title->setFont(AppTheme::Typography::headline());
    toolbar->addWidget(m_title);
    toolbar->addStretch(1);
    m_saveStatus = new SaveStatusView(this);
    toolbar->addWidget(m_saveStatus);
    toolbar->addStretch(1);
    m_historyButton = new QToolButton(this);
    m_historyButton->setIcon(SymbolIcon::icon(u"clock.arrow.circlepath"));
    m_historyButton->setToolTip(tr("Version History"));
    m_historyButton->setAccessibleName(tr("Version History"));
    m_historyButton->setAutoRaise(true);
    connect(m_historyButton, &QToolButton::clicked, this, [this] {
        if (m_onShowHistory) {
            m_onShowHistory();
            return;
        }
        if (m_screen->showsHistory())
            hideHistory();
        else
            showHistory();
    });
    toolbar->addWidget(m_historyButton);
    column->addWidget(m_header);

    DocumentEditorInputs inputs;
    DocumentManager* lib = &m_library;
    // The library's open document: only the shown one takes edits, and none while a revision
    // is being restored.
    inputs.document = new LibraryDocumentBinding(m_library, this);
    // The continuity check reads the story bible and the stored issues of the library's store.
    inputs.storyContext = [lib] { return lib->modelContext(); };
    m_screen = new DocumentEditorView(std::move(inputs), this);
    column->addWidget(m_screen, 1);
    connect(m_screen, &DocumentEditorView::historyCloseRequested, this, &LibraryDocumentEditor::hideHistory);

    const auto attachEditor = [this] {
        RichTextEditor* editor = m_screen->editor();
        connect(editor, &RichTextEditor::textEdited, this, [this] {
            if (!m_statusOverride)
                m_saveStatus->setStatus(SaveStatus::unsaved);
        });
    };
    attachEditor();
    connect(m_screen, &DocumentEditorView::editorRebuilt, this, attachEditor);

    connect(&m_library, &DocumentManager::currentDocumentChanged, this, &LibraryDocumentEditor::documentChanged);
    connect(&m_library, &DocumentManager::saveStatusChanged, this, &LibraryDocumentEditor::refreshStatus);
    connect(&m_library, &DocumentManager::isRestoringRevisionChanged, this,
            [this] { m_screen->setRestoringRevision(m_library.isRestoringRevision()); });
    connect(&m_library, &DocumentManager::hasUnsavedChangesChanged, this,
            [this] { m_screen->setHasUncommittedChanges(m_library.hasUnsavedChanges()); });
    documentChanged();
    refreshStatus();
}

RichTextEditor* LibraryDocumentEditor::editor() const
{
    return m_screen->editor();
}

FindReplaceBar* LibraryDocumentEditor::findBar() const
{
    return m_screen->findBar();
}

VersionHistoryView* LibraryDocumentEditor::historyView() const
{
    return m_screen->historyView();
}

void LibraryDocumentEditor::refreshStatus()
{
    m_saveStatus->setStatus(m_statusOverride.value_or(m_library.saveStatus()));
}

void LibraryDocumentEditor::documentChanged()
{
    const auto& document = m_library.currentDocument();
    if (!document) {
        m_shownID.reset();
        m_screen->setDocument(QString(), QString(), ActiveDocumentEditorScopeStore::makeDocumentManagerScopeID());
        m_screen->refreshEditability();
        m_title->setText(QString());
        // Nothing to title, save or look back on: the strip shows nothing above the empty state.
        m_header->hide();
        return;
    }
    m_title->setText(document->title);
    m_header->setVisible(!m_headerFolded);
    if (auto* paged = qobject_cast<PaginatedTextEditor*>(m_screen->editor()))
        paged->setDocumentTitle(document->title);
    m_historyButton->setEnabled(true);
    const bool sameDocument = m_shownID && *m_shownID == document->id;
    m_screen->setRestoringRevision(m_library.isRestoringRevision());
    m_screen->setHasUncommittedChanges(m_library.hasUnsavedChanges());
    if (!sameDocument) {
        m_shownID = document->id;
        const QString id = Uuid::canonical(document->id);
        hideHistory();
        m_screen->setDocument(id, document->title, ActiveDocumentEditorScopeStore::mainEditorScopeID(id));
        m_importSaveTriggered = false;
    } else {
        // The text follows the document on its own (a restored revision shows at once).
        m_screen->setDocumentTitle(document->title);
    }
    m_screen->refreshEditability();
    startImportSaveWhenShown();
}

void LibraryDocumentEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    startImportSaveWhenShown();
}

void LibraryDocumentEditor::startImportSaveWhenShown()
{
    // The first save of an imported document starts when its text comes on screen, so the
    // places that show the save status (this header, the main window's) are there to show it.
    const auto& document = m_library.currentDocument();
    if (!document || !isVisible() || !document->wasImportedFromDocX || m_importSaveTriggered)
        return;
    m_importSaveTriggered = true;
    saveImportedDocument(document->id);
}

void LibraryDocumentEditor::save()
{
    m_screen->flushPendingEdits();
    m_library.manualSave();
}

QCoro::Task<void> LibraryDocumentEditor::saveImportedDocument(QUuid id)
{
    // The first save of an imported document goes through the library, so the library's copy
    // is what is written; the import flags clear only when that save succeeds.
    QPointer<LibraryDocumentEditor> self(this);
    m_statusOverride = SaveStatus::saving;
    refreshStatus();
    m_library.editCurrentDocument([](WritingDocument& d) {
        d.needsInitialSave = false;
        d.wasImportedFromDocX = false;
    });
    m_library.markDocumentModified();
    // Every place that shows the library's status (the main window's header bar and footer)
    // reads "Saving..." while the first save writes, not only this header.
    m_library.showImportSavingStatus();
    DocumentManager& library = m_library; // outlives this editor
    const bool saved = co_await library.saveCurrentDocument(false);
    if (!saved)
        library.endImportSavingStatus();
    if (!self)
        co_return;
    if (!saved) {
        if (m_library.currentDocument() && m_library.currentDocument()->id == id)
            m_library.editCurrentDocument([](WritingDocument& d) {
                d.needsInitialSave = true;
                d.wasImportedFromDocX = true;
            });
        m_statusOverride.reset();
        refreshStatus();
        co_return;
    }
    // The library's status, so every place that shows it (this header, the main window's header
    // bar and footer) reads "Imported".
    m_statusOverride.reset();
    m_library.showImportedStatus();
    refreshStatus();
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(2000);
    co_await timer;
    if (!self)
        co_return;
    // Only a status that still reads "Imported" goes back; a later one stays.
    m_library.endImportedStatus();
}

void LibraryDocumentEditor::showFind(FindMode mode)
{
    m_screen->showFind(mode);
}

void LibraryDocumentEditor::hideFind()
{
    m_screen->hideFind();
}

void LibraryDocumentEditor::showFontPicker()
{
    m_screen->sheets()->showFontPicker();
}

void LibraryDocumentEditor::showDocumentInfo()
{
    m_screen->sheets()->showDocumentInfo();
}

void LibraryDocumentEditor::showHistory()
{
    if (!m_library.currentDocument())
        return;
    m_screen->flushPendingEdits();
    m_screen->setHasUncommittedChanges(m_library.hasUnsavedChanges());
    m_screen->setShowsHistory(true);
}

void LibraryDocumentEditor::hideHistory()
{
    if (!m_screen->showsHistory())
        return;
    m_screen->setShowsHistory(false);
}

void LibraryDocumentEditor::setShownParts(bool title, bool saveStatus)
{
    m_title->setVisible(title);
    m_saveStatus->setVisible(saveStatus);
    // Alone, the history button needs no row of its own: it joins the editor's tool row.
    const bool alone = !title && !saveStatus;
    m_historyButton->setToolButtonStyle(alone ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    m_historyButton->setText(tr("History"));
    auto* strip = m_screen->toolbar()->strip();
    if (alone != (strip->hostWidget() == m_historyButton)) {
        strip->setHostWidget(alone ? m_historyButton : nullptr);
        if (!alone) {
            m_historyButton->setParent(m_header);
            m_header->layout()->addWidget(m_historyButton);
            m_historyButton->show();
        }
    }
    m_headerFolded = alone;
    m_header->setVisible(!alone && m_shownID.has_value());
}

} // namespace mirefell
