// The font sheet writes every choice back at once and applies only on "Apply"; the document
// info sheet derives its estimates from the word count; the continuity issues sheet draws its
// tints and symbols in the theme's colours in both appearances and opens a card's details with
// a slide; the outline list draws its empty state and inset rows in the theme's colours.

#include "support/AppearanceShots.h"
#include "support/WidgetRendering.h"
#include "theme/AccessibilitySettings.h"
#include "theme/AppTheme.h"
#include "views/editor/ContinuityIssuesSheet.h"
#include "views/editor/DocumentInfoView.h"
#include "views/editor/DocumentOutlineListView.h"
#include "theme/Appearance.h"
#include "views/editor/FontPickerView.h"
#include "views/editor/FindReplaceBar.h"
#include "views/editor/PageSettingsView.h"
#include "views/components/CapsuleLabel.h"
#include "support/Waiting.h"
#include "models/writing/PageConfiguration.h"
#include "theme/ThemeLabel.h"
#include "theme/ControlStyle.h"

#include <QApplication>
#include <QScreen>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

using namespace mirefell;

TEST(FontPickerView, ChoicesReachTheHostAtOnceAndOnlyApplyCallsBack)
{
    int applied = 0;
    QString appliedName;
    double appliedSize = 0;
    FontPickerView sheet(16.5, QStringLiteral("System"), [&](QString name, double size) {
        ++applied;
        appliedName = name;
        appliedSize = size;
    });
    sheet.show();
    EXPECT_EQ(sheet.sizeBadgeText(), QStringLiteral("16 pt"));
    EXPECT_FALSE(sheet.highlightedQuickSize());
    EXPECT_DOUBLE_EQ(sheet.sampleFont().pointSizeF(), 16.5);

    QSignalSpy names(&sheet, &FontPickerView::fontNameChanged);
    QSignalSpy sizes(&sheet, &FontPickerView::fontSizeChanged);
    // A fixed list in its own order, whatever is installed; a family that is missing here is
    // still offered and drawn in its stand-in.
    const QStringList fonts = FontPickerView::availableFonts();
    EXPECT_EQ(fonts, (QStringList{"System", "Helvetica", "Helvetica Neue", "Arial", "Georgia", "Times New Roman",
                                  "Courier New", "Menlo", "Avenir", "Avenir Next", "Palatino"}));
    ASSERT_EQ(sheet.familyMenu()->count(), fonts.size());
    const QString installed = QStringLiteral("Georgia");
    sheet.familyMenu()->setCurrentIndex(4);
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(names[0][0].toString(), installed);
    EXPECT_EQ(sheet.sampleFont().family(), installed);

    QTest::mouseClick(sheet.quickSizeButton(24), Qt::LeftButton);
    ASSERT_EQ(sizes.size(), 1);
    EXPECT_DOUBLE_EQ(sizes[0][0].toDouble(), 24);
    EXPECT_EQ(sheet.sizeBadgeText(), QStringLiteral("24 pt"));
    EXPECT_EQ(sheet.highlightedQuickSize(), 24);
    EXPECT_TRUE(sheet.quickSizeButton(24)->isChecked());
    // The size is a 44 by 36 label inside a button that keeps the platform's own look.
    for (int size : {12, 24}) {
        QPushButton* button = sheet.quickSizeButton(size);
        EXPECT_TRUE(button->styleSheet().isEmpty()) << size;
        auto* label = button->findChild<QLabel*>();
        ASSERT_TRUE(label) << size;
        EXPECT_EQ(label->text(), QString::number(size));
        EXPECT_EQ(label->size(), QSize(44, 36));
        EXPECT_TRUE(button->rect().contains(label->geometry())) << size;
        EXPECT_GT(button->width(), label->width()) << size;
    }
    EXPECT_EQ(sheet.sizeSlider()->value(), 24);

    sheet.sizeSlider()->setFocus();
    QTest::keyClick(sheet.sizeSlider(), Qt::Key_Right);
    EXPECT_DOUBLE_EQ(sheet.fontSize(), 25);
    EXPECT_FALSE(sheet.highlightedQuickSize());
    EXPECT_EQ(applied, 0);

    QTest::mouseClick(sheet.applyButton(), Qt::LeftButton);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(appliedName, installed);
    EXPECT_DOUBLE_EQ(appliedSize, 25);
    EXPECT_FALSE(sheet.isVisible());
}

