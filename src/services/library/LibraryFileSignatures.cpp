/*
 * Keeps one signature per document id, in a map parsed from the settings on first use. The
 * remember methods set what stat reports now against that map and mark it dirty when an entry
 * changes; `unchanged` makes the same comparison to tell whether a recorded hash and preview still
 * hold. Changes stay in memory until `store` writes them out as JSON and clears the flag. The map
 * and the flag have no lock, so calls on one object must not overlap, and that includes const
 * ones, which may fill the map.
 */
#include "services/library/LibraryFileSignatures.h"

#include "platform/JsonCoding.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "services/library/LibraryRecords.h"
#include "platform/preferences/LibraryPreferences.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <ctime>

namespace mirefell {

namespace {
// 100 ms. The recency tests and the wait in millisecondsUntilSettled share this value, so that a
// signature whose wait has run out is also accepted by the remember methods.
constexpr qint64 kRecentChangeNanoseconds = 100'000'000;

qint64 nanoseconds(const struct timespec& time)
{
    // Seconds are widened before the multiplication; 2 s and 5 ns give 2000000005.
    return qint64(time.tv_sec) * 1000000000LL + qint64(time.tv_nsec);
}

// File status-change times are read on the real-time clock.
qint64 realTimeNow()
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
}
} // namespace

LibraryFileSignatures::LibraryFileSignatures(Settings& settings) : m_settings(settings) {}

// Read on first use, not at construction: a library that publishes its catalog later keeps
// this parse out of the application's start.
QHash<QUuid, LibraryFileSignatures::Signature>& LibraryFileSignatures::stored() const
{
    if (m_signatures)
        return *m_signatures;
    // The empty map is set before parsing, so unreadable settings count as no signatures and are
    // not parsed again on the next call.
    m_signatures.emplace();
    const auto parsed = json::parse(LibraryPreferences::fileSignatures.value(m_settings));
    if (!parsed || !parsed->is_object())
        return *m_signatures;
    for (const auto& [key, value] : parsed->items()) {
        const auto id = Uuid::parse(QString::fromStdString(key));
        if (!id || !value.is_object())
            continue;
        // The entry is inserted only after its required fields have decoded, so a throw midway
        // leaves nothing half filled in the map.
        try {
            Signature signature;
            signature.path = json::require<QString>(value, "path");
            signature.size = json::require<qint64>(value, "size");
            signature.modified = json::require<qint64>(value, "modified");
            signature.changed = json::require<qint64>(value, "changed");
            signature.inode = json::require<quint64>(value, "inode");
            signature.hash = json::require<QString>(value, "hash");
            signature.preview = json::require<QString>(value, "preview");
            const auto homeWords = json::optional<qint64>(value, "homeWords");
            const auto homePreview = json::optional<QString>(value, "homePreview");
            // The two figures count only as a pair: a word count without its preview, or a
            // negative one, leaves `home` unset while the rest of the signature is kept.
            if (homeWords && homePreview && *homeWords >= 0) {
                HomeDocumentSummary home;
                home.wordCount = *homeWords;
                home.preview = *homePreview;
                signature.home = home;
            }
            m_signatures->insert(*id, signature);
        } catch (const json::DecodingError&) {
            // An unreadable entry only means that file is read again.
        }
    }
    return *m_signatures;
}

std::optional<LibraryFileSignatures::Signature> LibraryFileSignatures::of(const QString& path)
{
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file yields the target's size, times and
    // inode.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    Signature signature;
    // The path takes part in every comparison, so it is cleaned first: "a/./b" and "a/b" must give
    // equal signatures.
    signature.path = QDir::cleanPath(path);
    signature.size = qint64(info.st_size);
    signature.modified = nanoseconds(info.st_mtim);
    signature.changed = nanoseconds(info.st_ctim);
    signature.inode = quint64(info.st_ino);
    return signature;
}

qint64 LibraryFileSignatures::millisecondsUntilSettled(const Signature& signature)
{
    const qint64 left = kRecentChangeNanoseconds - (realTimeNow() - signature.changed);
    // Rounded up so that a wait of this length does not end early: a change 30 ms ago leaves 70 ms
    // and answers 71. A change time ahead of the clock answers more than 100.
    return left <= 0 ? 0 : left / 1'000'000 + 1;
}

