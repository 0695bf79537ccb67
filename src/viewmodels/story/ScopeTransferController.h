#pragma once
// The move-and-copy flow between a book and its series bible that every story-bible list
// screen shares, for one record or a batch, as state without widgets. A screen configures it
// with a record adapter (how to read a record's id, label and scope, and the transfer service's
// preview and transfer calls) and a table of texts, hands it the scope it stands in and the rows
// it shows, and presents a dialog for each pending state:
//
//   pendingBookDestination   -> a book picker for one record (pickBook / cancel)
//   pendingConflict          -> "Keep Existing" / proceed / cancel (applyTransfer)
//   showingBatchActions      -> the batch actions dialog (beginBatchTransfer)
//   pendingBatchBookAction   -> a book picker for the batch (prepareBatchTransfer)
//   pendingBatchConflict     -> "Keep Existing" / proceed / cancel (applyBatchTransfer)
//   errorMessage             -> the "Transfer Unavailable" alert
//
// Each of them is set exactly while its dialog should be shown; clear*() is the dialog's
// dismissal. A batch goes through the service's transferAll, one transfer and one save per
// record: a failure leaves the records before it transferred, shows the alert and keeps the
// selection.

#include "services/story/WorldbuildingScopeTransfer.h"
#include "viewmodels/story/ScopeContext.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace mirefell {
namespace store {
class ModelContext;
class Record;
}

class ScopeTransferController : public QObject {
    Q_OBJECT
public:
    using Mode = story::WorldbuildingScopeTransferMode;
    using Resolution = story::WorldbuildingScopeTransferConflictResolution;
    using Destination = story::WorldbuildingScopeTransferDestination;
    using Preview = story::WorldbuildingScopeTransferPreview;
    using Conflict = story::WorldbuildingScopeTransferConflict;
    template <class T>
    using Result = story::ScopeTransferResult<T>;

    enum class DestinationKind { seriesBible, currentBook, bookPicker };
    struct Action {
        Mode mode = Mode::copy;
        DestinationKind kind = DestinationKind::seriesBible;
        bool operator==(const Action&) const = default;
    };

    // How the controller reads and transfers one kind of record.
    struct RecordAdapter {
        std::function<std::optional<QString>(const store::Record&)> documentId;
        std::function<std::optional<QString>(const store::Record&)> seriesId;
        std::function<Result<Preview>(store::Record&, Mode, const Destination&)> preview;
        std::function<Result<void>(store::Record&, Mode, const Destination&, Resolution)> transfer;
        std::function<Result<void>(const std::vector<store::Record*>&, Mode, const Destination&, Resolution)>
            transferAll;
        // Whether a record outside the series bible may go into it (relationships: only when the
        // series record itself was found).
        std::function<bool(const ScopeContext&)> canSendToSeriesBible;
        // The bible is offered on the series id in force alone, whether or not a series record
        // carries it; choosing it without one then fails with "The current series could not be
        // resolved.". Otherwise it is offered only while the series record is found.
        bool offersBibleOnSeriesIdAlone = false;
        // The book pickers list every book of the series, those without a document id too:
        // picking one of those ends in the transfer service's error. Otherwise they list only
        // the books that can receive records.
        bool pickersListEveryBook = false;
    };

    // The texts of one record kind; every other text is shared.
    struct Texts {
        QString bookPickerMessage;         // "Choose which book should receive this profile."
        QString batchBookPickerMessage;    // "... the selected profiles."
        QString batchActionsTitleOne;      // "Transfer Selected Profile"
        QString batchActionsTitleMany;     // "Transfer Selected Profiles"
        QString batchActionsMessage;       // "Choose where the selected profiles should be copied or moved."
        QString batchActionsEmptyMessage;  // "Select only profiles that share the same source scope ..."
        QString batchHint;                 // "Need to move several profiles at once? ..."
        QString selectPrompt;              // "Select profiles to batch transfer"
        QString noCurrentBook;             // "Open a book in the series to send profiles into ..."
        QString batchNoCurrentBook;        // the same for a batch; empty: noCurrentBook
        QString emptySelection;            // "Select at least one profile to transfer."
        // The single conflict message from the conflict's existing and destination labels.
        std::function<QString(const QString& existing, const QString& destination)> conflictMessage;
        QString batchConflictTail;         // " You can keep the existing entries for those conflicts ..."
    };

    struct SingleRequest {
        store::Record* record = nullptr;
        Mode mode = Mode::copy;
    };
    struct ConflictState {
        store::Record* record = nullptr;
        Mode mode = Mode::copy;
        Destination destination;
        Preview preview;
        QString message;
        QString proceedButtonTitle;
    };
    struct BatchConflictState {
        std::vector<store::Record*> records;
        Mode mode = Mode::copy;
        Destination destination;
        int conflictCount = 0;
        QString message;
        QString proceedButtonTitle;
    };

