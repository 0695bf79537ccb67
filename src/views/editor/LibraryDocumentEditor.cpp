#include "views/editor/LibraryDocumentEditor.h"

#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/spelling/SpellChecker.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "services/library/DocumentManager.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "views/editor/DocumentInfoView.h"
#include "views/editor/EditorSpellHighlighter.h"
#include "views/editor/FontPickerView.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/editor/SaveStatusView.h"
#include "views/editor/VersionHistoryView.h"
#include "views/pages/PaginatedTextEditor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorotimer.h>

namespace mirefell {

namespace {

template <class T>
Expected<T, QString> describe(Expected<T, LibraryError> result)
{
    if (result)
        return std::move(*result);
    return Unexpected(result.error().description());
}

// Coroutines take their inputs by value: they may outlive the function objects that start them.
QCoro::Task<Expected<std::vector<RevisionSnapshotStore::Entry>, QString>> historyEntries(DocumentManager* library, QUuid id)
{
    co_return describe(co_await library->revisionHistoryEntries(id));
}

QCoro::Task<Expected<std::optional<QString>, QString>> restoreRevision(DocumentManager* library, QString revision, QUuid id)
{
    co_return describe(co_await library->restoreActiveRevision(revision, id));
}

QCoro::Task<Expected<QString, QString>> revisionText(DocumentManager* library, QString revision, QUuid id)
{
    co_return describe(co_await library->revisionText(revision, id));
}

QCoro::Task<Expected<AttributedString, QString>> previewRevision(DocumentManager* library, QString revision, QUuid id)
{
    co_return describe(co_await library->previewRevision(revision, id));
}

QCoro::Task<Expected<qint64, QString>> historyUsage(DocumentManager* library, QUuid id)
{
    co_return describe(co_await library->revisionHistoryUsage(id));
}

} // namespace

LibraryDocumentEditor::LibraryDocumentEditor(DocumentManager& library, QWidget* parent, RichTextEditor* editor)
    : QWidget(parent), m_library(library)
{
    setObjectName(QStringLiteral("LibraryDocumentEditor"));
    m_stack = new QStackedLayout(this);
    m_editorPage = new QWidget(this);
    auto* column = new QVBoxLayout(m_editorPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(12, 6, 12, 6);
    m_title = new QLabel(m_editorPage);
    m_title->setFont(AppTheme::Typography::headline());
    toolbar->addWidget(m_title);
    toolbar->addStretch(1);
    m_saveStatus = new SaveStatusView(m_editorPage);
    toolbar->addWidget(m_saveStatus);
    toolbar->addStretch(1);
    auto* findButton = new QToolButton(m_editorPage);
    findButton->setIcon(SymbolIcon::icon(u"magnifyingglass"));
    findButton->setToolTip(tr("Find and Replace"));
    findButton->setAutoRaise(true);
    connect(findButton, &QToolButton::clicked, this, [this] { showFind(FindMode::findAndReplace); });
    toolbar->addWidget(findButton);
    m_historyButton = new QToolButton(m_editorPage);
    m_historyButton->setIcon(SymbolIcon::icon(u"clock.arrow.circlepath"));
    m_historyButton->setToolTip(tr("Version History"));
    m_historyButton->setAccessibleName(tr("Version History"));
    m_historyButton->setAutoRaise(true);
    connect(m_historyButton, &QToolButton::clicked, this, &LibraryDocumentEditor::showHistory);
    toolbar->addWidget(m_historyButton);
    column->addLayout(toolbar);

    m_editor = editor ? editor : new RichTextEditor(m_editorPage);
    m_editor->setParent(m_editorPage);
    // The page is dark only in a dark appearance and when the author asks for it ("editorDarkMode").
    Settings& settings = Settings::standard();
    m_editor->setEditorDarkMode(settings.value<bool>(QStringLiteral("editorDarkMode"), false));
    connect(&settings, &Settings::valueChanged, this, [this, &settings](const QString& key) {
        if (key == QLatin1String("editorDarkMode"))
            m_editor->setEditorDarkMode(settings.value<bool>(key, false));
    });
    // A finished word is checked right after it is typed: one word, a cached lookup.
    SpellChecker& speller = SpellChecker::shared();
    (void)QtConcurrent::run([&speller] { speller.preload(); }); // the dictionary loads off the GUI thread
    new EditorSpellHighlighter(*m_editor, [&speller](const QString& word) { return speller.checkWord(word); }, this);
    m_findBar = new FindReplaceBar(
        FindReplaceBar::Callbacks{
            [this] {
                DocumentFindQuery q{m_findBar->findText(), m_findBar->replaceText(), m_findBar->matchCase(),
                                    m_findBar->wholeWord()};
                m_editor->setFindQuery(q);
                if (q.isEmpty())
                    m_editor->clearHighlights();
                else
                    m_editor->highlightMatches(true);
            },
            [this] { m_editor->findNextMatch(); }, [this] { m_editor->findPreviousMatch(); },
            [this] {
                m_editor->setFindQuery({m_findBar->findText(), m_findBar->replaceText(), m_findBar->matchCase(),
                                        m_findBar->wholeWord()});
                m_editor->replaceCurrentMatch();
            },
            [this] {
                m_editor->setFindQuery({m_findBar->findText(), m_findBar->replaceText(), m_findBar->matchCase(),
                                        m_findBar->wholeWord()});
                m_editor->replaceAllMatches();
            },
            [this] { hideFind(); }},
        FindMode::findAndReplace, m_editorPage);
    m_findBar->hide();
    connect(m_editor, &RichTextEditor::findStatusChanged, this, [this](const DocumentFindStatus& status) {
        m_findBar->setMatchStatus(status.matchCount, status.currentMatchIndex);
    });
    column->addWidget(m_findBar);
    column->addWidget(m_editor, 1);
    m_stack->addWidget(m_editorPage);

    connect(m_editor, &RichTextEditor::attributedTextChanged, this, &LibraryDocumentEditor::takeEdit);
    connect(m_editor, &RichTextEditor::textEdited, this, [this] {
        // Typing after an import's first save is a later status than "Imported".
        if (m_statusOverride == SaveStatus::imported)
            m_statusOverride.reset();
        if (!m_statusOverride)
            m_saveStatus->setStatus(SaveStatus::unsaved);
    });
    connect(&m_library, &DocumentManager::currentDocumentChanged, this, &LibraryDocumentEditor::documentChanged);
    connect(&m_library, &DocumentManager::saveStatusChanged, this, &LibraryDocumentEditor::refreshStatus);
    connect(&m_library, &DocumentManager::hasUnsavedChangesChanged, this, [this] {
        if (m_history)
            m_history->setSavedText(m_library.hasUnsavedChanges() || !m_library.currentDocument()
                                        ? std::nullopt
                                        : std::optional<QString>(m_library.currentDocument()->content.string()));
    });
    documentChanged();
    refreshStatus();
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
        m_editor->setNotificationScopeID(std::nullopt);
        m_editor->setAttributedText(AttributedString());
        m_editor->setEditable(false);
        m_title->setText(QString());
        m_historyButton->setEnabled(false);
        return;
    }
    m_title->setText(document->title);
    if (auto* paged = qobject_cast<PaginatedTextEditor*>(m_editor))
        paged->setDocumentTitle(document->title);
    m_historyButton->setEnabled(true);
    m_editor->setEditable(true);
    const QString& incoming = document->content.string();
    const bool sameDocument = m_shownID && *m_shownID == document->id;
    // Our own edit coming back: nothing to do.
    if (sameDocument && incoming.constData() == m_lastPublished.constData() && incoming.size() == m_lastPublished.size())
        return;
    if (!sameDocument) {
        m_shownID = document->id;
        const QString scope = ActiveDocumentEditorScopeStore::mainEditorScopeID(Uuid::canonical(document->id));
        m_editor->setNotificationScopeID(scope);
        ActiveDocumentEditorScopeStore::shared().activate(scope);
        m_importSaveTriggered = false;
        hideHistory();
    } else if (m_editor->hasPendingSync()) {
        // The author's newer typing wins over a metadata refresh of the same document.
        return;
    }
    m_lastPublished = incoming;
    m_editor->setAttributedText(document->content);
    if (document->wasImportedFromDocX && !m_importSaveTriggered) {
        m_importSaveTriggered = true;
        saveImportedDocument(document->id);
    }
}

void LibraryDocumentEditor::takeEdit(const AttributedString& text)
{
    if (!m_library.currentDocument() || !m_shownID || m_library.currentDocument()->id != *m_shownID)
        return;
    m_lastPublished = text.string();
    m_library.editCurrentDocument([&](WritingDocument& d) { d.content = text; });
    m_library.markDocumentModified();
}

void LibraryDocumentEditor::save()
{
    m_editor->flushPendingSync();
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
    const bool saved = co_await m_library.saveCurrentDocument(false);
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
    m_statusOverride = SaveStatus::imported;
    refreshStatus();
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(2000);
    co_await timer;
    if (!self)
        co_return;
    // Only a status that still reads "Imported" goes back; a later one stays.
    if (m_statusOverride == SaveStatus::imported) {
        m_statusOverride.reset();
        refreshStatus();
    }
}

void LibraryDocumentEditor::showFind(FindMode mode)
{
    m_findBar->setFindMode(mode);
    if (const auto suggested = DocumentFindNavigator::suggestedQuery(m_editor->textView()->textCursor().selectedText()))
        m_findBar->setFindText(*suggested);
    m_findBar->show();
    m_findBar->present();
}

void LibraryDocumentEditor::hideFind()
{
    m_findBar->hide();
    m_editor->setFindQuery({});
    m_editor->clearHighlights();
    m_editor->textView()->setFocus();
}

void LibraryDocumentEditor::showFontPicker()
{
    QPointer<LibraryDocumentEditor> self(this);
    auto* picker = new FontPickerView(m_selectedFontSize, m_selectedFontName, [self](QString name, double size) {
        if (!self || !self->m_editor->notificationScopeID())
            return;
        CommandCenter::shared().post(CommandNames::applyFontChange, *self->m_editor->notificationScopeID(),
                                     QVariantMap{{QStringLiteral("fontName"), name}, {QStringLiteral("fontSize"), size}});
    }, this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker, &FontPickerView::fontSizeChanged, this, [this](double size) { m_selectedFontSize = size; });
    connect(picker, &FontPickerView::fontNameChanged, this, [this](const QString& name) { m_selectedFontName = name; });
    picker->open();
}

void LibraryDocumentEditor::showDocumentInfo()
{
    const auto counts = DocumentInfoView::documentCounts(m_editor->plainText());
    auto* info = new DocumentInfoView(counts.wordCount, counts.characterCount, counts.characterCountNoSpaces, this);
    info->setAttribute(Qt::WA_DeleteOnClose);
    info->open();
}

void LibraryDocumentEditor::showHistory()
{
    const auto& document = m_library.currentDocument();
    if (!document)
        return;
    m_editor->flushPendingSync();
    hideHistory();
    const QUuid id = document->id;
    DocumentManager* library = &m_library;
    VersionHistoryOperations ops;
    ops.load = [library, id] { return historyEntries(library, id); };
    ops.restore = [library, id](QString revision) { return restoreRevision(library, revision, id); };
    ops.loadRevisionText = [library, id](QString revision) { return revisionText(library, revision, id); };
    ops.preview = [library, id](QString revision) { return previewRevision(library, revision, id); };
    ops.loadUsage = [library, id] { return historyUsage(library, id); };
    const std::optional<QString> savedText =
        m_library.hasUnsavedChanges() ? std::nullopt : std::optional<QString>(document->content.string());
    m_history = new VersionHistoryView(savedText, std::move(ops), this);
    connect(m_history, &VersionHistoryView::closeRequested, this, &LibraryDocumentEditor::hideHistory);
    m_stack->addWidget(m_history);
    m_stack->setCurrentWidget(m_history);
}

void LibraryDocumentEditor::hideHistory()
{
    if (!m_history)
        return;
    m_stack->setCurrentWidget(m_editorPage);
    m_stack->removeWidget(m_history);
    m_history->deleteLater();
    m_history = nullptr;
    m_editor->textView()->setFocus();
}

} // namespace mirefell
