// The order in which the library shows failures: a follow-up, or a second failure to save, soon
// after the failure shown waits behind it; any other failure takes its place and keeps a shown
// failure of another kind within reach; a notice overtakes a notice; closing the banner brings
// the next forward, and nothing is shown twice.
#include "services/library/DocumentManager.h"
#include "support/LibraryTestSupport.h"

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

using Kind = DocumentManager::FailureKind;

struct Report {
    const char* message;
    Kind kind;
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
        library->showErrorMessage(QString::fromUtf8(report.message), report.kind);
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
                  {{"disk full", Kind::unsavedChanges, 0}, {"version not kept", Kind::followUp, 0}},
                  {"disk full", "version not kept"}},
        OrderCase{"unsavedAgainSoonAfterWaits",
                  {{"store full", Kind::unsavedChanges, 0}, {"document not saved", Kind::unsavedChanges, 2}},
                  {"store full", "document not saved"}},
        OrderCase{"aNoticeOvertakesANotice",
                  {{"first", Kind::notice, 0}, {"second", Kind::notice, 2}, {"third", Kind::notice, 2}},
                  {"third"}},
        OrderCase{"anAnswerOvertakesTheStoresFailure",
                  {{"store full", Kind::unsavedChanges, 0}, {"could not duplicate", Kind::notice, 0}},
                  {"could not duplicate", "store full"}},
        OrderCase{"heavierFailureTakesTheBanner",
                  {{"version not kept", Kind::followUp, 0}, {"not saved", Kind::unsavedChanges, 0}},
                  {"not saved", "version not kept"}},
        OrderCase{"aLaterFailureIsNews",
                  {{"old", Kind::unsavedChanges, 0},
                   {"new", Kind::followUp, FailureQueue::followUpSeconds + 1}},
                  {"new", "old"}},
        OrderCase{"repeatsAreShownOnce",
                  {{"disk full", Kind::unsavedChanges, 0},
                   {"version not kept", Kind::followUp, 0},
                   {"disk full", Kind::unsavedChanges, 1},
                   {"version not kept", Kind::followUp, 1}},
                  {"disk full", "version not kept"}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

} // namespace
