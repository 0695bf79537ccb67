// The worldbuilding detail sheets as the lists open them, over a real store file, driven with
// key and mouse events: reading every tab, editing header and tabs, nested item cards, saving,
// discarding with "Done", deleting after the confirmation, and the error paths.
#include "models/worldbuilding/Culture.h"
#include "models/worldbuilding/MagicSystem.h"
#include "models/worldbuilding/Religion.h"
#include "models/worldbuilding/WorldbuildingConnection.h"
#include "support/StoreFile.h"
#include "support/Waiting.h"
#include "theme/ThemeColor.h"
#include "theme/ThemeLabel.h"
#include "views/components/SegmentButton.h"
#include "views/components/SmallSwitch.h"
#include "views/worldbuilding/detail/DetailBlocks.h"
#include "views/worldbuilding/detail/DetailSheet.h"
#include "views/worldbuilding/detail/NestedItemCardEditor.h"
#include "views/worldbuilding/detail/WorldbuildingDetailSheets.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>

using namespace mirefell;
using detailsheet::DetailSheet;
using detailsheet::TagsFlow;

class DetailSheets : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        container = test::openModelStore(storePath());
        ASSERT_TRUE(container);
    }
    store::ModelContext& context() { return container->mainContext(); }
    QString storePath() const { return root.filePath(QStringLiteral("store.sqlite")); }

    template <class T>
    T* stored(T* record)
    {
        EXPECT_TRUE(context().save());
        return record;
    }
    // Opens the sheet the way a list does.
    DetailSheet* open(store::Record& record)
    {
        EXPECT_TRUE(presentWorldbuildingDetailSheet(&host, context(), record));
        auto sheets = host.findChildren<DetailSheet*>();
        EXPECT_FALSE(sheets.isEmpty());
        DetailSheet* sheet = sheets.isEmpty() ? nullptr : sheets.last();
        if (sheet) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet));
        }
        return sheet;
    }
    // The same record as a fresh reader of the file sees it.
    template <class T>
    std::unique_ptr<store::ModelContainer> reopened(std::vector<T*>& out)
    {
        auto other = test::openModelStore(storePath());
        out = test::fetchAll<T>(other->mainContext());
        return other;
    }
    static void click(QAbstractButton* button)
    {
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    template <class W>
    static W* child(QWidget* parent, const QString& name)
    {
        auto* w = parent->findChild<W*>(name);
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }
    static QStringList emptyTexts(QWidget* page)
    {
        QStringList texts;
        for (auto* label : page->findChildren<ThemeLabel*>(QStringLiteral("emptyStateText")))
            texts << label->text();
        return texts;
    }
    static void type(QWidget* field, const QString& text)
    {
        ASSERT_TRUE(field);
        field->setFocus();
        QTest::keyClicks(field, text);
    }

    QTemporaryDir root;
    std::unique_ptr<store::ModelContainer> container;
    QWidget host;
};

