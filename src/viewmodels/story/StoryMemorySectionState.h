#pragma once
// The story memory of one book or one series as its panel shows it: the pending suggestions and
// the approved entries (filtered by the scope, sorted, grouped by category), and every write the
// panel makes (accept, dismiss, archive, and the editor's save). Each write is saved at once and
// is all-or-nothing: when the store refuses the save, the change is taken back before the error
// line is shown, so the lists never show as stored what the file does not hold.

#include "models/story/StoryMemoryCategory.h"
#include "models/story/StoryMemoryScope.h"
#include "services/story/StoryMemoryService.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QUuid>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace mirefell {

class StoryMemoryEntry;
class StoryMemorySuggestion;
namespace store {
class ModelContext;
class Record;
}
namespace story {
class StoreRollback;
}

// What the editor sheet opens with. The record of an edit is the stored record itself.
struct StoryMemoryEditorState {
    enum class Mode { editEntry, editSuggestion, newEntry };

    QUuid id = QUuid::createUuid();
    Mode mode = Mode::newEntry;
    StoryMemoryEntry* entry = nullptr;           // editEntry
    StoryMemorySuggestion* suggestion = nullptr; // editSuggestion
    QString title;
    QString body;
    StoryMemoryCategory category = StoryMemoryCategory::canon;
    StoryMemoryScope scope = StoryMemoryScope::manuscript;
    std::optional<QString> documentId;
    std::optional<QString> seriesId;
    bool isPinned = false;

    static StoryMemoryEditorState edit(StoryMemoryEntry& entry);
    static StoryMemoryEditorState editSuggestion(StoryMemorySuggestion& suggestion);
};

// What the sheet hands back on Save, exactly as typed.
struct StoryMemoryEditedValues {
    StoryMemoryEditorState::Mode mode = StoryMemoryEditorState::Mode::newEntry;
    StoryMemoryEntry* entry = nullptr;
    StoryMemorySuggestion* suggestion = nullptr;
    QString title;
    QString body;
    StoryMemoryCategory category = StoryMemoryCategory::canon;
    StoryMemoryScope scope = StoryMemoryScope::manuscript;
    std::optional<QString> documentId;
    std::optional<QString> seriesId;
    bool isPinned = false;
};

class StoryMemorySectionState : public QObject {
    Q_OBJECT
public:
    struct Configuration {
        QString title;
        QString subtitle;
        story::StoryMemoryScopeDescriptor descriptor;
        StoryMemoryScope defaultScope = StoryMemoryScope::manuscript;
        std::optional<QString> defaultDocumentId;
        std::optional<QString> defaultSeriesId;
        bool allowsSeriesScope = false;

        // The panel of a book: its own memory, plus its series' memory when it belongs to one.
        static Configuration manuscript(const QString& documentId, const std::optional<QString>& seriesId);
        // The panel of a series: the series' memory only, filed under the series.
        static Configuration series(const QString& seriesId);
    };
    using Group = std::pair<StoryMemoryCategory, std::vector<StoryMemoryEntry*>>;

    StoryMemorySectionState(store::ModelContext& context, Configuration configuration, QObject* parent = nullptr);

    const Configuration& configuration() const { return m_configuration; }
    store::ModelContext& context() const { return m_context; }

    // Kept from the records of this panel's scope, gathered once; the panel's own writes update
    // them in place and a save made elsewhere has them gathered again on the next call.
    std::vector<StoryMemoryEntry*> entries() const;
    std::vector<StoryMemorySuggestion*> suggestions() const;
    // Non-empty category groups in category order; an unknown category text counts as canon.
    std::vector<Group> groups() const;

    // The state of "New Memory".
    StoryMemoryEditorState newEditorState() const;
    // Whether the sheet may offer "Applies to" for this state: the panel allows the series scope
    // and both scopes have an id to file the memory under (the record's own, or the panel's).
    bool offersScopeChoice(const StoryMemoryEditorState& state) const;

    bool accept(StoryMemorySuggestion& suggestion);
    bool dismiss(StoryMemorySuggestion& suggestion);
    // The archive confirmation: asked for, then confirmed or cancelled.
    void requestArchive(StoryMemoryEntry* entry);
    StoryMemoryEntry* pendingArchive() const { return m_pendingArchive; }
    bool confirmArchive();
    void cancelArchive();
    // The editor's save handler.
    bool save(const StoryMemoryEditedValues& values);

    const std::optional<QString>& errorMessage() const { return m_errorMessage; }

signals:
    // The lists or the error line may have changed.
    void changed();
    void pendingArchiveChanged();

private:
    // Saves the group of changes; a refused save takes it back whole.
    bool saveWrite(story::StoreRollback& rollback, std::initializer_list<const store::Record*> written);
    bool finish(bool ok, const char* failure);
    // The records of the scope, gathered from the store when not at hand.
    void prepare() const;
    void order() const;
    // After a write of this panel: the record joins or leaves the scope's records.
    void place(StoryMemoryEntry* entry);
    void place(StoryMemorySuggestion* suggestion);
    std::optional<QString> idFor(StoryMemoryScope scope, const std::optional<QString>& documentId,
                                 const std::optional<QString>& seriesId, bool series) const;

    store::ModelContext& m_context;
    Configuration m_configuration;
    StoryMemoryEntry* m_pendingArchive = nullptr;
    std::optional<QString> m_errorMessage;
    // The scope's records in the order shown; valid while m_prepared.
    mutable std::vector<StoryMemoryEntry*> m_entries;
    mutable std::vector<StoryMemorySuggestion*> m_suggestions;
    mutable bool m_prepared = false;
    mutable bool m_ordered = false;
    bool m_writing = false;
    QStringList m_writtenIds; // the records of the write being saved
};

} // namespace mirefell
