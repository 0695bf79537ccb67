// The worldbuilding forms (one dialog over field tables) and the lore list's type chips, driven
// with keys and clicks: where a new record is filed for every kind and every combination of book
// and series, what an untouched form stores, what a stored value the form does not know becomes,
// the magic system's stepped slider, the world setting's comma lists and secondary genres, and
// Cancel.

#include "models/worldbuilding/Culture.h"
#include "models/worldbuilding/Faction.h"
#include "models/worldbuilding/GeographicRegion.h"
#include "models/worldbuilding/HistoricalEra.h"
#include "models/worldbuilding/MagicSystem.h"
#include "models/worldbuilding/Religion.h"
#include "models/worldbuilding/Technology.h"
#include "models/worldbuilding/WorldLore.h"
#include "models/worldbuilding/WorldSetting.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "support/StoreFile.h"
#include "theme/AppTheme.h"
#include "theme/MirefellTextEditor.h"
#include "views/worldbuilding/RecordFormDialog.h"
#include "views/worldbuilding/ScopedRecordListView.h"
#include "views/worldbuilding/WorldbuildingForms.h"
#include "views/worldbuilding/WorldbuildingSmallViews.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

using namespace mirefell;
using Category = WorldbuildingCategory;
using Scope = story::SeriesCreationScope;

namespace worldbuilding_forms_tests {

// Each test gets a store file of its own in a temporary directory, holding one saved series, so
// the forms under test can be handed a real series id. The helpers let a test choose a form by
// kind and drive it by keyboard; what was stored is then read back from the record itself.
class WorldbuildingForms : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests use the container and
    // the series without checking them again.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        container = test::openModelStore(root.filePath(QStringLiteral("store.sqlite")));
        ASSERT_TRUE(container);
        saga = context().create<WritingSeries>(QStringLiteral("Saga"));
        // The series is saved at once, so the save that a test or a form makes later carries only
        // that test's own changes.
        ASSERT_TRUE(context().save());
    }
    store::ModelContext& context() { return container->mainContext(); }
    // The world setting is not one of the worldbuilding categories, so an absent category stands
    // for it. That lets one loop cover the categories and the world setting alike.
    RecordFormSpec addSpecOf(std::optional<Category> category)
    {
        return category ? mirefell::WorldbuildingForms::addSpec(*category)
                        : mirefell::WorldbuildingForms::addWorldSettingSpec();
    }
    // Opens an add form, types the name and presses Return; gives the record it created.
    store::Record* createThrough(RecordFormDialog* form, const QString& name)
    {
        // Return in the name field confirms the form, so the caller gets the finished record or
        // null if none was made. The form is left alive, because callers still read from it;
        // deleting it is up to them.
        form->show();
        auto* field = qobject_cast<QLineEdit*>(form->control(QStringLiteral("nameField")));
        QTest::keyClicks(field, name);
        QTest::keyClick(field, Qt::Key_Return);
        return form->record();
    }

    // Members are destroyed in reverse order, so the container goes before the directory that
    // holds its file. Swapping these two would remove the directory under an open store.
    QTemporaryDir root;
    std::unique_ptr<store::ModelContainer> container;
    WritingSeries* saga = nullptr;
};

// Every kind reads its scope the same way; these give it for the test.
std::optional<QString> documentOf(const store::Record& r)
{
    // A world setting has no entry among the listed kinds, so it must be handled before the lookup
    // by type name. The other records are matched to their kind by that name, and the kind then
    // reads the document id.
    if (auto* x = dynamic_cast<const WorldSetting*>(&r)) return x->documentId();
    return WorldbuildingKinds::of([&] {
        for (Category c : WorldbuildingCategories::listed())
            if (WorldbuildingKinds::of(c).typeName == r.recordType().name())
                return c;
        // Reached only when no listed kind has the record's type name. A new kind must therefore
        // be listed, or its records would be read here as magic systems.
        return Category::magic;
    }()).documentId(r);
}
bool inBible(const store::Record& r, const WritingSeries* series)
{
    // The world setting is compared by series pointer and the listed kinds by series id. The
    // series must not be null for those, since its id is read; a record of an unlisted type counts
    // as not in the bible.
    if (auto* x = dynamic_cast<const WorldSetting*>(&r)) return x->series() == series;
    for (Category c : WorldbuildingCategories::listed())
        if (WorldbuildingKinds::of(c).typeName == r.recordType().name())
            return WorldbuildingKinds::of(c).seriesId(r) == series->id();
    return false;
}

} // namespace worldbuilding_forms_tests

using namespace worldbuilding_forms_tests;

