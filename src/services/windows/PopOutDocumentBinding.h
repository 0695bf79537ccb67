#pragma once
// A pop-out window's document as its editor screen sees it: the session's open document, with
// the session's version history, submission export and error banner. It holds the session
// weakly: once the session is gone it has no history, and the export goes through the library.

#include "services/library/EditableDocument.h"

#include <QPointer>

namespace mirefell {

class DocumentWindowSession;

class PopOutDocumentBinding : public OpenDocumentBinding {
    Q_OBJECT
public:
    PopOutDocumentBinding(DocumentWindowSession& session, QObject* parent = nullptr);

    std::optional<VersionHistoryOperations> history() const override;
    QCoro::Task<Expected<QString, QString>> exportSubmissionDocX() override;
    void showError(const QString& message) override;
    // The editor's Save and Save As are the session's.
    void save() override;
    void saveAs() override;

private:
    QPointer<DocumentWindowSession> m_session;
};

} // namespace mirefell
