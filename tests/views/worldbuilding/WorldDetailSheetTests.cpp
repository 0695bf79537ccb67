// The region, era, technology and lore sheets and the faction's relation picker as the lists open
// them, over a real store file, driven with key and mouse events: every tab's empty text, the
// header's menus, switches and rows, one buffer shown in two fields, the era's timeline order,
// nested item cards added, edited and removed, saved and read back by a fresh reader.
#include "models/worldbuilding/Faction.h"
#include "models/worldbuilding/GeographicRegion.h"
#include "models/worldbuilding/HistoricalEra.h"
#include "models/worldbuilding/Technology.h"
#include "models/worldbuilding/WorldLore.h"
#include "models/worldbuilding/WorldbuildingConnection.h"
#include "support/StoreFile.h"
#include "theme/ThemeLabel.h"
#include "views/worldbuilding/detail/DetailBlocks.h"
#include "views/worldbuilding/detail/DetailSheet.h"
#include "views/worldbuilding/detail/NestedItemCardEditor.h"
#include "views/worldbuilding/detail/WorldbuildingDetailSheets.h"
#include "views/worldbuilding/graph/ConnectionDetail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirefell;
using detailsheet::DetailSheet;
using detailsheet::NestedItemCardEditor;
using detailsheet::TagsFlow;

// Drives the detail sheets the way a user would: a test stores a record, opens its sheet on a
// hidden-away host widget, finds fields by object name and sends them clicks and keys. Results are
// then checked in the sheet's reading view, in the in-memory record, or through a second container
// opened on the same file. The primary button carries the flow: the first press starts editing and
// the next one saves, so edit fields are looked up between the two. Nested items are reached in
// two steps, with the ids read from the sheet's buffers and then used to ask the card editor for
// the matching card.
class WorldDetailSheets : public ::testing::Test {
protected:
    // A fatal assertion here keeps the test body from running, so the tests use the container
    // without checking it again.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        container = test::openModelStore(storePath());
        ASSERT_TRUE(container);
        host.show();
    }
    store::ModelContext& context() { return container->mainContext(); }
    // One path for both the working container and the reader in reread(), which is what makes the
    // second one see what the first one saved.
    QString storePath() const { return root.filePath(QStringLiteral("store.sqlite")); }

    // Saves the context and hands the record back, so a create can be wrapped in a single
    // expression. Changes made to the record after this call need a save of their own, as the
    // faction rename further down shows.
    template <class T>
    T* stored(T* record)
    {
        EXPECT_TRUE(context().save());
        return record;
    }
    // The sheet is not returned by the presenter, so it is searched for among the host's
    // descendants. An earlier sheet may still be listed there, and since children are kept in the
    // order they were added, the last one is taken as the newest. Null comes back when there is
    // none, so callers assert on the result.
    DetailSheet* open(store::Record& record)
    {
        EXPECT_TRUE(presentWorldbuildingDetailSheet(&host, context(), record));
        auto sheets = host.findChildren<DetailSheet*>();
        DetailSheet* sheet = sheets.isEmpty() ? nullptr : sheets.last();
        if (sheet) {
            // Clicks and geometry checks need a window that is really on screen and laid out, so
            // the wait comes before the sheet is handed out.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet));
        }
        return sheet;
    }
    // Opens a new container on the file, so the values come from disk and not from objects still
    // held by the first context. The record belongs to that container; it is passed in by
    // reference so that the caller keeps it alive while reading. Exactly one record of the type is
    // expected, so a test that creates two of a kind can't use this as it is.
    template <class T>
    T* reread(std::unique_ptr<store::ModelContainer>& reader)
    {
        reader = test::openModelStore(storePath());
        const auto found = test::fetchAll<T>(reader->mainContext());
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? nullptr : found[0];
    }
    // The fatal assertion leaves just this helper: a null button is reported and the click
    // skipped, but the calling test goes on.
    static void click(QAbstractButton* button)
    {
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The search is recursive and takes the first match, so the parent has to be narrow enough.
    // Some names occur on more than one tab, which is why callers pass the current page and not
    // the whole sheet. A missing widget is reported under its name.
    template <class W>
    static W* child(QWidget* parent, const QString& name)
    {
        auto* w = parent->findChild<W*>(name);
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }
    // Keys go in at the cursor and nothing is cleared first, so typing into a filled field adds to
    // its text. To replace a value, select it beforehand, as the timeline order test does.
    static void type(QWidget* field, const QString& text)
    {
        ASSERT_TRUE(field);
        field->setFocus();
        QTest::keyClicks(field, text);
    }
    // Gives an empty list when the page has no such label, which is how a test states that no
    // empty text is expected.
    static QStringList emptyTexts(QWidget* page)
    {
        QStringList texts;
        for (auto* label : page->findChildren<ThemeLabel*>(QStringLiteral("emptyStateText")))
            texts << label->text();
        return texts;
    }
    // Walks the descendants once and filters on two names, so header rows and detail rows stay in
    // tree order; two searches by name would group them instead. A size of "vast" reads as
    // "Size=vast", and a row without text still appears, as in "Differences=". A row of either
    // name must contain a detailRowValue label.
    static QStringList rowTexts(QWidget* parent)
    {
        QStringList texts;
        for (auto* row : parent->findChildren<QWidget*>()) {
            if (row->objectName() != QStringLiteral("detailRow") && row->objectName() != QStringLiteral("headerRow"))
                continue;
            texts << row->accessibleName() + QLatin1Char('=')
                         + row->findChild<ThemeLabel*>(QStringLiteral("detailRowValue"))->text();
        }
        return texts;
    }
    // Pills are listed first and symbol labels after them, whatever their order on screen. Symbol
    // labels carry their symbol as a prefix, as in "eye.fill:Common Knowledge", so a wrong icon
    // fails the comparison as well as a wrong text.
    static QStringList badges(DetailSheet* sheet)
    {
        QStringList texts;
        for (auto* pill : sheet->headerWidget()->findChildren<detailsheet::PillBadge*>(QStringLiteral("headerBadge")))
            texts << pill->text();
        for (auto* label : sheet->headerWidget()->findChildren<detailsheet::SymbolTextButton*>(QStringLiteral("symbolLabel")))
            texts << label->symbol() + QLatin1Char(':') + label->text();
        return texts;
    }
    // Looks on the current page, so the tab with the nested items has to be selected first.
    static NestedItemCardEditor* cardsOf(DetailSheet* sheet)
    {
        return child<NestedItemCardEditor>(sheet->currentPage(), QStringLiteral("nestedItems"));
    }
    // Ids come in buffer order, which lets a test say "the second item" and still find its card by
    // id. The list is a snapshot: read it again after adding items to learn the new ids.
    static QStringList itemIds(DetailSheet* sheet, const QString& key)
    {
        QStringList ids;
        for (const auto& item : sheet->buffers().items(key))
            ids << detailsheet::itemText(item, QStringLiteral("id"));
        return ids;
    }

    // The order of these members matters, because they are destroyed in reverse: first the host
    // with its sheets, while their context still exists, then the container, and last the
    // directory that holds the store file.
    QTemporaryDir root;
    std::unique_ptr<store::ModelContainer> container;
    QWidget host;
};

