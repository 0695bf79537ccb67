// The order in which the library shows failures: what follows the shown failure closely and
// weighs no more waits behind it; what weighs more, or comes once the shown one is old news,
// takes its place; closing the banner brings the next forward; nothing is lost or doubled.
#include "services/library/DocumentManager.h"
#include "support/LibraryTestSupport.h"

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

using Weight = DocumentManager::FailureWeight;

struct Report {
    const char* message;
    Weight weight;
    int secondsLater;   // after the report before it
};

struct OrderCase {
    const char* name;
    std::vector<Report> reports;
    std::vector<const char*> shownInTurn;   // what the banner shows, closing it each time
};

class FailureOrderTest : public test::LibraryTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(FailureOrderTest, TheBannerShowsEachFailureOnceInTheOrderThatTellsTheCauseFirst)
{
    auto library = make();
    for (const Report& report : GetParam().reports) {
        clock.advance(std::chrono::seconds(report.secondsLater));
        library->showErrorMessage(QString::fromUtf8(report.message), report.weight);
    }
    std::vector<std::string> shown;
    while (library->showError() && shown.size() < 10) {
        shown.push_back(library->errorMessage().toStdString());
        library->setShowError(false);
    }
    std::vector<std::string> expected(GetParam().shownInTurn.begin(), GetParam().shownInTurn.end());
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(library->waitingErrorMessages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailureOrderTest,
    ::testing::Values(
        OrderCase{"consequenceWaitsBehindItsCause",
                  {{"disk full", Weight::unsavedChanges, 0}, {"version not kept", Weight::notice, 0}},
                  {"disk full", "version not kept"}},
        OrderCase{"equalWeightSoonAfterWaits",
                  {{"first", Weight::notice, 0}, {"second", Weight::notice, 2}, {"third", Weight::notice, 2}},
                  {"first", "second", "third"}},
        OrderCase{"heavierFailureTakesTheBanner",
                  {{"version not kept", Weight::notice, 0}, {"not saved", Weight::unsavedChanges, 0}},
                  {"not saved", "version not kept"}},
        OrderCase{"aLaterFailureIsNews",
                  {{"old", Weight::unsavedChanges, 0},
                   {"new", Weight::notice, DocumentManager::failureFollowUpSeconds + 1}},
                  {"new", "old"}},
        OrderCase{"repeatsAreShownOnce",
                  {{"disk full", Weight::unsavedChanges, 0},
                   {"version not kept", Weight::notice, 0},
                   {"disk full", Weight::unsavedChanges, 1},
                   {"version not kept", Weight::notice, 1}},
                  {"disk full", "version not kept"}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

} // namespace
