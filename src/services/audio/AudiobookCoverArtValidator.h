#pragma once
// An audiobook's title, author and cover, and which workspace assets may serve as the cover.

#include "platform/media/Mp4Audio.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

namespace mirefell {

class WorkspaceAsset;

struct AudiobookExportOptions {
    QString title;
    QString author;
    std::optional<QByteArray> coverArtData;
    bool operator==(const AudiobookExportOptions&) const = default;

    // The file metadata: title and artist when not blank (trimmed), the cover when present and
    // not empty.
    Mp4Metadata metadata() const;
};

// The cover bytes, or the one-sentence message for the author when the cover is left out.
struct AudiobookCoverArtResult {
    std::optional<QByteArray> data;
    QString failureMessage;
    bool isSuccess() const { return data.has_value(); }
    bool operator==(const AudiobookCoverArtResult&) const = default;
};

class AudiobookCoverArtValidator {
public:
    // A "cover" asset, or any asset whose content type is an image type.
    static bool isEligible(const WorkspaceAsset& asset);
    static bool isImageBacked(const WorkspaceAsset& asset);
    // Loads the asset's managed file under `assetRoot`, whole: its bytes become the artwork as
    // they are, whatever their image format and size.
    static AudiobookCoverArtResult coverArtData(const WorkspaceAsset& asset, const QString& assetRoot);
};

} // namespace mirefell
