#include "app/SearchPaletteHost.h"
#include "app/MainWindow.h"
#include "app/MenuCommands.h"
#include "viewmodels/MainWindowState.h"

#include "models/writing/WritingDocument.h"
#include "platform/Uuid.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/NavigationDestination.h"
#include "services/library/DocumentManager.h"
#include "services/search/SearchPaletteIndex.h"
#include "viewmodels/SearchPaletteState.h"
#include "views/palette/SearchPaletteView.h"

#include <qcoro/qcorotask.h>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>

namespace mirefell {

namespace {

QMenu* viewMenu(QMainWindow& window)
{
    return MenuCommands::ensureTopLevelMenu(window, MenuCommands::viewMenuName, QObject::tr("&View"),
                                            {MenuCommands::toolsMenuName, MenuCommands::helpMenuName});
}

void postNotification(QLatin1String name)
{
    CommandCenter::shared().post(QString(name));
}

void navigateToDestination(const NavigationDestination& destination)
{
    CommandCenter::shared().post(QString(CommandNames::navigateTo), QVariant(),
                                 QVariantMap{{QStringLiteral("destination"), destination.toVariant()}});
}

} // namespace

SearchPaletteIndex* installSearchPalette(QMainWindow& window, DocumentManager& library, store::ModelContext& context)
{
    auto* index = new SearchPaletteIndex(context, &window);

    QMenu* view = viewMenu(window);
    auto* open = new QAction(QObject::tr("Open Search"), view);
    // In its place after the sidebar and focus items when the menu bar keeps one for it.
    view->insertAction(view->findChild<QAction*>(QStringLiteral("openSearchSlot")), open);
    open->setObjectName(QStringLiteral("OpenSearchAction"));
    open->setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
    QObject::connect(open, &QAction::triggered, &window, [] { postNotification(CommandNames::openCommandPalette); });

    auto palette = std::make_shared<QPointer<SearchPaletteView>>();
    CommandCenter::shared().observe(QString(CommandNames::openCommandPalette), &window, [&window, &library, index, palette](const CommandNotification&) {
        if (*palette && (*palette)->state().isPresented())
            return; // already shown
        const auto documents = [&library] {
            std::optional<QString> current;
            QHash<QString, QString> names;
            if (const auto& document = library.currentDocument()) {
                current = Uuid::canonical(document->id);
                names.insert(*current, document->title);
            }
            // The palette knows every draft of the library, in the catalog's order, not only
            // the recent few: a draft opened long ago is found by its title too. The catalog's
            // title wins over the open document's for a shared id.
            for (const WritingDocument& d : library.documentCatalog())
                names.insert(Uuid::canonical(d.id), d.title);
            return std::pair{current, names};
        };
        auto [current, names] = documents();

        SearchPaletteCallbacks callbacks;
        // The chosen character or event stays in the window's state after the palette has gone.
        QPointer<MainWindowState> windowState;
        if (auto* main = qobject_cast<MainWindow*>(&window))
            windowState = main->appState();
        callbacks.onSelectCharacter = [windowState](const QString& id) {
            if (windowState)
                windowState->setSelectedCharacterId(id);
            postNotification(CommandNames::openProfilesWindow);
        };
        callbacks.onSelectEvent = [windowState](const QString& id) {
            if (windowState)
                windowState->setSelectedEventId(id);
            postNotification(CommandNames::openTimelineWindow);
        };
        callbacks.onNavigateToCharacters = [] { postNotification(CommandNames::openProfilesWindow); };
        callbacks.onNavigateToTimeline = [] { postNotification(CommandNames::openTimelineWindow); };
        callbacks.onNavigateToRelationships = [] { postNotification(CommandNames::openRelationshipsWindow); };
        callbacks.onNavigateToWorldbuilding = [] { postNotification(CommandNames::openWorldbuildingWindow); };
        callbacks.onNavigateToHome = [] { navigateToDestination(NavigationDestination::of(NavigationDestination::Kind::home)); };
        callbacks.onNavigateToRecent = [] { navigateToDestination(NavigationDestination::of(NavigationDestination::Kind::library)); };
        callbacks.onSelectChapter = [palette](const QString&) {
            if (*palette)
                (*palette)->state().setPresented(false);
        };
        callbacks.onSelectScene = callbacks.onSelectChapter;
        callbacks.onOpenDocument = [&window, &library, palette, index](const std::optional<QString>& requested) {
            if (!requested)
                return;
            if (*palette)
                (*palette)->state().setPresented(false);
            // A book's result carries the book's own id: its text is the document it names. A
            // book without a document is asked for by its own id, which no document has.
            const std::optional<QString> id = index->bookDocumentId(*requested).value_or(*requested);
            // The main window opens it in its workspace, once the open draft may be left.
            if (auto* main = qobject_cast<MainWindow*>(&window); main && main->appState()) {
                main->appState()->openManuscriptWorkspace(*id, std::nullopt);
                return;
            }
            // The library ignores the request while it is opening a document, and for the open one.
            QCoro::connect(library.openWorkspaceDocument(*id, std::nullopt), &window, [](bool) {});
        };
        auto* state = new SearchPaletteState(*index, library.documentCatalog(), current, names, std::move(callbacks));
        *palette = new SearchPaletteView(state, &window);
        // Opened while the lists were still being read, or the library changed meanwhile: the
        // start page follows, the results stay until the text changes.
        const auto follow = [&library, state, documents] {
            auto [current, names] = documents();
            state->setDocuments(library.documentCatalog(), current, std::move(names));
        };
        QObject::connect(&library, &DocumentManager::documentCatalogChanged, state, follow);
        QObject::connect(&library, &DocumentManager::currentDocumentChanged, state, follow);
    });
    return index;
}

} // namespace mirefell
