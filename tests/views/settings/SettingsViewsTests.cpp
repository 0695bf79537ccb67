// The settings page writes a key only when the author changes its control, shows absent keys
// with its defaults and follows changes made elsewhere at once.

#include "theme/StyledButton.h"
#include "models/editor/EditorMode.h"
#include "platform/Settings.h"
#include "theme/AppearanceMode.h"
#include "views/settings/AcknowledgmentsView.h"
#include "theme/AppTheme.h"
#include "theme/SymbolView.h"
#include "views/settings/GeneralSettingsView.h"
#include "views/settings/ReadAloudSettingsView.h"
#include "platform/preferences/ReadAloudPreferences.h"
#include "views/settings/SettingsContainerView.h"

#include "support/AppearanceShots.h"
#include "support/Waiting.h"

#include <QAccessible>
#include <QPointer>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QWheelEvent>
#include <QApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <map>
#include <functional>

#include <gtest/gtest.h>

using namespace mirefell;

TEST(GeneralSettingsView, AFreshInstallationShowsDefaultsAndWritesNothing)
{
    auto settings = Settings::inMemory();
    settings->setValue(QStringLiteral("appearanceMode"), QStringLiteral("light"));
    GeneralSettingsView page(*settings);
    page.show();
    const QStringList before = settings->keys();
    EXPECT_EQ(page.appearanceGroup()->checkedId(), int(AppearanceMode::light));
    EXPECT_EQ(page.chatTextSizeMenu()->currentData().toString(), QStringLiteral("standard"));
    EXPECT_FALSE(page.darkEditorToggle()->isVisibleTo(&page));
    EXPECT_TRUE(page.lastNameField()->text().isEmpty());
    // An absent editor mode shows Continuous here, with no paginated footer, although the
    // editors open an absent key as pages; nothing is written until the author picks.
    EXPECT_EQ(page.editorModeGroup()->checkedId(), int(EditorMode::continuous));
    EXPECT_FALSE(page.editorFooter()->isVisibleTo(&page));
    EXPECT_EQ(EditorModes::current(*settings), EditorMode::paginated);
    EXPECT_TRUE(page.autoIndentToggle()->isChecked());
    EXPECT_EQ(page.paragraphSpacingReadout()->text(), QStringLiteral("0 pt"));
    EXPECT_EQ(page.headingSpacingReadout()->text(), QStringLiteral("8 pt"));
    EXPECT_TRUE(page.autoSaveToggle()->isChecked());
    EXPECT_EQ(page.intervalReadout()->text(), QStringLiteral("2s"));
    EXPECT_TRUE(page.savingFooter()->text().contains(QStringLiteral("from 2s up to")));
    EXPECT_EQ(page.retentionMenu()->currentText(), QStringLiteral("10"));
    EXPECT_EQ(settings->keys(), before);
}

