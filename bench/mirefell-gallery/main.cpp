// The component gallery: every styled component of the theme and views/components laid out
// with short and long texts, written as screenshots in the light appearance, the dark one and
// light switched to dark at runtime.
//
//     xvfb-run -a build/debug/bench/mirefell-gallery [OUTPUT-FOLDER]
//
// writes gallery-{light,dark,switched}.png, worldbuilding-{light,dark,switched}.png (the species
// and language cards, rows and detail rows, which no screen places) and
// symbols-{light,dark,switched}.png (default folder: ./gallery).

#include "models/ModelSchema.h"
#include "models/worldbuilding/Language.h"
#include "models/worldbuilding/Species.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "views/worldbuilding/LanguageCard.h"
#include "views/worldbuilding/LanguageDetailRow.h"
#include "views/worldbuilding/LanguageRow.h"
#include "views/worldbuilding/detail/PhraseCard.h"
#include "views/worldbuilding/SpeciesCard.h"
#include "views/worldbuilding/SpeciesDetailRow.h"
#include "support/AppearanceShots.h"
#include "views/ai/AIMessageBubble.h"
#include "views/ai/MarkdownMessageView.h"
#include "views/ai/AIReadinessBanner.h"
#include "views/ai/AISidePanelHeader.h"
#include "views/ai/AIStreamingBubble.h"
#include "views/ai/ImprovedAIInputBar.h"
#include "views/ai/ImprovedQuickActionsBar.h"
#include "views/ai/UserMessageBubble.h"

#include "theme/AppStyles.h"
#include "theme/AppTheme.h"
#include "theme/MirefellTextEditor.h"
#include "theme/NativeChrome.h"
#include "theme/NativeSurface.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "views/components/CapsuleLabel.h"
#include "views/components/ContextualMenuCard.h"
#include "views/story/ContinuityIssueCard.h"
#include "views/components/EmptyStateView.h"
#include "views/story/EnhancedProfileCard.h"
#include "views/story/EnhancedTimelineNode.h"
#include "views/components/FeatureGradientBackground.h"
#include "views/components/FloatingActionButton.h"
#include "views/components/IconBadge.h"
#include "views/components/InfoRow.h"
#include "views/components/LabeledDivider.h"
#include "views/components/LoadingView.h"
#include "views/components/MirefellReferencePicker.h"
#include "views/components/ProfileAvatar.h"
#include "views/components/ProgressRing.h"
#include "views/components/PulsingDot.h"
#include "views/ai/QuickActionChip.h"
#include "views/components/ShimmerEffect.h"
#include "views/components/StatusBadge.h"
#include "views/components/StoryBibleColors.h"
#include "views/components/StyledSectionHeader.h"
#include "views/components/ToastView.h"
#include "views/components/TypeBadge.h"
#include "views/ai/TypingIndicator.h"

#include "models/story/ContinuityIssue.h"
#include "models/story/EntityKinds.h"
#include "models/story/StoryEventType.h"
#include "support/BenchFigures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QTextStream>
#include <QVBoxLayout>

using namespace mirefell;
namespace C = AppTheme::Colors;
namespace T = AppTheme::Typography;

