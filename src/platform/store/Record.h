#pragma once

// The store engine: persistent records over one SQLite file.
//
// A record is a C++ class derived from store::Record that declares each persisted field once, as a
// member initialised with its owner, its stored name and its default. That one declaration drives
// the SQLite table (one table per record type, one column per field), loading, saving, change
// tracking, deep copies and JSON export; no record type writes SQL.
//
// How to declare a record (header):
//
//     #include "platform/store/Record.h"
//     #include "models/example/Page.h"           // the owner includes the records it owns
//
//     namespace mirefell {
//     class Shelf;                                // a linked record only needs a declaration
//
//     enum class BookState { draft, done };       // with an EnumTable (platform/RawEnum.h)
//
//     class Book final : public store::Record {
//         MIREFELL_RECORD(Book)                   // the stored type name is the class name
//     public:
//         explicit Book(const QString& title = QStringLiteral("Untitled"));
//
//         // `id` (a new upper-case UUID text) is declared by store::Record for every record.
//         store::Field<QString> title{this, "title", QStringLiteral("Untitled")};
//         store::Field<qint64> pageCount{this, "pageCount", 0};
//         store::Field<QDateTime> createdAt{this, "createdAt", QDateTime::currentDateTimeUtc()};
//         store::Field<std::optional<QByteArray>> tagsData{this, "tagsData"};   // JSON list
//         store::Field<QString> stateRaw{this, "stateRaw", QStringLiteral("draft")};
//         store::ToOne<Shelf> shelf{this, "shelf"};   // inverse declared by Shelf's list
//         store::ToMany<Page> pages{this, "pages", "book", store::DeleteRule::Cascade};
//
//         // Typed views over raw and JSON fields: unreadable values read as the fallback and
//         // are never rewritten by reading.
//         BookState state() const { return rawOr(stateRaw(), BookState::draft); }
//         void setState(BookState s) { stateRaw = toRaw(s); }
//         QStringList tags() const { return store::decodedOr<QStringList>(tagsData, {}); }
//         void setTags(const QStringList& t) { tagsData = store::encoded(t); }
//     };
//     } // namespace mirefell
//
// and `Page` declares the other end as `store::ToOne<Book> book{this, "book"};`. The owning side
// (the to-many list) names the inverse to-one field and the delete rule: Cascade deletes the
// children with the owner, Nullify only clears their link. A to-one link is stored as a column
// holding the target's internal key; the context keeps both ends in step when either changes.
// The record's source file holds `MIREFELL_RECORD_DEFINITIONS(Book)` inside the namespace.
// Finally list the type in the application's schema (models/ModelSchema.cpp).
//
// Using records:
//     auto* book = context.insert(std::make_unique<Book>(QStringLiteral("Mire")));
//     book->title = QStringLiteral("Mirefell");          // marks the record changed
//     QString t = book->title();                         // or book->title.get()
//     page->book = book;                                 // also appends page to book->pages
//     auto books = context.fetch<Book>([](const Book& b) { return b.pageCount() > 10; },
//                                      {store::sortBy(&Book::title)});
//     context.remove(book);                              // applies the delete rules
//     context.save();                                    // or wait for the autosave
//
// Identity: the context holds one live object per stored row and owns it; compare records by
// pointer. `id` is what lists and links-by-id use; it is not unique and not the row key.
// Assigning a field never stamps an update date: only a record's own operations do that.
// Everything runs on the thread that owns the context (the GUI thread).

#include "platform/JsonCoding.h"
#include "platform/RawEnum.h"
#include "platform/Uuid.h"
#include "platform/store/Sqlite.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace mirefell::store {

class ModelContext;
class Record;
class RecordType;

enum class FieldKind : std::uint8_t { Text, Integer, Real, Boolean, Date, Data, ToOne, ToMany };
enum class DeleteRule : std::uint8_t { Nullify, Cascade };

// ---- value kinds --------------------------------------------------------------------------

template <class T> struct ValueTraits;

