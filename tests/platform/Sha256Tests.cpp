// The libcrypto digest against the published SHA-256 vectors and against Qt's own hash over
// data fed in uneven pieces (the asset store hashes files chunk by chunk).
#include "platform/Sha256.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace mirefell;

TEST(Sha256, MatchesThePublishedVectorsAndQtsHashOverChunks)
{
    const std::pair<QByteArray, const char*> vectors[] = {
        {QByteArray(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {QByteArray("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const auto& [input, expected] : vectors) {
        Sha256 hash;
        hash.addData(input);
        EXPECT_EQ(hash.result().toHex(), QByteArray(expected)) << input.constData();
    }

    QByteArray data(1'000'003, Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char((i * 7919) % 251);
    Sha256 chunked;
    for (qsizetype at = 0, step = 1; at < data.size(); at += step, step = step * 3 + 1)
        chunked.addData(data.constData() + at, std::min(step, data.size() - at));
    EXPECT_EQ(chunked.result(), QCryptographicHash::hash(data, QCryptographicHash::Sha256));
}
