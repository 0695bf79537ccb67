/*
 * Loads worldbuilding templates from JSON files in a folder and falls back to a set written in
 * code when the files yield none. The public calls queue a job on a pool with one thread and
 * return a future, so the manifest and the cache in State are touched by one job at a time and
 * need no lock. The listing, filtering and searching calls read the folder anew through loadAll(),
 * which also fills the cache; only the lookup by id can answer from the cache. Filters work on the
 * returned copy, so the cache receives every loaded template whatever was asked for.
 */
#include "services/story/TemplateLoader.h"

#include "platform/JsonCoding.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace mirefell {

namespace {

// Gives nullopt for a file that is missing or does not open. An empty file is a successful read
// with no bytes, so it is left to the JSON decoder to judge.
std::optional<QByteArray> readResource(const QString& path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Takes the type and the required flag ahead of the optional texts so that the table below can
// leave out trailing arguments. The braces fill TemplateField by position, so the order in the
// return statement has to follow the struct's member order, not this parameter list.
TemplateField templateField(QString id, QString label, TemplateFieldType type, bool required,
                            std::optional<QString> placeholder, std::optional<QString> help,
                            std::optional<QStringList> options = std::nullopt,
                            std::optional<FieldValidation> validation = std::nullopt)
{
    return {std::move(id), std::move(label), std::move(placeholder), std::move(help), type, required,
            std::move(options), std::move(validation)};
}

// The follow-up questions come last and default to nullopt, so a prompt without any simply omits
// them.
TemplatePrompt templatePrompt(QString id, QString question, QString category, PromptDifficulty difficulty,
                              std::optional<QStringList> followUp = std::nullopt)
{
    return {std::move(id), std::move(question), std::move(category), difficulty, std::move(followUp)};
}

} // namespace

QString TemplateLoaderError::description() const
{
    switch (kind) {
    case Kind::manifestNotFound:
        return QCoreApplication::translate("TemplateLoader", "Template manifest not found");
    case Kind::invalidTemplateFormat:
        return QCoreApplication::translate("TemplateLoader", "Invalid template format");
    // The id is appended outside translate(), which keeps the lookup text constant for every id.
    // The other kinds do not use templateId.
    case Kind::templateNotFound:
        return QCoreApplication::translate("TemplateLoader", "Template not found: ") + templateId;
    }
    return {};
}

TemplateLoader::TemplateLoader(QString folder)
    : m_state(std::make_unique<State>()), m_worker(std::make_unique<QThreadPool>())
{
    m_state->folder = std::move(folder);
    // One thread: the calls run one at a time, in the order they were made.
    m_worker->setMaxThreadCount(1);
    // A negative timeout keeps the idle worker thread alive instead of ending it, so later calls
    // find it ready. It applies to threads created afterwards, hence its place before any job is
    // queued.
    m_worker->setExpiryTimeout(-1);
}

TemplateLoader::~TemplateLoader()
{
    // Queued jobs hold a bare pointer to State, so they all have to finish before the members are
    // destroyed. This blocks for as long as the remaining jobs take.
    m_worker->waitForDone();
}

TemplateLoader& TemplateLoader::shared()
{
    // Never destroyed: it lives as long as the process, and its thread needs no teardown at exit.
    static TemplateLoader* loader = new TemplateLoader;
    return *loader;
}

// Reports what the last load left behind and starts no load itself, so it is nullopt until a
// manifest has been read and decoded. Going through the worker means it sees the result of every
// load queued before it.
QFuture<std::optional<TemplateManifest>> TemplateLoader::manifest()
{
    return QtConcurrent::run(m_worker.get(), [state = m_state.get()] { return state->manifest; });
}

// Counts distinct ids, and is 0 until some call has loaded templates. Templates from the built-in
// set are counted as well, since loadAll() caches whatever it gets.
QFuture<std::size_t> TemplateLoader::cachedTemplateCount()
{
    return QtConcurrent::run(m_worker.get(), [state = m_state.get()] { return state->cache.size(); });
}

// Picks the source in steps: the files named by the manifest, or every template file under the
// folder when there is no manifest, and the built-in set when the chosen source gives nothing.
TemplateLoader::Templates TemplateLoader::State::loadBundledTemplates()
{
    const QDir dir(folder);
    // A manifest that cannot be read keeps the one read before; one that does not decode is dropped.
    if (auto bytes = readResource(dir.filePath(QStringLiteral("manifest.json")))) {
        auto decoded = json::decode<TemplateManifest>(*bytes);
        manifest = decoded ? std::optional<TemplateManifest>(*decoded) : std::nullopt;
    }
    Templates templates;
    // True also when manifest.json could not be read this time but an earlier load had decoded
    // one.
    if (manifest) {
        for (const TemplateEntry& entry : manifest->templates) {
            // An entry whose file is missing or does not decode is skipped without an error, so
            // one bad file costs only its own template.
            if (auto bytes = readResource(dir.filePath(entry.filename)))
                if (auto decoded = json::decode<WorldbuildingTemplate>(*bytes))
                    templates.push_back(*decoded);
        }
    } else {
        templates = loadAllTemplateFiles();
    }
    // A manifest whose files all fail leads straight here and not to the folder scan. A single
    // template that loads is enough to keep the built-in ones out.
    return templates.empty() ? builtInTemplates() : templates;
}

TemplateLoader::Templates TemplateLoader::State::loadAllTemplateFiles() const
{
    // A missing folder gives an empty list, which the caller answers with the built-in templates.
    if (!QFileInfo(folder).isDir())
        return {};
    Templates templates;
    // Everything below the folder, hidden entries and subfolders included, in the order the
    // directory listing gives it, not sorted: where two documents share an id, the cache keeps
    // the one read last, and that is the last one the listing names.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // The name tests are case-sensitive, so "maps.JSON" is passed over, and a manifest.json is
        // skipped in subfolders as well. The listing also names directories; one called
        // "maps.json" passes this test but does not open as a file and is dropped below.
        if (info.suffix() != QStringLiteral("json") || !info.fileName().endsWith(QStringLiteral(".json"))
            || info.fileName() == QStringLiteral("manifest.json"))
            continue;
        if (auto bytes = readResource(info.filePath()))
            if (auto decoded = json::decode<WorldbuildingTemplate>(*bytes))
                templates.push_back(*decoded);
    }
    return templates;
}

