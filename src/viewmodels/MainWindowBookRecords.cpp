#include "viewmodels/MainWindowBookRecords.h"

#include "models/writing/WritingDocument.h"
#include "models/writing/WritingSeries.h"
#include "platform/Clock.h"
#include "platform/Logging.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContext.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/library/DocumentManager.h"
#include "services/story/ManuscriptLinkingService.h"

#include <QTimer>

#include <chrono>
#include <set>
#include <utility>

MIREFELL_LOG(lcMainWindowBookRecords, "LargeManuscriptPerformance")

namespace mirefell {

using story::ManuscriptLinkingService;

MainWindowBookRecords::MainWindowBookRecords(DocumentManager& library, store::ModelContext* context,
                                             CommandCenter& commands, Clock& clock, QObject* parent)
    : QObject(parent), m_library(library), m_context(context), m_clock(clock)
{

    const auto stringValue = [](const CommandNotification& n, const char* key) -> std::optional<QString> {
        const QVariant value = n.value(QString::fromLatin1(key));
        if (value.metaType() != QMetaType::fromType<QString>())
            return std::nullopt;
        return value.toString();
    };
    commands.observe(QString(CommandNames::attachDocumentToSeries), this, [this, stringValue](const CommandNotification& n) {
        const auto series = stringValue(n, "seriesID");
        const auto document = stringValue(n, "documentID");
        if (series && document)
            attachToSeries(*series, *document);
    });
    commands.observe(QString(CommandNames::documentRenamed), this, [this, stringValue](const CommandNotification& n) {
        if (const auto document = stringValue(n, "documentID"))
            followRename(*document, stringValue(n, "title"));
    });
    // A book written in a window of its own is saved there, never edited in this window: its
    // record follows each save, once the library has finished with it. The open draft of this
    // window follows its edits (after the pause) instead, and the save made as it is left (a
    // switch to another book) is one of its own: that book keeps its record until its next edit.
    connect(&m_library, &DocumentManager::documentSaved, this, [this](const WritingDocument& saved) {
        if (isOpenDraft(saved))
            return;
        QTimer::singleShot(0, this, [this, saved] { followSave(saved); });
    });
    // Words given up are no book's words: the record that followed the typing goes back to the
    // text that was kept.
    connect(&m_library, &DocumentManager::changesGivenUp, this, &MainWindowBookRecords::followKept);
}

void MainWindowBookRecords::followKept(const WritingDocument& kept)
{
    if (m_syncID == kept.id)
        m_syncID.reset();
    if (!m_context)
        return;
    if (auto synced = ManuscriptLinkingService::syncLinkedManuscriptMetadata(kept, *m_context); !synced)
        qCWarning(lcMainWindowBookRecords).noquote() << "book record not updated:" << synced.error().description();
}

bool MainWindowBookRecords::isOpenDraft(const WritingDocument& document) const
{
    const auto& current = m_library.currentDocument();
    return current && current->id == document.id;
}

void MainWindowBookRecords::followSave(const WritingDocument& saved)
{
    // A save that lands after a later edit of the open draft must not put back the words it had
    // before.
    if (isOpenDraft(saved))
        return;
    if (!m_context)
        return;
    if (auto synced = ManuscriptLinkingService::syncLinkedManuscriptMetadata(saved, *m_context); !synced)
        qCWarning(lcMainWindowBookRecords).noquote() << "book record not updated:" << synced.error().description();
}

void MainWindowBookRecords::followCurrentDocument(bool becameCurrent)
{
    const auto& current = m_library.currentDocument();
    if (!current)
        return;
    if (!becameCurrent) {
        scheduleMetadataSync(current->id);
        return;
    }
    if (!m_context)
        return;
    // A failure here is retried at the next change of the open document.
    if (auto ensured = ManuscriptLinkingService::ensureManuscriptExists(*current, *m_context); !ensured)
        qCWarning(lcMainWindowBookRecords).noquote()
            << "manuscript record could not be ensured:" << ensured.error().description();
}

void MainWindowBookRecords::scheduleMetadataSync(const QUuid& documentID)
{
    // Cancel and replace: one update, 0.9 s after the last edit.
    m_syncID = documentID;
    m_syncDue = m_clock.now().addMSecs(metadataSyncDelayMilliseconds);
    if (!m_syncWaiting)
        syncAfterPause();
}

QCoro::Task<void> MainWindowBookRecords::syncAfterPause()
{
    // One wait at a time: an edit during it only moves the end of the pause.
    m_syncWaiting = true;
    for (qint64 left = m_clock.now().msecsTo(m_syncDue); left > 0; left = m_clock.now().msecsTo(m_syncDue))
        co_await m_scope(m_clock.sleep(std::chrono::milliseconds(left)));
    m_syncWaiting = false;
    syncFollowedDraft();
}

void MainWindowBookRecords::syncFollowedDraft()
{
    const auto& current = m_library.currentDocument();
    // A book that is no longer the open one keeps its record until its next edit.
    if (!m_context || !m_syncID || !current || current->id != *m_syncID)
        return;
    if (auto synced = ManuscriptLinkingService::syncLinkedManuscriptMetadata(*current, *m_context); !synced)
        qCWarning(lcMainWindowBookRecords).noquote() << "book record not updated:" << synced.error().description();
}

std::vector<WritingDocument> MainWindowBookRecords::knownDrafts() const
{
    std::vector<WritingDocument> result;
    std::set<QUuid> seen;
    if (const auto& current = m_library.currentDocument()) {
        result.push_back(*current);
        seen.insert(current->id);
    }
    for (const WritingDocument& document : m_library.documentCatalog()) {
        if (seen.insert(document.id).second)
            result.push_back(document);
    }
    return result;
}

void MainWindowBookRecords::backfill()
{
    if (!m_context)
        return;
    std::vector<WritingDocument> drafts = knownDrafts();
    // A book record made now counts the draft's words, so a draft listed without its text is
    // read for it; one that already has a record keeps the count it holds, unless that count is
    // 0 while the draft's preview shows text (a count once taken from a draft listed without its
    // text).
    for (WritingDocument& draft : drafts) {
        if (draft.isContentLoaded())
            continue;
        const auto existing = ManuscriptLinkingService::manuscript(ManuscriptLinkingService::documentKey(draft), *m_context);
        if (!existing)
            continue;
        const bool counted = *existing
            && ((*existing)->currentWordCount() > 0 || draft.pendingContentPreview->trimmed().isEmpty());
        if (counted)
            continue;
        if (auto read = m_library.document(Uuid::canonical(draft.id)); read && read->isContentLoaded())
            draft = std::move(*read);
    }
    if (drafts.empty())
        return;
    std::vector<const WritingDocument*> pointers;
    pointers.reserve(drafts.size());
    for (const WritingDocument& d : drafts)
        pointers.push_back(&d);
    // Every known draft has a book record. A failure holds up nothing else the window starts
    // with and is tried again at the next appearance (a store that refuses the write says so
    // itself, in the window's banner).
    if (auto ensured = ManuscriptLinkingService::ensureManuscriptsExist(pointers, *m_context); !ensured)
        qCWarning(lcMainWindowBookRecords).noquote()
            << "book records could not be ensured:" << ensured.error().description();
}

std::optional<WritingDocument> MainWindowBookRecords::draft(const QString& documentID,
                                                            const std::optional<QString>& title) const
{
    if (const auto& current = m_library.currentDocument(); current && Uuid::canonical(current->id) == documentID)
        return current;
    return m_library.document(documentID, title);
}

void MainWindowBookRecords::attachToSeries(const QString& seriesID, const QString& documentID)
{
    if (!m_context)
        return;
    WritingSeries* found = nullptr;
    if (auto fetched = m_context->fetch<WritingSeries>())
        for (WritingSeries* series : *fetched)
            if (series->id() == seriesID) {
                found = series;
                break;
            }
    if (!found)
        return;
    const std::optional<WritingDocument> document = draft(documentID, std::nullopt);
    if (!document)
        return;
    if (auto attached = ManuscriptLinkingService::attach(*document, *found, *m_context); !attached)
        m_library.showErrorMessage(tr("Couldn’t add the new draft to this series."));
    emit recordsChanged();
}

void MainWindowBookRecords::followRename(const QString& documentID, const std::optional<QString>& title)
{
    if (!m_context)
        return;
    const std::optional<WritingDocument> document = draft(documentID, title);
    if (!document)
        return;
    if (auto synced = ManuscriptLinkingService::syncLinkedManuscriptMetadata(*document, *m_context); !synced)
        m_library.showErrorMessage(tr("The book record of “%1” could not take its new title. %2")
                                       .arg(document->title, synced.error().description()));
    emit recordsChanged();
}

} // namespace mirefell
