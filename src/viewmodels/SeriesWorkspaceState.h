#pragma once
// The state of one series' workspace page, without widgets: the series it shows, its books in
// reading order with what each row needs, the totals, the story-bible counts, the status
// breakdown and the worldbuilding snapshot (all worked out again when the store saves or the
// library's catalog or open draft changes, never while painting); the selected tab, the message
// line, the pending removal and the sheet flags; and the book operations. Every operation on a
// book writes one outcome sentence into the message line and leaves the store as it was when
// its save fails.

#include "models/writing/Manuscript.h"
#include "models/writing/WritingDocument.h"
#include "services/story/WorkspaceWorldbuildingSnapshot.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace mirefell {

class CommandCenter;
class DocumentManager;
class EntityProfile;
class EntityRelationship;
class TimelineEvent;
class WritingSeries;
namespace store { class ModelContext; }

enum class SeriesWorkspaceTab { overview, books, assets };

template <>
struct EnumTable<SeriesWorkspaceTab> {
    static constexpr EnumCase<SeriesWorkspaceTab> cases[] = {
        {SeriesWorkspaceTab::overview, "Overview", "Overview"},
        {SeriesWorkspaceTab::books, "Books", "Books"},
        {SeriesWorkspaceTab::assets, "Assets", "Assets"},
    };
};

// How many story-bible records of each counted kind belong to a series (its bible or its books).
struct SeriesBibleCounts {
    qint64 characters = 0;
    qint64 worldbuilding = 0; // the worldbuilding kinds, their connections, timeline events and relationships
    qint64 timelineEvents = 0;
    qint64 relationships = 0;
    bool operator==(const SeriesBibleCounts&) const = default;
};

// The records the counts walk: every record of each kind, unfiltered.
struct SeriesBibleRecords {
    WorkspaceWorldbuildingRecords worldbuilding;
    std::vector<EntityProfile*> profiles;
    std::vector<TimelineEvent*> timelineEvents;
    std::vector<EntityRelationship*> relationships;
};

struct SeriesStatusCount {
    ManuscriptStatus status;
    qint64 count = 0;
    QString title() const { return displayName(status); }
    bool operator==(const SeriesStatusCount&) const = default;
};

// One book of the reading order as its rows show it.
struct SeriesBookRow {
    Manuscript* book = nullptr;
    int index = 0; // zero-based position in the reading order
    QString title;
    ManuscriptStatus status = ManuscriptStatus::drafting;
    qint64 words = 0;
    std::optional<WritingDocument> linkedDocument; // the draft in the library's catalog
    bool canOpen = false;
};

class SeriesWorkspaceState : public QObject {
    Q_OBJECT
public:
    // `onCreateNewBook` starts a new book in this series (the main window's new-document flow);
    // `onShowDocumentPicker` opens the application's import panel.
    SeriesWorkspaceState(QString seriesID, DocumentManager& library, store::ModelContext* context,
                         CommandCenter& commands, std::function<void()> onCreateNewBook,
                         std::function<void()> onShowDocumentPicker = {}, QObject* parent = nullptr);

    const QString& seriesID() const { return m_seriesID; }
    DocumentManager& library() const { return m_library; }
    store::ModelContext* modelContext() const { return m_context; }
    CommandCenter& commands() const { return m_commands; }

    // ---- derived, worked out by refresh() ---------------------------------------------------
    WritingSeries* series() const { return m_series; }
    const std::vector<SeriesBookRow>& books() const { return m_books; }
    qint64 bookCount() const { return qint64(m_books.size()); }
    qint64 totalWordCount() const { return m_totalWords; }
    const SeriesBibleCounts& bibleCounts() const { return m_counts; }
    const std::vector<SeriesStatusCount>& statusBreakdown() const { return m_breakdown; }
    const WorkspaceWorldbuildingSnapshot& worldbuildingSnapshot() const { return m_snapshot; }
    const QString& currentDraftTitle() const { return m_currentDraftTitle; }
    const std::vector<WritingDocument>& availableDraftsToAttach() const { return m_available; }
    const std::optional<WritingDocument>& attachableCurrentDraft() const { return m_attachableCurrent; }
    // How many times the derived values have been worked out (each refresh once).
    quint64 generation() const { return m_generation; }

    // ---- page state -----------------------------------------------------------------------
    // The tabs the selector offers: those whose content exists.
    static std::vector<SeriesWorkspaceTab> availableTabs();
    SeriesWorkspaceTab selectedTab() const { return m_tab; }
    void setSelectedTab(SeriesWorkspaceTab tab);
    const std::optional<QString>& attachmentMessage() const { return m_message; }
    Manuscript* pendingRemovalManuscript() const { return m_pendingRemoval; }
    void requestRemoval(Manuscript* book);
    void cancelRemoval();
    // "Remove from Series": removes the pending book, if any.
    void confirmRemoval();
    bool showingAddBookSheet() const { return m_showingAddBook; }
    void setShowingAddBookSheet(bool shown);
    // The add-book sheet's "Create New Book In This Series": closes the sheet; the book is
    // started once it has gone.
    void chooseCreateNewBook();
    // The add-book sheet has closed, by whatever route.
    void addBookSheetDismissed();
    // The add-book sheet's "Import Existing Draft": the imported draft is meant for this series.
    void importExistingDraft();
    void setShowingEditSeriesSheet(bool shown);

    // ---- operations -----------------------------------------------------------------------
    void attach(const WritingDocument& document);
    void remove(Manuscript& book);
    void move(Manuscript& book, int targetIndex);
    void updateStatus(ManuscriptStatus status, Manuscript& book);
    void open(const Manuscript& book);
    void duplicate(const WritingDocument& document);
    // Posts a tool window's notification, no object, no user info.
    void openTool(const QString& notificationName);

    // Works the derived values out again from the store and the library.
    void refresh();

    // The series' count rules, on full record lists.
    static SeriesBibleCounts bibleCounts(const WritingSeries& series, const SeriesBibleRecords& records);
    static std::vector<SeriesStatusCount> statusBreakdown(const WritingSeries& series);

signals:
    // The derived values were worked out again.
    void dataChanged();
    void selectedTabChanged();
    void attachmentMessageChanged();
    void pendingRemovalChanged();
    void addBookSheetChanged(bool shown);
    void editSeriesSheetChanged(bool shown);

private:
    void setMessage(const QString& message);
    bool seriesStillShown() const;

    QString m_seriesID;
    DocumentManager& m_library;
    store::ModelContext* m_context;
    CommandCenter& m_commands;
    std::function<void()> m_onCreateNewBook;
    std::function<void()> m_onShowDocumentPicker;

    WritingSeries* m_series = nullptr;
    std::vector<SeriesBookRow> m_books;
    qint64 m_totalWords = 0;
    SeriesBibleCounts m_counts;
    std::vector<SeriesStatusCount> m_breakdown;
    WorkspaceWorldbuildingSnapshot m_snapshot;
    QString m_currentDraftTitle;
    std::vector<WritingDocument> m_available;
    std::optional<WritingDocument> m_attachableCurrent;
    quint64 m_generation = 0;

    SeriesWorkspaceTab m_tab = SeriesWorkspaceTab::overview;
    std::optional<QString> m_message;
    Manuscript* m_pendingRemoval = nullptr;
    bool m_showingAddBook = false;
    bool m_createAfterDismissal = false;
    bool m_showingEdit = false;
};

} // namespace mirefell
