#include "platform/ondevice/OnDeviceModel.h"

#include "platform/ondevice/GenerationSchema.h"

#include <QMutex>

namespace mirefell {

const char* OnDeviceModelError::what() const noexcept
{
    if (m_what.empty())
        m_what = "on-device model error " + std::to_string(int(m_kind)) + ": " + m_detail.toStdString();
    return m_what.c_str();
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
        co_return QString();
    }
    QCoro::Task<json::Json> respond(QString, QString, GenerationSchema, OnDeviceGenerationOptions, CancelToken) override
    {
        throw OnDeviceModelError(OnDeviceModelError::Kind::assetsUnavailable, QStringLiteral("no model chosen"));
        co_return json::Json();
    }
};

std::shared_ptr<OnDeviceModel>& sharedOnDeviceModelSlot()
{
    static std::shared_ptr<OnDeviceModel> slot = std::make_shared<AbsentOnDeviceModel>();
    return slot;
}

} // namespace

OnDeviceModel::~OnDeviceModel() = default;

OnDeviceModel& OnDeviceModel::shared()
{
    return *sharedOnDeviceModelSlot();
}

void OnDeviceModel::setShared(std::shared_ptr<OnDeviceModel> model)
{
    if (!model)
        model = std::make_shared<AbsentOnDeviceModel>();
    sharedOnDeviceModelSlot() = std::move(model);
}

QCoro::Task<int> OnDeviceModel::tokenCount(QString, CancelToken)
{
    throw OnDeviceModelError(OnDeviceModelError::Kind::unsupportedCapability, QStringLiteral("no token counting"));
    co_return 0;
}

QCoro::Task<int> OnDeviceModel::tokenCount(const GenerationSchema& schema, CancelToken cancel)
{
    QString text = QString::fromUtf8(schema.jsonSchemaText());
    auto counting = tokenCount(std::move(text), std::move(cancel));
    co_return co_await std::move(counting);
}

void OnDeviceModel::setAvailability(OnDeviceAvailability availability)
{
    if (availability == m_availability)
        return;
    m_availability = availability;
    emit availabilityChanged(availability);
}

} // namespace mirefell
