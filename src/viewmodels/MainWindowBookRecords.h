#pragma once
// The book records that follow the drafts of the main window: the draft that becomes current
// gets its record, the record takes the open draft's title, date and word count 0.9 s after the
// last edit, a draft saved in another window (a pop-out) has its record follow the save, a
// renamed draft's record takes its new title, a command attaches a draft to a series, and each
// time the window appears every known draft gets its record. Failures are
// logged or shown in the library's alert; the window only learns that the records moved.

#include "platform/TaskScope.h"

#include <QDateTime>
#include <QObject>
#include <QUuid>

#include <optional>
#include <vector>

namespace mirefell {

class Clock;
class CommandCenter;
class DocumentManager;
class WritingDocument;
namespace store {
class ModelContext;
}

class MainWindowBookRecords : public QObject {
    Q_OBJECT
public:
    // `clock` times the pause after the last edit.
    MainWindowBookRecords(DocumentManager& library, store::ModelContext* context, CommandCenter& commands,
                          Clock& clock, QObject* parent = nullptr);

    // The open draft changed: one that just became current gets its record now (a failure is
    // retried at the next change); the same draft (its title, its file) is followed after a pause.
    void followCurrentDocument(bool becameCurrent);
    // The record follows the draft 0.9 s after the last edit (cancel and replace).
    void scheduleMetadataSync(const QUuid& documentID);
    static constexpr int metadataSyncDelayMilliseconds = 900;
    // Every known draft gets its book record (a failure is logged and retried next time).
    void backfill();

    // Notification handlers, also called directly.
    void attachToSeries(const QString& seriesID, const QString& documentID);
    void followRename(const QString& documentID, const std::optional<QString>& title);
    // A draft saved anywhere but as this window's open draft (a pop-out window's book): its
    // record takes the saved title, date and word count. A save of the open draft, also the one
    // made as it is left, is not followed.
    void followSave(const WritingDocument& saved);
    // The record of a document whose unsaved words were given up follows the text kept.
    void followKept(const WritingDocument& kept);

signals:
    // A draft joined a series or a record took a new title.
    void recordsChanged();

private:
    // Whether `document` is this window's open draft.
    bool isOpenDraft(const WritingDocument& document) const;
    // The open draft first, then the library's catalog.
    std::vector<WritingDocument> knownDrafts() const;
    // The open draft when it has `documentID`, else the library's copy.
    std::optional<WritingDocument> draft(const QString& documentID, const std::optional<QString>& title) const;
    // Waits until the pause after the last edit is over, then updates the record.
    QCoro::Task<void> syncAfterPause();
    void syncFollowedDraft();

    DocumentManager& m_library;
    store::ModelContext* m_context;
    Clock& m_clock;
    std::optional<QUuid> m_syncID;
    QDateTime m_syncDue;
    bool m_syncWaiting = false;
    TaskScope m_scope;
};

} // namespace mirefell