// A new sheet reads on the first tab; each tab of a bare record shows its own empty text (or
// nothing, where the tab has none), and switching tabs keeps reading.
TEST_F(DetailSheets, EveryTabOfABareRecordShowsItsEmptyText)
{
    host.show();
    struct Case {
        store::Record* record;
        std::vector<QString> emptyTexts; // per tab, empty: nothing
    };
    const Case cases[] = {
        {stored(context().create<MagicSystem>(QStringLiteral("Weave"))),
         {{}, "No rules defined yet.", "No abilities defined yet.", "No practitioner types defined yet.",
          "No weaknesses or counters defined yet."}},
        {stored(context().create<Culture>(QStringLiteral("Vell"))),
         {{}, "No values defined yet.", "No traditions defined yet.", "No cultural expression defined yet.",
          "No economy defined yet.", "No social structure defined yet."}},
        {stored(context().create<Religion>(QStringLiteral("Sun Path"))),
         {{}, "No deities defined yet.", "No practices defined yet.", "No sacred elements defined yet.",
          "No afterlife beliefs defined yet."}},
    };
    for (const Case& c : cases) {
        DetailSheet* sheet = open(*c.record);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->size(), QSize(700, 600));
        EXPECT_FALSE(sheet->isEditing());
        EXPECT_EQ(sheet->selectedTab(), 0);
        EXPECT_EQ(sheet->primaryButton()->text(), QStringLiteral("Edit"));
        EXPECT_EQ(sheet->doneButton()->text(), QStringLiteral("Done"));
        // The tabs are one segmented control: its segments edge to edge.
        EXPECT_EQ(sheet->tabBar()->layout()->spacing(), 0);
        for (int tab = 1; tab < int(c.emptyTexts.size()); ++tab)
            EXPECT_EQ(sheet->tabButton(tab)->x(), sheet->tabButton(tab - 1)->geometry().right() + 1) << tab;
        for (int tab = int(c.emptyTexts.size()) - 1; tab >= 0; --tab) {
            EXPECT_TRUE(qobject_cast<SegmentButton*>(sheet->tabButton(tab))) << tab;
            click(sheet->tabButton(tab));
            EXPECT_EQ(sheet->selectedTab(), tab);
            const QStringList expected = c.emptyTexts[tab].isEmpty() ? QStringList() : QStringList{c.emptyTexts[tab]};
            EXPECT_EQ(emptyTexts(sheet->currentPage()), expected) << sheet->navigationTitle().toStdString() << " tab " << tab;
        }
        sheet->selectTab(7);
        EXPECT_EQ(sheet->selectedTab(), 0) << "a tab outside the list shows the first";
        click(sheet->doneButton());
        EXPECT_FALSE(sheet->isVisible());
    }
}