// Runs every kind through five combinations of book, series and default scope. The same table
// holds for all kinds, so a kind that files its records differently fails with its name and
// document in the message.
TEST_F(WorldbuildingForms, EveryAddFormFilesItsRecordWhereTheScopeSays)
{
    // The default scope counts only when there is both a book and a known series. In the third row
    // the default is the shared series, but the series id matches no record, so the record goes to
    // DOC-1. In the fourth there is no book, so it goes to the bible although the default is this
    // book. With neither, the record has no document and no series.
    const struct {
        std::optional<QString> document;
        bool knownSeries;
        bool unknownSeries;
        Scope defaultScope;
        bool offersSaveTo;
        // Compared only where the scope choice is offered, so in the last three rows this value
        // has no effect on the test.
        bool startsOnBible;
        bool endsInBible;
        std::optional<QString> endsInDocument;
    } cases[] = {
        {QStringLiteral("DOC-1"), true, false, Scope::sharedSeries, true, true, true, std::nullopt},
        {QStringLiteral("DOC-1"), true, false, Scope::thisBook, true, false, false, QStringLiteral("DOC-1")},
        {QStringLiteral("DOC-1"), false, true, Scope::sharedSeries, false, false, false, QStringLiteral("DOC-1")},
        {std::nullopt, true, false, Scope::thisBook, false, true, true, std::nullopt},
        {std::nullopt, false, false, Scope::sharedSeries, false, false, false, std::nullopt},
    };
    std::vector<std::optional<Category>> kinds{std::nullopt};
    for (Category c : WorldbuildingCategories::listed())
        kinds.push_back(c);
    for (const auto& kind : kinds) {
        for (const auto& c : cases) {
            // A known series wins over an unknown one. The unknown case passes an id that no
            // series in the store has, which is different from passing no id at all, and the form
            // must still open and file the record.
            const std::optional<QString> seriesId = c.knownSeries ? std::optional<QString>(saga->id())
                                                    : c.unknownSeries ? std::optional<QString>(QStringLiteral("NOPE"))
                                                                      : std::nullopt;
            auto* form = RecordFormDialog::add(context(), addSpecOf(kind), c.document, seriesId, c.defaultScope, nullptr);
            const std::string where = (kind ? toRaw(*kind).toStdString() : std::string("world")) + " "
                                      + c.document.value_or("-").toStdString();
            // The form has not been shown yet, so isVisible() would be false for everything in it.
            // isVisibleTo() tells whether the section would appear once the form is on screen.
            EXPECT_EQ(form->saveToSection()->isVisibleTo(form), c.offersSaveTo) << where;
            if (c.offersSaveTo) {
                EXPECT_EQ(form->sectionTitles().back(), QStringLiteral("Save To")) << where;
                EXPECT_EQ(form->scopeSegment(Scope::thisBook)->text(), QStringLiteral("Only This Book"));
                EXPECT_EQ(form->scopeSegment(Scope::sharedSeries)->isChecked(), c.startsOnBible) << where;
            }
            store::Record* record = createThrough(form, QStringLiteral("Made"));
            ASSERT_TRUE(record) << where;
            EXPECT_EQ(inBible(*record, saga), c.endsInBible) << where;
            // A record in the bible must carry no document id, and one in a book must not be in
            // the series. Checking both ends catches a record filed in two places at once.
            EXPECT_EQ(documentOf(*record), c.endsInDocument) << where;
            delete form;
        }
    }
}

