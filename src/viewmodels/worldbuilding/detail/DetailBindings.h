#pragma once
// The rows of a kind's load and commit table: one helper per buffer kind, each given the buffer's
// name and member pointers to the record value it edits. Each kind of value (an optional text,
// a comma list, a count) is loaded and written by one template whether it is a field of the
// record, a stored view or a member of a section value; only where it lives differs.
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

// Where a buffer's value is stored; a value kind is written once for every place. A field of
// the record:
template <class R, class T>
struct FieldAt {
    store::Field<T> R::*field;
    T read(const store::Record& r) const { return (as<R>(r).*field)(); }
    void write(store::Record& r, T value) const { (as<R>(r).*field) = std::move(value); }
    void addReadings(BufferBinding&) const {}
};

// A stored view of the record, decoded once per ReadPass:
template <class R, class View>
struct ViewAt {
    View R::*view;
    auto read(const store::Record& r) const { return cachedRead(as<R>(r).*view)->value; }
    template <class T>
    void write(store::Record& r, T value) const
    {
        (as<R>(r).*view) = std::move(value);
    }
    void addReadings(BufferBinding& b) const
    {
        b.unreadable = [view = view](const store::Record& r) { return cachedRead(as<R>(r).*view)->unreadable(); };
    }
};

// A member of a section value: absent while the section is, written by changing the stored
// section in place.
template <class R, class S, class T>
struct SectionMemberAt {
    Section<S> R::*section;
    std::optional<T> S::*member;
    std::optional<T> read(const store::Record& r) const
    {
        const auto reading = cachedRead(as<R>(r).*section);
        return reading->value ? (*reading->value).*member : std::nullopt;
    }
    template <class Edit>
    void change(store::Record& r, Edit&& edit) const
    {
        changeSection(r, section, [&](S& s) { edit(s.*member); });
    }
    void write(store::Record& r, std::optional<T> value) const
    {
        change(r, [&](std::optional<T>& stored) { stored = std::move(value); });
    }
    void addReadings(BufferBinding& b) const { sectionReading(b, section); }
};

template <class At>
BufferBinding optionalTextAt(const QString& key, BufferKind kind, At at)
{
    BufferBinding b;
    b.key = key;
    b.kind = kind;
    b.load = [at](const store::Record& r) { return textValue(at.read(r).value_or(QString())); };
    b.write = [at](store::Record& r, const BufferValue& v) { at.write(r, optionalText(v.text)); };
    b.storedText = [at](const store::Record& r) { return at.read(r); };
    at.addReadings(b);
    return b;
}

inline const QStringList& listItems(const QStringList& list)
{
    return list;
}
inline QStringList listItems(const std::optional<QStringList>& list)
{
    return list.value_or(QStringList());
}

// A comma-list buffer; `stored` turns the buffer's text into what is stored.
template <class At, class Stored>
BufferBinding listAt(const QString& key, BufferKind kind, At at, Stored stored)
{
    BufferBinding b;
    b.key = key;
    b.kind = kind;
    b.load = [at](const store::Record& r) { return textValue(joinedList(listItems(at.read(r)))); };
    b.write = [at, stored](store::Record& r, const BufferValue& v) { at.write(r, stored(v.text)); };
    b.storedList = [at](const store::Record& r) -> std::optional<QStringList> { return at.read(r); };
    at.addReadings(b);
    return b;
}

template <class R, class T>
BufferBinding scalarAt(const QString& key, BufferKind kind, store::Field<T> R::*field, T BufferValue::*slot)
{
    BufferBinding b;
    b.key = key;
    b.kind = kind;
    b.load = [field, slot](const store::Record& r) {
        BufferValue v;
        v.*slot = (as<R>(r).*field)();
        return v;
    };
    b.write = [field, slot](store::Record& r, const BufferValue& v) { (as<R>(r).*field) = v.*slot; };
    return b;
}

inline std::optional<QString> countText(std::optional<qint64> count)
{
    return count ? std::optional<QString>(QString::number(*count)) : std::nullopt;
}

// A count shown as its decimal text, the empty text where `readCount` gives none.
template <class ReadCount>
void countReadings(BufferBinding& b, ReadCount readCount)
{
    b.load = [readCount](const store::Record& r) { return textValue(countText(readCount(r)).value_or(QString())); };
    b.storedText = [readCount](const store::Record& r) { return countText(readCount(r)); };
}

} // namespace detail

// An optional text of the record.
template <class R>
BufferBinding text(const QString& key, store::Field<std::optional<QString>> R::*field)
{
    return detail::optionalTextAt(key, BufferKind::text, detail::FieldAt<R, std::optional<QString>>{field});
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
    return detail::scalarAt(key, BufferKind::flag, field, &BufferValue::flag);
}

