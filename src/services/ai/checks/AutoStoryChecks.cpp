#include "services/ai/checks/AutoStoryChecks.h"

#include "models/ai/AISettings.h"
#include "models/story/EntityProfile.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/Logging.h"
#include "platform/store/ModelContext.h"
#include "services/ai/providers/AIServiceTypes.h"
#include "services/ai/checks/ContinuityCheckerService.h"
#include "services/ai/checks/EntityExtractionService.h"
#include "services/story/ManuscriptLinkingService.h"
#include "services/story/SeriesScopeSupport.h"
#include "services/story/StoreRollback.h"

#include <QPointer>

#include <memory>

MIREFELL_LOG(lcAutoStoryChecks, "AutoStoryChecks")

namespace mirefell::story {

namespace {

std::vector<Manuscript*> autoCheckManuscripts(store::ModelContext& context)
{
    auto fetched = context.fetch<Manuscript>();
    return fetched ? std::move(*fetched) : std::vector<Manuscript*>{};
}

} // namespace

std::optional<std::vector<EntityProfile*>> profilesInScope(store::ModelContext& context, const QString& documentID)
{
    const std::optional<QString> document = documentID;
    const auto seriesID = SeriesScopeSupport::currentSeriesID(document, std::nullopt, autoCheckManuscripts(context));
    auto profiles = context.fetch<EntityProfile>([&](const EntityProfile& profile) {
        const WritingSeries* series = profile.series();
        const std::optional<QString> profileSeries = series ? std::optional<QString>(series->id()) : std::nullopt;
        return SeriesScopeSupport::matches(profile.documentId(), profileSeries, document, seriesID, {},
                                           SeriesContentFilter::combined);
    });
    if (!profiles)
        return std::nullopt;
    return std::move(*profiles);
}

QCoro::Task<std::optional<int>> extractAndSaveEntities(store::ModelContext& contextRef, AISettings& settings,
                                                       ai::AIServiceManager* services, QString text,
                                                       QString documentID, QString title,
                                                       std::vector<EntityProfile*> profiles,
                                                       AutoStoryCheckRules rules)
{
    QPointer<store::ModelContext> context(&contextRef);
    ExtractionRequest request;
    request.content = std::move(text);
    request.fileId = documentID;
    request.fileName = std::move(title);
    request.existingEntities = profiles;
    // The profiles the service may change in place, as they were, in case the save fails.
    auto rollback = std::make_shared<StoreRollback>(contextRef);
    rollback->keepAll(profiles);
    EntityExtractionService service(settings, services);
    std::optional<ExtractionResult> result;
    try {
        auto extraction = service.extractEntities(std::move(request));
        result = co_await std::move(extraction);
    } catch (...) {
        if (rules.logFailures)
            qCInfo(lcAutoStoryChecks).noquote()
                << "event autoExtraction outcome=failed reason=" << ai::describeFailure(std::current_exception());
    }
    if (!context)
        co_return std::nullopt;
    if (!result)
        co_return std::nullopt;
    const int added = int(result->newEntities.size());
    // Found in this book's text, so they belong to this book alone. A series link as well would
    // file them in the series bible (a record with a series is the bible's), where every other
    // book of the series would see them; moving one there is the author's choice.
    // A book's profile is also linked to the book's record, which owns it.
    Manuscript* book = nullptr;
    if (const auto found = story::ManuscriptLinkingService::manuscript(documentID, *context))
        book = *found;
    for (auto& created : result->newEntities) {
        if (rules.fileNewProfilesInBook) {
            created->documentId = std::optional<QString>(documentID);
            created->series = nullptr;
        }
        if (book && created->documentId() == documentID && !created->series())
            created->manuscript = book;
        rollback->inserted(context->insert(std::move(created)));
    }
    if (!rules.takeBackOnFailedSave) {
        // A failed save is ignored: what was inserted stays in the context for the next save.
        rollback->commit();
        (void)context->save();
        co_return added;
    }
    if (auto saved = rollback->save(); !saved) {
        if (rules.logFailures)
            qCInfo(lcAutoStoryChecks).noquote()
                << "event autoExtraction outcome=saveFailed reason=" << saved.error().description();
        co_return std::nullopt;
    }
    rollback->commit();
    co_return added;
}

std::optional<std::vector<EntityProfile*>> AIAutoStoryCheckRunner::profiles(store::ModelContext& context,
                                                                           const QString& documentID) const
{
    if (!m_rules.everyProfile)
        return profilesInScope(context, documentID);
    auto fetched = context.fetch<EntityProfile>();
    if (!fetched)
        return std::nullopt;
    return std::move(*fetched);
}

QCoro::Task<std::optional<int>> AIAutoStoryCheckRunner::extractEntities(AutoStoryCheckInput input)
{
    // Nothing of the runner is read after a wait: the editor may go while a run finishes.
    ai::AIServiceManager* services = m_services;
    const AutoStoryCheckRules rules = m_rules;
    auto profiles = this->profiles(*input.context, input.documentID);
    if (!profiles)
        co_return std::nullopt;
    auto extracting = extractAndSaveEntities(*input.context, *input.settings, services, std::move(input.text),
                                             std::move(input.documentID), std::move(input.title),
                                             std::move(*profiles), rules);
    co_return co_await std::move(extracting);
}

QCoro::Task<std::optional<AutoCheckIssues>> AIAutoStoryCheckRunner::checkContinuity(AutoStoryCheckInput input)
{
    const bool log = m_rules.logFailures;
    const auto profiles = this->profiles(*input.context, input.documentID);
    if (!profiles)
        co_return std::nullopt;
    // The checker must outlive its check, which outlives no one here but this frame.
    auto checker = std::make_shared<ContinuityCheckerService>(*input.settings, m_services);
    checker->loadProfiles(*profiles);
    std::optional<ContinuityCheckReport> report;
    try {
        auto checking = checker->checkContent(std::move(input.text), std::move(input.documentID),
                                              std::move(input.title), std::nullopt);
        report = co_await std::move(checking);
    } catch (...) {
        if (log)
            qCInfo(lcAutoStoryChecks).noquote()
                << "event autoContinuity outcome=failed reason=" << ai::describeFailure(std::current_exception());
    }
    if (!report)
        co_return std::nullopt;
    co_return std::move(report->issues);
}

} // namespace mirefell::story
