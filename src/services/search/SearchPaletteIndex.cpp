/*
 * Answers search palette queries from in-memory copies of the stored records, which hold the
 * display text next to its already folded form so that a query folds little more than its own
 * text. Saves reported by the store set bits in m_stale without reading anything; the next
 * refresh() rereads just the kinds marked there. A search refreshes first, then walks its sources
 * in a fixed order, which is also the order of the results. Profiles and events are filtered by
 * the documents the caller passes in, while books, chapters and scenes come from the whole store.
 */
#include "services/search/SearchPaletteIndex.h"

#include "models/story/EntityProfile.h"
#include "models/story/TimelineEvent.h"
#include "models/writing/Chapter.h"
#include "models/writing/Manuscript.h"
#include "models/writing/ManuscriptPart.h"
#include "models/writing/ManuscriptScene.h"
#include "platform/Logging.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContext.h"

#include <QCoreApplication>

namespace mirefell {

namespace {

MIREFELL_LOG(lcSearchPalette, "SearchPalette")


bool isBlank(const QString& query)
{
    // Tabs and Unicode space separators count as blank, line breaks do not. An empty query never
    // enters the loop and so is blank too.
    for (QChar c : query) {
        if (c != u'\t' && c.category() != QChar::Separator_Space)
            return false;
    }
    return true;
}

struct CommandRow {
    const char* searchKey;
    // Stored untranslated: QT_TRANSLATE_NOOP marks the text for extraction, and search()
    // translates it with tr(). The context given there has to stay this class's full name, or tr()
    // finds no translation.
    const char* title;
    const char* icon;
    const char* navigationId;
};

// Only the search key is matched; the title is what the row shows.
constexpr CommandRow commandTable[] = {
    {"Characters", QT_TRANSLATE_NOOP("mirefell::SearchPaletteIndex", "Mirefell Characters"), "person.3.fill", "characters"},
    {"Timeline", QT_TRANSLATE_NOOP("mirefell::SearchPaletteIndex", "Mirefell Timeline"), "calendar.day.timeline.left", "timeline"},
    {"Relationships", QT_TRANSLATE_NOOP("mirefell::SearchPaletteIndex", "Mirefell Relationships"),
     "point.3.connected.trianglepath.dotted", "relationships"},
    {"Worldbuilding", QT_TRANSLATE_NOOP("mirefell::SearchPaletteIndex", "Mirefell Worldbuilding"), "globe.europe.africa.fill",
     "worldbuilding"},
    {"Home", QT_TRANSLATE_NOOP("mirefell::SearchPaletteIndex", "Home"), "house.fill", "home"},
    {"Library", QT_TRANSLATE_NOOP("mirefell::SearchPaletteIndex", "Library"), "clock.fill", "library"},
};

// The compared form of a text: lower-cased, in one spelling for canonically equal texts (composed
// again after lowering, which may leave a letter decomposed), so "é" typed either way finds "é"
// stored either way. Accents stay: "cafe" does not find "café".
QString folded(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C).toLower().normalized(QString::NormalizationForm_C);
}

// Keeps a missing text missing instead of turning it into an empty string, so search() can skip
// the field altogether.
std::optional<QString> lowered(const std::optional<QString>& text)
{
    return text ? std::optional<QString>(folded(*text)) : std::nullopt;
}

} // namespace

// The copied data of one profile: the plain fields are shown in a result, the Lower fields are
// what the needle is compared with. The field order matters, because reload() fills these structs
// by position.
struct SearchPaletteIndex::Profile {
    QString id;
    QString name;
    QString typeLabel;
    // Without a value the profile is tied to no document and passes the document filter of every
    // search.
    std::optional<QString> documentId;
    QString nameLower;
    QStringList aliasesLower;
};

struct SearchPaletteIndex::Event {
    QString id;
    QString title;
    std::optional<QString> storyDate;
    std::optional<QString> documentId;
    QString titleLower;
    std::optional<QString> descriptionLower;
};

struct SearchPaletteIndex::ChapterEntry {
    QString id;
    QString title;
    // Empty when the chapter is in no part; the result then shows "Unknown Part".
    std::optional<QString> partTitle;
    qint64 number = 0;
    QString titleLower;
};