// However large the size, the sample is laid out whole: the sheet grows with its lines (within
// the screen), and what it cannot hold scrolls rather than being cut off.
TEST(FontPickerView, TheSampleIsNeverCutOff)
{
    FontPickerView sheet(17, QStringLiteral("System"), {});
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    for (int size : {48, 72}) {
        sheet.sizeSlider()->setValue(size);
        QApplication::processEvents();
        QLabel* sample = sheet.sampleLabel();
        EXPECT_GE(sample->height(), sample->heightForWidth(sample->width())) << size;
        EXPECT_GT(sheet.height(), 420) << size;
        EXPECT_LE(sheet.height(), sheet.screen()->availableGeometry().height()) << size;
    }
}

TEST(FontPickerView, ANameNotInTheListSelectsNoEntryAndCancelCallsNothing)
{
    int applied = 0;
    FontPickerView sheet(17, QStringLiteral("Liberation Serif"), [&](QString, double) { ++applied; });
    sheet.show();
    EXPECT_EQ(sheet.familyMenu()->currentIndex(), -1);
    EXPECT_EQ(sheet.sampleFont().family(), QStringLiteral("Liberation Serif")); // the document keeps its name
    QTest::mouseClick(sheet.quickSizeButton(12), Qt::LeftButton);
    QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(applied, 0);
    EXPECT_DOUBLE_EQ(sheet.fontSize(), 12); // the choice stays with the host
    EXPECT_EQ(sheet.fontName(), QStringLiteral("Liberation Serif"));
}

// The sheet's toolbar places: Cancel at the leading edge, Apply at the trailing one; the preview's
// caption and its sample 8 points apart.
TEST(FontPickerView, CancelLeadsApplyTrailsAndThePreviewSitsUnderItsCaption)
{
    FontPickerView sheet(17, QStringLiteral("System"), {});
    test::render(sheet, QSize(420, 420));
    const int cancel = sheet.cancelButton()->mapTo(&sheet, QPoint()).x();
    const int apply = sheet.applyButton()->mapTo(&sheet, QPoint(sheet.applyButton()->width(), 0)).x();
    EXPECT_LT(cancel, sheet.width() / 4);
    EXPECT_GT(apply, sheet.width() * 3 / 4);
    EXPECT_TRUE(sheet.applyButton()->isDefault());
    QLabel* caption = nullptr;
    for (QLabel* label : sheet.findChildren<QLabel*>())
        if (label->text() == QStringLiteral("Preview"))
            caption = label;
    ASSERT_TRUE(caption);
    QWidget* sampleArea = sheet.sampleLabel()->parentWidget()->parentWidget();
    EXPECT_EQ(sampleArea->mapTo(&sheet, QPoint()).y() - caption->mapTo(&sheet, QPoint(0, caption->height())).y(), 8);
}

// A face whose digits are of different widths (the dingbats face of the URW set), to show that
// the counts keep one width whatever the font.
std::optional<QFont> unevenDigitsFont()
{
    QFont font(QStringLiteral("D050000L"));
    font.setPixelSize(13);
    const QFontMetricsF metrics(font);
    if (!QFontInfo(font).family().startsWith(QStringLiteral("D050000L")) || metrics.horizontalAdvance(u'1') == metrics.horizontalAdvance(u'8'))
        return std::nullopt;
    return font;
}

