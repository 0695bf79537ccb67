// The story memory panel over a real store file: a long memory shows its first screenful at once
// and the rest on the next turns of the event loop, in the order of the lists; a write keeps the
// rows of records it did not touch, and a save made elsewhere shows in the rows.
#include "models/story/StoryMemoryEntry.h"
#include "models/story/StoryMemorySuggestion.h"
#include "support/LibraryTestSupport.h"
#include "support/StoreFile.h"
#include "support/WidgetRendering.h"
#include "theme/AppTheme.h"
#include "theme/Appearance.h"
#include "theme/ThemeLabel.h"
#include "views/story/StoryMemoryEditorSheet.h"
#include "views/story/StoryMemorySection.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirefell;

namespace story_memory_section_tests {

// The document all fixture records belong to. A panel opened for another id finds none of them,
// which is how the empty state is brought up below.
const QString sectionBook = QStringLiteral("DOC-ROWS");

// Gives each test a new store file in its own folder, helpers that create records of a chosen age,
// and a panel on the same context the records are made in. Nothing is written until the test calls
// save().
class MemorySectionRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the
        // container without checking it.
        ASSERT_TRUE(root.isValid());
        container = test::openModelStore(root.filePath(QStringLiteral("store.sqlite")));
        ASSERT_TRUE(container);
    }
    store::ModelContext& context() { return container->mainContext(); }
    // The age decides the place within a category, newest first, so tests give each record its own
    // number of minutes. The pointer stays with the context; the tests use it to change the record
    // later.
    StoryMemoryEntry* entry(const QString& title, StoryMemoryCategory category, int minutesAgo)
    {
        auto* e = context().create<StoryMemoryEntry>(StoryMemoryScope::manuscript, sectionBook, std::nullopt, category,
                                                     title, QStringLiteral("Body of ") + title);
        e->updatedAt = QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo);
        return e;
    }
    StoryMemorySuggestion* suggestion(const QString& title, int minutesAgo)
    {
        auto* s = context().create<StoryMemorySuggestion>(StoryMemoryScope::manuscript, sectionBook, std::nullopt,
                                                          StoryMemoryCategory::canon, title, QStringLiteral("Proposed ") + title,
                                                          QStringLiteral("Why"));
        // Suggestions are dated by createdAt, where entries use updatedAt.
        s->createdAt = QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo);
        return s;
    }
    std::unique_ptr<StoryMemorySection> open()
    {
        auto section = std::make_unique<StoryMemorySection>(context(), StoryMemorySectionState::Configuration::manuscript(sectionBook, std::nullopt));
        section->resize(760, 900);
        section->show();
        return section;
    }
    // The built entry rows in the order they stand on screen, as record ids.
    static QStringList entryIdsTopToBottom(StoryMemorySection& section)
    {
        // Rows not built yet are left out, so the result is shorter than shownEntryIds() while the
        // panel is still filling. mapTo() brings rows from different groups into the panel's own
        // coordinates, which makes their heights comparable.
        std::vector<std::pair<int, QString>> placed;
        for (const QString& id : section.shownEntryIds())
            if (QWidget* row = section.entryRow(id))
                placed.emplace_back(row->mapTo(&section, QPoint(0, 0)).y(), id);
        // Pairs compare by their first member, so this sorts by height; the id would only break a
        // tie.
        std::sort(placed.begin(), placed.end());
        QStringList ids;
        for (const auto& [y, id] : placed)
            ids << id;
        return ids;
    }

    // Members are destroyed in reverse order, so the store is closed before its folder is removed.
    QTemporaryDir root;
    std::unique_ptr<store::ModelContainer> container;
};

