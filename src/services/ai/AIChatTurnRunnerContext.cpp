// The manuscript attachment, the prompt history budget and compaction.

#include "services/ai/AIChatTurnRunner.h"

#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "models/ai/LibraryAction.h"
#include "models/writing/WritingDocument.h"
#include "platform/Logging.h"
#include "platform/store/ModelContext.h"
#include "services/ai/AIServiceManager.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLocale>
#include <QTextBoundaryFinder>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

#include <qcoro/qcorofuture.h>

namespace mirefell::ai {

namespace {

// A text with its user-perceived characters (grapheme clusters) indexed once, so counting and
// cutting by characters stay linear however long the manuscript is.
class GraphemeText {
public:
    // Keeps a reference, so the text must outlive the object. For plain text nothing is indexed
    // and characters equal code units. Otherwise m_bounds holds the start of each character plus
    // the end of the text: for "e", U+0301, "x" it is {0, 2, 3}, which makes two characters out of
    // three code units.
    explicit GraphemeText(const QString& text) : m_text(text)
    {
        if (!needsBoundaries(text))
            return;
        m_simple = false;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        m_bounds.push_back(0);
        qsizetype pos = 0;
        while ((pos = finder.toNextBoundary()) != -1 && pos <= text.size()) {
            // Offsets have to rise strictly, since count() takes each neighbouring pair as one
            // character; a repeated offset would add an empty one.
            if (pos > m_bounds.back())
                m_bounds.push_back(pos);
            if (pos == text.size())
                break;
        }
        // Closes the list at the end of the text if the finder stopped short of it, so the last
        // character has an upper bound for mid().
        if (m_bounds.back() != text.size())
            m_bounds.push_back(text.size());
    }
    qint64 count() const { return m_simple ? m_text.size() : qint64(m_bounds.size()) - 1; }
    // Characters [from, to) of the text.
    QString mid(qint64 from, qint64 to) const
    {
        // The indexed branch below looks both positions up without a check, so callers must keep 0
        // <= from <= to <= count().
        if (m_simple)
            return m_text.mid(from, to - from);
        const qsizetype a = m_bounds[std::size_t(from)];
        const qsizetype b = m_bounds[std::size_t(to)];
        return m_text.mid(a, b - a);
    }
    QString left(qint64 n) const { return n >= count() ? m_text : mid(0, n); }