template <> struct ValueTraits<QString> {
    static constexpr FieldKind kind = FieldKind::Text;
    static void bind(Statement& s, int i, const QString& v) { s.bindText(i, v); }
    static QString read(const Statement& s, int c) { return s.columnText(c); }
    static json::OrderedJson toJson(const QString& v) { return json::toStd(v); }
};
template <> struct ValueTraits<qint64> {
    static constexpr FieldKind kind = FieldKind::Integer;
    static void bind(Statement& s, int i, qint64 v) { s.bindInt(i, v); }
    static qint64 read(const Statement& s, int c) { return s.columnInt(c); }
    static json::OrderedJson toJson(qint64 v) { return v; }
};
template <> struct ValueTraits<double> {
    static constexpr FieldKind kind = FieldKind::Real;
    static void bind(Statement& s, int i, double v) { s.bindDouble(i, v); }
    static double read(const Statement& s, int c) { return s.columnDouble(c); }
    static json::OrderedJson toJson(double v) { return v; }
};
template <> struct ValueTraits<bool> {
    static constexpr FieldKind kind = FieldKind::Boolean;
    static void bind(Statement& s, int i, bool v) { s.bindInt(i, v ? 1 : 0); }
    static bool read(const Statement& s, int c) { return s.columnInt(c) != 0; }
    static json::OrderedJson toJson(bool v) { return v; }
};
// Dates are stored as seconds since 2001-01-01T00:00:00Z, as in every JSON form of the system.
template <> struct ValueTraits<QDateTime> {
    static constexpr FieldKind kind = FieldKind::Date;
    static void bind(Statement& s, int i, const QDateTime& v) { s.bindDouble(i, json::toReferenceSeconds(v)); }
    static QDateTime read(const Statement& s, int c) { return json::fromReferenceSeconds(s.columnDouble(c)); }
    static json::OrderedJson toJson(const QDateTime& v) { return json::toReferenceSeconds(v); }
};
template <> struct ValueTraits<QByteArray> {
    static constexpr FieldKind kind = FieldKind::Data;
    static void bind(Statement& s, int i, const QByteArray& v) { s.bindBlob(i, v); }
    static QByteArray read(const Statement& s, int c) { return s.columnBlob(c); }
    static json::OrderedJson toJson(const QByteArray& v) { return v.toBase64().toStdString(); }
};

namespace detail {
template <class T> struct Optional { using Value = T; static constexpr bool value = false; };
template <class T> struct Optional<std::optional<T>> { using Value = T; static constexpr bool value = true; };
} // namespace detail

// ---- fields -------------------------------------------------------------------------------

class FieldBase {
public:
    FieldBase(Record* owner, const char* name, FieldKind kind, bool optional);
    virtual ~FieldBase() = default;
    FieldBase(const FieldBase&) = delete;
    FieldBase& operator=(const FieldBase&) = delete;

    const char* name() const { return m_name; }
    FieldKind kind() const { return m_kind; }
    bool isOptional() const { return m_optional; }
    int index() const { return m_index; }
    Record* owner() const { return m_owner; }

protected:
    void didChange();

    Record* m_owner;
    const char* m_name;
    std::uint16_t m_index = 0;
    FieldKind m_kind;
    bool m_optional;
};

// A stored value (text, number, flag, date or bytes), optional or not.
class AttributeBase : public FieldBase {
public:
    using FieldBase::FieldBase;
    virtual void bind(Statement& statement, int parameter) const = 0;
    // Reads a column; NULL leaves a non-optional field at its default.
    virtual void read(const Statement& statement, int column) = 0;
    virtual void copyFrom(const AttributeBase& other) = 0;
    virtual json::OrderedJson toJson() const = 0;
};

template <class T>
class Field final : public AttributeBase {
    using Opt = detail::Optional<T>;
    using Traits = ValueTraits<typename Opt::Value>;

public:
    Field(Record* owner, const char* name, T initial = T{})
        : AttributeBase(owner, name, Traits::kind, Opt::value), m_value(std::move(initial))
    {
    }

    const T& operator()() const { return m_value; }
    const T& get() const { return m_value; }
    operator const T&() const { return m_value; }

