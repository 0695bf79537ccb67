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
//
// Its parts with a job of their own: the toolbar (AIAssistantSheetToolbar), the input bar
// (AIAssistantSheetInputBar), the chat list (AIAssistantSheetSessionList), the insert
// confirmation (AIChatInsertConfirmation) and the sends with what a turn that did not go
// through leaves behind (AIAssistantSheetSender). Its widgets carry object names ("aiSheet...").

#include "viewmodels/AIAssistantViewModel.h"
#include "views/ai/AIChatSurfaceControls.h"

#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace mirefell {

class AIAssistantSheetChat;
class AIAssistantSheetInputBar;
class AIAssistantSheetSender;
class AIAssistantSheetSessionList;
class AIAssistantSheetToolbar;
class AIChatEmptyState;
class AIChatInsertConfirmation;
class AIQuickActionsBar;
class ChatProviderToast;
class ParagraphIndexDatabase;
namespace store {
class ModelContext;
}

class AIAssistantSheet : public QDialog {
    Q_OBJECT
public:
    using CitationOpener = AIAssistantWindowContextStore::CitationOpener;
    using TextCallback = std::function<void(const QString&)>;

    // The inputs in the order the editor hands them over. `context` is the model store the
    // assistant works on (the application's one context) and `paragraphIndex` the index of saved
    // books that series questions search (none: they are not sent); `dependencies` lets a caller
    // choose the provider manager and the on-device model client (tests), defaults otherwise.
    AIAssistantSheet(std::optional<QString> documentId, std::optional<QString> seriesId,
                     DocumentManager* seriesDocuments, QSet<QUuid> seriesMemberIDs,
                     CitationOpener openSeriesCitation, std::optional<QString> documentContext,
                     std::optional<QString> selectedText, TextCallback onInsertToDocument,
                     TextCallback onReplaceSelection, store::ModelContext* context,
                     ParagraphIndexDatabase* paragraphIndex, QWidget* parent = nullptr,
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

    const std::optional<QString>& documentId() const { return m_documentId; }
    const std::optional<QString>& seriesId() const { return m_seriesId; }
    const std::optional<QString>& documentContext() const { return m_documentContext; }
    const std::optional<QString>& selectedText() const { return m_selectedText; }
    DocumentManager* seriesDocuments() const { return m_seriesDocuments; }
    bool hasSelectedText() const;
    // A sheet on a series without a document asks the series.
    bool isSeriesOnly() const { return !m_documentId && m_seriesId; }

    AIAssistantViewModel& viewModel() const { return *m_viewModel; }

    // ---- what the sheet shows and does ----
    // The chat's text size is compact when the editor that presents the sheet is in its narrow
    // layout; a sheet without a host window counts as regular.
    bool isCompactAssistantLayout() const;
    QString inputPlaceholder() const;
    QString inputText() const;
    void setInputText(const QString& text);
    bool includeContextForMessage() const { return m_includeContextForMessage; }
    void setIncludeContextForMessage(bool include);

    // Sends the field's text: a series question on a sheet with a series and no document, else a
    // chat message. The field empties at once. A turn that failed leaves its message in the chat
    // with Retry and Edit; a text refused before anything was sent comes back into the field
    // while it is still empty.
    void sendMessage();
    void sendExtractionPrompt(ExtractionType type);
    void sendQuickAction(ai::WritingTaskPrompt task, const QString& selectedText);
    void runSeriesQuestionAgain(const QString& question, const QString& seriesID);
    void handleInsertToDocument(const QString& text);
    void handleReplaceSelection(const QString& text);
    void handleCompressChat();
    void showExportOptions() { m_export->showOptions(); }
    void exportChat(ai::ChatExportService::ExportFormat format) { m_export->exportChat(format); }
    // With an animation the banner grows into place with it (unless reduce motion is on).
    void setActionOutcome(const std::optional<AIActionOutcome>& outcome,
                          std::optional<AnimationCurve> animation = std::nullopt);
    const std::optional<AIActionOutcome>& actionOutcome() const { return m_outcome->outcome(); }
    void showSessionList(bool show);
    bool showingSessionList() const;
    // The on-device model will answer this chat (it is preferred and available).
    bool onDeviceChatIsReady() const;
    ai::AIConnectivityManager& connectivityManager() const;

    // The export last written, while there is one.
    const std::optional<QString>& exportURL() const { return m_export->url(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar(QVBoxLayout* layout);
    void buildChatView(QVBoxLayout* layout);
    void buildEmptyState(QVBoxLayout* layout);
    void connectModel();
    void scheduleRefresh();
    void refresh();
    void refreshMessages();
    void refreshEmptyState();
    void refreshInputBar();
    void refreshTaskArea();
    void layoutOverlays();
    void applyTextSize(const AIChatFonts& fonts);
    void openSettings();
    bool hasDraft() const;
    // Whether a reply's bubble has an insert menu: an insert action, or replace with a selection.
    bool offersInsertMenu() const;
    // Follows the width of the window the sheet sits over, which picks the compact arrangement.
    void watchHost();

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

    bool m_includeContextForMessage = true;
    bool m_configured = false;
    bool m_refreshQueued = false;
    QPointer<QWidget> m_watchedHost;
    bool m_shownCompact = false;
    ShownChatChanges m_shownChat;
    AIChatStatusAnnouncer* m_announcer = nullptr;
    std::unique_ptr<AIChatOutcomeSlot> m_outcome;
    std::unique_ptr<AIChatExporter> m_export;
    std::unique_ptr<AIAssistantSheetSender> m_sender;

    AIAssistantSheetToolbar* m_toolbar = nullptr;
    QWidget* m_content = nullptr;
    ChatProviderToast* m_providerToast = nullptr;
    AIAssistantSheetChat* m_chat = nullptr;
    AIChatEmptyState* m_emptyState = nullptr;
    AIQuickActionsBar* m_quickActions = nullptr;
    AIAssistantSheetInputBar* m_inputBar = nullptr;
    AIChatInsertConfirmation* m_insertConfirmation = nullptr;
    AIAssistantSheetSessionList* m_sessionList = nullptr;
};

} // namespace mirefell