struct SearchPaletteIndex::SceneEntry {
    QString id;
    std::optional<QString> summary;
    std::optional<QString> chapterTitle;
    QString typeLabel;
    std::optional<QString> summaryLower;
    QString typeLabelLower;
};

struct SearchPaletteIndex::Book {
    QString id; // the book's own
    QString title;
    QString statusLabel;
    QString documentId; // canonical; empty when the book has no document
    QString titleLower;
};

SearchPaletteIndex::SearchPaletteIndex(store::ModelContext& context, QObject* parent)
    : QObject(parent), m_context(context)
{
    // Connected to a member function with this object as receiver, so Qt drops the connection when
    // either side is destroyed.
    connect(&context, &store::ModelContext::didSave, this, &SearchPaletteIndex::storeDidSave);
}

// Defined here rather than inline because the nested record structs are complete at this point,
// which destroying the containers of them requires.
SearchPaletteIndex::~SearchPaletteIndex() = default;

QString SearchPaletteIndex::commandSubtitle(const QString& navigationId)
{
    if (navigationId == u"characters")
        return tr("Characters");
    if (navigationId == u"timeline")
        return tr("Timeline");
    if (navigationId == u"relationships")
        return tr("Relationships");
    if (navigationId == u"worldbuilding")
        return tr("Worldbuilding");
    if (navigationId == u"home")
        return tr("Return to Home");
    if (navigationId == u"library")
        return tr("Open Library");
    return tr("Navigate");
}

// Marks kinds as stale and fetches nothing, so several saves between two queries cost one reload.
// Saving a chapter, for example, marks both chapters and scenes, and the bits add up until
// reload() clears them.
void SearchPaletteIndex::storeDidSave(const store::SavedChanges& changes)
{
    const auto named = [&changes](const store::RecordType& type) { return changes.contains(type.name()); };
    // A chapter shows its part's title and a scene its chapter's, so those kinds follow their
    // parents too.
    if (named(EntityProfile::staticType()))
        m_stale |= profiles;
    if (named(TimelineEvent::staticType()))
        m_stale |= events;
    if (named(Chapter::staticType()) || named(ManuscriptPart::staticType()))
        m_stale |= chapters;
    if (named(ManuscriptScene::staticType()) || named(Chapter::staticType()))
        m_stale |= scenes;
    if (named(Manuscript::staticType()))
        m_stale |= books;
}

// Brings the copies up to date if needed; with nothing stale it costs no fetch.
void SearchPaletteIndex::refresh(bool includingUnsaved)
{
    // Unsaved edits have not been announced through didSave, so there is no telling which kinds
    // they touch and all are reread.
    if (includingUnsaved && m_context.hasChanges())
        m_stale = all;
    if (m_stale != 0)
        reload(m_stale);
}

