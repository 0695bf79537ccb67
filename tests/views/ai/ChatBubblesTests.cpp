// The chat bubbles and their shared pieces: the cost text, the rounded-corner outline, the
// message bubble's badge, actions and footer, the streaming bubble's frame-rate rendering and
// cursor, and the chat list row.

#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "views/ai/AIChatFormatting.h"
#include "views/ai/MarkdownMessageView.h"
#include "views/ai/MessageBubble.h"
#include "theme/SymbolView.h"
#include "views/components/RoundedCornerMac.h"
#include "views/ai/SessionRow.h"
#include "views/ai/StreamingBubble.h"
#include "theme/Appearance.h"
#include "theme/AppTheme.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTextDocument>
#include "support/Waiting.h"

#include <QTest>
#include <QVBoxLayout>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace mirefell;

namespace chat_bubbles_tests {

// US dollars named by their code, in the currency style of the author's locale, with two to
// four fraction digits.
TEST(ChatCostText, FormatsUSDollarsInTheLocaleWithTwoToFourFractionDigits)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale britain(QLocale::English, QLocale::UnitedKingdom);
    const QLocale germany(QLocale::German, QLocale::Germany);
    // Zero gives no text at all, while an amount that merely rounds to zero is still shown:
    // 0.000049 becomes $0.00. The fourth digit is rounded, so 2.34567 gives $2.3457, and zeros are
    // kept only up to the second digit, so 0.1 gives $0.10.
    const struct {
        QLocale locale;
        double amount;
        QString text;
    } cases[] = {
        {us, 0, ""},
        {us, 0.0123, "$0.0123"},
        {us, 1.5, "$1.50"},
        {us, 0.000049, "$0.00"},
        {us, 2.34567, "$2.3457"},
        {us, 0.1, "$0.10"},
        {britain, 12.34, "US$12.34"},
        {britain, 0.0123, "US$0.0123"},
        {germany, 12.34, QStringLiteral("12,34\u00A0$")},
        {germany, 0.0123, QStringLiteral("0,0123\u00A0$")},
        {germany, 0, ""},
    };
    for (const auto& c : cases) {
        // formatCurrency() takes just the amount, so the locale reaches it through Qt's default.
        QLocale::setDefault(c.locale);
        EXPECT_EQ(formatCurrency(c.amount), c.text) << c.locale.name().toStdString() << " " << c.amount;
    }
    // The default locale belongs to the whole process, so the last row's German would otherwise
    // leak into tests that run later.
    QLocale::setDefault(us);
}

TEST(RoundedCornerShape, RoundsOnlyTheChosenCornersAndCapsTheRadius)
{
    const QRectF rect(0, 0, 100, 40);
    // With a radius of 4 the outline starts on the top edge at (4, 0), where the corner's arc
    // meets it. The point (0.3, 0.3) lies about 5.2 from the arc's centre at (4, 4), which is more
    // than the radius and so outside.
    const QPainterPath topLeft = RoundedCornerMac{4, RectCorner::topLeft}.path(rect);
    EXPECT_EQ(topLeft.elementAt(0).x, 4);
    EXPECT_EQ(topLeft.elementAt(0).y, 0);
    EXPECT_TRUE(topLeft.contains(QPointF(99.5, 0.5)));  // square top-right
    EXPECT_TRUE(topLeft.contains(QPointF(0.5, 39.5)));  // square bottom-left
    EXPECT_FALSE(topLeft.contains(QPointF(0.3, 0.3))); // rounded top-left

    // With no corner chosen the radius of 10 has no effect, and the outline is the plain
    // rectangle.
    const QPainterPath none = RoundedCornerMac{10, RectCorner{}}.path(rect);
    EXPECT_EQ(none.boundingRect(), rect);
    EXPECT_TRUE(none.contains(QPointF(0.2, 0.2)));

    // The default unbounded radius draws a capsule inside the rectangle, not a broken outline.
    const QPainterPath capsule = RoundedCornerMac{}.path(rect);
    EXPECT_EQ(capsule.boundingRect(), rect);
    EXPECT_TRUE(capsule.contains(QPointF(50, 20)));
    EXPECT_FALSE(capsule.contains(QPointF(2, 2)));
    // An unbounded radius that slipped into the arithmetic would leave infinite or undefined
    // coordinates, so each element of the path is examined.
    for (int index = 0; index < capsule.elementCount(); ++index)
        EXPECT_TRUE(std::isfinite(capsule.elementAt(index).x) && std::isfinite(capsule.elementAt(index).y));

    // Each corner is one bit: top left 1, top right 2, bottom left 4, bottom right 8. The union of
    // the first two is 3, and 12 holds the two bottom corners, which share no bit with 3.
    EXPECT_EQ(RectCorner(RectCorner::topLeft).united(RectCorner::topRight).rawValue, 3);
    EXPECT_TRUE(RectCorner(12).isDisjoint(3));
}

