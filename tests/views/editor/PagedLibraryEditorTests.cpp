// The paginated editor hosted as the application hosts it: inside the library's document editor,
// before and after a document is opened, clicked into and typed into with real events.

#include "services/library/DocumentManager.h"
#include "services/pages/PaginatedLayoutManager.h"
#include "support/LibraryTestSupport.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/PageContainerView.h"
#include "views/editor/PaginatedTextEditor.h"

#include <QScrollBar>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace mirefell;
using mirefell::test::pumpUntil;

namespace paged_library_editor_tests {

class PagedLibraryEditorTest : public mirefell::test::LibraryFolderTest {
protected:
    void SetUp() override { settings->setValue(QStringLiteral("autoSaveEnabled"), false); }
};

} // namespace paged_library_editor_tests

using namespace paged_library_editor_tests;

TEST_F(PagedLibraryEditorTest, ClickingAnEmptyPageAndTypingKeepsTheLineInSight)
{
    DocumentManager library(libraryOptions());
    LibraryDocumentEditor screen(library);
    // The paged editor is the default editor of the screen.
    auto* paged = qobject_cast<PaginatedTextEditor*>(screen.editor());
    ASSERT_NE(paged, nullptr);
    screen.resize(1200, 800);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    PageContainerView* view = paged->container();
    QScrollBar* bar = view->verticalScrollBar();

    // No document yet: the page takes no typing, and the keys do not page it out of sight.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(view->viewport()->width() / 2, 200));
    QTest::keyClicks(view, QStringLiteral("Hello there world"));
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(view->document()->isEmpty());

    // A new, empty document: laid out at once, and what is typed shows where it is typed.
    library.createNewDocument(QStringLiteral("Untitled"));
    ASSERT_TRUE(pumpUntil([&] { return view->hasPerformedInitialLayout() && view->layoutManager()->isLaidOutToEnd(); }));
    EXPECT_FALSE(view->isLoading());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(view->viewport()->width() / 2, 200));
    QTest::keyClicks(view, QStringLiteral("Hello there world"));
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, QStringLiteral("A second line"));
    EXPECT_EQ(view->document()->toPlainText(), QStringLiteral("Hello there world\nA second line"));
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(view->viewport()->rect().contains(view->caretRect(view->textCursor())));
}

TEST_F(PagedLibraryEditorTest, CtrlEndAndCtrlHomeReachTheEndsOfTheWholeBook)
{
    DocumentManager library(libraryOptions());
    LibraryDocumentEditor screen(library);
    auto* paged = qobject_cast<PaginatedTextEditor*>(screen.editor());
    ASSERT_NE(paged, nullptr);
    screen.resize(1200, 800);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    QString book = QStringLiteral("Chapter 1\n");
    for (int i = 0; i < 200; ++i)
        book += QStringLiteral("Paragraph %1 walks the causeway with words enough to fill a line or two of the page.\n").arg(i);
    book += QStringLiteral("The last paragraph.");
    library.createNewDocument(QStringLiteral("Book"));
    library.editCurrentDocument([&](WritingDocument& d) { d.content = AttributedString(book); });
    library.markDocumentModified();
    PageContainerView* view = paged->container();
    ASSERT_TRUE(pumpUntil([&] { return view->document()->toPlainText() == book && view->layoutManager()->isLaidOutToEnd(); }));
    ASSERT_GE(view->layoutManager()->laidOutPageCount(), 3);
    const int end = int(book.size());
    view->setFocus();

    // From the first page, Ctrl+End goes to the end of the book, and what is typed lands there.
    paged->setSelectedRange({12, 0});
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(paged->selectedRange(), (TextRange{end, 0}));
    QTest::keyClicks(view, QStringLiteral(" The end."));
    EXPECT_TRUE(view->document()->toPlainText().endsWith(QStringLiteral("The last paragraph. The end.")));
    const int newEnd = end + 9;

    // Ctrl+Home goes to the very start, from any page.
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(paged->selectedRange(), (TextRange{0, 0}));

    // With Shift they select to there.
    const int middle = int(book.indexOf(QStringLiteral("Paragraph 40")));
    paged->setSelectedRange({middle, 0});
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(paged->selectedRange(), (TextRange{middle, newEnd - middle}));
    paged->setSelectedRange({middle, 0});
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(paged->selectedRange(), (TextRange{0, middle}));
}
