#pragma once
// Dotted green underlines under the grammar findings of the editor (continuous or paged), as the
// continuous grammar checking of a text view shows them. A paragraph is checked again once the
// author pauses in it; text that arrives as a whole (a document opened, a paste, a restored
// revision) has every paragraph it touches checked, a few at a time, so a long manuscript never
// holds the GUI thread. Only the paragraphs an edit touched are ever checked again.
//
// The marks are the editor's overlay: never part of the text, and a mark an edit touches goes
// at once, until its paragraph is checked again. A right-click on a mark offers the finding's
// explanation and its corrections above the editor's usual items.

#include "platform/text/AttributedString.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

class QMenu;

namespace mirefell {

class RichTextEditor;

class EditorGrammarHighlighter : public QObject {
    Q_OBJECT
public:
    // How long the author pauses in a paragraph before it is checked again.
    static constexpr int pauseMilliseconds = 600;
    // How soon text put in as a whole is checked.
    static constexpr int replacedDelayMilliseconds = 50;
    // The longest one turn of the event loop spends checking paragraphs.
    static constexpr int sliceMilliseconds = 8;

    struct Finding {
        TextRange range; // in the paragraph checked
        QString description;
        QStringList corrections; // best first
    };
    // The findings of one paragraph's text.
    using Checker = std::function<std::vector<Finding>(const QString& paragraph)>;

    // Over the application's grammar checker when `checker` is empty.
    explicit EditorGrammarHighlighter(RichTextEditor& editor, Checker checker = {}, QObject* parent = nullptr);

    // The finding whose mark covers the document position `position` (or ends there), if any;
    // its range in document positions.
    std::optional<Finding> findingAt(int position) const;
    // Puts the explanation and the corrections of the finding at `position`, and a separator,
    // before the first item of `menu`; a correction chosen replaces the marked words as one
    // undo step. False, with the menu unchanged, when no mark lies there.
    bool addMenuItems(QMenu& menu, int position);

    // The application's checker over one paragraph.
    static std::vector<Finding> ruleFindings(const QString& paragraph);

private:
    void queue(TextRange stretch, int delay);
    void shiftPending(int position, int removed, int added);
    void checkPendingSlice();

    QPointer<RichTextEditor> m_editor;
    Checker m_checker;
    // Stretches whose paragraphs are still to be checked, in document positions.
    std::vector<TextRange> m_pending;
    QTimer m_timer;
};

} // namespace mirefell