// The whole round: Edit, header and tab fields, a deity added and named, Save; a fresh reader of
// the file finds it all. A section nobody edited is stored with every field absent.
TEST_F(DetailSheets, EditedReligionIsSavedAndFoundOnReopening)
{
    host.show();
    auto* religion = stored(context().create<Religion>(QStringLiteral("Sun Path")));
    const QDateTime before = religion->updatedAt();
    DetailSheet* sheet = open(*religion);
    click(sheet->primaryButton());
    ASSERT_TRUE(sheet->isEditing());
    EXPECT_EQ(sheet->primaryButton()->text(), QStringLiteral("Save"));

    auto* name = child<QLineEdit>(sheet->headerWidget(), QStringLiteral("nameField"));
    name->selectAll();
    type(name, QStringLiteral("Dawn Path"));
    EXPECT_EQ(sheet->navigationTitle(), QStringLiteral("Dawn Path"));
    // The header's flags are switches.
    auto* organized = child<QAbstractButton>(sheet->headerWidget(), QStringLiteral("isOrganized"));
    EXPECT_TRUE(dynamic_cast<SmallSwitch*>(organized));
    EXPECT_TRUE(dynamic_cast<SmallSwitch*>(child<QAbstractButton>(sheet->headerWidget(), QStringLiteral("isDominant"))));
    click(organized);
    auto* kind = child<QComboBox>(sheet->headerWidget(), QStringLiteral("religionType"));
    kind->setFocus();
    QTest::keyClick(kind, Qt::Key_Up); // polytheistic -> monotheistic

    type(child<QPlainTextEdit>(sheet->currentPage(), QStringLiteral("editDescription")), QStringLiteral("Light first"));
    type(child<QLineEdit>(sheet->currentPage(), QStringLiteral("editSins")), QStringLiteral(" greed, ,sloth "));
    auto* roles = child<QLineEdit>(sheet->currentPage(), QStringLiteral("editHierarchyRoles"));
    type(roles, QStringLiteral("Oracle, Acolyte"));
    EXPECT_EQ(child<TagsFlow>(sheet->currentPage(), QStringLiteral("editHierarchyRolesPreview"))->items(),
              (QStringList{"Oracle", "Acolyte"}));

    click(sheet->tabButton(1));
    auto* deities = child<detailsheet::NestedItemCardEditor>(sheet->currentPage(), QStringLiteral("nestedItems"));
    click(deities->addButton());
    click(deities->addButton());
    ASSERT_EQ(deities->cardCount(), 2);
    const auto items = sheet->buffers().items(QStringLiteral("editDeities"));
    const QString first = detailsheet::itemText(items[0], QStringLiteral("id"));
    const QString second = detailsheet::itemText(items[1], QStringLiteral("id"));
    EXPECT_NE(first, second);
    type(child<QLineEdit>(deities->card(second), QStringLiteral("name")), QStringLiteral("Sol"));
    type(child<QLineEdit>(deities->card(second), QStringLiteral("domains")), QStringLiteral(" sun ,, dawn"));
    EXPECT_EQ(child<ThemeLabel>(deities->card(first), QStringLiteral("cardTitle"))->text(), QStringLiteral("New Deity"));
    EXPECT_EQ(child<ThemeLabel>(deities->card(second), QStringLiteral("cardTitle"))->text(), QStringLiteral("Sol"));
    click(child<QPushButton>(deities->card(first), QStringLiteral("removeItemButton")));
    EXPECT_EQ(deities->cardCount(), 1);
    EXPECT_TRUE(deities->card(second));

    // Back on Overview, what was typed there is still in its field.
    click(sheet->tabButton(0));
    EXPECT_EQ(child<QLineEdit>(sheet->currentPage(), QStringLiteral("editSins"))->text(), QStringLiteral(" greed, ,sloth "));
    click(sheet->primaryButton());
    ASSERT_FALSE(sheet->isEditing());
    EXPECT_FALSE(sheet->lastError());

    std::vector<Religion*> found;
    auto reader = reopened(found);
    ASSERT_EQ(found.size(), 1u);
    const Religion& r = *found[0];
    EXPECT_EQ(r.name(), QStringLiteral("Dawn Path"));
    EXPECT_EQ(r.religionType(), ReligionType::monotheistic);
    EXPECT_FALSE(r.isOrganized());
    EXPECT_EQ(r.religionDescription(), std::optional<QString>(QStringLiteral("Light first")));
    EXPECT_EQ(r.sinsList(), (QStringList{"greed", "sloth"}));
    ASSERT_EQ(r.deities().size(), 1u);
    EXPECT_EQ(r.deities()[0].name, QStringLiteral("Sol"));
    EXPECT_EQ(r.deities()[0].domains, std::optional<QStringList>(QStringList{"sun", "dawn"}));
    ASSERT_TRUE(r.hierarchy().has_value());
    EXPECT_EQ(r.hierarchy()->roles, (std::map<QString, QString>{{"Acolyte", ""}, {"Oracle", ""}}));
    ASSERT_TRUE(r.practices().has_value()) << "Save stores every section";
    EXPECT_FALSE(r.practices()->prayers.has_value());
    EXPECT_GT(r.updatedAt(), before);

    // Reading shows the saved values: roles sorted, the organised badge gone.
    QStringList badges;
    for (auto* badge : sheet->headerWidget()->findChildren<detailsheet::PillBadge*>())
        badges << badge->text();
    EXPECT_EQ(badges, (QStringList{"Monotheistic"}));
    auto* hierarchy = child<QWidget>(sheet->currentPage(), QStringLiteral("section:Hierarchy"));
    QStringList roleNames;
    for (auto* row : hierarchy->findChildren<QWidget*>(QStringLiteral("detailRow")))
        roleNames << row->accessibleName();
    EXPECT_EQ(roleNames, (QStringList{"Acolyte", "Oracle"}));
}

