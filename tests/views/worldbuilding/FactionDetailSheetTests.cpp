// The faction sheet as the factions list opens it, over a real store file, driven with key and
// mouse events: the overview's rows, the section tabs and the relation cards, saved and read back.
#include "models/worldbuilding/Faction.h"
#include "support/StoreFile.h"
#include "theme/ThemeLabel.h"
#include "views/worldbuilding/detail/DetailBlocks.h"
#include "views/worldbuilding/detail/DetailSheet.h"
#include "views/worldbuilding/detail/NestedItemCardEditor.h"
#include "views/worldbuilding/detail/WorldbuildingDetailSheets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirefell;
using detailsheet::DetailSheet;

namespace {

// Turns a page's read rows into "label=value" strings, with the label taken from the row's
// accessible name, e.g. "Secrecy=12/10". Comparing the whole list checks labels, values and order
// at once, so an extra or absent row fails too.
QStringList rowTexts(QWidget* page)
{
    QStringList texts;
    for (auto* row : page->findChildren<QWidget*>(QStringLiteral("detailRow")))
        texts << row->accessibleName() + QLatin1Char('=') + row->findChild<ThemeLabel*>(QStringLiteral("detailRowValue"))->text();
    return texts;
}

// The keys land at the field's cursor, so text already there would be kept; the fields typed into
// here start empty. On a null field ASSERT_TRUE returns from this helper alone: the test is marked
// failed but goes on.
void typeInto(QWidget* field, const QString& text)
{
    ASSERT_TRUE(field);
    field->setFocus();
    QTest::keyClicks(field, text);
}

} // namespace

