/*
 * Holds the parts of a note that don't depend on the text type: titles, previews, errors, ordering
 * and saving. The templates in the header encode the text first and call applyContent() only once
 * that has worked, which is why applyContent() itself cannot fail. A new note goes through
 * nextSortOrder() before insertAndSave(), so its place is known before it enters the context.
 */
#include "models/workspace/WorkspaceNote.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>

namespace mirefell {

MIREFELL_RECORD_DEFINITIONS(WorkspaceNote)

WorkspaceNote::WorkspaceNote(const QString& documentId, const QString& title, double sortOrder)
{
    id = Uuid::make();
    this->documentId = documentId;
    this->title = normalizedTitle(title);
    this->sortOrder = sortOrder;
    createdAt = QDateTime::currentDateTimeUtc();
    updatedAt = QDateTime::currentDateTimeUtc();
    // Gives an empty note the placeholder preview, since the field's own default is an empty
    // string.
    plainTextPreview = previewText(QString());
}

void WorkspaceNote::applyContent(const QByteArray& rtf, const QString& plainText, const std::optional<QString>& title)
{
    // No title keeps the present one, while a blank title is a value and becomes "Untitled Note".
    if (title)
        this->title = normalizedTitle(*title);
    richTextData = rtf;
    plainTextPreview = previewText(plainText);
    updatedAt = QDateTime::currentDateTimeUtc();
}

WorkspaceNoteError WorkspaceNote::unwritable(const QString& detail)
{
    return WorkspaceNoteError{WorkspaceNoteError::Code::RichTextUnwritable,
                              QCoreApplication::translate("WorkspaceNote",
                                                          "The note's text could not be saved as rich text. "
                                                          "The note keeps its previous text."),
                              detail, std::nullopt};
}

WorkspaceNoteError WorkspaceNote::unreadable(const QString& detail)
{
    return WorkspaceNoteError{WorkspaceNoteError::Code::RichTextUnreadable,
                              QCoreApplication::translate("WorkspaceNote", "The note's text could not be read."),
                              detail, std::nullopt};
}

QString WorkspaceNote::normalizedTitle(const QString& title)
{
    const QString trimmed = title.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Untitled Note") : trimmed;
}

QString WorkspaceNote::previewText(const QString& text, qsizetype limit)
{
    // QString::simplified() folds every run of Unicode white space and newlines to one space
    // and trims both ends.
    const QString folded = text.simplified();
    // Tested before the limit, so the placeholder is returned whole even for a limit of 0.
    if (folded.isEmpty())
        return QStringLiteral("No note text yet.");
    if (limit <= 0)
        return QString();
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, folded);
    qsizetype count = 0;
    // Cutting at grapheme boundaries keeps a letter and its combining accent, or a surrogate pair,
    // together. With limit 2, "abc" reaches boundaries 1 and 2 and gives "ab"; a shorter text runs
    // out of boundaries and is returned whole.
    while (graphemes.toNextBoundary() != -1) {
        if (++count == limit)
            return folded.left(graphemes.position());
    }
    return folded;
}

Expected<double, store::StoreError> WorkspaceNote::nextSortOrder(store::ModelContext& context, const QString& documentId)
{
    auto notes = context.fetch<WorkspaceNote>([&documentId](const WorkspaceNote& n) { return n.documentId() == documentId; },
                                              {store::sortBy(&WorkspaceNote::sortOrder, store::SortOrder::Reverse)});
    if (!notes)
        return Unexpected(notes.error());
    // The descending sort puts the largest order in front: orders 0, 1 and 5 give 6, and gaps are
    // not refilled.
    return notes->empty() ? 0.0 : notes->front()->sortOrder() + 1.0;
}

Expected<WorkspaceNote*, WorkspaceNoteError> WorkspaceNote::insertAndSave(store::ModelContext& context,
                                                                          std::unique_ptr<WorkspaceNote> note)
{
    WorkspaceNote* inserted = context.insert(std::move(note));
    auto saved = context.save();
    if (!saved) {
        // Without this the unsaved note would stay in the context after the caller was told it
        // failed.
        context.remove(inserted);
        const auto& error = saved.error();
        return Unexpected(WorkspaceNoteError{WorkspaceNoteError::Code::Store, error.message, error.detail, error});
    }
    return inserted;
}

} // namespace mirefell
