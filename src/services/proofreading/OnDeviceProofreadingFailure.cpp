/*
 * Sorts whatever a proofreading attempt failed with into a FailureCategory, supplies the messages
 * for the author and folds the records of several attempts into one. failureCategory and
 * errorTypeName take an exception_ptr, rethrow it and read the type in a handler, so they work on
 * an error after its own catch block has ended. checkAvailability is the gate before a request and
 * ends either by returning or by throwing Failure::unavailable. The category names come from one
 * table that serves both directions.
 */
#include "services/proofreading/OnDeviceProofreadingFailure.h"

#include "platform/JsonCoding.h"
#include "platform/TaskScope.h"
#include "platform/ondevice/OnDeviceModel.h"

#include <QCoreApplication>

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

namespace mirefell::OnDeviceProofreading {

namespace {

struct FailureCategoryName {
    FailureCategory category;
    const char* raw;
};

// A category added to the enum without a row here would be written as "unknown", and reading that
// back would give FailureCategory::unknown instead of the category that was stored.
constexpr FailureCategoryName failureCategoryNames[] = {
    {FailureCategory::contextLimit, "contextLimit"},
    {FailureCategory::assetsUnavailable, "assetsUnavailable"},
    {FailureCategory::guardrail, "guardrail"},
    {FailureCategory::unsupportedGuide, "unsupportedGuide"},
    {FailureCategory::unsupportedLanguage, "unsupportedLanguage"},
    {FailureCategory::decoding, "decoding"},
    {FailureCategory::rateLimited, "rateLimited"},
    {FailureCategory::concurrentRequest, "concurrentRequest"},
    {FailureCategory::refusal, "refusal"},
    {FailureCategory::cancellation, "cancellation"},
    {FailureCategory::timeout, "timeout"},
    {FailureCategory::unsupportedCapability, "unsupportedCapability"},
    {FailureCategory::unknown, "unknown"},
};

QString onDeviceFailureText(const char* text)
{
    // The translation is found by this context together with the exact source text, so rewording a
    // message detaches it from its translations. Without a translation Qt returns the source text.
    return QCoreApplication::translate("OnDeviceProofreading", text);
}

FailureCategory categoryOfModelError(OnDeviceModelError::Kind kind)
{
    using Kind = OnDeviceModelError::Kind;
    // There is no default case, so a compiler that checks switches over enums can point out a Kind
    // added later.
    switch (kind) {
    case Kind::contextLimit:
        return FailureCategory::contextLimit;
    case Kind::assetsUnavailable:
        return FailureCategory::assetsUnavailable;
    case Kind::guardrail:
        return FailureCategory::guardrail;
    case Kind::refusal:
        return FailureCategory::refusal;
    case Kind::unsupportedGuide:
        return FailureCategory::unsupportedGuide;
    case Kind::unsupportedLanguage:
        return FailureCategory::unsupportedLanguage;
    case Kind::unsupportedCapability:
        return FailureCategory::unsupportedCapability;
    case Kind::decoding:
        return FailureCategory::decoding;
    case Kind::rateLimited:
        return FailureCategory::rateLimited;
    case Kind::concurrentRequest:
        return FailureCategory::concurrentRequest;
    case Kind::timeout:
        return FailureCategory::timeout;
    case Kind::other:
        break;
    }
    return FailureCategory::unknown;
}

} // namespace

QString toRaw(FailureCategory category)
{
    for (const auto& entry : failureCategoryNames)
        if (entry.category == category)
            return QString::fromLatin1(entry.raw);
    return QStringLiteral("unknown");
}

std::optional<FailureCategory> failureCategoryFromRaw(const QString& raw)
{
    for (const auto& entry : failureCategoryNames)
        if (raw == QLatin1String(entry.raw))
            return entry.category;
    // The match is case-sensitive: "contextlimit" ends here, while "unknown" is a name in the
    // table and gives FailureCategory::unknown.
    return std::nullopt;
}

const std::vector<FailureCategory>& allFailureCategories()
{
    static const std::vector<FailureCategory> all = [] {
        std::vector<FailureCategory> list;
        for (const auto& entry : failureCategoryNames)
            list.push_back(entry.category);
        return list;
    }();
    return all;
}

QString notEnabledText()
{
    return onDeviceFailureText("Turn on On-Device Model in Settings to proofread on this device.");
}

QString notReadyText()
{
    return onDeviceFailureText("The on-device model is still getting ready. Try again in a moment.");
}

QString unavailableText()
{
    return onDeviceFailureText("On-Device Model is unavailable on this device.");
}

QString modelUnavailableText()
{
    return onDeviceFailureText("The on-device model is unavailable. Check On-Device Model in System Settings and try again.");
}

// Private, so a failure is built from its parts only by the four factories below: a message comes
// only with unavailable, suggestions only with partial.
Failure::Failure(Kind kind, QString message, std::vector<LocalProofreadingSuggestion> suggestions)
    : m_kind(kind), m_message(std::move(message)), m_suggestions(std::move(suggestions))
{
}

Failure Failure::unavailable(QString message)
{
    return Failure(Kind::unavailable, std::move(message), {});
}

Failure Failure::partial(std::vector<LocalProofreadingSuggestion> suggestions)
{
    return Failure(Kind::partial, QString(), std::move(suggestions));
}

Failure Failure::selectionTooLong()
{
    return Failure(Kind::selectionTooLong, QString(), {});
}

Failure Failure::generationFailed()
{
    return Failure(Kind::generationFailed, QString(), {});
}

// Translates at each call and so follows the current language, except for the unavailable message,
// which is returned as it was passed in.
QString Failure::description() const
{
    switch (m_kind) {
    case Kind::unavailable:
        return m_message;
    case Kind::partial:
        return onDeviceFailureText(
            "This passage was not fully checked. Some suggestions are available; retry to complete proofreading.");
    case Kind::selectionTooLong:
        return onDeviceFailureText("This selection is too long for the on-device model. Select a shorter passage and try again.");
    case Kind::generationFailed:
        return onDeviceFailureText("The on-device model couldn’t complete proofreading. Please try again.");
    }
    return {};
}

const char* Failure::what() const noexcept
{
    // The returned pointer has to outlive the call, so the text is kept in the mutable m_what and
    // stays valid as long as this object does. Once cached it no longer follows a change of
    // language.
    if (m_what.empty())
        m_what = description().toStdString();
    return m_what.c_str();
}

const char* InvalidModelResponse::what() const noexcept
{
    // The reason "malformedContract" gives "invalid model response: malformedContract"; unlike
    // Failure's texts this one is not translated.
    if (m_what.empty())
        m_what = "invalid model response: " + m_reason.toStdString();
    return m_what.c_str();
}

Diagnostic combinedDiagnostic(const std::vector<Diagnostic>& attempts, std::optional<FailureCategory> failure)
{
    Diagnostic combined;
    combined.failure = failure;
    if (attempts.empty())
        return combined;
    // True is the neutral start for the && in the loop; starting from the default false would make
    // every run come out false.
    combined.reusedTokenBudget = true;
    for (const auto& attempt : attempts) {
        combined.budgetMilliseconds += attempt.budgetMilliseconds;
        combined.generationMilliseconds += attempt.generationMilliseconds;
        combined.generationAttempts += attempt.generationAttempts;
        combined.suppressedModelSuggestions += attempt.suppressedModelSuggestions;
        combined.generatedModelEdits += attempt.generatedModelEdits;
        combined.sourceResolvedModelEdits += attempt.sourceResolvedModelEdits;
        combined.acceptedModelEdits += attempt.acceptedModelEdits;
        combined.reusedTokenBudget = combined.reusedTokenBudget && attempt.reusedTokenBudget;
        // An attempt without a value leaves the earlier one in place. With generation times 900
        // and 400, reuse flags false and true, and an error type on the first attempt alone, the
        // result holds 1300, false and that first type.
        if (attempt.errorType)
            combined.errorType = attempt.errorType;
        if (attempt.decodingOutputBytes)
            combined.decodingOutputBytes = attempt.decodingOutputBytes;
        if (attempt.decodingWasJSON)
            combined.decodingWasJSON = attempt.decodingWasJSON;
        combined.attemptFailures.insert(combined.attemptFailures.end(), attempt.attemptFailures.begin(),
                                        attempt.attemptFailures.end());
        combined.invalidResponseReasons.insert(combined.invalidResponseReasons.end(),
                                               attempt.invalidResponseReasons.begin(),
                                               attempt.invalidResponseReasons.end());
    }
    return combined;
}

double milliseconds(std::chrono::steady_clock::duration duration)
{
    // The double keeps fractions: 1500 microseconds give 1.5, where whole milliseconds would give
    // 1.
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The coroutine holds only a reference to the model across its suspension, so the caller must keep
// the model alive until the task has finished.
QCoro::Task<void> checkAvailability(OnDeviceModel& model)
{
    auto probing = model.probeAvailability();
    const OnDeviceAvailability availability = co_await std::move(probing);
    switch (availability) {
    case OnDeviceAvailability::available:
        co_return;
    case OnDeviceAvailability::notEnabled:
        throw Failure::unavailable(notEnabledText());
    case OnDeviceAvailability::notReady:
        throw Failure::unavailable(notReadyText());
    case OnDeviceAvailability::other:
        break;
    }
    throw Failure::unavailable(unavailableText());
}

FailureCategory failureCategory(const std::exception_ptr& error)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so null is sorted out first.
    if (!error)
        return FailureCategory::unknown;
    try {
        std::rethrow_exception(error);
    } catch (const ReportedFailure& reported) {
        return reported.category();
    } catch (const CancellationError&) {
        return FailureCategory::cancellation;
    } catch (const TaskScopeEnded&) {
        return FailureCategory::cancellation;
    } catch (const json::DecodingError&) {
        return FailureCategory::decoding;
    } catch (const InvalidModelResponse&) {
        // A reply that breaks its contract counts as decoding, the category that allows the
        // compact retry.
        return FailureCategory::decoding;
    } catch (const OnDeviceModelError& modelError) {
        return categoryOfModelError(modelError.kind());
    } catch (const Failure& failure) {
        // Only an overlong selection has a matching category; the other three kinds become unknown
        // and so cannot start a retry.
        return failure.kind() == Failure::Kind::selectionTooLong ? FailureCategory::contextLimit
                                                                 : FailureCategory::unknown;
    } catch (...) {
        return FailureCategory::unknown;
    }
}

// A ReportedFailure is named as itself and not unwrapped, so getting the original type means
// passing its underlying() error.
QString errorTypeName(const std::exception_ptr& error)
{
    if (!error)
        return {};
    const std::type_info* type = nullptr;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // For a polymorphic type typeid gives the type actually thrown, not std::exception. The
        // type_info lives as long as the program, so the pointer can be used after the handler.
        type = &typeid(e);
    } catch (const TaskScopeEnded& e) {
        type = &typeid(e);
    } catch (...) {
        return QStringLiteral("unknown");
    }
    int status = 0;
    // The buffer comes from malloc, hence std::free below, which accepts null. If demangling
    // fails, the mangled name is returned instead.
    char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    QString name = status == 0 && demangled ? QString::fromLatin1(demangled) : QString::fromLatin1(type->name());
    std::free(demangled);
    return name;
}

} // namespace mirefell::OnDeviceProofreading