TEST(GeneralSettingsView, ControlsWriteTheirKeysAndFollowChangesMadeElsewhere)
{
    auto settings = Settings::inMemory();
    GeneralSettingsView page(*settings);
    page.show();

    page.appearanceGroup()->button(int(AppearanceMode::dark))->click();
    EXPECT_EQ(settings->string(QStringLiteral("appearanceMode")), QStringLiteral("dark"));
    EXPECT_TRUE(page.darkEditorToggle()->isVisibleTo(&page));
    page.darkEditorToggle()->click();
    EXPECT_TRUE(settings->value<bool>(QStringLiteral("editorDarkMode"), false));

    page.lastNameField()->setFocus();
    QTest::keyClicks(page.lastNameField(), QStringLiteral("Smith "));
    EXPECT_EQ(settings->string(QStringLiteral("authorLastName")), QStringLiteral("Smith ")); // not trimmed

    page.editorModeGroup()->button(int(EditorMode::continuous))->click();
    EXPECT_EQ(settings->string(QStringLiteral("editorMode")), QStringLiteral("continuous"));
    EXPECT_FALSE(page.editorFooter()->isVisibleTo(&page));

    page.autoSaveToggle()->click();
    EXPECT_FALSE(settings->value<bool>(QStringLiteral("autoSaveEnabled"), true));
    EXPECT_FALSE(page.intervalBlock()->isVisibleTo(&page));
    EXPECT_TRUE(page.manualSaveHint()->isVisibleTo(&page));
    // The hint and the paginated footer lead with the information symbol; the keys stand in bold.
    EXPECT_TRUE(page.manualSaveHint()->text().contains(QStringLiteral("<b>Ctrl+S</b>")));
    EXPECT_TRUE(page.manualSaveHint()->text().contains(QStringLiteral("<b>Ctrl+Shift+S</b>")));
    for (QLabel* note : {page.manualSaveHint(), page.editorFooter()}) {
        const auto* symbol = note->parentWidget()->findChild<SymbolView*>();
        ASSERT_TRUE(symbol);
        EXPECT_EQ(symbol->symbol(), QStringLiteral("info.circle"));
        // Drawn in the secondary ink, as the plain captions are.
        EXPECT_EQ(note->palette().color(QPalette::WindowText),
                  AppTheme::Colors::textSecondary.resolve(note->parentWidget()->palette()));
    }
    EXPECT_FALSE(page.savingFooter()->isVisibleTo(&page));
    page.autoSaveToggle()->click();
    page.intervalSlider()->setFocus();
    QTest::keyClick(page.intervalSlider(), Qt::Key_Right);
    EXPECT_DOUBLE_EQ(settings->value<double>(QStringLiteral("autoSaveInterval"), 0), 2.5);
    EXPECT_EQ(page.intervalReadout()->text(), QStringLiteral("2.5s"));

    // Changes made elsewhere, including values this page never writes.
    settings->setValue(QStringLiteral("editorParagraphSpacingAfter"), 6.7);
    settings->setValue(QStringLiteral("revisionHistoryMaximumCount"), 7);
    settings->setValue(QStringLiteral("aiChatTextSize"), QStringLiteral("huge"));
    page.editorModeGroup()->button(int(EditorMode::paginated))->click();
    ASSERT_TRUE(page.editorFooter()->isVisibleTo(&page));
    settings->setValue(QStringLiteral("editorMode"), QStringLiteral("pages"));
    EXPECT_EQ(page.paragraphSpacingReadout()->text(), QStringLiteral("6 pt"));
    EXPECT_EQ(page.retentionMenu()->currentIndex(), -1);
    EXPECT_EQ(page.chatTextSizeMenu()->currentData().toString(), QStringLiteral("standard"));
    // An unrecognised mode shows Continuous and no footer, and is not rewritten.
    EXPECT_EQ(page.editorModeGroup()->checkedId(), int(EditorMode::continuous));
    EXPECT_FALSE(page.editorFooter()->isVisibleTo(&page));
    EXPECT_EQ(settings->string(QStringLiteral("editorMode")), QStringLiteral("pages"));
    EXPECT_EQ(settings->value<int>(QStringLiteral("revisionHistoryMaximumCount"), 0), 7); // shown, not rewritten
}

// Defaults shows every control as an absent key reads and writes those values, follow-on rows
// and readouts included.
TEST(GeneralSettingsView, DefaultsShowsAndWritesEveryKeysDefault)
{
    auto settings = Settings::inMemory();
    settings->setValue(QStringLiteral("appearanceMode"), QStringLiteral("dark"));
    settings->setValue(QStringLiteral("authorLastName"), QStringLiteral("Smith"));
    settings->setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
    settings->setValue(QStringLiteral("editorParagraphSpacingAfter"), 6.0);
    settings->setValue(QStringLiteral("autoSaveEnabled"), false);
    settings->setValue(QStringLiteral("autoSaveInterval"), 10.0);
    settings->setValue(QStringLiteral("revisionHistoryMaximumCount"), 20);
    GeneralSettingsView page(*settings);
    page.show();
    ASSERT_FALSE(page.intervalBlock()->isVisibleTo(&page));

    page.defaults();
    EXPECT_EQ(page.appearanceGroup()->checkedId(), int(AppearanceMode::system));
    EXPECT_EQ(settings->string(QStringLiteral("appearanceMode")), QStringLiteral("system"));
    EXPECT_TRUE(page.lastNameField()->text().isEmpty());
    EXPECT_TRUE(settings->string(QStringLiteral("authorLastName"), QStringLiteral("unset")).isEmpty());
    EXPECT_EQ(page.editorModeGroup()->checkedId(), int(EditorMode::continuous));
    EXPECT_EQ(settings->string(QStringLiteral("editorMode")), QStringLiteral("continuous"));
    EXPECT_FALSE(page.editorFooter()->isVisibleTo(&page));
    EXPECT_EQ(page.paragraphSpacingReadout()->text(), QStringLiteral("0 pt"));
    EXPECT_TRUE(page.autoSaveToggle()->isChecked());
    EXPECT_TRUE(page.intervalBlock()->isVisibleTo(&page));
    EXPECT_FALSE(page.manualSaveHint()->isVisibleTo(&page));
    EXPECT_EQ(page.intervalReadout()->text(), QStringLiteral("2s"));
    EXPECT_DOUBLE_EQ(settings->value<double>(QStringLiteral("autoSaveInterval"), 0), 2.0);
    EXPECT_EQ(page.retentionMenu()->currentText(), QStringLiteral("10"));
    EXPECT_EQ(settings->value<int>(QStringLiteral("revisionHistoryMaximumCount"), 0), 10);
}

