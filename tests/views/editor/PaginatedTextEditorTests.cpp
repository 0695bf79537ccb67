// The paginated editor driven as an author drives it: real key events across page edges, page
// breaks through commands and Undo, find and replace over pages, zoom, paste, overlays, and the
// PDF of the same text with the same pages.

#include "platform/PrivateFolder.h"
#include "platform/Settings.h"
#include "platform/text/TextDocumentBridge.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/export/PDFExportService.h"
#include "services/editor/TextDocumentEditing.h"
#include "services/pages/PaginatedLayoutManager.h"
#include "support/OutsideReaders.h"
#include "support/Waiting.h"
#include "views/editor/PageContainerView.h"
#include "views/editor/PageSettingsView.h"
#include "theme/AppTheme.h"
#include "views/components/PlainTextButton.h"
#include "views/components/SegmentButton.h"
#include "views/editor/MarginPresetButton.h"
#include "theme/Appearance.h"
#include "theme/StyledButton.h"
#include "theme/ThemeLabel.h"
#include "theme/DocumentTypography.h"
#include "views/editor/PaginatedTextEditor.h"
#include "views/editor/ZoomToolbarView.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFileDialog>
#include <QLabel>
#include <QLoggingCategory>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QPaintEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <utility>

using namespace mirefell;
using mirefell::test::runForOutput;

namespace paginated_text_editor_tests {

const QString pagesScope = QStringLiteral("main-document-editor-PAGES");

QString prose(int paragraphs, const QString& tag = QStringLiteral("p"))
{
    QStringList list;
    for (int p = 0; p < paragraphs; ++p) {
        QStringList words;
        for (int i = 0; i < 45; ++i)
            words << QStringLiteral("%1%2w%3").arg(tag).arg(p).arg(i);
        list << words.join(u' ');
    }
    return list.join(u'\n');
}

class PaginatedTextEditorTest : public ::testing::Test {
protected:
    CommandCenter commands;
    Settings settings{QString()};
    PaginatedTextEditor editor{nullptr, &commands, &settings};
    PageContainerView* view = editor.container();
    PaginatedLayoutManager* layout = view->layoutManager();

    void SetUp() override
    {
        editor.setNotificationScopeID(pagesScope);
        editor.resize(900, 700);
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        view->setFocus();
    }

    void load(const QString& text)
    {
        editor.setAttributedText(AttributedString(text));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return view->hasPerformedInitialLayout() && layout->isLaidOutToEnd() && !view->isEditRefreshPending();
        }, 20000));
        test::runQueuedWork();
    }
    int caret() const { return view->textCursor().position(); }
    void setCaret(int position)
    {
        QTextCursor c = view->textCursor();
        c.setPosition(position);
        view->setTextCursor(c);
    }
    int caretPage() const { return layout->caretPageIndex(caret()); }
    QString text() const { return TextDocumentEditing::plainText(*view->document()); }
    void post(const QLatin1String& name) { commands.post(name, pagesScope); }
};

} // namespace paginated_text_editor_tests

using namespace paginated_text_editor_tests;

TEST_F(PaginatedTextEditorTest, TypingAcrossAPageEdgeAddsAPageAndUndoTakesItAway)
{
    // The most paragraphs that fit on the first page, the caret at the end of its text.
    int fitting = 1;
    while (fitting < 200) {
        load(prose(fitting + 1));
        if (view->pageCount() > 1)
            break;
        ++fitting;
    }
    load(prose(fitting));
    ASSERT_EQ(view->pageCount(), 1);
    setCaret(view->document()->characterCount() - 1);
    int typed = 0;
    while (view->pageCount() == 1 && typed < 20) {
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClicks(view, QStringLiteral("Another line typed at the bottom of the page"));
        test::runQueuedWork();
        ++typed;
    }
    EXPECT_EQ(view->pageCount(), 2);
    EXPECT_EQ(caretPage(), 1);
    EXPECT_EQ(view->activePageIndex(), 1);
    EXPECT_TRUE(text().endsWith(QStringLiteral("bottom of the page")));
    EXPECT_EQ(layout->characterRange(1).location + layout->characterRange(1).length, int(text().size()));
    // Undo walks it all back: one page again.
    for (int i = 0; i < 200 && view->document()->isUndoAvailable(); ++i)
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(test::pumpUntil([&] { return view->pageCount() == 1; }));
    EXPECT_EQ(view->pageCount(), 1);
    EXPECT_EQ(text(), prose(fitting));
}

// The desktop's "do not blink" (a flash time of 0) gives a steady caret, which also lets the
// editor rest; any other flash time blinks.
TEST_F(PaginatedTextEditorTest, TheCaretBlinksOnlyWhenTheDesktopSaysSo)
{
    load(QStringLiteral("The tide came in."));
    const int before = QApplication::cursorFlashTime();
    view->setFocus();
    view->activateWindow();
    for (const int flashTime : {0, 1000, 0}) {
        SCOPED_TRACE(flashTime);
        QApplication::setCursorFlashTime(flashTime);
        view->clearFocus();
        view->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, 2000));
        EXPECT_EQ(view->isCaretBlinking(), flashTime > 0);
    }
    QApplication::setCursorFlashTime(before);
}

// Records the area of each paint a widget gets.
struct PaintRecorder : QObject {
    std::vector<QRect> painted;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted.push_back(static_cast<QPaintEvent*>(event)->region().boundingRect());
        return false;
    }
};

// A page full of text at rest: each blink repaints the caret and the few pixels around it, never
// the page.
TEST_F(PaginatedTextEditorTest, TheCaretsBlinkRepaintsOnlyTheCaret)
{
    load(prose(30));
    const int before = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(400);
    view->clearFocus();
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus() && view->isCaretBlinking(); }, 2000));
    setCaret(300);
    QCoreApplication::processEvents(); // the move's own repaint goes by first
    PaintRecorder recorder;
    view->viewport()->installEventFilter(&recorder);
    const bool blinked = QTest::qWaitFor([&] { return recorder.painted.size() >= 3; }, 10000);
    view->viewport()->removeEventFilter(&recorder);
    QApplication::setCursorFlashTime(before);
    ASSERT_TRUE(blinked);
    const QRect caret = view->caretRect(view->textCursor());
    const QRect reach = caret.adjusted(-8, -8, 8, 8);
    for (const QRect& painted : recorder.painted) {
        EXPECT_TRUE(reach.contains(painted)) << painted.x() << "," << painted.y() << " " << painted.width() << "x"
                                             << painted.height() << " caret " << caret.x() << "," << caret.y();
    }
}

TEST_F(PaginatedTextEditorTest, ArrowKeysCarryTheCaretAcrossPagesKeepingItsColumn)
{
    load(prose(40));
    ASSERT_GE(view->pageCount(), 3);
    // One character into the first line of page 2, Up goes to the line above it on page 1, at
    // that column, and Down comes back.
    const int start = layout->characterRange(1).location;
    setCaret(start + 1);
    const double x = layout->caretRect(caret()).left();
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(caretPage(), 0);
    EXPECT_LT(caret(), start);
    EXPECT_NEAR(layout->caretRect(caret()).left(), x, 12);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(caretPage(), 1);
    EXPECT_EQ(caret(), start + 1);
    // Further into that line, Up stays on page 2: it goes to the start of the page's text, and
    // only the next Up leaves for page 1.
    setCaret(start + 6);
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(caretPage(), 1);
    EXPECT_EQ(caret(), start);
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(caretPage(), 0);
    // Ctrl+End and Ctrl+Home go to the end and the start of the whole text, as in the
    // continuous editor.
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(caret(), int(text().size()));
    EXPECT_EQ(caretPage(), view->pageCount() - 1);
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(caret(), 0);
    EXPECT_EQ(caretPage(), 0);
    // The view follows the caret: its line is inside the viewport.
    const QRect shown = view->caretRect(view->textCursor());
    EXPECT_TRUE(view->viewport()->rect().contains(shown)) << shown.y();
}

// Up from the very start of a page goes to the end of the previous page's text, not to the start
// of its last line; one character further in, Up keeps the column as usual.
TEST_F(PaginatedTextEditorTest, UpFromTheStartOfAPageLandsAtTheEndOfThePreviousPage)
{
    load(prose(40));
    ASSERT_GE(view->pageCount(), 3);
    const TextRange first = layout->characterRange(0);
    const int start = layout->characterRange(1).location;
    const QString all = text();
    int end = first.location + first.length;
    while (end > first.location && (all.at(end - 1) == u' ' || all.at(end - 1) == u'\n'))
        --end;
    setCaret(start);
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(caretPage(), 0);
    EXPECT_EQ(caret(), end);

    // Selecting upwards never leaves the page: there is nothing above its start on it.
    setCaret(start);
    QTest::keyClick(view, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(view->textCursor().selectionStart(), start);
    EXPECT_EQ(view->textCursor().selectionEnd(), start);

    // After a page break: the start of the next page's text counts as the page's start.
    load(QStringLiteral("First page words.\nSecond page words."));
    setCaret(18);
    post(QLatin1String(CommandNames::insertPageBreak));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->pageCount() == 2; }, 5000));
    ASSERT_EQ(caretPage(), 1);
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(caretPage(), 0);
    EXPECT_EQ(caret(), 17);
}

// Shift+Up and Shift+Down extend the selection a line at a time, and never onto another page:
// from the page's first line Shift+Up reaches the start of its text, from its last line
// Shift+Down the end of it, and further presses change nothing.
TEST_F(PaginatedTextEditorTest, ShiftUpAndDownKeepTheSelectionOnItsPage)
{
    load(prose(40));
    ASSERT_GE(view->pageCount(), 3);
    const TextRange second = layout->characterRange(1);
    setCaret(second.location + 6);
    QTest::keyClick(view, Qt::Key_Down);
    const int anchor = caret();
    ASSERT_EQ(caretPage(), 1);
    QTest::keyClick(view, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(view->textCursor().position(), second.location + 6) << "one line up, same column";
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(view, Qt::Key_Up, Qt::ShiftModifier);
        EXPECT_EQ(view->textCursor().position(), second.location);
        EXPECT_EQ(view->textCursor().anchor(), anchor);
    }
    // Down again, over the anchor and to the page's last line: the selection stops at its end.
    int last = -1;
    for (int i = 0; i < 200 && view->textCursor().position() != last; ++i) {
        last = view->textCursor().position();
        QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
        ASSERT_LE(view->textCursor().position(), second.location + second.length);
    }
    const int end = view->textCursor().position();
    EXPECT_GE(end, second.location + second.length - 1);
    EXPECT_EQ(layout->pageIndex(end - 1), 1);
    EXPECT_EQ(view->textCursor().anchor(), anchor);
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(view->textCursor().position(), end);
}

