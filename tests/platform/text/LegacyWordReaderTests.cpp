#include "platform/text/LegacyWordReader.h"
#include "platform/text/RtfWriter.h"

#include "support/CompoundFiles.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include "support/OutsideReaders.h"

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

// A real Word 97-2003 file, written by LibreOffice from RTF of ours.
QByteArray makeDocFile(const AttributedString& text)
{
    QTemporaryDir dir;
    const QString rtf = dir.filePath("source.rtf");
    test::writeFile(rtf, RtfWriter::write(text));
    test::runLibreOffice({"--convert-to", "doc:MS Word 97", "--outdir", dir.path(), rtf},
                         QDir(dir.path()).filePath("source.doc"));
    return test::readFile(QDir(dir.path()).filePath("source.doc"));
}

} // namespace

TEST(LegacyWordReader, ConvertsWithLibreOfficeAndRecoversTextWithoutIt)
{
    AttributedString text("The first paragraph of an old manuscript.\nA second paragraph with enough words.");
    text.modifyAttributes({4, 5}, [](TextAttributes& a) { a.font = TextFont{"Liberation Serif", 12, true, false}; });
    const QByteArray doc = makeDocFile(text);
    ASSERT_TRUE(doc.startsWith("\xD0\xCF\x11\xE0")) << "LibreOffice did not write a .doc file";

    const auto converted = LegacyWordReader::read(doc);
    ASSERT_TRUE(converted.hasValue()) << converted.error().message.toStdString();
    EXPECT_TRUE(converted->string().startsWith(text.string()));
    EXPECT_TRUE(converted->attributes(5).font->bold);

    // The profile LibreOffice set up is kept for the next conversion; conversions at the same
    // time do not share it (the second one that finds it busy brings its own).
    EXPECT_TRUE(QFileInfo::exists(QDir(LegacyWordReader::profileFolder()).filePath("user")));
    auto first = QtConcurrent::run([&] { return LegacyWordReader::convertWithLibreOffice(doc); });
    auto second = QtConcurrent::run([&] { return LegacyWordReader::convertWithLibreOffice(doc); });
    ASSERT_TRUE(first.result().has_value());
    ASSERT_TRUE(second.result().has_value());
    EXPECT_EQ(first.result()->string(), converted->string());
    EXPECT_EQ(second.result()->string(), converted->string());

    // Without LibreOffice: the text runs of the compound file.
    const auto recovered = LegacyWordReader::recoverText(doc);
    ASSERT_TRUE(recovered.hasValue());
    EXPECT_TRUE(recovered->string().contains("The first paragraph of an old manuscript."));

    // Nothing readable is refused with the advice.
    const auto nothing = LegacyWordReader::recoverText(QByteArray());
    ASSERT_FALSE(nothing.hasValue());
    EXPECT_EQ(nothing.error(), LegacyWordReader::unreadableError());
    EXPECT_TRUE(nothing.error().message.contains("convert it to .docx"));
}

