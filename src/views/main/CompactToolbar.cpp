/*
 * Lays out a single row of buttons around a title, with a line below, and turns clicks into calls
 * or signals on the shared MainWindowState. The assistant button differs: it emits this widget's
 * own signal, and its look changes only through setShowingAIPanel(). The add menu is built once,
 * while the navigation menu is emptied and filled again at each opening. refresh() brings the
 * title and the export button up to date from the state.
 */
#include "views/main/CompactToolbar.h"

#include "services/windows/WindowScenes.h"

#include "models/writing/WritingSeries.h"
#include "platform/Uuid.h"
#include "services/library/DocumentManager.h"
#include "theme/AppAccessibility.h"
#include "theme/AppTheme.h"
#include "views/components/DividerLine.h"
#include "theme/SymbolIcon.h"
#include "views/main/ExportStatusRow.h"
#include "viewmodels/MainWindowSeries.h"
#include "viewmodels/MainWindowState.h"
#include "views/components/MenuText.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace mirefell {

using Kind = NavigationDestination::Kind;

namespace {

// The button shows only its icon, so the label reaches the user through the tooltip and the
// accessible name, and the hint through the accessible description. An 18-pixel icon in the
// 32-pixel minimum leaves 7 pixels on each side.
QToolButton* barButton(const char* symbol, const QString& label, const QString& hint, const QString& name,
                       QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(SymbolIcon::icon(QString::fromLatin1(symbol)));
    button->setIconSize(QSize(18, 18));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setText(label);
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setAccessibleDescription(hint);
    button->setAutoRaise(true);
    // A tool button takes focus only by Tab unless told otherwise; this lets a click focus it too.
    button->setFocusPolicy(Qt::StrongFocus);
    button->setMinimumSize(32, 32);
    return button;
}

// The menu owns the action, so clearing or deleting the menu also ends the connection. The action
// is returned so that a caller can disable it.
QAction* entry(QMenu& menu, const char* symbol, const QString& text, std::function<void()> action)
{
    QAction* a = menu.addAction(SymbolIcon::icon(QString::fromLatin1(symbol)), menuText(text));
    QObject::connect(a, &QAction::triggered, &menu, [action = std::move(action)] { action(); });
    return a;
}

} // namespace

