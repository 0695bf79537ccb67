/*
 * Drives the custom dictionary window with real keys, clicks and menu actions over a spell checker
 * and word manager whose settings live in memory. Input goes in through the view, and the outcome
 * is read from the manager's word list, the view's messages and its content state. Questions and
 * file panels are replaceable functions on the view: tests swap them for fixed answers, or let the
 * real dialog open and answer it from a timer queued beforehand. Messages clear themselves after a
 * while, so checks on them either follow the action directly or wait with a limit. Reduced motion,
 * the announcement log and the working directory belong to the whole process, so tests that touch
 * them reset them.
 */
#include "platform/Settings.h"
#include "platform/spelling/SpellChecker.h"
#include "services/proofreading/CustomDictionaryManager.h"
#include "support/TestFolders.h"
#include "support/Waiting.h"
#include "theme/AppAccessibility.h"
#include "theme/AccessibilitySettings.h"
#include "theme/ControlStyle.h"
#include "views/proofreading/DictionaryManagementView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QGraphicsOpacityEffect>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

// The order of the members matters: the checker takes the settings, the manager takes both, and
// the view takes the manager. Destruction runs the other way, so the view goes before the objects
// it works on.
struct Window {
    std::unique_ptr<Settings> settings = Settings::inMemory();
    SpellChecker checker{{QStringLiteral("/usr/share/hunspell")}, settings.get()};
    CustomDictionaryManager manager{checker, *settings};
    DictionaryManagementView view{manager};

    // Uses EXPECT because GoogleTest's ASSERT macros return from the function and cannot be used
    // in a constructor.
    Window()
    {
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // Keys are added to what the field already holds; nothing is cleared first. A test that wants
    // a fresh text has to empty the field itself.
    void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        QTest::keyClicks(field, text);
    }
    // Reads the words from the items' user data, in display order. With a search active it gives
    // just the matching words, so it can be shorter than the manager's list.
    QStringList rows() const
    {
        QStringList words;
        for (int i = 0; i < view.wordList()->count(); ++i)
            words << view.wordList()->item(i)->data(Qt::UserRole).toString();
        return words;
    }
};

} // namespace