// Rereads the kinds whose bits are set in `kinds`. The mask is taken by value, so changing m_stale
// below does not affect which kinds are read in this pass.
void SearchPaletteIndex::reload(int kinds)
{
    // Counts passes, not kinds: reloading three kinds together adds one.
    ++m_reloads;
    // A kind that cannot be read keeps its last copy and stays stale, so the next query tries again.
    const auto failed = [this](Kind kind, const store::StoreError& error) {
        qCWarning(lcSearchPalette).noquote() << "search palette could not read records:" << error.description();
        m_stale |= kind;
    };
    // The bits are cleared before the fetches so that failed() can set them again. With profiles
    // and events requested and the events fetch failing, m_stale ends up holding events alone;
    // clearing afterwards would lose that retry.
    m_stale &= ~kinds;
    if (kinds & profiles) {
        if (auto records = m_context.fetch<EntityProfile>()) {
            // The old copy is dropped only after the fetch has succeeded, which is what lets a
            // failed read keep the previous entries.
            m_profiles.clear();
            m_profiles.reserve(records->size());
            for (const EntityProfile* p : *records) {
                // A list of our own, folded in place and then moved into the entry; the record's
                // aliases are left as they are.
                QStringList aliases = p->aliases();
                for (QString& alias : aliases)
                    alias = folded(alias);
                m_profiles.push_back({p->id(), p->name(), displayName(p->type()), p->documentId(), folded(p->name()),
                                      std::move(aliases)});
            }
        } else {
            failed(profiles, records.error());
        }
    }
    if (kinds & events) {
        if (auto records = m_context.fetch<TimelineEvent>()) {
            m_events.clear();
            m_events.reserve(records->size());
            for (const TimelineEvent* e : *records)
                m_events.push_back({e->id(), e->title(), e->storyDate(), e->documentId(), folded(e->title()),
                                    lowered(e->eventDescription())});
        } else {
            failed(events, records.error());
        }
    }
    if (kinds & chapters) {
        if (auto records = m_context.fetch<Chapter>()) {
            m_chapters.clear();
            m_chapters.reserve(records->size());
            for (const Chapter* c : *records) {
                // Can be null. The title is copied now, so the entry does not depend on the part
                // record afterwards.
                const ManuscriptPart* part = c->part();
                m_chapters.push_back({c->id(), c->title(), part ? std::optional<QString>(part->title()) : std::nullopt,
                                      c->number(), folded(c->title())});
            }
        } else {
            failed(chapters, records.error());
        }
    }
    if (kinds & scenes) {
        if (auto records = m_context.fetch<ManuscriptScene>()) {
            m_scenes.clear();
            m_scenes.reserve(records->size());
            for (const ManuscriptScene* s : *records) {
                const Chapter* chapter = s->chapter();
                const QString label = displayName(s->type());
                m_scenes.push_back({s->id(), s->summary(),
                                    chapter ? std::optional<QString>(chapter->title()) : std::nullopt, label,
                                    lowered(s->summary()), folded(label)});
            }
        } else {
            failed(scenes, records.error());
        }
    }
    if (kinds & books) {
        if (auto records = m_context.fetch<Manuscript>()) {
            m_books.clear();
            m_books.reserve(records->size());
            for (const Manuscript* m : *records) {
                const QString status = displayName(rawOr(m->statusRaw(), ManuscriptStatus::drafting));
                const QString documentId = m->documentId() ? Uuid::normalized(*m->documentId()) : QString();
                m_books.push_back({m->id(), m->title(), status, documentId, folded(m->title())});
            }
        } else {
            failed(books, records.error());
        }
    }
}

// Gives no value in two cases: the id belongs to no copied book, or the book has no document. It
// does not refresh, so it answers from the same copies as the latest search unless a reload came
// in between.
std::optional<QString> SearchPaletteIndex::bookDocumentId(const QString& resultId) const
{
    for (const Book& b : m_books) {
        if (b.id == resultId)
            return b.documentId.isEmpty() ? std::nullopt : std::optional<QString>(b.documentId);
    }
    return std::nullopt;
}

