// The small cards of Home: the statistic card's trend pill and the quick action card.

#include "support/WidgetRendering.h"
#include "theme/AppTheme.h"
#include "theme/ThemeLabel.h"
#include "views/home/HomeComponents.h"
#include "views/home/QuickActionCard.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace mirefell;

namespace home_cards_tests {

// The pill stands on its colour at 10 % inside a rectangle of radius 4: its edge is tinted, its
// very corner is the card.
TEST(StatCard, TheTrendPillIsTintedWithItsColourAndRounded)
{
    const struct {
        double trend;
        const char* tone;
        const char* text;
    } cases[] = {{0, "green", "0%"}, {12.4, "green", "12%"}, {-3.6, "red", "4%"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trend);
        StatCard card(QStringLiteral("doc.text"), QStringLiteral("1.2K"), QStringLiteral("Words"),
                      AppTheme::Colors::accent, c.trend, QString());
        const QImage image = test::render(card, QSize(240, 140));
        auto* pill = card.findChild<QWidget*>(QStringLiteral("trendPill"));
        ASSERT_TRUE(pill);
        QStringList texts;
        for (auto* label : pill->findChildren<QLabel*>())
            texts << label->text();
        EXPECT_TRUE(texts.contains(QString::fromLatin1(c.text))) << texts.join(u',').toStdString();
        const QColor surface = AppTheme::Colors::backgroundPrimary.resolve(&card);
        const QColor tone = ThemeColor::named(QString::fromLatin1(c.tone)).resolve(&card);
        const auto over = [&](double a) {
            return QColor::fromRgbF(tone.redF() * a + surface.redF() * (1 - a), tone.greenF() * a + surface.greenF() * (1 - a),
                                    tone.blueF() * a + surface.blueF() * (1 - a));
        };
        const QRect box(pill->mapTo(&card, QPoint()), pill->size());
        const QColor edge = image.pixelColor(box.left() + 1, box.center().y());
        EXPECT_TRUE(test::near(edge, over(0.1), 4)) << edge.name().toStdString();
        const QColor corner = image.pixelColor(box.topLeft());
        EXPECT_FALSE(test::near(corner, over(0.1), 2)) << "square corners";
    }
}

// A centred card: the gradient disc of 50 with a white symbol over the title and the subtitle;
// a click anywhere on it runs its action; it asks for a lift of 1.02.
TEST(QuickActionCard, DrawsItsGradientDiscAndRunsItsAction)
{
    int runs = 0;
    const QColor from(255, 45, 85), to(88, 86, 214);
    QuickActionCard card(QStringLiteral("square.and.pencil"), QStringLiteral("New Draft"), QStringLiteral("Start writing"),
                         {from, to}, [&] { ++runs; });
    const QImage image = test::render(card, QSize(260, 180));
    EXPECT_EQ(card.disc()->size(), QSize(50, 50));
    EXPECT_EQ(card.liftScale(), 1.02);
    EXPECT_EQ(card.contentLayout()->contentsMargins(), QMargins(16, 16, 16, 16));
    const QRect disc(card.disc()->mapTo(&card, QPoint()), QSize(50, 50));
    EXPECT_NEAR(disc.center().x(), card.width() / 2, 2) << "the disc is centred";
    // Inside the circle near its top-leading and bottom-trailing ends: the two gradient colours.
    EXPECT_TRUE(test::near(image.pixelColor(disc.topLeft() + QPoint(10, 10)), from, 40));
    EXPECT_TRUE(test::near(image.pixelColor(disc.bottomRight() - QPoint(10, 10)), to, 40));
    int white = 0;
    for (int y = disc.top() + 14; y < disc.bottom() - 14; ++y)
        for (int x = disc.left() + 14; x < disc.right() - 14; ++x)
            white += test::near(image.pixelColor(x, y), Qt::white, 20) ? 1 : 0;
    EXPECT_GT(white, 10) << "no white symbol on the disc";
    QStringList texts;
    for (auto* label : card.findChildren<ThemeLabel*>())
        texts << label->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("New Draft"), QStringLiteral("Start writing")}));
    QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(runs, 1);
}

} // namespace home_cards_tests
