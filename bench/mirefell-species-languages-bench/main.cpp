// Speed of the species and language screens on a large series: 10 books, 2,000 species and
// 2,000 languages, one language with 500 vocabulary domains of 50 words and 300 phrases, in one
// in-memory store, widgets on the offscreen platform. Prints one "name value" line per figure,
// in seconds:
//   species-search-p99      a keystroke in the species search field (filter, sort, redraw), p99
//   language-filter-p99     a change of the language family filter (filter, sort, redraw), p99
//   reference-picker-p99    a keystroke in the ancestor picker's search over 2,000 species, p99
//   language-sheet-open     the language sheet of the large language built and shown
//   vocabulary-edit         "Edit", then the vocabulary tab shown (its first cards; the rest
//                           are built in later turns of the event loop)
//   vocabulary-edit-all-cards  the same until all 500 domain cards are built
//   species-batch-transfer  200 species moved into the series bible in one batch
// Never run by CTest. With --shots DIR it instead writes light and dark pictures of both lists
// and of every tab of both sheets, reading and editing, on a small world, into DIR.

#include "models/ModelSchema.h"
#include "models/worldbuilding/Language.h"
#include "models/worldbuilding/Religion.h"
#include "models/worldbuilding/Species.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "theme/Appearance.h"
#include "theme/ControlStyle.h"
#include "viewmodels/story/ScopeTransferController.h"
#include "viewmodels/worldbuilding/ReferenceScope.h"
#include "viewmodels/worldbuilding/ScopedRecordListState.h"
#include "views/components/MirefellReferencePicker.h"
#include "views/worldbuilding/ScopedRecordListView.h"
#include "views/worldbuilding/detail/LanguageDetailSheet.h"
#include "views/worldbuilding/detail/NestedItemCardEditor.h"
#include "views/worldbuilding/detail/SpeciesDetailSheet.h"
#include "support/BenchFigures.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QIcon>
#include <QLineEdit>
#include <QListView>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace mirefell;

