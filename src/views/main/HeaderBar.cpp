/*
 * Builds the toolbar at the top of the main window and keeps it in step with three sources: the
 * inputs the window passes in, the library's open document, save state and error, and the shared
 * export status. The constructor creates the widgets once and connects those sources to refresh(),
 * which recomputes the whole bar from current state, so it can run at any moment and in any
 * number. Clicks leave as signals for the window or act on the library, while filter text leaves
 * as a posted command. The open document's title belongs to no layout of the header and is placed
 * by hand after each refresh, resize and layout request.
 */
#include "views/main/HeaderBar.h"

#include "views/components/LayoutLabelButton.h"

#include "platform/Uuid.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/library/DocumentManager.h"
#include "theme/AppAccessibility.h"
#include "theme/AppStyles.h"
#include "theme/AppTheme.h"
#include "views/components/DividerLine.h"
#include "views/components/ErrorBanner.h"
#include "views/components/FadeVisibility.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "views/editor/SaveStatusView.h"
#include "views/export/DocumentNameSheet.h"
#include "views/main/ExportStatusRow.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirefell {

namespace {

// Makes a flat icon button with an 18 px symbol in a target of at least 28 by 28. The symbol given
// here is a starting value: refresh() replaces it on the buttons whose colour or shape follows a
// state, while the new-document button keeps it.
QToolButton* toolButton(const char* symbol, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(SymbolIcon::icon(QString::fromLatin1(symbol), AppTheme::Colors::textSecondary));
    button->setIconSize(QSize(18, 18));
    button->setAutoRaise(true);
    button->setObjectName(name);
    button->setMinimumSize(28, 28);
    return button;
}

} // namespace

// The filter row's rounded capsule on the secondary background.
class HeaderFilterCapsule : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The colour is resolved on each paint, so a switch of appearance needs no stored brush to be
    // updated. Without NoPen the default pen would draw an outline around the capsule.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::Colors::backgroundSecondary.resolve(this));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

