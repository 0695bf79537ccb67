#include "platform/Preference.h"
#include "platform/Settings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>
#include <set>

using mirefell::Preference;
using mirefell::Settings;

// A preference reads its default when nothing or a value of another type is stored, reads
// back what it wrote, names its own changes, and leaves the stored value's type visible.
TEST(Preference, ReadsWritesAndRecognisesItsKey)
{
    auto settings = Settings::inMemory();
    const Preference<bool> flag{"flagKey", true};
    const Preference<double> number{"numberKey", 2.5};
    const Preference<QString> text{"textKey", QStringLiteral("fallback")};

    EXPECT_TRUE(flag.value(*settings));
    EXPECT_EQ(number.value(*settings), 2.5);
    EXPECT_EQ(text.value(*settings), QStringLiteral("fallback"));
    EXPECT_FALSE(flag.isStored(*settings));

    // Values of another type count as absent: a text that says no flag is not one (a text
    // "false" reads as the platform's store reads it, a false flag).
    settings->setValue(QStringLiteral("flagKey"), QStringLiteral("maybe"));
    settings->setValue(QStringLiteral("textKey"), 7);
    EXPECT_TRUE(flag.value(*settings));
    EXPECT_EQ(text.value(*settings), QStringLiteral("fallback"));
    EXPECT_TRUE(flag.isStored(*settings));
    EXPECT_EQ(flag.stored(*settings).typeId(), QMetaType::QString);
    settings->setValue(QStringLiteral("flagKey"), QStringLiteral("false"));
    EXPECT_FALSE(flag.value(*settings));
    // Whole numbers read as numbers.
    settings->setValue(QStringLiteral("numberKey"), 4);
    EXPECT_EQ(number.value(*settings), 4.0);

    QSignalSpy changes(settings.get(), &Settings::valueChanged);
    flag.setValue(*settings, false);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_TRUE(flag.is(changes.front().front().toString()));
    EXPECT_FALSE(number.is(changes.front().front().toString()));
    EXPECT_FALSE(flag.value(*settings));
    EXPECT_EQ(flag.stored(*settings).typeId(), QMetaType::Bool);

    flag.remove(*settings);
    EXPECT_FALSE(flag.isStored(*settings));
    EXPECT_TRUE(flag.value(*settings));
}

namespace {

QString withoutComments(QString text)
{
    static const QRegularExpression block(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression line(QStringLiteral("//[^\\n]*"));
    return text.remove(block).remove(line);
}

// Every source file of the application, by its path under src/, without comments.
std::map<QString, QString> applicationSources()
{
    const QDir sources(QStringLiteral(MIREFELL_FIXTURES_DIR "/../../src"));
    std::map<QString, QString> files;
    QDirIterator it(sources.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files[sources.relativeFilePath(file.fileName())] = withoutComments(QString::fromUtf8(file.readAll()));
    }
    return files;
}

} // namespace

// Each settings key is declared once, as a Preference, and its text appears nowhere else: every
// reader and writer names the preference, so a key and its default cannot drift apart.
TEST(Preference, EachSettingsKeyIsDeclaredOnceAndNamedNowhereElse)
{
    const auto files = applicationSources();
    ASSERT_GT(files.size(), 100u);
    static const QRegularExpression declaration(QStringLiteral("Preference<[^;{]*>\\s+\\w+\\{\"([^\"]+)\""));
    std::map<QString, std::set<QString>> declaredIn;
    for (const auto& [path, text] : files)
        for (const auto& match : declaration.globalMatch(text))
            declaredIn[match.captured(1)].insert(path);
    ASSERT_GT(declaredIn.size(), 60u) << "the preference groups were not found";

    // The formatting command's user info carries the submission options under the same names
    // as the settings they come from; that is a message, not a second reader of the settings.
    const QString userInfoFile = QStringLiteral("models/writing/ManuscriptSubmissionOptions.cpp");
    for (const auto& [key, declarations] : declaredIn) {
        EXPECT_EQ(declarations.size(), 1u) << key.toStdString() << " is declared more than once";
        const QString literal = u'"' + key + u'"';
        for (const auto& [path, text] : files) {
            if (declarations.contains(path) || !text.contains(literal))
                continue;
            if (path == userInfoFile && key.startsWith(QLatin1String("submission")))
                continue;
            ADD_FAILURE() << path.toStdString() << " names the settings key " << literal.toStdString()
                          << " declared in " << declarations.begin()->toStdString();
        }
    }

    // And no settings call names a key by its text.
    static const QRegularExpression literalCall(QStringLiteral(
        "(?:[Ss]ettings|[Dd]efaults|standard\\(\\))\\w*\\s*(?:\\.|->)\\s*(?:setValue|value<[^>]*>|string|object|contains|remove)"
        "\\(\\s*(?:QStringLiteral\\(|QString::fromLatin1\\(|QLatin1String\\(|u)?\""));
    for (const auto& [path, text] : files) {
        const auto match = literalCall.match(text);
        EXPECT_FALSE(match.hasMatch()) << path.toStdString() << ": " << match.captured(0).toStdString();
    }
}
