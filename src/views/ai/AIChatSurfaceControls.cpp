/*
 * Carries values from an AIAssistantViewModel into a chat surface's widgets and the user's actions
 * back to it. Model signals call the surface's refresh, which queueAIChatRefresh can merge into
 * one pass; the refresh functions then read the model again and set the widgets, while streamed
 * text goes to the transcript directly. A few small classes remember the last outcome, status,
 * error or chat stamp, so that a repeat is told from a change. The input rows must be built, and
 * the error row's parts filled in by the surface, before their first refresh.
 */
#include "views/ai/AIChatSurfaceControls.h"

#include "models/ai/AISettings.h"
#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "models/ai/LibraryAction.h"
#include "platform/Settings.h"
#include "platform/preferences/AIChatPreferences.h"
#include "platform/preferences/AppearancePreferences.h"
#include "services/ai/providers/AIConnectivityManager.h"
#include "theme/AIChatTextSize.h"
#include "theme/AppAccessibility.h"
#include "viewmodels/AIAssistantViewModel.h"
#include "views/ai/AIChatInputField.h"
#include "views/ai/AIChatProposalsSection.h"
#include "views/ai/AIChatSurfaceParts.h"
#include "views/ai/AIChatTextSizeMenu.h"
#include "views/ai/AIContextUsageCard.h"
#include "views/ai/AIProviderSetupCard.h"
#include "views/ai/AIQuickActionsBar.h"
#include "views/ai/AITaskShortcutArea.h"
#include "views/ai/SeriesAnswerCitationsView.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace mirefell {

namespace {

// These are mostly free functions and plain structs without a tr() of their own, so the
// translation context is named here. Lookups go by this context and the source text together;
// changing either loses the translation.
QString surfaceText(const char* text) { return QCoreApplication::translate("AIChatSurfaceControls", text); }

} // namespace

// ---- the input rows ----

QHBoxLayout* AIChatInputRows::makeMessageRow(const MessageLook& look, const QFont& font)
{
    // The parameter hides the member of the same name. The copy is kept because setCompact() reads
    // the sizes long after this call.
    this->look = look;
    auto* row = new QHBoxLayout;
    row->setContentsMargins(look.margins);
    row->setSpacing(look.spacing);
    field = new AIChatInputField;
    field->setObjectName(look.fieldName);
    field->setFont(font);
    field->setMinimumHeight(look.fieldMinimumHeight);
    field->setMaximumHeight(look.fieldMaximumHeight);
    // The stretch of 1 gives the field all the spare width, and the bottom alignment of both
    // widgets keeps the button at the lower edge while the field grows.
    row->addWidget(field, 1, Qt::AlignBottom);
    send = new AIChatSendButton;
    send->setObjectName(look.sendName);
    send->setFixedSize(look.sendSize, look.sendSize);
    send->setCursor(Qt::PointingHandCursor);
    row->addWidget(send, 0, Qt::AlignBottom);
    return row;
}

void AIChatInputRows::setCompact(bool compact)
{
    // compactSendSize alone decides whether the surface has compact sizes, for the heights too.
    // With the defaults it is 0, so setCompact(true) still gives a field of 60 to 160 and a button
    // of 36; a look that sets only compact heights would never use them.
    const bool useCompact = compact && look.compactSendSize > 0;
    const int minimum = useCompact ? look.compactFieldMinimumHeight : look.fieldMinimumHeight;
    const int maximum = useCompact ? look.compactFieldMaximumHeight : look.fieldMaximumHeight;
    const int sendSize = useCompact ? look.compactSendSize : look.sendSize;
    // Sizes are set only when they differ, so this can be called on every resize without starting
    // a new layout pass each time.
    if (field->minimumHeight() != minimum || field->maximumHeight() != maximum) {
        field->setMinimumHeight(minimum);
        field->setMaximumHeight(maximum);
        field->updateGeometry();
    }
    if (send->width() != sendSize || send->height() != sendSize)
        send->setFixedSize(sendSize, sendSize);
}

