#include "services/story/AIProfileMatcher.h"

#include "models/story/EntityProfile.h"

#include <QRegularExpression>
#include <QSet>

namespace mirefell::story {

namespace {

const QRegularExpression& profileWhiteSpaceRuns()
{
    static const QRegularExpression pattern(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

QString singleSpaced(const QString& text)
{
    QString result = text;
    result.replace(profileWhiteSpaceRuns(), QStringLiteral(" "));
    return result.trimmed();
}

} // namespace

QString AIProfileMatcher::exactForm(const QString& text)
{
    return singleSpaced(folded(text));
}

AIProfileIndex::AIProfileIndex(const std::vector<EntityProfile*>& profiles)
{
    m_entries.reserve(profiles.size());
    for (EntityProfile* profile : profiles) {
        Entry entry{profile, profile->type(), AIProfileMatcher::exactForm(profile->name()),
                    AIProfileMatcher::normalizedName(profile->name()), {}, {}};
        for (const QString& alias : profile->aliases()) {
            entry.exactAliases.append(AIProfileMatcher::exactForm(alias));
            entry.normalizedAliases.append(AIProfileMatcher::normalizedName(alias));
        }
        m_entries.push_back(std::move(entry));
    }
}

QString AIProfileMatcher::folded(const QString& text)
{
    // Decompose, drop the combining marks, then fold case: an accented capital E and a plain e
    // fold alike.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString stripped;
    stripped.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_Enclosing)
            stripped.append(c);
    return stripped.toCaseFolded().toLower();
}

QString AIProfileMatcher::normalizedName(const QString& text)
{
    const QString f = folded(text);
    QString result;
    result.reserve(f.size());
    bool pendingBreak = false;
    for (const QChar c : f) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) {
            if (pendingBreak && !result.isEmpty())
                result.append(QLatin1Char(' '));
            pendingBreak = false;
            result.append(c);
        } else {
            pendingBreak = true;
        }
    }
    return result;
}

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
    return findMatchingProfile(named, type, AIProfileIndex(profiles));
}

std::optional<AIProfileMatch> AIProfileMatcher::findMatchingProfile(const QString& named, EntityType type,
                                                                    const AIProfileIndex& index)
{
    const QString exact = exactForm(named);
    const QString normalized = normalizedName(named);
    if (exact.isEmpty() || normalized.isEmpty() || index.entries().empty())
        return std::nullopt;
    // An exact name or alias anywhere wins; otherwise the first normalized match.
    std::optional<AIProfileMatch> candidate;
    for (const auto& entry : index.entries()) {
        if (entry.type != type)
            continue;
        if (entry.exactName == exact)
            return AIProfileMatch{entry.profile, AIProfileMatchKind::exactName};
        if (entry.exactAliases.contains(exact))
            return AIProfileMatch{entry.profile, AIProfileMatchKind::alias};
        if (candidate)
            continue;
        if (entry.normalizedName == normalized)
            candidate = AIProfileMatch{entry.profile, AIProfileMatchKind::normalizedName};
        else if (entry.normalizedAliases.contains(normalized))
            candidate = AIProfileMatch{entry.profile, AIProfileMatchKind::alias};
    }
    return candidate;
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
    return !e->contains(*p) && !p->contains(*e);
}

bool AIProfileMatcher::proposalAddsNewContent(const ProfileProposal& proposal, const EntityProfile& profile)
{
    if (listHasNewItems(proposal.aliases, profile.aliases()))
        return true;
    if (textAddsInformation(proposal.description, profile.manualDescription()))
        return true;
    if (proposal.status && *proposal.status != EntityStatus::active && profile.status() == EntityStatus::active)
        return true;
    if (proposal.role && !profile.role())
        return true;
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
    if (auto reason = conflictingSexGenderChangeReason(proposal, *match->profile))
        return AIProposalReviewKind::conflicting(match->profile->name(), *reason);
    if (proposalAddsNewContent(proposal, *match->profile))
        return AIProposalReviewKind::additive(match->profile->name());
    return AIProposalReviewKind::identical(match->profile->name());
}

} // namespace mirefell::story
