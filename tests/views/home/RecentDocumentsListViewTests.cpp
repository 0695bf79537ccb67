// The plain list of every catalog document: its preview rule, opening by mouse and keyboard, and
// the row actions of its context menu and keys with the dialogs they raise for the right row.

#include "platform/store/ModelContainer.h"
#include "services/library/LibraryCatalogStore.h"
#include "models/ModelSchema.h"
#include "support/AppearanceShots.h"
#include "support/LibraryTestSupport.h"
#include "support/MessageBoxes.h"
#include "theme/AppTheme.h"
#include "views/export/DocumentActionsHandler.h"
#include "views/export/DocumentNameSheet.h"
#include "views/home/HomeComponents.h"
#include "views/home/RecentDocumentsListView.h"
#include "viewmodels/DocumentActionsManager.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QListView>
#include <QMenu>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace mirefell;

namespace recent_documents_list_view_tests {

// Trimming comes before counting, and counting goes by whole visible characters, not by QChar.
// Null text and text of nothing but white space both give "Empty document", while a line break
// inside the text survives.
TEST(DocumentListRowTest, ThePreviewIsTheFirstFiftyCharactersOfTheTrimmedText)
{
    // The boundary: fifty characters come back unchanged, and with a 'b' added as the fifty-first
    // only that 'b' is dropped.
    const QString fifty = QString(50, QLatin1Char('a'));
    // Fifty-one of these are 204 code units and the expected preview keeps 200. A cut after 50
    // code units would leave twelve and a half characters, splitting one in the middle.
    const QString thumbs = QStringLiteral("\U0001F44D\U0001F3FD"); // one character, four code units
    const QString accented = QStringLiteral("e\u0301");            // one character, two code units
    // One character of twenty-one code units: fifty of them take more than a thousand.
    const QString heavy = QStringLiteral("a") + QString(20, QChar(0x0301));
    const struct {
        QString text;
        QString preview;
    } cases[] = {
        {QString(), QStringLiteral("Empty document")},
        {QStringLiteral(" \t\n \r\n"), QStringLiteral("Empty document")},
        {QStringLiteral("  \n Hello\nworld \n\t"), QStringLiteral("Hello\nworld")},
        {fifty, fifty},
        {fifty + QLatin1Char('b'), fifty},
        {thumbs.repeated(51), thumbs.repeated(50)},
        {accented.repeated(51), accented.repeated(50)},
        {heavy.repeated(60), heavy.repeated(50)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DocumentListRow::previewText(c.text), c.preview) << c.text.toStdString();

    // A long book: only its start is read, and nothing is appended at the cut.
    const QString book = QStringLiteral("   Chapter One\n") + QStringLiteral("word ").repeated(200000);
    // The three leading spaces are trimmed, so the preview starts at index 3. "Chapter One" with
    // its line break takes 12 characters and the remaining 38 end in "wor": the cut ignores word
    // borders. Every character here is one code unit, so mid() counts the same way.
    EXPECT_EQ(DocumentListRow::previewText(book), book.mid(3, 50));
}

TEST(FilterButtonTest, OnlyTheSelectedButtonReportsTheSelectedState)
{
    FilterButton all(QStringLiteral("All"), true);
    FilterButton today(QStringLiteral("Today"), false);
    // A button, selected or not; never a check box with a toggle state.
    for (FilterButton* button : {&all, &today}) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        // The interface belongs to Qt's accessibility cache, so the test must not delete it.
        EXPECT_EQ(accessible->role(), QAccessible::Button);
        EXPECT_EQ(accessible->state().selected, button == &all);
        EXPECT_FALSE(accessible->state().checkable);
        EXPECT_FALSE(accessible->state().checked);
        EXPECT_EQ(accessible->text(QAccessible::Name), button->text());
    }
    // The padding is 12 on either side of the text in the weight it is drawn in.
    QFont regular = AppTheme::Typography::bodySmall();
    // The size hint is compared with a font of the same weight, since the advance of the text
    // changes with the weight.
    regular.setWeight(QFont::Normal);
    EXPECT_EQ(today.sizeHint().width(), QFontMetrics(regular).horizontalAdvance(QStringLiteral("Today")) + 24);
    // Kept to show further down that deselecting brings back exactly this width, with nothing left
    // over from the semibold state.
    const int unselected = today.sizeHint().width();
    today.setSelected(true);
    QFont semibold = AppTheme::Typography::bodySmall();
    // Selecting switches the text to semibold, so the size hint has to be measured anew; the
    // regular width could clip the heavier text.
    semibold.setWeight(QFont::DemiBold);
    EXPECT_EQ(today.sizeHint().width(), QFontMetrics(semibold).horizontalAdvance(QStringLiteral("Today")) + 24);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&today)->state().selected);
    today.setSelected(false);
    EXPECT_EQ(today.sizeHint().width(), unselected);
    // A click reports; the owner decides the selection.
    int clicks = 0;
    QObject::connect(&today, &QAbstractButton::clicked, [&] { ++clicks; });
    today.show();
    QTest::mouseClick(&today, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    // The button was deselected just before the click, so a button that selected itself would be
    // caught here.
    EXPECT_FALSE(today.isSelected());
}

