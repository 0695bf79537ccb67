#include "platform/Settings.h"
#include "support/TestFolders.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QSize>
#include <QTimeZone>

#include <gtest/gtest.h>

using mirefell::Settings;

namespace {

struct TypedCase {
    const char* key;
    QVariant written;
    int storedType;
};

} // namespace

// Each value reads back with the type it was written with, also after a reload from disk.
TEST(Settings, ValuesKeepTheirTypeAcrossReload)
{
    mirefell::test::TemporaryDataFolder folder;
    const QString path = folder.filePath(QStringLiteral("typed.json"));
    const QDateTime date = QDateTime(QDate(2024, 5, 1), QTime(12, 30, 15, 250), QTimeZone::utc());
    const std::vector<TypedCase> cases = {
        {"autoSaveEnabled", QVariant(true), QMetaType::Bool},
        {"falseFlag", QVariant(false), QMetaType::Bool},
        {"count", QVariant(42), QMetaType::LongLong},
        {"big", QVariant(qlonglong(1) << 53), QMetaType::LongLong},
        {"tts.speechRate", QVariant(0.5), QMetaType::Double},
        {"wholeDouble", QVariant(2.0), QMetaType::Double},
        {"name", QVariant(QStringLiteral("Mirefell ünïcode")), QMetaType::QString},
        {"numberLikeText", QVariant(QStringLiteral("1")), QMetaType::QString},
        {"blob", QVariant(QByteArray("\x00\x01\xff", 3)), QMetaType::QByteArray},
        {"when", QVariant(date), QMetaType::QDateTime},
        {"list", QVariant(QVariantList{1, QStringLiteral("two"), true}), QMetaType::QVariantList},
        {"map", QVariant(QVariantMap{{QStringLiteral("a"), 1.5}}), QMetaType::QVariantMap},
    };
    {
        Settings settings(path);
        for (const auto& c : cases)
            ASSERT_TRUE(settings.setValue(QString::fromLatin1(c.key), c.written)) << c.key;
        ASSERT_TRUE(settings.sync());
    }
    Settings reloaded(path);
    for (const auto& c : cases) {
        const QVariant stored = reloaded.object(QString::fromLatin1(c.key));
        EXPECT_EQ(stored.typeId(), c.storedType) << c.key;
    }
    EXPECT_EQ(reloaded.value<bool>(QStringLiteral("autoSaveEnabled"), false), true);
    EXPECT_EQ(reloaded.value<bool>(QStringLiteral("falseFlag"), true), false);
    EXPECT_EQ(reloaded.value<int>(QStringLiteral("count"), 0), 42);
    EXPECT_EQ(reloaded.value<qlonglong>(QStringLiteral("big"), 0), qlonglong(1) << 53);
    EXPECT_DOUBLE_EQ(reloaded.value<double>(QStringLiteral("tts.speechRate"), 0), 0.5);
    EXPECT_EQ(reloaded.string(QStringLiteral("name")), QStringLiteral("Mirefell ünïcode"));
    EXPECT_EQ(reloaded.value<QByteArray>(QStringLiteral("blob"), {}), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(reloaded.value<QDateTime>(QStringLiteral("when"), {}), date);
    EXPECT_EQ(reloaded.object(QStringLiteral("list")).toList().at(1).toString(), QStringLiteral("two"));
    EXPECT_EQ(reloaded.object(QStringLiteral("list")).toList().at(2).typeId(), QMetaType::Bool);
}

// A typed read of a value stored with another type gives the caller's default, but for a
// number read as a flag (nonzero is true), as the platform's store reads it. Rules that look at
// the stored type itself (a bool versus a number) read the stored object.
TEST(Settings, TypedReadOfAnotherTypeGivesTheDefault)
{
    auto settings = Settings::inMemory();
    settings->setValue(QStringLiteral("flag"), 1);
    settings->setValue(QStringLiteral("zero"), 0);
    settings->setValue(QStringLiteral("text"), QStringLiteral("true"));
    settings->setValue(QStringLiteral("number"), 3.75);
    EXPECT_EQ(settings->value<bool>(QStringLiteral("flag"), false), true);
    EXPECT_EQ(settings->value<bool>(QStringLiteral("zero"), true), false);
    EXPECT_EQ(settings->value<bool>(QStringLiteral("number"), false), true);
    EXPECT_EQ(settings->object(QStringLiteral("flag")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(settings->value<bool>(QStringLiteral("text"), false), true); // text reads as a flag too
    EXPECT_EQ(settings->value<QString>(QStringLiteral("number"), QStringLiteral("none")), QStringLiteral("none"));
    EXPECT_EQ(settings->value<int>(QStringLiteral("number"), 0), 3);
    EXPECT_EQ(settings->value<int>(QStringLiteral("missing"), 7), 7);
    EXPECT_FALSE(settings->contains(QStringLiteral("missing")));
}

// A flag written by hand as text reads as the platform's store reads it; text that says
// neither gives the caller's default.
TEST(Settings, TextReadsAsAFlagAsThePlatformReadsIt)
{
    const struct {
        const char* text;
        bool withDefaultFalse;
        bool withDefaultTrue;
    } cases[] = {
        {"YES", true, true},   {"yes", true, true},     {"true", true, true},   {"TRUE", true, true},
        {"1", true, true},     {" 1 ", true, true},     {"-2", true, true},     {"NO", false, false},
        {"false", false, false}, {"0", false, false},   {"", false, true},      {"maybe", false, true},
        {"1.5", false, true},  {"Y", false, true},
    };
    auto settings = Settings::inMemory();
    for (const auto& c : cases) {
        settings->setValue(QStringLiteral("flag"), QString::fromUtf8(c.text));
        EXPECT_EQ(settings->value<bool>(QStringLiteral("flag"), false), c.withDefaultFalse) << c.text;
        EXPECT_EQ(settings->value<bool>(QStringLiteral("flag"), true), c.withDefaultTrue) << c.text;
    }
}

TEST(Settings, ChangesAndRemovalsSignalTheKeyOnce)
{
    auto settings = Settings::inMemory();
    QSignalSpy spy(settings.get(), &Settings::valueChanged);
    settings->setValue(QStringLiteral("a.b"), 1);
    settings->setValue(QStringLiteral("a.b"), 1);   // unchanged: no signal
    settings->setValue(QStringLiteral("a.b"), 1.0); // same number, other type: a change
    settings->remove(QStringLiteral("a.b"));
    settings->remove(QStringLiteral("a.b"));        // already gone: no signal
    ASSERT_EQ(spy.count(), 3);
    for (const auto& args : spy)
        EXPECT_EQ(args.at(0).toString(), QStringLiteral("a.b"));
    EXPECT_FALSE(settings->contains(QStringLiteral("a.b")));
    EXPECT_FALSE(settings->setValue(QStringLiteral("x"), QVariant::fromValue(QSize(1, 1))));
}

// Writes are coalesced until the event loop turns, then land on disk.
TEST(Settings, WritesLandAfterTheEventLoopTurns)
{
    mirefell::test::TemporaryDataFolder folder;
    const QString path = folder.filePath(QStringLiteral("later.json"));
    Settings settings(path);
    settings.setValue(QStringLiteral("k"), QStringLiteral("v"));
    settings.setValue(QStringLiteral("k2"), 2);
    QCoreApplication::processEvents();
    Settings other(path);
    EXPECT_EQ(other.string(QStringLiteral("k")), QStringLiteral("v"));
    EXPECT_EQ(other.value<int>(QStringLiteral("k2"), 0), 2);
}

// A damaged file loses only what is damaged; an unreadable file is kept aside, not destroyed.
TEST(Settings, DamagedFilesKeepWhatCanBeRead)
{
    mirefell::test::TemporaryDataFolder folder;
    const QString path = folder.filePath(QStringLiteral("damaged.json"));
    mirefell::test::writeFile(path, R"({"version":1,"values":{
        "good":{"type":"string","value":"kept"},
        "bad":{"type":"bool","value":"yes"},
        "unknown":{"type":"colour","value":1}}})");
    {
        Settings settings(path);
        EXPECT_EQ(settings.string(QStringLiteral("good")), QStringLiteral("kept"));
        EXPECT_FALSE(settings.contains(QStringLiteral("bad")));
        EXPECT_FALSE(settings.contains(QStringLiteral("unknown")));
    }

    const QByteArray garbage = "{not json";
    mirefell::test::writeFile(path, garbage);
    {
        Settings settings(path);
        EXPECT_TRUE(settings.keys().isEmpty());
        settings.setValue(QStringLiteral("fresh"), true);
        ASSERT_TRUE(settings.sync());
    }
    EXPECT_EQ(mirefell::test::readFile(path + QStringLiteral(".unreadable")), garbage);
    EXPECT_TRUE(Settings(path).value<bool>(QStringLiteral("fresh"), false));
}

// Every write leaves a copy of itself; a settings file damaged by something else is read from
// that copy, and the loss is reported. Without a readable copy the settings start over, and
// that is reported too. A file removed on purpose is not brought back.
TEST(Settings, AnUnreadableFileIsRestoredFromTheLastGoodWrite)
{
    mirefell::test::TemporaryDataFolder folder;
    const QString path = folder.filePath(QStringLiteral("settings.json"));
    {
        Settings settings(path);
        EXPECT_EQ(settings.loadIssue(), Settings::LoadIssue::none);
        settings.setValue(QStringLiteral("hasCompletedOnboarding"), true);
        settings.setValue(QStringLiteral("documentCatalog"), QByteArray("titles"));
        ASSERT_TRUE(settings.sync());
    }
    const QByteArray garbage = "{\"values\": garbage";
    mirefell::test::writeFile(path, garbage);
    {
        Settings settings(path);
        EXPECT_EQ(settings.loadIssue(), Settings::LoadIssue::restoredFromBackup);
        EXPECT_TRUE(settings.value<bool>(QStringLiteral("hasCompletedOnboarding"), false));
        EXPECT_EQ(settings.value<QByteArray>(QStringLiteral("documentCatalog"), {}), QByteArray("titles"));
    }
    EXPECT_EQ(mirefell::test::readFile(path + QStringLiteral(".unreadable")), garbage);
    // The damaged file was written over with what was restored.
    EXPECT_EQ(Settings(path).loadIssue(), Settings::LoadIssue::none);
    EXPECT_TRUE(Settings(path).value<bool>(QStringLiteral("hasCompletedOnboarding"), false));

    mirefell::test::writeFile(path, garbage);
    mirefell::test::writeFile(path + QStringLiteral(".backup"), garbage);
    {
        Settings settings(path);
        EXPECT_EQ(settings.loadIssue(), Settings::LoadIssue::reset);
        EXPECT_TRUE(settings.keys().isEmpty());
    }

    Settings(path).setValue(QStringLiteral("kept"), true);
    QFile::remove(path);
    Settings removed(path);
    EXPECT_EQ(removed.loadIssue(), Settings::LoadIssue::none);
    EXPECT_FALSE(removed.contains(QStringLiteral("kept")));
}

// A file an author writes by hand holds plain JSON values, with or without the "values" wrapper;
// each keeps the type its JSON gives it.
TEST(Settings, HandWrittenPlainValuesAreRead)
{
    mirefell::test::TemporaryDataFolder folder;
    const QString flat = folder.filePath(QStringLiteral("flat.json"));
    mirefell::test::writeFile(flat, R"({"appearanceMode":"dark","autoSaveEnabled":false,"autoSaveInterval":2.5,
        "revisionHistoryMaximumCount":20,"list":["a",1],"nothing":null})");
    Settings settings(flat);
    EXPECT_EQ(settings.string(QStringLiteral("appearanceMode")), QStringLiteral("dark"));
    EXPECT_EQ(settings.object(QStringLiteral("autoSaveEnabled")).typeId(), QMetaType::Bool);
    EXPECT_FALSE(settings.value<bool>(QStringLiteral("autoSaveEnabled"), true));
    EXPECT_EQ(settings.object(QStringLiteral("autoSaveInterval")).typeId(), QMetaType::Double);
    EXPECT_EQ(settings.object(QStringLiteral("revisionHistoryMaximumCount")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(settings.object(QStringLiteral("list")).toList().size(), 2);
    EXPECT_FALSE(settings.contains(QStringLiteral("nothing")));
    EXPECT_FALSE(QFile::exists(flat + QStringLiteral(".unreadable")));

    const QString wrapped = folder.filePath(QStringLiteral("wrapped.json"));
    mirefell::test::writeFile(wrapped, R"({"version":1,"values":{"appearanceMode":"light",
        "tagged":{"type":"integer","value":3}}})");
    Settings mixed(wrapped);
    EXPECT_EQ(mixed.string(QStringLiteral("appearanceMode")), QStringLiteral("light"));
    EXPECT_EQ(mixed.value<int>(QStringLiteral("tagged"), 0), 3);
}

TEST(Settings, NamedSuitesAreSeparateFilesInTheConfigFolder)
{
    mirefell::test::TemporaryDataFolder folder;
    auto one = Settings::suite(QStringLiteral("suite-one"));
    auto two = Settings::suite(QStringLiteral("suite-two"));
    EXPECT_TRUE(one->filePath().startsWith(folder.configHome()));
    one->setValue(QStringLiteral("shared"), 1);
    two->setValue(QStringLiteral("shared"), 2);
    ASSERT_TRUE(one->sync());
    ASSERT_TRUE(two->sync());
    EXPECT_EQ(Settings::suite(QStringLiteral("suite-one"))->value<int>(QStringLiteral("shared"), 0), 1);
    EXPECT_EQ(Settings::suite(QStringLiteral("suite-two"))->value<int>(QStringLiteral("shared"), 0), 2);
}