// The set of corners works on its bits, as a set does.
TEST(RoundedCornerShape, TheCornerSetHasTheOperationsOfABitSet)
{
    // Here top is 1 + 2 = 3 and left is 1 + 4 = 5. They share bit 1, so the union is 7, the
    // intersection 1, the symmetric difference 6, and top without left 2.
    const RectCorner top{RectCorner::topLeft, RectCorner::topRight};
    const RectCorner left{RectCorner::topLeft, RectCorner::bottomLeft};
    EXPECT_EQ(top.rawValue, 3);
    EXPECT_EQ(RectCorner({RectCorner::bottomLeft, RectCorner::bottomRight}).rawValue, 12);
    EXPECT_EQ(top, RectCorner(3));
    EXPECT_EQ(top.united(left).rawValue, 7);
    EXPECT_EQ(top.intersected(left).rawValue, 1);
    EXPECT_EQ(top.symmetricDifference(left).rawValue, 6);
    EXPECT_EQ(top.subtracting(left).rawValue, 2);
    EXPECT_TRUE(RectCorner(RectCorner::topLeft).isSubset(top));
    EXPECT_FALSE(left.isSubset(top));
    EXPECT_TRUE(RectCorner(RectCorner::allCorners).isSuperset(left));
    EXPECT_FALSE(top.isSuperset(left));
    // A set is a subset of itself but not a strict one, and the empty set is a subset of any
    // other.
    EXPECT_TRUE(top.isSubset(top));
    EXPECT_FALSE(top.isStrictSubset(top));
    EXPECT_TRUE(RectCorner().isSubset(top));

    RectCorner corners;
    // insert() tells whether the corner was new. update() and remove() return the member that was
    // already there, or nothing if it was absent, so the first update of a corner gives nullopt
    // and the second gives the corner.
    EXPECT_TRUE(corners.insert(RectCorner::topLeft));
    EXPECT_FALSE(corners.insert(RectCorner::topLeft)); // there already
    EXPECT_EQ(corners.update(RectCorner::bottomRight), std::nullopt);
    EXPECT_EQ(corners.update(RectCorner::bottomRight), std::optional<RectCorner>(RectCorner::bottomRight));
    EXPECT_EQ(corners.rawValue, 9);
    EXPECT_EQ(corners.remove(RectCorner::topRight), std::nullopt);
    EXPECT_EQ(corners.remove(RectCorner::topLeft), std::optional<RectCorner>(RectCorner::topLeft));
    EXPECT_EQ(corners.rawValue, 8);
    // From 8, flipping all four bits (15) leaves 7, and taking away the top right (2) leaves 5.
    corners.formSymmetricDifference(RectCorner::allCorners);
    EXPECT_EQ(corners.rawValue, 7);
    corners.subtract(RectCorner::topRight);
    EXPECT_EQ(corners.rawValue, 5);
    EXPECT_TRUE(corners.contains(RectCorner::bottomLeft));
    // Containing a set means holding all of its bits: 5 has the top left but not the top right, so
    // it does not contain top.
    EXPECT_FALSE(corners.contains(top));
}