// Fixture for the list on a temporary catalog. A test first puts documents in with tracked(), then
// calls open() to build the view, and reads results from the view or from `opened`, where the open
// callback leaves the title of each document instead of showing it.
class RecentDocumentsListTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        library = std::make_unique<DocumentManager>(libraryOptions());
        // This local hides the member `opened` inside SetUp. If the in-memory store can't be
        // opened, the assertion ends SetUp and the test body does not run.
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        ASSERT_TRUE(opened);
        container = std::move(*opened);
        // The library is handed the address of the container's main context, so the container must
        // already be in its member.
        library->configure(&container->mainContext());
    }
    void TearDown() override
    {
        // Dialogs left open by a test go first, then the view that raised them, while the library
        // and the container the view was built on still exist.
        test::rejectVisibleDialogs();
        view.reset();
    }
    // Writes a catalog entry directly, without creating or saving a document through the library.
    // As the list is sorted newest first, `minutesAgo` decides the row: a smaller number stands
    // higher up.
    WritingDocument tracked(const QString& title, int minutesAgo, const QString& text = QStringLiteral("Some words."))
    {
        WritingDocument d(AttributedString(text), title);
        // Five minutes ago becomes an offset of -300 seconds from now.
        d.lastModified = QDateTime::currentDateTime().addSecs(-60 * minutesAgo);
        library->catalogStore().upsertDocumentCatalog(d, false);
        return d;
    }
    // Entries tracked before this call are there when the view first reads the catalog. A failed
    // assertion in here only leaves this helper; the calling test goes on.
    void open()
    {
        view = std::make_unique<RecentDocumentsListView>(
            *library, assetStore, [this](const WritingDocument& d) { opened.push_back(d.title); },
            &container->mainContext());
        // A fixed size keeps the geometry predictable, and with two rows it leaves free space
        // below them, which the hover test needs.
        view->resize(480, 400);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    QStringList titles() const
    {
        QStringList out;
        for (const WritingDocument& d : view->documents())
            out << d.title;
        return out;
    }
    // The point is in viewport coordinates, so mouse events using it must go to the list's
    // viewport and not to the list itself. The row has to be laid out and in view.
    QPoint rowCenter(int row) const
    {
        return view->list()->visualRect(view->list()->model()->index(row, 0)).center();
    }
    // Fills a menu that is never shown, so the entries and their order can be compared without an
    // event loop; a separator appears as "-".
    QStringList menuTexts(int row) const
    {
        QMenu menu;
        view->fillContextMenu(menu, row);
        QStringList texts;
        for (QAction* a : menu.actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    }
    // Opens a row's context menu with a right click and picks `entry`.
    void choose(int row, const QString& entry)
    {
        bool chosen = false;
        // Queued before the right click, because the menu runs its own event loop inside
        // sendEvent() and the timer fires there. `chosen` is read as soon as sendEvent() returns,
        // and the lambda refers to locals of this call.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions())
                if (action->text() == entry) {
                    chosen = true;
                    // The menu closes before the action runs, so that its popup no longer holds
                    // the input when the action raises a dialog.
                    menu->close();
                    action->trigger();
                    return;
                }
            // An entry that isn't found must still close the menu; otherwise its event loop would
            // keep sendEvent() from returning. `chosen` stays false and the expectation below
            // reports the entry.
            menu->close();
        });
        QWidget* viewport = view->list()->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, rowCenter(row), viewport->mapToGlobal(rowCenter(row)));
        QApplication::sendEvent(viewport, &event);
        EXPECT_TRUE(chosen) << entry.toStdString();
    }

    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<RecentDocumentsListView> view;
    QStringList opened;
};

