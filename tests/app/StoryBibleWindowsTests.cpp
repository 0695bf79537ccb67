// The Characters and Relationships tool windows as the application builds them: opened from the
// menus, the sidebar and commands with the draft's or series' scope (one window per scope, raised
// when asked again), and an author's flows in them with keyboard and mouse: profiles added to the
// book and the bible, edited, saved and cancelled, pinned, moved and copied alone and in a batch;
// relationships added, edited, verified and deleted; the graph and the family tree.

#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "app/ToolWindowHost.h"
#include "models/story/EntityProfile.h"
#include "models/story/EntityRelationship.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/Settings.h"
#include "theme/Appearance.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/library/DocumentManager.h"
#include "services/windows/WindowScenes.h"
#include "support/MessageBoxes.h"
#include "support/RowMenus.h"
#include "support/LibraryTestSupport.h"
#include "support/StoreFile.h"
#include "support/WidgetRendering.h"
#include "viewmodels/MainWindowState.h"
#include "viewmodels/OnboardingManager.h"
#include "theme/AppTheme.h"
#include "theme/NativeChrome.h"
#include "theme/ThemeLabel.h"
#include "views/components/DividerLine.h"
#include "views/components/FilterChip.h"
#include "views/components/ShrinkingLabel.h"
#include "views/components/ZoomPanCanvas.h"
#include "views/export/DocumentNameSheet.h"
#include "views/main/AppSidebar.h"
#include "views/story/AddProfileSheet.h"
#include "views/story/AddRelationshipFromProfileSheet.h"
#include "views/story/FamilyTreeView.h"

#include <QScopeGuard>
#include <QGestureEvent>
#include <QPinchGesture>
#include "views/story/ProfileDetailView.h"
#include "views/story/ProfilesView.h"
#include "views/story/RelationshipGraphView.h"
#include "views/story/ProfileRow.h"
#include "views/story/RelationshipRow.h"
#include "views/story/RelationshipSheets.h"
#include "views/components/SegmentButton.h"
#include "views/story/RelationshipTypePicker.h"
#include "views/story/RelationshipsView.h"
#include "views/story/ScopeTransferDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWheelEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <QMouseEvent>
#include <QGroupBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;
using Kind = NavigationDestination::Kind;

namespace story_bible_windows_tests {

class StoryBibleWindowsTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
        Settings::standard().setValue(QStringLiteral("showingSidebar"), true);
        OnboardingManager::shared().completeOnboarding();
        library = std::make_unique<DocumentManager>(libraryOptions());
        library->setAutoSaveEnabled(false);
        storePath = root.filePath(QStringLiteral("store.sqlite"));
        container = test::openModelStore(storePath);
        ASSERT_TRUE(container);
        library->configure(&context());
        app = std::make_unique<ApplicationWindow>(*library, *container);
        window().resize(1200, 800);
        window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        state().handleNavigation(NavigationDestination::of(Kind::home));
        QApplication::processEvents();
        saga = context().create<WritingSeries>(QStringLiteral("Saga"));
        ASSERT_TRUE(context().save());
    }
    void TearDown() override
    {
        test::rejectVisibleDialogs();
        QApplication::processEvents();
        app.reset();
        QApplication::processEvents();
    }

    store::ModelContext& context() { return container->mainContext(); }
    MainWindow& window() { return app->window(); }
    MainWindowState& state() { return *window().appState(); }

    // A draft named through the sheet, then made book one of the saga.
    Manuscript* createBookInSaga(const QString& title)
    {
        state().requestNewDocument(std::nullopt);
        EXPECT_TRUE(pumpUntil([] { return qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget()); }, 3000));
        auto* sheet = qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget());
        if (!sheet)
            return nullptr;
        sheet->nameField()->selectAll();
        QTest::keyClicks(sheet->nameField(), title);
        QTest::keyClick(sheet->nameField(), Qt::Key_Return);
        EXPECT_TRUE(pumpUntil([&] { return library->currentDocument() && library->currentDocument()->title == title; }));
        const QString id = Uuid::canonical(library->currentDocument()->id);
        Manuscript* book = nullptr;
        EXPECT_TRUE(pumpUntil([&] {
            if (auto all = context().fetch<Manuscript>())
                for (Manuscript* m : *all)
                    if (m->documentId() == id)
                        book = m;
            return book != nullptr;
        }));
        if (!book)
            return nullptr;
        book->series = saga;
        book->seriesId = std::optional<QString>(saga->id());
        book->seriesOrder = std::optional<qint64>(1);
        EXPECT_TRUE(context().save());
        QApplication::processEvents();
        return book;
    }
    QAction* menuAction(const char* menuName, const QString& text)
    {
        auto* menu = window().menuBar()->findChild<QMenu*>(QString::fromLatin1(menuName));
        if (!menu)
            return nullptr;
        emit menu->aboutToShow();
        for (QAction* action : menu->actions())
            if (action->text().remove(u'&') == text)
                return action;
        return nullptr;
    }
    template <class T>
    T* waitForModal(int milliseconds = 3000)
    {
        T* found = nullptr;
        if (!pumpUntil([&] {
                found = qobject_cast<T*>(QApplication::activeModalWidget());
                return found != nullptr && found->isVisible();
            }, milliseconds))
            return nullptr;
        return found;
    }
    static QPushButton* button(QMessageBox* box, const QString& text)
    {
        for (QAbstractButton* b : box->buttons())
            if (b->text() == text)
                return qobject_cast<QPushButton*>(b);
        return nullptr;
    }
    // Right-clicks the row of a profile and picks an entry of its menu.
    bool pickFromRowMenu(QListView* list, const QString& rowName, const QString& entry)
    {
        return test::pickFromRowMenu(list, rowName, entry);
    }
    static void clickRow(QListView* list, const QString& rowName)
    {
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (index.data().toString().startsWith(rowName)) {
                list->scrollTo(index);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
                return;
            }
        }
        ADD_FAILURE() << "no row " << rowName.toStdString();
    }
    EntityProfile* profileNamed(const QString& name)
    {
        if (auto all = context().fetch<EntityProfile>())
            for (EntityProfile* p : *all)
                if (p->name() == name)
                    return p;
        return nullptr;
    }
    ProfilesView* openCharacters()
    {
        QAction* open = menuAction("windowMenu", QStringLiteral("Open Characters Window"));
        EXPECT_TRUE(open);
        if (!open)
            return nullptr;
        open->trigger();
        QApplication::processEvents();
        auto windows = ToolWindowHost::shared().openWindows();
        for (QWidget* w : windows)
            if (auto* view = qobject_cast<ProfilesView*>(w))
                if (view->isActiveWindow() || windows.size() >= 1)
                    return view;
        return nullptr;
    }

    // The family tree over the Characters window, for the book's characters and rooted at the
    // profile named `focusName`.
    FamilyTreeView* openFamilyTree(ProfilesView* over, const Manuscript& book, const QString& focusName)
    {
        EntityProfile* focus = profileNamed(focusName);
        EXPECT_TRUE(focus);
        auto* tree = new FamilyTreeView(context(), book.documentId(),
                                        focus ? std::optional<QString>(focus->id()) : std::nullopt, over);
        tree->setAttribute(Qt::WA_DeleteOnClose);
        tree->open();
        return waitForModal<FamilyTreeView>();
    }

    QString storePath;
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
    WritingSeries* saga = nullptr;
};

} // namespace story_bible_windows_tests

using namespace story_bible_windows_tests;

TEST_F(StoryBibleWindowsTest, EveryEntryOpensOneWindowPerScopeAndRaisesItAfterwards)
{
    ASSERT_TRUE(WindowScenes::hasContent(WindowScenes::profiles));
    ASSERT_TRUE(WindowScenes::hasContent(WindowScenes::relationships));
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    const QString bookScope = MirefellWindowScope::scope(book->documentId(), saga->id());

    // Window menu, Mirefell menu, the command, the sidebar row: one window for the draft's scope.
    menuAction("windowMenu", QStringLiteral("Open Characters Window"))->trigger();
    QWidget* characters = ToolWindowHost::shared().window(WindowScenes::profiles, bookScope);
    ASSERT_TRUE(characters);
    EXPECT_EQ(characters->windowTitle(), QStringLiteral("Characters"));
    // Its default size, unless its frame would then not fit the (small) offscreen screen.
    const QSize room = characters->screen()->availableGeometry().size();
    EXPECT_TRUE(pumpUntil([&] {
        const QMargins frame = characters->windowHandle()->frameMargins();
        return characters->size() == QSize(800, 600).boundedTo(room.shrunkBy(frame));
    })) << characters->width() << "x" << characters->height();
    menuAction("mirefellMenu", QStringLiteral("Characters"))->trigger();
    QApplication::processEvents();
    CommandCenter::shared().post(QString(CommandNames::openProfilesWindow));
    QApplication::processEvents();
    auto* sidebar = window().findChild<AppSidebar*>();
    ASSERT_TRUE(sidebar);
    QTreeWidgetItem* row = nullptr;
    for (QTreeWidgetItemIterator it(sidebar->list()); *it; ++it)
        if ((*it)->text(0) == QStringLiteral("Characters"))
            row = *it;
    ASSERT_TRUE(row);
    ASSERT_TRUE(row->flags() & Qt::ItemIsEnabled);
    sidebar->list()->scrollToItem(row);
    QTest::mouseClick(sidebar->list()->viewport(), Qt::LeftButton, {}, sidebar->list()->visualItemRect(row).center());
    QApplication::processEvents();
    EXPECT_EQ(ToolWindowHost::shared().openWindows().size(), 1u);

    // Relationships from the strip's command; the series alone gives a window of its own.
    CommandCenter::shared().post(QString(CommandNames::openRelationshipsWindow));
    QApplication::processEvents();
    EXPECT_TRUE(qobject_cast<RelationshipsView*>(ToolWindowHost::shared().window(WindowScenes::relationships, bookScope)));
    state().handleNavigation(NavigationDestination::series(saga->id()));
    ASSERT_TRUE(pumpUntil([&] { return state().selectedDestination().kind == Kind::series; }));
    state().handleNavigation(NavigationDestination::of(Kind::profiles));
    QApplication::processEvents();
    auto* seriesWindow = qobject_cast<ProfilesView*>(
        ToolWindowHost::shared().window(WindowScenes::profiles, QStringLiteral("series:") + saga->id()));
    ASSERT_TRUE(seriesWindow);
    EXPECT_EQ(seriesWindow->scopePicker()->count(), 2); // "Series Bible" and "All Referenced"
    EXPECT_EQ(ToolWindowHost::shared().openWindows().size(), 3u);
    // The Window menu lists the open tool windows.
    auto* windowMenu = window().menuBar()->findChild<QMenu*>(QStringLiteral("windowMenu"));
    emit windowMenu->aboutToShow();
    int listed = 0;
    for (QAction* action : windowMenu->actions())
        listed += action->text().remove(u'&') == QStringLiteral("Characters") ? 1 : 0;
    EXPECT_EQ(listed, 2);
}