// Each kind opens on its first tab with its tab labels; every tab of a bare record shows its own
// empty text, and the kind's delete question is its own.
TEST_F(WorldDetailSheets, EveryTabOfABareRecordShowsItsEmptyText)
{
    // emptyTexts has one entry per label and is indexed by tab number, so the two lists must stay
    // the same length. An empty entry means the tab shows no empty text, as with the Overview of a
    // bare region or era.
    struct Case {
        store::Record* record;
        QString deleteTitle;
        QStringList labels;
        std::vector<QStringList> emptyTexts;
    };
    // The four records are created and saved while this table is built, so they already share the
    // store when the first sheet opens.
    const Case cases[] = {
        {stored(context().create<GeographicRegion>(QStringLiteral("Vell Marches"))),
         "Delete Region?",
         {"Overview", "Geography", "Demographics", "Places"},
         {{}, {"No geography details defined yet."}, {"No demographics defined yet."}, {"No points of interest defined yet."}}},
        {stored(context().create<HistoricalEra>(QStringLiteral("Age of Ash"))),
         "Delete Era?",
         {"Overview", "Traits", "Events", "Conflicts", "Legacy"},
         {{}, {"No characteristics defined yet."}, {"No major events defined yet."}, {"No conflicts defined yet."},
          {"No legacy details defined yet."}}},
        {stored(context().create<Technology>(QStringLiteral("Steam Press"))),
         "Delete Technology?",
         {"Overview", "Inventions", "Impact", "Distribution"},
         {{"No overview details defined yet."}, {"No inventions defined yet."}, {"No impact details defined yet."},
          {"No distribution details defined yet."}}},
        {stored(context().create<WorldLore>(QStringLiteral("The Drowned King"))),
         "Delete Lore?",
         {"Overview", "Content", "Variants", "Significance"},
         {{"No overview details defined yet."}, {"No content defined yet."}, {"No cultural variants defined yet."},
          {"No significance details defined yet."}}},
    };
    for (const Case& c : cases) {
        DetailSheet* sheet = open(*c.record);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->selectedTab(), 0);
        sheet->confirmDelete();
        ASSERT_TRUE(sheet->deleteConfirmation());
        EXPECT_EQ(sheet->deleteConfirmation()->windowTitle(), c.deleteTitle);
        // Turning the question down leaves the record in place for the tab checks that follow.
        sheet->deleteConfirmation()->reject();
        for (int tab = 0; tab < c.labels.size(); ++tab) {
            EXPECT_EQ(sheet->tabButton(tab)->text(), c.labels[tab]);
            click(sheet->tabButton(tab));
            EXPECT_EQ(emptyTexts(sheet->currentPage()), c.emptyTexts[std::size_t(tab)])
                << sheet->navigationTitle().toStdString() << " tab " << tab;
        }
        click(sheet->doneButton());
    }
}