bool LibraryFileSignatures::rememberWritten(const QUuid& id, Signature written, const QString& hash,
                                            const QString& preview)
{
    // The file is looked at again because `hash` and `preview` belong to the state in `written`;
    // if anything replaced the file since then, they must not be attached to it.
    auto current = of(written.path);
    if (!current || current->size != written.size || current->modified != written.modified
        || current->changed != written.changed || current->inode != written.inode
        || realTimeNow() - current->changed < kRecentChangeNanoseconds)
        return false;
    current->hash = hash;
    current->preview = preview;
    const auto it = stored().constFind(id);
    if (it != stored().constEnd() && *it == *current)
        return false;
    stored().insert(id, *current);
    m_dirty = true;
    return true;
}

void LibraryFileSignatures::remember(const QUuid& id, const QString& path, const QString& hash,
                                     const AttributedString& text)
{
    auto signature = of(path);
    if (signature && realTimeNow() - signature->changed < kRecentChangeNanoseconds)
        signature.reset();
    if (!signature) {
        // The removal stands first in the condition: after an already set flag, short-circuiting
        // would skip it and the old entry would stay.
        m_dirty = stored().remove(id) > 0 || m_dirty;
        return;
    }
    signature->hash = hash;
    signature->preview = libraryPreviewText(text.string());
    const auto it = stored().constFind(id);
    // The same file read again keeps the figures counted from it.
    if (it != stored().constEnd() && it->sameFile(*signature) && it->hash == signature->hash)
        signature->home = it->home;
    // Compared after the home figures were carried over; before that, an entry holding figures
    // would differ on every read and mark the map dirty.
    if (it != stored().constEnd() && *it == *signature)
        return;
    stored().insert(id, *signature);
    m_dirty = true;
}

bool LibraryFileSignatures::isRecent(const Signature& signature)
{
    return realTimeNow() - signature.changed < kRecentChangeNanoseconds;
}

bool LibraryFileSignatures::rememberHomeSummary(const QUuid& id, const Signature& seen, const HomeDocumentSummary& summary)
{
    const auto it = stored().find(id);
    // `seen` is checked against the remembered entry, not the disk, so figures counted from an
    // older state of the file are refused once a newer one is remembered.
    if (it == stored().end() || !it->sameFile(seen) || isRecent(seen) || it->home == summary)
        return false;
    it->home = summary;
    m_dirty = true;
    return true;
}

std::optional<LibraryFileSignatures::Signature> LibraryFileSignatures::remembered(const QUuid& id) const
{
    const auto it = stored().constFind(id);
    if (it == stored().constEnd())
        return std::nullopt;
    return *it;
}

std::optional<LibraryFileSignatures::Signature> LibraryFileSignatures::unchanged(const QUuid& id,
                                                                               const QString& path) const
{
    const auto remembered = stored().constFind(id);
    if (remembered == stored().constEnd())
        return std::nullopt;
    auto current = of(path);
    if (!current)
        return std::nullopt;
    // Copying these three fields makes the comparison below depend on the path and the stat values
    // alone. A file moved to another path therefore does not match, even with the same inode.
    current->hash = remembered->hash;
    current->preview = remembered->preview;
    current->home = remembered->home;
    if (!(*current == *remembered))
        return std::nullopt;
    return current;
}

void LibraryFileSignatures::store(const std::vector<QUuid>& listed)
{
    json::Json written = json::Json::object();
    for (const QUuid& id : listed) {
        const auto it = stored().constFind(id);
        // A listed document without a signature is left out, so `unchanged` finds nothing for it
        // in the next run.
        if (it == stored().constEnd())
            continue;
        json::Json entry = json::Json::object();
        json::put(entry, "path", it->path);
        json::put(entry, "size", it->size);
        json::put(entry, "modified", it->modified);
        json::put(entry, "changed", it->changed);
        json::put(entry, "inode", it->inode);
        json::put(entry, "hash", it->hash);
        json::put(entry, "preview", it->preview);
        if (it->home) {
            json::put(entry, "homeWords", it->home->wordCount);
            json::put(entry, "homePreview", it->home->preview);
        }
        written[Uuid::canonical(id).toStdString()] = std::move(entry);
    }
    // Replaces the whole stored value. Entries not in `listed` vanish from the settings but stay
    // in this object's map.
    LibraryPreferences::fileSignatures.setValue(m_settings, json::dump(written));
    m_dirty = false;
}

} // namespace mirefell
