#include "viewmodels/ManuscriptWorkspaceState.h"

#include "models/workspace/RtfNoteTextCodec.h"
#include "models/workspace/WorkspaceNote.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContext.h"
#include "services/story/StoreRollback.h"
#include "services/variant/SoftwareUpdater.h"
#include "viewmodels/ManuscriptWorkspaceTab.h"

#include <QCollator>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace mirefell {

namespace ManuscriptWorkspaceTabs {

bool isHistoryAvailable()
{
    const auto major = SoftwareUpdater::currentMajorVersion();
    return major && *major >= 2;
}

std::vector<ManuscriptWorkspaceTab> availableTabs()
{
    std::vector<ManuscriptWorkspaceTab> tabs;
    const bool history = isHistoryAvailable();
    for (const ManuscriptWorkspaceTab tab : allCases<ManuscriptWorkspaceTab>())
        if (tab != ManuscriptWorkspaceTab::history || history)
            tabs.push_back(tab);
    return tabs;
}

} // namespace ManuscriptWorkspaceTabs

namespace {

QString storeFailure(const QString& what, const store::StoreError& error)
{
    return what + QLatin1Char(' ') + error.description();
}

} // namespace

ManuscriptWorkspaceState::ManuscriptWorkspaceState(store::ModelContext* context, QObject* parent)
    : QObject(parent), m_context(context)
{
    if (m_context)
        connect(m_context, &store::ModelContext::didSave, this, &ManuscriptWorkspaceState::dataChanged);
}

ManuscriptWorkspaceState::~ManuscriptWorkspaceState()
{
    *m_alive = false;
}

QString ManuscriptWorkspaceState::documentIdText() const
{
    return m_document ? Uuid::canonical(m_document->id) : QString();
}

void ManuscriptWorkspaceState::setDocument(const WritingDocument& document)
{
    const bool newDocument = m_document && m_document->id != document.id;
    m_document = document;
    const QString key =
        ManuscriptWorkspaceSummary::refreshID(documentIdText(), document.content.length(), document.lastModified);
    if (newDocument && m_outlineExpanded) {
        m_outlineExpanded = false;
        emit outlineExpandedChanged();
    }
    if (key == m_refreshID)
        return;
    m_refreshID = key;
    startSummaryBuild();
}

void ManuscriptWorkspaceState::startSummaryBuild()
{
    ++m_generation;
    if (m_summary != ManuscriptWorkspaceSummary::loading()) {
        m_summary = ManuscriptWorkspaceSummary::loading();
        emit summaryChanged();
    }
    // One build at a time: while typing goes on, the running build's end starts the next one
    // for the text as it is then, rather than one build per published edit.
    if (!m_building)
        launchSummaryBuild();
}

void ManuscriptWorkspaceState::launchSummaryBuild()
{
    m_building = true;
    const quint64 generation = m_generation;
    // The counts and landmarks need a pass over the whole book: a copy of the text (one
    // reference count) goes to the pool, and the result is taken only for the key it was
    // built for.
    const AttributedString content = m_document->content;
    auto* watcher = new QFutureWatcher<ManuscriptWorkspaceSummary>(this);
    connect(watcher, &QFutureWatcher<ManuscriptWorkspaceSummary>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        m_building = false;
        if (generation != m_generation) {
            launchSummaryBuild();
            return;
        }
        m_summary = watcher->result();
        emit summaryChanged();
    });
    watcher->setFuture(QtConcurrent::run([content] { return ManuscriptWorkspaceSummary::build(content); }));
}

void ManuscriptWorkspaceState::setOutlineExpanded(bool expanded)
{
    if (m_outlineExpanded == expanded)
        return;
    m_outlineExpanded = expanded;
    emit outlineExpandedChanged();
}

std::vector<DocumentOutlineItem> ManuscriptWorkspaceState::displayedOutlineItems() const
{
    const auto& items = m_summary.outlineItems;
    if (m_outlineExpanded || items.size() <= std::size_t(collapsedOutlineItemLimit))
        return items;
    return {items.begin(), items.begin() + collapsedOutlineItemLimit};
}

Manuscript* ManuscriptWorkspaceState::manuscript() const
{
    if (!m_context || !m_document)
        return nullptr;
    const QString id = documentIdText();
    auto books = m_context->fetch<Manuscript>();
    if (!books)
        return nullptr;
    for (Manuscript* book : *books)
        if (book->documentId() && *book->documentId() == id)
            return book;
    return nullptr;
}