template <class R>
BufferBinding number(const QString& key, store::Field<qint64> R::*field)
{
    return detail::scalarAt(key, BufferKind::number, field, &BufferValue::number);
}

// A whole number edited as text ("+12", "-3"): 0 shows as the empty text. The text is read as a
// base-10 whole number with an optional sign and nothing around it, within 64 bits (the empty
// text reads as 0); a text that does not read as one gives none.
std::optional<qint64> wholeNumberFromText(const QString& text);

template <class R>
BufferBinding wholeNumber(const QString& key, store::Field<qint64> R::*field)
{
    BufferBinding b;
    b.key = key;
    b.kind = BufferKind::numberText;
    detail::countReadings(b, [field](const store::Record& r) -> std::optional<qint64> {
        const qint64 n = (as<R>(r).*field)();
        return n == 0 ? std::nullopt : std::optional<qint64>(n);
    });
    // A text that is no whole number ("12a", " 12", "1.5") stores 0, without a message.
    b.write = [field](store::Record& r, const BufferValue& v) {
        (as<R>(r).*field) = wholeNumberFromText(v.text).value_or(0);
    };
    return b;
}

// A list of texts stored even when empty.
template <class R>
BufferBinding list(const QString& key, TextList R::*view)
{
    return detail::listAt(key, BufferKind::recordList, detail::ViewAt<R, TextList>{view},
                          [](const QString& text) { return commaListItems(text); });
}

// An optional text inside a section value.
template <class R, class S>
BufferBinding sectionText(const QString& key, Section<S> R::*section, std::optional<QString> S::*member)
{
    return detail::optionalTextAt(key, BufferKind::sectionText, detail::SectionMemberAt<R, S, QString>{section, member});
}

// An optional list inside a section value; nothing left after the comma rule stores absent.
template <class R, class S>
BufferBinding sectionList(const QString& key, Section<S> R::*section, std::optional<QStringList> S::*member)
{
    return detail::listAt(key, BufferKind::sectionList, detail::SectionMemberAt<R, S, QStringList>{section, member},
                          [](const QString& text) { return optionalList(text); });
}

// The names of a text map inside a section value, edited as a comma list sorted by Unicode
// scalar value. Writing keeps the stored text of every name that stays, gives a new name the
// empty text, and stores no map when no name is left.
template <class R, class S>
BufferBinding mapKeys(const QString& key, Section<S> R::*section, std::optional<std::map<QString, QString>> S::*member)
{
    using Map = std::map<QString, QString>;
    const detail::SectionMemberAt<R, S, Map> at{section, member};
    BufferBinding b;
    b.key = key;
    b.kind = BufferKind::mapKeys;
    b.load = [at](const store::Record& r) {
        QStringList names;
        if (const std::optional<Map> map = at.read(r))
            for (const auto& entry : *map)
                names << entry.first;
        std::sort(names.begin(), names.end(), scalarLess);
        return textValue(joinedList(names));
    };
    b.write = [at](store::Record& r, const BufferValue& v) {
        at.change(r, [&](std::optional<Map>& storedMap) {
            const QStringList names = commaListItems(v.text);
            if (names.isEmpty()) {
                storedMap = std::nullopt;
                return;
            }
            const Map stored = storedMap.value_or(Map{});
            Map map;
            for (const QString& n : names) {
                const auto it = stored.find(n);
                map.emplace(n, it == stored.end() ? QString() : it->second);
            }
            storedMap = std::move(map);
        });
    };
    b.storedMap = [at](const store::Record& r) { return at.read(r); };
    at.addReadings(b);
    return b;
}

// An optional whole number inside a section value, edited as its decimal text. It is stored
// when the text reads as a whole number (as wholeNumberFromText reads one) of at least `minimum`
// (when given), else absent; the empty text is absent too.
template <class R, class S>
BufferBinding sectionCount(const QString& key, Section<S> R::*section, std::optional<qint64> S::*member,
                           std::optional<qint64> minimum = std::nullopt)
{
    const detail::SectionMemberAt<R, S, qint64> at{section, member};
    BufferBinding b;
    b.key = key;
    b.kind = BufferKind::sectionText;
    detail::countReadings(b, [at](const store::Record& r) { return at.read(r); });
    b.write = [at, minimum](store::Record& r, const BufferValue& v) {
        std::optional<qint64> number = v.text.isEmpty() ? std::nullopt : wholeNumberFromText(v.text);
        if (number && minimum && *number < *minimum)
            number.reset();
        at.write(r, number);
    };
    at.addReadings(b);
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
    detail::ViewAt<R, ItemList<Item>>{list}.addReadings(b);
    return b;
}

} // namespace mirefell::worldbuilding::bind
