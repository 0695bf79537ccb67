// The font sheet writes every choice back at once and applies only on "Apply"; the document
// info sheet derives its estimates from the word count.

#include "views/editor/DocumentInfoView.h"
#include "views/editor/FontPickerView.h"

#include <QComboBox>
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
    // The installed families are offered (the test machine has at least one).
    const QStringList fonts = FontPickerView::availableFonts();
    ASSERT_GE(fonts.size(), 2);
    EXPECT_EQ(fonts.front(), QStringLiteral("System"));
    const QString installed = fonts[1];
    EXPECT_TRUE(QFontDatabase::families().contains(installed));
    sheet.familyMenu()->setCurrentIndex(1);
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(names[0][0].toString(), installed);
    EXPECT_EQ(sheet.sampleFont().family(), installed);

    QTest::mouseClick(sheet.quickSizeButton(24), Qt::LeftButton);
    ASSERT_EQ(sizes.size(), 1);
    EXPECT_DOUBLE_EQ(sizes[0][0].toDouble(), 24);
    EXPECT_EQ(sheet.sizeBadgeText(), QStringLiteral("24 pt"));
    EXPECT_EQ(sheet.highlightedQuickSize(), 24);
    EXPECT_TRUE(sheet.quickSizeButton(24)->isChecked());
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

TEST(FontPickerView, AFontNotInstalledShowsItsStandInAndCancelCallsNothing)
{
    int applied = 0;
    FontPickerView sheet(17, QStringLiteral("Georgia"), [&](QString, double) { ++applied; });
    sheet.show();
    const QString standIn = QFontInfo(QFont(QStringLiteral("Georgia"))).family();
    if (!QFontDatabase::families().contains(QStringLiteral("Georgia"))) {
        EXPECT_EQ(sheet.familyMenu()->currentText(), standIn);
    }
    EXPECT_EQ(sheet.sampleFont().family(), QStringLiteral("Georgia")); // the document keeps its name
    QTest::mouseClick(sheet.quickSizeButton(12), Qt::LeftButton);
    QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(applied, 0);
    EXPECT_DOUBLE_EQ(sheet.fontSize(), 12); // the choice stays with the host
    EXPECT_EQ(sheet.fontName(), QStringLiteral("Georgia"));
}

TEST(DocumentInfoView, CountsAndEstimates)
{
    using C = DocumentInfoView::Counts;
    EXPECT_EQ(DocumentInfoView::documentCounts(QString()), (C{0, 0, 0}));
    EXPECT_EQ(DocumentInfoView::documentCounts(QStringLiteral("  \n\t ")), (C{0, 5, 0}));
    // "e" with a combining accent and a flag are one character each.
    EXPECT_EQ(DocumentInfoView::documentCounts(QStringLiteral("Cafe\u0301 au lait\n\U0001F1EB\U0001F1F7")), (C{4, 14, 11, 2}));
    // Paragraphs are the lines with words, as the editor shows them: blank lines, a page break
    // alone on its line and a line break inside a paragraph start none.
    for (const auto& [text, paragraphs] : std::vector<std::pair<QString, qint64>>{
             {QStringLiteral("One.\nTwo.\nThree."), 3},
             {QStringLiteral("One.\n\n\nTwo.\n"), 2},
             {QStringLiteral("One.\r\nTwo.\u2029Three."), 3},
             {QStringLiteral("One,\u2028still one.\n\f\nTwo."), 2},
             {QStringLiteral(" \t\n"), 0}})
        EXPECT_EQ(DocumentInfoView::documentCounts(text).paragraphCount, paragraphs) << text.toStdString();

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
    EXPECT_TRUE(fonts.contains(QStringLiteral("Liberation Serif")) || !QFontDatabase::families().contains(QStringLiteral("Liberation Serif")));
}
