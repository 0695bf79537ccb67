#include "theme/AccessibilitySettings.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "views/editor/AIFloatingButton.h"
#include "support/LibraryTestSupport.h"
#include "views/editor/EditorToolbarSection.h"
#include "views/components/ActivitySpinner.h"
#include "views/components/MirefellMenu.h"
#include "views/editor/SaveStatusView.h"
#include "views/editor/ToolbarIconButton.h"

#include <QAbstractAnimation>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace mirefell;

TEST(ToolbarIconButton, LabelsComeFromTheSymbolAndActiveReadsSelected)
{
    const std::pair<const char*, const char*> cases[] = {
        {"arrow.uturn.backward", "Undo"}, {"arrow.uturn.forward", "Redo"},
        {"magnifyingglass", "Find and Replace"}, {"textformat", "Text Formatting"},
        {"sparkles", "AI Assistant"}, {"info.circle", "Document Information"},
        {"Sparkles", "Editor Tool"}, {"", "Editor Tool"},
    };
    for (const auto& [icon, label] : cases) {
        ToolbarIconButton b(QString::fromLatin1(icon));
        EXPECT_EQ(b.toolTip(), QString::fromLatin1(label)) << icon;
        EXPECT_EQ(b.accessibleName(), QString::fromLatin1(label)) << icon;
    }
    ToolbarIconButton active(QStringLiteral("magnifyingglass"), true);
    EXPECT_EQ(active.accessibleDescription(), QStringLiteral("Selected"));
    active.setActive(false);
    EXPECT_TRUE(active.accessibleDescription().isEmpty());
}

// Only the active state has a background; an inactive button stays transparent also under the
// pointer and while pressed, so the strip shows no box around it.
TEST(ToolbarIconButton, OnlyTheActiveStateHasABackground)
{
    const auto cornerAlpha = [](ToolbarIconButton& b) {
        QImage shot(b.size(), QImage::Format_ARGB32_Premultiplied);
        shot.fill(Qt::transparent);
        b.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        return shot.pixelColor(4, b.height() / 2).alpha(); // inside the rounded box, clear of the glyph
    };
    ToolbarIconButton button(QStringLiteral("textformat"));
    button.resize(button.sizeHint());
    button.setAttribute(Qt::WA_UnderMouse, true);
    EXPECT_EQ(cornerAlpha(button), 0) << "hovered";
    button.setDown(true);
    EXPECT_EQ(cornerAlpha(button), 0) << "pressed";
    button.setDown(false);
    button.setActive(true);
    EXPECT_GT(cornerAlpha(button), 0) << "active";
}

// Saving shows a turning spinner in the icon's place; every other state a still symbol.
TEST(SaveStatusView, SavingSpinsWhereTheOtherStatesShowTheirSymbol)
{
    SaveStatusView view;
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto* icon = view.findChild<QLabel*>();
    ASSERT_TRUE(icon && view.spinner());
    const std::pair<SaveStatus, const char*> cases[] = {
        {SaveStatus::saving, "Saving..."}, {SaveStatus::saved, "Saved"}, {SaveStatus::idle, "Document"},
        {SaveStatus::imported, "Imported"}, {SaveStatus::unsaved, "Unsaved Changes"},
    };
    for (const auto& [status, label] : cases) {
        view.setStatus(status);
        const bool saving = status == SaveStatus::saving;
        EXPECT_EQ(view.labelText(), QString::fromLatin1(label));
        EXPECT_EQ(view.spinner()->isVisible(), saving) << label;
        EXPECT_EQ(view.spinner()->isSpinning(), saving) << label;
        EXPECT_EQ(icon->isVisible(), !saving) << label;
    }
}

