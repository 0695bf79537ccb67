// Entity linking on screen: the chips' wrapping layout, the list of chosen links with its add
// and remove actions, the category chip's two looks, and the picker sheet driven with real key
// and mouse events against a store.

#include "views/palette/EntityLinkPickerSheet.h"
#include "views/palette/EntityLinkViews.h"

#include "models/ModelSchema.h"
#include "models/story/EntityProfile.h"
#include "models/worldbuilding/Religion.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "theme/AppTheme.h"

#include "support/AppearanceShots.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace mirefell;

// Works on plain sizes with no widgets, so each expected position can be worked out by hand from
// the item sizes, the width and the gap.
TEST(EntityLinkFlowLayout, BreaksLinesBeforeItemsThatWouldNotFit)
{
    using Arrangement = EntityLinkFlowLayout::Arrangement;
    // Fixes the gap at 8 for every case. The same 8 separates items on a line and one line from
    // the next.
    const auto arrange = [](std::vector<QSizeF> sizes, std::optional<double> width) {
        return EntityLinkFlowLayout::arrange(sizes, width, 8);
    };
    // The second item starts at 40 + 8 = 48 and ends at 88, inside 100. The third would start at
    // 96 and end at 136, so it opens a new line at y = 20 + 8 = 28. The size is the widest line,
    // 88, by 20 + 8 + 20 = 48.
    const Arrangement three = arrange({{40, 20}, {40, 20}, {40, 20}}, 100);
    EXPECT_EQ(three.positions, (std::vector<QPointF>{{0, 0}, {48, 0}, {0, 28}}));
    EXPECT_EQ(three.size, QSizeF(88, 48));
    // The first item of a line is never moved down, however wide.
    const Arrangement wide = arrange({{150, 20}}, 100);
    EXPECT_EQ(wide.positions, (std::vector<QPointF>{{0, 0}}));
    // The size reports the real 150 and is not cut to the 100 offered, so a caller must expect a
    // result wider than the width it passed.
    EXPECT_EQ(wide.size, QSizeF(150, 20));
    // Without a width everything stays on one line; lines take their tallest item.
    const Arrangement open = arrange({{40, 20}, {40, 30}, {40, 20}}, std::nullopt);
    // Two items and two gaps come before the last one: 40 + 8 + 40 + 8 = 96. The total width is 96
    // + 40 = 136, with no gap after the last item.
    EXPECT_EQ(open.positions.back(), QPointF(96, 0));
    EXPECT_EQ(open.size, QSizeF(136, 30));
    // No items means no gap either: the size is exactly zero, not a negative or leftover spacing.
    EXPECT_EQ(arrange({}, 100).size, QSizeF(0, 0));
}

