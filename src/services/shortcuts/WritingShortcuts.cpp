/*
 * Finds a manuscript by id or title, posts requests to open one, and saves notes to its workspace.
 * Typed text goes through resolve, which compares folded titles and yields the id and title pair
 * that openManuscript and captureNote take. Both ask the library again whether the id exists,
 * since the pair is a copy that can outlive the document. Refusals come back as values whose
 * description() gives the text to show.
 */
#include "services/shortcuts/WritingShortcuts.h"

#include "models/workspace/RtfNoteTextCodec.h"
#include "models/workspace/WorkspaceNote.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "platform/text/AttributedString.h"
#include "services/library/DocumentManager.h"

namespace mirefell {

namespace {

ShortcutManuscript manuscriptOf(const WritingDocument& document)
{
    return {Uuid::canonical(document.id), document.title};
}

} // namespace

// The detail appears in two cases: as the quoted name when ambiguous, and as the whole message
// when the store failed. The last return covers a value outside the enumeration.
QString WritingShortcutFailure::description() const
{
    switch (error) {
    case WritingShortcutError::missingManuscript:
        return QObject::tr("This manuscript is no longer available.");
    case WritingShortcutError::emptyNote:
        return QObject::tr("Enter some text for the note.");
    case WritingShortcutError::noteStorageUnavailable:
        return QObject::tr("The workspace database is unavailable. Open Mirefell to check its status.");
    case WritingShortcutError::ambiguousManuscript:
        return QObject::tr("More than one manuscript is called “%1”. Name it by its full title.").arg(detail);
    case WritingShortcutError::storeFailed:
        return detail;
    }
    return detail;
}

// Compatibility decomposition also splits ligatures, so “Éﬁn” folds to “efin”. Marks can be
// dropped only after decomposing, because a precomposed letter holds its accent inside one
// character. Spaces and punctuation stay, so resolve trims first.
QString ShortcutManuscriptQuery::folded(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString result;
    result.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_Enclosing)
            result.append(c);
    }
    return result.toCaseFolded();
}

std::vector<ShortcutManuscript> ShortcutManuscriptQuery::entities(DocumentManager& library, const QStringList& ids)
{
    std::vector<ShortcutManuscript> result;
    for (const QString& id : ids) {
        if (const auto document = library.document(id))
            result.push_back(manuscriptOf(*document));
    }
    return result;
}

std::vector<ShortcutManuscript> ShortcutManuscriptQuery::entitiesMatching(const DocumentManager& library,
                                                                          const QString& search)
{
    // Folded once, outside the loop. An empty needle is contained in each title, so an empty
    // search returns the whole catalog.
    const QString needle = folded(search);
    std::vector<ShortcutManuscript> result;
    for (const WritingDocument& document : library.documentCatalog()) {
        if (folded(document.title).contains(needle))
            result.push_back(manuscriptOf(document));
    }
    return result;
}

std::vector<ShortcutManuscript> ShortcutManuscriptQuery::suggestedEntities(const DocumentManager& library)
{
    std::vector<ShortcutManuscript> result;
    for (const WritingDocument& document : library.documentCatalog())
        result.push_back(manuscriptOf(document));
    return result;
}

WritingShortcutNavigation& WritingShortcutNavigation::shared()
{
    // Created on first use and not deleted, so no destructor runs for it at exit while other
    // objects might still refer to it.
    static auto* navigation = new WritingShortcutNavigation;
    return *navigation;
}

void WritingShortcutNavigation::setPending(const std::optional<Request>& request)
{
    // A freshly made request differs by its id, so this stops the same request value being set
    // twice, or an empty one being cleared again. The value is stored before the signal, so a slot
    // reading pending() sees the new one.
    if (request == m_pending)
        return;
    m_pending = request;
    emit pendingChanged();
}

Expected<ShortcutManuscript, WritingShortcutFailure> WritingShortcuts::resolve(DocumentManager& library,
                                                                               const QString& name)
{
    // An id the library does not know falls through to the title search, so a title that looks
    // like an id can still be found.
    if (Uuid::parse(name)) {
        const auto found = ShortcutManuscriptQuery::entities(library, {name});
        if (!found.empty())
            return found.front();
    }
    const QString wanted = ShortcutManuscriptQuery::folded(name.trimmed());
    // Without this check a blank name would match each title, and a library of one manuscript
    // would resolve to it.
    if (wanted.isEmpty())
        return Unexpected(WritingShortcutFailure{WritingShortcutError::missingManuscript, name});
    const auto matches = ShortcutManuscriptQuery::entitiesMatching(library, name.trimmed());
    std::vector<ShortcutManuscript> exact;
    for (const ShortcutManuscript& m : matches) {
        if (ShortcutManuscriptQuery::folded(m.title) == wanted)
            exact.push_back(m);
    }
    // With “Storm” and “Storm Front”, asking for “storm” matches both but only the first exactly,
    // so it is returned; “sto” has no exact match and two partial ones, so it is ambiguous, as are
    // two manuscripts both titled “Storm”.
    const auto& candidates = exact.empty() ? matches : exact;
    if (candidates.size() == 1)
        return candidates.front();
    if (candidates.empty())
        return Unexpected(WritingShortcutFailure{WritingShortcutError::missingManuscript, name});
    return Unexpected(WritingShortcutFailure{WritingShortcutError::ambiguousManuscript, name.trimmed()});
}

Expected<void, WritingShortcutFailure> WritingShortcuts::openManuscript(DocumentManager& library,
                                                                        const ShortcutManuscript& manuscript,
                                                                        WritingShortcutNavigation& navigation)
{
    if (!library.documentExists(manuscript.id))
        return Unexpected(WritingShortcutFailure{WritingShortcutError::missingManuscript, {}});
    WritingShortcutNavigation::Request request;
    // The request carries the id alone; success means it was posted, not that a window opened.
    request.documentID = manuscript.id;
    navigation.setPending(request);
    return {};
}

Expected<QString, WritingShortcutFailure> WritingShortcuts::captureNote(DocumentManager& library,
                                                                        store::ModelContainer& container,
                                                                        const ShortcutManuscript& manuscript,
                                                                        const QString& note,
                                                                        const std::optional<QString>& noteTitle)
{
    if (!library.documentExists(manuscript.id))
        return Unexpected(WritingShortcutFailure{WritingShortcutError::missingManuscript, {}});
    if (note.trimmed().isEmpty())
        return Unexpected(WritingShortcutFailure{WritingShortcutError::emptyNote, {}});
    // A store in memory would lose the note when the application ends.
    if (container.configuration().inMemory)
        return Unexpected(WritingShortcutFailure{WritingShortcutError::noteStorageUnavailable, {}});
    // The same title rule as a note written in the workspace: trimmed, a blank one "Untitled Note".
    const QString title = noteTitle.value_or(QString());
    const auto created = WorkspaceNote::create(manuscript.id, title, AttributedString(note), container.mainContext(),
                                               RtfNoteTextCodec::shared());
    // The store's own message becomes the detail, which description() returns unchanged.
    if (!created)
        return Unexpected(WritingShortcutFailure{WritingShortcutError::storeFailed, created.error().message});
    return QObject::tr("Note saved.");
}

} // namespace mirefell
