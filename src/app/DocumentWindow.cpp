#include "app/DocumentWindow.h"

#include "app/PopOutAssistant.h"
#include "views/components/WindowKeys.h"
#include "views/components/WindowPlacement.h"
#include "app/UnsavedChangesAlert.h"
#include "app/MainWindow.h"

#include "platform/Check.h"
#include "platform/Uuid.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/NavigationDestination.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "services/editor/EditorContentSyncBarrier.h"
#include "services/library/DocumentManager.h"
#include "services/library/OpenDocumentRegistry.h"
#include "services/story/ManuscriptLinkingService.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "services/variant/SoftwareUpdater.h"
#include "services/windows/DocumentWindowSession.h"
#include "services/windows/PopOutDocumentBinding.h"
#include "theme/AccessibilitySettings.h"
#include "theme/AppTheme.h"
#include "theme/ThemeLabel.h"
#include "theme/SymbolIcon.h"
#include "views/components/ErrorBanner.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/editor/SaveStatusView.h"
#include "views/export/DocumentNameSheet.h"
#include "views/home/HomeComponents.h"
#include "views/main/FooterBar.h"
#include "viewmodels/MainWindowState.h"

#include <cmath>
#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QToolButton>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QFrame>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace mirefell {

namespace {

QList<QPointer<DocumentWindow>>& windows()
{
    static QList<QPointer<DocumentWindow>> list;
    return list;
}

constexpr int maximumSectionPickerWidth = 240;

// The header's title with the pencil after it, 6 apart, as one button that renames.
class TitlePencilButton : public QToolButton {
public:
    static constexpr int spacing = 6;
    static constexpr int margin = 2;

    using QToolButton::QToolButton;

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        const int width = metrics.horizontalAdvance(text()) + spacing + iconSize().width() + 2 * margin;
        const int height = std::max(metrics.height(), iconSize().height()) + 2 * margin;
        return {width, height};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Where the pencil is drawn: `spacing` after the title's last glyph box.
    QRect pencilRect() const
    {
        const int x = margin + QFontMetrics(font()).horizontalAdvance(text()) + spacing;
        return {x, (height() - iconSize().height()) / 2, iconSize().width(), iconSize().height()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (isDown() || underMouse() || hasFocus()) {
            QStyleOptionToolButton option;
            initStyleOption(&option);
            option.state |= QStyle::State_AutoRaise;
            style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, this);
        }
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::ButtonText));
        const QRect textRect(margin, 0, QFontMetrics(font()).horizontalAdvance(text()), height());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
        icon().paint(&painter, pencilRect());
    }
};

// Tells when the author puts the editor to use: a key typed or the mouse pressed in it, or the
// keyboard focus moved into it by the author (not restored by the window's activation).
class PopOutEditorUseWatch : public QObject {
public:
    PopOutEditorUseWatch(QWidget* screen, std::function<void()> used, QObject* parent)
        : QObject(parent), m_screen(screen), m_used(std::move(used))
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::KeyPress && type != QEvent::FocusIn)
            return false;
        if (type == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
                return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && m_screen && (widget == m_screen || m_screen->isAncestorOf(widget)))
            m_used();
        return false;
    }

private:
    QPointer<QWidget> m_screen;
    std::function<void()> m_used;
};

// The header's Save (Ctrl+S) and Save As... (Ctrl+Shift+S) keys, pressed anywhere in the pop-out
// window, act on that window's own session. The menu bar's Save and Save As serve every window
// with the same keys and reach the editor last used, which may be another window's: the key is
// claimed here (the shortcut override) before the menu's shortcut could take it.
class PopOutSaveKeys : public QObject {
public:
    PopOutSaveKeys(QWidget* window, std::function<void()> save, std::function<void()> saveAs)
        : QObject(window), m_window(window), m_save(std::move(save)), m_saveAs(std::move(saveAs))
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !m_window || widget->window() != m_window)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeyCombination pressed = key->keyCombination();
        const bool save = pressed == QKeyCombination(Qt::ControlModifier, Qt::Key_S);
        const bool saveAs = pressed == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_S);
        if (!save && !saveAs)
            return false;
        key->accept();
        if (type == QEvent::KeyPress && !key->isAutoRepeat())
            (save ? m_save : m_saveAs)();
        return true;
    }

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_save;
    std::function<void()> m_saveAs;
};

} // namespace

