#pragma once
// The "Changes" form of a revision's detail: the paragraphs the current saved draft added to or
// removed from the revision. The comparison runs off the GUI thread; a newer request (another
// saved text) or the view's end cancels it, and a cancelled result is never shown. A long list
// of changes (a short old version of a long book) is shown a batch of rows at a time, more as
// the reader scrolls towards its end, so the screen never builds thousands of rows at once.

#include "services/editor/RevisionParagraphChange.h"
#include "services/library/VersionHistoryOperations.h"

#include <QWidget>

#include <atomic>
#include <memory>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace mirefell {

class RevisionComparisonView : public QWidget {
    Q_OBJECT
public:
    RevisionComparisonView(RevisionSnapshotStore::Entry revision, std::optional<QString> savedText,
                           std::function<QCoro::Task<Expected<QString, QString>>(QString)> loadRevisionText,
                           QWidget* parent = nullptr);
    ~RevisionComparisonView() override;

    void setSavedText(const std::optional<QString>& savedText);

    // What the body shows now (a message, or the rows).
    const std::optional<std::vector<RevisionParagraphChange>>& changes() const { return m_changes; }
    QString bodyMessage() const;
    static constexpr int rowBatch = 60;

signals:
    void stateChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    // Loads the revision's text, then compares off the GUI thread. Plain callbacks guarded by
    // the view's lifetime and the generation: no suspended frame outlives the view.
    void run(quint64 generation, std::shared_ptr<std::atomic_bool> cancelled);
    void restart();
    void rebuild();
    // Builds the next batch of rows when the reader is near the end of those shown.
    void showMoreRowsIfNeeded();
    void appendRow(const RevisionParagraphChange& change);
    void styleRow(QWidget* row);

    RevisionSnapshotStore::Entry m_revision;
    std::optional<QString> m_savedText;
    std::function<QCoro::Task<Expected<QString, QString>>(QString)> m_loadRevisionText;
    std::optional<std::vector<RevisionParagraphChange>> m_changes;
    bool m_failed = false;
    quint64 m_generation = 0;
    std::shared_ptr<std::atomic_bool> m_cancelled;
    QVBoxLayout* m_body = nullptr;
    QScrollArea* m_scroll = nullptr;
    int m_shownRows = 0;
};

} // namespace mirefell
