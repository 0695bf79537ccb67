// The continuous editor driven as an author drives it: real key events, real clipboard data,
// commands through the command center, and Undo after each of them.

#include "platform/Settings.h"
#include "platform/text/TextAttributeKeys.h"
#include "platform/text/TextDocumentBridge.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/editor/PageBreakFormatter.h"
#include "services/editor/PendingEditorContentSyncQuery.h"
#include "services/editor/RevisionParagraphChange.h"
#include "services/editor/SceneBreakFormatter.h"
#include "services/editor/WriterParagraphFormatter.h"
#include "support/LibraryTestSupport.h"
#include "views/editor/EditorSpellHighlighter.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/editor/RichTextEditorAutocorrection.h"
#include "platform/spelling/SpellChecker.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QImage>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace mirefell;

namespace rich_text_editor_tests {

const QString scope = QStringLiteral("main-document-editor-TEST");

class RichTextEditorTest : public ::testing::Test {
protected:
    CommandCenter commands;
    RichTextEditor editor{nullptr, &commands};

    void SetUp() override
    {
        Settings::standard().remove(QStringLiteral("autoIndentEnabled"));
        editor.setNotificationScopeID(scope);
        editor.resize(600, 400);
        editor.show();
        QApplication::setActiveWindow(&editor);
        editor.textView()->setFocus();
    }

    void setText(const AttributedString& text)
    {
        editor.setAttributedText(text);
    }

    void type(const QString& text) { QTest::keyClicks(editor.textView(), text); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(editor.textView(), k, m); }
    void post(const QString& name, const std::optional<QVariantMap>& info = std::nullopt)
    {
        commands.post(name, scope, info);
    }
    AttributedString text() const { return editor.attributedText(); }
    // The document itself, converted afresh.
    AttributedString docText() const { return textbridge::toAttributedString(*editor.document()); }
};

} // namespace rich_text_editor_tests

using namespace rich_text_editor_tests;

TEST_F(RichTextEditorTest, TypingAndUndoRedoShortcuts)
{
    type(QStringLiteral("Hello"));
    EXPECT_EQ(editor.plainText(), QStringLiteral("Hello"));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.plainText(), QString());
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(editor.plainText(), QStringLiteral("Hello"));
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor.plainText(), QStringLiteral("Hello"));
}

// A long text from the host is laid out as it is shown; the caret is usable at once: typing
// lands where it stands, a kept selection stays, and one past the new end starts at the top.
TEST_F(RichTextEditorTest, TypingRightAfterTheHostGivesALongText)
{
    const QString paragraph = QStringLiteral("The lanterns swayed above the harbour wall.\n");
    setText(AttributedString(paragraph.repeated(3000)));
    type(QStringLiteral("ab"));
    EXPECT_EQ(editor.selectedRange(), (TextRange{2, 0}));
    EXPECT_TRUE(editor.plainText().startsWith(QStringLiteral("abThe lanterns")));

    editor.setSelectedRange({50000, 3});
    setText(AttributedString(paragraph.repeated(2999)));
    EXPECT_EQ(editor.selectedRange(), (TextRange{50000, 3}));
    type(QStringLiteral("x"));
    EXPECT_EQ(editor.plainText().mid(49998, 3), paragraph.repeated(2).mid(49998 % paragraph.size(), 2) + u'x');
    EXPECT_EQ(editor.selectedRange(), (TextRange{50001, 0}));

    setText(AttributedString(paragraph));
    EXPECT_EQ(editor.selectedRange(), (TextRange{0, 0}));
    type(QStringLiteral("y"));
    EXPECT_EQ(editor.plainText(), u'y' + paragraph);
}

// Typing while the rest of a long text is still being laid out: all of it is laid out in the
// end, so all of it is in the scroll range.
TEST_F(RichTextEditorTest, ALongTextIsLaidOutWholeWhileTypingGoesOn)
{
    setText(AttributedString(QStringLiteral("The lanterns swayed above the harbour wall.\n").repeated(6000)));
    type(QStringLiteral("a"));
    QTextDocument& document = *editor.document();
    const auto laidOut = [&] {
        for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
            if (b.layout()->lineCount() == 0)
                return false;
        }
        return true;
    };
    ASSERT_TRUE(mirefell::test::pumpUntil(laidOut, 20000));
    type(QStringLiteral("b"));
    EXPECT_TRUE(laidOut());
    const QRectF last = document.documentLayout()->blockBoundingRect(document.lastBlock());
    EXPECT_GE(document.documentLayout()->documentSize().height(), last.bottom());
    EXPECT_GT(last.top(), 6000 * 5.0);
}

// The layout measures against a stand-in at the viewport's resolution: the text is laid out
// exactly as against the viewport itself, also after an edit moved the later lines.
TEST_F(RichTextEditorTest, TheLayoutMeasuresAtTheViewportsResolution)
{
    setText(AttributedString(QStringLiteral("The lanterns swayed above the harbour wall, and the tide came in.\n").repeated(400)));
    QTextDocument& document = *editor.document();
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    QWidget* viewport = editor.textView()->viewport();
    ASSERT_NE(layout->paintDevice(), nullptr);
    EXPECT_NE(layout->paintDevice(), viewport);
    EXPECT_EQ(layout->paintDevice()->logicalDpiX(), viewport->logicalDpiX());
    EXPECT_EQ(layout->paintDevice()->logicalDpiY(), viewport->logicalDpiY());
    editor.setSelectedRange({20000, 0});
    type(QStringLiteral("Gulls. "));
    ASSERT_TRUE(mirefell::test::pumpUntil([&] { return document.lastBlock().layout()->lineCount() > 0; }, 20000));
    const qreal height = layout->documentSize().height();
    const qreal lastTop = layout->blockBoundingRect(document.lastBlock()).top();

    QTextDocument copy;
    copy.setDefaultFont(document.defaultFont());
    copy.setDocumentMargin(document.documentMargin());
    copy.setDefaultTextOption(document.defaultTextOption());
    textbridge::fill(copy, textbridge::toAttributedString(document));
    copy.documentLayout()->setPaintDevice(viewport);
    copy.setTextWidth(document.textWidth() > 0 ? document.textWidth() : document.pageSize().width());
    EXPECT_DOUBLE_EQ(copy.documentLayout()->documentSize().height(), height);
    EXPECT_DOUBLE_EQ(copy.documentLayout()->blockBoundingRect(copy.lastBlock()).top(), lastTop);
}

