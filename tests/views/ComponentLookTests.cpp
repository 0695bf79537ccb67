// The shared look of the components: one control height, single lines that end in "…", texts
// that wrap into growing containers, toasts and menu cards on the primary background, rings inside
// their space and timeline rows padded around their rails.

#include "theme/AppTheme.h"
#include "theme/ControlLook.h"
#include "views/components/DateSeriesChart.h"
#include "theme/Appearance.h"
#include "theme/ControlStyle.h"
#include "theme/NativeSurface.h"
#include "theme/StyledButton.h"
#include "theme/ThemeLabel.h"
#include "views/components/ContextualMenuCard.h"
#include "views/story/EnhancedProfileCard.h"
#include "views/story/EnhancedTimelineNode.h"
#include "views/components/InfoRow.h"
#include "views/components/MirefellReferencePicker.h"
#include "views/components/ProgressRing.h"
#include "views/components/StyledSectionHeader.h"
#include "views/components/ToastView.h"
#include "views/components/PlainTextButton.h"
#include "support/AppearanceShots.h"
#include "support/WidgetRendering.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace mirefell;
using mirefell::test::near;
using mirefell::test::render;
namespace C = AppTheme::Colors;

namespace component_look_tests {
const QString longTitle = QStringLiteral("An unusually long title that no narrow column can hold on a single line");

class ComponentLook : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::useStandardLook();
        QApplication::setPalette(Appearance::palette(ColorScheme::light));
    }
    void TearDown() override { QApplication::setPalette(Appearance::palette(ColorScheme::light)); }
};
} // namespace component_look_tests

using namespace component_look_tests;

TEST_F(ComponentLook, EveryControlIsTheSharedHeight)
{
    StyledButton primary(QStringLiteral("Save"), PrimaryButtonStyle{});
    StyledButton secondary(QStringLiteral("Cancel"), SecondaryButtonStyle{});
    StyledButton ghost(QStringLiteral("Skip"), GhostButtonStyle{});
    QLineEdit field;
    MirefellReferencePicker picker(QStringLiteral("Ancestor species"), QString(), {});
    for (QWidget* control : std::initializer_list<QWidget*>{&primary, &secondary, &ghost, &field, picker.button()})
        EXPECT_EQ(control->sizeHint().height(), ControlLook::height) << control->metaObject()->className();
}

// Every button style draws its symbol: the symbol's pixels appear left of the text.
TEST_F(ComponentLook, EveryButtonStyleDrawsItsSymbol)
{
    for (ButtonStyle style : {ButtonStyle{PrimaryButtonStyle{}}, ButtonStyle{SecondaryButtonStyle{}},
                              ButtonStyle{GhostButtonStyle{}}, ButtonStyle{ChipButtonStyle{}}}) {
        StyledButton plain(QStringLiteral("Export"), style);
        StyledButton withSymbol(QStringLiteral("Export"), style);
        withSymbol.setSymbol(QStringLiteral("doc.text"));
        EXPECT_GT(withSymbol.sizeHint().width(), plain.sizeHint().width());
        const QImage a = render(plain, withSymbol.sizeHint());
        const QImage b = render(withSymbol, withSymbol.sizeHint());
        EXPECT_NE(a, b) << "style " << style.index();
    }
}

TEST_F(ComponentLook, SingleLinesEndInAnEllipsisBeforeTheAction)
{
    StyledSectionHeader header(longTitle, QStringLiteral("book.fill"), [] {}, QStringLiteral("See All"));
    render(header, QSize(260, header.sizeHint().height()));
    EXPECT_TRUE(header.titleLabel()->shownText().endsWith(QStringLiteral("…")));
    EXPECT_LE(header.titleLabel()->geometry().right(), header.actionButton()->geometry().left());
    EXPECT_TRUE(header.actionButton()->isVisible());

    InfoRow row(longTitle, longTitle, QStringLiteral("calendar"));
    render(row, QSize(300, row.sizeHint().height()));
    EXPECT_TRUE(row.labelView()->shownText().endsWith(QStringLiteral("…")));
    EXPECT_TRUE(row.valueView()->shownText().endsWith(QStringLiteral("…")));
    EXPECT_LE(row.labelView()->geometry().right(), row.valueView()->geometry().left());

    ThemeLabel shortLabel(QStringLiteral("Short"));
    render(shortLabel);
    EXPECT_EQ(shortLabel.shownText(), QStringLiteral("Short"));
}

