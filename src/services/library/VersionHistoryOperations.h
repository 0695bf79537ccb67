#pragma once
// What the version history screen is given by its host: the saved draft's text and five
// asynchronous operations on the document's revisions. Failures carry the text shown to the
// author.

#include "platform/Expected.h"
#include "platform/text/AttributedString.h"
#include "services/editor/RevisionSnapshotStore.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace mirefell {

struct VersionHistoryOperations {
    using Entry = RevisionSnapshotStore::Entry;
    std::function<QCoro::Task<Expected<std::vector<Entry>, QString>>()> load;
    std::function<QCoro::Task<Expected<std::optional<QString>, QString>>(QString revisionID)> restore;
    std::function<QCoro::Task<Expected<QString, QString>>(QString revisionID)> loadRevisionText;
    std::function<QCoro::Task<Expected<AttributedString, QString>>(QString revisionID)> preview;
    std::function<QCoro::Task<Expected<qint64, QString>>()> loadUsage;
};

} // namespace mirefell