TEST(DictionaryManagementView, AddsTypedWordsAndRejectsCaseVariants)
{
    Window w;
    EXPECT_EQ(w.view.contentState(), QStringLiteral("empty"));
    EXPECT_FALSE(w.view.addButton()->isEnabled());
    EXPECT_FALSE(w.view.exportAction()->isEnabled());
    EXPECT_FALSE(w.view.clearAllAction()->isEnabled());
    // Clear All destroys what it names: it is drawn in the error colour.
    EXPECT_TRUE(w.view.clearAllAction()->property(ControlStyle::destructiveProperty).toBool());
    // The log is shared by the process. Emptying it here makes the later wait for two entries
    // count those of this test alone.
    AppAccessibility::clearAnnouncementLog();

    // The blanks around the word are typed on purpose: the manager must end up with "Elowen", and
    // the message must quote the trimmed form.
    w.type(w.view.newWordField(), QStringLiteral("  Elowen "));
    EXPECT_TRUE(w.view.addButton()->isEnabled());
    QTest::keyClick(w.view.newWordField(), Qt::Key_Return);
    EXPECT_EQ(w.manager.learnedWords(), QStringList{QStringLiteral("Elowen")});
    EXPECT_EQ(w.view.successMessage(), QStringLiteral("Added \"Elowen\""));
    EXPECT_TRUE(w.view.newWordField()->text().isEmpty());
    EXPECT_EQ(w.view.contentState(), QStringLiteral("list"));
    // Asks the checker itself, so the word has to have reached spell checking and not just the
    // list on screen.
    EXPECT_TRUE(w.checker.checkWord(QStringLiteral("Elowen"), 0, QStringLiteral("en_US")));

    // Differs from the learned word in case alone, which counts as a duplicate. The refused text
    // stays in the field, whereas an accepted word empties it.
    w.type(w.view.newWordField(), QStringLiteral("ELOWEN"));
    QTest::mouseClick(w.view.addButton(), Qt::LeftButton);
    EXPECT_EQ(w.view.errorMessage(), QStringLiteral("\"ELOWEN\" is already in dictionary"));
    EXPECT_EQ(w.view.newWordField()->text(), QStringLiteral("ELOWEN"));
    EXPECT_EQ(w.manager.learnedWords().size(), 1);
    {
        // Both messages at once stand side by side in the header's row, the success first.
        auto* success = w.view.findChild<QWidget*>(QStringLiteral("successRow"));
        auto* error = w.view.findChild<QWidget*>(QStringLiteral("errorRow"));
        ASSERT_TRUE(success && error);
        // The success message from the first word must still be showing when the error appears, so
        // nothing slow may be put between the two additions.
        ASSERT_TRUE(test::pumpUntil([&] { return success->isVisible() && error->isVisible(); }));
        // Both rows are mapped to the window's coordinates before they are compared, since a
        // widget's own position is relative to its parent.
        const QRect s(success->mapTo(&w.view, QPoint()), success->size());
        const QRect e(error->mapTo(&w.view, QPoint()), error->size());
        EXPECT_LT(s.right(), e.left());
        // One pixel of difference is allowed, because centres are rounded to whole pixels when the
        // heights differ.
        EXPECT_LE(std::abs(s.center().y() - e.center().y()), 1);
        // The options menu's symbol: three dots across in a ring, not a vertical column.
        auto* options = w.view.findChild<QToolButton*>(QStringLiteral("dictionaryOptionsButton"));
        ASSERT_TRUE(options);
        const QImage glyph = options->icon().pixmap(QSize(48, 48)).toImage();
        // Takes positions on a 24 unit grid and scales them to the image, so it works at any pixel
        // ratio. In a 48 pixel image (7.5, 12) becomes pixel (15, 24). More than half opaque
        // counts as drawn.
        const auto inked = [&](double x, double y) { return qAlpha(glyph.pixel(int(x * glyph.width() / 24), int(y * glyph.height() / 24))) > 128; };
        EXPECT_TRUE(inked(7.5, 12) && inked(12, 12) && inked(16.5, 12)) << "dots across the middle";
        EXPECT_FALSE(inked(12, 7.5) || inked(12, 16.5)) << "no dots above and below";
        EXPECT_TRUE(inked(2.5, 12)) << "the ring";
        // "Done" sits in the toolbar's cancellation place: the leading end of the options row,
        // above everything else of the window.
        auto* done = w.view.findChild<QPushButton*>(QStringLiteral("dictionaryDoneButton"));
        ASSERT_TRUE(done);
        EXPECT_EQ(done->text(), QStringLiteral("Done"));
        const QRect d(done->mapTo(&w.view, QPoint()), done->size());
        const QRect o(options->mapTo(&w.view, QPoint()), options->size());
        EXPECT_LE(std::abs(d.center().y() - o.center().y()), 1);
        // With the centres level, this puts "Done" before the options button; the next check puts
        // it above the message rows.
        EXPECT_LT(d.right(), o.left());
        EXPECT_LT(d.bottom(), s.top());
    }
    // Announcements are posted through the event loop, so they may come from any thread.
    ASSERT_TRUE(QTest::qWaitFor([] { return AppAccessibility::announcementLog().size() >= 2; }, 2000));
    const auto log = AppAccessibility::announcementLog();
    // The success was announced first and the refusal second, so the last entry has to be the
    // error.
    EXPECT_EQ(log.last().message, QStringLiteral("\"ELOWEN\" is already in dictionary"));
    // Nothing dismisses the messages here: both have to disappear on their own within the limit.
    // The checks for "no message" further down also need them gone first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.view.errorMessage().has_value(); }, 4000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.view.successMessage().has_value(); }, 4000));

    // Only spaces: the button is enabled but nothing happens.
    w.view.newWordField()->clear();
    // The refused "ELOWEN" was still in the field, which is why it is cleared before the blanks
    // are typed.
    w.type(w.view.newWordField(), QStringLiteral("   "));
    EXPECT_TRUE(w.view.addButton()->isEnabled());
    QTest::mouseClick(w.view.addButton(), Qt::LeftButton);
    EXPECT_FALSE(w.view.successMessage().has_value());
    EXPECT_FALSE(w.view.errorMessage().has_value());
}

