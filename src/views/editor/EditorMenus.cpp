/*
 * Fills a window's menu bar for the editor: library and document entries go into the File menu,
 * then the Edit, Format and View menus are built beside it. An entry acts in one of two ways. Some
 * call the editor, its screen or the library directly; the others post a named command through
 * CommandCenter to the object the scope store reports as active when the entry is chosen. The
 * callbacks hold references to the editor, library and window given to install(), so those three
 * must outlive the menus.
 */
#include "views/editor/EditorMenus.h"

#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "services/editor/FrontBackMatterTemplateFormatter.h"
#include "services/library/DocumentManager.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"

#include <QAction>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>

namespace mirefell::EditorMenus {

namespace {

// The target is looked up at every call, not when the menus are built, so an entry reaches
// whatever is active at the moment it is chosen. Only the front and back matter entries pass a
// userInfo.
void post(const QString& name, const std::optional<QVariantMap>& userInfo = std::nullopt)
{
    CommandCenter::shared().post(name, ActiveDocumentEditorScopeStore::shared().activeNotificationObject(), userInfo);
}

// Appends an entry and returns it, so that a caller can go on changing it, as the Undo entry does.
// The menu owns the action and is also the context of the connection, so the callback goes with
// them. The callback is run without a test and must not be empty.
QAction* add(QMenu* menu, const QString& title, const QKeySequence& shortcut, std::function<void()> action)
{
    QAction* a = menu->addAction(title);
    // Many entries have no key, and a standard key can also come out empty on a platform that has
    // no binding for it.
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    QObject::connect(a, &QAction::triggered, menu, [action = std::move(action)] { action(); });
    return a;
}

} // namespace

// Meant to run once per menu bar: an existing File menu is found and extended, while Edit, Format
// and View are added anew at each call. Qt triggers neither of two enabled actions in a window
// that share a key sequence, so a new entry needs one not used here yet.
void install(QMenuBar& menuBar, LibraryDocumentEditor& editor, DocumentManager& library, QWidget& window)
{
    QMenu* file = nullptr;
    // Titles are compared without their mnemonic mark, so "&File" matches "File". The loop does
    // not stop at a match: with several, the last one is taken.
    for (QAction* a : menuBar.actions()) {
        if (a->menu() && a->text().remove(u'&') == QObject::tr("File"))
            file = a->menu();
    }
    if (!file)
        file = menuBar.addMenu(QObject::tr("&File"));
    // Null for an empty menu, and inserting before null appends, so the same code serves a new
    // File menu and one with entries. It has to be read before the first insertion; afterwards
    // entry 0 would be one of the new ones.
    QAction* first = file->actions().value(0);
    // Inserts before the same old first entry each time, so the new entries stand in the order of
    // the calls, above all that the menu held. Capturing by reference works because this lambda is
    // used only inside install(); the callbacks handed to it live on and capture just the objects
    // they need.
    const auto insert = [&](const QString& title, const QKeySequence& shortcut, std::function<void()> action) {
        QAction* a = new QAction(title, file);
        a->setShortcut(shortcut);
        QObject::connect(a, &QAction::triggered, file, [action = std::move(action)] { action(); });
        file->insertAction(first, a);
        return a;
    };
    insert(QObject::tr("New Document"), QKeySequence::New, [&library] { library.createNewDocument(QObject::tr("Untitled")); });
    insert(QObject::tr("Open Document…"), QKeySequence::Open, [&library, &window] {
        QStringList titles;
        for (const WritingDocument& d : library.documentCatalog())
            titles << d.title;
        // An empty library has no title to offer, so no dialog opens.
        if (titles.isEmpty())
            return;
        bool ok = false;
        const QString chosen = QInputDialog::getItem(&window, QObject::tr("Open Document"), QObject::tr("Document:"),
                                                     titles, 0, false, &ok);
        // A cancelled getItem() still returns the entry it started on, so only ok tells a choice
        // from a dismissal.
        if (!ok)
            return;
        const int index = int(titles.indexOf(chosen));
        if (index >= 0)
            library.openDocument(library.documentCatalog()[size_t(index)]);
    });
    insert(QObject::tr("Save"), QKeySequence::Save, [&editor] { editor.save(); });
    insert(QObject::tr("Version History"), QKeySequence(), [&editor] { editor.showHistory(); });
    insert(QObject::tr("Document Info"), QKeySequence(QStringLiteral("Ctrl+Shift+I")), [&editor] { editor.showDocumentInfo(); });
    insert(QObject::tr("Export Submission DOCX\u2026"), QKeySequence(), [] { post(CommandNames::exportSubmissionDocX); });
    insert(QObject::tr("Export to PDF\u2026"), QKeySequence(), [] { post(CommandNames::exportToPDF); });
    // Inserted last before the old first entry, so the line divides the new entries from the
    // earlier ones.
    file->insertSeparator(first);

    QMenu* edit = menuBar.addMenu(QObject::tr("&Edit"));
    QAction* undo = add(edit, QObject::tr("Undo"), QKeySequence::Undo, [&editor] { editor.editor()->textView()->undo(); });
    // The next step to undo can differ at each opening, so the title is refreshed just before the
    // menu shows: a step named "Typing" gives "Undo Typing", and an empty name gives plain "Undo"
    // again.
    QObject::connect(edit, &QMenu::aboutToShow, undo, [undo, &editor] {
        const QString name = editor.editor()->undoActionName();
        undo->setText(name.isEmpty() ? QObject::tr("Undo") : QObject::tr("Undo %1").arg(name));
    });
    // Spelled out instead of taken from QKeySequence::Redo, whose binding differs between
    // platforms. Qt reads Ctrl as Command on macOS.
    add(edit, QObject::tr("Redo"), QKeySequence(QStringLiteral("Ctrl+Shift+Z")), [&editor] { editor.editor()->textView()->redo(); });
    edit->addSeparator();
    add(edit, QObject::tr("Find…"), QKeySequence::Find, [&editor] { editor.showFind(FindMode::findOnly); });
    add(edit, QObject::tr("Find and Replace…"), QKeySequence(QStringLiteral("Ctrl+Alt+F")),
        [&editor] { editor.showFind(FindMode::findAndReplace); });
    add(edit, QObject::tr("Find Next"), QKeySequence::FindNext, [&editor] { editor.editor()->findNextMatch(); });
    add(edit, QObject::tr("Find Previous"), QKeySequence::FindPrevious, [&editor] { editor.editor()->findPreviousMatch(); });

    // The mnemonic is the O, which leaves Alt+F to the File menu.
    QMenu* format = menuBar.addMenu(QObject::tr("F&ormat"));
    add(format, QObject::tr("Font & Size…"), QKeySequence(QStringLiteral("Ctrl+T")), [&editor] { editor.showFontPicker(); });
    format->addSeparator();
    // Formats are posted, so the scope store picks their target; it need not be the editor passed
    // to install().
    add(format, QObject::tr("Bold"), QKeySequence::Bold, [] { post(CommandNames::formatBold); });
    add(format, QObject::tr("Italic"), QKeySequence::Italic, [] { post(CommandNames::formatItalic); });
    add(format, QObject::tr("Underline"), QKeySequence::Underline, [] { post(CommandNames::formatUnderline); });
    add(format, QObject::tr("Strikethrough"), QKeySequence(), [] { post(CommandNames::formatStrikethrough); });
    format->addSeparator();
    add(format, QObject::tr("Heading"), QKeySequence(), [] { post(CommandNames::formatHeading); });
    add(format, QObject::tr("Body"), QKeySequence(), [] { post(CommandNames::formatBody); });
    add(format, QObject::tr("No Indent"), QKeySequence(), [] { post(CommandNames::formatNoIndentParagraph); });
    add(format, QObject::tr("Block Quote"), QKeySequence(), [] { post(CommandNames::formatBlockQuote); });
    add(format, QObject::tr("Poetry"), QKeySequence(), [] { post(CommandNames::formatPoetry); });
    format->addSeparator();
    add(format, QObject::tr("Align Left"), QKeySequence(), [] { post(CommandNames::formatAlignLeft); });
    add(format, QObject::tr("Center"), QKeySequence(), [] { post(CommandNames::formatAlignCenter); });
    add(format, QObject::tr("Align Right"), QKeySequence(), [] { post(CommandNames::formatAlignRight); });
    add(format, QObject::tr("Justify"), QKeySequence(), [] { post(CommandNames::formatAlignJustify); });
    add(format, QObject::tr("Increase Indent"), QKeySequence(QStringLiteral("Ctrl+]")), [] { post(CommandNames::formatIncreaseIndent); });
    add(format, QObject::tr("Decrease Indent"), QKeySequence(QStringLiteral("Ctrl+[")), [] { post(CommandNames::formatDecreaseIndent); });
    add(format, QObject::tr("Bulleted List"), QKeySequence(), [] { post(CommandNames::formatBulletList); });
    add(format, QObject::tr("Numbered List"), QKeySequence(), [] { post(CommandNames::formatNumberedList); });
    format->addSeparator();
    add(format, QObject::tr("Insert Scene Break"), QKeySequence(), [] { post(CommandNames::insertSceneBreak); });
    add(format, QObject::tr("Insert Page Break"), QKeySequence(QStringLiteral("Ctrl+Return")), [] { post(CommandNames::insertPageBreak); });
    add(format, QObject::tr("Remove Page Break"), QKeySequence(), [] { post(CommandNames::removePageBreak); });
    QMenu* matter = format->addMenu(QObject::tr("Front & Back Matter"));
    // One entry per kind in the order of allCases(), so a kind added there appears here too.
    for (FrontBackMatterKind kind : FrontBackMatter::allCases()) {
        // The kind travels as its raw value under the key "kind", and the receiver has to read it
        // by that same key. The callback runs long after the loop, so each one keeps its own copy.
        const QString raw = FrontBackMatter::toRaw(kind);
        add(matter, FrontBackMatter::menuTitle(kind), QKeySequence(),
            [raw] { post(CommandNames::insertFrontBackMatterSection, QVariantMap{{QStringLiteral("kind"), raw}}); });
    }
    format->addSeparator();
    add(format, QObject::tr("Clean Up Imported Text"), QKeySequence(), [] { post(CommandNames::cleanImportedText); });
    add(format, QObject::tr("Apply Standard Manuscript Format\u2026"), QKeySequence(),
        [&editor] { editor.screen()->showSubmissionFormatInfo(); });
    add(format, QObject::tr("Page Breaks Before Chapters"), QKeySequence(), [] { post(CommandNames::applyChapterPageBreaks); });
    // The three spacings are one call with the factor 1, 1.5 or 2, made on the screen of the
    // editor given to install() and not on the active object.
    add(format, QObject::tr("Line Spacing: Single"), QKeySequence(), [&editor] { editor.screen()->applyLineSpacing(1); });
    add(format, QObject::tr("Line Spacing: 1.5"), QKeySequence(), [&editor] { editor.screen()->applyLineSpacing(1.5); });
    add(format, QObject::tr("Line Spacing: Double"), QKeySequence(), [&editor] { editor.screen()->applyLineSpacing(2); });
    add(format, QObject::tr("Page Setup\u2026"), QKeySequence(), [&editor] { editor.screen()->showPageSettings(); });

    // The editor screen's tools, each for the active editor.
    QMenu* view = menuBar.addMenu(QObject::tr("&View"));
    add(view, QObject::tr("Chapters & Acts\u2026"), QKeySequence(QStringLiteral("Ctrl+Alt+O")),
        [&editor] { editor.screen()->showDocumentOutline(); });
    add(view, QObject::tr("Show or Hide Proofing"), QKeySequence(QStringLiteral("Ctrl+Shift+P")),
        [] { post(CommandNames::toggleProofingPanel); });
    view->addSeparator();
    // Bound to the = key, so no Shift is needed on layouts where + is its shifted character.
    add(view, QObject::tr("Zoom In"), QKeySequence(QStringLiteral("Ctrl+=")), [] { post(CommandNames::zoomIn); });
    add(view, QObject::tr("Zoom Out"), QKeySequence(QStringLiteral("Ctrl+-")), [] { post(CommandNames::zoomOut); });
    add(view, QObject::tr("Actual Size"), QKeySequence(QStringLiteral("Ctrl+0")), [] { post(CommandNames::zoomReset); });
    add(view, QObject::tr("Fit to Width"), QKeySequence(), [] { post(CommandNames::zoomFitToWidth); });
    view->addSeparator();
    add(view, QObject::tr("Read Aloud from Cursor"), QKeySequence(QStringLiteral("Ctrl+Alt+R")),
        [&editor] { editor.screen()->handleReadAloudPrimaryAction(); });
    add(view, QObject::tr("Stop Read Aloud"), QKeySequence(QStringLiteral("Ctrl+Alt+.")),
        [&editor] { editor.screen()->stopReadAloud(); });
    // Shortcuts of a submenu work while it is closed, so issues can be stepped through from the
    // keyboard without opening it.
    QMenu* proofing = view->addMenu(QObject::tr("Proofing"));
    add(proofing, QObject::tr("Next Issue"), QKeySequence(QStringLiteral("Alt+]")), [] { post(CommandNames::proofingNextIssue); });
    add(proofing, QObject::tr("Previous Issue"), QKeySequence(QStringLiteral("Alt+[")),
        [] { post(CommandNames::proofingPreviousIssue); });
    add(proofing, QObject::tr("Apply First Suggestion"), QKeySequence(QStringLiteral("Ctrl+Alt+Return")),
        [] { post(CommandNames::proofingApplyFirstSuggestion); });
    add(proofing, QObject::tr("Ignore Issue"), QKeySequence(QStringLiteral("Ctrl+Alt+I")),
        [] { post(CommandNames::proofingIgnoreIssue); });
}

} // namespace mirefell::EditorMenus
