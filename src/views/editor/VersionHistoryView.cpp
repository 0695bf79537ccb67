/*
 * Shows the saved versions of a draft, lets the user compare or preview one, and restores it after
 * a confirmation. Loads and restores run asynchronously through the operations handed to the
 * constructor; their results land in member state, from which refresh() sets the pages, banner and
 * footer before it calls refreshLayout(). The split layout shows list and detail together and
 * follows m_selection, while the compact one shows one of them and follows m_compactSelection.
 * List row i stands for m_revisions[i], so both are replaced together. A load counter drops
 * results that a newer load has overtaken.
 */
#include "views/editor/VersionHistoryView.h"

#include "views/components/DividerLine.h"
#include "views/editor/RevisionDateText.h"
#include "views/editor/RevisionRowDelegate.h"

#include "theme/AIChatTextSize.h"
#include "theme/AppAccessibility.h"
#include "theme/AppTheme.h"
#include "theme/ControlLook.h"
#include "theme/ControlStyle.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"
#include "views/components/EmptyStateView.h"
#include "views/editor/FullRevisionPreview.h"
#include "views/editor/RevisionComparisonView.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QToolButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace mirefell {

namespace {

// Binary units, as precise as the size needs: whole kilobytes, megabytes to one place, larger
// sizes to two, with no trailing zeros ("512 bytes", "2 KB", "1.5 MB", "32 MB").
QString byteCount(qint64 bytes)
{
    const QLocale locale;
    if (bytes == 0)
        return VersionHistoryView::tr("Zero KB");
    if (bytes == 1)
        return VersionHistoryView::tr("1 byte");
    if (bytes < 1024)
        return VersionHistoryView::tr("%1 bytes").arg(locale.toString(bytes));
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB"};
    double value = double(bytes) / 1024.0;
    int unit = 0;
    // Each division moves one unit up and stops at the last entry of the table: 1572864 bytes are
    // 1536 KB, then 1.5 MB. The unit's index also sets the decimal places below, so KB gets none,
    // MB one and the rest two.
    while (value >= 1024.0 && unit < 4) {
        value /= 1024.0;
        ++unit;
    }
    const int places = std::min(unit, 2);
    QString number = locale.toString(value, 'f', places);
    if (places > 0) {
        const QString point = locale.decimalPoint();
        // Zeros go only while a decimal point is left in the text: "100.0" becomes "100." here and
        // "100" in the next step, and its whole-number zeros stay. The locale's own zero digit and
        // point are compared because toString() writes those.
        while (number.endsWith(locale.zeroDigit()) && number.contains(point))
            number.chop(1);
        if (number.endsWith(point))
            number.chop(point.size());
    }
    return number + QLatin1Char(' ') + QLatin1String(units[unit]);
}

QIcon blankIcon(const QSize& size)
{
    // A list whose icon size was never set reports an invalid size of -1 x -1, from which no
    // pixmap can be made; 16 x 16 stands in for it.
    QPixmap blank(size.isValid() ? size : QSize(16, 16));
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

QWidget* progressPage(const QString& label, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QProgressBar(page);
    // A range of 0 to 0 makes the bar a busy indicator, as there is no known amount of work to
    // measure against.
    bar->setRange(0, 0);
    bar->setMaximumWidth(160);
    layout->addStretch(1);
    layout->addWidget(bar, 0, Qt::AlignHCenter);
    layout->addWidget(new QLabel(label, page), 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

// The prominent button whose text is centred and wraps onto as many lines as the width it is
// given needs, never elided: as wide as its text on one line where there is room.
class WrappingProminentButton final : public StyledButton {
public:
    WrappingProminentButton(const QString& text, QWidget* parent) : StyledButton(text, PrimaryButtonStyle{}, parent)
    {
        // Preferred lets a layout squeeze the button below its one-line width, down to
        // minimumSizeHint(), which is what makes the text wrap. The vertical policy takes the
        // height hint as the least height.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QSize minimumSizeHint() const override
    {
        // Narrow to the longest word, never narrower: a word is not broken.
        const QFontMetrics metrics(font());
        int widest = 0;
        for (const QString& word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            widest = std::max(widest, metrics.horizontalAdvance(word));
        // The one-line hint caps the width, so the minimum is not larger than the preferred size.
        // With no text the widest word counts as 0 and only the padding on both sides can be left.
        return {std::min(sizeHint().width(), widest + 2 * padding()), sizeHint().height()};
    }
    bool hasHeightForWidth() const override { return true; }
    // Takes the wrapped text's height and adds what the one-line hint has beyond its line of text.
    // With a hint of 28 and a line of 16 that surplus is 12, so text that wraps to a height of 32
    // gives 44. A width that needs no wrapping gives at least the hint's height.
    int heightForWidth(int width) const override
    {
        const int lines = textRect(QRect(0, 0, width, 0)).height();
        return std::max(sizeHint().height(), lines + (sizeHint().height() - QFontMetrics(font()).height()));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(rect());
        const bool focused = hasFocus() && focusPolicy() != Qt::NoFocus;
        QColor ink;
        if (isEnabled()) {
            // Pressed is tested before hovered, since the pointer is normally still over a button
            // that is being pressed.
            const ControlStyle::State state = isDown()       ? ControlStyle::State::pressed
                                              : underMouse() ? ControlStyle::State::hovered
                                                             : ControlStyle::State::normal;
            ControlStyle::paintFilledBezel(painter, bounds, this, fillColor().resolve(this), state, focused);
            ink = textColor().resolve(this);
        } else {
            // The shared prominent button's disabled look: a neutral wash under the secondary text.
            ControlStyle::paintFilledBezel(painter, bounds, this,
                                           AppTheme::Colors::textPrimary.withOpacity(0.1).resolve(this),
                                           ControlStyle::State::normal, focused);
            ink = AppTheme::Colors::textSecondary.resolve(this);
        }
        painter.setPen(ink);
        painter.setFont(font());
        // The side padding must be the one textRect() takes off; otherwise the lines would break
        // elsewhere than in the height that was measured for them.
        const QRect area = rect().adjusted(padding(), 0, -padding(), 0);
        painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, text());
    }

private:
    static int padding() { return int(ControlLook::horizontalPadding); }
    // The text's bounds when wrapped within `within` less the side padding.
    QRect textRect(const QRect& within) const
    {
        // A button narrower than its padding would give a negative width, so at least 1 is kept.
        // The height of 100000 is only headroom that lets the text wrap onto as many lines as it
        // needs.
        const int available = std::max(1, within.width() - 2 * padding());
        return QFontMetrics(font()).boundingRect(QRect(0, 0, available, 100000), Qt::AlignCenter | Qt::TextWordWrap,
                                                 text());
    }
};

} // namespace

// Builds all the widgets once, then starts the first load. Later changes only show, hide or refill
// these widgets, apart from the detail view and the error page, which are made anew when needed.
VersionHistoryView::VersionHistoryView(std::optional<QString> savedText, VersionHistoryOperations operations,
                                       QWidget* parent)
    : QWidget(parent), m_savedText(std::move(savedText)), m_ops(std::move(operations))
{
    setObjectName(QStringLiteral("VersionHistoryView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The status banner: restoring progress, or the last restore's outcome with its symbol.
    m_bannerRow = new QWidget(this);
    auto* bannerLayout = new QHBoxLayout(m_bannerRow);
    bannerLayout->setContentsMargins(16, 16, 16, 16);
    bannerLayout->setSpacing(8);
    auto* busy = new QProgressBar(m_bannerRow);
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(48, 8);
    m_bannerBusy = busy;
    bannerLayout->addWidget(m_bannerBusy, 0, Qt::AlignVCenter);
    m_bannerIcon = new QLabel(m_bannerRow);
    m_bannerIcon->setAccessibleName(QString());
    bannerLayout->addWidget(m_bannerIcon, 0, Qt::AlignTop);
    m_banner = new QLabel(m_bannerRow);
    m_banner->setObjectName(QStringLiteral("VersionHistoryStatus"));
    m_banner->setWordWrap(true);
    // Focusable, so the outcome of a restore can take the (accessibility) focus.
    m_banner->setFocusPolicy(Qt::TabFocus);
    bannerLayout->addWidget(m_banner, 1);
    column->addWidget(m_bannerRow);

    m_content = new QStackedLayout;
    column->addLayout(m_content, 1);
    m_loadingPage = progressPage(tr("Loading versions…"), this);
    m_content->addWidget(m_loadingPage);
    m_emptyPage = new EmptyStateView(QStringLiteral("clock.arrow.circlepath"), tr("No Saved Versions"),
                                     tr("Versions appear after you save changes on this device."), QString(), {},
                                     AppTheme::Colors::textSecondary, this);
    m_content->addWidget(m_emptyPage);

    m_listPage = new QWidget(this);
    auto* split = new QHBoxLayout(m_listPage);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);
    m_listColumn = new QWidget(m_listPage);
    auto* listColumn = new QVBoxLayout(m_listColumn);
    listColumn->setContentsMargins(0, 0, 0, 0);
    auto* sectionHeader = new QLabel(tr("Saved on This Device"), m_listColumn);
    sectionHeader->setFont(AppTheme::Typography::captionSemibold());
    sectionHeader->setContentsMargins(12, 8, 12, 4);
    listColumn->addWidget(sectionHeader);
    m_list = new QListWidget(m_listColumn);
    m_list->setSpacing(2);
    m_list->setItemDelegate(new RevisionRowDelegate(m_list));
    listColumn->addWidget(m_list, 1);
    split->addWidget(m_listColumn);
    // Drawn as the screen's other dividers are (the footer's, the one above Restore Version).
    auto* divider = new DividerLine(Qt::Vertical, m_listPage);
    divider->setObjectName(QStringLiteral("historySplitDivider"));
    m_divider = divider;
    split->addWidget(divider);

    m_detailColumn = new QWidget(m_listPage);
    auto* detailColumn = new QVBoxLayout(m_detailColumn);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    detailColumn->setSpacing(0);
    m_backButton = new QToolButton(m_detailColumn);
    m_backButton->setText(tr("All Versions"));
    m_backButton->setIcon(SymbolIcon::icon(u"chevron.backward"));
    m_backButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_backButton->setAutoRaise(true);
    m_backButton->setAccessibleName(tr("All Versions"));
    connect(m_backButton, &QToolButton::clicked, this, [this] {
        // Only the compact selection is cleared, which uncovers the list; m_selection stays, so
        // the row just viewed is still the current one. The list is shown again by refreshLayout()
        // before it is given the focus.
        m_compactSelection.reset();
        refreshLayout();
        m_list->setFocus();
    });
    auto* backRow = new QHBoxLayout;
    backRow->setContentsMargins(16, 16, 16, 0);
    backRow->addWidget(m_backButton);
    backRow->addStretch(1);
    detailColumn->addLayout(backRow);

    // The mode picker: segmented buttons, or a menu with its title at accessibility text sizes.
    m_modeRow = new QWidget(m_detailColumn);
    auto* modes = new QHBoxLayout(m_modeRow);
    modes->setContentsMargins(16, 16, 16, 16);
    m_modeButtons = new QWidget(m_modeRow);
    auto* buttons = new QHBoxLayout(m_modeButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_modeButtons->setAccessibleName(tr("Version View"));
    m_modeGroup = new QButtonGroup(this);
    m_modeMenuHost = new QWidget(m_modeRow);
    auto* menuRow = new QHBoxLayout(m_modeMenuHost);
    menuRow->setContentsMargins(0, 0, 0, 0);
    auto* menuTitle = new QLabel(tr("Version View"), m_modeMenuHost);
    m_modeMenu = new QComboBox(m_modeMenuHost);
    m_modeMenu->setAccessibleName(tr("Version View"));
    menuTitle->setBuddy(m_modeMenu);
    menuRow->addWidget(menuTitle);
    menuRow->addWidget(m_modeMenu);
    // Both pickers are filled from the same modes and carry the mode's number, as the button's id
    // or the item's data, which the handlers below turn back into a DisplayMode. A new mode has to
    // be added to this list to be offered in either.
    for (DisplayMode mode : {DisplayMode::changes, DisplayMode::fullDraft}) {
        auto* b = new QPushButton(displayModeRaw(mode), m_modeButtons);
        b->setCheckable(true);
        b->setChecked(mode == m_displayMode);
        m_modeGroup->addButton(b, int(mode));
        buttons->addWidget(b);
        m_modeMenu->addItem(displayModeRaw(mode), int(mode));
    }
    modes->addWidget(m_modeButtons);
    modes->addWidget(m_modeMenuHost);
    modes->addStretch(1);
    connect(m_modeGroup, &QButtonGroup::idClicked, this, [this](int id) { setDisplayMode(DisplayMode(id)); });
    // The activated signal comes from a user's choice only, so setDisplayMode() can move the menu
    // to match the buttons without being called again from here.
    connect(m_modeMenu, &QComboBox::activated, this,
            [this](int index) { setDisplayMode(DisplayMode(m_modeMenu->itemData(index).toInt())); });
    detailColumn->addWidget(m_modeRow);
    m_detailHost = new QWidget(m_detailColumn);
    auto* detailLayout = new QVBoxLayout(m_detailHost);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailColumn->addWidget(m_detailHost, 1);
    m_unavailable = new EmptyStateView(QStringLiteral("clock"), tr("Version Unavailable"), QString(), QString(), {},
                                       AppTheme::Colors::textSecondary, m_detailColumn);
    detailColumn->addWidget(m_unavailable, 1);
    m_restoreRow = new QWidget(m_detailColumn);
    m_restoreButton = new WrappingProminentButton(tr("Restore Version"), m_restoreRow);
    connect(m_restoreButton, &QPushButton::clicked, this, [this] {
        // The entry is looked up at the moment of the click, so the button follows whichever
        // version is shown and does nothing when there is none.
        if (const auto* e = entry(shownEntryID()))
            requestRestore(*e);
    });
    m_damagedNote = new ThemeLabel(tr("This version was damaged on disk after it was saved and cannot be restored."),
                                   AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), m_restoreRow);
    m_damagedNote->setWordWrap(true);
    m_damagedNote->hide();
    // A divider parts the version shown from the button that restores it.
    auto* restoreColumn = new QVBoxLayout(m_restoreRow);
    restoreColumn->setContentsMargins(0, 0, 0, 0);
    restoreColumn->setSpacing(0);
    auto* restoreDivider = new DividerLine(Qt::Horizontal, m_restoreRow);
    restoreDivider->setObjectName(QStringLiteral("RestoreDivider"));
    restoreColumn->addWidget(restoreDivider);
    auto* restoreRow = new QVBoxLayout;
    restoreRow->setContentsMargins(16, 16, 16, 16);
    restoreRow->addWidget(m_damagedNote);
    // At the leading edge at its own width; it wraps its text rather than grow past the column.
    restoreRow->addWidget(m_restoreButton, 0, Qt::AlignLeft);
    restoreColumn->addLayout(restoreRow);
    detailColumn->addWidget(m_restoreRow);
    split->addWidget(m_detailColumn, 1);
    m_content->addWidget(m_listPage);
    // Moving to another row selects its version; a row that is already selected leaves the detail
    // alone. In the compact layout this changes m_selection only, and the detail stays closed
    // until the row is clicked or activated.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < int(m_revisions.size()) && (!m_selection || *m_selection != m_revisions[row].id)) {
            m_selection = m_revisions[row].id;
            rebuildDetail();
            refreshLayout();
        }
    });
    // In the compact layout a click (or Return) on a row opens its detail over the list.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { openCompactDetail(m_list->row(item)); });
    // One gesture can send both the click and the activation. The second call finds the same
    // version already shown, and rebuildDetail() keeps the view it has.
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { openCompactDetail(m_list->row(item)); });

    // The storage footer: a divider, then the summary in footnote size and the secondary colour,
    // read as one element.
    m_footerDivider = new DividerLine(Qt::Horizontal, this);
    m_footerDivider->setObjectName(QStringLiteral("historyStorageDivider"));
    column->addWidget(m_footerDivider);
    m_footer = new ThemeLabel(QString(), AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), this);
    m_footer->setObjectName(QStringLiteral("historyStorageSummary"));
    m_footer->setContentsMargins(16, 10, 16, 10);
    column->addWidget(m_footer);

