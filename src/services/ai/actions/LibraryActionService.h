#pragma once

// The library assistant's side of library actions. Its instructions open the system prompt of a
// library chat and are matched to the character by the on-device chat client, so they never
// change; the actions they ask for are read by LibraryAction::parse, listed and fingerprinted
// against a snapshot of the library, and carried out here once the author has reviewed them.
//
// Applying checks everything it can before it changes anything; each change it then makes is
// saved as it is made, and a failure after one leaves it in place. The reviewed fingerprint
// covers what the action touches, so applying it again after such a failure is refused as stale.
// The errors of the library, the store and the RTF conversion reach the caller as they are.

#include "models/ai/LibraryAction.h"
#include "platform/Expected.h"
#include "platform/store/StoreError.h"
#include "platform/text/FormatError.h"
#include "services/ai/actions/LibraryActionSnapshot.h"
#include "services/library/LibraryRecords.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <variant>

namespace mirefell {
class DocumentManager;
namespace store { class ModelContext; }
} // namespace mirefell

namespace mirefell::ai {

// Why applying an action failed: one of the action's own errors, or the error of the library,
// the store or the RTF conversion as it came.
struct LibraryActionFailure {
    std::variant<LibraryActionError, LibraryError, store::StoreError, FormatError> cause;

    // The cause when it is one of the action's own errors.
    std::optional<LibraryActionError> actionError() const;
    // The cause's own text, shown to the author.
    QString description() const;
};

class LibraryActionService {
public:
    LibraryActionService() = delete;

    using ApplyResult = Expected<QString, LibraryActionFailure>;
    // Opens the item of the given kind and id; answers whether it opened.
    using Opener = std::function<QCoro::Task<bool>(LibraryAction::Kind, QString)>;

    static const QString& instructions();

    // Every series, then every tracked document (deleted ones left out), as the library and the
    // store show them now. GUI thread.
    static Expected<LibraryActionSnapshot, store::StoreError> snapshot(const DocumentManager& library,
                                                                       store::ModelContext& context);

    // Carries out a reviewed change (create, rename, move, reorder) and gives its one-line
    // result. Refuses an action that is not pending, was not reviewed, or whose part of the
    // library changed since the review (staleReview). GUI thread.
    static ApplyResult apply(const LibraryAction& action, DocumentManager& library, store::ModelContext& context);

    // Opens the document or series of a reviewed opening action and gives the action marked
    // applied with its outcome. Every refusal before opening is staleReview.
    static QCoro::Task<Expected<LibraryAction, LibraryActionError>> openReviewed(LibraryAction action,
                                                                                LibraryActionSnapshot snapshot,
                                                                                Opener opener);
};

} // namespace mirefell::ai