TEST_F(PaginatedTextEditorTest, PageBreakCommandsStartAndRemoveAPageAsOneUndoStep)
{
    load(QStringLiteral("First paragraph.\nSecond paragraph.\nThird paragraph."));
    setCaret(17); // start of "Second"
    post(CommandNames::insertPageBreak);
    ASSERT_TRUE(test::pumpUntil([&] { return view->pageCount() == 2; }));
    EXPECT_EQ(view->pageCount(), 2);
    const int second = int(text().indexOf(QStringLiteral("Second")));
    EXPECT_EQ(layout->pageIndex(second), 1);
    EXPECT_EQ(layout->pageIndex(second - 2), 0);
    EXPECT_EQ(layout->characterRange(1).location, second - 1); // the page break opens the page
    EXPECT_TRUE(editor.attributedText().string().contains(QChar(0x000C)));

    post(CommandNames::removePageBreak);
    ASSERT_TRUE(test::pumpUntil([&] { return view->pageCount() == 1; }));
    EXPECT_EQ(view->pageCount(), 1);
    EXPECT_FALSE(text().contains(QChar(0x000C)));
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(test::pumpUntil([&] { return view->pageCount() == 2; }));
    EXPECT_EQ(view->pageCount(), 2);
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(test::pumpUntil([&] { return view->pageCount() == 1; }));
    EXPECT_EQ(view->pageCount(), 1);
    EXPECT_EQ(text(), QStringLiteral("First paragraph.\nSecond paragraph.\nThird paragraph."));

    // A scene break goes in as one step too.
    setCaret(17);
    post(CommandNames::insertSceneBreak);
    EXPECT_NE(text(), QStringLiteral("First paragraph.\nSecond paragraph.\nThird paragraph."));
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text(), QStringLiteral("First paragraph.\nSecond paragraph.\nThird paragraph."));
}

TEST_F(PaginatedTextEditorTest, FindAndReplaceReachEveryPageAndStayOverlays)
{
    QString body = prose(60);
    body.replace(QStringLiteral("p5w3 "), QStringLiteral("lantern "));
    body.replace(QStringLiteral("p55w3 "), QStringLiteral("lantern "));
    body.replace(QStringLiteral("p30w3 "), QStringLiteral("lantern "));
    load(body);
    ASSERT_GE(view->pageCount(), 4);
    editor.find().setFindQuery({QStringLiteral("lantern"), QStringLiteral("lamp"), false, false});
    editor.find().highlightMatches(true);
    ASSERT_EQ(editor.find().findStatus().matchCount, 3);
    editor.find().findNextMatch();
    editor.find().findNextMatch();
    // The third match is on a far page; the view scrolled there.
    const TextRange current = editor.find().highlightedRanges()[size_t(editor.find().currentMatchIndex())];
    EXPECT_GE(layout->pageIndex(current.location), 3);
    QTextCursor at(view->document());
    at.setPosition(current.location);
    EXPECT_TRUE(view->viewport()->rect().intersects(view->caretRect(at)));
    // Marks are overlays: the document's attributes are untouched.
    EXPECT_FALSE(editor.attributedText().string().isEmpty());
    for (const auto& run : editor.attributedText().runs())
        EXPECT_FALSE(run.attributes->backgroundColor.has_value());

    editor.find().replaceAllMatches();
    EXPECT_EQ(text().count(QStringLiteral("lamp")), 3);
    EXPECT_EQ(text().count(QStringLiteral("lantern")), 0);
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text().count(QStringLiteral("lantern")), 3);

    // "highlightRange" marks without writing a background into the text, and clears.
    commands.post(CommandNames::highlightRange, pagesScope,
                  QVariantMap{{QStringLiteral("range"), QVariantMap{{QStringLiteral("location"), 10},
                                                                    {QStringLiteral("length"), 5}}}});
    EXPECT_FALSE(view->extraSelections().isEmpty());
    for (const auto& run : editor.attributedText().runs())
        EXPECT_FALSE(run.attributes->backgroundColor.has_value());
    post(CommandNames::clearHighlight);
}

TEST_F(PaginatedTextEditorTest, ZoomClampsMapsClicksAndFollowsTheToolbar)
{
    load(prose(30));
    QSignalSpy zooms(view, &PageContainerView::zoomChanged);
    struct Case {
        double set;
        double stored;
    };
    for (const Case& c : {Case{3, 2.0}, Case{0.1, 0.5}, Case{1.25, 1.25}}) {
        view->setZoomLevel(c.set);
        EXPECT_DOUBLE_EQ(view->zoomLevel(), c.stored);
        EXPECT_DOUBLE_EQ(editor.zoomToolbar()->zoomLevel(), c.stored);
    }
    const int reported = int(zooms.count());
    view->setZoomLevel(1.25);
    EXPECT_EQ(zooms.count(), reported);
    view->setZoomLevel(1.95);
    view->zoomIn();
    EXPECT_DOUBLE_EQ(view->zoomLevel(), 2.0);
    view->setZoomLevel(0.55);
    view->zoomOut();
    EXPECT_DOUBLE_EQ(view->zoomLevel(), 0.5);
    EXPECT_DOUBLE_EQ(settings.value<double>(QStringLiteral("paginatedEditorZoomLevel"), 0), 0.5);

    // A click lands on the character drawn under the pointer at any zoom.
    for (double zoom : {0.5, 1.0, 2.0}) {
        view->setZoomLevel(zoom);
        view->verticalScrollBar()->setValue(0);
        const int target = 200;
        const QRectF r = layout->caretRect(target);
        const QPoint at = view->viewportPoint(QPointF(r.left() + 0.5, r.center().y())).toPoint();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_NEAR(caret(), target, 1) << zoom;
    }
    // The toolbar's buttons and the fit command drive the pages.
    view->setZoomLevel(1.0);
    QTest::mouseClick(editor.zoomToolbar()->zoomInButton(), Qt::LeftButton);
    EXPECT_NEAR(view->zoomLevel(), 1.1, 1e-9);
    EXPECT_TRUE(editor.zoomToolbar()->resetButton()->isEnabled());
    QTest::mouseClick(editor.zoomToolbar()->resetButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(view->zoomLevel(), 1.0);
    EXPECT_FALSE(editor.zoomToolbar()->resetButton()->isEnabled());
    post(CommandNames::zoomFitToWidth);
    // The page and its insets fill the width at the screen's points-to-pixels scale.
    EXPECT_NEAR(view->zoomLevel(),
                std::clamp(view->viewport()->width() / ((612.0 + 80) * DocumentTypography::screenPixelsPerPoint()), 0.5, 2.0),
                1e-9);
    EXPECT_EQ(ZoomToolbarView::zoomPercentage(0.125), QStringLiteral("13%"));
    EXPECT_EQ(ZoomToolbarView::zoomPercentage(0.994), QStringLiteral("99%"));
    EXPECT_EQ(ZoomToolbarView::zoomPercentage(0.995), QStringLiteral("100%"));
}

// A pasted page break stays a page break; every kind of line end arrives as a line break.
TEST_F(PaginatedTextEditorTest, PasteKeepsPageBreaksAndTurnsLineEndsIntoLineBreaks)
{
    load(QStringLiteral("Start."));
    setCaret(6);
    auto* rich = new QMimeData;
    rich->setData(QStringLiteral("text/rtf"),
                  QByteArrayLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}\\f0\\fs24 One\\page Two\\par}"));
    QApplication::clipboard()->setMimeData(rich);
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(test::pumpUntil([&] { return text().contains(QStringLiteral("Two")); }));
    EXPECT_TRUE(text().contains(QStringLiteral("One\fTwo"))) << text().toStdString();
    EXPECT_TRUE(test::pumpUntil([&] { return view->pageCount() == 2; })) << view->pageCount();

    QApplication::clipboard()->setText(QStringLiteral("a\r\nb\rc"));
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(text().contains(u'\r'));
    EXPECT_TRUE(text().contains(QStringLiteral("a\nb\nc")));
}

TEST_F(PaginatedTextEditorTest, PageSetupAppliesRefusesAndCancels)
{
    load(prose(30));
    const int letterPages = view->pageCount();
    {
        PageSettingsView sheet(editor.pageConfiguration());
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        sheet.orientationButton(PageOrientation::landscape)->click();
        QTest::mouseClick(sheet.presetButton(MarginPreset::custom), Qt::LeftButton);
        QLineEdit* top = sheet.marginField(0);
        top->setFocus();
        top->selectAll();
        QTest::keyClicks(top, QStringLiteral("8"));
        QTest::keyClick(top, Qt::Key_Tab);
        sheet.applyButton()->click();
        EXPECT_TRUE(sheet.errorLabel()->isVisibleTo(&sheet));
        EXPECT_FALSE(sheet.appliedConfiguration());
        top->setFocus();
        top->selectAll();
        QTest::keyClicks(top, QStringLiteral("1.5"));
        QTest::keyClick(top, Qt::Key_Tab);
        sheet.applyButton()->click();
        ASSERT_TRUE(sheet.appliedConfiguration());
        EXPECT_EQ(sheet.appliedConfiguration()->margins.top, 108);
        std::vector<PageConfiguration> reported;
        QObject listening;
        QObject::connect(&editor, &PaginatedTextEditor::pageConfigurationChanged, &listening,
                         [&](const PageConfiguration& c) { reported.push_back(c); });
        editor.setPageConfiguration(*sheet.appliedConfiguration());
        // The host keeps the setup with the document it shows.
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported.front().orientation, PageOrientation::landscape);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return layout->isLaidOutToEnd() && view->hasPerformedInitialLayout(); }));
    test::runQueuedWork();
    EXPECT_DOUBLE_EQ(layout->pageWidth(), 792);
    EXPECT_DOUBLE_EQ(layout->textAreaRect(0).height(), 612 - 108 - 72 - 24 - 8);
    EXPECT_GE(view->pageCount(), letterPages);
    EXPECT_FALSE(settings.contains(QStringLiteral("pageConfigurationData"))) << "the editor leaves storing its setup to the screen";
    {
        PageSettingsView sheet(editor.pageConfiguration());
        EXPECT_TRUE(sheet.presetButton(MarginPreset::custom)->isChecked());
        EXPECT_EQ(sheet.marginField(0)->text(), QStringLiteral("1.50"));
        sheet.pageNumbersToggle()->click();
        EXPECT_EQ(sheet.summaryLabel()->text().right(28), QStringLiteral("Page numbers are turned off."));
        sheet.reject();
        EXPECT_FALSE(sheet.appliedConfiguration());
    }
    EXPECT_TRUE(editor.pageConfiguration().showPageNumbers);
}