void AIChatInputRows::addNotices(QVBoxLayout* column, const QMargins& margins, const QFont& font)
{
    // aiChatNoticeRow() returns the row and hands back its label through the last argument. Both
    // labels are null until this has run, so it must come before setCaptionFont() and refresh().
    contextNoticeRow = aiChatNoticeRow(QStringLiteral("info.circle"), AppTheme::Colors::textSecondary, contextNotice);
    historyNoticeRow = aiChatNoticeRow(QStringLiteral("clock.arrow.circlepath"), AppTheme::Colors::textSecondary,
                                       historyNotice);
    for (QWidget* row : {contextNoticeRow, historyNoticeRow}) {
        row->setContentsMargins(margins);
        row->hide();
        column->addWidget(row);
    }
    contextNotice->setFont(font);
    historyNotice->setFont(font);
}

void AIChatInputRows::setCaptionFont(const QFont& font)
{
    // Uses all three labels unchecked, including the error label that the surface supplies itself.
    contextNotice->setFont(font);
    historyNotice->setFont(font);
    error->setFont(font);
}

// Const because only the widgets change, not the pointers to them. Each pointer except `look`'s
// sizes is used without a null check, so the message row, the notices and the error row must all
// exist by now.
void AIChatInputRows::refresh(AIAssistantViewModel& model, const QString& placeholder, bool hasText, bool canSend) const
{
    const bool streaming = model.isStreaming();
    field->setPlaceholderText(placeholder);
    // The field gives its keys to the stop button once that is enabled, and takes them back
    // before the send button may be disabled.
    if (!streaming)
        field->setStreaming(false);
    field->setAccessibleDescription(streaming
                                        ? surfaceText("AI is responding. Stop the response before typing.")
                                        : surfaceText("Type a message. Press Return to send or Shift Return for a new line."));
    send->setLook(streaming, hasText);
    if (streaming) {
        // While a reply streams the button means stop, so it is enabled whatever `canSend` says;
        // otherwise an empty field would leave no way to stop the reply.
        send->setEnabled(true);
        send->setAccessibleName(surfaceText("Stop AI Response"));
        send->setToolTip(surfaceText("Stops the current AI response."));
    } else {
        send->setEnabled(canSend);
        send->setAccessibleName(surfaceText("Send Message"));
        send->setToolTip(hasText ? surfaceText("Sends your message to the AI assistant.")
                                 : surfaceText("Type a message before sending."));
    }
    send->update();
    if (streaming)
        field->setStreaming(true, send);

    // A row shows when the optional holds a value, even an empty string. Without a value the label
    // is emptied as well, so a hidden row keeps no old text.
    const auto& contextText = model.contextTruncationMessage();
    contextNoticeRow->setVisible(contextText.has_value());
    contextNotice->setText(contextText.value_or(QString()));
    const auto& historyText = model.historyTruncationMessage();
    historyNoticeRow->setVisible(historyText.has_value());
    historyNotice->setText(historyText.value_or(QString()));

    const auto chatError = model.errorMessage();
    errorRow->setVisible(chatError.has_value());
    error->setText(chatError.value_or(QString()));
    // The settings button follows a flag of its own in the model, not the presence of an error
    // text.
    openSettings->setVisible(model.showChatProviderSettings());
}

// ---- the task shortcuts and the draft-context card ----

AIChatTaskControls::AIChatTaskControls(AITaskShortcutArea* area, AIContextUsageCard* card, Actions actions)
    : m_area(area)
    , m_card(card)
    , m_actions(std::move(actions))
{
}