// The clip of a widget reaches what lies inside it: a child that fills its parent is cut at the
// rounded corner too, the square corners stay, and a second clip keeps only what both shapes hold.
TEST(RoundedCornerShape, CornerRadiusClipsAWidgetWithItsChildren)
{
    QWidget host;
    // The host paints itself white and the child red, so a white pixel inside the child's area
    // means that it was cut away there. The widget in between has no fill of its own.
    host.setAutoFillBackground(true);
    QPalette white = host.palette();
    white.setColor(QPalette::Window, Qt::white);
    host.setPalette(white);
    host.resize(120, 60);
    auto* clipped = new QWidget(&host);
    clipped->setGeometry(10, 10, 100, 40);
    auto* child = new QWidget(clipped);
    child->setAutoFillBackground(true);
    QPalette red = child->palette();
    red.setColor(QPalette::Window, Qt::red);
    child->setPalette(red);
    child->setGeometry(0, 0, 100, 40);
    // The clip is set on the parent, not on the red child, so a cut in the red shows that it
    // reaches the children.
    cornerRadius(clipped, 12, RectCorner::topLeft);
    EXPECT_EQ(clipped->size(), QSize(100, 40)); // the layout is left as it was

    // Draws the host afresh at each call, so a later clip is seen. Adding 10 turns the clipped
    // widget's own coordinates into the host's, as the widget sits at (10, 10).
    const auto colourAt = [&](int x, int y) { return host.grab().toImage().pixelColor(10 + x, 10 + y); };
    EXPECT_EQ(colourAt(1, 1), QColor(Qt::white)) << "the rounded corner";
    EXPECT_EQ(colourAt(98, 1), QColor(Qt::red)) << "a square corner";
    EXPECT_EQ(colourAt(50, 20), QColor(Qt::red));
    EXPECT_EQ(colourAt(98, 38), QColor(Qt::red));

    // A second call narrows the clip instead of replacing it: the bottom right is cut now, and the
    // top left stays cut.
    cornerRadius(clipped, 12, RectCorner::bottomRight);
    EXPECT_EQ(colourAt(1, 1), QColor(Qt::white)) << "the first clip still holds";
    EXPECT_EQ(colourAt(98, 38), QColor(Qt::white)) << "the second clip";
    EXPECT_EQ(colourAt(98, 1), QColor(Qt::red));
    // The outline is in the widget's own coordinates, 100 by 40, and combines both calls: two
    // opposite corners are rounded and the top right is still square.
    const QPainterPath outline = cornerClipOutline(clipped);
    EXPECT_FALSE(outline.contains(QPointF(0.5, 0.5)));
    EXPECT_FALSE(outline.contains(QPointF(99.5, 39.5)));
    EXPECT_TRUE(outline.contains(QPointF(99.5, 0.5)));
}

// Supplies a reply with Markdown in it and records what the insert and replace callbacks hand on.
// The fixture owns the message and the bubbles get a bare pointer, so it has to outlive them,
// which it does as they are local to the tests.
class MessageBubbleTest : public testing::Test {
protected:
    // Costs and times are written in the default locale, so it is fixed here for the texts that
    // the tests compare.
    MessageBubbleTest() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    std::unique_ptr<ChatMessage> reply = ChatMessage::assistantMessage(QStringLiteral("**Mara** leads the `crew`."));
    std::vector<QString> inserted;
    std::vector<QString> replaced;
};