// The read-aloud voice and speed are the General page's sixth section, after Version History
// and before About, bound to the page's own settings.
TEST(GeneralSettingsView, ReadAloudIsTheSectionAfterVersionHistory)
{
    auto settings = Settings::inMemory();
    GeneralSettingsView page(*settings);
    page.resize(620, 2400);
    page.show();
    QApplication::processEvents();
    QStringList order;
    std::vector<std::pair<int, QString>> boxes;
    for (QGroupBox* box : page.findChildren<QGroupBox*>())
        if (box->isVisibleTo(&page))
            boxes.emplace_back(box->mapTo(&page, QPoint(0, 0)).y(), box->title());
    std::sort(boxes.begin(), boxes.end());
    for (const auto& [y, title] : boxes)
        order << title;
    EXPECT_EQ(order, (QStringList{QStringLiteral("Appearance"), QStringLiteral("Author"), QStringLiteral("Editor"),
                                  QStringLiteral("Saving"), QStringLiteral("Version History"), QStringLiteral("Read Aloud"),
                                  QStringLiteral("About"), QStringLiteral("Data Portability")}));
    ASSERT_TRUE(page.readAloudSection());
    QSlider* speed = page.readAloudSection()->speedSlider();
    speed->setFocus();
    QTest::keyClick(speed, Qt::Key_Right);
    EXPECT_TRUE(settings->contains(ReadAloudPreferences::speechRate.key()));
}

TEST(GeneralSettingsView, IntervalTexts)
{
    EXPECT_EQ(GeneralSettingsView::formattedInterval(0.5), QStringLiteral("0.5s"));
    EXPECT_EQ(GeneralSettingsView::formattedInterval(2), QStringLiteral("2s"));
    EXPECT_EQ(GeneralSettingsView::formattedInterval(29.5), QStringLiteral("29.5s"));
    EXPECT_EQ(GeneralSettingsView::formattedInterval(30), QStringLiteral("30s"));
}

TEST(SettingsContainerView, StartsOnGeneralWithItsTabsInOrder)
{
    EXPECT_EQ(SettingsTabs::fromRaw(u"Updates"), SettingsTab::updates);
    EXPECT_FALSE(SettingsTabs::fromRaw(u"updates"));
    {
        SettingsContainerView first;
        first.setSelectedTab(SettingsTab::updates);
        EXPECT_EQ(first.selectedTab(), SettingsTab::updates);
    }
    SettingsContainerView page;
    // Exactly three tabs: read aloud is a section of General, not a tab of its own.
    ASSERT_EQ(page.tabs()->count(), 3);
    EXPECT_EQ(page.tabs()->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(page.tabs()->tabText(1), QStringLiteral("AI"));
    EXPECT_EQ(SettingsTabs::iconName(SettingsTab::ai), QStringLiteral("brain"));
    EXPECT_EQ(SettingsTabs::fromRaw(u"AI"), SettingsTab::ai);
    EXPECT_FALSE(SettingsTabs::fromRaw(u"Ai"));
    EXPECT_EQ(page.tabs()->tabText(2), QStringLiteral("Updates"));
    EXPECT_FALSE(SettingsTabs::fromRaw(u"Read Aloud"));
    EXPECT_EQ(page.selectedTab(), SettingsTab::general);
    EXPECT_GE(page.minimumWidth(), 560);
    EXPECT_GE(page.minimumHeight(), 550);
}

// The Updates tab names the version and the build ("Version 2.0.0 (1)"), never an unknown build.
TEST(SettingsContainerView, UpdatesShowsTheVersionAndTheBuild)
{
    SettingsContainerView page;
    page.setSelectedTab(SettingsTab::updates);
    page.show();
    QStringList versionLines;
    for (QLabel* label : page.findChildren<QLabel*>())
        if (label->text().startsWith(QStringLiteral("Version ")))
            versionLines << label->text();
    ASSERT_EQ(versionLines.size(), 1) << versionLines.join(u'|').toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Version 2\\.\\d+\\.\\d+ \\([0-9A-Za-z.]+\\)$"))
                    .match(versionLines.front())
                    .hasMatch())
        << versionLines.front().toStdString();
    EXPECT_FALSE(versionLines.front().contains(QStringLiteral("Unknown")));
}

