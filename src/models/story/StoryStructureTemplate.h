#pragma once

#include "platform/KeyedJson.h"

#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace mirefell {

// One guided prompt of a template section. Its id is the key under which a plan stores the
// answer, unique across the whole template.
struct StoryStructureTemplateField {
    QString id;
    QString label;
    QString placeholder;

    MIREFELL_JSON_FIELDS(StoryStructureTemplateField, id, label, placeholder)
};

struct StoryStructureTemplateSection {
    QString id;
    QString title;
    QString guidance;
    std::vector<StoryStructureTemplateField> fields; // empty for the card section of a card template

    MIREFELL_JSON_FIELDS(StoryStructureTemplateSection, id, title, guidance, fields)
};

// A named planning method: sections of guided fields, or (supportsCards) a board of story cards.
// Plans keep their template's JSON form as a snapshot, so that form and every id in it are a
// stored format. Decoding is strict: every key at every level is required with its JSON type.
struct StoryStructureTemplate {
    QString id;
    QString version;
    QString name;
    QString summary;
    QString symbol;
    QString resourceLabel;
    QString resourceURL;
    bool supportsCards = false;
    std::vector<StoryStructureTemplateSection> sections;

    // The article link, only when the address parses and its scheme is exactly "https".
    std::optional<QUrl> learningURL() const;
    // Every field of every section, in order.
    std::vector<StoryStructureTemplateField> allFields() const;

    MIREFELL_JSON_FIELDS(StoryStructureTemplate, id, version, name, summary, symbol, resourceLabel, resourceURL,
                         supportsCards, sections)
};

} // namespace mirefell
