#pragma once
// Helpers the document-library tests share: the clock moved by hand, waiting for a task whose
// result has no default value, and pumping events until a condition holds.

#include "platform/Settings.h"
#include "platform/text/RtfReader.h"
#include "support/TestFolders.h"
#include "services/assets/WorkspaceAssetStore.h"
#include "services/library/DocumentManager.h"
#include "services/library/DocumentManagerOptions.h"
#include "support/ManualClock.h"
#include "support/Waiting.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QTemporaryDir>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

namespace mirefell::test {

// Waits for a task whose result has no default value.
template <class T>
T awaitResult(QCoro::Task<T>&& task)
{
    std::optional<T> result;
    QCoro::waitFor([&]() -> QCoro::Task<void> { result.emplace(co_await std::move(task)); }());
    return std::move(*result);
}

// A library in a temporary folder of its own: in-memory settings, the manual clock, a local
// documents folder, the workspace assets' files beside it and, when asked, a cloud folder.
class LibraryFolderTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    std::unique_ptr<Settings> settings = Settings::inMemory();
    ManualClock clock;
    WorkspaceAssetStore assetStore{WorkspaceAssetStore::Config{root.filePath(QStringLiteral("assets"))}};

    QString local() const { return root.filePath(QStringLiteral("local")); }
    QString cloud() const { return root.filePath(QStringLiteral("cloud")); }
    QString cloudDocuments() const { return cloud() + QStringLiteral("/Documents/LorvaneDocuments"); }
    QString cloudMetadata() const { return cloud() + QStringLiteral("/Documents/LorvaneMetadata"); }

    DocumentManager::Options libraryOptions(bool withCloud = false)
    {
        DocumentManager::Options options;
        options.userDefaults = settings.get();
        options.iCloudStorageEnabled = false;
        options.localDocumentsDirectoryOverride = local();
        if (withCloud)
            options.iCloudContainerURLOverride = cloud();
        options.clock = &clock;
        return options;
    }
};

// A library fixture with the helpers most library tests share: a library made with the
// "Unsaved Changes" answer the test chooses, and a document saved through it.
class LibraryTest : public LibraryFolderTest {
protected:
    std::function<DocumentManager::UnsavedChangesAnswer()> prompt;

    std::unique_ptr<DocumentManager> make(bool withCloud = false)
    {
        DocumentManager::Options options = libraryOptions(withCloud);
        options.unsavedChangesPrompt = [this] { return prompt ? prompt() : DocumentManager::UnsavedChangesAnswer::cancel; };
        return std::make_unique<DocumentManager>(std::move(options));
    }

    static WritingDocument textDocument(const QString& text, DocumentFormat format = DocumentFormat::rtf)
    {
        WritingDocument d(AttributedString(text), QStringLiteral("Draft"));
        d.originalFormat = format;
        return d;
    }

    // Creates, fills and saves a document; returns it as saved.
    WritingDocument savedDocument(DocumentManager& library, const QString& text,
                                  DocumentFormat format = DocumentFormat::rtf)
    {
        library.setAutoSaveEnabled(false);
        auto created = library.createDocument(QStringLiteral("Draft"), true);
        library.editCurrentDocument([&](WritingDocument& d) {
            d.content = AttributedString(text);
            d.originalFormat = format;
        });
        library.markDocumentModified();
        EXPECT_TRUE(QCoro::waitFor(library.saveCurrentDocument(false)));
        return *library.currentDocument();
    }

    static QString fileText(const QString& path)
    {
        auto text = RtfReader::read(test::readFile(path));
        return text ? text->string() : QStringLiteral("<unreadable>");
    }
};

} // namespace mirefell::test