    // These come last because refresh() touches nearly every widget made above, and m_footer has
    // to exist before refreshLayout() does anything. The first refresh() shows the starting state,
    // and reload() then begins the load.
    refresh();
    reload(m_isLoading);
}

// The detail, the restore button and the damaged note all go by this id, so they agree on one
// version. In the compact layout it is empty while the list is showing.
std::optional<QString> VersionHistoryView::shownEntryID() const
{
    return usesSplitLayout() ? m_selection : m_compactSelection;
}

// The pointer refers to an element of m_revisions and is good only until a load replaces them;
// keep the id for anything that outlives the current call. No id and an id that is no longer
// listed both give null.
const RevisionSnapshotStore::Entry* VersionHistoryView::entry(const std::optional<QString>& id) const
{
    if (!id)
        return nullptr;
    const auto it = std::find_if(m_revisions.begin(), m_revisions.end(), [&](const auto& e) { return e.id == *id; });
    return it == m_revisions.end() ? nullptr : &*it;
}

bool VersionHistoryView::usesMenuPicker() const
{
    return usesAccessibilityTextSize(this);
}

// Does nothing in the split layout, where the row change has already updated the detail, nor while
// a restore is running. Both selections are set, so the same version stays shown if the view later
// becomes wide enough to split.
void VersionHistoryView::openCompactDetail(int row)
{
    if (usesSplitLayout() || m_isRestoring || row < 0 || row >= int(m_revisions.size()))
        return;
    m_selection = m_revisions[row].id;
    m_compactSelection = m_revisions[row].id;
    rebuildDetail();
    refreshLayout();
}

