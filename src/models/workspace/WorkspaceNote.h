#pragma once

#include "models/workspace/NoteTextCodec.h"
#include "platform/store/ModelContext.h"
#include "platform/store/Record.h"

#include <memory>

namespace mirefell {

// Why a note's content could not be stored.
struct WorkspaceNoteError {
    enum class Code {
        RichTextUnwritable, // the text could not be written as RTF; the note keeps its text
    RichTextUnreadable, // the stored RTF could not be read
        Store,              // fetching or saving failed (storeError holds the store's error)
    };
    Code code = Code::RichTextUnwritable;
    QString message;
    QString detail;
    std::optional<store::StoreError> storeError;

    QString description() const
    {
        return detail.isEmpty() ? message : message + QStringLiteral(" (") + detail + QLatin1Char(')');
    }
};

// A rich-text note kept beside one document (named by id): its RTF bytes, a one-line plain
// preview for lists, a title and its position among the document's notes. Lists read only the
// title and preview; the rich text is decoded only when a note is opened.
//
// The rich-text operations take the text layer's codec (NoteTextCodec). A text that cannot be
// written as RTF is reported and changes nothing, so a note's stored text is never replaced by
// empty bytes.
class WorkspaceNote final : public store::Record {
    MIREFELL_RECORD(WorkspaceNote)
public:
    // An empty note (no text yet): content() reads as an empty text.
    WorkspaceNote(const QString& documentId = QString(), const QString& title = QString(), double sortOrder = 0.0);

    store::Field<QString> documentId{this, "documentId"};
    store::Field<QString> title{this, "title", QStringLiteral("Untitled Note")};
    store::Field<QByteArray> richTextData{this, "richTextData"};
    store::Field<QString> plainTextPreview{this, "plainTextPreview"};
    store::Field<double> sortOrder{this, "sortOrder", 0.0};
    store::Field<QDateTime> createdAt{this, "createdAt", QDateTime::currentDateTimeUtc()};
    store::Field<QDateTime> updatedAt{this, "updatedAt", QDateTime::currentDateTimeUtc()};

    static constexpr qsizetype previewLimit = 180;

    // A new note with its content, not inserted; fails only when the text cannot be written.
    template <class Text>
    static Expected<std::unique_ptr<WorkspaceNote>, WorkspaceNoteError>
    make(const QString& documentId, const QString& title, const Text& content, double sortOrder,
         const NoteTextCodec<Text>& codec);

    // The note's rich text, decoded afresh; empty or unreadable bytes read as an empty text.
    template <class Text>
    Text content(const NoteTextCodec<Text>& codec) const
    {
        return attributedString(richTextData(), codec);
    }

    // The same, but telling an unreadable text apart from an empty one, so an editor can refuse
    // to open (and then overwrite) a note whose stored text it cannot read.
    template <class Text>
    Expected<Text, WorkspaceNoteError> readContent(const NoteTextCodec<Text>& codec) const;

    // Sets the title (when one is given), the RTF, the preview and updatedAt. When the text
    // cannot be written as RTF, nothing changes and the error is returned. Does not save.
    template <class Text>
    Expected<void, WorkspaceNoteError> updateContent(const Text& content, const std::optional<QString>& title,
                                                     const NoteTextCodec<Text>& codec);

    // Adds a note after the document's last one (largest sort order + 1, or 0), inserts it and
    // saves. On a failed save the note is taken out of the context again and the store's error
    // returned; on a failed fetch nothing is inserted.
    template <class Text>
    static Expected<WorkspaceNote*, WorkspaceNoteError> create(const QString& documentID, const QString& title,
                                                               const Text& content, store::ModelContext& context,
                                                               const NoteTextCodec<Text>& codec);

    // Trimmed; blank becomes "Untitled Note".
    static QString normalizedTitle(const QString& title);
    // White-space runs folded to single spaces, cut to `limit` user-perceived characters with
    // no ellipsis; "No note text yet." when nothing is left.
    static QString previewText(const QString& text, qsizetype limit = previewLimit);