// Takes a fresh snapshot of the model, the stored preference and the surface's state. Nothing is
// cached, so a caller gets the answer for this moment.
AITaskShortcutRules AIChatTaskControls::rules(AIAssistantViewModel& model, const State& state) const
{
    AITaskShortcutRules rules;
    rules.isStreaming = model.isStreaming();
    rules.hasSelectedText = state.hasSelectedText;
    rules.showingOnDemand = m_showingOnDemand;
    rules.defaultVisible = AIChatPreferences::aiSuggestedTasksDefaultVisible.value(Settings::standard());
    rules.isCompactLayout = state.isCompactLayout;
    const ChatHistoryWindow& window = model.activeMessageWindow();
    // Without a current session both arguments are zero or false, so a window left from another
    // chat is not counted. The window holds only the newest messages, which is why the flag for
    // older ones goes along with its size.
    rules.sessionMessageCount = AITaskShortcutRules::messageCountOf(
        model.currentSession() ? qint64(window.messages.size()) : 0, model.currentSession() && window.hasOlderMessages);
    // The model may have no settings; the draft context then counts as switched off.
    rules.includesDocumentContextBySetting = model.settings() && model.settings()->includeDocumentContext();
    rules.hasDraftContext = state.hasDraft;
    rules.status = model.documentContextStatus();
    return rules;
}

void AIChatTaskControls::refresh(AIAssistantViewModel& model, const State& state)
{
    // `this->` is needed because the local variable `rules` is already in scope in its own
    // initializer and hides the method.
    const AITaskShortcutRules rules = this->rules(model, state);
    AITaskShortcutArea::Values values;
    // A series-only chat never shows the tasks, whatever the rules would choose.
    values.form = state.seriesOnly ? AITaskShortcutRules::Form::none : rules.form();
    values.hasDraftContext = state.hasDraft;
    values.isCompactLayout = rules.isCompactLayout;
    values.includesDraft = state.includesDraft;
    values.fillMessage = m_actions.fillMessage;
    values.extract = m_actions.extract;
    // Hiding has two strengths. Tasks that were asked for on demand are only put away by clearing
    // the flag; otherwise the stored preference is set to false, which reaches beyond this
    // surface. The closure holds `this`, so this object must live as long as the area can call it.
    values.hide = [this] {
        if (m_showingOnDemand)
            m_showingOnDemand = false;
        else
            AIChatPreferences::aiSuggestedTasksDefaultVisible.setValue(Settings::standard(), false);
        m_actions.changed();
    };
    values.showOnDemand = [this] {
        m_showingOnDemand = true;
        m_actions.changed();
    };
    values.toggleContext = m_actions.toggleContext;
    // `values` is moved from here, so the form is read back from the area on the next step.
    m_area->setValues(std::move(values));
    m_area->setVisible(m_area->values().form != AITaskShortcutRules::Form::none);

    // When the toggle sits beside the task trigger, the card would repeat it and is left out,
    // unless the context is stale. So an inline toggle with a rebuilding status hides the card,
    // while a stale status shows it without its primary toggle.
    const bool inlineToggle = rules.shouldInlineContextToggleWithTaskTrigger();
    const bool showCard = !state.seriesOnly && rules.includesDocumentContextBySetting
        && (!inlineToggle || rules.status.kind == DocumentContextStatus::Kind::stale);
    if (!showCard) {
        m_card->hide();
        return;
    }
    AIContextUsageCard::Values card;
    card.isIncludingContext = state.includesDraft;
    card.hasDocumentContext = state.hasDraft;
    card.status = rules.status;
    card.showsPrimaryToggle = !inlineToggle;
    // Without a draft both callbacks stay empty, and the card has nothing to switch or rebuild.
    if (state.hasDraft) {
        card.onToggleInclusion = m_actions.toggleContext;
        card.onRefresh = m_actions.refreshContext;
    }
    // Refresh is also barred during a rebuild, so that a second one is not asked for on top of it.
    card.canRefresh = state.hasDraft && card.status.kind != DocumentContextStatus::Kind::rebuilding;
    // Skips setting the card again when nothing it shows has changed. std::function objects cannot
    // be compared, so only whether the toggle is set counts; its target comes from m_actions,
    // which stays as constructed. onRefresh is set in the same branch and needs no test of its
    // own. A new field in Values that can change must be added here, or its changes will not reach
    // the card.
    const AIContextUsageCard::Values& shown = m_card->values();
    const bool same = shown.isIncludingContext == card.isIncludingContext
        && shown.hasDocumentContext == card.hasDocumentContext && shown.status == card.status
        && shown.showsPrimaryToggle == card.showsPrimaryToggle && shown.canRefresh == card.canRefresh
        && bool(shown.onToggleInclusion) == bool(card.onToggleInclusion) && m_card->hasRows();
    if (!same)
        m_card->setValues(std::move(card));
    // Asked after the values are set, because they decide whether the card has any rows.
    m_card->setVisible(m_card->hasRows());
}