TEST(AcknowledgmentsView, ListsTheBuildsComponentsAndShowsTheirNotices)
{
    const auto libraries = AcknowledgmentsView::libraries();
    ASSERT_FALSE(libraries.empty());
    for (const auto& l : libraries)
        EXPECT_TRUE(QUrl(l.url).isValid() && !QUrl(l.url).isRelative()) << l.name.toStdString();
    AcknowledgmentsView view;
    view.show();
    QListWidget* list = view.list();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), int(libraries.size()));
    // Each row: the name, what it does and the licence, in table order; the copyright line is
    // left to the notice.
    for (int i = 0; i < list->count(); ++i) {
        QWidget* row = list->itemWidget(list->item(i));
        ASSERT_TRUE(row);
        QStringList texts;
        for (const auto* label : row->findChildren<QLabel*>())
            texts << label->text();
        const auto& l = libraries[size_t(i)];
        EXPECT_EQ(texts, (QStringList{l.name, l.description, l.license})) << l.name.toStdString();
    }
    const int sqlite = int(std::find_if(libraries.begin(), libraries.end(),
                                        [](const auto& l) { return l.name == QStringLiteral("SQLite"); })
                           - libraries.begin());
    view.openDetail(sqlite);
    EXPECT_EQ(view.windowTitle(), QStringLiteral("SQLite"));
    EXPECT_EQ(view.noticeView()->toPlainText(), libraries[size_t(sqlite)].licenseText());
}

// A notice page is one scroll view: the heading, the link, the divider and the whole licence
// text scroll together; the notice has no scroll bar of its own.
TEST(AcknowledgmentsView, ANoticePageScrollsAsOne)
{
    AcknowledgmentsView view;
    view.resize(560, 500);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const auto libraries = AcknowledgmentsView::libraries();
    view.openDetail(0); // Qt: the long LGPL and GPL terms
    QApplication::processEvents();
    QScrollArea* scroll = view.detailScroll();
    ASSERT_TRUE(scroll);
    QTextEdit* notice = view.noticeView();
    QWidget* content = scroll->widget();
    ASSERT_TRUE(content);
    EXPECT_TRUE(content->isAncestorOf(notice));
    bool headingInside = false;
    for (const QLabel* label : content->findChildren<QLabel*>())
        headingInside |= label->text() == libraries[0].name;
    EXPECT_TRUE(headingInside) << "the component's name scrolls with its notice";
    EXPECT_TRUE(content->findChild<QFrame*>() != nullptr);
    // A long text is laid out in steps; the notice grows with each.
    EXPECT_TRUE(test::pumpUntil([&] { return notice->height() >= int(notice->document()->size().height()); }, 5000))
        << notice->height() << " for a text " << notice->document()->size().height() << " high";
    EXPECT_EQ(notice->verticalScrollBar()->maximum(), 0) << "the notice is as tall as its text";
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);
    notice->setFocus();
    QTest::keyClick(notice, Qt::Key_PageDown);
    EXPECT_GT(bar->value(), 0) << "the keyboard scrolls the page";
    QTest::keyClick(notice, Qt::Key_End, Qt::ControlModifier);
    EXPECT_GT(bar->value(), bar->maximum() - 40) << "the text cursor at the end brings the end in sight";
    EXPECT_EQ(notice->toPlainText(), libraries[0].licenseText());
}

