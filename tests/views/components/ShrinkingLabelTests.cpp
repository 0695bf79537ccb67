// A wrapped shrinking label stays on one line by shrinking down to its least scale, and past that
// wraps at that size instead of cutting its text.
#include "views/components/ShrinkingLabel.h"

#include "theme/AppTheme.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {
double sizeOf(const QFont& font)
{
    return font.pixelSize() > 0 ? double(font.pixelSize()) : font.pointSizeF();
}

// The rows of `label`'s rendering that hold ink.
int inkedRows(ShrinkingLabel& label)
{
    QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    label.render(&image, {}, {}, QWidget::DrawChildren);
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = qAlpha(image.pixel(x, y)) > 0;
        rows += ink ? 1 : 0;
    }
    return rows;
}
} // namespace

TEST(ShrinkingLabel, AWrappedLabelShrinksBeforeItWrapsAndNeverCutsItsText)
{
    const QFont font = AppTheme::Typography::body();
    ShrinkingLabel label(QStringLiteral("Entity profiles will appear here as you write or add them manually."),
                         AppTheme::Colors::textSecondary, font, 0.8);
    label.setWordWrap(true);
    label.setAlignment(Qt::AlignCenter);
    const double natural = QFontMetricsF(font).horizontalAdvance(label.text());
    const int oneLine = int(std::ceil(QFontMetricsF(font).height()));

    struct Case {
        double share; // of the text's natural width
        bool shrunk;
        bool wrapped;
    };
    for (const Case& c : {Case{1.1, false, false}, Case{0.9, true, false}, Case{0.6, true, true}}) {
        SCOPED_TRACE(c.share);
        const int width = int(std::ceil(natural * c.share));
        const int height = label.heightForWidth(width);
        label.resize(width, height);
        const QFont drawn = label.drawnFont();
        if (c.shrunk) {
            EXPECT_LT(sizeOf(drawn), sizeOf(font));
            EXPECT_GE(sizeOf(drawn), sizeOf(font) * 0.8 - 0.5);
        } else {
            EXPECT_EQ(drawn, font);
        }
        if (c.wrapped) {
            EXPECT_NEAR(sizeOf(drawn), sizeOf(font) * 0.8, 0.5);
            // Two lines at the smaller size, both drawn.
            EXPECT_GE(height, 2 * int(QFontMetricsF(drawn).height()));
            EXPECT_GT(inkedRows(label), int(QFontMetricsF(drawn).height()));
        } else {
            EXPECT_LE(height, oneLine);
            EXPECT_LE(inkedRows(label), oneLine);
        }
    }
}