// One editing session crosses four tabs and saves once at the end, so text typed on an earlier tab
// has to survive the switches. The saved record is checked through a fresh reader and then against
// the sheet's own reading view.
TEST_F(WorldDetailSheets, RegionTabsAndPlacesAreEditedSavedAndRead)
{
    auto* region = context().create<GeographicRegion>(QStringLiteral("Vell Marches"));
    // Two stored places that share one id: removing one card must keep the other.
    PointOfInterest well;
    well.id = QStringLiteral("11111111-1111-1111-1111-111111111111");
    well.name = QStringLiteral("Well");
    // Copying the first place is what gives the second the same id; just its name and type are
    // changed afterwards.
    PointOfInterest tower = well;
    tower.name = QStringLiteral("Tower");
    tower.type = QStringLiteral("ruin");
    region->pointsOfInterest = {well, tower};
    stored(region);
    DetailSheet* sheet = open(*region);
    ASSERT_TRUE(sheet);

    click(sheet->primaryButton());
    type(child<QLineEdit>(sheet->currentPage(), QStringLiteral("editSize")), QStringLiteral("vast"));
    // The comma is deliberate: this is a plain text field, so the value must come back whole and
    // not be split into a list.
    type(child<QLineEdit>(sheet->currentPage(), QStringLiteral("editCurrentRuler")), QStringLiteral("Mara, Queen of Ash"));
    // Splitting at commas gives "wolves", a lone space and "bogs". The blank piece is dropped, so
    // the preview shows two tags, and the same two are expected from the file.
    type(child<QLineEdit>(sheet->currentPage(), QStringLiteral("editDangers")), QStringLiteral("wolves, ,bogs"));
    EXPECT_EQ(child<TagsFlow>(sheet->currentPage(), QStringLiteral("editDangersPreview"))->items(), (QStringList{"wolves", "bogs"}));
    click(sheet->tabButton(1));
    type(child<QLineEdit>(sheet->currentPage(), QStringLiteral("editSeasons")), QStringLiteral("wet, dry"));
    click(sheet->tabButton(2));
    type(child<QLineEdit>(sheet->currentPage(), QStringLiteral("editPopulationDensity")), QStringLiteral("sparse"));

    click(sheet->tabButton(3));
    NestedItemCardEditor* cards = cardsOf(sheet);
    ASSERT_EQ(cards->cardCount(), 2);
    // The ids are taken from the buffers and not from the two stored places, since loading gives
    // the duplicates different ids.
    const QStringList loaded = itemIds(sheet, QStringLiteral("editPOIs"));
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_NE(loaded[0], loaded[1]) << "a shared id is split when the buffers load";
    click(cards->card(loaded[0])->findChild<QPushButton*>(QStringLiteral("removeItemButton")));
    EXPECT_EQ(cards->cardCount(), 1);
    // After the removal the buffer holds Tower, and two additions make it Tower, new, new. The
    // item at index 1 gets a name below, while the one at index 2 stays unnamed to show that
    // saving leaves it out.
    click(cards->addButton());
    click(cards->addButton());
    const QStringList ids = itemIds(sheet, QStringLiteral("editPOIs"));
    ASSERT_EQ(ids.size(), 3);
    QWidget* named = cards->card(ids[1]);
    EXPECT_EQ(named->findChild<ThemeLabel*>(QStringLiteral("cardTitle"))->text(), QStringLiteral("New Place"));
    type(named->findChild<QLineEdit*>(QStringLiteral("name")), QStringLiteral("Salt Gate"));
    EXPECT_EQ(named->findChild<ThemeLabel*>(QStringLiteral("cardTitle"))->text(), QStringLiteral("Salt Gate"));
    type(named->findChild<QPlainTextEdit*>(QStringLiteral("significance")), QStringLiteral("toll"));
    click(sheet->primaryButton());
    // Leaving edit mode is the sign that the save went through. It is a fatal check because the
    // rest of the test reads the result.
    ASSERT_FALSE(sheet->isEditing());
    EXPECT_FALSE(sheet->lastError());

    std::unique_ptr<store::ModelContainer> reader;
    GeographicRegion* saved = reread<GeographicRegion>(reader);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->size(), std::optional<QString>(QStringLiteral("vast")));
    EXPECT_EQ(saved->currentRuler(), std::optional<QString>(QStringLiteral("Mara, Queen of Ash")));
    EXPECT_EQ(saved->dangersList(), (QStringList{"wolves", "bogs"}));
    // Geography and demographics are optional parts of the record, so their presence is asserted
    // before they are dereferenced.
    ASSERT_TRUE(saved->geography());
    EXPECT_EQ(saved->geography()->seasons, std::optional<QStringList>(QStringList{"wet", "dry"}));
    ASSERT_TRUE(saved->demographics());
    EXPECT_EQ(saved->demographics()->populationDensity, std::optional<QString>(QStringLiteral("sparse")));
    const auto places = saved->pointsOfInterest();
    ASSERT_EQ(places.size(), 2u) << "the unnamed new place is dropped";
    EXPECT_EQ(places[0].name, QStringLiteral("Tower"));
    EXPECT_EQ(places[1].name, QStringLiteral("Salt Gate"));
    EXPECT_EQ(places[1].significance, std::optional<QString>(QStringLiteral("toll")));
    // A field nobody typed into is stored as absent, not as an empty string.
    EXPECT_FALSE(places[1].description.has_value());

    // Reading: the size in the header, the ruler whole, the places as cards.
    EXPECT_EQ(rowTexts(sheet->headerWidget()), (QStringList{"Size=vast"}));
    // Saving keeps the selected tab, so the places page is still the current one and its cards can
    // be read without a click.
    QStringList titles;
    for (auto* card : sheet->currentPage()->findChildren<QWidget*>(QStringLiteral("readCard")))
        titles << card->findChild<ThemeLabel*>(QStringLiteral("cardTitle"))->text();
    EXPECT_EQ(titles, (QStringList{"Tower", "Salt Gate"}));
    click(sheet->tabButton(0));
    // The whole list is compared, so this also shows that the size appears in the header alone and
    // is not repeated among these rows.
    EXPECT_EQ(rowTexts(sheet->currentPage()), (QStringList{"Ruler=Mara, Queen of Ash"}));
    click(sheet->tabButton(2));
    EXPECT_EQ(rowTexts(sheet->currentPage()), (QStringList{"Density=sparse"}));
}