DocumentWindow::DocumentWindow(DocumentManager& library, const QString& documentID, QWidget* parent)
    : QWidget(parent, Qt::Window), m_library(library), m_documentID(documentID)
{
    setObjectName(QStringLiteral("DocumentWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(defaultWidth, defaultHeight);
    // Closed like every other window of the application; its close asks about unsaved work.
    WindowKeys::closeOnCtrlW(this);
    // In the centre of the screen of the window it was opened from, whole on that screen.
    WindowPlacement::centreOnScreen(this, QApplication::activeWindow());
    windows().append(this);
    if (const auto document = m_library.document(documentID)) {
        m_documentID = Uuid::canonical(document->id);
        m_session = new DocumentWindowSession(*document, &m_library, QString(), this);
        m_session->setUnsavedChangesPrompt([this] {
            return askAboutUnsavedChanges(
                this, tr("Do you want to save the changes to this pop-out document before closing?"));
        });
        buildContent();
    } else {
        buildUnavailable();
    }
}

DocumentWindow::~DocumentWindow()
{
    detach();
    windows().removeAll(this);
}

QList<DocumentWindow*> DocumentWindow::openWindows()
{
    QList<DocumentWindow*> open;
    for (const QPointer<DocumentWindow>& w : std::as_const(windows())) {
        if (w && !w->m_closing)
            open << w.data();
    }
    return open;
}

void DocumentWindow::buildUnavailable()
{
    setWindowTitle(tr("Document Unavailable"));
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    auto* symbol = new QLabel(this);
    SymbolIcon::showOnLabel(symbol, u"doc.badge.questionmark", 32, AppTheme::Colors::textTertiary);
    symbol->setAlignment(Qt::AlignCenter);
    column->addWidget(symbol);
    column->addSpacing(12);
    auto* notice = new ThemeLabel(tr("This document could not be opened."), AppTheme::Colors::textSecondary,
                                  AppTheme::Typography::body(), this);
    notice->setObjectName(QStringLiteral("unavailableNotice"));
    notice->setAlignment(Qt::AlignCenter);
    column->addWidget(notice);
    column->addStretch(1);
}

QWidget* DocumentWindow::buildHeader()
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("documentWindowHeader"));
    header->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_accentBar = new QWidget(header);
    m_accentBar->setFixedHeight(2);
    m_accentBar->setAutoFillBackground(true);
    column->addWidget(m_accentBar);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    auto* titleColumn = new QVBoxLayout;
    titleColumn->setSpacing(4);
    m_titleButton = new TitlePencilButton(header);
    m_titleButton->setObjectName(QStringLiteral("documentTitleButton"));
    m_titleButton->setAutoRaise(true);
    m_titleButton->setFont(AppTheme::Typography::headline());
    // The pencil is the caption's size, in the tertiary colour of the appearance it is drawn in.
    m_titleButton->setIcon(SymbolIcon::icon(u"pencil", AppTheme::Colors::textTertiary));
    const int pencil = QFontMetrics(AppTheme::Typography::caption()).height();
    m_titleButton->setIconSize(QSize(pencil, pencil));
    m_titleButton->setToolTip(tr("Rename"));
    connect(m_titleButton, &QToolButton::clicked, this, &DocumentWindow::beginRename);
    titleColumn->addWidget(m_titleButton, 0, Qt::AlignLeft);
    m_saveStatus = new SaveStatusView(header);
    titleColumn->addWidget(m_saveStatus, 0, Qt::AlignLeft);
    row->addLayout(titleColumn);
    row->addStretch(1);
    // Their keys (Ctrl+S, Ctrl+Shift+S) act on this window wherever its focus is (PopOutSaveKeys).
    m_saveButton = new QPushButton(tr("Save"), header);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setToolTip(tr("Save (Ctrl+S)"));
    connect(m_saveButton, &QAbstractButton::clicked, m_session, &DocumentWindowSession::manualSave);
    row->addWidget(m_saveButton);
    m_saveAsButton = new QPushButton(tr("Save As..."), header);
    m_saveAsButton->setObjectName(QStringLiteral("saveAsButton"));
    m_saveAsButton->setToolTip(tr("Save As (Ctrl+Shift+S)"));
    connect(m_saveAsButton, &QAbstractButton::clicked, m_session, &DocumentWindowSession::saveAs);
    row->addWidget(m_saveAsButton);
    column->addLayout(row);
    return header;
}

