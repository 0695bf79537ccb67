#pragma once

// A flat picture of the library (every series, then every tracked document) taken at one moment:
// the items the library assistant may name, ranked for its prompt; the one item an action's id
// or title names; and the fingerprint of the part of the library an action depends on, so a
// reviewed action is applied only while that part is unchanged. A plain value, never stored;
// the fingerprint text is, so its encoding never changes.

#include "models/ai/LibraryAction.h"

#include <QString>

#include <optional>
#include <vector>

namespace mirefell::ai {

struct LibraryActionSnapshot {
    struct Item {
        QString id;
        QString title;
        bool isSeries = false;
        std::optional<QString> seriesID;
        std::optional<QString> seriesTitle;
        std::optional<qint64> order;
        bool operator==(const Item&) const = default;
    };

    std::vector<Item> items;

    // Trimmed of white space and line breaks, lower-cased.
    static QString normalized(const QString& text);
    static bool targetsSeries(LibraryAction::Kind kind);
    static bool creates(LibraryAction::Kind kind);

    Expected<Item, LibraryActionError> resolve(const std::optional<QString>& id, const std::optional<QString>& title,
                                               bool series) const;
    LibraryAction prepared(LibraryAction action) const;
    QString fingerprint(const LibraryAction& action) const;
    QString promptCandidates(const QString& request, qsizetype limit = 80) const;
};

} // namespace mirefell::ai
