/*
 * Builds, in one constructor, a temporary folder with a real store file, fills the store with
 * linked records and keeps plain pointers to them for tests to pick from. Later records use the
 * ids and pointers of earlier ones, so the order of creation matters, and a single save at the end
 * commits the store records. The values include edge cases for an exporter: blank text, unknown
 * raw values, equal names and ids that lead nowhere. inputs() and hooks() hand this data, a fixed
 * clock and the asset files to the code under test, and filesUnder() lists what a run left on
 * disk.
 */
#pragma once
// A real store file and a small library holding every record kind the exports carry, with odd
// Unicode, equal titles and asset files on disk.

#include "models/ModelSchema.h"
#include "models/story/EntityProfile.h"
#include "models/story/TimelineEvent.h"
#include "models/workspace/WorkspaceAsset.h"
#include "models/writing/WritingSeries.h"
#include "models/worldbuilding/Culture.h"
#include "models/worldbuilding/Faction.h"
#include "models/worldbuilding/GeographicRegion.h"
#include "models/worldbuilding/HistoricalEra.h"
#include "models/worldbuilding/Language.h"
#include "models/worldbuilding/MagicSystem.h"
#include "models/worldbuilding/Religion.h"
#include "models/worldbuilding/Species.h"
#include "models/worldbuilding/Technology.h"
#include "models/worldbuilding/WorldLore.h"
#include "models/worldbuilding/WorldSetting.h"
#include "models/worldbuilding/WorldbuildingConnection.h"
#include "services/portability/DataPortabilityService.h"
#include "support/StoreFile.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimeZone>

namespace mirefell::test {

inline AttributedString plainText(const QString& text)
{
    return AttributedString(text);
}

// The record pointers in the vectors own nothing; they come from the context of container, so they
// must not be used once the library is gone. Documents are the exception: they are held by value
// and never put in the store here.
struct PortabilityLibrary {
    // Declared before container on purpose of lifetime: members are destroyed in reverse order, so
    // the container goes before the folder holding its store file is deleted.
    QTemporaryDir dir;
    std::unique_ptr<store::ModelContainer> container;
    std::vector<WritingDocument> documents;
    std::vector<EntityProfile*> profiles;
    std::vector<TimelineEvent*> events;
    std::vector<WorkspaceAsset*> assets;
    WorldbuildingPortabilityData worldbuilding;
    // Filled by the constructor and copied by hooks(); the key is the record's id, not its stored
    // relative path.
    QHash<QString, QString> assetFiles; // asset id -> file

    // Dereferences container, so it may be called only after the constructor has opened the store.
    store::ModelContext& context() { return container->mainContext(); }
    // Only names the folder; nothing here creates it.
    QString exportDirectory() const { return dir.filePath(QStringLiteral("Mirefell Exports")); }