TEST_F(StoryBibleWindowsTest, AnAuthorAddsEditsPinsAndMovesProfiles)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    auto* view = openCharacters();
    ASSERT_TRUE(view);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));

    // A profile of the book, then one of the bible (picked with the keyboard).
    QTest::mouseClick(view->addButton(), Qt::LeftButton);
    auto* sheet = waitForModal<AddProfileSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->addButton()->isEnabled());
    auto* hint = sheet->findChild<ThemeLabel*>(QStringLiteral("aliasesHint"));
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->color(), AppTheme::Colors::textSecondary);
    EXPECT_EQ(hint->font(), AppTheme::Typography::caption());
    auto* identityCaption = sheet->findChild<QLabel*>(QStringLiteral("sexGenderCaption"));
    ASSERT_TRUE(identityCaption);
    EXPECT_EQ(identityCaption->font(), AppTheme::Typography::caption());
    QTest::keyClicks(sheet->nameField(), QStringLiteral("Mira"));
    QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return profileNamed(QStringLiteral("Mira")); }));
    EXPECT_EQ(profileNamed(QStringLiteral("Mira"))->documentId(), book->documentId());
    // The book's record owns it (deleting the book deletes it); the bible's profile has no book.
    EXPECT_EQ(profileNamed(QStringLiteral("Mira"))->manuscript(), book);
    QTest::mouseClick(view->addButton(), Qt::LeftButton);
    sheet = waitForModal<AddProfileSheet>();
    ASSERT_TRUE(sheet);
    QTest::keyClicks(sheet->nameField(), QStringLiteral("Bo"));
    auto* destination = sheet->findChild<QComboBox*>(QStringLiteral("profileDestinationPicker"));
    ASSERT_TRUE(destination && destination->isVisible());
    destination->setFocus();
    QTest::keyClick(destination, Qt::Key_Down);
    EXPECT_EQ(destination->currentText(), QStringLiteral("Series Bible"));
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return profileNamed(QStringLiteral("Bo")); }));
    EXPECT_EQ(profileNamed(QStringLiteral("Bo"))->series(), saga);
    EXPECT_EQ(profileNamed(QStringLiteral("Bo"))->documentId(), std::nullopt);
    EXPECT_EQ(profileNamed(QStringLiteral("Bo"))->manuscript(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return view->list()->model()->rowCount() == 2; }));

    // Edit, then Done: each edit went into the record as it was made and stays there, and the
    // store's own saving writes it. An emptied name is refused nowhere.
    EntityProfile* mira = profileNamed(QStringLiteral("Mira"));
    view->list()->setFocus();
    view->list()->setCurrentIndex(view->list()->model()->index(1, 0)); // Mira (Bo sorts first)
    QTest::keyClick(view->list(), Qt::Key_Return);
    auto* detail = waitForModal<ProfileDetailView>();
    ASSERT_TRUE(detail);
    ASSERT_EQ(&detail->profile(), mira);
    context().setAutosaveInterval(50);
    QTest::mouseClick(detail->primaryButton(), Qt::LeftButton);
    auto* name = detail->findChild<QLineEdit*>(QStringLiteral("detailNameField"));
    ASSERT_TRUE(name);
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_EQ(mira->name(), QString());
    EXPECT_EQ(detail->windowTitle(), QString());
    EXPECT_TRUE(detail->primaryButton()->isEnabled());
    QTest::keyClicks(name, QStringLiteral("Half Made"));
    auto* status = detail->findChild<QComboBox*>(QStringLiteral("statusPicker"));
    ASSERT_TRUE(status);
    status->setFocus();
    QTest::keyClick(status, Qt::Key_Down); // Active -> Deceased
    EXPECT_EQ(mira->status(), EntityStatus::deceased);
    const int scoreBefore = mira->completenessScore();
    QTest::mouseClick(detail->doneButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !QApplication::activeModalWidget(); }));
    EXPECT_EQ(mira->name(), QStringLiteral("Half Made"));
    EXPECT_EQ(mira->status(), EntityStatus::deceased);
    EXPECT_EQ(mira->completenessScore(), scoreBefore);
    ASSERT_TRUE(pumpUntil([&] { return !context().hasChanges(); })) << "the autosave stores the edits";
    context().setAutosaveInterval(0);

    // Edit, then Save: written, completeness recomputed.
    QTest::keyClick(view->list(), Qt::Key_Return);
    detail = waitForModal<ProfileDetailView>();
    ASSERT_TRUE(detail);
    QTest::mouseClick(detail->primaryButton(), Qt::LeftButton);
    name = detail->findChild<QLineEdit*>(QStringLiteral("detailNameField"));
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Mirabel"));
    QTest::mouseClick(detail->primaryButton(), Qt::LeftButton);
    EXPECT_EQ(mira->name(), QStringLiteral("Mirabel"));
    EXPECT_GT(mira->completenessScore(), 0);
    EXPECT_FALSE(context().hasChanges());
    QTest::mouseClick(detail->doneButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !QApplication::activeModalWidget(); }));

    // Pin from the row's menu.
    ASSERT_TRUE(pickFromRowMenu(view->list(), QStringLiteral("Mirabel"), QStringLiteral("Pin")));
    EXPECT_TRUE(mira->isPinned());
    EXPECT_FALSE(context().hasChanges());

    // Move to the bible, where a "mirabel" already lives: the conflict question, "Move Anyway".
    auto* twin = context().create<EntityProfile>(EntityType::character, QStringLiteral(" mirabel"), std::nullopt);
    twin->series = saga;
    ASSERT_TRUE(context().save());
    ASSERT_TRUE(pickFromRowMenu(view->list(), QStringLiteral("Mirabel"), QStringLiteral("Move to Series Bible")));
    auto* conflict = waitForModal<QMessageBox>();
    ASSERT_TRUE(conflict);
    EXPECT_EQ(conflict->text(), QStringLiteral(" mirabel Already Exists"));
    QTest::mouseClick(button(conflict, QStringLiteral("Move Anyway")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return mira->series() == saga; }));
    EXPECT_EQ(mira->documentId(), std::nullopt);

    // A batch of three book profiles copied into the bible, one of them clashing.
    for (const char* n : {"Ana", "Cy", "Dov"})
        context().create<EntityProfile>(EntityType::character, QString::fromLatin1(n), book->documentId());
    auto* clash = context().create<EntityProfile>(EntityType::character, QStringLiteral("ana"), std::nullopt);
    clash->series = saga;
    ASSERT_TRUE(context().save());
    QTest::mouseClick(view->batchBar()->findChild<QPushButton*>(QStringLiteral("selectMultipleButton")), Qt::LeftButton);
    ASSERT_TRUE(view->state().transfers().isBatchSelecting());
    for (const char* n : {"Ana", "Cy", "Dov"})
        clickRow(view->list(), QString::fromLatin1(n));
    EXPECT_EQ(view->state().transfers().selectedIds().size(), 3);
    auto* transfer = view->batchBar()->findChild<QPushButton*>(QStringLiteral("transferSelectedButton"));
    ASSERT_TRUE(transfer->isEnabled());
    QTest::mouseClick(transfer, Qt::LeftButton);
    auto* actions = waitForModal<QMessageBox>();
    ASSERT_TRUE(actions);
    EXPECT_EQ(actions->text(), QStringLiteral("Transfer Selected Profiles"));
    QTest::mouseClick(button(actions, QStringLiteral("Copy Selected to Series Bible")), Qt::LeftButton);
    QMessageBox* batchConflict = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        batchConflict = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return batchConflict && batchConflict != actions && batchConflict->isVisible();
    }));
    EXPECT_EQ(batchConflict->text(), QStringLiteral("1 Conflict Detected"));
    QTest::mouseClick(button(batchConflict, QStringLiteral("Create Duplicates")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !view->state().transfers().isBatchSelecting(); }));
    int inBible = 0;
    for (EntityProfile* p : test::fetchAll<EntityProfile>(context()))
        inBible += p->series() == saga && QStringList{"Ana", "Cy", "Dov"}.contains(p->name()) ? 1 : 0;
    EXPECT_EQ(inBible, 3);
    EXPECT_EQ(profileNamed(QStringLiteral("Cy"))->documentId(), book->documentId()); // copies, the originals stay
}

// The New Profile sheet opens with the keyboard in its name field: a name typed at once, into
// whatever has the focus, names the profile.
TEST_F(StoryBibleWindowsTest, ANameTypedRightAfterNewProfileOpensNamesTheProfile)
{
    ASSERT_TRUE(createBookInSaga(QStringLiteral("Book One")));
    auto* view = openCharacters();
    ASSERT_TRUE(view);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    QTest::mouseClick(view->addButton(), Qt::LeftButton);
    auto* sheet = waitForModal<AddProfileSheet>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == sheet && QApplication::focusWidget(); }));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Mira"));
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("Mira"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return profileNamed(QStringLiteral("Mira")); }));
}

TEST_F(StoryBibleWindowsTest, TheCharacterListsKeysPickABatchAndAskBeforeDeleting)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    for (const char* n : {"Ana", "Bo"})
        context().create<EntityProfile>(EntityType::character, QString::fromLatin1(n), book->documentId());
    ASSERT_TRUE(context().save());
    auto* view = openCharacters();
    ASSERT_TRUE(view);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    QListView* list = view->list();
    ASSERT_TRUE(pumpUntil([&] { return list->model()->rowCount() == 2; }));
    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0)); // Ana

    // Space picks and unpicks the current row only while batch picking.
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(view->state().transfers().selectedIds().empty());
    QTest::mouseClick(view->batchBar()->findChild<QPushButton*>(QStringLiteral("selectMultipleButton")), Qt::LeftButton);
    ASSERT_TRUE(view->state().transfers().isBatchSelecting());
    const QString ana = profileNamed(QStringLiteral("Ana"))->id();
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(view->state().transfers().isSelected(ana));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_FALSE(view->state().transfers().isSelected(ana));
    view->state().transfers().endBatchSelection();

    // Delete and Backspace ask first; Cancel keeps the profile, Delete removes it.
    for (const auto key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        QTest::keyClick(list, key);
        auto* confirm = waitForModal<QMessageBox>();
        ASSERT_TRUE(confirm);
        EXPECT_EQ(confirm->objectName(), QStringLiteral("deleteProfileConfirmation"));
        QTest::mouseClick(button(confirm, QStringLiteral("Cancel")), Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] { return QApplication::activeModalWidget() == nullptr; }));
        EXPECT_TRUE(profileNamed(QStringLiteral("Ana")) && !profileNamed(QStringLiteral("Ana"))->isDeleted());
    }
    // The row's menu: open, the transfers after a divider, a divider, pin and delete; nothing else.
    QMenu* menu = test::openRowMenu(list, QStringLiteral("Ana"));
    ASSERT_TRUE(menu);
    QStringList entries;
    for (QAction* action : menu->actions())
        entries << (action->isSeparator() ? QStringLiteral("—") : action->text());
    menu->close();
    QApplication::processEvents();
    EXPECT_EQ(entries.join(u'|').toStdString(),
              "View / Edit|—|Copy to Series Bible|Move to Series Bible|—|Pin|Delete");

    // Asked from the row's menu, Return and Escape both keep the profile: Cancel is the default.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        ASSERT_TRUE(pickFromRowMenu(list, QStringLiteral("Ana"), QStringLiteral("Delete")));
        auto* confirm = waitForModal<QMessageBox>();
        ASSERT_TRUE(confirm);
        ASSERT_TRUE(test::pressKeyInBox(confirm, key));
        ASSERT_TRUE(pumpUntil([&] { return QApplication::activeModalWidget() == nullptr; })) << key;
        EXPECT_TRUE(profileNamed(QStringLiteral("Ana")) && !profileNamed(QStringLiteral("Ana"))->isDeleted()) << key;
    }
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    auto* confirm = waitForModal<QMessageBox>();
    ASSERT_TRUE(confirm);
    QPushButton* remove = nullptr;
    for (QAbstractButton* b : confirm->buttons())
        if (confirm->buttonRole(b) == QMessageBox::DestructiveRole)
            remove = qobject_cast<QPushButton*>(b);
    ASSERT_TRUE(remove);
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return list->model()->rowCount() == 1; }));
    EXPECT_TRUE(list->model()->index(0, 0).data().toString().startsWith(QStringLiteral("Bo")));
}

