/*
 * Checks the reference picker both as plain values and as a widget driven by real clicks and keys.
 * The picker's button opens a sheet; choosing a row there writes an id back to the picker, which
 * updates the button and drops the sheet, so a test has to ask for the sheet again after each
 * opening. Sheet rows are offset by one from the options, because "None" takes row 0. The tests of
 * colour and position compare grabbed pixels with item rectangles, so they wait for the window to
 * be exposed first.
 */
#include "views/components/MirefellReferencePicker.h"
#include "theme/AppTheme.h"
#include "theme/ControlLook.h"
#include "support/QtWarningGuard.h"
#include "support/WidgetRendering.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {
// The order matters: the ids A, B and C land on sheet rows 1, 2 and 3, and tests address the rows
// by those numbers. Two names share a word, so one search can find more than one option.
const QList<MirefellReferenceOption> elves = {
    {QStringLiteral("A"), QStringLiteral("Northern Dwarves")},
    {QStringLiteral("B"), QStringLiteral("High Elves")},
    {QStringLiteral("C"), QStringLiteral("Wood Elves")},
};

// Keeps the order of the options, so a comparison checks the order of the matches as well as which
// ones were found.
QStringList names(const QList<MirefellReferenceOption>& options)
{
    QStringList result;
    for (const auto& option : options)
        result << option.name;
    return result;
}
} // namespace

// The name is looked up by exact id, and the search looks for the typed text within the name,
// ignoring case.
TEST(ReferencePicker, SelectedNameAndSearch)
{
    struct NameCase {
        QString selection;
        QList<MirefellReferenceOption> options;
        QString shown;
    };
    // Two options with one id: the first in the list supplies the name.
    const QList<MirefellReferenceOption> twins = {{QStringLiteral("X"), QStringLiteral("First")},
                                                  {QStringLiteral("X"), QStringLiteral("Second")}};
    // An empty id means nothing is chosen, while an id without an option is shown as unavailable,
    // so a lost reference does not look like "None". The lower-case "c" belongs to the second
    // group, because ids are compared with case.
    const NameCase nameCases[] = {
        {QString(), elves, QStringLiteral("None")},
        {QStringLiteral("C"), elves, QStringLiteral("Wood Elves")},
        {QStringLiteral("gone"), elves, QStringLiteral("Unavailable reference")},
        {QStringLiteral("X"), twins, QStringLiteral("First")},
        {QStringLiteral("c"), elves, QStringLiteral("Unavailable reference")},
    };
    for (const NameCase& c : nameCases)
        EXPECT_EQ(MirefellReferencePicker(QStringLiteral("Ancestor species"), c.selection, c.options).selectedName(), c.shown);

    struct SearchCase {
        QString search;
        QStringList found;
    };
    const QList<MirefellReferenceOption> accents = {{QStringLiteral("1"), QStringLiteral("André")},
                                                    {QStringLiteral("2"), QStringLiteral("Andre Moss")}};
    EXPECT_EQ(names(MirefellReferencePicker::matches(elves, QStringLiteral("ELVES"))),
              QStringList({QStringLiteral("High Elves"), QStringLiteral("Wood Elves")}));
    EXPECT_EQ(names(MirefellReferencePicker::matches(elves, QStringLiteral("elv"))),
              QStringList({QStringLiteral("High Elves"), QStringLiteral("Wood Elves")}));
    // "Dwarves" has a v where "dwarf" has an f, so the typed text is not contained in it and no
    // word stem is matched.
    EXPECT_TRUE(MirefellReferencePicker::matches(elves, QStringLiteral("dwarf")).isEmpty());
    EXPECT_EQ(MirefellReferencePicker::matches(elves, QString()).size(), 3);
    // A lone blank keeps the whole list; each of these names has a space in it.
    EXPECT_EQ(names(MirefellReferencePicker::matches(elves, QStringLiteral(" "))),
              QStringList({QStringLiteral("Northern Dwarves"), QStringLiteral("High Elves"), QStringLiteral("Wood Elves")}));
    // Diacritics count; a decomposed é equals the precomposed one.
    EXPECT_EQ(names(MirefellReferencePicker::matches(accents, QStringLiteral("Andre"))), QStringList({QStringLiteral("Andre Moss")}));
    // Case and accent are tested together: E followed by the combining U+0301 has to equal é,
    // while the plain e of "Andre Moss" must not.
    EXPECT_EQ(names(MirefellReferencePicker::matches(accents, QStringLiteral("ANDRE\u0301"))), QStringList({QStringLiteral("André")}));
}

