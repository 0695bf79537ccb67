#include "app/MenuCommands.h"

#include "app/DocumentWindow.h"
#include "app/ToolWindowHost.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "platform/Uuid.h"
#include "services/NavigationDestination.h"
#include "services/audio/AudioNarrationExportService.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "services/export/ExportStatusCenter.h"
#include "services/editor/FrontBackMatterTemplateFormatter.h"
#include "services/library/DocumentManager.h"
#include "services/variant/SoftwareUpdater.h"
#include "services/windows/WindowScenes.h"
#include "views/editor/DocumentEditorProofing.h"
#include "views/editor/DocumentEditorReadAloud.h"
#include "views/editor/DocumentEditorSheets.h"
#include "views/editor/DocumentEditorStoryChecks.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/DocumentInfoView.h"
#include "views/editor/EditorView.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/settings/AcknowledgmentsView.h"
#include "views/settings/SettingsContainerView.h"
#include "views/settings/SoftwareUpdateSettingsView.h"
#include "views/components/MenuText.h"
#include "views/components/WindowPlacement.h"
#include "views/main/ExportStatusRow.h"

#include <QAction>
#include <QActionEvent>
#include <QActionGroup>
#include <QApplication>
#include <QDesktopServices>
#include <QInputDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTextDocument>
#include <QPushButton>
#include <QHash>
#include <QSet>
#include <QUrl>

#include <optional>

namespace mirefell {

namespace {

void postToEditor(const QString& name, const std::optional<QVariantMap>& userInfo = std::nullopt)
{
    // Read at the click: the editor the author last worked in, whichever window is in front.
    CommandCenter::shared().post(name, ActiveDocumentEditorScopeStore::shared().activeNotificationObject(), userInfo);
}

void post(const QString& name, const std::optional<QVariantMap>& userInfo = std::nullopt)
{
    CommandCenter::shared().post(name, QVariant(), userInfo);
}

QAction* addItem(QMenu* menu, const QString& title, const QString& shortcut, std::function<void()> action)
{
    QAction* a = menu->addAction(menuText(title));
    if (!shortcut.isEmpty())
        a->setShortcut(QKeySequence(shortcut));
    QObject::connect(a, &QAction::triggered, menu, [action = std::move(action)] { action(); });
    return a;
}

// The letter a menu text already marks as its mnemonic (lower case), or none. "&&" is an
// ampersand, not a mark.
std::optional<QChar> markedMnemonic(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return std::nullopt;
}

// The letters `text` could be reached by, in the order they are preferred: the initials of its
// words, then every other letter or digit; each with its place in `text` ("&&" shows one
// ampersand).
QList<std::pair<QChar, qsizetype>> mnemonicCandidates(const QString& text)
{
    QList<qsizetype> places;
    for (qsizetype i = 0; i < text.size(); ++i) {
        places << i;
        if (text[i] == u'&' && i + 1 < text.size() && text[i + 1] == u'&')
            ++i;
    }
    QList<std::pair<QChar, qsizetype>> initials, others;
    QSet<QChar> seen;
    for (qsizetype k = 0; k < places.size(); ++k) {
        const QChar c = text[places[k]];
        if (!c.isLetterOrNumber())
            continue;
        const bool initial = k == 0 || !text[places[k - 1]].isLetterOrNumber();
        (initial ? initials : others).append({c.toLower(), places[k]});
    }
    QList<std::pair<QChar, qsizetype>> all;
    for (const auto& candidate : initials + others)
        if (!seen.contains(candidate.first)) {
            seen.insert(candidate.first);
            all << candidate;
        }
    return all;
}

// A letter for each text, none shared nor in `used`: a text takes its preferred free letter and
// moves an earlier one to another of its letters when that frees one (augmenting paths), so
// a long menu whose early items would take the letters later ones need still gives every item
// one when the letters allow it. The texts with their marks; unchanged where none was left.
QStringList withMnemonics(const QStringList& texts, const QSet<QChar>& used)
{
    QList<QList<std::pair<QChar, qsizetype>>> candidates;
    for (const QString& t : texts)
        candidates << mnemonicCandidates(t);
    QHash<QChar, qsizetype> owner; // letter -> text index
    QList<qsizetype> chosen(texts.size(), -1); // text index -> candidate index
    std::function<bool(qsizetype, QSet<QChar>&)> place = [&](qsizetype item, QSet<QChar>& visited) {
        for (qsizetype c = 0; c < candidates[item].size(); ++c) {
            const QChar letter = candidates[item][c].first;
            if (used.contains(letter) || visited.contains(letter))
                continue;
            visited.insert(letter);
            if (!owner.contains(letter) || place(owner[letter], visited)) {
                owner[letter] = item;
                chosen[item] = c;
                return true;
            }
        }
        return false;
    };
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QSet<QChar> visited;
        place(i, visited);
    }
    QStringList marked;
    for (qsizetype i = 0; i < texts.size(); ++i)
        marked << (chosen[i] < 0 ? texts[i] : QString(texts[i]).insert(candidates[i][chosen[i]].second, u'&'));
    return marked;
}

void navigate(NavigationDestination::Kind kind)
{
    post(CommandNames::navigateTo, QVariantMap{{QStringLiteral("destination"), NavigationDestination::of(kind).toVariant()}});
}

} // namespace