// ---- the outcome banner ----

AIChatOutcomeSlot::AIChatOutcomeSlot(QVBoxLayout* slot) : m_slot(slot) {}

void AIChatOutcomeSlot::show(const std::optional<AIActionOutcome>& outcome, bool animate)
{
    // Must be worked out before m_outcome is overwritten. The same title twice in a row gives a
    // new banner but no second announcement; after the banner is closed, m_outcome is empty and
    // the same title is announced again.
    const bool newTitle = outcome && (!m_outcome || m_outcome->title != outcome->title);
    m_outcome = outcome;
    // The call may come from the banner's own close callback, so it cannot be deleted on the spot.
    // Hiding it at once frees its place in the layout until the event loop deletes it.
    if (m_banner) {
        m_banner->hide();
        m_banner->deleteLater();
    }
    if (!outcome)
        return;
    // Closing goes back through show() with no outcome, which keeps m_outcome and the visible
    // banner in agreement.
    m_banner = new AIActionOutcomeBanner(*outcome, [this] { show(std::nullopt, false); });
    m_slot->addWidget(m_banner);
    if (animate)
        aiSpringIn(m_banner);
    if (newTitle)
        AppAccessibility::announce(outcome->title);
}

// ---- export ----

AIChatExporter::AIChatExporter(QWidget* surface, QString optionsName, AIChatModelSource model, bool assistantShareSheet)
    : m_surface(surface)
    , m_optionsName(std::move(optionsName))
    , m_model(std::move(model))
    , m_assistantShareSheet(assistantShareSheet)
{
}

void AIChatExporter::showOptions()
{
    // An options box still open is replaced, so there is at most one; deleting null does nothing.
    delete m_options;
    m_options = openChatExportOptions(m_surface, m_optionsName, [this](auto format) {
        // Cleared before anything else, so that a later showOptions() does not delete a box that
        // has already been answered. An empty `format` means none was chosen, and no export
        // follows.
        m_options = nullptr;
        if (format)
            exportChat(*format);
    });
}

void AIChatExporter::exportChat(ai::ChatExportService::ExportFormat format)
{
    QString path;
    try {
        path = m_model().createExportFile(format);
    } catch (const std::exception&) {
        return; // nothing to export, or the file could not be written: nothing is shown
    }
    // Reached only when the file was created, so after a failed export url() still gives the
    // previous one.
    m_url = path;
    showExportedChat(m_surface, path, m_assistantShareSheet, m_shareSheet);
}

// ---- following the model ----

void showAIChatStreaming(ChatTranscriptView* transcript, AIAssistantViewModel& model, bool streaming,
                         bool hideLibraryBlocks)
{
    // A library-action block that is arriving is never shown, but it is read out.
    const QString text = model.displayStreamingContent();
    // While suggestions are being looked for, a fixed phrase is read out in place of the streamed
    // text; the visible text is passed on as usual.
    const bool detecting = model.isDetectingProposals();
    transcript->showStreaming(streaming, hideLibraryBlocks ? LibraryAction::visibleText(text) : text, detecting,
                              detecting ? surfaceText("Looking for story suggestions") : text);
}

void showAIChatReplyAndSuggestions(ChatTranscriptView* transcript, AIAssistantViewModel& model,
                                   AIChatProposalsSection* proposals, bool streaming, bool hideLibraryBlocks,
                                   bool surfaceShown)
{
    showAIChatStreaming(transcript, model, streaming, hideLibraryBlocks);
    // refresh() updates the cards and returns how many proposals are pending, so the transcript
    // gets the count that belongs to the cards now shown.
    transcript->noteProposalCount(proposals->refresh(surfaceShown));

    const std::vector<ChatMessage*>& messages = model.activeMessageWindow().messages;
    const std::optional<QString> lastID =
        messages.empty() ? std::nullopt : std::optional<QString>(messages.back()->id());
    // Comes last, once the streamed reply and the cards are up to date. An empty chat passes no ID
    // rather than an empty one.
    transcript->noteScrollTriggers(lastID, streaming);
}