// Counts are drawn with every digit in a cell of the widest digit's width, whatever figures the
// font sets by default: the find bar's match position and the document info values keep their
// width as the numbers change; other characters keep their own.
TEST(EditorCounts, KeepTheirWidthWhateverTheirDigits)
{
    const std::optional<QFont> uneven = unevenDigitsFont();
    if (!uneven)
        GTEST_SKIP() << "no face with digits of different widths";
    FindReplaceBar bar(FindReplaceBar::Callbacks{});
    bar.summaryLabel()->setFont(*uneven);
    bar.setFindText(QStringLiteral("tide"));
    bar.setMatchStatus(11, 10);
    ASSERT_EQ(bar.summaryLabel()->text(), QStringLiteral("11 of 11"));
    const int ones = bar.summaryLabel()->sizeHint().width();
    bar.setMatchStatus(88, 87);
    EXPECT_EQ(bar.summaryLabel()->sizeHint().width(), ones);

    const auto valueWidth = [&](qint64 words) {
        DocumentInfoView info(words, words, words);
        for (QLabel* label : info.findChildren<QLabel*>())
            if (label->text() == QString::number(words)) {
                label->setFont(*uneven);
                return label->sizeHint().width();
            }
        return -1;
    };
    ASSERT_GT(valueWidth(111), 0);
    EXPECT_EQ(valueWidth(111), valueWidth(888));
}

TEST(DocumentInfoView, CountsAndEstimates)
{
    using C = DocumentInfoView::Counts;
    EXPECT_EQ(DocumentInfoView::documentCounts(QString()), (C{0, 0, 0, 1}));
    EXPECT_EQ(DocumentInfoView::documentCounts(QStringLiteral("  \n\t ")), (C{0, 5, 0, 1}));
    // "e" with a combining accent and a flag are one character each.
    EXPECT_EQ(DocumentInfoView::documentCounts(QStringLiteral("Cafe\u0301 au lait\n\U0001F1EB\U0001F1F7")), (C{4, 14, 11, 1}));
    // Paragraphs are estimated from the words, however the text breaks its lines.
    for (const auto& [text, paragraphs] : std::vector<std::pair<QString, qint64>>{
             {QStringLiteral("One.\nTwo.\nThree."), 1},
             {QStringLiteral("word ").repeated(250), 3},
             {QStringLiteral("word\n").repeated(199), 2},
             {QStringLiteral(" \t\n"), 1}})
        EXPECT_EQ(DocumentInfoView::documentCounts(text).paragraphCount, paragraphs) << text.left(20).toStdString();

    struct Case {
        qint64 words, paragraphs, reading, speaking;
    };
    for (const Case& c : std::vector<Case>{{0, 1, 1, 1},
                                           {99, 1, 1, 1},
                                           {100, 2, 1, 1},
                                           {149, 2, 1, 1},
                                           {150, 2, 1, 1},
                                           {199, 2, 1, 1},
                                           {200, 3, 1, 1},
                                           {300, 4, 1, 2},
                                           {400, 5, 2, 2},
                                           {1999, 20, 9, 13}}) {
        EXPECT_EQ(DocumentInfoView::estimatedParagraphs(c.words, 1), c.paragraphs) << c.words;
        EXPECT_EQ(DocumentInfoView::readingMinutes(c.words), c.reading) << c.words;
        EXPECT_EQ(DocumentInfoView::speakingMinutes(c.words), c.speaking) << c.words;
    }
    EXPECT_EQ(DocumentInfoView::estimatedParagraphs(500, 0), 1);

    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    DocumentInfoView big(1234567, 7000000, 6000000);
    const auto rows = big.rows();
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0], qMakePair(QStringLiteral("Words"), QStringLiteral("1,234,567")));
    EXPECT_EQ(rows[3], qMakePair(QStringLiteral("Paragraphs"), QStringLiteral("12346")));
    EXPECT_EQ(rows[4], qMakePair(QStringLiteral("Reading time"), QStringLiteral("6172 min")));
    EXPECT_EQ(rows[5].first, QStringLiteral("Speaking time"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(DocumentInfoView(1234567, 1, 1).rows()[0].second, QStringLiteral("1.234.567"));
    QLocale::setDefault(saved);
}

// Symbol and dingbat faces draw their names as pictures: they are not offered as a book's font.
TEST(FontPickerView, OffersNoSymbolFaces)
{
    const QStringList fonts = FontPickerView::availableFonts();
    QStringList symbolFaces;
    for (const QString& family : QFontDatabase::families())
        if (QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol)
            || family.contains(QStringLiteral("Symbol"), Qt::CaseInsensitive) || family == QStringLiteral("D050000L"))
            symbolFaces << family;
    if (symbolFaces.isEmpty())
        GTEST_SKIP() << "no symbol faces installed";
    for (const QString& family : symbolFaces)
        EXPECT_FALSE(fonts.contains(family)) << family.toStdString();
}