    PortabilityLibrary()
    {
        container = openModelStore(dir.filePath(QStringLiteral("store.sqlite")));
        auto& ctx = context();
        // Fifteen documents: three share a title, one has odd Unicode and a quote.
        for (int i = 0; i < 15; ++i) {
            // Index 4 gives "Chapter 5", so the plain titles run from Chapter 5 to Chapter 15;
            // indexes 0 to 3 are replaced below.
            QString title = QStringLiteral("Chapter %1").arg(i + 1);
            if (i < 3)
                title = QStringLiteral("Outline");
            // Puts a colon, quotes, a slash, an emoji and a combining accent in one title, which
            // file names, front matter and headings each have to cope with.
            if (i == 3)
                title = QStringLiteral("Plan: \"A\" ✨ naïve/é\u0301");
            // The body repeats the title, so the three Outline documents have equal text as well
            // as equal titles.
            WritingDocument document(plainText(QStringLiteral("Text of %1 — ünïcødé 🐉\nSecond paragraph.\n").arg(title)),
                                     title);
            // The index becomes the seconds, from 10:15:00 to 10:15:14, which gives equal titles
            // different times. UTC keeps the values the same in any time zone.
            document.lastModified = QDateTime(QDate(2024, 5, 1), QTime(10, 15, i), QTimeZone::utc());
            documents.push_back(document);
        }

        auto* ann = ctx.create<EntityProfile>(EntityType::character, QStringLiteral("Ann \"the Bold\""));
        ann->setRole(CharacterRole::protagonist);
        ann->sexGender = QStringLiteral("female");
        ann->setAliases({QStringLiteral("Annie"), QStringLiteral("A: \"x\"")});
        ann->setTags({QStringLiteral("hero"), QStringLiteral("#tag: value")});
        ann->manualDescription = QStringLiteral("Brave\nand *kind*");
        ann->authorNotes = QString();
        CharacterPhysical physical;
        physical.age = QStringLiteral("30");
        physical.skinTone = QStringLiteral("olive");
        // Two entries, so the separator or list form of the output can be seen.
        physical.distinguishingFeatures = QStringList{QStringLiteral("scar"), QStringLiteral("limp")};
        ann->setPhysical(physical);
        CharacterPersonality personality;
        personality.strengths = QStringList{QStringLiteral("wit")};
        personality.motivations = QStringList{QStringLiteral("revenge")};
        ann->setPersonality(personality);
        TrackedAttribute attribute;
        attribute.displayName = QStringLiteral("Eye colour");
        attribute.value = QStringLiteral("green");
        ann->setAttributes({attribute});
        ann->createdAt = QDateTime(QDate(2023, 1, 2), QTime(3, 4, 5), QTimeZone::utc());
        auto* bo = ctx.create<EntityProfile>(EntityType::location, QStringLiteral("Bo"));
        // Every other portable field of a profile, on a record whose page shows few of them.
        bo->sexGender = QString();
        bo->authorNotes = QStringLiteral("Notes with a / slash and \"quotes\"");
        CharacterPhysical boPhysical;
        boPhysical.height = QStringLiteral("tall");
        boPhysical.build = QStringLiteral("stone");
        boPhysical.hairColor = QStringLiteral("moss");
        boPhysical.eyeColor = QStringLiteral("—");
        // The text is a marker: finding it in an export shows that this field, or habits below,
        // got through.
        boPhysical.appearance = QStringLiteral("not exported");
        bo->setPhysical(boPhysical);
        CharacterPersonality boPersonality;
        boPersonality.traits = QStringList{QStringLiteral("old"), QStringLiteral("quiet")};
        boPersonality.weaknesses = QStringList{QStringLiteral("floods")};
        boPersonality.fears = QStringList{QStringLiteral("fire")};
        boPersonality.habits = QStringList{QStringLiteral("not exported")};
        bo->setPersonality(boPersonality);
        // Same name as ann but another type, so two profiles compete for one title.
        auto* cy = ctx.create<EntityProfile>(EntityType::creature, QStringLiteral("Ann \"the Bold\""));
        cy->roleRaw = QStringLiteral("Protagonist"); // not a role: left out
        // No pointer to the relationship is kept; code under test has to reach it through a
        // profile.
        ctx.create<EntityRelationship>(ann, bo, RelationshipType::knows, std::nullopt, QStringLiteral("old friends"));
        profiles = {ann, bo, cy};

        auto* battle = ctx.create<TimelineEvent>(QStringLiteral("Battle / Siege"), StoryEventType::battle);
        // The first id belongs to a profile of this library; the second is a literal that no
        // record here is given.
        battle->setParticipantIds({ann->id(), QStringLiteral("GONE-ID")});
        battle->setCauses({QStringLiteral("cause-1")});
        battle->storyDate = QString();
        battle->chapterNumber = 4;
        auto* memory = ctx.create<TimelineEvent>(QStringLiteral("Memory"), StoryEventType::birth);
        memory->isFlashback = true;
        // Overwrites the type set by the constructor call above. The value matches no known type,
        // and the page of this event reads "other" instead of birth.
        memory->typeRaw = QStringLiteral("not-a-type");
        memory->storyDate = QStringLiteral("Year 3, \"spring\"");
        memory->eventDescription = QStringLiteral("She remembers.\n\nA second paragraph 🌧");
        memory->setConsequences({QStringLiteral("later-1"), QStringLiteral("later-2")});
        events = {battle, memory};

        auto* world = ctx.create<WorldSetting>(QStringLiteral("Eld"));
        // The export trims this to "A short phrase" and takes it as the description in place of
        // the long text below.
        world->tagline = QStringLiteral("  A short phrase  ");
        world->worldDescription = QStringLiteral("Long text");
        auto* magic = ctx.create<MagicSystem>(QStringLiteral("Weave"));
        // Zero is a real value here and must come out as "0", not be dropped as unset.
        magic->hardnessScale = 0;
        auto* culture = ctx.create<Culture>(QStringLiteral("Vael"));
        // Blank-only metadata is left out of the export, while the padded language below is kept
        // and trimmed to "Old Vael".
        culture->population = QStringLiteral("   ");
        culture->primaryLanguage = QStringLiteral("  Old Vael  ");
        auto* religion = ctx.create<Religion>(QStringLiteral("The Light"));
        auto* faction = ctx.create<Faction>(QStringLiteral("Wardens"));
        // An unknown raw status, which the export turns into "Stable".
        faction->statusRaw = QStringLiteral("nonsense");
        auto* region = ctx.create<GeographicRegion>(QStringLiteral("North"));
        auto* era = ctx.create<HistoricalEra>(QStringLiteral("Dawn"));
        era->startDate = QStringLiteral("0");
        auto* technology = ctx.create<Technology>(QStringLiteral("Loom"));
        // Unlike blank metadata, a blank description is passed on unchanged, as three spaces.
        technology->technologyDescription = QStringLiteral("   ");
        auto* lore = ctx.create<WorldLore>(QStringLiteral("The Fall"));
        // Begins with a mark that Markdown reads as a heading if it is written unescaped.
        lore->summary = QStringLiteral("# not a heading");
        auto* language = ctx.create<Language>(QStringLiteral("Vaelic"));
        auto* species = ctx.create<Species>(QStringLiteral("Drake"));
        // Created before its users: both religion and connection point to it further down.
        auto* series = ctx.create<WritingSeries>(QStringLiteral("The Eld Cycle"));
        magic->systemDescription = QStringLiteral("Threads of light");
        magic->notes = QStringLiteral("Costly");
        region->regionDescription = QStringLiteral("Cold coasts");
        // A literal shared with the connection and the first asset; no document above is given
        // this id.
        culture->documentId = QStringLiteral("DOC-1");
        religion->followerCount = QStringLiteral("Thousands");
        religion->series = series;
        faction->motto = QStringLiteral("  Watch  ");
        region->size = QStringLiteral("Vast");
        era->endDate = QStringLiteral("100");
        era->duration = QStringLiteral("a century");
        era->isCurrentEra = true;
        language->nativeName = QStringLiteral("Vaelë");
        species->formalName = QStringLiteral("Draco eldensis");
        auto* connection = ctx.create<WorldbuildingConnection>();
        connection->sourceName = QStringLiteral("Vael");
        connection->targetName = QStringLiteral("The Light");
        connection->connectionTypeRaw = QStringLiteral("allies");
        connection->connectionDescription = QStringLiteral("Sworn");
        connection->notes = QStringLiteral("Since the Fall");
        connection->isBidirectional = true;
        connection->documentId = QStringLiteral("DOC-1");
        connection->series = series;
        // The ids are read from the two records, so they agree with the names set above: Vael is
        // the source and The Light the target.
        connection->sourceId = culture->id();
        connection->targetId = religion->id();
        connection->sourceTypeRaw = QStringLiteral("culture");
        connection->targetTypeRaw = QStringLiteral("religion");
        connection->strengthRaw = QStringLiteral("strong");
        // Each list gets exactly one record, and tests read it at index 0.
        worldbuilding.worldSettings = {world};
        worldbuilding.magicSystems = {magic};
        worldbuilding.cultures = {culture};
        worldbuilding.religions = {religion};
        worldbuilding.factions = {faction};
        worldbuilding.regions = {region};
        worldbuilding.eras = {era};
        worldbuilding.technologies = {technology};
        worldbuilding.loreEntries = {lore};
        worldbuilding.languages = {language};
        worldbuilding.species = {species};
        worldbuilding.connections = {connection};

        for (int i = 0; i < 2; ++i) {
            // The two assets differ in scope, owner, texts and thumbnail: the first belongs to
            // DOC-1 and has none, the second belongs to SER-1 and has one. Both carry the file
            // name "eld map.png", so only the stored path, Files/ab0.png or Files/ab1.png, tells
            // them apart.
            auto* asset = ctx.insert(std::make_unique<WorkspaceAsset>(
                i == 0 ? WorkspaceAssetScope::manuscript : WorkspaceAssetScope::series,
                i == 0 ? std::optional<QString>(QStringLiteral("DOC-1")) : std::nullopt,
                i == 1 ? std::optional<QString>(QStringLiteral("SER-1")) : std::nullopt, WorkspaceAssetKind::map,
                i == 0 ? QStringLiteral("Map of Eld") : QString(), i == 1 ? QStringLiteral("Drawn by hand") : QString(),
                QStringLiteral("eld map.png"), QStringLiteral("public.png"), QStringLiteral("Files/ab%1.png").arg(i),
                i == 1 ? std::optional<QString>(QStringLiteral("Thumbnails/ab1.jpg")) : std::nullopt, 4, 0));
            // The real file lies under assets, not under the stored Files path, so it can be found
            // only through the assetPath hook.
            const QString file = dir.filePath(QStringLiteral("assets/ab%1.png").arg(i));
            // The folder must exist before the file is written; on the second pass it already
            // does, and mkpath accepts that.
            QDir().mkpath(QFileInfo(file).absolutePath());
            // The contents are PNG0 and PNG1, so a copy of the wrong file can be told from the
            // right one.
            writeFile(file, QByteArray("PNG") + char('0' + i));
            assetFiles.insert(asset->id(), file);
            assets.push_back(asset);
        }
        // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be used
        // in a constructor.
        EXPECT_TRUE(ctx.save());
    }

    // The default clock stands still, so dates and names built from it are the same on every run.
    PortabilityHooks hooks(QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(10, 15, 0), QTimeZone::utc()))
    {
        PortabilityHooks h;
        h.now = [now] { return now; };
        // Captures a copy of the map, so the hook does not depend on the library's lifetime. An
        // asset added later is not in that copy, and an unknown id yields an empty path.
        h.assetPath = [files = assetFiles](const WorkspaceAsset& asset) { return files.value(asset.id()); };
        return h;
    }

    // Fills the struct by position, so the order here must follow its fields. The second slot
    // stays empty; only the options vary between calls.
    PortabilityInputs inputs(DataExportOptions options = {})
    {
        return {documents, {}, profiles, events, assets, worldbuilding, options};
    }
};

// Files under `folder`, relative, sorted, hidden ones included.
inline QStringList filesUnder(const QString& folder)
{
    QStringList found;
    // Without the Hidden flag dot files would be skipped. Folders themselves are not listed, so an
    // empty one leaves no trace in the result.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order; sorting lets tests compare whole lists.
    found.sort();
    return found;
}

} // namespace mirefell::test