// The row under the pointer offers the row's swipe actions as buttons over its trailing end: Pin
// (or Unpin) and then Delete, doing what the row's menu entries do.
TEST_F(StoryBibleWindowsTest, ACharacterRowUnderThePointerOffersPinAndDelete)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    for (const char* n : {"Ana", "Bo"})
        context().create<EntityProfile>(EntityType::character, QString::fromLatin1(n), book->documentId());
    ASSERT_TRUE(context().save());
    auto* view = openCharacters();
    ASSERT_TRUE(view);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    QListView* list = view->list();
    ASSERT_TRUE(pumpUntil([&] { return list->model()->rowCount() == 2; }));
    auto* pin = list->viewport()->findChild<QToolButton*>(QStringLiteral("pinRowButton"));
    auto* remove = list->viewport()->findChild<QToolButton*>(QStringLiteral("deleteRowButton"));
    ASSERT_TRUE(pin && remove);
    EXPECT_FALSE(pin->isVisible());
    EntityProfile* ana = profileNamed(QStringLiteral("Ana"));
    EntityProfile* bo = profileNamed(QStringLiteral("Bo"));
    const QRect anaRow = list->visualRect(list->model()->index(0, 0));
    const QRect boRow = list->visualRect(list->model()->index(1, 0));
    const auto pointAt = [&](const QRect& row) {
        // Through the tool window itself: the main window lies under the same point.
        QTest::mouseMove(list->window()->windowHandle(), list->viewport()->mapTo(list->window(), row.center()));
    };
    const auto centreIn = [&](QWidget* w) { return w->mapTo(list->viewport(), w->rect().center()); };

    pointAt(anaRow);
    ASSERT_TRUE(pumpUntil([&] { return pin->isVisible() && remove->isVisible(); }));
    EXPECT_TRUE(anaRow.contains(centreIn(pin)));
    EXPECT_TRUE(anaRow.contains(centreIn(remove)));
    EXPECT_LT(centreIn(pin).x(), centreIn(remove).x()) << "Delete sits at the trailing end";
    EXPECT_EQ(pin->toolTip(), QStringLiteral("Pin"));
    EXPECT_EQ(remove->toolTip(), QStringLiteral("Delete"));
    // The tray covers the ring column whole.
    QWidget* tray = view->rowHoverActions();
    EXPECT_TRUE(QRect(tray->pos(), tray->size()).contains(ProfileRowDelegate::completenessColumn(anaRow)));

    // Pin, as the menu's "Pin": the record is pinned and saved, the button now offers Unpin.
    QTest::mouseClick(pin, Qt::LeftButton);
    EXPECT_TRUE(ana->isPinned());
    EXPECT_FALSE(bo->isPinned());
    EXPECT_FALSE(context().hasChanges());
    ASSERT_TRUE(pumpUntil([&] { return pin->toolTip() == QStringLiteral("Unpin"); }));
    QTest::mouseClick(pin, Qt::LeftButton);
    EXPECT_FALSE(ana->isPinned());
    EXPECT_FALSE(context().hasChanges());

    // The buttons move with the pointer to the next row; Delete asks first, as the menu's does.
    pointAt(boRow);
    ASSERT_TRUE(pumpUntil([&] { return pin->isVisible() && boRow.contains(centreIn(pin)); }));
    QTest::mouseClick(remove, Qt::LeftButton);
    auto* confirm = waitForModal<QMessageBox>();
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->objectName(), QStringLiteral("deleteProfileConfirmation"));
    QPushButton* confirmDelete = button(confirm, QStringLiteral("Delete Bo"));
    ASSERT_TRUE(confirmDelete);
    QTest::mouseClick(confirmDelete, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return list->model()->rowCount() == 1; }));
    EXPECT_TRUE(bo->isDeleted());
    EXPECT_FALSE(ana->isDeleted());
    EXPECT_FALSE(context().hasChanges());

    // Off the list, no row offers them.
    QTest::mouseMove(list->window()->windowHandle(), QPoint(2, 2));
    EXPECT_TRUE(pumpUntil([&] { return !pin->isVisible(); }));
}

// The character grids share their two columns equally: a lone "Height" cell takes half the row,
// as each field of the edit grid does, and the two cells of a pair are as wide as each other.
TEST_F(StoryBibleWindowsTest, TheCharacterGridsColumnsShareTheWidthEqually)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    auto* mira = context().create<EntityProfile>(EntityType::character, QStringLiteral("Mira"), book->documentId());
    CharacterPhysical physical;
    physical.height = QStringLiteral("Tall");
    mira->setPhysical(physical);
    ASSERT_TRUE(context().save());
    auto* view = openCharacters();
    ASSERT_TRUE(view);
    clickRow(view->list(), QStringLiteral("Mira"));
    auto* detail = waitForModal<ProfileDetailView>();
    ASSERT_TRUE(detail);
    detail->resize(700, 700);
    QWidget* cell = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (QWidget* w : detail->findChildren<QWidget*>())
            if (w->accessibleName() == QStringLiteral("Height") && w->isVisible() && w->width() > 0)
                cell = w;
        return cell != nullptr;
    }));
    const QWidget* grid = cell->parentWidget();
    ASSERT_TRUE(pumpUntil([&] { return std::abs(cell->width() - grid->width() / 2) <= 8; }))
        << cell->width() << " in " << grid->width();

    QTest::mouseClick(detail->primaryButton(), Qt::LeftButton);
    QLineEdit* age = nullptr;
    QLineEdit* height = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        age = detail->findChild<QLineEdit*>(QStringLiteral("field:Age"));
        height = detail->findChild<QLineEdit*>(QStringLiteral("field:Height"));
        return age && height && age->isVisible() && height->isVisible();
    }));
    EXPECT_LE(std::abs(age->width() - height->width()), 2) << age->width() << " vs " << height->width();
    EXPECT_LE(std::abs(height->parentWidget()->width() - height->parentWidget()->parentWidget()->width() / 2), 8);
}

// The character sections write each keystroke into the record itself: a height typed for a
// character without physical data creates that data at once, the removal of a relationship saves
// it with the whole context, and "Done" keeps it. Their captions are in the secondary colour, the
// list editor's chips are the smaller 8/3 ones with radius 10, and a personality group puts 6
// points between its title and its chips.
TEST_F(StoryBibleWindowsTest, ACharactersSectionsWriteIntoTheRecordAsTheAuthorTypes)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    auto* ana = context().create<EntityProfile>(EntityType::character, QStringLiteral("Ana"), book->documentId());
    auto* bo = context().create<EntityProfile>(EntityType::character, QStringLiteral("Bo"), book->documentId());
    CharacterPersonality personality;
    personality.fears = QStringList{QStringLiteral("water")};
    ana->setPersonality(personality);
    context().create<EntityRelationship>(ana, bo, RelationshipType::friend_);
    ASSERT_TRUE(context().save());
    auto* view = openCharacters();
    ASSERT_TRUE(view);
    clickRow(view->list(), QStringLiteral("Ana"));
    auto* detail = waitForModal<ProfileDetailView>();
    ASSERT_TRUE(detail);
    auto* fears = detail->findChild<QWidget*>(QStringLiteral("personalityGroup:Fears"));
    ASSERT_TRUE(fears);
    EXPECT_EQ(fears->layout()->spacing(), 6);

    QTest::mouseClick(detail->primaryButton(), Qt::LeftButton);
    auto* height = detail->findChild<QLineEdit*>(QStringLiteral("field:Height"));
    ASSERT_TRUE(height);
    auto* heightLabel = detail->findChild<ThemeLabel*>(QStringLiteral("fieldLabel:Height"));
    ASSERT_TRUE(heightLabel);
    EXPECT_EQ(heightLabel->color(), AppTheme::Colors::textSecondary);
    QTest::keyClicks(height, QStringLiteral("5"));
    ASSERT_TRUE(ana->physical());
    EXPECT_EQ(ana->physical()->height, QStringLiteral("5"));
    auto* traits = detail->findChild<QLineEdit*>(QStringLiteral("tagField:Traits"));
    ASSERT_TRUE(traits);
    detail->activateWindow();
    traits->setFocus();
    ASSERT_TRUE(pumpUntil([&] { return traits->hasFocus(); }));
    QTest::keyClicks(traits, QStringLiteral("brave, kind"));
    EXPECT_EQ(ana->personality()->traits, (QStringList{QStringLiteral("brave"), QStringLiteral("kind")}));
    EXPECT_EQ(ana->personality()->fears, QStringList{QStringLiteral("water")});
    auto* traitsField = traits->parentWidget();
    auto* traitsLabel = traitsField->findChild<ThemeLabel*>(QStringLiteral("tagFieldLabel"));
    ASSERT_TRUE(traitsLabel);
    EXPECT_EQ(traitsLabel->color(), AppTheme::Colors::textSecondary);
    auto* chips = traitsField->findChild<QWidget*>(QStringLiteral("chips"));
    ASSERT_TRUE(chips);
    auto* chip = chips->findChild<QLabel*>();
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->contentsMargins(), QMargins(8, 3, 8, 3));
    // The backstory box grows with its text from 3 lines to 6.
    auto* backstory = detail->findChild<QPlainTextEdit*>(QStringLiteral("backstoryField"));
    ASSERT_TRUE(backstory);
    const int threeLines = backstory->height();
    backstory->setPlainText(QStringLiteral("one\ntwo\nthree\nfour\nfive"));
    QApplication::processEvents();
    const int fiveLines = backstory->height();
    backstory->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9"));
    QApplication::processEvents();
    EXPECT_LT(threeLines, fiveLines);
    EXPECT_LT(fiveLines, backstory->height());
    const double line = QFontMetricsF(backstory->document()->defaultFont()).lineSpacing();
    EXPECT_NEAR(backstory->height() - threeLines, 3 * line, 2);
    backstory->clear();
    EXPECT_EQ(ana->background()->backstory, std::nullopt);

    // Removing the relationship saves the context: the height and traits are stored with it.
    auto* remove = detail->findChild<QToolButton*>(QStringLiteral("removeRelationship:") +
                                                   ana->displayedEntityRelationships().front()->id());
    ASSERT_TRUE(remove);
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return ana->displayedEntityRelationships().empty(); }));
    EXPECT_FALSE(context().hasChanges());
    QTest::keyClicks(height, QStringLiteral("ft"));
    QTest::mouseClick(detail->doneButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !QApplication::activeModalWidget(); }));
    EXPECT_EQ(ana->physical()->height, QStringLiteral("5ft"));
}

// A profile's page left open while the appearance changes (the settings are another window)
// looks exactly like one opened in the new appearance: its tinted texts and its role and
// relationship badges included.
TEST_F(StoryBibleWindowsTest, AnOpenProfilePageFollowsASwitchOfAppearance)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    auto* mira = context().create<EntityProfile>(EntityType::character, QStringLiteral("Mira"), book->documentId());
    mira->setRole(CharacterRole::protagonist);
    ASSERT_TRUE(context().save());
    Appearance::shared().apply(); // as main() does: the setting is followed from here on
    const auto setAppearance = [&](const char* mode) {
        Settings::standard().setValue(QStringLiteral("appearanceMode"), QString::fromLatin1(mode));
        QApplication::processEvents();
    };
    const auto backToSystem = qScopeGuard([&] { setAppearance("system"); });
    ProfileDetailView* detail = nullptr;
    const auto open = [&] {
        test::rejectVisibleDialogs();
        QApplication::processEvents();
        auto* view = openCharacters();
        if (!view)
            return;
        clickRow(view->list(), QStringLiteral("Mira"));
        detail = waitForModal<ProfileDetailView>();
        if (detail)
            detail->resize(600, 500);
    };
    // The picture once it holds still over two looks in a row.
    const auto shot = [&] {
        QImage previous;
        for (int i = 0; i < 50; ++i) {
            QApplication::processEvents();
            QImage now = detail->grab().toImage();
            if (now == previous)
                return now;
            previous = std::move(now);
        }
        return previous;
    };
    setAppearance("light");
    open();
    ASSERT_TRUE(detail);
    const QImage light = shot();
    setAppearance("dark");
    open();
    ASSERT_TRUE(detail);
    const QImage dark = shot();
    ASSERT_NE(light, dark);
    setAppearance("light");
    EXPECT_TRUE(shot() == light) << "dark -> light";
    setAppearance("dark");
    EXPECT_TRUE(shot() == dark) << "light -> dark";
}

TEST_F(StoryBibleWindowsTest, AProfileSaveThatFailsIsShownAndWhatWasTypedStaysForTheNextSave)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    auto* mira = context().create<EntityProfile>(EntityType::character, QStringLiteral("Mira"), book->documentId());
    ASSERT_TRUE(context().save());
    auto* view = openCharacters();
    ASSERT_TRUE(view);
    ASSERT_TRUE(test::execOnStoreFile(storePath, "CREATE TRIGGER refuse BEFORE UPDATE ON EntityProfile "
                                                 "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    const int scoreBefore = mira->completenessScore();
    clickRow(view->list(), QStringLiteral("Mira"));
    auto* detail = waitForModal<ProfileDetailView>();
    ASSERT_TRUE(detail);
    QTest::mouseClick(detail->primaryButton(), Qt::LeftButton);
    auto* description = detail->findChild<QPlainTextEdit*>(QStringLiteral("descriptionField"));
    ASSERT_TRUE(description);
    QTest::keyClicks(description, QStringLiteral("A sailor."));
    QTest::mouseClick(detail->primaryButton(), Qt::LeftButton);
    auto* alert = waitForModal<QMessageBox>();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->informativeText().contains(QStringLiteral("disk full")));
    EXPECT_TRUE(detail->isVisible());
    EXPECT_TRUE(detail->isEditing());
    // What was typed stays in the record, pending, for the next save; the recomputed score goes
    // back.
    EXPECT_EQ(mira->manualDescription(), QStringLiteral("A sailor."));
    EXPECT_EQ(mira->completenessScore(), scoreBefore);
    EXPECT_TRUE(context().hasChanges());
    QTest::keyClick(alert, Qt::Key_Return);
}