namespace {

// The colour a symbol is drawn in: its most opaque pixel, without the alpha.
QColor inkOf(const QLabel* label)
{
    if (!label)
        return QColor(Qt::transparent);
    const QImage image = label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    QColor ink;
    int alpha = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor c = image.pixelColor(x, y); c.alpha() > alpha) {
                alpha = c.alpha();
                ink = c;
            }
    ink.setAlpha(255);
    return ink;
}

QColor opaque(QColor c)
{
    c.setAlpha(255);
    return c;
}

QColor over(const QColor& top, const QColor& under)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + under.redF() * (1 - a), top.greenF() * a + under.greenF() * (1 - a),
                            top.blueF() * a + under.blueF() * (1 - a));
}

ContinuityIssuesSheet::Issue sheetIssue()
{
    ContinuityIssuesSheet::Issue issue;
    issue.id = QStringLiteral("1");
    issue.type = ContinuityIssueType::timelineConflict;
    issue.severity = IssueSeverity::warning;
    issue.entityName = QStringLiteral("Mara");
    issue.issueDescription = QStringLiteral("Seen in two towns at once");
    issue.originalValue = QStringLiteral("Saltmarsh");
    issue.conflictingValue = QStringLiteral("Harrowgate");
    issue.suggestedFix = QStringLiteral("Let a day pass between the two scenes.");
    return issue;
}

} // namespace

TEST(ContinuityIssuesSheet, TintsAndSymbolsTakeTheThemeColoursInBothAppearances)
{
    test::useStandardLook();
    AccessibilitySettings& accessibility = AccessibilitySettings::shared();
    const bool reduced = accessibility.reduceMotion();
    accessibility.setReduceMotion(true);
    const QPalette previous = QApplication::palette();
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::light ? "light" : "dark");
        QApplication::setPalette(Appearance::palette(scheme));
        ContinuityIssuesSheet sheet({sheetIssue()}, nullptr);
        test::render(sheet, QSize(560, 640));
        auto* card = sheet.findChild<QWidget*>(QStringLiteral("ContinuityIssueRow"));
        ASSERT_TRUE(card);
        QTest::mouseClick(card->findChild<QToolButton*>(), Qt::LeftButton);
        QApplication::processEvents();
        const QImage image = sheet.grab().toImage();
        const auto at = [&](const QWidget* w, QPoint p) { return image.pixelColor(w->mapTo(&sheet, p)); };
        const QColor surface = AppTheme::Colors::backgroundPrimary.resolve(&sheet);

        EXPECT_TRUE(test::near(inkOf(sheet.findChild<QLabel*>(QStringLiteral("GroupSymbol"))),
                               opaque(AppTheme::Colors::textSecondary.resolve(&sheet)), 8));
        // The card is the window's colour; its edge away from the text shows it.
        EXPECT_TRUE(test::near(at(card, QPoint(8, card->height() / 2)), surface))
            << at(card, QPoint(8, card->height() / 2)).name().toStdString();
        auto* fix = sheet.findChild<QWidget*>(QStringLiteral("SuggestedFix"));
        ASSERT_TRUE(fix && fix->isVisible());
        const QColor tint = over(AppTheme::Colors::warning.withOpacity(0.08).resolve(&sheet), surface);
        EXPECT_TRUE(test::near(at(fix, QPoint(3, fix->height() / 2)), tint)) << at(fix, QPoint(3, fix->height() / 2)).name().toStdString();
        EXPECT_TRUE(test::near(inkOf(sheet.findChild<QLabel*>(QStringLiteral("SuggestionBulb"))),
                               opaque(AppTheme::Colors::warning.resolve(&sheet)), 8));

        ContinuityIssuesSheet empty(std::vector<ContinuityIssuesSheet::Issue>{}, nullptr);
        test::render(empty, QSize(560, 640));
        const QImage emptyImage = empty.grab().toImage();
        auto* circle = empty.findChild<QWidget*>(QStringLiteral("NoIssuesCircle"));
        ASSERT_TRUE(circle);
        EXPECT_EQ(circle->size(), QSize(100, 100));
        const QColor ring = over(AppTheme::Colors::success.withOpacity(0.15).resolve(&empty), surface);
        const QColor inCircle = emptyImage.pixelColor(circle->mapTo(&empty, QPoint(4, 50)));
        EXPECT_TRUE(test::near(inCircle, ring)) << inCircle.name().toStdString();
        EXPECT_TRUE(test::near(inkOf(empty.findChild<QLabel*>(QStringLiteral("NoIssuesShield"))),
                               opaque(AppTheme::Colors::success.resolve(&empty)), 8));
    }
    QApplication::setPalette(previous);
    accessibility.setReduceMotion(reduced);
}

