// The grammar marks of the editor: every paragraph of a text put in is checked, an edit has
// only its own paragraph checked again, and the marks are drawn as a dotted green line that is
// never part of the text.

#include "support/LibraryTestSupport.h"
#include "views/editor/EditorGrammarHighlighter.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;

namespace editor_grammar_highlighter_tests {

class EditorGrammarHighlighterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        editor.resize(700, 500);
        editor.show();
    }

    // Flags a word written twice ("the the"), and counts the paragraphs it was asked about.
    EditorGrammarHighlighter::Checker doubledWords()
    {
        return [this](const QString& paragraph) {
            ++calls;
            std::vector<EditorGrammarHighlighter::Finding> found;
            const QStringList words = paragraph.split(u' ');
            int at = 0;
            for (int i = 0; i + 1 < words.size(); ++i) {
                if (!words[i].isEmpty() && words[i].compare(words[i + 1], Qt::CaseInsensitive) == 0)
                    found.push_back({{at, int(words[i].size() * 2 + 1)}, QStringLiteral("Twice."), {words[i]}});
                at += int(words[i].size()) + 1;
            }
            return found;
        };
    }

    QString marked(const TextRange& r) const { return editor.plainText().mid(r.location, r.length); }

    RichTextEditor editor;
    int calls = 0;
};

} // namespace editor_grammar_highlighter_tests

using namespace editor_grammar_highlighter_tests;

TEST_F(EditorGrammarHighlighterTest, ATextPutInHasEveryParagraphCheckedOnceAndAnEditOnlyItsOwn)
{
    EditorGrammarHighlighter highlighter(editor, doubledWords());
    QStringList paragraphs;
    for (int i = 0; i < 600; ++i)
        paragraphs << (i % 100 == 7 ? QStringLiteral("The the rain stopped at noon.") : QStringLiteral("The rain stopped at noon."));
    editor.setAttributedText(AttributedString(paragraphs.join(u'\n')));
    ASSERT_TRUE(pumpUntil([&] { return editor.grammarRanges().size() == 6; }, 5000));
    EXPECT_TRUE(pumpUntil([&] { return calls == 600; }, 5000)) << calls;
    for (const TextRange& r : editor.grammarRanges())
        EXPECT_EQ(marked(r), QStringLiteral("The the"));

    // Typing in one paragraph checks that paragraph again, after the pause, and no other.
    calls = 0;
    const int third = editor.document()->findBlockByNumber(3).position();
    editor.setSelectedRange({third, 0});
    QTest::keyClicks(editor.textView(), QStringLiteral("and and "));
    ASSERT_TRUE(pumpUntil([&] { return editor.grammarRanges().size() == 7; }, 5000));
    EXPECT_EQ(marked(editor.grammarRanges()[0]), QStringLiteral("and and"));
    // Nothing to wait for: past the pause, the paragraph must not be checked again.
    QTest::qWait(EditorGrammarHighlighter::pauseMilliseconds);
    EXPECT_EQ(calls, 1);

    // An edit inside a mark takes it away at once; the paragraph's next check finds what holds.
    const TextRange doubled = editor.grammarRanges()[1];
    editor.setSelectedRange({doubled.location + 4, 0});
    QTest::keyClick(editor.textView(), Qt::Key_Delete);
    EXPECT_EQ(editor.grammarRanges().size(), 6u);
    ASSERT_TRUE(pumpUntil([&] { return calls == 2; }, 5000));
    EXPECT_EQ(editor.grammarRanges().size(), 6u);
}

TEST_F(EditorGrammarHighlighterTest, TheApplicationsCheckerMarksSlipsWithADottedGreenLineOutsideTheText)
{
    EditorGrammarHighlighter highlighter(editor);
    editor.setAttributedText(AttributedString(QStringLiteral("The lane was quiet.\nShe ate a apple by the gate.")));
    ASSERT_TRUE(pumpUntil([&] { return !editor.grammarRanges().empty(); }, 5000));
    ASSERT_EQ(editor.grammarRanges().size(), 1u);
    EXPECT_EQ(marked(editor.grammarRanges()[0]), QStringLiteral("a apple"));
    const auto finding = highlighter.findingAt(editor.grammarRanges()[0].location + 1);
    ASSERT_TRUE(finding);
    EXPECT_EQ(finding->corrections, QStringList{QStringLiteral("an apple")});

    bool drawn = false;
    for (const auto& s : editor.textView()->extraSelections())
        drawn |= s.format.underlineStyle() == QTextCharFormat::DotLine && s.format.underlineColor() == QColor(52, 199, 89)
            && s.cursor.selectedText() == QStringLiteral("a apple");
    EXPECT_TRUE(drawn);
    editor.attributedText().enumerateRuns({0, editor.attributedText().length()},
                                          [](const TextAttributes& a, TextRange) { EXPECT_FALSE(a.underlineStyle); });
}
