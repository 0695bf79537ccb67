/*
 * Decides which existing profile a suggested one refers to and whether the suggestion adds to,
 * repeats or contradicts what is recorded. An AIProfileIndex maps folded names and aliases to
 * profile positions, once in a form that keeps punctuation and once reduced to letters and digits.
 * findMatchingProfile asks the first map, then the second; classify goes from the match to the
 * conflict check and then to the search for new content. Field texts are compared in the reduced
 * form too. The index and the matches hold plain profile pointers, so the profiles must outlive
 * both.
 */
#include "services/story/AIProfileMatcher.h"

#include "models/story/EntityProfile.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace mirefell::story {

namespace {

const QRegularExpression& profileWhiteSpaceRuns()
{
    static const QRegularExpression pattern(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

bool isAsciiText(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

bool isAsciiWhiteSpace(char16_t u)
{
    return u == u' ' || (u >= u'\t' && u <= u'\r');
}

QString singleSpaced(const QString& text)
{
    if (isAsciiText(text)) {
        // Plain ASCII, the common case of a name: the runs collapsed and the ends trimmed in one
        // pass, as the pattern below does for the whole of Unicode.
        QString result(text.size(), Qt::Uninitialized);
        // The output cannot outgrow the buffer: a space is written at most once for each run of
        // white space read.
        QChar* out = result.data();
        qsizetype length = 0;
        bool pendingSpace = false;
        for (const QChar c : text) {
            if (isAsciiWhiteSpace(c.unicode())) {
                pendingSpace = true;
                continue;
            }
            // A run is written as one space when the next kept character arrives, and not before
            // the first one, so runs at both ends vanish: “  Ann   Lee ” becomes “Ann Lee”.
            if (pendingSpace && length > 0)
                out[length++] = QLatin1Char(' ');
            pendingSpace = false;
            out[length++] = c;
        }
        result.truncate(length);
        return result;
    }
    QString result = text;
    result.replace(profileWhiteSpaceRuns(), QStringLiteral(" "));
    return result.trimmed();
}

// Everything but a-z and 0-9 of a folded text turned into single spaces, trimmed.
QString normalizedFolded(const QString& f)
{
    // Uses the same delayed separator as singleSpaced. “o'brien-2” becomes “o brien 2”, and a text
    // of punctuation alone becomes empty, which callers have to test for. The input must be folded
    // already, since capitals count as separators here.
    QString result(f.size(), Qt::Uninitialized);
    QChar* out = result.data();
    qsizetype length = 0;
    bool pendingBreak = false;
    for (const QChar c : f) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) {
            if (pendingBreak && length > 0)
                out[length++] = QLatin1Char(' ');
            pendingBreak = false;
            out[length++] = c;
        } else {
            pendingBreak = true;
        }
    }
    result.truncate(length);
    return result;
}

// The text decomposed, without its non-spacing and enclosing marks.
QString withoutMarks(const QString& text)
{
    // Decomposing comes first because a precomposed letter carries its accent inside one
    // character. Spacing combining marks, which some scripts use for vowels, are kept.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString stripped;
    stripped.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_Enclosing)
            stripped.append(c);
    return stripped;
}

// Unicode's full case folding, where one letter may become several.
QString fullCaseFolded(const QString& text)
{
    if (text.isEmpty())
        return text;
    const auto* source = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = int32_t(text.size());
    // Full folding grows a text by at most three times.
    QString folded(text.size() * 3, Qt::Uninitialized);
    // ICU does nothing if the status comes in as a failure, so it has to be initialized. A result
    // that fills the buffer to the end sets a warning, which U_FAILURE does not count; no
    // terminator is needed because the returned length is used.
    UErrorCode status = U_ZERO_ERROR;
    const int32_t written = u_strFoldCase(reinterpret_cast<UChar*>(folded.data()), int32_t(folded.size()), source,
                                          length, U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status))
        return text.toCaseFolded();
    folded.truncate(written);
    return folded;
}

// Keeps the hit already there: the first entry to name a form owns it.
template <class Map, class Key, class Hit>
void keepFirst(Map& map, const Key& key, const Hit& hit)
{
    if (!map.contains(key))
        map.insert(key, hit);
}

} // namespace

// Keeps punctuation, unlike normalizedName: “O'Brien” gives “o'brien” here and “o brien” there.
QString AIProfileMatcher::exactForm(const QString& text)
{
    return singleSpaced(folded(text));
}

