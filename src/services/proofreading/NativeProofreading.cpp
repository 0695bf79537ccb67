/*
 * Passes requests to an editor as message objects posted through CommandCenter, and reads the
 * outcome from the same object once post returns, so observers have to run before then. Both
 * message types carry a scope id, and the observers registered at the end ignore a message whose
 * id is not their editor's. The larger part works out the smallest change for an accepted
 * suggestion: it checks that the suggestion still fits the text, strips equal characters from both
 * ends and gives what remains the attributes found at the change.
 */
#include "services/proofreading/NativeProofreading.h"

#include "services/CommandCenter.h"
#include "services/editor/DocumentFindNavigator.h"
#include "services/editor/TextDocumentEditing.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>
#include <QTextDocument>

namespace mirefell {

const QString NativeProofreadingSelection::request = QStringLiteral("captureNativeProofreadingSelection");
const QString NativeProofreadingEdit::request = QStringLiteral("applyNativeProofreadingEdit");
const QString NativeProofreadingEdit::actionName =
    QCoreApplication::translate("mirefell::NativeProofreadingEdit", "Proofread Selection");

namespace {

// Gives null for a variant without a QObject pointer, for a null pointer and for an object of
// another type, so an observer needs one check only.
template <typename T>
T* messageFrom(const QVariant& object)
{
    return object.canConvert<QObject*>() ? qobject_cast<T*>(object.value<QObject*>()) : nullptr;
}

// User-perceived characters of `s`, as (start, length) in UTF-16 units.
std::vector<TextRange> graphemes(const QString& s)
{
    std::vector<TextRange> result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    int start = 0;
    // The finder returns -1 past the last boundary. An empty string gives an empty list.
    for (qsizetype next = finder.toNextBoundary(); next >= 0 && start < s.size(); next = finder.toNextBoundary()) {
        if (next > start)
            result.push_back(TextRange{start, int(next) - start});
        start = int(next);
    }
    return result;
}

} // namespace

NativeProofreadingSelection::NativeProofreadingSelection(QString scopeID, QObject* parent)
    : QObject(parent), m_scopeID(std::move(scopeID))
{
}

std::optional<NativeProofreadingSelection::Answer> NativeProofreadingSelection::capture(CommandCenter* commands)
{
    // Drops the answer of an earlier capture; without this, a post that no editor answers would
    // return the old selection.
    m_selection.reset();
    (commands ? *commands : CommandCenter::shared()).post(request, QVariant::fromValue<QObject*>(this));
    // Filled in by report while the post ran. Should several observers report, the last one
    // stands.
    return m_selection;
}

NativeProofreadingSelection* NativeProofreadingSelection::from(const QVariant& object)
{
    return messageFrom<NativeProofreadingSelection>(object);
}

NativeProofreadingEdit::NativeProofreadingEdit(QString scopeID, LocalProofreadingSource source,
                                               LocalProofreadingSuggestion suggestion, QObject* parent)
    : QObject(parent), m_scopeID(std::move(scopeID)), m_source(std::move(source)), m_suggestion(std::move(suggestion))
{
}

bool NativeProofreadingEdit::apply(CommandCenter* commands)
{
    (commands ? *commands : CommandCenter::shared()).post(request, QVariant::fromValue<QObject*>(this));
    // Set through reportApplied and not cleared afterwards, so one message stands for one edit:
    // replacement gives nothing once it is set.
    return m_didApply;
}

NativeProofreadingEdit* NativeProofreadingEdit::from(const QVariant& object)
{
    return messageFrom<NativeProofreadingEdit>(object);
}

std::optional<std::pair<TextRange, AttributedString>>
NativeProofreadingEdit::replacement(const QString& text,
                                    const std::function<AttributedString(int from, int to)>& attributedRange) const
{
    const TextRange range = m_suggestion.range;
    // A suggestion of zero length is refused, so a pure insertion has to arrive with some
    // neighbouring text in its range.
    if (m_didApply || range.length <= 0)
        return std::nullopt;
    // The later steps add offsets to range.location and read the text there, so the range must lie
    // wholly inside the text.
    if (range.location < 0 || range.end() > text.size())
        return std::nullopt;
    if (QStringView(text).mid(range.location, range.length) != m_suggestion.original)
        return std::nullopt;
    if (!m_source.matchesManuscript(text))
        return std::nullopt;

    // Narrow to what really differs, by whole user-perceived characters, so shared words keep
    // their own attributes.
    const QString& original = m_suggestion.original;
    const QString& replacement = m_suggestion.replacement;
    const auto a = graphemes(original);
    const auto b = graphemes(replacement);
    // Counts equal characters from the front. For "the cat sat" and "the cats sat" head stops at
    // 7, just after "the cat".
    size_t head = 0;
    while (head < a.size() && head < b.size()
           && QStringView(original).mid(a[head].location, a[head].length)
                  == QStringView(replacement).mid(b[head].location, b[head].length))
        ++head;
    // The tail stops at head so that no character is counted from both ends. In the example " sat"
    // matches, leaving tailA at 7 and tailB at 8. For "aa" and "a" head is 1 and the tail takes
    // nothing, so one "a" is deleted.
    size_t tailA = a.size(), tailB = b.size();
    while (tailA > head && tailB > head
           && QStringView(original).mid(a[tailA - 1].location, a[tailA - 1].length)
                  == QStringView(replacement).mid(b[tailB - 1].location, b[tailB - 1].length)) {
        --tailA;
        --tailB;
    }
    // When one side is used up, its start falls back to its end and its length becomes zero. The
    // example gives an empty range at offset 7 and the inserted text "s".
    const int fromA = head < a.size() ? a[head].location : int(original.size());
    const int toA = tailA > head ? a[tailA - 1].end() : fromA;
    const int fromB = head < b.size() ? b[head].location : int(replacement.size());
    const int toB = tailB > head ? b[tailB - 1].end() : fromB;
    const TextRange changed{range.location + fromA, toA - fromA};
    const QString inserted = replacement.mid(fromB, toB - fromB);

    // The attributes of the character at the change (the last one at the end of the text).
    AttributedString around;
    if (!text.isEmpty()) {
        // An insertion at the very end has no character at its position: with the text "cat" and a
        // change at 3, the attributes come from index 2.
        const int at = changed.location < text.size() ? changed.location : int(text.size()) - 1;
        around = attributedRange(at, at + 1);
    }
    // The range counts within the one-character fragment in around, not within the whole text.
    return std::pair{changed, DocumentFindNavigator::replacementString(TextRange{0, 1}, around, inserted)};
}

std::optional<std::pair<TextRange, AttributedString>> NativeProofreadingEdit::replacement(const QTextDocument& document) const
{
    // Offsets into the plain text are passed on unchanged as fragment positions, so both helpers
    // have to count characters alike.
    return replacement(TextDocumentEditing::plainText(document),
                       [&](int from, int to) { return TextDocumentEditing::fragment(document, from, to); });
}

std::vector<QMetaObject::Connection> nativeProofreadingObservers(
    CommandCenter& commands, const QObject* context, std::function<std::optional<QString>()> scopeID,
    std::function<std::optional<NativeProofreadingSelection::Answer>()> capture,
    std::function<void(NativeProofreadingEdit&)> apply)
{
    std::vector<QMetaObject::Connection> tokens;
    tokens.push_back(commands.observe(NativeProofreadingSelection::request, context,
                                      [scopeID, capture](const CommandNotification& n) {
                                          auto* message = NativeProofreadingSelection::from(n.object);
                                          if (!message)
                                              return;
                                          // Asked anew for each notification, so an editor whose
                                          // scope changes needs no new observers.
                                          const auto id = scopeID();
                                          if (!id || *id != message->scopeID())
                                              return;
                                          // Without an answer the message stays empty, and the
                                          // poster's capture returns nothing.
                                          if (const auto answer = capture())
                                              message->report(answer->first, answer->second);
                                      }));
    tokens.push_back(commands.observe(NativeProofreadingEdit::request, context,
                                      [scopeID, apply](const CommandNotification& n) {
                                          auto* message = NativeProofreadingEdit::from(n.object);
                                          if (!message)
                                              return;
                                          const auto id = scopeID();
                                          if (!id || *id != message->scopeID())
                                              return;
                                          // The callback itself has to call reportApplied after
                                          // changing the text; otherwise the poster's apply
                                          // returns false.
                                          apply(*message);
                                      }));
    return tokens;
}

} // namespace mirefell