TEST_F(PaginatedTextEditorTest, LongManuscriptLoadsProgressivelyWhileTypingIsAnswered)
{
    QSignalSpy loading(view, &PageContainerView::loadingStateChanged);
    // The host hears of loading until the text is laid out to its end, while the pages drop
    // their veil as soon as the first of them show.
    QSignalSpy editorLoading(&editor, &PaginatedTextEditor::loadingStateChanged);
    editor.setAttributedText(AttributedString(prose(400)));
    ASSERT_FALSE(loading.isEmpty());
    EXPECT_TRUE(loading.first().first().toBool());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasPerformedInitialLayout(); }));
    EXPECT_FALSE(view->isLoading());
    EXPECT_TRUE(layout->isProgressiveLayoutPending());
    ASSERT_EQ(editorLoading.count(), 1);
    EXPECT_TRUE(editorLoading.first().first().toBool());
    EXPECT_GT(view->pageCount(), 10);
    setCaret(0);
    QTest::keyClicks(view, QStringLiteral("Early "));
    EXPECT_TRUE(text().startsWith(QStringLiteral("Early ")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !layout->isProgressiveLayoutPending(); }, 30000));
    EXPECT_TRUE(test::pumpUntil([&] { return editorLoading.count() == 2; }));
    ASSERT_EQ(editorLoading.count(), 2);
    EXPECT_FALSE(editorLoading.last().first().toBool());
    QTextDocument fresh;
    fresh.setPlainText(text());
    auto* full = new PaginatedLayoutManager(&fresh);
    EXPECT_TRUE(test::pumpUntil([&] { return view->pageCount() == full->pageCount(); }));
    EXPECT_EQ(view->pageCount(), full->pageCount());
}

TEST_F(PaginatedTextEditorTest, AParagraphWithoutBlanksShowsItsFirstPagesWhileTheRestIsLaidOut)
{
    // A list of digests pasted as one paragraph: no place a line may end.
    QString list = QStringLiteral("[");
    for (int i = 0; list.size() < 300000; ++i)
        list += QStringLiteral("\"%1\",").arg(
            QString::fromLatin1(QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha256).toHex()));
    editor.setAttributedText(AttributedString(list));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasPerformedInitialLayout(); }));
    // The first pages are there and drawn; the rest of the paragraph is still to come.
    EXPECT_TRUE(layout->isProgressiveLayoutPending());
    EXPECT_LT(layout->characterRange(layout->laidOutPageCount() - 1).end(), list.size() / 4);
    const QImage shown = view->viewport()->grab().toImage();
    int inked = 0;
    for (int y = 0; y < shown.height(); y += 2)
        for (int x = 0; x < shown.width(); x += 2)
            inked += shown.pixelColor(x, y).lightness() < 100 ? 1 : 0;
    EXPECT_GT(inked, 100);
    setCaret(0);
    QTest::keyClicks(view, QStringLiteral("Digests "));
    EXPECT_TRUE(text().startsWith(QStringLiteral("Digests [\"")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !layout->isProgressiveLayoutPending(); }, 60000));
    EXPECT_EQ(text(), QStringLiteral("Digests ") + list);
    QTextDocument fresh;
    fresh.setPlainText(text());
    auto* full = new PaginatedLayoutManager(&fresh);
    EXPECT_TRUE(test::pumpUntil([&] { return view->pageCount() == full->pageCount(); }));
    EXPECT_EQ(view->pageCount(), full->pageCount());
}

TEST_F(PaginatedTextEditorTest, PdfOfALongManuscriptHasTheEditorsPages)
{
    // Pages without header and footer bands: the editor's text area is then the printed one.
    PageConfiguration bandless = editor.pageConfiguration();
    bandless.headerFooterHeights = {0, 0, 0, 0};
    editor.setPageConfiguration(bandless);
    // Chapters that start on a new page, scene breaks and manual page breaks in a long text.
    QStringList parts;
    for (int chapter = 1; chapter <= 12; ++chapter) {
        parts << QStringLiteral("Chapter %1").arg(chapter);
        parts << prose(6 + chapter % 3, QStringLiteral("c%1s").arg(chapter));
        parts << QStringLiteral("* * *");
        parts << prose(4, QStringLiteral("c%1t").arg(chapter));
        if (chapter % 2 == 0)
            parts << QStringLiteral("\f") + prose(2, QStringLiteral("c%1u").arg(chapter));
        parts << QStringLiteral("\f");
    }
    load(parts.join(u'\n'));
    post(CommandNames::applyChapterPageBreaks);
    // The breaks are laid out again over later turns: the page count is final once that is done.
    ASSERT_TRUE(test::pumpUntil([&] {
        return text().count(QChar(0x000C)) >= 12 && layout->isLaidOutToEnd() && !layout->isProgressiveLayoutPending()
            && view->pageCount() == layout->pageCount();
    }));
    const int pages = view->pageCount();
    ASSERT_GE(pages, 20);
    EXPECT_GE(text().count(QChar(0x000C)), 12);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.pdf"));
    PDFExportService::ExportOptions options;
    options.title = QStringLiteral("Long Fixture");
    ASSERT_TRUE(PDFExportService::exportToPDF(editor.attributedText(), editor.pageConfiguration(), options, path));
    const QString info = runForOutput(QStringLiteral("pdfinfo"), {path}).value_or(QString());
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages)))) << info.toStdString();
    for (int page = 0; page < pages; ++page) {
        const QString pdfText = runForOutput(QStringLiteral("pdftotext"),
                                             {QStringLiteral("-f"), QString::number(page + 1), QStringLiteral("-l"),
                                              QString::number(page + 1), path, QStringLiteral("-")})
                                    .value_or(QString());
        const TextRange range = layout->characterRange(page);
        const QString firstWord =
            text().mid(range.location, range.length).simplified().section(u' ', 0, 0).remove(QChar(0x000C));
        if (firstWord.isEmpty())
            continue;
        EXPECT_EQ(pdfText.simplified().section(u' ', 0, 0), firstWord) << "page " << page + 1;
    }
}

TEST_F(PaginatedTextEditorTest, ThirtyThousandCharactersIsTheLastSynchronousLoad)
{
    struct Case {
        int length;
        bool progressive;
    };
    for (const Case& c : {Case{30000, false}, Case{30001, true}}) {
        QSignalSpy loading(view, &PageContainerView::loadingStateChanged);
        QString body = prose(200).left(c.length);
        editor.setAttributedText(AttributedString(body));
        EXPECT_EQ(!loading.isEmpty() && loading.first().first().toBool(), c.progressive) << c.length;
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasPerformedInitialLayout(); }));
        EXPECT_FALSE(view->isLoading());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !layout->isProgressiveLayoutPending(); }, 20000));
        // A second load before the first is paginated: only the second one counts.
        editor.setAttributedText(AttributedString(QStringLiteral("short")));
        editor.setAttributedText(AttributedString(body.left(100)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasPerformedInitialLayout(); }));
        EXPECT_EQ(text(), body.left(100));
        EXPECT_EQ(view->pageCount(), 1);
    }
}

TEST_F(PaginatedTextEditorTest, AnEmptyTextReportsItselfLaidOut)
{
    // A fresh editor given the empty text it already shows, then a text and the empty one again.
    for (const QString& body : {QString(), QStringLiteral("Some words."), QString()}) {
        load(body);
        EXPECT_EQ(view->pageCount(), 1);
        EXPECT_FALSE(view->isLoading());
        EXPECT_EQ(text(), body);
    }
}

TEST_F(PaginatedTextEditorTest, AccessibleCharacterRectanglesFollowTheZoom)
{
    load(prose(12));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view);
    ASSERT_TRUE(accessible);
    QAccessibleTextInterface* textInterface = accessible->textInterface();
    ASSERT_TRUE(textInterface);
    EXPECT_EQ(textInterface->characterCount(), int(text().size()));
    const int offset = 120;
    std::map<double, QRect> rects;
    for (double zoom : {0.5, 1.0, 2.0}) {
        view->setZoomLevel(zoom);
        view->verticalScrollBar()->setValue(0);
        const QRect r = textInterface->characterRect(offset);
        rects[zoom] = r;
        // Where the character is painted: the layout's rectangle, zoomed and placed on the page.
        const QRectF inLayout = layout->caretRect(offset);
        const QPoint expected = view->viewport()->mapToGlobal(view->viewportPoint(inLayout.topLeft()).toPoint());
        EXPECT_NEAR(r.left(), expected.x(), 1) << zoom;
        EXPECT_NEAR(r.top(), expected.y(), 1) << zoom;
        EXPECT_NEAR(r.height(), inLayout.height() * view->displayScale(), 1.5) << zoom;
        // A point inside it answers the same character.
        EXPECT_EQ(textInterface->offsetAtPoint(QPoint(r.left() + r.width() / 4, r.center().y())), offset) << zoom;
    }
    EXPECT_NEAR(rects[2.0].width(), 4 * rects[0.5].width(), 4);
    EXPECT_GT(rects[2.0].width(), rects[1.0].width());
}

