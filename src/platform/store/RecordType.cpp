#include "platform/store/RecordType.h"

#include "platform/store/Record.h"

#include <QtGlobal>

namespace mirefell::store {

bool FieldInfo::isStored() const
{
    return kind != FieldKind::ToMany;
}

RecordType::RecordType(const char* name, std::function<std::unique_ptr<Record>()> factory)
    : m_name(QString::fromLatin1(name)), m_factory(std::move(factory))
{
    const std::unique_ptr<Record> prototype = m_factory();
    prototype->m_flags |= Record::TearingDown; // holds no links; its type is still being made
    for (FieldBase* f : prototype->fields()) {
        FieldInfo info;
        info.name = QString::fromLatin1(f->name());
        info.kind = f->kind();
        info.optional = f->isOptional();
        info.index = f->index();
        for (const FieldInfo& other : m_fields)
            Q_ASSERT_X(other.name != info.name, "RecordType", "a field name is declared twice");
        if (f->kind() == FieldKind::ToMany) {
            const auto* list = static_cast<const ToManyBase*>(f);
            info.rule = list->deleteRule();
            info.inverseName = QString::fromLatin1(list->inverseName());
            m_toMany.push_back(info.index);
        } else {
            m_stored.push_back(info.index);
            if (f->kind() == FieldKind::ToOne)
                m_toOne.push_back(info.index);
        }
        m_fields.push_back(std::move(info));
    }
}

// Each list names its inverse to-one field on the target type; both ends learn about each
// other here. Runs once per type, after its descriptor exists, so types may refer to each other.
void RecordType::resolveLinks()
{
    if (m_linksResolved)
        return;
    m_linksResolved = true;
    // The prototype's lists carry the target type functions; build one more to read them.
    const std::unique_ptr<Record> prototype = m_factory();
    prototype->m_flags |= Record::TearingDown;
    for (int index : m_toMany) {
        const auto* list = static_cast<const ToManyBase*>(prototype->fields()[std::size_t(index)]);
        auto& target = const_cast<RecordType&>(list->targetTypeFunction()());
        FieldInfo& info = m_fields[std::size_t(index)];
        info.target = &target;
        for (FieldInfo& other : target.m_fields) {
            if (other.name == info.inverseName && other.kind == FieldKind::ToOne) {
                other.target = this;
                other.inverseIndex = index;
                info.inverseIndex = other.index;
            }
        }
        Q_ASSERT_X(info.inverseIndex >= 0, "RecordType", "a list names no to-one field of its target");
    }
}

const FieldInfo* RecordType::field(const QString& name) const
{
    for (const FieldInfo& f : m_fields)
        if (f.name == name)
            return &f;
    return nullptr;
}

} // namespace mirefell::store