// The sheet reads its issues each time it renders: a change made elsewhere to a shown issue is on
// screen with the next repaint, in its card, its group and the badge, and an open card stays open.
TEST(ContinuityIssuesSheet, AChangeMadeElsewhereToAShownIssueShowsOnTheNextRender)
{
    auto issue = std::make_unique<ContinuityIssue>(ContinuityIssueType::timelineConflict, IssueSeverity::warning);
    issue->entityName = std::optional<QString>(QStringLiteral("Mara"));
    issue->issueDescription = QStringLiteral("Seen in two towns at once");
    ContinuityIssuesSheet sheet(std::vector<ContinuityIssue*>{issue.get()}, nullptr);
    test::render(sheet, QSize(560, 640));
    const auto shownTexts = [&] {
        QStringList texts;
        for (const QLabel* label : sheet.findChildren<QLabel*>())
            if (label->isVisible())
                texts << label->text();
        return texts;
    };
    ASSERT_TRUE(shownTexts().contains(QStringLiteral("Mara")));
    auto* card = sheet.findChild<QWidget*>(QStringLiteral("ContinuityIssueRow"));
    ASSERT_TRUE(card);
    QTest::mouseClick(card->findChild<QToolButton*>(), Qt::LeftButton);

    issue->entityName = std::optional<QString>(QStringLiteral("Tessa"));
    issue->setType(ContinuityIssueType::ageDiscrepancy);
    issue->setSeverity(IssueSeverity::error);
    sheet.update();
    ASSERT_TRUE(test::pumpUntil([&] { return shownTexts().contains(QStringLiteral("Tessa")); }, 3000)) << shownTexts().join(u'|').toStdString();
    // The cards laid out before are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(shownTexts().contains(QStringLiteral("Mara")));
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("AGE DISCREPANCY")));
    EXPECT_EQ(sheet.findChild<CapsuleLabel*>(QStringLiteral("SeverityPill"))->text(), QStringLiteral("Error"));
    // The badge takes the error's colour.
    QWidget* badge = sheet.badge();
    ASSERT_TRUE(badge);
    const QColor fill = sheet.grab().toImage().pixelColor(badge->mapTo(&sheet, QPoint(badge->width() / 2, 1)));
    EXPECT_TRUE(test::near(fill, over(AppTheme::Colors::error.withOpacity(0.12).resolve(&sheet), sheet.palette().color(QPalette::Window)), 12))
        << fill.name().toStdString();
    // The card laid out anew is open, as the author left it.
    ASSERT_EQ(sheet.findChildren<QWidget*>(QStringLiteral("IssueDetails")).size(), 1);
    EXPECT_TRUE(sheet.findChild<QWidget*>(QStringLiteral("IssueDetails"))->isVisible());
}