TEST_F(PaginatedTextEditorTest, ExportToPdfAsksWhereAndWritesTheEditorsText)
{
    load(prose(40) + QStringLiteral("\f") + prose(3, QStringLiteral("after")));
    editor.setDocumentTitle(QStringLiteral("Harbour: Book 1"));
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("chosen.pdf"));
    QFile old(destination);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older file");
    old.close();

    QSignalSpy finished(&editor, &PaginatedTextEditor::pdfExportFinished);
    post(CommandNames::exportToPDF);
    auto* dialog = editor.findChild<QFileDialog*>(QStringLiteral("ExportToPDFDialog"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Export to PDF"));
    EXPECT_EQ(dialog->selectedFiles().value(0).section(u'/', -1), QStringLiteral("Harbour: Book 1.pdf"));
    dialog->setOption(QFileDialog::DontConfirmOverwrite); // the confirmation is the dialog's own
    dialog->selectFile(destination);
    static_cast<QDialog*>(dialog)->accept();
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(finished.first().at(0).toBool()) << finished.first().at(1).toString().toStdString();
    EXPECT_EQ(finished.first().at(1).toString(), destination);
    const QString info = runForOutput(QStringLiteral("pdfinfo"), {destination}).value_or(QString());
    // The editor's text on upright pages, filled inside the margins (the bands print over them).
    PageConfiguration printed = layout->pageConfiguration();
    printed.orientation = PageOrientation::portrait;
    printed.headerFooterHeights = {0, 0, 0, 0};
    std::unique_ptr<QTextDocument> copy(view->document()->clone());
    auto* printedLayout = new PaginatedLayoutManager(copy.get(), printed);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(printedLayout->pageCount()))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Harbour: Book 1")));
    // The private temporary folder is gone.
    EXPECT_TRUE(QDir(privateTemporaryRootPath()).entryList({QStringLiteral("Mirefell_PDFSave_*")}, QDir::Dirs).isEmpty());

    // Cancelling calls nothing; a place that cannot be written gives the failure.
    finished.clear();
    editor.exportWithSavePanel()->reject();
    test::runQueuedWork(); // a cancelled panel must report nothing: nothing to wait for
    EXPECT_TRUE(finished.isEmpty());
    QFileDialog* again = editor.exportWithSavePanel();
    again->selectFile(dir.filePath(QStringLiteral("missing/folder/x.pdf")));
    static_cast<QDialog*>(again)->accept();
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_FALSE(finished.first().at(0).toBool());
    EXPECT_FALSE(finished.first().at(1).toString().isEmpty());
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w))
            box->close();
}

// The sheet's two plain buttons read as links in the accent colour and do what they say: the
// submission defaults and the reset each bring back letter, portrait, normal margins and page
// numbers from 1 at the bottom centre.
TEST(PageSettingsView, TheSubmissionDefaultsAndTheResetAreAccentLinks)
{
    PageConfiguration wide;
    wide.orientation = PageOrientation::landscape;
    wide.showPageNumbers = false;
    const QString usual = QStringLiteral("Your document is set to Letter in portrait with the normal margin preset. "
                                         "Page numbers appear in the bottom center and start at 1.");
    for (const char* name : {"submissionDefaultsButton", "resetToDefaultButton"}) {
        SCOPED_TRACE(name);
        PageSettingsView sheet(wide);
        sheet.show();
        auto* link = sheet.findChild<PlainTextButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(link);
        EXPECT_EQ(link->color().resolve(link), AppTheme::Colors::accent.resolve(link));
        EXPECT_NE(sheet.summaryLabel()->text(), usual);
        QTest::mouseClick(link, Qt::LeftButton);
        EXPECT_EQ(sheet.summaryLabel()->text(), usual);
        sheet.applyButton()->click();
        ASSERT_TRUE(sheet.appliedConfiguration());
        EXPECT_EQ(sheet.appliedConfiguration()->orientation, PageOrientation::portrait);
        EXPECT_TRUE(sheet.appliedConfiguration()->showPageNumbers);
    }
}

namespace page_settings_look {

int distance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

QColor over(const QColor& below, const QColor& above, double opacity)
{
    const auto mix = [&](int b, int a) { return int(std::lround(b + (a - b) * opacity)); };
    return QColor(mix(below.red(), above.red()), mix(below.green(), above.green()), mix(below.blue(), above.blue()));
}

// The sheet as drawn, and a pixel of `widget` in it.
QColor pixelOf(const QImage& sheet, const QWidget* widget, QPoint at)
{
    return sheet.pixelColor(widget->mapTo(widget->window(), at));
}

// Restores the application palette after a test switches it.
struct PaletteGuard {
    QPalette before = QApplication::palette();
    ~PaletteGuard() { QApplication::setPalette(before); }
};

} // namespace page_settings_look

// Only the current margin preset is tinted and outlined in the accent colour, with its name in
// semibold; the others are clear with a faint outline. The tint follows a choice made with the
// keyboard, and Narrow, Custom and Return still apply 0.5 inch margins, light and dark.
TEST(PageSettingsView, OnlyTheCurrentMarginPresetIsTintedAndOutlined)
{
    using namespace page_settings_look;
    const PaletteGuard guard;
    const MarginPreset presets[] = {MarginPreset::normal, MarginPreset::narrow, MarginPreset::wide, MarginPreset::custom};
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::light ? "light" : "dark");
        QApplication::setPalette(Appearance::palette(scheme));
        PageSettingsView sheet{PageConfiguration()};
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        const auto expectCurrent = [&](MarginPreset current) {
            QApplication::processEvents();
            const QImage image = sheet.grab().toImage();
            for (const MarginPreset preset : presets) {
                SCOPED_TRACE(toRaw(preset).toStdString());
                auto* button = qobject_cast<MarginPresetButton*>(sheet.presetButton(preset));
                ASSERT_TRUE(button);
                const bool isCurrent = preset == current;
                EXPECT_EQ(button->isChecked(), isCurrent);
                EXPECT_EQ(button->nameLabel()->text(), toRaw(preset));
                EXPECT_EQ(button->nameLabel()->font().weight(), isCurrent ? QFont::DemiBold : QFont::Normal);
                EXPECT_EQ(button->descriptionLabel()->text(), description(preset));
                EXPECT_EQ(button->descriptionLabel()->font().pointSizeF(),
                          AppTheme::Typography::captionSmall().pointSizeF());
                EXPECT_EQ(button->descriptionLabel()->color().resolve(button),
                          AppTheme::Colors::textSecondary.resolve(button));
                const QColor panel = pixelOf(image, button, {-6, button->height() / 2});
                const QColor accent = AppTheme::Colors::accent.resolve(button);
                const QColor inside = pixelOf(image, button, {button->width() / 2, 3});
                const QColor edge = pixelOf(image, button, {0, button->height() / 2});
                if (isCurrent) {
                    EXPECT_LT(distance(inside, over(panel, accent, 0.15)), 12);
                    EXPECT_LT(distance(edge, accent), 40);
                } else {
                    EXPECT_LT(distance(inside, panel), 6) << "a clear background";
                    EXPECT_LT(distance(edge, over(panel, QColor(142, 142, 147), 0.3)), 30);
                    EXPECT_GT(distance(edge, accent), 100);
                }
            }
        };
        expectCurrent(MarginPreset::normal);
        sheet.presetButton(MarginPreset::narrow)->setFocus();
        QTest::keyClick(sheet.presetButton(MarginPreset::narrow), Qt::Key_Space);
        expectCurrent(MarginPreset::narrow);
        QTest::mouseClick(sheet.presetButton(MarginPreset::custom), Qt::LeftButton);
        expectCurrent(MarginPreset::custom);
        for (int side = 0; side < 4; ++side)
            EXPECT_EQ(sheet.marginField(side)->text(), QStringLiteral("0.50"));
        QTest::keyClick(&sheet, Qt::Key_Return);
        ASSERT_TRUE(sheet.appliedConfiguration());
        EXPECT_EQ(sheet.appliedConfiguration()->margins.left, 36);
        EXPECT_EQ(sheet.appliedConfiguration()->margins.top, 36);
    }
}

// Orientation is a segmented choice 180 points wide whose chosen segment is filled with the
// accent colour (plainly apart from the other in dark too), each with its orientation's symbol;
// Apply is the prominent button and Escape still leaves the configuration alone.
TEST(PageSettingsView, OrientationIsSegmentedAndApplyIsProminent)
{
    using namespace page_settings_look;
    const PaletteGuard guard;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::light ? "light" : "dark");
        QApplication::setPalette(Appearance::palette(scheme));
        PageSettingsView sheet{PageConfiguration()};
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        auto* portrait = qobject_cast<SegmentButton*>(sheet.orientationButton(PageOrientation::portrait));
        auto* landscape = qobject_cast<SegmentButton*>(sheet.orientationButton(PageOrientation::landscape));
        ASSERT_TRUE(portrait && landscape);
        EXPECT_EQ(portrait->parentWidget()->width(), 180);
        EXPECT_EQ(portrait->symbol(), iconName(PageOrientation::portrait));
        EXPECT_EQ(landscape->symbol(), iconName(PageOrientation::landscape));
        const auto expectChosen = [&](SegmentButton* chosen, SegmentButton* other) {
            QApplication::processEvents();
            const QImage image = sheet.grab().toImage();
            const QColor accent = AppTheme::Colors::accent.resolve(chosen);
            EXPECT_TRUE(chosen->isChecked());
            EXPECT_FALSE(other->isChecked());
            EXPECT_LT(distance(pixelOf(image, chosen, {8, 4}), accent), 30);
            EXPECT_GT(distance(pixelOf(image, other, {8, 4}), accent), 150);
        };
        expectChosen(portrait, landscape);
        QTest::mouseClick(landscape, Qt::LeftButton);
        expectChosen(landscape, portrait);
        EXPECT_EQ(sheet.form().orientation, PageOrientation::landscape);

        auto* apply = qobject_cast<StyledButton*>(sheet.applyButton());
        ASSERT_TRUE(apply);
        EXPECT_TRUE(std::holds_alternative<PrimaryButtonStyle>(apply->buttonStyle()));
        EXPECT_TRUE(apply->isDefault());
        QTest::keyClick(&sheet, Qt::Key_Escape);
        EXPECT_EQ(sheet.result(), QDialog::Rejected);
        EXPECT_FALSE(sheet.appliedConfiguration());
    }
}

// The size picker is at least 240 points wide and takes what the row leaves: the orientation
// picker beside it ends at the panel's inner edge, at the sheet's smallest, first and a wide size.
TEST(PageSettingsView, TheSizePickerTakesTheRestOfItsRow)
{
    PageSettingsView sheet{PageConfiguration()};
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    QComboBox* size = nullptr;
    for (QComboBox* box : sheet.findChildren<QComboBox*>())
        if (box->accessibleName() == QStringLiteral("Page Size"))
            size = box;
    auto* orientation = sheet.findChild<QWidget*>(QStringLiteral("orientationPicker"));
    ASSERT_TRUE(size && orientation);
    QWidget* panel = size->parentWidget();
    ASSERT_EQ(orientation->parentWidget(), panel);
    for (const int width : {580, 620, 900}) {
        SCOPED_TRACE(width);
        sheet.resize(width, 680);
        QApplication::processEvents();
        const QRect inner = panel->layout()->contentsRect();
        EXPECT_GE(size->width(), 240);
        EXPECT_EQ(size->geometry().left(), inner.left());
        EXPECT_EQ(orientation->geometry().left() - size->geometry().right() - 1, 16);
        EXPECT_EQ(orientation->geometry().right(), inner.right());
        EXPECT_EQ(orientation->width(), 180);
    }
}

