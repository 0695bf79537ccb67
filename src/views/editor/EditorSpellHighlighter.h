#pragma once
// Red underlines under misspelled words of the continuous editor, checked as each word is
// finished (or the caret leaves it), 0.05 s later. The underline is the editor's overlay: it is
// never part of the text and goes when the word is edited again.

#include <QObject>
#include <QPointer>

#include <functional>

namespace mirefell {

class RichTextEditor;

class EditorSpellHighlighter : public QObject {
    Q_OBJECT
public:
    static constexpr int delayMilliseconds = 50;
    // Answers whether a word is spelled right.
    using Checker = std::function<bool(const QString& word)>;

    EditorSpellHighlighter(RichTextEditor& editor, Checker checker, QObject* parent = nullptr);

private:
    void scheduleEdited(int position, int added);
    void scheduleWordBefore(int position);
    void check(int editedLocation, int editedLength);

    QPointer<RichTextEditor> m_editor;
    Checker m_checker;
};

} // namespace mirefell
