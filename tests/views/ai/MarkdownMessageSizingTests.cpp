// How a message's text takes its width in a host that aligns it (as a chat bubble does): a long
// message is laid out first at the width its host gives, and still gets the width a short one
// of the same lines gets.

#include "views/ai/MarkdownMessageView.h"

#include "theme/AIChatTextSize.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace mirefell;

namespace markdown_message_sizing_tests {

// Words of the harbor, as many as fit in `pixels` of the chat's body font.
QString sizingLineOf(int pixels)
{
    const QStringList words = QStringLiteral("Mara walks the harbor at dawn listening for the bell and the tide while gulls "
                                             "circle the old lighthouse and the keeper mends his nets")
                                  .split(QLatin1Char(' '));
    const QFontMetrics metrics(AIChatFonts::forSize(AIChatTextSize::standard).body);
    QString line;
    for (const QString& word : words) {
        const QString next = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (metrics.horizontalAdvance(next) > pixels)
            break;
        line = next;
    }
    return line;
}

struct SizingCase {
    const char* name;
    int linePixels;        // how wide each line is
    bool asItems;          // lines as list items (one text block each) or as paragraphs
    std::vector<int> hostWidths; // the widths the host is given, in turn
};

class MarkdownMessageSizing : public testing::TestWithParam<SizingCase> {};

TEST_P(MarkdownMessageSizing, ALongMessageGetsTheWidthItsLinesGetAlone)
{
    const SizingCase& sizing = GetParam();
    const QString line = sizingLineOf(sizing.linePixels);
    QString content;
    while (content.size() < 900)
        content += (sizing.asItems ? QStringLiteral("- ") : QString()) + line + (sizing.asItems ? QStringLiteral("\n") : QStringLiteral("\n\n"));
    // One line alone is short: it is measured as it is made.
    const MarkdownMessageView alone((sizing.asItems ? QStringLiteral("- ") : QString()) + line, false);
    const int expected = alone.sizeHint().width();

    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new MarkdownMessageView(content, false);
    layout->addWidget(view, 0, Qt::AlignLeft);
    layout->addStretch(1);
    // Asking for its size does not lay the long text out at a width of its own.
    (void)view->sizeHint();
    EXPECT_EQ(view->document()->begin().layout()->lineCount(), 0);

    // Each width settles, the text laid out at the width shown (a width settled after a layout
    // is laid out again), before the next.
    for (const int width : sizing.hostWidths) {
        host.resize(width, 3000);
        host.show();
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return view->width() == std::min(width, expected) && view->document()->textWidth() == view->width();
        }, 10000)) << "in a host " << width << " wide the message is " << view->width() << " wide, its text "
                   << view->document()->textWidth();
    }
    const int last = sizing.hostWidths.back();
    EXPECT_EQ(view->sizeHint().width(), expected);
    EXPECT_EQ(view->width(), std::min(last, expected));
    EXPECT_EQ(view->document()->textWidth(), view->width()); // laid out at the width shown
    EXPECT_GE(view->height(), view->heightForWidth(view->width()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkdownMessageSizing,
    testing::Values(
        // Short items in a wide host: the message is as wide as its widest item.
        SizingCase{"ShortItemsInAWideHost", 150, true, {600}},
        // Lines wider than the panel's first width but narrower than the host fill the row, as
        // a short message of such a line does.
        SizingCase{"LinesWiderThanAPanelFillTheRow", 480, false, {700}},
        // Lines that wrap in the host fill it.
        SizingCase{"WrappingLinesFillTheRow", 480, false, {300}},
        // Wrapped in a narrow host first, then given room: as wide as its items.
        SizingCase{"WidenedPastItsItems", 250, true, {200, 600}}),
    [](const testing::TestParamInfo<SizingCase>& info) { return std::string(info.param.name); });

} // namespace markdown_message_sizing_tests

using namespace markdown_message_sizing_tests;