// The components the program links or reads while it runs, each once: a component dropped
// from the build, or added without its notice, shows here.
TEST(AcknowledgmentsView, NamesEveryComponentTheProgramUses)
{
    QStringList names;
    for (const auto& l : AcknowledgmentsView::libraries())
        names << l.name;
    EXPECT_EQ(names, (QStringList{"Qt", "QCoro", "SQLite", "libzip", "nlohmann/json", "libplist", "MD4C", "ICU", "CLD2",
                                  "OpenSSL libcrypto", "Hunspell", "SCOWL English dictionaries", "WordNet", "eSpeak NG",
                                  "FFmpeg", "QtKeychain", "libsecret", "Liberation Fonts", "Noto Color Emoji", "Breeze Icons"}));
}

// Every notice is complete and reads: the licence's name, a blank line, the copyright line, a
// blank line, then the terms of each licence the badge names, whole, from their first line to
// their last, whatever the machine has installed.
TEST(AcknowledgmentsView, EveryNoticeCarriesTheCompleteTermsOfItsLicences)
{
    // Each licence's opening and closing lines.
    const std::map<QString, std::pair<QString, QString>> texts{
        {"LGPL-3.0", {"GNU LESSER GENERAL PUBLIC LICENSE\n                       Version 3, 29 June 2007",
                      "permanent authorization for you to choose that version for the\nLibrary."}},
        {"GPL-3.0", {"GNU GENERAL PUBLIC LICENSE\n                       Version 3, 29 June 2007",
                     "<https://www.gnu.org/licenses/why-not-lgpl.html>."}},
        {"GPL-2.0", {"GNU GENERAL PUBLIC LICENSE\n                       Version 2, June 1991",
                     "Public License instead of this License."}},
        {"LGPL-2.1", {"GNU LESSER GENERAL PUBLIC LICENSE\n                       Version 2.1, February 1999",
                      "That's all there is to it!"}},
        {"MPL-1.1", {"MOZILLA PUBLIC LICENSE", "Original Code Source Code for Your Modifications.]"}},
        {"Apache-2.0", {"Apache License\n                           Version 2.0, January 2004",
                        "limitations under the License."}},
        {"MIT", {"Permission is hereby granted, free of charge", "OTHER DEALINGS IN THE\nSOFTWARE."}},
        {"BSD-2-Clause", {"Redistribution and use in source and binary forms", "POSSIBILITY OF SUCH DAMAGE."}},
        {"BSD-3-Clause", {"Redistribution and use in source and binary forms", "POSSIBILITY OF SUCH DAMAGE."}},
        {"OFL-1.1", {"SIL OPEN FONT LICENSE Version 1.1", "OTHER DEALINGS IN THE FONT SOFTWARE."}},
        {"Unicode-DFS-2016", {"UNICODE, INC. LICENSE AGREEMENT - DATA FILES AND SOFTWARE",
                              "without express or implied warranty."}},
        {"WordNet-3.0", {"WordNet 3.0 Copyright 2006 by Princeton University", "LICENSEE agrees to preserve same."}},
        {"SCOWL", {"The collective work is Copyright", "POSSIBILITY OF SUCH DAMAGE."}},
        {"Public Domain", {"The author disclaims copyright to this source code.",
                           "May you share freely, never taking more than you give."}},
    };
    for (const auto& l : AcknowledgmentsView::libraries()) {
        SCOPED_TRACE(l.name.toStdString());
        const QString head = l.license + QStringLiteral("\n\n") + l.copyright + QStringLiteral("\n\n");
        const QString notice = l.licenseText();
        ASSERT_TRUE(notice.startsWith(head)) << notice.left(200).toStdString();
        const QString terms = notice.mid(head.size());
        EXPECT_FALSE(terms.trimmed().isEmpty());
        EXPECT_FALSE(terms.startsWith(u'\n')); // one blank line, not more
        for (QString licence : l.license.split(QStringLiteral(" / "))) {
            licence.remove(QStringLiteral("-or-later"));
            const auto text = texts.find(licence);
            ASSERT_NE(text, texts.end()) << "no text for " << licence.toStdString();
            EXPECT_TRUE(terms.contains(text->second.first)) << licence.toStdString();
            EXPECT_TRUE(terms.contains(text->second.second)) << licence.toStdString();
        }
    }
}