// The chevron opens a card's details with a slide and a fade; with reduce motion they are there
// at once, and closing puts them away the same way.
TEST(ContinuityIssuesSheet, ACardsDetailsSlideOpenUnlessMotionIsReduced)
{
    AccessibilitySettings& accessibility = AccessibilitySettings::shared();
    const bool reduced = accessibility.reduceMotion();
    ContinuityIssuesSheet sheet({sheetIssue()}, nullptr);
    test::render(sheet, QSize(560, 640));
    auto* card = sheet.findChild<QWidget*>(QStringLiteral("ContinuityIssueRow"));
    ASSERT_TRUE(card);
    auto* chevron = card->findChild<QToolButton*>();
    auto* details = card->findChild<QWidget*>(QStringLiteral("IssueDetails"));
    ASSERT_TRUE(chevron && details);

    accessibility.setReduceMotion(false);
    QTest::mouseClick(chevron, Qt::LeftButton);
    EXPECT_TRUE(details->isVisible());
    EXPECT_LT(details->maximumHeight(), details->sizeHint().height()) << "opens at full height at once";
    ASSERT_TRUE(QTest::qWaitFor([&] { return details->maximumHeight() == QWIDGETSIZE_MAX; }, 2000));
    EXPECT_TRUE(details->isVisible());
    QTest::mouseClick(chevron, Qt::LeftButton);
    EXPECT_TRUE(details->isVisible()) << "closes at once";
    ASSERT_TRUE(QTest::qWaitFor([&] { return details->isHidden(); }, 2000));

    accessibility.setReduceMotion(true);
    QTest::mouseClick(chevron, Qt::LeftButton);
    EXPECT_TRUE(details->isVisible());
    EXPECT_EQ(details->maximumHeight(), QWIDGETSIZE_MAX);
    QTest::mouseClick(chevron, Qt::LeftButton);
    EXPECT_TRUE(details->isHidden());
    accessibility.setReduceMotion(reduced);
}

// The page setup form's figures: Cancel before Apply, panels rounded 8 points on the control
// background, the summary symbol in the accent colour, captions small and secondary.
TEST(PageSettingsView, FormFiguresFollowTheTheme)
{
    PageSettingsView sheet(PageConfiguration::phase1Default());
    sheet.show();
    QApplication::processEvents();
    QPushButton* cancel = nullptr;
    QPushButton* apply = nullptr;
    for (QPushButton* b : sheet.findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("Cancel"))
            cancel = b;
        if (b->text() == QStringLiteral("Apply"))
            apply = b;
    }
    ASSERT_TRUE(cancel && apply);
    EXPECT_LT(cancel->mapTo(&sheet, QPoint()).x(), apply->mapTo(&sheet, QPoint()).x());
    EXPECT_TRUE(apply->isDefault());

    QWidget* panel = sheet.findChild<QWidget*>(QStringLiteral("PageSettingsPanel"));
    ASSERT_TRUE(panel);
    const QImage shot = panel->grab().toImage();
    const QColor fill = ControlStyle::fieldBackground().resolve(panel);
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2).rgb(), fill.rgb());
    EXPECT_NE(shot.pixelColor(0, 0).rgb(), fill.rgb()); // the corner is cut round
    EXPECT_EQ(shot.pixelColor(8, 0).rgb(), fill.rgb());

    auto* symbol = sheet.findChild<QLabel*>(QStringLiteral("summarySymbol"));
    ASSERT_TRUE(symbol);
    const QImage glyph = symbol->pixmap().toImage();
    QColor ink(Qt::transparent);
    for (int y = 0; y < glyph.height(); ++y)
        for (int x = 0; x < glyph.width(); ++x)
            if (glyph.pixelColor(x, y).alpha() > ink.alpha())
                ink = glyph.pixelColor(x, y);
    ASSERT_GT(ink.alpha(), 128);
    const QColor accent = AppTheme::Colors::accent.resolve(&sheet);
    EXPECT_NEAR(ink.red(), accent.red(), 8);
    EXPECT_NEAR(ink.green(), accent.green(), 8);
    EXPECT_NEAR(ink.blue(), accent.blue(), 8);

    const QColor secondary = AppTheme::Colors::textSecondary.resolve(&sheet);
    for (const char* text : {"Size", "Orientation", "Format", "Position", "Start at", "Preview:", "Top", "in"}) {
        ThemeLabel* label = nullptr;
        for (ThemeLabel* l : sheet.findChildren<ThemeLabel*>())
            if (l->text() == QString::fromUtf8(text))
                label = l;
        ASSERT_TRUE(label) << text;
        EXPECT_EQ(label->color().resolve(label), secondary) << text;
        EXPECT_EQ(label->font().pointSizeF(), AppTheme::Typography::caption().pointSizeF()) << text;
    }
}