// Widgets come first, then the connections to the library, then the first refresh() and
// refreshError(), because refresh() touches nearly every member without a null check. The header
// keeps references to the library and the command center, so both must outlive it.
HeaderBar::HeaderBar(DocumentManager& library, CommandCenter& commands, QWidget* parent)
    : QWidget(parent), m_library(library), m_commands(commands)
{
    setObjectName(QStringLiteral("HeaderBar"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 6, 8, 6);
    bar->setSpacing(6);
    m_sidebarButton = toolButton("sidebar.left", QStringLiteral("headerSidebarToggle"), this);
    m_sidebarButton->setToolTip(tr("Toggle Sidebar — Ctrl+Alt+S"));
    connect(m_sidebarButton, &QToolButton::clicked, this, &HeaderBar::toggleSidebarRequested);
    bar->addWidget(m_sidebarButton);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("headerTitle"));
    m_title->setFont(AppTheme::Typography::headlineSemibold());
    m_title->setTextFormat(Qt::PlainText);
    bar->addWidget(m_title);

    // The open document's title: a rename button, then its save state. It sits in the middle of
    // the bar (placed in resizeEvent), between the leading and the trailing controls.
    m_documentTitle = new QWidget(this);
    // This widget is a child of the header but is never added to the bar's layout. Its size and
    // position come from placeDocumentTitle() alone.
    m_documentTitle->setObjectName(QStringLiteral("headerDocumentTitle"));
    auto* titleRow = new QHBoxLayout(m_documentTitle);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(8);
    m_renameButton = new LayoutLabelButton(m_documentTitle);
    m_renameButton->setMinimumSize(24, 24);
    m_renameButton->setObjectName(QStringLiteral("headerRenameButton"));
    m_renameButton->setAutoRaise(true);
    // The label: the title, 6 pt before the pencil, 12 pt in from the leading side and, while
    // there is no save state after it, 12 pt from the trailing side.
    m_renameLayout = new QHBoxLayout(m_renameButton);
    m_renameLayout->setContentsMargins(12, 0, 12, 0);
    m_renameLayout->setSpacing(6);
    m_renameTitle = new QLabel(m_renameButton);
    m_renameTitle->setObjectName(QStringLiteral("headerRenameTitle"));
    m_renameTitle->setFont(AppTheme::Typography::headlineSemibold());
    m_renameTitle->setTextFormat(Qt::PlainText);
    // Mouse events over the text go to the button beneath, so the whole label acts as one target.
    m_renameTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_renameLayout->addWidget(m_renameTitle);
    // The pencil at the caption's size; only the title is announced.
    auto* pencil = new SymbolView(QStringLiteral("pencil"), 11, AppTheme::Colors::textSecondary, m_renameButton);
    pencil->setObjectName(QStringLiteral("headerRenamePencil"));
    pencil->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_renameLayout->addWidget(pencil);
    accessibleControlTarget(m_renameButton);
    connect(m_renameButton, &QToolButton::clicked, this, &HeaderBar::rename);
    titleRow->addWidget(m_renameButton);
    auto* divider = new QFrame(m_documentTitle);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(12);
    m_saveDivider = divider;
    titleRow->addWidget(divider);
    m_saveStatus = new SaveStatusView(m_documentTitle);
    m_saveStatus->setObjectName(QStringLiteral("headerSaveStatus"));
    titleRow->addWidget(m_saveStatus);
    m_titleRow = titleRow;
    bar->addStretch(1);
    // Counted after the stretch, so the sidebar button (0), the plain title (1) and the stretch
    // (2) give 3. placeDocumentTitle() takes items below 3 as leading and the rest as trailing; a
    // control added to the left side must be inserted before this line.
    m_leadingEnd = bar->count();

    m_filterButton = toolButton("line.3.horizontal.decrease.circle", QStringLiteral("headerFilterButton"), this);
    connect(m_filterButton, &QToolButton::clicked, this, [this] { setSearching(!m_isSearching); });
    bar->addWidget(m_filterButton);

    m_newButton = toolButton("plus", QStringLiteral("headerNewOrOpen"), this);
    m_newButton->setToolTip(tr("New Document"));
    m_newButton->setAccessibleName(tr("New or Open Document"));
    // A press opens the menu at once, so the button has no clicked handler of its own; its two
    // actions carry the signals.
    m_newButton->setPopupMode(QToolButton::InstantPopup);
    auto* newMenu = new QMenu(m_newButton);
    connect(newMenu->addAction(SymbolIcon::icon(u"doc.badge.plus"), tr("New Document")), &QAction::triggered, this,
            &HeaderBar::newDocumentRequested);
    connect(newMenu->addAction(SymbolIcon::icon(u"folder"), tr("Open Document")), &QAction::triggered, this,
            &HeaderBar::openDocumentRequested);
    m_newButton->setMenu(newMenu);
    bar->addWidget(m_newButton);

    m_exportButton = toolButton("square.and.arrow.up", QStringLiteral("headerExportMenu"), this);
    m_exportButton->setAccessibleName(tr("Export Document"));
    m_exportButton->setPopupMode(QToolButton::InstantPopup);
    auto* exportMenu = new QMenu(m_exportButton);
    // The helper itself lives only as long as the constructor, so the inner lambda copies the
    // format and the header's pointer instead of referring to the helper's parameters.
    const auto entry = [this, exportMenu](const char* symbol, const QString& text, DocumentExportFormat format) {
        connect(exportMenu->addAction(SymbolIcon::icon(QString::fromLatin1(symbol)), text), &QAction::triggered, this,
                [this, format] { emit exportRequested(format); });
    };
    exportMenu->addSection(tr("Start Export"));
    entry("doc.richtext.fill", tr("Word Document..."), DocumentExportFormat::docx);
    entry("doc.text.fill", tr("Submission Manuscript..."), DocumentExportFormat::submissionManuscript);
    entry("doc.fill", tr("PDF..."), DocumentExportFormat::pdf);
    entry("doc.richtext", tr("Rich Text..."), DocumentExportFormat::rtf);
    entry("book.fill", tr("ePUB..."), DocumentExportFormat::epub);
    exportMenu->addSection(tr("More Options"));
    entry("waveform", tr("Audio Narration..."), DocumentExportFormat::audioNarration);
    entry("book.closed.fill", tr("Audiobook..."), DocumentExportFormat::audiobook);
    entry("film.fill", tr("Final Draft..."), DocumentExportFormat::finalDraft);
    entry("square.grid.2x2", tr("All Export Options..."), DocumentExportFormat::docx);
    m_exportButton->setMenu(exportMenu);
    bar->addWidget(m_exportButton);

    m_focusButton = toolButton("viewfinder", QStringLiteral("headerFocusButton"), this);
    connect(m_focusButton, &QToolButton::clicked, this, [this] {
        // The availability is read at the moment of the click, from the latest inputs, in addition
        // to the enabled state that refresh() sets.
        if (m_inputs.isFocusModeAvailable)
            emit toggleFocusModeRequested();
    });
    bar->addWidget(m_focusButton);

    m_aiButton = toolButton("message", QStringLiteral("headerAIButton"), this);
    // A tool button shows only its icon by default, so this text is not drawn; refresh() sets the
    // name that is announced.
    m_aiButton->setText(tr("AI Assistant"));
    m_aiButton->setToolTip(tr("Toggle AI Assistant — Ctrl+Alt+K"));
    connect(m_aiButton, &QToolButton::clicked, this, &HeaderBar::toggleAIPanelRequested);
    bar->addWidget(m_aiButton);
    column->addLayout(bar);
    // Until this assignment m_bar is null, and placeDocumentTitle() returns early for events that
    // arrive during construction.
    m_bar = bar;

    // The strip: the document filter of home and the library, a rounded capsule inset in the strip.
    m_filterRow = new QWidget(this);
    m_filterRow->setObjectName(QStringLiteral("headerFilterRow"));
    auto* inset = new QHBoxLayout(m_filterRow);
    inset->setContentsMargins(16, 8, 16, 8);
    m_filterCapsule = new HeaderFilterCapsule(m_filterRow);
    m_filterCapsule->setObjectName(QStringLiteral("headerFilterCapsule"));
    inset->addWidget(m_filterCapsule);
    auto* filter = new QHBoxLayout(m_filterCapsule);
    filter->setContentsMargins(12, 8, 12, 8);
    filter->setSpacing(8);
    auto* glass = new SymbolView(QStringLiteral("magnifyingglass"), 14, AppTheme::Colors::textTertiary, m_filterCapsule);
    filter->addWidget(glass);
    m_filterField = new QLineEdit(m_filterCapsule);
    m_filterField->setObjectName(QStringLiteral("headerFilterField"));
    m_filterField->setPlaceholderText(tr("Filter library documents..."));
    m_filterField->setFont(AppTheme::Typography::body());
    m_filterField->setFrame(false);
    // A plain field: the capsule behind it is its only background. Only the base is set, so
    // the other colours (the placeholder's among them) follow a switch of appearance.
    QPalette fieldPalette = m_filterField->palette();
    fieldPalette.setBrush(QPalette::Base, Qt::transparent);
    m_filterField->setPalette(fieldPalette);
    // Every change is announced, the emptied field too; home and the library filter by it.
    connect(m_filterField, &QLineEdit::textChanged, this, [this](const QString& text) {
        // m_clearButton is assigned a few lines below this connection, so the field must not be
        // given any text before then.
        m_clearButton->setVisible(!text.isEmpty());
        // This handler is where a changed text turns into a query. Code that empties the field
        // through clear() therefore needs no post of its own, provided the field held text.
        m_commands.post(QString(CommandNames::searchDocuments), QVariant(), QVariantMap{{QStringLiteral("query"), text}});
    });
    filter->addWidget(m_filterField, 1);
    m_clearButton = toolButton("xmark.circle.fill", QStringLiteral("headerFilterClear"), m_filterCapsule);
    m_clearButton->setIcon(SymbolIcon::icon(u"xmark.circle.fill", AppTheme::Colors::textTertiary));
    m_clearButton->setIconSize(QSize(14, 14));
    m_clearButton->setMinimumSize(20, 20);
    m_clearButton->setVisible(false);
    m_clearButton->setAccessibleName(tr("Clear"));
    // Clearing runs through textChanged, which hides this button and posts the empty query. The
    // row stays open, unlike with Cancel.
    connect(m_clearButton, &QToolButton::clicked, m_filterField, &QLineEdit::clear);
    filter->addWidget(m_clearButton);
    m_cancelButton = new QToolButton(m_filterCapsule);
    m_cancelButton->setObjectName(QStringLiteral("headerFilterCancel"));
    m_cancelButton->setText(tr("Cancel"));
    m_cancelButton->setFont(AppTheme::Typography::bodySmall());
    m_cancelButton->setAutoRaise(true);
    connect(m_cancelButton, &QToolButton::clicked, this, &HeaderBar::cancelFilter);
    filter->addWidget(m_cancelButton);
    column->addWidget(m_filterRow);
    // A running or finished export, below the filter, as wide as its own text.
    m_exportStatus = new ExportStatusRow(this);
    column->addWidget(m_exportStatus, 0, Qt::AlignLeft);
    // The export status is shared by the application rather than owned by the header; passing the
    // header as receiver ends the connection when the header is destroyed.
    connect(&ExportStatusCenter::shared(), &ExportStatusCenter::statusChanged, this, &HeaderBar::refresh);
    auto* line = new DividerLine(Qt::Horizontal, this);
    column->addWidget(line);
    m_errorBanner = new ErrorBanner(tr("Error"), this);
    m_errorBanner->setObjectName(QStringLiteral("libraryErrorBanner"));
    column->addWidget(m_errorBanner);
    // Closing writes back to the same flag that refreshError() reads, so a later call does not
    // bring the closed message back.
    connect(m_errorBanner, &ErrorBanner::closed, this, [this] { m_library.setShowError(false); });
    // The banner can be moved to another parent and be destroyed with it. The null pointer then
    // makes refreshError() return early instead of reaching a deleted widget.
    connect(m_errorBanner, &QObject::destroyed, this, [this] { m_errorBanner = nullptr; });

    connect(&m_library, &DocumentManager::currentDocumentChanged, this, &HeaderBar::refresh);
    connect(&m_library, &DocumentManager::saveStatusChanged, this, &HeaderBar::refresh);
    connect(&m_library, &DocumentManager::errorChanged, this, &HeaderBar::refreshError);
    refresh();
    refreshError();
}