// "Edit" then "Save" with nothing typed still saves: the record is stamped, an empty text turns
// absent, the values section is stored with its lists absent (so its tab shows nothing, not the
// empty text), stored list items come back trimmed without the empty ones, and a list holding an
// item with a comma, which the comma rule would split, is kept.
TEST_F(DetailSheets, SaveWithoutAChangeStampsTheRecordAndStoresEverySection)
{
    host.show();
    auto* culture = context().create<Culture>(QStringLiteral("Vell"));
    culture->primaryLanguage = std::optional<QString>(QString());
    culture->commonPhrasesList = QStringList{"salt, bread", "go well"};
    culture->otherLanguagesList = QStringList{" Old Cant ", "", "Trade"};
    culture->updatedAt = QDateTime::currentDateTimeUtc().addSecs(-60);
    ASSERT_TRUE(context().save());
    const QDateTime before = culture->updatedAt();
    DetailSheet* sheet = open(*culture);
    click(sheet->tabButton(1));
    EXPECT_EQ(emptyTexts(sheet->currentPage()), (QStringList{"No values defined yet."}));
    click(sheet->primaryButton());
    click(sheet->primaryButton());
    ASSERT_FALSE(sheet->isEditing());
    EXPECT_FALSE(sheet->lastError());
    EXPECT_TRUE(emptyTexts(sheet->currentPage()).isEmpty());
    EXPECT_TRUE(sheet->currentPage()->findChildren<TagsFlow*>().isEmpty());

    std::vector<Culture*> found;
    auto reader = reopened(found);
    ASSERT_EQ(found.size(), 1u);
    const Culture& c = *found[0];
    EXPECT_GT(c.updatedAt(), before);
    EXPECT_FALSE(c.primaryLanguage().has_value());
    EXPECT_FALSE(c.history().has_value());
    ASSERT_TRUE(c.values().has_value());
    EXPECT_FALSE(c.values()->coreValues.has_value());
    EXPECT_FALSE(c.values()->taboos.has_value());
    EXPECT_TRUE(c.traditions().has_value());
    EXPECT_EQ(c.commonPhrasesList(), (QStringList{"salt, bread", "go well"}));
    EXPECT_EQ(c.otherLanguagesList(), (QStringList{"Old Cant", "Trade"}));
}

// "Done" drops the tabs' buffers, but the header edits the record itself: the new name, the
// government and a religion's Organized switch stay, unstamped, and the next save stores them.
TEST_F(DetailSheets, DoneKeepsHeaderEditsAndDropsTabEdits)
{
    host.show();
    auto* culture = stored(context().create<Culture>(QStringLiteral("Vell"), GovernmentType::council));
    culture->history = std::optional<QString>(QStringLiteral("Old"));
    auto* religion = stored(context().create<Religion>(QStringLiteral("Faith")));
    ASSERT_TRUE(context().save());
    const QDateTime before = culture->updatedAt();
    DetailSheet* sheet = open(*culture);
    click(sheet->primaryButton());
    auto* name = child<QLineEdit>(sheet->headerWidget(), QStringLiteral("nameField"));
    type(name, QStringLiteral("an"));
    auto* government = child<QComboBox>(sheet->headerWidget(), QStringLiteral("governmentType"));
    government->setFocus();
    QTest::keyClick(government, Qt::Key_Down);
    const QString chosen = government->currentData().toString();
    ASSERT_NE(chosen, toRaw(GovernmentType::council));
    type(child<QPlainTextEdit>(sheet->currentPage(), QStringLiteral("editHistory")), QStringLiteral(" and new"));
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());

    const bool wasOrganized = religion->isOrganized();
    DetailSheet* faith = open(*religion);
    click(faith->primaryButton());
    click(child<QAbstractButton>(faith->headerWidget(), QStringLiteral("isOrganized")));
    click(faith->doneButton());
    EXPECT_FALSE(faith->isVisible());

    EXPECT_EQ(culture->name(), QStringLiteral("Vellan"));
    EXPECT_EQ(culture->governmentTypeRaw(), chosen);
    EXPECT_EQ(culture->history(), std::optional<QString>(QStringLiteral("Old")));
    EXPECT_EQ(culture->updatedAt(), before);
    EXPECT_EQ(religion->isOrganized(), !wasOrganized);
    ASSERT_TRUE(context().save());
    std::vector<Culture*> cultures;
    auto reader = reopened(cultures);
    ASSERT_EQ(cultures.size(), 1u);
    EXPECT_EQ(cultures[0]->name(), QStringLiteral("Vellan"));
    EXPECT_EQ(cultures[0]->governmentTypeRaw(), chosen);
    EXPECT_EQ(cultures[0]->history(), std::optional<QString>(QStringLiteral("Old")));
    const auto religions = test::fetchAll<Religion>(reader->mainContext());
    ASSERT_EQ(religions.size(), 1u);
    EXPECT_EQ(religions[0]->isOrganized(), !wasOrganized);
}

