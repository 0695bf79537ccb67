// The species and language cards, the language row, the phrase card and the detail rows: what
// they show for filled, empty and unknown values, the colours of their capsules, the two-line
// descriptions, and that a card on screen shows a saved change of its record.
#include "models/ModelSchema.h"
#include "models/worldbuilding/Language.h"
#include "models/worldbuilding/Species.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "theme/AppTheme.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "views/components/CapsuleLabel.h"
#include "views/worldbuilding/LanguageCard.h"
#include "views/worldbuilding/LanguageDetailRow.h"
#include "views/worldbuilding/LanguageRow.h"
#include "views/worldbuilding/detail/PhraseCard.h"
#include "views/worldbuilding/SpeciesCard.h"
#include "views/worldbuilding/SpeciesDetailRow.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace mirefell;

namespace worldbuilding_card_tests {

class WorldbuildingCards : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        ASSERT_TRUE(opened);
        container = std::move(*opened);
        context().setAutosaveInterval(0);
    }
    store::ModelContext& context() { return container->mainContext(); }

    // Shows the widget at a card's width and lets it settle.
    static void present(QWidget& widget, int width = 360)
    {
        widget.setFixedWidth(width);
        widget.show();
        widget.adjustSize();
        QCoreApplication::processEvents();
    }
    static QStringList texts(const QWidget& widget, const QString& name)
    {
        QStringList out;
        for (auto* label : widget.findChildren<ThemeLabel*>(name))
            out << label->text();
        return out;
    }
    static QColor named(const char* name, const QWidget* on)
    {
        return ThemeColor::named(QString::fromLatin1(name)).resolve(on);
    }

    std::unique_ptr<store::ModelContainer> container;
};