// From the General page's button, the keyboard opens a notice (Return, keypad Enter or Space on
// the focused row) and the notice stays; its back button returns to the list, on the same row.
// Escape and Ctrl+W close the sheet.
TEST(AcknowledgmentsView, TheKeyboardOpensANoticeAndBackReturnsToTheList)
{
    auto settings = Settings::inMemory();
    GeneralSettingsView page(*settings);
    page.show();
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    QPushButton* opener = nullptr;
    for (QPushButton* button : page.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Acknowledgments"))
            opener = button;
    ASSERT_TRUE(opener);
    const auto libraries = AcknowledgmentsView::libraries();
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int row;
    } keys[] = {{"Return", Qt::Key_Return, Qt::NoModifier, 0},
                {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 2},
                {"Space", Qt::Key_Space, Qt::NoModifier, 3}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        opener->click();
        QPointer<AcknowledgmentsView> sheet = page.findChild<AcknowledgmentsView*>();
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
        EXPECT_FALSE(sheet->backButton()->autoDefault());
        QListWidget* list = sheet->list();
        list->setFocus();
        list->setCurrentRow(k.row);
        QTest::keyClick(list, k.key, k.modifiers);
        test::runQueuedWork();
        EXPECT_TRUE(sheet->showsDetail());
        EXPECT_EQ(sheet->windowTitle(), libraries[size_t(k.row)].name);
        EXPECT_EQ(sheet->noticeView()->toPlainText(), libraries[size_t(k.row)].licenseText());
        // Back: the list again, the same row current and the keyboard on it.
        QTest::mouseClick(sheet->backButton(), Qt::LeftButton);
        EXPECT_FALSE(sheet->showsDetail());
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Acknowledgments"));
        EXPECT_EQ(list->currentRow(), k.row);
        EXPECT_TRUE(list->hasFocus());
        // Escape from a notice closes the sheet, Ctrl+W from the list.
        if (k.row % 2 == 0) {
            QTest::keyClick(list, Qt::Key_Return);
            ASSERT_TRUE(sheet->showsDetail());
            QTest::keyClick(sheet->noticeView(), Qt::Key_Escape);
        } else {
            QTest::keyClick(list, Qt::Key_W, Qt::ControlModifier);
        }
        EXPECT_TRUE(test::pumpUntil([&] { return !sheet; }, 3000)); // a closed sheet goes
        QApplication::setActiveWindow(&page);
    }
}

// The author switches appearance on this very page: its captions and controls follow at once,
// as if it had been opened in the new appearance.
TEST(GeneralSettingsView, FollowsASwitchOfAppearanceMadeWhileShown)
{
    auto settings = Settings::inMemory();
    settings->setValue(QStringLiteral("appearanceMode"), QStringLiteral("system"));
    const test::AppearanceShots shots = test::shootInAppearances([&] { return new GeneralSettingsView(*settings); });
    EXPECT_NE(shots.light, shots.dark);
    EXPECT_EQ(shots.switched, shots.dark);
}

TEST(SettingsContainerView, TheWheelScrollsThePageOverASliderUntilTheAuthorPicksIt)
{
    SettingsContainerView container;
    container.resize(600, 560);
    container.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
    auto* page = container.findChild<GeneralSettingsView*>();
    ASSERT_TRUE(page);
    QSlider* slider = page->headingSpacingSlider();
    auto* scroll = page->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    scroll->ensureWidgetVisible(slider);
    QApplication::processEvents();
    const int value = slider->value();
    const int scrolled = scroll->verticalScrollBar()->value();

    const auto wheel = [&](int steps) {
        const QPointF at = QPointF(slider->rect().center());
        QWheelEvent event(at, slider->mapToGlobal(at), QPoint(), QPoint(0, -120 * steps), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider, &event);
        QApplication::processEvents();
    };
    wheel(2);
    EXPECT_EQ(slider->value(), value);
    EXPECT_GT(scroll->verticalScrollBar()->value(), scrolled);

    // Clicked into, it answers the wheel.
    slider->setFocus();
    wheel(2);
    EXPECT_NE(slider->value(), value);
}

