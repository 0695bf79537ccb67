// The species and language detail sheets as the lists open them, over a real store file, driven
// with key and mouse events: the tabs, buffered header and tab edits, the nested items keyed by
// id, the whole-number cells, the reference pickers and their scope, and a refused save.
#include "models/worldbuilding/Language.h"
#include "models/worldbuilding/Religion.h"
#include "models/worldbuilding/Species.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "support/StoreFile.h"
#include "support/Waiting.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/worldbuilding/ReferenceScope.h"
#include "viewmodels/worldbuilding/WorldbuildingKinds.h"
#include "views/components/SegmentButton.h"
#include "views/worldbuilding/detail/DetailBlocks.h"
#include "views/components/CapsuleLabel.h"
#include "views/components/MirefellReferencePicker.h"
#include "views/worldbuilding/SpeciesCard.h"
#include "views/worldbuilding/detail/DetailSheet.h"
#include "views/worldbuilding/detail/NestedItemCardEditor.h"
#include "views/worldbuilding/detail/PhraseCard.h"
#include "views/worldbuilding/detail/WorldbuildingDetailSheets.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPixmap>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace mirefell;
using detailsheet::DetailSheet;
using detailsheet::NestedItemCardEditor;

namespace species_language_sheet_tests {

// googletest builds a new fixture object for each test, so each has its own temporary directory,
// store file and host widget, and records made in one test cannot show up in another.
class SpeciesLanguageSheets : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // container without checking it again.
        ASSERT_TRUE(root.isValid());
        container = test::openModelStore(storePath());
        ASSERT_TRUE(container);
        host.show();
    }
    store::ModelContext& context() { return container->mainContext(); }
    QString storePath() const { return root.filePath(QStringLiteral("store.sqlite")); }

    // Saves the context, presents the sheet for the record and hands it back once its window is
    // exposed. Saving first puts records the test has just created or changed into the store file.
    // It uses EXPECT because the ASSERT macros need a function returning void; a null result
    // therefore has to be asserted by the caller.
    DetailSheet* open(store::Record& record)
    {
        EXPECT_TRUE(context().save());
        EXPECT_TRUE(presentWorldbuildingDetailSheet(&host, context(), record));
        auto sheets = host.findChildren<DetailSheet*>();
        // Some tests open several sheets on the same host, and an earlier one may still be among
        // its children. The last one found is taken as the sheet just presented.
        DetailSheet* sheet = sheets.isEmpty() ? nullptr : sheets.last();
        if (sheet) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet));
        }
        return sheet;
    }
    // Reads the store file through a second container, so a test sees what was saved and not what
    // the sheet's own context holds in memory. The container is returned so that the caller can
    // keep it while reading through the pointers placed in `out`.
    template <class T>
    std::unique_ptr<store::ModelContainer> reopened(std::vector<T*>& out)
    {
        auto other = test::openModelStore(storePath());
        out = test::fetchAll<T>(other->mainContext());
        return other;
    }
    // Scrolls the sheet to the widget, as an author would before clicking or typing there.
    static void reveal(QWidget* widget)
    {
        // The search starts at the parent and stops at the nearest scroll area. A null widget, or
        // one outside a scroll area such as a tab button fixed above the content, makes the loop
        // end without scrolling.
        for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
                scroll->ensureWidgetVisible(widget);
                // Lets the scroll and the layout it causes take effect before the caller sends a
                // click or keys to the widget.
                QCoreApplication::processEvents();
                break;
            }
    }
    // Ticks a box with the keyboard (a click in the middle of a wide box misses its label).
    static void tick(QCheckBox* box)
    {
        // In these static helpers ASSERT_TRUE returns from the helper, not from the test. The
        // failure is recorded and the test carries on, so a later failure may be a result of this
        // one.
        ASSERT_TRUE(box);
        reveal(box);
        box->setFocus();
        // Space toggles the focused box, so "ticking" one that is already checked clears it. The
        // tests use this to turn off the playable flag, which a new species has on.
        QTest::keyClick(box, Qt::Key_Space);
    }
    static void click(QAbstractButton* button)
    {
        ASSERT_TRUE(button);
        reveal(button);
        // Without a position the click goes to the middle of the widget, which suits buttons.
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Finds a descendant by type and object name. A null parent or a missing child is recorded as
    // a failure with the name that was looked for, and null comes back; the typing, ticking and
    // clicking helpers check for that null themselves.
    template <class W>
    static W* child(QWidget* parent, const QString& name)
    {
        auto* w = parent ? parent->findChild<W*>(name) : nullptr;
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }
    // Adds text at the cursor and does not clear the field first, so two calls in a row continue
    // one text. Several tests rely on this to extend what a list field already holds; retype() is
    // the one that replaces.
    static void type(QWidget* field, const QString& text)
    {
        ASSERT_TRUE(field);
        reveal(field);
        field->setFocus();
        QTest::keyClicks(field, text);
    }
    static void retype(QLineEdit* field, const QString& text)
    {
        ASSERT_TRUE(field);
        reveal(field);
        field->setFocus();
        field->selectAll();
        // Deleting the selection first means that the field passes through empty before the new
        // text arrives, so anything that follows the text as it changes sees that state too.
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    // Collects the texts of all the empty-state labels under the page. Comparing the list with a
    // single entry also shows that no second empty panel is there.
    static QStringList placeholders(QWidget* page)
    {
        QStringList texts;
        for (auto* label : page->findChildren<ThemeLabel*>(QStringLiteral("emptyStateText")))
            texts << label->text();
        return texts;
    }
    // Chooses `name` in the reference picker: its button, then the row of the sheet.
    static void choose(MirefellReferencePicker* picker, const QString& name)
    {
        ASSERT_TRUE(picker);
        click(picker->button());
        ReferencePickerSheet* sheet = picker->sheet();
        ASSERT_TRUE(sheet);
        // The picker opens its own window, and its list must be on screen before an item's
        // rectangle can be clicked.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        const auto items = sheet->list()->findItems(name, Qt::MatchExactly);
        // Exactly one row may match. A name that is out of scope gives 0 and two records of one
        // name give 2, and in both cases the click below is not made.
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        QListWidget* list = sheet->list();
        // Item rectangles are in the coordinates of the list's viewport, and that is also the
        // widget which receives mouse events for items, so the click is sent there and not to the
        // list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items[0]).center());
    }

    // Members are destroyed in reverse order: the host with its sheets goes first, then the
    // container whose records they show, then the directory holding the store file. Reordering
    // these declarations would let a sheet outlive its record's store.
    QTemporaryDir root;
    std::unique_ptr<store::ModelContainer> container;
    QWidget host;
};

} // namespace species_language_sheet_tests

using namespace species_language_sheet_tests;

// The species sheet: a segmented picker of six tabs, at least 750 by 650, no "Delete"; a bare
// species shows the header on the overview only and each section's empty panel.
TEST_F(SpeciesLanguageSheets, SpeciesSheetOffersSixTabsWithTheirEmptyPanels)
{
    auto* species = context().create<Species>(QStringLiteral("Elf"));
    DetailSheet* sheet = open(*species);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->objectName(), QStringLiteral("speciesDetailSheet"));
    EXPECT_GE(sheet->width(), 750);
    EXPECT_GE(sheet->height(), 650);
    // The size must be at least the minimum, while the minimum itself is exact; the sheet may
    // therefore open larger or grow, unlike the language sheet, whose minimum and maximum are
    // equal.
    EXPECT_EQ(sheet->minimumSize(), QSize(750, 650));
    EXPECT_EQ(sheet->navigationTitle(), QStringLiteral("Elf"));
    const QStringList labels{"Overview", "Physical", "Abilities", "Society", "Relations", "Variants"};
    // An empty string means that the loop makes no claim about that tab's panel. The overview has
    // none, and the relations tab uses a sentence in place of a "No ..." title, which is checked
    // separately after the loop.
    const QStringList panels{"", "No Physical Details", "No Abilities Defined", "No Society Details", "", "No Variants"};
    for (int i = 0; i < labels.size(); ++i) {
        ASSERT_TRUE(sheet->tabButton(i)) << i;
        EXPECT_EQ(sheet->tabButton(i)->text(), labels[i]);
        click(sheet->tabButton(i));
        EXPECT_EQ(sheet->selectedTab(), i);
        // The header belongs to the overview, so it must be hidden on tabs 1 to 5 and visible on
        // tab 0.
        EXPECT_EQ(sheet->headerWidget()->isVisible(), i == 0) << i;
        const QStringList shown = placeholders(sheet->currentPage());
        if (!panels[i].isEmpty()) {
            EXPECT_EQ(shown, QStringList{panels[i]}) << i;
        }
    }
    // The loop ended on tab 5, so the variants page is still the current one here.
    EXPECT_EQ(placeholders(sheet->currentPage()), QStringList{"No Variants"});
    click(sheet->tabButton(4));
    EXPECT_EQ(placeholders(sheet->currentPage()), QStringList{"No interspecies relations defined yet."});
    // The name, "type • rarity", then the origin with its symbol and "Playable" in green while
    // the species is playable.
    click(sheet->tabButton(0));
    QStringList lines;
    // The labels are filtered by two object names in one pass, so the list keeps their order in
    // the header: the name first, then type and rarity.
    for (auto* label : sheet->headerWidget()->findChildren<QLabel*>())
        if (label->objectName() == QStringLiteral("headerName") || label->objectName() == QStringLiteral("headerPart"))
            lines << label->text();
    EXPECT_EQ(lines, (QStringList{"Elf", "Humanoid", "Common"}));
    QStringList tags;
    // Text, symbol and colour are joined into one string per tag, so a wrong icon or tint shows up
    // in the same comparison as a wrong word.
    for (auto* tag : sheet->headerWidget()->findChildren<detailsheet::SpeciesTag*>())
        tags << tag->text() + QLatin1Char(':') + tag->symbol() + QLatin1Char(':') + tag->colorName();
    EXPECT_EQ(tags, (QStringList{"Natural Evolution:leaf.fill:brown", "Playable:checkmark.circle.fill:green"}));
    EXPECT_TRUE(sheet->headerWidget()->findChildren<detailsheet::PillBadge*>().isEmpty());
    click(sheet->doneButton());
}

// The species row: type and rarity, then a green "Playable" mark for a playable species only,
// and the scope as a badge.
TEST_F(SpeciesLanguageSheets, SpeciesRowMarksPlayableSpecies)
{
    auto* playable = context().create<Species>(QStringLiteral("Elf"));
    auto* beast = context().create<Species>(QStringLiteral("Warg"), SpeciesType::beast);
    beast->isPlayable = false;
    // A raw value that matches no rarity is stored on purpose. Reading it must fall back to the
    // default, so the row still says "Common" and not the raw text.
    beast->rarityRaw = QStringLiteral("no-such-rarity");
    const WorldbuildingKind& kind = WorldbuildingKinds::of(WorldbuildingCategory::species);
    // The row content is computed from the record alone; no sheet or list widget is needed to
    // check it.
    const WorldbuildingRowContent first = kind.row(*playable);
    EXPECT_EQ(first.subtitle, (QStringList{"Humanoid", "Common"}));
    EXPECT_EQ(first.mark, QStringLiteral("Playable"));
    EXPECT_EQ(first.markColor, QStringLiteral("green"));
    EXPECT_EQ(first.markIcon, QStringLiteral("checkmark.circle.fill"));
    EXPECT_TRUE(first.scopeBadge);
    const WorldbuildingRowContent second = kind.row(*beast);
    EXPECT_EQ(second.subtitle, (QStringList{"Beast", "Common"}));
    EXPECT_TRUE(second.mark.isEmpty());
}

// The tabs are buffered, the header is not: "Done" keeps the new name and rarity on the record,
// unstamped, and drops the description. "Save" writes the edits, stamps the update time and
// keeps the sections the author did not touch.
TEST_F(SpeciesLanguageSheets, SpeciesTabEditsAreBufferedUntilSaveAndDoneDropsThem)
{
    auto* species = context().create<Species>(QStringLiteral("Elf"));
    // This section is filled before the sheet opens and is not edited, so the check at the end can
    // tell a kept section from one replaced by blanks.
    species->society = std::optional(SpeciesSociety{.socialStructure = QStringLiteral("Clans")});
    DetailSheet* sheet = open(*species);
    ASSERT_TRUE(sheet);
    // Taken after open() has saved the record, so the comparisons below measure only what happens
    // while the sheet is in use.
    const QDateTime before = species->updatedAt();

    click(sheet->primaryButton());
    retype(child<QLineEdit>(sheet->headerWidget(), QStringLiteral("nameField")), QStringLiteral("High Elf"));
    // The title follows the header field at once, before any save, because the header writes
    // straight to the record.
    EXPECT_EQ(sheet->navigationTitle(), QStringLiteral("High Elf"));
    auto* rarity = child<QComboBox>(sheet->headerWidget(), QStringLiteral("rarity"));
    rarity->setFocus();
    // End selects the last entry of the rarity picker, which is "unique".
    QTest::keyClick(rarity, Qt::Key_End);
    type(child<QPlainTextEdit>(sheet->currentPage(), QStringLiteral("editDescription")), QStringLiteral("Tall"));
    // Done is pressed while still editing. Name and rarity are already on the record and stay
    // there; the description exists only in the tab's buffer and is lost, so it reads as absent
    // and not as an empty text.
    click(sheet->doneButton());
    EXPECT_EQ(species->name(), QStringLiteral("High Elf"));
    EXPECT_EQ(species->rarity(), SpeciesRarity::unique);
    EXPECT_FALSE(species->speciesDescription().has_value());
    EXPECT_EQ(species->updatedAt(), before);

    // A new sheet is presented for the same record. Its widgets are new, so the header's fields
    // have to be looked up again below.
    sheet = open(*species);
    EXPECT_EQ(sheet->navigationTitle(), QStringLiteral("High Elf"));
    click(sheet->primaryButton());
    retype(child<QLineEdit>(sheet->headerWidget(), QStringLiteral("nameField")), QStringLiteral("High Elf"));
    rarity = child<QComboBox>(sheet->headerWidget(), QStringLiteral("rarity"));
    rarity->setFocus();
    QTest::keyClick(rarity, Qt::Key_End);
    // A single blank is kept as typed: long texts are not trimmed, while the list fields below
    // trim each item and drop the blank ones.
    type(child<QPlainTextEdit>(sheet->currentPage(), QStringLiteral("editDescription")), QStringLiteral(" "));
    // Split at the commas this gives " forest ", " ", "  hills" and an empty end. Trimmed and with
    // the blanks dropped, "forest" and "hills" remain.
    type(child<QLineEdit>(sheet->currentPage(), QStringLiteral("editPreferredEnvironments")), QStringLiteral(" forest , ,  hills,"));
    tick(child<QCheckBox>(sheet->currentPage(), QStringLiteral("isPlayable")));
    click(sheet->tabButton(1));
    type(child<QLineEdit>(sheet->currentPage(), QStringLiteral("editAvgHeight")), QStringLiteral("2 m"));
    type(child<QLineEdit>(sheet->currentPage(), QStringLiteral("editSenses")), QStringLiteral("sight,,smell"));
    click(sheet->primaryButton());
    EXPECT_FALSE(sheet->isEditing());
    // Save stamps the update time, which Done did not do above, so the comparison with the same
    // baseline now has to be strictly later.
    EXPECT_GT(species->updatedAt(), before);

    std::vector<Species*> found;
    auto reader = reopened(found);
    ASSERT_EQ(found.size(), 1u);
    Species* stored = found[0];
    EXPECT_EQ(stored->name(), QStringLiteral("High Elf"));
    EXPECT_EQ(stored->rarity(), SpeciesRarity::unique);
    EXPECT_FALSE(stored->isPlayable());
    EXPECT_EQ(stored->speciesDescription(), std::optional<QString>(QStringLiteral(" ")));
    EXPECT_EQ(stored->environments(), (QStringList{"forest", "hills"}));
    ASSERT_TRUE(stored->physical().has_value());
    EXPECT_EQ(stored->physical()->averageHeight, std::optional<QString>(QStringLiteral("2 m")));
    EXPECT_EQ(stored->physical()->senses, std::optional<QStringList>(QStringList{"sight", "smell"}));
    // The lifecycle was absent and no field of it was typed into, yet saving stores the section.
    // Code that reads it must expect a present section with nothing inside.
    ASSERT_TRUE(stored->lifecycle().has_value()) << "Save stores every section, touched or not";
    EXPECT_FALSE(stored->lifecycle()->averageLifespan.has_value());
    ASSERT_TRUE(stored->society().has_value());
    // The society tab was not opened in this test; its earlier value has to come through the save
    // unchanged.
    EXPECT_EQ(stored->society()->socialStructure, std::optional<QString>(QStringLiteral("Clans")));
    // Reading shows the playable flag gone and the physical section's cells.
    click(sheet->tabButton(1));
    EXPECT_TRUE(placeholders(sheet->currentPage()).isEmpty());
    click(sheet->doneButton());
}

