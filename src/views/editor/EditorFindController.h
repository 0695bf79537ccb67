#pragma once
// The find and replace of one editor screen: it owns the screen's find bar and what the bar has
// asked for (shown or not, the layout, the query last searched, the match count and position the
// editor reported), and turns the bar's buttons and the find commands into the editor's find
// operations. The editor searches, highlights, steps and replaces; this only arms it.

#include "services/editor/DocumentFindNavigator.h"
#include "views/editor/FindReplaceBar.h"

#include <QObject>

#include <functional>
#include <optional>

namespace mirefell {

class RichTextEditor;

class EditorFindController : public QObject {
    Q_OBJECT
public:
    struct Host {
        // The screen's editor now (it is rebuilt when the editor mode changes); may be none.
        std::function<RichTextEditor*()> editor;
        // The bar was shown or hidden: the screen lays itself out again.
        std::function<void()> updateLayout;
        // Closing the bar leaves the search and replacement texts in it, so the bar opens
        // again on them; otherwise closing empties both.
        bool keepsTextsWhenClosed = false;
        // Next, previous, replace and replace-all arrive as short pulses: a request of the same
        // kind within pulseMilliseconds of an earlier one that is still held is not a new command.
        bool pulsedCommands = false;
        // The opened bar always takes the keys in its search field.
        bool focusesSearchOnOpen = false;
        // Every command of the bar is held, the search as typed included: a search, replace or
        // replace-all for pulseMilliseconds, a step to the next or previous match for
        // stepPulseMilliseconds. A second request inside its hold does nothing, so a double
        // click on "Replace" replaces one match.
        bool holdsEveryCommand = false;
    };
    static constexpr int pulseMilliseconds = 100;
    static constexpr int stepPulseMilliseconds = 50;
    enum class Pulse { next, previous, replace, replaceAll, find };
    // A request of `kind` came within its hold: another one now does nothing.
    bool isHeld(Pulse kind) const { return m_held[int(kind)]; }

    // The bar is made as a child of `barParent`, hidden; the screen places it.
    EditorFindController(Host host, QWidget* barParent, QObject* parent = nullptr);

    FindReplaceBar* bar() const { return m_bar; }
    bool isShowing() const { return m_showing; }
    FindMode mode() const { return m_mode; }
    int matchCount() const { return m_matchCount; }
    std::optional<int> currentMatchIndex() const { return m_currentMatchIndex; }
    // The query as the bar holds it now.
    DocumentFindQuery currentQuery() const;
    // The search last run is the one the bar asks for now (its replacement aside).
    bool hasSearchedCurrentCriteria() const;

    // The toolbar's item: shows the bar in the layout last asked for, or hides it.
    void toggle();
    // The Find and Find and Replace commands: shows the bar in that layout.
    void show(FindMode mode);
    // Hides the bar and forgets the search: count, highlights and (unless the host keeps them)
    // the texts.
    void hide();
    // The bar is being shown or hidden by the author's toggle or its own close control, which
    // the host animates; the commands show it at once. Read while the host lays itself out.
    bool changeIsAnimated() const { return m_animatedChange; }
    // Find Next and Find Previous: the bar opens first when it is hidden.
    void step(bool forward);
    // The editor's reports after each pass: the match count, then the whole status.
    void completionReported(int matchCount);
    void statusReported(const DocumentFindStatus& status);

signals:
    // Shown, hidden or its layout changed.
    void stateChanged();

private:
    void seedFromSelection();
    void open();
    void runFind();
    void stepFind(bool forward);
    void replace(bool all);
    void resetStatus();
    // False when a pulse of `kind` is still held; otherwise holds one and gives true.
    bool pulse(Pulse kind);

    Host m_host;
    FindReplaceBar* m_bar = nullptr;
    bool m_showing = false;
    FindMode m_mode = FindMode::findOnly;
    int m_matchCount = 0;
    std::optional<int> m_currentMatchIndex;
    std::optional<DocumentFindQuery> m_searchedQuery;
    bool m_held[5] = {false, false, false, false, false};
    bool m_animatedChange = false;
};

} // namespace mirefell