void DocumentWindow::buildContent()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = buildHeader();
    column->addWidget(m_header);
    const auto divider = [this] {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        line->setForegroundRole(QPalette::Mid);
        return line;
    };
    column->addWidget(divider());
    m_errorBanner = new ErrorBanner(tr("Error"), this);
    m_errorBanner->setObjectName(QStringLiteral("errorBanner"));
    column->addWidget(m_errorBanner);
    connect(m_errorBanner, &ErrorBanner::closed, this, [this] {
        if (m_session)
            m_session->clearError();
    });

    // The Write / History switch, from the second major version on.
    const auto major = SoftwareUpdater::currentMajorVersion();
    if (major && *major >= 2) {
        auto* switchRow = new QHBoxLayout;
        switchRow->setContentsMargins(12, 8, 12, 8);
        // The two segments share a picker at most 240 wide at the leading edge.
        auto* picker = new QWidget(this);
        picker->setObjectName(QStringLiteral("documentSectionPicker"));
        picker->setMaximumWidth(maximumSectionPickerWidth);
        picker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* segments = new QHBoxLayout(picker);
        segments->setContentsMargins(0, 0, 0, 0);
        switchRow->addWidget(picker, 1);
        // Home's filter buttons: the chosen section reads as chosen in both appearances. They
        // never uncheck themselves, so choosing one clears the other here.
        const auto segment = [this, segments, picker](const QString& title) {
            auto* button = new FilterButton(title, false, picker);
            connect(button, &QAbstractButton::clicked, button, [button] { button->setSelected(true); });
            button->setAccessibleDescription(tr("Document section"));
            button->setSizePolicy(QSizePolicy::Expanding, button->sizePolicy().verticalPolicy());
            segments->addWidget(button, 1);
            return button;
        };
        m_writeSwitch = segment(tr("Write"));
        m_historySwitch = segment(tr("History"));
        m_writeSwitch->setChecked(true);
        for (auto [chosen, other] : {std::pair{m_writeSwitch, m_historySwitch}, std::pair{m_historySwitch, m_writeSwitch}})
            connect(chosen, &QAbstractButton::toggled, other, [other](bool on) {
                if (on)
                    other->setChecked(false);
            });
        m_historySwitch->setObjectName(QStringLiteral("historySwitch"));
        switchRow->addStretch(0);
        column->addLayout(switchRow);
        connect(m_historySwitch, &QAbstractButton::toggled, this, &DocumentWindow::setShowsHistory);
        column->addWidget(divider());
    }

    DocumentWindowSession* session = m_session;
    DocumentEditorInputs inputs;
    inputs.documentID = m_documentID;
    inputs.documentTitle = session->document().title;
    inputs.editorScopeID = session->editorScopeID();
    inputs.document = new PopOutDocumentBinding(*session, this);
    // The story checks and the refinement read the story bible of the window's library.
    inputs.storyContext = [lib = &m_library] { return lib->modelContext(); };
    m_screen = new DocumentEditorView(std::move(inputs), this);
    column->addWidget(m_screen, 1);
    connect(m_screen, &DocumentEditorView::historyCloseRequested, this, [this] { setShowsHistory(false); });
    m_assistant = new PopOutAssistant(m_library, m_documentID, session->editorScopeID(), *m_screen, *this);

    m_footer = new FooterBar(this); // draws its own top rule
    m_footer->setObjectName(QStringLiteral("documentWindowFooter"));
    column->addWidget(m_footer);

    connect(session, &DocumentWindowSession::documentChanged, this, &DocumentWindow::refreshPresentation);
    connect(session, &DocumentWindowSession::hasUnsavedChangesChanged, this, [this] {
        m_screen->setHasUncommittedChanges(m_session->hasUnsavedChanges());
        refreshPresentation();
    });
    connect(session, &DocumentWindowSession::isRestoringRevisionChanged, this, [this] {
        m_screen->setRestoringRevision(m_session->isRestoringRevision());
        if (m_historySwitch)
            m_historySwitch->setEnabled(!m_session->isRestoringRevision());
        if (m_writeSwitch)
            m_writeSwitch->setEnabled(!m_session->isRestoringRevision());
        refreshPresentation();
    });
    connect(session, &DocumentWindowSession::saveStatusChanged, this,
            [this] {
                m_saveStatus->setStatus(m_session->saveStatus());
                refreshFooter();
            });
    connect(session, &DocumentWindowSession::statsChanged, this, [this] {
        refreshFooter();
        m_footer->countText(m_session->document().content.string());
    });
    connect(&session->openDocument(), &OpenDocument::pageFiguresChanged, this, &DocumentWindow::refreshFooter);
    connect(session, &DocumentWindowSession::errorMessageChanged, this, &DocumentWindow::refreshError);
    // Clicking or typing in this window's editor (or tabbing into it) makes it the active one.
    // The window becoming the key window does not: the focus it gives back to its editor then
    // leaves the active editor as it was.
    qApp->installEventFilter(new PopOutEditorUseWatch(m_screen, [this] {
        if (m_session)
            ActiveDocumentEditorScopeStore::shared().activate(m_session->editorScopeID());
    }, this));
    qApp->installEventFilter(new PopOutSaveKeys(this, [this] {
        if (m_session)
            m_session->manualSave();
    }, [this] {
        if (m_session)
            m_session->saveAs();
    }));
    m_saveStatus->setStatus(session->saveStatus());
    refreshPresentation();
    refreshError();
    refreshFooter();
    m_footer->countText(session->document().content.string());
    refreshHeaderLook();
}

