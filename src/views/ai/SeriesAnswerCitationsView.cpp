/*
 * Shows the passages cited by a chat reply and lets the reader open those whose source still
 * matches. SeriesAnswerCitationsView builds one SeriesCitationRow per citation and later hands
 * down new membership and openers. A row compares a snapshot of its source with the last one
 * checked; a difference starts an asynchronous check through DocumentManager, whose result lands
 * in m_resolution and reaches the widgets through render(). Opening goes through the host's opener
 * and writes the same field. Both coroutines test m_alive after waiting, since the row can be
 * destroyed meanwhile.
 */
#include "views/ai/SeriesAnswerCitationsView.h"

#include "services/library/DocumentManager.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "services/library/SavedManuscriptSource.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirefell {

// ---- one cited passage ----

SeriesCitationRow::SeriesCitationRow(SeriesPassageCitation citation, DocumentManager& documents, bool isMember,
                                     Opener open, QWidget* parent)
    : QWidget(parent)
    , m_citation(std::move(citation))
    , m_documents(&documents)
    , m_isMember(isMember)
    , m_opener(std::move(open))
{
    setObjectName(QStringLiteral("seriesCitationRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);

    // Three alternative displays are built up front and render() picks one: this plain label until
    // a result exists, the flagged line, or the open button with the passage below it.
    m_plain = new QLabel(m_citation.label());
    m_plain->setWordWrap(true);
    m_plain->setTextFormat(Qt::PlainText);
    column->addWidget(m_plain);

    m_flagged = new QWidget;
    auto* flagged = new QHBoxLayout(m_flagged);
    flagged->setContentsMargins(0, 0, 0, 0);
    flagged->setSpacing(6);
    m_flagText = new QLabel;
    m_flagText->setWordWrap(true);
    m_flagText->setTextFormat(Qt::PlainText);
    flagged->addWidget(m_flagText, 1);
    column->addWidget(m_flagged);

    // The label with the symbol, left-aligned like the plain label it replaces.
    m_open = new QToolButton;
    m_open->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_open->setAutoRaise(true);
    m_open->setIcon(SymbolIcon::icon(u"arrow.up.right.square", AppTheme::Colors::accent));
    m_open->setText(m_citation.label());
    m_open->setObjectName(QStringLiteral("seriesCitationOpen"));
    m_open->setCursor(Qt::PointingHandCursor);
    m_open->setToolTip(tr("Opens the exact source passage in Write."));
    m_open->setAccessibleDescription(tr("Opens the exact source passage in Write."));
    connect(m_open, &QToolButton::clicked, this, &SeriesCitationRow::openPassage);
    column->addWidget(m_open, 0, Qt::AlignLeft);

    m_passage = new ThemeLabel(QString(), AppTheme::Colors::textSecondary, AppTheme::Typography::caption);
    m_passage->setWordWrap(true);
    m_passage->setTextFormat(Qt::PlainText);
    m_passage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_passage->setObjectName(QStringLiteral("seriesCitationPassage"));
    column->addWidget(m_passage);

    // What a check depends on; other changes of the library redraw nothing here.
    for (auto signal : {&DocumentManager::documentCatalogChanged, &DocumentManager::currentDocumentChanged,
                        &DocumentManager::hasUnsavedChangesChanged, &DocumentManager::isRestoringRevisionChanged})
        connect(&documents, signal, this, &SeriesCitationRow::recheckIfNeeded);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &SeriesCitationRow::recheckIfNeeded);
    render();
    // m_checkedState is still empty here, so the comparison finds a difference and the first check
    // starts.
    recheckIfNeeded();
}

// Marks the row as gone for a coroutine still waiting. It holds only a weak pointer to the flag,
// so it finds the flag expired or false and returns before touching a member.
SeriesCitationRow::~SeriesCitationRow()
{
    *m_alive = false;
}

void SeriesCitationRow::setIsMember(bool isMember)
{
    if (m_isMember == isMember)
        return;
    m_isMember = isMember;
    recheckIfNeeded();
}

// Starts no check, because the opener says nothing about the source; render() runs because the
// button is enabled only with a non-empty opener. An open in progress goes on with the copy
// runOpen() took.
void SeriesCitationRow::setOpener(Opener open)
{
    m_opener = std::move(open);
    render();
}

// Takes the snapshot that decides whether a check is due. If the manager is gone, only membership
// and application state are filled in; if the catalog lacks the cited book, revision stays empty.
SeriesCitationRow::SourceState SeriesCitationRow::currentState() const
{
    SourceState state;
    state.isMember = m_isMember;
    state.phase = int(QGuiApplication::applicationState());
    if (!m_documents)
        return state;
    const QUuid cited(m_citation.documentID);
    for (const WritingDocument& document : m_documents->documentCatalog()) {
        if (document.id == cited) {
            state.revision = document.lastModified;
            break;
        }
    }
    const auto& open = m_documents->currentDocument();
    // Unsaved edits count only when the cited book is the one open; edits in another book leave
    // this false.
    state.dirty = open && open->id == cited && m_documents->hasUnsavedChanges();
    state.restoring = m_documents->isRestoringRevision();
    return state;
}

// A signal that leaves the snapshot equal ends here and keeps the shown result. Otherwise snapshot
// and generation are stored before runCheck() starts, because for a book outside the series it
// finishes without waiting and compares the generation at once.
void SeriesCitationRow::recheckIfNeeded()
{
    const SourceState state = currentState();
    if (m_checkedState == state)
        return;
    m_checkedState = state;
    // The running check (if any) now belongs to an older state: it writes nothing.
    const quint64 generation = ++m_generation;
    m_resolution.reset();
    render();
    runCheck(generation, state);
}

// A book outside the series is not looked up and ends as stale. The parameters are taken by value,
// so the coroutine keeps its own copies across the wait.
QCoro::Task<void> SeriesCitationRow::runCheck(quint64 generation, SourceState state)
{
    const std::weak_ptr<bool> alive = m_alive;
    SeriesCitationResolution result = SeriesCitationResolution::stale();
    if (state.isMember) {
        QPointer<DocumentManager> documents = m_documents;
        if (!documents)
            co_return;
        result = co_await documents->savedManuscripts().resolveSeriesCitation(m_citation);
        // This test has to come before m_generation or another member is read, as the row may be
        // gone by now.
        if (alive.expired() || !*alive.lock())
            co_return;
    }
    // If check 4 is waiting when a save starts check 5, check 4 resumes, compares 4 with 5 and
    // leaves the result to the newer one.
    if (generation != m_generation)
        co_return;
    m_resolution = std::move(result);
    render();
}

void SeriesCitationRow::openPassage()
{
    // One open runs at a time: a second press, by click or by call, returns here until runOpen()
    // clears m_isOpening.
    if (!m_opener || m_isOpening)
        return;
    m_isOpening = true;
    render();
    runOpen();
}

QCoro::Task<void> SeriesCitationRow::runOpen()
{
    const std::weak_ptr<bool> alive = m_alive;
    // The local copy keeps the callable and its captures alive during the wait, even if
    // setOpener() replaces m_opener.
    const Opener opener = m_opener;
    SeriesCitationResolution result = co_await opener();
    if (alive.expired() || !*alive.lock())
        co_return;
    m_resolution = std::move(result);
    m_isOpening = false;
    render();
}

QString SeriesCitationRow::displayedText() const
{
    const QString label = m_citation.label();
    if (!m_resolution)
        return label;
    switch (m_resolution->kind) {
    case SeriesCitationResolution::Kind::current:
        // A passage can be unchanged while its book is outside the series; the row then words it
        // as changed, and render() does not offer to open it.
        return m_isMember ? label : label + tr(" · Source changed");
    case SeriesCitationResolution::Kind::stale:
        return label + tr(" · Source changed");
    case SeriesCitationResolution::Kind::unavailable:
        return label + tr(" · Source unavailable");
    }
    return label;
}

void SeriesCitationRow::render()
{
    // Opening needs a result, kind current, membership and the passage itself. A result that lacks
    // one of the others shows the flagged line instead.
    const bool openable = m_resolution && m_resolution->kind == SeriesCitationResolution::Kind::current && m_isMember
        && m_resolution->passage;
    const bool flagged = m_resolution && !openable;
    m_plain->setVisible(!m_resolution);
    m_flagged->setVisible(flagged);
    m_open->setVisible(openable);
    m_passage->setVisible(openable);
    if (flagged) {
        const bool unavailable = m_resolution->kind == SeriesCitationResolution::Kind::unavailable;
        const QString symbol = unavailable ? QStringLiteral("clock") : QStringLiteral("exclamationmark.circle");
        // Symbol and color change together, so the view is replaced only when the symbol name
        // differs. Index 0 puts it before the text.
        if (!m_flagSymbol || m_flagSymbol->symbol() != symbol) {
            delete m_flagSymbol;
            m_flagSymbol = new SymbolView(symbol, 12, unavailable ? AppTheme::Colors::textSecondary
                                                                  : AppTheme::Colors::warning);
            static_cast<QHBoxLayout*>(m_flagged->layout())->insertWidget(0, m_flagSymbol, 0, Qt::AlignTop);
        }
        m_flagText->setText(displayedText());
    }
    if (openable) {
        m_passage->setText(m_resolution->passage->paragraph.text);
        m_open->setEnabled(m_opener && !m_isOpening);
    }
}

// ---- the list under a reply ----

SeriesAnswerCitationsView::SeriesAnswerCitationsView(SeriesAnswerSources sources, DocumentManager& documents,
                                                     QSet<QUuid> memberIDs, CitationOpener openCitation,
                                                     bool showsSearchLabel, std::function<void()> runAgain, bool isBusy,
                                                     QWidget* parent)
    : QWidget(parent)
    , m_sources(std::move(sources))
    , m_memberIDs(std::move(memberIDs))
    , m_openCitation(std::move(openCitation))
    , m_runAgain(std::move(runAgain))
{
    setObjectName(QStringLiteral("seriesAnswerCitations"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(36, 0, 0, 0);
    column->setSpacing(8);

    m_searchLabel = new QWidget;
    auto* search = new QHBoxLayout(m_searchLabel);
    search->setContentsMargins(0, 0, 0, 0);
    search->setSpacing(4);
    search->addWidget(new SymbolView(QStringLiteral("magnifyingglass"), 11, AppTheme::Colors::textSecondary));
    search->addWidget(new ThemeLabel(tr("Searched series"), AppTheme::Colors::textSecondary, AppTheme::Typography::caption));
    search->addStretch(1);
    m_searchLabel->setVisible(showsSearchLabel);
    column->addWidget(m_searchLabel);

    for (const SeriesPassageCitation& citation : m_sources.citations) {
        auto* row = new SeriesCitationRow(citation, documents, m_memberIDs.contains(QUuid(citation.documentID)),
                                          openerFor(citation));
        m_rows.push_back(row);
        column->addWidget(row);
    }

    m_runAgainButton = new QPushButton(tr("Run Again"));
    m_runAgainButton->setObjectName(QStringLiteral("seriesRunAgain"));
    m_runAgainButton->setEnabled(!isBusy);
    connect(m_runAgainButton, &QPushButton::clicked, this, [this] {
        if (m_runAgain)
            m_runAgain();
    });
    column->addWidget(m_runAgainButton, 0, Qt::AlignLeft);
}

// Binds one citation and the series id to the host's callback, all captured by value, so the
// opener does not depend on this view. Without a callback the result is empty, which leaves the
// row's button disabled.
SeriesCitationRow::Opener SeriesAnswerCitationsView::openerFor(const SeriesPassageCitation& citation) const
{
    if (!m_openCitation)
        return {};
    return [open = m_openCitation, citation, seriesID = m_sources.seriesID]() { return open(citation, seriesID); };
}

// Stores the new callback before the loop, because openerFor() reads m_openCitation. Each row gets
// a fresh opener, but one whose membership is unchanged returns early from setIsMember() and keeps
// its result.
void SeriesAnswerCitationsView::update(QSet<QUuid> memberIDs, CitationOpener openCitation, bool showsSearchLabel,
                                       bool isBusy)
{
    m_memberIDs = std::move(memberIDs);
    m_openCitation = std::move(openCitation);
    m_searchLabel->setVisible(showsSearchLabel);
    m_runAgainButton->setEnabled(!isBusy);
    for (SeriesCitationRow* row : m_rows) {
        row->setOpener(openerFor(row->citation()));
        row->setIsMember(m_memberIDs.contains(QUuid(row->citation().documentID)));
    }
}

} // namespace mirefell
