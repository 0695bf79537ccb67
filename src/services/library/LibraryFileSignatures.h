#pragma once
// What makes a cheap start-up possible: for each document file the library read or wrote, the
// file's signature (size, modification and status-change times, inode) with the content hash
// and the preview of its text. A file that still has its signature at the next start is
// listed from its stored record without being read. Stored in the settings beside the catalog.

#include "platform/text/AttributedString.h"
#include "services/library/HomeDocumentSummary.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace mirefell {

class Settings;

class LibraryFileSignatures {
public:
    struct Signature {
        QString path;
        qint64 size = -1;
        qint64 modified = 0; // nanoseconds
        qint64 changed = 0;  // status change, nanoseconds
        quint64 inode = 0;
        QString hash;
        QString preview; // of the text read from the file
        // The home card's word count and preview of that text, once the home screen counted it.
        std::optional<HomeDocumentSummary> home;
        bool operator==(const Signature&) const = default;
        // Whether both describe the same state of the same file (what `of` reads).
        bool sameFile(const Signature& other) const
        {
            return path == other.path && size == other.size && modified == other.modified && changed == other.changed
                && inode == other.inode;
        }
    };

    // The signatures stored by an earlier run, read on first use; an unreadable entry is
    // passed over.
    explicit LibraryFileSignatures(Settings& settings);

    // The file's signature as it is now (no hash or preview); none for no regular file.
    static std::optional<Signature> of(const QString& path);

    // Remembers the file as just read or written. A file changed within the last moment is
    // forgotten instead: file times advance in clock ticks, so a later change in the same tick
    // would leave the same signature behind.
    void remember(const QUuid& id, const QString& path, const QString& hash, const AttributedString& text);
    // Remembers a file this program wrote, from `written`, its signature taken after the write:
    // only while the file still has exactly that signature and it is no longer recent. False
    // when nothing was remembered or it was remembered already.
    bool rememberWritten(const QUuid& id, Signature written, const QString& hash, const QString& preview);
    // How long until a file of this signature is no longer recent (0 when it is not).
    static qint64 millisecondsUntilSettled(const Signature& signature);
    // Attaches the home card's figures to the remembered signature of the document when `seen`
    // (the file's signature around the read they were counted from) is that signature and it
    // is no longer recent. Whether anything changed.
    bool rememberHomeSummary(const QUuid& id, const Signature& seen, const HomeDocumentSummary& summary);
    // The signature remembered for the document, whatever its file holds now.
    std::optional<Signature> remembered(const QUuid& id) const;
    // Whether a file changed this long ago may still change unseen (see remember).
    static bool isRecent(const Signature& signature);
    // The remembered signature of the document when its file at `path` still has it.
    std::optional<Signature> unchanged(const QUuid& id, const QString& path) const;
    bool has(const QUuid& id) const { return stored().contains(id); }

    // Whether something changed since the last store.
    bool isDirty() const { return m_dirty; }
    void markDirty() { m_dirty = true; }
    // Writes the signatures of the listed documents (the others are dropped from the store).
    void store(const std::vector<QUuid>& listed);

private:
    Settings& m_settings;
    QHash<QUuid, Signature>& stored() const;

    mutable std::optional<QHash<QUuid, Signature>> m_signatures; // read on first use
    bool m_dirty = false;
};

} // namespace mirefell
