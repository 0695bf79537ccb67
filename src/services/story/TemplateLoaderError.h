#pragma once
// The failures of the worldbuilding template loader, with the text shown for each. The loading
// rules skip whatever cannot be read and fall back to the built-in set, so no operation of the
// loader produces one today; callers still handle it as the loader's failure type.

#include <QString>

namespace mirefell {

struct TemplateLoaderError {
    enum class Kind { manifestNotFound, invalidTemplateFormat, templateNotFound };
    Kind kind = Kind::invalidTemplateFormat;
    QString templateId; // templateNotFound: the id asked for

    static TemplateLoaderError manifestNotFound() { return {Kind::manifestNotFound, {}}; }
    static TemplateLoaderError invalidTemplateFormat() { return {Kind::invalidTemplateFormat, {}}; }
    static TemplateLoaderError templateNotFound(QString id) { return {Kind::templateNotFound, std::move(id)}; }

    // "Template manifest not found", "Invalid template format", "Template not found: <id>".
    QString description() const;

    bool operator==(const TemplateLoaderError&) const = default;
};

} // namespace mirefell