// A failed save is shown, taken back out of the context, and the sheet stays in editing with
// what was typed; once the store accepts again, the same Save stores it.
TEST_F(DetailSheets, FailedSaveStaysInEditingWithTheBuffers)
{
    host.show();
    auto* magic = stored(context().create<MagicSystem>(QStringLiteral("Weave")));
    const QDateTime before = magic->updatedAt();
    DetailSheet* sheet = open(*magic);
    click(sheet->primaryButton());
    click(sheet->tabButton(4));
    type(child<QLineEdit>(sheet->currentPage(), QStringLiteral("editWeaknesses")), QStringLiteral("iron, salt"));
    ASSERT_TRUE(test::execOnStoreFile(storePath(), "CREATE TRIGGER refuse BEFORE UPDATE ON MagicSystem "
                                                   "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    click(sheet->primaryButton());
    EXPECT_TRUE(sheet->isEditing());
    ASSERT_TRUE(sheet->lastError());
    EXPECT_TRUE(sheet->lastError()->contains(QStringLiteral("disk full")));
    auto* alert = sheet->findChild<QMessageBox*>(QStringLiteral("storySaveErrorAlert"));
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->isVisible());
    alert->close();
    EXPECT_TRUE(magic->weaknessList().isEmpty()) << "the failed change is out of the record";
    EXPECT_EQ(magic->updatedAt(), before);
    EXPECT_EQ(child<QLineEdit>(sheet->currentPage(), QStringLiteral("editWeaknesses"))->text(), QStringLiteral("iron, salt"));

    ASSERT_TRUE(test::execOnStoreFile(storePath(), "DROP TRIGGER refuse"));
    click(sheet->primaryButton());
    EXPECT_FALSE(sheet->isEditing());
    std::vector<MagicSystem*> found;
    auto reader = reopened(found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->weaknessList(), (QStringList{"iron", "salt"}));
}

// While editing, the wheel scrolls the sheet past the header's pickers and hardness slider:
// the source, the rarity and the hardness stay as they were until the author clicks into them.
TEST_F(DetailSheets, TheWheelScrollsTheSheetPastTheHeaderControls)
{
    host.show();
    auto* magic = context().create<MagicSystem>(QStringLiteral("Weave"));
    magic->hardnessScale = 40;
    stored(magic);
    DetailSheet* sheet = open(*magic);
    click(sheet->primaryButton());
    click(sheet->tabButton(1)); // six rule lists: taller than the sheet
    QApplication::processEvents();
    auto* bar = sheet->findChild<QScrollArea*>(QStringLiteral("detailScroll"))->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }));
    auto* slider = child<QSlider>(sheet->headerWidget(), QStringLiteral("hardness"));
    auto* rarity = child<QComboBox>(sheet->headerWidget(), QStringLiteral("rarity"));
    ASSERT_TRUE(slider && rarity);
    const int rarityBefore = rarity->currentIndex();
    for (QWidget* target : {static_cast<QWidget*>(rarity), static_cast<QWidget*>(slider)}) {
        bar->setValue(0);
        const QPointF at = QRectF(target->rect()).center();
        QWheelEvent wheel(at, target->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
        EXPECT_GT(bar->value(), 0) << target->objectName().toStdString();
    }
    EXPECT_EQ(rarity->currentIndex(), rarityBefore);
    EXPECT_EQ(slider->value(), 40);
    click(sheet->primaryButton());
    EXPECT_EQ(magic->hardnessScale(), 40);
}

