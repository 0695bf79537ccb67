/*
 * Feeds arbitrary reply text to the proposal parser and traps when the summary's total differs
 * from the number of proposals returned, or when stripping markers lengthens the text.
 */
#include "FuzzInput.h"

#include "models/ai/AIProposalParser.h"

using mirefell::AIProposalParser;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString reply = fuzzText(data, size);
    const auto result = AIProposalParser::parseProposalsWithSummary(reply);
    if (static_cast<std::int64_t>(result.proposals.size()) != result.summary.totalParsed())
        __builtin_trap();
    // The results are dropped: these calls just have to return for whatever field contents the
    // parser let through.
    for (const auto& proposal : result.proposals) {
        (void)proposal.displayTitle();
        (void)proposal.toJson().dump();
    }
    (void)result.summary.message();
    const QString stripped = AIProposalParser::stripAllProposalMarkers(reply);
    if (stripped.size() > reply.size())
        __builtin_trap();
    (void)AIProposalParser::hasUnclosedProposalMarker(reply);
    return 0;
}