TEST(LinkedElementsView, ShowsAddLinksWhenEmptyAndChipsWithOptionalButtonsOtherwise)
{
    int adds = 0;
    LinkedElementsView empty({}, {}, [&adds] { ++adds; });
    empty.resize(300, 100);
    empty.show();
    // Lets the pending layout run, because the button's width is read just below.
    QApplication::processEvents();
    ASSERT_NE(empty.addButton(), nullptr);
    EXPECT_TRUE(empty.chips().empty());
    EXPECT_EQ(empty.addButton()->width(), 300); // full width
    QTest::mouseClick(empty.addButton(), Qt::LeftButton);
    EXPECT_EQ(adds, 1);

    const std::vector<SelectedLink> links = {{QStringLiteral("1"), QStringLiteral("Nell"), LinkableCategory::characters},
                                             {QStringLiteral("2"), QStringLiteral("Mill"), LinkableCategory::locations}};
    // With neither action given there is nothing to press: no add button, and no remove button on
    // the chip checked below.
    LinkedElementsView withoutAdd(links);
    EXPECT_EQ(withoutAdd.addButton(), nullptr);
    ASSERT_EQ(withoutAdd.chips().size(), 2u);
    EXPECT_EQ(withoutAdd.chips()[0]->removeButton(), nullptr);

    // The add button follows the last chip on its line; removing from inside the remove action
    // replaces the chips safely.
    std::vector<SelectedLink> removed;
    // The remove action needs the view, which does not exist yet when the lambda is built. It
    // therefore captures this pointer by reference, and the pointer must be set before the first
    // click.
    LinkedElementsView* raw = nullptr;
    auto view = std::make_unique<LinkedElementsView>(
        links,
        [&removed, &raw](const SelectedLink& link) {
            removed.push_back(link);
            std::vector<SelectedLink> rest;
            for (const auto& l : raw->links())
                if (l.id != link.id)
                    rest.push_back(l);
            // The clicked link is read for the last time before this call, so the action does not
            // rely on it outliving the chips being replaced.
            raw->setLinks(rest);
        },
        [] {});
    raw = view.get();
    // The width must hold both chips and the add button on one line, or the y comparison below
    // fails.
    view->resize(400, 100);
    view->show();
    QApplication::processEvents();
    ASSERT_EQ(view->chips().size(), 2u);
    ASSERT_NE(view->addButton(), nullptr);
    const auto* last = view->chips()[1];
    EXPECT_EQ(view->addButton()->y(), last->y());
    // QRect::right() is the last pixel inside the chip, so 1 is added to reach its edge before the
    // gap of 8. A chip at x = 100 that is 50 wide has right() = 149, which puts the button at 158.
    EXPECT_EQ(view->addButton()->x(), last->geometry().right() + 1 + 8);
    ASSERT_NE(view->chips()[0]->removeButton(), nullptr);
    // This click replaces the chips, so the pointer kept in "last" must not be used after it.
    QTest::mouseClick(view->chips()[0]->removeButton(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].name, QStringLiteral("Nell"));
    ASSERT_EQ(view->chips().size(), 1u);
    EXPECT_EQ(view->chips()[0]->link().name, QStringLiteral("Mill"));
}

TEST(CategoryFilterChip, SelectedIsFilledAndUnselectedTinted)
{
    const ThemeColor color = linkColor(LinkableCategory::religions);
    CategoryFilterChip selected(QStringLiteral("Religions"), QStringLiteral("sun.max.fill"), color, true, {});
    CategoryFilterChip plain(QStringLiteral("Religions"), QStringLiteral("sun.max.fill"), color, false, {});
    // Colours are resolved against the chip itself, so the comparison holds in whichever
    // appearance the test runs.
    EXPECT_EQ(selected.resolvedFill(), color.resolve(&selected));
    EXPECT_EQ(selected.resolvedContent(), AppTheme::Colors::primaryActionForeground.resolve(&selected));
    EXPECT_EQ(plain.resolvedFill(), color.withOpacity(0.1).resolve(&plain));
    EXPECT_EQ(plain.resolvedContent(), color.resolve(&plain));
}

namespace entity_link_views_tests {
// Each test gets its own fixture object and so its own in-memory store; records created in one
// test never reach another.
class EntityLinkPickerSheetTest : public ::testing::Test {
protected:
    std::unique_ptr<store::ModelContainer> container =
        store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory()).value();
    // Must stay declared after the container: members are initialised in declaration order, and
    // this reference is taken from it.
    store::ModelContext& context = container->mainContext();

    // Lists the rows in the order the sheet gives them and marks selected ones with " *", so one
    // comparison checks filtering, order and selection together. It asks for the rows afresh on
    // each call rather than keeping pointers to them.
    static QStringList rowNames(const EntityLinkPickerSheet& sheet)
    {
        QStringList names;
        for (auto* row : sheet.rows())
            names << row->result().name + (row->isSelected() ? QStringLiteral(" *") : QString());
        return names;
    }
};
} // namespace entity_link_views_tests

using namespace entity_link_views_tests;