// The closures hold `model` and `transcript` as plain pointers. The connections end with the model
// or the receiver, so the transcript must live at least as long as one of them.
void connectAIChatSurface(AIAssistantViewModel* model, QObject* receiver, const std::function<void()>& refresh,
                          ChatTranscriptView* transcript, bool hideLibraryBlocks)
{
    // The braced list deduces a single type, so every signal in it must have the same signature;
    // one of another type needs a connect of its own. A single action may emit several of these,
    // and `refresh` runs for each.
    for (auto signal : {&AIAssistantViewModel::currentSessionChanged, &AIAssistantViewModel::activeMessageWindowChanged,
                        &AIAssistantViewModel::isStreamingChanged, &AIAssistantViewModel::chatErrorChanged,
                        &AIAssistantViewModel::showChatProviderSettingsChanged,
                        &AIAssistantViewModel::pendingProposalsChanged, &AIAssistantViewModel::sessionsChanged,
                        &AIAssistantViewModel::documentContextStatusChanged,
                        &AIAssistantViewModel::contextTruncationMessageChanged,
                        &AIAssistantViewModel::historyTruncationMessageChanged,
                        &AIAssistantViewModel::turnsElsewhereChanged})
        QObject::connect(model, signal, receiver, refresh);
    QObject::connect(model, &AIAssistantViewModel::settingsChanged, receiver, refresh);
    // The streamed text goes straight to the bubble, which renders at most once per frame.
    QObject::connect(model, &AIAssistantViewModel::streamingContentChanged, receiver,
                     [model, transcript, hideLibraryBlocks] {
                         // Text that changes while no reply is streaming is not drawn from here;
                         // the start and end of a reply reach the surface through
                         // isStreamingChanged and its refresh.
                         if (model->isStreaming())
                             showAIChatStreaming(transcript, *model, true, hideLibraryBlocks);
                     });
}

void AIChatStatusAnnouncer::watch(AIAssistantViewModel* model)
{
    // Drops every connection from the old model to this object, so a model no longer shown is not
    // announced. The remembered status and error are left as they are; resync() brings them in
    // line with the new model.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    connect(model, &AIAssistantViewModel::isStreamingChanged, this, [this] {
        // Only a real change speaks: false to true announces the start, true to false the end, and
        // a signal that repeats the same state says nothing.
        const bool streaming = m_model->isStreaming();
        if (streaming && !m_wasStreaming)
            AppAccessibility::announce(surfaceText("AI is responding."));
        else if (!streaming && m_wasStreaming)
            AppAccessibility::announce(surfaceText("AI response finished."));
        m_wasStreaming = streaming;
    });
    connect(model, &AIAssistantViewModel::chatErrorChanged, this, [this] {
        // The same error again stays silent as long as it was not cleared in between. Clearing
        // stores an empty value, so error X, cleared, then X is announced twice, while X followed
        // directly by X is announced once.
        const auto error = m_model->errorMessage();
        if (error && error != m_lastError)
            AppAccessibility::announce(surfaceText("AI error. ") + *error);
        m_lastError = error;
    });
}

void AIChatStatusAnnouncer::resync()
{
    if (!m_model)
        return;
    m_wasStreaming = m_model->isStreaming();
    m_lastError = m_model->errorMessage();
}

void queueAIChatRefresh(QObject* owner, bool& queued, std::function<void()> run)
{
    // Calls made before the queued run takes place are dropped, so five changes in one event give
    // one refresh, using the `run` of the first call.
    if (queued)
        return;
    queued = true;
    // `queued` is captured by reference and must live as long as `owner`, usually as its member.
    // If `owner` is destroyed first, the timer does not fire.
    QTimer::singleShot(0, owner, [&queued, run = std::move(run)] {
        // Cleared before run(), so that a change made during the refresh can queue another one
        // instead of being lost.
        queued = false;
        run();
    });
}