TEST_F(MessageBubbleTest, ReplyHandsOnPlainTextThroughCopyInsertAndReplace)
{
    MessageBubble bubble(
        reply.get(), true, [this](const QString& text) { inserted.push_back(text); },
        [this](const QString& text) { replaced.push_back(text); });
    EXPECT_EQ(bubble.messageSummary(), QStringLiteral("Ready to use"));
    bubble.show();
    ASSERT_TRUE(bubble.copyButton()->isVisible());
    QTest::mouseClick(bubble.copyButton(), Qt::LeftButton);
    // The copied text has lost its Markdown marks: the stars around the name and the backticks
    // around the last word are gone.
    EXPECT_EQ(QApplication::clipboard()->text(), "Mara leads the crew.");
    EXPECT_EQ(bubble.copyButton()->text(), "Copied!");
    // The label goes back to Copy by itself after a while, so the test waits for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bubble.copyButton()->text() == QStringLiteral("Copy"); }, 3000));

    QMenu* menu = bubble.insertButton()->menu();
    // The entries are brought up to date when the menu is about to show. Emitting the signal by
    // hand does that without opening a popup, which would wait for input.
    emit menu->aboutToShow();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->property("symbol").toString(), "text.insert");
    EXPECT_EQ(menu->actions()[1]->property("symbol").toString(), "arrow.left.arrow.right");
    menu->actions()[0]->trigger();
    menu->actions()[1]->trigger();
    EXPECT_EQ(inserted, std::vector<QString>{"Mara leads the crew."});
    EXPECT_EQ(replaced, std::vector<QString>{"Mara leads the crew."});

    // Without selected text there is nothing to replace, so one entry is left. The signal is
    // emitted again because the change shows in the entries once the menu is next about to open.
    bubble.setHasSelectedText(false);
    emit menu->aboutToShow();
    EXPECT_EQ(menu->actions().size(), 1);
}

TEST_F(MessageBubbleTest, BadgesAndFooterFollowTheMessage)
{
    MessageBubble plain(reply.get(), false, {}, {});
    EXPECT_EQ(plain.messageSummary(), QStringLiteral("Response"));
    EXPECT_EQ(plain.insertButton(), nullptr);
    EXPECT_FALSE(plain.footerLabel()->text().contains("tokens"));
    plain.show();
    EXPECT_FALSE(plain.cancelledSymbol()->isVisible());
    EXPECT_FALSE(plain.noticeRow()->isVisible());

    // A reply cut short: the warning triangle and the notice's own text.
    reply->finishStreaming(QStringLiteral("length"));
    // The bubble does not follow the message by itself here: after a change to the message the
    // test calls refresh() before it reads the labels.
    plain.refresh();
    ASSERT_TRUE(reply->incompleteResponseMessage());
    EXPECT_TRUE(plain.noticeRow()->isVisible());
    EXPECT_EQ(plain.noticeLabel()->text(), *reply->incompleteResponseMessage());
    ASSERT_TRUE(plain.noticeRow()->findChild<SymbolView*>());
    EXPECT_EQ(plain.noticeRow()->findChild<SymbolView*>()->symbol(), "exclamationmark.triangle");

    // The footer shows the sum of both token counts, 12 + 30 = 42, next to the cost.
    reply->setUsage(12, 30, 0.0123);
    reply->markCancelled();
    plain.refresh();
    EXPECT_TRUE(plain.footerLabel()->text().contains("42 tokens"));
    EXPECT_TRUE(plain.footerLabel()->text().contains("$0.0123"));
    EXPECT_TRUE(plain.footerLabel()->text().contains("Cancelled"));
    EXPECT_TRUE(plain.cancelledSymbol()->isVisible());
    EXPECT_EQ(plain.cancelledSymbol()->symbol(), "stop.circle.fill");

    auto empty = ChatMessage::assistantMessage(QString());
    MessageBubble emptyBubble(empty.get(), false, {}, {});
    emptyBubble.show();
    // A reply with no text offers no copy button, even while the bubble is on screen.
    EXPECT_FALSE(emptyBubble.copyButton()->isVisible());

    // The limit counts characters as the author sees them, not UTF-16 units: 61 emoji are 122
    // units but only 61 characters.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const std::vector<std::pair<QString, bool>> prompts{{QString(120, QLatin1Char('x')), false},
                                                        {QString(121, QLatin1Char('x')), true},
                                                        {emoji.repeated(61), false},
                                                        {emoji.repeated(121), true}};
    // The badge appears from the 121st character on, for user and system messages alike: 120
    // letters have none, 121 have one. The length printed on a failure is in UTF-16 units, so it
    // reads 122 for the 61 emoji.
    for (const auto& [text, badge] : prompts) {
        const qsizetype length = text.size();
        auto user = ChatMessage::userMessage(text);
        auto system = ChatMessage::systemMessage(text);
        for (ChatMessage* message : {user.get(), system.get()}) {
            MessageBubble bubble(message, false, {}, {});
            EXPECT_EQ(bubble.messageSummary().has_value(), badge) << length;
            bubble.show();
            EXPECT_FALSE(bubble.copyButton()->isVisible());
        }
    }
}

