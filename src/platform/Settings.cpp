/*
 * Keeps typed preference values in a mutex-guarded map and mirrors them to a JSON file with a
 * backup beside it. Construction loads the file, falling back to the backup when the content does
 * not parse. A change is normalised, stored under the lock and marked dirty, then a queued sync()
 * writes the whole map. On disk each value carries a type tag, so decoding restores the type it
 * was stored with; untagged values written by hand are accepted too. An empty file path turns all
 * file access off.
 */
#include "platform/Settings.h"

#include "platform/AppIdentity.h"
#include "platform/JsonCoding.h"
#include "platform/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <QTimeZone>
#include <QTimer>

MIREFELL_LOG(lcSettings, "Settings")

namespace mirefell {

using json::Json;

namespace {

// Normalises a value to one of the stored types, or an invalid QVariant when unsupported.
QVariant normalise(const QVariant& value)
{
    // The types returned here are the ones encodeTagged can write and decodeTagged can read back.
    // A new stored type needs a case in all three.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // One integer type for all widths lets setValue see an int 3 and a 64-bit 3 as the same
        // value.
        return QVariant::fromValue<qlonglong>(value.toLongLong());
    case QMetaType::Float:
    case QMetaType::Double:
        return QVariant::fromValue<double>(value.toDouble());
    case QMetaType::QString:
        return value;
    case QMetaType::QByteArray:
        return value;
    case QMetaType::QDateTime:
        return QVariant::fromValue(value.toDateTime().toUTC());
    case QMetaType::QStringList: {
        // Becomes a list of variants, the same form that an array has after it is read from the
        // file.
        QVariantList list;
        for (const QString& s : value.toStringList())
            list.append(s);
        return list;
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant& element : value.toList()) {
            // One unsupported or invalid element refuses the whole list, rather than storing it
            // with a gap. Maps follow the same rule.
            QVariant n = normalise(element);
            if (!n.isValid())
                return {};
            list.append(n);
        }
        return list;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.begin(); it != source.end(); ++it) {
            QVariant n = normalise(it.value());
            if (!n.isValid())
                return {};
            map.insert(it.key(), n);
        }
        return map;
    }
    default:
        return {};
    }
}

// Wraps a normalised value with its type name, recursing into containers so that each nested
// element has its own tag. The integer 3 becomes {"type": "integer", "value": 3}. The tag matters
// most for data and dates, which JSON has no types for.
Json encodeTagged(const QVariant& value)
{
    Json entry = Json::object();
    switch (value.typeId()) {
    case QMetaType::Bool:
        entry["type"] = "bool";
        entry["value"] = value.toBool();
        break;
    case QMetaType::LongLong:
        entry["type"] = "integer";
        entry["value"] = value.toLongLong();
        break;
    case QMetaType::Double:
        entry["type"] = "double";
        entry["value"] = value.toDouble();
        break;
    case QMetaType::QString:
        entry["type"] = "string";
        entry["value"] = value.toString().toStdString();
        break;
    case QMetaType::QByteArray:
        entry["type"] = "data";
        // Raw bytes need not be valid text, so they are stored as base64.
        entry["value"] = value.toByteArray().toBase64().toStdString();
        break;
    case QMetaType::QDateTime:
        entry["type"] = "date";
        entry["value"] = json::toReferenceSeconds(value.toDateTime());
        break;
    case QMetaType::QVariantList: {
        Json array = Json::array();
        for (const QVariant& element : value.toList())
            array.push_back(encodeTagged(element));
        entry["type"] = "array";
        entry["value"] = std::move(array);
        break;
    }
    case QMetaType::QVariantMap: {
        Json object = Json::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            object[it.key().toStdString()] = encodeTagged(it.value());
        entry["type"] = "dictionary";
        entry["value"] = std::move(object);
        break;
    }
    default:
        break;
    }
    return entry;
}

// Throws json::DecodingError for an entry whose tag or value does not fit.
QVariant decodeTagged(const Json& entry)
{
    const QString type = json::require<QString>(entry, "type");
    if (type == QLatin1String("bool"))
        return json::require<bool>(entry, "value");
    if (type == QLatin1String("integer"))
        return QVariant::fromValue<qlonglong>(json::require<qint64>(entry, "value"));
    if (type == QLatin1String("double"))
        return QVariant::fromValue<double>(json::require<double>(entry, "value"));
    if (type == QLatin1String("string"))
        return json::require<QString>(entry, "value");
    if (type == QLatin1String("data"))
        return json::require<QByteArray>(entry, "value");
    if (type == QLatin1String("date"))
        return json::require<QDateTime>(entry, "value");
    if (type == QLatin1String("array")) {
        const Json& array = entry.at("value");
        if (!array.is_array())
            throw json::DecodingError("value: expected an array");
        QVariantList list;
        for (const Json& element : array)
            list.append(decodeTagged(element));
        return list;
    }
    if (type == QLatin1String("dictionary")) {
        const Json& object = entry.at("value");
        if (!object.is_object())
            throw json::DecodingError("value: expected an object");
        QVariantMap map;
        for (auto it = object.begin(); it != object.end(); ++it)
            map.insert(QString::fromStdString(it.key()), decodeTagged(it.value()));
        return map;
    }
    throw json::DecodingError("unknown value type " + type.toStdString());
}

