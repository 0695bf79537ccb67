#pragma once

// The editor's AI assistant sheet: a window-modal dialog over the editor in which the author
// chats about the open document (or its series). It owns its own AIAssistantViewModel and
// sends directly: a question about the series goes to series chat, everything else is a chat
// message. No chat coordinator, no library road. The host hands in the document, its series,
// the library, the series' member documents, the text it keeps for the assistant and the
// selection, and two callbacks that put a reply's text into the host's own editor.
//
// The host keeps the sheet's inputs current with the setters below: a changed document, series
// or document text is passed on to the assistant at once; the selection is read where it is
// used (quick actions, bubbles, sending) and never pushed to the assistant.

#include "viewmodels/AIAssistantViewModel.h"
#include "viewmodels/chat/AIAssistantWindowContextStore.h"

#include <QDialog>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace mirefell {

class DocumentManager;
namespace store {
class ModelContext;
}

class AIAssistantSheet : public QDialog {
    Q_OBJECT
public:
    using CitationOpener = AIAssistantWindowContextStore::CitationOpener;
    using TextCallback = std::function<void(const QString&)>;

    // The inputs in the order the editor hands them over. `context` is the model store the
    // assistant works on (the application's one context); `dependencies` lets a caller choose
    // the provider manager and the on-device model client (tests), defaults otherwise.
    AIAssistantSheet(std::optional<QString> documentId, std::optional<QString> seriesId,
                     DocumentManager* seriesDocuments, QSet<QUuid> seriesMemberIDs,
                     CitationOpener openSeriesCitation, std::optional<QString> documentContext,
                     std::optional<QString> selectedText, TextCallback onInsertToDocument,
                     TextCallback onReplaceSelection, store::ModelContext* context, QWidget* parent = nullptr,
                     std::optional<AIAssistantViewModel::Dependencies> dependencies = std::nullopt);
    ~AIAssistantSheet() override;

    // ---- inputs the host keeps current ----
    void setDocumentId(const std::optional<QString>& documentId);
    void setSeriesId(const std::optional<QString>& seriesId);
    void setSeriesMemberIDs(const QSet<QUuid>& ids);
    void setDocumentContext(const std::optional<QString>& documentContext);
    // The selection and, with it, the replace callback (none while nothing is selected).
    void setSelectedText(const std::optional<QString>& selectedText);
    void setOnReplaceSelection(TextCallback onReplaceSelection);
    void setOnInsertToDocument(TextCallback onInsertToDocument);

    const std::optional<QString>& documentId() const { return m_documentId; }
    const std::optional<QString>& seriesId() const { return m_seriesId; }
    const std::optional<QString>& documentContext() const { return m_documentContext; }
    const std::optional<QString>& selectedText() const { return m_selectedText; }
    bool hasSelectedText() const;

    AIAssistantViewModel& viewModel() const { return *m_viewModel; }

private:
    std::optional<QString> m_documentId;
    std::optional<QString> m_seriesId;
    DocumentManager* m_seriesDocuments = nullptr;
    QSet<QUuid> m_seriesMemberIDs;
    CitationOpener m_openSeriesCitation;
    std::optional<QString> m_documentContext;
    std::optional<QString> m_selectedText;
    TextCallback m_onInsertToDocument;
    TextCallback m_onReplaceSelection;
    store::ModelContext* m_context = nullptr;
    std::unique_ptr<AIAssistantViewModel> m_viewModel;
};

} // namespace mirefell
