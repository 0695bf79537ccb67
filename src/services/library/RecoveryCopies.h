#pragma once
// RecoveryCopies: the last place a document's words can go when the application ends and its
// file cannot be written (a folder made read-only, a full or missing disk). One copy per
// document, in the "Recovery" folder of the application's data folder (beside the store): the document's id and
// title, its text in the format the library saves it in, the hash of the file the unsaved
// edits started from, and when the copy was kept. Each copy is written atomically, so a copy
// on disk is always whole; a newer copy of the same document replaces the older one.
//
// At the next start the window offers the copies back. Restoring puts the text into the
// document when its file can be written and still holds what the edits started from; when the
// file holds other text by now, the document is open in a window, it is gone or it cannot be
// written, the text becomes a new document instead, so nothing newer is overwritten. A copy
// leaves the folder only once its text is in the library, or when the author discards it.

#include "models/writing/DocumentFormat.h"
#include "models/writing/WritingDocument.h"
#include "platform/Expected.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace mirefell {

class DocumentManager;

class RecoveryCopies {
public:
    struct Copy {
        QString path;
        QUuid documentID;
        QString title;
        DocumentFormat format = DocumentFormat::rtf;
        // The bytes the library would have written.
        QByteArray content;
        // The hash of the document's file as last read or written before the lost save; none
        // when it had no file yet.
        std::optional<QString> basedOnContentHash;
        QDateTime keptAt;
    };

    enum class Outcome {
        replaced,   // the document holds the recovered text again
        savedAsNew, // the text became a new document (see `reason`)
        failed,     // nothing changed; the copy stays for another try
    };
    struct Restored {
        Outcome outcome = Outcome::failed;
        QString title;  // the document that holds the text now (or the copy's title)
        QString reason; // why it became a new document, or why it failed, in the author's words
    };

    // "<application data folder>/Recovery", beside the store.
    static QString defaultFolder();
    // Where earlier versions kept the copies ("<XDG data>/Mirefell/Recovery"); the copies there
    // move into the default folder when it is listed.
    static QString legacyFolder();
    explicit RecoveryCopies(QString folder = defaultFolder());

    const QString& folder() const { return m_folder; }

    // Keeps the document's text; the error says why it could not be written.
    Expected<QString, QString> keep(const WritingDocument& document, const std::optional<QString>& basedOnContentHash,
                                    const QDateTime& keptAt = QDateTime::currentDateTimeUtc()) const;
    // The readable copies, oldest first. A file that is not a whole copy is left alone.
    std::vector<Copy> list() const;
    bool remove(const Copy& copy) const;
    // Removes the copy of the document, when there is one.
    bool remove(const QUuid& documentID) const;

    // Puts the copy's text back into the library (see above) and removes the copy once the text
    // is there. `editedInWindow`: whether a window edits the document now (its text on screen
    // would be replaced under the author's eyes).
    QCoro::Task<Restored> restore(Copy copy, DocumentManager& library,
                                  std::function<bool(const QUuid&)> editedInWindow) const;

    // "<title> (Recovered)".
    static QString recoveredTitle(const QString& title);

private:
    QString pathFor(const QUuid& id) const;
    void adoptLegacyCopies() const;

    QString m_folder;
};

} // namespace mirefell
