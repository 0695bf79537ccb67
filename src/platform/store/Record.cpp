/*
 * Keeps each record's fields in one ordered table and both ends of a link in step in memory. The
 * to-one end does the work: a list's append and remove call setRecord() on the other record, and
 * link() then edits the old and new lists through the inverse index in the type descriptor. Value
 * and link changes climb through didChange() to the owning record, which reports them to its
 * context if it has one. JSON export and copying walk the same table.
 */
#include "platform/store/Record.h"

#include "platform/store/ModelContext.h"

namespace mirefell::store {

FieldBase::FieldBase(Record* owner, const char* name, FieldKind kind, bool optional)
    : m_owner(owner), m_name(name), m_kind(kind), m_optional(optional)
{
    // Position follows declaration order: `id` in the Record base takes 0, the first field of a
    // derived type 1. Descriptor indexes come from a prototype built the same way, so they fit
    // every record of the type.
    m_index = std::uint16_t(owner->m_fields.size());
    owner->m_fields.push_back(this);
}

void FieldBase::didChange()
{
    m_owner->fieldDidChange();
}

// ---- links --------------------------------------------------------------------------------

namespace {
// The list on `target` that is the inverse of the to-one field `field` of `owner`, if declared.
ToManyBase* inverseList(const Record* owner, int field, Record* target)
{
    if (!target)
        return nullptr;
    target->recordType(); // makes sure the target's lists have announced themselves
    const FieldInfo& info = owner->recordType().fields()[std::size_t(field)];
    if (info.inverseIndex < 0 || info.target != &target->recordType())
        return nullptr;
    return static_cast<ToManyBase*>(target->fields()[std::size_t(info.inverseIndex)]);
}
} // namespace

void ToOneBase::setRecord(Record* target)
{
    link(target, true);
}

void ToOneBase::link(Record* target, bool markChanged)
{
    // A leftover key counts as a link: with no target and key 57, setting null passes this test,
    // so storedKey() drops from 57 to 0.
    if (target == m_target && m_unresolvedKey == 0)
        return;
    // Must run before m_target is overwritten, which is the only way to find the old list.
    if (ToManyBase* old = inverseList(m_owner, m_index, m_target)) {
        auto& items = old->m_items;
        items.erase(std::remove(items.begin(), items.end(), m_owner), items.end());
    }
    m_target = target;
    m_unresolvedKey = 0;
    if (ToManyBase* list = inverseList(m_owner, m_index, target))
        list->m_items.push_back(m_owner);
    if (markChanged)
        didChange();
}

qint64 ToOneBase::storedKey() const
{
    return m_target ? m_target->storeKey() : m_unresolvedKey;
}

std::size_t ToManyBase::size() const
{
    return records().size();
}

const std::vector<Record*>& ToManyBase::records() const
{
    // A list is complete only once the rows of its target type are loaded.
    if (ModelContext* context = m_owner->modelContext())
        context->ensureLoaded(m_targetType());
    return m_items;
}

bool ToManyBase::containsRecord(const Record* record) const
{
    const auto& items = records();
    return std::find(items.begin(), items.end(), record) != items.end();
}

void ToManyBase::appendRecord(Record* record)
{
    if (!record)
        return;
    const FieldInfo& info = m_owner->recordType().fields()[std::size_t(m_index)];
    // The record, not the list's owner, is marked changed. Appending one already linked here does
    // nothing, so no duplicate arises.
    static_cast<ToOneBase*>(record->fields()[std::size_t(info.inverseIndex)])->setRecord(m_owner);
}

void ToManyBase::removeRecord(Record* record)
{
    // Without the membership test, this would clear a link to some other owner.
    if (!record || !containsRecord(record))
        return;
    const FieldInfo& info = m_owner->recordType().fields()[std::size_t(m_index)];
    static_cast<ToOneBase*>(record->fields()[std::size_t(info.inverseIndex)])->setRecord(nullptr);
}

// ---- records ------------------------------------------------------------------------------

Record::~Record() = default;

void Record::detachLinks()
{
    m_adopted.clear(); // records this one created go first, while it is still whole
    // Must precede recordType(): a prototype dies while its descriptor is still being constructed,
    // and asking for it would re-enter that initialisation.
    if (m_flags & TearingDown)
        return;
    const RecordType& type = recordType();
    for (int index : type.toOneFields())
        static_cast<ToOneBase*>(m_fields[std::size_t(index)])->link(nullptr, false);
    for (int index : type.toManyFields()) {
        const FieldInfo& info = type.fields()[std::size_t(index)];
        // Writes the links directly, since link() would erase from the list being looped over.
        for (Record* item : static_cast<ToManyBase*>(m_fields[std::size_t(index)])->m_items) {
            auto* link = static_cast<ToOneBase*>(item->m_fields[std::size_t(info.inverseIndex)]);
            link->m_target = nullptr;
            link->m_unresolvedKey = 0;
        }
    }
}

FieldBase* Record::field(const QString& name) const
{
    const FieldInfo* info = recordType().field(name);
    return info ? m_fields[std::size_t(info->index)] : nullptr;
}

void Record::fieldDidChange()
{
    if (m_context && !(m_flags & (Deleted | Loading)))
        m_context->recordDidChange(this);
}

void Record::adoptRecord(std::unique_ptr<Record> record)
{
    if (m_context)
        m_context->insertRecord(std::move(record));
    else
        m_adopted.push_back(std::move(record));
}

json::OrderedJson Record::toJson() const
{
    json::OrderedJson object = json::OrderedJson::object();
    for (FieldBase* f : m_fields) {
        const std::string key = f->name();
        switch (f->kind()) {
        case FieldKind::ToOne: {
            // Linked records appear as ids only, so links that point both ways cannot recurse. An
            // unresolved key exports as null.
            const Record* target = static_cast<ToOneBase*>(f)->record();
            object[key] = target ? json::OrderedJson(json::toStd(target->id())) : json::OrderedJson(nullptr);
            break;
        }
        case FieldKind::ToMany: {
            json::OrderedJson ids = json::OrderedJson::array();
            for (const Record* r : static_cast<ToManyBase*>(f)->records())
                ids.push_back(json::toStd(r->id()));
            object[key] = std::move(ids);
            break;
        }
        default:
            object[key] = static_cast<AttributeBase*>(f)->toJson();
        }
    }
    return object;
}

std::unique_ptr<Record> Record::copy() const
{
    std::unique_ptr<Record> record = recordType().make();
    // Replaces the fresh id from make() with the source's.
    record->copyValues(*this);
    return record;
}

void Record::copyValues(const Record& other)
{
    Q_ASSERT(&other.recordType() == &recordType());
    for (int index : recordType().storedFields()) {
        FieldBase* f = m_fields[std::size_t(index)];
        // Equal indexes mean equal field classes only within one type, which this cast relies on.
        if (f->kind() != FieldKind::ToOne)
            static_cast<AttributeBase*>(f)->copyFrom(*static_cast<AttributeBase*>(other.m_fields[std::size_t(index)]));
    }
}

#define MIREFELL_STORE_FIELD(T) template class Field<T>;
MIREFELL_STORE_FIELD_TYPES(MIREFELL_STORE_FIELD)
#undef MIREFELL_STORE_FIELD

} // namespace mirefell::store