TEST(FactionDetailSheet, AnAuthorEditsEveryTabAndAddsAndRemovesRelations)
{
    QTemporaryDir root;
    const QString path = root.filePath(QStringLiteral("store.sqlite"));
    auto container = test::openModelStore(path);
    store::ModelContext& context = container->mainContext();
    auto* faction = context.create<Faction>(QStringLiteral("Ash Court"), FactionType::military);
    faction->secrecyLevel = 12;
    // The faction has to be in the store file before the sheet opens, because the test later reads
    // that same file through a second container.
    ASSERT_TRUE(context.save());

    QWidget host;
    host.show();
    ASSERT_TRUE(presentWorldbuildingDetailSheet(&host, context, *faction));
    DetailSheet* sheet = host.findChild<DetailSheet*>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));

    // A bare faction: the secrecy row alone, unclamped; the section tabs and relations are empty.
    EXPECT_EQ(rowTexts(sheet->currentPage()), (QStringList{"Secrecy=12/10"}));
    const QStringList labels{"Overview", "Goals", "Resources", "Structure", "Relations"};
    // The first entry is an empty string, meaning the overview has no empty text. The comparison
    // below turns it into an empty list, while the other tabs must show exactly their one
    // sentence.
    const QStringList empties{{}, "No goals defined yet.", "No resources defined yet.", "No structure defined yet.",
                              "No relations defined yet."};
    for (int tab = 0; tab < labels.size(); ++tab) {
        EXPECT_EQ(sheet->tabButton(tab)->text(), labels[tab]);
        QTest::mouseClick(sheet->tabButton(tab), Qt::LeftButton);
        QStringList shown;
        for (auto* label : sheet->currentPage()->findChildren<ThemeLabel*>(QStringLiteral("emptyStateText")))
            shown << label->text();
        EXPECT_EQ(shown, empties[tab].isEmpty() ? QStringList() : QStringList{empties[tab]}) << tab;
    }

    QTest::mouseClick(sheet->tabButton(0), Qt::LeftButton);
    // The primary button has two roles: this click starts editing, and the same button saves and
    // ends editing further down.
    QTest::mouseClick(sheet->primaryButton(), Qt::LeftButton);
    ASSERT_TRUE(sheet->isEditing());
    auto* status = sheet->headerWidget()->findChild<QComboBox*>(QStringLiteral("status"));
    ASSERT_TRUE(status);
    status->setFocus();
    QTest::keyClick(status, Qt::Key_Up); // stable -> rising
    typeInto(sheet->currentPage()->findChild<QLineEdit*>(QStringLiteral("editMemberCount")), QStringLiteral("about 200 (two hundred)"));
    typeInto(sheet->currentPage()->findChild<QLineEdit*>(QStringLiteral("editMotto")), QStringLiteral("Ash remembers"));
    // The text is split at the commas, and the blank item between them is dropped, so "ember, ,
    // crow" previews and later stores as two symbols.
    typeInto(sheet->currentPage()->findChild<QLineEdit*>(QStringLiteral("editSymbols")), QStringLiteral("ember, , crow"));
    EXPECT_EQ(sheet->currentPage()->findChild<detailsheet::TagsFlow*>(QStringLiteral("editSymbolsPreview"))->items(),
              (QStringList{"ember", "crow"}));

    QTest::mouseClick(sheet->tabButton(1), Qt::LeftButton);
    typeInto(sheet->currentPage()->findChild<QLineEdit*>(QStringLiteral("editPrimaryGoal")), QStringLiteral("The throne, then the sea"));
    QTest::mouseClick(sheet->tabButton(2), Qt::LeftButton);
    typeInto(sheet->currentPage()->findChild<QLineEdit*>(QStringLiteral("editMilitaryStrength")), QStringLiteral("Two legions"));
    QTest::mouseClick(sheet->tabButton(3), Qt::LeftButton);
    typeInto(sheet->currentPage()->findChild<QLineEdit*>(QStringLiteral("editRanks")), QStringLiteral("Blade, Shield"));

    QTest::mouseClick(sheet->tabButton(4), Qt::LeftButton);
    auto* cards = sheet->currentPage()->findChild<detailsheet::NestedItemCardEditor*>(QStringLiteral("nestedItems"));
    ASSERT_TRUE(cards);
    QTest::mouseClick(cards->addButton(), Qt::LeftButton);
    QTest::mouseClick(cards->addButton(), Qt::LeftButton);
    QTest::mouseClick(cards->addButton(), Qt::LeftButton);
    // The new relations are read from the sheet's edit buffer to learn their ids. From here on
    // cards are reached by id and not by position, so removing the first does not change which
    // card "second" or "third" means.
    const auto items = sheet->buffers().items(QStringLiteral("editRelations"));
    ASSERT_EQ(items.size(), 3u);
    const QString first = detailsheet::itemText(items[0], QStringLiteral("id"));
    const QString second = detailsheet::itemText(items[1], QStringLiteral("id"));
    const QString third = detailsheet::itemText(items[2], QStringLiteral("id"));
    EXPECT_EQ(cards->card(first)->findChild<ThemeLabel*>(QStringLiteral("cardTitle"))->text(), QStringLiteral("New Relation"));
    typeInto(cards->card(second)->findChild<QLineEdit*>(QStringLiteral("targetFactionName")), QStringLiteral("Tide Guild"));
    typeInto(cards->card(second)->findChild<QLineEdit*>(QStringLiteral("relationshipType")), QStringLiteral("rival"));
    // The card's title follows the target name as it is typed, replacing the "New Relation" that
    // an unnamed card shows.
    EXPECT_EQ(cards->card(second)->findChild<ThemeLabel*>(QStringLiteral("cardTitle"))->text(), QStringLiteral("Tide Guild"));
    // This card gets a relationship type but no faction name. Three relations are added, one is
    // removed below and this unnamed one is dropped on saving, which leaves one in the store.
    typeInto(cards->card(third)->findChild<QLineEdit*>(QStringLiteral("relationshipType")), QStringLiteral("ally"));
    QTest::mouseClick(cards->card(first)->findChild<QPushButton*>(QStringLiteral("removeItemButton")), Qt::LeftButton);
    EXPECT_EQ(cards->cardCount(), 2);

    QTest::mouseClick(sheet->primaryButton(), Qt::LeftButton);
    ASSERT_FALSE(sheet->isEditing());
    EXPECT_FALSE(sheet->lastError());

    // A second container over the same path reads what was written to the file. The records held
    // by the first container could look right without having been saved.
    auto reader = test::openModelStore(path);
    const auto found = test::fetchAll<Faction>(reader->mainContext());
    ASSERT_EQ(found.size(), 1u);
    const Faction& f = *found[0];
    EXPECT_EQ(f.status(), FactionStatus::rising);
    EXPECT_EQ(f.motto(), std::optional<QString>(QStringLiteral("Ash remembers")));
    EXPECT_EQ(f.memberCount(), std::optional<QString>(QStringLiteral("about 200 (two hundred)")));
    EXPECT_EQ(f.symbolsList(), (QStringList{"ember", "crow"}));
    ASSERT_TRUE(f.goals());
    EXPECT_EQ(f.goals()->primaryGoal, std::optional<QString>(QStringLiteral("The throne, then the sea")));
    ASSERT_TRUE(f.resources());
    EXPECT_EQ(f.resources()->militaryStrength, std::optional<QString>(QStringLiteral("Two legions")));
    ASSERT_TRUE(f.structure());
    // Each section edited on its own tab must arrive through the one save, which shows that
    // switching tabs keeps the earlier tabs' buffered text.
    EXPECT_EQ(f.structure()->ranks, std::optional<QStringList>(QStringList{"Blade", "Shield"}));
    ASSERT_EQ(f.relations().size(), 1u) << "the relation left without a faction name is dropped";
    EXPECT_EQ(f.relations()[0].targetFactionName, QStringLiteral("Tide Guild"));
    EXPECT_EQ(f.relations()[0].relationshipType, QStringLiteral("rival"));

    // Reading shows what was saved: the relation card, the short row labels.
    auto* readCard = sheet->currentPage()->findChild<QWidget*>(QStringLiteral("readCard"));
    ASSERT_TRUE(readCard);
    EXPECT_EQ(readCard->findChild<ThemeLabel*>(QStringLiteral("cardTitle"))->text(), QStringLiteral("Tide Guild"));
    EXPECT_EQ(readCard->findChild<ThemeLabel*>(QStringLiteral("cardSubtitle"))->text(), QStringLiteral("rival"));
    QTest::mouseClick(sheet->tabButton(2), Qt::LeftButton);
    // The row's label is the short "Military", although the field edited was the military
    // strength; resources left blank give no row.
    EXPECT_EQ(rowTexts(sheet->currentPage()), (QStringList{"Military=Two legions"}));
    QTest::mouseClick(sheet->tabButton(0), Qt::LeftButton);
    // The member count now stands before the secrecy row. The secrecy level was not edited and
    // keeps its 12.
    EXPECT_EQ(rowTexts(sheet->currentPage()), (QStringList{"Members=about 200 (two hundred)", "Secrecy=12/10"}));
}
