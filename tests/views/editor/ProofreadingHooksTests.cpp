// Proofreading reaches an editor only through its two messages: the selection is captured from
// the addressed editor, and a suggestion is applied only to the very text it was made for.

#include "platform/text/TextDocumentBridge.h"
#include "services/CommandCenter.h"
#include "services/proofreading/NativeProofreading.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/editor/PaginatedTextEditor.h"

#include <QSignalSpy>

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirefell;

namespace proofreading_hooks_tests {

// Two editors share one command center, so each test can show that a message reaches the editor
// named by its scope ID and leaves its neighbour alone.
class ProofreadingHooksTest : public ::testing::Test {
protected:
    // Declared before the editors that receive its address: members are built in this order and
    // destroyed in reverse, so the center outlives both.
    CommandCenter commands;
    RichTextEditor editor{nullptr, &commands};
    RichTextEditor other{nullptr, &commands};

    void SetUp() override
    {
        editor.setNotificationScopeID(QStringLiteral("one"));
        other.setNotificationScopeID(QStringLiteral("two"));
        for (RichTextEditor* e : {&editor, &other}) {
            // Shown because setFocus() on a hidden widget only takes effect once it becomes
            // visible.
            e->resize(400, 300);
            e->show();
        }
    }

    // A suggestion made for the editor's current text.
    NativeProofreadingEdit edit(TextRange range, const QString& original, const QString& replacement,
                                const QString& scope = QStringLiteral("one"))
    {
        // The text is read when edit() is called. A test that wants a stale suggestion must
        // therefore build it before changing the editor, and one that wants a valid suggestion
        // must build it after the last change.
        const QString text = editor.plainText();
        const auto source = LocalProofreadingSource::make(QStringLiteral("doc"), QDateTime(), text, {0, int(text.size())});
        return NativeProofreadingEdit(scope, source.value(), {range, original, replacement, {}, {}});
    }
};

} // namespace proofreading_hooks_tests

using namespace proofreading_hooks_tests;

TEST_F(ProofreadingHooksTest, OnlyTheAddressedEditorAnswersTheCapture)
{
    editor.setAttributedText(AttributedString(QStringLiteral("Alpha beta")));
    other.setAttributedText(AttributedString(QStringLiteral("Other text")));
    // A range is a start and a length: {6, 4} covers "beta", units 6 to 9.
    editor.setSelectedRange({6, 4});

    NativeProofreadingSelection one(QStringLiteral("one"));
    const auto answer = one.capture(&commands);
    // Stops the test here on an empty answer, since the next lines dereference it.
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->first, (TextRange{6, 4}));
    EXPECT_EQ(answer->second, QStringLiteral("Alpha beta"));

    NativeProofreadingSelection nobody(QStringLiteral("three"));
    EXPECT_FALSE(nobody.capture(&commands));
    // Without an ID the second editor no longer answers to "two", the name it had from SetUp().
    other.setNotificationScopeID(std::nullopt);
    NativeProofreadingSelection unset(QStringLiteral("two"));
    EXPECT_FALSE(unset.capture(&commands));

    // Range and original fit the first editor's text exactly, so only the scope can cause the
    // refusal.
    auto applied = edit({0, 5}, QStringLiteral("Alpha"), QStringLiteral("Gamma"), QStringLiteral("two"));
    EXPECT_FALSE(applied.apply(&commands));
    EXPECT_EQ(editor.plainText(), QStringLiteral("Alpha beta"));
    EXPECT_EQ(other.plainText(), QStringLiteral("Other text"));
}

TEST_F(ProofreadingHooksTest, RefusesSuggestionsForAnotherText)
{
    editor.setAttributedText(AttributedString(QStringLiteral("Their going home now.")));
    struct Case {
        const char* what;
        TextRange range;
        QString original;
    };
    // The source text is current in each row, so the refusal must come from the range or the
    // original. The empty original does match the empty range, leaving emptiness as the reason;
    // {18, 9} would end at 27 in a text of 21 units.
    const std::vector<Case> refused{
        {"empty range", {0, 0}, QString()},
        {"outside the text", {18, 9}, QStringLiteral("now. more")},
        {"other words at the range", {0, 5}, QStringLiteral("There")},
    };
    for (const Case& c : refused) {
        auto e = edit(c.range, c.original, QStringLiteral("They're"));
        EXPECT_FALSE(e.apply(&commands)) << c.what;
    }
    // One character typed anywhere refuses every suggestion of the earlier capture.
    auto stale = edit({0, 5}, QStringLiteral("Their"), QStringLiteral("They're"));
    // The key goes in at the end, so units 0 to 4 still read "Their". A check of those words alone
    // would accept the suggestion; the refusal has to come from comparing the whole text.
    editor.textView()->setFocus();
    QTextCursor end(editor.document());
    end.movePosition(QTextCursor::End);
    editor.textView()->setTextCursor(end);
    QTest::keyClick(editor.textView(), Qt::Key_X);
    EXPECT_FALSE(stale.apply(&commands));
    EXPECT_EQ(editor.plainText(), QStringLiteral("Their going home now.x"));
}

