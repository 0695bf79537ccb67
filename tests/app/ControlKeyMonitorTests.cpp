#include "app/ControlKeyMonitor.h"

#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "views/editor/RichPasteTextView.h"

#include "support/OutsideReaders.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QApplication>
#include <QFileInfo>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirefell;

TEST(ControlKeyMonitor, MapsControlKeysToTheirCommandsAndLeavesTheRestAlone)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<QString> expected;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const std::vector<Case> cases{
        {Qt::Key_B, ctrl, QString(CommandNames::formatBold)},
        {Qt::Key_BracketRight, ctrl, QString(CommandNames::proofingNextIssue)},
        {Qt::Key_Equal, ctrl, QString(CommandNames::zoomIn)},
        {Qt::Key_E, ctrl | Qt::ShiftModifier, QString(CommandNames::formatAlignCenter)},
        {Qt::Key_Comma, ctrl | Qt::ShiftModifier, QString(CommandNames::showAISettings)},
        {Qt::Key_W, ctrl | Qt::AltModifier, QString(CommandNames::zoomFitToWidth)},
        // Shift applied first: Ctrl+Shift+= arrives as "+" with Shift, which has no entry.
        {Qt::Key_Plus, ctrl | Qt::ShiftModifier, std::nullopt},
        {Qt::Key_F, ctrl | Qt::ShiftModifier | Qt::AltModifier, std::nullopt},
        {Qt::Key_B, Qt::NoModifier, std::nullopt},
        {Qt::Key_B, ctrl | Qt::MetaModifier, std::nullopt},
        {Qt::Key_Z, ctrl, std::nullopt}, // editing keys stay with the widget
        {Qt::Key_F5, ctrl, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(ControlKeyMonitor::notificationForKey(event), c.expected);
    }
}

// A key a menu item owns fires the item; an unowned one is posted to the active editor and
// swallowed, so the focused field never sees it.
TEST(ControlKeyMonitor, LeavesMenuShortcutsToTheMenusAndAddressesTheActiveEditor)
{
    CommandCenter commands;
    QList<CommandNotification> posted;
    commands.observe(CommandNames::formatAlignCenter, &commands, [&](const CommandNotification& n) { posted << n; });
    commands.observe(CommandNames::formatBold, &commands, [&](const CommandNotification& n) { posted << n; });
    ControlKeyMonitor monitor(commands);
    monitor.install();
    monitor.install();
    ASSERT_TRUE(monitor.isInstalled());

    QMainWindow window;
    // The document's text view, as both editors have it.
    auto* field = new RichPasteTextView(&window);
    window.setCentralWidget(field);
    int boldFromMenu = 0;
    QAction* bold = window.menuBar()->addMenu(QStringLiteral("Format"))->addAction(QStringLiteral("Bold"));
    bold->setShortcut(QKeySequence(QStringLiteral("Ctrl+B")));
    QObject::connect(bold, &QAction::triggered, [&] { ++boldFromMenu; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    field->setFocus();

    auto& scopes = ActiveDocumentEditorScopeStore::shared();
    const QString scope = ActiveDocumentEditorScopeStore::mainEditorScopeID(QStringLiteral("DOC"));
    scopes.activate(scope);

    QTest::keyClick(field, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(boldFromMenu, 1);
    QTest::keyClick(field, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].name, CommandNames::formatAlignCenter);
    EXPECT_EQ(posted[0].object.toString(), scope);
    EXPECT_TRUE(field->toPlainText().isEmpty());

    monitor.uninstall();
    QTest::keyClick(field, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(posted.size(), 1);
    scopes.clear(scope);
}

namespace {

// A field that notes the Control keys that reach it.
class RecordingField : public QLineEdit {
public:
    QList<int> controlKeys;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->modifiers() & Qt::ControlModifier) && event->key() != Qt::Key_Control)
            controlKeys << event->key();
        QLineEdit::keyPressEvent(event);
    }
};

} // namespace

// A Control key of the table acts on the active editor whatever view has the focus, a field of
// a sheet or a spin box too (there no menu takes it first); the field keeps its own editing keys
// (select all here), which the table does not hold.
TEST(ControlKeyMonitor, ActsOnTheActiveEditorWhateverFieldHasTheFocus)
{
    CommandCenter commands;
    QStringList posted;
    for (QLatin1String name : {CommandNames::formatUnderline, CommandNames::formatBold, CommandNames::openCommandPalette})
        commands.observe(name, &commands, [&](const CommandNotification& n) { posted << n.name; });
    ControlKeyMonitor monitor(commands);
    monitor.install();

    QWidget window;
    auto* filter = new RecordingField;
    auto* spin = new QSpinBox(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(filter);
    layout->addWidget(spin);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    filter->setFocus();
    QTest::keyClicks(filter, QStringLiteral("harbour"));
    QTest::keyClick(filter, Qt::Key_U, Qt::ControlModifier);
    QTest::keyClick(spin, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(filter, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(posted, (QStringList{CommandNames::formatUnderline, CommandNames::formatBold, CommandNames::openCommandPalette}));
    EXPECT_TRUE(filter->controlKeys.isEmpty());
    QTest::keyClick(filter, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(filter->selectedText(), QStringLiteral("harbour"));
    EXPECT_EQ(filter->text(), QStringLiteral("harbour"));
    EXPECT_EQ(posted.size(), 3);
    monitor.uninstall();
}

// Ctrl+P in the document's text opens the print dialog over its window; printing (here to a PDF
// file) gives the document's words. Shift+Ctrl+P stays the proofing panel's, and in a view with
// no text to print the key does nothing.
TEST(ControlKeyMonitor, ControlPPrintsTheDocumentTheKeyboardIsIn)
{
    CommandCenter commands;
    int proofing = 0;
    commands.observe(CommandNames::toggleProofingPanel, &commands, [&](const CommandNotification&) { ++proofing; });
    ControlKeyMonitor monitor(commands);
    monitor.install();

    QMainWindow window;
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    auto* text = new RichPasteTextView;
    text->setPlainText(QStringLiteral("Herons stand in the shallows at dawn."));
    auto* other = new QWidget;
    other->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(text);
    layout->addWidget(other);
    window.setCentralWidget(column);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto dialog = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QPrintDialog*>(top); d && d->isVisible())
                return d;
        return static_cast<QPrintDialog*>(nullptr);
    };

    other->setFocus();
    QTest::keyClick(other, Qt::Key_P, Qt::ControlModifier);
    QTest::qWait(50); // the key is answered on the next turn of the event loop: nothing comes
    EXPECT_FALSE(dialog());

    text->setFocus();
    QTest::keyClick(text, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(proofing, 1);
    QTest::keyClick(text, Qt::Key_P, Qt::ControlModifier);
    QPrintDialog* print = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (print = dialog()) != nullptr; }, 3000));
    EXPECT_EQ(print->parentWidget(), &window);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Herons stand in the shallows at dawn.")); // no "p" typed

    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("printed.pdf"));
    print->printer()->setOutputFormat(QPrinter::PdfFormat);
    print->printer()->setOutputFileName(pdf);
    print->done(QDialog::Accepted);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(pdf).size() > 0; }, 3000));
    const auto printed = test::pdfPageText(pdf, 1);
    ASSERT_TRUE(printed);
    EXPECT_TRUE(test::collapsedWhitespace(*printed).startsWith(QStringLiteral("Herons stand in the shallows at dawn.")))
        << printed->toStdString();
    monitor.uninstall();
}
