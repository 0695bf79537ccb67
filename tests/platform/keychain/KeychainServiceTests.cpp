/*
 * Checks how API keys are cleaned, named, stored and read back. The first tests need no keyring:
 * they call the static key rules and run the service over an in-memory store that they can also
 * read, fill and switch off directly. The later ones go through PrefixedStore to the system
 * keyring, and use the secret-tool program to look at items from outside the service. Those need a
 * session bus, and they remove their items at the end.
 */
#include "platform/keychain/KeychainService.h"

#include <qcoro/qcorotask.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QUuid>

#include <gtest/gtest.h>

using namespace mirefell;
using Key = KeychainService::ServiceKey;

namespace {

// Runs an event loop until the task is done, so a plain test body can use the service's
// coroutines. The task is moved in because QCoro tasks cannot be copied.
template <class T>
T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

TEST(KeychainService, TheKeyRule)
{
    // White space around a key is trimmed. Empty text and text made only of bullets count as no
    // key, but bullets around a real character are left alone: "••a••" comes back whole.
    const struct {
        std::optional<QString> text;
        std::optional<QString> expected;
    } cases[] = {
        {QStringLiteral("  sk-123\n"), QStringLiteral("sk-123")},
        {QString(), std::nullopt},
        {QStringLiteral(" \n\t "), std::nullopt},
        {QStringLiteral(" ••••• "), std::nullopt},
        {QStringLiteral("••a••"), QStringLiteral("••a••")},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeychainService::normalizedAPIKey(c.text), c.expected);
    // Saved items are found by this exact string, so a changed identifier would leave existing
    // keys behind. The way back from string to key is case-sensitive.
    EXPECT_EQ(KeychainService::identifier(Key::openAICompatibleLocalAPIKey), "com.lorvane.openai-compatible-local.apikey");
    EXPECT_EQ(KeychainService::serviceKeyFromRaw("com.lorvane.gemini.apikey"), Key::gemini);
    EXPECT_FALSE(KeychainService::serviceKeyFromRaw("com.lorvane.GEMINI.apikey"));
}

TEST(KeychainService, ItemsOverAnInMemoryStore)
{
    auto store = std::make_shared<InMemorySecretStore>();
    KeychainService keychain(store);
    EXPECT_TRUE(wait(keychain.remove(Key::openAI))); // a missing item counts as removed
    // No item exists at this point, so update has to create it. The store is then read directly,
    // to show the exact item name and bytes.
    EXPECT_TRUE(wait(keychain.update("key-1", Key::openAI)));
    EXPECT_EQ(store->get("com.lorvane.openai.apikey"), QByteArray("key-1"));
    // save keeps the text exactly as given, spaces included; it does not apply the trimming rule
    // tested above.
    EXPECT_TRUE(wait(keychain.save(" raw ", Key::openAI)));
    EXPECT_EQ(wait(keychain.load(Key::openAI)), " raw ");
    // These bytes are not valid UTF-8, so the item counts as absent although the store holds
    // something under its name.
    store->set("com.lorvane.anthropic.apikey", QByteArray("\xff\xfe", 2));
    EXPECT_FALSE(wait(keychain.exists(Key::anthropic)));
    // With nothing saved the service answers with a default endpoint, and a saved one then takes
    // its place.
    EXPECT_EQ(wait(keychain.ollamaEndpoint()), "http://localhost:11434");
    EXPECT_TRUE(wait(keychain.saveOllamaEndpoint("http://studio.local:11434")));
    EXPECT_EQ(wait(keychain.ollamaEndpoint()), "http://studio.local:11434");
    // From here an unavailable store must show as a failure, even for removal, which otherwise
    // succeeds on a missing item.
    store->setUnavailable(true);
    EXPECT_FALSE(wait(keychain.load(Key::openAI)));
    EXPECT_FALSE(wait(keychain.save("x", Key::openAI)));
    EXPECT_FALSE(wait(keychain.remove(Key::openAI)));
}

TEST(KeychainService, OperationsRunOneAtATime)
{
    auto store = std::make_shared<InMemorySecretStore>();
    KeychainService keychain(store);
    // All three operations are started before any is waited for. The load can give "second" only
    // if it runs after both saves, in the order of the calls.
    auto a = keychain.save("first", Key::gemini);
    auto b = keychain.save("second", Key::gemini);
    auto c = keychain.load(Key::gemini);
    EXPECT_TRUE(wait(std::move(a)));
    EXPECT_TRUE(wait(std::move(b)));
    EXPECT_EQ(wait(std::move(c)), "second");
}

// Items under a prefix of their own, so the test never touches the author's real items.
class PrefixedStore final : public SecretStore {
public:
    // The prefix is put before the item name in each call, so the service under test works with
    // its ordinary names and does not know about it.
    explicit PrefixedStore(QString prefix) : m_prefix(std::move(prefix)) {}
    // The parameters are taken by value because a coroutine keeps its own copies across a
    // suspension, where a reference could outlive the caller's string.
    QCoro::Task<ReadResult> read(QString item) override { co_return co_await m_system->read(m_prefix + item); }
    QCoro::Task<Status> write(QString item, QByteArray data) override
    {
        co_return co_await m_system->write(m_prefix + item, data);
    }
    QCoro::Task<Status> remove(QString item) override { co_return co_await m_system->remove(m_prefix + item); }

private:
    QString m_prefix;
    std::shared_ptr<SecretStore> m_system = SecretStore::system();
};

// The real Secret Service, as scripts/test provides it (a private session bus with an unlocked
// gnome-keyring); without a session bus the test fails rather than pass unseen.
TEST(KeychainService, KeysRoundTripThroughTheSystemKeyring)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) << "no session bus: run through scripts/test";
    // A fresh UUID keeps runs apart, so items left by an interrupted run cannot affect this one.
    const QString prefix = QStringLiteral("mirefell-test-%1.").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    KeychainService keychain(std::make_shared<PrefixedStore>(prefix));
    // The é makes sure that text outside ASCII survives the trip through the keyring.
    const QString secret = QStringLiteral("sk-test-é-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    ASSERT_TRUE(wait(keychain.save(secret, Key::openAI)));
    EXPECT_EQ(wait(keychain.load(Key::openAI)), secret);
    EXPECT_TRUE(wait(keychain.update(secret + "-2", Key::openAI)));
    EXPECT_EQ(wait(keychain.load(Key::openAI)), secret + "-2");
    // As with the in-memory store, updating an item that was not saved before creates it.
    EXPECT_TRUE(wait(keychain.update("added", Key::gemini)));
    EXPECT_EQ(wait(keychain.load(Key::gemini)), "added");
    EXPECT_TRUE(wait(keychain.remove(Key::openAI)));
    EXPECT_TRUE(wait(keychain.remove(Key::gemini)));
    EXPECT_FALSE(wait(keychain.exists(Key::openAI)));
    EXPECT_TRUE(wait(keychain.remove(Key::openAI)));
}

