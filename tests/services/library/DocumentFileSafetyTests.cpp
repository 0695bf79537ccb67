// The library's files against what happens around them: a lock left behind by a killed
// process, a file changed by another program, a version the history cannot keep, and a file
// too large for the readers. Real files in temporary folders, through the library the
// application builds.
#include "models/writing/DocumentCodec.h"
#include "platform/Uuid.h"
#include "services/library/DocumentManager.h"
#include "support/LibraryTestSupport.h"
#include "support/TestFolders.h"
#include "services/library/RevisionRestorer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace mirefell;
using mirefell::test::awaitResult;
using mirefell::test::pumpUntil;

namespace document_file_safety_tests {

class DocumentFileSafetyTest : public test::LibraryTest {
protected:
    QString history() const { return root.filePath(QStringLiteral("history")); }

    std::unique_ptr<DocumentManager> makeWithHistory(const QString& folder)
    {
        DocumentManager::Options options = libraryOptions();
        options.revisionSnapshotsDirectory = folder;
        auto library = std::make_unique<DocumentManager>(std::move(options));
        library->setAutoSaveEnabled(false);
        return library;
    }

    static void setText(DocumentManager& library, const QString& text)
    {
        library.editCurrentDocument([&](WritingDocument& d) { d.content = AttributedString(text); });
        library.markDocumentModified();
    }

    // Waits until the queued revisions are written and their outcome has reached the library.
    static void drain(DocumentManager& library)
    {
        if (auto* store = library.revisions().revisionSnapshots())
            store->drain().waitForFinished();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    static QStringList historyTexts(DocumentManager& library, const QUuid& id)
    {
        QStringList texts;
        for (const auto& snapshot : awaitResult(library.revisions().revisionHistory(id)).valueOr(std::vector<RevisionSnapshotStore::Snapshot>{}))
            texts << snapshot.text;
        return texts;
    }

    QString fileOf(const WritingDocument& document) const
    {
        return local() + u'/' + Uuid::canonical(document.id) + QStringLiteral(".rtf");
    }
};

// Where another process of ours looks for the lock of a path (the runtime folder).
QString lockFileOf(const QString& path)
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    const QFileInfo info(path);
    const QString key = QDir(QFileInfo(info.absolutePath()).canonicalFilePath()).filePath(info.fileName());
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QDir(base).filePath(QStringLiteral("mirefell-locks/") + QString::fromLatin1(hash.left(40))
                               + QStringLiteral(".lock"));
}

} // namespace document_file_safety_tests

using namespace document_file_safety_tests;

// A kill during a revision write leaves an empty lock file behind. The next saves still keep
// their versions, so a later restore finds them.
TEST_F(DocumentFileSafetyTest, ALockLeftByAKilledProcessDoesNotStopVersionsBeingKept)
{
    auto library = makeWithHistory(history());
    const WritingDocument document = savedDocument(*library, QStringLiteral("First draft."));
    drain(*library);
    const QString nextSnapshot = history() + u'/' + Uuid::canonical(document.id) + u'/'
                                 + RevisionSnapshotStore::fileName(2);
    const QString lock = lockFileOf(nextSnapshot);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(lock).absolutePath()));
    ASSERT_TRUE(test::writeFile(lock, QByteArray()));

    setText(*library, QStringLiteral("Second draft."));
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));
    drain(*library);
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(historyTexts(*library, document.id),
              (QStringList{QStringLiteral("First draft."), QStringLiteral("Second draft.")}));
    EXPECT_FALSE(library->showError()) << library->errorMessage().toStdString();
}

