#pragma once
// The reply structures on-device proofreading asks the model for, with their schemas (field
// descriptions the model reads as instructions, allowed categories, list bounds), their strict
// decoding from a generated reply, and the plain-text JSON reply that is parsed here.
//
// A reply is accepted whole or not at all: a missing field or one of the wrong kind fails the
// decoding (json::DecodingError), a broken contract fails with InvalidModelResponse.

#include "platform/JsonCoding.h"
#include "platform/ondevice/GenerationSchema.h"
#include "services/proofreading/LocalProofreadingSource.h"
#include "services/proofreading/ProofreadingSentenceInput.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace mirefell::OnDeviceProofreading {

using SentenceEntry = ProofreadingSentenceInput::Entry;

// "spelling", "grammar", "punctuation", in that order.
const QStringList& allowedCategories();
constexpr int maximumEdits = 8;
constexpr int maximumFocusedEdits = 4;
// A plain-text reply longer than this (UTF-8 bytes) is rejected unread.
constexpr qsizetype maximumTransformationReplyBytes = 16384;

struct GeneratedProofreadingEdit {
    QString original;
    QString replacement;
    QString category;
    QString reason;
};
struct GeneratedProofreadingReview {
    std::vector<GeneratedProofreadingEdit> edits;
    static const GenerationSchema& schema();
    static GeneratedProofreadingReview fromGenerated(const json::Json& content);
};

struct CompactProofreadingEdit {
    QString original;
    QString replacement;
    QString category;
};
struct CompactProofreadingReview {
    std::vector<CompactProofreadingEdit> edits;
    static const GenerationSchema& schema();
    static CompactProofreadingReview fromGenerated(const json::Json& content);
    json::OrderedJson toJson() const;
};

struct SentenceProofreadingEdit {
    int sentence = 0;
    QString replacement;
    QString category;
    QString reason;
};
struct SentenceProofreadingReview {
    std::vector<SentenceProofreadingEdit> edits;
    static const GenerationSchema& schema();
    static SentenceProofreadingReview fromGenerated(const json::Json& content);
};

struct FocusedGrammarReview {
    std::vector<SentenceProofreadingEdit> articles;
    std::vector<SentenceProofreadingEdit> possessives;
    std::vector<SentenceProofreadingEdit> agreement;
    std::vector<SentenceProofreadingEdit> other;
    static const GenerationSchema& schema();
    static FocusedGrammarReview fromGenerated(const json::Json& content);
};

struct OwnershipProofreadingReview {
    std::vector<SentenceProofreadingEdit> edits;
    static const GenerationSchema& schema();
    static OwnershipProofreadingReview fromGenerated(const json::Json& content);
};

// Replies to candidates, in reply order. A compact edit's reason is
// Replace “original” with “replacement”.
std::vector<LocalProofreadingCandidate> candidates(const GeneratedProofreadingReview& review);
std::vector<LocalProofreadingCandidate> candidates(const CompactProofreadingReview& review);
QString compactReason(const QString& original, const QString& replacement);

// Sentence replies to numbered entries: a focused review's lists in the order articles,
// possessives, agreement, other.
std::vector<SentenceEntry> entries(const SentenceProofreadingReview& review);
std::vector<SentenceEntry> entries(const FocusedGrammarReview& review);
std::vector<SentenceEntry> entries(const OwnershipProofreadingReview& review);

// Parses the plain-text JSON reply: {"edits": [{"original", "replacement", "category"}...]},
// at most eight edits, nothing else. A broken shape fails with InvalidModelResponse
// "malformedContract"; a value of the wrong kind with json::DecodingError.
std::vector<LocalProofreadingCandidate> decodeTransformationResponse(const QString& text);

} // namespace mirefell::OnDeviceProofreading