// A chart with one analysis shows its point in the middle of the plot, whatever the hour it was
// made: one after noon was drawn past the plot's right edge.
TEST_F(ComponentLook, ALonePointStandsInTheMiddleOfItsDay)
{
    for (const QTime time : {QTime(8, 30), QTime(18, 9), QTime(23, 59)}) {
        DateSeriesChart chart(DateSeriesChart::Style::linePoints);
        chart.resize(360, 220);
        const QDateTime when(QDate(2026, 12, 28), time);
        chart.setData({when}, {{QStringLiteral("Score"), Qt::blue, {80}}});
        const QRectF plot = chart.plotRect();
        EXPECT_NEAR(chart.xFor(when), plot.center().x(), 1.0) << time.toString().toStdString();
    }
}

// A preview cut to two lines shows its second paragraph on the second line and an ellipsis after
// it, not the paragraphs after it run together to the label's edge.
TEST_F(ComponentLook, ALineCapEndsTheLastLineAtItsParagraph)
{
    ThemeLabel preview(QStringLiteral("Prologue\nThe ash fell.\nChapter 1 The ash fell over the roof of the old mill "
                                      "and over the river and the fields beyond it until dark."));
    preview.setMaximumLines(2);
    const int height = preview.heightForWidth(400);
    const QImage picture = render(preview, QSize(400, height));
    const int secondLine = height / 2;
    int rightmostInk = 0;
    for (int y = secondLine; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 128)
                rightmostInk = std::max(rightmostInk, x);
    EXPECT_GT(rightmostInk, 0);
    EXPECT_LT(rightmostInk, 250) << "the second line ran on past its paragraph";
}

// An excerpt's paragraph ends break its lines: "Chapter 1" never runs into the next paragraph.
TEST_F(ComponentLook, WrappedTextBreaksAtItsOwnLineBreaks)
{
    ThemeLabel oneLine(QStringLiteral("Chapter 1 With the tide"));
    oneLine.setMaximumLines(3);
    for (const QString& text : {QStringLiteral("Chapter 1\nWith the tide"), QStringLiteral("Chapter 1\u2029With the tide")}) {
        ThemeLabel broken(text);
        broken.setMaximumLines(3);
        EXPECT_GT(broken.heightForWidth(400), oneLine.heightForWidth(400)) << text.toStdString();
        const QImage picture = render(broken, QSize(400, broken.heightForWidth(400)));
        // Ink on the second line, which a single run of text this short would leave blank.
        bool inkBelow = false;
        const int firstLine = oneLine.heightForWidth(400);
        for (int y = firstLine; y < picture.height() && !inkBelow; ++y)
            for (int x = 0; x < picture.width() && !inkBelow; ++x)
                inkBelow = qGray(picture.pixel(x, y)) < 128;
        EXPECT_TRUE(inkBelow) << text.toStdString();
    }
}

// Unchecked boxes and radio buttons keep an edge that reads on the dark window; checked ones
// take the accent.
TEST_F(ComponentLook, ChecksAndRadiosShowTheirStateInDark)
{
    QApplication::setPalette(Appearance::palette(ColorScheme::dark));
    const QColor window = QApplication::palette().color(QPalette::Window);
    const auto strongestContrast = [&](QAbstractButton& button) {
        const QImage picture = render(button);
        int best = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < std::min(picture.width(), picture.height()); ++x) // the mark, left of the text
                best = std::max(best, std::abs(qGray(picture.pixel(x, y)) - qGray(window.rgb())));
        return best;
    };
    QCheckBox box;
    QRadioButton radio;
    EXPECT_GE(strongestContrast(box), 60);
    EXPECT_GE(strongestContrast(radio), 60);
    box.setChecked(true);
    const QImage checked = render(box);
    const QColor accent = C::accent.resolve(&box);
    bool accentShown = false;
    for (int y = 0; y < checked.height() && !accentShown; ++y)
        for (int x = 0; x < checked.height() && !accentShown; ++x)
            accentShown = near(QColor(checked.pixel(x, y)), accent, 8);
    EXPECT_TRUE(accentShown);
}