TEST_F(RecentDocumentsListTest, ListsEveryDocumentNewestFirstAndOpensByMouseAndKeyboard)
{
    open();
    EXPECT_EQ(view->list()->model()->rowCount(), 0);
    // The empty view goes away so that the next open() starts with a catalog that already has its
    // three documents.
    view.reset();

    tracked(QStringLiteral("Middle"), 60);
    // 400 days back, well beyond the other two. The tracking order differs from the expected
    // order, so the list has to sort.
    tracked(QStringLiteral("Oldest"), 60 * 24 * 400);
    tracked(QStringLiteral("Newest"), 1);
    open();
    EXPECT_EQ(titles(), (QStringList{"Newest", "Middle", "Oldest"}));

    // A single click on the third row opens "Oldest".
    QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, rowCenter(2));
    view->list()->setFocus();
    // Making a row current opens nothing: Down then moves from row 0 to row 1, and Return opens
    // "Middle". The expected list would show any extra opening.
    view->list()->setCurrentIndex(view->list()->model()->index(0, 0));
    QTest::keyClick(view->list(), Qt::Key_Down);
    QTest::keyClick(view->list(), Qt::Key_Return);
    EXPECT_EQ(opened, (QStringList{"Oldest", "Middle"}));
    EXPECT_EQ(menuTexts(0), (QStringList{"Open in Pop-Out Window", "Rename", "Duplicate", "-", "Remove from App", "Delete"}));
}

// The time since the last change is told as of when the list was last evaluated: repaints do not
// move it on, a change of the library does.
TEST_F(RecentDocumentsListTest, ARowKeepsItsRelativeTimeUntilTheListIsEvaluatedAgain)
{
    WritingDocument d(AttributedString(QStringLiteral("Words.")), QStringLiteral("Fresh"));
    // 58 seconds is just short of a minute, which tracked() can't express because it takes whole
    // minutes. The wait of 3 seconds below brings the age to at least 61.
    d.lastModified = QDateTime::currentDateTime().addSecs(-58);
    library->catalogStore().upsertDocumentCatalog(d, false);
    open();
    QWidget* viewport = view->list()->viewport();
    const QImage before = viewport->grab().toImage();
    const QDateTime until = QDateTime::currentDateTime().addSecs(3); // past the minute
    ASSERT_TRUE(test::pumpUntil([&] { return QDateTime::currentDateTime() >= until; }, 6000));
    viewport->repaint();
    // The whole viewport is compared pixel by pixel, so the text must not change although the
    // minute has passed.
    EXPECT_EQ(viewport->grab().toImage(), before) << "a repaint keeps the text";

    // Ten hours old, so it lands in the second row and "Fresh" stays first. Its arrival is the
    // library change that makes the list evaluate again.
    tracked(QStringLiteral("Other"), 600);
    ASSERT_TRUE(test::pumpUntil([&] { return titles().size() == 2; }, 3000));
    viewport->repaint();
    // Only the top 56 pixel rows are compared; the new second row alone would make the full images
    // differ.
    EXPECT_NE(viewport->grab().toImage().copy(0, 0, viewport->width(), 56), before.copy(0, 0, viewport->width(), 56))
        << "evaluated again, the first row tells the new time";
}

