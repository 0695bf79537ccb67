/*
 * Describes the add and edit forms of the worldbuilding records as data for RecordFormDialog. A
 * spec starts in specFor, which supplies title, creation, filing and time stamp for one record
 * type, and then receives a list of fields, each with a load function that reads the record and a
 * store function that writes the edited value back. The functions reach the record through an
 * unchecked cast, so a spec must be used with records of the type it was built for. Most
 * categories have one builder for both forms, with a flag that adds fields or changes details. The
 * open functions at the end choose a spec, hand it to the dialog and show it without blocking.
 */
#include "views/worldbuilding/WorldbuildingForms.h"

#include "models/worldbuilding/CommaList.h"
#include "models/worldbuilding/Culture.h"
#include "models/worldbuilding/Faction.h"
#include "models/worldbuilding/GeographicRegion.h"
#include "models/worldbuilding/HistoricalEra.h"
#include "models/worldbuilding/Language.h"
#include "models/worldbuilding/MagicSystem.h"
#include "models/worldbuilding/Religion.h"
#include "models/worldbuilding/Species.h"
#include "models/worldbuilding/Technology.h"
#include "models/worldbuilding/WorldLore.h"
#include "models/worldbuilding/WorldSetting.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"

#include <QCoreApplication>
#include <QDateTime>

#include <map>