TEST(DictionaryManagementView, ReturnInEitherFieldKeepsTheWindowOpen)
{
    // Return belongs to the field it is typed in: it adds the word or does nothing, and never
    // closes the window before the author has seen the header's message.
    QWidget panel;
    panel.show();
    std::unique_ptr<Settings> settings = Settings::inMemory();
    SpellChecker checker{{QStringLiteral("/usr/share/hunspell")}, settings.get()};
    CustomDictionaryManager manager{checker, *settings};
    auto* view = new DictionaryManagementView(manager, &panel);
    // Opened as a dialog over a parent, unlike the plain show() in the other tests, because the
    // question here is whether Return would close it.
    view->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));

    view->newWordField()->setFocus();
    QTest::keyClicks(view->newWordField(), QStringLiteral("Elvish"));
    QTest::keyClick(view->newWordField(), Qt::Key_Return);
    EXPECT_EQ(manager.learnedWords(), QStringList{QStringLiteral("Elvish")});
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->successMessage(), QStringLiteral("Added \"Elvish\""));

    view->searchField()->setFocus();
    QTest::keyClicks(view->searchField(), QStringLiteral("elv"));
    // Return in the search field has nothing to add. The window must stay, and the filter "elv"
    // must still list "Elvish".
    QTest::keyClick(view->searchField(), Qt::Key_Return);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->contentState(), QStringLiteral("list"));

    // Escape still closes it.
    QTest::keyClick(view->searchField(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->isVisible(); }, 2000));
}

TEST(DictionaryManagementView, SearchesRemovesAndClears)
{
    Window w;
    for (const char* word : {"Elvish", "shelves", "Zarek", "anvil"})
        w.manager.learnWord(QString::fromLatin1(word));
    // The order goes by character code, not by alphabet: capitals come before small letters, so
    // "Zarek" stands ahead of "anvil".
    EXPECT_EQ(w.rows(), (QStringList{"Elvish", "Zarek", "anvil", "shelves"}));

    w.type(w.view.searchField(), QStringLiteral("elv"));
    // The search ignores case and matches anywhere in a word: "elv" is the start of "Elvish" and
    // the middle of "shelves".
    EXPECT_EQ(w.rows(), (QStringList{"Elvish", "shelves"}));
    EXPECT_TRUE(w.view.clearSearchButton()->isVisible());
    EXPECT_TRUE(w.view.findChildren<QLabel*>().size() > 0);
    // Adds a blank to the search, making it "elv ". Search text is not trimmed, unlike a new word,
    // so nothing matches and the message quotes the blank too.
    QTest::keyClick(w.view.searchField(), Qt::Key_Space);
    EXPECT_EQ(w.view.contentState(), QStringLiteral("noResults"));
    {
        // The line naming the search sits in the centred column, its text not centred.
        QLabel* line = nullptr;
        for (QLabel* label : w.view.findChildren<QLabel*>())
            if (label->text() == QStringLiteral("No words match \"elv \""))
                line = label;
        ASSERT_TRUE(line);
        ASSERT_TRUE(QTest::qWaitFor([&] { return line->isVisible(); }));
        EXPECT_FALSE(line->alignment() & Qt::AlignHCenter);
        const QWidget* page = line->parentWidget();
        // The label as a whole is centred in its page although its text is aligned to the side.
        // Both facts are checked, because either could change without the other.
        EXPECT_NEAR(line->geometry().center().x(), page->width() / 2.0, 1.5);
        EXPECT_GE(line->x(), 16);
        // On one line, whole.
        EXPECT_GE(line->width(), QFontMetrics(line->font()).horizontalAdvance(line->text()));
        EXPECT_GE(line->height(), QFontMetrics(line->font()).height());
    }
    QTest::mouseClick(w.view.clearSearchButton(), Qt::LeftButton);
    EXPECT_TRUE(w.view.searchText().isEmpty());
    EXPECT_EQ(w.rows().size(), 4);

    // The trash button of the "Zarek" row.
    auto* row = w.view.wordList()->itemWidget(w.view.wordList()->item(1));
    auto* trash = row->findChild<QToolButton*>(QStringLiteral("removeWordButton"));
    ASSERT_NE(trash, nullptr);
    EXPECT_EQ(trash->accessibleName(), QStringLiteral("Remove Zarek"));
    QTest::mouseClick(trash, Qt::LeftButton);
    EXPECT_EQ(w.rows(), (QStringList{"Elvish", "anvil", "shelves"}));
    EXPECT_EQ(w.view.successMessage(), QStringLiteral("Removed \"Zarek\""));

    // The real question: Return (its default) and Escape keep the words.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        // Must be queued before the question is asked: confirmClearAll() blocks in the dialog's
        // own event loop, and that loop is what runs this timer and presses the key.
        QTimer::singleShot(0, [key] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_TRUE(box);
            QTest::keyClick(box, key);
        });
        // Calls the question directly and not through the menu, so just its answer is tested; both
        // keys must give false.
        EXPECT_FALSE(w.view.confirmClearAll()) << key;
    }
    EXPECT_EQ(w.manager.learnedWords().size(), 3);

    bool asked = false;
    // The flag shows that the action really asked. Without it, kept words could also mean that the
    // action did nothing.
    w.view.confirmClearAll = [&] { asked = true; return false; };
    w.view.clearAllAction()->trigger();
    EXPECT_TRUE(asked);
    EXPECT_EQ(w.manager.learnedWords().size(), 3);
    w.view.confirmClearAll = [] { return true; };
    w.view.clearAllAction()->trigger();
    EXPECT_TRUE(w.manager.learnedWords().isEmpty());
    EXPECT_EQ(w.view.successMessage(), QStringLiteral("Dictionary cleared"));
    EXPECT_EQ(w.view.contentState(), QStringLiteral("empty"));
}

