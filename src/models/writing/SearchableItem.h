#pragma once

// What one hit of the search palette shows (title, subtitle, icon), the group it belongs to and
// what choosing it needs (the record's id, its document, or a command's navigation key). Hits are
// plain immutable values, made when the palette rebuilds its results and never stored.

#include "platform/RawEnum.h"

#include <optional>

namespace mirefell {

// The raw value is also the group's label shown to the author.
enum class SearchCategory { characters, timeline, worldbuilding, documents, chapters, scenes, commands };

template <>
struct EnumTable<SearchCategory> {
    static constexpr EnumCase<SearchCategory> cases[] = {
        {SearchCategory::characters, "Characters", "Characters", "person.fill"},
        {SearchCategory::timeline, "Timeline", "Timeline", "calendar.circle.fill"},
        {SearchCategory::worldbuilding, "Worldbuilding", "Worldbuilding", "globe.fill"},
        {SearchCategory::documents, "Documents", "Documents", "doc.fill"},
        {SearchCategory::chapters, "Chapters", "Chapters", "book.fill"},
        {SearchCategory::scenes, "Scenes", "Scenes", "film.fill"},
        {SearchCategory::commands, "Commands", "Commands", "command"},
    };
};

// One hit; the palette holds hits of every kind through this interface and tells them apart by
// `category()`.
class SearchableItem {
public:
    virtual ~SearchableItem() = default;

    virtual QString id() const = 0;
    virtual QString title() const = 0;
    virtual QString subtitle() const = 0;
    virtual QString icon() const = 0;
    virtual SearchCategory category() const = 0;
    // The document the hit belongs to, when it belongs to one.
    virtual std::optional<QString> documentId() const = 0;
    virtual std::optional<QString> documentName() const = 0;
    // The navigation key of a command; absent for every other kind.
    virtual std::optional<QString> navigationId() const = 0;

protected:
    SearchableItem() = default;
    SearchableItem(const SearchableItem&) = default;
    SearchableItem& operator=(const SearchableItem&) = default;
};

} // namespace mirefell