// The forms are taken once, at construction, so a profile renamed afterwards is still found under
// its old name until a new index is built.
AIProfileIndex::AIProfileIndex(const std::vector<EntityProfile*>& profiles)
{
    m_entries.reserve(profiles.size());
    m_exact.reserve(qsizetype(profiles.size()) * 2);
    m_normalized.reserve(qsizetype(profiles.size()) * 2);
    for (EntityProfile* profile : profiles) {
        // Each text is folded once; its exact and normalized forms both start from that.
        const QString name = profile->name();
        const QString foldedName = AIProfileMatcher::folded(name);
        Entry entry{profile, profile->type(), singleSpaced(foldedName), normalizedFolded(foldedName), {}, {}};
        const QStringList aliases = profile->aliases();
        for (const QString& alias : aliases) {
            const QString foldedAlias = AIProfileMatcher::folded(alias);
            entry.exactAliases.append(singleSpaced(foldedAlias));
            entry.normalizedAliases.append(normalizedFolded(foldedAlias));
        }
        // The first entry to name a form keeps it, its name before its aliases.
        const qsizetype at = qsizetype(m_entries.size());
        const int type = int(entry.type);
        // The type is part of the key, so entries of different types can share a name. If the
        // first profile has the alias “Wren” and a later one of the same type is named “Wren”, the
        // form stays with the first, as an alias hit.
        keepFirst(m_exact, Key{type, entry.exactName}, Hit{at, AIProfileMatchKind::exactName});
        for (const QString& alias : std::as_const(entry.exactAliases))
            keepFirst(m_exact, Key{type, alias}, Hit{at, AIProfileMatchKind::alias});
        keepFirst(m_normalized, Key{type, entry.normalizedName}, Hit{at, AIProfileMatchKind::normalizedName});
        for (const QString& alias : std::as_const(entry.normalizedAliases))
            keepFirst(m_normalized, Key{type, alias}, Hit{at, AIProfileMatchKind::alias});
        m_entries.push_back(std::move(entry));
    }
}