// The sheet opens at its ideal size and never lays out below its minimum.
TEST(AcknowledgmentsView, OpensAtItsIdealSizeAboveItsMinimum)
{
    AcknowledgmentsView view;
    view.show();
    EXPECT_EQ(view.minimumSize(), QSize(560, 540));
    EXPECT_EQ(view.size(), QSize(600, 620));
    // "Done" is a text button: no close symbol beside it.
    QPushButton* done = nullptr;
    for (QPushButton* button : view.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Done"))
            done = button;
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->icon().isNull());
}

// Assistive technologies hear the interval slider as "Auto-Save Interval", with its hint as
// the description and the interval as its value, in seconds as the page writes them, at every
// position the author moves it to.
TEST(GeneralSettingsView, TheIntervalSliderSpeaksItsNameHintAndInterval)
{
    auto settings = Settings::inMemory();
    GeneralSettingsView page(*settings);
    page.show();
    QSlider* slider = page.intervalSlider();
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(slider);
    ASSERT_TRUE(spoken);
    QAccessibleValueInterface* value = spoken->valueInterface();
    ASSERT_TRUE(value);
    const QString hint = QStringLiteral("Adjusts how long the app waits after typing before saving.");
    EXPECT_EQ(spoken->role(), QAccessible::Slider);
    EXPECT_DOUBLE_EQ(value->minimumValue().toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), 30.0);
    EXPECT_DOUBLE_EQ(value->minimumStepSize().toDouble(), 0.5);

    const auto expectSpoken = [&](const QString& text, double seconds) {
        EXPECT_EQ(spoken->text(QAccessible::Name), QStringLiteral("Auto-Save Interval"));
        EXPECT_EQ(spoken->text(QAccessible::Description), hint);
        EXPECT_EQ(spoken->text(QAccessible::Value), text);
        EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), seconds);
        EXPECT_EQ(page.intervalReadout()->text(), text);
    };
    expectSpoken(QStringLiteral("2s"), 2.0);
    slider->setFocus();
    const struct {
        Qt::Key key;
        const char* text;
        double seconds;
    } steps[] = {{Qt::Key_Right, "2.5s", 2.5}, {Qt::Key_Right, "3s", 3.0}, {Qt::Key_Home, "0.5s", 0.5},
                 {Qt::Key_End, "30s", 30.0}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.text);
        QTest::keyClick(slider, step.key);
        expectSpoken(QString::fromLatin1(step.text), step.seconds);
    }
    // Set by an assistive technology, the value moves the handle and is written like a move.
    value->setCurrentValue(4.5);
    EXPECT_DOUBLE_EQ(settings->value<double>(QStringLiteral("autoSaveInterval"), 0), 4.5);
    EXPECT_EQ(spoken->text(QAccessible::Value), QStringLiteral("4.5s"));
}

// The spacing sliders are heard by the names of their rows.
TEST(GeneralSettingsView, TheSpacingSlidersAreNamedByTheirRows)
{
    auto settings = Settings::inMemory();
    GeneralSettingsView page(*settings);
    page.show();
    const std::pair<QSlider*, const char*> sliders[] = {{page.paragraphSpacingSlider(), "Paragraph Spacing"},
                                                        {page.headingSpacingSlider(), "Heading Spacing"}};
    for (const auto& [slider, name] : sliders) {
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(slider);
        ASSERT_TRUE(spoken);
        EXPECT_EQ(spoken->text(QAccessible::Name), QString::fromLatin1(name));
    }
}

