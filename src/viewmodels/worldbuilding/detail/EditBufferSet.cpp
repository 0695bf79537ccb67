/*
 * Holds a sheet's edits apart from the record until they are committed. A table of bindings
 * supplies the reading and writing functions, and a parallel slot per binding keeps the loaded
 * value beside the current one, so an untouched buffer is recognised by comparing the two. Loading
 * must come first, because the setters change only the current value and committing measures it
 * against the loaded one. Read passes share decoded views across nested scopes on one thread. The
 * free functions supply list text, ordering, item ids and strict number parsing.
 */
#include "viewmodels/worldbuilding/detail/EditBufferSet.h"

#include "models/worldbuilding/CommaList.h"
#include "platform/Uuid.h"
#include "viewmodels/worldbuilding/detail/DetailBindings.h"

#include <QSet>

#include <algorithm>

#include <stdexcept>

namespace mirefell::worldbuilding {

EditBufferSet::EditBufferSet(std::vector<BufferBinding> bindings) : m_bindings(std::move(bindings))
{
    // Slot i belongs to binding i throughout, and m_index maps a key to that shared position. Keys
    // must be unique within a table: with a repeated key, lookups reach only the later row.
    m_slots.resize(m_bindings.size());
    for (int i = 0; i < int(m_bindings.size()); ++i)
        m_index.insert(m_bindings[i].key, i);
}

const BufferBinding* EditBufferSet::binding(const QString& key) const
{
    const auto it = m_index.constFind(key);
    return it == m_index.cend() ? nullptr : &m_bindings[*it];
}

EditBufferSet::Slot& EditBufferSet::slot(const QString& key)
{
    const auto it = m_index.constFind(key);
    if (it == m_index.cend())
        throw std::logic_error("no edit buffer named " + key.toStdString());
    // The reference points into m_slots, which is sized once in the constructor, so loading again
    // changes what it refers to but does not move it.
    return m_slots[*it];
}

const EditBufferSet::Slot& EditBufferSet::slot(const QString& key) const
{
    return const_cast<EditBufferSet*>(this)->slot(key);
}

namespace {
thread_local int readPassDepth = 0;
thread_local std::map<const void*, std::shared_ptr<const void>> passReadings;
} // namespace

ReadPass::ReadPass()
{
    ++readPassDepth;
}

ReadPass::~ReadPass()
{
    // Views are keyed by address, so a reading must not outlive the outermost pass: the view at
    // that address may change afterwards, or another may take its place.
    if (--readPassDepth == 0)
        passReadings.clear();
}

bool ReadPass::active()
{
    return readPassDepth > 0;
}

std::map<const void*, std::shared_ptr<const void>>& ReadPass::readings()
{
    return passReadings;
}

void EditBufferSet::load(const store::Record& record)
{
    const ReadPass pass;
    for (std::size_t i = 0; i < m_bindings.size(); ++i) {
        const BufferBinding& binding = m_bindings[i];
        Slot& s = m_slots[i];
        s.loaded = binding.load(record);
        // Ids are repaired before the value is copied to current, so a freshly made id is in both
        // copies and does not count as an edit.
        if (binding.kind == BufferKind::items)
            s.loaded.items = itemsWithDistinctIds(std::move(s.loaded.items));
        s.current = s.loaded;
        s.unreadable = binding.unreadable && binding.unreadable(record);
    }
    m_loaded = true;
}

const BufferValue& EditBufferSet::value(const QString& key) const
{
    return slot(key).current;
}

void EditBufferSet::setText(const QString& key, const QString& text)
{
    slot(key).current.text = text;
}

void EditBufferSet::setFlag(const QString& key, bool flag)
{
    slot(key).current.flag = flag;
}

void EditBufferSet::setNumber(const QString& key, qint64 number)
{
    slot(key).current.number = number;
}

void EditBufferSet::setItems(const QString& key, std::vector<json::OrderedJson> items)
{
    slot(key).current.items = std::move(items);
}

bool EditBufferSet::changed(const QString& key) const
{
    const Slot& s = slot(key);
    return !(s.current == s.loaded);
}

QStringList EditBufferSet::changedKeys() const
{
    QStringList keys;
    for (std::size_t i = 0; i < m_bindings.size(); ++i)
        if (!(m_slots[i].current == m_slots[i].loaded))
            keys << m_bindings[i].key;
    return keys;
}

bool EditBufferSet::unreadable(const QString& key) const
{
    return slot(key).unreadable;
}

bool EditBufferSet::keepsStored(std::size_t index, const store::Record& record) const
{
    const BufferBinding& binding = m_bindings[index];
    const Slot& s = m_slots[index];
    // An edited buffer is written whatever was stored, so this test precedes the two reasons for
    // keeping a value.
    if (!(s.current == s.loaded))
        return false;
    // What did not decode loaded as nothing; writing that nothing back would lose the bytes.
    if (s.unreadable)
        return true;
    // An item holding a comma would come back as two items: such a list stays as it is. Blanks at
    // an item's ends and empty items go, as the comma rule says; nothing the author wrote is lost.
    if (binding.storedList) {
        const QStringList stored = binding.storedList(record).value_or(QStringList());
        return std::any_of(stored.begin(), stored.end(), [](const QString& item) { return item.contains(u','); });
    }
    const QStringList reread = commaListItems(s.loaded.text);
    if (binding.storedMap) {
        QStringList names;
        if (const auto map = binding.storedMap(record))
            for (const auto& entry : *map)
                names << entry.first;
        QStringList sorted = reread;
        std::sort(sorted.begin(), sorted.end(), scalarLess);
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        // Map keys are compared as a set, ignoring order and repeats. If the single key "a, b"
        // loaded as the text "a, b", it rereads as two names against one stored, so the map is
        // kept. Keys "a" and "b" match their reread and are written.
        return names.size() != sorted.size() || !std::is_permutation(names.begin(), names.end(), sorted.begin());
    }
    return false;
}

void EditBufferSet::commit(store::Record& record) const
{
    // Decide before writing: a write changes the stored views the decisions read.
    std::vector<bool> keep(m_bindings.size(), false);
    {
        // The inner block closes this pass before the first write, so its cached readings are not
        // in use while the record changes.
        const ReadPass pass;
        for (std::size_t i = 0; i < m_bindings.size(); ++i)
            keep[i] = keepsStored(i, record);
    }
    for (std::size_t i = 0; i < m_bindings.size(); ++i)
        if (!keep[i])
            m_bindings[i].write(record, m_slots[i].current);
}

QString joinedList(const QStringList& items)
{
    return items.join(QStringLiteral(", "));
}

bool scalarLess(const QString& a, const QString& b)
{
    // In UTF-16 units U+1F600 starts with 0xD83D and would sort before U+FF5E; as scalar values it
    // sorts after it.
    const QList<uint> x = a.toUcs4();
    const QList<uint> y = b.toUcs4();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

std::vector<json::OrderedJson> itemsWithDistinctIds(std::vector<json::OrderedJson> items)
{
    QSet<QString> seen;
    for (json::OrderedJson& item : items) {
        if (!item.is_object())
            continue;
        QString id;
        if (const auto it = item.find("id"); it != item.end() && it->is_string())
            id = QString::fromStdString(it->get<std::string>());
        // The first holder of an id keeps it. For ids "x", "x" and a number, the second and third
        // items get new ids; entries that are not objects pass through untouched.
        if (id.isEmpty() || seen.contains(id)) {
            id = Uuid::make();
            item["id"] = id.toStdString();
        }
        seen.insert(id);
    }
    return items;
}

json::OrderedJson newItem(const QString& keepKey)
{
    json::OrderedJson item = json::OrderedJson::object();
    item["id"] = Uuid::make().toStdString();
    item[keepKey.toStdString()] = "";
    return item;
}

} // namespace mirefell::worldbuilding

namespace mirefell::worldbuilding::bind {

std::optional<qint64> wholeNumberFromText(const QString& text)
{
    if (text.isEmpty())
        return 0;
    int start = (text.front() == u'+' || text.front() == u'-') ? 1 : 0;
    if (start == text.size())
        return std::nullopt;
    for (int i = start; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    // ok turns false when the digits exceed 64 bits, so "9223372036854775808" gives nullopt, while
    // "+5" gives 5 and a lone "-" was refused earlier.
    bool ok = false;
    // toLongLong takes the sign itself but would also take spaces, which the check above refuses.
    const qint64 n = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

} // namespace mirefell::worldbuilding::bind