TEST(EditorToolbarSection, ButtonsActOnTheHostsBindingsAndCallbacks)
{
    bool find = false, font = false, info = false;
    int undos = 0, redos = 0;
    std::vector<double> spacings;
    EditorToolbarSection strip({[&] { return find; }, [&](bool v) { find = v; }},
                               {[&] { return font; }, [&](bool v) { font = v; }},
                               {[&] { return info; }, [&](bool v) { info = v; }}, 1.15,
                               [&](double v) { spacings.push_back(v); }, [&] { ++undos; }, [&] { ++redos; }, false, true);
    strip.resize(120, strip.sizeHint().height()); // narrower than its row: it scrolls, it does not shrink
    strip.show();
    EXPECT_GE(strip.undoButton()->width(), 24);

    QTest::mouseClick(strip.findButton(), Qt::LeftButton);
    EXPECT_TRUE(find);
    EXPECT_TRUE(strip.findButton()->isActive());
    QTest::mouseClick(strip.findButton(), Qt::LeftButton);
    EXPECT_FALSE(find);
    EXPECT_FALSE(strip.findButton()->isActive());
    find = true; // the host changes its flag itself
    strip.refresh();
    EXPECT_TRUE(strip.findButton()->isActive());

    font = true;
    QTest::mouseClick(strip.textFormattingButton(), Qt::LeftButton);
    EXPECT_TRUE(font);
    EXPECT_FALSE(strip.textFormattingButton()->isActive());
    strip.infoButton()->click();
    EXPECT_TRUE(info);

    QTest::mouseClick(strip.undoButton(), Qt::LeftButton); // disabled: never runs
    QTest::mouseClick(strip.redoButton(), Qt::LeftButton);
    EXPECT_EQ(undos, 0);
    EXPECT_EQ(redos, 1);
    strip.setCanUndo(true);
    QTest::mouseClick(strip.undoButton(), Qt::LeftButton);
    EXPECT_EQ(undos, 1);

    // 1.15 is none of the entries: nothing is checked; the checkmark follows the host's value.
    const auto checked = [&] {
        QStringList marked;
        for (QAction* a : strip.lineSpacingMenu()->actions())
            if (a->property(EditorToolbarSection::checkmarkProperty).toBool())
                marked << a->text();
        return marked;
    };
    EXPECT_EQ(strip.lineSpacingMenu()->actions().size(), 3);
    EXPECT_TRUE(checked().isEmpty());
    strip.setLineSpacingMultiplier(1.5);
    EXPECT_EQ(checked(), QStringList{QStringLiteral("1.5 Lines")});
    strip.lineSpacingMenu()->actions()[1]->trigger(); // the checked one still reports
    strip.lineSpacingMenu()->actions()[2]->trigger();
    EXPECT_EQ(spacings, (std::vector<double>{1.5, 2.0}));
    EXPECT_EQ(checked(), QStringList{QStringLiteral("1.5 Lines")}); // until the host passes 2.0
    EXPECT_TRUE(strip.findChild<QToolButton*>(QStringLiteral("LineSpacingMenu"))->toolTip().isEmpty());
}