// The sheet lists "None" first, marks the selection, notes an empty or unmatched list, writes
// the chosen id, and leaves the selection alone on "Cancel"; each opening starts unsearched.
TEST(ReferencePicker, SheetChoosesCancelsAndStartsWithAnEmptySearch)
{
    // Stands before the widgets so that warnings from their construction are caught too; it is
    // read at the very end.
    test::QtWarningGuard guard;
    QWidget window;
    // The window is the parent and deletes the picker, so the raw pointer needs no delete.
    auto* picker = new MirefellReferencePicker(QStringLiteral("Primary language"), QString(), elves, &window);
    test::render(window, QSize(300, 120));
    QSignalSpy changes(picker, &MirefellReferencePicker::selectionChanged);
    EXPECT_EQ(picker->button()->text(), QStringLiteral("None"));
    EXPECT_EQ(picker->button()->accessibleName(), QStringLiteral("Primary language"));

    QTest::mouseClick(picker->button(), Qt::LeftButton);
    ReferencePickerSheet* sheet = picker->sheet();
    // Fatal, since the following lines dereference the sheet.
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Primary language"));
    EXPECT_EQ(sheet->rowTexts(), QStringList({QStringLiteral("None"), QStringLiteral("Northern Dwarves"),
                                              QStringLiteral("High Elves"), QStringLiteral("Wood Elves")}));
    EXPECT_EQ(sheet->checkedRow(), 0);
    EXPECT_EQ(sheet->searchField()->placeholderText(), QStringLiteral("Search by name"));
    QTest::keyClicks(sheet->searchField(), QStringLiteral("dwarf"));
    // "None" stays through a search without matches, so clearing the reference remains possible.
    EXPECT_EQ(sheet->rowTexts(), QStringList({QStringLiteral("None"), QStringLiteral("No matching references.")}));
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    // Delivers what the click queued before the sheet is asked for again.
    QApplication::processEvents();
    EXPECT_EQ(picker->sheet(), nullptr);
    EXPECT_EQ(changes.count(), 0);

    QTest::mouseClick(picker->button(), Qt::LeftButton);
    sheet = picker->sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->searchField()->text().isEmpty());
    // "None" and three options make four rows, so the "dwarf" filter of the cancelled sheet is
    // gone.
    EXPECT_EQ(sheet->list()->count(), 4);
    // Row 3 is the third option, id C, because row 0 is "None".
    QListWidgetItem* wood = sheet->list()->item(3);
    // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to
    // the list itself.
    QTest::mouseClick(sheet->list()->viewport(), Qt::LeftButton, {}, sheet->list()->visualItemRect(wood).center());
    QApplication::processEvents();
    EXPECT_EQ(picker->selection(), QStringLiteral("C"));
    EXPECT_EQ(picker->button()->text(), QStringLiteral("Wood Elves"));
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(picker->sheet(), nullptr);

    // Choosing "None" writes the empty id; an unavailable selection marks no row.
    picker->setSelection(QStringLiteral("gone"));
    QTest::mouseClick(picker->button(), Qt::LeftButton);
    // -1 means no mark at all; 0 would claim that "None" is chosen.
    EXPECT_EQ(picker->sheet()->checkedRow(), -1);
    // Taken from the sheet now open; the list pointer of the earlier opening must not be reused.
    QListWidget* list = picker->sheet()->list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QApplication::processEvents();
    // QString() equals an empty string as well as a null one, so either form of the cleared id
    // passes.
    EXPECT_EQ(picker->selection(), QString());
    EXPECT_EQ(picker->button()->text(), QStringLiteral("None"));
    EXPECT_TRUE(guard.warnings().isEmpty()) << guard.warnings().join(u'\n').toStdString();
}