TEST_F(MessageBubbleTest, CaptionsFollowALiveSwitchOfAppearanceAndTimesDropSeconds)
{
    // The palette is shared by the whole application, so it is saved here and put back at the end
    // of the test.
    const QPalette before = QApplication::palette();
    QApplication::setPalette(Appearance::palette(ColorScheme::light));
    reply->timestamp = QDateTime(QDate(2026, 3, 4), QTime(15, 7, 42));
    reply->setUsage(12, 30, 0);
    MessageBubble bubble(reply.get(), false, {}, {});
    bubble.show();
    QApplication::processEvents();
    // Ending in 3:07 PM rules out the 42 seconds of the timestamp. Locale data differs on the
    // space before PM, a narrow no-break one or a plain one, so both are accepted.
    EXPECT_TRUE(bubble.footerLabel()->text().endsWith("3:07\u202FPM") || bubble.footerLabel()->text().endsWith("3:07 PM"))
        << bubble.footerLabel()->text().toStdString();
    // The bubble was created in light, so going to dark and back makes two live switches. A colour
    // fixed at creation would fail at the first, and one that changes only once at the second.
    for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
        QApplication::setPalette(Appearance::palette(scheme));
        QApplication::processEvents();
        const QPalette palette = Appearance::palette(scheme);
        EXPECT_EQ(bubble.footerLabel()->palette().color(QPalette::WindowText), AppTheme::Colors::textTertiary.resolve(palette));
    }
    QApplication::setPalette(before);
}

TEST_F(MessageBubbleTest, ReplyTextIsSelectedByDraggingAndCopiedAsShown)
{
    auto message = ChatMessage::assistantMessage(QStringLiteral("# Plan\n\n**Mara** leads the `crew`.\n\n- Row out"));
    MessageBubble bubble(message.get(), false, {}, {});
    bubble.resize(400, 300);
    bubble.show();
    QApplication::processEvents();
    MarkdownMessageView* view = bubble.markdownView();
    // The drag ends in the last corner of the view. If the view were shorter than its text, the
    // drag would miss the last lines and the comparison would fail for the wrong reason.
    ASSERT_GE(view->height(), view->heightForWidth(view->width()));
    EXPECT_EQ(view->document()->textWidth(), view->width()); // laid out at the width it is shown at
    const QPoint end(view->width() - 1, view->height() - 1);
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseMove(view, end);
    QTest::mouseRelease(view, Qt::LeftButton, {}, end);
    const QString shown = QStringLiteral("Plan\nMara leads the crew.\nRow out");
    EXPECT_EQ(view->selectedText(), shown);
    // Emptied first, so that the expected text can only have come from the copy shortcut.
    QApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), shown);

    // A streamed reply is not selectable: a drag over it selects nothing.
    StreamingBubble streaming(QStringLiteral("Some **words** arrive"));
    streaming.resize(400, 200);
    streaming.show();
    QApplication::processEvents();
    MarkdownMessageView* streamed = streaming.markdownView();
    QTest::mousePress(streamed, Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseMove(streamed, QPoint(streamed->width() - 1, streamed->height() - 1));
    QTest::mouseRelease(streamed, Qt::LeftButton, {}, QPoint(streamed->width() - 1, streamed->height() - 1));
    EXPECT_FALSE(streamed->hasSelectedText());
}

