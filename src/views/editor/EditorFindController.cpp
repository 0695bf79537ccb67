#include "views/editor/EditorFindController.h"

#include "views/editor/RichTextEditor.h"

#include "views/editor/RichPasteTextView.h"

#include <QScopedValueRollback>
#include <QTimer>

namespace mirefell {

EditorFindController::EditorFindController(Host host, QWidget* barParent, QObject* parent)
    : QObject(parent), m_host(std::move(host))
{
    // The bar searches again 0.15 s after typing or an option change (onFind); the options are
    // read from it for every query.
    // Each request reaches the editor once per pulse.
    const auto pulsed = [this](Pulse kind, auto act) {
        return [this, kind, act] {
            if (pulse(kind))
                act();
        };
    };
    // A search asked for again within its hold is the same search; one for other criteria (an
    // option switched at once after typing) is searched all the same, as a held search reads the
    // query when it runs.
    const auto find = [this] {
        if (pulse(Pulse::find) || !hasSearchedCurrentCriteria())
            runFind();
    };
    m_bar = new FindReplaceBar(FindReplaceBar::Callbacks{find,
                                                         pulsed(Pulse::next, [this] { stepFind(true); }),
                                                         pulsed(Pulse::previous, [this] { stepFind(false); }),
                                                         pulsed(Pulse::replace, [this] { replace(false); }),
                                                         pulsed(Pulse::replaceAll, [this] { replace(true); }),
                                                         [this] {
                                                             const QScopedValueRollback animated(m_animatedChange, true);
                                                             hide();
                                                         }},
                               m_mode, barParent);
    connect(m_bar, &FindReplaceBar::replaceTextChanged, this, [this] {
        if (RichTextEditor* editor = m_host.editor())
            editor->find().setFindQuery(currentQuery());
    });
    m_bar->hide();
}

DocumentFindQuery EditorFindController::currentQuery() const
{
    return DocumentFindQuery{m_bar->findText(), m_bar->replaceText(), m_bar->matchCase(), m_bar->wholeWord()};
}

bool EditorFindController::hasSearchedCurrentCriteria() const
{
    return m_searchedQuery && m_searchedQuery->hasSameSearchCriteria(currentQuery());
}

bool EditorFindController::pulse(Pulse kind)
{
    const bool holds = m_host.holdsEveryCommand || (m_host.pulsedCommands && kind != Pulse::find);
    if (!holds)
        return true;
    bool& held = m_held[int(kind)];
    const bool fresh = !held;
    held = true;
    const bool isStep = kind == Pulse::next || kind == Pulse::previous;
    const int hold = m_host.holdsEveryCommand && isStep ? stepPulseMilliseconds : pulseMilliseconds;
    // Each pulse schedules its own release; the first release ends the hold, so a request that
    // came while it was held is lost rather than delayed.
    QTimer::singleShot(hold, this, [this, kind] { m_held[int(kind)] = false; });
    return fresh;
}

void EditorFindController::resetStatus()
{
    m_matchCount = 0;
    m_currentMatchIndex.reset();
    m_bar->setMatchStatus(0, std::nullopt);
}

void EditorFindController::seedFromSelection()
{
    RichTextEditor* editor = m_host.editor();
    if (!editor)
        return;
    const auto suggested = DocumentFindNavigator::suggestedQuery(editor->textView()->textCursor().selectedText());
    // The same query as before keeps its count: nothing new needs searching.
    if (!suggested || *suggested == m_bar->findText())
        return;
    m_bar->setFindText(*suggested);
    resetStatus();
}

void EditorFindController::open()
{
    m_bar->setFindMode(m_mode);
    m_showing = true;
    m_host.updateLayout();
    m_bar->present();
}

void EditorFindController::stepFind(bool forward)
{
    RichTextEditor* editor = m_host.editor();
    if (!editor || !m_showing)
        return;
    // A query not searched yet is searched first; the step then lands on its first match. A new
    // replacement alone searches nothing anew: the step moves on at once.
    if (!hasSearchedCurrentCriteria()) {
        runFind();
        return;
    }
    if (forward)
        editor->find().findNextMatch();
    else
        editor->find().findPreviousMatch();
}

void EditorFindController::runFind()
{
    RichTextEditor* editor = m_host.editor();
    if (!editor || !m_showing)
        return;
    const DocumentFindQuery query = currentQuery();
    editor->find().setFindQuery(query);
    if (query.isEmpty()) {
        m_searchedQuery.reset();
        editor->find().clearHighlights();
        resetStatus();
        return;
    }
    m_searchedQuery = query;
    editor->find().highlightMatches(true);
}

void EditorFindController::replace(bool all)
{
    RichTextEditor* editor = m_host.editor();
    if (!editor)
        return;
    editor->find().setFindQuery(currentQuery());
    // Either way the editor searches the new text again and its count reaches the bar.
    if (all)
        editor->find().replaceAllMatches();
    else
        editor->find().replaceCurrentMatch();
}

void EditorFindController::toggle()
{
    const QScopedValueRollback animated(m_animatedChange, true);
    if (m_showing) {
        hide();
        return;
    }
    seedFromSelection();
    open();
    runFind();
    emit stateChanged();
}

void EditorFindController::show(FindMode mode)
{
    seedFromSelection();
    m_mode = mode;
    const bool wasShown = m_showing;
    // The bar opens its replace row when the mode turns to find-and-replace. Asked for find only
    // while it shows that row, it keeps the row open: the next opening is the find-only one.
    const bool keepsReplaceRow = wasShown && mode == FindMode::findOnly && !m_bar->replaceRow()->isHidden();
    if (!keepsReplaceRow)
        m_bar->setFindMode(mode);
    m_showing = true;
    m_host.updateLayout();
    if (!wasShown)
        m_bar->present();
    // Asked to replace with a term to find already there, the author's next keys are the
    // replacement; otherwise they are a new term, typed over the one shown. A replacement kept
    // from before is not typed over: the keys go to the term.
    if (m_host.focusesSearchOnOpen)
        m_bar->focusSearch();
    else if (mode == FindMode::findAndReplace && !m_bar->findText().isEmpty() && m_bar->replaceText().isEmpty())
        m_bar->focusReplacement();
    else if (wasShown)
        m_bar->focusSearch();
    if (!wasShown || !hasSearchedCurrentCriteria())
        runFind();
    emit stateChanged();
}

void EditorFindController::hide()
{
    const bool wasShown = m_showing;
    m_showing = false;
    m_searchedQuery.reset();
    if (!m_host.keepsTextsWhenClosed) {
        m_bar->setFindText(QString());
        m_bar->setReplaceText(QString());
    }
    resetStatus();
    m_host.updateLayout();
    if (RichTextEditor* editor = m_host.editor()) {
        editor->find().setFindQuery({});
        editor->find().clearHighlights();
        if (wasShown)
            editor->textView()->setFocus();
    }
    emit stateChanged();
}

void EditorFindController::step(bool forward)
{
    if (!pulse(forward ? Pulse::next : Pulse::previous))
        return;
    if (!m_showing) {
        seedFromSelection();
        open();
        emit stateChanged();
    }
    RichTextEditor* editor = m_host.editor();
    if (!editor)
        return;
    // A step needs the search it steps through.
    if (!hasSearchedCurrentCriteria())
        runFind();
    if (forward)
        editor->find().findNextMatch();
    else
        editor->find().findPreviousMatch();
}

void EditorFindController::completionReported(int matchCount)
{
    m_matchCount = m_showing ? matchCount : 0;
    if (m_currentMatchIndex && *m_currentMatchIndex >= m_matchCount)
        m_currentMatchIndex.reset();
    m_bar->setMatchStatus(m_matchCount, m_currentMatchIndex);
}

void EditorFindController::statusReported(const DocumentFindStatus& status)
{
    m_matchCount = m_showing ? status.matchCount : 0;
    m_currentMatchIndex = m_showing ? status.currentMatchIndex : std::nullopt;
    m_bar->setMatchStatus(m_matchCount, m_currentMatchIndex);
}

} // namespace mirefell