TEST_F(MemorySectionRows, ALongMemoryShowsItsFirstScreenfulAtOnceAndTheRestInOrderSoonAfter)
{
    // The remainder spreads 70 entries over three categories as 24, 23 and 23, each a minute older
    // than the one before. Titles are padded to two digits, as in "Memory 07".
    for (int i = 0; i < 70; ++i)
        entry(QStringLiteral("Memory %1").arg(i, 2, 10, QLatin1Char('0')), StoryMemoryCategory(i % 3), i);
    for (int i = 0; i < 4; ++i)
        suggestion(QStringLiteral("Idea %1").arg(i), i);
    ASSERT_TRUE(context().save());

    auto section = open();
    // The ids are complete at once, even while the rows for the last of them are still to be
    // built; that makes this list the yardstick for the order on screen.
    const QStringList order = section->shownEntryIds();
    ASSERT_EQ(order.size(), 70);
    EXPECT_EQ(section->groupHeadings(), (QStringList{"CANON", "CREATIVE DIRECTION", "CONSTRAINT"}));
    // The suggestions come first and are built at once; the last entries wait for a later turn.
    EXPECT_TRUE(section->suggestionsList() && section->suggestionsList()->isVisible());
    EXPECT_FALSE(section->entryRow(order.back()));

    ASSERT_TRUE(test::pumpUntil([&] { return section->entryRow(order.back()) != nullptr; }, 5000));
    // One more pass after the last row has appeared lets pending layout work finish before
    // positions are read.
    QApplication::processEvents();
    for (const QString& id : order)
        EXPECT_TRUE(section->entryRow(id)) << id.toStdString();
    // Equal lists prove two things: no row is missing, and rows added late went to their own place
    // instead of the end of whatever stood there.
    EXPECT_EQ(entryIdsTopToBottom(*section), order);
}

// Entry rows and the empty state sit on the panel's own colour with no edge; the memory editor's
// text is a writing surface: 8 points inside a box on that colour, edged in the secondary text
// colour at 35 %.
TEST_F(MemorySectionRows, RowsHaveNoEdgeAndTheEditorIsAnEdgedWritingSurface)
{
    // The palette belongs to the whole application, so the old one is kept and set again at the
    // end for the tests that follow.
    const QPalette previous = QApplication::palette();
    // Works out what a translucent colour looks like on an opaque one, channel by channel. Black
    // at 0.35 over white gives 0 × 0.35 + 1 × 0.65 = 0.65. A grabbed picture holds only the
    // blended result, so the expected edge must be blended too.
    const auto over = [](QColor top, const QColor& under) {
        const double a = top.alphaF();
        return QColor::fromRgbF(top.redF() * a + under.redF() * (1 - a), top.greenF() * a + under.greenF() * (1 - a),
                                top.blueF() * a + under.blueF() * (1 - a));
    };
    auto* kept = entry(QStringLiteral("Kept"), StoryMemoryCategory::canon, 10);
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::light ? "light" : "dark");
        QApplication::setPalette(Appearance::palette(scheme));
        StoryMemorySection empty(context(), StoryMemorySectionState::Configuration::manuscript(QStringLiteral("DOC-NONE"), std::nullopt));
        ASSERT_TRUE(context().save());
        auto section = open();
        test::render(empty, QSize(760, 600));
        QApplication::processEvents();
        // An entry row and the empty state go through the same check, each paired with the window
        // it is grabbed from.
        const struct {
            QWidget* host;
            QWidget* row;
        } rows[] = {{section.get(), section->entryRow(kept->id())}, {&empty, empty.emptyState()}};
        for (const auto& [host, row] : rows) {
            ASSERT_TRUE(row);
            const QImage image = host->grab().toImage();
            const QColor primary = AppTheme::Colors::backgroundPrimary.resolve(host);
            // Row 0 at half the width is where a border line would show.
            const QColor edge = image.pixelColor(row->mapTo(host, QPoint(row->width() / 2, 0)));
            EXPECT_TRUE(test::near(edge, primary, 4)) << edge.name().toStdString() << " on " << primary.name().toStdString();
        }

        StoryMemoryEditorSheet sheet(StoryMemoryEditorState{}, false, [](const StoryMemoryEditedValues&) {});
        test::render(sheet, QSize(560, 700));
        QWidget* box = sheet.bodyEditor()->parentWidget();
        ASSERT_TRUE(box);
        const QImage image = sheet.grab().toImage();
        const QColor primary = AppTheme::Colors::backgroundPrimary.resolve(&sheet);
        const int middle = box->height() / 2;
        EXPECT_GE(sheet.bodyEditor()->mapTo(box, QPoint(0, 0)).x(), 8);
        // The text starts at least 8 in from the box's left side, so x = 4 is inside the padding,
        // past the edge and before the text.
        EXPECT_TRUE(test::near(image.pixelColor(box->mapTo(&sheet, QPoint(4, middle))), primary, 4));
        const QColor edge = image.pixelColor(box->mapTo(&sheet, QPoint(0, middle)));
        const QColor expected = over(AppTheme::Colors::textSecondary.withOpacity(0.35).resolve(&sheet), primary);
        EXPECT_TRUE(test::near(edge, expected, 10)) << edge.name().toStdString() << " not " << expected.name().toStdString();
    }
    QApplication::setPalette(previous);
}