// The timeline order: a whole number is stored as typed. The header's switch and menu, the
// events and conflicts.
TEST_F(WorldDetailSheets, EraTimelineOrderEventsAndHeaderAreEditedAndSaved)
{
    auto* era = context().create<HistoricalEra>(QStringLiteral("Age of Ash"), EraType::medieval);
    era->timelineOrder = 4;
    era->startDate = std::optional<QString>(QStringLiteral("Year 1"));
    era->endDate = std::optional<QString>(QStringLiteral("Year 90"));
    stored(era);
    DetailSheet* sheet = open(*era);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(badges(sheet), (QStringList{"Medieval"}));
    EXPECT_EQ(rowTexts(sheet->headerWidget()), (QStringList{"Start=Year 1", "End=Year 90"}));
    EXPECT_EQ(rowTexts(sheet->currentPage()), (QStringList{"Timeline Order=4"}));

    click(sheet->primaryButton());
    // The field is filled from the stored number, which is checked before it is overwritten.
    auto* order = child<QLineEdit>(sheet->currentPage(), QStringLiteral("editTimelineOrder"));
    EXPECT_EQ(order->text(), QStringLiteral("4"));
    // Selecting the text first makes the keys replace it. Without this the result would be "4-3"
    // or similar, not -3.
    order->selectAll();
    QTest::keyClicks(order, QStringLiteral("-3"));

    click(child<QAbstractButton>(sheet->headerWidget(), QStringLiteral("isCurrentEra")));
    auto* kind = child<QComboBox>(sheet->headerWidget(), QStringLiteral("eraType"));
    kind->setFocus();
    // One key press moves one entry, so this depends on classical standing directly above medieval
    // in the menu.
    QTest::keyClick(kind, Qt::Key_Up); // medieval -> classical
    click(sheet->tabButton(2));
    NestedItemCardEditor* events = cardsOf(sheet);
    // Nothing has been saved at this point, so the button must be following the menu's current
    // choice and not the stored kind. The cast relies on the editor building its add button as a
    // SymbolTextButton.
    EXPECT_EQ(static_cast<detailsheet::SymbolTextButton*>(events->addButton())->colorName(), QStringLiteral("orange"))
        << "Add Event takes the colour of the kind picked";
    click(events->addButton());
    // value(0) gives an empty string for an empty list, where indexing would read out of range.
    const QString id = itemIds(sheet, QStringLiteral("editMajorEvents")).value(0);
    QWidget* card = events->card(id);
    type(card->findChild<QLineEdit*>(QStringLiteral("name")), QStringLiteral("The Burning"));
    // The pieces are "Ana", "  Boris ", an empty one and "Cyril". Trimming and dropping the empty
    // piece leaves three names, in the order typed.
    type(card->findChild<QLineEdit*>(QStringLiteral("participants")), QStringLiteral("Ana,  Boris ,,Cyril"));
    EXPECT_EQ(card->findChild<TagsFlow*>(QStringLiteral("participantsPreview"))->items(), (QStringList{"Ana", "Boris", "Cyril"}));
    click(sheet->tabButton(3));
    NestedItemCardEditor* conflicts = cardsOf(sheet);
    // This conflict is added and left without a name, so that the save has something to drop.
    click(conflicts->addButton());
    click(sheet->primaryButton());
    ASSERT_FALSE(sheet->isEditing());

    std::unique_ptr<store::ModelContainer> reader;
    HistoricalEra* saved = reread<HistoricalEra>(reader);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->timelineOrder(), -3);
    EXPECT_TRUE(saved->isCurrentEra());
    EXPECT_EQ(saved->eraType(), EraType::classical);
    ASSERT_EQ(saved->majorEvents().size(), 1u);
    EXPECT_EQ(saved->majorEvents()[0].participants, std::optional<QStringList>(QStringList{"Ana", "Boris", "Cyril"}));
    EXPECT_TRUE(saved->conflicts().empty()) << "the unnamed conflict is dropped";
    ASSERT_TRUE(saved->characteristics().has_value()) << "Save stores the traits, every field absent";
    EXPECT_FALSE(saved->characteristics()->technologyLevel.has_value());
    // The sheet is checked too, not just the file: after the save its header shows the new kind
    // and gains a badge for the switch.
    EXPECT_EQ(badges(sheet), (QStringList{"Classical", "Current Era"}));
}