TEST_F(RichTextEditorTest, EveryCommandIsOneUndoStep)
{
    struct Case {
        const char* name;
        TextRange selection;
        std::function<void()> run;
    };
    const auto cmd = [this](QString name, std::optional<QVariantMap> info = std::nullopt) {
        return [this, name, info] { post(name, info); };
    };
    const std::vector<Case> cases{
        {"bold", {0, 5}, cmd(CommandNames::formatBold)},
        {"italic", {2, 6}, cmd(CommandNames::formatItalic)},
        {"underline", {0, 3}, cmd(CommandNames::formatUnderline)},
        {"strikethrough", {0, 3}, cmd(CommandNames::formatStrikethrough)},
        {"center", {0, 0}, cmd(CommandNames::formatAlignCenter)},
        {"indent", {0, 12}, cmd(CommandNames::formatIncreaseIndent)},
        {"heading", {0, 0}, cmd(CommandNames::formatHeading)},
        {"body", {0, 0}, cmd(CommandNames::formatBody)},
        {"block quote", {13, 0}, cmd(CommandNames::formatBlockQuote)},
        {"bullets", {0, 20}, cmd(CommandNames::formatBulletList)},
        {"numbers", {0, 20}, cmd(CommandNames::formatNumberedList)},
        {"scene break", {5, 0}, cmd(CommandNames::insertSceneBreak)},
        {"page break", {6, 0}, cmd(CommandNames::insertPageBreak)},
        {"template", {0, 5}, cmd(CommandNames::insertFrontBackMatterSection, QVariantMap{{QStringLiteral("kind"), QStringLiteral("epigraph")}})},
        {"clean up", {0, 0}, cmd(CommandNames::cleanImportedText)},
        {"manuscript", {0, 0}, cmd(CommandNames::applyStandardManuscriptFormatting)},
        {"chapter breaks", {0, 0}, cmd(CommandNames::applyChapterPageBreaks)},
        {"font", {0, 5}, cmd(CommandNames::applyFontChange, QVariantMap{{QStringLiteral("fontName"), QStringLiteral("Georgia")}, {QStringLiteral("fontSize"), 20.0}})},
        {"font size", {0, 5}, cmd(CommandNames::formatFontSize, QVariantMap{{QStringLiteral("fontSize"), 30.0}})},
        {"line spacing", {0, 0}, cmd(CommandNames::applyLineSpacing, QVariantMap{{QStringLiteral("multiplier"), 2.0}})},
        {"AI insert", {3, 0}, cmd(CommandNames::insertAIText, QVariantMap{{QStringLiteral("text"), QStringLiteral("new words ")}})},
        {"AI replace", {0, 4}, cmd(CommandNames::replaceSelectionWithAIText, QVariantMap{{QStringLiteral("text"), QStringLiteral("Other\nlines")}})},
        {"replace all", {0, 0}, [this] { editor.find().setFindQuery({QStringLiteral("e"), QStringLiteral("EE")}); editor.find().highlightMatches(); editor.find().replaceAllMatches(); }},
        {"replace one", {0, 0}, [this] { editor.find().setFindQuery({QStringLiteral("text"), QStringLiteral("T")}); editor.find().highlightMatches(); editor.find().replaceCurrentMatch(); }},
    };
    TextAttributes body;
    body.font = TextFont{QStringLiteral("Serif"), 13, false, false};
    ParagraphStyle style;
    style.firstLineHeadIndent = 36;
    body.paragraphStyle = style;
    AttributedString start(QStringLiteral("Chapter One\nSome text here\tand  there.\n\n\n\nThe end.\nChapter Two\nMore."), body);
    start.addAttribute({0, 11}, WriterParagraphFormatter::chapterHeadingAttributeKey, true);
    for (const Case& c : cases) {
        editor.find().setFindQuery({});
        setText(AttributedString());
        setText(start);
        const AttributedString before = docText();
        editor.setSelectedRange(c.selection);
        std::vector<AttributedString> reported;
        const auto report = QObject::connect(&editor, &RichTextEditor::attributedTextChanged,
                                             [&](const AttributedString& t) { reported.push_back(t); });
        c.run();
        QObject::disconnect(report);
        EXPECT_NE(docText(), before) << c.name << " changed nothing";
        // A command is reported within the command, before the event loop turns.
        if (!QByteArray(c.name).startsWith("replace")) {
            ASSERT_EQ(reported.size(), 1u) << c.name;
            EXPECT_EQ(reported.front(), docText()) << c.name;
        }
        EXPECT_TRUE(editor.document()->isUndoAvailable()) << c.name;
        editor.textView()->undo();
        EXPECT_EQ(docText(), before) << c.name << " was not undone in one step";
        EXPECT_FALSE(editor.document()->isUndoAvailable()) << c.name;
    }
}

// The body style restyles paragraphs, not the caret's font: in an empty document what the author
// types next keeps the font the caret had before the command.
TEST_F(RichTextEditorTest, TheBodyStyleLeavesTheTypingFontAsItWas)
{
    setText(AttributedString());
    QTextCharFormat big;
    big.setFontFamilies({QStringLiteral("Serif")});
    big.setFontPointSize(30);
    editor.textView()->setCurrentCharFormat(big);
    post(CommandNames::formatBody);
    type(QStringLiteral("x"));
    const std::optional<TextFont> typed = text().attributes(0).font;
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->pointSize, 30);
}

// The manuscript format and the front and back matter templates set their text in Times New
// Roman wherever the desktop draws that face, as it does with its metric-compatible stand-in.
// Where the breaks before chapters go follows from the headings alone: the page height the
// command carries (or its absence, or a height that is no number) changes nothing.
TEST_F(RichTextEditorTest, ChapterBreaksDoNotDependOnThePageHeight)
{
    const QString book = QStringLiteral("Prologue\nIt began.\nChapter 1\nThe road.\nChapter 2\nThe sea.");
    const std::optional<QVariantMap> heights[] = {
        std::nullopt,
        QVariantMap{{QStringLiteral("pageTextAreaHeight"), 552.0}},
        QVariantMap{{QStringLiteral("pageTextAreaHeight"), 0.0}},
        QVariantMap{{QStringLiteral("pageTextAreaHeight"), 20000.0}},
        QVariantMap{{QStringLiteral("pageTextAreaHeight"), QStringLiteral("tall")}},
    };
    std::optional<QString> first;
    for (const auto& height : heights) {
        setText(AttributedString(book));
        post(CommandNames::applyChapterPageBreaks, height);
        const QString broken = editor.plainText();
        if (!first) {
            first = broken;
            EXPECT_EQ(broken.count(QChar(0x000C)), 2) << broken.toStdString();
        }
        EXPECT_EQ(broken, *first);
    }
}

TEST_F(RichTextEditorTest, ManuscriptTextIsSetInTimesNewRoman)
{
    if (!QFontDatabase::hasFamily(QStringLiteral("Times New Roman"))
        && !QFontDatabase::hasFamily(QStringLiteral("Liberation Serif")))
        GTEST_SKIP() << "no Times New Roman nor its stand-in on this machine";
    setText(AttributedString(QStringLiteral("Some words.")));
    post(CommandNames::applyStandardManuscriptFormatting);
    ASSERT_TRUE(text().attributes(0).font);
    EXPECT_EQ(text().attributes(0).font->family, QStringLiteral("Times New Roman"));
    EXPECT_EQ(text().attributes(0).font->pointSize, 12);

    setText(AttributedString());
    post(CommandNames::insertFrontBackMatterSection, QVariantMap{{QStringLiteral("kind"), QStringLiteral("copyrightPage")}});
    ASSERT_TRUE(editor.plainText().startsWith(QStringLiteral("Copyright\n")));
    const AttributedString t = text();
    for (const int i : {0, int(t.length()) - 2}) {
        ASSERT_TRUE(t.attributes(i).font) << i;
        EXPECT_EQ(t.attributes(i).font->family, QStringLiteral("Times New Roman")) << i;
    }
}

TEST_F(RichTextEditorTest, TraitTogglesDecideFromTheSelectionStart)
{
    setText(AttributedString(QStringLiteral("bold plain")));
    editor.setSelectedRange({0, 4});
    post(CommandNames::formatBold);
    editor.setSelectedRange({0, 10});
    post(CommandNames::formatBold);
    text().enumerateRuns({0, 10}, [](const TextAttributes& a, TextRange) { EXPECT_FALSE(a.font && a.font->bold); });
    editor.setSelectedRange({5, 5});
    post(CommandNames::formatBold);
    EXPECT_TRUE(text().attributes(6).font->bold);
    // An empty selection changes nothing.
    editor.setSelectedRange({2, 0});
    const AttributedString before = text();
    post(CommandNames::formatItalic);
    post(CommandNames::formatUnderline);
    EXPECT_EQ(text(), before);
    // A command for another editor, or without an object, does nothing here.
    editor.setSelectedRange({0, 4});
    commands.post(CommandNames::formatBold, QStringLiteral("main-document-editor-OTHER"));
    commands.post(CommandNames::formatBold);
    EXPECT_EQ(text(), before);
}