// A value as an author writes it by hand ("appearanceMode": "dark"): its JSON type decides
// the stored type. An object with a "type" member is one of our tagged entries.
QVariant decodeEntry(const Json& entry)
{
    // Has to come before the plain object branch, which would read {"type": "integer", "value": 3}
    // as a dictionary with two keys.
    if (entry.is_object() && entry.contains("type"))
        return decodeTagged(entry);
    if (entry.is_boolean())
        return entry.get<bool>();
    // Tested before is_number, which is true for integers as well: 3 is stored as an integer, 3.0
    // as a double.
    if (entry.is_number_integer())
        return QVariant::fromValue<qlonglong>(entry.get<qint64>());
    if (entry.is_number())
        return QVariant::fromValue<double>(entry.get<double>());
    if (entry.is_string())
        return QString::fromStdString(entry.get<std::string>());
    if (entry.is_array()) {
        QVariantList list;
        // Recurses through decodeEntry, not decodeTagged, so a handwritten list can mix plain and
        // tagged elements.
        for (const Json& element : entry)
            list.append(decodeEntry(element));
        return list;
    }
    if (entry.is_object()) {
        QVariantMap map;
        for (auto it = entry.begin(); it != entry.end(); ++it)
            map.insert(QString::fromStdString(it.key()), decodeEntry(it.value()));
        return map;
    }
    throw json::DecodingError("a setting cannot be null");
}

} // namespace

Settings& Settings::standard()
{
    // Initialising a function-local static runs once even when several threads call at the same
    // time. The object is never deleted, so its destructor does not make the last write; the
    // aboutToQuit connection does.
    static Settings* instance = [] {
        auto* settings = new Settings(QDir(AppIdentity::configDirectory())
                                          .filePath(QStringLiteral("settings.json")));
        // The first call should come after the application object exists, since the thread move
        // and the quit hook are set up only here. Moving the object lets queued writes run in the
        // application's event loop even when a worker thread asked first.
        if (auto* app = QCoreApplication::instance()) {
            settings->moveToThread(app->thread());
            QObject::connect(app, &QCoreApplication::aboutToQuit, settings, [settings] {
                settings->sync();
            });
        }
        return settings;
    }();
    return *instance;
}

std::unique_ptr<Settings> Settings::suite(const QString& name)
{
    // Each call builds an independent object with its own values. Keep one per name, because a
    // write replaces the whole file with the values of the object that makes it.
    return std::make_unique<Settings>(
        QDir(AppIdentity::configDirectory()).filePath(name + QStringLiteral(".json")));
}

std::unique_ptr<Settings> Settings::inMemory()
{
    // The empty path is the switch that load, scheduleWrite and writeLocked test before touching
    // any file.
    return std::make_unique<Settings>(QString());
}

Settings::Settings(QString filePath, QObject* parent)
    : QObject(parent), m_filePath(std::move(filePath))
{
    // Runs without the mutex, as no other thread can know the object yet.
    load();
}

// A queued sync() is discarded together with its receiver, so changes still pending must be
// written here.
Settings::~Settings()
{
    QMutexLocker lock(&m_mutex);
    if (m_dirty)
        writeLocked();
}

bool Settings::parse(const QByteArray& bytes, QVariantMap& result)
{
    // `values` points into `parsed`, which therefore has to live until the loop ends. A "values"
    // member that is present but not an object leaves the pointer null, and the file counts as
    // unreadable.
    auto parsed = json::parse(bytes);
    const Json* values = nullptr;
    if (parsed && parsed->is_object()) {
        auto it = parsed->find("values");
        if (it != parsed->end() && it->is_object())
            values = &*it;
        else if (it == parsed->end())
            values = &*parsed; // a file written by hand: the keys stand at the top level
    }
    if (!values)
        return false;
    // One bad entry does not cost the others.
    for (auto it = values->begin(); it != values->end(); ++it) {
        // A skipped key never reaches the map, so the next write leaves it out of the file.
        try {
            result.insert(QString::fromStdString(it.key()), decodeEntry(it.value()));
        } catch (const std::exception& e) {
            qCWarning(lcSettings) << "skipping unreadable setting" << QString::fromStdString(it.key())
                                  << ":" << e.what();
        }
    }
    return true;
}

