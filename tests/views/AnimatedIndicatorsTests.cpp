#include "theme/AccessibilitySettings.h"
#include "theme/AppTheme.h"
#include "views/components/FloatingActionButton.h"
#include "views/components/PressEventsModifier.h"
#include "views/components/ProgressRing.h"
#include "views/components/PulsingDot.h"
#include "views/components/ShimmerEffect.h"
#include "views/ai/TypingIndicator.h"
#include "support/QtWarningGuard.h"
#include "support/WidgetRendering.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

using namespace mirefell;
using mirefell::test::render;
namespace C = AppTheme::Colors;

namespace {
struct ReduceMotion {
    explicit ReduceMotion(bool on) { AccessibilitySettings::shared().setReduceMotion(on); }
    ~ReduceMotion() { AccessibilitySettings::shared().setReduceMotion(false); }
};
} // namespace

// With reduce motion the self-moving indicators stand still: no repeating animation starts,
// the dot sits at full size and opacity, the dots stay level, the shimmer band is invisible.
TEST(AnimatedIndicators, StandStillUnderReduceMotionAndMoveOtherwise)
{
    test::QtWarningGuard guard;
    {
        ReduceMotion on(true);
        PulsingDot dot;
        TypingIndicator typing;
        QLabel content(QStringLiteral("Placeholder"));
        ShimmerEffect* band = shimmer(&content);
        render(dot);
        render(typing);
        render(content, QSize(200, 30));
        EXPECT_FALSE(dot.isAnimating());
        EXPECT_TRUE(dot.isPulsing());
        EXPECT_DOUBLE_EQ(dot.currentScale(), 1.0);
        EXPECT_DOUBLE_EQ(dot.currentOpacity(), 1.0);
        EXPECT_FALSE(typing.isAnimating());
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(typing.dotOffset(i), 0.0);
        EXPECT_FALSE(band->isAnimating());
        EXPECT_DOUBLE_EQ(band->overlayOpacity(), 0.0);
        EXPECT_DOUBLE_EQ(band->phase(), 0.0);
    }
    PulsingDot dot;
    TypingIndicator typing;
    QLabel content(QStringLiteral("Placeholder"));
    ShimmerEffect* band = shimmer(&content);
    render(dot);
    render(typing);
    render(content, QSize(200, 30));
    EXPECT_TRUE(dot.isAnimating());
    EXPECT_TRUE(typing.isAnimating());
    EXPECT_TRUE(band->isAnimating());
    EXPECT_EQ(band->geometry(), content.rect());
    EXPECT_DOUBLE_EQ(typing.dotOffset(1), 0.0) << "the middle dot stays level";
    EXPECT_LT(typing.dotOffset(0), 0.0) << "dot 0 starts raised";
    EXPECT_TRUE(QTest::qWaitFor([&] { return band->phase() > 20; }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dot.currentScale() > 1.1; }, 2000));
    content.grab(); // the band paints masked by the content
    // Switching reduce motion on stops them at once.
    AccessibilitySettings::shared().setReduceMotion(true);
    EXPECT_FALSE(dot.isAnimating());
    EXPECT_FALSE(typing.isAnimating());
    EXPECT_FALSE(band->isAnimating());
    AccessibilitySettings::shared().setReduceMotion(false);
    EXPECT_TRUE(guard.warnings().isEmpty()) << guard.warnings().join(u'\n').toStdString();
}

// The dot and the typing dots ease in and out each way: they slow down at both ends of a swing
// and turn round gently there, swollen or shrunk, over 0.6 s and 0.4 s per way.
TEST(AnimatedIndicators, PulseAndTypingEaseInAndOutEachWay)
{
    PulsingDot dot;
    TypingIndicator typing;
    render(dot);
    render(typing);
    auto* pulse = dot.findChild<QVariantAnimation*>();
    auto* bounce = typing.findChild<QVariantAnimation*>();
    ASSERT_TRUE(pulse && bounce && dot.isAnimating() && typing.isAnimating());
    const double ease90 = AnimationCurve::easeInOut(0.6).easingCurve().valueForProgress(0.9);
    struct Case {
        int pulseMs;
        double scale;
        int typingMs;
        double phase; // 0 ... 1 between dot 0 raised and dot 2 raised
    };
    const Case cases[] = {
        {0, 0.8, 0, 0},       {300, 1.0, 200, 0.5}, {540, 0.8 + 0.4 * ease90, 360, ease90},
        {600, 1.2, 400, 1},   {660, 0.8 + 0.4 * ease90, 440, ease90}, {900, 1.0, 600, 0.5},
    };
    for (const Case& c : cases) {
        pulse->setCurrentTime(c.pulseMs);
        bounce->setCurrentTime(c.typingMs);
        EXPECT_NEAR(dot.currentScale(), c.scale, 0.01) << c.pulseMs << " ms";
        EXPECT_NEAR(typing.dotOffset(2), -4 * c.phase, 0.05) << c.typingMs << " ms";
        EXPECT_NEAR(typing.dotOffset(0), -4 * (1 - c.phase), 0.05) << c.typingMs << " ms";
    }
}