// A line-spacing entry is its text followed by the checkmark: every entry's text starts in the
// same column, and only the checked one has ink beyond its text.
TEST(EditorToolbarSection, TheCheckmarkFollowsTheEntrysText)
{
    EditorToolbarSection strip({[] { return false; }, [](bool) {}}, {[] { return false; }, [](bool) {}},
                               {[] { return false; }, [](bool) {}}, 1.5, [](double) {}, [] {}, [] {}, true, true);
    QMenu* menu = strip.lineSpacingMenu();
    menu->popup(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const QImage shot = menu->grab().toImage();
    const qreal dpr = shot.devicePixelRatio();
    const auto ink = [&](QAction* a) {
        const QRect row = menu->actionGeometry(a);
        // Clear of the menu's frame at both ends of the row.
        const int left = int((row.left() + 4) * dpr), right = int((row.right() - 4) * dpr);
        const QColor paper = shot.pixelColor(left, int(row.center().y() * dpr));
        int first = -1, last = -1;
        for (int x = left; x < right; ++x)
            for (int y = int((row.top() + 2) * dpr); y < int((row.bottom() - 2) * dpr); ++y) {
                const QColor c = shot.pixelColor(x, y);
                if (std::abs(c.lightness() - paper.lightness()) > 60) {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
            }
        return std::pair{int(first / dpr), int(last / dpr)};
    };
    const QList<QAction*> entries = menu->actions();
    ASSERT_EQ(entries.size(), 3);
    const auto [singleStart, singleEnd] = ink(entries[0]);
    const auto [checkedStart, checkedEnd] = ink(entries[1]);
    ASSERT_GE(singleStart, 0);
    EXPECT_NEAR(checkedStart, singleStart, 1) << "nothing stands before the checked entry's text";
    const int textEnd = checkedStart + menu->fontMetrics().horizontalAdvance(entries[1]->text());
    EXPECT_GT(checkedEnd, textEnd + 6) << "the checkmark follows the text";
    const auto [doubleStart, doubleEnd] = ink(entries[2]);
    EXPECT_LE(doubleEnd, doubleStart + menu->fontMetrics().horizontalAdvance(entries[2]->text()) + 1);
    menu->close();
}

TEST(MirefellMenu, TheContinuityEntryFollowsTheCheckingFlag)
{
    int runs = 0;
    MirefellMenu menu({[&] { ++runs; }, [&] { ++runs; }, [&] { ++runs; }, [&] { ++runs; }, [&] { ++runs; }}, true);
    const auto entry = [&](const QString& text) -> QAction* {
        for (QAction* a : menu.entries()->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    };
    ASSERT_TRUE(entry(QStringLiteral("Checking...")));
    EXPECT_FALSE(entry(QStringLiteral("Checking..."))->isEnabled());
    for (const char* other : {"Character Profiles", "Story Timeline", "Relationship Graph", "Extract Entities"}) {
        ASSERT_TRUE(entry(QString::fromLatin1(other))) << other;
        EXPECT_TRUE(entry(QString::fromLatin1(other))->isEnabled());
    }
    menu.setCheckingContinuity(false);
    ASSERT_TRUE(entry(QStringLiteral("Check Continuity")));
    entry(QStringLiteral("Check Continuity"))->trigger();
    EXPECT_EQ(runs, 1);

    // The entries are the menu's own: a host that hands in no callbacks still gets all five,
    // in their order, with the "Analysis" section after the divider; choosing one runs nothing.
    menu.setCallbacks({});
    QStringList shown;
    for (QAction* a : menu.entries()->actions())
        shown << (a->isSeparator() ? QStringLiteral("[") + a->text() + QStringLiteral("]") : a->text());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Character Profiles"), QStringLiteral("Story Timeline"),
                                  QStringLiteral("Relationship Graph"), QStringLiteral("[]"), QStringLiteral("[Analysis]"),
                                  QStringLiteral("Check Continuity"), QStringLiteral("Extract Entities")}));
    for (QAction* a : menu.entries()->actions())
        a->trigger();
    EXPECT_EQ(runs, 1);
}

// The gradient runs to the theme's end colour itself, and the shadow is soft: it fades out past
// the circle's foot instead of ending at a hard edge.
TEST(AIFloatingButton, GradientEndsOnTheThemeColourOverASoftShadow)
{
    AIFloatingButton button(true);
    QImage shot(button.size(), QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::transparent);
    button.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    const double r = AIFloatingButton::diameter / 2.0;
    const QPointF centre = QRectF(button.rect()).center();
    // A point well inside the circle, towards its bottom-trailing side.
    const QPoint probe = (centre + QPointF(r, r) * 0.48).toPoint();
    const double along = ((probe.x() - centre.x() + r) + (probe.y() - centre.y() + r)) / (4 * r);
    const QColor start = AppTheme::Colors::aiGradientStart.resolve(&button);
    const QColor end = AppTheme::Colors::aiGradientEnd.resolve(&button);
    const QColor seen = shot.pixelColor(probe);
    const auto mix = [&](int a, int b) { return a + (b - a) * along; };
    EXPECT_NEAR(seen.red(), mix(start.red(), end.red()), 6);
    EXPECT_NEAR(seen.green(), mix(start.green(), end.green()), 6);
    EXPECT_NEAR(seen.blue(), mix(start.blue(), end.blue()), 6);

    // Below the circle: shadow fading downwards, none at the far corner.
    const int x = int(centre.x());
    const int below = int(centre.y() + r) + 2;
    const int justBelow = shot.pixelColor(x, below).alpha();
    const int further = shot.pixelColor(x, below + 3).alpha();
    EXPECT_GT(further, 0);
    EXPECT_LT(further, justBelow);
    EXPECT_EQ(shot.pixelColor(0, 0).alpha(), 0);
}

