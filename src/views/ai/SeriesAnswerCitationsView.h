#pragma once

// The passages a series-chat reply rests on, shown under the reply: an optional "Searched
// series" caption, one row per cited passage and "Run Again". Each row checks by itself whether
// its passage still stands in the book's saved text, and checks again whenever something that
// check depends on changes (the book joins or leaves the series, is saved, gains or loses unsaved
// edits, a revision restore starts or ends, the application comes back to the front). Only a
// passage found unchanged in a book of the series can be opened; opening asks the host to show
// it and takes the host's answer as the row's new state.
//
// Main thread only. A check overtaken by a newer one writes nothing.

#include "models/ai/SeriesAnswerSources.h"
#include "services/library/SeriesCitationResolution.h"
#include "viewmodels/chat/AIAssistantWindowContextStore.h"

#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace mirefell {

class DocumentManager;
class SymbolView;

class SeriesCitationRow : public QWidget {
    Q_OBJECT
public:
    using Opener = std::function<QCoro::Task<SeriesCitationResolution>()>;

    SeriesCitationRow(SeriesPassageCitation citation, DocumentManager& documents, bool isMember, Opener open,
                      QWidget* parent = nullptr);
    ~SeriesCitationRow() override;

    void setIsMember(bool isMember);
    void setOpener(Opener open);

    const SeriesPassageCitation& citation() const { return m_citation; }
    const std::optional<SeriesCitationResolution>& resolution() const { return m_resolution; }
    // The row's text as shown: the label, with " · Source changed" or " · Source unavailable".
    QString displayedText() const;
    // The open button while the passage is current in a member book, else none shown.
    QToolButton* openButton() const { return m_open; }
    QLabel* passageLabel() const { return m_passage; }
    // Press as a click would.
    void openPassage();

private:
    // Everything a check of the source depends on; a change starts a new check.
    struct SourceState {
        bool isMember = false;
        std::optional<QDateTime> revision;
        bool dirty = false;
        bool restoring = false;
        int phase = 0;
        bool operator==(const SourceState&) const = default;
    };
    SourceState currentState() const;
    void recheckIfNeeded();
    QCoro::Task<void> runCheck(quint64 generation, SourceState state);
    QCoro::Task<void> runOpen();
    void render();

    SeriesPassageCitation m_citation;
    QPointer<DocumentManager> m_documents;
    bool m_isMember = false;
    Opener m_opener;
    std::optional<SeriesCitationResolution> m_resolution;
    bool m_isOpening = false;
    std::optional<SourceState> m_checkedState;
    quint64 m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    QLabel* m_plain = nullptr;
    QWidget* m_flagged = nullptr;
    SymbolView* m_flagSymbol = nullptr;
    QLabel* m_flagText = nullptr;
    QToolButton* m_open = nullptr;
    QLabel* m_passage = nullptr;
};

class SeriesAnswerCitationsView : public QWidget {
    Q_OBJECT
public:
    using CitationOpener = AIAssistantWindowContextStore::CitationOpener;

    SeriesAnswerCitationsView(SeriesAnswerSources sources, DocumentManager& documents, QSet<QUuid> memberIDs,
                              CitationOpener openCitation, bool showsSearchLabel, std::function<void()> runAgain,
                              bool isBusy, QWidget* parent = nullptr);

    // New inputs from the host; rows keep their state and check again only when their own
    // source state changed.
    void update(QSet<QUuid> memberIDs, CitationOpener openCitation, bool showsSearchLabel, bool isBusy);

    const SeriesAnswerSources& sources() const { return m_sources; }
    QWidget* searchLabel() const { return m_searchLabel; }
    QPushButton* runAgainButton() const { return m_runAgainButton; }
    const std::vector<SeriesCitationRow*>& rows() const { return m_rows; }

private:
    SeriesCitationRow::Opener openerFor(const SeriesPassageCitation& citation) const;

    SeriesAnswerSources m_sources;
    QSet<QUuid> m_memberIDs;
    CitationOpener m_openCitation;
    std::function<void()> m_runAgain;
    QWidget* m_searchLabel = nullptr;
    QPushButton* m_runAgainButton = nullptr;
    std::vector<SeriesCitationRow*> m_rows;
};

} // namespace mirefell