TEST_F(StoryBibleWindowsTest, ARelationshipAddedFromABibleProfileBelongsToThatBible)
{
    createBookInSaga(QStringLiteral("Book One"));
    auto* ana = context().create<EntityProfile>(EntityType::character, QStringLiteral("Ana"), std::nullopt);
    ana->series = saga;
    auto* bo = context().create<EntityProfile>(EntityType::character, QStringLiteral("Bo"), std::nullopt);
    bo->series = saga;
    ASSERT_TRUE(context().save());
    auto* view = openCharacters();
    ASSERT_TRUE(view);
    clickRow(view->list(), QStringLiteral("Ana"));
    auto* detail = waitForModal<ProfileDetailView>();
    ASSERT_TRUE(detail);
    QTest::mouseClick(detail->primaryButton(), Qt::LeftButton);
    QTest::mouseClick(detail->findChild<QToolButton*>(QStringLiteral("addRelationshipButton")), Qt::LeftButton);
    auto* sheet = waitForModal<AddRelationshipFromProfileSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->addButton()->isEnabled());
    QTest::keyClicks(sheet->searchField(), QStringLiteral("B"));
    auto* candidate = sheet->findChild<QPushButton*>(QStringLiteral("candidate:Bo"));
    ASSERT_TRUE(candidate);
    QTest::mouseClick(candidate, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(sheet->targetProfile(), bo);
    QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !ana->displayedEntityRelationships().empty(); }));
    EntityRelationship* link = ana->displayedEntityRelationships().front();
    EXPECT_EQ(link->series(), saga);
    EXPECT_EQ(link->documentId(), std::nullopt);
    EXPECT_TRUE(link->bidirectional());
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(StoryBibleWindowsTest, RelationshipsAreAddedEditedVerifiedDeletedAndDrawn)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    for (const char* n : {"Ana", "Bo", "Cy"})
        context().create<EntityProfile>(EntityType::character, QString::fromLatin1(n), book->documentId());
    ASSERT_TRUE(context().save());
    CommandCenter::shared().post(QString(CommandNames::openRelationshipsWindow));
    QApplication::processEvents();
    auto* view = qobject_cast<RelationshipsView*>(ToolWindowHost::shared().window(
        WindowScenes::relationships, MirefellWindowScope::scope(book->documentId(), saga->id())));
    ASSERT_TRUE(view);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("relationshipsEmptyTitle"))->text(),
              QStringLiteral("No Relationships Yet"));

    // Add: Ana → Bo, custom "Oath-bound", with a description.
    QTest::mouseClick(view->addButton(), Qt::LeftButton);
    auto* add = waitForModal<AddRelationshipSheet>();
    ASSERT_TRUE(add);
    // Choosing "From" leaves its side showing the chosen row alone, no room kept for the list it
    // had; the search fields are plain text fields.
    const auto settle = [] {
        for (int i = 0; i < 3; ++i) {
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
    };
    settle();
    EXPECT_FALSE(add->targetSearch()->isClearButtonEnabled());
    QTest::mouseClick(add->findChild<QPushButton*>(QStringLiteral("sourceCandidate:Ana")), Qt::LeftButton);
    settle();
    auto* chosen = add->findChild<QLabel*>(QStringLiteral("chosenSource"));
    ASSERT_TRUE(chosen);
    auto* fromBox = qobject_cast<QGroupBox*>(chosen->parentWidget()->parentWidget());
    ASSERT_TRUE(fromBox);
    EXPECT_EQ(fromBox->height(), fromBox->sizeHint().height());
    EXPECT_LT(fromBox->height(), chosen->parentWidget()->height() + 80);
    QTest::mouseClick(add->findChild<QPushButton*>(QStringLiteral("targetCandidate:Bo")), Qt::LeftButton);
    QApplication::processEvents();
    add->typePicker()->setType(RelationshipType::custom);
    QTest::keyClicks(add->findChild<QLineEdit*>(QStringLiteral("customTypeField")), QStringLiteral("Oath-bound"));
    QTest::keyClicks(add->findChild<QPlainTextEdit*>(QStringLiteral("relationshipDescriptionField")), QStringLiteral("Sworn"));
    ASSERT_TRUE(add->addButton()->isEnabled());
    QTest::mouseClick(add->addButton(), Qt::LeftButton);
    EntityRelationship* oath = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        auto all = context().fetch<EntityRelationship>();
        oath = all && !all->empty() ? all->front() : nullptr;
        return oath != nullptr;
    }));
    EXPECT_EQ(oath->displayLabel(), QStringLiteral("Oath-bound"));
    EXPECT_EQ(oath->documentId(), book->documentId());
    ASSERT_TRUE(pumpUntil([&] { return view->list()->model()->rowCount() == 2; })); // header and row

    // Edit: another type keeps the custom name stored, an emptied description is none.
    view->list()->setFocus();
    view->list()->setCurrentIndex(view->list()->model()->index(1, 0));
    QTest::keyClick(view->list(), Qt::Key_Return);
    auto* edit = waitForModal<EditRelationshipSheet>();
    ASSERT_TRUE(edit);
    edit->typePicker()->setType(RelationshipType::friend_);
    edit->descriptionField()->selectAll();
    QTest::keyClick(edit->descriptionField(), Qt::Key_Backspace);
    edit->bidirectionalToggle()->setFocus();
    QTest::keyClick(edit->bidirectionalToggle(), Qt::Key_Space);
    EXPECT_EQ(edit->directionArrow()->accessibleName(), QStringLiteral("One way"));
    QTest::mouseClick(edit->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return oath->relationshipType() == RelationshipType::friend_; }));
    EXPECT_EQ(oath->customType(), QStringLiteral("Oath-bound"));
    EXPECT_EQ(oath->displayLabel(), QStringLiteral("Friend"));
    EXPECT_EQ(oath->relationshipDescription(), std::nullopt);
    EXPECT_FALSE(oath->bidirectional());
    // Custom again: the name shows in the field and is the label once more.
    view->list()->setCurrentIndex(view->list()->model()->index(1, 0));
    QTest::keyClick(view->list(), Qt::Key_Return);
    edit = waitForModal<EditRelationshipSheet>();
    ASSERT_TRUE(edit);
    edit->typePicker()->setType(RelationshipType::custom);
    EXPECT_EQ(edit->findChild<QLineEdit*>(QStringLiteral("customTypeField"))->text(), QStringLiteral("Oath-bound"));
    QTest::mouseClick(edit->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return oath->relationshipType() == RelationshipType::custom; }));
    EXPECT_EQ(oath->displayLabel(), QStringLiteral("Oath-bound"));

    // Verify from the row's menu; an uncertain one shows its confidence without losing a point.
    ASSERT_TRUE(pickFromRowMenu(view->list(), view->list()->model()->index(1, 0).data().toString(), QStringLiteral("Verify")));
    EXPECT_TRUE(oath->isVerified());
    EXPECT_FALSE(context().hasChanges());
    // The same actions wait on the row under the pointer: Unverify, then Delete (which asks).
    QListView* rows = view->list();
    const QRect oathRow = rows->visualRect(rows->model()->index(1, 0));
    // (Through the tool window itself: the main window lies under the same point.)
    QTest::mouseMove(rows->window()->windowHandle(), rows->viewport()->mapTo(rows->window(), oathRow.center()));
    auto* verifyButton = rows->viewport()->findChild<QToolButton*>(QStringLiteral("verifyRowButton"));
    auto* deleteButton = rows->viewport()->findChild<QToolButton*>(QStringLiteral("deleteRowButton"));
    ASSERT_TRUE(verifyButton && deleteButton);
    ASSERT_TRUE(pumpUntil([&] { return verifyButton->isVisible(); }));
    EXPECT_TRUE(oathRow.contains(verifyButton->mapTo(rows->viewport(), verifyButton->rect().center())));
    EXPECT_EQ(verifyButton->toolTip(), QStringLiteral("Unverify"));
    QTest::mouseClick(verifyButton, Qt::LeftButton);
    EXPECT_FALSE(oath->isVerified());
    ASSERT_TRUE(pumpUntil([&] { return verifyButton->toolTip() == QStringLiteral("Verify"); }));
    QTest::mouseClick(deleteButton, Qt::LeftButton);
    auto* asked = waitForModal<QMessageBox>();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->informativeText(), QStringLiteral("Oath-bound relationship between Ana and Bo?"));
    QTest::mouseClick(button(asked, QStringLiteral("Cancel")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !QApplication::activeModalWidget(); }));
    EXPECT_FALSE(oath->isDeleted());
    QTest::mouseMove(rows->window()->windowHandle(), QPoint(2, 2));
    ASSERT_TRUE(pickFromRowMenu(view->list(), view->list()->model()->index(1, 0).data().toString(), QStringLiteral("Verify")));
    EXPECT_EQ(RelationshipsViewState::confidenceText(0.29), QStringLiteral("29%"));
    EXPECT_EQ(RelationshipsViewState::confidenceText(0.856), QStringLiteral("85%"));
    EXPECT_EQ(RelationshipsViewState::confidenceText(0.999), QStringLiteral("99%"));

    // The graph is built as it appears: the category toggles, the search and a save leave it
    // as built (a dragged node stays where it was dropped); the next appearance or a scope
    // change builds it again.
    auto* second = context().create<EntityRelationship>(profileNamed(QStringLiteral("Bo")), profileNamed(QStringLiteral("Cy")),
                                                        RelationshipType::employer, std::nullopt, std::nullopt, false, 0.29,
                                                        book->documentId());
    Q_UNUSED(second);
    ASSERT_TRUE(context().save());
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("graphModeButton")), Qt::LeftButton);
    RelationshipGraphView* graph = view->graph();
    ASSERT_TRUE(pumpUntil([&] { return graph->isVisible() && graph->edges().size() == 2; }));
    EXPECT_EQ(graph->nodes().size(), 3u);
    const QPoint grabbed = graph->canvas()->toWidget(graph->avatarCentre(graph->nodes().front())).toPoint();
    QTest::mousePress(graph->canvas(), Qt::LeftButton, {}, grabbed);
    QTest::mouseMove(graph->canvas(), grabbed + QPoint(40, 30));
    QTest::mouseRelease(graph->canvas(), Qt::LeftButton, {}, grabbed + QPoint(40, 30));
    ASSERT_TRUE(graph->nodes().front().isPinned);
    view->state().setCategorySelected(RelationshipCategory::professional, false);
    QTest::keyClicks(view->searchField(), QStringLiteral("an"));
    context().create<EntityRelationship>(profileNamed(QStringLiteral("Ana")), profileNamed(QStringLiteral("Cy")),
                                         RelationshipType::rival, std::nullopt, std::nullopt, false, 1.0, book->documentId());
    ASSERT_TRUE(context().save());
    QApplication::processEvents();
    EXPECT_EQ(graph->edges().size(), 2u);
    EXPECT_EQ(graph->nodes().size(), 3u);
    EXPECT_TRUE(graph->nodes().front().isPinned);
    view->searchField()->clear();
    view->setViewMode(RelationshipsView::ViewMode::list);
    view->setViewMode(RelationshipsView::ViewMode::graph);
    ASSERT_TRUE(pumpUntil([&] { return graph->isVisible(); }));
    EXPECT_EQ(graph->edges().size(), 2u); // Ana → Bo and Ana → Cy; the employer link is filtered out
    EXPECT_FALSE(graph->nodes().front().isPinned);
    view->state().setSelectedScope(story::SeriesContentFilter::shared);
    EXPECT_TRUE(graph->edges().empty()); // the series bible holds none
    view->state().setSelectedScope(story::SeriesContentFilter::combined);
    EXPECT_EQ(graph->edges().size(), 2u);
    QTest::mouseClick(graph->findChild<QToolButton*>(QStringLiteral("zoomInButton")), Qt::LeftButton);
    EXPECT_EQ(graph->zoomLabel()->text(), QStringLiteral("125%"));
    for (int i = 0; i < 5; ++i)
        QTest::mouseClick(graph->findChild<QToolButton*>(QStringLiteral("zoomOutButton")), Qt::LeftButton);
    EXPECT_EQ(graph->zoomLabel()->text(), QStringLiteral("30%"));
    graph->setAnimate(false);
    EXPECT_FALSE(graph->isTicking());
    graph->setAnimate(true);
    // Left alone the graph comes to rest and stops ticking.
    EXPECT_TRUE(pumpUntil([&] { return !graph->isTicking(); }, 8000));

    // Delete after the question.
    view->setViewMode(RelationshipsView::ViewMode::list);
    view->state().setCategorySelected(RelationshipCategory::professional, true);
    view->list()->setFocus();
    view->list()->setCurrentIndex(view->list()->model()->index(1, 0));
    const QString doomedId = view->list()->currentIndex().data(RelationshipListModel::IdRole).toString();
    QTest::keyClick(view->list(), Qt::Key_Delete);
    auto* confirm = waitForModal<QMessageBox>();
    ASSERT_TRUE(confirm);
    QTest::mouseClick(button(confirm, QStringLiteral("Delete")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !view->state().relationship(doomedId); }));
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(StoryBibleWindowsTest, TheFamilyTreeIsRootedAtItsFocusCharacter)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    auto* mother = context().create<EntityProfile>(EntityType::character, QStringLiteral("Mother"), book->documentId());
    mother->color = std::optional<QString>(QStringLiteral("blue"));
    auto* son = context().create<EntityProfile>(EntityType::character, QStringLiteral("Son"), book->documentId());
    son->color = std::optional<QString>(QStringLiteral("#FF8800"));
    context().create<EntityRelationship>(mother, son, RelationshipType::parent);
    ASSERT_TRUE(context().save());
    auto* view = openCharacters();
    ASSERT_TRUE(view);
    auto* tree = openFamilyTree(view, *book, QStringLiteral("Son"));
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->tree().rootId, son->id()); // the focus character is the root
    ASSERT_EQ(tree->tree().nodes.size(), 2u);
    EXPECT_EQ(tree->tree().nodes[0].generation, 0);
    EXPECT_EQ(tree->tree().nodes[1].generation, 0); // the mother is not reached from the son

    // A colour name is the named colour, not a hexadecimal reading of it.
    const QColor blue = *FamilyTreeView::nodeColor(QStringLiteral("blue"), false);
    EXPECT_GT(blue.blue(), 150);
    EXPECT_EQ(*FamilyTreeView::nodeColor(QStringLiteral(" #FF8800 "), false), QColor(255, 136, 0));
    EXPECT_EQ(*FamilyTreeView::colorFromHex(QStringLiteral("0xff8800")), QColor(255, 136, 0));
    EXPECT_FALSE(FamilyTreeView::nodeColor(QStringLiteral("zebra"), false));
    EXPECT_FALSE(FamilyTreeView::colorFromHex(QStringLiteral("#")));
    // A run too long for 64 bits reads as the largest value; an eight-digit text as its last six.
    EXPECT_EQ(*FamilyTreeView::colorFromHex(QStringLiteral("FF880012345678901234")), QColor(255, 255, 255));
    EXPECT_EQ(*FamilyTreeView::colorFromHex(QStringLiteral("00000000000000000000FF8800")), QColor(255, 136, 0));
    EXPECT_EQ(*FamilyTreeView::colorFromHex(QStringLiteral("12FF8800")), QColor(255, 136, 0));

    // Clicking a node, on its badge or on its name chip below, opens its profile; a node whose
    // profile is gone opens an empty sheet, and closing it clears the selection.
    const FamilyNode* sonNode = nullptr;
    for (const FamilyNode& n : tree->tree().nodes)
        if (n.id == son->id())
            sonNode = &n;
    ASSERT_TRUE(sonNode);
    ZoomPanCanvas* canvas = tree->canvas();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->toWidget(sonNode->position - QPointF(0, 20)).toPoint());
    auto* detail = waitForModal<ProfileDetailView>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(&detail->profile(), son);
    detail->reject();
    ASSERT_TRUE(pumpUntil([&] { return !tree->selectedNodeId(); }));
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->toWidget(sonNode->position + QPointF(0, 38)).toPoint());
    auto* fromChip = waitForModal<ProfileDetailView>();
    ASSERT_TRUE(fromChip) << "the name chip is part of the node";
    EXPECT_EQ(&fromChip->profile(), son);
    fromChip->reject();
    ASSERT_TRUE(pumpUntil([&] { return !tree->selectedNodeId(); }));
    const QString motherId = mother->id();
    context().remove(mother);
    ASSERT_TRUE(context().save());
    QDialog* empty = tree->openNode(motherId);
    ASSERT_TRUE(empty);
    EXPECT_FALSE(qobject_cast<ProfileDetailView*>(empty));
    EXPECT_EQ(tree->selectedNodeId(), std::optional<QString>(motherId));
    empty->reject();
    EXPECT_TRUE(pumpUntil([&] { return !tree->selectedNodeId(); }));
}

