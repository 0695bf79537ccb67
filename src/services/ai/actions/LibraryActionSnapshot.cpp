/*
 * Answers three questions about a list of library items held as plain values: which item an action
 * means, whether the part of the library it touches has changed, and which items to show the
 * assistant. prepared resolves the names in an action to ids and then stores a fingerprint; taking
 * the fingerprint again later from a newer snapshot shows whether the review still holds.
 * promptCandidates ranks the items by the words of a request and lists the best within a size
 * limit. Both lists are written by the same JSON helpers.
 */
#include "services/ai/actions/LibraryActionSnapshot.h"

#include "platform/JsonCoding.h"

#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace mirefell::ai {

namespace {

// The JSON library takes std::string. The size is passed along, so a null character inside a title
// does not cut it short.
std::string utf8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// An item's object, absent values left out: as json::Json its keys come out sorted (the
// fingerprint's form), as json::OrderedJson in field order (the prompt's form).
template <class J>
J itemObject(const LibraryActionSnapshot::Item& item)
{
    J object = J::object();
    object["id"] = utf8(item.id);
    object["title"] = utf8(item.title);
    object["isSeries"] = item.isSeries;
    if (item.seriesID)
        object["seriesID"] = utf8(*item.seriesID);
    if (item.seriesTitle)
        object["seriesTitle"] = utf8(*item.seriesTitle);
    if (item.order)
        object["order"] = *item.order;
    return object;
}

// Compact JSON with every "/" written as "\/"; a slash occurs only inside strings.
template <class J>
std::optional<QString> compactText(const J& value)
{
    try {
        // No indent, and non-ASCII text is written as it is. Strict handling throws on invalid
        // UTF-8, which the catch turns into an empty result.
        std::string text = value.dump(-1, ' ', false, J::error_handler_t::strict);
        std::string escaped;
        escaped.reserve(text.size());
        // Going byte by byte is enough, because in UTF-8 the bytes of a longer character are all
        // above the ASCII range. "a/b" becomes "a\/b", which JSON reads back as the same text.
        for (char c : text) {
            if (c == '/')
                escaped += '\\';
            escaped += c;
        }
        return QString::fromUtf8(escaped.data(), qsizetype(escaped.size()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

QString LibraryActionSnapshot::normalized(const QString& text)
{
    return text.trimmed().toLower();
}

bool LibraryActionSnapshot::targetsSeries(LibraryAction::Kind kind)
{
    return kind == LibraryAction::Kind::openSeries || kind == LibraryAction::Kind::renameSeries;
}

bool LibraryActionSnapshot::creates(LibraryAction::Kind kind)
{
    return kind == LibraryAction::Kind::createDocument || kind == LibraryAction::Kind::createSeries;
}

Expected<LibraryActionSnapshot::Item, LibraryActionError>
LibraryActionSnapshot::resolve(const std::optional<QString>& id, const std::optional<QString>& title, bool series) const
{
    // A given id settles the matter: if no item of the wanted sort has it, the title is not tried.
    // An empty id counts as no id.
    if (id && !id->isEmpty()) {
        for (const Item& item : items)
            if (item.isSeries == series && item.id == *id)
                return item;
        return Unexpected(LibraryActionError::chooseTarget);
    }
    const QString wanted = normalized(title.value_or(QString()));
    const Item* found = nullptr;
    for (const Item& item : items) {
        if (item.isSeries != series || normalized(item.title) != wanted)
            continue;
        // Two items of the same sort with one title, ignoring case and outer spaces, are
        // ambiguous, so neither is chosen. A book and a series may share a title.
        if (found)
            return Unexpected(LibraryActionError::chooseTarget);
        found = &item;
    }
    if (!found)
        return Unexpected(LibraryActionError::chooseTarget);
    return *found;
}

// Puts the exact id and title in place of what the assistant wrote. A name that does not resolve
// is left as it is, and the failure shows when the action is carried out.
LibraryAction LibraryActionSnapshot::prepared(LibraryAction action) const
{
    if (!creates(action.kind)) {
        if (const auto target = resolve(action.targetID, action.targetTitle, targetsSeries(action.kind))) {
            action.targetID = target->id;
            action.targetTitle = target->title;
        }
    }
    if (action.seriesID || action.seriesTitle) {
        if (const auto series = resolve(action.seriesID, action.seriesTitle, true)) {
            action.seriesID = series->id;
            action.seriesTitle = series->title;
        }
    }
    // Has to come last: the fingerprint finds the target and the series by id, which may have been
    // filled in just above.
    action.reviewedFingerprint = fingerprint(action);
    return action;
}

// Lists the items an action depends on, as JSON text. Moving a book from series A to series B
// covers both series and all their books, so a change elsewhere does not make the review stale.
QString LibraryActionSnapshot::fingerprint(const LibraryAction& action) const
{
    const Item* target = nullptr;
    if (action.targetID)
        for (const Item& item : items)
            if (item.id == *action.targetID) {
                target = &item;
                break;
            }
    // Holds the ids of the series concerned: the one the target is in, the one it goes to, and the
    // target itself when that is a series to open or rename.
    QSet<QString> related;
    if (target && target->seriesID)
        related.insert(*target->seriesID);
    if (action.seriesID)
        related.insert(*action.seriesID);
    if (target && targetsSeries(action.kind))
        related.insert(target->id);
    const QString newTitle = normalized(action.title.value_or(QString()));

    std::vector<const Item*> kept;
    for (const Item& item : items) {
        // For a creation, items that already have the new name are kept as well. With a name not
        // yet used and no series the list is "[]"; once an item of that name exists the text
        // differs, and the old review no longer matches.
        const bool keep = (action.targetID && item.id == *action.targetID) || related.contains(item.id)
            || (item.seriesID && related.contains(*item.seriesID))
            || (creates(action.kind) && normalized(item.title) == newTitle);
        if (keep)
            kept.push_back(&item);
    }
    // Code-point order of the ids: UTF-16 order differs only beyond the basic plane, so compare
    // the UCS-4 forms.
    std::stable_sort(kept.begin(), kept.end(), [](const Item* a, const Item* b) { return a->id.toUcs4() < b->id.toUcs4(); });
    // Built from sorted items and sorted keys, so the same library state gives the same text
    // whatever order the items were fetched in.
    json::Json list = json::Json::array();
    for (const Item* item : kept)
        list.push_back(itemObject<json::Json>(*item));
    return compactText(list).value_or(QString());
}

QString LibraryActionSnapshot::promptCandidates(const QString& request, qsizetype limit) const
{
    // Words are cut at whole characters (what a reader sees as one: a letter with its accents, a
    // letter beyond the basic plane); a character is a letter or a number by its base, and a word
    // is kept when it is longer than two characters. Request and titles are compared composed,
    // so an accent typed apart still finds the title that holds it.
    QSet<QString> words;
    const QString query = normalized(request).normalized(QString::NormalizationForm_C);
    QString word;
    qsizetype wordLength = 0;
    const auto flush = [&] {
        // Words of one or two characters are left out. The set holds a repeated word once, so
        // repeating it does not raise a score.
        if (wordLength > 2)
            words.insert(word);
        word.clear();
        wordLength = 0;
    };
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, query);
    qsizetype start = 0;
    // toNextBoundary gives -1 when no boundary is left, which ends the loop, also for an empty
    // request.
    for (qsizetype end = characters.toNextBoundary(); end > start; start = end, end = characters.toNextBoundary()) {
        const QStringView character = QStringView(query).mid(start, end - start);
        const char32_t base = character.toUcs4().value(0);
        if (QChar::isLetterOrNumber(base)) {
            word += character;
            ++wordLength;
        } else {
            flush();
        }
    }
    // Takes in a word that reaches the end of the request.
    flush();

    std::vector<std::pair<int, const Item*>> scored;
    for (const Item& item : items) {
        // The series title counts too, so "harbor" in a request also finds the book "Arrival" in
        // the series "Harbor".
        const QString haystack = normalized(item.title + QLatin1Char(' ') + item.seriesTitle.value_or(QString()))
                                     .normalized(QString::NormalizationForm_C);
        int score = 0;
        // One point for each request word found anywhere in the text, also inside a longer word.
        for (const QString& w : words)
            score += haystack.contains(w) ? 1 : 0;
        scored.emplace_back(score, &item);
    }
    // Best score first, then by id. Items that score 0 stay in the list, so a request without
    // useful words still shows items, in id order.
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first > b.first;
        return a.second->id.toUcs4() < b.second->id.toUcs4();
    });
    // A negative limit is treated as 0.
    if (qsizetype(scored.size()) > limit)
        scored.resize(std::size_t(std::max<qsizetype>(limit, 0)));

    json::OrderedJson list = json::OrderedJson::array();
    qsizetype total = 0;
    qsizetype kept = 0;
    for (const auto& [score, item] : scored) {
        const json::OrderedJson object = itemObject<json::OrderedJson>(*item);
        const auto text = compactText(object);
        if (!text)
            continue;
        const qsizetype bytes = text->toUtf8().size();
        // The limit counts the bytes of the items, without the commas, brackets and heading. With
        // 17900 used, an item of 200 would make 18100 and ends the list; a smaller item further
        // down is not tried, so what is shown stays the top of the ranking.
        if (total + bytes > 18000)
            break;
        total += bytes;
        list.push_back(object);
        ++kept;
    }
    // The second number counts the whole snapshot, so the assistant can tell that the list is only
    // a part.
    return QStringLiteral("Showing ") + QString::number(kept) + QStringLiteral(" of ") + QString::number(items.size())
        + QStringLiteral(" library items. If the requested item is absent, ask for its title or series; never invent "
                         "an ID.\n")
        + compactText(list).value_or(QStringLiteral("[]"));
}

} // namespace mirefell::ai