TEST_F(RecentDocumentsListTest, EachActionNamesTheRowItCameFrom)
{
    tracked(QStringLiteral("First"), 1);
    tracked(QStringLiteral("Second"), 5);
    open();

    // Rename picks the first row; "Delete" on the second then names the second.
    choose(0, QStringLiteral("Rename"));
    // The sheet appears some time after the action, so the test waits for it instead of reading it
    // at once.
    ASSERT_TRUE(test::pumpUntil([&] { return view->actionsHandler()->openRenameSheet() != nullptr; }, 3000));
    EXPECT_EQ(view->actionsManager().selectedDocument()->title, QStringLiteral("First"));
    view->actionsHandler()->openRenameSheet()->reject();
    // The rename state has to be cleared before the next action starts, or the two would overlap.
    ASSERT_TRUE(test::pumpUntil([&] { return !view->actionsManager().showRenameSheet(); }, 3000));

    choose(1, QStringLiteral("Delete"));
    ASSERT_TRUE(test::pumpUntil([&] { return view->actionsHandler()->openConfirmation() != nullptr; }, 3000));
    QMessageBox* box = view->actionsHandler()->openConfirmation();
    EXPECT_EQ(box->objectName(), QStringLiteral("DeleteDocumentConfirmation"));
    // A selection left over from the rename would put "First" in this text.
    EXPECT_TRUE(box->informativeText().contains(QStringLiteral("\"Second\"")));
    box->reject();
    ASSERT_TRUE(test::pumpUntil([&] { return !view->actionsHandler()->openConfirmation(); }, 3000));

    // The keyboard: the rows have no keys of their own for the actions (F2 and Delete do
    // nothing); the Menu key opens the row's menu, where "Remove from App" asks to remove it.
    view->list()->setFocus();
    view->list()->setCurrentIndex(view->list()->model()->index(1, 0));
    QTest::keyClick(view->list(), Qt::Key_F2);
    QTest::keyClick(view->list(), Qt::Key_Delete);
    // Lets work that a key press may have queued run first; without this the three checks for
    // nothing could pass too early.
    QApplication::processEvents();
    EXPECT_FALSE(view->actionsManager().showRenameSheet());
    EXPECT_FALSE(view->actionsManager().showDeleteConfirmation());
    EXPECT_FALSE(view->actionsHandler()->openConfirmation());

    bool removeChosen = false;
    // As in choose(), the timer is queued before the key press because the menu blocks until it is
    // closed.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            for (QAction* action : menu->actions())
                if (action->text() == QStringLiteral("Remove from App")) {
                    removeChosen = true;
                    menu->close();
                    action->trigger();
                }
    });
    view->list()->setCurrentIndex(view->list()->model()->index(1, 0));
    QTest::keyClick(view->list(), Qt::Key_Menu);
    EXPECT_TRUE(removeChosen);
    ASSERT_TRUE(test::pumpUntil([&] { return view->actionsHandler()->openConfirmation() != nullptr; }, 3000));
    EXPECT_EQ(view->actionsHandler()->openConfirmation()->objectName(), QStringLiteral("StopTrackingConfirmation"));
    EXPECT_EQ(view->actionsManager().selectedDocument()->title, QStringLiteral("Second"));
    view->actionsHandler()->openConfirmation()->reject();
}

// What a button or menu shows of its text: "&&" is one ampersand, a lone "&" marks a mnemonic.
QString shownText(QString text)
{
    // Pairs are set aside as \x01 before lone ampersands are removed, or the removal would take
    // them too. "Salt &&&& Iron" becomes "Salt && Iron", and "&Plain" becomes "Plain". The text
    // itself must not contain \x01.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    return text.replace(u'\x01', u'&');
}