TEST_F(RichTextEditorTest, ListsToggleAndSkipPoetry)
{
    setText(AttributedString(QStringLiteral("one\n1. two\nthree")));
    editor.setSelectedRange({0, 15});
    post(CommandNames::formatNumberedList);
    EXPECT_EQ(editor.plainText(), QStringLiteral("1. one\ntwo\n2. three"));
    // Any numeric character opens a numbered line, not only a decimal digit.
    setText(AttributedString(QString::fromUtf16(u"\u2163. four\n\u00BD. half\nplain")));
    editor.setSelectedRange({0, 21});
    post(CommandNames::formatNumberedList);
    EXPECT_EQ(editor.plainText(), QStringLiteral("four\nhalf\n1. plain"));
    setText(AttributedString(QStringLiteral("a\nb")));
    editor.setSelectedRange({0, 3});
    post(CommandNames::formatBulletList);
    EXPECT_EQ(editor.plainText(), QStringLiteral("\u2022 a\n\u2022 b"));
    editor.setSelectedRange({0, 7});
    post(CommandNames::formatBulletList);
    EXPECT_EQ(editor.plainText(), QStringLiteral("a\nb"));
    editor.setSelectedRange({0, 0});
    post(CommandNames::formatPoetry);
    editor.setSelectedRange({0, 3});
    post(CommandNames::formatBulletList);
    EXPECT_EQ(editor.plainText(), QStringLiteral("a\nb"));
}

TEST_F(RichTextEditorTest, ReturnFinishesSceneBreaksAndShortcuts)
{
    type(QStringLiteral("* * *"));
    key(Qt::Key_Return);
    type(QStringLiteral("# Title"));
    key(Qt::Key_Return);
    type(QStringLiteral("Body"));
    EXPECT_EQ(editor.plainText(), QStringLiteral("***\nTitle\nBody"));
    const AttributedString t = text();
    EXPECT_TRUE(t.attributes(0).has(SceneBreakFormatter::sceneBreakAttributeKey));
    EXPECT_EQ(t.paragraphStyle(t.paragraphRange(0))->alignment, TextAlignment::center);
    EXPECT_TRUE(t.attributes(4).has(WriterParagraphFormatter::chapterHeadingAttributeKey));
    EXPECT_TRUE(t.attributes(4).font->bold);
    EXPECT_FALSE(t.attributes(10).has(WriterParagraphFormatter::chapterHeadingAttributeKey));
    EXPECT_EQ(t.paragraphStyle(t.paragraphRange(10))->firstLineHeadIndent, 36);
    // Undo gives back what was typed before the Return.
    for (int i = 0; i < 3 && !editor.plainText().endsWith(QStringLiteral("# Title")); ++i)
        editor.textView()->undo();
    EXPECT_TRUE(editor.plainText().endsWith(QStringLiteral("# Title")));
}

// Asterisks split over two lines by Shift+Return are two lines, not a scene break.
TEST_F(RichTextEditorTest, ALineBreakInsideTheAsterisksIsNoSceneBreak)
{
    type(QStringLiteral("*"));
    key(Qt::Key_Return, Qt::ShiftModifier);
    type(QStringLiteral("**"));
    key(Qt::Key_Return);
    const AttributedString t = text();
    EXPECT_EQ(t.string().count(u'*'), 3);
    EXPECT_FALSE(t.string().contains(QStringLiteral("***")));
    for (int i = 0; i < t.length(); ++i)
        EXPECT_FALSE(t.attributes(i).has(SceneBreakFormatter::sceneBreakAttributeKey)) << i;
    const std::optional<ParagraphStyle> first = t.paragraphStyle(t.paragraphRange(0));
    EXPECT_TRUE(!first || first->alignment != TextAlignment::center);
}

// The paragraph after a list item or a quotation made by its prefix is body text with the
// body's first-line indent: a list item is not the body text the new paragraph follows.
TEST_F(RichTextEditorTest, BodyTextAfterAListOrAQuotationIsIndented)
{
    type(QStringLiteral("Intro"));
    key(Qt::Key_Return);
    for (const QString& line : {QStringLiteral("- milk"), QStringLiteral("2) eggs"), QStringLiteral("> quoted")}) {
        type(line);
        key(Qt::Key_Return);
        type(QStringLiteral("After"));
        const AttributedString t = text();
        const qsizetype at = t.length() - 1;
        SCOPED_TRACE(line.toStdString());
        ASSERT_TRUE(t.paragraphStyle(t.paragraphRange(at)));
        EXPECT_EQ(t.paragraphStyle(t.paragraphRange(at))->firstLineHeadIndent, 36);
        EXPECT_EQ(t.paragraphStyle(t.paragraphRange(at))->headIndent, 0);
        key(Qt::Key_Return);
    }
    EXPECT_EQ(editor.plainText(),
              QStringLiteral("Intro\n\u2022 milk\nAfter\n2. eggs\nAfter\nquoted\nAfter\n"));
}

// Switching automatic indentation changes the first-line indent of every paragraph, headings and
// quotations included, and nothing else of their styles.
TEST_F(RichTextEditorTest, AutoIndentSwitchesEveryParagraph)
{
    editor.setAutoIndentEnabled(true);
    TextAttributes heading;
    heading.custom[attributeKeys::chapterHeadingParagraph] = true;
    ParagraphStyle centred;
    centred.alignment = TextAlignment::center;
    centred.paragraphSpacing = 8;
    heading.paragraphStyle = centred;
    TextAttributes quote;
    quote.custom[attributeKeys::blockQuoteParagraph] = true;
    ParagraphStyle inset;
    inset.headIndent = 36;
    inset.firstLineHeadIndent = 36;
    quote.paragraphStyle = inset;
    AttributedString t(QStringLiteral("Heading\nQuoted\nBody"), heading);
    t.setAttributes({8, 7}, quote);
    t.setAttributes({15, 4}, TextAttributes{});
    setText(t);
    const auto styleAt = [&](int at) { return text().paragraphStyle(text().paragraphRange(at)).value_or(ParagraphStyle{}); };
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled ? "on" : "off");
        editor.setAutoIndentEnabled(enabled);
        const double indent = enabled ? 36 : 0;
        for (const int at : {0, 8, 15})
            EXPECT_EQ(styleAt(at).firstLineHeadIndent, indent) << at;
        EXPECT_EQ(styleAt(0).alignment, TextAlignment::center);
        EXPECT_EQ(styleAt(0).paragraphSpacing, 8);
        EXPECT_EQ(styleAt(8).headIndent, 36);
    }
    Settings::standard().setValue(QStringLiteral("autoIndentEnabled"), false);
    setText(AttributedString(QStringLiteral("x")));
    editor.setSelectedRange({1, 0});
    key(Qt::Key_Return);
    EXPECT_EQ(editor.textView()->textCursor().blockFormat().textIndent(), 0);
    Settings::standard().remove(QStringLiteral("autoIndentEnabled"));
}