// The text is cleared only when the title differs from the last one. Toggling the sidebar while
// "draft" is typed passes the same title and keeps the filter; moving to another title empties the
// field, which posts an empty query. The new inputs are stored first, so code that reacts to that
// query already reads them through inputs().
void HeaderBar::setInputs(const Inputs& inputs)
{
    const bool titleChanged = inputs.title != m_inputs.title;
    m_inputs = inputs;
    if (titleChanged && !m_filterField->text().isEmpty())
        m_filterField->clear(); // a new destination starts unfiltered; the row stays as it was
    refresh();
}

// The match is by text, not by identity. If the library renames its document from "A" to "B", this
// is false until the window passes "B" as the title, and the plain label shows meanwhile.
bool HeaderBar::isDocumentTitleShown() const
{
    const auto& current = m_library.currentDocument();
    return current && current->title == m_inputs.title;
}

// The library destination shows the row without a search being started; elsewhere the filter
// button must have opened it. The comparison uses the translated word, so the window has to pass
// the title in the same translation. A destination without a filter hides the row but leaves
// m_isSearching as it was.
bool HeaderBar::isFilterRowShown() const
{
    return m_inputs.showsDocumentFilter && (m_isSearching || m_inputs.title == tr("Library"));
}

void HeaderBar::setSearching(bool searching)
{
    m_isSearching = searching;
    m_animateFilterRow = true; // the button opens and closes the row with a fade
    refresh();
    // Reset at once, because refresh() also runs on library, export and input changes, and those
    // must show or hide the row without a fade.
    m_animateFilterRow = false;
}

