#pragma once
// The object of "queryPendingEditorContentSync": asks the editor named by `scopeID` whether
// it still holds typed text back from the document (and, with `flush`, to publish it now).
// The editor answers while the post runs by calling reportPendingSync(); an editor that holds
// nothing leaves the query unanswered. GUI thread only.

#include <QObject>
#include <QString>
#include <QVariant>

namespace mirefell {

class PendingEditorContentSyncQuery : public QObject {
    Q_OBJECT
public:
    PendingEditorContentSyncQuery(const QString& scopeID, bool flush, QObject* parent = nullptr)
        : QObject(parent), m_scopeID(scopeID), m_flush(flush)
    {
    }

    const QString& scopeID() const { return m_scopeID; }
    bool flush() const { return m_flush; }
    bool hasPendingSync() const { return m_hasPendingSync; }

    // The query a notification carries as its object, or null when the object is none.
    static PendingEditorContentSyncQuery* from(const QVariant& object)
    {
        return object.canConvert<QObject*>() ? qobject_cast<PendingEditorContentSyncQuery*>(object.value<QObject*>())
                                             : nullptr;
    }

    // Only the editor named by scopeID calls this.
    void reportPendingSync() { m_hasPendingSync = true; }

private:
    const QString m_scopeID;
    const bool m_flush;
    bool m_hasPendingSync = false;
};

} // namespace mirefell