namespace {

const QString longText = QStringLiteral(
    "An unusually long text that no sensible column can hold on one line, so it must end in an ellipsis");

// A titled column section of the gallery.
QWidget* section(const QString& title, const QList<QWidget*>& items, int spacing = 10)
{
    // The box is made without a parent. Adding the items to its layout makes them its children,
    // and the box in turn becomes a child of whatever it is added to, so deleting the finished
    // page frees everything on it.
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    auto* label = new ThemeLabel(title.toUpper(), C::textSecondary, T::captionSemibold());
    column->addWidget(label);
    for (QWidget* item : items)
        column->addWidget(item);
    return box;
}

QWidget* row(const QList<QWidget*>& items, int spacing = 8)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    // Items keep their own height and are centred on the row. The stretch after them takes the
    // spare width, so they stay packed to the left.
    for (QWidget* item : items)
        layout->addWidget(item, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return box;
}

// Shows each button style with and without a symbol, then the disabled and selected states, so
// that a change to a style can be judged in one place. The bare fields beside them are plain
// QLineEdits and show what the application's style does to them.
QWidget* buttons()
{
    auto* primary = new StyledButton(QStringLiteral("Save"), PrimaryButtonStyle{});
    auto* withSymbol = new StyledButton(QStringLiteral("Add Character"), PrimaryButtonStyle{});
    withSymbol->setSymbol(QStringLiteral("plus.circle.fill"));
    auto* destructive = new StyledButton(QStringLiteral("Delete"), PrimaryButtonStyle::destructive);
    destructive->setSymbol(QStringLiteral("xmark.circle.fill"));
    auto* secondary = new StyledButton(QStringLiteral("Cancel"), SecondaryButtonStyle{});
    auto* secondarySymbol = new StyledButton(QStringLiteral("Export"), SecondaryButtonStyle{});
    secondarySymbol->setSymbol(QStringLiteral("doc.text"));
    auto* ghost = new StyledButton(QStringLiteral("Skip"), GhostButtonStyle{});
    auto* ghostSymbol = new StyledButton(QStringLiteral("Search"), GhostButtonStyle{});
    ghostSymbol->setSymbol(QStringLiteral("magnifyingglass"));
    auto* disabled = new StyledButton(QStringLiteral("Disabled"), PrimaryButtonStyle{});
    // The disabled look comes from the widget's state and not from a style of its own, so these
    // two show how each style draws a disabled button.
    disabled->setEnabled(false);
    auto* disabledSecondary = new StyledButton(QStringLiteral("Disabled"), SecondaryButtonStyle{});
    disabledSecondary->setEnabled(false);
    // The first value of the chip style is whether it is selected. These two share a colour, so
    // they differ only in that state and their text.
    auto* chipOn = new StyledButton(QStringLiteral("Selected"), ChipButtonStyle{true, C::event});
    auto* chipOff = new StyledButton(QStringLiteral("Events"), ChipButtonStyle{false, C::event});
    auto* chipSymbol = new StyledButton(QStringLiteral("Pinned"), ChipButtonStyle{false, C::accent});
    chipSymbol->setSymbol(QStringLiteral("pin.fill"));
    auto* field = new QLineEdit;
    field->setPlaceholderText(QStringLiteral("Search by name"));
    auto* filled = new QLineEdit(QStringLiteral("Elena Marsh"));
    return section(QStringLiteral("Buttons and fields"),
                   {row({primary, withSymbol, destructive, disabled}), row({secondary, secondarySymbol, ghost, ghostSymbol,
                                                                          disabledSecondary}),
                    row({chipOn, chipOff, chipSymbol}), row({field, filled})});
}

QWidget* texts()
{
    auto* elided = new ThemeLabel(longText, C::textPrimary, T::body());
    // The long text has to be held to one line to show its ellipsis; without a limit the label
    // would be free to wrap.
    elided->setMaximumLines(1);
    auto* secondary = new ThemeLabel(QStringLiteral("Secondary text reads clearly in both appearances."),
                                     C::textSecondary, T::body());
    // The header is given an action that does nothing, because its See All button only has to be
    // drawn here. The same component follows with the long text, which has to share the line with
    // that button.
    auto* headerShort = new StyledSectionHeader(QStringLiteral("Characters"), QStringLiteral("person.2.fill"), [] {},
                                                QStringLiteral("See All"));
    auto* headerLong = new StyledSectionHeader(longText, QStringLiteral("book.fill"), [] {}, QStringLiteral("See All"));
    auto* info = new InfoRow(QStringLiteral("Word count"), QStringLiteral("84,210"), QStringLiteral("doc.text"));
    // Both the label and the value are too long, so this shows how the row divides its width when
    // neither side fits.
    auto* infoLong = new InfoRow(longText, longText, QStringLiteral("calendar"));
    auto* divider = new LabeledDivider(QStringLiteral("or continue with"));
    return section(QStringLiteral("Text"), {elided, secondary, headerShort, headerLong, info, infoLong, divider});
}

QWidget* badges()
{
    QList<QWidget*> statuses;
    for (StatusBadge::Style style : {StatusBadge::Style::success, StatusBadge::Style::warning,
                                     StatusBadge::Style::error, StatusBadge::Style::info, StatusBadge::Style::neutral})
        statuses << new StatusBadge(QStringLiteral("Status"), style);
    QList<QWidget*> types;
    // The badges, and the avatars below, are made from all cases of the enum, so a new entity type
    // appears here without a change to this function.
    for (EntityType type : allCases<EntityType>())
        types << new TypeBadge({toRaw(type), displayName(type), symbolName(type)});
    QList<QWidget*> events1;
    QList<QWidget*> events2;
    int i = 0;
    for (StoryEventType type : allCases<StoryEventType>()) {
        // The text has the full colour and the capsule behind it the same colour at 12 percent, so
        // each pair has to stay readable in both appearances.
        const ThemeColor color = StoryBibleColors::storyEventType(toRaw(type));
        (i++ < 7 ? events1 : events2) << new CapsuleLabel(displayName(type), T::captionSmall(), color,
                                                        color.withOpacity(0.12));
    }
    QList<QWidget*> avatars;
    for (EntityType type : allCases<EntityType>())
        avatars << new ProfileAvatar(QStringLiteral("Anna Berg"), toRaw(type), 36);
    // The last of these passes its own colour and a size of 36, while the badge before it leaves
    // both at their defaults.
    QList<QWidget*> chips{new QuickActionChip(QStringLiteral("Summarize"), QStringLiteral("sparkles"), [] {}),
                          new QuickActionChip(QStringLiteral("Find Plot Holes"), QStringLiteral("magnifyingglass"), [] {},
                                              C::warning),
                          new IconBadge(QStringLiteral("person.fill")),
                          new IconBadge(QStringLiteral("wand.and.stars"), C::organization, 36)};
    // The type badges are split over two rows, the first four and then the rest, because one row
    // would be too wide for the column. The event labels are split in the same way above: the
    // counter sends indices 0 to 6 to the first row and the eighth label, index 7, to the second.
    return section(QStringLiteral("Badges, chips, avatars"),
                   {row(statuses), row(types.mid(0, 4)), row(types.mid(4)), row(events1), row(events2), row(avatars),
                    row(chips)});
}

QWidget* surfaces()
{
    // One short toast and one that has to wrap, the second also in the warning style.
    auto* toastShort = new ToastView(QStringLiteral("Exported"), QStringLiteral("checkmark.circle.fill"));
    auto* toastLong = new ToastView(QStringLiteral("The manuscript could not be exported because the folder is not "
                                                   "writable. Choose another folder and try again."),
                                    QStringLiteral("exclamationmark.triangle.fill"), StatusBadge::Style::warning);
    auto* menu = new ContextualMenuCard;
    for (const char* text : {"Rename", "Duplicate", "Move to Series", "Delete"}) {
        auto* item = new ThemeLabel(QString::fromLatin1(text), C::textPrimary, T::body());
        // The margins belong to the label, so they give each row its height and leave the wider
        // gap on the right.
        item->setContentsMargins(14, 8, 40, 8);
        menu->addRow(item);
    }
    auto* menuSpace = new QWidget;
    auto* menuMargins = new QVBoxLayout(menuSpace);
    menuMargins->setContentsMargins(0, 0, 12, 24); // room for the floating shadow
    menuMargins->addWidget(menu);
    // The three card helpers wrap a widget and return the one to place in the layout, so it is
    // their result, and not the label, that goes into the rows below.
    auto* card = cardStyle(new ThemeLabel(QStringLiteral("Card on the control background"), C::textPrimary, T::body()));
    auto* elevated = elevatedCardStyle(new ThemeLabel(QStringLiteral("Elevated card"), C::textPrimary, T::body()));
    auto* glass = glassCardStyle(new ThemeLabel(QStringLiteral("Glass card"), C::textPrimary, T::body()));
    auto* editor = new MirefellTextEditor(QStringLiteral("Notes"), 80);
    editor->setText(QStringLiteral("Notes in the styled text editor."));
    // The chosen id is 2, which selects the option with the long name, so the closed picker has to
    // fit a text wider than itself. The next picker has an empty id and no options, which is its
    // state with nothing to choose.
    auto* picker = new MirefellReferencePicker(QStringLiteral("Ancestor species"), QStringLiteral("2"),
                                               {{QStringLiteral("1"), QStringLiteral("Northern Dwarves")},
                                                {QStringLiteral("2"), QStringLiteral("High Elves of the Silver Coast "
                                                                                     "and the Seven Drowned Isles")}});
    auto* pickerNone = new MirefellReferencePicker(QStringLiteral("Primary language"), QString(), {});
    return section(QStringLiteral("Surfaces"),
                   {toastShort, toastLong, row({menuSpace, card}), row({elevated, glass}), editor, picker, pickerNone}, 12);
}

// Gathers the parts that show progress or waiting. Several of them animate, so a shot catches them
// at one moment of their movement.
QWidget* indicators()
{
    auto* ring1 = new ProgressRing(0.25, 4);
    ring1->setFixedSize(40, 40);
    auto* ring2 = new ProgressRing(0.7, 6, C::success);
    ring2->setFixedSize(40, 40);
    // A progress of 1.5 lies beyond a full ring and shows what the ring draws for a value out of
    // range; the two before it stand at a quarter and at 70 percent.
    auto* ring3 = new ProgressRing(1.5, 4, C::event);
    ring3->setFixedSize(40, 40);
    auto* fab = new FloatingActionButton(QStringLiteral("plus.circle.fill"), [] {});
    auto* loading = new LoadingView(QStringLiteral("Checking continuity across every chapter of the manuscript, "
                                                   "which can take a minute for a long book"));
    loading->setMinimumHeight(90);

    // Placeholder rows with a translucent fill: the shimmer band must show over them.
    auto* placeholders = new QWidget;
    auto* placeholderColumn = new QVBoxLayout(placeholders);
    placeholderColumn->setContentsMargins(0, 0, 0, 0);
    // Three widths make the bars look like lines of text of uneven length.
    for (int width : {260, 200, 230}) {
        auto* bar = new NativeSurface(0, 6, C::textPrimary.withOpacity(0.12));
        bar->setFixedSize(width, 14);
        placeholderColumn->addWidget(bar);
    }
    // Applied to the container once the bars are in it, so the effect covers the three bars
    // together and not each one separately.
    shimmer(placeholders);
    return section(QStringLiteral("Indicators"),
                   {row({ring1, ring2, ring3, new PulsingDot(), new TypingIndicator(), fab}), loading, placeholders});
}

// The species and language pieces that no screen places, over records of an in-memory store (a
// language's scope badge reads its series).
store::ModelContext& sampleContext()
{
    // Created on the first call and kept until the program ends. The sample records below are held
    // in statics and live in this store, so they stay valid however often a page is built from
    // them.
    static auto container = [] {
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        return opened ? std::move(*opened) : nullptr;
    }();
    container->mainContext().setAutosaveInterval(0);
    return container->mainContext();
}

// Hands back the widget it was given, so a width can be set in the middle of a list of items.
QWidget* fixedWidth(QWidget* widget, int width)
{
    widget->setFixedWidth(width);
    return widget;
}

// The records are made on the first call only. Building the page again makes new widgets over the
// same three records, so the store does not fill with copies. The cards are given references,
// which hold because the store outlives the pages.
QWidget* speciesPieces()
{
    static Species* elf = [] {
        auto* species = sampleContext().create<Species>(QStringLiteral("Reed Elf"));
        species->formalName = QStringLiteral("Homo palustris");
        species->speciesDescription = QStringLiteral("Tall, pale folk of the reed-cities who walk the causeways at night.");
        species->origin = SpeciesOrigin::magical;
        species->rarity = SpeciesRarity::uncommon;
        // One default entry is enough, since the sample only needs a number of subspecies: one
        // here, three for the troll and none for the last species.
        species->subspeciesList = std::vector<Subspecies>(1);
        return species;
    }();
    static Species* troll = [] {
        // The opposite of the first sample: a type given at creation, not playable, very rare, and
        // a description longer than the card has room for.
        auto* species = sampleContext().create<Species>(QStringLiteral("Bog Troll"), SpeciesType::beast);
        species->isPlayable = false;
        species->rarity = SpeciesRarity::veryRare;
        species->speciesDescription = longText + QStringLiteral(", and then on for a second line and a third that the "
                                                                "card does not show");
        species->subspeciesList = std::vector<Subspecies>(3);
        return species;
    }();
    static Species* unique = [] {
        auto* species = sampleContext().create<Species>(QStringLiteral("The Last Warden"), SpeciesType::spirit);
        // Has neither a description nor subspecies, so the card is seen with its optional parts
        // empty.
        species->rarity = SpeciesRarity::unique;
        species->isPlayable = false;
        return species;
    }();
    // The two narrow rows need 200 + 8 + 200 = 408, which fits the 420 of the cards. One of them
    // has an empty value, and the last row has a value too long for one line.
    return section(QStringLiteral("Species cards and detail rows"),
                   {fixedWidth(new SpeciesCard(*elf), 420), fixedWidth(new SpeciesCard(*troll), 420),
                    fixedWidth(new SpeciesCard(*unique), 420),
                    row({fixedWidth(new SpeciesDetailRow(QStringLiteral("Lifespan"), QStringLiteral("300 years")), 200),
                         fixedWidth(new SpeciesDetailRow(QStringLiteral("Average height"), QString()), 200)}),
                    fixedWidth(new SpeciesDetailRow(QStringLiteral("Diet"), longText), 420)});
}

QWidget* languagePieces()
{
    // Must stay above the language that refers to it: statics in a function are initialised in
    // order the first time control reaches them, and the next initialiser reads this one. It needs
    // no capture there, because a static can be used in a lambda directly.
    static WritingSeries* saga = sampleContext().create<WritingSeries>(QStringLiteral("The Drowned Saga"));
    static Language* elvish = [] {
        auto* language = sampleContext().create<Language>(QStringLiteral("High Reedspeech"), LanguageFamily::ancient);
        language->nativeName = QStringLiteral("Ëalma Síra");
        language->languageDescription = longText + QStringLiteral(", spoken on the causeways and sung in the temples "
                                                                  "long after the cities drowned");
        language->status = LanguageStatus::endangered;
        language->writingSystem = WritingSystemType::abugida;
        // Only the sizes matter here, so the entries are left at their defaults: three naming
        // conventions and two phrases.
        language->namingConventions = std::vector<NamingConvention>(3);
        language->commonPhrases = std::vector<CommonPhrase>(2);
        // This language belongs to a series, the next one to a document and the third to neither,
        // so the three cards cover each kind of scope.
        language->series = saga;
        return language;
    }();
    static Language* oddity = [] {
        auto* language = sampleContext().create<Language>(QStringLiteral("Harbour Cant"));
        // Writing the raw texts gets past the typed setters used for the other languages. No enum
        // case has this name, so the card and rows show what they fall back to for a stored value
        // they do not know.
        language->familyRaw = QStringLiteral("nonsense");
        language->statusRaw = QStringLiteral("nonsense");
        language->writingSystemRaw = QStringLiteral("nonsense");
        language->documentId = QStringLiteral("B3F5A0D2-4C1E-4F7A-9A55-3E2D1C0B9A87");
        return language;
    }();
    static Language* dead = [] {
        auto* language = sampleContext().create<Language>(QStringLiteral("Old Tidal"), LanguageFamily::divine);
        language->status = LanguageStatus::dead;
        language->writingSystem = WritingSystemType::runic;
        // Twelve phrases give a count of two digits, next to the two of the first language.
        language->commonPhrases = std::vector<CommonPhrase>(12);
        return language;
    }();
    // Builds a column of five rows over the three records, and two of them appear twice with
    // different flags. The text argument is filled only where the flag before it is true, and only
    // the last row sets both of the final flags, so the states can be compared one below the
    // other.
    const auto rows = [&] {
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        column->addWidget(new LanguageRow(*oddity, false, QString(), false, false));
        column->addWidget(new LanguageRow(*elvish, true, QStringLiteral("Series Bible"), false, false));
        column->addWidget(new LanguageRow(*oddity, true, QStringLiteral("The Long Book"), false, false));
        column->addWidget(new LanguageRow(*dead, false, QString(), true, false));
        column->addWidget(new LanguageRow(*elvish, true, QStringLiteral("Series Bible"), true, true));
        return fixedWidth(box, 420);
    };
    // Fills each field the card might use, the usage note included, so that the card's own choice
    // of what to show can be seen.
    CommonPhrase greeting;
    greeting.phrase = QStringLiteral("Síra ëalma tolo");
    greeting.pronunciation = QStringLiteral("SEE-rah eh-AHL-mah TOH-loh");
    greeting.actualMeaning = QStringLiteral("Good evening (said on the causeways after dusk)");
    greeting.literalMeaning = QStringLiteral("the reeds are quiet");
    greeting.category = QStringLiteral("Greeting");
    greeting.formality = QStringLiteral("Formal");
    greeting.usage = QStringLiteral("Never shown on the card.");
    CommonPhrase untyped; // as "Add Phrase" leaves it
    // Has a phrase, a meaning and a formality but no pronunciation, literal meaning or category,
    // so the card has to close up around the missing lines.
    CommonPhrase farewell;
    farewell.phrase = QStringLiteral("Tolo");
    farewell.actualMeaning = QStringLiteral("Farewell");
    farewell.formality = QStringLiteral("Informal");
    // The full phrase card gets 420 and the two sparse ones 200 each, so the card is also seen at
    // about half its width.
    return section(QStringLiteral("Language cards, rows, phrases and detail rows"),
                   {fixedWidth(new LanguageCard(*elvish), 420), fixedWidth(new LanguageCard(*oddity), 420),
                    fixedWidth(new LanguageCard(*dead), 420), rows(), fixedWidth(new PhraseCard(greeting), 420),
                    row({fixedWidth(new PhraseCard(untyped), 200), fixedWidth(new PhraseCard(farewell), 200)}),
                    row({fixedWidth(new LanguageDetailRow(QStringLiteral("Speakers"), QStringLiteral("About 4,000")), 200),
                         fixedWidth(new LanguageDetailRow(QStringLiteral("Word order"), QString()), 200)})});
}

QWidget* worldbuildingPieces()
{
    auto* page = new QWidget;
    // A plain QWidget does not paint a background of its own in the shot unless told to. Taking
    // the Window role from the palette lets the page's ground follow the appearance.
    page->setAutoFillBackground(true);
    page->setBackgroundRole(QPalette::Window);
    auto* grid = new QHBoxLayout(page);
    grid->setContentsMargins(24, 24, 24, 24);
    grid->setSpacing(32);
    // Aligned to the top, so the shorter of the two columns is not stretched or centred against
    // the longer one.
    grid->addWidget(speciesPieces(), 0, Qt::AlignTop);
    grid->addWidget(languagePieces(), 0, Qt::AlignTop);
    return page;
}

QWidget* storyCards()
{
    // This profile has its optional texts and is marked true, while the guild below has a name too
    // long for one line and neither text. Between them they show the card at its fullest and its
    // barest.
    ProfileCardContent elena{QStringLiteral("Elena Marsh"), {QStringLiteral("character"), QStringLiteral("Character"),
                                                             QStringLiteral("person.fill")},
                             true, QStringLiteral("Protagonist"), QStringLiteral("A cartographer who maps drowned "
                                                                                 "cities and hears the tide speak.")};
    ProfileCardContent guild{QStringLiteral("The Most Honourable Guild of Lamplighters and Night Wardens of Old "
                                            "Varrow"),
                             {QStringLiteral("organization"), QStringLiteral("Organization"),
                              QStringLiteral("building.2.fill")},
                             false, std::nullopt, std::nullopt};
    auto* selected = new EnhancedProfileCard(elena, true);
    auto* plain = new EnhancedProfileCard(guild, false);
    // The same profile as the first card, now not selected and placed inside a card, so the
    // selected look can be compared with the plain one.
    auto* inCard = cardStyle(new EnhancedProfileCard(elena, false), 0);

    QList<QWidget*> nodes;
    const StoryEventType kinds[] = {StoryEventType::battle, StoryEventType::discovery, StoryEventType::journey};
    for (int i = 0; i < 3; ++i) {
        // The middle event gets the long title; otherwise the three differ only in their type.
        TimelineEventContent event;
        event.title = i == 1 ? longText : QStringLiteral("The Siege of Harrow Gate");
        event.type = {toRaw(kinds[i]), displayName(kinds[i]), icon(kinds[i]), colorName(kinds[i])};
        event.eventDescription = QStringLiteral("The northern wall falls after three days; the defenders retreat "
                                                "into the old town and the harbour burns behind them.");
        event.storyDate = QStringLiteral("Year 412, late autumn");
        event.locationId = QStringLiteral("L1");
        event.participantCount = 3;
        // The first flag is true for the first node, the second for the last and the third for the
        // middle one, so each node shows a different state. A longer list would need the second
        // test changed along with the loop's limit.
        nodes << new EnhancedTimelineNode(event, i == 0, i == 2, i == 1);
    }
    auto* timeline = new QWidget;
    auto* timelineColumn = new QVBoxLayout(timeline);
    timelineColumn->setContentsMargins(0, 0, 0, 0);
    // With no spacing the nodes touch, so nothing in the layout breaks the timeline between them.
    timelineColumn->setSpacing(0);
    for (QWidget* node : nodes)
        timelineColumn->addWidget(node);

    QList<QWidget*> issues;
    // One card per severity with the rest of the content the same, so any difference between the
    // cards comes from the severity alone.
    for (IssueSeverity severity : allCases<IssueSeverity>()) {
        ContinuityIssueContent issue;
        issue.typeDisplayName = displayName(ContinuityIssueType::ageDiscrepancy);
        issue.typeIcon = symbolName(ContinuityIssueType::ageDiscrepancy);
        issue.severityRaw = toRaw(severity);
        issue.severityDisplayName = displayName(severity);
        issue.issueDescription = QStringLiteral("Elena is 34 in chapter 2 but 29 in chapter 9, four years later.");
        issue.chapterNumber = 2;
        issue.suggestedFix = QStringLiteral("Make Elena 38 in chapter 9, or move the events of chapter 9 before the "
                                            "flood so that her age in both chapters agrees.");
        issues << new ContinuityIssueCard(issue, [] {});
    }
    auto* left = section(QStringLiteral("Story-bible cards"), {selected, plain, inCard, timeline});
    // Both sections have fixed widths, so long texts inside them wrap or end in an ellipsis and do
    // not widen the page. Side by side they take 560 + 24 + 380 = 964.
    left->setFixedWidth(560);
    auto* right = section(QStringLiteral("Continuity issues"), issues);
    right->setFixedWidth(380);
    return row({left, right}, 24);
}

// The stand-alone chat components and the readiness banner, which no screen places.
QWidget* chatComponents()
{
    // A fixed time keeps the bubbles the same from run to run; the current time would make each
    // set of shots differ.
    const QDateTime at(QDate(2026, 3, 4), QTime(9, 41));
    auto* header = new AISidePanelHeader(QStringLiteral("Harbor chapter notes"), true, [] {}, [] {}, [] {});
    // The same header with no title and its flag off, to set against the one above.
    auto* offline = new AISidePanelHeader(std::nullopt, false, [] {}, [] {}, [] {});
    auto* user = new UserMessageBubble(QStringLiteral("How does the fog change the chase in chapter three?"), at);
    // Mixes bold text, a paragraph break and a list, so its height depends on how the lines wrap.
    // This makes it a useful subject for repliesShowEveryLine, which measures the reply texts on
    // this page.
    auto* reply = new AIMessageBubble(QStringLiteral("**Fog** slows the chase:\n\n- Mara hears before she sees\n- the quay "
                                                     "turns into a maze"),
                                      at, true, [](const QString&) {}, [](const QString&) {});
    // Asked for in code, so that the shot includes the action buttons.
    reply->setShowActions(true);
    // The first streaming bubble has no text yet and the second has part of a reply, the two
    // stages a reader sees while waiting.
    auto* thinking = new AIStreamingBubble;
    auto* streaming = new AIStreamingBubble(QStringLiteral("The tide comes in *fast*"));
    auto* quick = new ImprovedQuickActionsBar(
        QStringLiteral("Fog lay on the marsh like wet wool, and nobody moved"),
        {{QStringLiteral("Improve"), QStringLiteral("sparkles"), QStringLiteral("improve")},
         {QStringLiteral("Expand"), QStringLiteral("text.append"), QStringLiteral("expand")}},
        [](const QString&) {});
    auto* input = new ImprovedAIInputBar(QStringLiteral("Tighten this paragraph"), false, [] {}, [] {});
    // An empty draft with the flag on, against the bar above with a draft and the flag off.
    auto* stopping = new ImprovedAIInputBar(QString(), true, [] {}, [] {});
    // This banner passes no button title and no action, while the next one passes both. The last
    // number of the second colour is its alpha, 30 of 255, which leaves a tint of about 12 percent
    // behind the text.
    auto* ready = new AIReadinessBanner(QStringLiteral("On-device model ready"),
                                        QStringLiteral("Chats stay on this computer."), QStringLiteral("checkmark.circle"),
                                        QColor(0x2e, 0x7d, 0x32), QColor(0x2e, 0x7d, 0x32, 30), std::nullopt, nullptr);
    auto* notReady = new AIReadinessBanner(QStringLiteral("Local model server not running"),
                                           QStringLiteral("Start it from the AI settings, then come back to the chat; "
                                                          "your draft stays where it is."),
                                           QStringLiteral("exclamationmark.triangle"), QColor(0xb2, 0x6a, 0x00),
                                           QColor(0xb2, 0x6a, 0x00, 30), QStringLiteral("Open Settings"), [] {});
    // Narrow enough that the long message has to wrap over several lines.
    notReady->setFixedWidth(300);
    // The narrow banner stands in a row of its own: in the column itself its height would be
    // asked for the column's width, not its own, and the column would come out short by the
    // lines it wraps to, taking them from the parts above it (the reply bubble's last line).
    return section(QStringLiteral("Chat components"),
                   {header, offline, user, reply, thinking, streaming, quick, input, stopping, ready, row({notReady})});
}

QWidget* gallery()
{
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    page->setBackgroundRole(QPalette::Window);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(24, 24, 24, 24);
    grid->setHorizontalSpacing(32);
    grid->setVerticalSpacing(28);
    // Stacks sections at a fixed width of 520. The stretch at the end takes the spare height, so
    // in a grid row set by a taller neighbour the sections stay at the top with their gaps
    // unchanged.
    const auto column = [](const QList<QWidget*>& parts) {
        auto* box = new QWidget;
        box->setFixedWidth(520);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(28);
        for (QWidget* part : parts)
            layout->addWidget(part);
        layout->addStretch(1);
        return box;
    };
    // The grid has four columns and two rows. Three columns stand above the empty state, which
    // spans them in the second row, and the chat components fill the fourth column over both rows,
    // so their height does not have to fit into the first row alone.
    grid->addWidget(column({buttons(), texts(), badges()}), 0, 0);
    grid->addWidget(column({surfaces(), indicators()}), 0, 1);
    auto* cards = storyCards();
    grid->addWidget(cards, 0, 2, Qt::AlignTop);
    grid->addWidget(column({chatComponents()}), 0, 3, 2, 1);
    auto* empty = new EmptyStateView(QStringLiteral("person.2.fill"), QStringLiteral("No Characters Yet"),
                                     QStringLiteral("Add the people of your story, or let the assistant find them "
                                                    "in your manuscript."),
                                     QStringLiteral("Add Character"), [] {});
    // Gives the gradient behind it enough height to be seen, since the text alone could leave the
    // box low.
    empty->setMinimumHeight(260);
    auto* gradientBox = new QWidget;
    auto* stack = new QGridLayout(gradientBox);
    stack->setContentsMargins(0, 0, 0, 0);
    // Both widgets share one cell and so overlap. The one added later lies on top, so the gradient
    // has to go in first or it would cover the text and the button.
    stack->addWidget(new FeatureGradientBackground, 0, 0);
    stack->addWidget(empty, 0, 0);
    grid->addWidget(gradientBox, 1, 0, 1, 3);
    return page;
}

// Every symbol of the table at 16 and 36 px, with its name.
QWidget* symbols()
{
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    page->setBackgroundRole(QPalette::Window);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(6);
    // The names come from the symbol table itself, so a symbol added there shows up here without a
    // change.
    const QStringList names = SymbolIcon::knownSymbols();
    const int columns = 6;
    for (int i = 0; i < names.size(); ++i) {
        auto* cell = new QWidget;
        auto* layout = new QHBoxLayout(cell);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        layout->addWidget(new SymbolView(names[i], 16, C::textPrimary));
        layout->addWidget(new SymbolView(names[i], 36, C::accent));
        auto* label = new ThemeLabel(names[i], C::textSecondary, T::caption());
        label->setMaximumLines(1);
        // One line at a fixed width keeps the columns straight; a longer name ends in an ellipsis.
        label->setFixedWidth(170);
        layout->addWidget(label);
        // Cells fill each row from left to right: index 13 goes to row 2, column 1, both counted
        // from 0.
        grid->addWidget(cell, i / columns, i % columns);
    }
    return page;
}

// Laid out as its shots are: every reply text on the page gets the height its lines need at its
// width, so no bubble is shown cut. Names the first one that is not.
bool repliesShowEveryLine()
{
    // Has to come before the page is built and measured, because the fonts decide where lines wrap
    // and so how high each text must be.
    test::useStandardLook();
    // The page has no parent, so this pointer owns it, and its children are deleted with it on
    // each way out of the function.
    std::unique_ptr<QWidget> page(gallery());
    page->resize(page->sizeHint());
    // Layouts settle only for a shown widget with its events handled; before that the widths read
    // below would not be the final ones.
    page->show();
    QApplication::processEvents();
    // A wrapped text knows its height only once it has its width, and that height then changes the
    // size the page asks for. Repeating the resize and the event handling lets such changes travel
    // up through the nested layouts.
    for (int round = 0; round < 3; ++round) {
        page->adjustSize();
        QApplication::processEvents();
    }
    for (MarkdownMessageView* text : page->findChildren<MarkdownMessageView*>()) {
        // Compares the height the text has with the height it needs at its present width. With 80
        // given and 96 needed it reports 80 of 96 and stops; extra height passes, and so does a
        // page with no reply texts.
        const int needed = text->heightForWidth(text->width());
        if (text->height() < needed) {
            QTextStream(stderr) << "a reply is cut: " << text->height() << " of " << needed << " points shown\n";
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Handled before argv is read for the folder, so that the flag is not taken for its name.
    // QApplication likewise removes the options Qt knows, such as -platform, which is why the
    // folder is read after both.
    mirefell::bench::takeSmokeFlag(argc, argv);
    QApplication app(argc, argv);
    QElapsedTimer clock;
    clock.start();
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    // The steps run from left to right and stop at the first that fails: a cut reply means no
    // shots are written, and a set that cannot be saved leaves out those after it. The page
    // builders are passed as functions, not as finished widgets, so the shooting code decides when
    // a page is built.
    const bool ok = repliesShowEveryLine() && test::saveShots(test::shootInAppearances(gallery), folder, QStringLiteral("gallery"))
        && test::saveShots(test::shootInAppearances(worldbuildingPieces), folder, QStringLiteral("worldbuilding"))
        && test::saveShots(test::shootInAppearances(symbols), folder, QStringLiteral("symbols"));
    QTextStream(stdout) << (ok ? "wrote " : "could not write ") << folder << "\n";
    // Printed after a failure too, where it covers only the steps that ran; the exit code tells
    // the two apart.
    mirefell::bench::print("shots-seconds", double(clock.nsecsElapsed()) / 1e9);
    return ok ? 0 : 1;
}
