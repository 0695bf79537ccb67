#pragma once

// Finds story-bible proposal blocks in a model's reply:
//
//     [[PROFILE_PROPOSAL]] { ...one JSON object... } [[/PROFILE_PROPOSAL]]
//
// decodes each into an AIProposal, removes every block and every stray or half-written marker
// from the text the author sees, counts per kind what was found and what decoded, and notices a
// reply that was cut off inside a block. Stateless and pure: safe on any thread.
//
// The text is written by a model, so nothing here trusts it: every operation is linear in the
// length of the reply (no backtracking patterns, no rescans per marker), never throws, and
// refuses JSON nested deeper than any payload.

#include "models/ai/AIProposal.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace mirefell {

class AIProposalParser {
public:
    AIProposalParser() = delete;

    struct MarkerPair {
        QStringView start;
        QStringView end;
    };

    static constexpr QStringView profileMarkerStart = u"[[PROFILE_PROPOSAL]]";
    static constexpr QStringView profileMarkerEnd = u"[[/PROFILE_PROPOSAL]]";
    static constexpr QStringView timelineMarkerStart = u"[[TIMELINE_PROPOSAL]]";
    static constexpr QStringView timelineMarkerEnd = u"[[/TIMELINE_PROPOSAL]]";
    static constexpr QStringView relationshipMarkerStart = u"[[RELATIONSHIP_PROPOSAL]]";
    static constexpr QStringView relationshipMarkerEnd = u"[[/RELATIONSHIP_PROPOSAL]]";
    static constexpr QStringView worldbuildingMarkerStart = u"[[WORLDBUILDING_PROPOSAL]]";
    static constexpr QStringView worldbuildingMarkerEnd = u"[[/WORLDBUILDING_PROPOSAL]]";
    static constexpr QStringView storyMemoryMarkerStart = u"[[STORY_MEMORY_PROPOSAL]]";
    static constexpr QStringView storyMemoryMarkerEnd = u"[[/STORY_MEMORY_PROPOSAL]]";

    // Further names under which a model sends profile blocks; the entity type always comes
    // from the body, never from the name.
    static constexpr std::array<MarkerPair, 4> profileAliasMarkers{{
        {u"[[ITEM_PROPOSAL]]", u"[[/ITEM_PROPOSAL]]"},
        {u"[[CHARACTER_PROPOSAL]]", u"[[/CHARACTER_PROPOSAL]]"},
        {u"[[LOCATION_PROPOSAL]]", u"[[/LOCATION_PROPOSAL]]"},
        {u"[[ORGANIZATION_PROPOSAL]]", u"[[/ORGANIZATION_PROPOSAL]]"},
    }};

    // The five canonical pairs (profile, timeline, relationship, worldbuilding, story memory)
    // followed by the four profile aliases.
    static constexpr std::array<MarkerPair, 9> allMarkerPairs{{
        {profileMarkerStart, profileMarkerEnd},
        {timelineMarkerStart, timelineMarkerEnd},
        {relationshipMarkerStart, relationshipMarkerEnd},
        {worldbuildingMarkerStart, worldbuildingMarkerEnd},
        {storyMemoryMarkerStart, storyMemoryMarkerEnd},
        profileAliasMarkers[0],
        profileAliasMarkers[1],
        profileAliasMarkers[2],
        profileAliasMarkers[3],
    }};

    struct ParseSummary {
        std::int64_t profilesFound = 0;
        std::int64_t profilesParsed = 0;
        std::int64_t timelineEventsFound = 0;
        std::int64_t timelineEventsParsed = 0;
        std::int64_t relationshipsFound = 0;
        std::int64_t relationshipsParsed = 0;
        std::int64_t worldbuildingFound = 0;
        std::int64_t worldbuildingParsed = 0;
        std::int64_t storyMemoryFound = 0;
        std::int64_t storyMemoryParsed = 0;
        bool wasTruncated = false;

        std::int64_t totalFound() const;
        std::int64_t totalParsed() const;
        bool hadFailures() const { return totalParsed() < totalFound() || wasTruncated; }
        // A notice for a reply that was cut off; none otherwise (callers use hadFailures()
        // for blocks that did not decode).
        std::optional<QString> message() const;

        friend bool operator==(const ParseSummary&, const ParseSummary&) = default;
    };

    struct Parsed {
        QString cleanText;
        std::vector<AIProposal> proposals;
    };

    struct ParsedWithSummary {
        QString cleanText;
        std::vector<AIProposal> proposals;
        ParseSummary summary;
    };

    // Proposals in the order: canonical profiles, timeline events, relationships, worldbuilding
    // elements, story-memory items (each in text order), then alias profiles grouped by alias.
    // Never fails: a block that does not decode is dropped and counted as found, not parsed.
    static ParsedWithSummary parseProposalsWithSummary(const QString& reply);
    static Parsed parseProposals(const QString& reply);

    // Removes complete blocks of any marker name, then an unclosed opening marker with all the
    // text after it, then a marker still arriving at the very end ("[[", "[[PROF"). Not trimmed.
    static QString stripAllProposalMarkers(const QString& text);

    // True when some opening marker has no closing marker of the same name after it.
    static bool hasUnclosedProposalMarker(const QString& text);

private:
    static bool detectTruncation(QStringView reply);
    static std::int64_t countIncompleteMarkers(QStringView text, QStringView start, QStringView end);
    static QString sanitizeJSON(QStringView body);
    template <class Payload>
    static std::optional<Payload> decodeJSON(QStringView body);
    template <class Payload>
    static std::vector<AIProposal> parseBlocks(QString& working, QStringView start, QStringView end,
                                               AIProposalType type);
};

} // namespace mirefell
