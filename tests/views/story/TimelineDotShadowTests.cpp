// The visual timeline's dot shadow: the kind's colour at 30 %, softened by its blur radius
// rather than cut as a disc.

#include "views/story/TimelineRows.h"

#include <QImage>

#include <gtest/gtest.h>

#include <set>

using namespace mirefell;

namespace timeline_dot_shadow_tests {

TEST(TimelineDotShadow, IsTheDotBlurredByItsRadius)
{
    QColor kind(255, 59, 48);
    kind.setAlphaF(0.3);
    for (const double blur : {2.0, 4.0}) {
        SCOPED_TRACE(blur);
        const double diameter = blur == 2.0 ? 12 : 16;
        const QImage shadow = TimelineNode::dotShadow(kind, diameter, blur, 1.0);
        ASSERT_GT(shadow.width(), int(diameter) + 2 * int(blur)) << "no room for the blur";
        const int centre = shadow.width() / 2;
        const auto alphaAt = [&](int x) { return qAlpha(shadow.pixel(x, centre)); };
        EXPECT_NEAR(alphaAt(centre), 0.3 * 255, 3) << "the middle is the colour at 30 %";
        EXPECT_EQ(shadow.pixelColor(centre, centre).red(), 255);
        // Beyond the disc's edge the shadow fades over several pixels instead of stopping.
        EXPECT_GT(alphaAt(centre + int(diameter / 2) + 1), 0);
        std::set<int> levels;
        for (int x = centre; x < shadow.width(); ++x) {
            levels.insert(alphaAt(x));
            if (x > centre)
                EXPECT_LE(alphaAt(x), alphaAt(x - 1) + 1);
        }
        EXPECT_GE(levels.size(), std::size_t(2 * blur)) << "a hard edge";
    }
}

} // namespace timeline_dot_shadow_tests