TEST_F(ProofreadingHooksTest, ReplacesOnlyTheDifferingMiddleAsOneNamedUndoStep)
{
    // An astral character first: ranges are UTF-16 units, so it counts twice.
    AttributedString text(QStringLiteral("\U0001F600 The quick brwn fox."));
    // The font is assigned before its members are reached through it, which also drops any earlier
    // font settings on the range.
    text.modifyAttributes({3, 3}, [](TextAttributes& a) { a.font = TextFont{}; a.font->bold = true; });
    text.modifyAttributes({13, 4}, [](TextAttributes& a) { a.font = TextFont{}; a.font->italic = true; });
    editor.setAttributedText(text);
    const QString before = editor.plainText();
    // Read back from the document, so the comparison after undo sets two results of the same
    // conversion side by side.
    const AttributedString attributedBefore = textbridge::toAttributedString(*editor.document());

    // The two strings share "The quick br" in front and "wn " behind, so only an "o" goes in, at
    // unit 3 + 12 = 15. Replacing all 15 units with one format would lose the bold or the italic.
    auto e = edit({3, 15}, QStringLiteral("The quick brwn "), QStringLiteral("The quick brown "));
    EXPECT_TRUE(e.apply(&commands));
    EXPECT_EQ(editor.plainText(), QStringLiteral("\U0001F600 The quick brown fox."));
    const AttributedString after = textbridge::toAttributedString(*editor.document());
    EXPECT_TRUE(after.attributes(3).font->bold);
    for (int i : {13, 15, 17}) { // "br", the inserted "o" and "wn" stay italic and never turn bold
        EXPECT_TRUE(after.attributes(i).font->italic) << i;
        EXPECT_FALSE(after.attributes(i).font->bold) << i;
    }
    EXPECT_EQ(editor.undoActionName(), NativeProofreadingEdit::actionName);

    // Applying the same message again changes nothing and still answers true.
    EXPECT_TRUE(e.apply(&commands));
    // Units 3 to 17 now read "The quick brown" without the trailing space, so the original no
    // longer matches. Judged afresh, the message would be refused.
    EXPECT_EQ(editor.plainText(), QStringLiteral("\U0001F600 The quick brown fox."));

    editor.textView()->undo();
    EXPECT_EQ(editor.plainText(), before);
    EXPECT_EQ(textbridge::toAttributedString(*editor.document()), attributedBefore);
    // One undo was enough, and loading the text in setAttributedText() left no named step beneath
    // it.
    EXPECT_TRUE(editor.undoActionName().isEmpty());

    // A replacement equal to its original applies as an empty change.
    auto same = edit({3, 3}, QStringLiteral("The"), QStringLiteral("The"));
    EXPECT_TRUE(same.apply(&commands));
    EXPECT_EQ(editor.plainText(), before);

    editor.setEditable(false);
    // The text is back to its first state and "The" does stand at unit 3, so being read-only is
    // the sole ground for refusal.
    auto readOnly = edit({3, 3}, QStringLiteral("The"), QStringLiteral("A"));
    EXPECT_FALSE(readOnly.apply(&commands));
}

// The pages hand typing over after a pause; an applied suggestion goes over at once, with the
// text typed just before it.
TEST_F(ProofreadingHooksTest, TheCorrectionOnPagesReachesTheHostAtOnce)
{
    PaginatedTextEditor pages{nullptr, &commands};
    pages.setNotificationScopeID(QStringLiteral("pages"));
    pages.resize(700, 500);
    pages.show();
    pages.setAttributedText(AttributedString(QStringLiteral("Their going home")));
    // Attached after the text is loaded, so the count starts from zero with the typing.
    QSignalSpy handed(&pages, &RichTextEditor::attributedTextChanged);
    pages.textView()->setFocus();
    QTextCursor end(pages.document());
    end.movePosition(QTextCursor::End);
    pages.textView()->setTextCursor(end);
    QTest::keyClick(pages.textView(), Qt::Key_Period);
    ASSERT_EQ(handed.count(), 0) << "typing waits for its pause";

    // Taken after the period is typed; a source without it would be stale and refused.
    const QString text = pages.plainText();
    const auto source = LocalProofreadingSource::make(QStringLiteral("doc"), QDateTime(), text, {0, int(text.size())});
    NativeProofreadingEdit fix(QStringLiteral("pages"), source.value(), {{0, 5}, QStringLiteral("Their"), QStringLiteral("They're"), {}, {}});
    ASSERT_TRUE(fix.apply(&commands));
    // A count of one means the waiting period and the correction arrive in a single signal, not
    // one after the other.
    ASSERT_EQ(handed.count(), 1);
    EXPECT_EQ(handed.last().at(0).value<AttributedString>().string(), QStringLiteral("They're going home."));
}