TEST(ZoomToolbarView, NarrowHostShowsThePresetsMenu)
{
    ZoomToolbarView strip;
    strip.resize(strip.sizeHint());
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    EXPECT_FALSE(strip.isCompact());
    QSignalSpy chosen(&strip, &ZoomToolbarView::zoomLevelChosen);
    strip.setZoomLevel(0.5);
    EXPECT_FALSE(strip.zoomOutButton()->isEnabled());
    strip.setZoomLevel(2.0);
    EXPECT_FALSE(strip.zoomInButton()->isEnabled());
    strip.setZoomLevel(3.0);
    EXPECT_EQ(strip.percentageLabel()->text(), QStringLiteral("300%"));
    QTest::mouseClick(strip.zoomOutButton(), Qt::LeftButton);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_NEAR(chosen.last().first().toDouble(), 2.9, 1e-9);
    strip.resize(90, strip.height());
    ASSERT_TRUE(test::pumpUntil([&] { return strip.isCompact(); }));
    EXPECT_TRUE(strip.isCompact());
    strip.presetsButton()->menu()->actions().at(3)->trigger(); // "125%"
    EXPECT_DOUBLE_EQ(chosen.last().first().toDouble(), 1.25);
}

// Assistive technologies hear the zoom as the value of each control (the percentage; the
// presets menu "N percent" with its hint), not from the percentage text, and the narrow form's
// menu by the name "Document Zoom", which goes again with the full row.
TEST(ZoomToolbarView, ControlsSpeakTheZoomAsTheirValue)
{
    ZoomToolbarView strip;
    strip.resize(strip.sizeHint());
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    strip.setZoomLevel(1.25);
    const auto spoken = [](QWidget* w, QAccessible::Text kind) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        return a ? a->text(kind) : QStringLiteral("<none>");
    };
    for (QWidget* w : std::initializer_list<QWidget*>{strip.zoomOutButton(), strip.zoomInButton(), strip.slider()})
        EXPECT_EQ(spoken(w, QAccessible::Value), QStringLiteral("125%")) << spoken(w, QAccessible::Name).toStdString();
    EXPECT_EQ(spoken(strip.slider(), QAccessible::Name), QStringLiteral("Zoom Level"));
    EXPECT_EQ(spoken(strip.zoomInButton(), QAccessible::Name), QStringLiteral("Zoom In"));
    EXPECT_EQ(spoken(strip.zoomInButton(), QAccessible::Description), QStringLiteral("Increases document zoom."));
    EXPECT_EQ(spoken(strip.presetsButton(), QAccessible::Value), QStringLiteral("125 percent"));
    EXPECT_EQ(spoken(strip.presetsButton(), QAccessible::Description), QStringLiteral("Opens common document zoom levels."));
    QAccessibleInterface* digits = QAccessible::queryAccessibleInterface(strip.percentageLabel());
    ASSERT_TRUE(digits);
    EXPECT_TRUE(digits->state().invisible);
    EXPECT_TRUE(digits->text(QAccessible::Name).isEmpty());

    EXPECT_EQ(spoken(strip.presetsButton(), QAccessible::Name), QStringLiteral("Zoom Presets"));
    // One pixel short of the full row's ideal width is the narrow form.
    strip.resize(strip.sizeHint().width() - 1, strip.height());
    ASSERT_TRUE(test::pumpUntil([&] { return strip.isCompact(); }));
    EXPECT_EQ(spoken(strip.presetsButton(), QAccessible::Name), QStringLiteral("Document Zoom"));
    EXPECT_TRUE(strip.accessibleName().isEmpty());
    strip.resize(strip.sizeHint());
    ASSERT_TRUE(test::pumpUntil([&] { return !strip.isCompact(); }));
    EXPECT_EQ(spoken(strip.presetsButton(), QAccessible::Name), QStringLiteral("Zoom Presets"));
}

// The strip is clipped to a rounded rectangle, so its corners show what lies behind it, and its
// percentages are set in a fixed-pitch face: the digits do not shift as the zoom changes.
TEST(ZoomToolbarView, RoundedStripWithFixedPitchPercentages)
{
    QWidget behind;
    behind.setObjectName(QStringLiteral("behind"));
    behind.setAttribute(Qt::WA_StyledBackground);
    behind.setStyleSheet(QStringLiteral("#behind { background: red; }"));
    auto* strip = new ZoomToolbarView(&behind);
    behind.resize(strip->sizeHint() + QSize(20, 20));
    strip->setGeometry(QRect(QPoint(10, 10), strip->sizeHint()));
    behind.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&behind));
    const QImage image = behind.grab().toImage();
    const QRect box = strip->geometry();
    EXPECT_EQ(image.pixelColor(box.topLeft()), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(box.bottomRight()), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(box.left() + 1, box.center().y()), QColor(Qt::red));
    for (QWidget* digits : {static_cast<QWidget*>(strip->percentageLabel()), static_cast<QWidget*>(strip->presetsButton())}) {
        EXPECT_TRUE(QFontInfo(digits->font()).fixedPitch()) << QFontInfo(digits->font()).family().toStdString();
        EXPECT_EQ(QFontInfo(digits->font()).pixelSize(), 11); // the design's 11 points
        const QFontMetrics metrics(digits->font());
        EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("111%")), metrics.horizontalAdvance(QStringLiteral("200%")));
    }
    // The divider is a 16-point line in the divider colour over the chrome, not a line in the
    // text colour.
    auto* divider = strip->findChild<QWidget*>(QStringLiteral("ZoomStripDivider"));
    ASSERT_TRUE(divider);
    EXPECT_EQ(divider->height(), 16);
    const QPoint line = divider->mapTo(&behind, QPoint(0, divider->height() / 2));
    const QColor chrome = image.pixelColor(line + QPoint(2, 0));
    const QColor tint = AppTheme::Colors::divider.resolve(strip);
    const double a = tint.alphaF();
    const QColor expected = QColor::fromRgbF(tint.redF() * a + chrome.redF() * (1 - a), tint.greenF() * a + chrome.greenF() * (1 - a),
                                             tint.blueF() * a + chrome.blueF() * (1 - a));
    const QColor drawn = image.pixelColor(line);
    EXPECT_LE(std::abs(drawn.red() - expected.red()) + std::abs(drawn.green() - expected.green())
                  + std::abs(drawn.blue() - expected.blue()),
              9)
        << drawn.name().toStdString() << " for " << expected.name().toStdString();
}

// Screen readers hear the paginated editor by its name and which page the caret is on, counted
// from 1 whatever the page numbers printed on the pages start at.
TEST_F(PaginatedTextEditorTest, TheTextSaysWhichPageTheCaretIsOn)
{
    load(prose(3) + QChar(0x0C) + prose(3, QStringLiteral("q")) + QChar(0x0C) + prose(1, QStringLiteral("r")));
    ASSERT_EQ(view->pageCount(), 3);
    setCaret(int(text().indexOf(u'q')));
    test::runQueuedWork();
    EXPECT_EQ(view->accessibleName(), QStringLiteral("Paginated document editor"));
    EXPECT_EQ(view->accessibleDescription(), QStringLiteral("Page 2 of 3. Editable text in the paginated document editor."));
    setCaret(0);
    test::runQueuedWork();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Paginated document editor"));
    EXPECT_EQ(accessible->text(QAccessible::Help), QStringLiteral("Page 1 of 3. Editable text in the paginated document editor."));
}

// A text that opens with a page break opens on a blank page, as its PDF, DOCX and HTML do.
TEST_F(PaginatedTextEditorTest, ATextOpeningWithABreakOpensOnABlankPage)
{
    load(QString(QChar(0x0C)) + prose(1));
    EXPECT_EQ(view->pageCount(), 2);
    setCaret(int(text().size()));
    test::runQueuedWork();
    EXPECT_TRUE(view->accessibleDescription().startsWith(QStringLiteral("Page 2 of 2. ")));
}

// Page 0 starts at the top of the view. Every scroll makes the page under the middle of the view
// the active one and reports it, with the caret in the text; every pass over the visible pages
// reports their range. Scrolling to a page puts its top at the top of the view, at once or over
// 0.3 s, and ignores pages the text does not have.
TEST_F(PaginatedTextEditorTest, PagesScrollToTheirTopsAndReportThePageInTheMiddle)
{
    load(prose(3) + QChar(0x0C) + prose(3, QStringLiteral("q")) + QChar(0x0C) + prose(3, QStringLiteral("r"))
         + QChar(0x0C) + prose(3, QStringLiteral("s")));
    ASSERT_EQ(view->pageCount(), 4);
    ASSERT_TRUE(view->hasFocus());
    QScrollBar* bar = view->verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    EXPECT_EQ(view->viewportPoint(layout->pageRect(0).topLeft()).y(), 0.0);

    QSignalSpy scrolled(view, &PageContainerView::didScrollToPage);
    QSignalSpy visible(view, &PageContainerView::visiblePagesChanged);
    view->scrollToPage(2, false);
    EXPECT_EQ(bar->value(), int(std::lround(layout->pageTop(2) * view->displayScale())));
    EXPECT_NEAR(view->viewportPoint(layout->pageRect(2).topLeft()).y(), 0.0, 1.0);
    ASSERT_EQ(scrolled.size(), 1);
    EXPECT_EQ(scrolled.first().first().toInt(), 2);
    EXPECT_EQ(view->activePageIndex(), 2);
    ASSERT_FALSE(visible.isEmpty());
    const auto range = visible.last().first().value<PageMetrics::Range>();
    EXPECT_EQ(range.lowerBound, 0);
    EXPECT_EQ(range.upperBound, 4);
    // The same pass with the range unchanged still reports it.
    const qsizetype passes = visible.size();
    bar->setValue(bar->value() + 3);
    EXPECT_GT(visible.size(), passes);

    for (const int outside : {-1, 4}) {
        const int before = bar->value();
        view->scrollToPage(outside, false);
        EXPECT_EQ(bar->value(), before) << outside;
    }

    view->scrollToPage(0, true);
    EXPECT_GT(bar->value(), 0) << "an animated scroll takes its time";
    ASSERT_TRUE(test::pumpUntil([&] { return bar->value() == 0; }, 2000));
    EXPECT_EQ(view->activePageIndex(), 0);
    EXPECT_EQ(scrolled.last().first().toInt(), 0);
}

