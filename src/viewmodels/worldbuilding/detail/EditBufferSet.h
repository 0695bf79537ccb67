#pragma once
// The editing copies of a worldbuilding record that a detail sheet works on between "Edit" and
// "Save". Each buffer is bound to one stored value of the record by a `BufferBinding` (built by
// the helpers of DetailBindings.h), so a kind's whole load and commit mapping is a table of
// bindings and no sheet writes its own copy code.
//
// load() fills every buffer from the record and remembers what it loaded; commit() writes every
// buffer back, changed or not, in table order: an empty text becomes absent and every section
// with a buffer is stored. Two kinds of untouched buffer keep their stored value instead, as
// writing them would lose what the author had: a stored value that is there but does not decode
// (it loads as empty and is reported by unreadable()), and a list holding an item with a comma,
// which the comma rule would split in two. Either is replaced once its buffer is edited. Other
// untouched lists are written by the comma rule like the rest: their items come back trimmed and
// their empty items dropped.

#include "platform/JsonCoding.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace mirefell {
namespace store {
class Record;
}

namespace worldbuilding {

enum class BufferKind {
    text,        // an optional text: empty buffer stores absent, anything else as typed
    name,        // a required text (the header's name): stored as typed, even empty
    recordList,  // a list of texts stored even when empty (comma rule)
    sectionText, // an optional text inside a section value
    sectionList, // an optional list inside a section value, absent when nothing is left
    items,       // nested items, kept when their identifying text is not empty
    mapKeys,     // the keys of a text map inside a section value, edited as a comma list
    raw,         // a stored kind's raw text (the header's pickers)
    flag,        // a stored flag (the header's switches)
    number,      // a stored whole number (the header's sliders)
    numberText,  // a stored whole number typed as text: empty is 0, anything else must read as one
};

// What a buffer holds; which member counts depends on the kind.
struct BufferValue {
    QString text;
    bool flag = false;
    qint64 number = 0;
    std::vector<json::OrderedJson> items;
    friend bool operator==(const BufferValue&, const BufferValue&) = default;
};

inline BufferValue textValue(QString text)
{
    BufferValue value;
    value.text = std::move(text);
    return value;
}

// One row of a kind's load and commit table.
struct BufferBinding {
    QString key;
    BufferKind kind = BufferKind::text;
    // The buffer's starting value, read from the record.
    std::function<BufferValue(const store::Record&)> load;
    // Writes the buffer into the record.
    std::function<void(store::Record&, const BufferValue&)> write;
    // True when the stored bytes behind the buffer are there but do not decode.
    std::function<bool(const store::Record&)> unreadable;

    // The read side, straight from the record (null where the kind has no such reading).
    std::function<std::optional<QString>(const store::Record&)> storedText;
    std::function<std::optional<QStringList>(const store::Record&)> storedList;
    std::function<std::optional<std::map<QString, QString>>(const store::Record&)> storedMap;
    std::function<std::vector<json::OrderedJson>(const store::Record&)> storedItems;
    // For section values: whether the section is stored (and readable).
    std::function<bool(const store::Record&)> sectionPresent;

    // Nested items: the key of the text that must not be empty for an item to be kept.
    QString keepKey;
};

class EditBufferSet {
public:
    explicit EditBufferSet(std::vector<BufferBinding> bindings = {});

    const std::vector<BufferBinding>& bindings() const { return m_bindings; }
    const BufferBinding* binding(const QString& key) const;
    bool has(const QString& key) const { return m_index.contains(key); }

    // Fills every buffer from the record.
    void load(const store::Record& record);
    bool isLoaded() const { return m_loaded; }

    const BufferValue& value(const QString& key) const;
    QString text(const QString& key) const { return value(key).text; }
    bool flag(const QString& key) const { return value(key).flag; }
    qint64 number(const QString& key) const { return value(key).number; }
    const std::vector<json::OrderedJson>& items(const QString& key) const { return value(key).items; }

    void setText(const QString& key, const QString& text);
    void setFlag(const QString& key, bool flag);
    void setNumber(const QString& key, qint64 number);
    void setItems(const QString& key, std::vector<json::OrderedJson> items);
    // The item buffer itself, for changes in place (a keystroke in one card of many).
    std::vector<json::OrderedJson>& itemsForEdit(const QString& key) { return slot(key).current.items; }

    // Whether the buffer differs from what load() put in it.
    bool changed(const QString& key) const;
    QStringList changedKeys() const;
    // Whether the stored value behind the buffer did not decode when the buffers were loaded.
    bool unreadable(const QString& key) const;

    // Writes every buffer into the record, in table order, but those that keep their stored
    // value (above); stamps nothing.
    void commit(store::Record& record) const;

private:
    bool keepsStored(std::size_t index, const store::Record& record) const;
    struct Slot {
        BufferValue loaded;
        BufferValue current;
        bool unreadable = false;
    };
    Slot& slot(const QString& key);
    const Slot& slot(const QString& key) const;

    std::vector<BufferBinding> m_bindings;
    std::vector<Slot> m_slots;
    QHash<QString, int> m_index;
    bool m_loaded = false;
};

// While one lives, each stored view of a record is decoded at most once: a sheet reads a
// section once per buffer, row and header value, and a section of long lists is worth decoding
// once. Passes nest; the readings go when the outermost ends. Nothing may change the record
// while a pass is open.
class ReadPass {
public:
    ReadPass();
    ~ReadPass();
    ReadPass(const ReadPass&) = delete;
    ReadPass& operator=(const ReadPass&) = delete;
    static bool active();
    // The readings of this pass, by the address of the view read.
    static std::map<const void*, std::shared_ptr<const void>>& readings();
};

// The comma-list buffer's text for a list: the items joined with ", ".
QString joinedList(const QStringList& items);
// Role names in the order the sheets show them: by Unicode scalar value, not UTF-16 units.
bool scalarLess(const QString& a, const QString& b);
// Nested items as the buffers hold them: every item keeps its id, and an id already used by an
// earlier item (or missing) is replaced by a fresh one.
std::vector<json::OrderedJson> itemsWithDistinctIds(std::vector<json::OrderedJson> items);
// A new nested item: a fresh id, the keep key empty, nothing else.
json::OrderedJson newItem(const QString& keepKey);

} // namespace worldbuilding
} // namespace mirefell