// A clipboard holding none of the forms the editor reads gets the platform's own paste: text
// offered only under a charset-qualified type still goes in, an image alone leaves the text as
// it was.
TEST_F(RichTextEditorTest, OtherClipboardFormsGetThePlatformsPaste)
{
    struct Case {
        const char* name;
        std::function<void(QMimeData&)> fill;
        QString expected;
    };
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const std::vector<Case> cases{
        {"charset text", [](QMimeData& m) { m.setData(QStringLiteral("text/plain;charset=utf-8"), QByteArrayLiteral("gulls")); },
         QStringLiteral("Sea gulls")},
        {"image only", [&](QMimeData& m) { m.setImageData(picture); }, QStringLiteral("Sea ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setText(AttributedString(QStringLiteral("Sea ")));
        editor.setSelectedRange({4, 0});
        auto* data = new QMimeData;
        c.fill(*data);
        QApplication::clipboard()->setMimeData(data);
        key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(editor.plainText(), c.expected);
        EXPECT_EQ(text().string(), c.expected);
    }
}

TEST_F(RichTextEditorTest, PasteReadsClipboardFormsAndCleansThem)
{
    QClipboard* clipboard = QApplication::clipboard();
    // Plain text with CR LF endings and a form feed: the line endings become line feeds, the
    // page break stays one.
    auto* plain = new QMimeData;
    plain->setText(QStringLiteral("one\r\ntwo\rthree\ffour"));
    clipboard->setMimeData(plain);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor.plainText(), QStringLiteral("one\ntwo\nthree\ffour"));
    EXPECT_EQ(PageBreakFormatter::markerRanges(docText()).size(), 1u);

    // A page break copied in the editor and pasted back is a page break again.
    AttributedString broken(QStringLiteral("One\fTwo"));
    PageBreakFormatter::normalizeMarkers(broken);
    setText(broken);
    editor.setSelectedRange({0, 7});
    key(Qt::Key_C, Qt::ControlModifier);
    editor.setSelectedRange({7, 0});
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor.plainText(), QStringLiteral("One\fTwoOne\fTwo"));
    const AttributedString pasted = docText();
    for (int i = 0; i < pasted.length(); ++i)
        EXPECT_EQ(pasted.attributes(i).has(attributeKeys::manualPageBreak), pasted.string()[i] == QChar(0x0C)) << i;

    // Rich text with wild spacing lands with safe indents.
    setText(AttributedString());
    auto* rtf = new QMimeData;
    rtf->setData(QStringLiteral("text/rtf"), "{\\rtf1\\ansi {\\fonttbl\\f0 Times;}\\f0\\fs24\\li4000\\sa480 Pasted\\par}");
    rtf->setText(QStringLiteral("Pasted"));
    clipboard->setMimeData(rtf);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor.plainText().trimmed(), QStringLiteral("Pasted"));
    const auto style = text().paragraphStyle({0, 1});
    ASSERT_TRUE(style);
    EXPECT_EQ(style->headIndent, 0);
    EXPECT_EQ(style->paragraphSpacing, 0);

    // Ctrl+Shift+V takes the plain form even when rich text is there.
    setText(AttributedString());
    auto* html = new QMimeData;
    html->setHtml(QStringLiteral("<b>Bold</b>"));
    html->setText(QStringLiteral("Bold"));
    clipboard->setMimeData(html);
    key(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(text().attributes(0).font && text().attributes(0).font->bold);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(text().attributes(5).font && text().attributes(5).font->bold);

    // Copy puts plain, HTML and RTF on the clipboard.
    editor.setSelectedRange({0, 4});
    key(Qt::Key_C, Qt::ControlModifier);
    const QMimeData* copied = clipboard->mimeData();
    EXPECT_TRUE(copied->hasText());
    EXPECT_TRUE(copied->hasHtml());
    EXPECT_TRUE(copied->hasFormat(QStringLiteral("text/rtf")));
}

// Clean Imported Text over the whole text (nothing selected) or a selection: page breaks stay,
// tagged, special spaces become plain ones; Undo brings it all back.
TEST_F(RichTextEditorTest, CleanImportedTextKeepsPageBreaks)
{
    struct Case {
        const char* name;
        TextRange selection;
        QString cleaned;
    };
    const QString source = QString::fromUtf16(u"One.\fTwo\u00A0words.\nThree.\fFour.");
    const Case cases[] = {
        {"whole text", {0, 0}, QString::fromUtf16(u"One.\fTwo words.\nThree.\fFour.")},
        {"selection", {0, 10}, QString::fromUtf16(u"One.\fTwo words.\nThree.\fFour.")},
    };
    for (const Case& c : cases) {
        AttributedString start(source);
        PageBreakFormatter::normalizeMarkers(start);
        setText(AttributedString());
        setText(start);
        const AttributedString before = docText();
        editor.setSelectedRange(c.selection);
        post(CommandNames::cleanImportedText);
        EXPECT_EQ(editor.plainText(), c.cleaned) << c.name;
        const AttributedString after = docText();
        for (int i = 0; i < after.length(); ++i)
            EXPECT_EQ(after.attributes(i).has(attributeKeys::manualPageBreak), after.string()[i] == QChar(0x0C))
                << c.name << " at " << i;
        editor.textView()->undo();
        EXPECT_EQ(docText(), before) << c.name << " was not undone in one step";
    }
}

TEST_F(RichTextEditorTest, HtmlPasteLoadsNoResource)
{
    QTemporaryDir dir;
    const QString css = dir.filePath(QStringLiteral("style.css"));
    QFile f(css);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("body { color: #00ff00; }");
    f.close();
    auto* html = new QMimeData;
    html->setHtml(QStringLiteral("<link rel=stylesheet href='%1'><p style=\"background:url('%1')\">Safe</p>").arg(css));
    QApplication::clipboard()->setMimeData(html);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor.plainText().trimmed(), QStringLiteral("Safe"));
    EXPECT_NE(text().attributes(0).foregroundColor.value_or(QColor()), QColor(Qt::green));
}

TEST_F(RichTextEditorTest, HtmlPasteLoadsNothingHoweverTheReferenceIsSpelled)
{
    QTemporaryDir dir;
    const QString css = dir.filePath(QStringLiteral("style.css"));
    QFile f(css);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("p { color: #00ff00; font-size: 41pt; }");
    f.close();
    const QString picture = dir.filePath(QStringLiteral("picture.png"));
    QImage(8, 8, QImage::Format_RGB32).save(picture);
    // CSS escapes spell @import without the letters a pattern looks for; Qt's own rich-text form
    // (offered alone by some programs) is read as HTML is.
    for (const QString& type : {QStringLiteral("text/html"), QStringLiteral("application/x-qrichtext")}) {
        for (const QString& rule : {QStringLiteral("@\\import \"%1\";"), QStringLiteral("@imp\\ort '%1';"),
                                    QStringLiteral("@\\69mport \"%1\";"), QStringLiteral("@import \"%1\";")}) {
            SCOPED_TRACE((type + QLatin1Char(' ') + rule).toStdString());
            setText(AttributedString());
            auto* html = new QMimeData;
            html->setData(type, QStringLiteral("<html><head><style>%1</style><link rel=stylesheet href='%2'></head>"
                                               "<body><p>Safe<img src='%3'></p></body></html>")
                                    .arg(rule.arg(css), css, picture)
                                    .toUtf8());
            QApplication::clipboard()->setMimeData(html);
            key(Qt::Key_V, Qt::ControlModifier);
            ASSERT_EQ(editor.plainText().trimmed(), QStringLiteral("Safe"));
            const TextAttributes pasted = text().attributes(0);
            EXPECT_NE(pasted.foregroundColor.value_or(QColor()), QColor(Qt::green));
            EXPECT_NE(pasted.font ? pasted.font->pointSize : 0, 41);
            for (int i = 0; i < text().length(); ++i)
                EXPECT_FALSE(text().attributes(i).attachment) << i;
        }
    }
}

TEST_F(RichTextEditorTest, TemporaryMarksAreNeverPartOfTheText)
{
    TextAttributes own;
    own.backgroundColor = QColor(Qt::cyan);
    AttributedString t(QStringLiteral("find the word"), own);
    setText(t);
    const AttributedString shown = docText();
    editor.find().setFindQuery({QStringLiteral("the")});
    editor.find().highlightMatches();
    post(CommandNames::highlightRange, QVariantMap{{QStringLiteral("range"), QVariantMap{{QStringLiteral("location"), 0}, {QStringLiteral("length"), 4}}}});
    editor.setTTSHighlightRange(TextRange{9, 4});
    EXPECT_FALSE(editor.textView()->extraSelections().isEmpty());
    EXPECT_EQ(docText(), shown);
    post(CommandNames::clearHighlight);
    editor.setTTSHighlightRange(std::nullopt);
    editor.find().clearHighlights();
    EXPECT_TRUE(editor.textView()->extraSelections().isEmpty());
    EXPECT_EQ(text().attributes(0).backgroundColor, QColor(Qt::cyan));
}