// "Done" on a tree given a dismiss action runs that action and leaves the tree to its caller.
TEST_F(StoryBibleWindowsTest, TheFamilyTreesDoneRunsItsDismissActionInstead)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    context().create<EntityProfile>(EntityType::character, QStringLiteral("Loner"), book->documentId());
    ASSERT_TRUE(context().save());
    auto* view = openCharacters();
    ASSERT_TRUE(view);
    int dismissed = 0;
    auto* tree = new FamilyTreeView(context(), [&] { ++dismissed; }, book->documentId(), std::nullopt, view);
    tree->setAttribute(Qt::WA_DeleteOnClose);
    tree->open();
    ASSERT_EQ(waitForModal<FamilyTreeView>(), tree);
    auto* done = tree->findChild<QPushButton*>(QStringLiteral("doneButton"));
    ASSERT_TRUE(done);
    QTest::mouseClick(done, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(tree->isVisible()) << "only the action runs";
    tree->reject();
}

// The tree's zoom steps by a quarter in binary floating point and its label truncates; the legend
// capsule lies over the canvas' bottom; a drag from a node moves it and pans the tree with it.
TEST_F(StoryBibleWindowsTest, TheFamilyTreeZoomsPansAndDragsUnderItsLegendCapsule)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    auto* mother = context().create<EntityProfile>(EntityType::character, QStringLiteral("Mother"), book->documentId());
    auto* son = context().create<EntityProfile>(EntityType::character, QStringLiteral("Son"), book->documentId());
    context().create<EntityRelationship>(mother, son, RelationshipType::parent);
    ASSERT_TRUE(context().save());
    auto* view = openCharacters();
    ASSERT_TRUE(view);
    auto* tree = openFamilyTree(view, *book, QStringLiteral("Mother"));
    ASSERT_TRUE(tree);
    ZoomPanCanvas* canvas = tree->canvas();
    ASSERT_TRUE(pumpUntil([&] { return canvas->isVisible() && tree->tree().nodes.size() == 2u; }));

    auto* zoomOut = tree->findChild<QToolButton*>(QStringLiteral("zoomOutButton"));
    auto* zoomIn = tree->findChild<QToolButton*>(QStringLiteral("zoomInButton"));
    auto* label = tree->findChild<QLabel*>(QStringLiteral("zoomLabel"));
    ASSERT_TRUE(zoomOut && zoomIn && label);
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(zoomOut, Qt::LeftButton);
    EXPECT_EQ(label->text(), QStringLiteral("30%"));
    QStringList shown;
    for (int i = 0; i < 11; ++i) {
        QTest::mouseClick(zoomIn, Qt::LeftButton);
        shown << label->text();
    }
    EXPECT_EQ(shown, (QStringList{"55%", "80%", "105%", "130%", "155%", "180%", "204%", "229%", "254%", "280%", "300%"}));
    canvas->resetView();
    // Ctrl + wheel steps as the buttons do, within 30 % to 300 %; a plain wheel does nothing.
    const auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(50, 50), canvas->mapToGlobal(QPointF(50, 50)), {}, {0, delta}, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas, &event);
    };
    wheel(120, Qt::ControlModifier);
    EXPECT_EQ(label->text(), QStringLiteral("125%"));
    wheel(-120 * 20, Qt::ControlModifier);
    EXPECT_EQ(label->text(), QStringLiteral("30%"));
    canvas->resetView();
    wheel(-360, Qt::NoModifier);
    EXPECT_EQ(canvas->offset(), QPointF());
    EXPECT_EQ(label->text(), QStringLiteral("100%"));
    // The zoom buttons are targets of 24 x 24 points at least.
    EXPECT_GE(zoomIn->width(), 24);
    EXPECT_GE(zoomIn->height(), 24);

    // The capsule: over the canvas, 16 points above its bottom, centred; the zoom controls, a
    // 20-point rule, then Parent, Spouse and Sibling.
    auto* legend = tree->findChild<QWidget*>(QStringLiteral("familyTreeLegend"));
    ASSERT_TRUE(legend);
    const QRect legendBox(legend->mapTo(canvas->parentWidget(), QPoint()), legend->size());
    EXPECT_TRUE(canvas->geometry().contains(legendBox)) << "laid over the canvas, not under it";
    EXPECT_EQ(canvas->geometry().bottom() - legendBox.bottom(), 16);
    EXPECT_LE(std::abs(legendBox.center().x() - canvas->geometry().center().x()), 1);
    auto* rule = legend->findChild<QWidget*>(QStringLiteral("familyTreeLegendDivider"));
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->height(), 20);
    EXPECT_LT(zoomIn->mapTo(legend, QPoint()).x(), rule->mapTo(legend, QPoint()).x());
    QStringList items;
    for (QWidget* item : legend->findChildren<QWidget*>(QStringLiteral("familyLegendItem"))) {
        EXPECT_LT(rule->mapTo(legend, QPoint()).x(), item->mapTo(legend, QPoint()).x());
        items << item->accessibleName();
    }
    EXPECT_EQ(items, (QStringList{"Parent", "Spouse", "Sibling"}));

    // At zoom 2 a drag from the son's badge moves the son and pans the tree by half the travel.
    QTest::mouseClick(zoomIn, Qt::LeftButton);
    QTest::mouseClick(zoomIn, Qt::LeftButton);
    QTest::mouseClick(zoomIn, Qt::LeftButton);
    QTest::mouseClick(zoomIn, Qt::LeftButton);
    ASSERT_DOUBLE_EQ(canvas->scale(), 2.0);
    auto nodeOf = [&](const QString& id) -> const FamilyNode& {
        for (const FamilyNode& n : tree->tree().nodes)
            if (n.id == id)
                return n;
        return tree->tree().nodes.front();
    };
    const QPointF motherBefore = nodeOf(mother->id()).position;
    const QPointF motherOnScreen = canvas->toWidget(motherBefore);
    const QPoint press = canvas->toWidget(nodeOf(son->id()).position - QPointF(0, 20)).toPoint();
    const QPoint release = press + QPoint(100, 0);
    QTest::mousePress(canvas, Qt::LeftButton, {}, press);
    for (int step = 1; step <= 10; ++step) {
        QMouseEvent move(QEvent::MouseMove, QPointF(press + QPoint(10 * step, 0)), canvas->mapToGlobal(QPointF(press + QPoint(10 * step, 0))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, release);
    EXPECT_NEAR(canvas->offset().x(), 50, 1e-6) << "the tree pans with the node";
    EXPECT_NEAR(canvas->toWidget(nodeOf(son->id()).position - QPointF(0, 20)).x(), release.x(), 1.0) << "the node stays under the pointer";
    EXPECT_EQ(nodeOf(mother->id()).position, motherBefore);
    EXPECT_NEAR(canvas->toWidget(motherBefore).x() - motherOnScreen.x(), 50, 1.0)
        << "at 200 % the tree moves half as far as the pointer";
    EXPECT_NEAR(canvas->toWidget(motherBefore).y(), motherOnScreen.y(), 1.0);
    {
        // The drawn picture agrees: the mother's badge is painted 50 points further right.
        const QImage picture = canvas->grab().toImage();
        const QPoint at = canvas->toWidget(motherBefore).toPoint();
        const QColor drawn = picture.pixelColor(at * picture.devicePixelRatio());
        const QColor background = picture.pixelColor(QPoint(2, 2) * picture.devicePixelRatio());
        EXPECT_NE(drawn, background) << "a node is painted where toWidget() puts it";
    }
    EXPECT_FALSE(waitForModal<ProfileDetailView>(200)) << "a drag is not a tap";

    // A pinch begun at 250 % takes its own magnification as the zoom, not a multiple of 250 %.
    canvas->setScale(2.5);
    auto* pinch = new QPinchGesture(canvas);
    pinch->setTotalScaleFactor(1.1);
    QGestureEvent gesture({pinch});
    QApplication::sendEvent(canvas, &gesture);
    EXPECT_NEAR(canvas->scale(), 1.1, 1e-9);
}

// Characters without family ties: the tree says so under its round badge, a circle of the
// character colour fading to the accent with the family symbol over it.
TEST_F(StoryBibleWindowsTest, TheFamilyTreeWithoutTiesShowsItsBadgeAndMessage)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    context().create<EntityProfile>(EntityType::character, QStringLiteral("Loner"), book->documentId());
    ASSERT_TRUE(context().save());
    auto* view = openCharacters();
    ASSERT_TRUE(view);
    auto* tree = openFamilyTree(view, *book, QStringLiteral("Loner"));
    ASSERT_TRUE(tree);
    auto* title = tree->findChild<QLabel*>(QStringLiteral("familyTreeEmptyTitle"));
    ASSERT_TRUE(title);
    ASSERT_TRUE(pumpUntil([&] { return title->isVisible(); }));
    EXPECT_EQ(title->text(), QStringLiteral("No Family Relationships"));
    auto* message = tree->findChild<QLabel*>(QStringLiteral("familyTreeEmptyMessage"));
    ASSERT_TRUE(message && message->isVisible());
    EXPECT_TRUE(message->text().startsWith(QStringLiteral("Add family relationships")));
    auto* badge = tree->findChild<QWidget*>(QStringLiteral("familyTreeEmptyBadge"));
    ASSERT_TRUE(badge && badge->isVisible());
    EXPECT_EQ(badge->size(), QSize(120, 120));
    EXPECT_LT(badge->geometry().bottom(), title->geometry().top());
    const QImage picture = badge->grab().toImage();
    const double ratio = picture.devicePixelRatio();
    auto at = [&](int x, int y) { return picture.pixelColor(int(x * ratio), int(y * ratio)); };
    auto distance = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    const QColor outside = at(2, 2);
    EXPECT_GT(distance(at(12, 60), outside), 0) << "the circle is tinted";
    int strong = 0;
    for (int y = 35; y < 85; ++y)
        for (int x = 35; x < 85; ++x)
            strong += distance(at(x, y), outside) > 120 ? 1 : 0;
    EXPECT_GT(strong, 40) << "the symbol stands out of the tint";
    tree->reject();
}