void DocumentWindow::refreshPresentation()
{
    if (!m_session)
        return;
    const WritingDocument& document = m_session->document();
    setWindowTitle(document.title + QStringLiteral("[*]"));
    setWindowModified(m_session->requiresClosePreparation());
    // The file the document came from, which the window manager and the desktop's recent
    // files can show; a document that has no file yet names none.
    const QUrl file = document.originalFileURL ? *document.originalFileURL : QUrl();
    setWindowFilePath(file.isLocalFile() ? file.toLocalFile() : QString());
    m_titleButton->setText(document.title);
    m_screen->setDocumentTitle(document.title);
}

void DocumentWindow::refreshFooter()
{
    if (!m_session)
        return;
    FooterBar::Figures figures;
    figures.wordCount = m_session->wordCount();
    figures.characterCount = m_session->characterCount();
    figures.saveStatus = m_session->saveStatus();
    const OpenDocument& document = m_session->openDocument();
    if (const auto pages = document.actualPageCount())
        figures.actualPageCount = *pages;
    figures.zoomLevel = document.zoomLevel();
    m_footer->setFigures(figures);
}

void DocumentWindow::refreshHeaderLook()
{
    if (!m_header)
        return;
    // The key window's header carries the accent: a bar on top and a light tint. In between
    // (while the look eases from one to the other) every colour is the same share of the way.
    const double t = m_headerEmphasis;
    const QColor base = AppTheme::Colors::backgroundSecondary.resolve(this);
    const QColor tinted = Contrast::composite(AppTheme::Colors::accentBackground.withOpacity(0.45 * t).resolve(this), base);
    QPalette header = m_header->palette();
    header.setColor(QPalette::Window, tinted);
    m_header->setPalette(header);
    QPalette bar = m_accentBar->palette();
    bar.setColor(QPalette::Window, Contrast::composite(AppTheme::Colors::accent.withOpacity(0.85 * t).resolve(this), tinted));
    m_accentBar->setPalette(bar);
    // Both title colours as they show on the header (the secondary one is translucent), then the
    // same share of the way from one to the other.
    const QColor secondary = Contrast::composite(AppTheme::Colors::textSecondary.resolve(this), tinted);
    const QColor primary = Contrast::composite(AppTheme::Colors::textPrimary.resolve(this), tinted);
    const auto between = [t](int from, int to) { return int(std::lround(from + (to - from) * t)); };
    QPalette title = m_titleButton->palette();
    title.setColor(QPalette::ButtonText, QColor(between(secondary.red(), primary.red()),
                                                between(secondary.green(), primary.green()),
                                                between(secondary.blue(), primary.blue())));
    m_titleButton->setPalette(title);
    auto* dim = qobject_cast<QGraphicsOpacityEffect*>(m_saveStatus->graphicsEffect());
    if (!dim) {
        dim = new QGraphicsOpacityEffect(m_saveStatus);
        m_saveStatus->setGraphicsEffect(dim);
    }
    dim->setOpacity(0.78 + 0.22 * t);
}

