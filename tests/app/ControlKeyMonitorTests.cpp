#include "app/ControlKeyMonitor.h"

#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "views/editor/RichPasteTextView.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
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

// Ctrl+U in the library's filter edits the filter; it never underlines the manuscript. The
// palette's key still works from there.
TEST(ControlKeyMonitor, LeavesAFieldsOwnControlKeysToTheField)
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
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_EQ(filter->controlKeys, QList<int>{Qt::Key_U});
    QTest::keyClick(filter, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(posted, QStringList{CommandNames::openCommandPalette});
    monitor.uninstall();
}
