#pragma once

// The story scope of a chat and the story-bible grounding its turns carry: which records belong
// to the open book or series (a book's chat sees its own book and the series bible; a series chat
// sees the series and its books), the manuscripts of a series, and the tracked facts (profiles,
// events, worldbuilding, story memory) a reply is grounded in, within a character budget.

#include "services/story/AIChatGroundingContextBuilder.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace mirefell {

class EntityProfile;
class Manuscript;
class WritingSeries;
class WorldLore;
class WorldSetting;
class MagicSystem;
class Culture;
class Religion;
class Faction;
class GeographicRegion;
class HistoricalEra;
class Technology;
class Language;
class Species;

namespace store {
class ModelContext;
}

// The story scope of a chat: which story-bible records belong to it.
struct StoryScopeContext {
    std::optional<QString> documentId;
    std::optional<QString> seriesId;
    WritingSeries* series = nullptr;
    QSet<QString> seriesDocumentIDs;

    bool matches(const std::optional<QString>& itemDocumentId, const std::optional<QString>& itemSeriesId) const;
};

namespace story {

class ChatStoryScope {
public:
    // The scope of a chat on `documentId` (a book) or `seriesId` (a series chat). Throws the
    // store's errors.
    static StoryScopeContext resolve(store::ModelContext& context, const std::optional<QString>& documentId,
                                     const std::optional<QString>& seriesId);
    // The manuscripts of a series, by their series id or their series link. Throws store errors.
    static std::vector<Manuscript*> seriesManuscripts(const QString& seriesID, store::ModelContext& context);

    // The grounding of a chat's turn within `maxCharacters`; none for a home chat outside a book
    // or series, when nothing is tracked, or when the store cannot be read.
    static std::optional<QString> buildTrackedStoryContext(store::ModelContext& context,
                                                           const std::optional<QString>& documentId,
                                                           const std::optional<QString>& seriesId,
                                                           bool isDashboardChat, qint64 maxCharacters);

    static ai::AITrackedWorldbuildingFact makeWorldbuildingFact(const QString& category, const QString& name,
                                                                const std::vector<std::optional<QString>>& bits);
    static std::vector<ai::AITrackedWorldbuildingFact> buildSeriesWorldFacts(const std::vector<WorldSetting*>& settings);
    static std::vector<ai::AITrackedWorldbuildingFact>
    buildWorldbuildingFacts(const std::vector<MagicSystem*>& magicSystems, const std::vector<Culture*>& cultures,
                            const std::vector<Religion*>& religions, const std::vector<Faction*>& factions,
                            const std::vector<GeographicRegion*>& regions, const std::vector<HistoricalEra*>& eras,
                            const std::vector<Technology*>& technologies, const std::vector<WorldLore*>& loreEntries,
                            const std::vector<Language*>& languages, const std::vector<Species*>& species);
    template <class T>
    static std::vector<T*> deduplicatedItems(const std::vector<T*>& items)
    {
        std::vector<T*> kept;
        QSet<QString> seen;
        for (T* item : items) {
            if (!seen.contains(item->id())) {
                seen.insert(item->id());
                kept.push_back(item);
            }
        }
        return kept;
    }
    static std::vector<EntityProfile*> deduplicatedProfiles(const std::vector<EntityProfile*>& profiles);
};

} // namespace story
} // namespace mirefell