// Two widgets on different tabs edit the same value, and each must show what is typed into the
// other. The test then adds an invention whose name is a single space.
TEST_F(WorldDetailSheets, TechnologyControlledByIsOneBufferInTwoFieldsAndInventionsSave)
{
    auto* technology = context().create<Technology>(QStringLiteral("Steam Press"));
    technology->availability = std::optional<QString>(QStringLiteral("rare"));
    stored(technology);
    DetailSheet* sheet = open(*technology);
    ASSERT_TRUE(sheet);
    // The availability shows in the header and on the tab, beside the tab's empty text.
    EXPECT_EQ(rowTexts(sheet->headerWidget()), (QStringList{"Availability=rare"}));
    EXPECT_EQ(rowTexts(sheet->currentPage()), (QStringList{"Availability=rare"}));
    EXPECT_EQ(emptyTexts(sheet->currentPage()), (QStringList{"No overview details defined yet."}));

    click(sheet->primaryButton());
    // The one-line field on this tab and the multi-line field on the distribution tab share an
    // object name, so each is looked up while its own page is current. This pointer is used again
    // after the tab switch, so the sheet has to keep the page's widgets.
    auto* overviewField = child<QLineEdit>(sheet->currentPage(), QStringLiteral("editControlledBy"));
    click(sheet->tabButton(3));
    auto* distributionField = child<QPlainTextEdit>(sheet->currentPage(), QStringLiteral("editControlledBy"));
    type(distributionField, QStringLiteral("the Guild"));
    EXPECT_EQ(overviewField->text(), QStringLiteral("the Guild"));
    // The overview tab is no longer the current one, but the keys are sent straight to the widget.
    // The cursor stands behind the mirrored text, so the words are added to "the Guild".
    type(overviewField, QStringLiteral(" of Smiths"));
    EXPECT_EQ(distributionField->toPlainText(), QStringLiteral("the Guild of Smiths"));

    click(sheet->tabButton(1));
    NestedItemCardEditor* cards = cardsOf(sheet);
    click(cards->addButton());
    QWidget* card = cards->card(itemIds(sheet, QStringLiteral("editInventions")).value(0));
    // A space is not an empty name, so this invention survives the save, unlike an unnamed one.
    // List entries follow another rule: there a blank piece is dropped, as the materials on the
    // next line show.
    type(card->findChild<QLineEdit*>(QStringLiteral("name")), QStringLiteral(" "));
    type(card->findChild<QLineEdit*>(QStringLiteral("materials")), QStringLiteral("steel,  oak ,,iron"));
    click(sheet->primaryButton());
    ASSERT_FALSE(sheet->isEditing());

    std::unique_ptr<store::ModelContainer> reader;
    Technology* saved = reread<Technology>(reader);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->controlledBy(), std::optional<QString>(QStringLiteral("the Guild of Smiths")));
    ASSERT_EQ(saved->inventions().size(), 1u) << "a name of one space is kept";
    EXPECT_EQ(saved->inventions()[0].materials, std::optional<QStringList>(QStringList{"steel", "oak", "iron"}));
    // The inventions tab is still selected after the save, so its reading card is on the current
    // page.
    auto* readCard = sheet->currentPage()->findChild<QWidget*>(QStringLiteral("readCard"));
    ASSERT_TRUE(readCard);
    EXPECT_EQ(readCard->findChild<TagsFlow*>()->items(), (QStringList{"steel", "oak", "iron"}));
}