// ---- menus, text size, notices ----

void storeAIChatTextSize(const QString& raw)
{
    AppearancePreferences::aiChatTextSize.setValue(Settings::standard(), raw);
}

void followAIChatTextSize(QWidget* surface, std::function<void(const AIChatFonts&)> apply)
{
    // The first size is applied to the surface without calling `apply`, so the caller sets its
    // initial fonts itself.
    applyAIChatTextSize(surface, storedAIChatTextSize());
    // A write from another thread arrives queued, on the surface's own.
    QObject::connect(&Settings::standard(), &Settings::valueChanged, surface,
                     [surface, apply = std::move(apply)](const QString& key) {
                         if (!AppearancePreferences::aiChatTextSize.is(key))
                             return;
                         const AIChatTextSize size = storedAIChatTextSize();
                         // A write that leaves the surface at its present size ends here, which
                         // spares it a needless change of fonts.
                         if (size == aiChatTextSize(surface))
                             return;
                         applyAIChatTextSize(surface, size);
                         apply(AIChatFonts::forSize(size));
                     });
}

void clearAIChatMenu(QMenu* menu)
{
    // QMenu::clear() removes the actions but does not delete submenus, which are child widgets of
    // their own. Without this loop one more would stay behind each time the menu is filled.
    for (auto* previous : menu->findChildren<AIChatTextSizeMenu*>(Qt::FindDirectChildrenOnly))
        previous->deleteLater();
    menu->clear();
}

void addAIChatTextSizeMenu(QMenu* menu, std::function<void(const QString&)> apply)
{
    // The closure reads the stored size whenever the submenu asks, not once at creation. The
    // submenu belongs to `menu`; storing a choice is left to `apply`.
    menu->addMenu(new AIChatTextSizeMenu([] { return AppearancePreferences::aiChatTextSize.value(Settings::standard()); },
                                         std::move(apply), menu));
}

AIActionOutcome aiChatCompressionOutcome(const ManualCompactionResult& result)
{
    // A failure uses the info tone too, and a missing reason gives an empty message under the
    // title.
    if (!result.isSuccess())
        return AIActionOutcome{surfaceText("Couldn't compress chat"), result.failureMessage.value_or(QString()),
                               QStringLiteral("info.circle.fill"), AIActionOutcomeTone::info};
    return AIActionOutcome{surfaceText("Chat compressed"),
                           surfaceText("This chat was compacted into a fresh thread. Continue here and your previous "
                                       "context will still be used."),
                           QStringLiteral("arrow.triangle.branch"), AIActionOutcomeTone::info};
}

ai::AIConnectivityManager& aiChatConnectivity(AIAssistantViewModel& model)
{
    // The model's own monitor comes first; the shared one serves a model that has none.
    if (ai::AIConnectivityManager* own = model.connectivityManager())
        return *own;
    return ai::AIConnectivityManager::shared();
}

bool aiChatPrefersReadyOnDeviceModel(AIAssistantViewModel& model)
{
    // isAvailable is a callable that may be unset, so it is tested before it is called. A model
    // that prefers on-device chat but has no such callable counts as not ready.
    const OnDeviceChatClient& onDevice = model.onDeviceChat();
    return model.prefersOnDeviceChat() && onDevice.isAvailable && onDevice.isAvailable();
}

bool aiChatNeedsProviderSetup(AIAssistantViewModel& model, bool onDeviceReady)
{
    ai::AIConnectivityManager& connectivity = aiChatConnectivity(model);
    return AIProviderSetupCard::shouldShow(onDeviceReady, connectivity.hasAvailableProvider(),
                                           connectivity.allUnavailableDueToMissingKeys());
}