void HeaderBar::cancelFilter()
{
    // The emptied query is announced before the row goes, so no hidden filter stays behind.
    m_isSearching = false;
    // Clearing an empty field emits no textChanged, so the empty query is posted by hand in that
    // case. In the other case clear() posts it through the field's handler, and either way it goes
    // out once.
    if (m_filterField->text().isEmpty())
        m_commands.post(QString(CommandNames::searchDocuments), QVariant(), QVariantMap{{QStringLiteral("query"), QString()}});
    else
        m_filterField->clear();
    m_animateFilterRow = true;
    refresh();
    m_animateFilterRow = false;
}

// Takes no arguments and keeps no record of what changed. The title is placed midway, before the
// buttons below get their visibility; a change there leads to a layout request, and event() places
// the title again.
void HeaderBar::refresh()
{
    const bool library = m_inputs.title == tr("Library");
    const bool titleShown = isDocumentTitleShown();
    m_title->setVisible(!titleShown);
    m_title->setText(m_inputs.title);
    m_documentTitle->setVisible(titleShown);
    if (titleShown) {
        const QFontMetrics metrics(m_renameTitle->font());
        // Cut in the middle at 240 px, so the start and the end of a long title stay readable. The
        // tooltip and the accessible name below carry it in full.
        m_renameTitle->setText(metrics.elidedText(m_inputs.title, Qt::ElideMiddle, 240));
        m_renameButton->setToolTip(tr("Rename %1").arg(m_inputs.title));
        m_renameButton->setAccessibleName(tr("Rename %1").arg(m_inputs.title));
        const SaveStatus status = m_library.saveStatus();
        const bool idle = status == SaveStatus::idle;
        // The 12 pt of trailing space moves between two layouts. When idle the button has 12 and
        // the row 0; with a save state the button has 0 and the row 12, so the gap falls after the
        // status instead of between title and divider.
        m_renameLayout->setContentsMargins(12, 0, idle ? 12 : 0, 0);
        m_saveDivider->setVisible(!idle);
        m_saveStatus->setVisible(!idle);
        // The save state, when there is one, takes the title's 12 pt of trailing space.
        m_titleRow->setContentsMargins(0, 0, idle ? 0 : 12, 0);
        m_saveStatus->setStatus(status);
        // The text and margins change the button's size hint, and placeDocumentTitle() reads the
        // hint of the surrounding widget right after this.
        m_renameButton->updateGeometry();
    }
    placeDocumentTitle();
    // Written on every refresh, a change of save state included, so a window title set elsewhere
    // lasts only until the next one.
    if (window())
        window()->setWindowTitle(m_inputs.title);

    // Theme colours, resolved when drawn: the symbols follow a switch of appearance.
    const ThemeColor secondary = AppTheme::Colors::textSecondary;
    const ThemeColor accent = AppTheme::Colors::accent;
    m_sidebarButton->setIcon(SymbolIcon::icon(u"sidebar.left", m_inputs.showingSidebar ? accent : secondary));
    m_sidebarButton->setAccessibleName(m_inputs.showingSidebar ? tr("Hide Sidebar") : tr("Show Sidebar"));
    m_sidebarButton->setAccessibleDescription(m_inputs.showingSidebar ? tr("Visible") : tr("Hidden"));

    // In the library the row is shown without being asked for, so there is nothing for this button
    // to toggle.
    m_filterButton->setVisible(m_inputs.showsDocumentFilter && !library);
    m_filterButton->setIcon(SymbolIcon::icon(m_isSearching ? u"line.3.horizontal.decrease.circle.fill"
                                                           : u"line.3.horizontal.decrease.circle",
                                             secondary));
    m_filterButton->setToolTip(m_isSearching ? tr("Hide Document Filter") : tr("Filter Documents"));
    // Copies the tooltip set on the line above, so the two lines must stay in this order.
    m_filterButton->setAccessibleName(m_filterButton->toolTip());
    // The filter button and Cancel fade the row in and out; a change of destination shows or
    // hides it at once.
    if (m_animateFilterRow)
        fadevisibility::setShown(*m_filterRow, isFilterRowShown(), AppTheme::Animation::smooth);
    else if (fadevisibility::isShown(*m_filterRow) != isFilterRowShown() || m_filterRow->isHidden() == isFilterRowShown())
        fadevisibility::setShownAtOnce(*m_filterRow, isFilterRowShown());
    // Cancel would close the row, which the library destination keeps open, so it is hidden there.
    m_cancelButton->setVisible(!library);
    applyCancelColour();

    // One export at a time: the menu waits while one runs or winds down.
    const bool hasDocument = m_library.currentDocument().has_value();
    const bool exporting = isExportInProgress(ExportStatusCenter::shared().status());
    // Needs an open document and no export in progress. The symbol's colour below follows the same
    // condition, while the tooltip depends on the document alone.
    m_exportButton->setEnabled(hasDocument && !exporting);
    m_exportButton->setIcon(SymbolIcon::icon(u"square.and.arrow.up", hasDocument && !exporting
                                                                          ? secondary
                                                                          : AppTheme::Colors::textTertiary));
    m_exportButton->setToolTip(hasDocument ? tr("Export Document") : tr("Open a document to export"));

    const bool available = m_inputs.isFocusModeAvailable;
    m_focusButton->setEnabled(available);
    m_focusButton->setIcon(SymbolIcon::icon(u"viewfinder", m_inputs.isFocusMode ? accent : secondary));
    m_focusButton->setAccessibleName(AppAccessibility::focusModeLabel(m_inputs.isFocusMode));
    // Qt has no hint of its own: the description carries the value, then the hint.
    m_focusButton->setAccessibleDescription(
        AppAccessibility::focusModeValue(m_inputs.isFocusMode) + QStringLiteral(". ")
        + (available ? tr("Press Ctrl Shift F to toggle Focus Mode") : tr("Open a document in the editor to use Focus Mode")));
    if (!available)
        m_focusButton->setToolTip(tr("Open a document in the editor to use Focus Mode"));
    else
        m_focusButton->setToolTip(m_inputs.isFocusMode ? tr("Exit Focus Mode — Ctrl+Shift+F") : tr("Focus Mode — Ctrl+Shift+F"));

    const bool aiShown = m_inputs.showingAIPanel;
    m_aiButton->setIcon(SymbolIcon::icon(aiShown ? u"message.fill" : u"message", secondary));
    m_aiButton->setAccessibleName(AppAccessibility::compactAIAssistantLabel(aiShown));
    m_aiButton->setAccessibleDescription(AppAccessibility::compactAIAssistantValue(aiShown));
}

