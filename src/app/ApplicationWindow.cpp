#include "app/ApplicationWindow.h"
#include "platform/AppIdentity.h"

#include "app/ApplicationDelegate.h"
#include "app/ApplicationEntry.h"
#include "app/BlockedWindowKeyboard.h"
#include "app/ControlKeyMonitor.h"
#include "app/MainWindow.h"
#include "app/RecoveryOffer.h"
#include "app/SearchPaletteHost.h"
#include "app/StoryBibleWindows.h"
#include "app/ToolWindowHost.h"
#include "app/TestimonialPromptScheduler.h"
#include "app/UnsavedChangesAlert.h"
#include "platform/Settings.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/library/DocumentManager.h"
#include "services/proofreading/AIGrammarService.h"
#include "services/proofreading/AISpellingService.h"
#include "viewmodels/AISetupSession.h"
#include "viewmodels/LibraryViewState.h"
#include "viewmodels/MainWindowState.h"
#include "views/editor/EditorPanelView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

#include <memory>
#include <utility>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>

namespace mirefell {

void ApplicationWindow::setParagraphIndex(ParagraphIndexDatabase* index)
{
    m_window->setParagraphIndex(index);
}

bool ApplicationWindow::FirstPaintWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && !m_seen) {
        m_seen = true;
        QTimer::singleShot(0, &m_library, [library = &m_library] { library->startLoadingCatalog(); });
    }
    return QObject::eventFilter(watched, event);
}