// Call this after refresh() has set the banner's text and shown its row: the text is announced as
// it stands, and a hidden banner cannot hold the focus. Focus is asked for at once, again when the
// event loop next runs, and, if the window is not active now, once more from changeEvent() when it
// becomes active.
void VersionHistoryView::focusStatus()
{
    // The outcome takes the focus, so a screen reader reads it out; it is announced as well.
    m_statusFocused = true;
    if (isVisible())
        m_banner->setFocus(Qt::OtherFocusReason);
    // The confirmation that started the restore hands the focus back to the button that opened
    // it as it closes, which can come after the outcome: the banner takes it once more then.
    m_bannerFocusPending = !isActiveWindow();
    QTimer::singleShot(0, m_banner, [this] {
        if (m_statusFocused && isVisible() && m_banner->isVisible())
            m_banner->setFocus(Qt::OtherFocusReason);
    });
    AppAccessibility::announce(m_banner->text());
}

// An open comparison takes the new text in place and is not rebuilt. Only a change between having
// a saved text and having none loads the versions again, not an edit of the text. During a restore
// that reload is left out, since a successful restore loads the list itself.
void VersionHistoryView::setSavedText(const std::optional<QString>& savedText)
{
    const bool presenceChanged = savedText.has_value() != m_savedText.has_value();
    m_savedText = savedText;
    if (auto* comparison = qobject_cast<RevisionComparisonView*>(m_detail))
        comparison->setSavedText(savedText);
    if (presenceChanged && !m_isRestoring)
        reload(m_isLoading);
}