// The hardness slider of an edited magic system is purple, in light and dark, and is read to
// assistive technology as "N out of 100".
TEST_F(DetailSheets, TheHardnessSliderIsPurpleAndReadsOutOf100)
{
    auto* magic = context().create<MagicSystem>(QStringLiteral("Weave"));
    magic->hardnessScale = 40;
    stored(magic);
    DetailSheet* sheet = open(*magic);
    click(sheet->primaryButton());
    auto* slider = child<QSlider>(sheet->headerWidget(), QStringLiteral("hardness"));
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->palette().color(QPalette::Highlight), ThemeColor::named(u"purple").resolve(slider));
    // "Soft", the slider filling the row, then "Hard" at the row's end.
    QLabel* hard = nullptr;
    for (auto* label : sheet->headerWidget()->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("Hard"))
            hard = label;
    ASSERT_TRUE(hard);
    QWidget* row = slider->parentWidget();
    const auto hardEnd = [&] { return hard->mapTo(row, QPoint(hard->width(), 0)).x(); };
    EXPECT_TRUE(test::pumpUntil([&] { return hard->isVisible() && hardEnd() >= row->width() - 2; }, 2000))
        << hardEnd() << " of " << row->width();
    EXPECT_GT(slider->width(), row->width() / 2);
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(slider);
    ASSERT_TRUE(spoken);
    EXPECT_EQ(spoken->text(QAccessible::Value), QStringLiteral("40 out of 100"));
    EXPECT_EQ(spoken->text(QAccessible::Name), QStringLiteral("Magic Hardness"));
    slider->setValue(65);
    EXPECT_EQ(spoken->text(QAccessible::Value), QStringLiteral("65 out of 100"));
    click(sheet->primaryButton());
}

