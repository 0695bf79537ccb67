#include "views/ai/AIAssistantSheetSender.h"

#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "services/editor/ParagraphIndexDatabase.h"
#include "services/library/DocumentManager.h"
#include "theme/AppAccessibility.h"
#include "viewmodels/AIAssistantViewModel.h"
#include "views/ai/AIAssistantSheet.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace mirefell {

namespace {

QString seriesQuestionWithoutLibraryText()
{
    return QCoreApplication::translate("AIAssistantSheetSender",
                                       "Series questions need the document library, which is unavailable right now.");
}

// The sends run as their own coroutines: every value they need is a parameter, so it lives in
// the coroutine's frame for as long as the turn runs.
// `notTaken` hears of a turn that did not go through: with true when it was tried and failed
// (the assistant reports why), with false when it was refused before anything was sent.
QCoro::Task<void> sheetSeriesSend(QPointer<AIAssistantViewModel> model, QString text, QPointer<DocumentManager> documents,
                                  QString seriesID, bool forceSearch, std::function<void(bool)> notTaken,
                                  std::function<void()> taken)
{
    ParagraphIndexDatabase* index = ParagraphIndexDatabase::shared();
    if (model && !documents)
        model->setErrorMessage(seriesQuestionWithoutLibraryText());
    if (!model || !documents || !index) {
        notTaken(false);
        co_return;
    }
    const bool sent = co_await model->sendSeriesMessage(text, *documents, seriesID, forceSearch, *index, {}, std::nullopt);
    if (!sent)
        notTaken(model && model->errorMessage().has_value());
    else
        taken();
}

QCoro::Task<void> sheetChatSend(QPointer<AIAssistantViewModel> model, QString text, std::optional<QString> context,
                                bool includeContext, std::optional<QString> documentId,
                                QPointer<DocumentManager> documents, std::optional<QString> selected,
                                std::function<void(bool)> notTaken, std::function<void()> taken)
{
    if (!model)
        co_return;
    // The assistant has moved to another document or to a series chat: nothing is sent.
    if (model->currentDocumentId() != documentId || model->manuscriptSeriesID()) {
        notTaken(false);
        co_return;
    }
    const bool sent = co_await model->sendMessage(text, context, includeContext, documents.data(), selected,
                                                  ParagraphIndexDatabase::shared());
    if (!sent)
        notTaken(model && model->errorMessage().has_value());
    else
        taken();
}

} // namespace

AIAssistantSheetSender::AIAssistantSheetSender(AIAssistantSheet& sheet) : m_sheet(sheet) {}

void AIAssistantSheetSender::takeBackFailed(const QString& messageID, bool resend)
{
    AIAssistantViewModel& model = m_sheet.viewModel();
    const ChatMessage* failed = model.failedMessage(messageID);
    if (!failed || model.isStreaming())
        return;
    // The message stays in the chat until a new attempt was answered or kept in its place.
    if (resend) {
        send(failed->content(), false, messageID);
    } else {
        m_editingFailedID = messageID;
        m_sheet.setInputText(failed->content());
        m_sheet.inputField()->setFocus(Qt::OtherFocusReason);
    }
}

void AIAssistantSheetSender::retryUnsent()
{
    if (m_unsentText && !m_sheet.viewModel().isStreaming())
        send(*m_unsentText, false);
}

void AIAssistantSheetSender::editUnsent()
{
    if (m_unsentText)
        m_sheet.setInputText(*m_unsentText);
    m_sheet.inputField()->setFocus(Qt::OtherFocusReason);
}

std::optional<QString> AIAssistantSheetSender::unsentOffer(const ChatSession* session, bool streaming) const
{
    if (m_unsentText && !streaming && session && session->id() == m_unsentSessionID)
        return m_unsentText;
    return std::nullopt;
}