// The first half creates records by typing nothing but a name, so the other fields show what the
// add forms start with. The second half stores a kind that is no valid case, opens the edit form
// and confirms it without touching a field.
TEST_F(WorldbuildingForms, UntouchedFormsStoreTheirStartingChoicesAndUnknownValuesReadAsDefaults)
{
    auto* magic = static_cast<MagicSystem*>(createThrough(
        RecordFormDialog::add(context(), mirefell::WorldbuildingForms::addSpec(Category::magic), std::nullopt,
                              std::nullopt, Scope::thisBook, nullptr),
        QStringLiteral("   ")));
    ASSERT_TRUE(magic); // a name of blanks is accepted here
    EXPECT_EQ(magic->name(), QStringLiteral("   "));
    EXPECT_EQ(magic->sourceTypeRaw(), QStringLiteral("innate"));
    EXPECT_EQ(magic->rarityRaw(), QStringLiteral("uncommon"));
    EXPECT_EQ(magic->hardnessScale(), 50);
    // An untouched description is stored as absent, not as an empty string.
    EXPECT_EQ(magic->systemDescription(), std::nullopt);
    auto* tech = static_cast<Technology*>(createThrough(
        RecordFormDialog::add(context(), mirefell::WorldbuildingForms::addSpec(Category::technology), std::nullopt,
                              std::nullopt, Scope::thisBook, nullptr),
        QStringLiteral("Wheel")));
    EXPECT_EQ(tech->levelRaw(), QStringLiteral("medieval"));
    EXPECT_EQ(tech->categoryRaw(), QStringLiteral("other"));
    auto* lore = static_cast<WorldLore*>(createThrough(
        RecordFormDialog::add(context(), mirefell::WorldbuildingForms::addSpec(Category::lore), std::nullopt,
                              std::nullopt, Scope::thisBook, nullptr),
        QStringLiteral("Tale")));
    EXPECT_EQ(lore->loreTypeRaw(), QStringLiteral("legend"));
    EXPECT_EQ(lore->veracityRaw(), QStringLiteral("uncertain"));
    EXPECT_TRUE(lore->isCommonKnowledge());
    EXPECT_FALSE(lore->isPlotRelevant());

    // Stored kinds the forms do not know show and save as the default.
    const struct {
        Category category;
        // Creates a record whose raw kind is a word no case has. The raw field is written
        // directly, since the typed setter could not hold such a value; the function beside it
        // reads the same field back after the form is confirmed.
        std::function<store::Record*()> make;
        std::function<QString(store::Record&)> raw;
        const char* expected;
    } cases[] = {
        {Category::cultures, [&] { auto* r = context().create<Culture>(QStringLiteral("C")); r->governmentTypeRaw = QStringLiteral("bogus"); return r; },
         [](store::Record& r) { return static_cast<Culture&>(r).governmentTypeRaw(); }, "monarchy"},
        {Category::religions, [&] { auto* r = context().create<Religion>(QStringLiteral("R")); r->religionTypeRaw = QStringLiteral("bogus"); return r; },
         [](store::Record& r) { return static_cast<Religion&>(r).religionTypeRaw(); }, "polytheistic"},
        {Category::factions, [&] { auto* r = context().create<Faction>(QStringLiteral("F")); r->statusRaw = QStringLiteral("bogus"); return r; },
         [](store::Record& r) { return static_cast<Faction&>(r).statusRaw(); }, "stable"},
        {Category::geography, [&] { auto* r = context().create<GeographicRegion>(QStringLiteral("G")); r->climateTypeRaw = QStringLiteral("bogus"); return r; },
         [](store::Record& r) { return static_cast<GeographicRegion&>(r).climateTypeRaw(); }, "temperate"},
        {Category::history, [&] { auto* r = context().create<HistoricalEra>(QStringLiteral("H")); r->eraTypeRaw = QStringLiteral("bogus"); return r; },
         [](store::Record& r) { return static_cast<HistoricalEra&>(r).eraTypeRaw(); }, "medieval"},
        {Category::magic, [&] { auto* r = context().create<MagicSystem>(QStringLiteral("M")); r->sourceTypeRaw = QStringLiteral("bogus"); return r; },
         [](store::Record& r) { return static_cast<MagicSystem&>(r).sourceTypeRaw(); }, "innate"},
    };
    for (const auto& c : cases) {
        store::Record* record = c.make();
        ASSERT_TRUE(context().save());
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-60);
        auto* form = RecordFormDialog::edit(context(), mirefell::WorldbuildingForms::editSpec(c.category), *record, nullptr);
        form->show();
        // Confirming writes back what the pickers show, even with nothing changed. The culture's
        // "bogus" government is shown as the default and so is stored as "monarchy"; opening and
        // confirming an edit form can thus alter a record with an unknown kind.
        QTest::mouseClick(form->confirmButton(), Qt::LeftButton);
        EXPECT_EQ(c.raw(*record), QString::fromLatin1(c.expected)) << toRaw(c.category).toStdString();
        delete form;
        (void)before;
    }
}