TEST(StreamingBubbleTest, RendersAtMostOncePerFrameAndBlinksOnlyWhileShown)
{
    StreamingBubble bubble;
    EXPECT_EQ(bubble.markdownView()->blockCount(), 0); // one blank line of height
    bubble.show();
    // A frame has passed since the last render: the time is what is tested.
    QTest::qWait(StreamingBubble::frameMs + 5);
    bubble.setContent(QStringLiteral("One"));
    EXPECT_EQ(bubble.renderedContent(), "One");
    // Both changes fall into the frame of the first render, so they are held. When the frame is
    // over the newest content is drawn, with no need for a separate render of "One two".
    bubble.setContent(QStringLiteral("One two"));
    bubble.setContent(QStringLiteral("One two three"));
    EXPECT_EQ(bubble.renderedContent(), "One"); // waits for the frame
    EXPECT_TRUE(QTest::qWaitFor([&] { return bubble.renderedContent() == QStringLiteral("One two three"); }, 500));

    EXPECT_TRUE(bubble.cursorTimerRunning());
    const bool before = bubble.showCursor();
    EXPECT_TRUE(QTest::qWaitFor([&] { return bubble.showCursor() != before; }, 1000));
    // The middle dot stays at 0.4 in both phases of the blink. The full dot is the first while the
    // cursor is shown and the last while it is not.
    EXPECT_EQ(bubble.dotOpacity(1), 0.4);
    EXPECT_EQ(bubble.dotOpacity(bubble.showCursor() ? 0 : 2), 1.0);
    bubble.hide();
    EXPECT_FALSE(bubble.cursorTimerRunning());

    // The bubble is hidden at this point, so isVisible() would be false for the pill whatever its
    // own state; isHidden() asks about the pill alone.
    EXPECT_TRUE(bubble.proposalPill()->isHidden());
    bubble.setIsDetectingProposals(true);
    EXPECT_FALSE(bubble.proposalPill()->isHidden());
    EXPECT_FALSE(bubble.proposalPillPulsing()); // nothing moves off screen

    // On screen the pill's symbol breathes; the pill fades out before it leaves the layout.
    bubble.show();
    EXPECT_TRUE(bubble.proposalPillPulsing());
    bubble.setIsDetectingProposals(false);
    // Right after detection ends the pill is still in the layout, because it fades first. It is
    // hidden, and its pulsing over, only some time later, hence the wait.
    EXPECT_FALSE(bubble.proposalPill()->isHidden());
    EXPECT_TRUE(QTest::qWaitFor([&] { return bubble.proposalPill()->isHidden(); }, 1000));
    EXPECT_FALSE(bubble.proposalPillPulsing());
}

TEST(SessionRowTest, SelectsOnPressAndOffersPinAndDeleteOnHover)
{
    ChatSession session(QStringLiteral("A very long chat title that should be cut to a single line of the row"));
    int selected = 0, deleted = 0, pinned = 0;
    SessionRow row(&session, true, [&] { ++selected; }, [&] { ++deleted; }, [&] {
        ++pinned;
        // Pinning is left to the callback: the row reports the click, and whoever owns the session
        // changes it.
        session.isPinned = !session.isPinned();
    });
    row.resize(240, 60);
    row.show();
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(20, 30));
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(row.titleLabel()->font().weight(), QFont::DemiBold);
    // At a width of 240 the title does not fit on its line and ends in an ellipsis, U+2026.
    EXPECT_TRUE(row.titleLabel()->text().endsWith(QChar(0x2026)));

    EXPECT_FALSE(row.pinButton()->isVisible());
    // The pin and delete buttons come up on hover. A hand-made enter event stands for the pointer,
    // so the test does not depend on where the real one is.
    QEnterEvent enter(QPointF(20, 30), QPointF(20, 30), QPointF(20, 30));
    QApplication::sendEvent(&row, &enter);
    QApplication::processEvents();
    ASSERT_TRUE(row.pinButton()->isVisible());
    EXPECT_EQ(row.pinButton()->toolTip(), "Pin");
    QTest::mouseClick(row.pinButton(), Qt::LeftButton);
    // The row shows the session's new state after refresh(), where the tooltip turns from Pin to
    // Unpin.
    row.refresh();
    EXPECT_EQ(pinned, 1);
    EXPECT_EQ(row.pinButton()->toolTip(), "Unpin");
    QTest::mouseClick(row.deleteButton(), Qt::LeftButton);
    EXPECT_EQ(deleted, 1);
    // Clicks on the pin and delete buttons must not count as picking the chat as well, so the
    // count is still 1 from the first click.
    EXPECT_EQ(selected, 1);
}

