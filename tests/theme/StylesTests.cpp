/*
 * Draws the themed surfaces, buttons, scroll bars and menus into images and compares pixels with
 * the colours their tokens resolve to, next to plain checks of sizes, fonts and properties. What a
 * widget shows depends on state shared by the whole process: the accessibility settings, the
 * application palette and the installed style. Tests therefore set that state, draw, and put the
 * settings or palette back, since a value left behind would change what later tests draw. The
 * scroll bar and menu tests switch the appearance through a stored setting and let events run
 * before they build the widget.
 */
#include "theme/AccessibilitySettings.h"
#include "theme/AppStyles.h"
#include "theme/AppTheme.h"
#include "theme/ControlLook.h"
#include "theme/ControlStyle.h"
#include "platform/Settings.h"
#include "theme/Appearance.h"
#include "theme/MirefellTextEditor.h"
#include "theme/NativeChrome.h"
#include "theme/NativeSurface.h"
#include "theme/StyledButton.h"
#include "theme/ThemeLabel.h"
#include "support/QtWarningGuard.h"
#include "support/WidgetRendering.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirefell;
using mirefell::test::near;
using mirefell::test::render;
namespace C = AppTheme::Colors;

// Cards differ only in their background; the border follows increase contrast.
TEST(SurfaceStyles, CardsDrawTheirBackgroundAndAContrastAwareBorder)
{
    // Declared before any widget is made, so the check at the end also covers warnings raised
    // while building and drawing them.
    test::QtWarningGuard guard;
    AccessibilitySettings& settings = AccessibilitySettings::shared();
    std::unique_ptr<NativeSurface> card(cardStyle(new QLabel(QStringLiteral("Chapter notes"))));
    std::unique_ptr<NativeSurface> elevated(elevatedCardStyle(nullptr));
    EXPECT_EQ(card->background(), C::backgroundSecondary);
    EXPECT_EQ(elevated->background(), C::backgroundPrimary);
    EXPECT_EQ(card->contentLayout()->contentsMargins(), QMargins(16, 16, 16, 16));
    EXPECT_DOUBLE_EQ(card->radius(), 12);
    std::unique_ptr<NativeSurface> floating(surfaceCardStyle(nullptr, 16, 12, C::backgroundPrimary, AppTheme::Shadow::floating()));
    EXPECT_EQ(floating->graphicsEffect(), nullptr) << "cards never cast shadows";

    // The same card is kept while the setting is switched, so width and colour must follow it
    // live: 0.5 with the divider colour, then 1.0 with the secondary text colour. A value fixed at
    // construction would fail here.
    settings.setIncreaseContrast(false);
    EXPECT_DOUBLE_EQ(card->borderWidth(), 0.5);
    EXPECT_EQ(card->borderColor(), C::divider);
    // The centre is well away from the border and the rounded corners, so the pixel shows the
    // background alone.
    const QImage image = render(*card, QSize(200, 100));
    EXPECT_TRUE(near(image.pixelColor(100, 50), C::backgroundSecondary.resolve(card.get())));
    settings.setIncreaseContrast(true);
    EXPECT_DOUBLE_EQ(card->borderWidth(), 1.0);
    EXPECT_EQ(card->borderColor(), C::textSecondary);
    settings.setIncreaseContrast(false);
    EXPECT_TRUE(guard.warnings().isEmpty()) << guard.warnings().join(u'\n').toStdString();
}

TEST(SurfaceStyles, ChromeTurnsOpaqueWithReduceTransparencyOrContrast)
{
    AccessibilitySettings& settings = AccessibilitySettings::shared();
    struct Case {
        bool reduceTransparency;
        bool increaseContrast;
        bool opaque;
    };
    // Either setting alone is enough to make the chrome opaque; only the case with both off stays
    // translucent. Each case sets both values, so none depends on the one before.
    for (const Case& c : {Case{false, false, false}, Case{true, false, true}, Case{true, true, true},
                          Case{false, true, true}}) {
        settings.setReduceTransparency(c.reduceTransparency);
        settings.setIncreaseContrast(c.increaseContrast);
        EXPECT_EQ(NativeChrome::isOpaque(), c.opaque);
    }
    // The last case left increase contrast on, so the card is drawn with both settings in force
    // until they are reset below.
    settings.setReduceTransparency(true);
    std::unique_ptr<NativeChrome> glass(glassCardStyle(nullptr));
    const QImage image = render(*glass, QSize(80, 60));
    EXPECT_EQ(image.pixelColor(40, 30).alpha(), 255);
    EXPECT_TRUE(near(image.pixelColor(40, 30), C::backgroundPrimary.resolve(glass.get())));
    settings.setReduceTransparency(false);
    settings.setIncreaseContrast(false);
}