// Family, writing system and the two counts in the facts row; the status capsule and its
// colour; stored kinds that match no case fall back to their defaults.
TEST_F(WorldbuildingCards, LanguageCardShowsKindsCountsAndStatusColours)
{
    struct Case {
        const char* family;
        const char* status;
        const char* writing;
        int naming;
        int phrases;
        std::optional<QString> nativeName;
        QStringList facts;
        const char* badge;
        const char* colour;
    };
    const Case cases[] = {
        {"ancient", "endangered", "abugida", 3, 2, QStringLiteral("Ëalma"), {"Ancient/Classical", "Abugida", "3", "2"},
         "Endangered", "red"},
        {"nonsense", "nonsense", "nonsense", 3, 0, QString(), {"Constructed", "Alphabetic", "3"}, "Common", "green"},
        {"divine", "forbidden", "runic", 0, 12, std::nullopt, {"Divine/Sacred", "Runic", "12"}, "Forbidden", "red"},
        {"trade", "dead", "none", 0, 0, std::nullopt, {"Trade Language", "None (Oral Only)"}, "Dead/Extinct", "gray"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        auto* language = context().create<Language>(QStringLiteral("Reedspeech"));
        language->familyRaw = QString::fromLatin1(c.family);
        language->statusRaw = QString::fromLatin1(c.status);
        language->writingSystemRaw = QString::fromLatin1(c.writing);
        language->nativeName = c.nativeName;
        language->namingConventions = std::vector<NamingConvention>(std::size_t(c.naming));
        language->commonPhrases = std::vector<CommonPhrase>(std::size_t(c.phrases));
        LanguageCard card(*language);
        present(card);
        EXPECT_EQ(texts(card, QStringLiteral("factText")), c.facts);
        EXPECT_EQ(bool(card.findChild<QWidget*>(QStringLiteral("namingCount"))), c.naming > 0);
        EXPECT_EQ(bool(card.findChild<QWidget*>(QStringLiteral("phrasesCount"))), c.phrases > 0);
        // An empty native name is not shown, as an absent one.
        EXPECT_EQ(texts(card, QStringLiteral("nativeNameText")),
                  c.nativeName && !c.nativeName->isEmpty() ? QStringList{*c.nativeName} : QStringList{});
        auto* badge = card.findChild<CapsuleLabel*>(QStringLiteral("statusBadge"));
        ASSERT_TRUE(badge);
        EXPECT_EQ(badge->text(), QString::fromLatin1(c.badge));
        EXPECT_EQ(badge->fill().resolve(badge), named(c.colour, badge));
    }
}

// Rarity colours go through the nine story colours: a unique species ("gold") is gray like an
// extinct one.
TEST_F(WorldbuildingCards, SpeciesCardShowsUniqueAndExtinctSpeciesInGray)
{
    for (SpeciesRarity rarity : {SpeciesRarity::unique, SpeciesRarity::extinct, SpeciesRarity::legendary}) {
        auto* species = context().create<Species>(QStringLiteral("Warden"));
        species->rarity = rarity;
        SpeciesCard card(*species);
        auto* badge = card.findChild<CapsuleLabel*>(QStringLiteral("rarityBadge"));
        ASSERT_TRUE(badge);
        EXPECT_EQ(badge->fill().resolve(badge), named(rarity == SpeciesRarity::legendary ? "purple" : "gray", badge))
            << badge->text().toStdString();
    }
}

// A long description ends after its second line on both cards.
TEST_F(WorldbuildingCards, CardsShowAtMostTwoLinesOfDescription)
{
    const QString longText = QStringLiteral("A language of the reed-cities, ").repeated(12);
    auto* language = context().create<Language>(QStringLiteral("Reedspeech"));
    language->languageDescription = longText;
    auto* species = context().create<Species>(QStringLiteral("Reed Elf"));
    species->speciesDescription = longText;
    LanguageCard languageCard(*language);
    SpeciesCard speciesCard(*species);
    for (QWidget* card : {static_cast<QWidget*>(&languageCard), static_cast<QWidget*>(&speciesCard)}) {
        present(*card);
        auto* description = card->findChild<ThemeLabel*>(QStringLiteral("descriptionText"));
        ASSERT_TRUE(description);
        const int line = QFontMetrics(description->font()).lineSpacing();
        EXPECT_GT(description->height(), line + line / 2);
        EXPECT_LE(description->height(), 2 * line + 2);
    }
}

// A species card's long name and formal name take the lines they need: neither is cut to one.
TEST_F(WorldbuildingCards, SpeciesCardShowsLongNamesWhole)
{
    auto* species = context().create<Species>(QStringLiteral("Elves of the Long Twilight, ").repeated(4));
    species->formalName = QStringLiteral("Quendi of the western shores, ").repeated(4);
    SpeciesCard card(*species);
    present(card);
    for (const char* name : {"nameText", "formalNameText"}) {
        auto* label = card.findChild<ThemeLabel*>(QLatin1String(name));
        ASSERT_TRUE(label) << name;
        EXPECT_GT(label->height(), 2 * QFontMetrics(label->font()).lineSpacing()) << name;
    }
}

// A card on screen follows saves of its own record; saves of other records leave it alone, and a
// deleted record's card stays as it was.
TEST_F(WorldbuildingCards, CardsShowSavedChangesOfTheirRecord)
{
    auto* language = context().create<Language>(QStringLiteral("Reedspeech"));
    auto* species = context().create<Species>(QStringLiteral("Reed Elf"));
    ASSERT_TRUE(context().save());
    LanguageCard languageCard(*language);
    SpeciesCard speciesCard(*species);
    present(languageCard);
    present(speciesCard);

    language->status = LanguageStatus::sacred;
    language->commonPhrases = std::vector<CommonPhrase>(1);
    species->subspeciesList = std::vector<Subspecies>(1);
    ASSERT_TRUE(context().save());
    auto* badge = languageCard.findChild<CapsuleLabel*>(QStringLiteral("statusBadge"));
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->text(), QStringLiteral("Sacred/Liturgical"));
    EXPECT_EQ(texts(languageCard, QStringLiteral("factText")).last(), QStringLiteral("1"));
    EXPECT_EQ(texts(speciesCard, QStringLiteral("factText")).last(), QStringLiteral("1 variant"));

    context().create<Language>(QStringLiteral("Other"));
    ASSERT_TRUE(context().save());
    EXPECT_EQ(languageCard.findChild<CapsuleLabel*>(QStringLiteral("statusBadge")), badge);

    context().remove(language);
    ASSERT_TRUE(context().save());
    QCoreApplication::processEvents();
    EXPECT_EQ(languageCard.findChild<CapsuleLabel*>(QStringLiteral("statusBadge"))->text(),
              QStringLiteral("Sacred/Liturgical"));
}

