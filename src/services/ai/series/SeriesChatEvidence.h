#pragma once
// The numbered evidence a series question is answered from, and the answer read back from the
// model. The prompt gives the model the ranked passages under numbers 1, 2, 3 ... (as many as
// the byte budget holds) with one citation per passage; the answer is a list of claims that
// cite those numbers, accepted only when every claim rests on passages that were offered.

#include "models/ai/SeriesAnswerSources.h"
#include "services/ai/providers/AIServiceTypes.h"
#include "services/editor/ManuscriptParagraphIndex.h"

#include <QString>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace mirefell::SeriesChatEvidence {

// The fixed instructions (their UTF-8 length counts against every budget).
QString instructions();

struct Prompt {
    // The instructions (system), then the assembled evidence text (user).
    std::vector<ai::ChatMessageData> messages;
    std::vector<SeriesPassageCitation> citations;
    // Each included passage's own paragraph text under its number.
    std::map<qint64, QString> excerpts;
};

// `inputBudget` is in UTF-8 bytes for the instructions plus the prompt text; passages that do
// not fit are left out, and the previous question and the notes get only what they leave.
Prompt prompt(const QString& question, const std::optional<QString>& previousQuestion, const std::optional<QString>& notes,
              const std::vector<ManuscriptParagraphIndex::Passage>& passages, qint64 inputBudget,
              const std::optional<QString>& selectedText, const std::optional<QString>& bookContext);

struct Answer {
    struct Claim {
        enum class Kind { supported, inference, conflict, gap };
        Kind kind = Kind::supported;
        QString text;
        std::vector<qint64> sources;
        friend bool operator==(const Claim&, const Claim&) = default;
    };
    std::vector<Claim> claims;

    static QString rawValue(Claim::Kind kind);
    static std::optional<Claim::Kind> kindOf(const QString& raw);

    // The reply, when it is an answer whose every claim cites offered passages as its kind
    // requires; nothing otherwise (no claim is dropped or repaired).
    static std::optional<Answer> validated(const QString& reply, const std::vector<SeriesPassageCitation>& citations);
    // Throws json::DecodingError for a missing key, a wrong type or an unknown kind.
    static Answer fromJson(const json::Json& value);
    // Compact JSON, claim keys in the order kind, text, sources.
    QByteArray toJsonText() const;

    QString text() const;
    std::set<qint64> citedIDs() const;
    friend bool operator==(const Answer&, const Answer&) = default;
};

} // namespace mirefell::SeriesChatEvidence
