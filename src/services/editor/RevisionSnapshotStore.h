#pragma once
// RevisionSnapshotStore: the local revision history of every document.
//
// Every saved state the history keeps is one snapshot: one binary property list in a folder of
// its own per document, under <root>/<DOCUMENT-ID>/NNNNNNNNNNNNNNNNNNNN.plist (the sequence
// number zero-padded to 20 digits). The store records a snapshot after each save, keeps each
// document's history within a count limit and a byte limit, answers the reads of the version
// history screens, deletes a document's history when the document leaves the library, and
// carries the restore protocol that never loses the draft being replaced:
//
//     prepareRestore(recovery, restored, recordRecovery)   // writes the recovery, reserves
//     ... the library saves the restored document ...
//     finishRestore(restored)                              // records it under the reservation
//     endRestore(documentID)                               // always, once prepare succeeded
//
// Threads: every operation that touches the snapshot files or the reservations runs on the
// store's own serial queue (one worker thread, first in, first out). `record` and `remove`
// return at once; every other operation returns a QFuture that the caller awaits (co_await with
// QCoro on the GUI thread, never a blocking wait there). Because the queue is FIFO, a read
// submitted after a `record` sees the file that record wrote.
//
// Files go through FileCoordinator (atomic replace). A file that fails to read or decode, or
// that belongs to another document, is skipped by every reader and never crashes anything.

#include "models/writing/DocumentFormat.h"
#include "platform/Expected.h"
#include "platform/text/FormatError.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Named only: the callers that wait on the answers include <QFuture> (or QCoro's qcorofuture.h).
template <typename T>
class QFuture;

namespace mirefell {

class AttributedString;
struct FileError;

class RevisionSnapshotStore final {
public:
    // ---- errors -------------------------------------------------------------------------

    // The failures of history and restore whose descriptions are shown to the author. The
    // numeric value is the error's code (logged as "Error code: N").
    enum class HistoryError { retention = 0, unavailable = 1, changed = 2 };
    static QString description(HistoryError error);

    // Any failure of a store operation: a HistoryError, a file error (domain "File", codes as
    // the platform's file errors: 4 no such file, 256 read, 512 write), a property-list coding
    // error (domain "PropertyList", 3840 unreadable, 3851 unwritable) or an error passed on
    // unchanged from a capture. `message` is the text shown to the author.
    struct Error {
        QString domain;
        int code = 0;
        QString message;

        static inline const QString historyDomain = QStringLiteral("RevisionSnapshotStore.HistoryError");
        static inline const QString fileDomain = QStringLiteral("File");
        static inline const QString propertyListDomain = QStringLiteral("PropertyList");
        static constexpr int fileNotFoundCode = 4;
        static constexpr int fileReadCode = 256;
        static constexpr int fileWriteCode = 512;
        static constexpr int propertyListReadCorruptCode = 3840;
        static constexpr int propertyListWriteInvalidCode = 3851;

        static Error history(HistoryError error);
        static Error file(const FileError& error);
        static Error format(const FormatError& error);

        // The HistoryError this error is, if it is one.
        std::optional<HistoryError> historyError() const;
        bool is(HistoryError error) const { return historyError() == error; }
        QString description() const { return message; }
        bool operator==(const Error&) const = default;
    };

    template <class T>
    using Result = Expected<T, Error>;

    // ---- values -------------------------------------------------------------------------

    // The changed span between two texts, in UTF-16 code units: the common prefix is
    // `location`; `oldLength` units of the old text were replaced by `newLength` units.
    struct TextChange {
        std::int64_t location = 0;
        std::int64_t oldLength = 0;
        std::int64_t newLength = 0;

        // None when the two texts are equal unit for unit. Prefix and suffix never overlap.
        static std::optional<TextChange> from(const QString& oldText, const QString& newText);
        bool operator==(const TextChange&) const = default;
    };