MenuCommands::MenuCommands(QMainWindow& window, DocumentManager* library)
    : QObject(&window), m_window(window), m_library(library)
{
    setObjectName(QStringLiteral("MenuCommands"));
    buildFile();
    buildEdit();
    buildAIAssistant();
    buildStoryBible();
    buildProofing();
    buildFormat();
    buildView();
    buildWindow();
    buildHelp();
    connect(&ActiveDocumentEditorScopeStore::shared(), &ActiveDocumentEditorScopeStore::activeScopeIDChanged, this,
            &MenuCommands::refreshEnabledState);
    connect(&ExportStatusCenter::shared(), &ExportStatusCenter::statusChanged, this, &MenuCommands::refreshEnabledState);
    connect(&AudioNarrationExportService::shared(), &AudioNarrationExportService::isExportingChanged, this,
            &MenuCommands::refreshEnabledState);
    refreshEnabledState();
    // The bar's own titles are written with their letters; menus added later get one too.
    window.menuBar()->installEventFilter(this);
    giveMnemonics(window.menuBar());
}

QMenu* MenuCommands::addMenu(const QString& title, const QString& objectName)
{
    QMenu* menu = m_window.menuBar()->addMenu(title);
    menu->setObjectName(objectName);
    followMenu(menu);
    return menu;
}

// The menu bar belongs to the main window, yet its keys serve every window of the application
// (a pop-out window has no menu bar of its own): each item's shortcut is application-wide.
// A modal dialog still keeps the keys to itself.
void MenuCommands::followMenu(QMenu* menu)
{
    menu->installEventFilter(this);
    giveMnemonics(menu);
    for (QAction* a : menu->actions()) {
        a->setShortcutContext(Qt::ApplicationShortcut);
        if (a->menu())
            followMenu(a->menu());
    }
}

bool MenuCommands::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ActionAdded) {
        QAction* added = static_cast<QActionEvent*>(event)->action();
        added->setShortcutContext(Qt::ApplicationShortcut);
        if (added->menu())
            followMenu(added->menu());
    }
    const auto type = event->type();
    if ((type == QEvent::ActionAdded || type == QEvent::ActionChanged || type == QEvent::ActionRemoved)
        && !m_givingMnemonics) {
        if (auto* widget = qobject_cast<QWidget*>(watched))
            giveMnemonics(widget);
    }
    return QObject::eventFilter(watched, event);
}