// Reads the files on every call and never answers from the cache. insert_or_assign replaces a
// template already held under the same id, where a plain insert would keep the old one, and
// nothing is taken out of the cache.
TemplateLoader::Templates TemplateLoader::State::loadAll()
{
    auto templates = loadBundledTemplates();
    for (const WorldbuildingTemplate& t : templates)
        cache.insert_or_assign(t.id, t);
    return templates;
}

// A cached id is answered without touching the disk, so a changed file shows up here only after
// another call has reloaded the templates. An id not in the cache costs a full load each time it
// is asked for.
std::optional<WorldbuildingTemplate> TemplateLoader::State::templateWithId(const QString& id)
{
    if (const auto cached = cache.find(id); cached != cache.end())
        return cached->second;
    // The temporary list lives until the loop ends, and the match is returned as a copy, so
    // nothing refers to the list afterwards.
    for (const WorldbuildingTemplate& t : loadAll())
        if (t.id == id)
            return t;
    return std::nullopt;
}

QFuture<TemplateLoader::Result<TemplateLoader::Templates>> TemplateLoader::loadAllTemplates()
{
    // loadAll() has no failure path: unreadable files lead to fewer templates or to the built-in
    // set, so the result always holds a value.
    return QtConcurrent::run(m_worker.get(), [state = m_state.get()]() -> Result<Templates> { return state->loadAll(); });
}

QFuture<TemplateLoader::Result<TemplateLoader::Templates>> TemplateLoader::templates(TemplateCategory category)
{
    // The category is captured by value because the job may run after this call has returned.
    return QtConcurrent::run(m_worker.get(), [state = m_state.get(), category]() -> Result<Templates> {
        auto all = state->loadAll();
        std::erase_if(all, [category](const WorldbuildingTemplate& t) { return t.category != category; });
        return all;
    });
}