TEST_F(RecentDocumentsListTest, TheConfirmationsShowTheTitleAsItStands)
{
    // The titles cover a quote with a single ampersand, a doubled one, a leading one that could
    // turn into a mnemonic, and markup that a label could render as bold.
    const QStringList titles{QStringLiteral("The \"Pier\" & Co"), QStringLiteral("Salt && Iron"), QStringLiteral("&Plain"),
                             QStringLiteral("He said <b>bold</b>")};
    // Ages of 1, 2, 3 and 4 minutes keep the newest-first rows in the order of this list, so a row
    // number is also an index into `titles`.
    for (int i = 0; i < titles.size(); ++i)
        tracked(titles[i], i + 1);
    open();
    // `this->` is needed because the local list hides the method. The check is fatal, as the loops
    // below pair rows with titles by number.
    ASSERT_EQ(this->titles(), titles);
    const struct {
        const char* entry;
        const char* verb;
    } actions[] = {{"Delete", "Delete \""}, {"Remove from App", "Remove \""}};
    for (int row = 0; row < titles.size(); ++row)
        for (const auto& action : actions) {
            choose(row, QString::fromLatin1(action.entry));
            ASSERT_TRUE(test::pumpUntil([&] { return view->actionsHandler()->openConfirmation() != nullptr; }, 3000));
            QMessageBox* box = view->actionsHandler()->openConfirmation();
            auto* confirm = box->findChild<QPushButton*>(QStringLiteral("confirmButton"));
            ASSERT_TRUE(confirm);
            // The verb already carries the opening quote, so the third row must read Delete
            // "&Plain" once mnemonics are resolved. A title put in unescaped would lose its
            // ampersand.
            EXPECT_EQ(shownText(confirm->text()), QString::fromLatin1(action.verb) + titles[row] + u'"')
                << confirm->text().toStdString();
            // The message, with the title in it, is plain text: markup in a title stays text.
            for (const QLabel* label : box->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
            box->reject();
            // Each of the eight dialogs must be gone before the next choice, or the next wait
            // would find the old one.
            ASSERT_TRUE(test::pumpUntil([&] { return !view->actionsHandler()->openConfirmation(); }, 3000));
        }
}

// The row menu's "Delete" is drawn in the error colour, its text too, in both appearances;
// the harmless items beside it are not.
TEST_F(RecentDocumentsListTest, TheDeleteItemLooksDestructive)
{
    test::useStandardLook();
    tracked(QStringLiteral("First"), 1);
    open();
    // The palette belongs to the whole application, so it is put back after the loop for the tests
    // that follow.
    const QPalette previous = QApplication::palette();
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QApplication::setPalette(Appearance::palette(scheme));
        QMenu menu;
        view->fillContextMenu(menu, 0);
        // The menu is never shown, so it is sized here to have its layout ready for the grab and
        // for actionGeometry().
        menu.adjustSize();
        const QImage image = menu.grab().toImage();
        const auto reddish = [&](const QString& entry) {
            QAction* action = nullptr;
            for (QAction* a : menu.actions())
                if (a->text() == entry)
                    action = a;
            EXPECT_TRUE(action) << entry.toStdString();
            // The expectation above does not stop the lambda, so a missing entry has to leave
            // before its null action is used.
            if (!action)
                return 0;
            // The text, right of the symbol column.
            const QRect row = menu.actionGeometry(action);
            int count = 0;
            // QRect::bottom() is the last row inside the rectangle, hence the <=.
            for (int y = row.top(); y <= row.bottom(); ++y)
                for (int x = row.left() + 34; x < row.left() + row.width() / 2; ++x) {
                    // Menu geometry is in logical pixels and the image in device pixels: at a
                    // ratio of 2, x = 40 is read at 80.
                    const QColor c = image.pixelColor(x * image.devicePixelRatio(), y * image.devicePixelRatio());
                    // Counts a pixel whose red exceeds the larger of green and blue by more than
                    // 50. (200, 60, 60) differs by 140 and counts; a grey differs by 0 and does
                    // not.
                    count += c.red() - std::max(c.green(), c.blue()) > 50;
                }
            return count;
        };
        EXPECT_GT(reddish(QStringLiteral("Delete")), 10) << int(scheme);
        EXPECT_EQ(reddish(QStringLiteral("Rename")), 0) << int(scheme);
        EXPECT_EQ(reddish(QStringLiteral("Remove from App")), 0) << int(scheme);
    }
    QApplication::setPalette(previous);
}

