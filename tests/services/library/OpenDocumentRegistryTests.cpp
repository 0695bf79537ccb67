#include "services/library/OpenDocumentRegistry.h"

#include "services/library/DocumentManager.h"
#include "services/library/OpenDocument.h"
#include "support/LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace mirefell;

namespace open_document_registry_tests {

class OpenDocumentRegistryTest : public test::LibraryTest {
protected:
    void SetUp() override { library = make(); }

    // An open document of the library's own, as a pop-out window's session makes one.
    std::unique_ptr<OpenDocument> ownDocument()
    {
        return std::make_unique<OpenDocument>(OpenDocument::Services{
            &library->writer(), &library->documentSaveAs(), &clock, {}, {}, {}, {}});
    }

    std::unique_ptr<DocumentManager> library;
};

} // namespace open_document_registry_tests

using namespace open_document_registry_tests;

// Open-or-get: the second holder of an id gets the document the first one opened; the entry
// stays while anyone holds it and goes with its last holder, let go or destroyed.
TEST_F(OpenDocumentRegistryTest, OneDocumentPerIdUntilItsLastHolderGoes)
{
    OpenDocumentRegistry registry;
    const QUuid id = QUuid::createUuid();
    auto first = ownDocument();
    auto second = ownDocument();
    QObject window;
    auto popOut = std::make_unique<QObject>();

    EXPECT_EQ(&registry.open(id, *first, &window), first.get());
    EXPECT_EQ(&registry.open(id, *second, popOut.get()), first.get());
    EXPECT_EQ(registry.holders(id), (QList<QObject*>{&window, popOut.get()}));
    EXPECT_TRUE(registry.isHeldBesides(id, &window));

    registry.release(id, &window);
    EXPECT_EQ(registry.document(id), first.get());
    EXPECT_FALSE(registry.isHeldBesides(id, popOut.get()));
    popOut.reset();
    EXPECT_EQ(registry.document(id), nullptr);
    EXPECT_TRUE(registry.holders(id).isEmpty());

    // A fresh open after the last holder lists the newcomer; a gone document frees its id.
    EXPECT_EQ(&registry.open(id, *second, &window), second.get());
    second.reset();
    EXPECT_EQ(registry.document(id), nullptr);
    QObject stranger;
    EXPECT_FALSE(registry.focus(id, &stranger));
}

// A document that moves from id to id (a write gives it another) is refused an id another object
// edits (nothing changes then), and leaving an id drops the entry it edited, with whoever shared it.
TEST_F(OpenDocumentRegistryTest, TheMovingDocumentIsRefusedAnIdAnotherObjectEdits)
{
    OpenDocumentRegistry registry;
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    auto moving = ownDocument();
    auto other = ownDocument();
    QObject main;
    QObject sharer;
    QObject popOut;
    ASSERT_TRUE(registry.move(*moving, &main, QUuid(), first));
    EXPECT_EQ(&registry.open(first, *other, &sharer), moving.get());
    EXPECT_EQ(&registry.open(second, *other, &popOut), other.get());

    EXPECT_FALSE(registry.move(*moving, &main, first, second));
    EXPECT_EQ(registry.document(first), moving.get());
    EXPECT_EQ(registry.holders(first), (QList<QObject*>{&main, &sharer}));
    EXPECT_EQ(registry.holders(second), QList<QObject*>{&popOut});

    registry.release(second, &popOut);
    ASSERT_TRUE(registry.move(*moving, &main, first, second));
    EXPECT_EQ(registry.document(first), nullptr);
    EXPECT_EQ(registry.document(second), moving.get());
    ASSERT_TRUE(registry.move(*moving, &main, second, QUuid()));
    EXPECT_TRUE(registry.documentIDs().isEmpty());
}

// The main window's document follows whichever document the library opens, and a pop-out
// window asking for that id gets the same object, as the main window does for a document a
// pop-out window edits. A document held by another window is not restored in the main window.
TEST_F(OpenDocumentRegistryTest, TheMainWindowAndAPopOutShareOneDocumentPerId)
{
    OpenDocumentRegistry& registry = library->openDocuments();
    const WritingDocument first = library->createDocument(QStringLiteral("First"), true);
    const WritingDocument second = library->createDocument(QStringLiteral("Second"), false);
    ASSERT_EQ(registry.document(first.id), &library->openDocument());
    EXPECT_EQ(registry.holders(first.id), QList<QObject*>{library.get()});

    auto own = ownDocument();
    QObject popOut;
    EXPECT_EQ(&registry.open(first.id, *own, &popOut), &library->openDocument());
    QObject* raised = nullptr;
    registry.setRaise([&](QObject* holder) { raised = holder; });
    const auto refused = test::awaitResult(library->restoreActiveRevision(QUuid::createUuid().toString(), first.id));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, LibraryError::Kind::historyChanged);

    // Another document in the main window: the first one's entry goes with the object that
    // edited it (nobody else keeps it), the second one's comes with an object of its own.
    library->openDocument(second);
    ASSERT_EQ(library->currentDocument()->id, second.id);
    EXPECT_EQ(registry.document(first.id), nullptr);
    EXPECT_EQ(registry.document(second.id), &library->openDocument());

    // Held by a pop-out window: the main window opens it too, through the window's object and
    // with the text typed there, and keeps it when the window lets go.
    std::shared_ptr<OpenDocument> windows(ownDocument());
    windows->replace(first);
    windows->setContent(AttributedString(QStringLiteral("Typed in the window")), &popOut);
    windows->markModified(&popOut);
    EXPECT_EQ(registry.acquire(first.id, &popOut, [&] { return windows; }), windows);
    library->openDocument(first);
    ASSERT_EQ(library->currentDocument()->id, first.id);
    EXPECT_EQ(&library->openDocument(), windows.get());
    EXPECT_EQ(library->currentDocument()->content.string(), QStringLiteral("Typed in the window"));
    EXPECT_TRUE(library->hasUnsavedChanges());
    EXPECT_EQ(raised, nullptr);
    registry.release(first.id, &popOut);
    windows.reset();
    EXPECT_EQ(registry.document(first.id), &library->openDocument());
    EXPECT_EQ(library->currentDocument()->content.string(), QStringLiteral("Typed in the window"));
}