// A keyboard author sees where the focus is, on link-like buttons too.
TEST_F(ComponentLook, LinkButtonsShowTheKeyboardFocus)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* link = new PlainTextButton(QStringLiteral("View Library"), AppTheme::Typography::bodySmall(), C::accent);
    link->setFocusPolicy(Qt::StrongFocus);
    auto* other = new QLineEdit;
    layout->addWidget(other);
    layout->addWidget(link);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QApplication::processEvents();
    const QImage unfocused = link->grab().toImage();
    QTest::keyClick(other, Qt::Key_Tab);
    ASSERT_TRUE(link->hasFocus());
    EXPECT_NE(link->grab().toImage(), unfocused);
}

// However long its message, a toast stays one capsule row; squeezed, the message ends in "…".
TEST_F(ComponentLook, ToastsStayOneCapsuleRow)
{
    ToastView shortToast(QStringLiteral("Exported"), QStringLiteral("checkmark.circle.fill"));
    const QString message = longTitle + QStringLiteral(", and then some more words to make it a real sentence.");
    ToastView longToast(message, QStringLiteral("exclamationmark.triangle.fill"), StatusBadge::Style::warning);
    EXPECT_GT(longToast.sizeHint().width(), 420);
    EXPECT_EQ(longToast.sizeHint().height(), shortToast.sizeHint().height());
    render(longToast);
    EXPECT_EQ(longToast.messageLabel()->shownText(), message);
    render(longToast, QSize(300, longToast.sizeHint().height()));
    EXPECT_TRUE(longToast.messageLabel()->shownText().endsWith(QChar(0x2026)));
    EXPECT_EQ(longToast.messageLabel()->height(), shortToast.messageLabel()->sizeHint().height());
}

// Toasts and menu cards are filled with the primary background, edge to edge, in both
// appearances: no raised fill and no outline; their shadows set them apart.
TEST_F(ComponentLook, ToastsAndMenuCardsUseThePrimaryBackgroundWithoutAnEdge)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QApplication::setPalette(Appearance::palette(scheme));
        const QColor primary = C::backgroundPrimary.resolve(QApplication::palette());
        ToastView toast(QStringLiteral("Saved"));
        const QImage toastImage = render(toast);
        EXPECT_TRUE(near(toastImage.pixelColor(toastImage.width() - 12, toastImage.height() / 2), primary, 3));
        EXPECT_TRUE(near(toastImage.pixelColor(toastImage.width() / 2, 0), primary, 3)) << "no outline";
        ContextualMenuCard menu({new ThemeLabel(QStringLiteral("Rename"))});
        const QImage menuImage = render(menu, QSize(160, 60));
        EXPECT_TRUE(near(menuImage.pixelColor(80, 50), primary, 3));
        EXPECT_TRUE(near(menuImage.pixelColor(80, 0), primary, 3)) << "no outline";
    }
}

// The picker's button follows a switch to dark while it is shown.
TEST_F(ComponentLook, PickerButtonFollowsALiveSwitch)
{
    MirefellReferencePicker picker(QStringLiteral("Primary language"), QString(), {});
    render(picker, QSize(300, picker.sizeHint().height()));
    const QPoint inside(picker.button()->width() / 3, picker.button()->height() / 2);
    const QColor light = picker.button()->grab().toImage().pixelColor(inside);
    QApplication::setPalette(Appearance::palette(ColorScheme::dark));
    QApplication::processEvents();
    const QColor dark = picker.button()->grab().toImage().pixelColor(inside);
    EXPECT_GT(light.lightness(), 200);
    EXPECT_LT(dark.lightness(), 110);
}

