#pragma once
// The rich-text editor's handover of the author's edits to its host. Edits are held until the
// editor hands them over (the continuous editor as each edit ends, the pages after a pause in
// typing), and a handover never pays for converting the whole manuscript. It keeps the text as last handed
// over (or put in) and the stretch edited since; the next handover converts only the paragraphs
// around that stretch (and one on each side) into the kept text, and the whole text only when
// positions would not line up (a table, a paragraph end of two characters, a text put in as given).

#include "platform/text/AttributedString.h"

#include <QTimer>

#include <functional>
#include <optional>

namespace mirefell {

class RichPasteTextView;

class RichTextEditorHandover {
public:
    // `due` runs when a held edit should be handed over: `pauseMilliseconds` after the last edit
    // (0: on the next turn of the event loop, should the editor not have handed it over itself).
    RichTextEditorHandover(const RichPasteTextView& view, int pauseMilliseconds, std::function<void()> due);

    void setPause(int pauseMilliseconds);
    int pauseMilliseconds() const { return m_pauseTimer.interval(); }

    // A text was put in as a whole and is shown as `shown` until the next edit; nothing is held.
    void textPutIn(const AttributedString& shown);
    // An edit of the document at `position`: `removed` characters became `added` ones.
    void noteEdit(int position, int removed, int added);
    bool isHolding() const { return m_holding; }
    // Ends holding the edits back (the handover takes place now).
    void release();
    // The text as it stands now, converted on demand and kept until the next edit.
    AttributedString text() const;

private:
    void convertEditedParagraphs() const;

    const RichPasteTextView& m_view;
    mutable std::optional<AttributedString> m_kept;
    // Whether m_kept is a conversion of the text document with its positions (one character per
    // paragraph end), which edits may then be spliced into.
    mutable bool m_keptIsConversion = false;
    mutable bool m_edited = false;
    int m_editedFrom = 0;
    int m_editedTo = 0;
    int m_editedDelta = 0;
    bool m_holding = false;
    QTimer m_pauseTimer;
};

} // namespace mirefell