TEST(AIFloatingButton, PulsesExactlyWhileTheAssistantIsHidden)
{
    AIFloatingButton shown(true);
    EXPECT_FALSE(shown.isAnimating());
    shown.setActive(false); // the host, not a press
    EXPECT_TRUE(shown.isAnimating());

    AIFloatingButton button(false);
    button.show();
    EXPECT_TRUE(button.isAnimating());
    std::vector<bool> reported;
    QObject::connect(&button, &AIFloatingButton::activeChanged, [&](bool v) { reported.push_back(v); });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(button.isActive());
    EXPECT_FALSE(button.isAnimating());
    EXPECT_DOUBLE_EQ(button.scale(), 1.0);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_FALSE(button.isActive());
    EXPECT_TRUE(button.isAnimating());
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));

    // While hidden the button swells and shrinks back three times, whatever the motion
    // preference, then rests; shown, it rests at its normal size and nothing of it keeps running.
    const bool reduced = AccessibilitySettings::shared().reduceMotion();
    AccessibilitySettings::shared().setReduceMotion(true);
    button.setPulseDurationForTesting(40);
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(button.isPulsing());
    std::vector<double> swells;
    double last = button.scale();
    bool rising = true;
    const bool many = test::pumpUntil([&] {
        const double now = button.scale();
        if (now != last) {
            if (rising && now < last)
                swells.push_back(last);
            rising = now > last;
            last = now;
        }
        return !button.isPulsing();
    }, 10000);
    AccessibilitySettings::shared().setReduceMotion(reduced);
    ASSERT_TRUE(many);
    EXPECT_EQ(swells.size(), 3u);
    EXPECT_DOUBLE_EQ(button.scale(), 1.0);
    for (double peak : swells)
        EXPECT_GT(peak, 1.02);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_FALSE(button.isPulsing());
    EXPECT_DOUBLE_EQ(button.scale(), 1.0);
    const auto running = [&] {
        int count = 0;
        for (QAbstractAnimation* a : button.findChildren<QAbstractAnimation*>())
            count += a->state() == QAbstractAnimation::Running;
        return count;
    };
    EXPECT_TRUE(test::pumpUntil([&] { return running() == 0; }, 5000));
}

// Shown, the button glows beyond its own footprint: a circle of 64 points, blurred, around the
// 52-point button. A press swings into the new look on a spring (the glow comes up, the symbol
// turns upright over a moment); the host's own change shows at once.
TEST(AIFloatingButton, APressSpringsIntoTheGlowingLook)
{
    const auto alphaLeftOfCentre = [](AIFloatingButton& b, double distance) {
        QImage shot(b.size(), QImage::Format_ARGB32_Premultiplied);
        shot.fill(Qt::transparent);
        b.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        const QPointF c = QRectF(b.rect()).center();
        return shot.pixelColor(QPointF(c.x() - distance, c.y()).toPoint()).alpha();
    };
    AIFloatingButton shown(true);
    EXPECT_GT(alphaLeftOfCentre(shown, 36), 0) << "the glow reaches past the 64-point circle";
    EXPECT_EQ(shown.activeness(), 1.0);

    AIFloatingButton button(false);
    EXPECT_EQ(alphaLeftOfCentre(button, 36), 0) << "hidden, there is no glow";
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(button.isActive());
    EXPECT_LT(button.activeness(), 0.5) << "the new look springs in, it does not jump";
    ASSERT_TRUE(test::pumpUntil([&] { return button.activeness() == 1.0; }, 5000));
    EXPECT_GT(alphaLeftOfCentre(button, 36), 0);
    button.setActive(false); // the host
    EXPECT_EQ(button.activeness(), 0.0);
}

