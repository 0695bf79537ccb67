/*
 * Holds at most one active scope id and builds the ids that editors are told apart by. An id
 * enters through activate(), leaves through activeNotificationObject() as a command's object, and
 * is compared by matches() with the receiver's own id. The id is changed before the signal goes
 * out, so a slot that reads it sees the new value.
 */
#include "services/editor/ActiveDocumentEditorScopeStore.h"

#include "platform/Check.h"
#include "platform/Uuid.h"
#include "services/CommandCenter.h"

#include <QCoreApplication>

namespace mirefell {

ActiveDocumentEditorScopeStore& ActiveDocumentEditorScopeStore::shared()
{
    static ActiveDocumentEditorScopeStore* store = [] {
        auto* s = new ActiveDocumentEditorScopeStore();
        // The first caller may be on another thread, so the store moves to the application's
        // thread; with no application object yet it stays on the caller's.
        if (auto* app = QCoreApplication::instance())
            s->moveToThread(app->thread());
        return s;
    }();
    return *store;
}

ActiveDocumentEditorScopeStore::ActiveDocumentEditorScopeStore(QObject* parent) : QObject(parent) {}

QString ActiveDocumentEditorScopeStore::mainEditorScopeID(const QString& documentID)
{
    // matches() compares exactly, so differing spellings of one UUID must end in the same id; a
    // documentID that normalizes to empty text is used as given.
    const QString canonical = Uuid::normalized(documentID);
    return mainEditorPrefix + (canonical.isEmpty() ? documentID : canonical);
}

QString ActiveDocumentEditorScopeStore::makeDocumentWindowEditorScopeID()
{
    return documentWindowEditorPrefix + Uuid::make();
}

QString ActiveDocumentEditorScopeStore::makeDocumentManagerScopeID()
{
    return documentManagerPrefix + Uuid::make();
}

void ActiveDocumentEditorScopeStore::activate(const QString& scopeID)
{
    MIREFELL_CHECK_GUI_THREAD();
    m_activeScopeID = scopeID;
    emit activeScopeIDChanged();
}

void ActiveDocumentEditorScopeStore::clear(const QString& scopeID)
{
    MIREFELL_CHECK_GUI_THREAD();
    if (!m_activeScopeID || *m_activeScopeID != scopeID)
        return;
    m_activeScopeID.reset();
    emit activeScopeIDChanged();
}

QVariant ActiveDocumentEditorScopeStore::activeNotificationObject() const
{
    return m_activeScopeID ? QVariant(*m_activeScopeID) : QVariant();
}

bool ActiveDocumentEditorScopeStore::matches(const CommandNotification& notification,
                                             const QString& scopeID)
{
    return matches(notification.object, scopeID);
}

bool ActiveDocumentEditorScopeStore::matches(const QVariant& object, const QString& scopeID)
{
    // Only a string names an editor: a number or bytes that happen to convert to the same text
    // do not.
    if (object.typeId() == QMetaType::QString)
        return object.toString() == scopeID;
    return false;
}

} // namespace mirefell