    // Empty bytes for an empty text; otherwise the codec's RTF or its error.
    template <class Text>
    static Expected<QByteArray, WorkspaceNoteError> rtfData(const Text& content, const NoteTextCodec<Text>& codec);
    // Empty bytes and unreadable bytes give an empty text.
    template <class Text>
    static Text attributedString(const QByteArray& rtf, const NoteTextCodec<Text>& codec);

private:
    void applyContent(const QByteArray& rtf, const QString& plainText, const std::optional<QString>& title);
    static WorkspaceNoteError unwritable(const QString& detail);
    static WorkspaceNoteError unreadable(const QString& detail);
    // Sort order for a new note of the document: largest existing + 1, or 0.
    static Expected<double, store::StoreError> nextSortOrder(store::ModelContext& context, const QString& documentId);
    static Expected<WorkspaceNote*, WorkspaceNoteError> insertAndSave(store::ModelContext& context,
                                                                      std::unique_ptr<WorkspaceNote> note);
};

// ---- rich-text operations -----------------------------------------------------------------

template <class Text>
Expected<QByteArray, WorkspaceNoteError> WorkspaceNote::rtfData(const Text& content, const NoteTextCodec<Text>& codec)
{
    if (codec.plainText(content).isEmpty())
        return QByteArray();
    auto rtf = codec.writeRtf(content);
    if (!rtf)
        return Unexpected(unwritable(rtf.error()));
    // Bytes that hold nothing are not the RTF of a non-empty text.
    if (rtf->isEmpty())
        return Unexpected(unwritable(QString()));
    return std::move(rtf.value());
}

template <class Text>
Text WorkspaceNote::attributedString(const QByteArray& rtf, const NoteTextCodec<Text>& codec)
{
    if (rtf.isEmpty())
        return Text{};
    auto text = codec.readRtf(rtf);
    return text ? std::move(text.value()) : Text{};
}

template <class Text>
Expected<Text, WorkspaceNoteError> WorkspaceNote::readContent(const NoteTextCodec<Text>& codec) const
{
    if (richTextData().isEmpty())
        return Text{};
    auto text = codec.readRtf(richTextData());
    if (!text)
        return Unexpected(unreadable(text.error()));
    return std::move(text.value());
}

template <class Text>
Expected<void, WorkspaceNoteError> WorkspaceNote::updateContent(const Text& content,
                                                                const std::optional<QString>& title,
                                                                const NoteTextCodec<Text>& codec)
{
    auto rtf = rtfData(content, codec);
    if (!rtf)
        return Unexpected(rtf.error());
    applyContent(*rtf, codec.plainText(content), title);
    return {};
}

template <class Text>
Expected<std::unique_ptr<WorkspaceNote>, WorkspaceNoteError>
WorkspaceNote::make(const QString& documentId, const QString& title, const Text& content, double sortOrder,
                    const NoteTextCodec<Text>& codec)
{
    auto note = std::make_unique<WorkspaceNote>(documentId, title, sortOrder);
    auto applied = note->updateContent(content, std::optional<QString>(title), codec);
    if (!applied)
        return Unexpected(applied.error());
    return note;
}

template <class Text>
Expected<WorkspaceNote*, WorkspaceNoteError> WorkspaceNote::create(const QString& documentID, const QString& title,
                                                                   const Text& content, store::ModelContext& context,
                                                                   const NoteTextCodec<Text>& codec)
{
    auto order = nextSortOrder(context, documentID);
    if (!order)
        return Unexpected(WorkspaceNoteError{WorkspaceNoteError::Code::Store, order.error().message,
                                             order.error().detail, order.error()});
    auto note = make(documentID, title, content, *order, codec);
    if (!note)
        return Unexpected(note.error());
    return insertAndSave(context, std::move(note.value()));
}

} // namespace mirefell