// A row is a button from the keyboard too: Space or Return on the highlighted row chooses it,
// and Cancel, which is no default button, does not take Return from the list.
TEST(ReferencePicker, SpaceOrReturnOnAHighlightedRowChoosesIt)
{
    QWidget window;
    auto* picker = new MirefellReferencePicker(QStringLiteral("Ancestor species"), QString(), elves, &window);
    test::render(window, QSize(300, 120));
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        // Clears the result of the previous key, otherwise the second pass could succeed on the
        // "B" left by the first.
        picker->setSelection(QString());
        picker->present();
        ReferencePickerSheet* sheet = picker->sheet();
        ASSERT_NE(sheet, nullptr);
        QListWidget* list = sheet->list();
        list->setFocus();
        // Starts from a known row: two steps down from row 0 reach row 2, which is "High Elves"
        // with id B.
        list->setCurrentRow(0);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        // Stops here if the arrow keys went astray, so a failure below is about the choosing key.
        ASSERT_EQ(list->currentItem()->text(), QStringLiteral("High Elves"));
        QTest::keyClick(list, key);
        QApplication::processEvents();
        EXPECT_EQ(picker->selection(), QStringLiteral("B")) << key;
        EXPECT_EQ(picker->button()->text(), QStringLiteral("High Elves")) << key;
        EXPECT_EQ(picker->sheet(), nullptr) << key;
    }
}

