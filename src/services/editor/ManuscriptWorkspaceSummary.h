#pragma once
// The facts the workspace's Overview shows about a book's text: its word and character counts,
// its first words and its chapter landmarks, plus the loading form shown while they are worked
// out. Building reads only the text it is given, so it runs on any thread (the workspace builds
// it off the GUI thread from a copy of the text).

#include "platform/text/AttributedString.h"
#include "services/editor/DocumentOutlineService.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace mirefell {

struct ManuscriptWorkspaceSummary {
    std::optional<qint64> wordCount;
    std::optional<qint64> characterCount;
    QString previewText;
    std::vector<DocumentOutlineItem> outlineItems;
    bool isLoaded = false;

    bool operator==(const ManuscriptWorkspaceSummary&) const = default;

    static constexpr int previewCharacterLimit = 320;

    static ManuscriptWorkspaceSummary loading();
    static ManuscriptWorkspaceSummary build(const AttributedString& content);
    // (characterCount, wordCount) by the system's one counting rule.
    static std::pair<qint64, qint64> textStats(const QString& text);

    // The key of one build: the document id text, its length in UTF-16 units and its
    // modification date as seconds since 2001-01-01 UTC (shortest digits, at least one after
    // the point), joined by hyphens. A new length or a new date gives a new key.
    static QString refreshID(const QString& documentIdText, int contentLength, const QDateTime& lastModified);
};

} // namespace mirefell