TEST_F(MemorySectionRows, AWriteKeepsTheRowsItDidNotTouchAndASaveElsewhereShows)
{
    auto* kept = entry(QStringLiteral("Kept"), StoryMemoryCategory::canon, 10);
    auto* renamed = entry(QStringLiteral("To rename"), StoryMemoryCategory::constraint, 20);
    auto* accepted = suggestion(QStringLiteral("Accepted"), 1);
    auto* waiting = suggestion(QStringLiteral("Waiting"), 2);
    ASSERT_TRUE(context().save());
    auto section = open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(section.get()));
    // A QPointer turns null when its widget is deleted, so after the write these tell a row that
    // was kept from one that was rebuilt in the same place.
    QPointer<QWidget> keptRow = section->entryRow(kept->id());
    QPointer<QWidget> waitingRow = section->suggestionRow(waiting->id());
    QPointer<QWidget> acceptedRow = section->suggestionRow(accepted->id());
    ASSERT_TRUE(keptRow && waitingRow && acceptedRow);

    auto* accept = acceptedRow->findChild<QPushButton*>(QStringLiteral("acceptButton"));
    ASSERT_TRUE(accept);
    QTest::mouseClick(accept, Qt::LeftButton);
    QApplication::processEvents();
    // processEvents() does not deliver deleteLater() requests posted at this level, so they are
    // sent by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(acceptedRow); // gone with its suggestion
    EXPECT_EQ(section->entryRow(kept->id()), keptRow.data());
    EXPECT_EQ(section->suggestionRow(waiting->id()), waitingRow.data());
    // The new entry is the newest canon: it stands above the older one.
    const QStringList order = section->shownEntryIds();
    // The id of the entry made by accepting is not known here, so it is checked by elimination:
    // the two known entries stand second and third, which leaves it the top place.
    ASSERT_EQ(order.size(), 3);
    EXPECT_EQ(order[1], kept->id());
    EXPECT_EQ(order[2], renamed->id());
    EXPECT_EQ(entryIdsTopToBottom(*section), order);

    // Saved by someone else: the changed row shows the new title, the others stay as they were.
    renamed->title = QStringLiteral("Renamed elsewhere");
    // The change moves the record out of its group as well as renaming it. Canon then holds three
    // entries and constraint only the new one, which gives the four ids and two headings expected
    // below.
    renamed->setCategory(StoryMemoryCategory::canon);
    entry(QStringLiteral("From the assistant"), StoryMemoryCategory::constraint, 0);
    ASSERT_TRUE(context().save());
    QApplication::processEvents();
    EXPECT_EQ(section->entryRow(kept->id()), keptRow.data());
    QStringList titles;
    // All labels in the row are searched, so the test does not depend on which one carries the
    // title.
    for (auto* label : section->entryRow(renamed->id())->findChildren<ThemeLabel*>())
        titles << label->text();
    EXPECT_TRUE(titles.contains(QStringLiteral("Renamed elsewhere"))) << titles.join(u'|').toStdString();
    EXPECT_EQ(section->groupHeadings(), (QStringList{"CANON", "CONSTRAINT"}));
    EXPECT_EQ(section->shownEntryIds().size(), 4);
    EXPECT_EQ(entryIdsTopToBottom(*section), section->shownEntryIds());
}

} // namespace story_memory_section_tests

using namespace story_memory_section_tests;