void showAIChatQuickActions(AIQuickActionsBar* bar, const std::optional<QString>& selectedText, bool streaming)
{
    // `show` is true only when selectedText holds a value, which makes the dereference below
    // valid. A hidden bar keeps its last text, and an unchanged selection does not set it again.
    const bool show = selectedText && !selectedText->isEmpty() && !streaming;
    if (show && bar->selectedText() != *selectedText)
        bar->setSelectedText(*selectedText);
    bar->setVisible(show);
}

// ---- requests for the surface's document ----

void sendAIChatExtraction(AIAssistantViewModel& model, const std::optional<QString>& documentId,
                          const std::optional<QString>& documentContext, ExtractionType type)
{
    if (!documentContext || documentContext->isEmpty() || !documentId)
        return;
    // The prompt is built now, from the draft as it was when the author asked, and not from what
    // it may be when the timer fires.
    const QString displayText = extractionDisplayText(type);
    const QString prompt = extractionPrompt(type, *documentContext);
    const QString id = *documentId;
    QPointer<AIAssistantViewModel> target = &model;
    // The model is the timer's context, not the surface, so closing the surface does not cancel
    // the request. The document is checked again when it fires: a request made for document A is
    // dropped if the chat has moved to B by then.
    QTimer::singleShot(0, &model, [target, id, displayText, prompt] {
        if (!target || target->currentDocumentId() != id)
            return;
        target->sendExtractionMessage(displayText, prompt);
    });
}

void sendAIChatQuickAction(AIAssistantViewModel& model, const std::optional<QString>& documentId,
                           const std::optional<QString>& documentContext, ai::WritingTaskPrompt task,
                           const QString& selectedText)
{
    if (!documentId)
        return;
    const QString id = *documentId;
    QPointer<AIAssistantViewModel> target = &model;
    // Everything is captured by value, since the caller's references may be gone when this runs.
    // Unlike an extraction, a quick action goes out without a draft too, with an empty
    // `documentContext`.
    QTimer::singleShot(0, &model, [target, id, task, selectedText, documentContext] {
        if (!target || target->currentDocumentId() != id)
            return;
        target->sendQuickAction(task, selectedText, documentContext);
    });
}

ChatTranscriptView::RowMaker aiChatCitationRows(AIChatCitationInputs inputs)
{
    // The maker holds its own copy of the inputs, so the streaming flag and member IDs are those
    // of the moment it was made; a change in them needs a new maker.
    return [inputs = std::move(inputs)](ChatMessage* message, QWidget* existing, QWidget* parent) -> QWidget* {
        const auto sources = message->seriesAnswerSources();
        // A null result means no citation row: the reply has no sources, they belong to another
        // series, or there is no library to look them up in.
        if (!sources || !inputs.seriesId || sources->seriesID != *inputs.seriesId || !inputs.documents)
            return nullptr;
        // An existing view is updated in place and returned. Its sources and its ask-again action
        // stay those it was built with.
        if (auto* shown = qobject_cast<SeriesAnswerCitationsView*>(existing)) {
            shown->update(inputs.memberIDs, inputs.openCitation, inputs.showsSearchLabel, inputs.streaming);
            return shown;
        }
        // Copied out for the ask-again closure, which outlives the local `sources`.
        const QString question = sources->question;
        const QString seriesID = sources->seriesID;
        return new SeriesAnswerCitationsView(
            *sources, *inputs.documents, inputs.memberIDs, inputs.openCitation, inputs.showsSearchLabel,
            [askAgain = inputs.askAgain, question, seriesID] { askAgain(question, seriesID); }, inputs.streaming,
            parent);
    };
}

bool ShownChatChanges::changedSince(const ChatSession* session)
{
    // Forgets the last chat, so the next one shown counts as newly seen and is not reported as
    // changed.
    if (!session) {
        m_last.reset();
        return false;
    }
    const std::pair<QString, QDateTime> now(session->id(), session->updatedAt());
    // True only for the same chat with another time stamp. Chat A at 10:00 gives false the first
    // time, A at 10:05 true, A at 10:05 again false, and a switch to B false. The stamp is stored
    // on each call, so one change is reported once.
    const bool changed = m_last && m_last->first == now.first && m_last->second != now.second;
    m_last = now;
    return changed;
}

} // namespace mirefell
