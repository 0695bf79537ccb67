/*
 * Remembers records as they stand before an operation changes them and puts them back when the
 * save fails. keep() stores a copy of a record's values with its to-one links and their keys, and
 * noteInserted() collects the records the operation added. save() ends in either rollback() or
 * commit(), and both leave nothing remembered. keep() has to run before a record's first change,
 * since it captures the state of that moment.
 */
#include "services/story/StoreRollback.h"

#include "platform/store/ModelContext.h"
#include "platform/store/Record.h"

namespace mirefell::story {

StoreRollback::StoreRollback(store::ModelContext& context) : m_context(context) {}

StoreRollback::~StoreRollback() = default;

void StoreRollback::keep(store::Record* record)
{
    if (!record || !m_keptSet.insert(record).second)
        return;
    Kept kept{record, record->copy(), {}, {}, record->hasChanges()};
    for (store::FieldBase* field : record->fields())
        if (field->kind() == store::FieldKind::ToOne) {
            auto* link = static_cast<store::ToOneBase*>(field);
            kept.links.emplace_back(link, link->record());
            kept.linkKeys.push_back(link->storedKey());
        }
    m_kept.push_back(std::move(kept));
}

void StoreRollback::noteInserted(store::Record* record)
{
    if (record)
        m_inserted.push_back(record);
}

Expected<void, store::StoreError> StoreRollback::save()
{
    const auto saved = m_context.save();
    if (!saved) {
        rollback();
        return Unexpected(saved.error());
    }
    commit();
    return {};
}

void StoreRollback::rollback()
{
    // Inserted records first (their links leave the kept records' lists), newest first.
    for (auto it = m_inserted.rbegin(); it != m_inserted.rend(); ++it)
        m_context.remove(*it);
    for (auto it = m_kept.rbegin(); it != m_kept.rend(); ++it) {
        if (it->record->isDeleted())
            continue;
        it->record->copyValues(*it->values);
        bool restored = true;
        for (std::size_t i = 0; i < it->links.size(); ++i) {
            const auto& [link, target] = it->links[i];
            if (link->record() != target)
                link->setRecord(target);
            // A link whose stored key named a row that is gone cannot be put back as it was.
            restored = restored && link->storedKey() == it->linkKeys[i];
        }
        // With every link key matching and no earlier edits, the record needs no write. Edits
        // pending from before keep() are part of the restored values, so that record must stay
        // marked as changed.
        if (restored && !it->hadChanges)
            m_context.forgetUpdate(it->record);
    }
    commit();
}

void StoreRollback::commit()
{
    m_kept.clear();
    m_keptSet.clear();
    m_inserted.clear();
}

} // namespace mirefell::story
