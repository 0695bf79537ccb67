// The New Document sheet as the main window opens it with Ctrl+N: it takes the size its
// contents need and keeps it, so the heading, the name field and the buttons show whole with
// the margin below them, light and dark, in the default window and in one on a small screen.

#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "platform/Settings.h"
#include "platform/store/ModelContainer.h"
#include "support/LibraryTestSupport.h"
#include "support/MessageBoxes.h"
#include "viewmodels/OnboardingManager.h"
#include "views/export/DocumentNameSheet.h"

#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;

namespace new_document_sheet_tests {

struct Setting {
    const char* appearance;
    QSize window;
};

class NewDocumentSheetTest : public test::LibraryFolderTest, public ::testing::WithParamInterface<Setting> {
protected:
    void SetUp() override
    {
        Settings::standard().setValue(QStringLiteral("appearanceMode"), QString::fromLatin1(GetParam().appearance));
        OnboardingManager::shared().completeOnboarding();
        library = std::make_unique<DocumentManager>(libraryOptions());
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        library->configure(&container->mainContext());
        app = std::make_unique<ApplicationWindow>(*library, *container, [] {});
        app->window().resize(GetParam().window);
        app->window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->window()));
        app->window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&app->window()));
    }
    void TearDown() override
    {
        test::rejectVisibleDialogs();
        QApplication::processEvents();
        app.reset();
        Settings::standard().remove(QStringLiteral("appearanceMode"));
    }

    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
};

} // namespace new_document_sheet_tests

using namespace new_document_sheet_tests;

// Whatever the desktop asks of it (a window manager fitting windows to a small screen shrinks
// them), the sheet stays as tall as its contents: nothing below the field is cut off.
TEST_P(NewDocumentSheetTest, TheSheetKeepsTheSizeItsContentsNeed)
{
    QTest::keyClick(&app->window(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([] { return qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget()); }, 3000));
    auto* sheet = qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    const int needed = sheet->layout()->totalSizeHint().height();
    EXPECT_EQ(sheet->width(), 420);
    for (const QSize asked : {sheet->size(), QSize(420, needed / 2), QSize(300, 60)}) {
        SCOPED_TRACE(testing::Message() << "asked for " << asked.width() << "x" << asked.height());
        sheet->resize(asked);
        QApplication::processEvents();
        EXPECT_EQ(sheet->width(), 420);
        EXPECT_GE(sheet->height(), needed);
        // Every part shows whole inside the sheet, 24 points in from its edges.
        for (QWidget* part : {static_cast<QWidget*>(sheet->nameField()), static_cast<QWidget*>(sheet->confirmButton())}) {
            const QRect shown(part->mapTo(sheet, QPoint(0, 0)), part->size());
            EXPECT_TRUE(sheet->rect().adjusted(24, 24, -24, -24).contains(shown))
                << part->objectName().toStdString() << " at " << shown.y() << "+" << shown.height() << " in "
                << sheet->height();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Appearances, NewDocumentSheetTest,
                         ::testing::Values(Setting{"light", QSize(1200, 800)}, Setting{"dark", QSize(1200, 800)},
                                           Setting{"light", QSize(1280, 720)}, Setting{"dark", QSize(1280, 720)}),
                         [](const auto& info) {
                             return std::string(info.param.appearance) + "_" + std::to_string(info.param.window.width())
                                 + "x" + std::to_string(info.param.window.height());
                         });