    // Assigning an equal value is not a change.
    void set(T value)
    {
        if (value == m_value)
            return;
        m_value = std::move(value);
        didChange();
    }
    Field& operator=(const T& value)
    {
        set(value);
        return *this;
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U, T>>>
    Field& operator=(U&& value)
    {
        set(T(std::forward<U>(value)));
        return *this;
    }

    void bind(Statement& s, int i) const override
    {
        if constexpr (Opt::value) {
            if (m_value)
                Traits::bind(s, i, *m_value);
            else
                s.bindNull(i);
        } else {
            Traits::bind(s, i, m_value);
        }
    }
    void read(const Statement& s, int c) override
    {
        if (s.isNull(c)) {
            if constexpr (Opt::value)
                m_value = std::nullopt;
            return;
        }
        m_value = Traits::read(s, c);
    }
    void copyFrom(const AttributeBase& other) override
    {
        set(static_cast<const Field&>(other).m_value);
    }
    json::OrderedJson toJson() const override
    {
        if constexpr (Opt::value)
            return m_value ? Traits::toJson(*m_value) : json::OrderedJson(nullptr);
        else
            return Traits::toJson(m_value);
    }

private:
    T m_value;
};

// The value types of stored fields, compiled once in Record.cpp rather than in every file that
// declares or touches a record (their virtual functions made each of those files emit them all).
#define MIREFELL_STORE_FIELD_TYPES(X)                                                          \
    X(QString) X(qint64) X(double) X(bool) X(QDateTime) X(QByteArray)                          \
    X(std::optional<QString>) X(std::optional<qint64>) X(std::optional<double>)                \
    X(std::optional<bool>) X(std::optional<QDateTime>) X(std::optional<QByteArray>)
#define MIREFELL_STORE_EXTERN_FIELD(T) extern template class Field<T>;
MIREFELL_STORE_FIELD_TYPES(MIREFELL_STORE_EXTERN_FIELD)
#undef MIREFELL_STORE_EXTERN_FIELD

// The to-one end of a link. The owning record type declares the other end (a ToMany) with the
// delete rule; setting this end moves the record between the two owners' lists.
class ToOneBase : public FieldBase {
public:
    ToOneBase(Record* owner, const char* name) : FieldBase(owner, name, FieldKind::ToOne, true) {}
    Record* record() const { return m_target; }
    void setRecord(Record* target);
    // The internal key written for this link (the target's, or the key read from the store
    // when the row it named is gone, which is kept rather than rewritten).
    qint64 storedKey() const;

private:
    friend class ModelContext;
    friend class Record;
    void link(Record* target, bool markChanged);
    Record* m_target = nullptr;
    qint64 m_unresolvedKey = 0;
};

template <class T>
class ToOne final : public ToOneBase {
public:
    ToOne(Record* owner, const char* name) : ToOneBase(owner, name) {}
    T* operator()() const { return static_cast<T*>(record()); }
    T* get() const { return static_cast<T*>(record()); }
    ToOne& operator=(T* target)
    {
        setRecord(target);
        return *this;
    }
};

// The to-many end of a link, declared by the owning record with the inverse to-one field's name
// and the delete rule. The list keeps the order in which records joined it.
class ToManyBase : public FieldBase {
public:
    using TypeFunction = const RecordType& (*)();
    ToManyBase(Record* owner, const char* name, const char* inverse, DeleteRule rule, TypeFunction target)
        : FieldBase(owner, name, FieldKind::ToMany, true), m_inverse(inverse), m_rule(rule), m_targetType(target)
    {
    }
    const char* inverseName() const { return m_inverse; }
    DeleteRule deleteRule() const { return m_rule; }
    TypeFunction targetTypeFunction() const { return m_targetType; }

    std::size_t size() const;
    bool isEmpty() const { return size() == 0; }
    const std::vector<Record*>& records() const;
    bool containsRecord(const Record* record) const;
    void appendRecord(Record* record);
    void removeRecord(Record* record);

private:
    friend class ToOneBase;
    friend class ModelContext;
    friend class Record;
    const char* m_inverse;
    DeleteRule m_rule;
    TypeFunction m_targetType;
    std::vector<Record*> m_items;
};

template <class T>
class ToMany final : public ToManyBase {
public:
    ToMany(Record* owner, const char* name, const char* inverse, DeleteRule rule)
        : ToManyBase(owner, name, inverse, rule, &T::staticType)
    {
    }
    // A fresh list each call: the records in the order they joined.
    std::vector<T*> operator()() const { return get(); }
    std::vector<T*> get() const
    {
        const auto& items = records();
        std::vector<T*> list;
        list.reserve(items.size());
        for (Record* r : items)
            list.push_back(static_cast<T*>(r));
        return list;
    }
    bool contains(const T* record) const { return containsRecord(record); }
    // Links the record to this list's owner (sets its inverse to-one field).
    void append(T* record) { appendRecord(record); }
    // Clears the record's link to this list's owner; the record itself stays.
    void remove(T* record) { removeRecord(record); }
};

// ---- records ------------------------------------------------------------------------------

class Record {
public:
    virtual ~Record();
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

