/*
 * Feeds data into one libcrypto digest context, where a null context stands for failure: once
 * creating, initialising or updating it fails, later additions do nothing and the result is empty.
 */
#include "platform/Sha256.h"

#include <openssl/evp.h>

namespace mirefell {

struct Sha256::Context {
    EVP_MD_CTX* md = nullptr;
    ~Context() { EVP_MD_CTX_free(md); }
};

Sha256::Sha256() : m_context(std::make_unique<Context>())
{
    m_context->md = EVP_MD_CTX_new();
    if (m_context->md && EVP_DigestInit_ex(m_context->md, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(m_context->md);
        m_context->md = nullptr;
    }
}

Sha256::~Sha256() = default;

void Sha256::addData(const char* data, qsizetype size)
{
    if (m_context->md && size > 0 && EVP_DigestUpdate(m_context->md, data, std::size_t(size)) != 1) {
        EVP_MD_CTX_free(m_context->md);
        m_context->md = nullptr;
    }
}

QByteArray Sha256::result()
{
    // The buffer fits the largest digest libcrypto makes, so the length is checked before the
    // bytes are handed out.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!m_context->md || EVP_DigestFinal_ex(m_context->md, digest, &length) != 1 || length != 32)
        return {};
    return QByteArray(reinterpret_cast<const char*>(digest), int(length));
}

} // namespace mirefell
