/*
 * Builds the row across the top of the editor view and keeps its items in step with the editor.
 * The constructor makes the widgets and wires them to the callbacks it receives; after that the
 * class holds no editing state of its own. Control goes out through those callbacks and comes back
 * through refresh(), which the view has to call when undo, redo or the assistant's visibility
 * changes. The menu's opening is announced as well, so the view can do this just before the items
 * are seen.
 */
#include "views/editor/EditorViewToolbar.h"

#include "services/windows/WindowScenes.h"
#include "views/components/MenuText.h"
#include "theme/SymbolIcon.h"
#include "views/editor/SaveStatusView.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>

namespace mirefell {

namespace {

// Makes a flat button that shows only a symbol; the label reaches screen readers alone.
QToolButton* editorViewIconButton(const QString& symbol, const QString& label, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(SymbolIcon::icon(symbol));
    button->setIconSize(QSize(20, 20));
    // No help text: the items speak through their accessible names only.
    button->setAccessibleName(label);
    return button;
}

} // namespace

// Each connection stores its own copy of the callback, so the Actions object may be a temporary.
// None is tested for being empty, so every one must be set: calling an empty std::function throws.
EditorViewToolbar::EditorViewToolbar(QDialog& view, QHBoxLayout& row, const Actions& actions)
{
    m_done = new QPushButton(tr("Done"), &view);
    // A push button in a QDialog is an auto-default button, so Return could press Done and close
    // the editor.
    m_done->setAutoDefault(false);
    QObject::connect(m_done, &QPushButton::clicked, &view, &QDialog::accept);
    row.addWidget(m_done);
    // This stretch and its equal after the status share the spare width, which keeps the status
    // midway between Done and the menu button.
    row.addStretch(1);
    m_saveStatus = new SaveStatusView(&view);
    row.addWidget(m_saveStatus);
    row.addStretch(1);

    m_menuButton = editorViewIconButton(QStringLiteral("ellipsis.circle"), tr("More"), &view);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menu = new QMenu(m_menuButton);
    m_menu->setObjectName(QStringLiteral("EditorViewMenu"));
    m_undo = m_menu->addAction(SymbolIcon::icon(u"arrow.uturn.backward"), tr("Undo"));
    QObject::connect(m_undo, &QAction::triggered, &view, actions.undo);
    m_redo = m_menu->addAction(SymbolIcon::icon(u"arrow.uturn.forward"), tr("Redo"));
    QObject::connect(m_redo, &QAction::triggered, &view, actions.redo);
    m_menu->addSeparator();
    m_findAction = m_menu->addAction(SymbolIcon::icon(u"magnifyingglass"), menuText(tr("Find & Replace")));
    QObject::connect(m_findAction, &QAction::triggered, &view, actions.findReplace);
    m_fontAction = m_menu->addAction(SymbolIcon::icon(u"textformat"), menuText(tr("Font & Size")));
    QObject::connect(m_fontAction, &QAction::triggered, &view, actions.font);
    m_menu->addSeparator();
    m_assistantAction = m_menu->addAction(SymbolIcon::icon(u"sparkles"), tr("AI Writing Assistant"));
    QObject::connect(m_assistantAction, &QAction::triggered, &view, actions.assistant);
    m_aiSettingsAction = m_menu->addAction(SymbolIcon::icon(u"gear"), tr("AI Settings"));
    QObject::connect(m_aiSettingsAction, &QAction::triggered, &view, actions.aiSettings);
    m_menu->addSeparator();
    m_storyMenu = m_menu->addMenu(SymbolIcon::icon(u"book"), tr("Mirefell"));
    m_storyMenu->setObjectName(QStringLiteral("EditorViewStoryMenu"));
    const struct {
        QString title;
        const char16_t* symbol;
        QString scene;
    } screens[] = {
        {tr("Character Profiles"), u"person.3", WindowScenes::profiles},
        {tr("Story Timeline"), u"calendar.day.timeline.left", WindowScenes::timeline},
        {tr("Relationship Graph"), u"point.3.connected.trianglepath.dotted", WindowScenes::relationships},
    };
    // The three story-bible screens are always offered; the view builds each as its own sheet.
    for (const auto& screen : screens) {
        QAction* item = m_storyMenu->addAction(SymbolIcon::icon(screen.symbol), screen.title);
        // The callback and scene name are captured by value, because both the array and the
        // parameter are gone when the item is triggered.
        QObject::connect(item, &QAction::triggered, &view,
                         [show = actions.storyBible, scene = screen.scene] { show(scene); });
    }
    m_menu->addSeparator();
    m_infoAction = m_menu->addAction(SymbolIcon::icon(u"info.circle"), tr("Document Info"));
    QObject::connect(m_infoAction, &QAction::triggered, &view, actions.documentInfo);
    QObject::connect(m_menu, &QMenu::aboutToShow, &view, actions.menuAboutToShow);
    m_menuButton->setMenu(m_menu);
    row.addWidget(m_menuButton);

    m_assistantButton = editorViewIconButton(QStringLiteral("message"), tr("AI Writing Assistant"), &view);
    QObject::connect(m_assistantButton, &QToolButton::clicked, &view, actions.assistant);
    row.addWidget(m_assistantButton);
}

// Sets the states that change while the view is open. The assistant appears twice, as menu item
// and as button, and both must change together.
void EditorViewToolbar::refresh(bool canUndo, bool canRedo, bool showingAssistant)
{
    m_undo->setEnabled(canUndo);
    m_redo->setEnabled(canRedo);
    m_assistantAction->setText(showingAssistant ? tr("Hide AI Assistant") : tr("AI Writing Assistant"));
    m_assistantButton->setIcon(SymbolIcon::icon(showingAssistant ? u"message.fill" : u"message"));
    // A QIcon does not tell which symbol it was made from, so the name is kept beside it as a
    // property; it is first set here.
    m_assistantButton->setProperty("symbolName",
                                   showingAssistant ? QStringLiteral("message.fill") : QStringLiteral("message"));
}

} // namespace mirefell