TEST(SurfaceStyles, TextEditorIsInsetAndAtLeastItsMinimumHeight)
{
    test::QtWarningGuard guard;
    MirefellTextEditor editor(QStringLiteral("Synopsis"));
    // Asks for a height of 10 on purpose: the editor's own minimum has to win over the requested
    // size.
    render(editor, QSize(300, 10));
    EXPECT_GE(editor.height(), 140);
    EXPECT_EQ(editor.editor()->geometry().topLeft(), QPoint(8, 8));
    EXPECT_EQ(editor.editor()->accessibleName(), QStringLiteral("Synopsis"));
    // The second argument replaces the default minimum height of 140.
    MirefellTextEditor tall(QStringLiteral("Notes"), 220);
    EXPECT_EQ(tall.minimumHeight(), 220);
    QWidget sheet;
    applyEditorSheetSize(&sheet);
    // The sheet opens at 600 by 620 but can be made smaller, down to 560 by 540.
    EXPECT_EQ(sheet.minimumSize(), QSize(560, 540));
    EXPECT_EQ(sheet.size(), QSize(600, 620));
    EXPECT_TRUE(guard.warnings().isEmpty()) << guard.warnings().join(u'\n').toStdString();
}

// The shared operations for headings and controls: the headline in the primary text colour, the
// shared control height for the controls inside, and a 24 × 24 target that never shrinks one.
TEST(SurfaceStyles, SectionHeadersControlSizingAndTargets)
{
    // Starts with another colour and font than a section header has, so both checks prove that the
    // call replaced them.
    ThemeLabel heading(QStringLiteral("Details"), C::textSecondary, AppTheme::Typography::caption());
    sectionHeader(&heading);
    EXPECT_EQ(heading.font(), AppTheme::Typography::headline());
    EXPECT_EQ(heading.color(), C::textPrimary);

    QWidget row;
    auto* button = new QPushButton(QStringLiteral("Add"), &row);
    auto* label = new QLabel(QStringLiteral("Name"), &row);
    // Clears the minimum first, so the height found afterwards can only come from
    // nativeActionSizing. The label beside it must keep 0, as only controls are raised.
    button->setMinimumHeight(0);
    nativeActionSizing(&row);
    EXPECT_EQ(button->minimumHeight(), ControlLook::height);
    EXPECT_EQ(label->minimumHeight(), 0);

    QPushButton small;
    // One side is below 24 and the other above it: the width grows from 12 to 24 while the height
    // stays 40, so each side takes the larger of the two values.
    small.setMinimumSize(12, 40);
    accessibleControlTarget(&small);
    EXPECT_EQ(small.minimumSize(), QSize(24, 40));
}

// The editor box is the window background with a light rounded edge, not the field look of line
// edits, and focus does not change it.
TEST(SurfaceStyles, TextEditorDrawsTheWindowBackgroundInARoundedLightEdge)
{
    MirefellTextEditor editor(QStringLiteral("Synopsis"));
    const QImage idle = render(editor, QSize(300, 160));
    const QColor window = C::backgroundPrimary.resolve(&editor);
    // If both tokens resolved to nearly the same colour, the pixel check below would pass
    // whichever one was painted.
    ASSERT_FALSE(near(window, C::backgroundSecondary.resolve(&editor), 2)) << "the two backgrounds must differ to tell";
    // At x = 4 the pixel lies inside the box but outside the text area, which begins at 8.
    EXPECT_TRUE(near(idle.pixelColor(4, 80), window)) << "between the edge and the text";
    QColor edge = C::textSecondary.withOpacity(0.35).resolve(&editor);
    // The token resolves to a translucent colour, while the image holds the result of painting it
    // over the window. Each channel is therefore mixed by hand as edge * a + window * (1 - a):
    // with a = 0.35, a black edge on white gives 0.65.
    const float a = edge.alphaF();
    edge = QColor::fromRgbF(edge.redF() * a + window.redF() * (1 - a), edge.greenF() * a + window.greenF() * (1 - a),
                            edge.blueF() * a + window.blueF() * (1 - a));
    EXPECT_TRUE(near(idle.pixelColor(150, 0), edge, 12)) << "the top edge";
    // Rounded with radius 8: the very corner stays unpainted.
    EXPECT_FALSE(near(idle.pixelColor(0, 0), edge, 12));
    // A widget has keyboard focus only inside the active window. The wait must succeed before the
    // second image is taken, or two unfocused editors would be compared and the test would prove
    // nothing.
    QApplication::setActiveWindow(&editor);
    editor.editor()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.editor()->hasFocus(); }, 2000));
    const QImage focused = editor.grab().toImage();
    // The points run three pixels down from the top edge and in from the left one, where a ring
    // would be drawn. They must match exactly, with no tolerance.
    for (const QPoint at : {QPoint(150, 0), QPoint(150, 1), QPoint(150, 2), QPoint(1, 80), QPoint(4, 80)})
        EXPECT_EQ(focused.pixelColor(at), idle.pixelColor(at)) << "no focus ring at " << at.x() << "," << at.y();
}

