/*
 * Hands the deletion to deleteBookRecords with a callback that removes an asset's files. The
 * callback holds the asset store by reference, so the store must outlive its use.
 */
#include "services/story/DocumentRecordsDeletion.h"

#include "models/workspace/WorkspaceAsset.h"
#include "services/assets/WorkspaceAssetStore.h"
#include "services/library/BookRecordsDeletion.h"

namespace mirefell {

Expected<void, QString> deleteDocumentRecords(store::ModelContext& context, const QString& documentId,
                                              const WorkspaceAssetStore& assetStore)
{
    return deleteBookRecords(context, documentId, [&assetStore](const WorkspaceAsset& asset) { assetStore.deleteFiles(asset); });
}

} // namespace mirefell