// Every item of a menu (and every menu of the bar) is reachable by an underlined letter, and no
// two items of one menu share theirs. Texts written with a mark keep it; the others get the
// first free initial of their words, else any free letter. Items added later (the installers',
// the window list) and texts that change get theirs when they arrive.
void MenuCommands::giveMnemonics(QWidget* menu)
{
    m_givingMnemonics = true;
    static const char* given = "mirefellGivenMnemonic";
    static const char* unmarked = "mirefellUnmarkedText";
    QSet<QChar> used;
    QList<std::pair<QAction*, QString>> waiting;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || a->text().isEmpty())
            continue;
        // The text as written: a mark this pass gave is left out, unless the text has changed since.
        const QString written = a->property(given).toString() == a->text() ? a->property(unmarked).toString() : a->text();
        if (const auto letter = markedMnemonic(written))
            used.insert(*letter);
        else
            waiting.append({a, written});
    }
    QStringList written;
    for (const auto& item : std::as_const(waiting))
        written << item.second;
    const QStringList marked = withMnemonics(written, used);
    for (qsizetype i = 0; i < waiting.size(); ++i) {
        QAction* a = waiting[i].first;
        a->setProperty(unmarked, written[i]);
        a->setProperty(given, marked[i]);
        if (a->text() != marked[i])
            a->setText(marked[i]);
    }
    m_givingMnemonics = false;
}

QMenu* MenuCommands::menu(const QString& objectName) const
{
    return topLevelMenu(m_window, objectName);
}

QMenu* MenuCommands::topLevelMenu(const QMainWindow& window, const QString& objectName)
{
    for (QAction* a : window.menuBar()->actions()) {
        if (a->menu() && a->menu()->objectName() == objectName)
            return a->menu();
    }
    return nullptr;
}

QMenu* MenuCommands::ensureTopLevelMenu(QMainWindow& window, const QString& objectName, const QString& title,
                                        const QStringList& before)
{
    if (QMenu* existing = topLevelMenu(window, objectName))
        return existing;
    QAction* place = nullptr;
    for (const QString& name : before) {
        if (QMenu* next = topLevelMenu(window, name)) {
            place = next->menuAction();
            break;
        }
    }
    auto* menu = new QMenu(title, &window);
    menu->setObjectName(objectName);
    window.menuBar()->insertMenu(place, menu);
    return menu;
}

DocumentEditorView* MenuCommands::activeEditorScreen()
{
    const auto active = ActiveDocumentEditorScopeStore::shared().activeScopeID();
    if (!active)
        return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (DocumentEditorView* screen : top->findChildren<DocumentEditorView*>()) {
            if (screen->editorScopeID() == *active)
                return screen;
        }
    }
    return nullptr;
}

void MenuCommands::openHelp()
{
    QDesktopServices::openUrl(QUrl(helpURL));
}

QAction* MenuCommands::editorCommand(QMenu* menu, const QString& title, const QString& shortcut, const QString& name)
{
    return addItem(menu, title, shortcut, [name] { postToEditor(name); });
}

QAction* MenuCommands::screenCommand(QMenu* menu, const QString& title, const QString& shortcut,
                                     std::function<void(DocumentEditorView&)> action)
{
    QAction* a = addItem(menu, title, shortcut, [action = std::move(action)] {
        if (DocumentEditorView* screen = activeEditorScreen())
            action(*screen);
    });
    m_needsEditor << a;
    return a;
}

void MenuCommands::refreshEnabledState()
{
    // Save and Save As wait for an active editor; with the library's own scope (no draft open)
    // they reach no editor.
    const auto scope = ActiveDocumentEditorScopeStore::shared().activeScopeID();
    for (QAction* a : std::as_const(m_needsEditor))
        a->setEnabled(scope.has_value());
}

void MenuCommands::reopenMainWindow()
{
    WindowPlacement::bringToFront(&m_window);
}