// Primary buttons are tinted accent (error when destructive); chips swap to the primary-action
// pair when selected, dim to 80 % while pressed and click like any button.
TEST(ButtonStyles, PrimaryAndChipColours)
{
    test::QtWarningGuard guard;
    StyledButton primary(QStringLiteral("Save"), PrimaryButtonStyle{});
    StyledButton destructive(QStringLiteral("Delete"), PrimaryButtonStyle::destructive);
    EXPECT_EQ(primary.fillColor(), C::accent);
    EXPECT_EQ(destructive.fillColor(), C::error);
    const QImage image = render(destructive);
    // Four pixels from the left at half height lies on the fill, clear of the centred label.
    EXPECT_TRUE(near(image.pixelColor(4, image.height() / 2), C::error.resolve(&destructive), 6));

    // Both chips are given the same tint. Unselected, it colours the text; selected, the
    // primary-action pair takes its place in fill and text.
    StyledButton selected(QStringLiteral("Canon"), ChipButtonStyle{true, C::event});
    StyledButton unselected(QStringLiteral("Canon"), ChipButtonStyle{false, C::event});
    EXPECT_EQ(selected.fillColor(), C::primaryAction);
    EXPECT_EQ(selected.textColor(), C::primaryActionForeground);
    EXPECT_EQ(unselected.fillColor(), C::backgroundSecondary);
    EXPECT_EQ(unselected.textColor(), C::event);
    EXPECT_GE(unselected.sizeHint().height(), 24);

    // With reduce motion on, the opacity can be read directly after the press and after the
    // release, without waiting for an animation to finish.
    AccessibilitySettings::shared().setReduceMotion(true);
    render(unselected);
    QSignalSpy clicks(&unselected, &QAbstractButton::clicked);
    // Press and release are sent separately so that the pressed state can be seen between them.
    // Both land inside the button, which is what makes the release count as one click.
    QTest::mousePress(&unselected, Qt::LeftButton, {}, unselected.rect().center());
    EXPECT_DOUBLE_EQ(unselected.pressOpacity(), 0.8);
    QTest::mouseRelease(&unselected, Qt::LeftButton, {}, unselected.rect().center());
    EXPECT_DOUBLE_EQ(unselected.pressOpacity(), 1.0);
    EXPECT_EQ(clicks.count(), 1);
    AccessibilitySettings::shared().setReduceMotion(false);
    EXPECT_TRUE(guard.warnings().isEmpty()) << guard.warnings().join(u'\n').toStdString();
}

// Prominent buttons letter in white on their tint, as the platform's do, in both appearances,
// also on the mid-tone and light tints where dark ink would have more contrast. The accent keeps
// the primary-action pair (dark on the light accent of the dark appearance).
TEST(ButtonStyles, PrimaryButtonsLetterInWhiteOnEveryTint)
{
    EXPECT_EQ(StyledButton(QString(), PrimaryButtonStyle{}).textColor(), C::primaryActionForeground);
    // The palette belongs to the whole application, so it is kept here and put back after the
    // loop.
    const QPalette previous = QApplication::palette();
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QApplication::setPalette(Appearance::palette(scheme));
        // The first entry is not a colour name but stands for the ready-made destructive style;
        // the others are looked up as named colours.
        for (const char16_t* tint : {u"destructive", u"teal", u"cyan", u"green", u"orange", u"brown", u"yellow", u"red"}) {
            const QString name = QString::fromUtf16(tint);
            StyledButton button(QStringLiteral("Create World Setting"),
                                name == u"destructive" ? PrimaryButtonStyle::destructive
                                                       : PrimaryButtonStyle{.tint = ThemeColor::named(name)});
            button.setSymbol(QStringLiteral("plus.circle.fill"));
            const QImage image = render(button).convertToFormat(QImage::Format_ARGB32);
            // No tint is light in all three channels, so only the label gives such pixels.
            int white = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb p = image.pixel(x, y);
                    // The weakest channel decides, and the comparison adds 1 or 0. White (255,
                    // 255, 255) counts, while a strong yellow such as (255, 220, 0) has a minimum
                    // of 0 and does not. Dark lettering would leave the count near zero.
                    white += std::min({qRed(p), qGreen(p), qBlue(p)}) >= 200;
                }
            EXPECT_GT(white, 20) << name.toStdString() << (scheme == ColorScheme::dark ? " dark" : " light");
        }
    }
    QApplication::setPalette(previous);
}