std::optional<AIProfileIndex::Hit> AIProfileIndex::exactHit(EntityType type, const QString& form) const
{
    const auto it = m_exact.constFind(Key{int(type), form});
    if (it == m_exact.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<AIProfileIndex::Hit> AIProfileIndex::normalizedHit(EntityType type, const QString& form) const
{
    const auto it = m_normalized.constFind(Key{int(type), form});
    if (it == m_normalized.constEnd())
        return std::nullopt;
    return *it;
}

QString AIProfileMatcher::folded(const QString& text)
{
    // ASCII has nothing to decompose and no marks; its folded form is its lower case.
    if (isAsciiText(text)) {
        const auto isUpper = [](QChar c) { return c.unicode() >= u'A' && c.unicode() <= u'Z'; };
        // Text with nothing to lower is returned as it is, sharing its data instead of copying it.
        if (std::none_of(text.begin(), text.end(), isUpper))
            return text;
        QString lower = text;
        for (QChar& c : lower)
            if (isUpper(c))
                c = QChar(char16_t(c.unicode() + (u'a' - u'A')));
        return lower;
    }
    // Decompose and drop the combining marks (an accented capital E and a plain e fold alike),
    // then fold case fully: a letter may fold to several ("ß" to "ss", "ﬁ" to "fi").
    return fullCaseFolded(withoutMarks(text)).toLower();
}

QString AIProfileMatcher::normalizedName(const QString& text)
{
    return normalizedFolded(folded(text));
}

// Two kinds of nothing come out: no value for missing or blank text, and an empty string for text
// such as “?” that keeps no letter or digit. Callers therefore test for both.
std::optional<QString> AIProfileMatcher::sanitize(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString cleaned = singleSpaced(*text);
    if (cleaned.isEmpty())
        return std::nullopt;
    return normalizedName(cleaned);
}

std::optional<AIProfileMatch> AIProfileMatcher::findMatchingProfile(const QString& named, EntityType type,
                                                                    const std::vector<EntityProfile*>& profiles)
{
    if (profiles.empty())
        return std::nullopt;
    // Builds an index for a single lookup; for many names, build one index and use the other
    // overload. The match stays valid after the temporary index is gone, since it points at the
    // caller's profile.
    return findMatchingProfile(named, type, AIProfileIndex(profiles));
}

std::optional<AIProfileMatch> AIProfileMatcher::findMatchingProfile(const QString& named, EntityType type,
                                                                    const AIProfileIndex& index)
{
    const QString foldedName = folded(named);
    const QString exact = singleSpaced(foldedName);
    const QString normalized = normalizedFolded(foldedName);
    // Two names made of punctuation alone would share the empty normalized form, so an empty form
    // is not looked up.
    if (exact.isEmpty() || normalized.isEmpty() || index.entries().empty())
        return std::nullopt;
    // An exact name or alias anywhere wins; otherwise the first normalized match.
    auto hit = index.exactHit(type, exact);
    // The exact map is asked first for the whole list: with “Anne Marie” listed before
    // “Anne-Marie”, asking for “anne-marie” finds the second, although the first owns the
    // normalized form “anne marie”.
    if (!hit)
        hit = index.normalizedHit(type, normalized);
    if (!hit)
        return std::nullopt;
    return AIProfileMatch{index.entries()[size_t(hit->entry)].profile, hit->kind};
}

std::optional<QString> AIProfileMatcher::conflictingSexGenderChangeReason(const ProfileProposal& proposal,
                                                                          const EntityProfile& existing)
{
    const auto stored = sanitize(existing.sexGender());
    if (!stored || stored->isEmpty())
        return std::nullopt;
    const auto proposed = sanitize(proposal.sexGender);
    if (!proposed || proposed->isEmpty())
        return std::nullopt;
    // Compared in normalized form, so “Non-Binary” and “non binary” agree. A blank on either side
    // is not a conflict, which leaves a first value to be judged as new content.
    if (*stored == *proposed)
        return std::nullopt;
    return QStringLiteral("This suggestion labels ") + existing.name() + QStringLiteral(" as ") + *proposal.sexGender
        + QStringLiteral(", but the tracked profile already records ") + *existing.sexGender()
        + QStringLiteral(". Ask the user before changing sex, gender, or pronouns.");
}

bool AIProfileMatcher::listHasNewItems(const std::optional<QStringList>& proposed, const QStringList& existing)
{
    if (!proposed || proposed->isEmpty())
        return false;
    QSet<QString> known;
    for (const QString& item : existing)
        known.insert(normalizedName(item));
    // With nothing known, a non-empty proposal counts as new without its items being compared.
    if (known.isEmpty())
        return true;
    for (const QString& item : *proposed)
        if (!known.contains(normalizedName(item)))
            return true;
    return false;
}

bool AIProfileMatcher::textAddsInformation(const std::optional<QString>& proposed,
                                           const std::optional<QString>& existing)
{
    const auto p = sanitize(proposed);
    if (!p || p->isEmpty())
        return false;
    const auto e = sanitize(existing);
    if (!e || e->isEmpty())
        return true;
    // Either text containing the other counts as nothing new: against “tall and thin”, both “tall”
    // and “tall and thin man” give false, while “red hair” gives true.
    return !e->contains(*p) && !p->contains(*e);
}

bool AIProfileMatcher::proposalAddsNewContent(const ProfileProposal& proposal, const EntityProfile& profile)
{
    if (listHasNewItems(proposal.aliases, profile.aliases()))
        return true;
    if (textAddsInformation(proposal.description, profile.manualDescription()))
        return true;
    // Only a move away from active counts; a proposed change between two other statuses, or back
    // to active, does not.
    if (proposal.status && *proposal.status != EntityStatus::active && profile.status() == EntityStatus::active)
        return true;
    // A role can fill a gap; one that differs from the recorded role is not new content.
    if (proposal.role && !profile.role())
        return true;
    // When classify calls this, differing values have already been reported as a conflict, so it
    // is true just when the profile has none recorded.
    if (textAddsInformation(proposal.sexGender, profile.sexGender()))
        return true;
    const auto physical = profile.physical();
    if (textAddsInformation(proposal.appearance, physical ? physical->appearance : std::nullopt))
        return true;
    const auto personality = profile.personality();
    if (listHasNewItems(proposal.traits, personality && personality->traits ? *personality->traits : QStringList()))
        return true;
    if (listHasNewItems(proposal.motivations,
                        personality && personality->motivations ? *personality->motivations : QStringList()))
        return true;
    const auto background = profile.background();
    return textAddsInformation(proposal.background, background ? background->backstory : std::nullopt);
}

AIProposalReviewKind AIProfileMatcher::classify(const ProfileProposal& proposal,
                                                const std::vector<EntityProfile*>& profiles)
{
    return classify(proposal, AIProfileIndex(profiles));
}

AIProposalReviewKind AIProfileMatcher::classify(const ProfileProposal& proposal, const AIProfileIndex& index)
{
    const auto match = findMatchingProfile(proposal.name, proposal.entityType, index);
    if (!match)
        return AIProposalReviewKind::unique();
    // The conflict check has to come before the content check: a proposal with a new alias and a
    // different sex or gender would otherwise be reported as additive and the conflict lost.
    if (auto reason = conflictingSexGenderChangeReason(proposal, *match->profile))
        return AIProposalReviewKind::conflicting(match->profile->name(), *reason);
    if (proposalAddsNewContent(proposal, *match->profile))
        return AIProposalReviewKind::additive(match->profile->name());
    return AIProposalReviewKind::identical(match->profile->name());
}

} // namespace mirefell::story
