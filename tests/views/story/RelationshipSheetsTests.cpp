// The relationship sheets' description box: it opens as tall as its text at the sheet's width
// and grows from there, without a scroll bar until the last line it may show.

#include "models/story/EntityProfile.h"
#include "models/story/EntityRelationship.h"
#include "support/StoreFile.h"
#include "views/story/RelationshipSheets.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

using namespace mirefell;

namespace relationship_sheets_tests {

TEST(EditRelationshipSheet, TheDescriptionOpensAsTallAsItsWrappedTextAndGrowsWithTyping)
{
    QTemporaryDir dir;
    auto container = test::openModelStore(dir.filePath(QStringLiteral("store.sqlite")));
    ASSERT_TRUE(container);
    store::ModelContext& context = container->mainContext();
    auto* ana = context.create<EntityProfile>(EntityType::character, QStringLiteral("Ana"), std::nullopt);
    auto* bo = context.create<EntityProfile>(EntityType::character, QStringLiteral("Bo"), std::nullopt);
    auto* link = context.create<EntityRelationship>(ana, bo, RelationshipType::friend_);
    ASSERT_TRUE(context.save());

    const auto fits = [](QPlainTextEdit* box) {
        return !box->verticalScrollBar()->isVisible() && box->verticalScrollBar()->maximum() == 0;
    };
    // A description of one paragraph that wraps at the sheet's width: the box opens over all of
    // its lines, then grows as more is typed, up to six lines.
    for (const int words : {6, 30, 60}) {
        SCOPED_TRACE(words);
        link->relationshipDescription = std::optional<QString>(QStringLiteral("Sworn to each other on the harbour wall. ").repeated(words / 6).trimmed());
        EditRelationshipSheet sheet(context, *link, std::nullopt);
        sheet.show();
        QPlainTextEdit* box = sheet.descriptionField();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        QApplication::processEvents();
        const int lines = box->document()->documentLayout()->documentSize().height();
        const double spacing = box->fontMetrics().lineSpacing();
        if (lines <= 6) {
            EXPECT_TRUE(fits(box)) << lines << " lines in a box of " << box->viewport()->height();
            EXPECT_EQ(box->verticalScrollBar()->value(), 0);
            EXPECT_GE(box->viewport()->height(), std::max(2, lines) * spacing);
        } else {
            EXPECT_LT(box->viewport()->height(), lines * spacing) << "taller than six lines";
        }
    }
    // Typing past the end of a short description grows the box, line by line, without a Return.
    link->relationshipDescription = std::optional<QString>(QStringLiteral("Sworn"));
    EditRelationshipSheet sheet(context, *link, std::nullopt);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    QPlainTextEdit* box = sheet.descriptionField();
    box->setFocus();
    box->moveCursor(QTextCursor::End);
    const int start = box->height();
    QTest::keyClicks(box, QStringLiteral(" and bound by an oath that neither of them has ever spoken of again since."));
    QTest::keyClicks(box, QStringLiteral(" Their families never knew about it, nor did the harbour.").repeated(3));
    QApplication::processEvents();
    EXPECT_TRUE(fits(box));
    EXPECT_GT(box->height(), start) << "the box did not grow with the wrapped text";
}

} // namespace relationship_sheets_tests