namespace {

DocumentOutlineItem outlineItem(int order, const QString& title, int location)
{
    DocumentOutlineItem item;
    item.id = QStringLiteral("%1-%2-chapter").arg(location).arg(title.size());
    item.title = title;
    item.kind = DocumentOutlineItem::Kind::chapter;
    item.order = order;
    item.wordCountEstimate = 120;
    item.range = {location, int(title.size())};
    return item;
}

} // namespace

// The outline's empty state draws its symbol in the tertiary and its message in the secondary
// text colour; the list is inset on the secondary background, its rows on the primary one with
// divider lines between them; a long action label shrinks to three quarters before it is cut.
TEST(DocumentOutlineListView, EmptyStateAndInsetRowsTakeTheThemeColours)
{
    test::useStandardLook();
    const QPalette previous = QApplication::palette();
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::light ? "light" : "dark");
        QApplication::setPalette(Appearance::palette(scheme));

        DocumentOutlineListView empty({}, QStringLiteral("Add headings."), QStringLiteral("Jump"));
        test::render(empty, QSize(420, 420));
        EXPECT_TRUE(test::near(inkOf(empty.findChild<QLabel*>(QStringLiteral("OutlineEmptySymbol"))),
                               opaque(AppTheme::Colors::textTertiary.resolve(&empty)), 8));
        auto* message = empty.findChild<ThemeLabel*>(QStringLiteral("OutlineEmptyMessage"));
        ASSERT_TRUE(message);
        EXPECT_EQ(message->color(), AppTheme::Colors::textSecondary);

        DocumentOutlineListView list({outlineItem(1, QStringLiteral("Prologue"), 0), outlineItem(2, QStringLiteral("Chapter 1"), 20)},
                                     QStringLiteral("Add headings."), QStringLiteral("Jump"));
        QListWidget* rows = list.list();
        rows->setCurrentRow(1); // the focus ring on the second row leaves the first one's divider
        const QImage image = test::render(list, QSize(420, 420));
        const QRect first = rows->visualItemRect(rows->item(0));
        const auto at = [&](QPoint p) { return image.pixelColor(rows->viewport()->mapTo(&list, p)); };
        const QColor surface = AppTheme::Colors::backgroundSecondary.resolve(&list);
        const QColor row = AppTheme::Colors::backgroundPrimary.resolve(&list);
        EXPECT_TRUE(test::near(at(QPoint(4, first.center().y())), surface)) << at(QPoint(4, first.center().y())).name().toStdString();
        EXPECT_TRUE(test::near(at(QPoint(40, first.top() + 3)), row)) << at(QPoint(40, first.top() + 3)).name().toStdString();
        const QColor line = over(AppTheme::Colors::divider.resolve(&list), row);
        EXPECT_TRUE(test::near(at(QPoint(first.width() / 2, first.bottom())), line))
            << at(QPoint(first.width() / 2, first.bottom())).name().toStdString();
        const QRect second = rows->visualItemRect(rows->item(1));
        EXPECT_TRUE(test::near(at(QPoint(first.width() / 2, second.bottom() + 4)), surface)) << "no rows below the last";
        // The row the keys are on keeps the row colour: no accent fill.
        rows->setCurrentRow(1);
        const QImage current = test::render(list, QSize(420, 420));
        const QPoint inside = rows->viewport()->mapTo(&list, QPoint(first.width() / 2, second.top() + 4));
        EXPECT_TRUE(test::near(current.pixelColor(inside), row)) << current.pixelColor(inside).name().toStdString();
    }
    QApplication::setPalette(previous);

    const QString label = QStringLiteral("Jump to this heading in the manuscript now");
    DocumentOutlineListView narrow({outlineItem(1, QStringLiteral("Prologue"), 0)}, QString(), label);
    test::render(narrow, QSize(300, 200));
    auto* action = narrow.findChild<ThemeLabel*>(QStringLiteral("OutlineActionLabel"));
    ASSERT_TRUE(action);
    EXPECT_NEAR(action->font().pointSizeF(), AppTheme::Typography::captionSemibold().pointSizeF() * 0.75, 0.01);
    EXPECT_TRUE(action->shownText().endsWith(QStringLiteral("…"))) << action->shownText().toStdString();
}
