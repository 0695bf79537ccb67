/*
 * Describes the language sheet as data: the constructor passes the result of descriptor() to the
 * DetailSheet base class, and the only widgets created directly here are the phrase cards. A
 * descriptor holds the header, the tabs with their read and edit rows, and the bindings, all tied
 * together by string keys. Header parts look up short keys such as "family", while tab rows use
 * keys such as "editHistory", and the compiler checks neither. Conditions that show or hide a row
 * look at the stored Language through languageOf(). Lists of conventions, phrases, domains and
 * dialects are laid out by static card specs whose addresses are handed to the rows.
 */
#include "views/worldbuilding/detail/LanguageDetailSheet.h"

#include "models/worldbuilding/Language.h"
#include "viewmodels/worldbuilding/detail/SpeciesLanguageBindings.h"
#include "views/worldbuilding/detail/DetailRows.h"
#include "views/worldbuilding/detail/PhraseCard.h"

#include <QVBoxLayout>

namespace mirefell {

using namespace detailsheet;
using namespace detailsheet::rows;

// The descriptor is built while the base class is still being constructed, which works because
// descriptor() is static and touches no member of the sheet.
LanguageDetailSheet::LanguageDetailSheet(store::ModelContext& context, Language& language, QWidget* parent)
    : DetailSheet(descriptor(), context, language, parent)
{
    // The object name is what findChild() and style sheet selectors match on, so renaming it here
    // means renaming it wherever it is looked up.
    setObjectName(QStringLiteral("languageDetailSheet"));
}

namespace {

// The cast is unchecked, so the record must really be a Language. The constructor accepts nothing
// else, which is what lets the row callbacks take a plain store::Record.
const Language& languageOf(const store::Record& r)
{
    return static_cast<const Language&>(r);
}

// Appends one list field to the given edit rows. With the label "Cases" the underlying row is
// labelled "Cases (comma separated)" while its caption stays "Cases". The label must arrive
// already translated, since only the suffix pattern is translated here. The tint is cyan whatever
// colour the reading tab uses for the same list: genders, for example, read in purple.
void languageTagField(std::vector<EditRow>& rows, const QString& label, const QString& key)
{
    // tr() is qualified with the class because a free function has none of its own. It also keeps
    // the text in the same translation context as the rest of the sheet.
    EditRow field = comma(LanguageDetailSheet::tr("%1 (comma separated)").arg(label), key, QStringLiteral("cyan"));
    field.caption = label;
    field.showsJoinedItems = true;
    rows.push_back(std::move(field));
}

// The language sheet's tags keep the default text colour on their tint, each with its own insets
// and corners: reading lists 10 by 4 rounded 12, the tags under a list field 8 by 3 rounded 10, a
// convention's examples 8 by 4 rounded 8. Its field labels are quiet captions; its section titles
// are headlines with 8 points above them.
SheetLook makeLanguageLook()
{
    SheetLook look{{10, 4, 12, false}, {8, 3, 10, false}, {8, 4, 8, false}, true};
    look.headingTopInset = 8;
    look.headlineSectionTitles = true;
    return look;
}
// One shared value feeds both the sheet's look and the look of the four card specs, so an inset or
// corner changed in makeLanguageLook() changes in both places.
const SheetLook languageLook = makeLanguageLook();

// The phrases as their own cards, in stored order.
void phraseCards(QVBoxLayout* rows, const store::Record& r, QWidget* parent)
{
    // Reads the record itself and not the edit buffers. The new cards get a Qt parent at once, so
    // they are destroyed with it and nothing here has to keep or delete them. With no phrases the
    // loop adds nothing, and the tab's placeholder row covers that case.
    for (const CommonPhrase& phrase : languageOf(r).commonPhrases())
        rows->addWidget(new PhraseCard(phrase, parent));
}

} // namespace

// Builds the descriptor afresh on each call, apart from the card specs, which are made on the
// first call and then reused. The callbacks stored in it run after this function has returned, so
// they capture by value; a captured reference to a local such as cyan would dangle.
DetailSheetDescriptor LanguageDetailSheet::descriptor()
{
// K is shorthand for QStringLiteral, so it takes string literals and not variables. It is
// undefined again at the end of the function to keep so short a name from leaking into later code.
#define K QStringLiteral
    const auto cyan = K("cyan");
    DetailSheetDescriptor d;
    d.doneHasSymbol = false;
    d.headerOnFirstTabOnly = true;
    d.sectionSpacing = 20;
    d.tabInset = 16;
    d.deleteTitle = tr("Delete Language?");
    d.bindings = worldbuilding::languageBindings;
    // The time is taken in UTC, so stamps from different time zones compare correctly. The
    // callback receives a plain record and relies on it being a Language, as languageOf() does.
    d.stampUpdated = [](store::Record& r) { static_cast<Language&>(r).updatedAt = QDateTime::currentDateTimeUtc(); };
    d.look = languageLook;

    HeaderSpec& h = d.header;
    h.namePlaceholder = tr("Language Name");
    // A family that cannot be read from the header values falls back to constructed. The family
    // name below and the family menu use the same default, and the three have to change together
    // or the icon, the text and the menu could disagree.
    h.icon = [](const HeaderValues& v) { return icon(rawOr(v.text(K("family")), LanguageFamily::constructed)); };
    // Both ends of the gradient are the same cyan, so the emblem has an even tint. Unlike the
    // icon, the colour does not depend on the language's family.
    h.gradient = [cyan](const HeaderValues&) { return std::pair(cyan, cyan); };
    h.iconColor = [cyan](const HeaderValues&) { return cyan; };
    h.dividerBelow = true;
    h.emblemSide = 80;
    h.emblemSymbolSize = 32;
    h.emblemOpacity = 0.2;
    // Shared by the reading line and by the text in front of the status menu, so the family is
    // worded the same way in both modes. It captures nothing and can be copied into either
    // callback.
    auto familyName = [](const HeaderValues& v) { return displayName(rawOr(v.text(K("family")), LanguageFamily::constructed)); };
    // Name, then "family • status", then the native name and the writing system.
    h.lines = {
        nameLine(),
        bulletLine({{familyName, cyan},
                    {[](const HeaderValues& v) { return displayName(rawOr(v.text(K("status")), LanguageStatus::common)); }, {}}}),
        symbolLine([](const HeaderValues& v) {
            return std::tuple(K("pencil.line"), displayName(rawOr(v.text(K("writingSystem")), WritingSystemType::alphabetic)),
                              QString());
        }),
    };
    // back() is the writing system line, so that line must stay last in the list. Another line
    // added after it would receive the native name instead. The key is one of the "edit" keys used
    // by the tab rows, unlike the short keys read by the header callbacks.
    h.lines.back().italicKey = K("editNativeName");
    // The lines below adjust these controls by position: 0 is status, 1 is family and 2 is writing
    // system. Reordering the list without changing those indexes would move the leading text and
    // the titles to the wrong menus.
    h.controls = {
        picker(K("status"), tr("Status"), kindOptions<LanguageStatus>(), toRaw(LanguageStatus::common), 0),
        picker(K("family"), tr("Family"), kindOptions<LanguageFamily>(), toRaw(LanguageFamily::constructed), 1),
        picker(K("writingSystem"), tr("Writing System"), kindOptions<WritingSystemType>(), toRaw(WritingSystemType::alphabetic), 1),
    };
    // The family name is worked out from the header values passed in, not fixed when the
    // descriptor is built, so the text in front of the status menu can follow the family chosen in
    // the next control.
    h.controls[0].leading = [familyName, cyan](const HeaderValues& v) { return std::pair(familyName(v), cyan); };
    h.controls[0].rowSpacing = 6; // "family • status", as when reading
    h.controls[1].rowSpacing = 8;
    // Family and writing system get titles and the small size. Status is left out because the
    // family name already stands in front of it.
    for (int i : {1, 2}) {
        h.controls[i].titled = true;
        h.controls[i].small = true;
    }

    // Overview
    TabSpec overview;
    overview.label = tr("Overview");
    overview.icon = K("info.circle");
    // Reading shows less than editing offers: speaker groups, regions, the parent language id and
    // the related ids have edit rows below but no row here.
    overview.read = {
        cell(tr("Native Name"), K("editNativeName")),
        [] {
            // The row needs one more property than primaryText() sets, so it is finished inside a
            // lambda that is called on the spot; a braced list accepts only complete values.
            ReadRow description = primaryText(K("editDescription"));
            description.whenPresent = true; // an empty description reads as an empty line
            return description;
        }(),
        tagSection(tr("Inspired By"), K("editInspirations"), cyan),
        textSection(tr("History"), K("editHistory")),
        cell(tr("Speaker Count"), K("editSpeakerCount")),
        textSection(tr("Notes"), K("editNotes")),
    };
    overview.edit = {
        heading(tr("Identification")),
        grid({{tr("Native Name"), K("editNativeName")}, {tr("Speaker Count"), K("editSpeakerCount")}}),
        heading(tr("Description")),
        captionedLongText(tr("Description"), tr("Language description..."), K("editDescription")),
        captionedLongText(tr("History"), tr("History..."), K("editHistory")),
    };
    // From here rows are appended one at a time, because languageTagField() pushes into the
    // vector. Rows appear in the order they are pushed, so a heading has to be pushed before the
    // fields it introduces.
    languageTagField(overview.edit, tr("Inspirations"), K("editInspirations"));
    overview.edit.push_back(heading(tr("Speaker Information")));
    languageTagField(overview.edit, tr("Speaker Groups"), K("editSpeakerGroups"));
    languageTagField(overview.edit, tr("Regions"), K("editRegions"));
    overview.edit.push_back(heading(tr("Language Relationships")));
    // Language ids typed as free text; the second column of the parent's row stays empty.
    overview.edit.push_back(grid({{tr("Parent Language ID"), K("editParentLanguageId")}}));
    languageTagField(overview.edit, tr("Related Language IDs"), K("editRelatedLanguageIds"));
    overview.edit.push_back(heading(tr("Notes")));
    overview.edit.push_back(captionedLongText(tr("Notes"), tr("Additional notes..."), K("editNotes")));

    // Naming
    static const CardSpec conventionCard = [cyan] {
        // The spec is static because the read and edit rows below are given its address, which
        // must stay valid after descriptor() returns. Its initializer runs once, so its translated
        // texts are those in force at the first call. The braces are filled by position: the key
        // that titles a card, the fallback title, the key of the trailing text, the reading parts,
        // the edit fields, the add label, the colour and the empty text. Gender rules, honorific
        // rules, roots and taboos can be edited but have no reading part.
        CardSpec c{
            K("category"),
            tr("Convention"),
            {},
            {
                {CardReadPart::Kind::text, K("pattern"), {}, {}},
                {CardReadPart::Kind::columns, K("prefixes"), tr("Prefixes"), {}, K("suffixes"), tr("Suffixes")},
                {CardReadPart::Kind::captionTags, K("examples"), tr("Examples"), cyan},
            },
            {
                gridField(CardField::Kind::plain, K("category"), tr("Category")),
                gridField(CardField::Kind::optionalText, K("pattern"), tr("Pattern")),
                gridField(CardField::Kind::optionalText, K("genderRules"), tr("Gender Rules")),
                gridField(CardField::Kind::optionalText, K("honorificRules"), tr("Honorific Rules")),
                commaField(K("prefixes"), tr("Prefixes"), tr("Prefixes (comma separated)"), cyan),
                commaField(K("suffixes"), tr("Suffixes"), tr("Suffixes (comma separated)"), cyan),
                commaField(K("roots"), tr("Roots"), tr("Roots (comma separated)"), cyan),
                commaField(K("examples"), tr("Examples"), tr("Examples (comma separated)"), cyan),
                commaField(K("taboos"), tr("Taboos"), tr("Taboos (comma separated)"), cyan),
            },
            tr("Add Convention"),
            cyan,
            tr("No naming conventions yet. Tap Add Convention to create one."),
        };
        // The indexes follow the field list above: 2 is genderRules and 3 is honorificRules. A
        // field inserted before them shifts these placeholders onto its neighbours, with no error
        // from the compiler.
        c.fields[2].placeholder = tr("Gender rules");
        c.fields[3].placeholder = tr("e.g. titles before the given name");
        c.newTitle = K("New Category"); // stored data, not a label
        c.editTitle = tr("Convention");
        c.headlineEditTitle = true;
        c.sectionTitle = tr("Naming Conventions");
        c.prominentAdd = true;
        // Cards inset 16 and rounded 16, their reading lines 12 apart.
        c.surfaceInset = 16;
        c.surfaceRadius = 16;
        c.readSpacing = 12;
        c.look = languageLook;
        return c;
    }();
    TabSpec naming;
    naming.label = tr("Naming");
    naming.icon = K("textformat.abc");
    // The placeholder's condition asks the stored record whether it has conventions, while the
    // cards are found through their key. The two must refer to the same list, or the hint could
    // appear above existing cards.
    naming.read = {
        placeholder(K("textformat.abc"), tr("No Naming Conventions"), tr("Tap Edit to add naming patterns for characters, places, and more."),
                    [](const store::Record& r) { return languageOf(r).namingConventions().empty(); }),
        cards(K("editNamingConventions"), &conventionCard),
    };
    naming.edit = {editCards(K("editNamingConventions"), &conventionCard)};

    // Phrases
    static const CardSpec phraseCard = [cyan] {
        // Handed to the edit row only, since the reading tab builds PhraseCard widgets from the
        // record. In the reading parts %1 stands for the value: a pronunciation of "ka-ro" becomes
        // "/ka-ro/", and a literal meaning of "good sun" becomes Literally: "good sun". The
        // slashes are notation, so that pattern is not translated, while the second one is.
        CardSpec c{
            K("phrase"),
            tr("Phrase"),
            {},
            {
                {CardReadPart::Kind::italic, K("pronunciation"), QStringLiteral("/%1/"), {}},
                {CardReadPart::Kind::text, K("actualMeaning"), {}, {}},
                {CardReadPart::Kind::note, K("literalMeaning"), tr("Literally: \"%1\""), {}},
                {CardReadPart::Kind::pills, K("category"), {}, cyan, K("formality")},
            },
            {
                gridField(CardField::Kind::plain, K("phrase"), tr("Phrase")),
                gridField(CardField::Kind::plain, K("actualMeaning"), tr("Meaning")),
                gridField(CardField::Kind::optionalText, K("pronunciation"), tr("Pronunciation")),
                gridField(CardField::Kind::optionalText, K("literalMeaning"), tr("Literal Meaning")),
                gridField(CardField::Kind::optionalText, K("category"), tr("Category")),
                gridField(CardField::Kind::optionalText, K("formality"), tr("Formality")),
                multiLineField(K("usage"), tr("Usage")),
            },
            tr("Add Phrase"),
            cyan,
            tr("No phrases yet. Tap Add Phrase to create one."),
        };
        // Positions in the field list above: 3 is literalMeaning, 4 category, 5 formality and 6
        // usage. The first three fields keep the placeholders they were created with.
        c.fields[3].placeholder = tr("Word-for-word meaning");
        c.fields[4].placeholder = tr("e.g. Greeting, Farewell");
        c.fields[5].placeholder = tr("e.g. Formal, Informal");
        c.fields[6].placeholder = tr("When/how it's used...");
        c.editTitle = tr("Phrase");
        c.headlineEditTitle = true;
        c.sectionTitle = tr("Common Phrases");
        c.prominentAdd = true;
        c.surfaceInset = 16;
        c.surfaceRadius = 16;
        c.readSpacing = 8;
        c.look = languageLook;
        return c;
    }();
    TabSpec phrases;
    phrases.label = tr("Phrases");
    phrases.icon = K("text.bubble");
    phrases.read = {
        placeholder(K("text.bubble"), tr("No Common Phrases"), tr("Tap Edit to add greetings, farewells, and common expressions."),
                    [](const store::Record& r) { return languageOf(r).commonPhrases().empty(); }),
        [] {
            // A built row hands the layout to a function, here phraseCards(), instead of naming a
            // key. Inside this lambda the variable hides the cards() row helper, so that helper
            // cannot be called here.
            ReadRow cards{ReadRow::Kind::built};
            cards.build = phraseCards;
            return cards;
        }(),
    };
    phrases.edit = {editCards(K("editCommonPhrases"), &phraseCard)};

    // Grammar
    TabSpec grammar;
    grammar.label = tr("Grammar");
    grammar.icon = K("text.alignleft");
    // Grammar and phonology are separate optional parts with separate conditions, and the
    // placeholder looks at grammar alone. A language with phonology but no grammar therefore meets
    // the conditions for the placeholder, the divider and the phonology section, while the grammar
    // section is held back. One with grammar alone gets just the grammar section.
    grammar.read = {
        placeholder(K("text.alignleft"), tr("No Grammar Details"), tr("Tap Edit to add word order, cases, tenses, and other grammar rules."),
                    [](const store::Record& r) { return !languageOf(r).grammar().has_value(); }),
        section(tr("Grammar Structure"),
                {cells({row(tr("Word Order"), K("editWordOrder")), row(tr("Pluralization"), K("editPluralization")),
                        row(tr("Articles"), K("editArticles"))}),
                 chipSection(tr("Cases"), K("editCases"), cyan),
                 chipSection(tr("Grammatical Genders"), K("editGenders"), K("purple")),
                 chipSection(tr("Tenses"), K("editTenses"), K("blue")),
                 chipSection(tr("Honorifics"), K("editHonorifics"), K("orange")),
                 chipSection(tr("Unique Features"), K("editUniqueFeatures"), K("green"))},
                [](const store::Record& r) { return languageOf(r).grammar().has_value(); }),
        divider([](const store::Record& r) { return languageOf(r).phonology().has_value(); }),
        section(tr("Phonology"),
                {cells({row(tr("Stress Pattern"), K("editStress")), row(tr("Rhythm"), K("editRhythm"))}),
                 chipSection(tr("Consonants"), K("editConsonants"), K("teal")),
                 chipSection(tr("Vowels"), K("editVowels"), K("indigo"))},
                [](const store::Record& r) { return languageOf(r).phonology().has_value(); }),
    };
    // Edit rows carry no conditions, so grammar and phonology fields are offered even for a
    // language that has neither yet. The cases count, aspects and moods are found here but not
    // among the reading rows, as are clusters, forbidden combinations, tones and sound changes.
    grammar.edit = {
        heading(tr("Grammar Structure")),
        grid({{tr("Word Order"), K("editWordOrder")}, {tr("Pluralization"), K("editPluralization")},
              {tr("Articles"), K("editArticles")}, {tr("Cases Count"), K("editCasesCount")}}),
    };
    languageTagField(grammar.edit, tr("Cases"), K("editCases"));
    languageTagField(grammar.edit, tr("Grammatical Genders"), K("editGenders"));
    languageTagField(grammar.edit, tr("Tenses"), K("editTenses"));
    languageTagField(grammar.edit, tr("Aspects"), K("editAspects"));
    languageTagField(grammar.edit, tr("Moods"), K("editMoods"));
    languageTagField(grammar.edit, tr("Honorifics"), K("editHonorifics"));
    languageTagField(grammar.edit, tr("Unique Features"), K("editUniqueFeatures"));
    grammar.edit.push_back(editDivider());
    grammar.edit.push_back(heading(tr("Phonology")));
    grammar.edit.push_back(grid({{tr("Stress Pattern"), K("editStress")}, {tr("Rhythm"), K("editRhythm")}}));
    languageTagField(grammar.edit, tr("Consonants"), K("editConsonants"));
    languageTagField(grammar.edit, tr("Vowels"), K("editVowels"));
    languageTagField(grammar.edit, tr("Common Clusters"), K("editCommonClusters"));
    languageTagField(grammar.edit, tr("Forbidden Combinations"), K("editForbiddenCombinations"));
    languageTagField(grammar.edit, tr("Tones"), K("editTones"));
    languageTagField(grammar.edit, tr("Sound Changes"), K("editSoundChanges"));

    // Writing
    TabSpec writing;
    writing.label = tr("Writing");
    writing.icon = K("pencil.and.outline");
    // The history stands outside the conditional section, so it does not depend on
    // writingDetails() being present. Calligraphy styles and punctuation are left to the edit
    // rows.
    writing.read = {
        placeholder(K("pencil.and.outline"), tr("No Writing System Details"), tr("Tap Edit to add writing system details."),
                    [](const store::Record& r) { return !languageOf(r).writingDetails().has_value(); }),
        section(tr("Writing System Details"),
                {cells({row(tr("System Name"), K("editWritingName")), row(tr("Direction"), K("editWritingDirection")),
                        row(tr("Symbol Count"), K("editSymbolCount")), row(tr("Numerals"), K("editNumerals"))}),
                 chipSection(tr("Materials"), K("editWritingMaterials"), cyan),
                 chipSection(tr("Tools"), K("editWritingTools"), cyan)},
                [](const store::Record& r) { return languageOf(r).writingDetails().has_value(); }),
        textSection(tr("Writing System History"), K("editWritingHistory")),
    };
    writing.edit = {
        heading(tr("Writing System Details")),
        grid({{tr("System Name"), K("editWritingName")}, {tr("Direction"), K("editWritingDirection")},
              {tr("Symbol Count"), K("editSymbolCount")}, {tr("Numerals"), K("editNumerals")}}),
    };
    languageTagField(writing.edit, tr("Materials"), K("editWritingMaterials"));
    languageTagField(writing.edit, tr("Tools"), K("editWritingTools"));
    languageTagField(writing.edit, tr("Calligraphy Styles"), K("editCalligraphyStyles"));
    languageTagField(writing.edit, tr("Punctuation"), K("editPunctuation"));
    writing.edit.push_back(captionedLongText(tr("Writing System History"), tr("History of this writing system..."),
                                             K("editWritingHistory")));

    // Vocabulary
    static const CardSpec domainCard = [cyan] {
        // Static for the same reason as conventionCard: both rows of the tab are given its
        // address. Notes and loanwords are shown when reading and can both be edited.
        CardSpec c{
        K("domain"),
        tr("Domain"),
        {},
        {
            {CardReadPart::Kind::text, K("notes"), {}, {}},
            {CardReadPart::Kind::tags, K("loanwords"), {}, cyan},
        },
        {
            cardField(CardField::Kind::plain, K("domain"), tr("Domain")),
            multiLineField(K("notes"), tr("Notes")),
            commaField(K("loanwords"), tr("Loanwords"), tr("Loanwords (comma separated)"), cyan),
        },
        tr("Add Domain"),
        cyan,
        tr("No vocabulary domains defined. Tap + to add one."),
        };
        // Index 1 is the notes field, between the domain name and the loanwords.
        c.fields[1].placeholder = tr("Notes...");
        c.editTitle = tr("Domain %1");
        // Items read and edit as plain blocks each closed by a divider; the add and remove
        // buttons are the platform's own, untinted; the empty text has the standard inset.
        c.plainBlocks = true;
        c.plainAdd = true;
        c.defaultRemove = true;
        c.emptyTextInset = 16;
        c.sectionTitle = tr("Vocabulary Domains");
        c.look = languageLook;
        return c;
    }();
    TabSpec vocabulary;
    vocabulary.label = tr("Vocabulary");
    vocabulary.icon = K("text.book.closed");
    vocabulary.read = {
        placeholder(K("text.book.closed"), tr("No Vocabulary Domains"), tr("Tap Edit to add vocabulary domains."),
                    [](const store::Record& r) { return languageOf(r).vocabularyDomains().empty(); }),
        cards(K("editVocabularyDomains"), &domainCard),
    };
    vocabulary.edit = {editCards(K("editVocabularyDomains"), &domainCard)};

    // Dialects
    static const CardSpec dialectCard = [cyan] {
        // The third value, empty in the other three specs, names the region as the trailing text
        // of a card. Differences are tinted orange when read and cyan when edited, and examples
        // are offered for editing only.
        CardSpec c{
        K("name"),
        tr("Dialect"),
        K("region"),
        {
            {CardReadPart::Kind::cells, K("speakers"), tr("Speakers"), {}, K("socialStatus"), tr("Social Status")},
            {CardReadPart::Kind::tags, K("differences"), {}, K("orange")},
        },
        {
            gridField(CardField::Kind::plain, K("name"), tr("Name")),
            gridField(CardField::Kind::optionalText, K("region"), tr("Region")),
            gridField(CardField::Kind::optionalText, K("speakers"), tr("Speakers")),
            gridField(CardField::Kind::optionalText, K("socialStatus"), tr("Social Status")),
            commaField(K("differences"), tr("Key Differences"), tr("Key Differences (comma separated)"), cyan),
            commaField(K("examples"), tr("Examples"), tr("Examples (comma separated)"), cyan),
        },
        tr("Add Dialect"),
        cyan,
        tr("No dialects defined. Tap + to add one."),
        };
        // Wraps the trailing text, so a dialect with the region "North Coast" shows "(North
        // Coast)". It is punctuation around a stored value and is not translated.
        c.trailingFormat = QStringLiteral("(%1)");
        c.editTitle = tr("Dialect %1");
        // Items read and edit as plain blocks each closed by a divider; the add and remove
        // buttons are the platform's own, untinted; the empty text has the standard inset.
        c.plainBlocks = true;
        c.plainAdd = true;
        c.defaultRemove = true;
        c.emptyTextInset = 16;
        c.sectionTitle = tr("Dialects");
        c.look = languageLook;
        return c;
    }();
    TabSpec dialects;
    dialects.label = tr("Dialects");
    dialects.icon = K("bubble.left.and.bubble.right");
    dialects.read = {
        placeholder(K("bubble.left.and.bubble.right"), tr("No Dialects"), tr("Tap Edit to add dialects."),
                    [](const store::Record& r) { return languageOf(r).dialects().empty(); }),
        cards(K("editDialects"), &dialectCard),
    };
    dialects.edit = {editCards(K("editDialects"), &dialectCard)};

    // The list copies the tabs, so they must be complete by now: a row added to a local tab after
    // this line would not reach the descriptor. The order here is the order of the tabs, with the
    // one labelled Overview first.
    d.tabs = {overview, naming, phrases, grammar, writing, vocabulary, dialects};
    return d;
#undef K
}

} // namespace mirefell
