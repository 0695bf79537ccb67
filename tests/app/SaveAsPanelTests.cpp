#include "app/SaveAsPanel.h"

#include "models/writing/WritingDocument.h"
#include "support/LibraryTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;

namespace {

LibrarySaveAs::PanelRequest requestFor(const QString& title, DocumentFormat format, bool toggle)
{
    WritingDocument document(AttributedString(QStringLiteral("text")), title);
    document.originalFormat = format;
    return LibrarySaveAs::panelRequest(document, toggle);
}

QLineEdit* nameField(SaveAsPanel& panel)
{
    return panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

using SaveAsAnswer = std::optional<std::optional<SaveAsPanel::Choice>>;

QCoro::Task<void> askInto(LibrarySaveAs::PanelRequest request, SaveAsAnswer* answer)
{
    *answer = co_await SaveAsPanel::ask(std::move(request));
}

SaveAsPanel* openPanel()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* panel = qobject_cast<SaveAsPanel*>(widget); panel && panel->isVisible())
            return panel;
    }
    return nullptr;
}

} // namespace

TEST(SaveAsPanel, TheChosenNameAlwaysEndsInTheFormatsExtension)
{
    struct Case {
        const char* path;
        const char* extension;
        const char* expected;
    };
    const Case cases[] = {
        {"/tmp/Draft", "docx", "/tmp/Draft.docx"},
        {"/tmp/Draft.docx", "docx", "/tmp/Draft.docx"},
        {"/tmp/Draft.DOCX", "docx", "/tmp/Draft.DOCX"},
        {"/tmp/Vol. 2", "md", "/tmp/Vol. 2.md"},       // a dot in the title is no extension
        {"/tmp/Notes.txt", "rtf", "/tmp/Notes.txt.rtf"}, // another format's name is not trusted
        {"/tmp/Draft.", "txt", "/tmp/Draft.txt"},
        {"/tmp/.md", "md", "/tmp/.md.md"},               // a hidden name alone is no file name
        {"", "md", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaveAsPanel::withExtension(QString::fromUtf8(c.path), QString::fromLatin1(c.extension)),
                  QString::fromUtf8(c.expected))
            << c.path;
}

TEST(SaveAsPanel, ProposesTheTitleInTheSavedFormatAndOffersOnlyThatFormat)
{
    struct Case {
        DocumentFormat format;
        const char* name;
        const char* filter;
    };
    const Case cases[] = {
        {DocumentFormat::docx, "Moor.docx", "Word Document (*.docx)"},
        {DocumentFormat::doc, "Moor.rtf", "Rich Text Document (*.rtf)"}, // a .doc is saved as RTF
        {DocumentFormat::rtf, "Moor.rtf", "Rich Text Document (*.rtf)"},
        {DocumentFormat::html, "Moor.html", "HTML Document (*.html)"},
        {DocumentFormat::markdown, "Moor.md", "Markdown Document (*.md)"},
        {DocumentFormat::plainText, "Moor.txt", "Plain Text (*.txt)"},
    };
    QTemporaryDir folder;
    for (const Case& c : cases) {
        SaveAsPanel panel(requestFor(QStringLiteral("Moor"), c.format, false), nullptr, folder.path());
        EXPECT_EQ(panel.windowTitle(), QStringLiteral("Save As"));
        EXPECT_EQ(panel.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(panel.nameFilters(), QStringList{QString::fromLatin1(c.filter)});
        ASSERT_TRUE(nameField(panel));
        EXPECT_EQ(nameField(panel)->text(), QString::fromLatin1(c.name));
        EXPECT_FALSE(panel.switchToggle());
    }
    // A slash in a title does not lead into another folder.
    SaveAsPanel slashed(requestFor(QStringLiteral("Act 1/2"), DocumentFormat::rtf, false), nullptr, folder.path());
    EXPECT_EQ(nameField(slashed)->text(), QStringLiteral("Act 1_2.rtf"));
}

// The author types a name and presses Return: the answer is the file in the panel's folder with
// the format's extension, and the toggle as the author left it.
TEST(SaveAsPanel, TypingANameAndReturnAnswersTheFileAndTheToggle)
{
    QTemporaryDir folder;
    SaveAsPanel panel(requestFor(QStringLiteral("Moor"), DocumentFormat::markdown, true), nullptr, folder.path());
    std::optional<SaveAsPanel::Choice> answer;
    QObject::connect(&panel, &QDialog::finished, [&] { answer = panel.choice(); });
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    ASSERT_TRUE(panel.switchToggle());
    EXPECT_EQ(panel.switchToggle()->text(), QStringLiteral("Switch to new file"));
    EXPECT_TRUE(panel.switchToggle()->isChecked());
    panel.switchToggle()->setFocus();
    QTest::keyClick(panel.switchToggle(), Qt::Key_Space);
    EXPECT_FALSE(panel.switchToggle()->isChecked());

    QLineEdit* field = nameField(panel);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Second Draft"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return answer.has_value(); }, 3000));
    EXPECT_EQ(answer->path, QDir(folder.path()).filePath(QStringLiteral("Second Draft.md")));
    EXPECT_FALSE(answer->switchToNewFile);
}

TEST(SaveAsPanel, CancellingOrLosingThePanelAnswersNothing)
{
    // The library's panel answers once the panel ends; Escape is a cancel.
    SaveAsAnswer answer;
    auto asking = askInto(requestFor(QStringLiteral("Moor"), DocumentFormat::rtf, true), &answer);
    SaveAsPanel* panel = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (panel = openPanel()) != nullptr; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    QTest::keyClick(panel, Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return answer.has_value(); }, 3000));
    EXPECT_FALSE(answer->has_value());

    // A panel that goes away with its window, without ending, is a cancel too.
    answer.reset();
    auto window = std::make_unique<QWidget>();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto second = askInto(requestFor(QStringLiteral("Moor"), DocumentFormat::rtf, false), &answer);
    ASSERT_TRUE(pumpUntil([&] { return window->findChild<SaveAsPanel*>() != nullptr; }));
    window.reset();
    ASSERT_TRUE(pumpUntil([&] { return answer.has_value(); }, 3000));
    EXPECT_FALSE(answer->has_value());
}
