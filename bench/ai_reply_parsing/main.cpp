// Reading model replies must stay linear in their length: a streamed reply is re-read on every
// redraw, and a hostile one may hold thousands of half-written markers.
#include "models/ai/AIProposalParser.h"
#include "models/ai/LibraryAction.h"
#include "support/BenchFigures.h"

#include <QElapsedTimer>

#include <cstdio>
#include <functional>

using namespace mirefell;

namespace {

void report(const char* name, const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    std::printf("%s %.6f\n", name, double(timer.nsecsElapsed()) / 1e9);
}

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    const int scale = mirefell::bench::sized(1, 20);
    // About 200 KB: prose with 150 proposal blocks of the five kinds.
    QString reply;
    const QString prose = QStringLiteral("The rain kept on over Harrowmere, and nobody spoke of the tower. ");
    for (int i = 0; i < 150 / scale; ++i) {
        for (int p = 0; p < 18; ++p)
            reply += prose;
        reply += QStringLiteral("\n\n[[PROFILE_PROPOSAL]]\n```json\n{\"entityType\":\"character\",\"name\":\"N%1\","
                                "\"traits\":[\"quiet\",\"stubborn\",],\"confidence\":0.8}\n```\n[[/PROFILE_PROPOSAL]]\n\n")
                     .arg(i);
    }
    std::printf("reply_bytes %lld\n", static_cast<long long>(reply.toUtf8().size()));
    report("proposals_200kb_reply", [&] { AIProposalParser::parseProposalsWithSummary(reply); });
    report("strip_200kb_reply", [&] { AIProposalParser::stripAllProposalMarkers(reply); });

    // About 1 MB of opening markers that never close, with stray closing ones between.
    QString hostile;
    while (hostile.size() < 1'000'000 / scale)
        hostile += QStringLiteral("[[PROFILE_PROPOSAL]][[A_PROPOSAL]][[/B_PROPOSAL]][[");
    report("proposals_1mb_half_markers", [&] { AIProposalParser::parseProposalsWithSummary(hostile); });
    report("unclosed_1mb_half_markers", [&] { AIProposalParser::hasUnclosedProposalMarker(hostile); });

    // About 1 MB of single quotes and commas for the JSON repairs.
    QString quotes = QStringLiteral("[[PROFILE_PROPOSAL]]{");
    while (quotes.size() < 1'000'000 / scale)
        quotes += QStringLiteral("'a' ,'b': ,");
    quotes += QStringLiteral("}[[/PROFILE_PROPOSAL]]");
    report("proposals_1mb_quote_repair", [&] { AIProposalParser::parseProposalsWithSummary(quotes); });

    QString streaming = reply + QStringLiteral("<library_actions>[{\"kind\":\"openSeries\"");
    report("library_visible_text_200kb", [&] { LibraryAction::visibleText(streaming); });
    return 0;
}
