/*
 * Gives the JSON documents their shape in memory: plain structs nested by value, from a template
 * down through its sections to their fields, with a manifest and its entries as a second, separate
 * tree. Each struct lists its members in MIREFELL_JSON_FIELDS, and each enum has an EnumTable
 * specialisation that ties its enumerators to the texts used in the files. The types come in
 * dependency order, because a struct held by value, and an enum's table, must be declared before
 * the struct that uses them.
 */
#pragma once
// Worldbuilding templates: questionnaires for one kind of worldbuilding material (ordered
// sections of typed fields, graded writing prompts, worked examples, search tags), kept as JSON
// documents among the program's resources and listed by an optional manifest. Reading is
// strict: a required key that is missing, null or of the wrong type, or an enumerated text
// outside its table, makes the whole document unreadable; unknown keys are ignored. Values are
// carried as read (no checks of `isRequired`, `options` or `validation`, no sorting by `order`).

#include "platform/KeyedJson.h"
#include "platform/RawEnum.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace mirefell {

enum class TemplateCategory { character, culture, magic, geography, faction, technology, religion, history, lore, general };

template <>
struct EnumTable<TemplateCategory> {
    // The first text is the spelling used in the documents; changing one makes the documents that
    // hold the old spelling unreadable. The other two are a title and an icon name, so "magic" in
    // a file goes with the title "Magic Systems".
    static constexpr EnumCase<TemplateCategory> cases[] = {
        {TemplateCategory::character, "character", "Characters", "person.fill"},
        {TemplateCategory::culture, "culture", "Cultures", "person.3.fill"},
        {TemplateCategory::magic, "magic", "Magic Systems", "wand.and.stars"},
        {TemplateCategory::geography, "geography", "Geography", "map.fill"},
        {TemplateCategory::faction, "faction", "Factions", "flag.fill"},
        {TemplateCategory::technology, "technology", "Technology", "gearshape.2.fill"},
        {TemplateCategory::religion, "religion", "Religions", "sun.max.fill"},
        {TemplateCategory::history, "history", "History", "clock.arrow.circlepath"},
        {TemplateCategory::lore, "lore", "Lore", "book.fill"},
        {TemplateCategory::general, "general", "General", "doc.text.fill"},
    };
};

enum class TemplateFieldType { text, textarea, select, multiSelect, number, toggle, list, tags, relationship };

template <>
struct EnumTable<TemplateFieldType> {
    // The texts need not match the enumerators: multiSelect is "multi_select", and a file that
    // says "multiSelect" fails to read.
    static constexpr EnumCase<TemplateFieldType> cases[] = {
        {TemplateFieldType::text, "text"},           {TemplateFieldType::textarea, "textarea"},
        {TemplateFieldType::select, "select"},       {TemplateFieldType::multiSelect, "multi_select"},
        {TemplateFieldType::number, "number"},       {TemplateFieldType::toggle, "toggle"},
        {TemplateFieldType::list, "list"},           {TemplateFieldType::tags, "tags"},
        {TemplateFieldType::relationship, "relationship"},
    };
};

enum class PromptDifficulty { basic, intermediate, advanced };

template <>
struct EnumTable<PromptDifficulty> {
    static constexpr EnumCase<PromptDifficulty> cases[] = {
        {PromptDifficulty::basic, "basic"},
        {PromptDifficulty::intermediate, "intermediate"},
        {PromptDifficulty::advanced, "advanced"},
    };
};

struct FieldValidation {
    // Each limit is optional, which keeps an absent limit apart from a limit of zero: a minLength
    // of 0 is a value, no minLength is std::nullopt.
    std::optional<qint64> minLength;
    std::optional<qint64> maxLength;
    std::optional<qint64> minValue;
    std::optional<qint64> maxValue;
    std::optional<QString> pattern;
    MIREFELL_JSON_FIELDS(FieldValidation, minLength, maxLength, minValue, maxValue, pattern)
};

struct TemplateField {
    QString id;
    QString label;
    std::optional<QString> placeholder;
    std::optional<QString> helpText;
    TemplateFieldType fieldType = TemplateFieldType::text;
    bool isRequired = false;
    // No list and an empty list stay distinct here, and neither is refused for a select field, so
    // code that offers the choices must handle both.
    std::optional<QStringList> options;
    std::optional<FieldValidation> validation;
    MIREFELL_JSON_FIELDS(TemplateField, id, label, placeholder, helpText, fieldType, isRequired, options, validation)
};

struct TemplateSection {
    QString id;
    QString title;
    std::optional<QString> description;
    std::vector<TemplateField> fields;
    bool isOptional = false;
    // The sections stay in the sequence they were read in, whatever this says: orders 2 and 1
    // remain in that sequence until a caller sorts them.
    qint64 order = 0;
    MIREFELL_JSON_FIELDS(TemplateSection, id, title, description, fields, isOptional, order)
};

struct TemplatePrompt {
    QString id;
    QString question;
    QString category; // free text
    PromptDifficulty difficulty = PromptDifficulty::basic;
    std::optional<QStringList> followUp;
    MIREFELL_JSON_FIELDS(TemplatePrompt, id, question, category, difficulty, followUp)
};

struct TemplateExample {
    QString id;
    QString name;
    QString description;
    std::optional<QString> source;
    MIREFELL_JSON_FIELDS(TemplateExample, id, name, description, source)
};

struct WorldbuildingTemplate {
    QString id;
    QString version;
    QString name;
    QString description;
    TemplateCategory category = TemplateCategory::general;
    std::optional<QString> genre;
    std::vector<TemplateSection> sections;
    std::vector<TemplatePrompt> prompts;
    std::optional<std::vector<TemplateExample>> examples;
    QStringList tags;
    // Both dates are kept as the text found in the document, so a malformed date does not make the
    // reading fail, and comparing two of them compares strings.
    QString createdAt;
    QString updatedAt;
    MIREFELL_JSON_FIELDS(WorldbuildingTemplate, id, version, name, description, category, genre, sections, prompts,
                         examples, tags, createdAt, updatedAt)
};

struct TemplateEntry {
    QString id;
    QString filename;
    // An unknown category here does not stop the manifest from being read, whereas the same text
    // in WorldbuildingTemplate::category makes the template unreadable.
    QString category; // free text
    QString version;
    std::optional<QString> checksum;
    MIREFELL_JSON_FIELDS(TemplateEntry, id, filename, category, version, checksum)
};

struct TemplateManifest {
    QString version;
    QString lastUpdated;
    std::vector<TemplateEntry> templates;
    MIREFELL_JSON_FIELDS(TemplateManifest, version, lastUpdated, templates)
};

} // namespace mirefell