// A row is a button from the keyboard too: Tab reaches it, and Return or Space picks the chat.
TEST(SessionRowTest, TheKeyboardReachesARowAndPicksItsChat)
{
    // Declared before the list, so they are destroyed after it: the rows keep pointers to the
    // sessions and are deleted by the list as its children.
    ChatSession first(QStringLiteral("Harbour notes"));
    ChatSession second(QStringLiteral("Lighthouse"));
    int firstPicked = 0, secondPicked = 0;
    QWidget list;
    auto* column = new QVBoxLayout(&list);
    auto* a = new SessionRow(&first, true, [&] { ++firstPicked; }, [] {}, [] {}, &list);
    auto* b = new SessionRow(&second, false, [&] { ++secondPicked; }, [] {}, [] {}, &list);
    column->addWidget(a);
    column->addWidget(b);
    list.show();
    // Keyboard focus needs an active window, and it arrives through events, so the test waits for
    // hasFocus() before it sends a key.
    QApplication::setActiveWindow(&list);
    a->setFocus();
    ASSERT_TRUE(test::pumpUntil([&] { return a->hasFocus(); }));
    QTest::keyClick(a, Qt::Key_Return);
    EXPECT_EQ(firstPicked, 1);
    QTest::keyClick(a, Qt::Key_Tab);
    ASSERT_TRUE(test::pumpUntil([&] { return b->hasFocus(); }));
    QTest::keyClick(b, Qt::Key_Space);
    EXPECT_EQ(secondPicked, 1);
    // Space on the second row must leave the first row's count as it was.
    EXPECT_EQ(firstPicked, 1);
}

// A title is shown on one line whatever it holds, and a pinned chat's pin follows the title.
TEST(SessionRowTest, ShowsTheTitleOnOneLineWithThePinRightAfterIt)
{
    ChatSession session(QStringLiteral("Short"));
    session.title = QStringLiteral("Line one\nline two\r\n\nline three"); // a first message of three lines
    session.isPinned = true;
    SessionRow row(&session, false, {}, {}, {});
    row.resize(280, 60);
    row.show();
    QApplication::processEvents();
    row.refresh();
    QLabel* title = row.titleLabel();
    // Each run of line breaks becomes a single space, the \r\n\n before the last line included.
    EXPECT_EQ(title->text(), QStringLiteral("Line one line two line three"));
    // A label of two lines would ask for at least twice the font's height, so staying below that
    // shows a single line.
    EXPECT_LT(title->sizeHint().height(), 2 * title->fontMetrics().height()) << title->sizeHint().height();
    ASSERT_TRUE(row.pinMark()->isVisible());
    // right() is the last pixel inside the title, so a pin that touches it would give 1; up to 8
    // leaves room for a small gap.
    EXPECT_LE(row.pinMark()->x() - title->geometry().right(), 8);

    // A title is stored as given and read on one line.
    EXPECT_EQ(ChatSession::oneLineTitle(QStringLiteral("  Where is\n\n the heron?\u2028Now ")),
              QStringLiteral("Where is the heron? Now"));
    EXPECT_EQ(ChatSession::oneLineTitle(QStringLiteral("Plain title")), QStringLiteral("Plain title"));
}

} // namespace chat_bubbles_tests

using namespace chat_bubbles_tests;