// The pointer stands in for a swipe: over a row, its four actions show as buttons at the row's
// trailing edge and act on that row; off the rows they hide.
TEST_F(RecentDocumentsListTest, HoverButtonsOfferTheSwipeActionsOnTheRowUnderThePointer)
{
    test::useStandardLook();
    tracked(QStringLiteral("First"), 1);
    tracked(QStringLiteral("Second"), 5);
    open();
    QWidget* viewport = view->list()->viewport();
    QWidget* strip = view->hoverButtons();
    ASSERT_TRUE(strip);
    EXPECT_FALSE(strip->isVisible());

    QTest::mouseMove(viewport, rowCenter(1));
    ASSERT_TRUE(test::pumpUntil([&] { return strip->isVisible(); }, 3000));
    EXPECT_EQ(view->hoveredRow(), 1);
    const QRect row = view->list()->visualRect(view->list()->model()->index(1, 0));
    // The strip's geometry is relative to its parent and the row's to the viewport, so this
    // comparison relies on both having the same origin.
    EXPECT_TRUE(row.contains(strip->geometry())) << "the buttons sit on the hovered row";
    // Allows a gap of up to 12 pixels: with the row ending at 479, the strip must reach at least
    // 467.
    EXPECT_GE(strip->geometry().right(), row.right() - 12) << "at its trailing edge";

    // Each shows its text with its symbol, as a swipe does.
    QStringList labels;
    for (QToolButton* button : strip->findChildren<QToolButton*>()) {
        labels << button->text();
        EXPECT_FALSE(button->icon().isNull()) << button->text().toStdString();
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        // A button no wider than symbol and text together would have to cut the text short.
        EXPECT_GT(button->width(), button->iconSize().width() + button->fontMetrics().horizontalAdvance(button->text()))
            << "the text is drawn beside the symbol";
        EXPECT_EQ(button->accessibleName(), button->text());
    }
    EXPECT_EQ(labels, (QStringList{"Duplicate", "Rename", "Remove", "Delete"}));

    // Delete is drawn in the error colour in both appearances; Rename is not reddish.
    const QPalette previous = QApplication::palette();
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QApplication::setPalette(Appearance::palette(scheme));
        const auto reddish = [&](const char* name) {
            auto* button = strip->findChild<QToolButton*>(QString::fromLatin1(name));
            const QImage image = button->grab().toImage();
            int count = 0;
            // The loops run over the image's own pixels, so no scaling by the device pixel ratio
            // is needed here. Symbol and text both count.
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    count += c.red() - std::max(c.green(), c.blue()) > 50;
                }
            return count;
        };
        EXPECT_GT(reddish("deleteRowButton"), 10) << int(scheme);
        EXPECT_EQ(reddish("renameRowButton"), 0) << int(scheme);
    }
    QApplication::setPalette(previous);

    // A click acts on the hovered row, without opening it.
    auto* remove = strip->findChild<QToolButton*>(QStringLiteral("removeRowButton"));
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_TRUE(test::pumpUntil([&] { return view->actionsHandler()->openConfirmation() != nullptr; }, 3000));
    EXPECT_EQ(view->actionsHandler()->openConfirmation()->objectName(), QStringLiteral("StopTrackingConfirmation"));
    EXPECT_EQ(view->actionsManager().selectedDocument()->title, QStringLiteral("Second"));
    // The click stayed with the button; had it also reached the row beneath, the callback would
    // have recorded "Second".
    EXPECT_TRUE(opened.isEmpty());
    view->actionsHandler()->openConfirmation()->reject();
    ASSERT_TRUE(test::pumpUntil([&] { return !view->actionsHandler()->openConfirmation(); }, 3000));

    // Moving to the other row takes the buttons along; there Delete names that row.
    QTest::mouseMove(viewport, rowCenter(0));
    // Waits for the hovered row and not for visibility, because the strip may still be showing on
    // the row it is leaving.
    ASSERT_TRUE(test::pumpUntil([&] { return view->hoveredRow() == 0; }, 3000));
    EXPECT_TRUE(view->list()->visualRect(view->list()->model()->index(0, 0)).contains(strip->geometry()));
    QTest::mouseClick(strip->findChild<QToolButton*>(QStringLiteral("deleteRowButton")), Qt::LeftButton);
    ASSERT_TRUE(test::pumpUntil([&] { return view->actionsHandler()->openConfirmation() != nullptr; }, 3000));
    EXPECT_TRUE(view->actionsHandler()->openConfirmation()->informativeText().contains(QStringLiteral("\"First\"")));
    view->actionsHandler()->openConfirmation()->reject();
    ASSERT_TRUE(test::pumpUntil([&] { return !view->actionsHandler()->openConfirmation(); }, 3000));

    // Below the last row there is no row to act on.
    QTest::mouseMove(viewport, QPoint(rowCenter(1).x(), viewport->height() - 5));
    ASSERT_TRUE(test::pumpUntil([&] { return !strip->isVisible(); }, 3000));
    EXPECT_EQ(view->hoveredRow(), -1);
}

// Duplicating starts from a document created, edited and saved through the library, where the
// other tests make do with a bare catalog entry from tracked().
TEST_F(RecentDocumentsListTest, DuplicateAddsACopyNamedAfterTheRow)
{
    const WritingDocument saved = [&] {
        auto created = library->createDocument(QStringLiteral("Draft"), true);
        library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("Once.")); });
        library->markDocumentModified();
        // Blocks until the save coroutine has finished, so the document is stored before the view
        // opens. The check is non-fatal because a fatal one can't be used in a lambda that returns
        // a value.
        EXPECT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));
        return *library->currentDocument();
    }();
    open();
    ASSERT_TRUE(titles().contains(saved.title));
    // Nothing else was added to this library, so the saved document is row 0.
    choose(0, QStringLiteral("Duplicate"));
    ASSERT_TRUE(test::pumpUntil([&] { return titles().contains(QStringLiteral("Draft Copy")); }));
}

} // namespace recent_documents_list_view_tests

using namespace recent_documents_list_view_tests;