void VersionHistoryView::reload(bool showLoading)
{
    load(showLoading, {});
}

// Fetches the entries first and the storage use second, and applies both together once the second
// has arrived. Each call takes a new generation number, so of several loads under way only the
// latest may change the view. The callback may be empty; otherwise it runs however the load ends,
// whether applied, failed or overtaken.
void VersionHistoryView::load(bool showLoading, std::function<void()> done)
{
    const quint64 generation = ++m_loadGeneration;
    if (showLoading)
        m_isLoading = true;
    m_loadError.reset();
    // Clearing the old error first takes the error page away at once; without the loading page,
    // the entries from the previous load stay in view until the new ones arrive.
    refresh();
    using Entries = std::vector<RevisionSnapshotStore::Entry>;
    QCoro::connect(m_ops.load(), this, [this, generation, done](const Expected<Entries, QString>& loaded) {
        // An overtaken load leaves all state alone, m_isLoading included, because the newer load
        // will settle it. Its callback still has to run: restoreVersion() ends its restoring state
        // there, and would otherwise stay disabled for good.
        if (generation != m_loadGeneration) {
            if (done)
                done();
            return;
        }
        // On failure the earlier entries and selection are kept, though the error page covers
        // them.
        if (!loaded) {
            m_loadError = loaded.error();
            finishLoad(done);
            return;
        }
        const Entries revisions = *loaded;
        QCoro::connect(m_ops.loadUsage(), this, [this, generation, done, revisions](const Expected<qint64, QString>& usage) {
            // Checked a second time, since a newer load can have begun while the storage use was
            // being fetched.
            if (generation != m_loadGeneration) {
                if (done)
                    done();
                return;
            }
            m_revisions = revisions;
            // Failing to read the storage use does not fail the load: the versions are still
            // listed, and the footer says that the usage is unavailable.
            m_storageUsage = usage ? std::optional<qint64>(*usage) : std::nullopt;
            const bool listed = m_selection && std::any_of(m_revisions.begin(), m_revisions.end(),
                                                            [&](const auto& e) { return e.id == *m_selection; });
            // A selected version that is still listed stays selected; otherwise the first entry
            // takes its place, or nothing if the list is empty. The compact selection is left as
            // it is, so an open version that has vanished shows the "Version Unavailable" page.
            if (!listed)
                m_selection = m_revisions.empty() ? std::nullopt : std::optional<QString>(m_revisions.front().id);
            rebuildList();
            rebuildDetail();
            finishLoad(done);
        });
    });
}