// Every match is tinted in the system yellow, the current one in the system orange, each in its
// form for the page's appearance.
TEST_F(RichTextEditorTest, FindTintsFollowThePagesAppearance)
{
    setText(AttributedString(QStringLiteral("the cat and the dog")));
    RichPasteTextView* view = editor.textView();
    struct Case {
        bool dark;
        QColor yellow, orange;
    };
    for (const Case& c : {Case{false, QColor(255, 204, 0), QColor(255, 149, 0)},
                          Case{true, QColor(255, 214, 10), QColor(255, 159, 10)}}) {
        SCOPED_TRACE(c.dark ? "dark" : "light");
        QPalette palette = view->palette();
        palette.setColor(QPalette::Base, c.dark ? QColor(30, 30, 30) : QColor(Qt::white));
        view->setPalette(palette);
        editor.find().clearHighlights();
        editor.find().setFindQuery({QStringLiteral("the")});
        editor.find().highlightMatches();
        std::map<int, QColor> tints;
        for (const auto& s : view->extraSelections())
            tints[s.cursor.selectionStart()] = s.format.background().color();
        ASSERT_EQ(tints.size(), 2u);
        EXPECT_EQ(tints[0].rgb(), c.orange.rgb());
        EXPECT_NEAR(tints[0].alphaF(), 0.38, 0.01);
        EXPECT_EQ(tints[12].rgb(), c.yellow.rgb());
        EXPECT_NEAR(tints[12].alphaF(), 0.28, 0.01);
    }
}

TEST_F(RichTextEditorTest, FindStepsAndReplaceChecksTheMatchStillHolds)
{
    setText(AttributedString(QStringLiteral("cat dog cat bird cat")));
    QSignalSpy status(&editor, &RichTextEditor::findStatusChanged);
    editor.find().setFindQuery({QStringLiteral("cat"), QStringLiteral("cats")});
    editor.find().highlightMatches();
    EXPECT_EQ(editor.find().findStatus().matchCount, 3);
    editor.find().findNextMatch();
    editor.find().findNextMatch();
    EXPECT_EQ(editor.find().currentMatchIndex(), 2);
    editor.find().findNextMatch();
    EXPECT_EQ(editor.find().currentMatchIndex(), 0);
    editor.find().findPreviousMatch();
    EXPECT_EQ(editor.find().currentMatchIndex(), 2);
    // The text moves under the stale match ranges before the replace.
    editor.setSelectedRange({0, 0});
    type(QStringLiteral("XY "));
    editor.find().replaceCurrentMatch();
    EXPECT_EQ(editor.plainText(), QStringLiteral("XY cat dog cat bird cats"));
    editor.find().replaceAllMatches();
    EXPECT_EQ(editor.plainText(), QStringLiteral("XY cats dog cats bird catss"));
    editor.textView()->undo();
    EXPECT_EQ(editor.plainText(), QStringLiteral("XY cat dog cat bird cats"));
    EXPECT_FALSE(status.isEmpty());
}

// The text handed over after edits is the whole document's conversion, whatever the edits: typing
// anywhere, new and joined paragraphs, deletions across paragraphs, formatting of characters and
// paragraphs, Undo and Redo, also on a text whose paragraphs end in two characters.
TEST_F(RichTextEditorTest, TheTextHandedOverIsAlwaysTheWholeConversionAfterAnyEdits)
{
    AttributedString withStyles(QStringLiteral("Bold start"));
    withStyles.addAttribute({0, 4}, attributeKeys::chapterHeadingParagraph, true);
    withStyles.append(AttributedString(QStringLiteral("\nA second paragraph.\n\nAfter an empty one.")));
    withStyles.setParagraphStyle({11, 5}, [] { ParagraphStyle s; s.alignment = TextAlignment::center; return s; }());
    const AttributedString starts[] = {withStyles, AttributedString(QStringLiteral("First\r\nSecond\r\nThird"))};
    std::mt19937 random(67);
    const auto pick = [&](int bound) { return bound <= 0 ? 0 : int(random() % unsigned(bound + 1)); };
    for (const AttributedString& start : starts) {
        setText(start);
        for (int step = 0; step < 300; ++step) {
            const int length = editor.document()->characterCount() - 1;
            const int at = pick(length);
            const int span = std::min(pick(12), length - at);
            switch (random() % 8) {
            case 0: editor.setSelectedRange({at, 0}); type(QStringLiteral("word ")); break;
            case 1: editor.setSelectedRange({at, 0}); key(Qt::Key_Return); break;
            case 2: editor.setSelectedRange({at, span}); key(Qt::Key_Backspace); break;
            case 3: editor.setSelectedRange({at, span}); key(Qt::Key_B, Qt::ControlModifier); break;
            case 4: editor.setSelectedRange({at, span}); editor.applyAlignment(TextAlignment::right); break;
            case 5: key(Qt::Key_Z, Qt::ControlModifier); break;
            case 6: key(Qt::Key_Y, Qt::ControlModifier); break;
            default: editor.setSelectedRange({at, span}); key(Qt::Key_I, Qt::ControlModifier); break;
            }
            if (step % 3 == 0) {
                ASSERT_EQ(text(), docText()) << "step " << step << " of " << start.string().toStdString();
            }
        }
        ASSERT_EQ(text(), docText());
    }
}

// Each edit reaches the host inside its own keystroke, before the edit report and with no turn
// of the event loop: a save asking right after finds nothing held back.
TEST_F(RichTextEditorTest, HostReplacementClearsUndoAndEachEditIsHandedOverAtOnce)
{
    QStringList heard;
    std::optional<AttributedString> last;
    QObject::connect(&editor, &RichTextEditor::attributedTextChanged, &editor, [&](const AttributedString& t) {
        heard << QStringLiteral("text ") + t.string();
        last = t;
    });
    QObject::connect(&editor, &RichTextEditor::textEdited, &editor, [&] { heard << QStringLiteral("edited"); });
    type(QStringLiteral("ab"));
    key(Qt::Key_Backspace);
    type(QStringLiteral("bc"));
    EXPECT_FALSE(editor.hasPendingSync());
    EXPECT_EQ(heard, (QStringList{QStringLiteral("text a"), QStringLiteral("edited"), QStringLiteral("text ab"),
                                  QStringLiteral("edited"), QStringLiteral("text a"), QStringLiteral("edited"),
                                  QStringLiteral("text ab"), QStringLiteral("edited"), QStringLiteral("text abc"),
                                  QStringLiteral("edited")}));
    heard.clear();
    PendingEditorContentSyncQuery query(scope, true);
    commands.post(CommandNames::queryPendingEditorContentSync, QVariant::fromValue(static_cast<QObject*>(&query)));
    EXPECT_FALSE(query.hasPendingSync());
    EXPECT_TRUE(heard.isEmpty());
    // A change of format alone and its undo are handed over the same way.
    const auto boldAtStart = [&] { return last && last->attributes(0).font && last->attributes(0).font->bold; };
    editor.setSelectedRange({0, 3});
    editor.toggleBold();
    EXPECT_EQ(heard, (QStringList{QStringLiteral("text abc"), QStringLiteral("edited")}));
    EXPECT_TRUE(boldAtStart());
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(heard.size(), 4);
    EXPECT_FALSE(boldAtStart());
    EXPECT_FALSE(editor.hasPendingSync());

    // Same plain text (composed differently): nothing is replaced, undo stays.
    editor.setAttributedText(AttributedString(QStringLiteral("abc")));
    EXPECT_TRUE(editor.document()->isUndoAvailable());
    editor.setSelectedRange({1, 1});
    editor.setAttributedText(AttributedString(QStringLiteral("restored text")));
    EXPECT_EQ(editor.plainText(), QStringLiteral("restored text"));
    EXPECT_FALSE(editor.document()->isUndoAvailable());
    EXPECT_EQ(editor.selectedRange(), (TextRange{1, 1}));
}