void MenuCommands::buildFile()
{
    QMenu* file = addMenu(tr("&File"), fileMenuName);
    addItem(file, tr("New Document"), QStringLiteral("Ctrl+N"), [this] {
        reopenMainWindow();
        post(CommandNames::newDocument);
    });
    addItem(file, tr("New Pop-Out Document"), QStringLiteral("Ctrl+Alt+N"), [] { post(CommandNames::newPopOutDocument); });
    // "Open Document..." (the import) comes here, after the ways of starting a document.
    file->addSeparator();
    QAction* save = editorCommand(file, tr("Save"), QStringLiteral("Ctrl+S"), CommandNames::saveActiveDocument);
    save->setObjectName(QStringLiteral("saveAction"));
    m_needsEditor << save;
    QAction* saveAs = editorCommand(file, tr("Save As..."), QStringLiteral("Ctrl+Shift+S"), CommandNames::saveActiveDocumentAs);
    saveAs->setObjectName(QStringLiteral("saveAsAction"));
    m_needsEditor << saveAs;
    file->addSeparator();
    // Both stay enabled, as every item but Save and Save As: without an active editor they reach
    // none. Ctrl+Shift+E is also Center's key; the File menu, met first, has it (Center stays in its
    // menu without a key, as one sequence serves one action here).
    QAction* pdf = editorCommand(file, tr("Export to PDF..."), QStringLiteral("Ctrl+Shift+E"), CommandNames::exportToPDF);
    pdf->setObjectName(QStringLiteral("exportToPDFAction"));
    QAction* submission = editorCommand(file, tr("Export Submission DOCX..."), QString(), CommandNames::exportSubmissionDocX);
    submission->setObjectName(QStringLiteral("exportSubmissionDocXAction"));
    file->addSeparator();
    m_quit = file->addAction(tr("&Quit Mirefell"));
    m_quit->setObjectName(QStringLiteral("quitAction"));
    m_quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q"))); // not every platform theme names one
    m_quit->setMenuRole(QAction::QuitRole);
    // The application delegate answers it: it prepares the open document and every pop-out
    // window first, one after the other, and keeps them all when one cannot be left.
}

void MenuCommands::buildEdit()
{
    QMenu* edit = addMenu(tr("&Edit"), QStringLiteral("editMenu"));
    QAction* undo = screenCommand(edit, tr("Undo"), QStringLiteral("Ctrl+Z"),
                                  [](DocumentEditorView& screen) { screen.editor()->textView()->undo(); });
    QAction* redo = screenCommand(edit, tr("Redo"), QStringLiteral("Ctrl+Shift+Z"),
                                  [](DocumentEditorView& screen) { screen.editor()->textView()->redo(); });
    // While the menu is open its items say what the editor's history holds; once it closes they
    // take the window's state again, so the keys still reach the editor that has focus by then.
    connect(edit, &QMenu::aboutToShow, undo, [undo, redo] {
        const DocumentEditorView* screen = activeEditorScreen();
        const QString name = screen ? screen->editor()->undoActionName() : QString();
        undo->setText(name.isEmpty() ? tr("Undo") : tr("Undo %1").arg(name));
        const QTextDocument* text = screen ? screen->editor()->document() : nullptr;
        undo->setEnabled(undo->isEnabled() && text && text->isUndoAvailable());
        redo->setEnabled(redo->isEnabled() && text && text->isRedoAvailable());
    });
    connect(edit, &QMenu::aboutToHide, this, &MenuCommands::refreshEnabledState);
    edit->addSeparator();
    // The clipboard commands act on the focused editor or field. Their keys stay with that
    // widget, which already answers them (and knows what they mean where it is); the items
    // show the keys and serve the mouse.
    const auto clipboardCommand = [edit](const QString& title, QKeySequence::StandardKey keys, const char* slot) {
        QAction* a = addItem(edit, title, QString(), [slot] {
            if (QWidget* focus = QApplication::focusWidget())
                QMetaObject::invokeMethod(focus, slot);
        });
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WidgetShortcut);
        a->setProperty("focusSlot", QByteArray(slot));
        return a;
    };
    const QList<QAction*> clipboard{clipboardCommand(tr("Cut"), QKeySequence::Cut, "cut"),
                                    clipboardCommand(tr("Copy"), QKeySequence::Copy, "copy"),
                                    clipboardCommand(tr("Paste"), QKeySequence::Paste, "paste"),
                                    clipboardCommand(tr("Select All"), QKeySequence::SelectAll, "selectAll")};
    connect(edit, &QMenu::aboutToShow, edit, [clipboard] {
        QWidget* focus = QApplication::focusWidget();
        for (QAction* a : clipboard) {
            const QByteArray slot = a->property("focusSlot").toByteArray() + "()";
            a->setEnabled(focus && focus->metaObject()->indexOfMethod(slot.constData()) >= 0);
        }
    });
    edit->addSeparator();
    editorCommand(edit, tr("Find..."), QStringLiteral("Ctrl+F"), CommandNames::showFindPanel);
    editorCommand(edit, tr("Find and Replace..."), QStringLiteral("Ctrl+Alt+F"), CommandNames::showFindReplacePanel);
    editorCommand(edit, tr("Find Next"), QStringLiteral("Ctrl+G"), CommandNames::findNextInDocument);
    editorCommand(edit, tr("Find Previous"), QStringLiteral("Ctrl+Shift+G"), CommandNames::findPreviousInDocument);
    edit->addSeparator();
    QAction* preferences = addItem(edit, tr("Preferences…"), QStringLiteral("Ctrl+,"),
                                   [this] { SettingsContainerView::showWindow(&m_window); });
    preferences->setMenuRole(QAction::PreferencesRole);
}

