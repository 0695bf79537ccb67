// The completeness ring: an outline whatever brush its painter held, one 9-point figure in the
// row and in the detail header, and an arc that moves to a new score (unless motion is reduced).
// The row's scope badge.

#include "models/story/EntityProfile.h"
#include "models/writing/WritingSeries.h"
#include "support/Waiting.h"
#include "support/WidgetRendering.h"
#include "theme/AccessibilitySettings.h"
#include "views/story/CircularProgressView.h"
#include "views/story/ProfileRow.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace mirefell;

namespace circular_progress_tests {

TEST(CircularProgressView, TheRingIsAnOutlineWithANinePointFigure)
{
    const QFont figure = CircularProgressView::percentFont();
    EXPECT_EQ(figure.pixelSize(), 9);
    EXPECT_EQ(figure.weight(), QFont::DemiBold);
    // The row paints its avatar with a brush just before the ring (32 across) and the detail
    // header draws it larger: inside the ring, above the figure, the surface still shows.
    for (const int side : {32, 56}) {
        SCOPED_TRACE(side);
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setBrush(QColor(200, 0, 200));
        CircularProgressView::paintRing(painter, QRectF(0, 0, side, side), 0.73, QApplication::palette());
        painter.end();
        const QColor inside = image.pixelColor(side / 2, side / 2 - side / 4);
        EXPECT_TRUE(test::near(inside, Qt::white, 6)) << inside.name().toStdString();
    }
}

// A new score moves the arc over the 0.3 s ease-in-out: it starts where it was and arrives at
// the new length; with motion reduced it is there at once. The row's ring does the same per
// profile.
TEST(CircularProgressView, ANewScoreMovesTheArcUnlessMotionIsReduced)
{
    EXPECT_EQ(CircularProgressView::motionMilliseconds, 300);
    const QEasingCurve curve = CircularProgressView::motionCurve();
    EXPECT_NEAR(curve.valueForProgress(0.5), 0.5, 1e-3);
    EXPECT_LT(curve.valueForProgress(0.2), 0.2); // slow at the start
    EXPECT_GT(curve.valueForProgress(0.8), 0.8); // and at the end
    ProfileRowDelegate delegate(nullptr);
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced);
        AccessibilitySettings::shared().setReduceMotion(reduced);
        CircularProgressView ring(0.2);
        ring.setProgress(0.8);
        EXPECT_EQ(ring.progress(), 0.8);
        const QString id = reduced ? QStringLiteral("B") : QStringLiteral("A");
        EXPECT_EQ(delegate.shownRingProgress(id, 0.2), 0.2);
        if (reduced) {
            EXPECT_EQ(ring.shownProgress(), 0.8);
            EXPECT_EQ(delegate.shownRingProgress(id, 0.8), 0.8);
        } else {
            EXPECT_LT(ring.shownProgress(), 0.3);
            EXPECT_LT(delegate.shownRingProgress(id, 0.8), 0.3);
            EXPECT_TRUE(test::pumpUntil([&] { return ring.shownProgress() == 0.8; }, 2000));
            EXPECT_TRUE(test::pumpUntil([&] { return delegate.shownRingProgress(id, 0.8) == 0.8; }, 2000));
        }
    }
    AccessibilitySettings::shared().setReduceMotion(false);
}

// The badge is left out only for a profile without a series labelled exactly "This Book" or
// "This Document"; every other label, the empty one included, is shown.
TEST(ProfileRow, TheScopeBadgeIsLeftOutOnlyForABooksOwnProfile)
{
    WritingSeries saga(QStringLiteral("Saga"));
    EntityProfile own(EntityType::character, QStringLiteral("Ana"), QStringLiteral("DOC"));
    EntityProfile bible(EntityType::character, QStringLiteral("Bo"), std::nullopt);
    bible.series = &saga;
    const struct {
        const EntityProfile* profile;
        const char* label;
        bool shown;
    } cases[] = {
        {&own, "This Book", false},  {&own, "This Document", false}, {&own, "this book", true},
        {&own, "", true},            {&own, "Book Two", true},       {&bible, "This Book", true},
        {&bible, "Series Bible", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProfileRowDelegate::showsScopeBadge(*c.profile, QString::fromUtf8(c.label)), c.shown)
            << c.profile->name().toStdString() << " / " << c.label;
}

} // namespace circular_progress_tests
