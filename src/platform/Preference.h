#pragma once
// One stored preference: its key, the type it is stored with and the value it has when nothing
// (or a value of another type) is stored. The groups in platform/preferences/ declare every key
// the application stores once, as a Preference; readers and writers name the preference, never
// the key's text, so a key and its default cannot drift apart between two callers.

#include "platform/Settings.h"

#include <QLatin1String>
#include <QString>
#include <QVariant>

namespace mirefell {

template <class T>
class Preference {
public:
    Preference(const char* key, T defaultValue) : m_key(key), m_default(std::move(defaultValue)) {}

    QString key() const { return QString::fromLatin1(m_key); }
    const T& defaultValue() const { return m_default; }

    // Whether a changed key (Settings::valueChanged) is this preference's.
    bool is(const QString& changedKey) const { return changedKey == QLatin1String(m_key); }

    // The stored value when it has this preference's type, else the default.
    T value(const Settings& settings) const { return settings.value<T>(key(), m_default); }
    // The stored value when it has this preference's type, else `fallback` (for overrides of a
    // value kept elsewhere).
    T valueOr(const Settings& settings, const T& fallback) const { return settings.value<T>(key(), fallback); }
    bool setValue(Settings& settings, const T& value) const { return settings.setValue(key(), QVariant::fromValue(value)); }

    // The stored value with whatever type it has (invalid when absent), for rules that look at
    // the stored type itself.
    QVariant stored(const Settings& settings) const { return settings.object(key()); }
    bool isStored(const Settings& settings) const { return settings.contains(key()); }
    void remove(Settings& settings) const { settings.remove(key()); }

private:
    const char* m_key;
    T m_default;
};

} // namespace mirefell