namespace {

// Flushed line by line, so finished figures are already out if a later step ends the run. Four
// decimals make 0.1 ms the smallest step shown.
void print(const char* name, double value)
{
    std::printf("%s %.4f\n", name, value);
    std::fflush(stdout);
}

// Picks the nearest rank from a sorted copy, without interpolation. For 64 values and p = 0.99 the
// index is 0.99 * 63 + 0.5 = 62.87, cut to 62: the second largest, so a single outlier does not
// set the figure. No values give 0, and the min keeps the index inside the list. p must not be
// negative, since the index is unsigned.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

// Keeps handling events for the whole time, even when none are waiting, so that timers due in that
// span can fire. The short sleep keeps the loop from using a full processor core.
void pump(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// Names are built from these 24 pieces. They include "bel" and "cor", with which the typed search
// text begins, and none of them contains an "x", with which it ends.
const char* const syllables[] = {"an", "bel", "cor", "dra", "el", "fen", "gar", "hal", "ir", "jas", "kel", "lor",
                                 "mar", "nor", "or", "pel", "quin", "ros", "sar", "tor", "ul", "val", "wen", "yr"};

// Joins three syllables, which allows 24 * 24 * 24 = 13,824 combinations, so a name can occur
// twice among the records. About half of the names start with a capital, which gives sorting and
// searching mixed case to deal with.
QString nameFor(QRandomGenerator& random)
{
    QString name;
    for (int i = 0; i < 3; ++i)
        name += QString::fromLatin1(syllables[random.bounded(int(std::size(syllables)))]);
    name[0] = random.bounded(2) ? name[0].toUpper() : name[0];
    return name;
}

// Puts a record in exactly one scope. The value 10 means the series bible; 0 to 9 mean a book, so
// 3 becomes "DOC-4". The ids have to match those given to the books in makeStore.
template <class T>
void place(T* record, WritingSeries* series, int where)
{
    if (where == 10)
        record->series = series;
    else
        record->documentId = std::optional<QString>(QStringLiteral("DOC-%1").arg(where + 1));
}

// Owns the container. The series pointer refers to a record in the container's context and is
// valid as long as the container lives.
struct Store {
    std::unique_ptr<store::ModelContainer> container;
    WritingSeries* series = nullptr;
};

// Builds a series with the given number of books, numbered from 1. It ends the program if the
// store cannot be opened, so callers need no check. Saving is left to the caller.
Store makeStore(int books)
{
    auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
    if (!opened)
        std::exit(1);
    Store s{std::move(*opened)};
    auto& context = s.container->mainContext();
    context.setAutosaveInterval(0);
    s.series = context.create<WritingSeries>(QStringLiteral("The Mire Chronicles"));
    for (int b = 0; b < books; ++b) {
        auto* book = context.create<Manuscript>(QStringLiteral("Book %1").arg(b + 1));
        // A fixed id in place of a saved document. The screens are opened for "DOC-1" and the
        // records point to these ids, so no document library is needed.
        book->documentId = std::optional<QString>(QStringLiteral("DOC-%1").arg(b + 1));
        book->series = s.series;
        book->seriesId = std::optional<QString>(s.series->id());
        book->seriesOrder = std::optional<qint64>(b + 1);
    }
    return s;
}

// Makes one language in the first book with domains * words vocabulary entries; 500 domains of 50
// words give 25,000. The caller has to save the context afterwards.
Language* lexicon(store::ModelContext& context, int domains, int words, int phrases)
{
    auto* language = context.create<Language>(QStringLiteral("Old Mirish"), LanguageFamily::ancient,
                                              std::optional<QString>(QStringLiteral("DOC-1")));
    std::vector<VocabularyDomain> vocabulary;
    for (int d = 0; d < domains; ++d) {
        VocabularyDomain domain;
        domain.domain = QStringLiteral("Domain %1").arg(d + 1);
        // A map, so the word is the key and a repeated one would be dropped by emplace. The domain
        // and word numbers in the key prevent that: the domain with d = 3, titled "Domain 4",
        // holds "word3-0", "word3-1" and so on.
        std::map<QString, QString> map;
        for (int w = 0; w < words; ++w)
            map.emplace(QStringLiteral("word%1-%2").arg(d).arg(w), QStringLiteral("gloss %1").arg(w));
        domain.words = std::move(map);
        domain.notes = QStringLiteral("Words of the reed-cities.");
        domain.loanwords = QStringList{QStringLiteral("fenna"), QStringLiteral("morrow")};
        vocabulary.push_back(std::move(domain));
    }
    // The list is completed first and assigned once, so the record's field is set one time instead
    // of once per domain.
    language->vocabularyDomains = vocabulary;
    std::vector<CommonPhrase> list;
    for (int p = 0; p < phrases; ++p) {
        CommonPhrase phrase;
        phrase.phrase = QStringLiteral("Ael morra %1").arg(p);
        phrase.actualMeaning = QStringLiteral("Good tide to you");
        phrase.category = QStringLiteral("Greeting");
        list.push_back(std::move(phrase));
    }
    language->commonPhrases = list;
    return language;
}

// Fills a small world by hand so that the tabs have something to show, then takes the pictures.
// The folder must exist already, because saving a picture does not create it. Returns 1 if the
// store cannot be saved.
int writeShots(const QString& folder)
{
    Store s = makeStore(2);
    auto& context = s.container->mainContext();
    auto* elf = context.create<Species>(QStringLiteral("Reed Elf"), SpeciesType::humanoid,
                                        std::optional<QString>(QStringLiteral("DOC-1")));
    elf->formalName = QStringLiteral("Homo palustris");
    elf->speciesDescription = QStringLiteral("Tall, pale folk of the reed-cities who walk the causeways at night.");
    elf->originStory = QStringLiteral("Born of the first flood, when the lanterns were lit.");
    elf->homeland = QStringLiteral("The Mirelands");
    elf->rarity = SpeciesRarity::uncommon;
    elf->origin = SpeciesOrigin::magical;
    // Designated initializers must follow the order in which the struct declares its fields. The
    // fields not named keep their defaults.
    elf->physical = std::optional(PhysicalCharacteristics{.averageHeight = QStringLiteral("1.9 m"),
                                                          .averageWeight = QStringLiteral("60 kg"),
                                                          .bodyType = QStringLiteral("Slender"),
                                                          .distinguishingFeatures = QStringList{"webbed toes", "silver eyes"},
                                                          .senses = QStringList{"night sight", "tide sense"}});
    elf->lifecycle = std::optional(LifecycleInfo{.averageLifespan = QStringLiteral("300 years"),
                                                 .lifeStages = QStringList{"sprout", "reed", "elder"}});
    elf->abilities = std::optional(AbilitiesAndWeaknesses{.naturalAbilities = QStringList{"lantern song", "water walking"},
                                                          .magicalAffinity = QStringLiteral("Light and tide"),
                                                          .physicalWeaknesses = QStringList{"drought"}});
    elf->society = std::optional(SpeciesSociety{.socialStructure = QStringLiteral("Lantern houses"),
                                                .leadership = QStringLiteral("The eldest lamplighter"),
                                                .values = QStringList{"light", "patience"}});
    InterspeciesRelation relation;
    // The relation holds the other people's name as text; it is not tied to the troll record made
    // further down.
    relation.speciesName = QStringLiteral("Bog Trolls");
    relation.relationship = QStringLiteral("Uneasy truce");
    relation.currentStatus = QStringLiteral("Trading at the tide markets");
    relation.commonInteractions = QStringList{"trade", "border raids"};
    elf->interspeciesRelations = std::vector<InterspeciesRelation>{relation};
    Subspecies variant;
    variant.name = QStringLiteral("Causeway Elves");
    variant.region = QStringLiteral("The Long Causeway");
    variant.status = QStringLiteral("Thriving");
    variant.distinctiveTraits = QStringList{"broad shoulders"};
    elf->subspeciesList = std::vector<Subspecies>{variant};
    auto* troll = context.create<Species>(QStringLiteral("Bog Troll"), SpeciesType::beast);
    // Put in the series bible, while the other two species belong to DOC-1, so the pictured list
    // has records of both scopes to draw on.
    troll->series = s.series;
    troll->isPlayable = false;
    troll->rarity = SpeciesRarity::rare;
    context.create<Species>(QStringLiteral("Wisp"), SpeciesType::spirit, std::optional<QString>(QStringLiteral("DOC-1")));

    // The same builder as for the measured language, at a size that fits a picture: 3 domains of 4
    // words and 2 phrases.
    Language* language = lexicon(context, 3, 4, 2);
    language->nativeName = QStringLiteral("Mir-aelen");
    language->languageDescription = QStringLiteral("The old tongue of the lamplighters, sung more than spoken.");
    language->inspirations = QStringList{"Finnish", "Welsh"};
    language->speakerCount = QStringLiteral("About 40,000");
    language->grammar = std::optional(GrammarStructure{.wordOrder = QStringLiteral("VSO"),
                                                       .casesCount = 6,
                                                       .cases = QStringList{"nominative", "genitive", "locative"},
                                                       .tenses = QStringList{"past", "present", "tidal"}});
    language->phonology = std::optional(Phonology{.consonants = QStringList{"m", "r", "l", "th"},
                                                  .vowels = QStringList{"a", "e", "ae"},
                                                  .stress = QStringLiteral("Penultimate")});
    language->writingDetails = std::optional(WritingSystemDetails{.name = QStringLiteral("Lantern script"),
                                                                  .direction = QStringLiteral("Right to left"),
                                                                  .symbolCount = 31,
                                                                  .materials = QStringList{"reed paper"},
                                                                  .history = QStringLiteral("Scratched on lantern glass.")});
    NamingConvention convention;
    convention.category = QStringLiteral("Personal names");
    convention.pattern = QStringLiteral("Root + tide suffix");
    convention.prefixes = QStringList{"Ael", "Mor"};
    convention.suffixes = QStringList{"-wen", "-ros"};
    convention.examples = QStringList{"Aelwen", "Morros"};
    language->namingConventions = std::vector<NamingConvention>{convention};
    Dialect dialect;
    dialect.name = QStringLiteral("Causeway cant");
    dialect.region = QStringLiteral("The Long Causeway");
    dialect.speakers = QStringLiteral("Bargefolk");
    dialect.differences = QStringList{"dropped r", "sung vowels"};
    language->dialects = std::vector<Dialect>{dialect};
    context.create<Language>(QStringLiteral("Trade Reed"), LanguageFamily::trade, std::optional<QString>(QStringLiteral("DOC-1")));
    if (!context.save())
        return 1;

    // Installed before the first widget is made, so that every widget pictured is built with it.
    MirefellStyle::install();
    QIcon::setThemeName(QStringLiteral("breeze"));
    // Waits a quarter of a second before the grab, because parts of the sheets are built in later
    // turns of the event loop and would be absent from an immediate picture. The scheme ends the
    // file name, as in "species-read-0-light.png".
    const auto save = [&](QWidget* widget, const QString& name, const char* scheme) {
        pump(250);
        widget->grab().save(QDir(folder).filePath(name + u'-' + QString::fromLatin1(scheme) + QStringLiteral(".png")));
    };
    for (const auto& [scheme, label] : {std::pair{ColorScheme::light, "light"}, std::pair{ColorScheme::dark, "dark"}}) {
        // The palette is set first and the lists and sheets are built anew for each scheme, so no
        // colours worked out for the other scheme are carried over.
        QApplication::setPalette(Appearance::palette(scheme));
        for (WorldbuildingCategory category : {WorldbuildingCategory::species, WorldbuildingCategory::languages}) {
            ScopedRecordListView list(context, category, QStringLiteral("DOC-1"), s.series->id());
            list.resize(760, 560);
            list.show();
            save(&list, QStringLiteral("list-") + toRaw(category), label);
        }
        // Takes over the sheet and deletes it at the end. The reading tabs are pictured first,
        // then the sheet is switched to editing once and the same tabs are pictured again.
        const auto sheetShots = [&](detailsheet::DetailSheet* sheet, const QString& name) {
            sheet->show();
            for (int editing = 0; editing < 2; ++editing) {
                // The count comes from the sheet's own descriptor, so this loop serves both kinds
                // of sheet and follows a change in their tabs.
                for (int tab = 0; tab < int(sheet->descriptor().tabs.size()); ++tab) {
                    sheet->selectTab(tab);
                    save(sheet, QStringLiteral("%1-%2-%3").arg(name, editing ? QStringLiteral("edit") : QStringLiteral("read")).arg(tab),
                         label);
                }
                // Toggled after the first pass and not after the second, so the sheet is still in
                // editing when it is deleted.
                if (!editing)
                    sheet->toggleEdit();
            }
            delete sheet;
        };
        sheetShots(new SpeciesDetailSheet(context, *elf), QStringLiteral("species"));
        sheetShots(new LanguageDetailSheet(context, *language), QStringLiteral("language"));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    // Set ahead of QApplication, which picks its platform while it is being built.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // Pictures are written when a folder follows the option; the function then returns before the
    // large store is built. With "--shots" as the last argument and no folder after it, the normal
    // figures are measured.
    if (const auto at = arguments.indexOf(QStringLiteral("--shots")); at >= 0 && at + 1 < arguments.size())
        return writeShots(arguments[at + 1]);

    // Declared before the lists, the picker and the sheet, which work on its context, so it
    // outlives them.
    Store s = makeStore(10);
    auto& context = s.container->mainContext();
    // A fixed seed gives the same records in every run, so figures can be compared. One generator
    // serves species and languages alike: one more or one fewer draw anywhere changes the records
    // after it.
    QRandomGenerator random(49);
    Species* bibleSpecies = nullptr;
    for (int i = 0; i < bench::sized(2000, 100); ++i) {
        // bounded(13) gives 0 to 12. The bound has to fit the number of values in the enum,
        // because the cast does not check it; the same goes for the other casts below.
        auto* species = context.create<Species>(nameFor(random), SpeciesType(random.bounded(13)));
        species->rarity = SpeciesRarity(random.bounded(8));
        // The later draw is from 0 to 10, with 10 for the bible. With 2,000 species, the remaining
        // 1,800 spread over 11 places, about 164 in each, so the first book holds some 364. The
        // batch transfer at the end needs its 200 from there.
        const int where = i < bench::sized(200, 10) ? 0 : random.bounded(11); // at least 200 in the first book
        place(species, s.series, where);
        // The first species in the bible is kept as the one whose ancestor is picked. Its place is
        // left to chance, so the check after the save ends the run if there is none.
        if (where == 10 && !bibleSpecies)
            bibleSpecies = species;
    }
    for (int i = 0; i < bench::sized(2000, 100); ++i) {
        auto* language = context.create<Language>(nameFor(random), LanguageFamily(random.bounded(11)));
        language->status = LanguageStatus(random.bounded(9));
        place(language, s.series, random.bounded(11));
    }
    // Added to the random languages and placed in the first book, so the language list measured
    // below contains it too.
    Language* large = lexicon(context, bench::sized(500, 10), 50, bench::sized(300, 10));
    if (!context.save() || !bibleSpecies)
        return 1;
    // Comes before the first list is built, so the figures include drawing in the application's
    // own style.
    MirefellStyle::install();
    QElapsedTimer timer;

    // Species search: typing and erasing a name, one keystroke at a time.
    ScopedRecordListView species(context, WorldbuildingCategory::species, QStringLiteral("DOC-1"), s.series->id());
    species.resize(900, 700);
    species.show();
    // Handles the showing of the window first, so the first keystroke does not pay for it.
    QApplication::processEvents();
    std::vector<double> keystrokes;
    // Narrows the list step by step: "belcor" fits names with these two syllables in a row, and
    // from the first "x" on no generated name matches. The figures thus cover long, short and
    // empty results.
    const QString typed = QStringLiteral("belcorxx");
    for (int round = 0; round < 4; ++round) {
        for (QChar c : typed) {
            timer.restart();
            // Changes the field directly, without a key event, and the field's change signal
            // reaches the filter inside this call.
            species.searchField()->insert(QString(c));
            // repaint() draws at once, whereas update() would leave the drawing to the event loop
            // and outside the measured time.
            species.list()->viewport()->repaint();
            keystrokes.push_back(seconds(timer));
        }
        // Erases as many characters as were typed, so the next round starts from an empty field
        // and the full list. Four rounds of 8 + 8 steps give 64 values.
        for (int i = 0; i < typed.size(); ++i) {
            timer.restart();
            species.searchField()->backspace();
            species.list()->viewport()->repaint();
            keystrokes.push_back(seconds(timer));
        }
    }
    print("species-search-p99", percentile(keystrokes, 0.99));

    // Language family filter: every family in turn, then "All".
    ScopedRecordListView languages(context, WorldbuildingCategory::languages, QStringLiteral("DOC-1"), s.series->id());
    languages.resize(900, 700);
    languages.show();
    QApplication::processEvents();
    std::vector<double> filters;
    for (int round = 0; round < 5; ++round) {
        // The value -1 stands for no family and becomes nullopt, which lifts the filter; 0 to 10
        // are the families. Five rounds of 12 changes give 60 values, of which p99 is the second
        // largest.
        for (int family = -1; family < 11; ++family) {
            timer.restart();
            // Set on the list's state, not through the menu, so opening and drawing a menu is not
            // part of the figure.
            languages.state().setMenuValue(0, family < 0 ? std::nullopt : std::optional<int>(family));
            languages.list()->viewport()->repaint();
            filters.push_back(seconds(timer));
        }
    }
    print("language-filter-p99", percentile(filters, 0.99));

    // The ancestor picker of a bible species sees every species of the series.
    QList<MirefellReferenceOption> options;
    for (const auto& [id, name] : worldbuilding::referenceOptions<Species>(context, *bibleSpecies))
        options.push_back({id, name});
    MirefellReferencePicker picker(QStringLiteral("Ancestor species"), QString(), options);
    picker.show();
    // Opens the sheet with the search field and the list, which the loops below reach through
    // picker.sheet().
    picker.present();
    QApplication::processEvents();
    std::vector<double> pickerKeys;
    for (int round = 0; round < 4; ++round) {
        // The same text as in the species search, so the two figures can be set side by side.
        for (QChar c : typed) {
            timer.restart();
            picker.sheet()->searchField()->insert(QString(c));
            picker.sheet()->list()->viewport()->repaint();
            pickerKeys.push_back(seconds(timer));
        }
        for (int i = 0; i < typed.size(); ++i) {
            timer.restart();
            picker.sheet()->searchField()->backspace();
            picker.sheet()->list()->viewport()->repaint();
            pickerKeys.push_back(seconds(timer));
        }
    }
    print("reference-picker-p99", percentile(pickerKeys, 0.99));
    // Closes the sheet without choosing a species, and the events are handled before the next
    // timing begins.
    picker.sheet()->reject();
    QApplication::processEvents();

    // Covers building the sheet, showing it and one pass through the waiting events.
    timer.restart();
    auto* sheet = new LanguageDetailSheet(context, *large);
    sheet->show();
    QApplication::processEvents();
    print("language-sheet-open", seconds(timer));

    timer.restart();
    sheet->toggleEdit();
    // The vocabulary tab is addressed by its position, counted from zero, so this number has to
    // follow any change in the order of the tabs.
    sheet->selectTab(5);
    QApplication::processEvents();
    print("vocabulary-edit", seconds(timer));
    // The cards past the first screen are built in later turns; this is the whole list.
    if (auto* cards = sheet->currentPage()->findChild<detailsheet::NestedItemCardEditor*>())
        cards->finishCards();
    QApplication::processEvents();
    // The timer was not restarted, so this figure includes the previous one: if the first cards
    // took 0.08 s and the rest 0.40 s, it shows 0.48.
    print("vocabulary-edit-all-cards", seconds(timer));
    // The sheet has no parent and has to be deleted by hand. Doing it here also means that it is
    // not open during the batch transfer.
    delete sheet;

    ScopedRecordListState& state = species.state();
    species.searchField()->clear();
    // Limits the list to the records of DOC-1, so the batch is made of species that are not in the
    // bible yet. The search field is cleared first because its text would narrow the list as well.
    state.setSelectedScope(story::SeriesContentFilter::thisBook);
    ScopeTransferController& transfers = state.transfers();
    // Selection mode has to be on before records are toggled, and the toggling stays outside the
    // timing.
    transfers.startBatchSelection();
    int picked = 0;
    for (store::Record* record : state.displayed()) {
        // Compares the count before raising it: with a limit of 200, the loop stops at the 201st
        // record without selecting it. A shorter list is simply taken whole.
        if (picked++ == bench::sized(200, 10))
            break;
        transfers.toggleSelection(record->id());
    }
    timer.restart();
    transfers.beginBatchTransfer({ScopeTransferController::Mode::move, ScopeTransferController::DestinationKind::seriesBible});
    // Names are random, so a moved species can share its name with one in the bible. The transfer
    // then waits for a decision; keeping both as duplicates lets the batch go through, and that
    // step is part of the figure.
    if (transfers.pendingBatchConflict())
        transfers.applyBatchTransfer(ScopeTransferController::Resolution::createDuplicate);
    // Lets the list, which is still on screen, follow the change, so the figure includes its
    // update and not just the work on the records.
    QApplication::processEvents();
    print("species-batch-transfer", seconds(timer));
    return 0;
}
