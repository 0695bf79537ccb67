#include "app/MainWindow.h"
#include "app/DocumentWindow.h"
#include "app/ExportMenus.h"
#include "app/MenuCommands.h"
#include "platform/spelling/SpellChecker.h"

#include "platform/Settings.h"
#include "views/settings/SettingsContainerView.h"
#include "platform/store/ModelContext.h"
#include "services/assets/WorkspaceAssetStore.h"
#include "services/CommandCenter.h"
#include "viewmodels/OnboardingManager.h"
#include "views/export/DocumentNameSheet.h"
#include "views/home/SeriesSheets.h"
#include "viewmodels/MainWindowPassageNavigation.h"
#include "viewmodels/MainWindowSeries.h"
#include "viewmodels/MainWindowState.h"
#include "views/main/MainContentView.h"
#include "views/main/HeaderBar.h"
#include "views/main/MainShellView.h"
#include "viewmodels/chat/AIChatCoordinator.h"
#include "viewmodels/chat/MainAIChatState.h"
#include "views/ai/AIChatWindowView.h"
#include "views/export/DocumentExportSheet.h"
#include "views/onboarding/WelcomeOnboardingView.h"
#include "views/ai/AISetupWizardView.h"
#include "models/writing/WritingSeries.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/DocumentEditorView.h"
#include "views/components/WindowPlacement.h"
#include "services/export/PDFExportService.h"
#include "services/library/DocumentManager.h"
#include "platform/preferences/WindowPreferences.h"
#include "services/library/LibraryExporter.h"
#include "theme/AppAccessibility.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QSplitter>
#include <QTimer>

#include <utility>