// The note depends on the search text: without one it says that there are no references, and with
// one it says that none match, even though the option list is empty in both cases.
TEST(ReferencePicker, EmptyOptionsShowTheNote)
{
    QWidget window;
    auto* picker = new MirefellReferencePicker(QStringLiteral("Primary religion"), QString(), {}, &window);
    test::render(window, QSize(300, 120));
    picker->present();
    ReferencePickerSheet* sheet = picker->sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->rowTexts(),
              QStringList({QStringLiteral("None"), QStringLiteral("No references available in this book or series.")}));
    sheet->searchField()->setText(QStringLiteral("x"));
    EXPECT_EQ(sheet->rowTexts(), QStringList({QStringLiteral("None"), QStringLiteral("No matching references.")}));

    // The note reads in the secondary text colour, not in the faded colour of a disabled row.
    sheet->resize(460, 440);
    sheet->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    QListWidget* list = sheet->list();
    // Grabbing the viewport lets item rectangles index the image directly, which holds while one
    // logical pixel is one image pixel.
    const QImage image = list->viewport()->grab().toImage();
    const QRect note = list->visualItemRect(list->item(1));
    // Begins at white and sinks to the darkest pixel of the note. Blended glyph edges are lighter
    // than the text colour, so the minimum comes closest to the colour really used; this relies on
    // dark text on a light base.
    int darkest = 255;
    for (int y = note.top(); y <= note.bottom(); ++y)
        for (int x = note.left(); x <= note.right(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    // Laid over the list's base, so a translucent text colour is compared as it looks on screen.
    const QColor secondary = Contrast::composite(AppTheme::Colors::textSecondary.resolve(list),
                                                 list->palette().color(QPalette::Base));
    // Up to 12 grey levels of blending are allowed, and the note must also be more than 20 levels
    // darker than disabled text. With greys of 100 and 170, for example, a darkest value of 112
    // passes both checks, while 150 fails both.
    EXPECT_LE(darkest, qGray(secondary.rgb()) + 12);
    EXPECT_LT(darkest, qGray(list->palette().color(QPalette::Disabled, QPalette::Text).rgb()) - 20);
}

// The checkmark stands at the trailing edge of the chosen row: every name starts where the
// others do, and the mark is drawn in the right half of the row.
TEST(ReferencePicker, CheckmarkStandsAtTheTrailingEdge)
{
    QWidget window;
    // Declared after its parent window, so it is destroyed first and the window does not delete it
    // a second time.
    ReferencePickerSheet sheet(QStringLiteral("Ancestor species"), QStringLiteral("B"), elves, &window);
    sheet.resize(460, 440);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    QListWidget* list = sheet.list();
    // Current row, selection and focus are cleared because their highlight or frame would count as
    // ink below. The checkmark is separate from them and stays on row 2, id B.
    list->setCurrentRow(-1);
    list->clearSelection();
    list->clearFocus();
    QApplication::processEvents();
    ASSERT_EQ(sheet.checkedRow(), 2);
    const QImage image = list->viewport()->grab().toImage();
    // Sampled near the right end of the unmarked "None" row, where only background is expected.
    const QColor base = image.pixelColor(list->viewport()->width() - 2, list->visualItemRect(list->item(0)).center().y());
    const QColor accent = list->palette().color(QPalette::Highlight);
    // Sums the three channel differences. Against white, a grey of 230 gives 75 and differs, while
    // 240 gives 45 and does not, so faint blending is not taken for ink.
    const auto differs = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 60;
    };
    // The first column where a row's ink begins, and where its accent-coloured pixels lie.
    const auto firstInk = [&](int row) {
        // Scans column by column, so the first hit is the leftmost ink of the row; -1 means the
        // row is blank.
        const QRect r = list->visualItemRect(list->item(row));
        for (int x = r.left(); x <= r.right(); ++x)
            for (int y = r.top(); y <= r.bottom(); ++y)
                if (differs(image.pixelColor(x, y), base))
                    return x;
        return -1;
    };
    // One past the last column, so any accent pixel lowers it.
    int accentLeft = list->viewport()->width();
    int accentCount = 0;
    const QRect chosen = list->visualItemRect(list->item(2));
    // A pixel counts only if the accent itself stands out from the base; otherwise plain
    // background could pass for the mark.
    for (int x = chosen.left(); x <= chosen.right(); ++x)
        for (int y = chosen.top(); y <= chosen.bottom(); ++y)
            if (test::near(image.pixelColor(x, y), accent, 40) && differs(accent, base)) {
                accentLeft = std::min(accentLeft, x);
                ++accentCount;
            }
    // Without this, a missing mark would leave the starting value in place and satisfy the next
    // check.
    ASSERT_GT(accentCount, 0) << "the checkmark is drawn";
    EXPECT_GT(accentLeft, chosen.center().x()) << "the checkmark sits at the trailing edge";
    const int unchosen = firstInk(3);
    // Two blank rows would both give -1 and seem aligned.
    ASSERT_GE(unchosen, 0);
    // Glyphs differ in their side bearing by a pixel or two; the mark in front would move a name by 20.
    EXPECT_NEAR(firstInk(2), unchosen, 3) << "the chosen name starts where the others do";
    EXPECT_NEAR(firstInk(1), unchosen, 3);
}

// A chosen name too long for the button wraps onto further lines at the leading edge, and the
// button grows to hold them; a short one keeps the one-line control height.
TEST(ReferencePicker, ALongSelectedNameWrapsInATallerButton)
{
    const QList<MirefellReferenceOption> options = {
        {QStringLiteral("L"), QStringLiteral("The Ancient and Honourable Company of Northern Wood Elves")},
        {QStringLiteral("S"), QStringLiteral("Elves")},
    };
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    // Made without a parent; adding it to the window's layout gives it one.
    auto* picker = new MirefellReferencePicker(QStringLiteral("Ancestor species"), QStringLiteral("L"), options);
    column->addWidget(picker);
    // Takes up the spare height, so the button is as tall as its text needs and not as tall as the
    // window.
    column->addStretch(1);
    window.resize(200, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QPushButton* button = picker->button();
    const int oneLine = QFontMetrics(button->font()).height();
    EXPECT_GT(button->height(), ControlLook::height) << "the whole name on several lines";
    EXPECT_GE(button->height(), 2 * oneLine);
    // The layout gave exactly the height that wrapping at this width asks for.
    EXPECT_EQ(button->height(), button->heightForWidth(button->width()));

    picker->setSelection(QStringLiteral("S"));
    QApplication::processEvents();
    // The new height arrives with a later layout pass, so it is polled for up to two seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->height() == ControlLook::height; }, 2000)) << button->height();
}