// The scroll bar's handle stands out from its track in both appearances, so the author sees
// where in the book they are (at least the 3:1 asked of controls).
TEST(ControlStyles, TheScrollBarHandleStandsOutInBothAppearances)
{
    // The style has to be in place before the bar is made, because both the drawing and the
    // rectangles asked for below come from it.
    MirefellStyle::install();
    auto settings = Settings::inMemory();
    Appearance appearance(*settings);
    appearance.apply();
    for (const char* mode : {"light", "dark"}) {
        SCOPED_TRACE(mode);
        settings->setValue(QStringLiteral("appearanceMode"), QString::fromLatin1(mode));
        QCoreApplication::processEvents();
        QScrollBar bar(Qt::Vertical);
        // A page of 20 on a range of 100 gives a handle of about 20 / (100 + 20), a sixth of the
        // track, which leaves its lower part bare for the second sample.
        bar.setRange(0, 100);
        bar.setPageStep(20);
        bar.resize(16, 300);
        bar.show();
        const QImage image = bar.grab().toImage();
        // The handle sits at the top (value 0); the track's lower end is empty.
        QStyleOptionSlider option;
        // The bar's own initStyleOption is protected, so the option is filled by hand. Its values
        // must repeat those set on the bar, or the rectangles would describe a handle in another
        // place than the one drawn.
        option.initFrom(&bar);
        option.orientation = Qt::Vertical;
        option.minimum = 0;
        option.maximum = 100;
        option.pageStep = 20;
        option.sliderPosition = 0;
        option.sliderValue = 0;
        const QRect slider = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
        const QRect groove = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, &bar);
        const QColor onHandle = image.pixelColor(slider.center());
        const QColor onTrack = image.pixelColor(groove.center().x(), groove.bottom() - 4);
        const auto rgb = [](const QColor& c) { return C::AccessibleRGB{c.redF(), c.greenF(), c.blueF()}; };
        // The ratio is the same in either order, so one check serves a dark handle on a light
        // track and the reverse. On a white track, 3.0 needs a handle luminance of at most 1.05 /
        // 3 - 0.05 = 0.30.
        const double ratio = rgb(onHandle).contrastRatio(rgb(onTrack));
        EXPECT_GE(ratio, 3.0) << onHandle.name().toStdString() << " on " << onTrack.name().toStdString();
    }
    // Going back to "system" while the Appearance object still exists returns the application to
    // the desktop palette for the tests that follow.
    settings->setValue(QStringLiteral("appearanceMode"), QStringLiteral("system"));
    QCoreApplication::processEvents();
}

// A menu's dividers show in both appearances: the groups of a menu stay apart in the dark too.
TEST(ControlStyles, MenuDividersShowInBothAppearances)
{
    MirefellStyle::install();
    auto settings = Settings::inMemory();
    Appearance appearance(*settings);
    appearance.apply();
    for (const char* mode : {"light", "dark"}) {
        SCOPED_TRACE(mode);
        settings->setValue(QStringLiteral("appearanceMode"), QString::fromLatin1(mode));
        QCoreApplication::processEvents();
        QMenu menu;
        menu.addAction(QStringLiteral("Undo"));
        // The returned action is kept because it is the only handle by which the divider's
        // rectangle can be found later.
        QAction* divider = menu.addSeparator();
        menu.addAction(QStringLiteral("Find & Replace"));
        // popup() returns at once, unlike exec(), which would block until the menu closes. Showing
        // the menu also lays out its rows, which the image and actionGeometry() depend on.
        menu.popup(QPoint(0, 0));
        QCoreApplication::processEvents();
        const QImage image = menu.grab().toImage();
        const QRect line = menu.actionGeometry(divider);
        // An empty rectangle would leave the loop below without a row to look at, and the failure
        // would then seem to be one of colour.
        ASSERT_GT(line.height(), 0);
        // The top row of the divider's rectangle serves as the menu background that the other rows
        // are measured against.
        const QColor around = image.pixelColor(line.center().x(), line.top());
        const auto rgb = [](const QColor& c) { return C::AccessibleRGB{c.redF(), c.greenF(), c.blueF()}; };
        // 1 is the lowest ratio possible, the value of a colour against itself, so a divider that
        // cannot be seen leaves it unchanged.
        double strongest = 1;
        // Scans every row of the rectangle and keeps the strongest contrast, so the line may sit
        // at any height below the top row and be a single pixel thick.
        for (int y = line.top(); y <= line.bottom(); ++y)
            strongest = std::max(strongest, rgb(image.pixelColor(line.center().x(), y)).contrastRatio(rgb(around)));
        // On a white menu, 1.5 asks for a line with a luminance of at most 1.05 / 1.5 - 0.05 =
        // 0.65, so a light grey line is enough.
        EXPECT_GE(strongest, 1.5) << around.name().toStdString();
        menu.hide();
    }
    settings->setValue(QStringLiteral("appearanceMode"), QStringLiteral("system"));
    QCoreApplication::processEvents();
}
