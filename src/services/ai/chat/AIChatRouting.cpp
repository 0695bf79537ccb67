// Who answers a chat's turn, how the chat names it, and which turns about an open book go to
// the series chat.

#include "services/ai/chat/AIChatRouting.h"

#include "models/ai/AISettings.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "services/ai/chat/AIChatSessions.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/ai/chat/ChatModelChoice.h"
#include "services/ai/series/SeriesChatRouting.h"
#include "services/ai/series/SeriesOpeningQuestion.h"
#include "services/ai/series/SeriesStatisticsQuestion.h"
#include "services/story/ChatStoryScope.h"

#include <algorithm>

namespace mirefell::ai {

AIChatRouting::AIChatRouting(AIChatSessions& sessions, AIServiceManager& serviceManager,
                             OnDeviceChatClient onDeviceChat, ChatModelChoice& models, QObject* parent)
    : QObject(parent), m_sessions(sessions), m_serviceManager(serviceManager), m_onDeviceChat(std::move(onDeviceChat))
{
    // Another provider or model changes who answers.
    connect(&models, &ChatModelChoice::chatTargetChanged, this, &AIChatRouting::chatProviderLabelChanged);
}

// Asks the model's client for its state and announces a new label only when the answer differs
// from the one before the call. Without a refresh function the client's last known answer stands.
QCoro::Task<void> AIChatRouting::refreshOnDeviceAvailability()
{
    constexpr qint64 freshForMs = 2000;
    if (!m_onDeviceChat.refreshAvailability)
        co_return;
    // A model found available is asked again before every turn: a server stopped since then is
    // not taken for one that answers. One found unavailable is asked at most once in a short
    // while, so that the steps of one turn do not each wait for a server that is not there.
    const bool wasAvailable = onDeviceAvailable();
    // After a look that found no model, a second call 500 ms later returns here, while one at 2000
    // ms or later asks again. Before the first look the timer is invalid, so that look is never
    // skipped.
    if (!wasAvailable && m_sinceRefresh.isValid() && m_sinceRefresh.elapsed() < freshForMs)
        co_return;
    co_await m_onDeviceChat.refreshAvailability();
    // The short while counts from a look that found no model.
    if (onDeviceAvailable())
        m_sinceRefresh.invalidate();
    else
        m_sinceRefresh.start();
    if (onDeviceAvailable() != wasAvailable)
        emit chatProviderLabelChanged();
}

AIChatRouting::~AIChatRouting() = default;

bool AIChatRouting::usesRelay() const { return ai::usesProxy(m_serviceManager.variant()); }

bool AIChatRouting::prefersOnDeviceChat() const
{
    // Without settings there is no configured provider to prefer.
    const AISettings* settings = m_sessions.settings();
    return !settings || !settings->preferConfiguredChatProvider();
}

// Gives a target only when settings exist and name a model that is not empty. Callers take none as
// nobody configured to answer.
std::optional<ConfiguredChatTarget> AIChatRouting::configuredChatTarget() const
{
    const AISettings* settings = m_sessions.settings();
    if (!settings)
        return std::nullopt;
    const auto model = settings->currentModel();
    if (!model || model->isEmpty())
        return std::nullopt;
    ConfiguredChatTarget target;
    target.provider = settings->provider();
    target.model = *model;
    // Only these two providers carry an endpoint from the settings; for the others the field keeps
    // its default.
    if (target.provider == AIProviderType::ollama)
        target.endpoint = settings->ollamaEndpoint();
    else if (target.provider == AIProviderType::openAICompatibleLocal)
        target.endpoint = settings->openAICompatibleLocalEndpoint();
    return target;
}

QString AIChatRouting::chatProviderLabel() const
{
    // A turn in progress keeps the name it set, even if the settings or the model's availability
    // change while it runs.
    if (m_activeLabel)
        return *m_activeLabel;
    const bool onDevice = onDeviceAvailable();
    // In a series chat with quote lookup on, the on-device model is named whatever the author
    // prefers, and shown as unavailable instead of giving way to the configured provider. With a
    // book open or on the dashboard there is no series ID, so the flag has no effect here.
    if (m_sessions.manuscriptSeriesID() && m_seriesQuoteLookup)
        return canUseSeriesQuoteLookup() ? onDeviceModelName() + QStringLiteral(" · On This Device")
                        : onDeviceModelName() + QStringLiteral(" unavailable");
    if (prefersOnDeviceChat() && onDevice)
        return onDeviceModelName() + QStringLiteral(" · On This Device");
    const auto target = configuredChatTarget();
    if (!target)
        return QStringLiteral("Choose an AI model in Settings");
    return target->label(usesRelay()) + QStringLiteral(" · ") + target->model;
}

void AIChatRouting::setActiveLabel(const std::optional<QString>& value)
{
    if (m_activeLabel == value)
        return;
    m_activeLabel = value;
    emit chatProviderLabelChanged();
}

void AIChatRouting::setNotice(const std::optional<ChatProviderNotice>& value)
{
    // Announced even when the value equals the old one, unlike the setters that return early.
    m_notice = value;
    emit chatProviderNoticeChanged();
}

void AIChatRouting::dismissNotice(const QUuid& id)
{
    // The ID must match, so dismissing a notice that has since been replaced by one with another
    // ID leaves the newer one showing.
    if (m_notice && m_notice->id == id)
        setNotice(std::nullopt);
}

void AIChatRouting::showConfiguredChatNotice(const ConfiguredChatTarget& target, const std::optional<QString>& reason,
                                             bool includesManuscript)
{
    const auto destination = target.cloudDestination(usesRelay());
    // The manuscript warning needs both manuscript text in the request and a cloud destination.
    // With a reason but no destination, the notice shows the provider's display name and no
    // warning; with neither reason nor warning, this returns and an earlier notice stays.
    const bool manuscript = includesManuscript && destination.has_value();
    if (!reason && !manuscript)
        return;
    ChatProviderNotice notice;
    notice.destination = destination.value_or(providerDisplayName(target.provider));
    notice.reason = reason;
    notice.sendsManuscriptToCloud = manuscript;
    setNotice(notice);
}

void AIChatRouting::setForceSeriesSearch(bool value)
{
    if (m_forceSeriesSearch == value)
        return;
    m_forceSeriesSearch = value;
    emit forceSeriesSearchChanged();
}

void AIChatRouting::setSeriesQuoteLookup(bool value)
{
    if (m_seriesQuoteLookup == value)
        return;
    m_seriesQuoteLookup = value;
    emit seriesQuoteLookupChanged();
    // The flag is one of the inputs of chatProviderLabel, so the label must be read again too.
    emit chatProviderLabelChanged();
}

// ---- turns about an open book ---------------------------------------------------------------

std::optional<QString> AIChatRouting::seriesForOpenDocumentTurn(const QString& text, DocumentManager* seriesDocuments,
                                                                ParagraphIndexDatabase* seriesIndex) const
{
    store::ModelContext* context = m_sessions.context();
    if (!seriesDocuments || !seriesIndex || !context)
        return std::nullopt;
    const std::optional<QString>& documentId = m_sessions.currentDocumentId();
    std::optional<QString> seriesId;
    std::vector<Manuscript*> manuscripts;
    // A failure to resolve the scope or read its books counts as no series: the message then stays
    // in the open book's chat.
    try {
        seriesId = story::ChatStoryScope::resolve(*context, documentId, m_sessions.currentSeriesId()).seriesId;
        if (!seriesId)
            return std::nullopt;
        manuscripts = story::ChatStoryScope::seriesManuscripts(*seriesId, *context);
    } catch (...) {
        return std::nullopt;
    }
    // Reading order matters because a statistics question may pick a book by its position. Books
    // that tie keep the order they were fetched in.
    std::stable_sort(manuscripts.begin(), manuscripts.end(), [](const Manuscript* a, const Manuscript* b) {
        return WritingSeries::precedesInReadingOrder(*a, *b);
    });
    // With no document open nothing matches, since a book without a document ID is never taken for
    // the open one.
    const bool openBookFound = std::any_of(manuscripts.begin(), manuscripts.end(), [&](const Manuscript* m) {
        return m->documentId() && m->documentId() == documentId;
    });
    if (!openBookFound)
        return std::nullopt;
    // `titles` runs parallel to `manuscripts`, so a position in one is valid in the other;
    // `others` leaves out the open book.
    QStringList titles;
    QStringList others;
    for (const Manuscript* m : manuscripts) {
        titles << m->title();
        if (m->documentId() != documentId)
            others << m->title();
    }
    if (const auto statistics = SeriesStatisticsQuestion::parse(text)) {
        using Kind = SeriesStatisticsQuestion::Selection::Kind;
        const auto selection = statistics->select(titles);
        // An ambiguous choice goes to the series chat as well, as the open book cannot be assumed
        // to be the one meant.
        if (selection.kind == Kind::series || selection.kind == Kind::ambiguous)
            return seriesId;
        // With three books and the second one open, position 0 or 2 goes to the series. Position 1
        // is the open book, so it falls through to the tests below instead of ending the search.
        if (selection.kind == Kind::book && selection.position >= 0 && selection.position < titles.size()
            && manuscripts[std::size_t(selection.position)]->documentId() != documentId)
            return seriesId;
    }
    // One match is enough. The last test gets only the titles of the other books, so the open
    // book's own title is not offered to it as a reason to leave this chat.
    if (seriesMembershipQuestion(text) || SeriesOpeningQuestion::parse(text)
        || SeriesOpeningIntent::isCandidate(text, titles, false) || SeriesChatRouting::requestsSeriesFromManuscript(text, others))
        return seriesId;
    return std::nullopt;
}

} // namespace mirefell::ai
