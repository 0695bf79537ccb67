// Deleting a draft from the sidebar of the main window as the application builds it: the draft
// goes, and with it every record of its book (notes, worldbuilding, profiles, the manuscript),
// while the series bible and other books keep theirs.

#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "models/story/EntityProfile.h"
#include "models/workspace/WorkspaceNote.h"
#include "models/worldbuilding/Culture.h"
#include "models/worldbuilding/Species.h"
#include "models/writing/Manuscript.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "support/LibraryTestSupport.h"
#include "support/MessageBoxes.h"
#include "viewmodels/OnboardingManager.h"
#include "views/main/AppSidebar.h"
#include "views/main/MainShellView.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;

namespace document_deletion_tests {

// The test runs against a library folder from the base fixture and a record store held in memory.
// The members start empty, and the test body fills them in the order they depend on each other:
// library, container, then the window that is given both.
class DocumentDeletionTest : public test::LibraryFolderTest {
protected:
    // Open dialogs are rejected and their pending events handled while the window still exists.
    // The window then goes before the library and container it was given by reference.
    void TearDown() override
    {
        test::rejectVisibleDialogs();
        QApplication::processEvents();
        app.reset();
    }

    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
};

TEST_F(DocumentDeletionTest, DeleteFromTheSidebarRemovesEveryRecordOfTheBookAndNothingElse)
{
    Settings::standard().setValue(QStringLiteral("showingSidebar"), true);
    OnboardingManager::shared().completeOnboarding();
    library = std::make_unique<DocumentManager>(libraryOptions());
    auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
    ASSERT_TRUE(opened);
    container = std::move(opened.value());
    store::ModelContext& context = container->mainContext();
    // The library works on the same context the test creates its records in, so a deletion made
    // through the window shows in the fetches and pointers below.
    library->configure(&context);
    const WritingDocument doomed = library->createDocument(QStringLiteral("Harbor Lights"), false);
    const WritingDocument kept = library->createDocument(QStringLiteral("Marsh Notes"), false);
    // Records name their book by this canonical string, not by the Uuid itself. The sidebar lookup
    // and the counts need the same form.
    const QString doomedId = Uuid::canonical(doomed.id);
    const QString keptId = Uuid::canonical(kept.id);

    // The book's records of several kinds, another book's, and the series bible's (no book).
    context.create<Manuscript>(QStringLiteral("Harbor Lights"))->documentId.set(doomedId);
    context.create<WorkspaceNote>(doomedId, QStringLiteral("Tide tables"));
    context.create<Culture>(QStringLiteral("Quay Folk"))->documentId.set(doomedId);
    context.create<Species>(QStringLiteral("Gulls"))->documentId.set(doomedId);
    context.create<EntityProfile>(EntityType::character, QStringLiteral("Maren"))->documentId.set(doomedId);
    // These three pointers are kept so that each surviving record can be asked directly at the
    // end.
    auto* otherNote = context.create<WorkspaceNote>(keptId, QStringLiteral("Reeds"));
    auto* otherCulture = context.create<Culture>(QStringLiteral("Fen Folk"));
    otherCulture->documentId.set(keptId);
    // Its documentId stays unset, which is what sets a series bible record apart from a book's.
    auto* bibleCulture = context.create<Culture>(QStringLiteral("Coast Folk"));
    ASSERT_TRUE(context.save());

    app = std::make_unique<ApplicationWindow>(*library, *container, [] {});
    app->window().resize(1200, 800);
    app->window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->window()));
    AppSidebar* sidebar = app->window().shell()->sidebar();
    QTreeWidgetItem* row = nullptr;
    // The assignment inside the condition keeps the row found and ends the wait once it is not
    // null.
    ASSERT_TRUE(pumpUntil([&] { return (row = sidebar->item({AppSidebar::Selection::Kind::document, doomedId})); }));

    // Delete from the row's menu, then the confirmation's Delete button.
    bool chosen = false;
    // Queued before the menu is requested, because the context menu event does not return while
    // the menu is open. The timer fires inside that wait, which is why `chosen` can be checked
    // right after sendEvent.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            // A menu text may carry a mnemonic mark: "&Delete" is compared as "Delete".
            for (QAction* action : menu->actions())
                if (action->text().remove(u'&') == QStringLiteral("Delete")) {
                    chosen = true;
                    // The popup is closed before the action runs, so it is gone when the
                    // confirmation opens.
                    menu->close();
                    action->trigger();
                    return;
                }
            // Without a Delete entry the menu must still close, or sendEvent would keep waiting.
            // The test then fails on `chosen`.
            menu->close();
        }
    });
    QTreeWidget* list = sidebar->list();
    // visualItemRect answers in viewport coordinates, so the row is scrolled into view first and
    // the event goes to the viewport, not to the list.
    list->scrollToItem(row);
    const QPoint at = list->visualItemRect(row).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
    ASSERT_TRUE(chosen);
    QMessageBox* confirm = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        return (confirm = app->window().findChild<QMessageBox*>(QStringLiteral("DeleteDocumentConfirmation")));
    }));
    QTest::mouseClick(confirm->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] {
        return std::none_of(library->documentCatalog().begin(), library->documentCatalog().end(),
                            [&](const WritingDocument& d) { return d.id == doomed.id; });
    }));

    // The tag argument only carries the record type. A failed fetch gives -1, so it cannot pass
    // for the expected 0.
    const auto countOf = [&](auto tag, const QString& id) {
        using T = typename decltype(tag)::type;
        auto fetched = context.fetch<T>([&](const T& r) { return r.documentId() == id; });
        return fetched ? int(fetched->size()) : -1;
    };
    EXPECT_EQ(countOf(std::type_identity<Manuscript>{}, doomedId), 0);
    EXPECT_EQ(countOf(std::type_identity<WorkspaceNote>{}, doomedId), 0);
    EXPECT_EQ(countOf(std::type_identity<Culture>{}, doomedId), 0);
    EXPECT_EQ(countOf(std::type_identity<Species>{}, doomedId), 0);
    EXPECT_EQ(countOf(std::type_identity<EntityProfile>{}, doomedId), 0);
    EXPECT_FALSE(otherNote->isDeleted());
    EXPECT_FALSE(otherCulture->isDeleted());
    EXPECT_FALSE(bibleCulture->isDeleted());
    EXPECT_FALSE(library->showError()) << library->errorMessage().toStdString();
}

} // namespace document_deletion_tests
