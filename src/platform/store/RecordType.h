#pragma once

// The descriptor of one record type: its stored name and its fields in declaration order, read
// once from a prototype record. Links are resolved here: each to-many list names its inverse
// to-one field on the target type, which thereby learns its target type and its list.

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace mirefell::store {

class Record;
class RecordType;
enum class FieldKind : std::uint8_t;
enum class DeleteRule : std::uint8_t;

struct FieldInfo {
    QString name;
    FieldKind kind;
    bool optional = false;
    int index = 0;
    // Links: the type at the other end and the index of the inverse field on it (-1: none).
    const RecordType* target = nullptr;
    int inverseIndex = -1;
    // To-many lists only.
    DeleteRule rule{};
    QString inverseName;

    bool isStored() const; // attributes and to-one links have a column; lists do not
};

class RecordType {
public:
    template <class T>
    static const RecordType& of(const char* name)
    {
        static RecordType* type = new RecordType(name, [] { return std::unique_ptr<Record>(new T()); });
        type->resolveLinks();
        return *type;
    }

    const QString& name() const { return m_name; }
    const std::vector<FieldInfo>& fields() const { return m_fields; }
    const FieldInfo* field(const QString& name) const;
    // Indexes of the fields that have a column (attributes and to-one links), in order.
    const std::vector<int>& storedFields() const { return m_stored; }
    const std::vector<int>& toManyFields() const { return m_toMany; }
    const std::vector<int>& toOneFields() const { return m_toOne; }

    // A new record with every field at its default.
    std::unique_ptr<Record> make() const { return m_factory(); }

private:
    RecordType(const char* name, std::function<std::unique_ptr<Record>()> factory);
    void resolveLinks();

    QString m_name;
    std::function<std::unique_ptr<Record>()> m_factory;
    std::vector<FieldInfo> m_fields;
    std::vector<int> m_stored;
    std::vector<int> m_toMany;
    std::vector<int> m_toOne;
    bool m_linksResolved = false;
};

} // namespace mirefell::store