// The tick mark and background of batch mode, and the scope badge in the series colour or the
// secondary text colour.
TEST_F(WorldbuildingCards, LanguageRowShowsBatchTickAndScopeBadge)
{
    auto* series = context().create<WritingSeries>(QStringLiteral("Saga"));
    auto* inBible = context().create<Language>(QStringLiteral("Reedspeech"));
    inBible->series = series;
    auto* inBook = context().create<Language>(QStringLiteral("Harbour Cant"));
    struct Case {
        Language* language;
        bool showsContext;
        bool batch;
        bool ticked;
        QString tick; // empty: no tick mark
        bool filled;
        const char* badgeColour; // null: no badge
    };
    const Case cases[] = {
        {inBook, false, false, true, QString(), false, nullptr},
        {inBook, true, false, false, QString(), false, "secondary"},
        {inBible, true, false, false, QString(), false, "cyan"},
        {inBible, false, true, false, QStringLiteral("circle"), false, nullptr},
        {inBible, false, true, true, QStringLiteral("checkmark.circle.fill"), true, nullptr},
    };
    for (const Case& c : cases) {
        LanguageRow row(*c.language, c.showsContext, QStringLiteral("Series Bible"), c.batch, c.ticked);
        present(row);
        SCOPED_TRACE(c.language->name().toStdString() + (c.batch ? " batch" : "") + (c.ticked ? " ticked" : ""));
        auto* tick = row.findChild<SymbolView*>(QStringLiteral("batchTick"));
        EXPECT_EQ(tick ? tick->symbol() : QString(), c.tick);
        EXPECT_EQ(row.resolvedBackground().alpha() > 0, c.filled);
        EXPECT_EQ(texts(row, QStringLiteral("nameText")), QStringList{c.language->name()});
        auto* badge = row.findChild<CapsuleLabel*>(QStringLiteral("scopeBadge"));
        ASSERT_EQ(bool(badge), bool(c.badgeColour));
        if (badge) {
            EXPECT_EQ(badge->text(), QStringLiteral("Series Bible"));
            const QColor expected = QString::fromLatin1(c.badgeColour) == QStringLiteral("cyan")
                ? named("cyan", badge)
                : AppTheme::Colors::textSecondary.resolve(badge);
            EXPECT_EQ(badge->textColor().resolve(badge), expected);
        }
    }
}

// The phrase card shows what is filled, in order, with the pronunciation between slashes and
// the literal meaning quoted; an untyped phrase keeps its empty title and meaning lines; the
// usage is never shown.
TEST_F(WorldbuildingCards, PhraseCardShowsFilledFieldsInOrder)
{
    CommonPhrase full;
    full.phrase = QStringLiteral("Síra tolo");
    full.pronunciation = QStringLiteral("SEE-rah");
    full.actualMeaning = QStringLiteral("Good evening");
    full.literalMeaning = QStringLiteral("the reeds are quiet");
    full.category = QStringLiteral("Greeting");
    full.formality = QStringLiteral("Formal");
    full.usage = QStringLiteral("After dusk");
    CommonPhrase formalOnly;
    formalOnly.phrase = QStringLiteral("Tolo");
    formalOnly.actualMeaning = QStringLiteral("Farewell");
    formalOnly.pronunciation = QString(); // emptied: not shown
    formalOnly.formality = QStringLiteral("Informal");
    struct Case {
        CommonPhrase phrase;
        QStringList lines;
        QStringList pills;
    };
    const Case cases[] = {
        {full,
         {"Síra tolo", "/SEE-rah/", "Good evening", "Literally: \"the reeds are quiet\""},
         {"Greeting", "Formal"}},
        {CommonPhrase{}, {"", ""}, {}},
        {formalOnly, {"Tolo", "Farewell"}, {"Informal"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phrase.phrase.toStdString());
        PhraseCard card(c.phrase);
        present(card);
        QStringList lines;
        for (auto* label : card.findChildren<ThemeLabel*>()) {
            lines << label->text();
            EXPECT_GT(label->height(), 0);
        }
        EXPECT_EQ(lines, c.lines);
        QStringList pills;
        for (auto* pill : card.findChildren<CapsuleLabel*>())
            pills << pill->text();
        EXPECT_EQ(pills, c.pills);
    }
    PhraseCard categoryOnly([] {
        CommonPhrase phrase;
        phrase.category = QStringLiteral("Greeting");
        return phrase;
    }());
    EXPECT_TRUE(categoryOnly.findChild<CapsuleLabel*>(QStringLiteral("categoryPill")));
    EXPECT_FALSE(categoryOnly.findChild<CapsuleLabel*>(QStringLiteral("formalityPill")));
}

// A detail row with an empty value keeps its tile and label.
TEST_F(WorldbuildingCards, DetailRowsKeepTheirLabelWithAnEmptyValue)
{
    SpeciesDetailRow species(QStringLiteral("Lifespan"), QString());
    LanguageDetailRow language(QStringLiteral("Speakers"), QString());
    for (QWidget* row : {static_cast<QWidget*>(&species), static_cast<QWidget*>(&language)}) {
        present(*row, 240);
        EXPECT_EQ(texts(*row, QStringLiteral("labelText")).size(), 1);
        auto* value = row->findChild<ThemeLabel*>(QStringLiteral("valueText"));
        ASSERT_TRUE(value);
        EXPECT_GT(value->height(), 0);
        EXPECT_GE(row->height(), 24 + value->height());
    }
}

} // namespace worldbuilding_card_tests

using namespace worldbuilding_card_tests;