TEST_F(EntityLinkPickerSheetTest, TypingFiltersAndClicksToggleLinksAtOnce)
{
    context.setAutosaveInterval(0);
    // The search "ann" used below matches the start of "Anna" and "Annunciation" and the inside of
    // "Joanne", whatever the case; "Bob" and "Old Ways" must drop out.
    context.create<EntityProfile>(EntityType::character, QStringLiteral("Anna"));
    context.create<EntityProfile>(EntityType::character, QStringLiteral("Joanne"));
    context.create<EntityProfile>(EntityType::character, QStringLiteral("Bob"));
    context.create<Religion>(QStringLiteral("Annunciation"));
    context.create<Religion>(QStringLiteral("Old Ways"));

    EntityLinkPickerSheet sheet(context, {});
    // Overwritten by every signal, so it holds only the latest list the sheet announced.
    std::vector<SelectedLink> seen;
    QObject::connect(&sheet, &EntityLinkPickerSheet::selectedLinksChanged,
                     [&seen](const std::vector<SelectedLink>& links) { seen = links; });
    sheet.show();
    QApplication::processEvents();
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Link Elements"));
    // "All" comes first, followed by twelve categories. A new or reordered category changes this
    // count or the index 6 used for Religions below.
    ASSERT_EQ(sheet.chips().size(), 13u);
    EXPECT_EQ(sheet.chips()[0]->label(), QStringLiteral("All"));
    EXPECT_TRUE(sheet.chips()[0]->isSelected());
    // The standard padding below the search bar; the chip strip as tall as its chips, 8 above
    // the list.
    QWidget* strip = sheet.categoryStrip();
    EXPECT_EQ(strip->y() - (sheet.searchBar()->y() + sheet.searchBar()->height()), 16);
    EXPECT_EQ(strip->height(), sheet.chips()[0]->height());
    // Climbs three parents from the first row to the widget whose position is measured. A layer
    // added or removed in between makes the gap check measure the wrong widget.
    QWidget* list = sheet.rows().empty() ? nullptr : sheet.rows()[0]->parentWidget()->parentWidget()->parentWidget();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->y() - (strip->y() + strip->height()), 8);

    QTest::keyClicks(sheet.searchField(), QStringLiteral("ann"));
    // The clear button is a plain symbol, without a tooltip of its own.
    EXPECT_TRUE(sheet.clearButton()->isVisible());
    EXPECT_TRUE(sheet.clearButton()->toolTip().isEmpty());
    // "Annunciation" comes after "Joanne" although it sorts before it by name: characters are
    // listed ahead of religions.
    EXPECT_EQ(rowNames(sheet), (QStringList{"Anna", "Joanne", "Annunciation"}));
    QTest::mouseClick(sheet.rows()[1], Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(rowNames(sheet), (QStringList{"Anna", "Joanne *", "Annunciation"}));
    // The link was announced by the click itself, while the sheet was still open.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].name, QStringLiteral("Joanne"));

    // The Religions chip narrows the list; the clear button brings back every religion.
    QTest::mouseClick(sheet.chips()[6], Qt::LeftButton);
    QApplication::processEvents();
    // Search text and category apply together: "Old Ways" is a religion but does not match "ann".
    EXPECT_EQ(rowNames(sheet), (QStringList{"Annunciation"}));
    EXPECT_TRUE(sheet.chips()[6]->isSelected());
    QTest::mouseClick(sheet.clearButton(), Qt::LeftButton);
    QApplication::processEvents();
    // Clearing removes only the text. The Religions chip still holds, so the characters stay
    // hidden.
    EXPECT_EQ(rowNames(sheet), (QStringList{"Annunciation", "Old Ways"}));

    // Cancel only closes: the choices stay with the caller.
    auto* cancel = sheet.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(sheet.isVisible());
    // Joanne is still chosen, although the Religions filter had taken her row off the list.
    EXPECT_EQ(sheet.selectedLinks().size(), 1u);
}