void DocumentWindow::easeHeaderLook()
{
    const double target = m_isWindowActive ? 1.0 : 0.0;
    if (!m_headerAnimation) {
        m_headerAnimation = new QVariantAnimation(this);
        m_headerAnimation->setObjectName(QStringLiteral("headerLookAnimation"));
        m_headerAnimation->setDuration(headerEaseMilliseconds);
        m_headerAnimation->setEasingCurve(QEasingCurve::InOutQuad);
        connect(m_headerAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_headerEmphasis = value.toDouble();
            refreshHeaderLook();
        });
    }
    m_headerAnimation->stop();
    // With reduce motion, or while nobody can see it, the header takes its new look at once.
    if (AccessibilitySettings::shared().reduceMotion() || !isVisible() || m_headerEmphasis == target) {
        m_headerEmphasis = target;
        refreshHeaderLook();
        return;
    }
    // From wherever an earlier change left it, so a quick back-and-forth never jumps.
    m_headerAnimation->setStartValue(m_headerEmphasis);
    m_headerAnimation->setEndValue(target);
    m_headerAnimation->start();
}

void DocumentWindow::refreshError()
{
    if (!m_session || !m_errorBanner)
        return;
    // A failure that arrives while the author types must not take a single key from the
    // editor: the banner shows the latest message and moves no focus.
    if (const auto& message = m_session->errorMessage())
        m_errorBanner->showMessage(*message);
    else
        m_errorBanner->hide();
}

void DocumentWindow::setShowsHistory(bool shows)
{
    if (!m_screen || m_screen->showsHistory() == shows)
        return;
    if (shows) {
        if (m_session->isRestoringRevision())
            return;
        // The history compares against the saved draft: the held-back typing goes in first.
        EditorContentSyncBarrier::flushPendingSync(m_session->editorScopeID(), m_library.commands());
        m_screen->setHasUncommittedChanges(m_session->hasUnsavedChanges());
    }
    m_screen->setShowsHistory(shows);
    if (m_historySwitch && m_historySwitch->isChecked() != shows)
        (shows ? m_historySwitch : m_writeSwitch)->setChecked(true);
}