void MenuCommands::buildAIAssistant()
{
    QMenu* assistant = addMenu(tr("&AI Assistant"), QStringLiteral("aiAssistantMenu"));
    // The chat surfaces' items go above the divider.
    addItem(assistant, tr("Toggle AI Panel"), QStringLiteral("Ctrl+Alt+K"), [] { post(CommandNames::toggleAIPanel); })
        ->setObjectName(QStringLiteral("toggleAIPanelAction"));
    addItem(assistant, tr("Open AI Chat in Window"), QStringLiteral("Ctrl+Shift+K"), [] { post(CommandNames::openAIChatWindow); })
        ->setObjectName(QStringLiteral("openAIChatWindowAction"));
    assistant->addSeparator()->setObjectName(QStringLiteral("aiSettingsDivider"));
    addItem(assistant, tr("AI Settings..."), QStringLiteral("Ctrl+Shift+,"), [] { post(CommandNames::showAISettings); })
        ->setObjectName(QStringLiteral("aiSettingsAction"));
}

void MenuCommands::buildStoryBible()
{
    using Kind = NavigationDestination::Kind;
    QMenu* bible = addMenu(tr("&Mirefell"), QStringLiteral("mirefellMenu"));
    // The story-bible tools, each once its window has content.
    const struct {
        QString title;
        QString scene;
        Kind kind;
    } tools[] = {{tr("Characters"), WindowScenes::profiles, Kind::profiles},
                 {tr("Timeline"), WindowScenes::timeline, Kind::timeline},
                 {tr("Relationships"), WindowScenes::relationships, Kind::relationships},
                 {tr("Worldbuilding"), WindowScenes::worldbuilding, Kind::worldbuilding}};
    for (const auto& tool : tools) {
        if (WindowScenes::hasContent(tool.scene))
            addItem(bible, tool.title, QString(), [kind = tool.kind] { navigate(kind); });
    }
}

void MenuCommands::buildProofing()
{
    QMenu* proofing = addMenu(tr("&Proofing"), QStringLiteral("proofingMenu"));
    editorCommand(proofing, tr("Toggle Proofing Panel"), QStringLiteral("Ctrl+Shift+P"), CommandNames::toggleProofingPanel);
    proofing->addSeparator();
    editorCommand(proofing, tr("Next Issue"), QStringLiteral("Ctrl+]"), CommandNames::proofingNextIssue);
    editorCommand(proofing, tr("Previous Issue"), QStringLiteral("Ctrl+["), CommandNames::proofingPreviousIssue);
    proofing->addSeparator();
    editorCommand(proofing, tr("Apply First Suggestion"), QStringLiteral("Ctrl+Return"),
                  CommandNames::proofingApplyFirstSuggestion);
    editorCommand(proofing, tr("Ignore Issue"), QStringLiteral("Ctrl+Del"), CommandNames::proofingIgnoreIssue);
}