// The toolbar offers no "Delete" (the lists delete), but the sheet's confirmation asks first;
// confirming deletes the record alone (a connection that ends at it stays), saves and closes. A
// refused delete is shown and keeps everything.
TEST_F(DetailSheets, DeleteAsksThenDeletesTheRecordAlone)
{
    host.show();
    auto* magic = context().create<MagicSystem>(QStringLiteral("Weave"));
    auto* culture = context().create<Culture>(QStringLiteral("Vell"));
    context().create<WorldbuildingConnection>(WorldbuildingNodeType::culture, culture->id(), culture->name(),
                                              WorldbuildingNodeType::magicSystem, magic->id(), magic->name());
    ASSERT_TRUE(context().save());
    DetailSheet* sheet = open(*magic);
    for (auto* button : sheet->findChildren<QAbstractButton*>())
        EXPECT_FALSE(button->isVisible() && button->text().contains(QStringLiteral("Delete"))) << button->text().toStdString();

    sheet->confirmDelete();
    QMessageBox* ask = sheet->deleteConfirmation();
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->windowTitle(), QStringLiteral("Delete Magic System?"));
    EXPECT_EQ(ask->text(), QStringLiteral("This will permanently delete \"Weave\" and all associated data."));
    // Return keeps the record as Escape does: only the Delete button deletes.
    EXPECT_EQ(ask->defaultButton(), ask->button(QMessageBox::Cancel));
    EXPECT_EQ(ask->escapeButton(), ask->button(QMessageBox::Cancel));
    click(ask->button(QMessageBox::Cancel));
    EXPECT_TRUE(sheet->isVisible());

    ASSERT_TRUE(test::execOnStoreFile(storePath(), "CREATE TRIGGER keep BEFORE DELETE ON MagicSystem "
                                                   "BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    sheet->confirmDelete();
    click(child<QPushButton>(sheet->deleteConfirmation(), QStringLiteral("confirmDeleteButton")));
    EXPECT_TRUE(sheet->isVisible());
    ASSERT_TRUE(sheet->lastError());
    EXPECT_EQ(test::fetchAll<WorldbuildingConnection>(context()).size(), 1u);
    ASSERT_TRUE(test::execOnStoreFile(storePath(), "DROP TRIGGER keep"));

    sheet->confirmDelete();
    auto* confirm = child<QPushButton>(sheet->deleteConfirmation(), QStringLiteral("confirmDeleteButton"));
    EXPECT_EQ(confirm->text(), QStringLiteral("Delete Weave"));
    QPointer<DetailSheet> watched(sheet);
    click(confirm);
    EXPECT_TRUE(!watched || !watched->isVisible());
    std::vector<MagicSystem*> systems;
    auto reader = reopened(systems);
    EXPECT_TRUE(systems.empty());
    EXPECT_EQ(test::fetchAll<WorldbuildingConnection>(reader->mainContext()).size(), 1u);
    EXPECT_EQ(test::fetchAll<Culture>(reader->mainContext()).size(), 1u);
}

// The live preview of a comma field follows each keystroke: trimmed items, an empty preview
// for commas and blanks alone, no preview for an empty field; reading shows what was saved.
TEST_F(DetailSheets, CommaFieldPreviewFollowsTyping)
{
    host.show();
    auto* magic = stored(context().create<MagicSystem>(QStringLiteral("Weave")));
    DetailSheet* sheet = open(*magic);
    click(sheet->primaryButton());
    click(sheet->tabButton(1));
    auto* costs = child<QLineEdit>(sheet->currentPage(), QStringLiteral("editCosts"));
    auto* preview = child<TagsFlow>(sheet->currentPage(), QStringLiteral("editCostsPreview"));
    EXPECT_FALSE(preview->isVisible());
    type(costs, QStringLiteral(" , "));
    EXPECT_TRUE(preview->isVisible());
    EXPECT_TRUE(preview->items().isEmpty());
    costs->clear();
    EXPECT_FALSE(preview->isVisible());
    type(costs, QStringLiteral("fire and ice , ,blood "));
    EXPECT_EQ(preview->items(), (QStringList{"fire and ice", "blood"}));
    EXPECT_EQ(preview->colorName(), QStringLiteral("orange"));
    click(sheet->primaryButton());

    // Only the edited rule list is stored; the rules now exist, so no empty text.
    ASSERT_TRUE(magic->rules().has_value());
    EXPECT_EQ(magic->rules()->costs, std::optional<QStringList>(QStringList{"fire and ice", "blood"}));
    EXPECT_FALSE(magic->rules()->fundamentalLaws.has_value());
    EXPECT_TRUE(emptyTexts(sheet->currentPage()).isEmpty());
    EXPECT_EQ(child<TagsFlow>(sheet->currentPage(), QStringLiteral("editCosts"))->items(), (QStringList{"fire and ice", "blood"}));
}

// A long list of cards builds in turns while the sheet shows; "Add" right away builds the rest
// first. Either way every card shows, in buffer order, one below the other, the new one last.
TEST_F(DetailSheets, LongCardListShowsEveryCardInOrderAndAddGoesLast)
{
    host.show();
    const int count = int(detailsheet::NestedItemCardEditor::kCardsPerTurn) * 2 + 5;
    auto* religion = context().create<Religion>(QStringLiteral("Sun Path"));
    std::vector<Deity> deities;
    for (int i = 0; i < count; ++i) {
        Deity d;
        d.name = QStringLiteral("Deity %1").arg(i);
        d.domains = QStringList{QStringLiteral("sun"), QStringLiteral("dawn")};
        deities.push_back(d);
    }
    religion->deities = deities;
    stored(religion);

    const auto shownCards = [](detailsheet::NestedItemCardEditor* editor) {
        QList<QWidget*> cards = editor->findChildren<QWidget*>(QStringLiteral("editCard"), Qt::FindDirectChildrenOnly);
        std::sort(cards.begin(), cards.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        return cards;
    };
    const auto expectStacked = [](const QList<QWidget*>& cards, const QStringList& titles) {
        ASSERT_EQ(cards.size(), titles.size());
        for (int i = 0; i < cards.size(); ++i) {
            EXPECT_TRUE(cards[i]->isVisible()) << i;
            EXPECT_GT(cards[i]->height(), 100) << i;
            EXPECT_EQ(cards[i]->findChild<ThemeLabel*>(QStringLiteral("cardTitle"))->text(), titles[i]) << i;
            if (i > 0) {
                EXPECT_GE(cards[i]->y(), cards[i - 1]->geometry().bottom()) << i;
            }
        }
    };
    QStringList titles;
    for (int i = 0; i < count; ++i)
        titles << QStringLiteral("Deity %1").arg(i);

    for (const bool addAtOnce : {false, true}) {
        DetailSheet* sheet = open(*religion);
        click(sheet->primaryButton());
        click(sheet->tabButton(1));
        auto* editor = child<detailsheet::NestedItemCardEditor>(sheet->currentPage(), QStringLiteral("nestedItems"));
        if (addAtOnce) {
            click(editor->addButton());
            QCoreApplication::processEvents();
            expectStacked(shownCards(editor), titles + QStringList{QStringLiteral("New Deity")});
            EXPECT_GE(editor->addButton()->y(), shownCards(editor).last()->geometry().bottom());
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return shownCards(editor).size() == count; }));
            QCoreApplication::processEvents();
            expectStacked(shownCards(editor), titles);
        }
        click(sheet->doneButton());
    }
}