TEST(AnimatedIndicators, PulsingDotDefaults)
{
    PulsingDot dot;
    EXPECT_DOUBLE_EQ(dot.dotSize(), 8);
    EXPECT_EQ(dot.color(), C::accent);
    EXPECT_FALSE(dot.isPulsing()) << "it starts pulsing when it comes on screen";
}

// The arc covers min(progress, 1) of the circle from twelve o'clock clockwise, after the
// smooth animation towards the new value.
TEST(AnimatedIndicators, ProgressRingCapsAndAnimatesItsArc)
{
    test::QtWarningGuard guard;
    ProgressRing ring;
    render(ring, QSize(60, 60));
    EXPECT_DOUBLE_EQ(ring.displayedFraction(), 0.0);
    ring.setProgress(0.25);
    EXPECT_LT(ring.displayedFraction(), 0.25);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ring.displayedFraction() == 0.25; }, 2000));
    const QImage quarter = ring.grab().toImage();
    const QColor accent = C::accent.resolve(&ring);
    // The arc runs from 12 to 3 o'clock: the right edge is drawn in full colour, the left only
    // as the faint track.
    EXPECT_TRUE(test::near(quarter.pixelColor(58, 30), accent, 40));
    EXPECT_FALSE(test::near(quarter.pixelColor(1, 30), accent, 40));

    ring.setProgress(1.5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ring.displayedFraction() == 1.0; }, 2000));
    EXPECT_TRUE(test::near(ring.grab().toImage().pixelColor(1, 30), accent, 40));
    ring.setProgress(-0.5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ring.displayedFraction() == 0.0; }, 2000));
    EXPECT_TRUE(guard.warnings().isEmpty()) << guard.warnings().join(u'\n').toStdString();
}

// The ring and the typing dots take the accessibility texts of the screen that embeds them;
// they name nothing themselves.
TEST(AnimatedIndicators, RingAndTypingDotsCarryNoNameOfTheirOwn)
{
    ProgressRing ring;
    TypingIndicator typing;
    EXPECT_EQ(ring.accessibleName(), QString());
    EXPECT_EQ(typing.accessibleName(), QString());
}

// Press tracking reports every press change and the release without taking the click; the
// floating button shrinks while held.
TEST(AnimatedIndicators, PressEventsAndFloatingActionButton)
{
    test::QtWarningGuard guard;
    QPushButton button(QStringLiteral("Add"));
    int presses = 0, releases = 0;
    pressEvents(&button, [&] { ++presses; }, [&] { ++releases; });
    QSignalSpy clicks(&button, &QPushButton::clicked);
    render(button);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(presses, 1);
    QTest::mouseMove(&button, QPoint(6, 6));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(clicks.count(), 1);

    int actions = 0;
    FloatingActionButton fab(QStringLiteral("plus.circle.fill"), [&] { ++actions; });
    EXPECT_DOUBLE_EQ(fab.buttonSize(), 56);
    EXPECT_DOUBLE_EQ(fab.symbolSize(), 22.4);
    EXPECT_EQ(fab.color(), C::primaryAction);
    const QImage image = render(fab);
    EXPECT_EQ(image.size(), QSize(56, 56));
    EXPECT_TRUE(test::near(image.pixelColor(28, 6), C::primaryAction.resolve(&fab), 4));
    QTest::mousePress(&fab, Qt::LeftButton, {}, QPoint(28, 28));
    EXPECT_TRUE(fab.isPressed());
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(fab.currentScale() - 0.92) < 0.005; }, 2000));
    QTest::mouseRelease(&fab, Qt::LeftButton, {}, QPoint(28, 28));
    EXPECT_FALSE(fab.isPressed());
    EXPECT_EQ(actions, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(fab.currentScale() - 1.0) < 0.005; }, 2000));
    EXPECT_TRUE(guard.warnings().isEmpty()) << guard.warnings().join(u'\n').toStdString();
}