void MenuCommands::buildFormat()
{
    QMenu* format = addMenu(tr("F&ormat"), QStringLiteral("formatMenu"));
    editorCommand(format, tr("Bold"), QStringLiteral("Ctrl+B"), CommandNames::formatBold);
    editorCommand(format, tr("Italic"), QStringLiteral("Ctrl+I"), CommandNames::formatItalic);
    editorCommand(format, tr("Underline"), QStringLiteral("Ctrl+U"), CommandNames::formatUnderline);
    format->addSeparator();
    editorCommand(format, tr("No Indent Paragraph"), QString(), CommandNames::formatNoIndentParagraph);
    editorCommand(format, tr("Block Quote"), QString(), CommandNames::formatBlockQuote);
    editorCommand(format, tr("Poetry / Lyrics"), QString(), CommandNames::formatPoetry);
    editorCommand(format, tr("Clean Imported Text"), QString(), CommandNames::cleanImportedText);
    editorCommand(format, tr("Insert Page Break"), QStringLiteral("Ctrl+Shift+Return"), CommandNames::insertPageBreak);
    editorCommand(format, tr("Remove Page Break"), QString(), CommandNames::removePageBreak);
    format->addSeparator();
    QMenu* matter = format->addMenu(tr("Insert Front / Back Matter"));
    matter->setObjectName(QStringLiteral("frontBackMatterMenu"));
    for (FrontBackMatterKind kind : FrontBackMatter::allCases()) {
        const QString raw = FrontBackMatter::toRaw(kind);
        addItem(matter, FrontBackMatter::menuTitle(kind), QString(),
                [raw] { postToEditor(CommandNames::insertFrontBackMatterSection, QVariantMap{{QStringLiteral("kind"), raw}}); });
    }
    format->addSeparator();
    editorCommand(format, tr("Align Left"), QStringLiteral("Ctrl+Shift+L"), CommandNames::formatAlignLeft);
    // Its Ctrl+Shift+E is Export to PDF's (see the File menu).
    editorCommand(format, tr("Center"), QString(), CommandNames::formatAlignCenter);
    editorCommand(format, tr("Align Right"), QStringLiteral("Ctrl+Shift+R"), CommandNames::formatAlignRight);
    editorCommand(format, tr("Justify"), QStringLiteral("Ctrl+Shift+J"), CommandNames::formatAlignJustify);
}

void MenuCommands::buildView()
{
    QMenu* view = addMenu(tr("&View"), viewMenuName);
    addItem(view, tr("Toggle Sidebar"), QStringLiteral("Ctrl+Alt+S"), [] { post(CommandNames::toggleSidebar); });
    addItem(view, tr("Toggle Focus Mode"), QStringLiteral("Ctrl+Shift+F"), [] { post(CommandNames::toggleFocusMode); });
    // The search palette's host adds "Open Search" (Ctrl+K) here.
    QAction* searchSlot = view->addSeparator();
    searchSlot->setObjectName(QStringLiteral("openSearchSlot"));
    QAction* zoomIn = editorCommand(view, tr("Zoom In"), QStringLiteral("Ctrl++"), CommandNames::zoomIn);
    zoomIn->setShortcuts({QKeySequence(QStringLiteral("Ctrl++")), QKeySequence(QStringLiteral("Ctrl+="))});
    editorCommand(view, tr("Zoom Out"), QStringLiteral("Ctrl+-"), CommandNames::zoomOut);
    editorCommand(view, tr("Actual Size"), QStringLiteral("Ctrl+0"), CommandNames::zoomReset);
    view->addSeparator();
    editorCommand(view, tr("Fit to Width"), QStringLiteral("Ctrl+Alt+W"), CommandNames::zoomFitToWidth);
}