namespace mirefell {

namespace {

using Type = FormField::Type;

// These helpers are free functions without a tr() of their own, so the translation context is
// named by hand; changing it would cut the texts off from their translations. The lookup happens
// while a spec is being built, so a spec that already exists keeps its wording when the language
// changes.
QString tf(const char* text)
{
    return QCoreApplication::translate("mirefell::WorldbuildingForms", text);
}

QVariant optionalValue(const std::optional<QString>& text)
{
    // A form control has no notion of an absent text, so absent is shown as empty. typedOrAbsent
    // turns empty back into absent, and an untouched field therefore survives load and store.
    return text.value_or(QString());
}

// Empty text is stored as absent; anything else exactly as typed.
std::optional<QString> typedOrAbsent(const QVariant& value)
{
    // Nothing is trimmed, so a text of two blanks counts as typed and is stored.
    const QString text = value.toString();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

std::optional<QStringList> listOrAbsent(const QVariant& value)
{
    // The text is split before the test for emptiness. Input made of commas alone yields no items
    // and is stored as absent, not as an empty list.
    const QStringList items = worldbuilding::commaListItems(value.toString());
    return items.isEmpty() ? std::nullopt : std::optional<QStringList>(items);
}

QString joined(const std::optional<QStringList>& list)
{
    // Gives the text that listOrAbsent takes apart again: "Fire" and "Ice" show as "Fire, Ice".
    // The comma is the separator in both directions, so one item cannot contain a comma itself.
    return list ? list->join(QStringLiteral(", ")) : QString();
}

template <class R>
FormField requiredText(const char* label, store::Field<QString> R::*member)
{
    // The name or title field that a form puts first. The object name is the same for every record
    // type, even for lore, where the member is a title, so code that looks the field up needs no
    // special case.
    FormField f;
    f.type = Type::line;
    f.section = tf("Basic Information");
    f.label = tf(label);
    f.objectName = QStringLiteral("nameField");
    // A store::Field is read by calling it and written by assigning to it, hence the trailing ()
    // here and the plain assignment in store. The member pointer is captured by value because both
    // functions outlive this call.
    f.load = [member](const store::Record& r) { return QVariant((static_cast<const R&>(r).*member)()); };
    f.store = [member](store::Record& r, const QVariant& v) { static_cast<R&>(r).*member = v.toString(); };
    return f;
}

template <class R>
FormField optionalText(Type type, const char* section, const char* label, const char* objectName,
                       store::Field<std::optional<QString>> R::*member, const char* placeholder = "")
{
    FormField f;
    f.type = type;
    f.section = tf(section);
    // An empty label or placeholder is left as an empty QString and not looked up. Editors whose
    // section title already says what they hold pass an empty label. Both pointers are
    // dereferenced, so callers pass "" and not null.
    f.label = *label ? tf(label) : QString();
    f.objectName = QString::fromLatin1(objectName);
    f.placeholder = *placeholder ? tf(placeholder) : QString();
    f.load = [member](const store::Record& r) { return optionalValue((static_cast<const R&>(r).*member)()); };
    f.store = [member](store::Record& r, const QVariant& v) { static_cast<R&>(r).*member = typedOrAbsent(v); };
    return f;
}

template <class R>
FormField description(store::Field<std::optional<QString>> R::*member, const char* label = "Description")
{
    // For records whose description stands among the basic information. Species, languages and
    // worlds give it a section of its own and call optionalText directly. A different label, such
    // as "Summary" for lore, does not change the object name.
    return optionalText<R>(Type::multiLine, "Basic Information", label, "descriptionField", member);
}

template <class R>
FormField notes(store::Field<std::optional<QString>> R::*member)
{
    // Used by the edit forms of the ten record categories, where it is added last; their add forms
    // leave notes out.
    return optionalText<R>(Type::multiLine, "Notes", "Notes", "notesField", member);
}

template <class E>
std::vector<FormOption> optionsOf(bool icons)
{
    std::vector<FormOption> options;
    // The options follow the order of allCases. Each carries the number of its enum value, which
    // is the same number that picker loads and stores, so the position in the list has no meaning.
    for (E value : allCases<E>())
        options.push_back({int(value), displayName(value), icons ? symbolName(value) : QString()});
    return options;
}

template <class R, class E>
FormField picker(const char* section, const char* label, const char* objectName, worldbuilding::Kind<E> R::*member,
                 bool icons)
{
    FormField f;
    f.type = Type::picker;
    f.section = tf(section);
    f.label = tf(label);
    f.objectName = QString::fromLatin1(objectName);
    f.options = optionsOf<E>(icons);
    // Starts from the default case declared for the enum, so the form holds no second copy of that
    // choice.
    f.initial = int(worldbuilding::DefaultCase<E>::value);
    f.load = [member](const store::Record& r) { return QVariant(int((static_cast<const R&>(r).*member)())); };
    // The number is cast to the enum without a range check. It has to be one of the values offered
    // in options: a case numbered 2 is offered as 2, loaded as 2 and stored as E(2).
    f.store = [member](store::Record& r, const QVariant& v) { static_cast<R&>(r).*member = E(v.toInt()); };
    return f;
}

template <class R>
FormField toggle(const char* section, const char* label, const char* objectName, store::Field<bool> R::*member,
                 bool initial)
{
    FormField f;
    f.type = Type::toggle;
    f.section = tf(section);
    f.label = tf(label);
    f.objectName = QString::fromLatin1(objectName);
    // Passed in for each field because the sensible start differs: a species begins as playable,
    // while lore begins as not plot relevant.
    f.initial = initial;
    f.load = [member](const store::Record& r) { return QVariant((static_cast<const R&>(r).*member)()); };
    f.store = [member](store::Record& r, const QVariant& v) { static_cast<R&>(r).*member = v.toBool(); };
    return f;
}

// Title, creation and filing shared by the forms of record type R.
template <class R>
RecordFormSpec specFor(const char* objectName, const char* title)
{
    // Any R used here must have the series, documentId and updatedAt members that the functions
    // below assign. The lambdas capture nothing, so the spec can be moved and kept freely.
    RecordFormSpec blueprint;
    blueprint.objectName = QString::fromLatin1(objectName);
    blueprint.title = tf(title);
    blueprint.make = [] { return std::make_unique<R>(); };
    blueprint.place = [](store::Record& r, const std::optional<QString>& documentId, WritingSeries* series) {
        auto& record = static_cast<R&>(r);
        // A series takes precedence over a document. With document "d1" and a series, the record
        // is filed under the series and its document id is cleared; with "d1" and no series it
        // gets "d1". If both are missing, the document id is set to absent and the record belongs
        // to neither.
        if (series) {
            record.series = series;
            record.documentId = std::nullopt;
        } else {
            record.documentId = documentId;
        }
    };
    // Stored in UTC, so times written in different time zones can be compared directly.
    blueprint.stamp = [](store::Record& r) { static_cast<R&>(r).updatedAt = QDateTime::currentDateTimeUtc(); };
    return blueprint;
}

FormField hardness(bool add)
{
    // Written by hand because this is the one slider among these forms: the record holds a qint64
    // while the control works with an int, and the two functions convert between them.
    FormField f;
    f.type = Type::slider;
    f.section = tf("Hardness Scale");
    f.objectName = QStringLiteral("hardnessField");
    f.initial = 50;
    f.load = [](const store::Record& r) { return QVariant(int(static_cast<const MagicSystem&>(r).hardnessScale())); };
    f.store = [](store::Record& r, const QVariant& v) { static_cast<MagicSystem&>(r).hardnessScale = qint64(v.toInt()); };
    // Explanation and accessibility texts are set for the add form alone. That form has no stored
    // value to protect, so it leaves storeOnlyWhenChanged as it is.
    if (add) {
        f.note = tf("A hard magic system has clear, defined rules. A soft magic system is more mysterious and undefined.");
        f.accessibleName = tf("Magic Hardness");
        f.accessibleHint =
            tf("Adjusts whether this magic system is soft and mysterious or hard and rule-defined.");
    } else {
        // A stored hardness between two steps (73) is written back only when the author moves it.
        f.storeOnlyWhenChanged = true;
    }
    return f;
}

RecordFormSpec speciesSpec(bool add)
{
    auto blueprint = specFor<Species>(add ? "addSpeciesSheet" : "editSpeciesSheet", add ? "New Species" : "Edit Species");
    // Built with optionalText because description() would place it under the basic information,
    // away from the separate section used here.
    auto descriptionField = optionalText<Species>(Type::multiLine, "Description", "Description", "descriptionField",
                                                  &Species::speciesDescription);
    // Fields of one section stand next to each other in the list. A field added later belongs
    // beside the others of its section, not simply at the end.
    blueprint.fields = {requiredText<Species>("Species Name", &Species::name),
                   optionalText<Species>(Type::line, "Basic Information", "Scientific/Formal Name (optional)",
                                         "formalNameField", &Species::formalName),
                   toggle<Species>("Basic Information", "Playable Species", "playableField", &Species::isPlayable, true),
                   picker<Species>("Classification", "Type", "speciesTypeField", &Species::type, true),
                   picker<Species>("Classification", "Origin", "originField", &Species::origin, true),
                   picker<Species>("Classification", "Intelligence", "intelligenceField", &Species::intelligence, false),
                   picker<Species>("Classification", "Rarity", "rarityField", &Species::rarity, false),
                   descriptionField};
    if (!add)
        blueprint.fields.push_back(notes<Species>(&Species::notes));
    // The add form has a fixed size. The edit form, which is longer by the notes, takes the same
    // numbers as a minimum and may grow.
    if (add)
        blueprint.fixedSize = QSize(500, 550);
    else
        blueprint.minimumSize = QSize(500, 550);
    return blueprint;
}

RecordFormSpec languageSpec(bool add)
{
    auto blueprint =
        specFor<Language>(add ? "addLanguageSheet" : "editLanguageSheet", add ? "New Language" : "Edit Language");
    // Put together by hand for two reasons: the inspirations of a language are a plain list and
    // not an optional one, and the way the text is parsed depends on the form. An edit that clears
    // the text therefore stores a list, not an absent value.
    FormField inspirations;
    inspirations.type = Type::commaList;
    inspirations.section = tf("Inspirations");
    inspirations.label = tf("Real-world language inspirations (comma-separated)");
    inspirations.objectName = QStringLiteral("inspirationsField");
    inspirations.load = [](const store::Record& r) {
        return QVariant(static_cast<const Language&>(r).inspirations().join(QStringLiteral(", ")));
    };
    // A new language keeps a blank piece between two commas as an empty name in its place; the
    // edit form reads the list with the common rule, which drops it.
    inspirations.store = [add](store::Record& r, const QVariant& v) {
        // For "Latin,,Norse" the add form stores three entries with an empty one in the middle,
        // and the edit form stores two. A record created with the empty entry loads as "Latin, ,
        // Norse" and loses it when the edit form stores the field.
        static_cast<Language&>(r).inspirations = add ? worldbuilding::commaListPiecesKeepingBlanks(v.toString())
                                                     : worldbuilding::commaListItems(v.toString());
    };
    blueprint.fields = {requiredText<Language>("Language Name", &Language::name),
                   optionalText<Language>(Type::line, "Basic Information", "Native Name (optional)", "nativeNameField",
                                          &Language::nativeName),
                   picker<Language>("Basic Information", "Language Family", "familyField", &Language::family, true),
                   picker<Language>("Basic Information", "Writing System", "writingSystemField",
                                    &Language::writingSystem, false),
                   picker<Language>("Basic Information", "Status", "statusField", &Language::status, false),
                   optionalText<Language>(Type::multiLine, "Description", "Description", "descriptionField",
                                          &Language::languageDescription),
                   inspirations};
    if (!add)
        blueprint.fields.push_back(notes<Language>(&Language::notes));
    if (add)
        blueprint.fixedSize = QSize(500, 500);
    else
        blueprint.minimumSize = QSize(500, 500);
    return blueprint;
}

RecordFormSpec magicSpec(bool add)
{
    auto blueprint = specFor<MagicSystem>(add ? "addMagicSystemSheet" : "editMagicSystemSheet",
                                     add ? "New Magic System" : "Edit Magic System");
    // The description uses the common helper, and no window size is set, so the dialog's own
    // default applies.
    blueprint.fields = {requiredText<MagicSystem>("System Name", &MagicSystem::name),
                   description<MagicSystem>(&MagicSystem::systemDescription),
                   picker<MagicSystem>("Classification", "Source", "sourceTypeField", &MagicSystem::sourceType, true),
                   picker<MagicSystem>("Classification", "Rarity", "rarityField", &MagicSystem::rarity, false),
                   hardness(add)};
    if (!add)
        blueprint.fields.push_back(notes<MagicSystem>(&MagicSystem::notes));
    return blueprint;
}

RecordFormSpec cultureSpec(bool add)
{
    auto blueprint = specFor<Culture>(add ? "addCultureSheet" : "editCultureSheet", add ? "New Culture" : "Edit Culture");
    blueprint.fields = {requiredText<Culture>("Culture Name", &Culture::name),
                   description<Culture>(&Culture::cultureDescription),
                   picker<Culture>("Government", "Government Type", "governmentTypeField", &Culture::governmentType, true)};
    // The add form asks for little more than a name. What is left out here is not written by the
    // form, so a new culture keeps the values its own construction gave it.
    if (!add) {
        // The population is an optional text and not a number, so an entry such as "about 40,000"
        // is kept as typed.
        blueprint.fields.push_back(optionalText<Culture>(Type::line, "Demographics", "Population", "populationField",
                                                    &Culture::population));
        blueprint.fields.push_back(optionalText<Culture>(Type::line, "Demographics", "Primary Language",
                                                    "primaryLanguageField", &Culture::primaryLanguage));
        blueprint.fields.push_back(notes<Culture>(&Culture::notes));
    }
    return blueprint;
}

RecordFormSpec religionSpec(bool add)
{
    auto blueprint =
        specFor<Religion>(add ? "addReligionSheet" : "editReligionSheet", add ? "New Religion" : "Edit Religion");
    blueprint.fields = {requiredText<Religion>("Religion Name", &Religion::name),
                   description<Religion>(&Religion::religionDescription),
                   picker<Religion>("Classification", "Type", "religionTypeField", &Religion::religionType, true)};
    // The two toggles follow the type picker directly, which keeps the classification fields
    // together. The add form does not show them, so it leaves both flags as a new Religion sets
    // them, whatever initial values are given here.
    if (!add) {
        blueprint.fields.push_back(
            toggle<Religion>("Classification", "Organized Religion", "organizedField", &Religion::isOrganized, true));
        blueprint.fields.push_back(
            toggle<Religion>("Classification", "Dominant Religion", "dominantField", &Religion::isDominant, false));
        blueprint.fields.push_back(optionalText<Religion>(Type::line, "Details", "Follower Count", "followerCountField",
                                                     &Religion::followerCount));
        blueprint.fields.push_back(optionalText<Religion>(Type::multiLine, "Details", "Core Beliefs", "coreBeliefsField",
                                                     &Religion::coreBeliefs));
        blueprint.fields.push_back(notes<Religion>(&Religion::notes));
    }
    return blueprint;
}

RecordFormSpec factionSpec(bool add)
{
    auto blueprint = specFor<Faction>(add ? "addFactionSheet" : "editFactionSheet", add ? "New Faction" : "Edit Faction");
    // The list is built in pieces because the motto belongs to the basic information. It has to be
    // added before the classification pickers, which both forms share.
    blueprint.fields = {requiredText<Faction>("Faction Name", &Faction::name),
                   description<Faction>(&Faction::factionDescription)};
    if (!add)
        blueprint.fields.push_back(
            optionalText<Faction>(Type::line, "Basic Information", "Motto", "mottoField", &Faction::motto));
    blueprint.fields.push_back(picker<Faction>("Classification", "Type", "factionTypeField", &Faction::factionType, true));
    blueprint.fields.push_back(picker<Faction>("Classification", "Status", "statusField", &Faction::status, false));
    // Headquarters and alignment are free text. The headquarters name a place in words and do not
    // link to a region record.
    if (!add) {
        blueprint.fields.push_back(optionalText<Faction>(Type::line, "Details", "Headquarters", "headquartersField",
                                                    &Faction::headquarters));
        blueprint.fields.push_back(
            optionalText<Faction>(Type::line, "Details", "Alignment", "alignmentField", &Faction::alignment));
        blueprint.fields.push_back(notes<Faction>(&Faction::notes));
    }
    return blueprint;
}

RecordFormSpec regionSpec(bool add)
{
    // The object names say Geography, after the category, while the titles shown to the author say
    // Region.
    auto blueprint = specFor<GeographicRegion>(add ? "addGeographySheet" : "editGeographySheet",
                                          add ? "New Region" : "Edit Region");
    blueprint.fields = {requiredText<GeographicRegion>("Region Name", &GeographicRegion::name),
                   description<GeographicRegion>(&GeographicRegion::regionDescription),
                   picker<GeographicRegion>("Classification", "Region Type", "regionTypeField",
                                            &GeographicRegion::regionType, true),
                   picker<GeographicRegion>("Classification", "Climate", "climateField", &GeographicRegion::climateType,
                                            false)};
    if (!add) {
        blueprint.fields.push_back(
            optionalText<GeographicRegion>(Type::line, "Details", "Size", "sizeField", &GeographicRegion::size));
        // Free text again: the ruler is stored as a name and is not tied to a character or faction
        // record.
        blueprint.fields.push_back(optionalText<GeographicRegion>(Type::line, "Details", "Current Ruler", "currentRulerField",
                                                             &GeographicRegion::currentRuler));
        blueprint.fields.push_back(notes<GeographicRegion>(&GeographicRegion::notes));
    }
    return blueprint;
}

RecordFormSpec eraSpec(bool add)
{
    auto blueprint = specFor<HistoricalEra>(add ? "addHistoricalEraSheet" : "editHistoricalEraSheet",
                                       add ? "New Era" : "Edit Era");
    // Start and end are optional texts in the world's own calendar, so an entry such as "Year 3 of
    // the Long Winter" is kept as typed. Nothing here parses them or compares one with the other.
    // The current era toggle writes the flag of this one record and leaves the other eras as they
    // are.
    blueprint.fields = {requiredText<HistoricalEra>("Era Name", &HistoricalEra::name),
                   description<HistoricalEra>(&HistoricalEra::eraDescription),
                   optionalText<HistoricalEra>(Type::line, "Timeline", "Start Date (in-world)", "startDateField",
                                               &HistoricalEra::startDate),
                   optionalText<HistoricalEra>(Type::line, "Timeline", "End Date (in-world)", "endDateField",
                                               &HistoricalEra::endDate),
                   toggle<HistoricalEra>("Timeline", "Current Era", "currentEraField", &HistoricalEra::isCurrentEra, false),
                   picker<HistoricalEra>("Classification", "Era Type", "eraTypeField", &HistoricalEra::eraType, true)};
    if (!add)
        blueprint.fields.push_back(notes<HistoricalEra>(&HistoricalEra::notes));
    return blueprint;
}

RecordFormSpec technologySpec(bool add)
{
    auto blueprint = specFor<Technology>(add ? "addTechnologySheet" : "editTechnologySheet",
                                    add ? "New Technology" : "Edit Technology");
    blueprint.fields = {requiredText<Technology>("Technology Name", &Technology::name),
                   description<Technology>(&Technology::technologyDescription),
                   picker<Technology>("Classification", "Level", "levelField", &Technology::level, true),
                   picker<Technology>("Classification", "Category", "categoryField", &Technology::category, true)};
    // Availability and notes appear once the record exists; level and category are offered in both
    // forms because they classify it from the start.
    if (!add) {
        blueprint.fields.push_back(optionalText<Technology>(Type::line, "Details", "Availability", "availabilityField",
                                                       &Technology::availability));
        blueprint.fields.push_back(notes<Technology>(&Technology::notes));
    }
    return blueprint;
}

RecordFormSpec loreSpec(bool add)
{
    auto blueprint = specFor<WorldLore>(add ? "addLoreSheet" : "editLoreSheet", add ? "New Lore" : "Edit Lore");
    // Lore has a title where the other records have a name, and its summary takes the place of the
    // description. Both keep the shared object names.
    blueprint.fields = {requiredText<WorldLore>("Title", &WorldLore::title),
                   description<WorldLore>(&WorldLore::summary, "Summary")};
    // Added before the pickers so that the full text comes right after the summary. Its label is
    // empty because the section title already names it.
    if (!add)
        blueprint.fields.push_back(
            optionalText<WorldLore>(Type::editor, "Full Content", "", "fullContentField", &WorldLore::fullContent));
    blueprint.fields.push_back(picker<WorldLore>("Classification", "Type", "loreTypeField", &WorldLore::loreType, true));
    blueprint.fields.push_back(picker<WorldLore>("Classification", "Veracity", "veracityField", &WorldLore::veracity, false));
    // The same flag is offered in both forms under different section titles. The edit form has a
    // second toggle in that section, so both of its toggles must use the same title to stay
    // together.
    if (add) {
        blueprint.fields.push_back(
            toggle<WorldLore>("Story Relevance", "Plot Relevant", "plotRelevantField", &WorldLore::isPlotRelevant, false));
    } else {
        blueprint.fields.push_back(
            toggle<WorldLore>("Relevance", "Plot Relevant", "plotRelevantField", &WorldLore::isPlotRelevant, false));
        blueprint.fields.push_back(toggle<WorldLore>("Relevance", "Common Knowledge", "commonKnowledgeField",
                                                &WorldLore::isCommonKnowledge, true));
        blueprint.fields.push_back(notes<WorldLore>(&WorldLore::notes));
    }
    // Sets the height by type and not by position, since the position depends on the form. The add
    // form has no editor, so the loop changes nothing there.
    for (FormField& field : blueprint.fields)
        if (field.type == Type::editor)
            field.minHeight = 100;
    return blueprint;
}

// A field of the world's overview or rules: the nested record always exists after a save.
template <class S>
FormField nestedField(Type type, const char* section, const char* label, const char* objectName,
                      const char* placeholder, std::function<QVariant(const S&)> read,
                      std::function<void(S&, const QVariant&)> write, worldbuilding::Section<S> WorldSetting::*member)
{
    // The world keeps its overview and its rules as one optional value each, so a field for a
    // single part has to go through the whole. The read and write functions see just the nested
    // value, and the two functions built here fetch it from the world and put it back.
    FormField f;
    f.type = type;
    f.section = tf(section);
    f.label = tf(label);
    f.objectName = QString::fromLatin1(objectName);
    f.placeholder = *placeholder ? tf(placeholder) : QString();
    // The overview and rules fields all read as captioned controls, the one-line ones included.
    f.captionAbove = true;
    f.load = [read, member](const store::Record& r) {
        // A world without this section loads as an empty text, which also suits the comma lists,
        // as they are edited as text.
        const auto value = (static_cast<const WorldSetting&>(r).*member)();
        return value ? read(*value) : QVariant(QString());
    };
    f.store = [write, member](store::Record& r, const QVariant& v) {
        auto& setting = static_cast<WorldSetting&>(r);
        // Reading the current value first is what lets several fields share one section. If the
        // premise is stored and then the tone, the second call starts from a value that already
        // holds the premise. Starting from a new S each time would keep only the field stored
        // last.
        S value = (setting.*member)().value_or(S{});
        write(value, v);
        // The section is written back even when all its parts are absent. Saving blank fields on a
        // world without an overview therefore leaves it with an empty overview.
        setting.*member = std::optional<S>(value);
    };
    return f;
}

FormField overviewText(Type type, const char* label, const char* objectName, const char* placeholder,
                       std::optional<QString> WorldOverview::*member)
{
    // The parts of the nested value are plain optionals and not store fields, so they are read
    // without a call and assigned directly. The change reaches the store when nestedField assigns
    // the whole section.
    return nestedField<WorldOverview>(
        type, "World Overview", label, objectName, placeholder,
        [member](const WorldOverview& o) { return QVariant((o.*member).value_or(QString())); },
        [member](WorldOverview& o, const QVariant& v) { o.*member = typedOrAbsent(v); }, &WorldSetting::overview);
}

FormField overviewList(const char* label, const char* objectName, const char* placeholder,
                       std::optional<QStringList> WorldOverview::*member)
{
    // The control holds one line of text, so the list is joined for loading and split again for
    // storing. If no items are left, the part becomes absent.
    return nestedField<WorldOverview>(
        Type::commaList, "World Overview", label, objectName, placeholder,
        [member](const WorldOverview& o) { return QVariant(joined(o.*member)); },
        [member](WorldOverview& o, const QVariant& v) { o.*member = listOrAbsent(v); }, &WorldSetting::overview);
}

FormField rulesList(const char* label, const char* objectName, const char* placeholder,
                    std::optional<QStringList> WorldRules::*member)
{
    // The same conversion as in overviewList, but for the world's rules.
    return nestedField<WorldRules>(
        Type::commaList, "World Rules", label, objectName, placeholder,
        [member](const WorldRules& o) { return QVariant(joined(o.*member)); },
        [member](WorldRules& o, const QVariant& v) { o.*member = listOrAbsent(v); }, &WorldSetting::rules);
}

} // namespace

// Categories without a case, overview and connections among them, fall through to the form for a
// world. A new category with records of its own needs a case here and in editSpec; without one it
// would silently get the world form.
RecordFormSpec WorldbuildingForms::addSpec(WorldbuildingCategory category)
{
    switch (category) {
    case WorldbuildingCategory::species: return speciesSpec(true);
    case WorldbuildingCategory::languages: return languageSpec(true);
    case WorldbuildingCategory::magic: return magicSpec(true);
    case WorldbuildingCategory::cultures: return cultureSpec(true);
    case WorldbuildingCategory::religions: return religionSpec(true);
    case WorldbuildingCategory::factions: return factionSpec(true);
    case WorldbuildingCategory::geography: return regionSpec(true);
    case WorldbuildingCategory::history: return eraSpec(true);
    case WorldbuildingCategory::technology: return technologySpec(true);
    case WorldbuildingCategory::lore: return loreSpec(true);
    default: return addWorldSettingSpec();
    }
}

// The category has to match the record that will be edited, because the fields cast the record to
// the type of the spec without a check. In the default case the record must be a WorldSetting.
RecordFormSpec WorldbuildingForms::editSpec(WorldbuildingCategory category)
{
    switch (category) {
    case WorldbuildingCategory::species: return speciesSpec(false);
    case WorldbuildingCategory::languages: return languageSpec(false);
    case WorldbuildingCategory::magic: return magicSpec(false);
    case WorldbuildingCategory::cultures: return cultureSpec(false);
    case WorldbuildingCategory::religions: return religionSpec(false);
    case WorldbuildingCategory::factions: return factionSpec(false);
    case WorldbuildingCategory::geography: return regionSpec(false);
    case WorldbuildingCategory::history: return eraSpec(false);
    case WorldbuildingCategory::technology: return technologySpec(false);
    case WorldbuildingCategory::lore: return loreSpec(false);
    default: return editWorldSettingSpec();
    }
}

RecordFormSpec WorldbuildingForms::addWorldSettingSpec()
{
    auto blueprint = specFor<WorldSetting>("addWorldSettingSheet", "New World");
    // Unlike the other forms, a name of blanks alone cannot create a world.
    blueprint.nameTrimmed = true;
    auto tagline = optionalText<WorldSetting>(Type::line, "Basic Information", "Tagline", "taglineField",
                                              &WorldSetting::tagline, "Optional");
    // An editor with no visible label, as the section title stands above it. The accessible name
    // set below gives assistive technology something to announce in its place.
    auto summary = optionalText<WorldSetting>(Type::editor, "Description", "", "descriptionField",
                                              &WorldSetting::worldDescription);
    summary.minHeight = 160;
    summary.accessibleName = tf("World description");
    summary.styled = true;
    blueprint.fields = {requiredText<WorldSetting>("World Name", &WorldSetting::name), tagline, summary,
                   picker<WorldSetting>("Classification", "Genre", "genreField", &WorldSetting::genre, true),
                   picker<WorldSetting>("Classification", "Scale", "scaleField", &WorldSetting::scale, false)};
    blueprint.grouped = true;
    // The ideal size lies above the minimum in both directions, and a change to one should keep it
    // that way.
    blueprint.minimumSize = QSize(560, 540);
    blueprint.idealSize = QSize(600, 620);
    return blueprint;
}

RecordFormSpec WorldbuildingForms::editWorldSettingSpec()
{
    // This form leaves nameTrimmed, grouping and window sizes at their defaults; those settings
    // belong to the form for a new world.
    auto blueprint = specFor<WorldSetting>("editWorldSettingSheet", "Edit World");
    auto summary = optionalText<WorldSetting>(Type::editor, "Description", "", "descriptionField",
                                              &WorldSetting::worldDescription);
    summary.minHeight = 100;

    FormField secondary;
    secondary.type = Type::toggleSet;
    secondary.section = tf("Secondary Genres");
    secondary.objectName = QStringLiteral("secondaryGenresField");
    secondary.options = optionsOf<WorldGenre>(true);
    // Refers to the primary genre picker by its object name, which ties the two fields together.
    // If the picker in the list below is renamed, this text must change with it.
    secondary.excludeField = QStringLiteral("genreField");
    secondary.load = [](const store::Record& r) {
        QVariantList chosen;
        // A genre that is stored twice is loaded once: the numbers 2, 5, 2 become 2, 5.
        for (WorldGenre genre : static_cast<const WorldSetting&>(r).secondaryGenres())
            if (!chosen.contains(int(genre)))
                chosen << int(genre);
        return QVariant(chosen);
    };
    // The whole selection, in declaration order: a genre ticked before it became the primary
    // one stays among the secondary genres (its toggle is only hidden while it is the primary).
    secondary.store = [](store::Record& r, const QVariant& v) {
        auto& setting = static_cast<WorldSetting&>(r);
        const QVariantList chosen = v.toList();
        std::vector<WorldGenre> genres;
        // Walking through the enum and not through the selection fixes the order and removes
        // duplicates. Genres ticked in the order 5, 2 are saved in the order the enum declares
        // them, and a number that matches no genre is dropped.
        for (WorldGenre genre : allCases<WorldGenre>())
            if (chosen.contains(int(genre)))
                genres.push_back(genre);
        setting.secondaryGenres = genres;
    };

    auto premise = overviewText(Type::editor, "Premise", "premiseField", "", &WorldOverview::premise);
    premise.minHeight = 60;
    // Calls nestedField directly because it is the one part of the rules that is a single text;
    // rulesList handles lists.
    auto technologyLevel = nestedField<WorldRules>(
        Type::line, "World Rules", "Technology Level", "technologyLevelField", "General tech level description",
        [](const WorldRules& o) { return QVariant(o.technologyLevel.value_or(QString())); },
        [](WorldRules& o, const QVariant& v) { o.technologyLevel = typedOrAbsent(v); }, &WorldSetting::rules);
    auto worldNotes = optionalText<WorldSetting>(Type::editor, "Notes", "", "notesField", &WorldSetting::notes);
    worldNotes.minHeight = 80;

    // Fields of one section stand together, which is why the technology level sits among the rules
    // lists. The order in which the overview and rules fields are stored does not matter, since
    // each store starts from the section's current value.
    blueprint.fields = {
        requiredText<WorldSetting>("World Name", &WorldSetting::name),
        optionalText<WorldSetting>(Type::line, "Basic Information", "Tagline (optional)", "taglineField",
                                   &WorldSetting::tagline),
        summary,
        picker<WorldSetting>("Classification", "Genre", "genreField", &WorldSetting::genre, true),
        picker<WorldSetting>("Classification", "Scale", "scaleField", &WorldSetting::scale, false),
        secondary,
        premise,
        overviewText(Type::line, "Tone", "toneField", "e.g. Dark, Gritty, Hopeful, Whimsical", &WorldOverview::tone),
        overviewList("Themes (comma-separated)", "themesField", "e.g. Power, Redemption, Identity",
                     &WorldOverview::themes),
        overviewList("Central Conflicts (comma-separated)", "conflictsField", "e.g. Good vs Evil, Man vs Nature",
                     &WorldOverview::conflicts),
        overviewList("Inspirations (comma-separated)", "inspirationsField",
                     "e.g. The Lord of the Rings, Norse Mythology", &WorldOverview::inspirations),
        rulesList("Physics Rules (comma-separated)", "physicsRulesField", "How physics differs in this world",
                  &WorldRules::physicsRules),
        rulesList("Magic Rules (comma-separated)", "magicRulesField", "Fundamental magic laws", &WorldRules::magicRules),
        technologyLevel,
        rulesList("Social Norms (comma-separated)", "socialNormsField", "Universal social rules",
                  &WorldRules::socialNorms),
        rulesList("Taboos (comma-separated)", "taboosField", "Universal prohibitions", &WorldRules::taboos),
        rulesList("Unique Mechanics (comma-separated)", "uniqueMechanicsField", "Unique world mechanics",
                  &WorldRules::uniqueMechanics),
        worldNotes,
    };
    return blueprint;
}

namespace {
RecordFormDialog* present(RecordFormDialog* dialog)
{
    // The dialog deletes itself when it closes, so the returned pointer is valid until then and no
    // longer. A caller that keeps it should hold it in a QPointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() shows the dialog as window-modal and returns at once. The author has not entered
    // anything yet when the caller gets the dialog back, so results have to be taken from its
    // signals.
    dialog->open();
    return dialog;
}
} // namespace

// Builds a new spec for each call, so two dialogs share no field state. The ids and the default
// scope are passed on to the dialog, which decides where the new record is filed through the
// spec's place function.
RecordFormDialog* WorldbuildingForms::openAdd(QWidget* parent, store::ModelContext& context,
                                              WorldbuildingCategory category, std::optional<QString> documentId,
                                              std::optional<QString> seriesId, story::SeriesCreationScope defaultScope)
{
    return present(RecordFormDialog::add(context, addSpec(category), std::move(documentId), std::move(seriesId),
                                         defaultScope, parent));
}

// The dialog is still open when this returns, so the record and the context must outlive it. The
// category must name the type of the record, as explained at editSpec.
RecordFormDialog* WorldbuildingForms::openEdit(QWidget* parent, store::ModelContext& context,
                                               WorldbuildingCategory category, store::Record& record)
{
    return present(RecordFormDialog::edit(context, editSpec(category), record, parent));
}

// Does the same as openAdd for a world, without needing a category to select the form.
RecordFormDialog* WorldbuildingForms::openAddWorldSetting(QWidget* parent, store::ModelContext& context,
                                                          std::optional<QString> documentId,
                                                          std::optional<QString> seriesId,
                                                          story::SeriesCreationScope defaultScope)
{
    return present(RecordFormDialog::add(context, addWorldSettingSpec(), std::move(documentId), std::move(seriesId),
                                         defaultScope, parent));
}

// Taking a WorldSetting and not a plain Record lets the compiler check the match between record
// and form that openEdit leaves to its caller. The setting must stay alive until the dialog has
// closed.
RecordFormDialog* WorldbuildingForms::openEditWorldSetting(QWidget* parent, store::ModelContext& context,
                                                           WorldSetting& setting)
{
    return present(RecordFormDialog::edit(context, editWorldSettingSpec(), setting, parent));
}

} // namespace mirefell