TEST(LegacyWordReader, ADocumentLibreOfficeCannotLoadCostsOneRunOfIt)
{
    // A damaged compound file: LibreOffice ends normally and writes nothing. It was run again,
    // its shared profile thrown away and set up afresh for two more runs: four runs of seconds
    // each where one gives the same answer.
    const QString real = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    ASSERT_FALSE(real.isEmpty());
    QTemporaryDir bin;
    const QString log = bin.filePath(QStringLiteral("runs.log"));
    // LibreOffice itself, behind a name that logs every start.
    test::writeFile(bin.filePath(QStringLiteral("soffice")),
                    QStringLiteral("#!/bin/sh\necho run >> '%1'\nexec '%2' \"$@\"\n").arg(log, real).toUtf8());
    QFile::setPermissions(bin.filePath(QStringLiteral("soffice")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    ASSERT_EQ(LegacyWordReader::libreOfficeExecutable(), bin.filePath(QStringLiteral("soffice")));

    const QByteArray damaged = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(4088, '\0');
    // The first conversion may set the shared profile up (a run that only restarts itself).
    EXPECT_FALSE(LegacyWordReader::convertWithLibreOffice(damaged).has_value());
    EXPECT_TRUE(QFileInfo::exists(QDir(LegacyWordReader::profileFolder()).filePath("user")));
    QFile::remove(log);
    EXPECT_FALSE(LegacyWordReader::convertWithLibreOffice(damaged).has_value());
    EXPECT_EQ(test::readFile(log).count("run"), 1);
    // Read as an import reads it, a compound file without Word's stream costs no run at all: it
    // is refused before LibreOffice and the text recovery see its bytes.
    QFile::remove(log);
    const auto read = LegacyWordReader::read(damaged);
    qputenv("PATH", path);
    EXPECT_EQ(test::readFile(log).count("run"), 0);
    ASSERT_FALSE(read.hasValue());
    EXPECT_EQ(read.error(), LegacyWordReader::notAWordDocumentError());
}

// The text recovery tries RTF, then the runs of a compound file, then the bytes as UTF-8 or
// Windows-1252 text; a compound file whose scan finds nothing, Word's stream or not, falls through
// to the text decoding.
TEST(LegacyWordReader, RecoveryTriesRtfThenTheCompoundScanThenPlainText)
{
    const QString sentence = QStringLiteral("A harbour town where the fog never lifted before noon.");
    const QByteArray runs = QByteArray(2, '\0') + sentence.toLatin1() + QByteArray(2, '\0');
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<QString> text; // none: refused with the advice
    };
    const QByteArray header("\xD0\xCF\x11\xE0", 4);
    const std::vector<Case> cases{
        {"rtf", QByteArrayLiteral("{\\rtf1\\ansi Old words.}"), QStringLiteral("Old words.")},
        {"compound file with Word's stream", test::compoundFile(QStringLiteral("WordDocument"), test::wordStream(runs)),
         sentence},
        {"compound file without Word's stream", test::compoundFile(QStringLiteral("Other"), runs), sentence},
        // Bytes of 0xFC and above are text like any other byte of 0x80 and above.
        {"a run holding bytes of 0xFC and above",
         test::compoundFile(QStringLiteral("WordDocument"),
                            test::wordStream(QByteArray("\0The keeper\xFC\xFD\xFE\xFFwrote every night.\0", 34))),
         QStringLiteral("The keeper\u00FC\u00FD\u00FE\u00FFwrote every night.")},
        // No run long enough: the bytes are read as text (every byte below is a Windows-1252 one).
        {"compound file with no text runs", header + QByteArray(600, '\x01'),
         QString::fromLatin1(header) + QString(600, QChar(1))},
        {"utf-8 text", QStringLiteral("Caf\u00e9 notes").toUtf8(), QStringLiteral("Caf\u00e9 notes")},
        {"windows-1252 text", QByteArray("Caf\xE9 \x93notes\x94"), QStringLiteral("Caf\u00e9 \u201cnotes\u201d")},
        {"nothing", QByteArray(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto recovered = LegacyWordReader::recoverText(c.bytes);
        if (!c.text) {
            ASSERT_FALSE(recovered.hasValue());
            EXPECT_EQ(recovered.error(), LegacyWordReader::unreadableError());
            continue;
        }
        ASSERT_TRUE(recovered.hasValue()) << recovered.error().message.toStdString();
        EXPECT_TRUE(recovered->string().trimmed().contains(*c.text)) << recovered->string().toStdString();
    }
}

// The text recovery keeps the words of any script. The scan keeps runs of UTF-16 units as they
// are (paragraph marks included) when they hold enough text; otherwise runs of single bytes, each
// byte of 0x80 and above read as the character of the same code point, whatever share of the
// run such bytes are.
TEST(LegacyWordReader, RecoveredTextKeepsRunsOfEveryScript)
{
    const auto utf16 = [](const QString& text) {
        QByteArray bytes;
        for (QChar c : text)
            bytes += char(c.unicode() & 0xFF), bytes += char(c.unicode() >> 8);
        return bytes;
    };
    const QString russian = QStringLiteral("Глава первая. Старый маяк стоял на краю света,\rи ветер пел в его окнах всю ночь напролёт, пока смотритель считал корабли.");
    const QByteArray wide = test::compoundFile(QStringLiteral("WordDocument"),
                                               test::wordStream(QByteArray(2, '\0') + utf16(russian) + QByteArray(2, '\0')));
    const QString fromWide = LegacyWordReader::extractTextFromOLE2(wide);
    EXPECT_TRUE(fromWide.contains(russian)) << fromWide.toStdString();
    // The runs of UTF-16 units are the text as they stand, paragraph marks included.
    const auto wideText = LegacyWordReader::recoverText(wide);
    ASSERT_TRUE(wideText.hasValue());
    EXPECT_TRUE(wideText->string().contains(russian)) << wideText->string().toStdString();

    // Greek in its single-byte code page: almost every byte is 0x80 or above.
    const QByteArray greek("\xCA\xE1\xEB\xE7\xEC\xDD\xF1\xE1 \xEA\xFC\xF3\xEC\xE5, \xE7 \xE8\xDC\xEB\xE1\xF3\xF3\xE1 \xE5\xDF\xED\xE1\xE9 \xE7\xF1\xE5\xEC\xE7.");
    const QByteArray narrow = test::compoundFile(QStringLiteral("WordDocument"),
                                                 test::wordStream(QByteArray(1, '\0') + greek + QByteArray(1, '\0')));
    const QString fromNarrow = LegacyWordReader::extractTextFromOLE2(narrow);
    // Only a byte that is no text ends a run: the Greek sentence is one run, whole.
    EXPECT_TRUE(fromNarrow.split(u'\n').contains(QString::fromLatin1(greek))) << fromNarrow.toStdString();
    const auto recovered = LegacyWordReader::recoverText(narrow);
    ASSERT_TRUE(recovered.hasValue());
    EXPECT_TRUE(recovered->string().contains(QString::fromLatin1(greek)));
}
