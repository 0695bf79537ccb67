#pragma once

// The one shared store through which the main window tells the AI surfaces (the separate AI
// chat window above all) what the author is working on: its chat coordinator, the open
// document and series, the document text and selection, the library and the series'
// manuscripts, and two handlers that open things in the main window. The chat window records
// here whether it is on screen. Every assignment to a published property notifies, also an
// equal one; the two handlers are plain properties.
//
// Main thread only.

#include "models/ai/LibraryAction.h"
#include "models/ai/SeriesAnswerSources.h"
#include "services/library/SeriesCitationResolution.h"

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <functional>
#include <optional>

namespace mirefell {

class AIChatCoordinator;
class DocumentManager;

class AIAssistantWindowContextStore : public QObject {
    Q_OBJECT
public:
    using CitationOpener = std::function<QCoro::Task<SeriesCitationResolution>(SeriesPassageCitation, QString)>;
    using LibraryItemOpener = std::function<QCoro::Task<bool>(LibraryAction::Kind, QString)>;

    static AIAssistantWindowContextStore& shared();

    AIChatCoordinator* coordinator() const;
    void setCoordinator(AIChatCoordinator* coordinator);
    const std::optional<QString>& documentId() const { return m_documentId; }
    const std::optional<QString>& seriesId() const { return m_seriesId; }
    const std::optional<QString>& documentContext() const { return m_documentContext; }
    const std::optional<QString>& selectedText() const { return m_selectedText; }
    bool isWindowVisible() const { return m_isWindowVisible; }
    DocumentManager* seriesDocuments() const { return m_seriesDocuments; }
    const QSet<QUuid>& seriesMemberIDs() const { return m_seriesMemberIDs; }

    CitationOpener openSeriesCitation;
    LibraryItemOpener openLibraryItem;

    // Replaces the whole context (absent values are stored as absent).
    void update(const std::optional<QString>& documentId, const std::optional<QString>& seriesId,
                const std::optional<QString>& documentContext, const std::optional<QString>& selectedText,
                DocumentManager* seriesDocuments, const QSet<QUuid>& seriesMemberIDs,
                CitationOpener openSeriesCitation);
    void setWindowVisible(bool visible);

    // Empties the store (tests, and an application that closes its main window's content).
    void reset();

signals:
    // Before each assignment of a published property is stored.
    void willChange();
    void changed();

private:
    AIAssistantWindowContextStore() = default;
    template <class T>
    void publish(T& field, const T& value);

    QPointer<AIChatCoordinator> m_coordinator;
    std::optional<QString> m_documentId;
    std::optional<QString> m_seriesId;
    std::optional<QString> m_documentContext;
    std::optional<QString> m_selectedText;
    bool m_isWindowVisible = false;
    DocumentManager* m_seriesDocuments = nullptr;
    QSet<QUuid> m_seriesMemberIDs;
};

} // namespace mirefell