// From the tab strip, Tab goes straight to the first control of the page shown, never to the
// page's scrolling area.
TEST(SettingsContainerView, TabFromTheTabStripReachesThePagesFirstControl)
{
    SettingsContainerView container;
    container.resize(600, 560);
    container.show();
    QApplication::setActiveWindow(&container);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&container));
    auto* general = container.findChild<GeneralSettingsView*>();
    ASSERT_TRUE(general);
    const struct {
        SettingsTab tab;
        std::function<bool(QWidget*)> isFirstControl;
    } cases[] = {
        {SettingsTab::general, [&](QWidget* w) { return general->appearanceGroup()->buttons().contains(w); }},
        {SettingsTab::ai, [](QWidget* w) { return w->objectName() == QStringLiteral("providerMenu"); }},
        {SettingsTab::updates,
         [](QWidget* w) {
             // The filled, prominent button.
             auto* button = qobject_cast<StyledButton*>(w);
             return button && button->text() == QStringLiteral("Check Now")
                 && std::holds_alternative<PrimaryButtonStyle>(button->buttonStyle());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(SettingsTabs::toRaw(c.tab).toStdString());
        container.setSelectedTab(c.tab);
        QTabBar* strip = container.tabs()->tabBar();
        strip->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(strip->hasFocus());
        QTest::keyClick(strip, Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        EXPECT_TRUE(c.isFirstControl(focused)) << focused->metaObject()->className() << " "
                                               << focused->accessibleName().toStdString();
    }
}

// A pop-up picker of the settings pages changes through its menu and its keys only: the wheel
// over it scrolls the page, even while it has the focus.
TEST(SettingsContainerView, TheWheelNeverTurnsAPopUpPicker)
{
    SettingsContainerView container;
    container.resize(600, 560);
    container.show();
    QApplication::setActiveWindow(&container);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&container));
    int tried = 0;
    for (int tab = 0; tab < container.tabs()->count(); ++tab) {
        container.tabs()->setCurrentIndex(tab);
        QApplication::processEvents();
        for (QComboBox* picker : container.tabs()->widget(tab)->findChildren<QComboBox*>()) {
            if (!picker->isVisibleTo(&container) || !picker->isEnabled() || picker->count() < 2)
                continue;
            SCOPED_TRACE(picker->objectName().isEmpty() ? picker->currentText().toStdString()
                                                        : picker->objectName().toStdString());
            ++tried;
            for (QWidget* up = picker->parentWidget(); up; up = up->parentWidget())
                if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
                    scroll->ensureWidgetVisible(picker);
                    break;
                }
            picker->setFocus();
            ASSERT_TRUE(picker->hasFocus());
            const int index = picker->currentIndex();
            for (int delta : {-120, 120, -120 * 3}) {
                const QPointF at = QRectF(picker->rect()).center();
                QWheelEvent wheel(at, picker->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(picker, &wheel);
                EXPECT_EQ(picker->currentIndex(), index);
            }
        }
    }
    EXPECT_GE(tried, 4); // the chat text size, versions per manuscript, the voice language, the provider

    // The versions picker still answers its keys.
    auto* page = container.findChild<GeneralSettingsView*>();
    container.tabs()->setCurrentIndex(0);
    QComboBox* versions = page->retentionMenu();
    versions->setFocus();
    const int before = versions->currentIndex();
    const int step = before + 1 < versions->count() ? 1 : -1;
    QTest::keyClick(versions, step > 0 ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_EQ(versions->currentIndex(), before + step);
    QTest::keyClick(versions, step > 0 ? Qt::Key_Up : Qt::Key_Down);
    EXPECT_EQ(versions->currentIndex(), before);
}

// Escape pressed while a picker's list is open closes the list, not the Preferences window; the
// window has no Escape of its own either, and closes on Ctrl+W.
TEST(SettingsContainerView, EscapeClosesAnOpenPickerListButNeverTheWindow)
{
    QPointer<QWidget> window = SettingsContainerView::showWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto* page = window->findChild<GeneralSettingsView*>();
    ASSERT_TRUE(page);
    QComboBox* versions = page->retentionMenu();
    versions->setFocus();
    versions->showPopup();
    ASSERT_TRUE(test::pumpUntil([] { return QApplication::activePopupWidget() != nullptr; }, 3000));
    QTest::keyClick(QApplication::activePopupWidget()->focusWidget() ? QApplication::activePopupWidget()->focusWidget()
                                                                    : QApplication::activePopupWidget(),
                    Qt::Key_Escape);
    ASSERT_TRUE(test::pumpUntil([] { return QApplication::activePopupWidget() == nullptr; }, 3000));
    test::runQueuedWork();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());

    // The offscreen platform leaves no window active once the list has gone.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    versions->setFocus();
    QTest::keyClick(versions, Qt::Key_Escape);
    test::runQueuedWork();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    QTest::keyClick(versions, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(test::pumpUntil([&] { return !window || !window->isVisible(); }, 3000));
    if (window)
        window->close();
}