// Compares the genre exactly, including case, and leaves out templates that have none. With the
// built-in set, "fantasy" gives only the magic worksheet and "Fantasy" gives nothing.
QFuture<TemplateLoader::Result<TemplateLoader::Templates>> TemplateLoader::templates(const QString& genre)
{
    // The job owns its copy of the genre, as the caller's string may be gone by the time it runs.
    // The inner lambda can refer to that copy because erase_if finishes within the job.
    return QtConcurrent::run(m_worker.get(), [state = m_state.get(), genre]() -> Result<Templates> {
        auto all = state->loadAll();
        std::erase_if(all, [&genre](const WorldbuildingTemplate& t) { return !t.genre || *t.genre != genre; });
        return all;
    });
}

// An unknown id is a successful result holding nullopt, not an error, so callers have to test both
// levels.
QFuture<TemplateLoader::Result<std::optional<WorldbuildingTemplate>>> TemplateLoader::templateWithId(const QString& id)
{
    return QtConcurrent::run(m_worker.get(), [state = m_state.get(), id]() -> Result<std::optional<WorldbuildingTemplate>> {
        return state->templateWithId(id);
    });
}

// Finds the query as a substring of the name, the description or any tag, ignoring case. In the
// built-in set "society" finds only the culture worksheet, through its tag, while "worksheet"
// finds both the magic and the culture one.
QFuture<TemplateLoader::Result<TemplateLoader::Templates>> TemplateLoader::searchTemplates(const QString& query)
{
    return QtConcurrent::run(m_worker.get(), [state = m_state.get(), query]() -> Result<Templates> {
        auto all = state->loadAll();
        const QString needle = query.toLower();
        // Every string contains the empty string, so without this test an empty query would return
        // all templates. The load above has run by then, so the cache is filled even so.
        if (needle.isEmpty())
            return Templates{};
        // The predicate says what to remove: false keeps a template, and none_of over an empty tag
        // list is true, so an untagged template stays only through its name or description.
        std::erase_if(all, [&needle](const WorldbuildingTemplate& t) {
            if (t.name.toLower().contains(needle) || t.description.toLower().contains(needle))
                return false;
            return std::none_of(t.tags.begin(), t.tags.end(), [&needle](const QString& tag) { return tag.toLower().contains(needle); });
        });
        return all;
    });
}