TEST(StoryBibleFilterChip, ReportsClicksAndShowsOnlyTheSelectionItIsGiven)
{
    FilterChip chip(QStringLiteral("Personal"), QStringLiteral("heart.fill"), AppTheme::Colors::accent);
    chip.show();
    int clicks = 0;
    QObject::connect(&chip, &FilterChip::clicked, [&] { ++clicks; });
    QTest::mouseClick(&chip, Qt::LeftButton);
    chip.setFocus();
    QTest::keyClick(&chip, Qt::Key_Space);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(chip.isSelected()); // a click selects nothing by itself
    const int plainWidth = chip.sizeHint().width();
    chip.setSelected(true);
    EXPECT_TRUE(chip.isChecked()); // read as selected by assistive tools
    EXPECT_GT(chip.sizeHint().width(), plainWidth); // the check mark takes room
    EXPECT_GE(chip.sizeHint().height(), 24);
}

namespace story_bible_windows_tests {
// Counts the paints of one window's widgets while it is watched.
struct GraphPaintWatch : QObject {
    QWidget* window = nullptr;
    int paints = 0;
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            if (auto* widget = qobject_cast<QWidget*>(object); widget && widget->window() == window)
                ++paints;
        return false;
    }
};
} // namespace story_bible_windows_tests

using namespace story_bible_windows_tests;

// A cast of a dozen with their ties, drawn as a graph and left alone: the cards settle and the
// window then paints nothing (the layout used to creep on for many seconds, repainting the
// window sixty times a second). Dragging a card wakes the layout, which settles again.
// A relationship's description takes up to two lines of its row: a long one wraps to a second
// line that ends in an ellipsis, several paragraphs are cut after two lines, a short one keeps
// its row one description line tall.
TEST_F(StoryBibleWindowsTest, ARelationshipRowShowsTwoLinesOfItsDescription)
{
    const QFont caption = AppTheme::Typography::caption();
    const QStringList paragraphs =
        RelationshipRowDelegate::descriptionLines(QStringLiteral("First.\nSecond.\nThird."), caption, 400);
    EXPECT_EQ(paragraphs.size(), 2);
    EXPECT_EQ(paragraphs.value(0), QStringLiteral("First."));
    EXPECT_TRUE(paragraphs.value(1).startsWith(QStringLiteral("Second."))) << paragraphs.value(1).toStdString();
    EXPECT_TRUE(paragraphs.value(1).endsWith(QStringLiteral("…"))) << paragraphs.value(1).toStdString();
    EXPECT_EQ(RelationshipRowDelegate::descriptionLines(QStringLiteral("Old friends."), caption, 400),
              QStringList{QStringLiteral("Old friends.")});

    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    auto* ann = context().create<EntityProfile>(EntityType::character, QStringLiteral("Ann"), book->documentId());
    auto* bo = context().create<EntityProfile>(EntityType::character, QStringLiteral("Bo"), book->documentId());
    auto* cy = context().create<EntityProfile>(EntityType::character, QStringLiteral("Cy"), book->documentId());
    QString voyage;
    for (int i = 0; i < 40; ++i)
        voyage += QStringLiteral("They sailed together. ");
    context().create<EntityRelationship>(ann, bo, RelationshipType::friend_, std::nullopt, voyage, false, 1.0,
                                         book->documentId());
    context().create<EntityRelationship>(ann, cy, RelationshipType::friend_, std::nullopt, QStringLiteral("Old friends."),
                                         false, 1.0, book->documentId());
    ASSERT_TRUE(context().save());
    CommandCenter::shared().post(QString(CommandNames::openRelationshipsWindow));
    QApplication::processEvents();
    auto* view = qobject_cast<RelationshipsView*>(ToolWindowHost::shared().window(
        WindowScenes::relationships, MirefellWindowScope::scope(book->documentId(), saga->id())));
    ASSERT_TRUE(view);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    QListView* list = view->list();
    const auto rowHeight = [&](const QString& target) {
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (index.data().toString().contains(target))
                return list->visualRect(index).height();
        }
        return -1;
    };
    const int captionHeight = QFontMetrics(caption).height();
    ASSERT_TRUE(pumpUntil([&] { return rowHeight(QStringLiteral("Bo")) > 0 && rowHeight(QStringLiteral("Cy")) > 0; }));
    EXPECT_GE(rowHeight(QStringLiteral("Bo")) - rowHeight(QStringLiteral("Cy")), captionHeight)
        << rowHeight(QStringLiteral("Bo")) << " vs " << rowHeight(QStringLiteral("Cy"));
}

// "From" keeps offering the profile chosen as "To": picking it makes a pair of one profile, which
// "Add" refuses. The description boxes grow with their text, 2 to 4 lines when adding and 2 to 6
// when editing.
TEST_F(StoryBibleWindowsTest, TheRelationshipSheetsRefuseASelfPairAndGrowTheirDescriptions)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    auto* ana = context().create<EntityProfile>(EntityType::character, QStringLiteral("Ana"), book->documentId());
    auto* bo = context().create<EntityProfile>(EntityType::character, QStringLiteral("Bo"), book->documentId());
    context().create<EntityRelationship>(ana, bo, RelationshipType::friend_, std::nullopt, std::nullopt, true, 1.0,
                                         book->documentId());
    ASSERT_TRUE(context().save());
    CommandCenter::shared().post(QString(CommandNames::openRelationshipsWindow));
    QApplication::processEvents();
    auto* view = qobject_cast<RelationshipsView*>(ToolWindowHost::shared().window(
        WindowScenes::relationships, MirefellWindowScope::scope(book->documentId(), saga->id())));
    ASSERT_TRUE(view);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    QTest::mouseClick(view->addButton(), Qt::LeftButton);
    auto* add = waitForModal<AddRelationshipSheet>();
    ASSERT_TRUE(add);
    QTest::mouseClick(add->findChild<QPushButton*>(QStringLiteral("targetCandidate:Ana")), Qt::LeftButton);
    QApplication::processEvents();
    const auto sources = add->filteredSourceProfiles();
    EXPECT_NE(std::find(sources.begin(), sources.end(), ana), sources.end());
    auto* anaAsSource = add->findChild<QPushButton*>(QStringLiteral("sourceCandidate:Ana"));
    ASSERT_TRUE(anaAsSource);
    QTest::mouseClick(anaAsSource, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(add->canSave());
    EXPECT_FALSE(add->addButton()->isEnabled());

    const auto heightsFor = [](QPlainTextEdit* box, int maxLines) {
        std::vector<int> heights;
        for (int lines = 1; lines <= maxLines + 2; ++lines) {
            QStringList text;
            for (int i = 0; i < lines; ++i)
                text << QStringLiteral("Line");
            box->setPlainText(text.join(QLatin1Char('\n')));
            QApplication::processEvents();
            heights.push_back(box->height());
        }
        return heights;
    };
    const auto expectGrowth = [](const std::vector<int>& h, int maxLines, const char* sheet) {
        SCOPED_TRACE(sheet);
        EXPECT_EQ(h[0], h[1]); // one line shows as two
        for (int lines = 2; lines < maxLines; ++lines)
            EXPECT_GT(h[std::size_t(lines)], h[std::size_t(lines - 1)]) << lines + 1 << " lines";
        EXPECT_EQ(h[std::size_t(maxLines)], h[std::size_t(maxLines - 1)]); // then it scrolls
        EXPECT_EQ(h[std::size_t(maxLines + 1)], h[std::size_t(maxLines - 1)]);
    };
    auto* addBox = add->findChild<QPlainTextEdit*>(QStringLiteral("relationshipDescriptionField"));
    ASSERT_TRUE(addBox);
    expectGrowth(heightsFor(addBox, 4), 4, "add");
    add->reject();
    ASSERT_TRUE(pumpUntil([&] { return !QApplication::activeModalWidget(); }));

    view->list()->setFocus();
    view->list()->setCurrentIndex(view->list()->model()->index(1, 0));
    QTest::keyClick(view->list(), Qt::Key_Return);
    auto* edit = waitForModal<EditRelationshipSheet>();
    ASSERT_TRUE(edit);
    expectGrowth(heightsFor(edit->descriptionField(), 6), 6, "edit");
    edit->reject();
}

TEST_F(StoryBibleWindowsTest, TheRelationshipGraphComesToRest)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    std::vector<EntityProfile*> cast;
    for (int i = 0; i < 12; ++i)
        cast.push_back(context().create<EntityProfile>(EntityType::character, QStringLiteral("Person %1").arg(i + 1),
                                                       book->documentId()));
    for (int i = 0; i < 20; ++i)
        context().create<EntityRelationship>(cast[size_t(i % 12)], cast[size_t((i * 5 + 1) % 12)],
                                             i % 2 ? RelationshipType::friend_ : RelationshipType::rival,
                                             std::nullopt, std::nullopt, false, 1.0, book->documentId());
    ASSERT_TRUE(context().save());
    CommandCenter::shared().post(QString(CommandNames::openRelationshipsWindow));
    QApplication::processEvents();
    auto* view = qobject_cast<RelationshipsView*>(ToolWindowHost::shared().window(
        WindowScenes::relationships, MirefellWindowScope::scope(book->documentId(), saga->id())));
    ASSERT_TRUE(view);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("graphModeButton")), Qt::LeftButton);
    RelationshipGraphView* graph = view->graph();
    ASSERT_TRUE(pumpUntil([&] { return graph->isVisible() && graph->nodes().size() == 12; }));

    const auto quiet = [&] {
        EXPECT_TRUE(pumpUntil([&] { return !graph->isTicking(); }, 20000)); // the cards find their places
        test::runQueuedWork();
        GraphPaintWatch watch;
        watch.window = view->window();
        qApp->installEventFilter(&watch);
        QTest::qWait(600); // nothing to wait for: at rest, nothing may paint in this stretch
        qApp->removeEventFilter(&watch);
        return watch.paints;
    };
    EXPECT_EQ(quiet(), 0);
    EXPECT_FALSE(graph->isTicking());

    // A card dragged elsewhere: the others move around it, then rest again.
    const QPoint from = graph->canvas()->toWidget(graph->nodes().front().position).toPoint();
    QTest::mousePress(graph->canvas(), Qt::LeftButton, {}, from);
    QTest::mouseMove(graph->canvas(), from + QPoint(60, 40));
    QTest::mouseRelease(graph->canvas(), Qt::LeftButton, {}, from + QPoint(60, 40));
    EXPECT_TRUE(graph->isTicking());
    EXPECT_EQ(quiet(), 0);
}