    // Rich data that rebuilds the editor's text more faithfully than the file content: the
    // whole text as RTF, and the canonical rich-text package when the text holds attachments.
    struct EditorPayload {
        std::optional<QByteArray> rtf;
        std::optional<QByteArray> package;

        // Builds the canonical package of a text: none when the text holds no attachment; a
        // failure is passed on unchanged by `capture`.
        using PackageEncoder =
            std::function<Expected<std::optional<QByteArray>, FormatError>(const AttributedString&)>;

        // The payload of `text` saved as `format`: the package first (its error ends the
        // capture); for doc and rtf only the package (none when there is none); for every other
        // format the whole text as RTF plus the package when there is one. Safe off the GUI
        // thread on a copy of the text.
        static Expected<std::optional<EditorPayload>, FormatError>
        capture(const AttributedString& text, DocumentFormat format, const PackageEncoder& encodePackage);

        bool operator==(const EditorPayload&) const = default;
    };

    // One stored revision. UUIDs are canonical upper-case text.
    struct Snapshot {
        QString id;
        std::optional<QString> previousID;
        QString documentID;
        QDateTime modifiedAt;
        QString format;       // a DocumentFormat raw value; never interpreted by the store
        QByteArray content;   // the document file's bytes in that format
        QString text;         // the plain text
        std::optional<TextChange> change;
        std::optional<EditorPayload> editorPayload;
        // Set by decode when the file's digest disagrees with what it holds, or the file lost the
        // digest its version key says it carries: some of its bytes changed after it was
        // written, so neither its text nor its content can be trusted.
        bool damaged = false;
        // Set by decode for a file without a digest or a version key (written before digests,
        // or by another program): nothing to check it against, so it reads as it is.
        bool predatesDigests = false;

        // The binary property list of this snapshot, with a SHA-256 digest ("digest") of
        // every value it holds.
        Result<QByteArray> encode() const;
        // Any property-list form libplist reads. A missing or mistyped required key, a bad
        // UUID or a malformed file fails with a PropertyList error; unknown keys are ignored.
        // A digest that does not match (or is not data) marks the snapshot damaged, and so does
        // a missing digest in a file whose "formatVersion" says it was written with one; a file
        // with neither reads as it is.
        static Result<Snapshot> decode(const QByteArray& data);
    };

    // What a list of revisions shows. A damaged revision is listed, so the author sees that it
    // was lost, but never restored or previewed.
    struct Entry {
        QString id;
        QDateTime modifiedAt;
        bool damaged = false;
        static Entry from(const Snapshot& snapshot) { return {snapshot.id, snapshot.modifiedAt, snapshot.damaged}; }
        bool operator==(const Entry&) const = default;
    };

    // The failure of reading a damaged revision (code HistoryError::unavailable).
    static Error damagedRevision();

    // ---- files --------------------------------------------------------------------------

    // "%020llu.plist".
    static QString fileName(std::uint64_t sequenceNumber);
    // The sequence number of a snapshot file name: extension exactly "plist" and a name of
    // ASCII digits (one leading "+" allowed; "-" only before all-zero digits) within uint64.
    // None for every other name, and for a number above uint64's range.
    static std::optional<std::uint64_t> sequenceNumber(const QString& fileName);
    // Whether the history reads, counts and prunes a file of this name: exactly the names with a
    // sequence number. Every other file (a number above uint64's range included) is invisible to
    // the history.
    static bool isSnapshotFileName(const QString& fileName);

    // <XDG data>/com.korvath.Lorvane/RevisionSnapshots
    static QString defaultDirectory();

    // ---- store --------------------------------------------------------------------------

    static constexpr std::array<int, 4> retentionChoices{5, 10, 20, 50};
    static constexpr int defaultMaximumCount = 10;
    static constexpr qint64 defaultMaximumBytes = 33554432;

