#include "views/ai/AIAssistantSheetSender.h"

#include "services/editor/ParagraphIndexDatabase.h"
#include "services/library/DocumentManager.h"
#include "theme/AppAccessibility.h"
#include "viewmodels/AIAssistantViewModel.h"
#include "viewmodels/chat/AIChatCoordinator.h"
#include "views/ai/AIAssistantSheet.h"
#include "views/ai/AIChatInputField.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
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
// `notTaken` hears of a turn that did not go through, refused or failed (the assistant reports why);
// it is called only while the assistant still shows what the message was written for, so a text
// never comes back into a sheet whose assistant has moved to another document or series.
// `turn` is held until the turn has ended.
QCoro::Task<void> sheetSeriesSend(QPointer<AIAssistantViewModel> model, QString text, QPointer<DocumentManager> documents,
                                  ParagraphIndexDatabase* index, QString seriesID, bool forceSearch,
                                  std::function<void()> notTaken, [[maybe_unused]] std::shared_ptr<void> turn)
{
    if (!model)
        co_return;
    const auto stillOnTheSeries = [&model, &seriesID] { return model && model->manuscriptSeriesID() == seriesID; };
    if (!documents)
        model->setErrorMessage(seriesQuestionWithoutLibraryText());
    if (!documents || !index) {
        if (stillOnTheSeries())
            notTaken();
        co_return;
    }
    const bool sent = co_await model->sendSeriesMessage(text, *documents, seriesID, forceSearch, *index, {}, std::nullopt);
    if (!sent && stillOnTheSeries())
        notTaken();
}

QCoro::Task<void> sheetChatSend(QPointer<AIAssistantViewModel> model, QString text, std::optional<QString> context,
                                bool includeContext, std::optional<QString> documentId,
                                QPointer<DocumentManager> documents, ParagraphIndexDatabase* index,
                                std::optional<QString> selected, std::function<void()> notTaken,
                                [[maybe_unused]] std::shared_ptr<void> turn)
{
    if (!model)
        co_return;
    // The assistant has moved to another document or to a series chat: nothing is sent, and the
    // text does not come back into a sheet that no longer shows what it was written for.
    if (model->currentDocumentId() != documentId || model->manuscriptSeriesID())
        co_return;
    const bool sent = co_await model->sendMessage(text, context, includeContext, documents.data(), selected, index);
    if (!sent && model && model->currentDocumentId() == documentId)
        notTaken();
}

} // namespace

AIAssistantSheetSender::AIAssistantSheetSender(AIAssistantSheet& sheet, AIChatInputField& field,
                                               ParagraphIndexDatabase* index)
    : m_sheet(sheet)
    , m_field(field)
    , m_index(index)
{
}

bool AIAssistantSheetSender::isBusy() const
{
    const AIAssistantViewModel& model = m_sheet.viewModel();
    return m_turnsOut > 0 || model.isStreaming() || model.turnRunsElsewhere();
}

std::shared_ptr<void> AIAssistantSheetSender::startTurn()
{
    ++m_turnsOut;
    const QPointer<AIAssistantSheetSender> self(this);
    // The chat counts as busy on every surface until the turn has ended, also while the send
    // waits for its turn to begin.
    return std::shared_ptr<void>(nullptr, [self, chat = m_sheet.viewModel().holdCurrentChat()](void*) mutable {
        chat.reset();
        if (self && --self->m_turnsOut == 0)
            emit self->changed();
    });
}

void AIAssistantSheetSender::giveBack(const QString& text)
{
    const QString typed = m_field.toPlainText();
    const QString given = AIChatCoordinator::withFailedTextInFront(text, typed);
    if (given == typed)
        return;
    if (typed.trimmed().isEmpty() || !given.endsWith(typed)) {
        m_sheet.setInputText(given);
        return;
    }
    // What goes in front is inserted at the start through a cursor of its own, so the author's
    // cursor and selection move along with what they were typing.
    QTextCursor start(m_field.document());
    start.movePosition(QTextCursor::Start);
    start.insertText(given.left(given.size() - typed.size()));
}

void AIAssistantSheetSender::send(const QString& text, bool fromField)
{
    QPointer<AIAssistantSheetSender> self(this);
    // A typed message whose turn is not taken goes back into the field.
    const std::function<void()> notTaken = [self, text, fromField] {
        if (self && fromField)
            self->giveBack(text);
    };

    AIAssistantSheet& sheet = m_sheet;
    QPointer<AIAssistantViewModel> model(&sheet.viewModel());
    if (sheet.isSeriesOnly()) {
        if (!sheet.seriesDocuments()) {
            // Nothing is sent: the field keeps the text and the error row says why.
            model->setErrorMessage(seriesQuestionWithoutLibraryText());
            return;
        }
        if (fromField)
            sheet.setInputText(QString());
        const QPointer<DocumentManager> documents(sheet.seriesDocuments());
        const QString seriesID = *sheet.seriesId();
        const bool forceSearch = model->forceSeriesSearch();
        ParagraphIndexDatabase* index = m_index;
        QTimer::singleShot(0, this, [model, text, documents, index, seriesID, forceSearch, notTaken,
                                     turn = startTurn()] {
            sheetSeriesSend(model, text, documents, index, seriesID, forceSearch, notTaken, turn);
        });
        emit changed();
        return;
    }

    const bool includeContext = sheet.includeContextForMessage();
    const std::optional<QString> context = includeContext ? sheet.documentContext() : std::nullopt;
    const std::optional<QString> documentId = sheet.documentId();
    const QPointer<DocumentManager> documents(sheet.seriesDocuments());
    const std::optional<QString> selected = sheet.selectedText();
    if (fromField)
        sheet.setInputText(QString());
    AppAccessibility::announce(tr("Message sent."));
    ParagraphIndexDatabase* index = m_index;
    QTimer::singleShot(0, this,
                       [model, text, context, includeContext, documentId, documents, index, selected, notTaken,
                        turn = startTurn()] {
                           sheetChatSend(model, text, context, includeContext, documentId, documents, index, selected,
                                         notTaken, turn);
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
    ParagraphIndexDatabase* index = m_index;
    QTimer::singleShot(0, model.data(), [model, documentId, documents, index, question, seriesID, selection] {
        // Only for the document the sheet shows (two absent ids are equal); the result is not looked at.
        if (!model || !documents || !index || model->currentDocumentId() != documentId)
            return;
        model->sendSeriesMessage(question, *documents, seriesID, true, *index, {}, selection);
    });
}

} // namespace mirefell