// The graph as the shown window paints it: every avatar sits where the canvas maps its node (the
// canvas lies well inside the window, so its offset there must count once), and a click on the
// drawn avatar selects that node.
TEST_F(StoryBibleWindowsTest, TheGraphDrawsItsNodesWhereAClickFindsThem)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    auto* ann = context().create<EntityProfile>(EntityType::character, QStringLiteral("Ann"), book->documentId());
    auto* bo = context().create<EntityProfile>(EntityType::character, QStringLiteral("Bo"), book->documentId());
    context().create<EntityRelationship>(ann, bo, RelationshipType::friend_, std::nullopt, std::nullopt, true, 1.0,
                                         book->documentId());
    ASSERT_TRUE(context().save());
    CommandCenter::shared().post(QString(CommandNames::openRelationshipsWindow));
    QApplication::processEvents();
    auto* view = qobject_cast<RelationshipsView*>(ToolWindowHost::shared().window(
        WindowScenes::relationships, MirefellWindowScope::scope(book->documentId(), saga->id())));
    ASSERT_TRUE(view);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("graphModeButton")), Qt::LeftButton);
    RelationshipGraphView* graph = view->graph();
    ASSERT_TRUE(pumpUntil([&] { return graph->isVisible() && graph->nodes().size() == 2; }));
    graph->setAnimate(false);
    QApplication::processEvents();

    ZoomPanCanvas* canvas = graph->canvas();
    const QPoint canvasAt = canvas->mapTo(view->window(), QPoint(0, 0));
    ASSERT_GT(canvasAt.y(), 40); // the toolbar and the legend lie above the canvas
    const QImage shown = view->window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage alone = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double ratio = shown.devicePixelRatio();
    for (const story::GraphNode& node : graph->nodes()) {
        // The avatar's disc and ring, in the window and in the canvas painted by itself.
        const QPoint centre = canvas->toWidget(graph->avatarCentre(node)).toPoint();
        int differing = 0;
        for (int dy = -26; dy <= 26; dy += 2)
            for (int dx = -26; dx <= 26; dx += 2) {
                const QPoint p = centre + QPoint(dx, dy);
                if (shown.pixel(((canvasAt + p).toPointF() * ratio).toPoint()) != alone.pixel((p.toPointF() * ratio).toPoint()))
                    ++differing;
            }
        EXPECT_LT(differing, 20) << node.name.toStdString();
    }

    const story::GraphNode& target = graph->nodes().front();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->toWidget(graph->avatarCentre(target)).toPoint());
    EXPECT_EQ(graph->selectedNodeId(), std::optional<QString>(target.id));

    // The zoom controls and legends lie on a rounded strip of bar material over the drawing's
    // bottom edge, inset 16 points from the area's edges; the drawing fills the whole area.
    auto* bar = qobject_cast<NativeChrome*>(graph->findChild<QWidget*>(QStringLiteral("graphControlsBar")));
    ASSERT_TRUE(bar);
    EXPECT_EQ(QRect(canvas->mapTo(graph, QPoint(0, 0)), canvas->size()), graph->rect());
    const QRect strip(bar->mapTo(graph, QPoint(0, 0)), bar->size());
    EXPECT_EQ(strip.left(), 16);
    EXPECT_EQ(strip.right(), graph->width() - 1 - 16);
    EXPECT_EQ(strip.bottom(), graph->height() - 1 - 16);
    EXPECT_EQ(strip.height(), bar->sizeHint().height());
}

// The batch bar's hint keeps its colour however often the bar changes: turning selection on and
// off again and again shows the same hint exactly as it was first drawn.
TEST_F(StoryBibleWindowsTest, TheBatchBarTextKeepsItsColourThroughChanges)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    context().create<EntityProfile>(EntityType::character, QStringLiteral("Ann"), book->documentId());
    ASSERT_TRUE(context().save());
    ProfilesView* view = openCharacters();
    ASSERT_TRUE(view);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    auto* text = view->findChild<QLabel*>(QStringLiteral("batchBarText"));
    auto* select = view->findChild<QPushButton*>(QStringLiteral("selectMultipleButton"));
    auto* cancel = view->findChild<QPushButton*>(QStringLiteral("cancelBatchButton"));
    ASSERT_TRUE(text && select && cancel);
    ASSERT_TRUE(pumpUntil([&] { return text->isVisible() && select->isVisible(); }));
    const QImage first = text->grab().toImage();
    for (int i = 0; i < 4; ++i) {
        QTest::mouseClick(select, Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] { return cancel->isVisible(); }));
        EXPECT_EQ(text->text(), QStringLiteral("Select profiles to batch transfer"));
        QTest::mouseClick(cancel, Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] { return select->isVisible(); }));
    }
    EXPECT_TRUE(text->grab().toImage() == first) << "the hint is drawn in another colour";
}

// A screen shorter than a sheet's fields: the sheet keeps within the screen, its fields scroll
// (the type picker can be scrolled to) and its closing buttons stay in view.
TEST_F(StoryBibleWindowsTest, SheetsFitTheScreenAndKeepTheirButtonsInView)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    std::vector<EntityProfile*> cast;
    for (int i = 0; i < 8; ++i)
        cast.push_back(context().create<EntityProfile>(EntityType::character, QStringLiteral("Person %1").arg(i + 1),
                                                       book->documentId()));
    context().create<EntityRelationship>(cast[0], cast[1], RelationshipType::friend_, std::nullopt, std::nullopt, true, 0.5,
                                         book->documentId());
    ASSERT_TRUE(context().save());
    const QRect screen = window().screen()->availableGeometry();
    ASSERT_LT(screen.height(), 1000); // the offscreen screen is smaller than the fields
    const auto expectFits = [&](QDialog* sheet, const char* buttonName, QWidget* farField) {
        ASSERT_TRUE(sheet);
        EXPECT_LE(sheet->height(), screen.height()) << sheet->objectName().toStdString();
        for (const QString& name : {QStringLiteral("cancelButton"), QString::fromLatin1(buttonName)}) {
            auto* button = sheet->findChild<QPushButton*>(name);
            ASSERT_TRUE(button) << name.toStdString();
            EXPECT_TRUE(button->isVisible());
            EXPECT_TRUE(sheet->rect().contains(QRect(button->mapTo(sheet, QPoint(0, 0)), button->size())))
                << sheet->objectName().toStdString() << " " << name.toStdString();
        }
        auto* scroll = sheet->findChild<QScrollArea*>();
        ASSERT_TRUE(scroll) << sheet->objectName().toStdString();
        scroll->ensureWidgetVisible(farField);
        QApplication::processEvents();
        EXPECT_TRUE(scroll->viewport()->rect().contains(farField->mapTo(scroll->viewport(), farField->rect().center())));
        sheet->reject();
        QApplication::processEvents();
    };

    CommandCenter::shared().post(QString(CommandNames::openRelationshipsWindow));
    QApplication::processEvents();
    auto* relationships = qobject_cast<RelationshipsView*>(ToolWindowHost::shared().window(
        WindowScenes::relationships, MirefellWindowScope::scope(book->documentId(), saga->id())));
    ASSERT_TRUE(relationships);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(relationships));
    QTest::mouseClick(relationships->addButton(), Qt::LeftButton);
    auto* add = waitForModal<AddRelationshipSheet>();
    ASSERT_TRUE(add);
    expectFits(add, "addButton", add->typePicker());
    ASSERT_TRUE(pumpUntil([&] { return relationships->list()->model()->rowCount() == 2; }));
    relationships->list()->setFocus();
    relationships->list()->setCurrentIndex(relationships->list()->model()->index(1, 0));
    QTest::keyClick(relationships->list(), Qt::Key_Return);
    auto* edit = waitForModal<EditRelationshipSheet>();
    ASSERT_TRUE(edit);
    expectFits(edit, "saveButton", edit->findChild<QWidget*>(QStringLiteral("confidenceValue")));

    ProfilesView* characters = openCharacters();
    ASSERT_TRUE(characters);
    QTest::mouseClick(characters->addButton(), Qt::LeftButton);
    auto* profile = waitForModal<AddProfileSheet>();
    ASSERT_TRUE(profile);
    expectFits(profile, "addButton", profile->nameField());
}

// The lists' rows span the list, however the window was sized before: a window made narrower
// than it opened shows no sideways scroll bar, and the rows end where the list does.
TEST_F(StoryBibleWindowsTest, ListRowsFollowTheWidthOfTheirList)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    auto* ann = context().create<EntityProfile>(EntityType::character, QStringLiteral("Ann"), book->documentId());
    auto* bo = context().create<EntityProfile>(EntityType::location, QStringLiteral("Bo"), book->documentId());
    for (int i = 0; i < 30; ++i)
        context().create<EntityProfile>(EntityType::item, QStringLiteral("Thing %1").arg(i + 1), book->documentId());
    for (int i = 0; i < 20; ++i)
        context().create<EntityRelationship>(ann, bo, RelationshipType::friend_, std::nullopt, std::nullopt, true, 1.0,
                                             book->documentId());
    ASSERT_TRUE(context().save());
    ProfilesView* characters = openCharacters();
    ASSERT_TRUE(characters);
    CommandCenter::shared().post(QString(CommandNames::openRelationshipsWindow));
    QApplication::processEvents();
    auto* relationships = qobject_cast<RelationshipsView*>(ToolWindowHost::shared().window(
        WindowScenes::relationships, MirefellWindowScope::scope(book->documentId(), saga->id())));
    ASSERT_TRUE(relationships);
    for (QListView* list : {characters->list(), relationships->list()}) {
        QWidget* shown = list->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
        shown->resize(1100, 600);
        QApplication::processEvents();
        shown->resize(640, 600);
        QApplication::processEvents();
        ASSERT_TRUE(pumpUntil([&] { return list->verticalScrollBar()->isVisible(); }));
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << list->objectName().toStdString();
        const QRect row = list->visualRect(list->model()->index(list->model()->rowCount() - 1, 0));
        EXPECT_LE(row.right(), list->viewport()->width()) << list->objectName().toStdString();
        EXPECT_GE(row.right(), list->viewport()->width() - 2) << list->objectName().toStdString();
    }
}

namespace story_bible_windows_tests {

// The colour a label is drawn in, whichever palette role its parents hand it.
static QColor drawnColour(const QLabel* label)
{
    return label->palette().color(label->foregroundRole());
}

static QLabel* labelWithText(const QWidget* within, const QString& text)
{
    for (QLabel* label : within->findChildren<QLabel*>())
        if (label->text() == text)
            return label;
    return nullptr;
}

// The picker of the relationship type carries its "Type" label in each sheet that shows it.
static bool typePickerIsLabelled(const QWidget* sheet)
{
    auto* picker = sheet->findChild<RelationshipTypePicker*>();
    for (QLabel* label : sheet->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("Type") && label->buddy() == picker && label->isVisible())
            return picker != nullptr;
    return false;
}

} // namespace story_bible_windows_tests

