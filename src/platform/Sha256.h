#pragma once

// SHA-256 through libcrypto, which is about twice as fast as QCryptographicHash where the CPU
// has no SHA instructions (a large asset import takes three digests of the whole file).

#include <QByteArray>

#include <memory>

namespace mirefell {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void addData(const char* data, qsizetype size);
    void addData(const QByteArray& data) { addData(data.constData(), data.size()); }
    // The 32-byte digest of everything added, or empty when libcrypto failed; the hash is spent
    // afterwards.
    QByteArray result();

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

} // namespace mirefell