// Up on the first line of the text puts the caret at its start, Down on the last line of the
// last page at its end; elsewhere the keys move by lines as before.
TEST_F(PaginatedTextEditorTest, UpAndDownOnTheOuterLinesReachTheEndsOfTheText)
{
    load(prose(3) + QChar(0x0C) + prose(2, QStringLiteral("q")));
    ASSERT_EQ(view->pageCount(), 2);
    const QString all = text();
    const int last = int(all.size());
    const QTextLayout* lastLayout = view->document()->lastBlock().layout();
    ASSERT_GT(lastLayout->lineCount(), 1);
    const int lastLineStart = view->document()->lastBlock().position() + lastLayout->lineAt(lastLayout->lineCount() - 1).textStart();
    struct Case {
        const char* name;
        int from;
        Qt::Key key;
        int expected;
    };
    for (const Case& c : {Case{"up from the first line", 10, Qt::Key_Up, 0},
                          Case{"down from the last line", lastLineStart + 2, Qt::Key_Down, last},
                          Case{"down from the start of the last line", lastLineStart, Qt::Key_Down, last}}) {
        SCOPED_TRACE(c.name);
        setCaret(c.from);
        QTest::keyClick(view, c.key);
        EXPECT_EQ(caret(), c.expected);
        EXPECT_EQ(text(), all);
    }
    // A line move inside the text is the ordinary one.
    setCaret(lastLineStart + 2);
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_LT(caret(), lastLineStart);
    EXPECT_GT(caret(), view->document()->lastBlock().position());
}

// The "navigateToRange" command (the chapter list's jump, a proofreading issue) shows the
// range's page from its top and selects the range; a range past the text's end is ignored.
TEST_F(PaginatedTextEditorTest, JumpingToARangeShowsItsPageAndTheRangeAndSelectsIt)
{
    load(prose(3) + QChar(0x0C) + prose(3, QStringLiteral("q")) + QChar(0x0C) + prose(3, QStringLiteral("r")));
    ASSERT_EQ(view->pageCount(), 3);
    const auto jump = [&](TextRange range) {
        commands.post(CommandNames::navigateToRange, pagesScope,
                      QVariantMap{{QStringLiteral("range"), QVariantMap{{QStringLiteral("location"), range.location},
                                                                        {QStringLiteral("length"), range.length}}}});
        test::runQueuedWork();
    };
    // A word in the middle of the third page's first paragraph.
    const TextRange target{int(text().indexOf(QStringLiteral("r0w20"))), 5};
    ASSERT_EQ(layout->pageIndex(target.location), 2);
    jump(target);
    EXPECT_EQ(view->manuscriptSelection(), target);
    EXPECT_EQ(view->verticalScrollBar()->value(), int(std::lround(layout->pageTop(2) * view->displayScale())));
    EXPECT_EQ(view->activePageIndex(), 2);

    view->scrollToPage(0, false);
    jump(TextRange{int(text().size()) - 2, 5});
    EXPECT_EQ(view->manuscriptSelection(), target);
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);

    // A word lower on its page than the view reaches: the view goes to its page and then on
    // just far enough to show the word's line, the word is not left out of sight. A caret there
    // is brought into view as ever.
    load(prose(3) + QChar(0x0C) + prose(9, QStringLiteral("q")));
    const double scale = view->displayScale();
    const int secondPageTop = int(std::lround(layout->pageTop(1) * scale));
    std::optional<TextRange> low;
    for (int p = 8; p >= 0 && !low; --p) {
        for (int i = 44; i >= 0 && !low; --i) {
            const QString word = QStringLiteral("q%1w%2").arg(p).arg(i);
            const TextRange range{int(text().indexOf(word)), int(word.size())};
            if (layout->pageIndex(range.location) == 1
                && layout->caretRect(range.end()).bottom() * scale > secondPageTop + view->viewport()->height())
                low = range;
        }
    }
    ASSERT_TRUE(low) << "no word of the second page lies below the view's reach";
    ASSERT_GE(view->verticalScrollBar()->maximum(), secondPageTop);
    view->scrollToPage(0, false);
    jump(*low);
    EXPECT_EQ(view->manuscriptSelection(), *low);
    EXPECT_GT(view->verticalScrollBar()->value(), secondPageTop);
    QTextCursor lowStart(view->document());
    lowStart.setPosition(low->location);
    EXPECT_TRUE(view->viewport()->rect().contains(view->caretRect(lowStart)));
    EXPECT_EQ(view->activePageIndex(), 1);

    view->scrollToPage(0, false);
    jump(TextRange{low->end(), 0});
    EXPECT_EQ(view->manuscriptSelection(), (TextRange{low->end(), 0}));
    EXPECT_GT(view->verticalScrollBar()->value(), secondPageTop);
    EXPECT_TRUE(view->viewport()->rect().contains(view->caretRect(view->textCursor())));
}

// A quarter of a second after the last of a run of edits the pages are refreshed once: after
// typing the caret is brought back into view, after a change of formats alone nothing scrolls.
TEST_F(PaginatedTextEditorTest, OneRefreshAfterTheLastEditBringsTheCaretBack)
{
    load(prose(12));
    QScrollBar* bar = view->verticalScrollBar();
    setCaret(int(text().indexOf(QStringLiteral("p10w3"))));
    test::runQueuedWork();
    ASSERT_GT(bar->value(), 0);
    const auto caretInView = [&] { return view->viewport()->rect().contains(view->caretRect(view->textCursor())); };
    ASSERT_TRUE(caretInView());

    QTest::keyClicks(view, QStringLiteral("abcdefghij"));
    EXPECT_TRUE(view->isEditRefreshPending());
    bar->setValue(0); // the author scrolls away at once
    ASSERT_FALSE(caretInView());
    ASSERT_TRUE(test::pumpUntil([&] { return !view->isEditRefreshPending(); }, 2000));
    EXPECT_TRUE(caretInView());

    // Bold over the word: formats alone.
    QTextCursor word = view->textCursor();
    word.movePosition(QTextCursor::StartOfWord);
    word.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    view->setTextCursor(word);
    test::runQueuedWork();
    post(CommandNames::formatBold);
    ASSERT_TRUE(view->isEditRefreshPending());
    bar->setValue(0);
    ASSERT_TRUE(test::pumpUntil([&] { return !view->isEditRefreshPending(); }, 2000));
    QTest::qWait(50);
    EXPECT_EQ(bar->value(), 0);

    // A letter typed over a one-letter selection is as many characters as before, but other
    // ones: the caret comes back into view.
    QTextCursor letter = view->textCursor();
    letter.setPosition(word.selectionStart());
    letter.setPosition(word.selectionStart() + 1, QTextCursor::KeepAnchor);
    view->setTextCursor(letter);
    test::runQueuedWork();
    QTest::keyClicks(view, QStringLiteral("Z"));
    ASSERT_TRUE(view->isEditRefreshPending());
    bar->setValue(0);
    ASSERT_FALSE(caretInView());
    ASSERT_TRUE(test::pumpUntil([&] { return !view->isEditRefreshPending(); }, 2000));
    EXPECT_TRUE(caretInView());
}

namespace paginated_text_editor_tests {

// The pagination's timing lines while it lives.
class PaginationLog {
public:
    PaginationLog()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("com.korvath.Lorvane.LargeManuscriptPerformance.info=true"));
        lines().clear();
        m_previous = qInstallMessageHandler(&PaginationLog::handle);
    }
    ~PaginationLog()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    QStringList taken() { return std::exchange(lines(), {}); }

private:
    static QStringList& lines()
    {
        static QStringList all;
        return all;
    }
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (context.category && QByteArray(context.category).endsWith("LargeManuscriptPerformance")
            && message.startsWith(QStringLiteral("pagination ")))
            lines() << message;
    }
    QtMessageHandler m_previous = nullptr;
};

} // namespace paginated_text_editor_tests

// Loads log how they were paginated, every elapsed time in seconds with three decimals and the
// unit. A change of the page settings lays a long text out completely in the next turn, without
// a progressive run, and logs no load; the veil over the pages shows only while loading.
TEST_F(PaginatedTextEditorTest, SettingsChangesLayLongTextsOutAtOnceAndLogNoLoad)
{
    PaginationLog log;
    QWidget* overlay = view->viewport()->findChild<QWidget*>(QStringLiteral("LoadingOverlay"));
    ASSERT_TRUE(overlay);
    const QString loaded = prose(200);
    editor.setAttributedText(AttributedString(loaded));
    EXPECT_TRUE(view->isLoading());
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), view->viewport()->rect());
    auto* label = overlay->findChild<QLabel*>(QStringLiteral("PreparingPagesLabel"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("Preparing pages…"));
    // Typing before the whole text is laid out: the finish line still counts the text loaded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasPerformedInitialLayout(); }, 20000));
    if (layout->isProgressiveLayoutPending())
        QTextCursor(view->document()).insertText(QStringLiteral("typed"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasPerformedInitialLayout() && !layout->isProgressiveLayoutPending(); }, 20000));
    EXPECT_FALSE(overlay->isVisible());
    QStringList large;
    ASSERT_TRUE(test::pumpUntil([&] {
        large += log.taken();
        return large.join(u'\n').contains(QStringLiteral("set-content finish"));
    }));
    EXPECT_TRUE(large.filter(QStringLiteral("set-content finish")).value(0).contains(QStringLiteral(" mode=progressive ")));
    EXPECT_TRUE(large.filter(QStringLiteral("set-content finish")).value(0).contains(QStringLiteral("chars=%1 ").arg(loaded.size())))
        << large.filter(QStringLiteral("set-content finish")).value(0).toStdString();
    const QRegularExpression elapsed(QStringLiteral("[Ee]lapsed=([^ ]*)"));

    editor.setAttributedText(AttributedString(prose(2)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasPerformedInitialLayout(); }));
    const QStringList small = log.taken();
    const QString finish = small.filter(QStringLiteral("set-content finish")).value(0);
    EXPECT_TRUE(finish.contains(QStringLiteral(" mode=synchronous "))) << finish.toStdString();
    int times = 0;
    for (const QString& line : small) {
        for (auto it = elapsed.globalMatch(line); it.hasNext(); ++times) {
            const QString value = it.next().captured(1);
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d{3}s$")).match(value).hasMatch())
                << line.toStdString();
        }
    }
    EXPECT_EQ(times, 3) << small.join(u'\n').toStdString();

    editor.setAttributedText(AttributedString(prose(200)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasPerformedInitialLayout() && layout->isProgressiveLayoutPending(); }));
    log.taken();
    PageConfiguration a4 = editor.pageConfiguration();
    a4.pageSize = PageSize::a4;
    editor.setPageConfiguration(a4);
    EXPECT_FALSE(view->hasPerformedInitialLayout()) << "laid out in the next turn, not at once";
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->hasPerformedInitialLayout());
    EXPECT_TRUE(layout->isLaidOutToEnd());
    EXPECT_FALSE(layout->isProgressiveLayoutPending());
    QTextDocument fresh;
    fresh.setPlainText(text());
    auto* full = new PaginatedLayoutManager(&fresh, a4);
    full->repaginate();
    EXPECT_EQ(view->pageCount(), full->pageCount());
    QTest::qWait(PageContainerView::fullPaginationIdleDelayMilliseconds + 100);
    for (const QString& line : log.taken())
        EXPECT_TRUE(line.startsWith(QStringLiteral("pagination page-count "))) << line.toStdString();
}