void DocumentWindow::beginRename()
{
    if (!m_session)
        return;
    QPointer<DocumentWindowSession> session(m_session);
    auto* sheet = new DocumentNameSheet(DocumentNameSheet::Purpose::rename(), m_session->document().title,
                                        [session](const QString& name) {
                                            if (session)
                                                session->renameDocument(name);
                                        },
                                        this);
    sheet->setObjectName(QStringLiteral("renameSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

// ---- window tracking ------------------------------------------------------------------------

void DocumentWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_registered || m_closing)
        return;
    m_registered = true;
    // The library's registry lists the window under its document, and its session as a holder
    // (from the session's start; this lists it again should it have let go meanwhile).
    OpenDocumentRegistry& documents = m_library.openDocuments();
    if (m_session) {
        // Editor commands for "the active editor" reach this window now.
        ActiveDocumentEditorScopeStore::shared().activate(m_session->editorScopeID());
        if (const auto id = Uuid::parse(m_documentID)) {
            // The session edits the document the registry handed it, so the answer is that one.
            OpenDocument& listed = documents.open(*id, m_session->openDocument(), m_session);
            MIREFELL_CHECK(&listed == &m_session->openDocument());
        }
        // The window comes up for writing: its text has the keys, not the first button of its
        // header.
        if (RichTextEditor* editor = m_screen ? m_screen->editor() : nullptr)
            editor->textView()->setFocus(Qt::OtherFocusReason);
    }
    documents.listWindow(m_documentID, this);
}

void DocumentWindow::detach()
{
    if (!m_registered)
        return;
    m_registered = false;
    OpenDocumentRegistry& documents = m_library.openDocuments();
    if (m_session) {
        ActiveDocumentEditorScopeStore::shared().clear(m_session->editorScopeID());
        if (const auto id = Uuid::parse(m_documentID))
            documents.release(*id, m_session);
    }
    documents.unlistWindow(m_documentID, this);
}

void DocumentWindow::closeEvent(QCloseEvent* event)
{
    if (m_allowNextClose || !m_session || !m_session->requiresClosePreparation()) {
        m_allowNextClose = false;
        m_closing = true;
        detach();
        event->accept();
        return;
    }
    // Held back: the session prepares (flush, then save or ask) and the window closes itself
    // when that succeeded.
    event->ignore();
    if (m_preparingClose)
        return; // one preparation at a time; its answer decides
    m_preparingClose = true;
    QPointer<DocumentWindow> self(this);
    m_session->confirmCloseIfNeeded([self](bool mayClose) {
        if (!self)
            return;
        self->m_preparingClose = false;
        if (!mayClose)
            return;
        // Asked again once this close has ended (the answer may come while it still runs).
        QTimer::singleShot(0, self, [self] {
            if (!self)
                return;
            self->m_allowNextClose = true;
            self->close();
        });
    });
}

void DocumentWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        reportKeyWindow(isActiveWindow());
    // The header's colours are set for the appearance they were made in: a switch of
    // appearance makes them again.
    if (event->type() == QEvent::PaletteChange)
        refreshHeaderLook();
}

void DocumentWindow::reportKeyWindow(bool isKey)
{
    if (m_lastReportedKeyWindowState == isKey)
        return;
    m_lastReportedKeyWindowState = isKey;
    // Delivered after the current event; a delivery a later change overtook is dropped.
    QPointer<DocumentWindow> self(this);
    QTimer::singleShot(0, this, [self, isKey] {
        if (!self || self->m_lastReportedKeyWindowState != isKey)
            return;
        self->m_isWindowActive = isKey;
        self->easeHeaderLook();
    });
}

// ---- opening ----------------------------------------------------------------------------------

