#pragma once
// Opening one editor screen on a passage: the host hands a range once (and, for a series answer,
// the citation it came from); it is taken when the screen has appeared, checked against the
// document (and the cited passage), then posted now and again while a long book is still being
// laid out, until another document, another navigation or the author's own move ends it.

#include "models/ai/SeriesAnswerSources.h"
#include "platform/text/AttributedString.h"

#include <QObject>

#include <functional>
#include <optional>

namespace mirefell {

class DocumentEditorView;

class DocumentEditorNavigation : public QObject {
    Q_OBJECT
public:
    explicit DocumentEditorNavigation(DocumentEditorView& screen);

    // The range is taken once (onConsume tells the host), checked against the document (and,
    // with a citation, against the cited passage and canNavigateCitation), then posted now and
    // again while a long book is still being laid out.
    void setInitialNavigation(std::optional<TextRange> range, std::optional<SeriesPassageCitation> citation,
                              std::function<bool()> canNavigateCitation = {}, std::function<void()> onConsume = {});
    int initialNavigationToken() const { return m_token; }
    std::optional<TextRange> pendingInitialNavigationRange() const { return m_pendingRange; }

    // The screen has appeared: a range handed before is taken now.
    void screenAppeared();
    // The paged editor has laid out its pages: the passage still waiting is shown once more.
    void pagesLaidOut();
    // Retries of the navigation under way post nothing more.
    void cancel();

private:
    void consume(std::optional<TextRange> range);
    bool citationStillMatches() const;
    void schedule(TextRange range, int token);

    DocumentEditorView& m_screen;
    bool m_appeared = false;
    int m_token = 0;
    std::optional<TextRange> m_pendingRange;
    std::optional<TextRange> m_unconsumedRange;
    std::optional<SeriesPassageCitation> m_citation;
    std::function<bool()> m_canNavigateCitation;
    std::function<void()> m_onConsume;
};

} // namespace mirefell