// Covers the lore header's menu and switches, then three variants that end differently: one
// removed by hand, one dropped by the save, and one kept.
TEST_F(WorldDetailSheets, LoreHeaderSwitchesMenusAndVariantsAreEditedAndSaved)
{
    auto* lore = stored(context().create<WorldLore>(QStringLiteral("The Drowned King"), LoreType::legend));
    DetailSheet* sheet = open(*lore);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(badges(sheet), (QStringList{"Legend", "Uncertain", "eye.fill:Common Knowledge"}));

    click(sheet->primaryButton());
    auto* kind = child<QComboBox>(sheet->headerWidget(), QStringLiteral("loreType"));
    kind->setFocus();
    QTest::keyClick(kind, Qt::Key_Up); // legend -> myth
    // New lore starts out as common knowledge, as the badges above show, so this click switches it
    // off, while the next click switches plot relevance on.
    click(child<QAbstractButton>(sheet->headerWidget(), QStringLiteral("isCommonKnowledge")));
    click(child<QAbstractButton>(sheet->headerWidget(), QStringLiteral("isPlotRelevant")));
    // The pieces are "fate", "  hubris " and two empty ones from the trailing commas, which leaves
    // two themes.
    type(child<QLineEdit>(sheet->currentPage(), QStringLiteral("editThemes")), QStringLiteral("fate,  hubris ,,"));

    click(sheet->tabButton(2));
    NestedItemCardEditor* cards = cardsOf(sheet);
    EXPECT_EQ(static_cast<detailsheet::SymbolTextButton*>(cards->addButton())->colorName(), QStringLiteral("purple"));
    click(cards->addButton());
    click(cards->addButton());
    click(cards->addButton());
    const QStringList ids = itemIds(sheet, QStringLiteral("editVariants"));
    ASSERT_EQ(ids.size(), 3);
    // Two variants get the same source culture, so the emphasis typed into the second is what
    // tells them apart later. The third gets differences but no source, to show that other text
    // does not save an item without its naming field.
    for (int i = 0; i < 2; ++i)
        type(cards->card(ids[i])->findChild<QLineEdit*>(QStringLiteral("sourceCulture")), QStringLiteral("Vell"));
    type(cards->card(ids[1])->findChild<QPlainTextEdit*>(QStringLiteral("emphasis")), QStringLiteral("the crown"));
    type(cards->card(ids[2])->findChild<QPlainTextEdit*>(QStringLiteral("differences")), QStringLiteral("no source"));
    // The ids were read before this removal and stay usable, since a card is found by id and not
    // by position. Of the two Vell variants, the one at index 1 remains.
    click(cards->card(ids[0])->findChild<QPushButton*>(QStringLiteral("removeItemButton")));
    click(sheet->primaryButton());
    ASSERT_FALSE(sheet->isEditing());

    std::unique_ptr<store::ModelContainer> reader;
    WorldLore* saved = reread<WorldLore>(reader);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->loreType(), LoreType::myth);
    EXPECT_FALSE(saved->isCommonKnowledge());
    EXPECT_TRUE(saved->isPlotRelevant());
    EXPECT_EQ(saved->themesList(), (QStringList{"fate", "hubris"}));
    ASSERT_EQ(saved->variants().size(), 1u) << "only the other Vell variant stays; the one without a source goes";
    EXPECT_EQ(saved->variants()[0].emphasis, std::optional<QString>(QStringLiteral("the crown")));
    // Differences is a plain string, so leaving it untouched gives an empty text and not an absent
    // value. The reading card still draws its row, which is the "Differences=" expected below.
    EXPECT_EQ(saved->variants()[0].differences, QString());

    // Switching common knowledge off does not remove its badge but replaces it with another symbol
    // and text.
    EXPECT_EQ(badges(sheet), (QStringList{"Myth", "Uncertain", "star.fill:Plot Relevant", "eye.slash.fill:Secret Knowledge"}));
    EXPECT_EQ(rowTexts(sheet->currentPage()), (QStringList{"Differences=", "Emphasis=the crown"}));
}

// A relation names its faction by typing: there is no list of factions to pick from, a new
// relation ties itself to no record (empty id), and a stored relation's id is carried through
// editing unchanged while its typed name is what the card shows.
TEST_F(WorldDetailSheets, FactionRelationsNameTheirTargetByTypingAndKeepAStoredId)
{
    const QString book = QStringLiteral("BOOK-1");
    auto* ash = context().create<Faction>(QStringLiteral("Ash Court"), FactionType::military, book);
    auto* tide = context().create<Faction>(QStringLiteral("Tide Guild"), FactionType::merchant, book);
    FactionRelation old;
    // A relation holds both the id of its target and its own copy of the name, and the two can
    // drift apart.
    old.targetFactionId = tide->id();
    old.targetFactionName = QStringLiteral("Tide Guild");
    old.relationshipType = QStringLiteral("Rivals");
    ash->relations = std::vector<FactionRelation>{old};
    stored(ash);
    // The rename comes after the relation was stored, so the relation still says "Tide Guild"
    // while the record says "Tide Compact". A card that looked the name up by id would show the
    // new one.
    tide->name = QStringLiteral("Tide Compact");
    ASSERT_TRUE(context().save());
    DetailSheet* sheet = open(*ash);
    ASSERT_TRUE(sheet);
    click(sheet->primaryButton());
    click(sheet->tabButton(4));
    NestedItemCardEditor* cards = cardsOf(sheet);
    click(cards->addButton());
    const QStringList ids = itemIds(sheet, QStringLiteral("editRelations"));
    ASSERT_EQ(ids.size(), 2);
    // The search covers the stored relation's card as well as the new one, since both exist by
    // now.
    EXPECT_FALSE(cards->findChild<QComboBox*>(QStringLiteral("targetFactionNamePicker")));
    auto* oldName = cards->card(ids[0])->findChild<QLineEdit*>(QStringLiteral("targetFactionName"));
    ASSERT_TRUE(oldName);
    EXPECT_EQ(oldName->text(), QStringLiteral("Tide Guild")) << "the typed name, not the record's new one";
    auto* newName = cards->card(ids[1])->findChild<QLineEdit*>(QStringLiteral("targetFactionName"));
    ASSERT_TRUE(newName);
    // The text equals the other faction's current name exactly, the case where linking by name
    // would be most likely. The id must stay empty even so.
    type(newName, QStringLiteral("Tide Compact"));
    EXPECT_EQ(cards->card(ids[1])->findChild<ThemeLabel*>(QStringLiteral("cardTitle"))->text(), QStringLiteral("Tide Compact"));
    click(sheet->primaryButton());
    ASSERT_FALSE(sheet->isEditing());
    ASSERT_EQ(ash->relations().size(), 2u);
    EXPECT_EQ(ash->relations()[0].targetFactionId, tide->id());
    EXPECT_EQ(ash->relations()[0].targetFactionName, QStringLiteral("Tide Guild"));
    EXPECT_EQ(ash->relations()[1].targetFactionId, QString()) << "a typed name that matches a faction links nothing";
    EXPECT_EQ(ash->relations()[1].targetFactionName, QStringLiteral("Tide Compact"));
}

