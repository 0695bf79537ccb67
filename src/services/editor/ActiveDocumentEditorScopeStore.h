#pragma once
// Which editor the author is working in. Several editors can be alive at once (the main
// window's and one per pop-out window, possibly on the same document); commands addressed to
// "the active editor" carry its scope id as their object, and each editor acts only on
// notifications whose object is its own scope id, so one command reaches exactly one editor.
//
// Scope ids are whole strings compared exactly:
//   "main-document-editor-<DOCUMENT-ID>"        the main window's editor
//   "document-window-editor-<RANDOM-UUID>"      a pop-out window's editor (one per window)
//   "document-manager-<RANDOM-UUID>"            the library's own id when no document is open
//   "main-document-editor"                      the paginated editor given no scope id
// UUIDs in them are upper-case canonical text.
//
// GUI thread only.

#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace mirefell {

struct CommandNotification;

class ActiveDocumentEditorScopeStore : public QObject {
    Q_OBJECT
public:
    static ActiveDocumentEditorScopeStore& shared();

    explicit ActiveDocumentEditorScopeStore(QObject* parent = nullptr);

    static inline const QString mainEditorPrefix = QStringLiteral("main-document-editor-");
    static inline const QString documentWindowEditorPrefix = QStringLiteral("document-window-editor-");
    static inline const QString documentManagerPrefix = QStringLiteral("document-manager-");
    static inline const QString defaultPaginatedEditorScopeID = QStringLiteral("main-document-editor");

    // "main-document-editor-" + the document id in canonical form.
    static QString mainEditorScopeID(const QString& documentID);
    // "document-window-editor-" + a new random UUID.
    static QString makeDocumentWindowEditorScopeID();
    // "document-manager-" + a new random UUID.
    static QString makeDocumentManagerScopeID();

    std::optional<QString> activeScopeID() const { return m_activeScopeID; }

    // Makes `scopeID` the active one; observers hear of every call, also when it was active.
    void activate(const QString& scopeID);
    // Clears the active id only when it is `scopeID`; otherwise changes nothing, tells nobody.
    void clear(const QString& scopeID);

    // The active id as a notification object; an invalid QVariant when none is active.
    QVariant activeNotificationObject() const;

    // True when the notification's object is a string equal to `scopeID`. No object, or an
    // object of any other type (a number, a query), never matches.
    static bool matches(const CommandNotification& notification, const QString& scopeID);
    static bool matches(const QVariant& object, const QString& scopeID);

signals:
    void activeScopeIDChanged();

private:
    std::optional<QString> m_activeScopeID;
};

} // namespace mirefell