    // Only marks, joiners, variation selectors, surrogates, Hangul jamo and regional indicators
    // (which are surrogates) make one character out of several code units.
    static bool needsBoundaries(const QString& text)
    {
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            // Nothing below U+0300 is one of the combining kinds tested next, so Latin text passes
            // with one comparison per code unit.
            if (u < 0x0300)
                continue;
            if (c.isSurrogate() || c.isMark() || u == 0x200D || (u >= 0xFE00 && u <= 0xFE0F)
                || (u >= 0x1100 && u <= 0x11FF) || (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0x3130 && u <= 0x318F))
                return true;
        }
        return false;
    }

private:
    const QString& m_text;
    bool m_simple = true;
    std::vector<qsizetype> m_bounds;
};

// Scans the text anew on each call. Code that counts and cuts the same long text several times
// should hold one GraphemeText, as condensedArtifact does.
qint64 graphemeCount(const QString& text) { return GraphemeText(text).count(); }

QString graphemeLeft(const QString& text, qint64 n) { return GraphemeText(text).left(n); }

// Counts runs of characters that are not white space, so punctuation standing alone counts too: "a
// - b" gives 3. Empty or blank text gives 0.
qint64 wordCount(const QString& text)
{
    qint64 words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool space = c.isSpace();
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    return words;
}


// The fingerprint of a text that is already normalised (normalising is idempotent, so this is
// the document's own fingerprint of the raw text).
QString fingerprintOfNormalized(const QString& normalized)
{
    return QString::fromLatin1(QCryptographicHash::hash(normalized.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString formatNumber(qint64 value)
{
    // Groups digits in the way of the default locale, and falls back to bare digits should the
    // locale yield nothing.
    QString text = QLocale().toString(value);
    return text.isEmpty() ? QString::number(value) : text;
}

// A piece of a carry-forward summary: whole up to this many characters, else cut with "…".
constexpr qint64 summaryPieceCharacters = 800;

// The mark counts towards the limit: with a limit of 800, a text of 900 characters becomes its
// first 799 plus the ellipsis, 800 in all. Counting by characters keeps the cut from splitting
// one.
QString cappedPiece(const QString& text, qint64 limit)
{
    if (graphemeCount(text) <= limit)
        return text;
    return graphemeLeft(text, limit - 1) + QChar(0x2026);
}

} // namespace

// ---- manuscript attachment ------------------------------------------------------------------

QString AIChatTurnRunner::normalizedDocumentText(const QString& text)
{
    return WritingDocument::normalizedAIContextText(text);
}

// Runs on a worker thread, so it is static and works from its argument alone; it must not reach
// for members of the runner. A text that normalises to nothing keeps text and sourceChars, but has
// no source or fingerprint and zero normalised counts.
AIChatTurnRunner::DocumentContextMemo AIChatTurnRunner::makeDocumentContextMemo(const QString& text)
{
    DocumentContextMemo memo;
    memo.text = text;
    // Normalising only rewrites and removes white space, so a text made of one code unit per
    // character stays so: one scan decides for both counts.
    const bool simple = !GraphemeText::needsBoundaries(text);
    memo.sourceChars = simple ? text.size() : graphemeCount(text);
    QString normalized = normalizedDocumentText(text);
    if (!normalized.isEmpty()) {
        memo.normalizedChars = simple ? normalized.size() : graphemeCount(normalized);
        memo.normalizedWords = wordCount(normalized);
        memo.fingerprint = fingerprintOfNormalized(normalized);
        // The move comes last because the counts and the fingerprint above still read the
        // normalised text.
        memo.source = std::move(normalized);
    }
    return memo;
}

// Four ways out: the same draft already in preparation changes nothing, no draft clears the source
// at once, the draft prepared last is applied from the memo at once, and a different one goes to a
// worker. Only the first leaves the generation as it was.
void AIChatTurnRunner::updateDocumentContextSource(const std::optional<QString>& text)
{
    // The clock starts on first use and then runs on; each preparation remembers its own start, so
    // the logged time includes the wait for the worker.
    if (!m_documentContextClock.isValid())
        m_documentContextClock.start();
    const qint64 started = m_documentContextClock.nsecsElapsed();
    // The same draft handed again while it is being prepared: that preparation stands.
    if (text && m_pendingDocumentContext && m_pendingDocumentContext->text == *text)
        return;
    // From here on a result still under way for an earlier draft no longer matches and
    // finishPendingDocumentContext drops it, even if it arrives after the newer one.
    ++m_documentContextGeneration;
    m_pendingDocumentContext.reset();
    if (!text) {
        applyDocumentContextSource(nullptr, started);
        return;
    }
    if (m_documentContextMemo && m_documentContextMemo->text == *text) {
        applyDocumentContextSource(&*m_documentContextMemo, started);
        return;
    }
    // Until the new draft's fingerprint is known, the session's artifact is not known to fit it.
    if (m_documentContextStatus.kind == DocumentContextStatus::Kind::current)
        setDocumentContextStatus(DocumentContextStatus::stale());
    PendingDocumentContext pending;
    pending.generation = m_documentContextGeneration;
    pending.text = *text;
    // The lambda takes its own copy of the text, as the caller's string may be gone by the time
    // the worker reads it.
    pending.memo = QtConcurrent::run([text = *text] { return makeDocumentContextMemo(text); });
    pending.startedNanoseconds = started;
    // Stored before the coroutine below starts, because finishPendingDocumentContext acts only on
    // a pending draft with the same generation.
    m_pendingDocumentContext = pending;
    // The returned task is not kept: the coroutine starts at once and carries on by itself,
    // catching the end of the scope.
    applyDocumentContextWhenReady(pending.generation, pending.memo);
}

QCoro::Task<void> AIChatTurnRunner::applyDocumentContextWhenReady(quint64 generation, QFuture<DocumentContextMemo> memo)
{
    try {
        co_await m_scope(memo);
    } catch (const TaskScopeEnded&) {
        // Leaves without touching any member, since the runner's scope has ended while the worker
        // was busy.
        co_return;
    }
    finishPendingDocumentContext(generation);
}

// Unlike applyDocumentContextWhenReady this lets TaskScopeEnded out, so a caller that is not
// itself awaited has to catch it.
QCoro::Task<void> AIChatTurnRunner::documentContextSettled()
{
    // A newer draft may replace the pending one during the wait. Finishing the old generation then
    // does nothing, and the loop goes on to wait for the newer one.
    while (m_pendingDocumentContext) {
        // A copy, because m_pendingDocumentContext can be reset or replaced while the coroutine is
        // suspended.
        const PendingDocumentContext pending = *m_pendingDocumentContext;
        co_await m_scope(pending.memo);
        finishPendingDocumentContext(pending.generation);
    }
}

// Both applyDocumentContextWhenReady and documentContextSettled come here for the same draft, in
// either order. The first applies it and empties the pending slot; the second finds nothing to
// match and returns.
void AIChatTurnRunner::finishPendingDocumentContext(quint64 generation)
{
    // The isFinished() test also keeps result() below from blocking the main thread.
    if (!m_pendingDocumentContext || m_pendingDocumentContext->generation != generation
        || !m_pendingDocumentContext->memo.isFinished())
        return;
    const PendingDocumentContext pending = std::move(*m_pendingDocumentContext);
    // Emptied before the result is applied, so whoever reacts to the new status no longer sees a
    // draft in preparation.
    m_pendingDocumentContext.reset();
    m_documentContextMemo = pending.memo.result();
    applyDocumentContextSource(&*m_documentContextMemo, pending.startedNanoseconds);
}

// Makes a prepared draft the current source, or clears it when memo is null. The pointer may refer
// to m_documentContextMemo itself, so that field must not be reset or replaced before the log
// entry at the end has read it.
void AIChatTurnRunner::applyDocumentContextSource(const DocumentContextMemo* memo, qint64 startedNanoseconds)
{
    const std::optional<QString> source = memo ? memo->source : std::nullopt;
    const std::optional<QString> fingerprint = memo ? memo->fingerprint : std::nullopt;
    m_currentDocumentContextText = memo ? std::optional<QString>(memo->text) : std::nullopt;
    m_currentDocumentContextCharacters = memo ? memo->normalizedChars : 0;
    m_currentDocumentContextWords = memo ? memo->normalizedWords : 0;
    // Equal fingerprints mean the same normalised text, so a draft that differs only in white
    // space removed by normalising does not turn the session's artifact stale.
    if (fingerprint == m_currentDocumentContextFingerprint) {
        m_currentDocumentContextSource = source;
    } else {
        m_currentDocumentContextSource = source;
        m_currentDocumentContextFingerprint = fingerprint;
        if (m_currentSession && m_currentSession->documentContextFingerprint() != fingerprint)
            setDocumentContextStatus(DocumentContextStatus::stale());
    }
    // Has the last word on the status, since the settings and the artifact's limit count as well
    // as the fingerprint.
    refreshDocumentContextStatus();
    qCInfo(lcLargeManuscriptPerformance).noquote()
        << QStringLiteral("ai-context viewmodel-update sourceChars=%1 normalizedChars=%2 hasFingerprint=%3 elapsed=%4s")
               .arg(memo ? memo->sourceChars : 0)
               .arg(memo ? memo->normalizedChars : 0)
               .arg(fingerprint ? 1 : 0)
               .arg((m_documentContextClock.nsecsElapsed() - startedNanoseconds) / 1e9, 0, 'f', 3);
}

// Leaves m_documentContextMemo alone: it is keyed by the text itself, so handing in the same draft
// later is applied without another worker run.
void AIChatTurnRunner::clearDocumentContextSource()
{
    // A draft still being prepared belongs to the scope that is being left.
    ++m_documentContextGeneration;
    m_pendingDocumentContext.reset();
    m_currentDocumentContextSource.reset();
    m_currentDocumentContextFingerprint.reset();
    m_currentDocumentContextText.reset();
    m_currentDocumentContextCharacters = 0;
    m_currentDocumentContextWords = 0;
}

// A draft counts as the newest when it equals either the raw text handed in last or its normalised
// form. Anything else yields the current source, which is empty when no draft is attached.
std::optional<QString> AIChatTurnRunner::latestDocumentContextSource(const std::optional<QString>& handed) const
{
    if (handed && (handed == m_currentDocumentContextText || handed == m_currentDocumentContextSource))
        return handed;
    return m_currentDocumentContextSource;
}

// Works the status out afresh from settings, source and session. The order decides: without a
// usable source the resend setting is irrelevant, and with that setting on a stored artifact is
// not looked at.
void AIChatTurnRunner::refreshDocumentContextStatus()
{
    DocumentContextStatus status;
    if (!m_settings || !m_settings->includeDocumentContext() || !m_currentDocumentContextSource
        || m_currentDocumentContextSource->isEmpty() || !m_currentDocumentContextFingerprint) {
        status = DocumentContextStatus::unavailable();
    } else if (m_settings->forceFullDocumentResendEachMessage()) {
        status = DocumentContextStatus::forceResend();
    } else if (!m_currentSession) {
        status = DocumentContextStatus::stale();
    } else if (const auto artifact = reusableDocumentContextArtifact(*m_currentSession, *m_currentDocumentContextFingerprint)) {
        // An artifact of the same source is either that source whole or shorter excerpts of it.
        const bool whole = *artifact == *m_currentDocumentContextSource;
        status = DocumentContextStatus::current(!whole && graphemeCount(*artifact) < m_currentDocumentContextCharacters);
    } else {
        status = DocumentContextStatus::stale();
    }
    setDocumentContextStatus(status);
}

// The user's limit, capped by the model's capacity when that is known. With a capacity of 120000
// and a setting of 200000 it is 120000. From a capacity of 1000000 up, the limit is raised to the
// source's length if the recommended budget covers it: with a setting of 200000, a source of
// 900000 and a budget of at least that, the whole source goes in.
qint64 AIChatTurnRunner::effectiveDocumentContextLimit(const AISettings& settings,
                                                           std::optional<qint64> sourceCharacterCount) const
{
    qint64 limit = settings.contextCharacterLimit();
    const auto capacity = currentModelContextLimitChars();
    if (!capacity)
        return limit;
    limit = std::min(limit, *capacity);
    if (sourceCharacterCount && *capacity >= 1000000) {
        const qint64 budget = ChatModelChoice::recommendedContextCharacterLimit(*capacity);
        if (budget >= *sourceCharacterCount && limit < *sourceCharacterCount)
            limit = *sourceCharacterCount;
    }
    return limit;
}

// Three things have to match before an artifact is used again: the fingerprint, a text that is not
// empty, and the limit it was built for. Changing the model or the setting can therefore force a
// rebuild although the manuscript is the same.
std::optional<QString> AIChatTurnRunner::reusableDocumentContextArtifact(const ChatSession& session,
                                                                             const QString& fingerprint) const
{
    if (session.documentContextFingerprint() != fingerprint)
        return std::nullopt;
    const auto artifact = session.documentContextArtifact();
    if (!artifact || artifact->isEmpty() || !m_settings)
        return std::nullopt;
    std::optional<qint64> count;
    if (m_currentDocumentContextSource)
        count = m_currentDocumentContextCharacters;
    const auto storedLimit = session.documentContextArtifactLimit();
    if (!storedLimit || *storedLimit != effectiveDocumentContextLimit(*m_settings, count))
        return std::nullopt;
    return artifact;
}

// Yields what a turn attaches, reusing the session's artifact where it can and otherwise building
// and storing a new one. Nothing is attached when the setting is off or the text is blank. It
// changes the session object but does not save it; rebuildDocumentContextArtifact, for one, saves
// afterwards.
std::optional<DocumentContextPayload>
AIChatTurnRunner::resolveDocumentContextPayload(ChatSession& session, const std::optional<QString>& sourceContext,
                                                    bool forceRefresh)
{
    if (!m_settings || !m_settings->includeDocumentContext() || !sourceContext || sourceContext->trimmed().isEmpty())
        return std::nullopt;
    // The draft handed in last is kept normalised, fingerprinted and counted: no second pass over
    // it (the send paths settle it before they ask).
    const bool known = m_currentDocumentContextSource && m_currentDocumentContextFingerprint
        && (sourceContext == m_currentDocumentContextSource || sourceContext == m_currentDocumentContextText);
    const QString normalized = known ? *m_currentDocumentContextSource : normalizedDocumentText(*sourceContext);
    if (normalized.isEmpty())
        return std::nullopt;
    const qint64 sourceChars = known ? m_currentDocumentContextCharacters : graphemeCount(normalized);
    const qint64 limit = effectiveDocumentContextLimit(*m_settings, sourceChars);
    const QString fingerprint = known ? *m_currentDocumentContextFingerprint : fingerprintOfNormalized(normalized);
    QString artifact;
    std::optional<QString> reusable;
    if (!forceRefresh && !m_settings->forceFullDocumentResendEachMessage())
        reusable = reusableDocumentContextArtifact(session, fingerprint);
    if (reusable) {
        artifact = *reusable;
    } else {
        // An empty result returns before the session is written to, so the session keeps whatever
        // it held.
        artifact = condensedArtifact(normalized, limit);
        if (artifact.isEmpty())
            return std::nullopt;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Fingerprint, artifact and limit are written together because
        // reusableDocumentContextArtifact checks them as a set; a new artifact under an old limit
        // would be refused or wrongly reused.
        session.documentContextFingerprint = fingerprint;
        session.documentContextArtifact = artifact;
        session.documentContextArtifactLimit = limit;
        session.documentContextUpdatedAt = now;
        session.updatedAt = now;
    }
    DocumentContextPayload payload;
    payload.artifact = artifact;
    payload.fingerprint = fingerprint;
    payload.sourceWordCount = known ? m_currentDocumentContextWords : wordCount(normalized);
    // An uncondensed artifact is the source itself, so its counts are taken over rather than
    // scanning a whole manuscript again.
    payload.artifactWordCount = artifact.size() == normalized.size() && artifact == normalized ? payload.sourceWordCount
                                                                                               : wordCount(artifact);
    payload.sourceCharacterCount = sourceChars;
    payload.artifactCharacterCount = artifact == normalized ? sourceChars : graphemeCount(artifact);
    setDocumentContextStatus(m_settings->forceFullDocumentResendEachMessage()
                                 ? DocumentContextStatus::forceResend()
                                 : DocumentContextStatus::current(payload.isCondensed()));
    return payload;
}

QString AIChatTurnRunner::buildDocumentContextArtifact(const QString& text, qint64 maxCharacters)
{
    return condensedArtifact(normalizedDocumentText(text), maxCharacters);
}

// Returns the text whole if it fits, otherwise labelled excerpts spread over it. The limit counts
// characters and covers labels and separators too. A limit of zero or less gives an empty string.
QString AIChatTurnRunner::condensedArtifact(const QString& normalized, qint64 maxCharacters)
{
    if (normalized.isEmpty() || maxCharacters <= 0)
        return QString();
    const GraphemeText chars(normalized);
    const qint64 n = chars.count();
    if (n <= maxCharacters)
        return normalized;

    // A budget of 3500 or more is split into five excerpts, a smaller one into three, so that
    // single excerpts do not get too short.
    const bool five = maxCharacters >= 3500;
    const QStringList labels = five ? QStringList{QStringLiteral("[Beginning]"), QStringLiteral("[Early Middle]"),
                                                  QStringLiteral("[Middle]"), QStringLiteral("[Late Middle]"),
                                                  QStringLiteral("[Ending]")}
                                    : QStringList{QStringLiteral("[Beginning]"), QStringLiteral("[Middle]"),
                                                  QStringLiteral("[Ending]")};
    const qint64 k = labels.size();
    const QString separator = QStringLiteral("\n\n...\n\n");
    // Seven is the length of the separator above; the two have to change together. Likewise each
    // label is charged one extra character for its line break.
    const qint64 separatorReserve = (k - 1) * 7;
    qint64 labelReserve = 0;
    for (const QString& label : labels)
        labelReserve += label.size() + 1;
    // The length of one excerpt, at least 120. A limit of 10000 leaves 10000 - 28 - 59 = 9913 for
    // five excerpts, so 1982 each. A limit of 200 would leave 156 for three, so the floor applies
    // and the result has to be cut further down.
    const qint64 e = std::max<qint64>(120, std::max(maxCharacters - separatorReserve - labelReserve, k * 120) / k);
    const qint64 h = e / 2;

    std::vector<qint64> starts;
    if (five) {
        // The outer excerpts touch the two ends and the inner ones are centred on the quarters.
        // For 100000 characters and excerpts of 1982 the starts are 0, 24009, 49009, 74009 and
        // 98018.
        starts = {0, n / 4 - h, n / 2 - h, (3 * n) / 4 - h, n - e};
    } else {
        // The three excerpts are centred on 15, 50 and 85 percent, and none starts later than one
        // excerpt length before the end. For 10000 characters and a limit of 1000 each is 318 long
        // and they start at 1341, 4841 and 8341.
        for (double fraction : {0.15, 0.5, 0.85})
            starts.push_back(std::min(qint64(std::llround(fraction * double(n))) - h, n - e));
    }
    std::vector<std::pair<qint64, qint64>> ranges;
    QStringList parts;
    for (qint64 i = 0; i < k; ++i) {
        qint64 s = std::max<qint64>(0, starts[std::size_t(i)]);
        s = std::min(s, n <= 1 ? 0 : n - 1);
        const qint64 end = std::min(s + e, n);
        if (s >= end)
            continue;
        // The earlier excerpt wins and the overlapping one is left out whole, so no passage
        // appears twice. For 4001 characters and a limit of 4000 an excerpt has 782: the second
        // would start at 609, inside [0, 782), and is skipped.
        const bool overlaps = std::any_of(ranges.begin(), ranges.end(),
                                          [&](const auto& r) { return s < r.second && r.first < end; });
        if (overlaps)
            continue;
        ranges.emplace_back(s, end);
        const QString excerpt = chars.mid(s, end).trimmed();
        if (excerpt.isEmpty())
            continue;
        parts << labels[i] + QLatin1Char('\n') + excerpt;
    }
    const QString joined = parts.join(separator);
    // Limits from 404 up end here, as three excerpts of 120 plus 30 for labels and 14 for
    // separators make 404. Below that the floor of 120 makes the excerpts too long together.
    if (graphemeCount(joined) <= maxCharacters)
        return joined;
    if (parts.size() < 2)
        return graphemeLeft(joined, maxCharacters);
    while (true) {
        if (parts.size() >= 4) {
            parts.removeAt(parts.size() / 2);
            const QString again = parts.join(separator);
            if (graphemeCount(again) <= maxCharacters)
                return again;
            continue;
        }
        // Shortens the last excerpt first. If that is not enough the joined text is cut at the
        // limit: at 200 the last part shrinks to 80, which still leaves up to 355 characters, so
        // the hard cut decides.
        const qint64 keep = std::max<qint64>(80, maxCharacters / parts.size());
        parts.last() = graphemeLeft(parts.last(), keep);
        const QString again = parts.join(separator);
        if (graphemeCount(again) <= maxCharacters)
            return again;
        return graphemeLeft(joined, maxCharacters);
    }
}

// Tells the author which limit caused the condensing, and clears the notice when the manuscript
// went in whole or not at all.
void AIChatTurnRunner::updateDocumentContextMessage(const std::optional<DocumentContextPayload>& payload)
{
    if (!payload || !payload->isCondensed()) {
        setContextTruncationMessage(std::nullopt);
        return;
    }
    const QString from = formatCharCount(payload->sourceCharacterCount);
    const QString to = formatCharCount(payload->artifactCharacterCount);
    const auto capacity = currentModelContextLimitChars();
    // The model is the tighter bound if the setting reaches its capacity: a setting of 200000
    // against 120000 names "120K chars" as the model's limit. With a setting of 50000 the second
    // message names the user's own limit.
    if (capacity && m_settings && m_settings->contextCharacterLimit() >= *capacity) {
        setContextTruncationMessage(QStringLiteral("Document context condensed from ") + from + QStringLiteral(" to ") + to
                                    + QStringLiteral(" to preserve full-manuscript coverage within the current model\u2019s "
                                                     "context limit (")
                                    + formatCharCount(*capacity) + QStringLiteral(")."));
        return;
    }
    const qint64 limit = m_settings ? effectiveDocumentContextLimit(*m_settings, payload->sourceCharacterCount) : 0;
    setContextTruncationMessage(QStringLiteral("Document context condensed from ") + from + QStringLiteral(" to ") + to
                                + QStringLiteral(" to preserve coverage across the full manuscript within your current AI "
                                                 "context limit (")
                                + formatCharCount(limit) + QStringLiteral(")."));
}

// States in words whether the text is whole or sampled, with both lengths, because the model
// cannot tell from the excerpts alone. The markers around the artifact separate the manuscript
// from the instructions.
QString AIChatTurnRunner::makeDocumentContextPromptSection(const DocumentContextPayload& payload)
{
    const bool condensed = payload.isCondensed();
    QString text = QStringLiteral("## Current Document Context:\n");
    text += condensed ? QStringLiteral("Attachment Status: Condensed manuscript excerpts are attached, sampled from the full "
                                       "document.")
                      : QStringLiteral("Attachment Status: Full manuscript text is attached from beginning to end.");
    text += QStringLiteral("\nSource Length: approximately ") + formatNumber(payload.sourceWordCount)
        + QStringLiteral(" words, ") + formatCharCount(payload.sourceCharacterCount);
    text += QStringLiteral(".\nAttached Length: approximately ") + formatNumber(payload.artifactWordCount)
        + QStringLiteral(" words, ") + formatCharCount(payload.artifactCharacterCount) + QStringLiteral(".\n");
    text += condensed ? QStringLiteral("Instruction: Be explicit that you are using condensed excerpts when the user asks "
                                       "whether the whole manuscript is visible.")
                      : QStringLiteral("Instruction: Treat the text below as the complete attached manuscript. Do not "
                                       "claim it appears truncated based only on rough word-count estimates.");
    text += QStringLiteral("\n\n[Document Text Begins]\n") + payload.artifact + QStringLiteral("\n[Document Text Ends]");
    return text;
}

void AIChatTurnRunner::refreshDocumentContextArtifact()
{
    if (!m_pendingDocumentContext) {
        rebuildDocumentContextArtifact();
        return;
    }
    // The newest draft is still being prepared: the rebuild is for that one, once it is known.
    setDocumentContextStatus(DocumentContextStatus::rebuilding());
    // The runner is passed as a parameter, not captured: captures live in the lambda object, which
    // is gone after this statement, while parameters are copied into the coroutine's frame and
    // survive the wait.
    [](AIChatTurnRunner* self) -> QCoro::Task<void> {
        try {
            co_await self->m_scope(self->documentContextSettled());
        } catch (const TaskScopeEnded&) {
            co_return;
        }
        self->rebuildDocumentContextArtifact();
    }(this);
}

// Builds the artifact again even if the stored one still fits, starting a session when there is
// none. It reads the current source, so a pending draft has to be settled first, as
// refreshDocumentContextArtifact does.
void AIChatTurnRunner::rebuildDocumentContextArtifact()
{
    if (!m_settings || !m_settings->includeDocumentContext() || !m_currentDocumentContextSource
        || m_currentDocumentContextSource->trimmed().isEmpty()) {
        setDocumentContextStatus(DocumentContextStatus::unavailable());
        return;
    }
    if (!m_currentSession)
        createNewSession();
    // Asked again because createNewSession() reports nothing back; without a session there is
    // nowhere to store the artifact.
    if (!m_currentSession) {
        setDocumentContextStatus(DocumentContextStatus::stale());
        return;
    }
    setDocumentContextStatus(DocumentContextStatus::rebuilding());
    // Cleared first, so that a rebuild that yields no payload leaves no old artifact behind for
    // the next turn to reuse.
    clearCurrentSessionDocumentContext(true);
    const auto payload = resolveDocumentContextPayload(*m_currentSession, m_currentDocumentContextSource, true);
    if (!payload || !m_currentSession) {
        refreshDocumentContextStatus();
        return;
    }
    updateDocumentContextMessage(payload);
    setDocumentContextStatus(DocumentContextStatus::current(payload->isCondensed()));
    saveContext();
}

// The four fields go together: without a fingerprint reusableDocumentContextArtifact finds
// nothing, and the next turn that attaches the manuscript builds a new artifact. Does nothing when
// no session is open.
void AIChatTurnRunner::clearCurrentSessionDocumentContext(bool touchSession)
{
    if (!m_currentSession)
        return;
    m_currentSession->documentContextArtifact = std::nullopt;
    m_currentSession->documentContextFingerprint = std::nullopt;
    m_currentSession->documentContextArtifactLimit = std::nullopt;
    m_currentSession->documentContextUpdatedAt = std::nullopt;
    if (touchSession)
        m_currentSession->touch();
}

// ---- prompt history ---------------------------------------------------------------------------

qint64 AIChatTurnRunner::historyLimit(const AISettings& settings)
{
    // A setting below 1 stands for the maximum, not for an empty history: 0 and 500 both give 200,
    // while 30 stays 30.
    const qint64 h = settings.conversationHistoryLimit();
    return h < 1 ? maximumPromptHistoryMessages : std::min(h, maximumPromptHistoryMessages);
}

// Returns at most `limit` messages, oldest first, without system messages and replies still being
// streamed.
std::vector<ChatMessage*> AIChatTurnRunner::recentMessagesForPrompt(const ChatSession& session, qint64 limit) const
{
    if (!m_context)
        return {};
    const auto sorted = session.sortedMessages();
    std::vector<ChatMessage*> candidates;
    qint64 fetched = 0;
    // Looks at the newest limit + 8 messages, skipped ones included, so up to eight can be skipped
    // without a shortfall. At a limit of 200 with 5 skipped among 208, 203 remain and the oldest 3
    // are dropped; with more than eight skipped the result can be shorter than the limit.
    for (auto it = sorted.rbegin(); it != sorted.rend() && fetched < limit + 8; ++it, ++fetched) {
        ChatMessage* m = *it;
        if (m->isStreaming() || m->roleRaw() == QStringLiteral("system"))
            continue;
        candidates.push_back(m);
    }
    if (qint64(candidates.size()) > limit)
        candidates.resize(std::size_t(std::max<qint64>(limit, 0)));
    return {candidates.rbegin(), candidates.rend()};
}

// Fills the budget from the newest message backwards. A message that does not fit is counted as
// omitted and the walk goes on, so an older, shorter one can still get in: with 1000 characters
// and lengths 600, 700 and 300 from the newest back, the first and third are taken and
// omittedCount is 1.
AIChatTurnRunner::HistorySelection
AIChatTurnRunner::promptHistorySelection(const std::vector<ChatMessage*>& messages, qint64 maximumCharacters)
{
    HistorySelection selection;
    qint64 total = 0;
    std::vector<ChatMessage*> taken;
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        const qint64 length = graphemeCount((*it)->content());
        // The newest message is taken even if it alone exceeds the budget, so a prompt built from
        // a history is not left without its latest message.
        if (taken.empty() || total + length <= maximumCharacters) {
            taken.push_back(*it);
            total += length;
        } else {
            ++selection.omittedCount;
        }
    }
    selection.messages.assign(taken.rbegin(), taken.rend());
    return selection;
}

// 999 gives "999 chars", 12000 gives "12K chars" and 12345 gives "12.3K chars". Rounding can reach
// the next thousand: 1999 reads "2.0K chars".
QString AIChatTurnRunner::formatCharCount(qint64 count)
{
    if (count < 1000)
        return QString::number(count) + QStringLiteral(" chars");
    const double thousands = double(count) / 1000.0;
    if (count % 1000 == 0)
        return QString::number(count / 1000) + QStringLiteral("K chars");
    return QString::asprintf("%.1fK chars", thousands);
}

qint64 AIChatTurnRunner::estimatedTokens(qint64 characters)
{
    // Rounds up, so 9 characters make 3 tokens. Dividing first and adding the remainder's token
    // afterwards cannot overflow, which adding 3 before the division could near the top of the
    // range.
    return characters <= 0 ? 0 : characters / 4 + (characters % 4 ? 1 : 0);
}

// ---- compaction -----------------------------------------------------------------------------

bool AIChatTurnRunner::canCompressCurrentSession() const
{
    // A cheap test on the loaded window, without reading the store. compressCurrentSession checks
    // the full history and further conditions, so it can still refuse after a true answer here.
    if (m_isDashboardChat && !m_allowsHomeWriting)
        return false;
    if (m_isStreaming || !m_currentSession)
        return false;
    qint64 usable = 0;
    bool hasUser = false;
    for (const ChatMessage* m : m_activeMessageWindow.messages) {
        if (m->isSystem())
            continue;
        ++usable;
        hasUser = hasUser || m->isUser();
    }
    return usable >= 2 && hasUser;
}

QString AIChatTurnRunner::buildCarryForwardSummary(const QString& sessionTitle,
                                                       const std::optional<QString>& firstUserMessage,
                                                       const std::vector<std::pair<MessageRole, QString>>& messages)
{
    QStringList requests;
    QStringList outputs;
    for (const auto& [role, content] : messages) {
        if (role == MessageRole::user)
            requests << content;
        else if (role == MessageRole::assistant)
            outputs << content;
    }
    // Keeps the last three requests and the last two replies, in their original order; shorter
    // lists stay whole.
    requests = requests.mid(std::max<qsizetype>(0, requests.size() - 3));
    outputs = outputs.mid(std::max<qsizetype>(0, outputs.size() - 2));
    std::optional<QString> openThread;
    // The latest request counts as the open thread, so it also appears among the recent requests.
    // The first user message stands in only when the list holds no request.
    if (!requests.isEmpty())
        openThread = requests.last();
    else if (firstUserMessage)
        openThread = firstUserMessage;

    // Every piece is bounded, so a summary never crowds the history out of a prompt.
    const auto cap = [](const QString& text) { return cappedPiece(text, summaryPieceCharacters); };
    QStringList sections;
    if (!sessionTitle.isEmpty())
        sections << QStringLiteral("Original chat title: ") + cap(sessionTitle);
    if (firstUserMessage && !firstUserMessage->isEmpty())
        sections << QStringLiteral("Initial goal: ") + cap(*firstUserMessage);
    if (!requests.isEmpty()) {
        QStringList capped;
        for (const auto& r : requests)
            capped << cap(r);
        sections << QStringLiteral("Recent user requests:\n- ") + capped.join(QStringLiteral("\n- "));
    }
    if (!outputs.isEmpty()) {
        QStringList capped;
        for (const auto& o : outputs)
            capped << cap(o);
        sections << QStringLiteral("Recent assistant output:\n- ") + capped.join(QStringLiteral("\n- "));
    }
    if (openThread && !openThread->isEmpty())
        sections << QStringLiteral("Open thread: ") + cap(*openThread);
    // The pieces can exceed the total: title, goal, three requests, two replies and the open
    // thread at 800 each make 6400 before headings. The cut to 6000 falls at the end, so the open
    // thread loses its tail first.
    return cappedPiece(sections.join(QStringLiteral("\n\n")), maximumCarryForwardSummaryCharacters);
}

// A chat compressed repeatedly does not pile up prefixes: "Plot holes" becomes "Continued: Plot
// holes" and stays so the next time. Blank and default titles become "Continued Chat".
QString AIChatTurnRunner::compactedSessionTitle(const QString& title)
{
    const QString t = title.trimmed();
    if (t.isEmpty() || t == ChatSession::defaultTitle())
        return QStringLiteral("Continued Chat");
    if (t.startsWith(QStringLiteral("Continued:")))
        return t;
    return QStringLiteral("Continued: ") + t;
}

// Starts a new session that carries a summary of the current one; the old session and its messages
// are left as they are. The conditions and the reads that may throw come before the insert, so a
// refusal or a store error there leaves no new session.
ManualCompactionResult AIChatTurnRunner::compressCurrentSession()
{
    if ((m_isDashboardChat && !m_allowsHomeWriting) || manuscriptSeriesID())
        return ManualCompactionResult::failure(QStringLiteral("Series chat uses fresh manuscript evidence for each turn."));
    if (m_isStreaming)
        return ManualCompactionResult::failure(
            QStringLiteral("Wait for the current response to finish before compressing this chat."));
    if (!m_context)
        return ManualCompactionResult::failure(QStringLiteral("Chat storage is unavailable right now."));
    if (!m_settings)
        return ManualCompactionResult::failure(QStringLiteral("AI settings are unavailable right now."));
    if (!m_currentSession)
        return ManualCompactionResult::failure(QStringLiteral("There is no active chat to compress."));
    ChatSession* old = m_currentSession;
    std::vector<ChatMessage*> usable;
    // Reads the whole history, since the active window holds only the newest messages and the
    // summary should rest on all of them.
    for (ChatMessage* m : fullMessages(*old))
        if (!m->isStreaming() && !m->isSystem())
            usable.push_back(m);
    const bool hasUser = std::any_of(usable.begin(), usable.end(), [](const ChatMessage* m) { return m->isUser(); });
    if (usable.size() < 2 || !hasUser)
        return ManualCompactionResult::failure(
            QStringLiteral("This chat needs a bit more history before it can be compressed."));
    // Only text goes into the summary, so an action still waiting for an answer would not be
    // carried into the new chat.
    for (const ChatMessage* m : usable) {
        for (const auto& action : m->libraryActions()) {
            if (action.state == LibraryAction::State::pending)
                return ManualCompactionResult::failure(
                    QStringLiteral("Apply or dismiss pending library actions before compressing this chat."));
        }
    }
    std::vector<std::pair<MessageRole, QString>> pairs;
    for (const ChatMessage* m : usable)
        pairs.emplace_back(m->role(), m->content());
    const QString summary = buildCarryForwardSummary(old->title(), firstUserMessage(*old), pairs).trimmed();
    if (summary.isEmpty())
        return ManualCompactionResult::failure(
            QStringLiteral("This chat does not have enough usable history to compress yet."));
    QString model = old->model();
    if (model.isEmpty())
        model = m_settings->currentModel().value_or(QString());
    auto fresh = std::make_unique<ChatSession>(compactedSessionTitle(old->title()), old->provider(), model);
    fresh->dashboardScope = old->dashboardScope();
    fresh->carryForwardSummary = summary;
    fresh->compactedFromSessionID = old->id();
    fresh->compactedAt = QDateTime::currentDateTimeUtc();
    fresh->wasAutoCompacted = false;
    // Copied as a set, so the new chat can go on using the artifact while manuscript and limit are
    // unchanged, without condensing it again.
    fresh->documentContextArtifact = old->documentContextArtifact();
    fresh->documentContextFingerprint = old->documentContextFingerprint();
    fresh->documentContextArtifactLimit = old->documentContextArtifactLimit();
    fresh->documentContextUpdatedAt = old->documentContextUpdatedAt();
    ChatSession* inserted = m_context->insert(std::move(fresh));
    // The switch below happens only after a successful save; on failure the old chat stays the
    // current one.
    if (!saveContext())
        return ManualCompactionResult::failure(QStringLiteral("Couldn't compress this chat right now."));
    setCurrentSession(inserted);
    setStoredSessionID(inserted->id());
    loadSessions();
    // Comes after the switch because the status is judged against the session that is current now.
    refreshDocumentContextStatus();
    return ManualCompactionResult::success();
}

} // namespace mirefell::ai