// A kind's colour reaches the sheets through the story colour names, as the lists draw it: a
// name outside them (a noble house's indigo, a song's teal) shows gray in the first badge, and the
// add button of the nested items takes the kind's colour, following the header's picker.
TEST_F(WorldDetailSheets, KindColoursOutsideTheStoryColoursShowGrayAndTheAddButtonsTakeThem)
{
    const auto firstBadge = [](DetailSheet* sheet) -> QString {
        auto* pill = sheet->headerWidget()->findChild<detailsheet::PillBadge*>(QStringLiteral("headerBadge"));
        return pill ? pill->fillName() : QStringLiteral("<none>");
    };
    // Reads the editor on the current page, so a tab with nested items must be selected before
    // this is called.
    const auto addColour = [](DetailSheet* sheet) -> QString {
        auto* add = static_cast<detailsheet::SymbolTextButton*>(cardsOf(sheet)->addButton());
        return add ? add->colorName() : QStringLiteral("<none>");
    };
    // Gray is the expected fallback, here for the noble kind. The other two rows show that a known
    // colour still passes through, so a sheet that painted everything gray would fail.
    const struct {
        FactionType kind;
        QString colour;
    } factions[] = {{FactionType::political, "blue"}, {FactionType::military, "red"}, {FactionType::noble, "gray"}};
    for (const auto& c : factions) {
        auto* faction = stored(context().create<Faction>(displayName(c.kind), c.kind));
        DetailSheet* sheet = open(*faction);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(firstBadge(sheet), c.colour) << displayName(c.kind).toStdString();
        click(sheet->primaryButton());
        click(sheet->tabButton(4));
        EXPECT_EQ(addColour(sheet), c.colour) << "Add Relation of " << displayName(c.kind).toStdString();
        // One kind is enough to show that the button follows the menu. The entry below political
        // is military, so blue turns to red before anything is saved.
        if (c.kind == FactionType::political) {
            auto* kind = child<QComboBox>(sheet->headerWidget(), QStringLiteral("factionType"));
            kind->setFocus();
            QTest::keyClick(kind, Qt::Key_Down); // political -> military
            EXPECT_EQ(addColour(sheet), QStringLiteral("red")) << "the add button follows the kind picked";
        }
        click(sheet->doneButton());
    }

    // Myth and legend have colours that pass through, while prophecy and song both fall back to
    // gray.
    const struct {
        LoreType kind;
        QString colour;
    } lore[] = {{LoreType::myth, "purple"}, {LoreType::legend, "orange"}, {LoreType::prophecy, "gray"}, {LoreType::song, "gray"}};
    for (const auto& c : lore) {
        auto* entry = stored(context().create<WorldLore>(displayName(c.kind), c.kind));
        DetailSheet* sheet = open(*entry);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(firstBadge(sheet), c.colour) << displayName(c.kind).toStdString();
        click(sheet->primaryButton());
        click(sheet->tabButton(2));
        EXPECT_EQ(addColour(sheet), c.colour) << "Add Variant of " << displayName(c.kind).toStdString();
        click(sheet->doneButton());
    }

    auto* alliance = stored(context().create<WorldbuildingConnection>(
        WorldbuildingNodeType::culture, QStringLiteral("C-1"), QStringLiteral("Vell"), WorldbuildingNodeType::lore,
        QStringLiteral("L-1"), QStringLiteral("The Drowned King"), ConnectionType::allies));
    // This content is built directly and never shown, because the colour name can be read without
    // a window.
    ConnectionDetailContent content(context(), *alliance);
    auto* capsule = content.findChild<detailsheet::PillBadge*>(QStringLiteral("connectionTypeCapsule"));
    ASSERT_TRUE(capsule);
    EXPECT_EQ(capsule->fillName(), QStringLiteral("gray")) << "an alliance's teal is not a story colour";
}