ApplicationWindow::ApplicationWindow(DocumentManager& library, store::ModelContainer& container,
                                     std::function<void()> quit)
    : m_toolWindowsInstalled(installStoryBibleWindows(container.mainContext())),
      m_window(std::make_unique<MainWindow>(nullptr, &library, &container.mainContext()))
{
    m_delegate = std::make_unique<ApplicationDelegate>(library, *m_window, std::move(quit));
    // With autosave off, every way of leaving the open document (quitting, closing the window,
    // another draft, a new document, an import) asks first; without the question every leave
    // would be refused.
    MainWindow* window = m_window.get();
    library.setUnsavedChangesPrompt([window] {
        return askAboutUnsavedChanges(window,
                                      QObject::tr("Do you want to save the changes to your document before closing?"));
    });
    m_library = &library;
    // The view state the library's screens share, one per library (a library shown again in a
    // new shell keeps its own).
    if (!LibraryViewState::of(library))
        new LibraryViewState(library);
    m_entry = std::make_unique<ApplicationEntry>(library, container, *m_window, *m_delegate);
    ControlKeyMonitor::shared().install();
    BlockedWindowKeyboard::install();
    store::ModelContext& context = container.mainContext();
    // The editor panels' AI spelling and grammar checks, over this store's AI settings.
    AIGrammarService::shared().setModelContext(&context);
    AISpellingService::shared().setModelContext(&context);
    EditorPanelView::setAIServices(&AISpellingService::shared(), &AIGrammarService::shared());
    AISetupDependencies::setApplicationContext(&context); // the AI settings page and the setup wizard
    installTestimonialPrompt(*m_window, library);
    installSearchPalette(*m_window, library, context);
    // A write of the records that fails (a full disk, a damaged file) keeps the changes pending
    // for the next try; the author hears of it, in the window's banner for library failures.
    // Whoever asked for the save (the autosave, a sheet, a service), the author is told once,
    // and again only after a save has gone through since.
    auto told = std::make_shared<bool>(false);
    QObject::connect(&context, &store::ModelContext::didSave, &library, [told] { *told = false; });
    // A caller may put its changes back once its save is refused (a transfer, a duplication), so
    // the text is chosen after the caller has finished: a retry is promised only while changes
    // are still pending.
    QObject::connect(&context, &store::ModelContext::saveFailed, &library,
                     [&library, &context, told](const store::StoreError& error) {
                         if (std::exchange(*told, true))
                             return;
                         const QString shownBefore = library.showError() ? library.errorMessage() : QString();
                         QTimer::singleShot(0, &library, [&library, &context, error, shownBefore] {
                             const char* const where = "mirefell::ApplicationWindow";
                             const bool pending = context.hasChanges();
                             // A caller that put its changes back and said why in its own words
                             // has told the author already.
                             if (!pending && library.showError() && library.errorMessage() != shownBefore)
                                 return;
                             const QString folder = QDir::toNativeSeparators(AppIdentity::dataDirectory());
                             QString what;
                             if (error.diskFull && pending)
                                 what = QCoreApplication::translate(where,
                                                                    "Your latest changes could not be saved because the "
                                                                    "disk is full. Free some space on the disk that holds "
                                                                    "%1; Mirefell will save them with your next change.")
                                            .arg(folder);
                             else if (error.diskFull)
                                 what = QCoreApplication::translate(where,
                                                                    "Your latest changes could not be saved because the "
                                                                    "disk is full. Free some space on the disk that holds "
                                                                    "%1.")
                                            .arg(folder);
                             else if (pending)
                                 what = QCoreApplication::translate(where,
                                                                    "Your latest changes could not be saved. Mirefell will "
                                                                    "try again with your next change.");
                             else
                                 what = QCoreApplication::translate(where, "Your latest changes could not be saved.");
                             library.showErrorMessage(what + QStringLiteral("\n\n") + error.description(),
                                                      DocumentManager::FailureKind::unsavedChanges);
                         });
                     });
    if (MainWindowState* state = m_window->appState()) {
        QObject::connect(state, &MainWindowState::documentPickerRequested, m_entry.get(), &ApplicationEntry::showImportDialog);
        QObject::connect(state, &MainWindowState::mirefellWindowRequested, m_window.get(),
                         [](const QString& scene, const QString& scope) { ToolWindowHost::shared().open(scene, scope); });
    }
    // A settings file that could not be read is said so once the window is up: what the
    // application did instead, and where the unreadable file was kept.
    const Settings& settings = Settings::standard();
    if (settings.loadIssue() != Settings::LoadIssue::none) {
        const bool restored = settings.loadIssue() == Settings::LoadIssue::restoredFromBackup;
        const QString aside = settings.unreadableCopyPath();
        // Once the window's start-up sheets are up, over the topmost of them (the welcome pages
        // on a first start): a box under a sheet is neither seen nor answered.
        QObject::connect(m_window.get(), &MainWindow::launchPresented, m_window.get(), [window = m_window.get(), restored, aside] {
            const char* const context = "mirefell::ApplicationWindow";
            const QString title = restored ? QCoreApplication::translate(context, "Settings Restored")
                                           : QCoreApplication::translate(context, "Settings Reset");
            const QString text =
                restored ? QCoreApplication::translate(context,
                                                       "The settings file could not be read, so Mirefell went back "
                                                       "to the settings it last saved. Your documents keep their "
                                                       "names.\n\nThe unreadable file was kept at %1.")
                               .arg(aside)
                         : QCoreApplication::translate(context,
                                                       "The settings file could not be read, so Mirefell's settings "
                                                       "were reset to their defaults.\n\nThe unreadable file was "
                                                       "kept at %1.")
                               .arg(aside);
            QWidget* over = window;
            if (QWidget* modal = QApplication::activeModalWidget()) {
                for (QWidget* up = modal; up; up = up->parentWidget())
                    if (up == window)
                        over = modal;
            }
            auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, over);
            box->setObjectName(QStringLiteral("settingsLoadAlert"));
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        }, Qt::SingleShotConnection);
    }
    // Words the last run could not save were kept aside: once the window is up, the author is
    // asked whether to restore them.
    auto* recovery = new RecoveryOffer(library, *m_window, &container.mainContext());
    QTimer::singleShot(0, recovery, &RecoveryOffer::start);
    // A library that loads its catalog in the background starts once the window has painted
    // its first frame, so the window appears without waiting for it.
    m_firstPaint = std::make_unique<FirstPaintWatch>(library);
    m_window->installEventFilter(m_firstPaint.get());
}

ApplicationWindow::~ApplicationWindow()
{
    // The question belongs to this window; a library that outlives it asks nothing.
    m_library->setUnsavedChangesPrompt({});
    // The tool windows show this window's store.
    ToolWindowHost::shared().closeAll();
}

} // namespace mirefell