// What another reader of the keyring (secret-tool, a passwords manager) sees of an item, and
// an item written the way earlier versions wrote keys: base64 text marked type=base64.
QString secretToolLookup(const QString& item)
{
    // Items are looked up by the attributes user and server, both set to the full item name. An
    // item that is not found gives an empty string.
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), {"lookup", "user", item, "server", item});
    tool.waitForFinished();
    return QString::fromUtf8(tool.readAllStandardOutput());
}

bool secretToolStore(const QString& item, const QByteArray& secret, const QStringList& extraAttributes)
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"),
               QStringList{"store", "--label=" + item, "user", item, "server", item} + extraAttributes);
    tool.waitForStarted();
    tool.write(secret);
    // The secret goes to the tool through its standard input. Closing the channel marks its end;
    // without that the tool would go on waiting for more.
    tool.closeWriteChannel();
    return tool.waitForFinished() && tool.exitCode() == 0;
}

TEST(KeychainService, TheSystemKeyringHoldsTheKeyAsText)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) << "no session bus: run through scripts/test";
    const QString prefix = QStringLiteral("mirefell-test-%1.").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    KeychainService keychain(std::make_shared<PrefixedStore>(prefix));
    const QString secret = QStringLiteral("sk-text-\u00e9-42");
    ASSERT_TRUE(wait(keychain.save(secret, Key::anthropic)));
    // The prefix is added by hand, since secret-tool does not pass through PrefixedStore.
    EXPECT_EQ(secretToolLookup(prefix + "com.lorvane.anthropic.apikey"), secret);
    EXPECT_TRUE(wait(keychain.update(secret + "-2", Key::anthropic)));
    EXPECT_EQ(secretToolLookup(prefix + "com.lorvane.anthropic.apikey"), secret + "-2");

    const QString oldItem = prefix + "com.lorvane.gemini.apikey";
    ASSERT_TRUE(secretToolStore(oldItem, secret.toUtf8().toBase64(), {"type", "base64"}));
    // The item holds base64 text, so getting the plain secret back shows that load followed the
    // type attribute and decoded it.
    EXPECT_EQ(wait(keychain.load(Key::gemini)), secret);

    EXPECT_TRUE(wait(keychain.remove(Key::anthropic)));
    EXPECT_TRUE(wait(keychain.remove(Key::gemini)));
    EXPECT_FALSE(wait(keychain.exists(Key::gemini)));
}

} // namespace
