#include "platform/keychain/SecretStore.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include <QPointer>

namespace mirefell {

namespace {

// The application's items share one collection name in the Secret Service; each item is told
// apart by its identifier, given as both the service and the account.
class QtKeychainSecretStore final : public SecretStore {
public:
    QCoro::Task<ReadResult> read(QString item) override
    {
        auto* job = new QKeychain::ReadPasswordJob(item);
        prepare(job, item);
        job->start();
        co_await qCoro(job, &QKeychain::Job::finished);
        ReadResult result;
        switch (job->error()) {
        case QKeychain::NoError:
            result = {Status::success, job->binaryData()};
            break;
        case QKeychain::EntryNotFound:
            result.status = Status::notFound;
            break;
        default:
            result.status = Status::failed;
        }
        job->deleteLater();
        co_return result;
    }

    QCoro::Task<Status> write(QString item, QByteArray data) override
    {
        auto* job = new QKeychain::WritePasswordJob(item);
        prepare(job, item);
        // The item holds the value's own UTF-8 text, so any other keyring reader shows the key
        // itself. Items written earlier as base64 (marked so in their attributes) still read
        // back decoded, which the read side handles. Only bytes that are not UTF-8 text, which
        // the keychain never writes, go in the binary form.
        const QString text = QString::fromUtf8(data);
        if (text.toUtf8() == data)
            job->setTextData(text);
        else
            job->setBinaryData(data);
        job->start();
        co_await qCoro(job, &QKeychain::Job::finished);
        const auto error = job->error();
        job->deleteLater();
        co_return error == QKeychain::NoError ? Status::success : Status::failed;
    }

    QCoro::Task<Status> remove(QString item) override
    {
        auto* job = new QKeychain::DeletePasswordJob(item);
        prepare(job, item);
        job->start();
        co_await qCoro(job, &QKeychain::Job::finished);
        const auto error = job->error();
        job->deleteLater();
        if (error == QKeychain::NoError)
            co_return Status::success;
        if (error == QKeychain::EntryNotFound)
            co_return Status::notFound;
        co_return Status::failed;
    }

private:
    static void prepare(QKeychain::Job* job, const QString& item)
    {
        job->setAutoDelete(false);
        job->setInsecureFallback(false);
        job->setKey(item);
    }
};

} // namespace

std::shared_ptr<SecretStore> SecretStore::system()
{
    static const auto store = std::make_shared<QtKeychainSecretStore>();
    return store;
}

QCoro::Task<SecretStore::ReadResult> InMemorySecretStore::read(QString item)
{
    ++m_operations;
    if (m_unavailable)
        co_return ReadResult{Status::failed, {}};
    const auto it = m_items.find(item);
    if (it == m_items.end())
        co_return ReadResult{Status::notFound, {}};
    co_return ReadResult{Status::success, it->second};
}

QCoro::Task<SecretStore::Status> InMemorySecretStore::write(QString item, QByteArray data)
{
    ++m_operations;
    if (m_unavailable)
        co_return Status::failed;
    m_items[item] = data;
    co_return Status::success;
}

QCoro::Task<SecretStore::Status> InMemorySecretStore::remove(QString item)
{
    ++m_operations;
    if (m_unavailable)
        co_return Status::failed;
    co_return m_items.erase(item) ? Status::success : Status::notFound;
}

std::optional<QByteArray> InMemorySecretStore::get(const QString& item) const
{
    const auto it = m_items.find(item);
    if (it == m_items.end())
        return std::nullopt;
    return it->second;
}

} // namespace mirefell