TEST_F(EntityLinkPickerSheetTest, RecordsChangedElsewhereShowWhileOpen)
{
    context.setAutosaveInterval(0);
    EntityLinkPickerSheet sheet(context, {}, {std::nullopt, QSet<LinkableCategory>{LinkableCategory::items}, false},
                                QStringLiteral("Link an Item"));
    // One allowed category leaves two chips, against thirteen in the unrestricted sheet.
    EXPECT_EQ(sheet.chips().size(), 2u);
    EXPECT_TRUE(sheet.rows().empty());
    context.create<EntityProfile>(EntityType::item, QStringLiteral("Lantern"));
    ASSERT_TRUE(context.save());
    QApplication::processEvents();
    EXPECT_EQ(rowNames(sheet), (QStringList{"Lantern"}));

    // A record added and another renamed elsewhere, not saved yet, show when the author comes back.
    context.create<EntityProfile>(EntityType::item, QStringLiteral("Oar"));
    // Relies on the fetch giving "Lantern" first. Were "Oar" renamed instead, the rows would read
    // "Lantern", "Storm Lantern".
    context.fetch<EntityProfile>().value()[0]->name = QStringLiteral("Storm Lantern");
    // Makes sure the edits are still unsaved, so the rows below cannot be explained by a save.
    ASSERT_TRUE(context.hasChanges());
    QEvent activate(QEvent::WindowActivate);
    // Sent directly, the event is handled before the call returns. The test needs neither real
    // window focus nor a turn of the event loop.
    QApplication::sendEvent(&sheet, &activate);
    // "Oar" was created second but is listed first, in name order.
    EXPECT_EQ(rowNames(sheet), (QStringList{"Oar", "Storm Lantern"}));
}

// The sheet and a list of chips in both appearances; with MIREFELL_SHOTS_DIR set, the shots
// are written there to be looked at.
TEST_F(EntityLinkPickerSheetTest, SheetAndChipsCanBeLookedAtInBothAppearances)
{
    context.create<EntityProfile>(EntityType::character, QStringLiteral("Marguerite Fenwick"));
    context.create<EntityProfile>(EntityType::location, QStringLiteral("Sedge Mill"));
    context.create<Religion>(QStringLiteral("The Drowned Saints"));
    // The ids are made up here and not taken from the records above.
    const std::vector<SelectedLink> links = {{QStringLiteral("a"), QStringLiteral("Marguerite Fenwick"), LinkableCategory::characters},
                                             {QStringLiteral("b"), QStringLiteral("Sedge Mill"), LinkableCategory::locations},
                                             {QStringLiteral("c"), QStringLiteral("The Drowned Saints"), LinkableCategory::religions},
                                             {QStringLiteral("d"), QStringLiteral("Tidecraft"), LinkableCategory::magic}};
    const auto sheet = test::shootInAppearances(
        [&]() -> QWidget* {
            auto* s = new EntityLinkPickerSheet(context, {links[1]});
            // Set before the sheet is shown, as Qt ignores a change of modality on a visible
            // window.
            s->setWindowModality(Qt::NonModal);
            return s;
        },
        QSize(460, 560));
    const auto chips = test::shootInAppearances(
        [&]() -> QWidget* { return new LinkedElementsView(links, [](const SelectedLink&) {}, [] {}); }, QSize(360, 90));
    // Samples a point near the left edge, about halfway down the 560-high sheet. Lightness runs
    // from 0 to 255, and the wide gap between 110 and 200 lets shades shift a little while still
    // catching a sheet drawn in the wrong appearance.
    EXPECT_LT(sheet.dark.pixelColor(5, 300).lightness(), 110);
    EXPECT_GT(sheet.light.pixelColor(5, 300).lightness(), 200);
    if (const QString folder = qEnvironmentVariable("MIREFELL_SHOTS_DIR"); !folder.isEmpty()) {
        EXPECT_TRUE(test::saveShots(sheet, folder, QStringLiteral("link-picker")));
        EXPECT_TRUE(test::saveShots(chips, folder, QStringLiteral("linked-elements")));
    }
}
