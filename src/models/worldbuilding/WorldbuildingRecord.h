#pragma once

// What every worldbuilding record shares (world settings, magic systems, cultures, religions,
// factions, regions, eras, technologies, lore, languages, species and connections):
//
//  - scope: `documentId` names the book the record belongs to; without one, `series` names the
//    series whose bible holds it. The series declares the inverse list (`sharedCultures`, ...)
//    with the delete rule nullify, so deleting a series only clears the link. The record does not
//    check the combination: that is the scope transfer's business.
//  - `createdAt` then `updatedAt`, each read from the clock at creation; nothing in a record
//    changes them afterwards (whoever edits a record stamps `updatedAt` itself).
//  - kinds stored as raw text in a `...Raw` field, read through a `Kind<E>` view: exact,
//    case-sensitive match, anything else reads as the kind's default case (`DefaultCase<E>`),
//    which is also the raw field's value at creation and the initializer's default. Reading
//    never rewrites the stored text.
//  - lists, item lists, lists of kinds and optional sections stored as JSON bytes, read and
//    written through the views below: absent or unreadable bytes read as the empty list or as no
//    section without being rewritten; writing encodes the whole value (an empty list as [], no
//    section as null); a value that cannot be encoded stores the field absent. `isUnreadable()`
//    tells bytes that are there but do not decode from absent or empty ones, so an editor can
//    keep them instead of overwriting them with the empty value it was shown.
//  - linked-record ids as JSON arrays of id texts (idList / idListData), never links: nothing
//    checks that the ids exist.
//
// A record declares its fields in its own order and a view per typed accessor:
//
//     store::Field<QString> governmentTypeRaw{this, "governmentTypeRaw", worldbuilding::defaultRaw<GovernmentType>()};
//     store::Field<std::optional<QByteArray>> valuesData{this, "valuesData"};
//     MIREFELL_WORLDBUILDING_SCOPE
//     worldbuilding::Kind<GovernmentType> governmentType{governmentTypeRaw};
//     worldbuilding::Section<CulturalValues> values{valuesData};
//
// and then reads `culture.governmentType()` and writes `culture.governmentType = GovernmentType::republic`.
// No view touches `updatedAt`.

#include "platform/KeyedJson.h"
#include "platform/RawEnum.h"
#include "platform/Uuid.h"
#include "platform/store/Record.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace mirefell {

class WritingSeries;

namespace worldbuilding {

// The default case of a worldbuilding kind, specialised beside the kind:
//     template <> struct DefaultCase<GovernmentType> { static constexpr auto value = GovernmentType::monarchy; };
template <class E>
struct DefaultCase;

template <class E>
QString defaultRaw()
{
    return toRaw(DefaultCase<E>::value);
}

using DataField = store::Field<std::optional<QByteArray>>;

// A stored kind read through its typed view.
template <class E>
class Kind {
public:
    explicit Kind(store::Field<QString>& raw) : m_raw(raw) {}
    Kind(const Kind&) = delete;
    Kind& operator=(const Kind&) = delete;

    E operator()() const { return rawOr(m_raw.get(), DefaultCase<E>::value); }
    E get() const { return (*this)(); }
    Kind& operator=(E value)
    {
        m_raw = toRaw(value);
        return *this;
    }

private:
    store::Field<QString>& m_raw;
};

// How a JSON view turns stored bytes into its value and back.
template <class L>
struct ListCoding {
    static L read(const std::optional<QByteArray>& bytes) { return store::decodedOr<L>(bytes, L{}); }
    static std::optional<QByteArray> write(const L& value) { return store::encoded(value); }
    static bool readable(const QByteArray& bytes) { return store::decoded<L>(bytes).has_value(); }
};

template <class S>
struct SectionCoding {
    static std::optional<S> read(const std::optional<QByteArray>& bytes) { return store::decodedSection<S>(bytes); }
    static std::optional<QByteArray> write(const std::optional<S>& value) { return store::encodedSection(value); }
    static bool readable(const QByteArray& bytes)
    {
        const auto parsed = json::parse(bytes);
        return parsed && (parsed->is_null() || store::decodedSection<S>(bytes).has_value());
    }
};

// A list of kinds is an array of raw values; entries that name no case (or are no text at all)
// are dropped on reading, and the rest are kept in order.
template <class E>
struct KindListCoding {
    static std::vector<E> read(const std::optional<QByteArray>& bytes)
    {
        std::vector<E> kinds;
        const auto parsed = bytes ? json::parse(*bytes) : std::nullopt;
        if (!parsed || !parsed->is_array())
            return kinds;
        for (const json::Json& entry : *parsed)
            if (entry.is_string())
                if (const auto kind = fromRaw<E>(QString::fromStdString(entry.get<std::string>())))
                    kinds.push_back(*kind);
        return kinds;
    }
    static std::optional<QByteArray> write(const std::vector<E>& value)
    {
        QStringList raws;
        for (E kind : value)
            raws << toRaw(kind);
        return store::encoded(raws);
    }
    static bool readable(const QByteArray& bytes) { return store::decoded<QStringList>(bytes).has_value(); }
};

// A typed view over one JSON field of the record that owns it.
template <class V, class Coding>
class JsonView {
public:
    explicit JsonView(DataField& field) : m_field(field) {}
    JsonView(const JsonView&) = delete;
    JsonView& operator=(const JsonView&) = delete;

    // Decoded afresh on every read; nothing is cached.
    V operator()() const { return Coding::read(m_field.get()); }
    V get() const { return (*this)(); }
    // True when bytes are stored but do not decode as the value (they read as empty or absent).
    bool isUnreadable() const
    {
        const auto& bytes = m_field.get();
        return bytes.has_value() && !Coding::readable(*bytes);
    }
    JsonView& operator=(const V& value)
    {
        m_field = Coding::write(value);
        return *this;
    }
    // An in-place change: reads the whole value, changes it and writes the whole value back.
    template <class Change>
    void modify(Change&& change)
    {
        V value = get();
        change(value);
        *this = value;
    }

private:
    DataField& m_field;
};

using TextList = JsonView<QStringList, ListCoding<QStringList>>;
template <class Item>
using ItemList = JsonView<std::vector<Item>, ListCoding<std::vector<Item>>>;
template <class S>
using Section = JsonView<std::optional<S>, SectionCoding<S>>;
template <class E>
using KindList = JsonView<std::vector<E>, KindListCoding<E>>;

// Linked-id fields without a typed view hold this form; whoever reads or rewrites them (copies,
// series duplication) goes through these two.
inline QStringList idList(const std::optional<QByteArray>& bytes)
{
    return ListCoding<QStringList>::read(bytes);
}
inline std::optional<QByteArray> idListData(const QStringList& ids)
{
    return ListCoding<QStringList>::write(ids);
}

} // namespace worldbuilding
} // namespace mirefell

// Inside a worldbuilding record: its scope fields, `documentId` then `series`.
#define MIREFELL_WORLDBUILDING_SCOPE                                                                 \
    ::mirefell::store::Field<std::optional<QString>> documentId{this, "documentId"};                 \
    ::mirefell::store::ToOne<::mirefell::WritingSeries> series{this, "series"};

// Inside a worldbuilding record: `createdAt` then `updatedAt`, each its own reading of the clock.
#define MIREFELL_WORLDBUILDING_TIMESTAMPS                                                            \
    ::mirefell::store::Field<QDateTime> createdAt{this, "createdAt", QDateTime::currentDateTimeUtc()}; \
    ::mirefell::store::Field<QDateTime> updatedAt{this, "updatedAt", QDateTime::currentDateTimeUtc()};