// The loading flag is dropped before refresh(), which would otherwise keep the loading page up.
// The callback comes last and so sees a view that is already up to date.
void VersionHistoryView::finishLoad(const std::function<void()>& done)
{
    m_isLoading = false;
    refresh();
    if (done)
        done();
}

// Only asks the question; the restore starts from the Restore button's click, and Cancel just
// closes the box. An earlier box is disposed of first, so there is one confirmation at a time.
void VersionHistoryView::requestRestore(const RevisionSnapshotStore::Entry& entry)
{
    if (m_confirmation)
        m_confirmation->deleteLater();
    // The question stands in the alert itself, not only in its title bar.
    m_confirmation = new QMessageBox(QMessageBox::NoIcon, tr("Restore this version?"), tr("Restore this version?"),
                                     QMessageBox::Cancel, this);
    m_confirmation->setObjectName(QStringLiteral("restoreConfirmation"));
    m_confirmation->setInformativeText(tr("The version from %1 will become the current draft. The draft it replaces "
                                          "will be kept in Version History on this device.")
                                           .arg(revisiondates::dateShortTimeText(entry.modifiedAt, QLocale())));
    auto* restore = m_confirmation->addButton(tr("Restore"), QMessageBox::AcceptRole);
    // A message box sizes itself by its buttons and text alone, and the window manager then cuts
    // the title short: the box keeps room for the title in a bold title-bar font and as much
    // again for the bar's icon and buttons. (A message box takes its width from its layout, not
    // from a minimum width set on it.)
    if (auto* grid = qobject_cast<QGridLayout*>(m_confirmation->layout())) {
        QFont titleFont = m_confirmation->font();
        titleFont.setBold(true);
        // Twice the title's width: a title of 150 pixels reserves 300. The spacer has no height
        // and spans every column of a new last row, so it widens the box without moving its other
        // parts.
        const int titleRoom = 2 * QFontMetrics(titleFont).horizontalAdvance(m_confirmation->windowTitle());
        grid->addItem(new QSpacerItem(titleRoom, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    m_confirmation->setWindowModality(Qt::WindowModal);
    // The id is copied because the entry belongs to m_revisions, which a load can replace while
    // the box is open.
    const QString id = entry.id;
    connect(restore, &QPushButton::clicked, this, [this, id] { restoreVersion(id); });
    // open() returns at once and the view goes on handling events while the box is up, so the
    // answer arrives later through the signal connected above.
    m_confirmation->open();
}

// Runs one restore at a time; a second call during it is ignored. The previous outcome and its
// claim on the focus are cleared first, so the banner shows progress and a delayed focus request
// for the old outcome has no effect.
void VersionHistoryView::restoreVersion(const QString& revisionID)
{
    if (m_isRestoring)
        return;
    m_isRestoring = true;
    m_status.reset();
    m_statusFocused = false;
    refresh();
    using Restored = Expected<std::optional<QString>, QString>;
    QCoro::connect(m_ops.restore(revisionID), this, [this](const Restored& restored) {
        if (!restored) {
            // A failed restore keeps the list as it is and does not load again. The flag is
            // cleared before refresh(), because the banner shows progress for as long as it is
            // set.
            m_status = RestoreStatus{RestoreStatus::Kind::failed, restored.error()};
            m_isRestoring = false;
            refresh();
            focusStatus();
            return;
        }
        // A restore that succeeded can still carry a warning: no text means plain success, and a
        // text is shown with the warning symbol.
        const std::optional<QString> warning = *restored;
        // The restoring flag stays set through this load, which keeps the list and the restore
        // button disabled until the load has ended. The outcome is reported even if the load
        // itself fails, as the restore has been made by then.
        load(false, [this, warning] {
            m_status = warning ? RestoreStatus{RestoreStatus::Kind::warning, *warning}
                               : RestoreStatus{RestoreStatus::Kind::saved, tr("The restored draft is now current.")};
            m_isRestoring = false;
            refresh();
            focusStatus();
        });
    });
}

// Works by moving the list's current row, whose signal then updates the selection and the detail.
// An unknown id changes nothing, and in the compact layout no detail is opened.
void VersionHistoryView::select(const QString& revisionID)
{
    for (size_t i = 0; i < m_revisions.size(); ++i) {
        if (m_revisions[i].id == revisionID)
            m_list->setCurrentRow(int(i));
    }
}

void VersionHistoryView::setDisplayMode(DisplayMode mode)
{
    if (mode == m_displayMode)
        return;
    m_displayMode = mode;
    // Whichever picker was used, the other one is brought into line, so the choice holds when the
    // text size swaps one for the other.
    if (auto* b = m_modeGroup->button(int(mode)))
        b->setChecked(true);
    m_modeMenu->setCurrentIndex(m_modeMenu->findData(int(mode)));
    // Forced, because the version shown is the same one and the existing view would otherwise be
    // kept in the old mode.
    rebuildDetail(true);
}

QString VersionHistoryView::storageSummary() const
{
    // Unknown usage is told apart from a usage of zero, which reads "Zero KB" before the limit.
    if (!m_storageUsage)
        return tr("Usage unavailable");
    return byteCount(*m_storageUsage) + tr(" of ") + byteCount(storageLimitBytes);
}

void VersionHistoryView::rebuildList()
{
    // Without the blocker, clearing the list and setting the row would send currentRowChanged and
    // could change m_selection halfway through. Callers therefore have to update the detail
    // themselves.
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    int selectedRow = -1;
    for (size_t i = 0; i < m_revisions.size(); ++i) {
        const QDateTime& when = m_revisions[i].modifiedAt;
        QString time = revisiondates::timeText(when, QLocale());
        if (m_revisions[i].damaged)
            time += QStringLiteral(" · ") + tr("Damaged");
        auto* item = new QListWidgetItem(revisiondates::dateText(when, QLocale()) + QStringLiteral("\n") + time);
        m_list->addItem(item);
        if (m_selection && m_revisions[i].id == *m_selection)
            selectedRow = int(i);
    }
    // With no selected version among the entries the row is -1, which leaves the list without a
    // current row. The rows' icons are set later, in refreshLayout().
    m_list->setCurrentRow(selectedRow);
}

// Safe to call often: unless forced, a view that already shows the right version is kept, so
// resizing or refreshing does not throw away its state.
void VersionHistoryView::rebuildDetail(bool force)
{
    // The detail belongs to one entry (and one mode): another entry or mode starts afresh.
    const std::optional<QString> shown = shownEntryID();
    const RevisionSnapshotStore::Entry* e = entry(shown);
    const std::optional<QString> target = e ? std::optional<QString>(e->id) : std::nullopt;
    if (!force && m_detail && target == m_detailFor)
        return;
    if (m_detail) {
        // The old view is deleted only when control is back in the event loop, while m_detail is
        // cleared at once so that nothing here uses it in the meantime.
        m_detail->deleteLater();
        m_detail = nullptr;
    }
    // Recorded even when there is no entry, so m_detailFor does not go on naming a version whose
    // view is gone.
    m_detailFor = target;
    if (!e)
        return;
    if (m_displayMode == DisplayMode::changes)
        m_detail = new RevisionComparisonView(*e, m_savedText, m_ops.loadRevisionText, m_detailHost);
    else
        m_detail = new FullRevisionPreview(*e, m_ops.preview, m_detailHost);
    m_detailHost->layout()->addWidget(m_detail);
}

// A new width can switch between the split and compact layouts, so the arrangement is worked out
// again on every resize.
void VersionHistoryView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refreshLayout();
}

void VersionHistoryView::keyPressEvent(QKeyEvent* event)
{
    // Only a plain Escape closes; with a modifier held it is handled like any other key. Accepting
    // the event keeps it from travelling on to the parent widget. The view asks to be closed and
    // leaves the closing to whoever listens.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        emit closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

// A font change can swap the segmented buttons for the menu, so the layout is refreshed. The
// pending banner focus is used up on the first activation after the outcome, so later returns to
// the window do not pull the focus back.
void VersionHistoryView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        refreshLayout();
    // Back from the confirmation: its window gave the focus back to the button that opened it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_bannerFocusPending) {
        m_bannerFocusPending = false;
        if (m_statusFocused && m_banner->isVisible())
            m_banner->setFocus(Qt::OtherFocusReason);
    }
}

// Decides what is visible and enabled from the current state alone, so it can be called at any
// time and in any order with other changes. It runs on resizing, on font changes and at the end of
// each refresh().
void VersionHistoryView::refreshLayout()
{
    if (!m_footer)
        return; // still being built
    const bool split = usesSplitLayout();
    // Comes before the visibility checks because a switch of layout can change which version
    // counts as shown: with m_selection set and m_compactSelection empty, going from split to
    // compact drops the detail and shows the list.
    rebuildDetail();
    const bool hasDetail = entry(shownEntryID()) != nullptr;
    if (split) {
        m_listColumn->setFixedWidth(220);
        m_listColumn->show();
        m_divider->show();
        m_detailColumn->show();
        m_backButton->hide();
        m_unavailable->hide();
    } else {
        // The list takes the whole width; a detail covers it while one is open.
        m_listColumn->setMinimumWidth(0);
        // The fixed width of the split layout set both the minimum and the maximum to 220, so both
        // have to be lifted here or the list would stay that narrow.
        m_listColumn->setMaximumWidth(QWIDGETSIZE_MAX);
        m_listColumn->setVisible(!m_compactSelection);
        m_divider->hide();
        m_detailColumn->setVisible(m_compactSelection.has_value());
        m_backButton->setVisible(m_compactSelection.has_value());
        m_unavailable->setVisible(m_compactSelection.has_value() && !hasDetail);
    }
    m_modeRow->setVisible(hasDetail);
    m_detailHost->setVisible(hasDetail);
    m_restoreRow->setVisible(hasDetail);
    const RevisionSnapshotStore::Entry* shown = entry(shownEntryID());
    const bool damaged = shown && shown->damaged;
    m_damagedNote->setVisible(damaged);
    // A version can be restored only when nothing is loading or being restored and it is
    // undamaged; the damaged note above gives the reason in the last case.
    m_restoreButton->setEnabled(!m_isRestoring && !m_isLoading && !damaged);
    const bool menu = usesMenuPicker();
    m_modeButtons->setVisible(!menu);
    m_modeMenuHost->setVisible(menu);
    m_list->setEnabled(!m_isRestoring);
    m_backButton->setEnabled(!m_isRestoring);
    // In the compact layout an open version hides the footer along with the list. It is also
    // hidden while loading and after a failed load, when its figures would be out of date or
    // missing.
    const bool footerShown = !m_isLoading && !m_loadError && (split || !m_compactSelection);
    m_footerDivider->setVisible(footerShown);
    m_footer->setVisible(footerShown);
    // Split rows mark the selection with a checkmark; compact rows each carry a chevron, since a
    // click opens the version over the list.
    for (int row = 0; row < m_list->count() && row < int(m_revisions.size()); ++row) {
        const bool selected = m_selection && m_revisions[row].id == *m_selection;
        QListWidgetItem* item = m_list->item(row);
        if (!split) {
            item->setIcon(SymbolIcon::icon(u"chevron.forward", AppTheme::Colors::textSecondary));
            item->setData(Qt::UserRole, QStringLiteral("chevron.forward"));
        } else {
            // An unmarked row keeps the mark's room, so every date ends its line at the same place.
            item->setIcon(selected ? SymbolIcon::icon(u"checkmark", AppTheme::Colors::accent) : blankIcon(m_list->iconSize()));
            item->setData(Qt::UserRole, selected ? QStringLiteral("checkmark") : QString());
        }
    }
}

// Brings the whole view into line with the member state; call it after changing the loading,
// error, restoring or status members. Loading takes precedence over an error, and an error over an
// empty list, so a failed first load does not read as "No Saved Versions".
void VersionHistoryView::refresh()
{
    if (m_isLoading) {
        m_content->setCurrentWidget(m_loadingPage);
    } else if (m_loadError) {
        // The page is made anew each time because its message is fixed when it is built. The old
        // one is taken out of the stack first, as its deletion comes later.
        if (m_errorPage) {
            m_content->removeWidget(m_errorPage);
            m_errorPage->deleteLater();
        }
        m_errorPage = new EmptyStateView(QStringLiteral("exclamationmark.triangle"), tr("Couldn’t Load History"),
                                         *m_loadError, tr("Retry"), [this] { reload(true); },
                                         AppTheme::Colors::textSecondary, this);
        m_content->addWidget(m_errorPage);
        m_content->setCurrentWidget(m_errorPage);
    } else if (m_revisions.empty()) {
        m_content->setCurrentWidget(m_emptyPage);
    } else {
        m_content->setCurrentWidget(m_listPage);
    }
    // Progress takes precedence over an outcome. With neither, the old text stays in the label,
    // but the whole row is hidden below.
    if (m_isRestoring) {
        m_bannerSymbol.clear();
        m_banner->setText(tr("Restoring version…"));
    } else if (m_status) {
        m_bannerSymbol = m_status->kind == RestoreStatus::Kind::saved ? QStringLiteral("checkmark.circle")
                                                                     : QStringLiteral("exclamationmark.triangle");
        m_banner->setText(m_status->text);
    }
    m_banner->setAccessibleName(m_banner->text());
    m_bannerBusy->setVisible(m_isRestoring);
    m_bannerIcon->setVisible(!m_isRestoring && m_status.has_value());
    if (!m_isRestoring && m_status.has_value()) {
        // The symbol is as tall as one line of the banner's text, so it follows the font size and
        // sits level with the first line when the text wraps.
        const int side = m_banner->fontMetrics().height();
        SymbolIcon::showOnLabel(m_bannerIcon, m_bannerSymbol, side);
    }
    m_bannerRow->setVisible(m_isRestoring || m_status.has_value());
    m_footer->setText(tr("Local History Storage") + QStringLiteral("    ") + storageSummary());
    refreshLayout();
    // Sent last, when all widgets match the new state, and on every refresh whether or not
    // anything changed.
    emit stateChanged();
}

} // namespace mirefell
