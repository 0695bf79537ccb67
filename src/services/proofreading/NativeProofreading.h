#pragma once
// How a proofreading screen reaches an editor it cannot hold: two notifications whose object is
// a small message the addressed editor fills in or acts on while the post runs.
// - "captureNativeProofreadingSelection" (NativeProofreadingSelection): the editor's selected
//   range and whole text.
// - "applyNativeProofreadingEdit" (NativeProofreadingEdit): one accepted suggestion, applied only
//   while the text is still exactly the proofread text and the replaced words still stand at
//   the suggestion's range; only the part that really differs is replaced.
// GUI thread only.

#include "platform/text/AttributedString.h"
#include "services/proofreading/LocalProofreadingSource.h"

#include <QMetaObject>
#include <QObject>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QTextDocument;

namespace mirefell {

class CommandCenter;

class NativeProofreadingSelection : public QObject {
    Q_OBJECT
public:
    static const QString request; // "captureNativeProofreadingSelection"
    using Answer = std::pair<TextRange, QString>;

    explicit NativeProofreadingSelection(QString scopeID, QObject* parent = nullptr);

    const QString& scopeID() const { return m_scopeID; }
    const std::optional<Answer>& selection() const { return m_selection; }
    // Asks the editor with this scope id; nothing when none answers.
    std::optional<Answer> capture(CommandCenter* commands = nullptr);
    void report(TextRange range, const QString& manuscript) { m_selection = Answer{range, manuscript}; }

    static NativeProofreadingSelection* from(const QVariant& object);

private:
    QString m_scopeID;
    std::optional<Answer> m_selection;
};

class NativeProofreadingEdit : public QObject {
    Q_OBJECT
public:
    static const QString request;    // "applyNativeProofreadingEdit"
    static const QString actionName; // the undo step's name, "Proofread Selection"

    NativeProofreadingEdit(QString scopeID, LocalProofreadingSource source, LocalProofreadingSuggestion suggestion,
                           QObject* parent = nullptr);

    const QString& scopeID() const { return m_scopeID; }
    const LocalProofreadingSource& source() const { return m_source; }
    const LocalProofreadingSuggestion& suggestion() const { return m_suggestion; }

    // Asks the editor with this scope id to apply the suggestion; true once it has been applied.
    bool apply(CommandCenter* commands = nullptr);
    // The change to make in `text` (the editor's whole text, block separators as "\n"): the
    // narrowed range and its replacement carrying the attributes found there; nothing when the
    // suggestion may not be applied.
    std::optional<std::pair<TextRange, AttributedString>>
    replacement(const QString& text, const std::function<AttributedString(int from, int to)>& attributedRange) const;
    std::optional<std::pair<TextRange, AttributedString>> replacement(const QTextDocument& document) const;
    void reportApplied() { m_didApply = true; }

    static NativeProofreadingEdit* from(const QVariant& object);

private:
    QString m_scopeID;
    LocalProofreadingSource m_source;
    LocalProofreadingSuggestion m_suggestion;
    bool m_didApply = false;
};

// Observes both notifications for one editor. `scopeID` gives the editor's current scope id (or
// nothing), `capture` its selection and whole text (or nothing), `apply` acts on an edit. The two
// connections (selection observer first) end with `context` or when the caller removes them.
std::vector<QMetaObject::Connection> nativeProofreadingObservers(
    CommandCenter& commands, const QObject* context, std::function<std::optional<QString>()> scopeID,
    std::function<std::optional<NativeProofreadingSelection::Answer>()> capture,
    std::function<void(NativeProofreadingEdit&)> apply);

} // namespace mirefell