TEST_F(StoryBibleWindowsTest, RelationshipSheetsShowWhereEachCandidateLivesInItsColourAndLabelTheType)
{
    Manuscript* bookOne = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(bookOne);
    context().create<EntityProfile>(EntityType::character, QStringLiteral("Bo"), bookOne->documentId());
    Manuscript* bookTwo = createBookInSaga(QStringLiteral("Book Two"));
    ASSERT_TRUE(bookTwo);
    bookTwo->seriesOrder = std::optional<qint64>(2);
    auto* ana = context().create<EntityProfile>(EntityType::character, QStringLiteral("Ana"), std::nullopt);
    ana->series = saga;
    auto* dee = context().create<EntityProfile>(EntityType::location, QStringLiteral("Dee"), std::nullopt);
    dee->series = saga;
    context().create<EntityProfile>(EntityType::character, QStringLiteral("Cy"), bookTwo->documentId());
    ASSERT_TRUE(context().save());

    CommandCenter::shared().post(QString(CommandNames::openRelationshipsWindow));
    QApplication::processEvents();
    auto* view = qobject_cast<RelationshipsView*>(ToolWindowHost::shared().window(
        WindowScenes::relationships, MirefellWindowScope::scope(bookTwo->documentId(), saga->id())));
    ASSERT_TRUE(view);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));

    // The empty list's emblem: a tinted circle around the symbol, not the bare symbol.
    auto* emblem = view->findChild<QWidget*>(QStringLiteral("relationshipsEmptyEmblem"));
    ASSERT_TRUE(emblem);
    ASSERT_TRUE(pumpUntil([&] { return emblem->isVisible(); }));
    EXPECT_EQ(emblem->size(), QSize(120, 120));
    const QImage drawn = emblem->grab().toImage();
    const auto at = [&](int x, int y) {
        const qreal r = drawn.devicePixelRatio();
        return drawn.pixelColor(int(x * r), int(y * r));
    };
    EXPECT_NE(at(60, 6), at(2, 2)) << "the circle's rim is tinted, its corner outside is not";
    EXPECT_NE(at(60, 6), at(60, 114)) << "the circle runs from one colour to the other";

    QTest::mouseClick(view->addButton(), Qt::LeftButton);
    auto* add = waitForModal<AddRelationshipSheet>();
    ASSERT_TRUE(add);
    EXPECT_TRUE(typePickerIsLabelled(add));
    // Save To is a segmented "Scope" choice: one segment chosen at a time.
    {
        const auto segments = add->findChildren<SegmentButton*>();
        ASSERT_EQ(segments.size(), 2u);
        EXPECT_TRUE(labelWithText(segments[0]->parentWidget()->parentWidget(), QStringLiteral("Scope")));
        QAbstractButton* chosenFirst = segments[0]->isChecked() ? segments[0] : segments[1];
        QAbstractButton* other = chosenFirst == segments[0] ? segments[1] : segments[0];
        ASSERT_TRUE(chosenFirst->isChecked());
        QTest::mouseClick(other, Qt::LeftButton);
        EXPECT_TRUE(other->isChecked());
        EXPECT_FALSE(chosenFirst->isChecked());
        QTest::mouseClick(chosenFirst, Qt::LeftButton);
        EXPECT_TRUE(chosenFirst->isChecked());
    }
    // The closed picker names the type as it is; only the open list sets types in under headers.
    EXPECT_EQ(add->typePicker()->currentText(), QStringLiteral("Knows"));
    const QColor accent = AppTheme::Colors::accent.resolve(add);
    const QColor tertiary = AppTheme::Colors::textTertiary.resolve(add);
    // A bible profile says so in the accent colour, the current book's profile says nothing; every
    // row names its type in the tertiary colour.
    const auto checkCandidate = [&](QWidget* sheet, const QString& candidate, const QString& where, bool series) {
        auto* row = sheet->findChild<QPushButton*>(candidate);
        ASSERT_TRUE(row) << candidate.toStdString();
        QLabel* place = labelWithText(row, where);
        ASSERT_TRUE(place) << candidate.toStdString();
        EXPECT_EQ(drawnColour(place), series ? accent : tertiary) << candidate.toStdString();
        QLabel* kind = labelWithText(row, QStringLiteral("Character"));
        ASSERT_TRUE(kind) << candidate.toStdString();
        EXPECT_EQ(drawnColour(kind), tertiary) << candidate.toStdString();
    };
    checkCandidate(add, QStringLiteral("sourceCandidate:Ana"), QStringLiteral("Series Bible"), true);
    auto* cy = add->findChild<QPushButton*>(QStringLiteral("sourceCandidate:Cy"));
    ASSERT_TRUE(cy);
    EXPECT_EQ(cy->findChildren<QLabel*>().size(), 3) << "icon, name and type only";

    // The chosen profile keeps its place line, in the same colour, under its name.
    QTest::mouseClick(add->findChild<QPushButton*>(QStringLiteral("sourceCandidate:Ana")), Qt::LeftButton);
    QApplication::processEvents();
    auto* chosen = add->findChild<QLabel*>(QStringLiteral("chosenSource"));
    ASSERT_TRUE(chosen);
    QLabel* chosenWhere = labelWithText(chosen->parentWidget(), QStringLiteral("Series Bible"));
    ASSERT_TRUE(chosenWhere);
    EXPECT_EQ(drawnColour(chosenWhere), accent);
    EXPECT_GT(chosenWhere->geometry().top(), chosen->geometry().top());
    // The side keeps the room its list had, but the row sits at its top: the place line right
    // under the name, the clear button level with the name.
    EXPECT_LE(chosenWhere->geometry().top() - chosen->geometry().bottom(), 6)
        << "name " << chosen->geometry().bottom() << ", place " << chosenWhere->geometry().top();
    auto* clearSource = add->findChild<QToolButton*>(QStringLiteral("clearSourceButton"));
    ASSERT_TRUE(clearSource);
    EXPECT_LE(clearSource->geometry().top(), chosen->geometry().top() + 4)
        << "clear " << clearSource->geometry().top() << ", name " << chosen->geometry().top();
    QTest::mouseClick(add->findChild<QPushButton*>(QStringLiteral("targetCandidate:Cy")), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(add->addButton()->isEnabled());
    QTest::mouseClick(add->addButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return view->list()->isVisible() && view->list()->model()->rowCount() == 2; }));

    view->list()->setFocus();
    view->list()->setCurrentIndex(view->list()->model()->index(1, 0));
    QTest::keyClick(view->list(), Qt::Key_Return);
    auto* edit = waitForModal<EditRelationshipSheet>();
    ASSERT_TRUE(edit);
    EXPECT_TRUE(typePickerIsLabelled(edit));
    // Info: the creation date at the row's trailing end, in the secondary colour.
    auto* created = edit->findChild<QLabel*>(QStringLiteral("createdValue"));
    ASSERT_TRUE(created);
    EXPECT_EQ(drawnColour(created), AppTheme::Colors::textSecondary.resolve(edit));
    EXPECT_TRUE(created->alignment() & Qt::AlignRight);
    const QWidget* infoBox = created->parentWidget();
    EXPECT_GT(created->mapTo(infoBox, QPoint(created->width(), 0)).x(), infoBox->width() * 3 / 4);
    edit->reject();
    QApplication::processEvents();

    // In the series' own window another book's profile names that book in the tertiary colour.
    state().handleNavigation(NavigationDestination::series(saga->id()));
    ASSERT_TRUE(pumpUntil([&] { return state().selectedDestination().kind == Kind::series; }));
    state().handleNavigation(NavigationDestination::of(Kind::relationships));
    QApplication::processEvents();
    auto* seriesView = qobject_cast<RelationshipsView*>(
        ToolWindowHost::shared().window(WindowScenes::relationships, QStringLiteral("series:") + saga->id()));
    ASSERT_TRUE(seriesView);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(seriesView));
    QTest::mouseClick(seriesView->addButton(), Qt::LeftButton);
    auto* seriesAdd = waitForModal<AddRelationshipSheet>();
    ASSERT_TRUE(seriesAdd);
    checkCandidate(seriesAdd, QStringLiteral("sourceCandidate:Bo"), QStringLiteral("Book One"), false);
    seriesAdd->reject();
    QApplication::processEvents();

    // From a profile: the same label, and the candidate's type in the tertiary colour.
    auto* characters = openCharacters();
    ASSERT_TRUE(characters);
    clickRow(characters->list(), QStringLiteral("Ana"));
    auto* detail = waitForModal<ProfileDetailView>();
    ASSERT_TRUE(detail);
    // The header's divider is a quiet hairline in the palette's mid colour, not a text-coloured rule.
    auto* divider = detail->findChild<DividerLine*>();
    ASSERT_TRUE(divider);
    ASSERT_TRUE(pumpUntil([&] { return divider->isVisible() && divider->width() > 10; }));
    const QImage rule = divider->grab().toImage();
    bool midLine = false, textLine = false;
    for (int y = 0; y < rule.height(); ++y) {
        const QRgb pixel = rule.pixel(rule.width() / 2, y);
        midLine = midLine || pixel == divider->palette().color(QPalette::Mid).rgb();
        textLine = textLine || pixel == divider->palette().color(QPalette::WindowText).rgb();
    }
    EXPECT_TRUE(midLine);
    EXPECT_FALSE(textLine);
    QTest::mouseClick(detail->primaryButton(), Qt::LeftButton);
    QTest::mouseClick(detail->findChild<QToolButton*>(QStringLiteral("addRelationshipButton")), Qt::LeftButton);
    auto* fromProfile = waitForModal<AddRelationshipFromProfileSheet>();
    ASSERT_TRUE(fromProfile);
    EXPECT_TRUE(typePickerIsLabelled(fromProfile));
    auto* deeRow = fromProfile->findChild<QPushButton*>(QStringLiteral("candidate:Dee"));
    ASSERT_TRUE(deeRow);
    QLabel* deeKind = labelWithText(deeRow, QStringLiteral("Location"));
    ASSERT_TRUE(deeKind);
    EXPECT_EQ(drawnColour(deeKind), AppTheme::Colors::textTertiary.resolve(fromProfile));
}

// The empty Characters list's "Add Profile" is a capsule running from the character colour to the
// location colour, its label in white, not the accent-filled primary button.
TEST_F(StoryBibleWindowsTest, TheEmptyCharactersAddButtonIsAWhiteLabelOnTheCharacterToLocationCapsule)
{
    ASSERT_TRUE(createBookInSaga(QStringLiteral("Book One")));
    auto* view = openCharacters();
    ASSERT_TRUE(view);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    auto* button = view->findChild<QPushButton*>(QStringLiteral("emptyAddProfileButton"));
    ASSERT_TRUE(button);
    ASSERT_TRUE(pumpUntil([&] { return button->isVisible(); }));
    EXPECT_EQ(button->text(), QStringLiteral("Add Profile"));
    const QImage image = button->grab().toImage();
    ASSERT_FALSE(image.isNull());
    const double ratio = image.devicePixelRatio();
    const auto pixel = [&](double x, double y) { return image.pixelColor(int(x * ratio), int(y * ratio)); };
    const int mid = button->height() / 2;
    // Inside the round ends, clear of the symbol and the label.
    EXPECT_TRUE(test::near(pixel(mid / 2.0 + 2, mid), AppTheme::Colors::character.resolve(button), 24))
        << pixel(mid / 2.0 + 2, mid).name().toStdString();
    EXPECT_TRUE(test::near(pixel(button->width() - mid / 2.0 - 2, mid), AppTheme::Colors::location.resolve(button), 24))
        << pixel(button->width() - mid / 2.0 - 2, mid).name().toStdString();
    bool white = false;
    for (int x = 0; x < image.width() && !white; ++x)
        white = test::near(image.pixelColor(x, int(mid * ratio)), Qt::white, 10);
    EXPECT_TRUE(white) << "no white label pixel on the middle line";
    EXPECT_EQ(button->font().weight(), QFont::DemiBold);
}

// The empty Characters list's title and message: in the primary and secondary text colours, the
// title shrinking to 70 % before it is cut and the message to 80 % before it wraps, inside a
// column that keeps 12 points and its 16-point gap above and below.
TEST_F(StoryBibleWindowsTest, TheEmptyCharactersTitleAndMessageTakeTheirColoursAndShrink)
{
    ASSERT_TRUE(createBookInSaga(QStringLiteral("Book One")));
    auto* view = openCharacters();
    ASSERT_TRUE(view);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    auto* title = view->findChild<ShrinkingLabel*>(QStringLiteral("profilesEmptyTitle"));
    auto* message = view->findChild<ShrinkingLabel*>(QStringLiteral("profilesEmptyMessage"));
    ASSERT_TRUE(title && message);
    ASSERT_TRUE(pumpUntil([&] { return message->isVisible(); }));
    EXPECT_EQ(title->text(), QStringLiteral("No Profiles Yet"));
    EXPECT_EQ(title->color(), AppTheme::Colors::textPrimary);
    EXPECT_DOUBLE_EQ(title->minimumScale(), 0.7);
    EXPECT_FALSE(title->wordWrap());
    EXPECT_EQ(message->color(), AppTheme::Colors::textSecondary);
    EXPECT_DOUBLE_EQ(message->minimumScale(), 0.8);
    EXPECT_TRUE(message->wordWrap());
    EXPECT_EQ(message->contentsMargins(), QMargins(16, 0, 16, 0));
    // The shortest window still leaves the emblem 28 points below the top of the area.
    auto* area = view->findChild<QScrollArea*>(QStringLiteral("profilesEmptyState"));
    auto* emblem = view->findChild<QWidget*>(QStringLiteral("profilesEmptyEmblem"));
    ASSERT_TRUE(area && emblem);
    view->window()->resize(view->window()->width(), 200);
    ASSERT_TRUE(pumpUntil([&] { return area->verticalScrollBar()->maximum() > 0; }));
    EXPECT_EQ(emblem->mapTo(area->widget(), QPoint(0, 0)).y(), 28);
}

// The empty Characters list's emblem takes a quarter of the visible area's shorter side, and no
// more than 120 points, so a short window still shows the texts and the button under it.
TEST_F(StoryBibleWindowsTest, TheEmptyCharactersEmblemFollowsTheRoomItHas)
{
    ASSERT_TRUE(createBookInSaga(QStringLiteral("Book One")));
    auto* view = openCharacters();
    ASSERT_TRUE(view);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    auto* emblem = view->findChild<QWidget*>(QStringLiteral("profilesEmptyEmblem"));
    auto* area = view->findChild<QScrollArea*>(QStringLiteral("profilesEmptyState"));
    ASSERT_TRUE(emblem && area);
    const auto expected = [&] {
        const QSize room = area->viewport()->size();
        return std::min(int(0.25 * std::min(room.width(), room.height())), 120);
    };
    view->window()->resize(420, 360);
    ASSERT_TRUE(pumpUntil([&] { return emblem->isVisible() && emblem->width() == expected(); }))
        << emblem->width() << " for " << expected();
    EXPECT_LT(emblem->width(), 120);
    EXPECT_EQ(emblem->height(), emblem->width());
    view->window()->resize(1000, 800);
    EXPECT_TRUE(pumpUntil([&] { return emblem->width() == 120; })) << emblem->width();
}
