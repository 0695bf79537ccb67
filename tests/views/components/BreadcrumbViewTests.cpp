// The breadcrumb trail: earlier steps report themselves, the last one is plain text, and the
// trail never runs a step's own action.

#include "views/components/BreadcrumbView.h"

#include <QLabel>
#include <QScopeGuard>
#include <QTest>
#include <QPushButton>
#include <QApplication>
#include <QHBoxLayout>

#include "theme/AppTheme.h"

#include <gtest/gtest.h>

namespace mirefell {
namespace {

TEST(BreadcrumbView, EarlierStepsReportThemselvesAndTheLastCannotBePressed)
{
    int actionsRun = 0;
    std::vector<BreadcrumbItem> picked;
    BreadcrumbView trail({{QStringLiteral("a"), QStringLiteral("Library"), [&] { ++actionsRun; }},
                          {QStringLiteral("a"), QStringLiteral("Library"), [&] { ++actionsRun; }},
                          {QStringLiteral("c"), QStringLiteral("Chapter"), [&] { ++actionsRun; }}},
                         [&](const BreadcrumbItem& item) { picked.push_back(item); });
    trail.show();
    const auto buttons = trail.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2); // equal steps both show; the last is not a button
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].label, QStringLiteral("Library"));
    EXPECT_EQ(actionsRun, 0);

    BreadcrumbView single({{QStringLiteral("x"), QStringLiteral("Here"), {}}}, {});
    EXPECT_TRUE(single.findChildren<QPushButton*>().isEmpty());
    BreadcrumbView empty({}, {});
    EXPECT_TRUE(empty.findChildren<QLabel*>().isEmpty());
}

// The earlier steps are bordered buttons in the accent colour of the appearance showing, and a
// label too long for the trail is cut on one line.
TEST(BreadcrumbView, StepsAreBorderedFollowTheAccentAndTruncate)
{
    const QString longLabel = QStringLiteral("The Very Long Title of a Series That Goes On and On Without End");
    QWidget host;
    auto* row = new QHBoxLayout(&host);
    auto* trail = new BreadcrumbView({{QStringLiteral("s"), longLabel, {}}, {QStringLiteral("b"), QStringLiteral("Book"), {}}},
                                     {}, &host);
    row->addWidget(trail);
    host.resize(220, 60);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    auto* step = trail->findChild<QPushButton*>();
    ASSERT_TRUE(step);
    EXPECT_FALSE(step->isFlat());
    EXPECT_LT(step->width(), step->fontMetrics().horizontalAdvance(longLabel));
    EXPECT_TRUE(step->text().endsWith(QChar(0x2026))) << step->text().toStdString();
    EXPECT_EQ(step->accessibleName(), longLabel);
    EXPECT_EQ(step->palette().color(QPalette::ButtonText), AppTheme::Colors::accent.resolve(trail));

    // A new appearance: the steps take its accent.
    const QPalette before = QApplication::palette();
    const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
    QPalette other = before;
    other.setColor(QPalette::Highlight, QColor(0x22, 0xAA, 0x44));
    QApplication::setPalette(other);
    QApplication::processEvents();
    EXPECT_EQ(step->palette().color(QPalette::ButtonText), AppTheme::Colors::accent.resolve(trail));
    EXPECT_NE(step->palette().color(QPalette::ButtonText), before.color(QPalette::Highlight));
}

} // namespace
} // namespace mirefell
