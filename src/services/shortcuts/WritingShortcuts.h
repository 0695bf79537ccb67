#pragma once
// The actions the desktop offers outside the application's windows (desktop-file actions and
// the command line, which a running instance carries out): open a manuscript, and capture a
// writing note into a manuscript's workspace. Both choose a manuscript from the library.

#include "platform/Expected.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

namespace mirefell {

class DocumentManager;
namespace store {
class ModelContainer;
}

struct ShortcutManuscript {
    QString id; // the document id
    QString title;
    bool operator==(const ShortcutManuscript&) const = default;
};

// Lists, searches and resolves manuscripts of the library.
namespace ShortcutManuscriptQuery {
// Each id the library resolves, in the order given; unknown ids are skipped.
std::vector<ShortcutManuscript> entities(DocumentManager& library, const QStringList& ids);
// Catalog order; titles containing `search` ignoring case and accents.
std::vector<ShortcutManuscript> entitiesMatching(const DocumentManager& library, const QString& search);
// The whole catalog, newest first.
std::vector<ShortcutManuscript> suggestedEntities(const DocumentManager& library);
// The text with case and accents folded away, for containment tests.
QString folded(const QString& text);
} // namespace ShortcutManuscriptQuery

enum class WritingShortcutError { missingManuscript, emptyNote, noteStorageUnavailable, ambiguousManuscript, storeFailed };

struct WritingShortcutFailure {
    WritingShortcutError error = WritingShortcutError::missingManuscript;
    QString detail; // the store's text for storeFailed, the name asked for when ambiguous
    QString description() const;
};

// The open request the main window has not carried out yet. Every request is a new value, so
// asking twice for one manuscript notifies twice.
class WritingShortcutNavigation : public QObject {
    Q_OBJECT
public:
    struct Request {
        QUuid id = QUuid::createUuid();
        QString documentID;
        bool operator==(const Request&) const = default;
    };

    static WritingShortcutNavigation& shared();
    explicit WritingShortcutNavigation(QObject* parent = nullptr) : QObject(parent) {}

    const std::optional<Request>& pending() const { return m_pending; }
    void setPending(const std::optional<Request>& request);

signals:
    void pendingChanged();

private:
    std::optional<Request> m_pending;
};

namespace WritingShortcuts {
// A manuscript named on the command line: a document id, else the title (exact, ignoring case
// and accents, before a single containing match).
Expected<ShortcutManuscript, WritingShortcutFailure> resolve(DocumentManager& library, const QString& name);

// Puts an open request for the manuscript on `navigation`.
Expected<void, WritingShortcutFailure> openManuscript(DocumentManager& library, const ShortcutManuscript& manuscript,
                                                      WritingShortcutNavigation& navigation);

// Saves `note` (as given, not trimmed) as the manuscript's last workspace note, titled
// `noteTitle` trimmed, or "Untitled Note" when none is given or it is blank. Refused on a store kept in memory, where the note would be lost. Returns "Note saved.".
Expected<QString, WritingShortcutFailure> captureNote(DocumentManager& library, store::ModelContainer& container,
                                                      const ShortcutManuscript& manuscript, const QString& note,
                                                      const std::optional<QString>& noteTitle);
} // namespace WritingShortcuts

} // namespace mirefell