// "Start at" is a stepper showing the number alone in a box 30 points wide, held to 1 ... 999;
// the sample reads in caption size; dividers part the title and the buttons from the form; the
// page preview stands 8 points below the size row (the panel's 12 between rows besides).
TEST(PageSettingsView, StartAtStepsWithinItsBoundsAndTheSampleIsACaption)
{
    PageConfiguration setup;
    setup.startingPageNumber = 998;
    PageSettingsView sheet{setup};
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    QWidget* stepper = sheet.startingNumberStepper();
    auto* number = stepper->findChild<QLabel*>(QStringLiteral("startingNumberLabel"));
    auto* up = stepper->findChild<QToolButton*>(QStringLiteral("stepUp"));
    auto* down = stepper->findChild<QToolButton*>(QStringLiteral("stepDown"));
    ASSERT_TRUE(number && up && down);
    EXPECT_EQ(number->width(), 30);
    EXPECT_EQ(number->text(), QStringLiteral("998"));
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(number->text(), QStringLiteral("999"));
    EXPECT_EQ(sheet.form().startingPageNumber, 999);
    EXPECT_EQ(sheet.pageNumberSample()->text(), QStringLiteral("999"));
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(sheet.form().startingPageNumber, 998);

    PageSettingsView first{PageConfiguration()};
    QTest::mouseClick(first.startingNumberStepper()->findChild<QToolButton*>(QStringLiteral("stepDown")), Qt::LeftButton);
    EXPECT_EQ(first.form().startingPageNumber, 1);

    EXPECT_EQ(sheet.pageNumberSample()->font().pointSizeF(), AppTheme::Typography::caption().pointSizeF());
    EXPECT_EQ(sheet.findChildren<QFrame*>(QStringLiteral("PageSettingsDivider")).size(), 2);
    auto* preview = sheet.findChild<QWidget*>(QStringLiteral("pagePreview"));
    auto* size = sheet.findChild<QComboBox*>();
    ASSERT_TRUE(preview && size);
    QApplication::processEvents();
    QWidget* orientation = sheet.orientationButton(PageOrientation::portrait)->parentWidget();
    const int sizeBottom = std::max(size->mapTo(&sheet, QPoint(0, size->height())).y(),
                                    orientation->mapTo(&sheet, QPoint(0, orientation->height())).y());
    const int pageTop = preview->mapTo(&sheet, QPoint(0, 3)).y();
    EXPECT_NEAR(pageTop - sizeBottom, 12 + 8, 1);
}