    // `maximumCount` is used (raised to 1) without the device preference; with it, the count
    // limit is read afresh at every use from "revisionHistoryMaximumCount" of the named
    // settings suite (or the standard settings): 5, 10, 20 or 50, anything else 10.
    // `maximumBytes` is raised to 1.
    RevisionSnapshotStore(const QString& directory, int maximumCount = defaultMaximumCount,
                          qint64 maximumBytes = defaultMaximumBytes, bool useDevicePreference = true,
                          const std::optional<QString>& preferenceSuiteName = std::nullopt);
    // Finishes the work already queued, then goes.
    ~RevisionSnapshotStore();
    RevisionSnapshotStore(const RevisionSnapshotStore&) = delete;
    RevisionSnapshotStore& operator=(const RevisionSnapshotStore&) = delete;

    QString directory() const;
    // The count limit as it stands now.
    int maximumCount() const;
    qint64 maximumBytes() const;
    // The folder of one document's history; empty for an id that is not a UUID (such an id
    // never names a folder: every operation on it fails with HistoryError::unavailable).
    QString folder(const QString& documentID) const;

    // Queues a snapshot of a saved state and returns. Skips it silently when it is older than
    // the newest snapshot, equal to it, or larger than the byte limit; logs every failure
    // ("Could not record a local revision snapshot. Error code: N"). The future tells whoever
    // wants to know whether the snapshot could be written; nobody has to wait for it.
    QFuture<Result<void>> record(const QString& documentID, const QDateTime& modifiedAt, const QString& format,
                const QByteArray& content, const QString& text,
                const std::optional<EditorPayload>& editorPayload);

    // Keeps a state of the document's file that this application did not write (another program
    // changed the file) as the newest snapshot, before a save replaces it. Its date is never
    // earlier than the newest snapshot's. Nothing is written when it equals the newest snapshot;
    // HistoryError::retention when it is larger than the byte limit.
    QFuture<Result<void>> preserveOutsideVersion(const QString& documentID, const QDateTime& modifiedAt,
                                                 const QString& format, const QByteArray& content,
                                                 const QString& text);

    // Queues the deletion of a document's whole history and returns. While a restore holds the
    // document, it does nothing: the folder stays.
    void remove(const QString& documentID);

    // Every readable snapshot, oldest first.
    QFuture<Result<std::vector<Snapshot>>> snapshots(const QString& documentID);
    // The entries of every readable snapshot, newest first.
    QFuture<Result<std::vector<Entry>>> entries(const QString& documentID);
    // The newest readable snapshot, or none.
    QFuture<Result<std::optional<Snapshot>>> latestSnapshot(const QString& documentID);
    // The readable snapshot with that id; HistoryError::unavailable when there is none.
    QFuture<Result<Snapshot>> snapshot(const QString& id, const QString& documentID);
    // Bytes the document's history occupies (0 without history).
    QFuture<Result<qint64>> usage(const QString& documentID);

    // ---- restore protocol ---------------------------------------------------------------

    // Before an emptied draft is written over a non-empty saved file: makes sure the saved
    // content is the newest snapshot and that the history can hold it and the cleared state.
    // On failure the caller must leave the document file unchanged.
    QFuture<Result<void>> preserveBeforeClearing(const QString& documentID, const QDateTime& modifiedAt,
                                                 const QString& format, const QByteArray& content,
                                                 const QString& text, const QByteArray& clearedContent);
    // Writes the recovery snapshot (when `recordRecovery`) and reserves the document's history
    // for the restore. No reservation is taken when it fails.
    QFuture<Result<void>> prepareRestore(const Snapshot& recovery, const Snapshot& restored,
                                         bool recordRecovery);
    // Records the restored snapshot under the reservation (its previousID must be the
    // reserved recovery id, and the recovery must still be the newest snapshot).
    QFuture<Result<void>> finishRestore(const Snapshot& restored);
    // Releases the reservation, and does nothing else.
    QFuture<void> endRestore(const QString& documentID);

    // Resolves once everything queued before it has run (for callers that must know a queued
    // record or remove is done, such as tests and shutdown).
    QFuture<void> drain();

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace mirefell