// The order matters: setShowingAIPanel() needs the assistant button, and refresh() needs the title
// and the export button, so each is called only after those exist.
CompactToolbar::CompactToolbar(MainWindowState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("CompactToolbar"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 6, 8, 6);
    bar->setSpacing(4);
    column->addLayout(bar);

    MainWindowState* s = &m_state;
    m_navigation = barButton("line.3.horizontal", AppAccessibility::compactNavigationLabel(), AppAccessibility::compactNavigationHint(),
                             QStringLiteral("compactNavigation"), this);
    // One press opens the menu at once; with the default mode it would open only after the button
    // is held down.
    m_navigation->setPopupMode(QToolButton::InstantPopup);
    m_navigationMenu = new QMenu(m_navigation);
    m_navigationMenu->setObjectName(QStringLiteral("compactNavigationMenu"));
    // Built when it opens, so it shows the series and documents of that moment.
    connect(m_navigationMenu, &QMenu::aboutToShow, this, [this] {
        // Deletes the entries of the last opening. Without this, each opening would add a second
        // set below the first.
        m_navigationMenu->clear();
        fillNavigationMenu(*m_navigationMenu, m_state);
    });
    m_navigation->setMenu(m_navigationMenu);
    bar->addWidget(m_navigation);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("compactTitle"));
    m_title->setFont(AppTheme::Typography::headlineSemibold());
    // Titles are shown letter for letter; otherwise QLabel could take a title that holds tags for
    // rich text.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setMinimumWidth(40);
    // The label's size hint is ignored, so a long title cannot widen the window. The label takes
    // the space the buttons leave, down to 40 pixels, and cuts off the rest.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addSpacing(4);
    bar->addWidget(m_title, 1);

    m_aiAssistant = barButton("message", AppAccessibility::compactAIAssistantLabel(false),
                              tr("Opens or closes the AI Assistant"), QStringLiteral("compactAIAssistant"), this);
    connect(m_aiAssistant, &QToolButton::clicked, this, &CompactToolbar::toggleAIPanelRequested);
    bar->addWidget(m_aiAssistant);
    // Starts the button in its closed look and replaces the plain hint given above with one that
    // also carries the value.
    setShowingAIPanel(false);

    m_export = barButton("square.and.arrow.up", tr("Export"), tr("Opens export options for the active document"),
                         QStringLiteral("compactExport"), this);
    // Replaces the accessible name "Export" set by barButton(); the tooltip keeps the short form.
    m_export->setAccessibleName(tr("Export Document"));
    connect(m_export, &QToolButton::clicked, this, [s] { s->setShowingCompactExportSheet(true); });
    bar->addWidget(m_export);

    m_addDocument = barButton("plus", AppAccessibility::compactAddDocumentLabel(), AppAccessibility::compactAddDocumentHint(),
                              QStringLiteral("compactAddDocument"), this);
    m_addDocument->setPopupMode(QToolButton::InstantPopup);
    auto* addMenu = new QMenu(m_addDocument);
    addMenu->setObjectName(QStringLiteral("compactAddDocumentMenu"));
    // Never disabled here: a request that cannot run now is dropped by the window.
    entry(*addMenu, "doc.badge.plus", tr("New Document"), [s] { s->requestNewDocument(std::nullopt); });
    entry(*addMenu, "folder", tr("Open Document"), [s] { emit s->documentPickerRequested(); });
    m_addDocument->setMenu(addMenu);
    bar->addWidget(m_addDocument);

    m_settings = barButton("gearshape", AppAccessibility::compactSettingsLabel(), AppAccessibility::compactSettingsHint(),
                           QStringLiteral("compactSettings"), this);
    // Checked at the click rather than by disabling the button, so a click during a restore is
    // dropped without a message.
    connect(m_settings, &QToolButton::clicked, this, [s] {
        if (!s->library().isRestoringRevision())
            emit s->settingsRequested();
    });
    bar->addWidget(m_settings);

    auto* line = new DividerLine(Qt::Horizontal, this);
    column->addWidget(line);
    // The status center is shared and outlives this toolbar; passing `this` as the receiver ends
    // the connection when the toolbar is destroyed.
    connect(&ExportStatusCenter::shared(), &ExportStatusCenter::statusChanged, this, &CompactToolbar::refresh);
    refresh();
}

// The tooltip repeats the title because the label may have cut it short.
void CompactToolbar::refresh()
{
    const QString title = m_state.headerTitle();
    m_title->setText(title);
    m_title->setToolTip(title);
    const bool hasDocument = m_state.library().currentDocument().has_value();
    // Offered whenever a document is open; an export already running refuses the next one
    // with a message of its own.
    m_export->setEnabled(hasDocument);
}

// Only redraws the button and emits nothing, so it can answer toggleAIPanelRequested without
// starting another toggle. With `shown` true the icon is filled in the accent colour and the
// description reads "Visible, Opens or closes the AI Assistant".
void CompactToolbar::setShowingAIPanel(bool shown)
{
    m_showingAIPanel = shown;
    const QString label = AppAccessibility::compactAIAssistantLabel(shown);
    m_aiAssistant->setIcon(shown ? SymbolIcon::icon(u"message.fill", AppTheme::Colors::accent) : SymbolIcon::icon(u"message"));
    m_aiAssistant->setText(label);
    m_aiAssistant->setToolTip(label);
    m_aiAssistant->setAccessibleName(label);
    // The value ("Visible" or "Hidden") rides with the hint: a tool button has no value of its own.
    m_aiAssistant->setAccessibleDescription(AppAccessibility::compactAIAssistantValue(shown) + QStringLiteral(", ")
                                            + tr("Opens or closes the AI Assistant"));
}