// Relations and variants are cards keyed by id: removing one never moves another's fields, a
// field of a removed card that still has focus writes nothing, a relation without a species
// name is dropped on save, a new variant starts as "New Variant".
TEST_F(SpeciesLanguageSheets, RelationsAndVariantsAreCardsKeyedById)
{
    auto* species = context().create<Species>(QStringLiteral("Elf"));
    // Each new relation carries an id of its own. The test keeps this vector so that it can ask
    // the editor for a card by that id after others have gone.
    std::vector<InterspeciesRelation> stored(3);
    stored[0].speciesName = QStringLiteral("Dwarf");
    stored[1].speciesName = QStringLiteral("Orc");
    stored[2].speciesName = QStringLiteral("Troll");
    species->interspeciesRelations = stored;
    DetailSheet* sheet = open(*species);
    ASSERT_TRUE(sheet);
    click(sheet->tabButton(3));
    EXPECT_EQ(sheet->currentPage()->findChildren<QWidget*>(QStringLiteral("readCard")).size(), 3)
        << "the society tab lists the relations";
    click(sheet->tabButton(4));
    click(sheet->primaryButton());
    auto* editor = sheet->currentPage()->findChild<NestedItemCardEditor*>();
    ASSERT_TRUE(editor);
    ASSERT_EQ(editor->cardCount(), 3);
    // The third card and its field are taken before the second card is removed. If a removal
    // rebuilt the cards by position, these pointers or the text typed through them would no longer
    // belong to the third relation.
    QWidget* third = editor->card(stored[2].id);
    auto* thirdName = child<QLineEdit>(third, QStringLiteral("relationship"));
    click(child<QPushButton>(editor->card(stored[1].id), QStringLiteral("removeItemButton")));
    type(thirdName, QStringLiteral("Wary"));
    tick(child<QCheckBox>(third, QStringLiteral("canInterbreed")));
    // The last card removed while its field has focus.
    thirdName->setFocus();
    // The field's relation is removed while the field still has focus. Anything it writes on
    // losing focus has no item left to go to, and it must not land in a neighbour's relation.
    click(child<QPushButton>(third, QStringLiteral("removeItemButton")));
    // Lets events that the removal left queued run before the next card is added, so that a late
    // write would show up in the result.
    QCoreApplication::processEvents();
    click(editor->addButton());
    // Three stored cards, less the two removed, plus the one just added make 2.
    ASSERT_EQ(editor->cardCount(), 2);

    click(sheet->tabButton(5));
    auto* variants = sheet->currentPage()->findChild<NestedItemCardEditor*>();
    ASSERT_TRUE(variants);
    // addItem() returns the id of the new item, so the test can go straight to its card without
    // reading the buffer.
    const QString variant = variants->addItem();
    EXPECT_EQ(child<QLineEdit>(variants->card(variant), QStringLiteral("name"))->text(), QStringLiteral("New Variant"));
    type(child<QLineEdit>(variants->card(variant), QStringLiteral("distinctiveTraits")), QStringLiteral("pale, ,tall"));
    click(sheet->primaryButton());
    ASSERT_FALSE(sheet->isEditing());

    std::vector<Species*> found;
    auto reader = reopened(found);
    ASSERT_EQ(found.size(), 1u);
    const auto relations = found[0]->interspeciesRelations();
    // Two cards were left at saving: the one for "Dwarf" and the new one without a species name.
    // Only the named one is stored, under its original id.
    ASSERT_EQ(relations.size(), 1u) << "the unnamed new relation is dropped";
    EXPECT_EQ(relations[0].id, stored[0].id);
    EXPECT_EQ(relations[0].speciesName, QStringLiteral("Dwarf"));
    const auto subspecies = found[0]->subspeciesList();
    ASSERT_EQ(subspecies.size(), 1u);
    EXPECT_EQ(subspecies[0].name, QStringLiteral("New Variant"));
    EXPECT_EQ(subspecies[0].distinctiveTraits, std::optional<QStringList>(QStringList{"pale", "tall"}));
    click(sheet->doneButton());
}

// The reference rule, as a table: book (B), series in force (S), candidate's book (D) and own
// series (C).
TEST(ReferenceScope, CandidatesInScopeFollowTheBookAndSeriesTable)
{
    using O = std::optional<QString>;
    // In this table `none` stands for "not set". A record without a book but with a series belongs
    // to the series' bible, and one with neither has no scope of its own.
    const O none;
    const O b1 = QStringLiteral("B1"), b2 = QStringLiteral("B2"), s1 = QStringLiteral("S1"), s2 = QStringLiteral("S2");
    // The books of the series. It matters only for a record that has a series but no book:
    // candidate book B2 is in the set and in scope, while B9 is not in it and is refused.
    const QSet<QString> books{"B1", "B2"};
    struct Case {
        O book, series, candidateBook, candidateSeries;
        bool inScope;
    };
    // With a book set, a candidate qualifies by the same book, or by having no book and the series
    // in force; another book of that series does not qualify. A book without a series in force
    // refuses a series candidate. With neither book nor series there is no restriction, so even a
    // candidate with B2 and S2 is accepted.
    const Case cases[] = {
        {b1, s1, b1, none, true},   {b1, s1, none, s1, true},  {b1, s1, b2, none, false}, {b1, s1, none, s2, false},
        {b1, none, b1, none, true}, {b1, none, none, s1, false}, {none, s1, none, s1, true}, {none, s1, b2, none, true},
        {none, s1, QStringLiteral("B9"), none, false}, {none, s1, none, none, false}, {none, none, b2, s2, true},
        {none, none, none, none, true},
    };
    // The book set is passed for the series-only rows alone and is empty for the others, so the
    // rows with a book have to be decided by comparing book and series.
    for (const Case& c : cases)
        EXPECT_EQ(worldbuilding::referenceIsInScope(c.book, c.series, c.candidateBook, c.candidateSeries,
                                                    c.series && !c.book ? books : QSet<QString>{}),
                  c.inScope)
            << c.book.value_or("-").toStdString() << " " << c.series.value_or("-").toStdString() << " "
            << c.candidateBook.value_or("-").toStdString() << " " << c.candidateSeries.value_or("-").toStdString();
}

// The ancestor picker of a book's species offers its book's and its bible's species, never
// itself nor a sibling book's; a stored id that names nothing shows "Unavailable reference" and
// stays until changed; a choice is saved.
TEST_F(SpeciesLanguageSheets, SpeciesReferencesAreChosenAmongTheRecordsInScope)
{
    auto* saga = context().create<WritingSeries>(QStringLiteral("Saga"));
    // Both manuscripts join the same series, by its id and by the relation itself. That makes
    // BOOK-1 and BOOK-2 siblings, which the scope rule has to keep apart.
    for (const char* id : {"BOOK-1", "BOOK-2"}) {
        auto* m = context().create<Manuscript>(QString::fromLatin1(id));
        m->documentId = QString::fromLatin1(id);
        m->seriesId = saga->id();
        m->series = saga;
    }
    auto* elf = context().create<Species>(QStringLiteral("Elf"), SpeciesType::humanoid, QStringLiteral("BOOK-1"));
    // This id belongs to no record. The picker has to show that it cannot be resolved without
    // clearing it.
    elf->primaryReligionId = QStringLiteral("GONE");
    context().create<Species>(QStringLiteral("Sprite"), SpeciesType::spirit, QStringLiteral("BOOK-1"));
    context().create<Species>(QStringLiteral("Giant"), SpeciesType::humanoid, QStringLiteral("BOOK-2"));
    // No book but a series: this is a species of the bible, which the books of the series may
    // refer to.
    auto* bible = context().create<Species>(QStringLiteral("Ancient"));
    bible->series = saga;
    auto* tongue = context().create<Language>(QStringLiteral("Quenya"), LanguageFamily::constructed, QStringLiteral("BOOK-1"));

    DetailSheet* sheet = open(*elf);
    ASSERT_TRUE(sheet);
    click(sheet->primaryButton());
    auto* ancestor = child<MirefellReferencePicker>(sheet->currentPage(), QStringLiteral("editAncestorSpeciesId"));
    ASSERT_TRUE(ancestor);
    QStringList offered;
    for (const auto& option : ancestor->options())
        offered << option.name;
    // The options come sorted by name and not in order of creation, since "Sprite" was made first.
    // "Elf" is left out as the record being edited and "Giant" as belonging to the sibling book.
    EXPECT_EQ(offered, (QStringList{"Ancient", "Sprite"}));
    auto* religion = child<MirefellReferencePicker>(sheet->currentPage(), QStringLiteral("editPrimaryReligionId"));
    EXPECT_EQ(religion->button()->text(), QStringLiteral("Unavailable reference"));
    choose(ancestor, QStringLiteral("Ancient"));
    // The language picker follows the same path; "Quenya" can be offered because it was created in
    // the same book as the species.
    choose(child<MirefellReferencePicker>(sheet->currentPage(), QStringLiteral("editPrimaryLanguageId")), QStringLiteral("Quenya"));
    click(sheet->primaryButton());
    ASSERT_FALSE(sheet->isEditing());
    EXPECT_EQ(elf->ancestorSpeciesId(), std::optional<QString>(bible->id()));
    EXPECT_EQ(elf->primaryLanguageId(), std::optional<QString>(tongue->id()));
    // The religion picker was shown but not used, so saving the other two references must leave
    // the unresolved id as it was.
    EXPECT_EQ(elf->primaryReligionId(), std::optional<QString>(QStringLiteral("GONE"))) << "kept until changed";

    // The bible's species sees every book of the series, but not itself.
    click(sheet->doneButton());
    // Now the record has a series and no book, so the candidates from both books are in scope, and
    // "Ancient" itself is the one left out.
    sheet = open(*bible);
    click(sheet->primaryButton());
    offered.clear();
    for (const auto& option : child<MirefellReferencePicker>(sheet->currentPage(), QStringLiteral("editAncestorSpeciesId"))->options())
        offered << option.name;
    EXPECT_EQ(offered, (QStringList{"Elf", "Giant", "Sprite"}));
    click(sheet->doneButton());
}

// The language sheet: seven tabs with icons in a fixed 700 by 600 frame, no "Delete", each
// section's empty panel.
TEST_F(SpeciesLanguageSheets, LanguageSheetOffersSevenTabsWithIconsAndEmptyPanels)
{
    auto* language = context().create<Language>(QStringLiteral("Quenya"));
    DetailSheet* sheet = open(*language);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->objectName(), QStringLiteral("languageDetailSheet"));
    EXPECT_EQ(sheet->size(), QSize(700, 600));
    // Equal minimum and maximum sizes are what make the frame fixed.
    EXPECT_EQ(sheet->minimumSize(), sheet->maximumSize());
    // The language sheet's "Done" is its title alone; the other sheets' carries a check mark.
    EXPECT_EQ(sheet->doneButton()->text(), QStringLiteral("Done"));
    EXPECT_TRUE(sheet->doneButton()->icon().isNull());
    const QStringList labels{"Overview", "Naming", "Phrases", "Grammar", "Writing", "Vocabulary", "Dialects"};
    const QStringList panels{"",
                             "No Naming Conventions",
                             "No Common Phrases",
                             "No Grammar Details",
                             "No Writing System Details",
                             "No Vocabulary Domains",
                             "No Dialects"};
    for (int i = 0; i < labels.size(); ++i) {
        ASSERT_TRUE(sheet->tabButton(i)) << i;
        EXPECT_EQ(sheet->tabButton(i)->text(), labels[i]);
        auto* segment = qobject_cast<SegmentButton*>(sheet->tabButton(i));
        // The cast shows that each tab button is a segment button, whose symbol can be read; the
        // label alone would not prove that it has an icon.
        ASSERT_TRUE(segment) << i;
        EXPECT_FALSE(segment->symbol().isEmpty()) << i;
        click(sheet->tabButton(i));
        // Only the overview has no expected panel here; the other six must each show one text and
        // no more.
        if (!panels[i].isEmpty()) {
            EXPECT_EQ(placeholders(sheet->currentPage()), QStringList{panels[i]}) << i;
        }
    }
    click(sheet->doneButton());
}

// The whole-number cells: a cases count is kept from 1 up, a symbol count whatever its sign;
// anything but an optional sign and digits stores no count. Edits on the grammar tab and the
// writing tab are saved together.
TEST_F(SpeciesLanguageSheets, CountCellsKeepOnlyWholeNumbersWithinTheirRule)
{
    // One text is typed into both cells, with the count expected from each. An absent value means
    // that the save stored no count.
    struct Case {
        const char* typed;
        std::optional<qint64> cases;
        std::optional<qint64> symbols;
    };
    // "0" and "-5" separate the two rules: both are valid symbol counts, and neither is a cases
    // count. Blanks are not trimmed here as they are in list fields, so " 3" gives nothing. The
    // last row has 20 digits, more than a 64-bit integer can hold, and must give no count and not
    // a wrapped one.
    const Case cases[] = {
        {"12", 12, 12}, {"+3", 3, 3},   {"0", std::nullopt, 0}, {"-5", std::nullopt, -5},
        {" 3", std::nullopt, std::nullopt}, {"3 ", std::nullopt, std::nullopt}, {"3.0", std::nullopt, std::nullopt},
        {"ten", std::nullopt, std::nullopt}, {"99999999999999999999", std::nullopt, std::nullopt},
    };
    auto* language = context().create<Language>(QStringLiteral("Quenya"));
    // The same record goes through all the rows, so a refused text must also remove the count of
    // the row before: after "+3" has stored 3 cases, "0" has to leave none.
    for (const Case& c : cases) {
        const QString typed = QString::fromLatin1(c.typed);
        DetailSheet* sheet = open(*language);
        ASSERT_TRUE(sheet);
        click(sheet->tabButton(3));
        click(sheet->primaryButton());
        retype(child<QLineEdit>(sheet->currentPage(), QStringLiteral("editCasesCount")), typed);
        // Switching tabs in the middle of editing must keep the grammar text in its buffer, since
        // there is a single save for both cells.
        click(sheet->tabButton(4));
        retype(child<QLineEdit>(sheet->currentPage(), QStringLiteral("editSymbolCount")), typed);
        click(sheet->primaryButton());
        ASSERT_FALSE(sheet->isEditing()) << c.typed;
        std::vector<Language*> found;
        auto reader = reopened(found);
        ASSERT_EQ(found.size(), 1u);
        // The section is checked before its count: a refused number leaves the count absent but
        // the section present.
        ASSERT_TRUE(found[0]->grammar().has_value()) << c.typed;
        EXPECT_EQ(found[0]->grammar()->casesCount, c.cases) << c.typed;
        ASSERT_TRUE(found[0]->writingDetails().has_value()) << c.typed;
        EXPECT_EQ(found[0]->writingDetails()->symbolCount, c.symbols) << c.typed;
        click(sheet->doneButton());
    }
    // A stored symbol count of 0 reads as a cell.
    DetailSheet* sheet = open(*language);
    click(sheet->tabButton(4));
    EXPECT_TRUE(placeholders(sheet->currentPage()).isEmpty());
    click(sheet->doneButton());
}