TEST(DictionaryManagementView, ImportsAndExportsThroughTheMenu)
{
    Window w;
    mirefell::test::TemporaryDataFolder folder;
    // The suffix is in capitals, yet the content has to be read as a JSON array and give two
    // separate words.
    const QString json = folder.filePath(QStringLiteral("WORDS.JSON"));
    ASSERT_TRUE(mirefell::test::writeFile(json, QByteArray(R"(["Brin", "Ash"])")));
    // Plain lines under a JSON name. The import has to fail rather than fall back to reading
    // lines, and the two words already learned must stay.
    const QString notJson = folder.filePath(QStringLiteral("lines.json"));
    ASSERT_TRUE(mirefell::test::writeFile(notJson, QByteArray("Cael\nDara")));

    // Stands in for the file panel, so triggering the action goes on with this path and no dialog
    // opens.
    w.view.chooseImportFile = [&] { return json; };
    w.view.importAction()->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.view.successMessage() == QStringLiteral("Dictionary imported"); }, 5000));
    // The file lists "Brin" first; the manager gives the words back sorted.
    EXPECT_EQ(w.manager.learnedWords(), (QStringList{"Ash", "Brin"}));

    w.view.chooseImportFile = [&] { return notJson; };
    w.view.importAction()->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.view.errorMessage().has_value(); }, 5000));
    EXPECT_TRUE(w.view.errorMessage()->startsWith(QStringLiteral("Import failed: ")));
    EXPECT_EQ(w.manager.learnedWords().size(), 2);

    const QString exported = folder.filePath(QStringLiteral("CustomDictionary.txt"));
    w.view.chooseExportFile = [&] { return exported; };
    w.view.exportAction()->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.view.successMessage() == QStringLiteral("Dictionary exported"); }, 5000));
    // The exported text has one word per line in sorted order, with no line break after the last.
    EXPECT_EQ(mirefell::test::readFile(exported), QByteArray("Ash\nBrin"));

    // The folders in this path are never created, so the file cannot be written.
    w.view.chooseExportFile = [&] { return folder.filePath(QStringLiteral("no/such/folder.txt")); };
    w.view.exportAction()->trigger();
    // The text is checked inside the wait because the import error from above may still be
    // showing; waiting for any error could end on that one. The has_value() test comes first, so
    // an empty optional is not read.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.view.errorMessage().has_value() &&
                                             w.view.errorMessage()->startsWith(QStringLiteral("Export failed: ")); }, 5000));
}