TEST_F(RichTextEditorTest, FinishedMisspelledWordsGetAnUnderlineThatIsNeverSaved)
{
    // A slip the editor does not put right itself: no suggestion swaps two of its letters.
    EditorSpellHighlighter highlighter(editor, [](const QString& word) { return word != QStringLiteral("thw"); });
    type(QStringLiteral("thw cat "));
    ASSERT_TRUE(mirefell::test::pumpUntil([&] { return !editor.misspelledRanges().empty(); }, 2000));
    EXPECT_EQ(editor.misspelledRanges().front(), (TextRange{0, 3}));
    text().enumerateRuns({0, text().length()}, [](const TextAttributes& a, TextRange) { EXPECT_FALSE(a.underlineStyle); });
    // Editing the word takes the mark away; finishing it correctly leaves none.
    editor.setSelectedRange({3, 0});
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    type(QStringLiteral("he"));
    // Nothing to wait for: past the highlighter's pause, no mark may come back.
    QTest::qWait(150);
    EXPECT_TRUE(editor.misspelledRanges().empty());
}

// A word finished and at once taken back (the space and letters deleted) is being edited again:
// it keeps no mark, however soon the deletion follows the finishing key.
TEST_F(RichTextEditorTest, AWordTakenBackRightAfterItWasFinishedIsNotMarked)
{
    EditorSpellHighlighter highlighter(editor, [](const QString& word) { return word == QStringLiteral("cat"); });
    const struct {
        const char* typed;
        int deleted;
        const char* left;
    } cases[] = {{"cat xqzt ", 2, "cat xqz"}, {"cat kfw ", 1, "cat kfw"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        setText(AttributedString());
        type(QString::fromLatin1(c.typed));
        for (int i = 0; i < c.deleted; ++i)
            key(Qt::Key_Backspace);
        ASSERT_EQ(editor.plainText(), QString::fromLatin1(c.left));
        // Nothing to wait for: past the highlighter's pause, no mark may come.
        QTest::qWait(4 * EditorSpellHighlighter::delayMilliseconds);
        EXPECT_TRUE(editor.misspelledRanges().empty()) << editor.misspelledRanges().size();
    }
}

// A long insertion is checked a slice at a time, to its last word, and an edit made while the
// slices run moves what is still to be checked along with the text.
TEST_F(RichTextEditorTest, ALongInsertionIsCheckedToItsLastWord)
{
    EditorSpellHighlighter highlighter(editor, [](const QString& word) { return word != QStringLiteral("teh"); });
    QStringList words;
    for (int i = 0; i < 3 * EditorSpellHighlighter::wordsPerSlice; ++i)
        words << (i % 100 == 99 ? QStringLiteral("teh") : QStringLiteral("cat"));
    editor.insertTextAtCursor(words.join(u' '));
    // The first slice is under way before the edit: the time is what is tested.
    QTest::qWait(EditorSpellHighlighter::delayMilliseconds + 10);
    editor.setSelectedRange({0, 0});
    editor.insertTextAtCursor(QStringLiteral("A\n"));
    ASSERT_TRUE(mirefell::test::pumpUntil([&] { return editor.misspelledRanges().size() == 12; }, 3000));
    const QString shown = editor.plainText();
    for (const TextRange& r : editor.misspelledRanges())
        EXPECT_EQ(shown.mid(r.location, r.length), QStringLiteral("teh")) << r.location;
}

// Paragraph direction comes from each paragraph's first strong character, also after the
// editor stated left-to-right for a text without any right-to-left letters.
TEST_F(RichTextEditorTest, ParagraphDirectionFollowsRightToLeftTextTypedOrFilled)
{
    const auto direction = [this](int block) { return editor.document()->findBlockByNumber(block).textDirection(); };
    const auto laidOut = [this](int block) {
        QApplication::processEvents();
        return editor.document()->findBlockByNumber(block).layout()->textOption().textDirection();
    };

    setText(AttributedString(QStringLiteral("First line\nSecond line")));
    EXPECT_EQ(direction(0), Qt::LeftToRight);
    EXPECT_EQ(direction(1), Qt::LeftToRight);

    // Hebrew typed at the start of the second paragraph turns that paragraph, and only it.
    editor.setSelectedRange({11, 0});
    // Letters outside ASCII come as key events that carry their text.
    for (const QChar letter : QStringLiteral("שלום ")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(letter));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(letter));
        QApplication::sendEvent(editor.textView(), &press);
        QApplication::sendEvent(editor.textView(), &release);
    }
    ASSERT_EQ(editor.plainText(), QStringLiteral("First line\nשלום Second line"));
    EXPECT_EQ(direction(1), Qt::RightToLeft);
    EXPECT_EQ(laidOut(1), Qt::RightToLeft);
    EXPECT_EQ(direction(0), Qt::LeftToRight);
    // Taken back, the paragraph reads left to right again.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.plainText(), QStringLiteral("First line\nSecond line"));
    EXPECT_EQ(direction(1), Qt::LeftToRight);

    // A text put in with Arabic in its first paragraph.
    setText(AttributedString(QStringLiteral("مرحبا بالعالم\nHello")));
    EXPECT_EQ(direction(0), Qt::RightToLeft);
    EXPECT_EQ(laidOut(0), Qt::RightToLeft);
    EXPECT_EQ(direction(1), Qt::LeftToRight);

    // Pasted right-to-left text into a left-to-right text; a paragraph opening with a letter of
    // a right-to-left script outside the basic plane (Adlam) counts as well.
    setText(AttributedString(QStringLiteral("One\nTwo")));
    editor.setSelectedRange({4, 0});
    QMimeData pasted;
    pasted.setText(QStringLiteral("𞤀𞤁 "));
    editor.textView()->pasteFrom(pasted);
    EXPECT_EQ(direction(1), Qt::RightToLeft);
    EXPECT_EQ(direction(0), Qt::LeftToRight);
}

// The continuous text shows no sign of a form feed of its own: each break gets a faint mark,
// beside the words of the line it ends or along the top of the line it opens, in light and
// dark alike; a text without breaks has none.
TEST_F(RichTextEditorTest, EveryPageBreakShowsAQuietMarkInLightAndDark)
{
    RichPasteTextView* view = editor.textView();
    const auto inkedPixels = [&](const QRect& area) {
        const QImage shot = view->viewport()->grab().toImage();
        const QColor base = view->palette().color(QPalette::Base);
        int inked = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                inked += std::abs(shot.pixelColor(x, y).lightness() - base.lightness()) > 40;
        return inked;
    };
    // The band right of the first line's words, and the band along the top of the second line.
    const auto besideFirstLine = [&] {
        QTextCursor c(view->document());
        c.setPosition(4);
        const QRect caret = view->cursorRect(c);
        return QRect(caret.right() + 24, caret.top(), view->viewport()->width() - caret.right() - 40, caret.height());
    };
    const auto topOfSecondParagraph = [&] {
        QTextCursor c(view->document());
        c.setPosition(view->document()->findBlockByNumber(1).position());
        const QRect caret = view->cursorRect(c);
        return QRect(caret.left() + 60, caret.top() - 1, view->viewport()->width() - caret.left() - 80, 3);
    };
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QPalette palette = view->palette();
        palette.setColor(QPalette::Base, dark ? QColor(30, 30, 30) : QColor(Qt::white));
        palette.setColor(QPalette::Text, dark ? QColor(230, 230, 230) : QColor(20, 20, 20));
        view->setPalette(palette);

        setText(AttributedString(QStringLiteral("One.\nTwo.")));
        ASSERT_TRUE(test::pumpUntil([&] { return view->document()->toPlainText() == QStringLiteral("One.\nTwo."); }));
        EXPECT_EQ(inkedPixels(besideFirstLine()), 0);
        EXPECT_EQ(inkedPixels(topOfSecondParagraph()), 0);

        setText(AttributedString(QStringLiteral("One.\f\nTwo.")));
        ASSERT_TRUE(test::pumpUntil([&] { return view->document()->toPlainText().contains(QChar(0x0C)); }));
        EXPECT_GT(inkedPixels(besideFirstLine()), 20);

        setText(AttributedString(QStringLiteral("One.\n\fTwo.")));
        ASSERT_TRUE(test::pumpUntil([&] { return view->document()->toPlainText().startsWith(QStringLiteral("One.\n\f")); }));
        EXPECT_GT(inkedPixels(topOfSecondParagraph()), 20);
    }
}