// The base class handles the event first and its result is passed on unchanged; placing the title
// is an extra step that does not consume the event.
bool HeaderBar::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // The controls on either side came, went or changed size: the title moves with them.
    if (event->type() == QEvent::LayoutRequest)
        placeDocumentTitle();
    return handled;
}

void HeaderBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeDocumentTitle();
}

// Centres the title in the whole bar, then shifts or narrows it to fit the free space. Take a bar
// from 0 to 800, a hint of 300 and a leading edge of 42. With the trailing controls' edge at 594
// the centred x of 250 fits. With it at 500 the title may start at 200 at most, so it moves left
// to 200 and keeps its width. It shrinks only when the gap is narrower than the hint.
void HeaderBar::placeDocumentTitle()
{
    // isVisibleTo() asks whether the title would show once the header does, so the title is placed
    // before the window first appears too.
    if (!m_documentTitle->isVisibleTo(this) || !m_bar)
        return;
    // Carries out any pending layout first. refresh() may just have shown or hidden controls, and
    // their geometry read below would otherwise be the old one.
    m_bar->activate();
    const QRect row = m_bar->geometry();
    const QSize size = m_documentTitle->sizeHint();
    // Centred in the bar; never over the controls on either side.
    int leading = row.left();
    // QRect::right() is the last pixel inside the rectangle, hence the + 1 here and in the loop:
    // both edges mark where free space begins or ends.
    int trailing = row.right() + 1;
    for (int i = 0; i < m_bar->count(); ++i) {
        // The stretch has no widget and is skipped, as is a hidden control. While the document
        // title shows, the plain title is hidden and takes no room.
        QWidget* widget = m_bar->itemAt(i)->widget();
        if (!widget || !widget->isVisibleTo(this))
            continue;
        if (i < m_leadingEnd)
            leading = std::max(leading, widget->geometry().right() + 1 + m_bar->spacing());
        else
            trailing = std::min(trailing, widget->geometry().left() - m_bar->spacing());
    }
    const int width = std::min(size.width(), std::max(0, trailing - leading));
    // The inner max keeps the bounds of clamp in order, which it requires. With leading 300 and
    // trailing 250 the width is 0 and both bounds become 300.
    const int x = std::clamp(row.left() + (row.width() - width) / 2, leading, std::max(leading, trailing - width));
    m_documentTitle->setGeometry(x, row.top() + (row.height() - size.height()) / 2, width, size.height());
    // The title lies over the bar as a sibling of the buttons, so it is brought to the front to be
    // drawn and clicked.
    m_documentTitle->raise();
}