// The real save panel, as "Export..." opens it: proposed as CustomDictionary.txt in the
// Documents folder, whatever folder the program was started from.
TEST(DictionaryManagementView, ExportProposesTheFileInTheDocumentsFolder)
{
    mirefell::test::TemporaryDataFolder xdg; // names a Documents folder of its own
    const QString documents = xdg.filePath(QStringLiteral("documents"));
    ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), documents);
    // The working directory is moved to an unrelated folder, so a proposal made relative to it
    // would show up as the wrong directory below.
    QTemporaryDir elsewhere;
    const QString started = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());
    Window w;
    QString directory, proposed;
    // Queued before the panel opens, because chooseExportFile() does not return until the panel is
    // closed. The timer finds the visible file dialog, notes what it proposes and rejects it.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(test::pumpUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QFileDialog*>(top); dialog && dialog->isVisible()) {
                    directory = dialog->directory().absolutePath();
                    // value(0) gives an empty string when nothing is selected, so a missing
                    // proposal fails the name check below instead of reading past the list.
                    proposed = dialog->selectedFiles().value(0);
                    dialog->reject();
                    return true;
                }
            return false;
        }));
    });
    const QString chosen = w.view.chooseExportFile();
    // Put back before the results are checked, as the directory belongs to the process and the
    // temporary one is removed when the test ends.
    QDir::setCurrent(started);
    // Rejecting the panel has to come back as an empty path.
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(directory, QDir(documents).absolutePath());
    EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("CustomDictionary.txt"));
}

// The message rows fade in and out; with reduce motion on they come and go at once.
TEST(DictionaryManagementView, MessageRowsFadeUnlessMotionIsReduced)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduce motion" : "motion");
        // Set before the window is built, so each round runs with its own value from the start.
        AccessibilitySettings::shared().setReduceMotion(reduced);
        Window w;
        auto* row = w.view.findChild<QWidget*>(QStringLiteral("successRow"));
        ASSERT_TRUE(row);
        w.type(w.view.newWordField(), QStringLiteral("Elowen"));
        QTest::keyClick(w.view.newWordField(), Qt::Key_Return);
        ASSERT_TRUE(row->isVisible());
        auto* opacity = qobject_cast<QGraphicsOpacityEffect*>(row->graphicsEffect());
        ASSERT_TRUE(opacity);
        if (reduced) {
            // No waiting in between: with reduced motion the row must be fully opaque as soon as
            // Return has been handled. In the other round the same moment must find the fade still
            // under way.
            EXPECT_EQ(opacity->opacity(), 1.0);
        } else {
            EXPECT_LT(opacity->opacity(), 1.0);
            EXPECT_TRUE(QTest::qWaitFor([&] { return opacity->opacity() == 1.0; }, 2000));
        }
        // The message clears itself: the row fades out with its text, then goes.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.view.successMessage().has_value(); }, 4000));
        if (!reduced) {
            // The message is already gone from the view's state, but the row stays until its fade
            // ends. Its label has to keep the old text, or an empty row would be seen fading.
            EXPECT_TRUE(row->isVisible());
            EXPECT_EQ(row->findChildren<QLabel*>().back()->text(), QStringLiteral("Added \"Elowen\""));
        }
        // The row is hidden in both rounds, after the fade in one and without it in the other, so
        // one wait serves both.
        EXPECT_TRUE(QTest::qWaitFor([&] { return row->isHidden(); }, 2000));
    }
    AccessibilitySettings::shared().setReduceMotion(false);
}