// Typing turns straight quotes and double hyphens typographic as they are typed, and each change
// is its own undo step: Undo right after it gives back exactly the keys typed.
TEST_F(RichTextEditorTest, TypedQuotesAndDashesTurnTypographicAndUndoGivesBackWhatWasTyped)
{
    const struct {
        const char* typed;
        const char16_t* shown;
    } cases[] = {
        {"\"Hi,\" she said.", u"\u201CHi,\u201D she said."},
        {"don't, 'tis", u"don\u2019t, \u2018tis"},
        {"(\"x\") and ['y']", u"(\u201Cx\u201D) and [\u2018y\u2019]"},
        {"then--gone", u"then\u2014gone"},
        {"a---b", u"a\u2014-b"},
        {"- item", u"- item"},
    };
    for (const auto& c : cases) {
        setText(AttributedString());
        type(QString::fromUtf8(c.typed));
        EXPECT_EQ(editor.plainText(), QString::fromUtf16(c.shown)) << c.typed;
    }

    // Undo right after a substitution: the straight quote, the two hyphens, as typed.
    const struct {
        const char* typed;
        const char* undone;
    } undos[] = {{"He said \"", "He said \""}, {"it'", "it'"}, {"wait--", "wait--"}};
    for (const auto& u : undos) {
        setText(AttributedString());
        type(QString::fromUtf8(u.typed));
        ASSERT_NE(editor.plainText(), QString::fromUtf8(u.typed)) << u.typed;
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(editor.plainText(), QString::fromUtf8(u.undone)) << u.typed;
    }

    // A quote in the middle of a word keeps the format of the character typed.
    setText(AttributedString());
    key(Qt::Key_B, Qt::ControlModifier); // nothing selected: no change
    TextAttributes bold;
    bold.font = TextFont{QString(), 13, true, false};
    setText(AttributedString(QStringLiteral("Bold"), bold));
    editor.setSelectedRange({4, 0});
    type(QStringLiteral("'s"));
    EXPECT_EQ(editor.plainText(), QString::fromUtf16(u"Bold\u2019s"));
    ASSERT_TRUE(docText().attributes(4).font);
    EXPECT_TRUE(docText().attributes(4).font->bold);
}

// A web address typed becomes a link once its word ends; the sentence's marks around it stay
// outside the link, and Undo right after takes the link back and leaves the text.
TEST_F(RichTextEditorTest, AWebAddressTypedBecomesALinkWhenItsWordEnds)
{
    const auto linkAt = [this](int position) { return docText().attributes(position).link; };
    type(QStringLiteral("See (https://example.com/a?b=1). "));
    const int start = int(editor.plainText().indexOf(u"https"));
    const int end = int(editor.plainText().indexOf(u")."));
    EXPECT_EQ(linkAt(start), QStringLiteral("https://example.com/a?b=1"));
    EXPECT_EQ(linkAt(end - 1), QStringLiteral("https://example.com/a?b=1"));
    EXPECT_FALSE(linkAt(start - 1));
    EXPECT_FALSE(linkAt(end));
    // The words typed after it are no part of the link.
    type(QStringLiteral("Next"));
    EXPECT_FALSE(linkAt(int(editor.plainText().size()) - 1));

    setText(AttributedString());
    type(QStringLiteral("www.example.org"));
    key(Qt::Key_Return);
    EXPECT_EQ(linkAt(0), QStringLiteral("http://www.example.org"));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.plainText(), QStringLiteral("www.example.org\n"));
    EXPECT_FALSE(linkAt(0));

    // Not addresses: nothing is linked.
    for (const char* typed : {"http:// ", "https://localhost ", "www. ", "javascript:alert(1) ", "mail@example.com "}) {
        setText(AttributedString());
        type(QString::fromLatin1(typed));
        bool linked = false;
        docText().enumerateRuns({0, docText().length()}, [&](const TextAttributes& a, TextRange) { linked = linked || a.link; });
        EXPECT_FALSE(linked) << typed;
    }
}

// A finished word is put right only when the slip is plain; the checker's answers decide.
TEST(TypingAutocorrection, OnlyAPlainSlipOfAnUnknownWordInSmallLettersIsPutRight)
{
    const QStringList known{QStringLiteral("the"), QStringLiteral("form"), QStringLiteral("from")};
    const std::map<QString, QStringList> guesses{
        {QStringLiteral("teh"), {QStringLiteral("the"), QStringLiteral("tech"), QStringLiteral("eh")}},
        {QStringLiteral("fomr"), {QStringLiteral("from"), QStringLiteral("form")}},
        {QStringLiteral("tihs"), {QStringLiteral("this"), QStringLiteral("tish")}}, // two swaps: not sure
        {QStringLiteral("frm"), {QStringLiteral("form"), QStringLiteral("from")}},  // no swap at all
        {QStringLiteral("Teh"), {QStringLiteral("The")}},
        {QStringLiteral("hte"), {QStringLiteral("the"), QStringLiteral("the")}},
    };
    const auto isKnown = [&](const QString& w) { return known.contains(w); };
    const auto suggest = [&](const QString& w) {
        const auto it = guesses.find(w);
        return it == guesses.end() ? QStringList() : it->second;
    };
    const struct {
        const char* word;
        std::optional<QString> corrected;
    } cases[] = {
        {"teh", QStringLiteral("the")}, {"hte", QStringLiteral("the")}, {"fomr", QStringLiteral("form")},
        {"tihs", std::nullopt},
        {"frm", std::nullopt},          {"Teh", std::nullopt},           {"the", std::nullopt},
        {"te", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(autocorrection::confidentCorrection(QString::fromLatin1(c.word), isKnown, suggest), c.corrected) << c.word;
}

// The continuous editor corrects a typed slip with the application's checker once its word ends,
// and Undo right after gives back the word as typed; a word the author told the checker to
// ignore, and a capitalised word (a name), stay as typed.
TEST_F(RichTextEditorTest, AFinishedSlipIsPutRightAndUndoGivesItBack)
{
    SpellChecker& checker = SpellChecker::shared();
    if (!checker.checkWordInSpellingLanguages(QStringLiteral("the"))
        || checker.checkWordInSpellingLanguages(QStringLiteral("teh")))
        GTEST_SKIP() << "no English dictionary on this machine";
    type(QStringLiteral("teh cat"));
    EXPECT_EQ(editor.plainText(), QStringLiteral("the cat"));
    setText(AttributedString());
    type(QStringLiteral("teh."));
    EXPECT_EQ(editor.plainText(), QStringLiteral("the."));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.plainText(), QStringLiteral("teh."));
    // The caret stayed after what was typed.
    type(QStringLiteral("x"));
    EXPECT_EQ(editor.plainText(), QStringLiteral("teh.x"));

    setText(AttributedString());
    type(QStringLiteral("Teh cat "));
    EXPECT_EQ(editor.plainText(), QStringLiteral("Teh cat "));

    checker.ignoreWord(QStringLiteral("teh"), 0);
    setText(AttributedString());
    type(QStringLiteral("teh "));
    checker.closeSpellDocument(0);
    EXPECT_EQ(editor.plainText(), QStringLiteral("teh "));
}

// Only keys typed are changed: a paste and a command put their text in as it stands.
TEST_F(RichTextEditorTest, PastedAndCommandedTextIsTakenAsItStands)
{
    const QString raw = QStringLiteral("\"Said\" -- it's teh http://example.com ");
    auto* plain = new QMimeData;
    plain->setText(raw);
    QApplication::clipboard()->setMimeData(plain);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor.plainText(), raw);
    setText(AttributedString());
    post(CommandNames::insertAIText, QVariantMap{{QStringLiteral("text"), raw}});
    EXPECT_EQ(editor.plainText(), raw);
    bool linked = false;
    docText().enumerateRuns({0, docText().length()}, [&](const TextAttributes& a, TextRange) { linked = linked || a.link; });
    EXPECT_FALSE(linked);
}

