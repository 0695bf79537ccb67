#pragma once

// Where the application's secrets live: generic password items addressed by one identifier
// (used as both service and account). The system implementation talks to the Secret Service
// through QtKeychain with the plaintext fallback switched off; tests use the in-memory one.
// Every operation is asynchronous, because the keyring answers over D-Bus and the GUI thread
// never waits for it.

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <optional>

namespace mirefell {

class SecretStore {
public:
    enum class Status { success, notFound, failed };
    struct ReadResult {
        Status status = Status::failed;
        QByteArray data;
    };

    virtual ~SecretStore() = default;
    virtual QCoro::Task<ReadResult> read(QString item) = 0;
    // Replaces the item's data, adding the item when it is missing.
    virtual QCoro::Task<Status> write(QString item, QByteArray data) = 0;
    virtual QCoro::Task<Status> remove(QString item) = 0;

    // The Secret Service through QtKeychain, never falling back to a plaintext file.
    static std::shared_ptr<SecretStore> system();
};

// Secrets kept in memory only (unit tests, previews). Counts its operations, so a test can
// tell whether a caller touched the store at all.
class InMemorySecretStore final : public SecretStore {
public:
    QCoro::Task<ReadResult> read(QString item) override;
    QCoro::Task<Status> write(QString item, QByteArray data) override;
    QCoro::Task<Status> remove(QString item) override;

    void set(const QString& item, const QByteArray& data) { m_items[item] = data; }
    std::optional<QByteArray> get(const QString& item) const;
    // Makes every following operation fail, as a locked or missing keyring would.
    void setUnavailable(bool unavailable) { m_unavailable = unavailable; }

private:
    std::map<QString, QByteArray> m_items;
    bool m_unavailable = false;
    int m_operations = 0;
};

} // namespace mirefell
