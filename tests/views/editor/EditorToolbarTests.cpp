#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "views/editor/AIFloatingButton.h"
#include "support/LibraryTestSupport.h"
#include "views/editor/EditorToolbarSection.h"
#include "views/components/ActivitySpinner.h"
#include "views/components/MirefellMenu.h"
#include "views/editor/SaveStatusView.h"
#include "views/editor/ToolbarIconButton.h"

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
            if (!a->icon().isNull())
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

    // Without the assistant there is no entity extraction to offer.
    menu.setCallbacks({[] {}, [] {}, [] {}, [] {}, {}});
    EXPECT_FALSE(entry(QStringLiteral("Extract Entities")));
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

    // The pulse swells a few times and comes to rest at the normal size; the window then
    // repaints nothing for it.
    button.setPulseDurationForTesting(200);
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(button.isPulsing());
    std::vector<double> swells;
    double last = button.scale();
    bool rising = true;
    ASSERT_TRUE(test::pumpUntil([&] {
        const double now = button.scale();
        if (now != last) {
            if (rising && now < last)
                swells.push_back(last);
            rising = now > last;
            last = now;
        }
        return !button.isPulsing();
    }, 10000));
    EXPECT_EQ(int(swells.size()), AIFloatingButton::pulseSwells);
    EXPECT_DOUBLE_EQ(button.scale(), 1.0);
    EXPECT_TRUE(button.isAnimating());
}