// The slider moves in tens, but a stored value need not be a multiple of ten. The test confirms
// one form untouched and then moves the slider in a second form, so rounding on opening and
// rounding on moving are told apart.
TEST_F(WorldbuildingForms, TheHardnessSliderKeepsAStoredValueUntilMovedAndThenStepsByTen)
{
    auto* magic = context().create<MagicSystem>(QStringLiteral("Weave"));
    magic->hardnessScale = 73;
    ASSERT_TRUE(context().save());
    auto* form = RecordFormDialog::edit(context(), mirefell::WorldbuildingForms::editSpec(Category::magic), *magic, nullptr);
    form->show();
    auto* slider = form->findChild<QSlider*>();
    ASSERT_TRUE(slider);
    // The value must be shown as stored: rounding it to 70 here would change the record as soon as
    // the form was confirmed.
    EXPECT_EQ(slider->value(), 73);
    QTest::mouseClick(form->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(magic->hardnessScale(), 73);
    delete form;

    form = RecordFormDialog::edit(context(), mirefell::WorldbuildingForms::editSpec(Category::magic), *magic, nullptr);
    form->show();
    // The earlier slider was deleted along with its form, so it has to be looked up again in the
    // new one.
    slider = form->findChild<QSlider*>();
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    QApplication::processEvents();
    EXPECT_EQ(slider->value() % 10, 0);
    QTest::mouseClick(form->confirmButton(), Qt::LeftButton);
    // One step up from 73 lands on the next multiple of ten, 80. Simply adding ten would give 83,
    // and rounding to the nearest ten would give 70, below the start.
    EXPECT_EQ(magic->hardnessScale(), 80);
    // The edit form's slider carries no spoken value of its own; the add form's reads
    // "N out of 100" under its name.
    EXPECT_NE(QAccessible::queryAccessibleInterface(slider)->text(QAccessible::Value), QStringLiteral("80 out of 100"));
    delete form;

    std::unique_ptr<RecordFormDialog> add(RecordFormDialog::add(context(), addSpecOf(Category::magic), QStringLiteral("DOC-1"),
                                                                saga->id(), Scope::thisBook, nullptr));
    add->show();
    auto* fresh = add->findChild<QSlider*>(QStringLiteral("hardnessFieldSlider"));
    ASSERT_TRUE(fresh);
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(fresh);
    EXPECT_EQ(spoken->text(QAccessible::Value), QStringLiteral("50 out of 100"));
    EXPECT_EQ(spoken->text(QAccessible::Name), QStringLiteral("Magic Hardness"));
}

// Turning the wheel to scroll a long form must not turn the pickers and the slider it passes
// over: the form scrolls, and every value stays as the author left it until a control is
// clicked or tabbed into.
TEST_F(WorldbuildingForms, TheWheelScrollsTheFormPastItsPickersAndSlider)
{
    auto* world = context().create<WorldSetting>(QStringLiteral("Eldoria"));
    ASSERT_TRUE(context().save());
    const struct {
        const char* label;
        // Each form is built inside the loop, so one case cannot leave its scroll position or
        // focus to the next.
        std::function<RecordFormDialog*()> open;
        QString control;
    } cases[] = {
        {"world scale", [&] { return RecordFormDialog::edit(context(), mirefell::WorldbuildingForms::editWorldSettingSpec(), *world, nullptr); },
         QStringLiteral("scaleField")},
        {"magic rarity", [&] { return RecordFormDialog::add(context(), addSpecOf(Category::magic), QStringLiteral("DOC-1"), saga->id(), Scope::thisBook, nullptr); },
         QStringLiteral("rarityField")},
        {"magic hardness", [&] { return RecordFormDialog::add(context(), addSpecOf(Category::magic), QStringLiteral("DOC-1"), saga->id(), Scope::thisBook, nullptr); },
         QStringLiteral("hardnessFieldSlider")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<RecordFormDialog> form(c.open());
        // The sheet is made low on purpose: the form has to be taller than its viewport, or the
        // scroll bar would have no room to move and the last check could not pass.
        form->resize(560, 320);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        auto* target = form->findChild<QWidget*>(c.control);
        ASSERT_TRUE(target);
        // The rule concerns controls that have not been clicked or tabbed into. If the target held
        // the focus, a changed value would prove nothing.
        ASSERT_FALSE(target->hasFocus());
        auto* combo = qobject_cast<QComboBox*>(target);
        auto* slider = qobject_cast<QSlider*>(target);
        const int before = combo ? combo->currentIndex() : slider->value();
        auto* bar = form->findChild<QScrollArea*>()->verticalScrollBar();
        const int scrolledBefore = bar->value();

        const QPointF at = QRectF(target->rect()).center();
        // An angle of -120 is one notch of an ordinary wheel turned down, which would normally
        // move a picker or slider by itself. The pixel delta is left empty, as for a mouse without
        // fine scrolling.
        QWheelEvent wheel(at, target->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        // The event goes straight to the control, so it does not matter whether the control lies
        // inside the visible part of the low sheet.
        QApplication::sendEvent(target, &wheel);

        // Both halves are needed. An unchanged value alone would also pass if the control
        // swallowed the wheel, and then the form would stick whenever the pointer was over a
        // picker.
        EXPECT_EQ(combo ? combo->currentIndex() : slider->value(), before);
        EXPECT_GT(bar->value(), scrolledBefore);
    }
}

// The species and language add sheets keep their fixed sizes; a form taller than the sheet
// scrolls inside it, and Tab walks through every field, each brought into view as it takes the
// focus, so nothing is cut off or out of reach.
TEST_F(WorldbuildingForms, SpeciesAndLanguageAddSheetsHaveAFixedSizeAndScrollToTheFocusedField)
{
    const struct {
        Category category;
        QSize size;
        // The names stand in Tab order, and the comparison at the end is by order too. Moving a
        // field in the form means moving its name here.
        QStringList fields;
    } cases[] = {
        {Category::species, QSize(500, 550),
         {"nameField", "formalNameField", "playableField", "speciesTypeField", "originField", "intelligenceField",
          "rarityField", "descriptionField"}},
        {Category::languages, QSize(500, 500),
         {"nameField", "nativeNameField", "familyField", "writingSystemField", "statusField", "descriptionField",
          "inspirationsField"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toRaw(c.category).toStdString());
        std::unique_ptr<RecordFormDialog> form(RecordFormDialog::add(context(), addSpecOf(c.category),
                                                                     QStringLiteral("DOC-1"), saga->id(),
                                                                     Scope::thisBook, nullptr));
        form->show();
        form->activateWindow();
        // Without an active window the application has no focus widget, and the walk below would
        // stop at its first step.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        EXPECT_EQ(form->size(), c.size);
        EXPECT_EQ(form->minimumSize(), c.size);
        EXPECT_EQ(form->maximumSize(), c.size);
        auto* scroll = form->findChild<QScrollArea*>();
        ASSERT_TRUE(scroll);
        EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the form is taller than the sheet here";

        QStringList reached;
        // Forty steps leave room for fields with several Tab stops, while the limit ends the loop
        // if the focus circles without reaching some field.
        for (int step = 0; step < 40 && reached.size() < c.fields.size(); ++step) {
            // Pending events run first, so that any scrolling caused by the last Tab is done
            // before the position is measured.
            QApplication::processEvents();
            QWidget* focused = QApplication::focusWidget();
            ASSERT_TRUE(focused);
            // The widget with the focus may be an inner part of a field, so its parents are
            // searched until one bears a listed name. Focus on something outside the fields
            // matches nothing and the loop just tabs on.
            for (QWidget* w = focused; w; w = w->parentWidget()) {
                if (!c.fields.contains(w->objectName()))
                    continue;
                if (!reached.contains(w->objectName()))
                    reached << w->objectName();
                // The focused widget's rectangle is translated into viewport coordinates and must
                // lie wholly inside. A field that is half scrolled away fails, even if its top
                // edge is visible.
                const QRect shown(focused->mapTo(scroll->viewport(), QPoint()), focused->size());
                EXPECT_TRUE(scroll->viewport()->rect().contains(shown)) << w->objectName().toStdString();
                break;
            }
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        EXPECT_EQ(reached, c.fields);
    }
}

// "Save To" shows which scope the record goes to: the chosen segment is filled with the accent
// colour and the other is not, and a click moves the fill.
TEST_F(WorldbuildingForms, SaveToFillsTheChosenScope)
{
    std::unique_ptr<RecordFormDialog> form(RecordFormDialog::add(context(), addSpecOf(Category::religions),
                                                                 QStringLiteral("DOC-1"), saga->id(),
                                                                 Scope::sharedSeries, nullptr));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QAbstractButton* book = form->scopeSegment(Scope::thisBook);
    QAbstractButton* bible = form->scopeSegment(Scope::sharedSeries);
    ASSERT_TRUE(book && bible);
    const QColor accent = AppTheme::Colors::accent.resolve(form.get());
    // A point of the segment's fill, clear of its text and its edge.
    auto fill = [](QAbstractButton* segment) {
        // The colour is taken from a rendered picture of the segment, so the test sees what is
        // painted and not merely the checked state. The point is near the left edge at half
        // height.
        return segment->grab().toImage().pixelColor(QPoint(6, segment->height() / 2));
    };
    // Each channel may differ by up to 7, which absorbs small rendering differences. For an accent
    // with red 100, a painted red from 93 to 107 passes.
    auto isAccent = [&](const QColor& c) {
        return std::abs(c.red() - accent.red()) < 8 && std::abs(c.green() - accent.green()) < 8
            && std::abs(c.blue() - accent.blue()) < 8;
    };
    EXPECT_TRUE(bible->isChecked());
    EXPECT_TRUE(isAccent(fill(bible))) << fill(bible).name().toStdString();
    EXPECT_FALSE(isAccent(fill(book))) << fill(book).name().toStdString();

    QTest::mouseClick(book, Qt::LeftButton);
    EXPECT_TRUE(book->isChecked());
    EXPECT_TRUE(isAccent(fill(book))) << fill(book).name().toStdString();
    EXPECT_FALSE(isAccent(fill(bible))) << fill(bible).name().toStdString();
    QTest::keyClicks(form->control(QStringLiteral("nameField")), QStringLiteral("Way of Ash"));
    QTest::mouseClick(form->confirmButton(), Qt::LeftButton);
    auto* religion = dynamic_cast<Religion*>(form->record());
    ASSERT_TRUE(religion);
    // The form opened on the shared series, so these two checks show that the click changed where
    // the record is filed and not only the fill.
    EXPECT_EQ(religion->documentId(), std::optional<QString>(QStringLiteral("DOC-1")));
    EXPECT_EQ(religion->series(), nullptr);
}

// Every field of the world's overview and rules carries its caption above it in the caption
// style, the single-line Tone and Technology Level as much as the comma lists.
TEST_F(WorldbuildingForms, TheWorldOverviewAndRulesFieldsHaveTheirCaptionsAbove)
{
    auto* world = context().create<WorldSetting>(QStringLiteral("Eldoria"));
    ASSERT_TRUE(context().save());
    std::unique_ptr<RecordFormDialog> form(
        RecordFormDialog::edit(context(), mirefell::WorldbuildingForms::editWorldSettingSpec(), *world, nullptr));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const QFont caption = AppTheme::Typography::caption();
    const std::pair<const char*, const char*> fields[] = {
        {"premiseField", "Premise"},
        {"toneField", "Tone"},
        {"themesField", "Themes (comma-separated)"},
        {"conflictsField", "Central Conflicts (comma-separated)"},
        {"inspirationsField", "Inspirations (comma-separated)"},
        {"physicsRulesField", "Physics Rules (comma-separated)"},
        {"magicRulesField", "Magic Rules (comma-separated)"},
        {"technologyLevelField", "Technology Level"},
        {"socialNormsField", "Social Norms (comma-separated)"},
        {"taboosField", "Taboos (comma-separated)"},
        {"uniqueMechanicsField", "Unique Mechanics (comma-separated)"},
    };
    for (const auto& [name, text] : fields) {
        SCOPED_TRACE(name);
        QWidget* control = form->control(QString::fromLatin1(name));
        ASSERT_TRUE(control);
        QLabel* label = nullptr;
        // The caption is found through its buddy link, not by its place or text. A caption without
        // that link fails the test even if it is drawn in the right spot.
        for (QLabel* candidate : form->findChildren<QLabel*>())
            if (candidate->buddy() == control)
                label = candidate;
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), QString::fromLatin1(text));
        EXPECT_EQ(label->font().pointSizeF(), caption.pointSizeF());
        // Both rectangles are mapped to the form, since positions relative to different parents
        // could not be compared.
        const QRect labelBox(label->mapTo(form.get(), QPoint()), label->size());
        const QRect controlBox(control->mapTo(form.get(), QPoint()), control->size());
        // QRect::bottom() is the last row inside the rectangle, hence the added one. A caption at
        // top 10 with height 14 has bottom 23, so the field must start at 28.
        EXPECT_EQ(controlBox.top() - (labelBox.bottom() + 1), 4); // the caption 4 points above
        EXPECT_EQ(labelBox.left(), controlBox.left());
    }
}

// A sheet without a size of its own opens at its form's size: a short form shows whole with no
// empty stretch below it, a long one stays within the screen and scrolls. A multi-line field
// shows three lines until its text needs more, grows to six and then scrolls.
TEST_F(WorldbuildingForms, SheetsFollowTheirFormAndMultiLineFieldsGrowFromThreeToSixLines)
{
    const auto scrollOf = [](RecordFormDialog* form) { return form->findChild<QScrollArea*>(); };
    std::unique_ptr<RecordFormDialog> culture(RecordFormDialog::add(
        context(), addSpecOf(Category::cultures), QStringLiteral("DOC-1"), std::nullopt, Scope::thisBook, nullptr));
    culture->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(culture.get()));
    QApplication::processEvents();
    QScrollArea* scroll = scrollOf(culture.get());
    ASSERT_TRUE(scroll && scroll->widget());
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
    // A range of zero only shows that nothing is cut off. Comparing the content's height with its
    // size hint also catches a sheet that opened too tall, with a tolerance below 24 points.
    EXPECT_LT(scroll->widget()->height() - scroll->widget()->sizeHint().height(), 24) << "empty space under the form";

    auto* world = context().create<WorldSetting>(QStringLiteral("Eldoria"));
    ASSERT_TRUE(context().save());
    std::unique_ptr<RecordFormDialog> long_(
        RecordFormDialog::edit(context(), mirefell::WorldbuildingForms::editWorldSettingSpec(), *world, nullptr));
    long_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(long_.get()));
    QApplication::processEvents();
    // The frame's height is used, so the title bar has to fit on the screen as well.
    EXPECT_LE(long_->frameGeometry().height(), long_->screen()->availableGeometry().height());
    EXPECT_GT(scrollOf(long_.get())->verticalScrollBar()->maximum(), 0);

    auto* description = qobject_cast<QPlainTextEdit*>(culture->control(QStringLiteral("descriptionField")));
    ASSERT_TRUE(description);
    const int openedHeight = culture->height();
    // The leading zero is a filler, so that heights[n] is the height with n lines of text.
    std::vector<int> heights{0};
    for (int lines = 1; lines <= 8; ++lines) {
        QStringList text;
        for (int i = 0; i < lines; ++i)
            text << QStringLiteral("Line");
        description->setPlainText(text.join(QLatin1Char('\n')));
        // The field's new height has to pass on to the form and the sheet around it. Two rounds of
        // events give that time to settle before the heights are read.
        QApplication::processEvents();
        QApplication::processEvents();
        heights.push_back(description->height());
        if (lines == 6) {
            EXPECT_EQ(description->verticalScrollBar()->maximum(), 0) << "six lines show whole";
            EXPECT_GT(culture->height(), openedHeight) << "the sheet grows with its field";
        }
    }
    // One line and three lines give the same height, since three is the minimum. From four to six
    // each line must add height, and eight lines are no taller than six.
    EXPECT_EQ(heights[1], heights[3]);
    for (int lines = 4; lines <= 6; ++lines)
        EXPECT_GT(heights[std::size_t(lines)], heights[std::size_t(lines - 1)]) << lines << " lines";
    EXPECT_EQ(heights[8], heights[6]);
    EXPECT_GT(description->verticalScrollBar()->maximum(), 0);
    // The ratio is not exactly two, because the field's frame and margins do not grow with the
    // text. With 16-point lines and 8 points of margin it would be 104 to 56, about 1.86, inside
    // the allowed 1.7 to 2.3.
    EXPECT_NEAR(double(heights[6]) / heights[3], 2.0, 0.3);
}

// The new world's description is the shared styled editor, spoken as "World description", and
// what is typed in it is stored; the grouped form runs to the sheet's edges.
TEST_F(WorldbuildingForms, TheNewWorldDescriptionIsTheStyledEditor)
{
    std::unique_ptr<RecordFormDialog> form(RecordFormDialog::add(
        context(), addSpecOf(std::nullopt), QStringLiteral("DOC-1"), std::nullopt, Scope::thisBook, nullptr));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    auto* editor = qobject_cast<MirefellTextEditor*>(form->control(QStringLiteral("descriptionField")));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->accessibleName(), QStringLiteral("World description"));
    EXPECT_GE(editor->height(), 160);
    // Equal widths mean no margin at either side of the scroll area.
    EXPECT_EQ(form->findChild<QScrollArea*>()->width(), form->width());
    QTest::keyClicks(form->control(QStringLiteral("nameField")), QStringLiteral("Eld"));
    // The keys go to the inner editor, since the styled one wraps it. A single blank shows that
    // the description is stored as typed, neither trimmed nor turned into an absent value.
    QTest::keyClicks(editor->editor(), QStringLiteral(" "));
    QTest::mouseClick(form->confirmButton(), Qt::LeftButton);
    auto* world = dynamic_cast<WorldSetting*>(form->record());
    ASSERT_TRUE(world);
    EXPECT_EQ(world->worldDescription(), QStringLiteral(" "));
}