// The ring's strokes lie inside the space given: as thick at twelve o'clock as anywhere.
TEST_F(ComponentLook, ProgressRingIsNotFlattenedAtItsEdges)
{
    ProgressRing ring(1.0, 6, C::success);
    const QImage image = render(ring, QSize(40, 40));
    const QColor ink = C::success.resolve(&ring);
    const auto covered = [&](int x, int y) { return near(image.pixelColor(x, y), ink, 12); };
    EXPECT_TRUE(covered(20, 1));
    EXPECT_TRUE(covered(20, 4)); // the full line width, not half of it
    EXPECT_FALSE(covered(20, 8));
    EXPECT_TRUE(covered(1, 20));
    EXPECT_TRUE(covered(4, 20));
}

// A timeline row keeps 6 points of padding above and below, rail included: between two rows the
// rail pauses for both paddings, and the top connector of the later row is 20 tall above its dot.
TEST_F(ComponentLook, TimelineRowsArePaddedAroundTheirRail)
{
    TimelineEventContent event;
    event.title = QStringLiteral("The Siege");
    event.type = {QStringLiteral("battle"), QStringLiteral("Battle"), QStringLiteral("flame.fill"), QStringLiteral("red")};
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* first = new EnhancedTimelineNode(event, true, false, false);
    auto* second = new EnhancedTimelineNode(event, false, true, false);
    layout->addWidget(first);
    layout->addWidget(second);
    const QImage image = render(column, QSize(400, column.sizeHint().height()));
    const int railX = first->rail()->geometry().center().x();
    const QColor ground = image.pixelColor(2, first->height());
    const auto railAt = [&](int y) { return !test::near(image.pixelColor(railX, y), ground, 2); };
    const int boundary = first->height();
    EXPECT_TRUE(railAt(boundary - 7));
    for (int y = boundary - 6; y < boundary + 6; ++y)
        EXPECT_FALSE(railAt(y)) << "rail in the padding at y " << y;
    EXPECT_EQ(second->rail()->geometry().top(), 6);
    for (int y = boundary + 6; y < boundary + 26; ++y)
        EXPECT_TRUE(railAt(y)) << "top connector missing at y " << y;
}

TEST_F(ComponentLook, SelectedProfileCardLooksSelected)
{
    const ProfileCardContent profile{QStringLiteral("Elena Marsh"),
                                     {QStringLiteral("character"), QStringLiteral("Character"), QStringLiteral("person.fill")},
                                     false, std::nullopt, std::nullopt};
    EnhancedProfileCard selected(profile, true);
    EnhancedProfileCard plain(profile, false);
    selected.setFocusPolicy(Qt::NoFocus); // the focus ring is not the selection
    const QImage a = render(selected, QSize(360, 90));
    const QImage b = render(plain, QSize(360, 90));
    // The selected card is tinted with its type colour, with no outline: its edge is its fill.
    const QColor inside = a.pixelColor(350, 45);
    EXPECT_FALSE(near(inside, b.pixelColor(350, 45), 3)) << inside.name().toStdString();
    EXPECT_TRUE(near(a.pixelColor(180, 1), inside, 3)) << a.pixelColor(180, 1).name().toStdString();

    // Unselected, the card lies on the window background, on a card of another colour too.
    NativeSurface surface(0, 12, C::backgroundSecondary);
    auto* held = new EnhancedProfileCard(profile, false);
    held->setFocusPolicy(Qt::NoFocus);
    surface.setContent(held);
    const QImage c = render(surface, QSize(360, 90));
    EXPECT_TRUE(near(c.pixelColor(c.width() - 10, c.height() / 2), C::backgroundPrimary.resolve(held), 2))
        << c.pixelColor(c.width() - 10, c.height() / 2).name().toStdString();
}