WritingSeries* ManuscriptWorkspaceState::linkedSeries() const
{
    Manuscript* book = manuscript();
    if (!book)
        return nullptr;
    if (WritingSeries* series = book->series())
        return series;
    if (!book->seriesId())
        return nullptr;
    auto all = m_context->fetch<WritingSeries>();
    if (!all)
        return nullptr;
    for (WritingSeries* series : *all)
        if (series->id() == *book->seriesId())
            return series;
    return nullptr;
}

QString ManuscriptWorkspaceState::seriesContextText() const
{
    WritingSeries* series = linkedSeries();
    return series ? series->title() : tr("Standalone manuscript");
}

void ManuscriptWorkspaceState::sortNotes(std::vector<WorkspaceNote*>& notes)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(notes.begin(), notes.end(), [&collator](const WorkspaceNote* a, const WorkspaceNote* b) {
        if (a->sortOrder() != b->sortOrder())
            return a->sortOrder() < b->sortOrder();
        if (a->updatedAt() != b->updatedAt())
            return a->updatedAt() > b->updatedAt();
        return collator.compare(a->title(), b->title()) < 0;
    });
}

std::vector<WorkspaceNote*> ManuscriptWorkspaceState::workspaceNotes() const
{
    if (!m_context || !m_document)
        return {};
    const QString id = documentIdText();
    auto notes = m_context->fetch<WorkspaceNote>([&id](const WorkspaceNote& note) { return note.documentId() == id; });
    if (!notes)
        return {};
    sortNotes(*notes);
    return *notes;
}

WorkspaceWorldbuildingSnapshot ManuscriptWorkspaceState::worldbuildingSnapshot() const
{
    if (!m_context || !m_document)
        return WorkspaceWorldbuildingSnapshot::empty();
    auto records = WorkspaceWorldbuildingRecords::fetch(*m_context);
    if (!records)
        return WorkspaceWorldbuildingSnapshot::empty();
    WritingSeries* series = linkedSeries();
    return WorkspaceWorldbuildingSnapshot::manuscript(
        documentIdText(), series ? std::optional<QString>(series->id()) : std::nullopt, *records);
}

Expected<WorkspaceNote*, QString> ManuscriptWorkspaceState::saveNote(WorkspaceNote* note, const QString& title,
                                                                      const AttributedString& content)
{
    if (!m_context || !m_document)
        return Unexpected(tr("The note could not be saved: no manuscript is open."));
    const RtfNoteTextCodec& codec = RtfNoteTextCodec::shared();
    if (!note) {
        auto created = WorkspaceNote::create(documentIdText(), title, content, *m_context, codec);
        if (!created)
            return Unexpected(tr("The note could not be saved. %1").arg(created.error().description()));
        return *created;
    }
    story::StoreRollback rollback(*m_context);
    rollback.keep(note);
    auto updated = note->updateContent(content, title, codec);
    if (!updated) {
        rollback.rollback();
        return Unexpected(tr("The note could not be saved. %1").arg(updated.error().description()));
    }
    if (auto saved = rollback.save(); !saved)
        return Unexpected(storeFailure(tr("The note could not be saved."), saved.error()));
    return note;
}

Expected<void, QString> ManuscriptWorkspaceState::moveNote(WorkspaceNote* note, int offset)
{
    std::vector<WorkspaceNote*> notes = workspaceNotes();
    const auto found = std::find_if(notes.begin(), notes.end(),
                                    [note](const WorkspaceNote* n) { return note && n->id() == note->id(); });
    if (found == notes.end())
        return {};
    const qsizetype i = found - notes.begin();
    const qsizetype j = i + offset;
    if (j < 0 || j >= qsizetype(notes.size()))
        return {};
    std::swap(notes[std::size_t(i)], notes[std::size_t(j)]);
    story::StoreRollback rollback(*m_context);
    rollback.keepAll(notes);
    for (std::size_t k = 0; k < notes.size(); ++k)
        notes[k]->sortOrder = double(k);
    if (auto saved = rollback.save(); !saved)
        return Unexpected(storeFailure(tr("The new order of the notes could not be saved."), saved.error()));
    return {};
}

Expected<void, QString> ManuscriptWorkspaceState::deleteNote(WorkspaceNote* note)
{
    if (!m_context || !note)
        return {};
    const store::ModelContext::RemovalNote removal = m_context->removeNoting(note);
    if (auto saved = m_context->save(); !saved) {
        m_context->undoRemoval(removal);
        return Unexpected(storeFailure(tr("The note could not be deleted."), saved.error()));
    }
    return {};
}

} // namespace mirefell
