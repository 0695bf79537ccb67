// The manuscript attachment: preparing the newest draft, the status, the stored artifact and
// its condensing into labelled excerpts, and the attachment's section of a prompt.

#include "services/ai/chat/AIChatAttachments.h"

#include "models/ai/AISettings.h"
#include "models/ai/ChatSession.h"
#include "models/writing/WritingDocument.h"
#include "platform/Logging.h"
#include "services/ai/chat/AIChatSessions.h"
#include "services/ai/chat/AIChatText.h"
#include "services/ai/chat/ChatModelChoice.h"

#include <qcoro/qcorofuture.h>

#include <QCryptographicHash>
#include <QLocale>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace mirefell::ai {

namespace {

// The fingerprint of a text that is already normalised (normalising is idempotent, so this is
// the document's own fingerprint of the raw text).
QString attachmentFingerprint(const QString& normalized)
{
    // Lower-case hex of the SHA-256 of the UTF-8 bytes, 64 characters. The text must already be
    // normalised, otherwise the same draft with other white space would get another fingerprint
    // and look changed.
    return QString::fromLatin1(QCryptographicHash::hash(normalized.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString attachmentNumber(qint64 value)
{
    // Uses the default locale's digit grouping, so 12345 reads "12,345" under an English one; the
    // prompt text therefore varies with the locale.
    QString text = QLocale().toString(value);
    return text.isEmpty() ? QString::number(value) : text;
}

} // namespace

AIChatAttachments::AIChatAttachments(AIChatSessions& sessions, const ChatModelChoice& models, QObject* parent)
    : QObject(parent), m_sessions(sessions), m_models(models)
{
    // Another chat, or the list reloaded, may carry another artifact.
    connect(&m_sessions, &AIChatSessions::currentSessionChanged, this, &AIChatAttachments::refreshStatus);
    connect(&m_sessions, &AIChatSessions::sessionsChanged, this, &AIChatAttachments::refreshStatus);
}

AIChatAttachments::~AIChatAttachments() = default;

AISettings* AIChatAttachments::chatSettings() const { return m_sessions.settings(); }

ChatSession* AIChatAttachments::currentChat() const { return m_sessions.currentSession(); }

QString AIChatAttachments::formatCharCount(qint64 count)
{
    // 999 gives "999 chars", 12000 gives "12K chars" and 12345 gives "12.3K chars". Rounding can
    // produce a trailing zero: 1999 becomes "2.0K chars".
    if (count < 1000)
        return QString::number(count) + QStringLiteral(" chars");
    const double thousands = double(count) / 1000.0;
    if (count % 1000 == 0)
        return QString::number(count / 1000) + QStringLiteral("K chars");
    return QString::asprintf("%.1fK chars", thousands);
}

void AIChatAttachments::setStatus(const DocumentContextStatus& value)
{
    // Emits only on a real change, which lets refreshStatus run after any event without waking
    // listeners for nothing.
    if (m_status == value)
        return;
    m_status = value;
    emit statusChanged();
}

void AIChatAttachments::setTruncationMessage(const std::optional<QString>& value)
{
    if (m_truncationMessage == value)
        return;
    m_truncationMessage = value;
    emit truncationMessageChanged();
}

QString AIChatAttachments::normalizedText(const QString& text)
{
    return WritingDocument::normalizedAIContextText(text);
}

AIChatAttachments::Memo AIChatAttachments::makeMemo(const QString& text)
{
    // Runs on a worker thread, so it is static and works from its argument alone. A draft that
    // normalises to nothing keeps source and fingerprint absent together; the rest of the class
    // relies on the two being present or absent as a pair.
    Memo memo;
    memo.text = text;
    memo.sourceChars = GraphemeText::countOf(text);
    QString normalized = normalizedText(text);
    if (!normalized.isEmpty()) {
        memo.normalizedChars = GraphemeText::countOf(normalized);
        memo.normalizedWords = GraphemeText::wordsOf(normalized);
        memo.fingerprint = attachmentFingerprint(normalized);
        // Moved last, because the counts and the hash above still read the text.
        memo.source = std::move(normalized);
    }
    return memo;
}

void AIChatAttachments::updateSource(const std::optional<QString>& text)
{
    if (!m_clock.isValid())
        m_clock.start();
    const qint64 started = m_clock.nsecsElapsed();
    // The same draft handed again while it is being prepared: that preparation stands.
    if (text && m_pending && m_pending->text == *text)
        return;
    // A new generation is taken even when no worker is needed, so a wait already under way can no
    // longer match. If draft A took 1 and draft B took 2, A's result arrives carrying 1, finds 2
    // pending and is dropped.
    ++m_generation;
    m_pending.reset();
    if (!text) {
        applySource(nullptr, started);
        return;
    }
    // The memo outlives both clearSource and an absent draft. Going from A to B and back to A
    // while B is still being prepared applies A at once from here, and B's result is ignored.
    if (m_memo && m_memo->text == *text) {
        applySource(&*m_memo, started);
        return;
    }
    // The status stays as it is until the new draft's fingerprint is known: a draft that differs
    // only in white space has the same fingerprint, and never makes the artifact stale.
    Pending pending;
    pending.generation = m_generation;
    pending.text = *text;
    // The lambda owns a copy of the text and does not capture this, so the worker touches no
    // member.
    pending.memo = QtConcurrent::run([text = *text] { return makeMemo(text); });
    pending.startedNanoseconds = started;
    // Must be stored before the coroutine starts: it runs at once up to its first suspension, and
    // finishPending does nothing unless m_pending holds this generation.
    m_pending = pending;
    applyWhenReady(pending.generation, pending.memo);
}

QCoro::Task<void> AIChatAttachments::applyWhenReady(quint64 generation, QFuture<Memo> memo)
{
    // Both arguments are taken by value because the coroutine outlives the call that started it.
    // When the scope ends the wait, it returns without touching a member.
    try {
        co_await m_scope(memo);
    } catch (const TaskScopeEnded&) {
        co_return;
    }
    finishPending(generation);
}

QCoro::Task<void> AIChatAttachments::settled()
{
    // A newer draft can replace the pending one during the wait, so the loop looks again until
    // nothing is pending. The copy keeps the awaited future and its generation fixed meanwhile.
    // TaskScopeEnded is not caught here and reaches whoever awaits this task.
    while (m_pending) {
        const Pending pending = *m_pending;
        co_await m_scope(pending.memo);
        finishPending(pending.generation);
    }
}

void AIChatAttachments::finishPending(quint64 generation)
{
    // applyWhenReady and settled can both arrive for the same generation, in either order: the
    // first applies the result and the second finds nothing pending. The isFinished test keeps
    // result() below from blocking the main thread.
    if (!m_pending || m_pending->generation != generation
        || !m_pending->memo.isFinished())
        return;
    const Pending pending = std::move(*m_pending);
    // Cleared before the result is applied, so isPreparing() is already false when applySource
    // emits its signals.
    m_pending.reset();
    m_memo = pending.memo.result();
    applySource(&*m_memo, pending.startedNanoseconds);
}

void AIChatAttachments::applySource(const Memo* memo, qint64 startedNanoseconds)
{
    // A null memo means no draft: text, source and fingerprint become absent and the counts zero.
    // The counts belong to the normalised source, not to the text as handed in.
    const std::optional<QString> source = memo ? memo->source : std::nullopt;
    const std::optional<QString> fingerprint = memo ? memo->fingerprint : std::nullopt;
    m_text = memo ? std::optional<QString>(memo->text) : std::nullopt;
    m_characters = memo ? memo->normalizedChars : 0;
    m_words = memo ? memo->normalizedWords : 0;
    // With an equal fingerprint only the raw text may differ, for instance by white space; m_text
    // has still been replaced above, so latestSource and resolvePayload recognise the new wording.
    if (fingerprint == m_fingerprint) {
        m_source = source;
    } else {
        m_source = source;
        m_fingerprint = fingerprint;
        if (currentChat() && currentChat()->documentContextFingerprint() != fingerprint)
            setStatus(DocumentContextStatus::stale());
    }
    // Has the last word on the status: a draft marked stale just above still ends as unavailable
    // when attaching is turned off.
    refreshStatus();
    // The elapsed seconds run from the call to updateSource, so for a new draft they include the
    // worker's time and the wait for it.
    qCInfo(lcLargeManuscriptPerformance).noquote()
        << QStringLiteral("ai-context viewmodel-update sourceChars=%1 normalizedChars=%2 hasFingerprint=%3 elapsed=%4s")
               .arg(memo ? memo->sourceChars : 0)
               .arg(memo ? memo->normalizedChars : 0)
               .arg(fingerprint ? QStringLiteral("true") : QStringLiteral("false"))
               .arg((m_clock.nsecsElapsed() - startedNanoseconds) / 1e9, 0, 'f', 3);
}

void AIChatAttachments::clearSource()
{
    // A draft still being prepared belongs to the scope that is being left.
    ++m_generation;
    // m_memo is kept, so coming back to the same draft needs no worker. The status is not touched
    // here; it follows at the next refreshStatus.
    m_pending.reset();
    m_source.reset();
    m_fingerprint.reset();
    m_text.reset();
    m_characters = 0;
    m_words = 0;
}

std::optional<QString> AIChatAttachments::latestSource(const std::optional<QString>& handed) const
{
    // The handed text may be the raw draft or its normalised form, and resolvePayload recognises
    // both without a second pass. Any other text, or none, yields the newest normalised source,
    // which is itself absent when there is no draft.
    if (handed && (handed == m_text || handed == m_source))
        return handed;
    return m_source;
}

void AIChatAttachments::refreshStatus()
{
    DocumentContextStatus status;
    // The order decides: a missing or switched-off attachment outranks the resend setting, and
    // that outranks whatever the chat has stored. Stale covers both no chat and a stored artifact
    // that no longer fits.
    if (!chatSettings() || !chatSettings()->includeDocumentContext() || !m_source
        || m_source->isEmpty() || !m_fingerprint) {
        status = DocumentContextStatus::unavailable();
    } else if (chatSettings()->forceFullDocumentResendEachMessage()) {
        status = DocumentContextStatus::forceResend();
    } else if (!currentChat()) {
        status = DocumentContextStatus::stale();
    } else if (const auto artifact = reusableArtifact(*currentChat(), *m_fingerprint)) {
        // An artifact of the same source is either that source whole or shorter excerpts of it.
        const bool whole = *artifact == *m_source;
        status = DocumentContextStatus::current(!whole && GraphemeText::countOf(*artifact) < m_characters);
    } else {
        status = DocumentContextStatus::stale();
    }
    setStatus(status);
}

qint64 AIChatAttachments::effectiveLimit(const AISettings& settings,
                                                           std::optional<qint64> sourceCharacterCount) const
{
    // The smaller of the author's setting and the model's capacity: 200000 against 128000 gives
    // 128000. From a capacity of 1000000 up, the limit may rise to the draft's own length, if the
    // recommended budget covers it: a setting of 200000 and a draft of 600000 then give 600000,
    // and the draft goes whole. Without a known capacity or draft length nothing is raised.
    qint64 limit = settings.contextCharacterLimit();
    const auto capacity = m_models.currentModelContextLimitChars();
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

std::optional<QString> AIChatAttachments::reusableArtifact(const ChatSession& session,
                                                                             const QString& fingerprint) const
{
    // An absent stored fingerprint equals no text, so a chat without an artifact stops here.
    if (session.documentContextFingerprint() != fingerprint)
        return std::nullopt;
    const auto artifact = session.documentContextArtifact();
    if (!artifact || artifact->isEmpty() || !chatSettings())
        return std::nullopt;
    std::optional<qint64> count;
    if (m_source)
        count = m_characters;
    const auto storedLimit = session.documentContextArtifactLimit();
    // The limit the artifact was built for must equal the one that applies now, so changing the
    // setting or the model can retire it though the draft is the same. This holds even for a draft
    // stored whole: 5000 characters built under 20000 are built again under 40000.
    if (!storedLimit || *storedLimit != effectiveLimit(*chatSettings(), count))
        return std::nullopt;
    return artifact;
}

std::optional<DocumentContextPayload>
AIChatAttachments::resolvePayload(ChatSession& session, const std::optional<QString>& sourceContext,
                                                    bool forceRefresh)
{
    // Changes the session in memory only; saving is left to the caller, as rebuildArtifact does.
    // Without a payload, the session's stored fields stay as they were.
    if (!chatSettings() || !chatSettings()->includeDocumentContext() || !sourceContext || sourceContext->trimmed().isEmpty())
        return std::nullopt;
    // The draft handed in last is kept normalised, fingerprinted and counted: no second pass over
    // it (the send paths settle it before they ask).
    const bool known = m_source && m_fingerprint
        && (sourceContext == m_source || sourceContext == m_text);
    const QString normalized = known ? *m_source : normalizedText(*sourceContext);
    if (normalized.isEmpty())
        return std::nullopt;
    const qint64 sourceChars = known ? m_characters : GraphemeText::countOf(normalized);
    const qint64 limit = effectiveLimit(*chatSettings(), sourceChars);
    const QString fingerprint = known ? *m_fingerprint : attachmentFingerprint(normalized);
    QString artifact;
    std::optional<QString> reusable;
    // Either the caller's flag or the resend setting skips the stored artifact, and the new one
    // then overwrites it.
    if (!forceRefresh && !chatSettings()->forceFullDocumentResendEachMessage())
        reusable = reusableArtifact(session, fingerprint);
    if (reusable) {
        artifact = *reusable;
    } else {
        artifact = condensedArtifact(normalized, limit);
        if (artifact.isEmpty())
            return std::nullopt;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Fingerprint, artifact and limit must be written together: reusableArtifact takes the
        // first and last as describing the text between them.
        session.documentContextFingerprint = fingerprint;
        session.documentContextArtifact = artifact;
        session.documentContextArtifactLimit = limit;
        session.documentContextUpdatedAt = now;
        session.updatedAt = now;
    }
    DocumentContextPayload payload;
    payload.artifact = artifact;
    payload.fingerprint = fingerprint;
    payload.sourceWordCount = known ? m_words : GraphemeText::wordsOf(normalized);
    payload.artifactWordCount = artifact.size() == normalized.size() && artifact == normalized ? payload.sourceWordCount
                                                                                               : GraphemeText::wordsOf(artifact);
    payload.sourceCharacterCount = sourceChars;
    // Counting is repeated only for excerpts; an artifact equal to the source takes over the
    // source's count.
    payload.artifactCharacterCount = artifact == normalized ? sourceChars : GraphemeText::countOf(artifact);
    setStatus(chatSettings()->forceFullDocumentResendEachMessage()
                                 ? DocumentContextStatus::forceResend()
                                 : DocumentContextStatus::current(payload.isCondensed()));
    return payload;
}

QString AIChatAttachments::buildArtifact(const QString& text, qint64 maxCharacters)
{
    // Normalises first because condensedArtifact returns a short text unchanged, and that result
    // is expected to be in normalised form.
    return condensedArtifact(normalizedText(text), maxCharacters);
}

QString AIChatAttachments::condensedArtifact(const QString& normalized, qint64 maxCharacters)
{
    // A limit of zero or less gives an empty artifact, which resolvePayload turns into no
    // attachment.
    if (normalized.isEmpty() || maxCharacters <= 0)
        return QString();
    const GraphemeText chars(normalized);
    const qint64 n = chars.count();
    if (n <= maxCharacters)
        return normalized;

    const bool five = maxCharacters >= 3500;
    const QStringList labels = five ? QStringList{QStringLiteral("[Beginning]"), QStringLiteral("[Early Middle]"),
                                                  QStringLiteral("[Middle]"), QStringLiteral("[Late Middle]"),
                                                  QStringLiteral("[Ending]")}
                                    : QStringList{QStringLiteral("[Beginning]"), QStringLiteral("[Middle]"),
                                                  QStringLiteral("[Ending]")};
    const qint64 k = labels.size();
    const QString separator = QStringLiteral("\n\n...\n\n");
    // 7 is the length of the separator: two line breaks, three dots, two line breaks. Changing the
    // separator means changing this number.
    const qint64 separatorReserve = (k - 1) * 7;
    qint64 labelReserve = 0;
    for (const QString& label : labels)
        labelReserve += label.size() + 1;
    // Shares what is left after separators and labels. For a limit of 4000 with five labels, 28
    // and 59 are reserved and each excerpt gets 3913 / 5 = 782. The floor of 120 can exceed a
    // small limit: at 300 with three labels the excerpts still get 120 each, and the steps after
    // the join bring the result down.
    const qint64 e = std::max<qint64>(120, std::max(maxCharacters - separatorReserve - labelReserve, k * 120) / k);
    const qint64 h = e / 2;

    std::vector<qint64> starts;
    if (five) {
        // The inner excerpts are centred on the quarter points and the last one ends with the
        // text. With n = 20000 and e = 782 the starts are 0, 4609, 9609, 14609 and 19218.
        starts = {0, n / 4 - h, n / 2 - h, (3 * n) / 4 - h, n - e};
    } else {
        // Centred at 15, 50 and 85 percent, and held back so that an excerpt can end within the
        // text: n = 10000 and e = 318 give 1341, 4841 and 8341.
        for (double fraction : {0.15, 0.5, 0.85})
            starts.push_back(std::min(qint64(std::llround(fraction * double(n))) - h, n - e));
    }
    std::vector<std::pair<qint64, qint64>> ranges;
    QStringList parts;
    for (qint64 i = 0; i < k; ++i) {
        // A start can be negative when the text is shorter than an excerpt or its centre lies near
        // the beginning.
        qint64 s = std::max<qint64>(0, starts[std::size_t(i)]);
        s = std::min(s, n <= 1 ? 0 : n - 1);
        const qint64 end = std::min(s + e, n);
        if (s >= end)
            continue;
        // Ranges are half-open, so excerpts that merely touch are both kept. An overlapping one is
        // dropped whole and the earlier label wins: with n = 4001 and e = 782, Early Middle would
        // start at 609, inside the first excerpt, and is left out.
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
    // The reserve normally makes this fit: five excerpts of 782 plus 28 and 59 come to 3997 of
    // 4000. Trimming only shortens them.
    if (GraphemeText::countOf(joined) <= maxCharacters)
        return joined;
    if (parts.size() < 2)
        return GraphemeText::leftOf(joined, maxCharacters);
    while (true) {
        if (parts.size() >= 4) {
            parts.removeAt(parts.size() / 2);
            const QString again = parts.join(separator);
            if (GraphemeText::countOf(again) <= maxCharacters)
                return again;
            continue;
        }
        // The label counts towards this share. With a limit of 300 and three full parts, the
        // joined 404 characters drop to 375 once the last part is cut to 100; that is still too
        // long, so the joined text is cut at 300 and the limit holds.
        const qint64 keep = std::max<qint64>(80, maxCharacters / parts.size());
        parts.last() = GraphemeText::leftOf(parts.last(), keep);
        const QString again = parts.join(separator);
        if (GraphemeText::countOf(again) <= maxCharacters)
            return again;
        return GraphemeText::leftOf(joined, maxCharacters);
    }
}

void AIChatAttachments::updateTruncationMessage(const std::optional<DocumentContextPayload>& payload)
{
    // Also clears the notice left by an earlier turn when this attachment is absent or went whole.
    if (!payload || !payload->isCondensed()) {
        setTruncationMessage(std::nullopt);
        return;
    }
    const QString from = formatCharCount(payload->sourceCharacterCount);
    const QString to = formatCharCount(payload->artifactCharacterCount);
    const auto capacity = m_models.currentModelContextLimitChars();
    // When the setting is at or above the model's capacity, the model is the bound, so the notice
    // quotes the capacity instead of the author's limit.
    if (capacity && chatSettings() && chatSettings()->contextCharacterLimit() >= *capacity) {
        setTruncationMessage(QStringLiteral("Document context condensed from ") + from + QStringLiteral(" to ") + to
                                    + QStringLiteral(" to preserve full-manuscript coverage within the current model\u2019s "
                                                     "context limit (")
                                    + formatCharCount(*capacity) + QStringLiteral(")."));
        return;
    }
    // Passes the source's length, as resolvePayload does, so a limit raised for a large model is
    // quoted as it was applied.
    const qint64 limit = chatSettings() ? effectiveLimit(*chatSettings(), payload->sourceCharacterCount) : 0;
    setTruncationMessage(QStringLiteral("Document context condensed from ") + from + QStringLiteral(" to ") + to
                                + QStringLiteral(" to preserve coverage across the full manuscript within your current AI "
                                                 "context limit (")
                                + formatCharCount(limit) + QStringLiteral(")."));
}

QString AIChatAttachments::promptSection(const DocumentContextPayload& payload)
{
    // One flag picks both the status line and the instruction, so the two cannot contradict each
    // other. The artifact goes between the markers unchanged.
    const bool condensed = payload.isCondensed();
    QString text = QStringLiteral("## Current Document Context:\n");
    text += condensed ? QStringLiteral("Attachment Status: Condensed manuscript excerpts are attached, sampled from the full "
                                       "document.")
                      : QStringLiteral("Attachment Status: Full manuscript text is attached from beginning to end.");
    text += QStringLiteral("\nSource Length: approximately ") + attachmentNumber(payload.sourceWordCount)
        + QStringLiteral(" words, ") + formatCharCount(payload.sourceCharacterCount);
    text += QStringLiteral(".\nAttached Length: approximately ") + attachmentNumber(payload.artifactWordCount)
        + QStringLiteral(" words, ") + formatCharCount(payload.artifactCharacterCount) + QStringLiteral(".\n");
    text += condensed ? QStringLiteral("Instruction: Be explicit that you are using condensed excerpts when the user asks "
                                       "whether the whole manuscript is visible.")
                      : QStringLiteral("Instruction: Treat the text below as the complete attached manuscript. Do not "
                                       "claim it appears truncated based only on rough word-count estimates.");
    text += QStringLiteral("\n\n[Document Text Begins]\n") + payload.artifact + QStringLiteral("\n[Document Text Ends]");
    return text;
}

void AIChatAttachments::refreshArtifact()
{
    if (!m_pending) {
        rebuildArtifact();
        return;
    }
    // The newest draft is still being prepared: the rebuild is for that one, once it is known.
    setStatus(DocumentContextStatus::rebuilding());
    // The object is passed as a parameter, not captured: the lambda itself is gone after this
    // statement, while parameters live on in the coroutine's frame.
    [](AIChatAttachments* self) -> QCoro::Task<void> {
        try {
            co_await self->m_scope(self->settled());
        } catch (const TaskScopeEnded&) {
            co_return;
        }
        // Reads the current chat and settings only now, so the rebuild goes to the chat that is
        // current when the wait ends.
        self->rebuildArtifact();
    }(this);
}

void AIChatAttachments::rebuildArtifact()
{
    if (!chatSettings() || !chatSettings()->includeDocumentContext() || !m_source
        || m_source->trimmed().isEmpty()) {
        setStatus(DocumentContextStatus::unavailable());
        return;
    }
    // The artifact is stored with a chat, so one is created when none is current; the check below
    // covers the case where there is still none.
    if (!currentChat())
        m_sessions.createNewSession();
    if (!currentChat()) {
        setStatus(DocumentContextStatus::stale());
        return;
    }
    // Set after a chat may have been created, because a change of the current chat runs
    // refreshStatus, which would overwrite it.
    setStatus(DocumentContextStatus::rebuilding());
    // The old artifact goes first, so a rebuild that yields nothing leaves the chat without one
    // instead of with an outdated one.
    clearSessionArtifact(true);
    const auto payload = resolvePayload(*currentChat(), m_source, true);
    if (!payload || !currentChat()) {
        refreshStatus();
        return;
    }
    updateTruncationMessage(payload);
    setStatus(DocumentContextStatus::current(payload->isCondensed()));
    m_sessions.save();
}

void AIChatAttachments::clearSessionArtifact(bool touchSession)
{
    if (!currentChat())
        return;
    // Cleared together, so no leftover fingerprint or limit describes an artifact that is gone.
    // Nothing is saved here.
    currentChat()->documentContextArtifact = std::nullopt;
    currentChat()->documentContextFingerprint = std::nullopt;
    currentChat()->documentContextArtifactLimit = std::nullopt;
    currentChat()->documentContextUpdatedAt = std::nullopt;
    if (touchSession)
        currentChat()->touch();
}

} // namespace mirefell::ai
