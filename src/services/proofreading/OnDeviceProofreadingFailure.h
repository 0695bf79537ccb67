#pragma once
// What on-device proofreading tells the author when it cannot finish, and how model errors are
// sorted into failure categories: the availability check before any request, the categories,
// the author-facing Failure with its texts, the two internal error records and the record of
// one attempt.

#include "services/proofreading/LocalProofreadingSource.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace mirefell {
class OnDeviceModel;
}

namespace mirefell::OnDeviceProofreading {

enum class FailureCategory {
    contextLimit,
    assetsUnavailable,
    guardrail,
    unsupportedGuide,
    unsupportedLanguage,
    decoding,
    rateLimited,
    concurrentRequest,
    refusal,
    cancellation,
    timeout,
    unsupportedCapability,
    unknown,
};
QString toRaw(FailureCategory category);
std::optional<FailureCategory> failureCategoryFromRaw(const QString& raw);
const std::vector<FailureCategory>& allFailureCategories();

// The texts of an unavailable model.
QString notEnabledText();   // no model chosen
QString notReadyText();     // the model is loading
QString unavailableText();  // any other reason
QString modelUnavailableText(); // the model's assets went missing during a request

class Failure final : public std::exception {
public:
    enum class Kind { unavailable, partial, selectionTooLong, generationFailed };

    static Failure unavailable(QString message);
    static Failure partial(std::vector<LocalProofreadingSuggestion> suggestions);
    static Failure selectionTooLong();
    static Failure generationFailed();

    Kind kind() const { return m_kind; }
    // The unavailable message (empty for the other kinds).
    const QString& message() const { return m_message; }
    // The suggestions that could still be made (partial only).
    const std::vector<LocalProofreadingSuggestion>& suggestions() const { return m_suggestions; }
    // The text shown to the author.
    QString description() const;
    const char* what() const noexcept override;

private:
    Failure(Kind kind, QString message, std::vector<LocalProofreadingSuggestion> suggestions);

    Kind m_kind;
    QString m_message;
    std::vector<LocalProofreadingSuggestion> m_suggestions;
    mutable std::string m_what;
};

// A reply that breaks the contract of its structure, with the reason as a fixed word.
class InvalidModelResponse final : public std::exception {
public:
    explicit InvalidModelResponse(QString reason) : m_reason(std::move(reason)) {}
    const QString& reason() const { return m_reason; }
    const char* what() const noexcept override;

private:
    QString m_reason;
    mutable std::string m_what;
};

// Carries a failed attempt's error with its category to the retry decision; never reaches a
// caller of the entry points.
class ReportedFailure final : public std::exception {
public:
    ReportedFailure(std::exception_ptr underlying, FailureCategory category)
        : m_underlying(std::move(underlying)), m_category(category)
    {
    }
    const std::exception_ptr& underlying() const { return m_underlying; }
    FailureCategory category() const { return m_category; }
    const char* what() const noexcept override { return "reported proofreading failure"; }

private:
    std::exception_ptr m_underlying;
    FailureCategory m_category;
};

// The record of one attempt.
struct Diagnostic {
    double budgetMilliseconds = 0;
    double generationMilliseconds = 0;
    std::optional<FailureCategory> failure;
    bool reusedTokenBudget = false;
    std::optional<QString> errorType;
    std::optional<int> decodingOutputBytes;
    std::optional<bool> decodingWasJSON;
    int generationAttempts = 0;
    std::vector<FailureCategory> attemptFailures;
    int suppressedModelSuggestions = 0;
    int generatedModelEdits = 0;
    int sourceResolvedModelEdits = 0;
    int acceptedModelEdits = 0;
    std::vector<QString> invalidResponseReasons;

    bool operator==(const Diagnostic&) const = default;
};

// One diagnostic for a run of attempts: times, counts and generations summed, `failure` the
// run's category (none when it succeeded), reuse only when every attempt reused (none with no
// attempt), the raw-reply facts and the error type from the last attempt that set them,
// failures and reasons in attempt order.
Diagnostic combinedDiagnostic(const std::vector<Diagnostic>& attempts, std::optional<FailureCategory> failure);

// A monotonic duration in milliseconds.
double milliseconds(std::chrono::steady_clock::duration duration);

// Probes the model and fails with Failure::unavailable and the matching text unless it can be
// used now.
QCoro::Task<void> checkAvailability(OnDeviceModel& model);

// The category of whatever an attempt failed with; never fails.
FailureCategory failureCategory(const std::exception_ptr& error);

// The full type name of an error, for the diagnostic.
QString errorTypeName(const std::exception_ptr& error);

} // namespace mirefell::OnDeviceProofreading