// The text sits 12 beside and 16 above the page's edge, inside the page's own background:
// nothing of another colour runs beside it; putting a text in keeps the inset and leaves
// nothing to undo.
TEST_F(RichTextEditorTest, TheTextSitsInsideThePageAtItsInset)
{
    ParagraphStyle flush;
    TextAttributes a;
    a.paragraphStyle = flush;
    setText(AttributedString(QStringLiteral("Words"), a));
    RichPasteTextView* view = editor.textView();
    EXPECT_EQ(view->viewport()->geometry().left(), view->frameWidth());
    EXPECT_EQ(view->viewport()->width(), view->width() - 2 * view->frameWidth()
                                              - (view->verticalScrollBar()->isVisible() ? view->verticalScrollBar()->width() : 0));
    QTextCursor start(editor.document());
    const QRect caret = view->cursorRect(start);
    EXPECT_NEAR(caret.left(), RichPasteTextView::textInsetHorizontal, 1.5);
    EXPECT_NEAR(caret.top(), RichPasteTextView::textInsetVertical, 1.5);
    EXPECT_FALSE(editor.document()->isUndoAvailable());
    EXPECT_TRUE(view->autoFillBackground());
}

// "applyFontChange" sets one font over the whole selection: every run's font is replaced, its
// weight, slant and size with it, and Undo gives them all back; a name no installed font has is
// the system font.
TEST_F(RichTextEditorTest, AFontChangeSetsOneFontOverTheSelection)
{
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    const QString family = families.contains(QStringLiteral("Liberation Serif")) ? QStringLiteral("Liberation Serif") : families.first();
    TextAttributes heading;
    heading.font = TextFont{QStringLiteral("Serif"), 24, true, false};
    TextAttributes slanted;
    slanted.font = TextFont{QStringLiteral("Serif"), 13, false, true};
    AttributedString start(QStringLiteral("Title"), heading);
    start.append(AttributedString(QStringLiteral(" and words"), slanted));
    const auto fontChange = [this](const QString& name) {
        post(CommandNames::applyFontChange, QVariantMap{{QStringLiteral("fontName"), name}, {QStringLiteral("fontSize"), 18.0}});
    };
    const struct {
        QString name;
        QString family;
    } cases[] = {{family, family}, {QStringLiteral("No Such Face Anywhere"), QString()}, {QStringLiteral("System"), QString()}};
    for (const auto& c : cases) {
        setText(start);
        const AttributedString before = docText();
        editor.setSelectedRange({0, start.length()});
        fontChange(c.name);
        for (int i = 0; i < start.length(); ++i) {
            const auto font = docText().attributes(i).font;
            ASSERT_TRUE(font) << c.name.toStdString() << " at " << i;
            EXPECT_EQ(*font, (TextFont{c.family, 18, false, false})) << c.name.toStdString() << " at " << i;
        }
        editor.textView()->undo();
        EXPECT_EQ(docText(), before) << c.name.toStdString();
    }
}

// "highlightRange" tints a range that ends at the text's end at most, in yellow at alpha 0.3,
// and lights it up for a moment (the find indicator); one character further does nothing.
TEST_F(RichTextEditorTest, TheRangeHighlightIsATintWithABriefIndicator)
{
    setText(AttributedString(QStringLiteral("Some words")));
    const auto highlight = [this](int location, int length) {
        post(CommandNames::highlightRange,
             QVariantMap{{QStringLiteral("range"), QVariantMap{{QStringLiteral("location"), location}, {QStringLiteral("length"), length}}}});
    };
    highlight(5, 6);
    EXPECT_FALSE(editor.findIndicator());
    highlight(5, 5);
    const auto tinted = [this](double alpha) {
        for (const auto& s : editor.textView()->extraSelections()) {
            if (s.cursor.selectionStart() == 5 && s.cursor.selectionEnd() == 10 && s.format.background().style() != Qt::NoBrush
                && std::abs(s.format.background().color().alphaF() - alpha) < 0.01)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(tinted(0.3));
    ASSERT_TRUE(editor.findIndicator());
    EXPECT_EQ(*editor.findIndicator(), (TextRange{5, 5}));
    ASSERT_TRUE(mirefell::test::pumpUntil([&] { return !editor.findIndicator(); }, 3000));
    EXPECT_TRUE(tinted(0.3));
    EXPECT_EQ(editor.plainText(), QStringLiteral("Some words"));
}

// The assistant's text goes in where the caret is; the keyboard stays where the author has it.
TEST_F(RichTextEditorTest, TheAssistantsTextLeavesTheKeyboardWhereItIs)
{
    QWidget window;
    auto* field = new QLineEdit(&window);
    editor.setParent(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    ASSERT_TRUE(mirefell::test::pumpUntil([&] { return field->hasFocus(); }));
    setText(AttributedString(QStringLiteral("one two")));
    editor.setSelectedRange({4, 3});
    post(CommandNames::replaceSelectionWithAIText, QVariantMap{{QStringLiteral("text"), QStringLiteral("three")}});
    post(CommandNames::insertAIText, QVariantMap{{QStringLiteral("text"), QStringLiteral("!")}});
    EXPECT_EQ(editor.plainText(), QStringLiteral("one three!"));
    EXPECT_TRUE(field->hasFocus());
    editor.setParent(nullptr);
}

// Line spacing is one figure for the whole text, measured on the view's own font, whatever size a
// paragraph's letters are; each paragraph keeps its alignment and indents.
TEST_F(RichTextEditorTest, LineSpacingIsMeasuredOnTheViewsFontForEveryParagraph)
{
    TextAttributes heading;
    heading.font = TextFont{QStringLiteral("Serif"), 24, true, false};
    TextAttributes body;
    body.font = TextFont{QStringLiteral("Serif"), 13, false, false};
    AttributedString start(QStringLiteral("Title\n"), heading);
    start.append(AttributedString(QStringLiteral("Some words."), body));
    start.setParagraphStyle({0, 6}, [] { ParagraphStyle s; s.alignment = TextAlignment::center; return s; }());
    start.setParagraphStyle({6, 11}, [] { ParagraphStyle s; s.firstLineHeadIndent = 36; return s; }());
    setText(start);
    const double viewSize = editor.document()->defaultFont().pointSizeF();
    const double base = viewSize > 0 ? viewSize : 12;

    post(CommandNames::applyLineSpacing, QVariantMap{{QStringLiteral("multiplier"), 1.5}});
    const AttributedString spaced = docText();
    const auto title = spaced.paragraphStyle({0, 6});
    const auto words = spaced.paragraphStyle({6, 11});
    ASSERT_TRUE(title && words);
    EXPECT_DOUBLE_EQ(title->lineSpacing, base * 0.5);
    EXPECT_DOUBLE_EQ(words->lineSpacing, base * 0.5);
    EXPECT_EQ(title->alignment, TextAlignment::center);
    EXPECT_EQ(words->firstLineHeadIndent, 36);
}
