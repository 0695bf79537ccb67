#pragma once
// The search of a series' other books from an editor's find bar: under the bar of a book that
// has sibling books, a toggle "Other Books". With it on, Return in the find field brings each
// other book's entry in the paragraph index up to date, searches them and lists the hits
// ("title · chapter" over the start of the paragraph); Down moves into the list, and a chosen
// hit is checked against its saved book before the book opens at that paragraph.

#include "platform/Expected.h"
#include "services/editor/IndexedManuscript.h"
#include "services/editor/ManuscriptParagraphIndex.h"
#include "services/editor/ParagraphIndexDatabase.h"
#include "services/library/LibraryRecords.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QListWidget;
class QToolButton;

namespace mirefell {

class FindReplaceBar;

class SeriesParagraphSearchView : public QWidget {
    Q_OBJECT
public:
    struct Host {
        // The other books of the shown book's series, in series order; empty for a lone book.
        std::function<std::vector<QUuid>()> otherBooks;
        // Brings a book's index entry up to date with its saved file.
        std::function<QCoro::Task<Expected<std::optional<IndexedManuscript>, LibraryError>>(QUuid)> loadSource;
        // The hit still describes its saved book.
        std::function<QCoro::Task<bool>(ManuscriptParagraphIndex::Passage)> validate;
        // Opens the hit's book at the paragraph; false when it cannot now.
        std::function<bool(const ManuscriptParagraphIndex::Passage&)> open;
        // The paragraph index the books are searched in; none: they cannot be searched now.
        ParagraphIndexDatabase* index = nullptr;
    };

    SeriesParagraphSearchView(FindReplaceBar& bar, QWidget* parent = nullptr);
    ~SeriesParagraphSearchView() override;

    void setHost(Host host);

    QToolButton* otherBooksToggle() const { return m_toggle; }
    QListWidget* results() const { return m_results; }
    QLabel* statusLabel() const { return m_status; }
    const std::vector<ManuscriptParagraphIndex::Passage>& hits() const { return m_hits; }
    bool isSearching() const { return m_searching; }

    // The results line of a hit: "title · chapter", else "title · No chapter heading".
    static QString hitHeading(const ManuscriptParagraphIndex::Passage& passage);
    // The paragraph's start, trimmed, cut at a word near 140 characters.
    static QString hitExcerpt(const QString& text);

signals:
    void searchFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshVisibility();
    void clearResults();
    void fitResults();
    QCoro::Task<void> runSearch();
    QCoro::Task<void> openHit(int row);
    void showStatus(const QString& text);

    FindReplaceBar& m_bar;
    Host m_host;
    QToolButton* m_toggle = nullptr;
    QLabel* m_status = nullptr;
    QListWidget* m_results = nullptr;
    std::vector<ManuscriptParagraphIndex::Passage> m_hits;
    ParagraphIndexDatabase::Cancellation m_cancellation;
    quint64 m_generation = 0;
    bool m_searching = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace mirefell