// Vocabulary domains and dialects are keyed by id: a domain's words survive an edit, removing the
// last dialect while its name has focus leaves the others, and phrases and conventions start as
// the tabs say.
TEST_F(SpeciesLanguageSheets, LanguageItemsAreKeyedByIdAndKeepWhatTheCardsDoNotShow)
{
    auto* language = context().create<Language>(QStringLiteral("Quenya"));
    VocabularyDomain nature;
    nature.domain = QStringLiteral("Nature");
    // The words have no field on the card. They are set here so that the end of the test can show
    // that editing other fields of the domain does not lose them.
    nature.words = std::map<QString, QString>{{"alda", "tree"}};
    language->vocabularyDomains = std::vector<VocabularyDomain>{nature};
    Dialect north, south;
    north.name = QStringLiteral("Northern");
    south.name = QStringLiteral("Southern");
    language->dialects = std::vector<Dialect>{north, south};
    DetailSheet* sheet = open(*language);
    ASSERT_TRUE(sheet);
    // Editing starts once, on the overview, and stays on while the test goes through five tabs;
    // the single save at the end has to collect all their buffers.
    click(sheet->primaryButton());

    click(sheet->tabButton(5));
    auto* domains = sheet->currentPage()->findChild<NestedItemCardEditor*>();
    ASSERT_TRUE(domains);
    retype(child<QLineEdit>(domains->card(nature.id), QStringLiteral("domain")), QStringLiteral("Forest"));
    type(child<QLineEdit>(domains->card(nature.id), QStringLiteral("loanwords")), QStringLiteral("oak, , elm"));

    click(sheet->tabButton(6));
    auto* dialects = sheet->currentPage()->findChild<NestedItemCardEditor*>();
    ASSERT_TRUE(dialects);
    // The last dialect's name field gets focus and then its card is removed. Typing into the
    // remaining card afterwards shows that the removal disturbed neither its widgets nor its
    // buffer.
    auto* southName = child<QLineEdit>(dialects->card(south.id), QStringLiteral("name"));
    southName->setFocus();
    click(child<QPushButton>(dialects->card(south.id), QStringLiteral("removeItemButton")));
    QCoreApplication::processEvents();
    type(child<QLineEdit>(dialects->card(north.id), QStringLiteral("region")), QStringLiteral("Hills"));

    click(sheet->tabButton(1));
    auto* conventions = sheet->currentPage()->findChild<NestedItemCardEditor*>();
    ASSERT_TRUE(conventions);
    const QString convention = conventions->addItem();
    EXPECT_EQ(child<QLineEdit>(conventions->card(convention), QStringLiteral("category"))->text(), QStringLiteral("New Category"));
    click(sheet->tabButton(2));
    auto* phrases = sheet->currentPage()->findChild<NestedItemCardEditor*>();
    ASSERT_TRUE(phrases);
    // The phrase is added and left untouched, to be compared with the relations of a species,
    // where an item without a name is dropped.
    phrases->addItem();
    click(sheet->primaryButton());
    ASSERT_FALSE(sheet->isEditing());

    std::vector<Language*> found;
    auto reader = reopened(found);
    ASSERT_EQ(found.size(), 1u);
    const auto storedDomains = found[0]->vocabularyDomains();
    ASSERT_EQ(storedDomains.size(), 1u);
    EXPECT_EQ(storedDomains[0].domain, QStringLiteral("Forest"));
    // Compared with the map that was set at the start, as the sheet had no way to change it.
    EXPECT_EQ(storedDomains[0].words, nature.words);
    EXPECT_EQ(storedDomains[0].loanwords, std::optional<QStringList>(QStringList{"oak", "elm"}));
    const auto storedDialects = found[0]->dialects();
    ASSERT_EQ(storedDialects.size(), 1u);
    EXPECT_EQ(storedDialects[0].name, QStringLiteral("Northern"));
    EXPECT_EQ(storedDialects[0].region, std::optional<QString>(QStringLiteral("Hills")));
    ASSERT_EQ(found[0]->namingConventions().size(), 1u);
    EXPECT_EQ(found[0]->namingConventions()[0].category, QStringLiteral("New Category"));
    // A convention arrives with a starting category, a phrase with an empty text, and both are
    // stored.
    ASSERT_EQ(found[0]->commonPhrases().size(), 1u) << "a phrase is kept with an empty text";
    click(sheet->doneButton());
}