void MenuCommands::buildWindow()
{
    QMenu* window = addMenu(tr("&Window"), QStringLiteral("windowMenu"));
    addItem(window, tr("Show Main Window"), QStringLiteral("Ctrl+1"), [this] { reopenMainWindow(); });
    window->addSeparator();
    // The story-bible tool windows, each once it has content.
    const std::pair<QString, QLatin1String> tools[] = {
        {WindowScenes::profiles, CommandNames::openProfilesWindow},
        {WindowScenes::timeline, CommandNames::openTimelineWindow},
        {WindowScenes::relationships, CommandNames::openRelationshipsWindow},
        {WindowScenes::worldbuilding, CommandNames::openWorldbuildingWindow}};
    for (const auto& [scene, command] : tools)
        if (WindowScenes::hasContent(scene))
            addItem(window, tr("Open %1 Window").arg(WindowScenes::find(scene)->title), QString(),
                    [command = QString(command)] { post(command); });
    // The open windows, listed afresh each time the menu opens; the front one is checked.
    QAction* listStart = window->addSeparator();
    auto* group = new QActionGroup(window);
    connect(window, &QMenu::aboutToShow, window, [this, window, listStart, group] {
        const QList<QAction*> actions = window->actions();
        for (qsizetype i = actions.indexOf(listStart) + 1; i < actions.size(); ++i)
            delete actions[i];
        QList<QWidget*> windows{&m_window};
        for (DocumentWindow* w : DocumentWindow::openWindows())
            windows << w;
        for (QWidget* w : ToolWindowHost::shared().openWindows())
            windows << w;
        for (QWidget* w : windows) {
            QAction* item = window->addAction(menuText(w->windowTitle().remove(QStringLiteral("[*]"))));
            item->setCheckable(true);
            item->setChecked(w->isActiveWindow());
            group->addAction(item);
            QPointer<QWidget> target(w);
            connect(item, &QAction::triggered, window, [target] {
                if (!target)
                    return;
                if (target->isMinimized())
                    target->showNormal();
                target->raise();
                target->activateWindow();
            });
        }
    });
}

void MenuCommands::buildHelp()
{
    QMenu* help = addMenu(tr("&Help"), helpMenuName);
    addItem(help, tr("Mirefell Help"), QStringLiteral("Ctrl+Shift+?"), [] { openHelp(); });
    addItem(help, tr("Contact Support"), QString(), [] { QDesktopServices::openUrl(QUrl(supportURL)); });
    help->addSeparator();
    QAction* about = addItem(help, tr("About Mirefell"), QString(), [this] { showAbout(); });
    about->setObjectName(QStringLiteral("aboutAction"));
    about->setMenuRole(QAction::AboutRole);
    QAction* check = help->addAction(tr("Check for Updates…"));
    SoftwareUpdater& updater = SoftwareUpdater::shared();
    check->setEnabled(updater.canCheckForUpdates());
    connect(&updater, &SoftwareUpdater::canCheckForUpdatesChanged, check, &QAction::setEnabled);
    connect(check, &QAction::triggered, &updater, [&updater] { updater.checkForUpdates(); });
    connect(&updater, &SoftwareUpdater::updateFound, this, [this](const SoftwareUpdateCheckResult& result) {
        SoftwareUpdateSettingsView::presentUpdateFound(&m_window, result);
    });
}

void MenuCommands::showAbout()
{
    auto* box = new QMessageBox(&m_window);
    box->setObjectName(QStringLiteral("aboutMirefell"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(tr("About Mirefell"));
    box->setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
    box->setText(tr("Mirefell %1").arg(QCoreApplication::applicationVersion()));
    box->setInformativeText(tr("A writing studio for novelists.\n\nMirefell is built with open-source libraries; "
                               "their licences are listed under Acknowledgments."));
    QPushButton* notices = box->addButton(tr("Acknowledgments"), QMessageBox::HelpRole);
    box->addButton(QMessageBox::Close);
    // The help role would close the box: the notices open beside it instead.
    notices->disconnect();
    connect(notices, &QPushButton::clicked, box, [box] {
        auto* sheet = new AcknowledgmentsView(box);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    });
    box->open();
}

} // namespace mirefell