// Builds four templates afresh on each call, in a fixed order. Their ids must stay distinct,
// because the cache is keyed by id and a repeated one would replace the earlier template there.
// They take the same path as loaded files, so filters, search and lookup by id work on them too.
TemplateLoader::Templates TemplateLoader::builtInTemplates()
{
    using FT = TemplateFieldType;
    using PD = PromptDifficulty;
    const QString date = QStringLiteral("2024-01-01");
    const QString version = QStringLiteral("1.0.0");
    std::vector<WorldbuildingTemplate> all;

    WorldbuildingTemplate archetypes;
    archetypes.id = QStringLiteral("char-archetypes-v1");
    archetypes.version = version;
    archetypes.name = QStringLiteral("Character Archetypes");
    archetypes.description = QStringLiteral("Common character archetypes and their typical traits, motivations, and story roles.");
    archetypes.category = TemplateCategory::character;
    // The nested braces fill section and field by position, so a value left out or moved lands in
    // a different member.
    archetypes.sections = {{QStringLiteral("archetype-selection"), QStringLiteral("Archetype Selection"),
                            QStringLiteral("Choose or define your character's archetype"),
                            {templateField(QStringLiteral("primary-archetype"), QStringLiteral("Primary Archetype"), FT::select,
                                           true, QStringLiteral("Select an archetype..."),
                                           QStringLiteral("The main archetype your character embodies"),
                                           QStringList{"The Hero", "The Mentor", "The Threshold Guardian", "The Herald",
                                                       "The Shapeshifter", "The Shadow", "The Ally", "The Trickster",
                                                       "The Mother/Father", "The Child", "The Sage", "The Rebel",
                                                       "The Lover", "The Creator", "The Ruler", "The Caregiver",
                                                       "The Everyman", "The Jester", "The Explorer", "The Outlaw"})},
                            false, 0}};
    archetypes.prompts = {
        templatePrompt(QStringLiteral("p1"), QStringLiteral("How does your character subvert or fulfill their archetype expectations?"),
                       QStringLiteral("character"), PD::intermediate, QStringList{"What makes them unique within this archetype?"}),
        templatePrompt(QStringLiteral("p2"), QStringLiteral("What flaw is associated with this archetype, and how does your character embody it?"),
                       QStringLiteral("character"), PD::basic),
    };
    // Examples are optional, hence the vector type spelled out in the assignment. The culture and
    // emotion templates leave them unset.
    archetypes.examples = std::vector<TemplateExample>{
        {QStringLiteral("ex1"), QStringLiteral("Gandalf"), QStringLiteral("The quintessential Mentor archetype"),
         QStringLiteral("Lord of the Rings")},
        {QStringLiteral("ex2"), QStringLiteral("Loki"), QStringLiteral("The classic Trickster and Shapeshifter"),
         QStringLiteral("Norse Mythology")},
    };
    archetypes.tags = {"character", "archetype", "personality", "story role"};
    archetypes.createdAt = archetypes.updatedAt = date;
    all.push_back(archetypes);

    WorldbuildingTemplate magic;
    magic.id = QStringLiteral("magic-system-v1");
    magic.version = version;
    magic.name = QStringLiteral("Magic System Worksheet");
    magic.description = QStringLiteral("A comprehensive worksheet for designing consistent and compelling magic systems.");
    magic.category = TemplateCategory::magic;
    // The only built-in template with a genre, so it is the only one a genre filter can return
    // when the built-in set is in use.
    magic.genre = QStringLiteral("fantasy");
    // Bounds the length of the source description to between 50 and 500. It is attached to that
    // one field; the others in this set carry no validation.
    FieldValidation sourceLength;
    sourceLength.minLength = 50;
    sourceLength.maxLength = 500;
    // The last number in each section counts up from 0 within its template, so a section added at
    // the end takes the next one. In the source description field, the two nullopt values stand
    // for help and options and are needed to reach the validation argument.
    magic.sections = {
        {QStringLiteral("magic-source"), QStringLiteral("Source of Magic"), QStringLiteral("Where does magic come from in your world?"),
         {templateField(QStringLiteral("source-type"), QStringLiteral("Primary Source"), FT::select, true, std::nullopt,
                        QStringLiteral("The fundamental origin of magical power"),
                        QStringList{"Internal (born with it)", "External (drawn from environment)", "Divine (granted by gods)",
                                    "Learned (studied knowledge)", "Emotional (fueled by feelings)",
                                    "Sacrificial (requires payment)", "Technological (magitech)", "Inherited (bloodline)",
                                    "Contracted (bound agreements)", "Unknown/Mysterious"}),
          templateField(QStringLiteral("source-description"), QStringLiteral("Source Description"), FT::textarea, true,
                        QStringLiteral("Describe how magic is accessed..."), std::nullopt, std::nullopt, sourceLength)},
         false, 0},
        {QStringLiteral("magic-costs"), QStringLiteral("Costs & Limitations"),
         QStringLiteral("What are the prices and boundaries of using magic?"),
         {templateField(QStringLiteral("costs"), QStringLiteral("Costs of Using Magic"), FT::list, true,
                        QStringLiteral("Add cost..."), QStringLiteral("What price must be paid to use magic?")),
          templateField(QStringLiteral("limitations"), QStringLiteral("Limitations"), FT::list, true,
                        QStringLiteral("Add limitation..."), QStringLiteral("What can magic NOT do?"))},
         false, 1},
    };
    magic.prompts = {
        templatePrompt(QStringLiteral("mp1"), QStringLiteral("What happens if someone overuses their magic?"), QStringLiteral("magic"),
                       PD::intermediate, QStringList{"Are there long-term consequences?"}),
        templatePrompt(QStringLiteral("mp2"), QStringLiteral("How has magic shaped the political landscape of your world?"),
                       QStringLiteral("magic"), PD::advanced),
        templatePrompt(QStringLiteral("mp3"), QStringLiteral("Can magic be taken away? How?"), QStringLiteral("magic"), PD::intermediate),
    };
    magic.examples = std::vector<TemplateExample>{
        {QStringLiteral("mex1"), QStringLiteral("Allomancy"), QStringLiteral("Metal-based magic with clear rules and costs"),
         QStringLiteral("Mistborn")},
        {QStringLiteral("mex2"), QStringLiteral("The Force"), QStringLiteral("Soft magic with spiritual undertones"),
         QStringLiteral("Star Wars")},
    };
    magic.tags = {"magic", "powers", "fantasy", "supernatural", "system design"};
    magic.createdAt = magic.updatedAt = date;
    all.push_back(magic);

    WorldbuildingTemplate culture;
    culture.id = QStringLiteral("culture-worksheet-v1");
    culture.version = version;
    culture.name = QStringLiteral("Culture Development Worksheet");
    culture.description = QStringLiteral("Build rich, believable cultures with this comprehensive worksheet.");
    culture.category = TemplateCategory::culture;
    // The hierarchy field has neither placeholder nor help, and both nullopt values have to be
    // written out so that the list lands in the options parameter.
    culture.sections = {
        {QStringLiteral("core-values"), QStringLiteral("Core Values"), QStringLiteral("What does this culture value most?"),
         {templateField(QStringLiteral("primary-values"), QStringLiteral("Primary Values"), FT::list, true,
                        QStringLiteral("Add value..."), QStringLiteral("The top 3-5 values that define this culture")),
          templateField(QStringLiteral("taboos"), QStringLiteral("Taboos"), FT::list, false, QStringLiteral("Add taboo..."),
                        QStringLiteral("Things this culture forbids or finds deeply offensive"))},
         false, 0},
        {QStringLiteral("social-structure"), QStringLiteral("Social Structure"), QStringLiteral("How is society organized?"),
         {templateField(QStringLiteral("hierarchy-type"), QStringLiteral("Social Hierarchy"), FT::select, true, std::nullopt,
                        std::nullopt,
                        QStringList{"Egalitarian", "Class-based", "Caste system", "Meritocracy", "Theocracy", "Oligarchy",
                                    "Monarchy", "Tribal/Clan-based", "Age-based", "Gender-based", "Wealth-based",
                                    "Skill-based"})},
         false, 1},
    };
    culture.prompts = {
        templatePrompt(QStringLiteral("cp1"), QStringLiteral("How does someone from outside gain acceptance in this culture?"),
                       QStringLiteral("culture"), PD::intermediate),
        templatePrompt(QStringLiteral("cp2"), QStringLiteral("What's the most important coming-of-age ritual?"),
                       QStringLiteral("culture"), PD::basic, QStringList{"Why is this ritual significant?"}),
        templatePrompt(QStringLiteral("cp3"), QStringLiteral("How does this culture view death and the afterlife?"),
                       QStringLiteral("culture"), PD::intermediate),
    };
    culture.tags = {"culture", "society", "traditions", "values", "worldbuilding"};
    culture.createdAt = culture.updatedAt = date;
    all.push_back(culture);

    WorldbuildingTemplate emotions;
    emotions.id = QStringLiteral("emotion-wheel-v1");
    emotions.version = version;
    emotions.name = QStringLiteral("Emotion Wheel Reference");
    emotions.description = QStringLiteral("Reference guide for describing emotions with nuance and variety.");
    // Shares its category with the archetypes, so filtering the built-in set by character returns
    // two templates, archetypes first.
    emotions.category = TemplateCategory::character;
    emotions.sections = {
        {QStringLiteral("primary-emotions"), QStringLiteral("Primary Emotions"), QStringLiteral("The core emotions and their variations"),
         {templateField(QStringLiteral("emotion-category"), QStringLiteral("Emotion Category"), FT::select, true, std::nullopt,
                        QStringLiteral("Select a primary emotion to explore"),
                        QStringList{"Joy", "Trust", "Fear", "Surprise", "Sadness", "Disgust", "Anger", "Anticipation"})},
         false, 0},
    };
    emotions.prompts = {
        templatePrompt(QStringLiteral("ep1"), QStringLiteral("How does your character physically express this emotion?"),
                       QStringLiteral("character"), PD::basic, QStringList{"Do they try to hide it?"}),
        templatePrompt(QStringLiteral("ep2"), QStringLiteral("What triggers this emotion most intensely in your character?"),
                       QStringLiteral("character"), PD::intermediate),
    };
    emotions.tags = {"emotion", "character", "psychology", "writing", "description"};
    emotions.createdAt = emotions.updatedAt = date;
    all.push_back(emotions);
    return all;
}

} // namespace mirefell