DocumentWindow* DocumentWindow::open(DocumentManager& library, const QString& documentID, [[maybe_unused]] QMainWindow* mainWindow)
{
    const auto id = Uuid::parse(documentID);
    const QString key = id ? Uuid::canonical(*id) : documentID;
    // The main window's open document stays open there: the pop-out window edits the same
    // OpenDocument (one object per document, so the two views never overwrite each other), once
    // the main editor has handed over what it still holds.
    if (id && library.openDocuments().holders(*id).contains(&library))
        library.flushOpenEditor();
    if (library.openDocuments().focusWindow(key))
        return qobject_cast<DocumentWindow*>(library.openDocuments().window(key));
    auto* window = new DocumentWindow(library, key);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

DocumentWindow* DocumentWindow::createNewPopOutDocument(DocumentManager& library, WritingSeries& series,
                                                        store::ModelContext& context, QMainWindow* mainWindow)
{
    // The main window's open document is not touched: nothing there is left or replaced.
    const WritingDocument created = library.createDocument(QObject::tr("Untitled"), false);
    // A book that cannot join its series opens all the same, as a standalone draft.
    (void)story::ManuscriptLinkingService::attach(created, series, context);
    return open(library, Uuid::canonical(created.id), mainWindow);
}

void DocumentWindow::install(DocumentManager& library, QMainWindow& mainWindow, store::ModelContext* context)
{
    // The library hands out one open document per id; a document a pop-out window edits is
    // neither opened nor restored in the main window, which brings that window forward instead,
    // and a second request for a document brings its window (or its notice) forward.
    library.openDocuments().setRaise([](QObject* holderOrWindow) {
        for (QObject* up = holderOrWindow; up; up = up->parent()) {
            if (auto* widget = qobject_cast<QWidget*>(up)) {
                WindowPlacement::bringToFront(widget->window());
                return;
            }
        }
    });

    QPointer<QMainWindow> main(&mainWindow);
    QPointer<store::ModelContext> records(context);
    DocumentManager* lib = &library;
    CommandCenter& commands = library.commands();
    // No window opens while a revision is being restored into the open document, nor for a
    // document the library does not know.
    commands.observe(CommandNames::openDocumentInPopOutWindow, &mainWindow, [lib, main](const CommandNotification& n) {
        if (lib->isRestoringRevision())
            return;
        const QVariant id = n.value(QStringLiteral("documentID"));
        if (id.typeId() != QMetaType::QString)
            return;
        const QVariant title = n.value(QStringLiteral("preferredTitle"));
        const std::optional<QString> preferredTitle =
            title.typeId() == QMetaType::QString ? std::optional<QString>(title.toString()) : std::nullopt;
        if (!lib->document(id.toString(), preferredTitle))
            return;
        open(*lib, id.toString(), main);
    });
    // A new document of the library that the main window does not open. Neither command makes
    // one while a revision is being restored, and a series id that names no series is ignored.
    const auto startUntitled = [lib, main, records](const std::optional<QString>& seriesID) {
        if (lib->isRestoringRevision())
            return;
        if (!seriesID) {
            open(*lib, Uuid::canonical(lib->createDocument(QObject::tr("Untitled"), false).id), main);
            return;
        }
        if (!records)
            return;
        if (auto fetched = records->fetch<WritingSeries>())
            for (WritingSeries* candidate : *fetched)
                if (candidate->id() == *seriesID) {
                    createNewPopOutDocument(*lib, *candidate, *records, main);
                    return;
                }
    };
    commands.observe(CommandNames::newPopOutDocument, &mainWindow,
                     [startUntitled](const CommandNotification&) { startUntitled(std::nullopt); });
    commands.observe(CommandNames::newPopOutDocumentInSeries, &mainWindow, [startUntitled](const CommandNotification& n) {
        const QVariant series = n.value(QStringLiteral("seriesID"));
        if (series.typeId() == QMetaType::QString)
            startUntitled(series.toString());
    });
}

} // namespace mirefell
