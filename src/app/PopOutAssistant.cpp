/*
 * Connects a document screen's AI button to an assistant sheet shown over the same window. The
 * constructor hands the screen callbacks that lead to setShown, which closes the sheet, starts the
 * AI setup or builds a new sheet. The selection is remembered as it changes, so a sheet opened
 * later starts with it and an open one follows it. Text coming back from the sheet is posted as a
 * command under this window's scope ID.
 */
#include "app/PopOutAssistant.h"

#include "models/writing/Manuscript.h"
#include "platform/store/ModelContext.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/editor/ParagraphIndexDatabase.h"
#include "services/library/DocumentManager.h"
#include "services/story/SeriesScopeSupport.h"
#include "viewmodels/MainWindowLaunchFlow.h"
#include "viewmodels/OnboardingManager.h"
#include "views/ai/AIAssistantSheet.h"
#include "views/ai/AISetupWizardView.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/EditorView.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"

#include <QTimer>
#include <QUuid>

namespace mirefell {

PopOutAssistant::PopOutAssistant(DocumentManager& library, QString documentID, QString scopeID,
                                 DocumentEditorView& screen, QWidget& window)
    : QObject(&window)
    , m_library(library)
    , m_documentID(std::move(documentID))
    , m_scopeID(std::move(scopeID))
    , m_screen(screen)
    , m_window(window)
{
    // These callbacks hold a bare `this`, so the screen may call them only while this object
    // lives; as a child of the window it is deleted with it.
    DocumentEditorAssistantActions actions;
    actions.isAssistantShown = [this] { return isShown(); };
    actions.setAssistantShown = [this](bool shown) {
        setShown(shown);
        // Refreshed on the next pass of the event loop, after the caller has returned; the screen
        // as context drops the call if it is destroyed first.
        QTimer::singleShot(0, &m_screen, [this] { m_screen.refreshAssistantButton(); });
    };
    actions.onSelectedTextChange = [this](const QString& text) {
        // Stored before the sheet is checked, because open() reads it when it builds a sheet
        // later.
        m_selectedText = text;
        if (!m_sheet)
            return;
        m_sheet->setSelectedText(text);
        // An empty selection installs an empty callback, so there is no replace action without
        // text to replace.
        m_sheet->setOnReplaceSelection(text.isEmpty() ? AIAssistantSheet::TextCallback{}
                                                      : AIAssistantSheet::TextCallback([this](const QString& t) {
                                                            postText(CommandNames::replaceSelectionWithAIText, t);
                                                        }));
    };
    m_screen.setAssistantActions(std::move(actions));
}

AIAssistantSheet* PopOutAssistant::sheet() const
{
    return m_sheet;
}

bool PopOutAssistant::isShown() const
{
    // Both tests are needed: a closed sheet is hidden at once but deleted later, and until then
    // the pointer is still set.
    return m_sheet && m_sheet->isVisible();
}

void PopOutAssistant::setShown(bool shown)
{
    if (!shown) {
        if (m_sheet)
            m_sheet->reject();
        return;
    }
    if (isShown())
        return;
    // The AI setup first while it is due, as the main window decides it (the on-device model
    // serving this document needs no setup).
    if (MainWindowLaunchFlow::aiSetupComesFirst(&OnboardingManager::shared(), true)) {
        auto* wizard = new AISetupWizardView(&m_window);
        wizard->setAttribute(Qt::WA_DeleteOnClose);
        wizard->setWindowModality(Qt::WindowModal);
        wizard->open();
        return;
    }
    open();
}

void PopOutAssistant::open()
{
    store::ModelContext* context = m_library.modelContext();
    std::vector<Manuscript*> manuscripts;
    // With no context or a failed fetch the list stays empty and the sheet still opens.
    if (context) {
        if (auto fetched = context->fetch<Manuscript>())
            manuscripts = std::move(*fetched);
    }
    const auto series = story::SeriesScopeSupport::currentSeriesID(m_documentID, std::nullopt, manuscripts);
    QSet<QUuid> members;
    for (const QString& id : story::SeriesScopeSupport::seriesDocumentIDs(series, manuscripts)) {
        // IDs that do not parse as UUIDs come out null and are left out.
        const QUuid uuid(id);
        if (!uuid.isNull())
            members.insert(uuid);
    }
    // A snapshot taken at opening, cut at the end when it exceeds the limit; later typing does not
    // reach it from here.
    QString text = m_screen.editor()->plainText();
    if (text.size() > EditorView::aiContextLimit)
        text.truncate(EditorView::aiContextLimit);
    const QString selection = m_selectedText;
    auto* sheet = new AIAssistantSheet(
        m_documentID, series, &m_library, members, {}, text, selection,
        [this](const QString& t) { postText(CommandNames::insertAIText, t); },
        selection.isEmpty() ? AIAssistantSheet::TextCallback{}
                            : AIAssistantSheet::TextCallback(
                                  [this](const QString& t) { postText(CommandNames::replaceSelectionWithAIText, t); }),
        context, m_library.paragraphIndex(), &m_window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The guarded pointer clears itself when the sheet deletes itself on close.
    m_sheet = sheet;
    connect(sheet, &QDialog::finished, &m_screen, [this] {
        // The keys go back to the window's text, not to the floating button that opened the sheet.
        if (RichTextEditor* editor = m_screen.editor(); editor && editor->textView()) {
            m_window.activateWindow();
            editor->textView()->setFocus(Qt::OtherFocusReason);
        }
        QTimer::singleShot(0, &m_screen, [this] { m_screen.refreshAssistantButton(); });
    });
    sheet->open();
    // open() returns without waiting for the sheet to close, so the button is refreshed here for
    // the shown state and again in the finished handler.
    m_screen.refreshAssistantButton();
}

void PopOutAssistant::postText(QLatin1String command, const QString& text)
{
    m_library.commands().post(QString(command), m_scopeID, QVariantMap{{QStringLiteral("text"), text}});
}

} // namespace mirefell