namespace mirefell {

MainWindow::MainWindow(QWidget* parent, DocumentManager* library, store::ModelContext* context) : QMainWindow(parent)
{
    setWindowTitle(tr("Mirefell"));
    setObjectName(QStringLiteral("MainWindow"));
    resize(1200, 800);

    // The menu bar.
    m_menus = new MenuCommands(*this, library);
    m_quitAction = m_menus->quitAction();
    if (library)
        DocumentWindow::install(*library, *this, context);

    if (library) {
        // The destinations around the document editor screen (paged unless "editorMode" asks
        // for the continuous editor).
        installShell(*library, context);
        // The library's PDF export draws the paginated editor's pages.
        library->exporter().setPdfExporter([](const AttributedString& text, const LibraryExporter::PdfExportRequest& request,
                                   const QString& destination) -> Expected<QString, QString> {
            PDFExportService::ExportOptions options;
            options.title = request.title;
            options.author = request.author;
            options.includePageNumbers = request.includePageNumbers;
            options.includeHeaders = request.includeHeaders;
            options.includeFooters = request.includeFooters;
            options.compressionQuality = request.compressionQuality;
            const auto written = PDFExportService::exportToPDF(text, request.configuration, options, destination);
            if (!written)
                return Unexpected(PDFExportService::description(written.error()));
            return *written;
        });
    }
    // The spelling dictionary is read on a worker now, not at the first check.
    SpellChecker& checker = SpellChecker::shared(); // made here, on the GUI thread
    QThreadPool::globalInstance()->start([&checker] { checker.preload(); });
}

MainWindow::~MainWindow()
{
    if (m_escapeMonitorInstalled)
        qApp->removeEventFilter(this);
}

void MainWindow::setParagraphIndex(ParagraphIndexDatabase* index)
{
    if (m_aiChat)
        m_aiChat->aiChat().setParagraphIndex(index);
}

LibraryDocumentEditor* MainWindow::documentEditor() const
{
    return m_shell ? m_shell->content()->documentEditor() : nullptr;
}

void MainWindow::installShell(DocumentManager& library, store::ModelContext* context)
{
    m_state = new MainWindowState({library, context, Settings::standard(), CommandCenter::shared(),
                                   WorkspaceAssetStore::shared(), &OnboardingManager::shared()},
                                  this);
    m_shell = new MainShellView(*m_state, Settings::standard(), CommandCenter::shared(), this);
    if (context)
        connect(m_state, &MainWindowState::popOutBookRequested, this, [this, &library, context](WritingSeries* series) {
            if (series)
                DocumentWindow::createNewPopOutDocument(library, *series, *context, this);
        });
    setCentralWidget(m_shell);
    // The AI column joins the shell's splitter; one chat coordinator serves the window's life,
    // configured and published each time the window's content appears.
    auto* aiChat = new MainAIChatState(*m_state, Settings::standard(), CommandCenter::shared(), nullptr, this);
    m_aiChat = aiChat;
    // What the chat does on its own (opening a book a reply asked for) is spoken.
    aiChat->aiChat().setAnnouncer([](const QString& message) { AppAccessibility::announce(message); });
    m_shell->content()->setAIChat(aiChat);
    m_shell->setAIChat(aiChat);
    auto chatWindow = std::make_shared<QPointer<AIChatWindowView>>();
    connect(aiChat, &MainAIChatState::aiChatWindowRequested, this, [this, aiChat, chatWindow, &library] {
        if (!*chatWindow) {
            *chatWindow = new AIChatWindowView(m_state->modelContext(), library, aiChat->aiChat().paragraphIndex(),
                                               Settings::standard(), this);
            // At the trailing edge of this window's screen, whole on it.
            WindowPlacement::alongTrailingEdge(*chatWindow, this);
        }
        // A minimised chat window comes back as it was.
        WindowPlacement::bringToFront(*chatWindow);
    });

    connect(m_state, &MainWindowState::newDocumentRequestChanged, this, [this] {
        if (m_state->newDocumentRequest())
            presentNewDocumentSheet();
    });
    MainWindowSeries& series = m_state->series();
    connect(&series, &MainWindowSeries::createSeriesRequested, this, [this] {
        if (!m_state->modelContext()) {
            m_state->series().setShowingCreateSeriesSheet(false);
            return;
        }
        auto* sheet = new CreateSeriesSheet(*m_state->modelContext(), this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        connect(sheet, &QDialog::finished, m_state, [this] { m_state->series().setShowingCreateSeriesSheet(false); });
        sheet->open();
    });
    connect(&series, &MainWindowSeries::editSeriesRequested, this, [this](WritingSeries* series) {
        if (!m_state->modelContext())
            return;
        auto* sheet = new EditSeriesDetailsSheet(*m_state->modelContext(), *series, this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        connect(sheet, &QDialog::finished, m_state, [this] { m_state->series().setEditingSeries(nullptr); });
        sheet->open();
    });
    connect(&series, &MainWindowSeries::seriesDeletionRequested, this, &MainWindow::presentSeriesDeletion);
    connect(m_state, &MainWindowState::settingsRequested, this, [this] { SettingsContainerView::showWindow(this); });
    connect(m_state, &MainWindowState::aiSettingsRequested, this, [this] { SettingsContainerView::showWindow(this); });
    connect(&m_state->launchFlow(), &MainWindowLaunchFlow::aiSetupWizardRequested, this,
            [this, wizard = std::make_shared<QPointer<AISetupWizardView>>()] {
                // Asked for from another window (the settings window), the author is taken back
                // there once the wizard closes; this window comes to the front with the wizard.
                QPointer<QWidget> origin = QApplication::activeWindow();
                if (origin == this || (*wizard && origin == *wizard))
                    origin = nullptr;
                WindowPlacement::bringToFront(this);
                if (*wizard) {
                    (*wizard)->raise();
                    (*wizard)->activateWindow();
                    return;
                }
                *wizard = new AISetupWizardView(this);
                (*wizard)->setAttribute(Qt::WA_DeleteOnClose);
                connect(*wizard, &QDialog::finished, m_state, [this, origin] {
                    QTimer::singleShot(0, m_state, [state = m_state] { state->launchFlow().setShowingAISetupWizard(false); });
                    if (origin && origin->isVisible()) {
                        // Closing the sheet hands the keyboard to this window first.
                        WindowPlacement::bringToFront(origin);
                        QTimer::singleShot(0, origin, [origin] {
                            if (origin && origin->isVisible())
                                WindowPlacement::bringToFront(origin);
                        });
                    }
                });
                (*wizard)->open();
            });
    connect(&m_state->launchFlow(), &MainWindowLaunchFlow::onboardingRequested, this, [this] {
        // "Set Up AI Now" opens the setup wizard once the pages have gone.
        auto setUpAI = std::make_shared<bool>(false);
        auto* welcome = new WelcomeOnboardingView(OnboardingManager::shared(), [setUpAI] { *setUpAI = true; }, this);
        welcome->setAttribute(Qt::WA_DeleteOnClose);
        // Closed without finishing, the pages come back; not while the window itself closes
        // (quitting, or a termination signal closing every window).
        connect(welcome, &QDialog::finished, m_state, [this, setUpAI] {
            QTimer::singleShot(0, this, [this, setUpAI] {
                if (isVisible() && !QCoreApplication::closingDown()) {
                    m_state->launchFlow().setShowingOnboarding(false);
                    if (*setUpAI)
                        m_state->launchFlow().presentAISetupWizard(true);
                } else {
                    m_state->launchFlow().onboardingClosedWithWindow();
                }
            });
        });
        welcome->open();
    });
    connect(m_state, &MainWindowState::focusModeChanged, this, &MainWindow::updateFocusModeEscapeMonitor);
    // The header's export menu and the compact bar's export open the export sheet on the open
    // document (the compact one on EPUB).
    // Both hand the sheet a copy that holds what the author typed a moment ago.
    connect(m_shell->header(), &HeaderBar::exportRequested, this, [this](DocumentExportFormat format) {
        m_state->library().flushOpenEditor();
        if (const auto& current = m_state->library().currentDocument())
            openExportSheet(*this, *current, int(format), m_state->library());
    });
    connect(m_state, &MainWindowState::compactExportSheetRequested, this, [this] {
        m_state->library().flushOpenEditor();
        const auto& current = m_state->library().currentDocument();
        if (!current) {
            m_state->setShowingCompactExportSheet(false);
            return;
        }
        auto* sheet = new DocumentExportSheet(*current, DocumentExportFormat::epub, m_state->assetStore(), this, nullptr,
                                             m_state->modelContext(), &m_state->library());
        sheet->setObjectName(QStringLiteral("compactExportSheet"));
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        connect(sheet, &QDialog::finished, m_state, [this] { m_state->setShowingCompactExportSheet(false); });
        sheet->open();
    });
    connect(&m_state->passages(), &MainWindowPassageNavigation::bringToFrontRequested, this,
            [this] { WindowPlacement::bringToFront(this); });
    connect(m_state, &MainWindowState::bringToFrontRequested, this, [this] { WindowPlacement::bringToFront(this); });

    m_windowStateTimer = new QTimer(this);
    m_windowStateTimer->setSingleShot(true);
    m_windowStateTimer->setInterval(400);
    const auto saveWindowState = [this] {
        WindowPreferences::mainWindowGeometry.setValue(Settings::standard(),
                                                       WindowPlacement::savedGeometry(this).toText());
    };
    connect(m_windowStateTimer, &QTimer::timeout, this, saveWindowState);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this, saveWindowState] {
        if (m_windowStateTimer->isActive()) {
            m_windowStateTimer->stop();
            saveWindowState();
        }
    });
    restoreWindowState();
}

void MainWindow::restoreWindowState()
{
    Settings& settings = Settings::standard();
    // Where the author left it: the same client area, so a window not moved stays put; moved
    // and shrunk only when its frame would not lie inside the screen (saved on a larger
    // screen, or another layout of screens).
    if (const auto saved = WindowPlacement::SavedGeometry::fromText(WindowPreferences::mainWindowGeometry.value(settings))) {
        WindowPlacement::restore(this, *saved);
    } else {
        // The first start: in the middle of the screen, and whole on it, placed before it shows
        // so the welcome pages open centred on it rather than where a window manager puts it later.
        WindowPlacement::centre(this, nullptr);
    }
    // The columns start at the widths their preferences give; a width dragged is this
    // session's only.
}

void MainWindow::scheduleWindowStateSave()
{
    if (m_windowStateTimer && isVisible())
        m_windowStateTimer->start();
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    scheduleWindowStateSave();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    scheduleWindowStateSave();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Each time the window comes back on screen (not when the window system merely restores it
    // from the dock): the start-up tasks, then onboarding when it is due.
    if (!m_state || event->spontaneous())
        return;
    // Back on screen while focus mode is still on, the application-wide Escape is not put back:
    // the window's own Escape (keyPressEvent) ends focus mode until focus mode changes again.
    const bool first = !std::exchange(m_appeared, true);
    QTimer::singleShot(0, this, [this, first] {
        m_state->launchFlow().handleObservedContentAppear();
        if (first)
            emit launchPresented();
    });
}

void MainWindow::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    // Closed (not merely minimised): the other windows' Escape is theirs again; focus mode
    // itself stays as it was.
    if (!event->spontaneous())
        updateFocusModeEscapeMonitor(false);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // The window's exit command: a plain Escape that nothing in the window took ends focus mode.
    const Qt::KeyboardModifiers blocking =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::KeypadModifier;
    if (m_state && m_state->isFocusMode() && event->key() == Qt::Key_Escape && !(event->modifiers() & blocking)) {
        m_state->exitFocusMode();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::presentNewDocumentSheet()
{
    const auto& request = m_state->newDocumentRequest();
    if (!request)
        return;
    MainWindowState* state = m_state;
    // The field starts empty: the purpose's default name is its prompt and what a blank field gives.
    auto* sheet = new DocumentNameSheet(
        request->purpose, QString(), [state](const QString& name) { state->confirmNewDocumentName(name); }, this);
    sheet->setObjectName(QStringLiteral("newDocumentNameSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The document is created only once the sheet has gone.
    connect(sheet, &QObject::destroyed, state, [state] { state->newDocumentSheetClosed(); });
    sheet->open();
}

void MainWindow::presentSeriesDeletion()
{
    WritingSeries* series = m_state->series().pendingSeriesDeletion();
    if (!series)
        return;
    QPointer<MainWindowSeries> guard(&m_state->series());
    openSeriesDeletionConfirmation(
        *this, series->title(),
        [guard] {
            if (guard)
                guard->confirmSeriesDeletion();
        },
        [guard] {
            if (guard)
                guard->setPendingSeriesDeletion(nullptr);
        });
}

void MainWindow::updateFocusModeEscapeMonitor(bool active)
{
    if (active && !m_escapeMonitorInstalled) {
        qApp->installEventFilter(this);
        m_escapeMonitorInstalled = true;
    } else if (!active && m_escapeMonitorInstalled) {
        qApp->removeEventFilter(this);
        m_escapeMonitorInstalled = false;
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Focus mode's Escape watches the key presses of every window of the application: a plain
    // Escape anywhere ends focus mode and goes no further. A modifier (the keypad's included)
    // leaves the key alone.
    const QEvent::Type type = event->type();
    if (m_escapeMonitorInstalled && (type == QEvent::KeyPress || type == QEvent::ShortcutOverride) && m_state) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers blocking = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier
                                               | Qt::MetaModifier | Qt::KeypadModifier;
        if (key->key() == Qt::Key_Escape && !(key->modifiers() & blocking) && !m_state->newDocumentRequest()) {
            // A window's own Escape shortcut (the settings window closes on it) would take the
            // key before it is pressed: claimed here, it comes on as a key press, which ends
            // focus mode and goes no further.
            if (type == QEvent::ShortcutOverride) {
                key->accept();
                return true;
            }
            m_state->exitFocusMode();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace mirefell