// Appends to `menu` without clearing it, so the caller must empty it first. The entries keep a
// pointer to `state`, which must outlive them.
void CompactToolbar::fillNavigationMenu(QMenu& menu, MainWindowState& state)
{
    MainWindowState* s = &state;
    const auto go = [s](Kind kind) { return [s, kind] { s->handleNavigation(NavigationDestination::of(kind)); }; };
    entry(menu, "house", tr("Home"), go(Kind::home));
    entry(menu, "clock", tr("Library"), go(Kind::library));

    menu.addSection(tr("Series"));
    const std::vector<WritingSeries*> all = state.allSeries();
    // Deleted series are left out of the count, which decides two things below: whether the
    // section offers only "Create Series", and whether the shown series are all there are.
    std::size_t seriesCount = 0;
    for (WritingSeries* series : all)
        if (!series->isDeleted())
            ++seriesCount;
    const auto createSeries = [s] { s->series().setShowingCreateSeriesSheet(true); };
    if (seriesCount == 0) {
        entry(menu, "plus.circle", tr("Create Series"), createSeries);
    } else {
        const std::vector<WritingSeries*> shown = state.series().compactMenuSeries();
        for (WritingSeries* series : shown) {
            // The handler keeps the id rather than the pointer, so it does not depend on the
            // series object still existing when the entry is chosen.
            const QString id = series->id();
            // entry() shows the author's "&" as it stands.
            entry(menu, "books.vertical", series->title(), [s, id] { s->handleNavigation(NavigationDestination::series(id)); });
        }
        // With 5 series left and 3 shown, 3 < 5 adds this entry, which leads to Home; with all 5
        // shown it is left out.
        if (shown.size() < seriesCount)
            entry(menu, "ellipsis.circle", tr("View All Series"), go(Kind::home));
        entry(menu, "plus.circle", tr("New Series"), createSeries);
    }

    menu.addSection(tr("Documents"));
    // Can be disabled here because the menu is filled at each opening, so the answer is current.
    // The add menu is built once and would keep an old one.
    entry(menu, "plus", tr("New Document"), [s] { s->requestNewDocument(std::nullopt); })
        ->setEnabled(state.canCreateDocuments());
    // With a document open, both draft entries are left out. Without one, "Open Draft" is always
    // there, and "Continue Last Draft" only if a recent document is found.
    if (!state.library().currentDocument()) {
        if (const auto recent = state.mostRecentPlaceholderDocument()) {
            // Copied out because `recent` ends with this block, long before the entry can be
            // chosen.
            const QString id = Uuid::canonical(recent->id);
            const QString title = recent->title;
            entry(menu, "arrow.clockwise", tr("Continue Last Draft"),
                  [s, id, title] { s->openManuscriptWorkspace(id, title); });
        }
        entry(menu, "folder", tr("Open Draft"), [s] { emit s->documentPickerRequested(); });
    }

    // The story-bible tools with content, usable while a draft is open.
    bool bible = false;
    for (const auto& [symbol, scene] : {std::pair{"person.3", WindowScenes::profiles},
                                        std::pair{"calendar.day.timeline.left", WindowScenes::timeline},
                                        std::pair{"point.3.connected.trianglepath.dotted", WindowScenes::relationships},
                                        std::pair{"globe.europe.africa.fill", WindowScenes::worldbuilding}}) {
        if (!WindowScenes::hasContent(scene))
            continue;
        // The first tool with content adds the heading and sets the flag. If only the timeline and
        // worldbuilding have content, the timeline adds it and worldbuilding finds the flag set;
        // if none has, no empty section appears.
        if (!std::exchange(bible, true))
            menu.addSection(tr("Mirefell"));
        entry(menu, symbol, WindowScenes::find(scene)->title, [s, scene = scene] { s->openMirefellWindow(scene); })
            ->setEnabled(state.library().currentDocument().has_value());
    }
}

} // namespace mirefell