std::vector<SearchItemPointer> SearchPaletteIndex::search(const QString& query, const SearchPaletteSources& sources)
{
    std::vector<SearchItemPointer> results;
    // Returns before refresh(), so opening the palette with an empty field reads nothing from the
    // store.
    if (isBlank(query))
        return results;
    refresh();
    // Spaces typed before or after the words belong to the needle.
    const QString needle = folded(query);
    // Finds the needle anywhere in the text, not just at word starts. Both sides must be folded:
    // the query "Ann " becomes "ann " and finds "ann lee" but not "joanna".
    const auto matches = [&needle](const QString& lowerText) { return lowerText.contains(needle); };

    QSet<QString> known;
    for (auto it = sources.documentNameMap.cbegin(); it != sources.documentNameMap.cend(); ++it)
        known.insert(it.key());
    if (sources.currentDocumentId)
        known.insert(*sources.currentDocumentId);
    for (const PaletteDocument& d : sources.recentDocuments)
        known.insert(d.id);
    // Lets through records without a document and those whose document is named by at least one of
    // the three sources above.
    const auto belongs = [&known](const std::optional<QString>& documentId) {
        return !documentId || known.contains(*documentId);
    };
    // An id can be known through the current or recent documents and still be absent from the name
    // map; the result then carries no document name.
    const auto documentName = [&sources](const std::optional<QString>& documentId) -> std::optional<QString> {
        if (!documentId)
            return std::nullopt;
        const auto it = sources.documentNameMap.constFind(*documentId);
        return it == sources.documentNameMap.cend() ? std::nullopt : std::optional<QString>(*it);
    };

    // 1. Recent documents by title.
    QSet<QString> documentResults;
    int taken = 0;
    for (const PaletteDocument& d : sources.recentDocuments) {
        if (taken == perSourceLimit)
            break;
        // These titles come from the caller rather than the index, so they are folded on each
        // query. If an id is listed twice, the first matching entry wins and the repeat does not
        // count towards the limit.
        if (!matches(folded(d.title)) || documentResults.contains(d.id))
            continue;
        results.push_back(std::make_shared<DocumentSearchItem>(d.title, tr("Document"), d.id, QStringLiteral("writingdoc")));
        documentResults.insert(d.id);
        ++taken;
    }
    // 2. Books by title, every one that matches. A result carries the book's own id, never the
    // id of a listed document, so a book stands beside the recent document of its text; the
    // host opens that document through `bookDocumentId`.
    taken = 0;
    for (const Book& b : m_books) {
        // The limit counts books added, not books examined, and cuts off in the order of m_books.
        if (taken == perSourceLimit)
            break;
        if (!matches(b.titleLower))
            continue;
        results.push_back(std::make_shared<DocumentSearchItem>(b.title, b.statusLabel, b.id, QStringLiteral("manuscript")));
        ++taken;
    }
    // 3. Profiles of every type by name or alias, from known documents or a series bible.
    taken = 0;
    for (const Profile& p : m_profiles) {
        if (taken == perSourceLimit)
            break;
        if (!belongs(p.documentId))
            continue;
        // The name is tried first and the aliases until one matches, so a profile gives one result
        // however many of its names fit.
        bool hit = matches(p.nameLower);
        for (int i = 0; !hit && i < p.aliasesLower.size(); ++i)
            hit = matches(p.aliasesLower[i]);
        if (!hit)
            continue;
        results.push_back(std::make_shared<CharacterSearchItem>(p.name, p.typeLabel, p.id, p.documentId, documentName(p.documentId)));
        ++taken;
    }
    // 4. Events by title or description.
    taken = 0;
    for (const Event& e : m_events) {
        if (taken == perSourceLimit)
            break;
        if (!belongs(e.documentId))
            continue;
        // An event without a description can still match by its title.
        if (!matches(e.titleLower) && !(e.descriptionLower && matches(*e.descriptionLower)))
            continue;
        results.push_back(std::make_shared<EventSearchItem>(e.title, e.storyDate ? *e.storyDate : tr("No date"), e.id,
                                                            e.documentId, documentName(e.documentId)));
        ++taken;
    }
    // 5. Chapters by title, from every book.
    taken = 0;
    for (const ChapterEntry& c : m_chapters) {
        if (taken == perSourceLimit)
            break;
        if (!matches(c.titleLower))
            continue;
        // The copy holds no document for a chapter, hence the two empty values at the end and no
        // document filter in this loop.
        results.push_back(std::make_shared<ChapterSearchItem>(c.title, c.partTitle ? *c.partTitle : tr("Unknown Part"), c.number,
                                                              c.id, std::nullopt, std::nullopt));
        ++taken;
    }
    // 6. Scenes by summary or by the label of their type.
    taken = 0;
    for (const SceneEntry& s : m_scenes) {
        if (taken == perSourceLimit)
            break;
        // A scene without a summary can be found by its type label alone, and is then shown with
        // an empty summary.
        if (!(s.summaryLower && matches(*s.summaryLower)) && !matches(s.typeLabelLower))
            continue;
        results.push_back(std::make_shared<SceneSearchItem>(s.summary ? *s.summary : QString(),
                                                            s.chapterTitle ? *s.chapterTitle : tr("Unknown Chapter"),
                                                            s.typeLabel, s.id, std::nullopt, std::nullopt));
        ++taken;
    }
    // 7. Commands by their search key; choosing one is carried out through its navigation id.
    for (const CommandRow& row : commandTable) {
        // No limit is needed, as the table is fixed and short. "li" finds Timeline and Library;
        // "mirefell" finds no command although four titles contain it.
        if (!matches(QString::fromLatin1(row.searchKey).toLower()))
            continue;
        const QString navigationId = QString::fromLatin1(row.navigationId);
        results.push_back(std::make_shared<CommandSearchItem>(tr(row.title), commandSubtitle(navigationId),
                                                              QString::fromLatin1(row.icon), [] {}, navigationId));
    }
    return results;
}

} // namespace mirefell
