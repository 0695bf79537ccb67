#pragma once
// The rows of a kind's load and commit table: one helper per buffer kind, each given the buffer's
// name and member pointers to the record value it edits.
//
//     using namespace worldbuilding::bind;
//     std::vector<BufferBinding> table{
//         text("editDescription", &Culture::cultureDescription),
//         list("editAlternateNames", &Culture::alternateNamesList),
//         sectionList("editVirtues", &Culture::values, &CulturalValues::virtues),
//         items<Religion, Deity>("editDeities", &Religion::deities, "name"),
//         ...};
//
// The comma rule is commaListItems (models/worldbuilding/CommaList.h); lists load joined with ", ".
// A section is changed in place: the stored section (or an empty one when there is none, or
// when it does not decode) with the one field set, so the section's fields without a buffer
// (such as a culture's attitudes) keep their stored values.

#include "models/worldbuilding/CommaList.h"
#include "models/worldbuilding/WorldbuildingRecord.h"
#include "viewmodels/worldbuilding/detail/EditBufferSet.h"

#include <QRegularExpression>

#include <algorithm>
#include <type_traits>

namespace mirefell::worldbuilding::bind {

template <class R>
const R& as(const store::Record& record)
{
    return static_cast<const R&>(record);
}
template <class R>
R& as(store::Record& record)
{
    return static_cast<R&>(record);
}

// One decoding of a stored view, shared within a ReadPass; whether the bytes were unreadable is
// worked out only when asked.
template <class View>
struct ViewReading {
    std::remove_cvref_t<decltype(std::declval<const View&>()())> value;
    const View* view = nullptr;
    mutable std::optional<bool> unreadableBytes;
    bool unreadable() const
    {
        if (!unreadableBytes) {
            // Something decoded means the bytes read; only an empty reading needs a second look.
            bool decodedSomething;
            if constexpr (requires { value.has_value(); })
                decodedSomething = value.has_value();
            else
                decodedSomething = !value.empty();
            unreadableBytes = !decodedSomething && view->isUnreadable();
        }
        return *unreadableBytes;
    }
};

template <class View>
std::shared_ptr<const ViewReading<View>> cachedRead(const View& view)
{
    auto make = [&view] {
        auto reading = std::make_shared<ViewReading<View>>();
        reading->value = view();
        reading->view = &view;
        return reading;
    };
    if (!ReadPass::active())
        return make();
    std::shared_ptr<const void>& slot = ReadPass::readings()[&view];
    if (!slot)
        slot = make();
    return std::static_pointer_cast<const ViewReading<View>>(slot);
}

inline std::optional<QString> optionalText(const QString& buffer)
{
    return buffer.isEmpty() ? std::nullopt : std::optional<QString>(buffer);
}
inline std::optional<QStringList> optionalList(const QString& buffer)
{
    QStringList items = commaListItems(buffer);
    return items.isEmpty() ? std::nullopt : std::optional<QStringList>(std::move(items));
}

// An optional text of the record.
template <class R>
BufferBinding text(const QString& key, store::Field<std::optional<QString>> R::*field)
{
    BufferBinding b;
    b.key = key;
    b.kind = BufferKind::text;
    b.load = [field](const store::Record& r) { return textValue((as<R>(r).*field)().value_or(QString())); };
    b.write = [field](store::Record& r, const BufferValue& v) { (as<R>(r).*field) = optionalText(v.text); };
    b.storedText = [field](const store::Record& r) { return (as<R>(r).*field)(); };
    return b;
}

// The record's required name (or title).
template <class R>
BufferBinding name(const QString& key, store::Field<QString> R::*field)
{
    BufferBinding b;
    b.key = key;
    b.kind = BufferKind::name;
    b.load = [field](const store::Record& r) { return textValue((as<R>(r).*field)()); };
    b.write = [field](store::Record& r, const BufferValue& v) { (as<R>(r).*field) = v.text; };
    b.storedText = [field](const store::Record& r) { return std::optional<QString>((as<R>(r).*field)()); };
    return b;
}

// A stored kind's raw text.
template <class R>
BufferBinding raw(const QString& key, store::Field<QString> R::*field)
{
    BufferBinding b = name(key, field);
    b.kind = BufferKind::raw;
    return b;
}

template <class R>
BufferBinding flag(const QString& key, store::Field<bool> R::*field)
{
    BufferBinding b;
    b.key = key;
    b.kind = BufferKind::flag;
    b.load = [field](const store::Record& r) {
        BufferValue v;
        v.flag = (as<R>(r).*field)();
        return v;
    };
    b.write = [field](store::Record& r, const BufferValue& v) { (as<R>(r).*field) = v.flag; };
    return b;
}

template <class R>
BufferBinding number(const QString& key, store::Field<qint64> R::*field)
{
    BufferBinding b;
    b.key = key;
    b.kind = BufferKind::number;
    b.load = [field](const store::Record& r) {
        BufferValue v;
        v.number = (as<R>(r).*field)();
        return v;
    };
    b.write = [field](store::Record& r, const BufferValue& v) { (as<R>(r).*field) = v.number; };
    return b;
}

// A whole number edited as text ("+12", "-3"): 0 shows as the empty text and the empty text
// stores 0. Any other text must be a base-10 whole number with an optional sign and nothing
// around it, within 64 bits; anything else is invalid and never written.
std::optional<qint64> wholeNumberFromText(const QString& text);

template <class R>
BufferBinding wholeNumber(const QString& key, store::Field<qint64> R::*field)
{
    BufferBinding b;
    b.key = key;
    b.kind = BufferKind::numberText;
    b.load = [field](const store::Record& r) {
        const qint64 n = (as<R>(r).*field)();
        return textValue(n == 0 ? QString() : QString::number(n));
    };
    b.write = [field](store::Record& r, const BufferValue& v) {
        if (const auto n = wholeNumberFromText(v.text))
            (as<R>(r).*field) = *n;
    };
    b.valid = [](const BufferValue& v) { return wholeNumberFromText(v.text).has_value(); };
    b.storedText = [field](const store::Record& r) -> std::optional<QString> {
        const qint64 n = (as<R>(r).*field)();
        return n == 0 ? std::nullopt : std::optional<QString>(QString::number(n));
    };
    return b;
}

// A list of texts stored even when empty.
template <class R>
BufferBinding list(const QString& key, TextList R::*view)
{
    BufferBinding b;
    b.key = key;
    b.kind = BufferKind::recordList;
    b.load = [view](const store::Record& r) { return textValue(joinedList(cachedRead(as<R>(r).*view)->value)); };
    b.write = [view](store::Record& r, const BufferValue& v) { (as<R>(r).*view) = commaListItems(v.text); };
    b.unreadable = [view](const store::Record& r) { return cachedRead(as<R>(r).*view)->unreadable(); };
    b.storedList = [view](const store::Record& r) { return std::optional<QStringList>(cachedRead(as<R>(r).*view)->value); };
    return b;
}

namespace detail {
template <class R, class S>
void sectionReading(BufferBinding& b, Section<S> R::*section)
{
    b.unreadable = [section](const store::Record& r) { return cachedRead(as<R>(r).*section)->unreadable(); };
    b.sectionPresent = [section](const store::Record& r) { return cachedRead(as<R>(r).*section)->value.has_value(); };
}
template <class R, class S, class Change>
void changeSection(store::Record& r, Section<S> R::*section, Change&& change)
{
    S value = (as<R>(r).*section)().value_or(S{});
    change(value);
    (as<R>(r).*section) = std::optional<S>(std::move(value));
}
} // namespace detail

// An optional text inside a section value.
template <class R, class S>
BufferBinding sectionText(const QString& key, Section<S> R::*section, std::optional<QString> S::*member)
{
    BufferBinding b;
    b.key = key;
    b.kind = BufferKind::sectionText;
    b.load = [section, member](const store::Record& r) {
        const auto reading = cachedRead(as<R>(r).*section);
        const auto& value = reading->value;
        return textValue(value ? ((*value).*member).value_or(QString()) : QString());
    };
    b.write = [section, member](store::Record& r, const BufferValue& v) {
        detail::changeSection(r, section, [&](S& s) { s.*member = optionalText(v.text); });
    };
    b.storedText = [section, member](const store::Record& r) -> std::optional<QString> {
        const auto reading = cachedRead(as<R>(r).*section);
        const auto& value = reading->value;
        return value ? (*value).*member : std::nullopt;
    };
    detail::sectionReading(b, section);
    return b;
}

// An optional list inside a section value; nothing left after the comma rule stores absent.
template <class R, class S>
BufferBinding sectionList(const QString& key, Section<S> R::*section, std::optional<QStringList> S::*member)
{
    BufferBinding b;
    b.key = key;
    b.kind = BufferKind::sectionList;
    b.load = [section, member](const store::Record& r) {
        const auto reading = cachedRead(as<R>(r).*section);
        const auto& value = reading->value;
        return textValue(value ? joinedList(((*value).*member).value_or(QStringList())) : QString());
    };
    b.write = [section, member](store::Record& r, const BufferValue& v) {
        detail::changeSection(r, section, [&](S& s) { s.*member = optionalList(v.text); });
    };
    b.storedList = [section, member](const store::Record& r) -> std::optional<QStringList> {
        const auto reading = cachedRead(as<R>(r).*section);
        const auto& value = reading->value;
        return value ? (*value).*member : std::nullopt;
    };
    detail::sectionReading(b, section);
    return b;
}

// The names of a text map inside a section value, edited as a comma list sorted by Unicode
// scalar value. Writing keeps the stored text of every name that stays, gives a new name the
// empty text, and stores no map when no name is left.
template <class R, class S>
BufferBinding mapKeys(const QString& key, Section<S> R::*section, std::optional<std::map<QString, QString>> S::*member)
{
    BufferBinding b;
    b.key = key;
    b.kind = BufferKind::mapKeys;
    b.load = [section, member](const store::Record& r) {
        const auto reading = cachedRead(as<R>(r).*section);
        const auto& value = reading->value;
        QStringList names;
        if (value && (*value).*member)
            for (const auto& entry : *((*value).*member))
                names << entry.first;
        std::sort(names.begin(), names.end(), scalarLess);
        return textValue(joinedList(names));
    };
    b.write = [section, member](store::Record& r, const BufferValue& v) {
        detail::changeSection(r, section, [&](S& s) {
            const QStringList names = commaListItems(v.text);
            if (names.isEmpty()) {
                s.*member = std::nullopt;
                return;
            }
            const std::map<QString, QString> stored = (s.*member).value_or(std::map<QString, QString>{});
            std::map<QString, QString> map;
            for (const QString& n : names) {
                const auto it = stored.find(n);
                map.emplace(n, it == stored.end() ? QString() : it->second);
            }
            s.*member = std::move(map);
        });
    };
    b.storedMap = [section, member](const store::Record& r) -> std::optional<std::map<QString, QString>> {
        const auto reading = cachedRead(as<R>(r).*section);
        const auto& value = reading->value;
        return value ? (*value).*member : std::nullopt;
    };
    detail::sectionReading(b, section);
    return b;
}

// The decimal whole number a count buffer holds: an optional sign and digits only, no blanks,
// within 64 bits; anything else is no number.
inline std::optional<qint64> wholeNumber(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^[+-]?[0-9]+$"));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// An optional whole number inside a section value, edited as its decimal text. It is stored
// when the text reads as a whole number of at least `minimum` (when given), else absent.
template <class R, class S>
BufferBinding sectionCount(const QString& key, Section<S> R::*section, std::optional<qint64> S::*member,
                           std::optional<qint64> minimum = std::nullopt)
{
    BufferBinding b;
    b.key = key;
    b.kind = BufferKind::sectionText;
    b.load = [section, member](const store::Record& r) {
        const auto reading = cachedRead(as<R>(r).*section);
        const auto& value = reading->value;
        return textValue(value && (*value).*member ? QString::number(*((*value).*member)) : QString());
    };
    b.write = [section, member, minimum](store::Record& r, const BufferValue& v) {
        detail::changeSection(r, section, [&](S& s) {
            std::optional<qint64> number = wholeNumber(v.text);
            if (number && minimum && *number < *minimum)
                number.reset();
            s.*member = number;
        });
    };
    b.storedText = [section, member](const store::Record& r) -> std::optional<QString> {
        const auto reading = cachedRead(as<R>(r).*section);
        const auto& value = reading->value;
        if (!value || !((*value).*member))
            return std::nullopt;
        return QString::number(*((*value).*member));
    };
    detail::sectionReading(b, section);
    return b;
}

// Nested items, held as JSON objects while editing; an item whose `keepKey` text is empty is
// left out when written (with no keep key every item is kept). The stored order is kept.
template <class R, class Item>
BufferBinding items(const QString& key, ItemList<Item> R::*list, const QString& keepKey)
{
    BufferBinding b;
    b.key = key;
    b.kind = BufferKind::items;
    b.keepKey = keepKey;
    auto readItems = [list](const store::Record& r) {
        std::vector<json::OrderedJson> out;
        const auto reading = cachedRead(as<R>(r).*list);
        for (const Item& item : reading->value)
            out.push_back(json::encodeValue<Item, json::OrderedJson>(item));
        return out;
    };
    b.load = [readItems](const store::Record& r) {
        BufferValue v;
        v.items = readItems(r);
        return v;
    };
    b.storedItems = readItems;
    b.write = [list, keepKey](store::Record& r, const BufferValue& v) {
        const std::string keep = keepKey.toStdString();
        std::vector<Item> kept;
        for (const json::OrderedJson& item : v.items) {
            if (!keep.empty()) {
                const auto it = item.find(keep);
                if (it == item.end() || !it->is_string() || it->get<std::string>().empty())
                    continue;
            }
            try {
                // Fields the cards never set (a relation's target id, say) take the item's
                // defaults instead of making the whole item undecodable.
                json::OrderedJson full = json::encodeValue<Item, json::OrderedJson>(Item{});
                for (auto field = item.begin(); field != item.end(); ++field)
                    full[field.key()] = field.value();
                kept.push_back(json::decodeValue<Item>(json::Json::parse(full.dump())));
            } catch (const std::exception&) {
                // An item the cards cannot produce; nothing of it is stored.
            }
        }
        (as<R>(r).*list) = kept;
    };
    b.unreadable = [list](const store::Record& r) { return cachedRead(as<R>(r).*list)->unreadable(); };
    return b;
}

} // namespace mirefell::worldbuilding::bind
