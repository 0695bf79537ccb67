#pragma once

// What the editors' automatic story-bible checks share: which profiles a document's checks may
// see, an entity extraction whose new profiles are saved into the document's book as one
// all-or-nothing step, and the two checks of a scheduled run through the AI providers.

#include "services/story/AutoStoryCheckScheduler.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace mirefell {
class AISettings;
class EntityProfile;
namespace ai {
class AIServiceManager;
}
namespace store {
class ModelContext;
}
} // namespace mirefell

namespace mirefell::story {

// The profiles of the document's book and of its series bible: other books' characters are not
// this text's, and checking against them reports contradictions the book does not have.
// Nothing when the fetch fails.
std::optional<std::vector<EntityProfile*>> profilesInScope(store::ModelContext& context, const QString& documentID);

// Runs the entity extraction over `text` against `profiles` and saves what it found. New profiles
// belong to the document's book (not to its series bible), so the book's screens and later
// checks show them. When the extraction or the save fails, nothing of the run stays in the context (neither
// the new profiles nor the changes to existing ones), so the next autosave does not write a half
// result and the next run does not insert the same profiles again. Returns the number of profiles
// added, or nothing on a failure, which is logged and never thrown.
// How a run treats the story bible. The defaults are the document editor's: the book's own
// profiles, new ones filed in the book, a failed save taken back, failures logged. The plain
// editor view hands every profile of the store to both checks, inserts new profiles as the
// service returns them, leaves them in the context when the save fails, and says nothing.
struct AutoStoryCheckRules {
    bool everyProfile = false;
    bool fileNewProfilesInBook = true;
    bool takeBackOnFailedSave = true;
    bool logFailures = true;
};

QCoro::Task<std::optional<int>> extractAndSaveEntities(store::ModelContext& context, AISettings& settings,
                                                       ai::AIServiceManager* services, QString text,
                                                       QString documentID, QString title,
                                                       std::vector<EntityProfile*> profiles,
                                                       AutoStoryCheckRules rules = {});

// The checks of the automatic runs through the provider layer `services` (none: the
// application's): the extraction as above, and the continuity check against the profiles in
// scope, whose failure is logged and answered with nothing.
class AIAutoStoryCheckRunner : public AutoStoryCheckRunner {
public:
    explicit AIAutoStoryCheckRunner(ai::AIServiceManager* services = nullptr, AutoStoryCheckRules rules = {})
        : m_services(services), m_rules(rules)
    {
    }

    QCoro::Task<std::optional<int>> extractEntities(AutoStoryCheckInput input) override;
    QCoro::Task<std::optional<AutoCheckIssues>> checkContinuity(AutoStoryCheckInput input) override;

private:
    std::optional<std::vector<EntityProfile*>> profiles(store::ModelContext& context, const QString& documentID) const;

    ai::AIServiceManager* m_services;
    AutoStoryCheckRules m_rules;
};

} // namespace mirefell::story