    ScopeTransferController(RecordAdapter adapter, Texts texts, QObject* parent = nullptr);

    static Texts profileTexts();
    static Texts relationshipTexts();
    static Texts timelineEventTexts();

    const Texts& texts() const { return m_texts; }
    // The scope the screen stands in and the rows it shows (the batch counts only those).
    void setScope(const ScopeContext& scope) { m_scope = scope; }
    const ScopeContext& scope() const { return m_scope; }
    void setVisibleRecords(std::vector<store::Record*> records);
    // A kind moved one record at a time (the world setting): no batch selection is offered.
    void setSingleOnly(bool singleOnly) { m_singleOnly = singleOnly; }

    // ---- one record ----------------------------------------------------------------------
    std::vector<Action> transferActions(const store::Record& record) const;
    static QString actionLabel(const Action& action);
    static QString actionIcon(const Action& action);
    static QString batchActionLabel(const Action& action);
    void beginTransfer(store::Record& record, const Action& action);
    void prepareTransfer(store::Record& record, Mode mode, const Destination& destination);
    // The books the single and batch book pickers offer, in the series' book order.
    std::vector<Manuscript*> pickerBooks() const;
    // The book picker's choice for the pending request.
    void pickBook(Manuscript& book);
    void applyTransfer(Resolution resolution);
    QString pendingConflictTitle() const;
    QString pendingBookDestinationTitle() const;

    // ---- batches -------------------------------------------------------------------------
    bool isBatchSelecting() const { return m_isBatchSelecting; }
    void startBatchSelection();
    void endBatchSelection();
    void toggleSelection(const QString& id);
    bool isSelected(const QString& id) const { return m_selectedIds.contains(id); }
    const QSet<QString>& selectedIds() const { return m_selectedIds; }
    // The visible rows whose id is selected, in display order.
    std::vector<store::Record*> selectedRecords() const;
    std::vector<Action> batchTransferActions() const;
    // The bar: its text, whether it warns, whether "Transfer Selected" is enabled.
    QString batchBarText() const;
    bool batchBarWarns() const;
    bool canTransferSelected() const;
    void requestBatchActions();
    QString batchActionsTitle() const;
    QString batchActionsMessage() const;
    void beginBatchTransfer(const Action& action);
    // A destination for the selection; without a mode, the pending batch book action's.
    void prepareBatchTransfer(const Destination& destination, std::optional<Mode> mode = std::nullopt);
    void applyBatchTransfer(Resolution resolution);
    QString batchConflictMessage(const std::vector<Conflict>& conflicts, const QString& destination) const;
    QString pendingBatchConflictTitle() const;
    QString pendingBatchBookDestinationTitle() const;

    // ---- pending dialogs -------------------------------------------------------------------
    const std::optional<SingleRequest>& pendingBookDestination() const { return m_pendingBook; }
    const std::optional<ConflictState>& pendingConflict() const { return m_pendingConflict; }
    bool showingBatchActions() const { return m_showingBatchActions; }
    const std::optional<Action>& pendingBatchBookAction() const { return m_pendingBatchBook; }
    const std::optional<BatchConflictState>& pendingBatchConflict() const { return m_pendingBatchConflict; }
    const std::optional<QString>& errorMessage() const { return m_error; }
    void clearPendingBookDestination();
    void clearPendingConflict();
    void clearBatchActions();
    void clearPendingBatchBookAction();
    void clearPendingBatchConflict();
    void clearError();

signals:
    // Any change of the state above.
    void changed();
    // A record or a batch went somewhere: the screen re-reads its rows.
    void transferred();

private:
    std::optional<Destination> resolveDestination(DestinationKind kind, bool batch);
    void fail(const QString& message);

    RecordAdapter m_adapter;
    Texts m_texts;
    ScopeContext m_scope;
    std::vector<store::Record*> m_visible;
    std::optional<SingleRequest> m_pendingBook;
    std::optional<ConflictState> m_pendingConflict;
    std::optional<QString> m_error;
    bool m_isBatchSelecting = false;
    QSet<QString> m_selectedIds;
    bool m_showingBatchActions = false;
    std::optional<Action> m_pendingBatchBook;
    std::optional<BatchConflictState> m_pendingBatchConflict;
    bool m_singleOnly = false;
};

// The adapters of the two kinds built here; later screens add their own.
namespace StoryTransferAdapters {
ScopeTransferController::RecordAdapter profiles(store::ModelContext& context);
ScopeTransferController::RecordAdapter relationships(store::ModelContext& context);
ScopeTransferController::RecordAdapter timelineEvents(store::ModelContext& context);
// A worldbuilding kind (world settings, magic systems, cultures, religions, factions, regions,
// eras, technologies, lore), through the worldbuilding transfer service.
template <class T>
ScopeTransferController::RecordAdapter worldbuilding(store::ModelContext& context);
} // namespace StoryTransferAdapters

} // namespace mirefell
