/*
 * Holds what on-device models share whatever server is behind them: the error texts, the one model
 * used by the whole application, default token counting and the availability signal. The model
 * slot is never empty: before setShared() is called, or after it is given null, it holds an absent
 * model whose requests fail with an error. Errors thrown inside the coroutines reach the caller
 * when the task is awaited.
 */
#include "platform/ondevice/OnDeviceModel.h"

#include "platform/ondevice/GenerationSchema.h"

#include <QCoreApplication>
#include <QMutex>

namespace mirefell {

// Builds the text on first use and keeps it in the error object, because the returned pointer has
// to stay valid after the call. It carries the numeric kind and the raw detail, unlike
// description(), which is worded for users.
const char* OnDeviceModelError::what() const noexcept
{
    if (m_what.empty())
        m_what = "on-device model error " + std::to_string(int(m_kind)) + ": " + m_detail.toStdString();
    return m_what.c_str();
}

// Picks a translated sentence by kind alone; the detail text is not shown. A kind without its own
// sentence falls through to the general one at the end.
QString OnDeviceModelError::description() const
{
    // Translation happens at each call, so the sentence follows the language installed at that
    // moment.
    const auto text = [](const char* source) { return QCoreApplication::translate("OnDeviceModelError", source); };
    switch (m_kind) {
    case Kind::contextLimit:
        return text("The text is too long for the On-Device Model. Try a shorter passage or a shorter question.");
    case Kind::assetsUnavailable:
        return text("The On-Device Model could not be reached. Check that the local model server is running and that "
                    "the model chosen in Settings > AI is installed.");
    case Kind::guardrail:
        return text("The On-Device Model's safety filter stopped the answer. Try rewording your request.");
    case Kind::refusal: return text("The On-Device Model declined to answer. Try rewording your request.");
    case Kind::unsupportedGuide:
        return text("The On-Device Model cannot answer in the form this feature needs. Choose another model in "
                    "Settings > AI.");
    case Kind::unsupportedLanguage:
        return text("The On-Device Model does not support the language of this text.");
    case Kind::unsupportedCapability:
        return text("The local model server does not offer what this feature needs. Choose another server or model "
                    "in Settings > AI.");
    case Kind::decoding:
        return text("The On-Device Model's answer was incomplete or not in the expected form, so it could not be "
                    "used. Try again, or choose another model in Settings > AI.");
    case Kind::rateLimited:
        return text("The local model server is receiving too many requests. Wait a moment and try again.");
    case Kind::concurrentRequest:
        return text("The On-Device Model is busy with another request. Wait for it to finish and try again.");
    case Kind::timeout:
        return text("The On-Device Model took too long to answer. Try again, or choose a smaller model in "
                    "Settings > AI.");
    case Kind::other: break;
    }
    return text("The On-Device Model could not answer. Try again.");
}

namespace {

// Stands in until the application sets its model: never available, never asked.
class AbsentOnDeviceModel final : public OnDeviceModel {
public:
    QCoro::Task<OnDeviceAvailability> probeAvailability() override { co_return OnDeviceAvailability::notEnabled; }
    QString choiceKey() const override { return QStringLiteral("none"); }
    QCoro::Task<QString> respond(QString, QString, OnDeviceGenerationOptions, CancelToken) override
    {
        throw OnDeviceModelError(OnDeviceModelError::Kind::assetsUnavailable, QStringLiteral("no model chosen"));
        // Never reached, but a co_return makes this function a coroutine. The error is therefore
        // stored in the task and thrown at the await, not at the call.
        co_return QString();
    }
    QCoro::Task<json::Json> respond(QString, QString, GenerationSchema, OnDeviceGenerationOptions, CancelToken) override
    {
        throw OnDeviceModelError(OnDeviceModelError::Kind::assetsUnavailable, QStringLiteral("no model chosen"));
        co_return json::Json();
    }
};

// A function-local static is created at first use, in a thread-safe way, so it works regardless of
// the order in which other statics are set up. The reference lets setShared() replace the content.
std::shared_ptr<OnDeviceModel>& sharedOnDeviceModelSlot()
{
    static std::shared_ptr<OnDeviceModel> slot = std::make_shared<AbsentOnDeviceModel>();
    return slot;
}

} // namespace

OnDeviceModel::~OnDeviceModel() = default;

// The reference does not keep the model alive. It should not be held across a setShared() call,
// which may destroy the model it refers to.
OnDeviceModel& OnDeviceModel::shared()
{
    return *sharedOnDeviceModelSlot();
}

// Null is replaced by the absent model, because shared() dereferences the slot without a check.
void OnDeviceModel::setShared(std::shared_ptr<OnDeviceModel> model)
{
    if (!model)
        model = std::make_shared<AbsentOnDeviceModel>();
    sharedOnDeviceModelSlot() = std::move(model);
}

// The default for a model that cannot count tokens: awaiting it throws unsupportedCapability.
QCoro::Task<int> OnDeviceModel::tokenCount(QString, CancelToken)
{
    throw OnDeviceModelError(OnDeviceModelError::Kind::unsupportedCapability, QStringLiteral("no token counting"));
    co_return 0;
}

// Counts the compact JSON text of the schema through the text overload, so a model that counts
// text can count schemas too.
QCoro::Task<int> OnDeviceModel::tokenCount(const GenerationSchema& schema, CancelToken cancel)
{
    // The text is taken before the first await, so `schema` is not needed once the coroutine is
    // suspended.
    QString text = QString::fromUtf8(schema.jsonSchemaText());
    auto counting = tokenCount(std::move(text), std::move(cancel));
    co_return co_await std::move(counting);
}

// Setting the same state again emits nothing. The member changes before the signal, so a receiver
// that reads it back sees the new state.
void OnDeviceModel::setAvailability(OnDeviceAvailability availability)
{
    if (availability == m_availability)
        return;
    m_availability = availability;
    emit availabilityChanged(availability);
}

} // namespace mirefell