void Settings::load()
{
    if (m_filePath.isEmpty())
        return;
    QFile file(m_filePath);
    // No file yet is the normal first start: the values are empty and the load issue stays `none`.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcSettings) << "settings file cannot be read:" << file.errorString();
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();

    if (parse(bytes, m_values))
        return;
    // Keep the unreadable file for the author; the next write starts a fresh one.
    const QString aside = unreadableCopyPath();
    // QFile::copy does not overwrite an existing file, so an earlier copy has to go first.
    QFile::remove(aside);
    QFile::copy(m_filePath, aside);
    qCWarning(lcSettings) << "settings file is not readable JSON; kept a copy at" << aside;

    // The copy of the last good write holds what the damaged file held.
    QFile backup(backupPath());
    QVariantMap restored;
    // Parsed into a separate map, so m_values changes only once the backup has proved readable.
    if (backup.open(QIODevice::ReadOnly) && parse(backup.readAll(), restored)) {
        m_values = restored;
        m_loadIssue = LoadIssue::restoredFromBackup;
        qCWarning(lcSettings) << "restored the settings from" << backupPath();
    } else {
        m_values.clear();
        m_loadIssue = LoadIssue::reset;
    }
    // The damaged file (kept aside above) is replaced at once.
    m_dirty = true;
    // m_dirty is set first so that, if this write fails, a later sync() or the destructor tries
    // again. Success refreshes the backup as well.
    writeLocked();
}

bool Settings::contains(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.contains(key);
}

QVariant Settings::object(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    // Returns a copy, so the caller holds nothing that another thread could change after the lock
    // is released.
    return m_values.value(key);
}

QStringList Settings::keys() const
{
    QMutexLocker lock(&m_mutex);
    return m_values.keys();
}

// Returns true without a write or a signal when the same value is already stored. The signal is
// emitted once the value is in memory, not once it is on disk.
bool Settings::setValue(const QString& key, const QVariant& value)
{
    if (!value.isValid()) {
        remove(key);
        return true;
    }
    QVariant stored = normalise(value);
    if (!stored.isValid()) {
        qCWarning(lcSettings) << "refusing a value of unsupported type" << value.typeName()
                              << "for" << key;
        return false;
    }
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_values.find(key);
        // The type is compared as well because QVariant treats an integer 1 and a double 1.0 as
        // equal, and replacing one with the other must still be stored.
        if (it != m_values.end() && it->typeId() == stored.typeId() && *it == stored)
            return true;
        m_values.insert(key, stored);
        m_dirty = true;
    }
    // Called after the lock is released: scheduleWrite takes the same non-recursive mutex and
    // would deadlock, as would a slot that reads a setting in response to valueChanged.
    scheduleWrite();
    emit valueChanged(key);
    return true;
}

void Settings::remove(const QString& key)
{
    {
        QMutexLocker lock(&m_mutex);
        // Removing an absent key changes nothing, so it causes neither a write nor a signal.
        if (m_values.remove(key) == 0)
            return;
        m_dirty = true;
    }
    scheduleWrite();
    emit valueChanged(key);
}

void Settings::scheduleWrite()
{
    if (m_filePath.isEmpty())
        return;
    {
        QMutexLocker lock(&m_mutex);
        // A sync() already queued will write whatever the map holds when it runs. Three changes in
        // a row therefore post one call.
        if (m_writeScheduled)
            return;
        m_writeScheduled = true;
    }
    // Coalesce a burst of changes into one write on this object's thread.
    QMetaObject::invokeMethod(this, [this] { sync(); }, Qt::QueuedConnection);
}

// Holds the mutex for the whole write, so readers and writers on other threads wait until the file
// is done.
bool Settings::sync()
{
    QMutexLocker lock(&m_mutex);
    // Cleared even when nothing is dirty or the write fails; otherwise no later change could queue
    // a write again.
    m_writeScheduled = false;
    if (!m_dirty)
        return true;
    return writeLocked();
}

QString Settings::lastError() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastError;
}

// The caller must hold m_mutex, except during construction. On failure m_dirty stays set and
// m_lastError holds the reason, so the next sync() retries with the values current by then.
bool Settings::writeLocked()
{
    if (m_filePath.isEmpty()) {
        m_dirty = false;
        return true;
    }
    Json values = Json::object();
    for (auto it = m_values.begin(); it != m_values.end(); ++it)
        values[it.key().toStdString()] = encodeTagged(it.value());
    Json root = Json::object();
    root["version"] = 1;
    root["values"] = std::move(values);

    // QSaveFile does not create missing folders, so the path must exist before it is opened.
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    const QByteArray bytes = json::dump(root, 1);
    QSaveFile file(m_filePath);
    // The tests run in order and stop at the first failure. Without a successful commit the
    // temporary file is dropped and the previous settings file stays as it was.
    if (!file.open(QIODevice::WriteOnly)
        || file.write(bytes) < 0
        || !file.commit()) {
        m_lastError = file.errorString();
        qCWarning(lcSettings) << "settings could not be written:" << m_lastError;
        return false;
    }
    m_lastError.clear();
    m_dirty = false;
    // The copy a damaged file is restored from.
    QSaveFile backup(backupPath());
    // Written only after the main file is committed, with the same bytes. A failure here is logged
    // but does not change the result, because the settings themselves are already stored.
    if (!backup.open(QIODevice::WriteOnly) || backup.write(bytes) < 0 || !backup.commit())
        qCWarning(lcSettings) << "the settings' backup could not be written:" << backup.errorString();
    return true;
}

} // namespace mirefell