// Three forms are opened on one world: the first is cancelled, the second confirmed with the same
// typing, and the third shows how the stored lists read when edited again.
TEST_F(WorldbuildingForms, TheWorldSettingEditFormReadsCommaListsAndKeepsGenresInOrder)
{
    auto* world = context().create<WorldSetting>(QStringLiteral("Eld"));
    world->genreRaw = QStringLiteral("horror");
    // The stored list is out of order, repeats "urban" and holds an unknown name. The form must
    // read it as fantasy and urban: the unknown one is dropped, the repeat counts once, and the
    // order no longer follows the stored text.
    world->secondaryGenresData = std::optional<QByteArray>(QByteArrayLiteral(R"(["urban","nonsense","fantasy","urban"])"));
    ASSERT_TRUE(context().save());
    const QDateTime stamped = world->updatedAt();
    auto* form = RecordFormDialog::edit(context(), mirefell::WorldbuildingForms::editWorldSettingSpec(), *world, nullptr);
    form->show();
    EXPECT_EQ(form->value(QStringLiteral("secondaryGenresField")).toList(), (QVariantList{int(WorldGenre::fantasy), int(WorldGenre::urban)}));
    QTest::keyClicks(form->control(QStringLiteral("themesField")), QStringLiteral("a, ,b \t,,  c  "));
    QTest::keyClicks(form->control(QStringLiteral("physicsRulesField")), QStringLiteral(" , ,"));
    QTest::keyClicks(form->control(QStringLiteral("toneField")), QStringLiteral(" "));
    // Cancel writes nothing.
    form->reject();
    EXPECT_EQ(world->overview(), std::nullopt);
    // An unchanged time stamp shows that Cancel did not touch the record at all, even to write
    // back equal values.
    EXPECT_EQ(world->updatedAt(), stamped);
    delete form;

    form = RecordFormDialog::edit(context(), mirefell::WorldbuildingForms::editWorldSettingSpec(), *world, nullptr);
    form->show();
    QTest::keyClicks(form->control(QStringLiteral("themesField")), QStringLiteral("a, ,b \t,,  c  "));
    QTest::keyClicks(form->control(QStringLiteral("physicsRulesField")), QStringLiteral(" , ,"));
    QTest::keyClicks(form->control(QStringLiteral("toneField")), QStringLiteral(" "));
    // Choosing Urban, already ticked, as the primary genre hides its toggle but keeps it chosen.
    auto* genre = qobject_cast<QComboBox*>(form->control(QStringLiteral("genreField")));
    // The entry is looked up by its genre value, so the test does not depend on the order or
    // wording of the picker.
    genre->setCurrentIndex(genre->findData(int(WorldGenre::urban)));
    QTest::mouseClick(form->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(world->overview());
    // The typed text splits into "a", " ", "b \t", "", "  c  "; trimming the parts and dropping
    // those left empty gives a, b and c. The tone is no list, so its single blank is kept.
    EXPECT_EQ(world->overview()->themes, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(world->overview()->tone, QStringLiteral(" "));
    ASSERT_TRUE(world->rules());
    // The text " , ," leaves no entry after trimming, and such a list is stored as absent, not as
    // an empty list. The rules as a whole are still stored.
    EXPECT_EQ(world->rules()->physicsRules, std::nullopt);
    EXPECT_EQ(world->genre(), WorldGenre::urban);
    EXPECT_EQ(world->secondaryGenres(), (std::vector<WorldGenre>{WorldGenre::fantasy, WorldGenre::urban}));
    EXPECT_GT(world->updatedAt(), stamped);
    delete form;

    form = RecordFormDialog::edit(context(), mirefell::WorldbuildingForms::editWorldSettingSpec(), *world, nullptr);
    // The list is joined with a comma and one space, so the reader sees a tidied form of what was
    // typed, not the original spacing.
    EXPECT_EQ(form->value(QStringLiteral("themesField")).toString(), QStringLiteral("a, b, c"));
    delete form;
}

// With a series in force the batch bar keeps 8 points between itself and the list on the
// screens without type chips, and between itself and the type chips on the lore screen,
// where it sits flush under the scope chips.
TEST_F(WorldbuildingForms, TheLoreBatchBarKeepsItsMarginTowardsTheTypeChips)
{
    auto* lore = context().create<WorldLore>(QStringLiteral("Saga of Ash"));
    lore->series = saga;
    auto* culture = context().create<Culture>(QStringLiteral("Coastal Folk"));
    culture->series = saga;
    ASSERT_TRUE(context().save());
    // QMargins takes left, top, right, bottom. The 8 points are therefore below the bar on the
    // lore screen, where the type chips follow, and above it on the cultures screen.
    const std::pair<Category, QMargins> cases[] = {
        {Category::lore, QMargins(12, 0, 12, 8)},
        {Category::cultures, QMargins(12, 8, 12, 0)},
    };
    for (const auto& [category, margins] : cases) {
        SCOPED_TRACE(toRaw(category).toStdString());
        // Passing a series but no document puts the list in the state where the batch bar is
        // shown, which the margin check relies on.
        ScopedRecordListView view(context(), category, std::nullopt, saga->id());
        view.resize(700, 500);
        view.show();
        ASSERT_TRUE(view.batchBar()->isVisible());
        EXPECT_EQ(view.batchBar()->layout()->contentsMargins(), margins);
    }
}

// The chips offer just the types present among the entries, and choosing one narrows the list. The
// test then removes the chosen type from the entries, to show that the narrowing stays in force
// until it is cleared by hand.
TEST_F(WorldbuildingForms, TheLoreTypeChipsNarrowTheListAndOnlyAllClearsTheNarrowing)
{
    for (auto [title, type] : {std::pair{"Ballad", LoreType::song}, {"Origin", LoreType::myth}, {"Saga", LoreType::legend}}) {
        auto* lore = context().create<WorldLore>(QString::fromLatin1(title));
        lore->loreType = type;
        lore->documentId = std::optional<QString>(QStringLiteral("DOC-1"));
    }
    ASSERT_TRUE(context().save());
    ScopedRecordListView view(context(), Category::lore, QStringLiteral("DOC-1"), std::nullopt);
    view.resize(700, 500);
    view.show();
    // The chips are fetched afresh on each call, because their set changes when a saved record
    // changes its type. A chip pointer kept across a save should not be relied on.
    auto chipTitles = [&] {
        QStringList titles;
        for (WorldbuildingFilterChip* chip : view.typeChips())
            titles << chip->text();
        return titles;
    };
    // The song was created first, yet its chip comes last, so the order is not that of creation;
    // nor is it alphabetical, with Myth before Legend.
    EXPECT_EQ(chipTitles(), (QStringList{"All", "Myth", "Legend", "Song/Ballad"}));
    EXPECT_TRUE(view.typeChips().front()->isSelected());
    QTest::mouseClick(view.typeChips()[1], Qt::LeftButton);
    EXPECT_EQ(view.list()->model()->rowCount(), 1);
    EXPECT_TRUE(view.typeChips()[1]->isSelected());
    // The only myth becomes a rumor elsewhere: the list is empty under the chips, the myth chip
    // is gone and no chip is lit, until "All" brings every entry back.
    static_cast<WorldLore*>(view.state().displayed().front())->loreType = LoreType::rumor;
    ASSERT_TRUE(context().save());
    EXPECT_EQ(view.list()->model()->rowCount(), 0);
    // The scope still has three entries, and only the narrowing hides them. The empty state would
    // wrongly suggest that there is no lore.
    EXPECT_FALSE(view.showsEmptyState());
    EXPECT_EQ(chipTitles(), (QStringList{"All", "Legend", "Rumor", "Song/Ballad"}));
    for (WorldbuildingFilterChip* chip : view.typeChips())
        EXPECT_FALSE(chip->isSelected()) << chip->text().toStdString();
    QTest::mouseClick(view.typeChips().front(), Qt::LeftButton);
    // All three entries return, including the former myth, which was never removed and only
    // changed its type.
    EXPECT_EQ(view.list()->model()->rowCount(), 3);
    EXPECT_TRUE(view.typeChips().front()->isSelected());
}