    virtual const RecordType& recordType() const = 0;

    ModelContext* modelContext() const { return m_context; }
    // The internal row key; 0 until the record is inserted into a context.
    qint64 storeKey() const { return m_key; }
    bool isDeleted() const { return m_flags & Deleted; }
    // True while the record has changes that are not saved yet.
    bool hasChanges() const { return m_flags & (PendingInsert | PendingUpdate | PendingDelete); }

    const std::vector<FieldBase*>& fields() const { return m_fields; }
    FieldBase* field(const QString& name) const;

    // Every stored field under its name, in declaration order: links as the linked records' ids.
    json::OrderedJson toJson() const;
    // A new record of the same type, not in any context, holding copies of every stored value
    // (its id included); links are not copied.
    std::unique_ptr<Record> copy() const;
    // Copies every stored value (not the links) of a record of the same type into this one.
    void copyValues(const Record& other);

private:
    // Declared first: the fields below register themselves in it as they are constructed.
    std::vector<FieldBase*> m_fields;
    std::vector<std::unique_ptr<Record>> m_adopted;
    ModelContext* m_context = nullptr;
    qint64 m_key = 0;
    std::uint8_t m_flags = 0;

public:
    Field<QString> id{this, "id", Uuid::make()};

protected:
    Record() = default;

    // Takes a record that this record's own operation created: it joins this record's context,
    // or, while this record is in none, is kept with it and joins the context it is inserted into.
    // Takes the record out of the lists it is in and clears the links that point at it, so no
    // record is left pointing at one that is gone. Called by each record type's destructor.
    void detachLinks();

    template <class T>
    T* adopt(std::unique_ptr<T> record)
    {
        T* raw = record.get();
        adoptRecord(std::unique_ptr<Record>(std::move(record)));
        return raw;
    }

private:
    friend class FieldBase;
    friend class ToOneBase;
    friend class ToManyBase;
    friend class ModelContext;
    friend class RecordType;

    enum Flag : std::uint8_t {
        PendingInsert = 1,
        PendingUpdate = 2,
        PendingDelete = 4,
        Deleted = 8,
        Loading = 16,
        TearingDown = 32, // the whole context goes: links need no unhooking
    };
    void adoptRecord(std::unique_ptr<Record> record);
    void fieldDidChange();
};

template <class T>
std::unique_ptr<T> copyOf(const T& record)
{
    return std::unique_ptr<T>(static_cast<T*>(record.copy().release()));
}

} // namespace mirefell::store

#include "platform/store/RecordType.h"
#include "platform/store/TypedViews.h"

// Inside a record class: names the type and gives it its descriptor. The record's source file
// defines them with MIREFELL_RECORD_DEFINITIONS(Type) inside the record's namespace, so the
// descriptor, the destructor and the virtual table are compiled there once, not in every file
// that uses the record.
#define MIREFELL_RECORD(Type)                                                                  \
public:                                                                                        \
    static const ::mirefell::store::RecordType& staticType();                                  \
    const ::mirefell::store::RecordType& recordType() const override;                          \
    ~Type() override;                                                                          \
                                                                                               \
private:

#define MIREFELL_RECORD_DEFINITIONS(Type)                                                      \
    const ::mirefell::store::RecordType& Type::staticType()                                    \
    {                                                                                          \
        return ::mirefell::store::RecordType::of<Type>(#Type);                                 \
    }                                                                                          \
    const ::mirefell::store::RecordType& Type::recordType() const { return staticType(); }    \
    Type::~Type() { detachLinks(); }