// A version the history cannot keep is told to the author, once, not at every save.
TEST_F(DocumentFileSafetyTest, AVersionTheHistoryCannotKeepIsToldOnce)
{
    // The history's folder cannot be made: a file stands where its parent should be.
    const QString blocker = root.filePath(QStringLiteral("blocker"));
    ASSERT_TRUE(test::writeFile(blocker, "not a folder"));
    auto library = makeWithHistory(blocker + QStringLiteral("/history"));
    int shown = 0;
    QObject::connect(library.get(), &DocumentManager::errorChanged, [&] { shown += library->showError() ? 1 : 0; });

    savedDocument(*library, QStringLiteral("Kept on disk."));
    drain(*library);
    ASSERT_TRUE(pumpUntil([&] { return library->showError(); }, 5000));
    EXPECT_TRUE(library->errorMessage().contains(QStringLiteral("could not be kept in its version history")))
        << library->errorMessage().toStdString();
    EXPECT_EQ(test::LibraryTest::fileText(fileOf(*library->currentDocument())), QStringLiteral("Kept on disk."));

    library->setShowError(false);
    setText(*library, QStringLiteral("Kept on disk again."));
    ASSERT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));
    drain(*library);
    EXPECT_FALSE(library->showError());
    EXPECT_EQ(shown, 1);
}

// Another program changed the open document's file. The next save keeps that version in the
// history before it replaces it, and says so; without a history the file is left as it is.
TEST_F(DocumentFileSafetyTest, AFileChangedByAnotherProgramIsKeptBeforeASaveReplacesIt)
{
    struct Case {
        const char* name;
        bool withHistory;
    };
    for (const Case& c : {Case{"with history", true}, Case{"without history", false}}) {
        SCOPED_TRACE(c.name);
        QDir(local()).removeRecursively();
        QDir(history()).removeRecursively();
        DocumentManager::Options options = libraryOptions();
        if (c.withHistory)
            options.revisionSnapshotsDirectory = history();
        DocumentManager library(std::move(options));
        library.setAutoSaveEnabled(false);
        const WritingDocument document = savedDocument(library, QStringLiteral("Mine, first."));
        drain(library);

        const QByteArray theirs("{\\rtf1\\ansi Theirs, from another program.}");
        ASSERT_TRUE(test::writeFile(fileOf(document), theirs));
        setText(library, QStringLiteral("Mine, second."));
        const bool saved = QCoro::waitFor(library.saveCurrentDocument(false));
        drain(library);

        if (c.withHistory) {
            EXPECT_TRUE(saved);
            EXPECT_EQ(test::LibraryTest::fileText(fileOf(document)), QStringLiteral("Mine, second."));
            EXPECT_EQ(historyTexts(library, document.id),
                      (QStringList{QStringLiteral("Mine, first."), QStringLiteral("Theirs, from another program."),
                                   QStringLiteral("Mine, second.")}));
            EXPECT_TRUE(library.errorMessage().contains(QStringLiteral("changed by another program")))
                << library.errorMessage().toStdString();
            // The save went through: news, not a failure.
            EXPECT_EQ(library.errorKind(), DocumentManager::FailureKind::information);
        } else {
            EXPECT_FALSE(saved);
            EXPECT_EQ(test::readFile(fileOf(document)), theirs);
            EXPECT_TRUE(library.hasUnsavedChanges());
            EXPECT_TRUE(library.errorMessage().contains(QStringLiteral("could not be kept in the version history")))
                << library.errorMessage().toStdString();
            EXPECT_NE(library.errorKind(), DocumentManager::FailureKind::information);
        }
        EXPECT_TRUE(library.showError());
    }
}

// A file named like a library document but larger than the readers take is left unread: the
// library lists it not, and the author is told why.
TEST_F(DocumentFileSafetyTest, AFileTooLargeForTheReadersIsRefusedBeforeItIsRead)
{
    ASSERT_TRUE(QDir().mkpath(local()));
    const QUuid id = QUuid::createUuid();
    QFile huge(local() + u'/' + Uuid::canonical(id) + QStringLiteral(".txt"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(documentcodec::maximumFileBytes + 1)); // sparse: no disk space used
    huge.close();

    QElapsedTimer timer;
    timer.start();
    auto library = makeWithHistory(history());
    EXPECT_LT(timer.elapsed(), 3000);
    for (const WritingDocument& listed : library->documentCatalog())
        EXPECT_NE(listed.id, id);
    ASSERT_TRUE(library->showError());
    EXPECT_TRUE(library->errorMessage().contains(QStringLiteral("larger than"))) << library->errorMessage().toStdString();
    EXPECT_TRUE(library->errorMessage().contains(Uuid::canonical(id))) << library->errorMessage().toStdString();
    EXPECT_FALSE(library->document(Uuid::canonical(id)).has_value());
}