// A section that does not decode reads as missing, with a notice, and survives a save that did
// not edit it.
TEST_F(DetailSheets, UnreadableSectionShowsANoticeAndIsKept)
{
    host.show();
    auto* culture = context().create<Culture>(QStringLiteral("Vell"));
    const QByteArray broken = R"({"virtues":"thrift"})";
    culture->valuesData = broken;
    ASSERT_TRUE(context().save());
    DetailSheet* sheet = open(*culture);
    click(sheet->tabButton(1));
    EXPECT_TRUE(sheet->currentPage()->findChild<ThemeLabel*>(QStringLiteral("unreadableNotice")));
    EXPECT_EQ(emptyTexts(sheet->currentPage()), (QStringList{"No values defined yet."}));
    click(sheet->tabButton(0));
    EXPECT_FALSE(sheet->currentPage()->findChild<ThemeLabel*>(QStringLiteral("unreadableNotice")));

    click(sheet->primaryButton());
    click(sheet->tabButton(1));
    EXPECT_TRUE(sheet->currentPage()->findChild<ThemeLabel*>(QStringLiteral("unreadableNotice")));
    click(sheet->tabButton(0));
    EXPECT_FALSE(sheet->currentPage()->findChild<ThemeLabel*>(QStringLiteral("unreadableNotice")));
    type(child<QPlainTextEdit>(sheet->currentPage(), QStringLiteral("editNotes")), QStringLiteral("kept"));
    click(sheet->primaryButton());
    std::vector<Culture*> found;
    auto reader = reopened(found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->valuesData(), std::optional<QByteArray>(broken));
    EXPECT_EQ(found[0]->notes(), std::optional<QString>(QStringLiteral("kept")));
}

// Linked religions are the stored ids as they are, read and edited as a comma list: nothing
// resolves them to religions, not even one filed with the culture.
TEST_F(DetailSheets, LinkedReligionsAreShownAndEditedAsPlainIds)
{
    host.show();
    auto* culture = context().create<Culture>(QStringLiteral("Vell"), GovernmentType::monarchy, QStringLiteral("DOC-1"));
    auto* near = context().create<Religion>(QStringLiteral("Tide Faith"), ReligionType::animistic, QStringLiteral("DOC-1"));
    culture->linkedReligionIdsList = QStringList{"GONE", near->id()};
    ASSERT_TRUE(context().save());
    DetailSheet* sheet = open(*culture);
    auto* linked = child<TagsFlow>(sheet->currentPage(), QStringLiteral("editLinkedReligionIds"));
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->items(), (QStringList{"GONE", near->id()}));

    click(sheet->primaryButton());
    EXPECT_TRUE(sheet->currentPage()->findChildren<QCheckBox*>().isEmpty());
    QStringList headings;
    for (auto* label : sheet->currentPage()->findChildren<ThemeLabel*>())
        headings << label->text();
    EXPECT_TRUE(headings.contains(QStringLiteral("Linked Religion IDs")));
    auto* field = child<QLineEdit>(sheet->currentPage(), QStringLiteral("editLinkedReligionIds"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Religion IDs (comma-separated)"));
    EXPECT_EQ(field->text(), QStringLiteral("GONE, ") + near->id());
    field->selectAll();
    type(field, QStringLiteral(" R-7 ,, GONE"));
    click(sheet->primaryButton());
    EXPECT_EQ(culture->linkedReligionIdsList(), (QStringList{"R-7", "GONE"}));
    EXPECT_EQ(child<TagsFlow>(sheet->currentPage(), QStringLiteral("editLinkedReligionIds"))->items(),
              (QStringList{"R-7", "GONE"}));
}