void AIAssistantSheetSender::keepUnsent(const QString& text, const std::optional<QString>& replacesFailedID)
{
    AIAssistantViewModel& model = m_sheet.viewModel();
    ChatSession* session = model.currentSession();
    // Kept in the chat with the error it met, so it is offered again after a restart too; a
    // turn refused for the chat's settings was never sent and stays offered here only.
    if (const auto failure = model.errorMessage(); session && failure && !failure->isEmpty()
        && !model.showChatProviderSettings() && model.recordFailedMessage(*session, text, *failure)) {
        if (replacesFailedID)
            model.removeFailedMessage(*replacesFailedID);
        m_unsentText.reset();
        emit changed();
        return;
    }
    m_unsentText = text;
    m_unsentSessionID = session ? std::optional<QString>(session->id()) : std::nullopt;
    emit changed();
}

void AIAssistantSheetSender::send(const QString& text, bool fromField, std::optional<QString> replacesFailedID)
{
    QPointer<AIAssistantSheetSender> self(this);
    if (fromField && !replacesFailedID) {
        replacesFailedID = m_editingFailedID;
        m_editingFailedID.reset();
    }
    const std::function<void(bool)> notTaken = [self, text, replacesFailedID](bool failed) {
        if (!self)
            return;
        if (failed)
            self->keepUnsent(text, replacesFailedID);
        else if (self->m_sheet.inputText().isEmpty())
            self->m_sheet.setInputText(text);
    };
    const std::function<void()> taken = [self, replacesFailedID] {
        if (self && replacesFailedID)
            self->m_sheet.viewModel().removeFailedMessage(*replacesFailedID);
    };

    AIAssistantSheet& sheet = m_sheet;
    QPointer<AIAssistantViewModel> model(&sheet.viewModel());
    if (sheet.isSeriesOnly()) {
        if (!sheet.seriesDocuments()) {
            // Nothing is sent: the field keeps the text and the error row says why.
            model->setErrorMessage(seriesQuestionWithoutLibraryText());
            return;
        }
        m_unsentText.reset();
        if (fromField)
            sheet.setInputText(QString());
        const QPointer<DocumentManager> documents(sheet.seriesDocuments());
        const QString seriesID = *sheet.seriesId();
        const bool forceSearch = model->forceSeriesSearch();
        QTimer::singleShot(0, this, [model, text, documents, seriesID, forceSearch, notTaken, taken] {
            sheetSeriesSend(model, text, documents, seriesID, forceSearch, notTaken, taken);
        });
        emit changed();
        return;
    }

    const bool includeContext = sheet.includeContextForMessage();
    const std::optional<QString> context = includeContext ? sheet.documentContext() : std::nullopt;
    const std::optional<QString> documentId = sheet.documentId();
    const QPointer<DocumentManager> documents(sheet.seriesDocuments());
    const std::optional<QString> selected = sheet.selectedText();
    m_unsentText.reset();
    if (fromField)
        sheet.setInputText(QString());
    AppAccessibility::announce(tr("Message sent."));
    QTimer::singleShot(0, this, [model, text, context, includeContext, documentId, documents, selected, notTaken, taken] {
        sheetChatSend(model, text, context, includeContext, documentId, documents, selected, notTaken, taken);
    });
    emit changed();
}

void AIAssistantSheetSender::runSeriesQuestionAgain(const QString& question, const QString& seriesID)
{
    const std::optional<QString> selection =
        m_sheet.includeContextForMessage() ? m_sheet.selectedText() : std::nullopt;
    const std::optional<QString> documentId = m_sheet.documentId();
    const QPointer<DocumentManager> documents(m_sheet.seriesDocuments());
    QPointer<AIAssistantViewModel> model = &m_sheet.viewModel();
    QTimer::singleShot(0, model.data(), [model, documentId, documents, question, seriesID, selection] {
        // Only for the document the sheet shows (two absent ids are equal); the result is not looked at.
        if (!model || !documents || model->currentDocumentId() != documentId)
            return;
        ParagraphIndexDatabase* index = ParagraphIndexDatabase::shared();
        if (!index)
            return;
        model->sendSeriesMessage(question, *documents, seriesID, true, *index, {}, selection);
    });
}

} // namespace mirefell
