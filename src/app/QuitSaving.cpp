#include "app/QuitSaving.h"

#include "platform/Logging.h"
#include "platform/store/ModelContext.h"
#include "services/library/DocumentManager.h"
#include "services/windows/DocumentPopOutWindowRegistry.h"

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

MIREFELL_LOG(lcQuitSaving, "Application")

namespace mirefell {

bool saveDocumentsBeforeLeaving(DocumentManager& library)
{
    // The pop-out windows first (a quit that did not go through the delegate, a logout or a
    // termination signal, has not prepared them); the library then drains every write.
    bool saved = true;
    if (!QCoro::waitFor(DocumentPopOutWindowRegistry::shared().saveAllBeforeQuitting())) {
        qCCritical(lcQuitSaving).noquote() << "a pop-out document could not be saved on quit";
        saved = false;
    }
    if (!QCoro::waitFor(library.saveBeforeQuitting())) {
        qCCritical(lcQuitSaving).noquote() << "the open document could not be saved on quit";
        saved = false;
    }
    return saved;
}

void saveEverythingOnQuit(DocumentManager& library, store::ModelContext& context)
{
    saveDocumentsBeforeLeaving(library);
    if (auto saved = context.save(); !saved)
        qCCritical(lcQuitSaving).noquote() << "saving on quit failed:" << saved.error().description();
}

QMetaObject::Connection installQuitSaving(DocumentManager& library, store::ModelContext& context)
{
    return QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &context,
                            [&library, &context] { saveEverythingOnQuit(library, context); });
}

} // namespace mirefell