// The parent and related languages are typed as ids, free text that nothing checks, under the
// section "Language Relationships"; the header's family is the record's own at once; a refused
// save is shown, takes the tabs' edits back out of the record and keeps the sheet editing.
TEST_F(SpeciesLanguageSheets, LanguageRelativesAreTypedAsIdsAndARefusedSaveIsShown)
{
    auto* language = context().create<Language>(QStringLiteral("Quenya"), LanguageFamily::constructed, QStringLiteral("BOOK"));
    auto* parent = context().create<Language>(QStringLiteral("Eldarin"), LanguageFamily::ancient, QStringLiteral("BOOK"));
    auto* other = context().create<Language>(QStringLiteral("Sindarin"), LanguageFamily::constructed, QStringLiteral("BOOK"));
    // The list is written as its stored JSON bytes and not through the list property, so the
    // field's text below shows that those bytes are parsed.
    language->inspirationsData = QByteArray(R"(["Finnish"])");
    DetailSheet* sheet = open(*language);
    ASSERT_TRUE(sheet);
    click(sheet->primaryButton());
    EXPECT_FALSE(sheet->currentPage()->findChild<MirefellReferencePicker*>()) << "no picker: the ids are typed";
    auto* parentField = child<QLineEdit>(sheet->currentPage(), QStringLiteral("editParentLanguageId"));
    EXPECT_EQ(parentField->placeholderText(), QStringLiteral("Parent Language ID"));
    type(parentField, parent->id());
    auto* relatedField = child<QLineEdit>(sheet->currentPage(), QStringLiteral("editRelatedLanguageIds"));
    EXPECT_EQ(relatedField->placeholderText(), QStringLiteral("Related Language IDs (comma separated)"));
    // The blank before the comma is trimmed off the id, and the second entry matches no language.
    // Both have to be stored, because nothing looks the ids up.
    type(relatedField, other->id() + QStringLiteral(" , no-such-language"));
    auto* family = child<QComboBox>(sheet->headerWidget(), QStringLiteral("family"));
    family->setFocus();
    // End picks the last family, "other". The header writes it to the record immediately, which
    // matters for what the refused save leaves behind.
    QTest::keyClick(family, Qt::Key_End);
    auto* inspirations = child<QLineEdit>(sheet->currentPage(), QStringLiteral("editInspirations"));
    EXPECT_EQ(inspirations->text(), QStringLiteral("Finnish"));
    // The field already holds "Finnish" and the typed text follows it, giving "Finnish, , Welsh".
    // The blank item between the commas is dropped on saving.
    type(inspirations, QStringLiteral(", , Welsh"));

    // The trigger makes SQLite abort any update of the Language table with the given message, so
    // the next save fails inside the database. It is created after open() has stored the rows,
    // because a trigger on updates would not stop an insert.
    ASSERT_TRUE(test::execOnStoreFile(storePath(), "CREATE TRIGGER refuse BEFORE UPDATE ON Language "
                                                   "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    QTimer::singleShot(0, [] {});
    click(sheet->primaryButton());
    EXPECT_TRUE(sheet->isEditing());
    ASSERT_TRUE(sheet->lastError());
    // The error is shown in a message box that is a child of the sheet. It is closed before the
    // test goes on to use the sheet.
    auto* alert = sheet->findChild<QMessageBox*>(QStringLiteral("storySaveErrorAlert"));
    ASSERT_TRUE(alert);
    alert->close();
    // On a refused save the record goes back to its values from before the tabs were applied, so
    // the parent id is absent again. The typed text stays in the buffers, ready for another
    // attempt.
    EXPECT_FALSE(language->parentLanguageId().has_value()) << "the refused change is out of the record";
    EXPECT_EQ(language->family(), LanguageFamily::other) << "the header's edit was made before the save";

    // With the trigger gone the same button is pressed again and nothing is retyped. The values
    // read back below can therefore only come from the buffers that outlived the refused save.
    ASSERT_TRUE(test::execOnStoreFile(storePath(), "DROP TRIGGER refuse"));
    click(sheet->primaryButton());
    ASSERT_FALSE(sheet->isEditing());
    std::vector<Language*> found;
    auto reader = reopened(found);
    // The store holds three languages, so the edited one is found by its id and not by its
    // position.
    Language* stored = nullptr;
    for (Language* l : found)
        if (l->id() == language->id())
            stored = l;
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->parentLanguageId(), std::optional<QString>(parent->id()));
    EXPECT_EQ(stored->relatedLanguageIdsList(), (QStringList{other->id(), QStringLiteral("no-such-language")}));
    EXPECT_EQ(stored->family(), LanguageFamily::other);
    EXPECT_EQ(stored->inspirations(), (QStringList{"Finnish", "Welsh"}));
    click(sheet->doneButton());
}

// A list field keeps the text as it is typed, a comma just typed included; once the author leaves
// the field it shows the items joined with ", ", and Save stores those items.
TEST_F(SpeciesLanguageSheets, LanguageListFieldShowsItsItemsJoinedOnceLeft)
{
    auto* language = context().create<Language>(QStringLiteral("Quenya"), LanguageFamily::constructed, QStringLiteral("BOOK"));
    DetailSheet* sheet = open(*language);
    ASSERT_TRUE(sheet);
    // Focus changes reach a field only in the active window, and this test depends on the field
    // noticing that it was left.
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    click(sheet->primaryButton());
    auto* regions = child<QLineEdit>(sheet->currentPage(), QStringLiteral("editRegions"));
    type(regions, QStringLiteral("  North ,"));
    // While the field has focus its text stays exactly as typed. If it were normalised on each
    // key, the comma just typed would disappear and no second item could be started.
    EXPECT_EQ(regions->text(), QStringLiteral("  North ,"));
    // The text goes on from the first call and becomes "  North , ,South,  North ". The preview
    // already shows the items trimmed and without the blank one, and it keeps the second "North":
    // duplicates are not merged.
    type(regions, QStringLiteral(" ,South,  North "));
    EXPECT_EQ(child<detailsheet::TagsFlow>(sheet->currentPage(), QStringLiteral("editRegionsPreview"))->items(),
              (QStringList{"North", "South", "North"}));
    // Moving focus to another field is what triggers the rewrite; the typed text itself has not
    // changed since.
    child<QLineEdit>(sheet->currentPage(), QStringLiteral("editParentLanguageId"))->setFocus(Qt::TabFocusReason);
    // The rewritten text may arrive through the event loop, so the test waits for it and prints
    // the actual text if it does not come.
    EXPECT_TRUE(test::pumpUntil([&] { return regions->text() == QStringLiteral("North, South, North"); }))
        << regions->text().toStdString();

    click(sheet->primaryButton());
    ASSERT_FALSE(sheet->isEditing());
    // The stored list equals the items that were shown, in the same order and with the repeated
    // entry.
    EXPECT_EQ(language->regionsList(), (QStringList{"North", "South", "North"}));
    click(sheet->doneButton());
}

// A card's list field: the text keeps the comma and blank typed before the next item and shows
// the items joined once left; a text of only commas and blanks stores no list at all.
TEST_F(SpeciesLanguageSheets, CardListFieldsJoinOnceLeftAndStoreNothingForOnlyCommas)
{
    auto* language = context().create<Language>(QStringLiteral("Quenya"));
    NamingConvention people;
    people.category = QStringLiteral("People");
    // The roots start with a value, so the test can show that a text of only commas removes a
    // stored list and does not merely fail to create one.
    people.roots = QStringList{QStringLiteral("old")};
    language->namingConventions = std::vector<NamingConvention>{people};
    Dialect hill;
    hill.name = QStringLiteral("Hill");
    language->dialects = std::vector<Dialect>{hill};
    DetailSheet* sheet = open(*language);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    click(sheet->primaryButton());

    click(sheet->tabButton(1));
    auto* conventions = sheet->currentPage()->findChild<NestedItemCardEditor*>();
    ASSERT_TRUE(conventions);
    QWidget* card = conventions->card(people.id);
    auto* prefixes = child<QLineEdit>(card, QStringLiteral("prefixes"));
    type(prefixes, QStringLiteral(" ka ,  "));
    EXPECT_EQ(prefixes->text(), QStringLiteral(" ka ,  "));
    // Together with the first call the text is " ka ,  ri,,ka , ", which gives the items ka, ri
    // and ka: blanks dropped, order and repetition kept.
    type(prefixes, QStringLiteral("ri,,ka , "));
    // Return finishes the edit without moving focus away, and the field joins its items at that
    // point too.
    QTest::keyClick(prefixes, Qt::Key_Return);
    EXPECT_EQ(prefixes->text(), QStringLiteral("ka, ri, ka"));
    // Only commas and blanks are left in place of "old", so no items remain.
    retype(child<QLineEdit>(card, QStringLiteral("roots")), QStringLiteral(" , ,"));
    type(child<QLineEdit>(card, QStringLiteral("examples")), QStringLiteral(",  ,"));
    // The preview has no chips while the field still contains commas, which shows that it is built
    // from the items and not from the raw text.
    EXPECT_TRUE(child<detailsheet::TagsFlow>(card, QStringLiteral("examplesPreview"))->items().isEmpty());

    click(sheet->tabButton(6));
    auto* dialects = sheet->currentPage()->findChild<NestedItemCardEditor*>();
    ASSERT_TRUE(dialects);
    type(child<QLineEdit>(dialects->card(hill.id), QStringLiteral("differences")), QStringLiteral(" ,"));
    click(sheet->primaryButton());
    ASSERT_FALSE(sheet->isEditing());

    std::vector<Language*> found;
    auto reader = reopened(found);
    ASSERT_EQ(found.size(), 1u);
    ASSERT_EQ(found[0]->namingConventions().size(), 1u);
    const NamingConvention stored = found[0]->namingConventions()[0];
    EXPECT_EQ(stored.prefixes, std::optional<QStringList>(QStringList{"ka", "ri", "ka"}));
    // An emptied list is stored as absent, not as a present list of length zero. The roots had a
    // value before, and the examples did not; both end up the same.
    EXPECT_EQ(stored.roots, std::nullopt);
    EXPECT_EQ(stored.examples, std::nullopt);
    ASSERT_EQ(found[0]->dialects().size(), 1u);
    EXPECT_EQ(found[0]->dialects()[0].differences, std::nullopt);
    click(sheet->doneButton());
}

// The phrases tab reads each phrase as its phrase card, the meaning line drawn even for a phrase
// typed as nothing; an empty description that is stored still gives its line on the overview.
TEST_F(SpeciesLanguageSheets, PhrasesReadAsPhraseCardsAndAnEmptyDescriptionKeepsItsLine)
{
    auto* language = context().create<Language>(QStringLiteral("Quenya"));
    // A present but empty text is not the same as an absent one: the overview leaves out the
    // second but keeps a line for the first.
    language->languageDescription = std::optional<QString>(QString());
    CommonPhrase greeting;
    greeting.phrase = QStringLiteral("Suilad");
    greeting.actualMeaning = QStringLiteral("Greetings");
    greeting.category = QStringLiteral("Greeting");
    // A phrase with nothing filled in, to show that its card is still drawn with all the lines it
    // always has.
    CommonPhrase blank;
    language->commonPhrases = std::vector<CommonPhrase>{greeting, blank};
    DetailSheet* sheet = open(*language);
    ASSERT_TRUE(sheet);
    // In reading, the same object name belongs to a label and in editing to a text field, so the
    // type given to child() also confirms the mode.
    auto* description = child<ThemeLabel>(sheet->currentPage(), QStringLiteral("editDescription"));
    ASSERT_TRUE(description);
    EXPECT_TRUE(description->text().isEmpty());

    click(sheet->tabButton(2));
    const auto cards = sheet->currentPage()->findChildren<PhraseCard*>();
    ASSERT_EQ(cards.size(), 2);
    auto* meaning = cards[1]->findChild<ThemeLabel*>(QStringLiteral("meaningText"));
    ASSERT_TRUE(meaning);
    EXPECT_TRUE(meaning->text().isEmpty());
    // An empty label could be there and still take no room. The height shows that the card keeps a
    // line for the meaning.
    EXPECT_GT(meaning->height(), 0);
    EXPECT_TRUE(cards[0]->findChild<QWidget*>(QStringLiteral("categoryPill")));
    click(sheet->doneButton());
}

// The species card: names, the rarity capsule in its colour, the defaults of unknown kinds, the
// playable mark and the variants count, "1 variant" for one.
TEST_F(SpeciesLanguageSheets, SpeciesCardCountsVariantsAndMarksPlayableSpecies)
{
    // Zero variants give no text at all, which is why the card below with none has no count label
    // either.
    EXPECT_EQ(SpeciesCard::variantsText(0), QString());
    EXPECT_EQ(SpeciesCard::variantsText(1), QStringLiteral("1 variant"));
    EXPECT_EQ(SpeciesCard::variantsText(3), QStringLiteral("3 variants"));

    auto* odd = context().create<Species>(QStringLiteral("Oddling"));
    // Type and rarity are both unknown, so the card has to fall back to "Humanoid" and "Common".
    odd->typeRaw = QStringLiteral("nonsense");
    odd->rarityRaw = QStringLiteral("nonsense");
    // The formal name is present but empty; the card must treat it like a missing one and create
    // no label for it.
    odd->formalName = QString();
    odd->subspeciesList = std::vector<Subspecies>(1);
    SpeciesCard card(*odd);
    const auto texts = [&card] {
        QStringList out;
        for (auto* label : card.findChildren<ThemeLabel*>(QStringLiteral("factText")))
            out << label->text();
        return out;
    };
    // One list checks the order of the facts as well as their texts: type, origin, sentience, the
    // playable mark, then the count for the single default variant.
    EXPECT_EQ(texts(), (QStringList{"Humanoid", "Natural Evolution", "Sapient", "Playable", "1 variant"}));
    EXPECT_FALSE(card.findChild<QWidget*>(QStringLiteral("formalNameText")));
    auto* rarity = card.findChild<CapsuleLabel*>(QStringLiteral("rarityBadge"));
    ASSERT_TRUE(rarity);
    EXPECT_EQ(rarity->text(), QStringLiteral("Common"));

    auto* beast = context().create<Species>(QStringLiteral("Warg"), SpeciesType::beast);
    beast->isPlayable = false;
    // The widgets must be missing altogether and not just empty, so that they take no room on the
    // card.
    SpeciesCard plain(*beast);
    EXPECT_FALSE(plain.findChild<QWidget*>(QStringLiteral("playableMark")));
    EXPECT_FALSE(plain.findChild<QWidget*>(QStringLiteral("variantsCount")));
}

// The language header: the name, "family • status", then the native name in italics (only when
// filled) beside the writing system's symbol label; nothing else on a bare language's overview.
// Editing puts "family •" before the hidden-title status picker, titles the family and writing
// system pickers, and captions the long texts and the list fields.
TEST_F(SpeciesLanguageSheets, LanguageHeaderReadsNameFamilyStatusAndWritingSystem)
{
    auto* language = context().create<Language>(QStringLiteral("Quenya"));
    language->writingSystemRaw = QStringLiteral("no-such-system");
    DetailSheet* sheet = open(*language);
    ASSERT_TRUE(sheet);
    QWidget* header = sheet->headerWidget();
    // Asks whether a label would be visible inside the given parent, so a label that was created
    // but hidden does not count as shown, whatever the state of the windows above it.
    auto texts = [](QWidget* parent, const QString& name) {
        QStringList shown;
        for (auto* label : parent->findChildren<QLabel*>(name))
            if (label->isVisibleTo(parent))
                shown << label->text();
        return shown;
    };
    EXPECT_EQ(texts(header, QStringLiteral("headerName")), QStringList{"Quenya"});
    EXPECT_EQ(texts(header, QStringLiteral("headerPart")), (QStringList{"Constructed", "Common"}));
    EXPECT_TRUE(texts(header, QStringLiteral("headerItalic")).isEmpty());
    EXPECT_TRUE(header->findChildren<detailsheet::PillBadge*>().isEmpty());
    auto* writing = header->findChild<detailsheet::SymbolTextButton*>(QStringLiteral("symbolLabel"));
    ASSERT_TRUE(writing);
    EXPECT_EQ(writing->text(), QStringLiteral("Alphabetic")) << "an unknown writing system reads as the default";
    EXPECT_EQ(writing->symbol(), QStringLiteral("pencil.line"));
    // An empty name matches all names and the search is limited to direct children, so a size of 0
    // means that the page holds no widget of its own, not even an empty row.
    EXPECT_EQ(sheet->currentPage()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 0)
        << "a bare language shows no rows";
    // The divider is looked up in the sheet, not in the header, so its visibility has to be
    // checked separately from the header's when the tab changes.
    auto* divider = sheet->findChild<QFrame*>(QStringLiteral("headerDivider"));
    ASSERT_TRUE(divider);
    EXPECT_TRUE(divider->isVisible());
    click(sheet->tabButton(1));
    EXPECT_FALSE(divider->isVisible()) << "the line goes with the header";
    click(sheet->tabButton(0));
    click(sheet->doneButton());

    // The record is changed while no sheet is in use. The next sheet opened has to read these
    // values afresh.
    language->nativeName = QStringLiteral("Eldarin");
    language->statusRaw = QStringLiteral("dead");
    language->languageDescription = QStringLiteral("Spoken by the elves.");
    sheet = open(*language);
    header = sheet->headerWidget();
    EXPECT_EQ(texts(header, QStringLiteral("headerPart")), (QStringList{"Constructed", "Dead/Extinct"}));
    EXPECT_EQ(texts(header, QStringLiteral("headerItalic")), QStringList{"Eldarin"});
    // The description under the header reads in the primary text colour.
    ThemeLabel* description = nullptr;
    // The label is found by its text, because what matters is the colour of whichever label shows
    // the description.
    for (auto* label : sheet->currentPage()->findChildren<ThemeLabel*>())
        if (label->text() == QStringLiteral("Spoken by the elves."))
            description = label;
    ASSERT_TRUE(description);
    // Both colours are resolved for the same widget, so the comparison holds whatever theme that
    // widget is under.
    EXPECT_EQ(description->color().resolve(description), AppTheme::Colors::textPrimary.resolve(description));
    EXPECT_TRUE(header->findChild<QLabel*>(QStringLiteral("headerItalic"))->font().italic());

    click(sheet->primaryButton());
    QCoreApplication::processEvents(); // the editing header's new widgets show
    // The header is fetched again after the switch to editing, so that the labels below are those
    // of the editing header.
    header = sheet->headerWidget();
    EXPECT_EQ(texts(header, QStringLiteral("pickerTitle")), (QStringList{"Family", "Writing System"}));
    EXPECT_EQ(texts(header, QStringLiteral("headerLeading")), QStringList{"Constructed"});
    auto* family = child<QComboBox>(header, QStringLiteral("family"));
    family->setFocus();
    // One step down from "Constructed" is "Inspired". The text before the status picker must
    // change with the choice, without a save.
    QTest::keyClick(family, Qt::Key_Down);
    EXPECT_EQ(texts(header, QStringLiteral("headerLeading")), QStringList{"Inspired"}) << "the family line follows the picker";
    auto* writingPicker = child<QComboBox>(header, QStringLiteral("writingSystem"));
    // The raw value is still the unknown one, and the picker selects the default it reads as.
    EXPECT_EQ(writingPicker->currentText(), QStringLiteral("Alphabetic"));
    const QStringList captions = texts(sheet->currentPage(), QStringLiteral("fieldCaption"));
    // Only the presence of these captions is checked; the page may have others, and their order is
    // left open.
    for (const char* caption : {"Description", "History", "Inspirations", "Speaker Groups", "Regions", "Notes"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(caption))) << caption;
    EXPECT_EQ(child<QLineEdit>(sheet->currentPage(), QStringLiteral("editInspirations"))->placeholderText(),
              QStringLiteral("Inspirations (comma separated)"));
    click(sheet->doneButton());
}

// While editing, a list of nested items that is empty says so under its header row, whose add
// button sits at its end; editing cards carry their kind's title ("Convention"), numbered where
// the items are ("Domain 1"), and the numbers follow a removal.
TEST_F(SpeciesLanguageSheets, EmptyItemListsSayHowToAddWhileEditing)
{
    auto* language = context().create<Language>(QStringLiteral("Quenya"));
    auto* species = context().create<Species>(QStringLiteral("Elf"));
    // One row for each list that can be edited: which record and tab to open, the heading, the
    // sentence for an empty list, and the titles expected on the first two cards.
    struct Case {
        store::Record* record;
        int tab;
        const char* section;
        const char* empty;
        // Numbered kinds differ between the two titles, as in "Domain 1" and "Domain 2", while
        // unnumbered kinds repeat the same word.
        QStringList titles; // of two cards added
    };
    const std::vector<Case> cases{
        {language, 1, "Naming Conventions", "No naming conventions yet. Tap Add Convention to create one.", {"Convention", "Convention"}},
        {language, 2, "Common Phrases", "No phrases yet. Tap Add Phrase to create one.", {"Phrase", "Phrase"}},
        {language, 5, "Vocabulary Domains", "No vocabulary domains defined. Tap + to add one.", {"Domain 1", "Domain 2"}},
        {language, 6, "Dialects", "No dialects defined. Tap + to add one.", {"Dialect 1", "Dialect 2"}},
        {species, 4, "Interspecies Relations", "No interspecies relations defined. Tap + to add one.", {"Relation 1", "Relation 2"}},
        {species, 5, "Variants / Subspecies", "No variants yet. Tap Add Variant to create one.", {"Variant", "Variant"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        DetailSheet* sheet = open(*c.record);
        ASSERT_TRUE(sheet);
        click(sheet->tabButton(c.tab));
        click(sheet->primaryButton());
        auto* editor = sheet->currentPage()->findChild<NestedItemCardEditor*>();
        ASSERT_TRUE(editor);
        auto* heading = editor->findChild<QLabel*>(QStringLiteral("detailHeading"));
        ASSERT_TRUE(heading);
        EXPECT_EQ(heading->text(), QString::fromUtf8(c.section));
        // The heading must be a direct child of the editor, so that its geometry can be compared
        // with that of the add button.
        EXPECT_EQ(heading->parentWidget(), editor);
        // These two checks together place the button in the heading's row: it begins to the right
        // of the heading's end, and its top lies above the heading's bottom.
        EXPECT_GT(editor->addButton()->geometry().left(), heading->geometry().right()) << "the add button ends the header row";
        EXPECT_LT(editor->addButton()->geometry().top(), heading->geometry().bottom());
        ASSERT_TRUE(editor->emptyText());
        EXPECT_EQ(editor->emptyText()->text(), QString::fromUtf8(c.empty));
        EXPECT_TRUE(editor->emptyText()->isVisible());

        click(editor->addButton());
        click(editor->addButton());
        // The sentence is hidden once there is a card and must return after the last card has
        // gone, which is checked at the end of the loop.
        EXPECT_FALSE(editor->emptyText()->isVisible());
        ASSERT_EQ(editor->cardCount(), 2);
        QStringList titles;
        // The cards are collected as widgets in their order in the editor, so the titles can be
        // compared with the expected pair in one step.
        for (auto* card : editor->findChildren<QWidget*>(QStringLiteral("editCard")))
            titles << card->findChild<ThemeLabel*>(QStringLiteral("cardTitle"))->text();
        EXPECT_EQ(titles, c.titles);

        // Removing the first card: the other is now first.
        auto cards = editor->findChildren<QWidget*>(QStringLiteral("editCard"));
        click(child<QPushButton>(cards[0], QStringLiteral("removeItemButton")));
        QCoreApplication::processEvents();
        cards = editor->findChildren<QWidget*>(QStringLiteral("editCard"));
        ASSERT_EQ(editor->cardCount(), 1);
        // The survivor is the last widget in the list even if the removed one has not been deleted
        // yet. Its id is read from a property and its title through the editor's own lookup.
        // "Domain 2" must now read "Domain 1".
        EXPECT_EQ(editor->card(cards.last()->property("itemId").toString())->findChild<ThemeLabel*>(QStringLiteral("cardTitle"))->text(),
                  c.titles[0]);
        click(child<QPushButton>(editor->card(cards.last()->property("itemId").toString()), QStringLiteral("removeItemButton")));
        EXPECT_TRUE(editor->emptyText()->isVisible());
        // Done is pressed without saving, so the added items are dropped and the shared record is
        // still without them when the next row opens it.
        click(sheet->doneButton());
        QCoreApplication::processEvents();
    }
}

// Reading cards: a phrase with its pronunciation between slashes, its literal meaning in quotes
// and its category and formality capsules; a convention's prefixes and suffixes side by side and
// no pattern line without a pattern; a variant's status capsule, its region and population beside
// their symbols and its traits joined; a dialect's region and a relation's kind beside the title.
// The relations tab keeps its title over its empty text.
TEST_F(SpeciesLanguageSheets, ReadingCardsShowEachItemsLines)
{
    // Takes the texts of all labels with the name, hidden ones included. These cards are expected
    // not to create a label for a value that is absent.
    auto texts = [](QWidget* parent, const QString& name) {
        QStringList shown;
        for (auto* label : parent->findChildren<QLabel*>(name))
            shown << label->text();
        return shown;
    };
    auto* language = context().create<Language>(QStringLiteral("Quenya"));
    CommonPhrase phrase;
    phrase.phrase = QStringLiteral("Aiya");
    phrase.pronunciation = QStringLiteral("AI-yah");
    phrase.actualMeaning = QStringLiteral("Hail");
    phrase.literalMeaning = QStringLiteral("oh you");
    phrase.category = QStringLiteral("Greeting");
    phrase.formality = QStringLiteral("Formal");
    language->commonPhrases = {phrase};
    NamingConvention convention;
    convention.category = QStringLiteral("Given names");
    convention.prefixes = QStringList{"Ael", "Cor"};
    convention.suffixes = QStringList{"wen"};
    language->namingConventions = {convention};
    Dialect hill;
    hill.name = QStringLiteral("Hill Quenya");
    hill.region = QStringLiteral("The Uplands");
    language->dialects = {hill};
    DetailSheet* sheet = open(*language);
    ASSERT_TRUE(sheet);
    click(sheet->tabButton(2));
    QWidget* page = sheet->currentPage();
    // The record holds the plain "AI-yah"; the card adds the slashes, just as it adds the
    // "Literally:" and the quotes below.
    EXPECT_EQ(texts(page, QStringLiteral("pronunciationText")), QStringList{"/AI-yah/"});
    ASSERT_TRUE(page->findChild<QLabel*>(QStringLiteral("pronunciationText")));
    EXPECT_TRUE(page->findChild<QLabel*>(QStringLiteral("pronunciationText"))->font().italic());
    EXPECT_EQ(texts(page, QStringLiteral("literalMeaningText")), QStringList{"Literally: \"oh you\""});
    QStringList pills;
    // The object name tells the two capsules apart, so a category shown in the formality's place
    // would fail even with the right text.
    for (auto* pill : page->findChildren<CapsuleLabel*>())
        pills << pill->objectName() + QLatin1Char(':') + pill->text();
    EXPECT_EQ(pills, (QStringList{"categoryPill:Greeting", "formalityPill:Formal"}));
    click(sheet->tabButton(1));
    page = sheet->currentPage();
    // Each list is one column with its items joined by ", ": two prefixes and one suffix give two
    // labels, not three.
    EXPECT_EQ(texts(page, QStringLiteral("cardColumn")), (QStringList{"Ael, Cor", "wen"}));
    EXPECT_TRUE(texts(page, QStringLiteral("cardSubtitle")).isEmpty()) << "no pattern, no pattern line";
    click(sheet->tabButton(6));
    // The brackets are added by the card; the stored region is "The Uplands".
    EXPECT_EQ(texts(sheet->currentPage(), QStringLiteral("cardCaption")), QStringList{"(The Uplands)"});
    click(sheet->doneButton());

    auto* species = context().create<Species>(QStringLiteral("Elf"));
    Subspecies high;
    high.name = QStringLiteral("High Elves");
    high.region = QStringLiteral("The Silver Coast");
    high.distinctiveTraits = QStringList{"Pale", "Tall"};
    // The population is set to an empty text on purpose. The card tests whether the value is
    // present and not whether it has characters, so the line appears with nothing after its label.
    high.population = QString();
    high.status = QStringLiteral("Declining");
    species->subspeciesList = {high};
    sheet = open(*species);
    ASSERT_TRUE(sheet);
    click(sheet->tabButton(4));
    EXPECT_EQ(placeholders(sheet->currentPage()), QStringList{"No interspecies relations defined yet."});
    // Sections can be found by an object name made of "section:" and their title. It is checked
    // here that the section is there even though the list is empty.
    ASSERT_TRUE(sheet->currentPage()->findChild<QWidget*>(QStringLiteral("section:Interspecies Relations")));
    click(sheet->doneButton());
    InterspeciesRelation humans;
    humans.speciesName = QStringLiteral("Humans");
    humans.relationship = QStringLiteral("Wary allies");
    // The relation is added between two openings, so the same tab is seen first without and then
    // with an item.
    species->interspeciesRelations = {humans};
    sheet = open(*species);
    click(sheet->tabButton(4));
    // On the relations tab the card puts a dash before the kind. The compact lines of the society
    // tab show the same value without it.
    EXPECT_EQ(texts(sheet->currentPage(), QStringLiteral("cardCaption")), QStringList{"— Wary allies"});
    ASSERT_TRUE(sheet);
    click(sheet->tabButton(5));
    page = sheet->currentPage();
    auto* capsule = page->findChild<detailsheet::PillBadge*>(QStringLiteral("cardCapsule"));
    ASSERT_TRUE(capsule);
    EXPECT_EQ(capsule->text(), QStringLiteral("Declining"));
    QStringList lines;
    for (auto* line : page->findChildren<detailsheet::SymbolTextButton*>(QStringLiteral("cardSymbolText")))
        lines << line->symbol() + QLatin1Char(':') + line->text();
    // Region first, then population, each with its own symbol.
    EXPECT_EQ(lines, (QStringList{"map:The Silver Coast", "person.2:Population: "})) << "an empty population still shows";
    // Traits on a variant's read card are one joined text and not separate tags.
    EXPECT_EQ(texts(page, QStringLiteral("cardJoined")), QStringList{"Pale, Tall"});
    click(sheet->doneButton());
}

namespace species_language_sheet_tests {

namespace {
// The read cells of a page by label, and whether two widgets stand side by side.
QMap<QString, QWidget*> cellsOf(QWidget* page)
{
    // The map is ordered by label, so keys() comes back alphabetically whatever the layout is. The
    // tests use it to check which cells exist, and the position helpers to check where they are.
    // Two cells of the same label would leave one entry.
    QMap<QString, QWidget*> cells;
    for (QWidget* cell : page->findChildren<QWidget*>(QStringLiteral("detailCell")))
        cells.insert(cell->accessibleName(), cell);
    return cells;
}
// Two widgets count as side by side when their tops are level, the first begins further left and
// their widths differ by at most 2 pixels, which leaves room for rounding when a row's width is
// divided.
bool sideBySide(const QWidget* left, const QWidget* right)
{
    // Positions are taken relative to the window, so widgets with different parents can be
    // compared.
    const QPoint a = left->mapTo(left->window(), QPoint());
    const QPoint b = right->mapTo(right->window(), QPoint());
    return a.y() == b.y() && a.x() < b.x() && std::abs(left->width() - right->width()) <= 2;
}
// Whether `above` is laid out above `below` on the page.
bool isAbove(const QWidget* above, const QWidget* below)
{
    // Compares the top edges alone. The widgets may have different parents, and touching or
    // overlapping would not be noticed.
    return above->mapTo(above->window(), QPoint()).y() < below->mapTo(below->window(), QPoint()).y();
}
} // namespace

// The society tab reads its values as cells two to a row (Leadership before Gender Roles), its
// lists under caption titles, then a divider and the relations as compact lines: the name in the
// body font, the relationship in the secondary colour. The abilities tab's magical affinity is
// one cell across the width.
TEST_F(SpeciesLanguageSheets, SpeciesSocietyAndAbilitiesReadAsCellsAndTheRelationsFollowADivider)
{
    auto* species = context().create<Species>(QStringLiteral("Elf"));
    // Designated initialisers have to follow the order in which the members are declared, so
    // gender roles come before leadership here although the page shows leadership first.
    species->society = std::optional(SpeciesSociety{.genderRoles = QStringLiteral("Equal"),
                                                    .leadership = QStringLiteral("Elders"),
                                                    .values = QStringList{QStringLiteral("Patience")}});
    species->abilities = std::optional(AbilitiesAndWeaknesses{.magicalAffinity = QStringLiteral("Starlight")});
    std::vector<InterspeciesRelation> relations(1);
    relations[0].speciesName = QStringLiteral("Dwarf");
    relations[0].relationship = QStringLiteral("Wary allies");
    species->interspeciesRelations = relations;
    DetailSheet* sheet = open(*species);
    ASSERT_TRUE(sheet);

    click(sheet->tabButton(3));
    QWidget* page = sheet->currentPage();
    // Pending layout work has to run before any position or width on the new page is read.
    QApplication::processEvents();
    const auto cells = cellsOf(page);
    ASSERT_EQ(cells.keys(), (QStringList{"Gender Roles", "Leadership"}));
    // The alphabetical key list cannot show the order on the page; this line is what puts
    // leadership on the left.
    EXPECT_TRUE(sideBySide(cells["Leadership"], cells["Gender Roles"]));
    auto* valuesTitle = page->findChild<QWidget*>(QStringLiteral("chipSection:Core Values"));
    ASSERT_TRUE(valuesTitle);
    auto* caption = valuesTitle->findChild<ThemeLabel*>(QStringLiteral("chipSectionTitle"));
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->color().resolve(caption), AppTheme::Colors::textSecondary.resolve(caption));
    auto* divider = page->findChild<QWidget*>(QStringLiteral("detailDivider"));
    auto* relationsSection = page->findChild<QWidget*>(QStringLiteral("section:Relations with Other Species"));
    ASSERT_TRUE(divider && relationsSection);
    // The two comparisons fix the sequence from top to bottom: the value list, the divider, then
    // the relations.
    EXPECT_TRUE(isAbove(valuesTitle, divider));
    EXPECT_TRUE(isAbove(divider, relationsSection));
    auto* line = relationsSection->findChild<QWidget*>(QStringLiteral("readCard"));
    ASSERT_TRUE(line);
    auto* name = line->findChild<ThemeLabel*>(QStringLiteral("cardTitle"));
    auto* relationship = line->findChild<ThemeLabel*>(QStringLiteral("cardCaption"));
    ASSERT_TRUE(name && relationship);
    // Only the weight is compared: a title in a heading's heavier font would fail here.
    EXPECT_EQ(name->font().weight(), AppTheme::Typography::body().weight());
    EXPECT_EQ(relationship->text(), QStringLiteral("Wary allies"));
    EXPECT_EQ(relationship->color().resolve(relationship), AppTheme::Colors::textSecondary.resolve(relationship));

    click(sheet->tabButton(2));
    page = sheet->currentPage();
    QApplication::processEvents();
    const auto abilities = cellsOf(page);
    ASSERT_EQ(abilities.keys(), (QStringList{"Magical Affinity"}));
    // The only cell has to fill its parent to within 2 pixels and not just half of a two-column
    // row.
    EXPECT_GE(abilities["Magical Affinity"]->width(), abilities["Magical Affinity"]->parentWidget()->width() - 2);
}

// A species with no relations shows no divider on its society tab.
TEST_F(SpeciesLanguageSheets, ASpeciesWithoutRelationsHasNoDividerUnderItsSociety)
{
    // The society has a value, so the tab is not on its empty panel; the divider is missing
    // because there are no relations below it.
    auto* species = context().create<Species>(QStringLiteral("Elf"));
    species->society = std::optional(SpeciesSociety{.socialStructure = QStringLiteral("Clans")});
    DetailSheet* sheet = open(*species);
    ASSERT_TRUE(sheet);
    click(sheet->tabButton(3));
    EXPECT_FALSE(sheet->currentPage()->findChild<QWidget*>(QStringLiteral("detailDivider")));
    // One value was set and one cell appears, so the other society fields leave no blank cells
    // behind.
    EXPECT_EQ(cellsOf(sheet->currentPage()).keys(), (QStringList{"Social Structure"}));
}

// The grammar tab reads its values as cells two to a row and its lists under caption titles in
// the secondary colour; a divider stands before "Phonology" only when there is a phonology.
TEST_F(SpeciesLanguageSheets, LanguageGrammarReadsAsCellsWithADividerBeforeThePhonology)
{
    auto* language = context().create<Language>(QStringLiteral("Quenya"));
    language->grammar = std::optional(GrammarStructure{.wordOrder = QStringLiteral("SOV"),
                                                       .cases = QStringList{QStringLiteral("Nominative")},
                                                       .articles = QStringLiteral("None")});
    language->phonology = std::optional(Phonology{.stress = QStringLiteral("Penultimate")});
    // The second language has a grammar and no phonology, as the counterpart for the checks on the
    // divider.
    auto* plain = context().create<Language>(QStringLiteral("Sindarin"));
    plain->grammar = std::optional(GrammarStructure{.wordOrder = QStringLiteral("SVO")});

    DetailSheet* sheet = open(*language);
    ASSERT_TRUE(sheet);
    click(sheet->tabButton(3));
    QWidget* page = sheet->currentPage();
    QApplication::processEvents();
    const auto cells = cellsOf(page);
    // The cells are collected over the whole page, so the stress pattern of the phonology section
    // is listed with the two from the grammar.
    ASSERT_EQ(cells.keys(), (QStringList{"Articles", "Stress Pattern", "Word Order"}));
    EXPECT_TRUE(sideBySide(cells["Word Order"], cells["Articles"]));
    auto* cases = page->findChild<QWidget*>(QStringLiteral("chipSection:Cases"));
    ASSERT_TRUE(cases);
    auto* title = cases->findChild<ThemeLabel*>(QStringLiteral("chipSectionTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->font().weight(), AppTheme::Typography::caption().weight());
    EXPECT_EQ(title->color().resolve(title), AppTheme::Colors::textSecondary.resolve(title));
    auto* divider = page->findChild<QWidget*>(QStringLiteral("detailDivider"));
    auto* phonology = page->findChild<QWidget*>(QStringLiteral("section:Phonology"));
    // Both pointers are asserted together because the position checks below dereference them.
    ASSERT_TRUE(divider && phonology);
    EXPECT_TRUE(isAbove(cases, divider));
    EXPECT_TRUE(isAbove(divider, phonology));
    sheet->close();

    sheet = open(*plain);
    ASSERT_TRUE(sheet);
    click(sheet->tabButton(3));
    // Neither the line nor the section title may be left behind when there is nothing to put under
    // it.
    EXPECT_FALSE(sheet->currentPage()->findChild<QWidget*>(QStringLiteral("detailDivider")));
    EXPECT_FALSE(sheet->currentPage()->findChild<QWidget*>(QStringLiteral("section:Phonology")));
}

// The add buttons that stand as filled buttons in their kind's colour, not a coloured symbol and
// text: "Add Variant" of a species, "Add Convention" and "Add Phrase" of a language. Each adds a card.
TEST_F(SpeciesLanguageSheets, FilledAddButtonsCarryTheirKindsTint)
{
    // The two kinds differ in which record is opened and in the tint: brown for the species and
    // cyan for the language.
    struct Case {
        bool species;
        int tab;
        const char* title;
        const char16_t* tint;
    };
    auto* species = context().create<Species>(QStringLiteral("Elf"));
    auto* language = context().create<Language>(QStringLiteral("Quenya"));
    for (const Case& c : {Case{true, 5, "Add Variant", u"brown"}, Case{false, 1, "Add Convention", u"cyan"},
                          Case{false, 2, "Add Phrase", u"cyan"}}) {
        SCOPED_TRACE(c.title);
        DetailSheet* sheet = c.species ? open(*species) : open(*language);
        ASSERT_TRUE(sheet);
        click(sheet->tabButton(c.tab));
        click(sheet->primaryButton());
        auto* editor = sheet->currentPage()->findChild<NestedItemCardEditor*>();
        ASSERT_TRUE(editor);
        // The cast separates a filled, styled button from a plain push button; the fill colour and
        // the symbol can only be read through the styled type.
        auto* add = qobject_cast<StyledButton*>(editor->addButton());
        ASSERT_TRUE(add) << "a filled button";
        // The style is held in a variant, so the test asks which alternative is active before it
        // compares the colour.
        ASSERT_TRUE(std::holds_alternative<PrimaryButtonStyle>(add->buttonStyle()));
        EXPECT_EQ(add->fillColor(), ThemeColor::named(c.tint));
        EXPECT_EQ(add->symbol(), QStringLiteral("plus.circle.fill"));
        EXPECT_EQ(add->text(), QString::fromLatin1(c.title));
        click(add);
        // The record has no items yet, so exactly one card after the click shows that the styled
        // button is connected to the editor.
        EXPECT_EQ(editor->cardCount(), 1);
        // The sheet is closed without saving, so the added card does not become part of the
        // record.
        sheet->close();
    }
}

// The overview reads the native name and the speaker count as label-over-value cells.
TEST_F(SpeciesLanguageSheets, LanguageOverviewReadsNativeNameAndSpeakersAsCells)
{
    auto* language = context().create<Language>(QStringLiteral("Quenya"));
    language->nativeName = QStringLiteral("Eldarin");
    language->speakerCount = QStringLiteral("A few thousand");
    DetailSheet* sheet = open(*language);
    ASSERT_TRUE(sheet);
    QApplication::processEvents();
    const auto cells = cellsOf(sheet->currentPage());
    // Both values are found as cells by their accessible names. The equality also means that the
    // language's absent values add no further cell.
    EXPECT_EQ(cells.keys(), (QStringList{"Native Name", "Speaker Count"}));
    sheet->close();
}

// Where the header belongs to the overview, the tabs stand fixed at the top over a divider:
// neither switching tabs nor scrolling a long tab moves them, and only the scrolling content
// carries the header, on the first tab alone. Another tab opens at its top.
TEST_F(SpeciesLanguageSheets, TheTabsStayFixedOverTheScrollingContentThatCarriesTheHeader)
{
    QStringList lines;
    // Eighty lines are far more than either frame can show, which gives the content something to
    // scroll.
    for (int i = 0; i < 80; ++i)
        lines << QStringLiteral("Line %1").arg(i);
    auto* species = context().create<Species>(QStringLiteral("Elf"));
    species->speciesDescription = lines.join(QLatin1Char('\n'));
    auto* language = context().create<Language>(QStringLiteral("Quenya"));
    language->languageDescription = lines.join(QLatin1Char('\n'));
    // The casts give the list one element type, the common record base that open() takes, so both
    // sheets go through the same checks.
    for (store::Record* record : {static_cast<store::Record*>(species), static_cast<store::Record*>(language)}) {
        DetailSheet* sheet = open(*record);
        ASSERT_TRUE(sheet);
        SCOPED_TRACE(sheet->objectName().toStdString());
        QApplication::processEvents();
        QScrollArea* scroll = sheet->scrollArea();
        QWidget* bar = sheet->tabBar();
        ASSERT_TRUE(scroll && bar);
        // The tab bar has to be outside the scroll area and the header inside its content. That
        // structure is what keeps the first still while the second moves.
        EXPECT_FALSE(scroll->isAncestorOf(bar));
        EXPECT_TRUE(scroll->widget()->isAncestorOf(sheet->headerWidget()));
        auto* rule = sheet->findChild<QWidget*>(QStringLiteral("tabBarDivider"));
        ASSERT_TRUE(rule);
        EXPECT_TRUE(isAbove(bar, rule));
        EXPECT_TRUE(isAbove(rule, scroll));
        // The reference position, measured in the sheet before any scrolling; the checks below
        // compare the bar with this value.
        const int top = bar->mapTo(sheet, QPoint()).y();

        QScrollBar* bars = scroll->verticalScrollBar();
        // If there were nothing to scroll, the checks that follow would pass without testing
        // anything, so a range above 0 is required first.
        ASSERT_GT(bars->maximum(), 0);
        bars->setValue(bars->maximum());
        QApplication::processEvents();
        EXPECT_EQ(bar->mapTo(sheet, QPoint()).y(), top);
        EXPECT_TRUE(sheet->tabButton(1)->isVisible());
        // The sheet starts on tab 0 scrolled to the end. Going to tab 1 shows the reset to the top
        // and the hidden header, and going back to tab 0 shows the header again, still at the top.
        for (int tab : {1, 0}) {
            click(sheet->tabButton(tab));
            QApplication::processEvents();
            EXPECT_EQ(bar->mapTo(sheet, QPoint()).y(), top) << tab;
            EXPECT_EQ(sheet->headerWidget()->isVisible(), tab == 0) << tab;
            EXPECT_EQ(bars->value(), 0) << tab;
        }
        // Editing keeps the layout: the tabs stay put, the header's fields are on the overview.
        click(sheet->primaryButton());
        QApplication::processEvents();
        EXPECT_EQ(bar->mapTo(sheet, QPoint()).y(), top);
        // The name field replaces the read name inside the header while editing, and it must still
        // scroll with the content.
        EXPECT_TRUE(scroll->widget()->isAncestorOf(sheet->headerWidget()->findChild<QLineEdit*>(QStringLiteral("nameField"))));
        sheet->close();
    }
}

// The species overview's edit grids: the ancestor picker in the cell beside the homeland, the
// language and religion pickers side by side, the intelligence beside the playable switch (which
// keeps its name under its caption); what is chosen there is kept by "Save".
TEST_F(SpeciesLanguageSheets, SpeciesOverviewEditsInTwoColumnGrids)
{
    auto* species = context().create<Species>(QStringLiteral("Elf"));
    // A second species without a book or series, so that the ancestor picker has something to
    // offer.
    context().create<Species>(QStringLiteral("Ancient"));
    DetailSheet* sheet = open(*species);
    ASSERT_TRUE(sheet);
    click(sheet->primaryButton());
    QWidget* page = sheet->currentPage();
    QApplication::processEvents();
    // Climbs from a field to the grid cell around it. The cells are what the grid lines up, while
    // the fields inside them may differ in height and position.
    const auto cellOf = [&](const QString& name) {
        QWidget* w = page->findChild<QWidget*>(name);
        while (w && w->objectName() != QStringLiteral("editCell"))
            w = w->parentWidget();
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    };
    // Each pair is one row of the grid, left before right. The last one mixes a picker with a
    // check box, whose heights can differ.
    const struct {
        const char* left;
        const char* right;
    } pairs[] = {
        {"editFormalName", "editSelfName"},
        {"editHomeland", "editAncestorSpeciesId"},
        {"editPrimaryLanguageId", "editPrimaryReligionId"},
        {"intelligence", "isPlayable"},
    };
    // Cells of one row share the width and are centred on one line.
    const auto middle = [page](const QWidget* w) { return w->mapTo(page, QPoint()).y() + w->height() / 2; };
    for (const auto& pair : pairs) {
        QWidget* left = cellOf(QString::fromLatin1(pair.left));
        QWidget* right = cellOf(QString::fromLatin1(pair.right));
        ASSERT_TRUE(left && right);
        // One pixel is allowed because halving odd heights in whole numbers can move a middle by
        // that much.
        EXPECT_LE(std::abs(middle(left) - middle(right)), 1) << pair.left << " | " << pair.right;
        EXPECT_LT(left->mapTo(page, QPoint()).x(), right->mapTo(page, QPoint()).x()) << pair.left;
        EXPECT_LE(std::abs(left->width() - right->width()), 2) << pair.left;
    }
    auto* playable = child<QCheckBox>(page, QStringLiteral("isPlayable"));
    // The caption above already names the box, so its own text is empty. The accessible name keeps
    // it identifiable for assistive technology.
    EXPECT_TRUE(playable->text().isEmpty());
    EXPECT_EQ(playable->accessibleName(), QStringLiteral("Playable Species"));

    type(child<QLineEdit>(page, QStringLiteral("editHomeland")), QStringLiteral("Valinor"));
    choose(child<MirefellReferencePicker>(page, QStringLiteral("editAncestorSpeciesId")), QStringLiteral("Ancient"));
    // The box starts checked, so the key press clears it and the stored species must not be
    // playable.
    tick(playable);
    click(sheet->primaryButton());
    ASSERT_FALSE(sheet->isEditing());
    std::vector<Species*> found;
    auto reader = reopened(found);
    // The store has two species, so the edited one is looked up by name.
    const auto elf = std::find_if(found.begin(), found.end(), [](Species* s) { return s->name() == QStringLiteral("Elf"); });
    ASSERT_NE(elf, found.end());
    EXPECT_EQ((*elf)->homeland(), std::optional<QString>(QStringLiteral("Valinor")));
    EXPECT_TRUE((*elf)->ancestorSpeciesId().has_value());
    EXPECT_FALSE((*elf)->isPlayable());
    sheet->close();
}

// Each relation is a plain block, without a card's surface or inset, closed by a divider, in
// reading and in editing; the blocks stand 20 points apart under the section's title.
TEST_F(SpeciesLanguageSheets, RelationsArePlainBlocksEachClosedByADivider)
{
    auto* species = context().create<Species>(QStringLiteral("Elf"));
    std::vector<InterspeciesRelation> stored(2);
    stored[0].speciesName = QStringLiteral("Dwarf");
    stored[0].relationship = QStringLiteral("Wary allies");
    // Only the first relation has a status, so the two blocks have different content and the same
    // rules on spacing must hold for both.
    stored[0].currentStatus = QStringLiteral("Truce");
    stored[1].speciesName = QStringLiteral("Orc");
    species->interspeciesRelations = stored;
    DetailSheet* sheet = open(*species);
    ASSERT_TRUE(sheet);
    click(sheet->tabButton(4));
    // Reading comes first and editing follows on the same tab. The page has to be fetched anew for
    // each, as its blocks have other names and widgets.
    for (bool editing : {false, true}) {
        SCOPED_TRACE(editing ? "editing" : "reading");
        if (editing)
            click(sheet->primaryButton());
        QWidget* page = sheet->currentPage();
        QApplication::processEvents();
        const auto blocks = page->findChildren<QWidget*>(editing ? QStringLiteral("editCard") : QStringLiteral("readCard"));
        ASSERT_EQ(blocks.size(), 2);
        for (QWidget* block : blocks) {
            const QList<QWidget*> rules = block->findChildren<QWidget*>(QStringLiteral("blockDivider"));
            ASSERT_EQ(rules.size(), 1);
            // The divider's bottom edge is compared with the block's own, so no margin may remain
            // below it; the zero contents margins checked next are part of the same rule.
            EXPECT_EQ(rules[0]->geometry().bottom(), block->rect().bottom()) << "the divider closes the block";
            EXPECT_EQ(block->layout()->contentsMargins(), QMargins());
            // Nothing is painted under the block's lines: it shows the page's own background.
            QPixmap canvas(block->size());
            canvas.fill(Qt::magenta);
            block->render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
            EXPECT_EQ(canvas.toImage().pixelColor(block->width() / 2, 2), QColor(Qt::magenta)) << "no card surface";
        }
        // The gap is the second block's top less the first block's bottom. With the first at 40
        // and 100 high, for example, the second has to begin at 160.
        EXPECT_EQ(blocks[1]->mapTo(page, QPoint()).y() - (blocks[0]->mapTo(page, QPoint()).y() + blocks[0]->height()), 20);
    }
    click(sheet->primaryButton());
    sheet->close();
}

} // namespace species_language_sheet_tests

namespace species_language_sheet_tests {

// The grammar editor parts the sound system off with a rule under the last grammar list; the
// writing tab reads its four values as cells two to a row and its lists under caption titles,
// and edits the history under a caption like the other long texts, not under a heading.
TEST_F(SpeciesLanguageSheets, GrammarAndWritingTabsShareTheCellsChipsAndRules)
{
    auto* language = context().create<Language>(QStringLiteral("Quenya"));
    // All the fields used by the writing tab are filled. The symbol count is 0, which has to show
    // as a value and not be taken for a missing one.
    language->writingDetails = std::optional(WritingSystemDetails{.name = QStringLiteral("Tengwar"),
                                                                  .direction = QStringLiteral("Left to right"),
                                                                  .symbolCount = 0,
                                                                  .materials = QStringList{QStringLiteral("Vellum")},
                                                                  .tools = QStringList{QStringLiteral("Quill")},
                                                                  .numerals = QStringLiteral("Base 12"),
                                                                  .history = QStringLiteral("Devised by Fëanor.")});
    DetailSheet* sheet = open(*language);
    ASSERT_TRUE(sheet);
    click(sheet->tabButton(4));
    QWidget* page = sheet->currentPage();
    QApplication::processEvents();
    const auto cells = cellsOf(page);
    ASSERT_EQ(cells.keys(), (QStringList{"Direction", "Numerals", "Symbol Count", "System Name"}));
    // The four cells form two rows: name and direction, then count and numerals.
    EXPECT_TRUE(sideBySide(cells["System Name"], cells["Direction"]));
    EXPECT_TRUE(sideBySide(cells["Symbol Count"], cells["Numerals"]));
    EXPECT_EQ(cells["Symbol Count"]->findChild<QLabel*>(QStringLiteral("detailCellValue"))->text(), QStringLiteral("0"));
    for (const char* list : {"Materials", "Tools"}) {
        SCOPED_TRACE(list);
        // A list's section is named by a fixed prefix and its title, so the same checks can run
        // for both lists.
        auto* section = page->findChild<QWidget*>(QStringLiteral("chipSection:") + QLatin1String(list));
        ASSERT_TRUE(section);
        auto* title = section->findChild<ThemeLabel*>(QStringLiteral("chipSectionTitle"));
        ASSERT_TRUE(title);
        EXPECT_EQ(title->font(), AppTheme::Typography::caption());
        EXPECT_EQ(title->color().resolve(title), AppTheme::Colors::textSecondary.resolve(title));
        EXPECT_EQ(section->findChild<detailsheet::TagsFlow*>()->colorName(), QStringLiteral("cyan"));
    }
    // A section's title and its rows stand 20 points apart, as the tab's rows do.
    auto* details = page->findChild<QWidget*>(QStringLiteral("section:Writing System Details"));
    ASSERT_TRUE(details);
    auto* title = details->findChild<QLabel*>(QStringLiteral("detailSectionTitle"));
    ASSERT_TRUE(title);
    // QRect's bottom() is the last row inside the rectangle, so 1 is added to reach the first row
    // below it. A title that is 24 high at the top ends at 23, and the first cell must then begin
    // at 44.
    EXPECT_EQ(cells["System Name"]->mapTo(details, QPoint()).y() - (title->geometry().bottom() + 1), 20);

    click(sheet->primaryButton());
    page = sheet->currentPage();
    QApplication::processEvents();
    QStringList headings;
    for (auto* heading : page->findChildren<QLabel*>(QStringLiteral("detailHeading")))
        headings << heading->text();
    // The page has a single heading. The history title is therefore not one, and the loop below
    // has to find it among the captions.
    EXPECT_EQ(headings, QStringList{"Writing System Details"});
    QStringList captions;
    for (auto* caption : page->findChildren<ThemeLabel*>(QStringLiteral("fieldCaption")))
        if (caption->text() == QStringLiteral("Writing System History")) {
            captions << caption->text();
            EXPECT_EQ(caption->font(), AppTheme::Typography::caption());
            EXPECT_EQ(caption->color().resolve(caption), AppTheme::Colors::textSecondary.resolve(caption));
        }
    // The loop would pass without a match, so the count makes sure that the caption was there, and
    // there once.
    EXPECT_EQ(captions.size(), 1);

    // The sheet is still in editing, so this is the editor of the grammar tab and not its read
    // page.
    click(sheet->tabButton(3));
    page = sheet->currentPage();
    QApplication::processEvents();
    auto* lastGrammar = page->findChild<QWidget*>(QStringLiteral("editUniqueFeatures"));
    auto* divider = page->findChild<QWidget*>(QStringLiteral("detailDivider"));
    QLabel* phonology = nullptr;
    // Headings share one object name, so the one for the phonology is picked by its text.
    for (auto* heading : page->findChildren<QLabel*>(QStringLiteral("detailHeading")))
        if (heading->text() == QStringLiteral("Phonology"))
            phonology = heading;
    ASSERT_TRUE(lastGrammar && divider && phonology);
    EXPECT_TRUE(isAbove(lastGrammar, divider));
    EXPECT_TRUE(isAbove(divider, phonology));
    click(sheet->primaryButton());
    sheet->close();
}

// Dialects read their speakers and social status as cells side by side; domains and dialects
// read and edit as plain blocks each closed by a divider; the differences' chips under their
// field are cyan like every list field's, and the add buttons are plain, untinted buttons.
TEST_F(SpeciesLanguageSheets, DomainsAndDialectsArePlainBlocksWithCellsAndPlainAddButtons)
{
    auto* language = context().create<Language>(QStringLiteral("Quenya"));
    VocabularyDomain nature;
    nature.domain = QStringLiteral("Nature");
    nature.notes = QStringLiteral("Trees and rivers");
    language->vocabularyDomains = std::vector<VocabularyDomain>{nature};
    Dialect hill;
    hill.name = QStringLiteral("Hill Quenya");
    hill.speakers = QStringLiteral("Few");
    hill.socialStatus = QStringLiteral("Rural");
    hill.differences = QStringList{QStringLiteral("Softer vowels")};
    Dialect court;
    court.name = QStringLiteral("Court Quenya");
    // The second dialect has no number of speakers, which leaves one cell where the first has two.
    court.socialStatus = QStringLiteral("Noble");
    language->dialects = std::vector<Dialect>{hill, court};
    DetailSheet* sheet = open(*language);
    ASSERT_TRUE(sheet);

    click(sheet->tabButton(6));
    QWidget* page = sheet->currentPage();
    QApplication::processEvents();
    auto blocks = page->findChildren<QWidget*>(QStringLiteral("readCard"));
    ASSERT_EQ(blocks.size(), 2);
    // The cells are collected within one block and not over the page, because both dialects use
    // the same labels and would replace each other in the map.
    const auto hillCells = cellsOf(blocks[0]);
    ASSERT_EQ(hillCells.keys(), (QStringList{"Social Status", "Speakers"}));
    EXPECT_TRUE(sideBySide(hillCells["Speakers"], hillCells["Social Status"]));
    EXPECT_EQ(cellsOf(blocks[1]).keys(), QStringList{"Social Status"}) << "an absent value leaves no cell";
    EXPECT_TRUE(page->findChildren<QWidget*>(QStringLiteral("detailRow")).isEmpty());

    // For each tab the blocks are checked in reading and then in editing. The save at the end of
    // the editing pass brings the sheet back to reading for the next tab.
    for (int tab : {5, 6}) {
        SCOPED_TRACE(tab);
        click(sheet->tabButton(tab));
        for (bool editing : {false, true}) {
            SCOPED_TRACE(editing ? "editing" : "reading");
            if (editing)
                click(sheet->primaryButton());
            page = sheet->currentPage();
            QApplication::processEvents();
            blocks = page->findChildren<QWidget*>(editing ? QStringLiteral("editCard") : QStringLiteral("readCard"));
            // A loop over no blocks would check nothing, so at least one is required.
            ASSERT_FALSE(blocks.isEmpty());
            for (QWidget* block : blocks) {
                EXPECT_EQ(block->findChildren<QWidget*>(QStringLiteral("blockDivider")).size(), 1);
                QPixmap canvas(block->size());
                canvas.fill(Qt::magenta);
                block->render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
                EXPECT_EQ(canvas.toImage().pixelColor(block->width() / 2, 2), QColor(Qt::magenta)) << "no card surface";
            }
            // The add button and the previews belong to the editor, so the rest applies to the
            // editing pass alone.
            if (!editing)
                continue;
            auto* editor = page->findChild<NestedItemCardEditor*>();
            ASSERT_TRUE(editor);
            QAbstractButton* add = editor->addButton();
            // Both casts are needed: the button has to be a push button and must not be the styled
            // one used for filled buttons.
            EXPECT_TRUE(qobject_cast<QPushButton*>(add) && !qobject_cast<StyledButton*>(add)) << "the platform's own button";
            EXPECT_EQ(add->text(), tab == 5 ? QStringLiteral("Add Domain") : QStringLiteral("Add Dialect"));
            if (tab == 6) {
                // Only the dialects have this list field, so the chips are looked for on tab 6
                // alone.
                auto* chips = page->findChild<detailsheet::TagsFlow*>(QStringLiteral("differencesPreview"));
                ASSERT_TRUE(chips);
                EXPECT_EQ(chips->colorName(), QStringLiteral("cyan"));
            }
            click(sheet->primaryButton());
        }
    }
    sheet->close();
}

} // namespace species_language_sheet_tests

// The language sheet's tags are each as wide as their text and their place's insets, side by side
// while they fit, rounded as their place says, with the text in the default text colour on the
// cyan tint (not in cyan); its editing fields are labelled in the quiet caption.
TEST_F(SpeciesLanguageSheets, LanguageTagsFitTheirTextInTheDefaultColourAndFieldsHaveQuietLabels)
{
    using detailsheet::TagsFlow;
    auto* language = context().create<Language>(QStringLiteral("Quenya"));
    // Each list gets two items, the number that check() requires so that it can compare two tags
    // standing side by side.
    language->inspirations = QStringList{QStringLiteral("Finnish"), QStringLiteral("Welsh")};
    NamingConvention given;
    given.category = QStringLiteral("Given");
    given.examples = QStringList{QStringLiteral("Elen"), QStringLiteral("Tar")};
    language->namingConventions = std::vector<NamingConvention>{given};
    VocabularyDomain nature;
    nature.domain = QStringLiteral("Nature");
    nature.loanwords = QStringList{QStringLiteral("alda"), QStringLiteral("lóte")};
    language->vocabularyDomains = std::vector<VocabularyDomain>{nature};
    DetailSheet* sheet = open(*language);
    ASSERT_TRUE(sheet);

    // Where a set of tags is found, and the horizontal inset, vertical inset and corner radius
    // that it should have there.
    struct Place {
        int tab;
        const char* name; // empty: the page's only tags
        int padH, padV, radius;
    };
    // Opens the place's tab, finds its tags and checks their size, position and colours. An ASSERT
    // inside returns from the lambda only, so the other places are still checked after a failure.
    auto check = [&](const Place& place) {
        SCOPED_TRACE(std::string("tab ") + std::to_string(place.tab) + " " + place.name);
        click(sheet->tabButton(place.tab));
        QWidget* page = sheet->currentPage();
        QApplication::processEvents();
        TagsFlow* tags = nullptr;
        // A page can hold several sets of tags, some of them hidden. Only visible ones count, and
        // an empty name accepts any, which is enough where the page has one set.
        for (auto* flow : page->findChildren<TagsFlow*>())
            if (flow->isVisible() && (!*place.name || flow->objectName() == QLatin1String(place.name)))
                tags = flow;
        ASSERT_TRUE(tags);
        reveal(tags);
        const QStringList items = tags->items();
        ASSERT_EQ(items.size(), 2);
        const QFontMetrics metrics(tags->font());
        const auto rects = tags->tagRects(tags->width());
        for (int i = 0; i < 2; ++i) {
            // A tag is as wide as its text plus the inset on both sides plus 1. A text that is 40
            // wide with an inset of 10 gives 61, so tags stretched to a column's width would fail.
            EXPECT_EQ(rects[std::size_t(i)].width(), metrics.horizontalAdvance(items[i]) + 2 * place.padH + 1);
            EXPECT_EQ(rects[std::size_t(i)].height(), metrics.height() + 2 * place.padV);
        }
        // Equal tops mean that the second tag has not wrapped to another line.
        EXPECT_EQ(rects[0].top(), rects[1].top());
        EXPECT_EQ(tags->look().radius, place.radius);
        // The text is drawn in the default text colour: some pixels of the tag are that colour
        // and none is the tint's own cyan.
        const QImage shot = tags->grab(rects[0]).toImage();
        const QColor text = AppTheme::Colors::textPrimary.resolve(tags);
        const QColor cyan = ThemeColor::named(QStringLiteral("cyan")).resolve(tags);
        // Two colours are near when the differences of their three channels add up to less than
        // 60. Some tolerance is needed because smoothed text edges rarely have the exact colour.
        auto near = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 60;
        };
        int asText = 0, asCyan = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor pixel = shot.pixelColor(x, y);
                // near() returns a bool that is added as 0 or 1, so the sums are numbers of
                // pixels.
                asText += near(pixel, text);
                asCyan += near(pixel, cyan);
            }
        EXPECT_GT(asText, 0);
        // The background is a light tint of cyan and not the full colour. A single pixel near the
        // full cyan would therefore mean that the text is drawn in it.
        EXPECT_EQ(asCyan, 0);
    };
    // The radius and insets depend on the place: the convention's examples use 8, 4 and 8, while
    // the overview and the vocabulary share 10, 4 and 12.
    for (const Place& place : {Place{0, "editInspirations", 10, 4, 12}, Place{1, "", 8, 4, 8}, Place{5, "", 10, 4, 12}})
        check(place);
    // The convention's "Examples" title is the small secondary caption.
    click(sheet->tabButton(1));
    QApplication::processEvents();
    // Set when the title is found. Without it a page that lacks the title would pass, as the
    // checks sit inside the loop.
    bool examplesTitled = false;
    for (auto* label : sheet->currentPage()->findChildren<ThemeLabel*>())
        if (label->text() == QStringLiteral("Examples")) {
            examplesTitled = true;
            EXPECT_EQ(label->font(), AppTheme::Typography::captionSmall());
            EXPECT_EQ(label->color().resolve(label), AppTheme::Colors::textSecondary.resolve(label));
        }
    EXPECT_TRUE(examplesTitled);

    click(sheet->primaryButton());
    // In editing, the tags are the previews under the list fields, smaller than those in reading.
    for (const Place& place : {Place{0, "editInspirationsPreview", 8, 3, 10}, Place{5, "loanwordsPreview", 8, 3, 10}})
        check(place);

    // Only the named labels are looked at on each tab; others on the page are ignored. A label
    // that is missing or appears twice makes the sorted lists differ.
    for (const auto& [tab, labels] : {std::pair{3, QStringList{"Word Order", "Cases Count"}},
                                      std::pair{5, QStringList{"Domain", "Notes", "Loanwords"}}}) {
        click(sheet->tabButton(tab));
        QWidget* page = sheet->currentPage();
        QApplication::processEvents();
        QStringList seen;
        for (auto* label : page->findChildren<ThemeLabel*>(QStringLiteral("fieldLabel")))
            if (labels.contains(label->text())) {
                seen << label->text();
                EXPECT_EQ(label->font(), AppTheme::Typography::caption()) << label->text().toStdString();
                EXPECT_EQ(label->color().resolve(label), AppTheme::Colors::textSecondary.resolve(label));
            }
        // Both lists are sorted because their order on the page is not the point here.
        seen.sort();
        QStringList expected = labels;
        expected.sort();
        EXPECT_EQ(seen, expected);
    }
    click(sheet->primaryButton());
    sheet->close();
}

namespace species_language_sheet_tests {

// The species sheet reads its formal name, measures and a relation's status as label-over-value
// cells (the measures two to a row); a list under its caption shows tags in the normal text
// colour, 10 by 4 with radius 12; a divider stands above "Lifecycle"; the society's relations
// stand 20 apart; with no relations the relations tab's text is centred across the width. While
// editing, the name field has no border, the field labels are the quiet caption and the tags
// under a list field are 8 by 3 with radius 10.
TEST_F(SpeciesLanguageSheets, SpeciesSheetReadsInCellsAndTagsOfTheNormalColour)
{
    using detailsheet::TagsFlow;
    auto* species = context().create<Species>(QStringLiteral("Elf"));
    species->formalName = std::optional<QString>(QStringLiteral("Quendi"));
    species->physical = std::optional(PhysicalCharacteristics{.averageHeight = QStringLiteral("1.9 m"),
                                                              .bodyType = QStringLiteral("Slender"),
                                                              .distinguishingFeatures = QStringList{"Ears", "Eyes"}});
    species->lifecycle = std::optional(LifecycleInfo{.averageLifespan = QStringLiteral("Undying")});
    std::vector<InterspeciesRelation> relations(2);
    relations[0].speciesName = QStringLiteral("Dwarf");
    relations[0].relationship = QStringLiteral("Wary allies");
    // Only this relation gets a status, so the relations tab has one kind of cell to show and the
    // second block has none.
    relations[0].currentStatus = QStringLiteral("Truce");
    relations[1].speciesName = QStringLiteral("Orc");
    relations[1].relationship = QStringLiteral("Foes");
    species->interspeciesRelations = relations;
    species->environments = QStringList{QStringLiteral("Forest"), QStringLiteral("Coast")};
    DetailSheet* sheet = open(*species);
    ASSERT_TRUE(sheet);

    QWidget* page = sheet->currentPage();
    QApplication::processEvents();
    // The formal name is the one overview text set as a cell; the environments are a list and
    // appear as tags.
    EXPECT_EQ(cellsOf(page).keys(), QStringList{QStringLiteral("Formal Name")});
    EXPECT_TRUE(page->findChildren<QWidget*>(QStringLiteral("detailRow")).isEmpty());

    click(sheet->tabButton(1));
    page = sheet->currentPage();
    QApplication::processEvents();
    auto cells = cellsOf(page);
    // The lifespan belongs to the lifecycle section, but both sections share the physical tab, so
    // its cell is in the same map.
    ASSERT_EQ(cells.keys(), (QStringList{"Average Height", "Average Lifespan", "Body Type"}));
    EXPECT_TRUE(sideBySide(cells["Average Height"], cells["Body Type"]));
    EXPECT_TRUE(page->findChildren<QWidget*>(QStringLiteral("detailRow")).isEmpty());
    auto* features = page->findChild<QWidget*>(QStringLiteral("chipSection:Distinguishing Features"));
    ASSERT_TRUE(features);
    auto* caption = features->findChild<ThemeLabel*>(QStringLiteral("chipSectionTitle"));
    EXPECT_EQ(caption->font(), AppTheme::Typography::caption());
    EXPECT_EQ(caption->color().resolve(caption), AppTheme::Colors::textSecondary.resolve(caption));
    // Searching inside the section makes sure that these are the tags of the distinguishing
    // features.
    auto* tags = features->findChild<TagsFlow*>();
    ASSERT_TRUE(tags);
    EXPECT_EQ(tags->look().padH, 10);
    EXPECT_EQ(tags->look().padV, 4);
    EXPECT_EQ(tags->look().radius, 12);
    {
        // The tag's text is the normal colour: no pixel of it is the brown tint itself.
        const QImage shot = tags->grab(tags->tagRects(tags->width())[0]).toImage();
        const QColor brown = ThemeColor::named(QStringLiteral("brown")).resolve(tags);
        int asBrown = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor p = shot.pixelColor(x, y);
                // A pixel counts as brown when its three channel differences add up to less than
                // 40. The lighter tint behind the text is expected to lie outside that range.
                asBrown += std::abs(p.red() - brown.red()) + std::abs(p.green() - brown.green()) + std::abs(p.blue() - brown.blue()) < 40;
            }
        EXPECT_EQ(asBrown, 0);
    }
    auto* lifecycle = page->findChild<QWidget*>(QStringLiteral("section:Lifecycle"));
    auto* divider = page->findChild<QWidget*>(QStringLiteral("detailDivider"));
    ASSERT_TRUE(lifecycle && divider);
    // Together with the next check this places the divider between the last physical list and the
    // lifecycle's title.
    EXPECT_TRUE(isAbove(features, divider));
    EXPECT_TRUE(isAbove(divider, lifecycle));

    click(sheet->tabButton(3));
    page = sheet->currentPage();
    QApplication::processEvents();
    const auto lines = page->findChildren<QWidget*>(QStringLiteral("readCard"));
    ASSERT_EQ(lines.size(), 2);
    // The space from the end of the first line's widget to the start of the second, without any
    // part of either one.
    EXPECT_EQ(lines[1]->mapTo(page, QPoint()).y() - (lines[0]->mapTo(page, QPoint()).y() + lines[0]->height()), 20);

    click(sheet->tabButton(4));
    page = sheet->currentPage();
    QApplication::processEvents();
    EXPECT_EQ(cellsOf(page).keys(), QStringList{QStringLiteral("Status")});

    click(sheet->primaryButton());
    // The sheet is on the relations tab, where the header is hidden, but its widgets exist and can
    // still be looked up.
    auto* name = sheet->headerWidget()->findChild<QLineEdit*>(QStringLiteral("nameField"));
    ASSERT_TRUE(name);
    EXPECT_FALSE(name->hasFrame());
    // A fully transparent base colour lets the sheet show through the field; removing the frame
    // alone would leave a filled rectangle.
    EXPECT_EQ(name->palette().color(QPalette::Base).alpha(), 0) << "no field surface behind the name";
    click(sheet->tabButton(0));
    page = sheet->currentPage();
    QApplication::processEvents();
    QStringList quiet;
    // Captions in the two-column grid and captions above wide fields have different object names,
    // so both groups are put together before the style is checked.
    QList<ThemeLabel*> labels = page->findChildren<ThemeLabel*>(QStringLiteral("fieldLabel"));
    labels += page->findChildren<ThemeLabel*>(QStringLiteral("fieldCaption"));
    for (auto* label : labels)
        if (label->font() == AppTheme::Typography::caption() &&
            label->color().resolve(label) == AppTheme::Colors::textSecondary.resolve(label))
            quiet << label->text();
    for (const char* label : {"Formal Name", "Self Name", "Homeland", "Environments"})
        EXPECT_TRUE(quiet.contains(QString::fromLatin1(label))) << label;
    // The preview is found by its items, which also shows that the stored environments have
    // reached the editor.
    TagsFlow* preview = nullptr;
    for (auto* flow : page->findChildren<TagsFlow*>())
        if (flow->items() == QStringList{"Forest", "Coast"})
            preview = flow;
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->look().padH, 8);
    EXPECT_EQ(preview->look().padV, 3);
    EXPECT_EQ(preview->look().radius, 10);
    // A false flag means that the text is not drawn in the tint's colour.
    EXPECT_FALSE(preview->look().coloredText);
    click(sheet->primaryButton());
    sheet->close();

    // A second species without relations, since the first has two and would not show the empty
    // text.
    auto* bare = context().create<Species>(QStringLiteral("Ent"));
    sheet = open(*bare);
    ASSERT_TRUE(sheet);
    click(sheet->tabButton(4));
    page = sheet->currentPage();
    QApplication::processEvents();
    ThemeLabel* none = nullptr;
    for (auto* label : page->findChildren<ThemeLabel*>(QStringLiteral("emptyStateText")))
        if (label->text() == QStringLiteral("No interspecies relations defined yet."))
            none = label;
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->alignment() & Qt::AlignHCenter);
    // The label may be narrower than the page by at most 32 + 40 + 2 = 74 pixels. Centring alone
    // would not be enough, because a label as narrow as its text could be centred in itself and
    // still stand at the left.
    EXPECT_GE(none->width(), page->width() - 2 * 16 - 2 * 20 - 2) << "across the width";
    sheet->close();
}

} // namespace species_language_sheet_tests

