#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <type_traits>

namespace mirefell {

// The application's preferences: typed values under verbatim keys ("autoSaveEnabled",
// "tts.speechRate", ...), kept in one JSON file in the XDG config folder.
//
// Every value keeps the type it was written with (bool, integer, double, string, data, date,
// arrays and dictionaries of those), because some rules depend on what type a stored value
// has, not only on what it converts to. Writes are atomic (temporary file, then rename) and
// are coalesced: several changes in one turn of the event loop make one write. sync() writes
// at once; the file is also written when the object is destroyed or the application quits.
//
// Thread safety: reads and writes may come from any thread; valueChanged is emitted on the
// thread that made the change.
class Settings : public QObject {
    Q_OBJECT
public:
    // The application's settings: <XDG config>/com.korvath.Lorvane/settings.json.
    static Settings& standard();
    // A separately stored named suite: <XDG config>/com.korvath.Lorvane/<name>.json.
    static std::unique_ptr<Settings> suite(const QString& name);
    // Settings that are never written anywhere (tests, previews).
    static std::unique_ptr<Settings> inMemory();

    // An empty path keeps the values in memory only.
    explicit Settings(QString filePath, QObject* parent = nullptr);
    ~Settings() override;

    QString filePath() const { return m_filePath; }

    // What happened when the file was read at construction. A file that cannot be read is kept
    // aside (unreadableCopyPath) and the values come from the copy of the last good write
    // (backupPath), else they start empty.
    enum class LoadIssue { none, restoredFromBackup, reset };
    LoadIssue loadIssue() const { return m_loadIssue; }
    QString backupPath() const { return m_filePath + QStringLiteral(".backup"); }
    QString unreadableCopyPath() const { return m_filePath + QStringLiteral(".unreadable"); }

    bool contains(const QString& key) const;
    // The stored value with its own type, or an invalid QVariant when the key is absent.
    QVariant object(const QString& key) const;
    QStringList keys() const;

    // The stored value when it is a T (numbers convert among integer and double types, and to
    // a flag); otherwise the caller's default.
    template <class T>
    T value(const QString& key, const T& defaultValue) const
    {
        const QVariant stored = object(key);
        if (!stored.isValid())
            return defaultValue;
        if constexpr (std::is_same_v<T, bool>) {
            // Numbers and text read as a flag, as the platform's store reads them: a number is
            // true unless it is 0; the texts "YES", "true" and "NO", "false" (in any letter case,
            // around white space) and a whole number ("1", "0", "-2") read as they say. Any other
            // text, and other types, give the default.
            switch (stored.typeId()) {
            case QMetaType::Bool:
                return stored.toBool();
            case QMetaType::LongLong:
                return stored.toLongLong() != 0;
            case QMetaType::Double:
                return stored.toDouble() != 0.0;
            case QMetaType::QString: {
                const QString text = stored.toString().trimmed();
                if (text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0
                    || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                    return true;
                if (text.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0
                    || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                    return false;
                bool whole = false;
                const qlonglong number = text.toLongLong(&whole);
                return whole ? number != 0 : defaultValue;
            }
            default:
                return defaultValue;
            }
        } else if constexpr (std::is_arithmetic_v<T>) {
            // A double read as an integer truncates toward zero, as the number itself would.
            switch (stored.typeId()) {
            case QMetaType::LongLong:
                return static_cast<T>(stored.toLongLong());
            case QMetaType::Double:
                return static_cast<T>(stored.toDouble());
            case QMetaType::Bool:
                // A flag is a number too: read as a float it is 1 or 0, as any stored number
                // gives its value.
                if constexpr (std::is_floating_point_v<T>)
                    return stored.toBool() ? T(1) : T(0);
                return defaultValue;
            default:
                return defaultValue;
            }
        } else {
            if (stored.metaType() == QMetaType::fromType<T>())
                return stored.value<T>();
            return defaultValue;
        }
    }
    QString string(const QString& key, const QString& defaultValue = QString()) const
    {
        return value<QString>(key, defaultValue);
    }

    // Stores `value` with its type. Integers of any width are stored as 64-bit integers,
    // floats as doubles, QStringList as an array of strings, dates in UTC.
    // An invalid QVariant removes the key. Unsupported types are refused (returns false).
    bool setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

    // Writes pending changes now. False (with lastError()) when the file could not be written.
    bool sync();
    QString lastError() const;

signals:
    void valueChanged(const QString& key);

private:
    void load();
    // The values of a settings file's bytes; false when they are not a settings file.
    static bool parse(const QByteArray& bytes, QVariantMap& values);
    void scheduleWrite();
    bool writeLocked();

    QString m_filePath;
    mutable QMutex m_mutex;
    QVariantMap m_values;
    QString m_lastError;
    LoadIssue m_loadIssue = LoadIssue::none;
    bool m_dirty = false;
    bool m_writeScheduled = false;
};

} // namespace mirefell