// A palette holds a fixed colour, unlike the symbols' theme colours, so the accent is resolved
// again on each refresh and on each palette change of the header. Only the text role is replaced
// in the button's own palette.
void HeaderBar::applyCancelColour()
{
    QPalette palette = m_cancelButton->palette();
    palette.setColor(QPalette::ButtonText, AppTheme::Colors::accent.resolve(this));
    m_cancelButton->setPalette(palette);
}

// applyCancelColour() sets the palette of the child button, not of the header, so it does not lead
// back here.
void HeaderBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyCancelColour(); // the accent of the new appearance
}

void HeaderBar::rename()
{
    const auto& current = m_library.currentDocument();
    // One sheet at a time. m_renameSheet is a QPointer, which turns null when the sheet is
    // deleted, and renaming is then possible again.
    if (!current || m_renameSheet)
        return;
    // A copy, since the reference points into the library and another document may be opened while
    // the sheet is up. The callback compares the copy's id with the open document's and drops the
    // name when they differ.
    const WritingDocument document = *current;
    DocumentManager* library = &m_library;
    auto* sheet = new DocumentNameSheet(
        DocumentNameSheet::Purpose::rename(), document.title,
        [library, document](const QString& name) {
            // Only while the sheet's document is still the open one.
            if (library->currentDocument() && library->currentDocument()->id == document.id)
                library->renameDocument(name);
        },
        this);
    // The sheet deletes itself on closing, and that is what resets m_renameSheet; a sheet merely
    // hidden would block the next rename.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_renameSheet = sheet;
    sheet->open();
}

// Reads the current flag, text and kind from the library instead of receiving them, so it serves
// both the first display and every later errorChanged. An informational message differs from a
// failure only in the banner's tone.
void HeaderBar::refreshError()
{
    if (!m_errorBanner)
        return;
    // The latest message wins; showing it moves no focus.
    if (m_library.showError())
        m_errorBanner->showMessage(m_library.errorMessage(), m_library.errorKind() == DocumentManager::FailureKind::information
                                                                 ? ErrorBanner::Tone::information
                                                                 : ErrorBanner::Tone::failure);
    else
        m_errorBanner->hide();
}

} // namespace mirefell