namespace species_language_sheet_tests {

// The species sheet's frame: the tab row carries the title "Species section" for assistive
// technology, "Done" is its title alone, and every tab is inset 16 on every side but the
// relations tab, which is inset 20.
TEST_F(SpeciesLanguageSheets, SpeciesTabsAreInsetSixteenButRelationsTwenty)
{
    auto* species = context().create<Species>(QStringLiteral("Elf"));
    DetailSheet* sheet = open(*species);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(child<QWidget>(sheet, QStringLiteral("tabBar"))->accessibleName(), QStringLiteral("Species section"));
    EXPECT_EQ(sheet->doneButton()->text(), QStringLiteral("Done"));
    EXPECT_TRUE(sheet->doneButton()->icon().isNull()) << "no check mark";
    auto* scroll = child<QScrollArea>(sheet, QStringLiteral("detailScroll"));
    ASSERT_TRUE(scroll);
    // Indexed by tab: position 4 is the relations tab.
    const int insets[] = {16, 16, 16, 16, 20, 16};
    for (bool editing : {false, true}) {
        if (editing)
            click(sheet->primaryButton());
        // Tab 4 is visited first and again later, so the inset has to change in both directions. A
        // value left over from the relations tab would show on tab 0.
        for (int tab : {4, 0, 1, 2, 3, 4, 5}) {
            click(sheet->tabButton(tab));
            // Adding a whole number to empty margins sets all four sides to it, so an inset of 16
            // is compared as 16, 16, 16, 16.
            EXPECT_EQ(scroll->widget()->layout()->contentsMargins(), QMargins() + insets[tab]) << tab << " editing " << editing;
        }
    }
    click(sheet->primaryButton());
    sheet->close();
}

// Reading: a description that is present but empty gives an empty line (an absent one gives
// nothing); each ability's title takes its tags' colour.
TEST_F(SpeciesLanguageSheets, AnEmptyDescriptionReadsAsALineAndAbilitiesAreTitledInTheirColour)
{
    // Counts labels that are empty, visible and taking up height, in the body font and the primary
    // text colour. All the conditions are needed to tell a description's blank line from other
    // labels that happen to have no text.
    const auto emptyLines = [](QWidget* page) {
        int count = 0;
        for (auto* label : page->findChildren<ThemeLabel*>())
            count += label->text().isEmpty() && label->isVisible() && label->height() > 0
                     && label->color().resolve(label) == AppTheme::Colors::textPrimary.resolve(label)
                     && label->font() == AppTheme::Typography::body();
        return count;
    };
    auto* absent = context().create<Species>(QStringLiteral("Ent"));
    auto* empty = context().create<Species>(QStringLiteral("Elf"));
    // Present but empty, in contrast to the species above, which has no description set at all.
    empty->speciesDescription = std::optional<QString>(QString());
    empty->abilities = std::optional(AbilitiesAndWeaknesses{.naturalAbilities = QStringList{"Keen sight"},
                                                             .physicalWeaknesses = QStringList{"Iron"},
                                                             .environmentalNeeds = QStringList{"Trees"}});
    for (Species* species : {absent, empty}) {
        DetailSheet* sheet = open(*species);
        ASSERT_TRUE(sheet);
        QApplication::processEvents();
        // The two species differ here by 1 and 0, so the check covers both the line that must
        // appear and the line that must not.
        EXPECT_EQ(emptyLines(sheet->currentPage()), species == empty ? 1 : 0) << species->name().toStdString();
        sheet->close();
    }

    DetailSheet* sheet = open(*empty);
    ASSERT_TRUE(sheet);
    click(sheet->tabButton(2));
    QWidget* page = sheet->currentPage();
    // The section's title is "Weaknesses", although the field filled above is the list of physical
    // weaknesses.
    const struct {
        const char* title;
        const char* color;
    } sections[] = {{"Natural Abilities", "green"}, {"Weaknesses", "red"}, {"Environmental Needs", "teal"}};
    for (const auto& s : sections) {
        auto* section = child<QWidget>(page, QStringLiteral("section:") + QLatin1String(s.title));
        ASSERT_TRUE(section);
        auto* title = child<ThemeLabel>(section, QStringLiteral("detailSectionTitle"));
        ASSERT_TRUE(title);
        // The expected colour is resolved for the title widget itself, so the named colour and the
        // title are compared under the same theme.
        EXPECT_EQ(title->color().resolve(title), ThemeColor::named(QString::fromLatin1(s.color)).resolve(title)) << s.title;
    }
    sheet->close();
}

// Editing: the classification's captions are the quiet caption like the field labels; a divider
// stands between the physical list fields and "Lifecycle"; a relation's "Add Relation" and trash
// are default push buttons and its list fields' tags are brown; a variant's card is inset 16
// with quiet captions and tags in the normal text colour.
TEST_F(SpeciesLanguageSheets, SpeciesEditingCaptionsDividerAndNestedCardsLookAsTheSheet)
{
    using detailsheet::TagsFlow;
    // The quiet look is the caption font and the secondary colour together; a label with only one
    // of them does not count.
    const auto quiet = [](const ThemeLabel* label) {
        return label->font() == AppTheme::Typography::caption()
               && label->color().resolve(label) == AppTheme::Colors::textSecondary.resolve(label);
    };
    auto* species = context().create<Species>(QStringLiteral("Elf"));
    std::vector<InterspeciesRelation> relations(1);
    relations[0].speciesName = QStringLiteral("Dwarf");
    relations[0].commonInteractions = QStringList{QStringLiteral("Trade")};
    species->interspeciesRelations = relations;
    std::vector<Subspecies> variants(1);
    variants[0].name = QStringLiteral("Wood Elf");
    variants[0].distinctiveTraits = QStringList{QStringLiteral("Pale")};
    species->subspeciesList = variants;
    DetailSheet* sheet = open(*species);
    ASSERT_TRUE(sheet);
    click(sheet->primaryButton());
    QWidget* page = sheet->currentPage();
    QApplication::processEvents();
    QStringList quietCaptions;
    // All the theme labels are searched, whatever their object name, because the captions of the
    // classification need not be named like those of the fields.
    for (auto* label : page->findChildren<ThemeLabel*>())
        if (quiet(label))
            quietCaptions << label->text();
    EXPECT_TRUE(quietCaptions.contains(QStringLiteral("Intelligence"))) << quietCaptions.join(u'|').toStdString();
    EXPECT_TRUE(quietCaptions.contains(QStringLiteral("Playable"))) << quietCaptions.join(u'|').toStdString();

    click(sheet->tabButton(1));
    page = sheet->currentPage();
    QApplication::processEvents();
    auto* divider = child<QWidget>(page, QStringLiteral("detailDivider"));
    QWidget* lifecycle = nullptr;
    // The heading is matched by its text, since other headings on the page share its object name.
    for (auto* heading : page->findChildren<ThemeLabel*>(QStringLiteral("detailHeading")))
        if (heading->text() == QStringLiteral("Lifecycle"))
            lifecycle = heading;
    auto* variations = child<QLineEdit>(page, QStringLiteral("editVariations"));
    // Expected and then tested, not asserted: if one of them is missing, the test still goes on to
    // the relation and variant cards below.
    EXPECT_TRUE(divider && lifecycle && variations);
    if (divider && lifecycle && variations) {
        EXPECT_TRUE(isAbove(variations, divider));
        EXPECT_TRUE(isAbove(divider, lifecycle));
    }

    click(sheet->tabButton(4));
    auto* relationCards = sheet->currentPage()->findChild<NestedItemCardEditor*>();
    ASSERT_TRUE(relationCards);
    auto* add = qobject_cast<QPushButton*>(relationCards->addButton());
    // Three conditions make it the default button: it is a push button, it has its normal surface,
    // and it is not the styled, tinted kind.
    EXPECT_TRUE(add && !add->isFlat() && !qobject_cast<StyledButton*>(add)) << "a default push button, untinted";
    EXPECT_EQ(relationCards->addButton()->text(), QStringLiteral("Add Relation"));
    QWidget* relation = relationCards->card(relations[0].id);
    ASSERT_TRUE(relation);
    EXPECT_FALSE(child<QPushButton>(relation, QStringLiteral("removeItemButton"))->isFlat());
    // The prejudices have no items, but the preview widget must exist and have its colour ready
    // for the first one typed.
    for (const char* list : {"commonInteractionsPreview", "prejudicesPreview"})
        EXPECT_EQ(child<TagsFlow>(relation, QLatin1String(list))->colorName(), QStringLiteral("brown")) << list;

    click(sheet->tabButton(5));
    auto* variantCards = sheet->currentPage()->findChild<NestedItemCardEditor*>();
    ASSERT_TRUE(variantCards);
    QWidget* variant = variantCards->card(variants[0].id);
    ASSERT_TRUE(variant);
    EXPECT_EQ(variant->layout()->contentsMargins(), QMargins(16, 16, 16, 16));
    // The same object name is used on both kinds of card, but here the button is flat while the
    // relation's is not.
    EXPECT_TRUE(child<QPushButton>(variant, QStringLiteral("removeItemButton"))->isFlat()) << "a variant's trash stays borderless";
    // Gathers the labels that are not quiet, so a failure message names them. The count of six
    // checked below makes sure that the empty list does not come from finding no labels.
    QStringList loud;
    for (auto* label : variant->findChildren<ThemeLabel*>(QStringLiteral("fieldLabel")))
        if (!quiet(label))
            loud << label->text();
    EXPECT_TRUE(loud.isEmpty()) << loud.join(u'|').toStdString();
    EXPECT_EQ(variant->findChildren<ThemeLabel*>(QStringLiteral("fieldLabel")).size(), 6);
    auto* traits = child<TagsFlow>(variant, QStringLiteral("distinctiveTraitsPreview"));
    ASSERT_TRUE(traits);
    // The variant's tags have the measures of the other editing previews and the normal text
    // colour, although they are inside a card.
    EXPECT_FALSE(traits->look().coloredText);
    EXPECT_EQ(traits->look().padH, 8);
    EXPECT_EQ(traits->look().padV, 3);
    EXPECT_EQ(traits->look().radius, 10);
    click(sheet->primaryButton());
    sheet->close();
}

} // namespace species_language_sheet_tests
