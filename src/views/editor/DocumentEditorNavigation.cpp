/*
 * Takes a passage to open, holds it until the screen has appeared, checks it, and asks the screen
 * to go there at once and at set delays after. A token numbers each accepted navigation, and the
 * delayed retries compare it with their own copy, so raising it silences them. The pending range
 * lasts until the retries are over, letting a finished page layout show the passage again.
 */
#include "views/editor/DocumentEditorNavigation.h"

#include "models/writing/WritingDocument.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "services/library/SeriesCitationResolution.h"
#include "views/editor/DocumentEditorView.h"
#include "services/library/EditableDocument.h"
#include "views/editor/RichTextEditor.h"

#include <QTimer>

namespace mirefell {

DocumentEditorNavigation::DocumentEditorNavigation(DocumentEditorView& screen) : QObject(&screen), m_screen(screen) {}

void DocumentEditorNavigation::setInitialNavigation(std::optional<TextRange> range,
                                                    std::optional<SeriesPassageCitation> citation,
                                                    std::function<bool()> canNavigateCitation,
                                                    std::function<void()> onConsume)
{
    // Stored before the range is looked at, since consume() reads the citation and both callbacks.
    m_citation = std::move(citation);
    m_canNavigateCitation = std::move(canNavigateCitation);
    m_onConsume = std::move(onConsume);
    // Before the screen has appeared the range waits for it.
    if (!m_appeared) {
        // A later call before the screen appears replaces the waiting range, even with none.
        m_unconsumedRange = range;
        return;
    }
    consume(range);
}

void DocumentEditorNavigation::screenAppeared()
{
    m_appeared = true;
    consume(std::exchange(m_unconsumedRange, std::nullopt));
}

void DocumentEditorNavigation::pagesLaidOut()
{
    if (!m_pendingRange)
        return;
    const TextRange range = *m_pendingRange;
    DocumentEditorView* screen = &m_screen;
    QTimer::singleShot(250, &m_screen, [screen, range] { screen->navigateToRange(range); });
}

void DocumentEditorNavigation::cancel()
{
    m_pendingRange.reset();
    // Queued timers still fire, but one that captured token 3 finds 4 here and returns.
    ++m_token;
}

bool DocumentEditorNavigation::citationStillMatches() const
{
    if (!m_citation)
        return true;
    // An unset callback vetoes nothing; with a citation, a missing document or snapshot counts as
    // no match.
    if (m_canNavigateCitation && !m_canNavigateCitation())
        return false;
    EditableDocument* editable = m_screen.document();
    const std::optional<WritingDocument> document = editable ? editable->snapshot() : std::nullopt;
    return document && citedPassage(*m_citation, *document).has_value();
}

void DocumentEditorNavigation::consume(std::optional<TextRange> range)
{
    if (!range)
        return;
    // From here on the host's range is taken, whatever follows.
    if (m_onConsume)
        m_onConsume();
    // A range refused here or below has already been reported as consumed, so the host is not told
    // of the refusal.
    if (!citationStillMatches())
        return;
    EditableDocument* document = m_screen.document();
    const qint64 length = document ? document->content().length() : m_screen.editor()->plainText().size();
    // The sum is taken in 64 bits so that it cannot overflow int. The end may equal the length: in
    // a text of 100, location 90 with length 10 passes and length 11 does not.
    if (range->location < 0 || range->length < 0 || qint64(range->location) + range->length > length)
        return;
    if (!m_screen.editorScopeID().isEmpty())
        ActiveDocumentEditorScopeStore::shared().activate(m_screen.editorScopeID());
    m_screen.expectSelection(*range);
    m_pendingRange = *range;
    const int token = ++m_token;
    schedule(*range, token);
}

void DocumentEditorNavigation::schedule(TextRange range, int token)
{
    m_screen.navigateToRange(range);
    // A long book may not be laid out yet: the editor ignores what it cannot select, so ask again.
    for (const int ms : {900, 1600, 2800, 4000}) {
        QTimer::singleShot(ms, this, [this, range, token] {
            if (m_token != token || !citationStillMatches())
                return;
            m_screen.navigateToRange(range);
        });
    }
    // Comes after the last retry at 4000 ms; the token test keeps it from clearing the range of a
    // newer navigation.
    QTimer::singleShot(4200, this, [this, token] {
        if (m_token == token)
            m_pendingRange.reset();
    });
}

} // namespace mirefell