// An invention's and a variant's editing card is named in its header row: the name's field, its
// label as placeholder, right before the remove button, with no caption of its own; a variant's
// emphasis and omissions stand side by side under its differences.
TEST_F(WorldDetailSheets, InventionAndVariantCardsAreNamedInTheirHeaderRow)
{
    auto* technology = stored(context().create<Technology>(QStringLiteral("Steam Press")));
    auto* lore = stored(context().create<WorldLore>(QStringLiteral("The Drowned King"), LoreType::legend));
    // The key serves twice: it is the object name of the naming field and the item's key in the
    // buffer. The loop also uses it to choose between the two buffers.
    const struct {
        store::Record* record;
        int tab;
        QString key;
        QString placeholder;
    } cases[] = {{technology, 1, "name", "Invention Name"}, {lore, 2, "sourceCulture", "Source Culture"}};
    for (const auto& c : cases) {
        DetailSheet* sheet = open(*c.record);
        ASSERT_TRUE(sheet);
        click(sheet->primaryButton());
        click(sheet->tabButton(c.tab));
        NestedItemCardEditor* cards = cardsOf(sheet);
        click(cards->addButton());
        QWidget* card = cards->card(itemIds(sheet, c.key == "name" ? "editInventions" : "editVariants").value(0));
        ASSERT_TRUE(card);
        auto* name = card->findChild<QLineEdit*>(c.key);
        auto* remove = card->findChild<QPushButton*>(QStringLiteral("removeItemButton"));
        ASSERT_TRUE(name && remove);
        EXPECT_EQ(name->placeholderText(), c.placeholder);
        // geometry() is relative to the parent widget, so the two rectangles compare directly only
        // while the field and the button have the same parent.
        EXPECT_LT(name->geometry().right(), remove->geometry().left());
        // Tests for vertical overlap, not equal tops, so the two may differ in height. A field
        // from 10 to 34 and a button from 14 to 30 pass, since 10 < 30 and 14 < 34; a button
        // starting at 40 fails.
        EXPECT_TRUE(name->geometry().top() < remove->geometry().bottom() && remove->geometry().top() < name->geometry().bottom())
            << "the name's field and the remove button share the header row";
        // Hidden labels are ignored. The placeholder itself does not count either, as it belongs
        // to the line edit and not to a label.
        for (auto* label : card->findChildren<ThemeLabel*>())
            EXPECT_FALSE(label->isVisible() && label->text() == c.placeholder) << "no caption over the name";
        type(name, QStringLiteral("Vell"));
        // Nothing has been saved yet: typing alone must bring the text into the buffer.
        EXPECT_EQ(detailsheet::itemText(sheet->buffers().items(c.key == "name" ? "editInventions" : "editVariants")[0], c.key),
                  QStringLiteral("Vell"));
        if (c.record == lore) {
            auto* emphasis = card->findChild<QPlainTextEdit*>(QStringLiteral("emphasis"));
            auto* omissions = card->findChild<QPlainTextEdit*>(QStringLiteral("omissions"));
            auto* differences = card->findChild<QPlainTextEdit*>(QStringLiteral("differences"));
            ASSERT_TRUE(emphasis && omissions && differences);
            // These fields may sit in different containers, so each position is converted to the
            // card's coordinates before they are compared.
            const auto inCard = [card](QWidget* w) { return QRect(w->mapTo(card, QPoint(0, 0)), w->size()); };
            EXPECT_EQ(inCard(emphasis).top(), inCard(omissions).top());
            EXPECT_LT(inCard(emphasis).right(), inCard(omissions).left());
            EXPECT_GT(inCard(emphasis).top(), inCard(differences).bottom());
        }
        // Saves first and closes after, so the checks behind the loop find the typed name in both
        // in-memory records.
        click(sheet->primaryButton());
        click(sheet->doneButton());
    }
    ASSERT_EQ(technology->inventions().size(), 1u);
    EXPECT_EQ(technology->inventions()[0].name, QStringLiteral("Vell"));
    ASSERT_EQ(lore->variants().size(), 1u);
    EXPECT_EQ(lore->variants()[0].sourceCulture, QStringLiteral("Vell"));
}

// An invention's reading card sets its inventor and its date side by side; one alone stands alone.
TEST_F(WorldDetailSheets, AnInventionsInventorAndDateShareOneRow)
{
    auto* technology = context().create<Technology>(QStringLiteral("Steam Press"));
    // The first invention has an inventor and a date, the second just a date, so the page should
    // hold one inventor row and two date rows. The sheet stays in reading mode throughout.
    Invention press;
    press.name = QStringLiteral("The Great Press");
    press.inventor = QStringLiteral("Orin");
    press.dateInvented = QStringLiteral("Year 40");
    Invention loom;
    loom.name = QStringLiteral("The Loom");
    loom.dateInvented = QStringLiteral("Year 52");
    technology->inventions = {press, loom};
    stored(technology);
    DetailSheet* sheet = open(*technology);
    ASSERT_TRUE(sheet);
    click(sheet->tabButton(1));
    QWidget* page = sheet->currentPage();
    QList<QWidget*> inventors, dates;
    for (auto* row : page->findChildren<QWidget*>(QStringLiteral("detailRow"))) {
        if (row->accessibleName() == QStringLiteral("Inventor"))
            inventors << row;
        else if (row->accessibleName() == QStringLiteral("Date"))
            dates << row;
    }
    // The counts are fatal checks because the lines below index into both lists.
    ASSERT_EQ(inventors.size(), 1);
    ASSERT_EQ(dates.size(), 2);
    // Rows of different cards have different parents, so their positions are converted to page
    // coordinates to be comparable.
    const auto at = [page](QWidget* w) { return QRect(w->mapTo(page, QPoint(0, 0)), w->size()); };
    EXPECT_EQ(at(inventors[0]).top(), at(dates[0]).top()) << "the inventor and the date on one row";
    EXPECT_LT(at(inventors[0]).right(), at(dates[0]).left());
    // The rows are collected in tree order, so dates[1] is the second invention's date and must
    // lie wholly below the first.
    EXPECT_GT(at(dates[1]).top(), at(dates[0]).bottom()) << "the second card's date stands on its own";
}