// Ctrl+Up and Ctrl+Down step one page: back to where the previous page's text ends, on to where
// the next page's text starts; the first and the last page lead to the start and the end of the
// text. Down at the start of a page's last line goes to the start of the next page, whatever
// the column of that line start (an indented first line, say).
TEST_F(PaginatedTextEditorTest, CtrlUpAndDownStepOnePageAndDownFromALastLineStartOpensTheNextPage)
{
    QStringList lines;
    for (int i = 0; i < 120; ++i)
        lines << QStringLiteral("Line %1 of the pages walks on.").arg(i);
    load(lines.join(u'\n'));
    ASSERT_GE(view->pageCount(), 3);
    const QString all = text();
    const auto pageEnd = [&](int page) {
        const TextRange r = layout->characterRange(page);
        int end = r.location + r.length;
        while (end > r.location && (all.at(end - 1) == u'\n' || all.at(end - 1) == QChar::ParagraphSeparator))
            --end;
        return end;
    };
    setCaret(layout->characterRange(1).location + 40);
    QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(caret(), layout->characterRange(2).location);
    QTest::keyClick(view, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(caret(), pageEnd(1));
    QTest::keyClick(view, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(caret(), pageEnd(0));
    QTest::keyClick(view, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(caret(), 0);
    setCaret(layout->characterRange(view->pageCount() - 1).location + 3);
    QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(caret(), int(all.size()));

    // Page 1's last line indented, page 2's first line not: the column of the indented start
    // would land inside the next page's first word.
    const QTextBlock last = view->document()->findBlock(layout->characterRange(1).location - 1);
    const QTextBlock next = view->document()->findBlock(layout->characterRange(1).location);
    ASSERT_NE(last.blockNumber(), next.blockNumber());
    QTextCursor c(view->document());
    c.setPosition(last.position());
    QTextBlockFormat indented = last.blockFormat();
    indented.setTextIndent(36);
    c.setBlockFormat(indented);
    ASSERT_TRUE(test::pumpUntil([&] { return !view->isEditRefreshPending(); }));
    ASSERT_EQ(layout->characterRange(1).location, next.position());
    setCaret(last.position());
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(caret(), next.position());
    // One character in, Down keeps the column as usual.
    setCaret(last.position() + 1);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_GT(caret(), next.position());
}

// Every command key leaves the word before the caret finished: Return, Tab, deletions and Escape
// report the caret they started from for proofreading, as moves do; typing a letter does not.
TEST_F(PaginatedTextEditorTest, EveryCommandKeyReportsTheWordBeforeTheOldCaret)
{
    load(QStringLiteral("Helo wrold again"));
    const std::vector<std::pair<const char*, Qt::Key>> keys{{"Return", Qt::Key_Return}, {"Tab", Qt::Key_Tab},
                                                            {"Backspace", Qt::Key_Backspace}, {"Delete", Qt::Key_Delete},
                                                            {"Escape", Qt::Key_Escape}, {"Left", Qt::Key_Left}};
    for (const auto& [name, key] : keys) {
        load(QStringLiteral("Helo wrold again"));
        setCaret(10);
        QSignalSpy reports(view, &RichPasteTextView::caretLeaving);
        QTest::keyClick(view, key);
        ASSERT_EQ(reports.size(), 1) << name;
        EXPECT_EQ(reports.first().first().toInt(), 10) << name;
    }
    load(QStringLiteral("Helo wrold again"));
    setCaret(10);
    QSignalSpy typed(view, &RichPasteTextView::caretLeaving);
    QTest::keyClick(view, Qt::Key_X);
    EXPECT_TRUE(typed.isEmpty());
}

// A right-click selects the word under the pointer, a decomposed accent included.
TEST_F(PaginatedTextEditorTest, RightClickSelectsAWordWithItsCombiningAccent)
{
    const QString word = QStringLiteral("Cafe") + QChar(0x0301);
    load(word + QStringLiteral(" noir"));
    setCaret(text().size());
    QTextCursor at(view->document());
    at.setPosition(1);
    const QPoint point = view->caretRect(at).center() + QPoint(2, 0);
    std::unique_ptr<QMenu> menu(view->createContextMenu(point));
    EXPECT_EQ(view->textCursor().selectedText(), word);
}

// The stored typing font goes into what is typed next shortly after the pages are made, the
// defaults ("System", 17 points) too, and again whenever the setting changes.
TEST_F(PaginatedTextEditorTest, TheStoredTypingFontIsWhatIsTypedNext)
{
    ASSERT_TRUE(test::pumpUntil([&] {
        const auto font = view->typingAttributes().font;
        return font && std::abs(font->pointSize - 17) < 0.01;
    }));
    EXPECT_FALSE(view->typingAttributes().font->bold);
    settings.setValue(QStringLiteral("selectedFontName"), QStringLiteral("Liberation Serif"));
    settings.setValue(QStringLiteral("selectedFontSize"), 20.0);
    const auto font = view->typingAttributes().font;
    ASSERT_TRUE(font);
    EXPECT_EQ(font->family, QStringLiteral("Liberation Serif"));
    EXPECT_DOUBLE_EQ(font->pointSize, 20);
    EXPECT_TRUE(text().isEmpty());
}

// Line spacing follows each paragraph's own first character: multiplier 2 gives 12-point text
// 12 points between lines and a 24-point heading 24; multiplier 1 none.
TEST_F(PaginatedTextEditorTest, LineSpacingIsOneFigureMeasuredOnTheViewsFont)
{
    AttributedString book;
    TextAttributes body;
    body.font = TextFont{QString(), 12};
    TextAttributes heading;
    heading.font = TextFont{QString(), 24, true};
    book.append(QStringLiteral("Chapter One\n"), heading);
    book.append(QStringLiteral("The body of the chapter."), body);
    editor.setAttributedText(book);
    ASSERT_TRUE(test::pumpUntil([&] { return view->hasPerformedInitialLayout() && !view->isEditRefreshPending(); }));
    const auto spacing = [&](int block) {
        const auto style = textbridge::paragraphStyle(view->document()->findBlockByNumber(block).blockFormat());
        return style ? style->lineSpacing : 0.0;
    };
    const double viewSize = view->document()->defaultFont().pointSizeF();
    const double base = viewSize > 0 ? viewSize : 12;
    commands.post(CommandNames::applyLineSpacing, pagesScope, QVariantMap{{QStringLiteral("multiplier"), 2.0}});
    EXPECT_DOUBLE_EQ(spacing(0), base);
    EXPECT_DOUBLE_EQ(spacing(1), base);
    commands.post(CommandNames::applyLineSpacing, pagesScope, QVariantMap{{QStringLiteral("multiplier"), 1.0}});
    EXPECT_DOUBLE_EQ(spacing(0), 0);
    EXPECT_DOUBLE_EQ(spacing(1), 0);
}

// A find step goes to its match: the match is selected and the text has the keys, unless they
// are in a search field, where a second Return must step again rather than replace the selected
// match with a line break. After a replacement the next match is selected. An edit leaves the marks where they were until it is
// handed over; then they follow the text.
TEST_F(PaginatedTextEditorTest, AFindStepSelectsItsMatchAndTheMarksFollowTheHandover)
{
    load(prose(30) + QStringLiteral(" needle one\n") + prose(30, QStringLiteral("q")) + QStringLiteral(" needle two"));
    const QString all = text();
    const int first = int(all.indexOf(QStringLiteral("needle")));
    const int second = int(all.indexOf(QStringLiteral("needle"), first + 1));
    QLineEdit field(&editor);
    field.show();
    field.setFocus();
    ASSERT_TRUE(test::pumpUntil([&] { return field.hasFocus(); }));
    DocumentFindQuery query;
    query.query = QStringLiteral("needle");
    query.replacement = QStringLiteral("pin");
    editor.find().setFindQuery(query);
    editor.find().highlightMatches(true);
    EXPECT_TRUE(field.hasFocus()); // searching as the query is typed leaves the keys in the field
    editor.find().findNextMatch();
    EXPECT_EQ(view->textCursor().selectionStart(), second);
    EXPECT_EQ(view->textCursor().selectionEnd(), second + 6);
    EXPECT_TRUE(field.hasFocus());
    EXPECT_EQ(caretPage(), layout->caretPageIndex(second));
    QPushButton other(&editor);
    other.show();
    other.setFocus();
    ASSERT_TRUE(test::pumpUntil([&] { return other.hasFocus(); }));
    editor.find().findNextMatch();
    EXPECT_EQ(view->textCursor().selectionStart(), first);
    EXPECT_TRUE(view->hasFocus());
    editor.find().replaceCurrentMatch();
    const int shifted = second - 6 + 3;
    EXPECT_EQ(view->textCursor().selectionStart(), shifted);
    EXPECT_EQ(view->textCursor().selectionEnd(), shifted + 6);

    // Typing a new match: it is marked once the edit is handed over, not before.
    setCaret(0);
    QSignalSpy handedOver(&editor, &RichTextEditor::attributedTextChanged);
    QTest::keyClicks(view, QStringLiteral("needle "));
    EXPECT_EQ(editor.find().highlightedRanges().size(), 1u);
    ASSERT_TRUE(test::pumpUntil([&] { return editor.find().highlightedRanges().size() == 2; }));
    EXPECT_FALSE(handedOver.isEmpty());
    EXPECT_EQ(editor.find().highlightedRanges().front().location, 0);
}

// Apply builds on the page setup as it is when pressed: a header the document took while the
// sheet was open stays, with the sheet's own choices over it.
TEST_F(PaginatedTextEditorTest, ApplyKeepsAChangeMadeWhileThePageSetupWasOpen)
{
    editor.showPageSettings();
    PageSettingsView* sheet = nullptr;
    ASSERT_TRUE(test::pumpUntil([&] {
        sheet = editor.window()->findChild<PageSettingsView*>();
        return sheet && sheet->isVisible();
    }));
    PageConfiguration meanwhile = editor.pageConfiguration();
    meanwhile.headerContent.rightText = QStringLiteral("Okafor / Salt / {page}");
    editor.setPageConfiguration(meanwhile);
    sheet->orientationButton(PageOrientation::landscape)->click();
    sheet->applyButton()->click();
    EXPECT_EQ(editor.pageConfiguration().orientation, PageOrientation::landscape);
    EXPECT_EQ(editor.pageConfiguration().headerContent.rightText, QStringLiteral("Okafor / Salt / {page}"));
}

// A host zoom within a hundredth of the one in force leaves the pages alone.
TEST_F(PaginatedTextEditorTest, AHostZoomWithinAHundredthChangesNothing)
{
    editor.setZoomLevel(1.0);
    QSignalSpy changes(view, &PageContainerView::zoomChanged);
    editor.setZoomLevel(1.005);
    EXPECT_DOUBLE_EQ(editor.zoomLevel(), 1.0);
    EXPECT_TRUE(changes.isEmpty());
    editor.setZoomLevel(1.02);
    EXPECT_DOUBLE_EQ(editor.zoomLevel(), 1.02);
}

// A pinch zooms the pages with the fingers and, when it ends, the zoom takes the pinched
// magnification, clamped, reported once; a pinch that ends where it started changes nothing.
TEST_F(PaginatedTextEditorTest, APinchSetsTheZoomOnceItEnds)
{
    load(prose(6));
    const auto pinch = [&](std::initializer_list<double> steps) {
        const QPointF at = view->viewport()->rect().center();
        const auto send = [&](Qt::NativeGestureType type, double value) {
            QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, at, at,
                                      view->viewport()->mapToGlobal(at), value, QPointF());
            QApplication::sendEvent(view->viewport(), &event);
        };
        send(Qt::BeginNativeGesture, 0);
        for (double step : steps)
            send(Qt::ZoomNativeGesture, step);
    };
    const auto end = [&] {
        const QPointF at = view->viewport()->rect().center();
        QNativeGestureEvent event(Qt::EndNativeGesture, QPointingDevice::primaryPointingDevice(), 2, at, at,
                                  view->viewport()->mapToGlobal(at), 0, QPointF());
        QApplication::sendEvent(view->viewport(), &event);
    };
    const struct {
        std::initializer_list<double> steps;
        double zoom;
        bool reported;
    } cases[] = {
        {{0.2, 0.25}, 1.5, true},      // 1 x 1.2 x 1.25
        {{1.0, 1.0}, 2.0, true},       // clamped to the largest zoom
        {{0.004}, 1.0, false},         // within a hundredth
        {{-0.5, -0.5}, 0.5, true},     // clamped to the smallest
    };
    for (const auto& c : cases) {
        view->setZoomLevel(1.0);
        QSignalSpy reports(view, &PageContainerView::zoomChanged);
        pinch(c.steps);
        EXPECT_TRUE(reports.isEmpty()) << "reported before the pinch ended";
        end();
        EXPECT_NEAR(view->zoomLevel(), c.zoom, 1e-9);
        ASSERT_EQ(reports.size(), c.reported ? 1 : 0) << c.zoom;
        if (c.reported)
            EXPECT_NEAR(reports.front().front().toDouble(), c.zoom, 1e-9);
    }
}

// The name says which page the caret is on: scrolling other pages into view does not change it,
// and after the whole text is replaced it names the caret's page then.
TEST_F(PaginatedTextEditorTest, TheDescriptionFollowsTheCaretNotTheScroll)
{
    load(prose(40));
    ASSERT_GE(view->pageCount(), 3);
    const QString total = QString::number(view->pageCount());
    setCaret(5);
    test::runQueuedWork();
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    test::runQueuedWork();
    ASSERT_GT(view->activePageIndex(), 0);
    EXPECT_TRUE(view->accessibleDescription().startsWith(QStringLiteral("Page 1 of %1. ").arg(total)));
    load(prose(40, QStringLiteral("q")));
    EXPECT_TRUE(view->accessibleDescription().startsWith(QStringLiteral("Page %1 of").arg(caretPage() + 1)));
}

// On the pages the host hears of a find operation once it has returned: on a later turn, the
// match count first, then the whole status, once per operation.
TEST_F(PaginatedTextEditorTest, FindReportsComeOnALaterTurnCountFirst)
{
    load(QStringLiteral("A lantern here, a lantern there."));
    QStringList heard;
    QObject::connect(&editor, &RichTextEditor::findCompleted, &editor,
                     [&](int count) { heard << QStringLiteral("count %1").arg(count); });
    QObject::connect(&editor, &RichTextEditor::findStatusChanged, &editor, [&](const DocumentFindStatus& status) {
        heard << QStringLiteral("%1 of %2").arg(status.currentMatchIndex.value_or(-1) + 1).arg(status.matchCount);
    });
    editor.find().setFindQuery({QStringLiteral("lantern"), QString(), false, false});
    editor.find().highlightMatches(true);
    EXPECT_TRUE(heard.isEmpty());
    test::runQueuedWork();
    EXPECT_EQ(heard, QStringList({QStringLiteral("count 2"), QStringLiteral("1 of 2")}));
    heard.clear();
    editor.find().findNextMatch();
    EXPECT_TRUE(heard.isEmpty());
    test::runQueuedWork();
    EXPECT_EQ(heard, QStringList({QStringLiteral("count 2"), QStringLiteral("2 of 2")}));
}

// After Replace All the match that remains current is selected, as after a step; here every
// replacement still holds the word searched for.
TEST_F(PaginatedTextEditorTest, ReplaceAllSelectsTheCurrentMatchThatRemains)
{
    load(QStringLiteral("The lantern and the lantern."));
    setCaret(0);
    editor.find().setFindQuery({QStringLiteral("lantern"), QStringLiteral("lanterns"), false, false});
    editor.find().highlightMatches(true);
    EXPECT_EQ(editor.find().replaceAllMatches(), 2);
    EXPECT_EQ(text(), QStringLiteral("The lanterns and the lanterns."));
    ASSERT_EQ(editor.find().highlightedRanges().size(), 2u);
    const TextRange current = editor.find().highlightedRanges()[size_t(editor.find().currentMatchIndex())];
    EXPECT_EQ(editor.selectedRange(), current);
}

// "highlightRange" on the pages tints the range and glides there: the view is where it was when
// the command returns, and comes to rest with the range in sight; no indicator flashes over it.
TEST_F(PaginatedTextEditorTest, AHighlightedRangeIsATintThePagesJumpTo)
{
    load(prose(60));
    const int far = int(text().indexOf(QStringLiteral("p50w3")));
    ASSERT_GE(layout->pageIndex(far), 3);
    commands.post(CommandNames::highlightRange, pagesScope,
                  QVariantMap{{QStringLiteral("range"), QVariantMap{{QStringLiteral("location"), far},
                                                                    {QStringLiteral("length"), 5}}}});
    EXPECT_FALSE(editor.findIndicator().has_value());
    // Brought into view as the caret is, at once: no glide.
    QTextCursor at(view->document());
    at.setPosition(far);
    EXPECT_FALSE(view->isScrollAnimating());
    EXPECT_TRUE(view->viewport()->rect().contains(view->caretRect(at)));
    EXPECT_EQ(editor.attributedText().string(), text());
}
