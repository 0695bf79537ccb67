/*
 * Shows one manuscript's workspace: a tab bar above a stack that holds either the editor or a
 * scrolling page built from ManuscriptWorkspaceState. A choice in the bar goes out as
 * tabRequested, and the owner answers through setSelectedTab, which leads over showTab to
 * rebuildPage. m_pageTab tells which page is built; the section pointers beside it (m_header,
 * m_chapters, m_notes and so on) are raw and hold just as long as that page stands. Changes
 * reported by the state are gathered into one deferred refreshSections, which swaps or updates
 * sections of the standing page. Object names are part of the mechanism: focus is restored, note
 * rows are matched and the landmark slide is found by them.
 */
#include "views/main/ManuscriptWorkspaceView.h"

#include "models/workspace/WorkspaceNote.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/Uuid.h"
#include "services/windows/WindowScenes.h"
#include "theme/AccessibilitySettings.h"
#include "theme/AppTheme.h"
#include "theme/ControlLook.h"
#include "theme/NativeChrome.h"
#include "theme/NativeSurface.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "theme/ThemeColor.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/ManuscriptWorkspaceState.h"
#include "views/components/ActivitySpinner.h"
#include "views/components/DividerLine.h"
#include "views/components/NumberText.h"
#include "views/components/RelativeTime.h"
#include "views/main/WorkspaceNoteEditorSheet.h"
#include "views/series/WorkspaceWorldbuildingSummaryView.h"
#include "views/story/StoryMemorySection.h"
#include "views/story/StoryStructureSection.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace mirefell {

namespace C = AppTheme::Colors;
namespace T = AppTheme::Typography;

namespace {

// Caps the page column in rebuildPage, so that lines of text stay readable on a wide window; the
// space beyond it goes to a trailing stretch.
constexpr int workspaceColumnMaximumWidth = 1120;
// The row dividers and the "more notes" line are indented by 12 + 28 + 12 = 52 px from this value,
// so changing it moves them together with the row texts.
constexpr int symbolColumnWidth = 28;
// The pace at which the landmark list opens to every landmark and closes to the first ones.
constexpr AnimationCurve landmarkSlideCurve = AnimationCurve::easeInOut(0.2);

// A segment of the tab bar: the chosen one filled with the accent colour, the others outlined.
class WorkspaceTabSegment : public QToolButton {
public:
    explicit WorkspaceTabSegment(QWidget* parent) : QToolButton(parent)
    {
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        // With the Ignored policy the layout disregards the width of the label and shares the bar
        // evenly between the segments, so a long translated title can't widen the bar.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 2 * ControlLook::horizontalPadding, ControlLook::height};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset leaves room for the outline's stroke, which would otherwise be cut at the
        // widget's edge.
        const QRectF bounds = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath path;
        path.addRoundedRect(bounds, ControlLook::radius, ControlLook::radius);
        const bool enabled = isEnabled();
        if (isChecked()) {
            // The accent fill fades to 45 % when the bar is disabled, which setRestoringRevision
            // does, so the chosen tab stays recognisable.
            p.fillPath(path, C::accent.withOpacity(enabled ? 1.0 : 0.45).resolve(this));
        } else {
            if (underMouse() && enabled)
                p.fillPath(path, C::accent.withOpacity(0.08).resolve(this));
            p.setPen(QPen(C::divider.resolve(this), 1));
            p.drawPath(path);
        }
        if (hasFocus()) {
            p.setPen(QPen(C::accent.resolve(this), 2));
            p.drawRoundedRect(bounds.adjusted(-0.5, -0.5, 0.5, 0.5), ControlLook::radius, ControlLook::radius);
        }
        // A checked segment is drawn on the accent fill and needs the palette's highlighted text
        // colour to stay legible; an unchecked one lies on the bar itself.
        QColor ink = isChecked() ? palette().color(QPalette::HighlightedText) : C::textPrimary.resolve(this);
        if (!enabled)
            ink.setAlphaF(0.5);
        p.setPen(ink);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// The canvas behind the scrolling tabs: near-white in light appearance, the secondary
// background in dark.
class WorkspaceCanvas : public QWidget {
public:
    explicit WorkspaceCanvas(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), isDarkPalette(palette()) ? C::backgroundSecondary.resolve(this) : QColor(250, 250, 251));
    }
};

// A rounded box on the primary background (rows, placeholders, the landmark list).
class WorkspaceRoundedBox : public QWidget {
public:
    WorkspaceRoundedBox(int padding, QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(padding, padding, padding, padding);
        layout->setSpacing(0);
    }
    // The cast relies on the constructor having installed a QVBoxLayout; a box given another kind
    // of layout would break it.
    QVBoxLayout* column() const { return static_cast<QVBoxLayout*>(layout()); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A box around a long list is far taller than what is exposed, and filling its whole
        // rounded outline costs for every row of it: the outline is cut to the exposed band,
        // its cut edges lying past the band by more than the corner radius, out of sight.
        QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QRect exposed = event->rect();
        // With the band starting at y = 500 the outline starts at 484 and its 12 px corners end at
        // 496, so the exposed part shows straight sides. Near the real top, max() keeps the true
        // edge and its round corners. Raising the corner radius above 16 would let false corners
        // show while scrolling.
        box.setTop(std::max(box.top(), qreal(exposed.top() - 16)));
        box.setBottom(std::min(box.bottom(), qreal(exposed.bottom() + 16)));
        QPainterPath path;
        path.addRoundedRect(box, 12, 12);
        p.fillPath(path, C::backgroundPrimary.resolve(this));
        p.setPen(QPen(C::divider.withOpacity(0.6).resolve(this), 1));
        p.drawPath(path);
    }
};

// The landmarks past the collapsed list's end. Its rows keep their full height, top-aligned,
// while the box itself may be cut shorter, so that a slide uncovers or covers them from the
// bottom instead of squeezing them.
class LandmarkOverflow : public QWidget {
public:
    // The rows sit in a child widget that no layout of this box manages; placeRows positions it by
    // hand, which is what lets the box be shorter than its content.
    explicit LandmarkOverflow(QWidget* parent) : QWidget(parent), m_rows(new QWidget(this))
    {
        auto* column = new QVBoxLayout(m_rows);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
    }
    QWidget* rows() const { return m_rows; }
    QVBoxLayout* column() const { return static_cast<QVBoxLayout*>(m_rows->layout()); }
    // The height of every row at `width`.
    int fullHeight(int width) const
    {
        // Wrapped titles make the height depend on the width, so the plain size hint serves just
        // for rows that don't wrap. The slide in showOutlineExpansion takes its end height from
        // here.
        return m_rows->hasHeightForWidth() ? m_rows->heightForWidth(width) : m_rows->sizeHint().height();
    }
    QSize sizeHint() const override { return m_rows->sizeHint(); }
    // A minimum height of zero lets the list's layout shrink the box as far as the slide asks; the
    // rows' own minimum of 64 px apiece would otherwise hold it open.
    QSize minimumSizeHint() const override { return {m_rows->minimumSizeHint().width(), 0}; }
    bool hasHeightForWidth() const override { return m_rows->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return fullHeight(width); }

protected:
    bool event(QEvent* event) override
    {
        // The rows' layout asks its parent to lay out again when their size changes.
        if (event->type() == QEvent::LayoutRequest) {
            // updateGeometry passes the new height on to the list's layout. The rows are placed at
            // once as well, because the box may keep its size and then gets no resizeEvent.
            updateGeometry();
            placeRows();
        }
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent*) override { placeRows(); }

private:
    // Takes the full height of the rows and not height(), so a box cut to 100 px over 400 px of
    // rows shows their first 100 px unsqueezed.
    void placeRows() { m_rows->setGeometry(0, 0, width(), fullHeight(width())); }

    QWidget* m_rows;
};

// Used both when the card is built and when showOutlineExpansion rewrites the button in place, so
// the two ways give the same wording. `total` counts all landmarks, not just the hidden ones.
QString landmarkToggleText(bool expanded, int total)
{
    return expanded ? ManuscriptWorkspaceView::tr("Show first %1").arg(ManuscriptWorkspaceState::collapsedOutlineItemLimit)
                    : ManuscriptWorkspaceView::tr("Show all %1 landmarks").arg(total);
}

// Like the text, shared by the built and the rewritten button: the chevron points the way the
// list's end will move on the next click.
QString landmarkToggleSymbol(bool expanded)
{
    return expanded ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down");
}

// A whole-row button without chrome: a hover tint, a focus ring, its content laid out inside.
class WorkspaceRowButton : public QAbstractButton {
public:
    // Content goes in through addContent and not straight into row(), since addContent also makes
    // the widget transparent to the mouse. The margins and spacing set here are the two 12s in the
    // dividers' indentation.
    explicit WorkspaceRowButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        m_row = new QHBoxLayout(this);
        m_row->setContentsMargins(12, 10, 12, 10);
        m_row->setSpacing(12);
    }
    QHBoxLayout* row() const { return m_row; }
    // Labels and symbols inside never take the click.
    void addContent(QWidget* widget, int stretch = 0, Qt::Alignment alignment = {})
    {
        // Without this a press on a label would land on the label, and the button would miss it
        // over most of its area.
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_row->addWidget(widget, stretch, alignment);
    }
    QSize sizeHint() const override { return m_row->sizeHint(); }
    // The button's minimum follows its content, so a layout can't squeeze the row until its texts
    // and symbols overlap.
    QSize minimumSizeHint() const override { return m_row->minimumSize(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = QRectF(rect()).adjusted(1, 1, -1, -1);
        // A press by keyboard tints the row too, since isDown() is tested beside the pointer;
        // pressed wins over hovered, 0.12 against 0.06.
        if (underMouse() || isDown())
            p.fillRect(bounds, C::accent.withOpacity(isDown() ? 0.12 : 0.06).resolve(this));
        if (hasFocus()) {
            p.setPen(QPen(C::accent.resolve(this), 2));
            p.drawRoundedRect(bounds, 10, 10);
        }
    }

private:
    QHBoxLayout* m_row;
};

// A symbol centred in the fixed column that lines up the texts of every row.
QWidget* symbolColumn(const QString& symbol, ThemeColor color, QWidget* parent)
{
    // The fixed width matters more than the symbol's size: symbols of different widths would
    // otherwise start the texts of neighbouring rows at different places.
    auto* view = new SymbolView(symbol, 16, color, parent);
    view->setFixedWidth(symbolColumnWidth);
    return view;
}

// The trailing "Open" marker of a clickable row.
QWidget* openRowAccessory(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new ThemeLabel(ManuscriptWorkspaceView::tr("Open"), C::accent, T::captionSemibold(), box));
    row->addWidget(new SymbolView(QStringLiteral("chevron.right"), 10, C::textTertiary, box));
    // Set on the box, this covers the label and the chevron inside it as well, so the whole marker
    // lets clicks through to the row.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    return box;
}

// A section's title with its explanation under it.
QWidget* sectionHeader(const QString& title, const QString& subtitle, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* heading = new ThemeLabel(title, C::textPrimary, T::headlineSemibold(), box);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    column->addWidget(heading);
    auto* line = new ThemeLabel(subtitle, C::textSecondary, T::bodySmall(), box);
    line->setObjectName(QStringLiteral("sectionSubtitle"));
    // Without wrapping, the explanation's full length would become the section's minimum width and
    // push the page wider than the viewport, which has no horizontal scroll bar.
    line->setWordWrap(true);
    column->addWidget(line);
    return box;
}

// The common card of the chapters and the notes sections. The name ends up as the object name of
// the whole section, and callers fill contentLayout() from the top.
NativeSurface* workspaceCard(const QString& name, QWidget* parent)
{
    auto* card = new NativeSurface(20, 16, C::backgroundPrimary, parent);
    card->setObjectName(name);
    card->contentLayout()->setSpacing(12);
    return card;
}

// A badge: the text in a colour on the same colour at 12 %.
class WorkspaceBadge : public QLabel {
public:
    // The contents margins count into the label's size hint, and the fixed policy keeps the badge
    // at that size, so the coloured pill hugs its text in a wide row.
    WorkspaceBadge(const QString& text, ThemeColor color, QWidget* parent) : QLabel(text, parent), m_color(color)
    {
        setFont(AppTheme::Typography::semibold(T::captionSmall()));
        setContentsMargins(8, 3, 8, 3);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    ThemeColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(path, m_color.withOpacity(0.12).resolve(this));
        p.setPen(m_color.resolve(this));
        p.setFont(font());
        // Draws the text itself instead of calling QLabel's painting, within contentsRect() so
        // that it keeps the 8 and 3 px margins inside the pill.
        p.drawText(contentsRect(), Qt::AlignCenter, text());
    }

private:
    ThemeColor m_color;
};

// The rounded icon tile of the header.
class WorkspaceIconTile : public QWidget {
public:
    explicit WorkspaceIconTile(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(52, 52);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new SymbolView(QStringLiteral("doc.text.fill"), 24, C::accent, this), 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 14, 14);
        p.fillPath(path, C::accentBackground.resolve(this));
    }
};

// An absent count means that it isn't known yet and shows as "..."; a count of zero is a real
// value and goes through groupedNumberText.
QString countText(const std::optional<qint64>& count)
{
    return count ? groupedNumberText(*count) : QStringLiteral("...");
}

} // namespace

// ---- construction ------------------------------------------------------------------------------

ManuscriptWorkspaceView::ManuscriptWorkspaceView(store::ModelContext* context, QWidget* editorContent,
                                                 Callbacks callbacks, QWidget* parent)
    : QWidget(parent), m_state(new ManuscriptWorkspaceState(context, this)), m_editor(editorContent),
      m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("ManuscriptWorkspaceView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTabBar());

    m_stack = new QStackedWidget(this);
    m_editorSlot = new QWidget(m_stack);
    auto* slot = new QVBoxLayout(m_editorSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    // The editor is optional. Adding it to the slot's layout makes it a child of the slot, so from
    // here on it is owned by this view and survives tab changes, while the pages are thrown away.
    if (m_editor)
        slot->addWidget(m_editor);
    m_stack->addWidget(m_editorSlot);
    m_scroll = new QScrollArea(m_stack);
    m_scroll->setObjectName(QStringLiteral("workspaceTabScroll"));
    // The page follows the viewport's width. Since horizontal scrolling is switched off, page
    // content has to wrap or shrink; whatever is wider would be cut off.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_stack->addWidget(m_scroll);
    column->addWidget(m_stack, 1);

    // Gathers changes: if a save emits both dataChanged and summaryChanged, the first queues a
    // refresh, the second finds the flag set, and the page is refreshed once. The delay also lets
    // the click or menu handler that caused the change return before its own row is replaced.
    const auto queueRefresh = [this] {
        if (m_refreshQueued)
            return;
        m_refreshQueued = true;
        // The timer is bound to this view and is dropped if the view goes first. The flag is
        // cleared before the refresh, so a change reported while it runs queues another one
        // instead of being lost.
        QTimer::singleShot(0, this, [this] {
            m_refreshQueued = false;
            refreshSections();
        });
    };
    connect(m_state, &ManuscriptWorkspaceState::dataChanged, this, queueRefresh);
    connect(m_state, &ManuscriptWorkspaceState::summaryChanged, this, queueRefresh);
    // The landmark toggle slides the card it is on; without that card the page is drawn afresh.
    connect(m_state, &ManuscriptWorkspaceState::outlineExpandedChanged, this, [this, queueRefresh] {
        // A false answer means that the standing card has no overflow box to slide, for instance
        // because another tab is open or the list is short. The queued refresh then does nothing
        // without a page.
        if (!showOutlineExpansion())
            queueRefresh();
    });
    // Brings the stack in line with the starting tab; setSelectedTab calls showTab just for a
    // change, so without this call the starting tab would not be set up.
    showTab();
}

// The editor goes with the workspace that holds it.
ManuscriptWorkspaceView::~ManuscriptWorkspaceView() = default;

// Builds both forms of the bar, the segments and the pop-up menu, and keeps them in step;
// updateTabBarForm later decides which one shows.
QWidget* ManuscriptWorkspaceView::buildTabBar()
{
    auto* bar = new NativeChrome(0, 0, this);
    bar->setObjectName(QStringLiteral("workspaceTabBar"));
    m_tabBar = bar;
    auto* inner = new QWidget(bar);
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);

    m_segments = new QWidget(inner);
    m_segments->setObjectName(QStringLiteral("documentSectionSegments"));
    m_segments->setAccessibleName(tr("Document section"));
    // The bar switches to the pop-up menu below 520 px (resizeEvent), so the segments never ask
    // the window for that width themselves: a narrow window must stay possible.
    m_segments->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // On a wide window the segments stop growing here and the row's trailing stretch takes up the
    // rest.
    m_segments->setMaximumWidth(segmentedMaximumWidth);
    auto* segments = new QHBoxLayout(m_segments);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(4);
    m_buttons = new QButtonGroup(this);
    m_buttons->setExclusive(true);
    m_pickerBox = new QWidget(inner);
    auto* pickerRow = new QHBoxLayout(m_pickerBox);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->setSpacing(8);
    auto* pickerLabel = new QLabel(tr("Document section"), m_pickerBox);
    m_picker = new QComboBox(m_pickerBox);
    m_picker->setObjectName(QStringLiteral("documentSectionPicker"));
    m_picker->setAccessibleName(tr("Document section"));
    // Ties the label to the menu, so a screen reader or a shortcut in the label leads to the menu.
    pickerLabel->setBuddy(m_picker);
    pickerRow->addWidget(pickerLabel);
    pickerRow->addWidget(m_picker);
    // One pass fills both forms, with the tab's integer value as button id and as item data. That
    // shared number is what tabButton, findData in syncTabBar and the two handlers below translate
    // back into a tab.
    for (const ManuscriptWorkspaceTab tab : ManuscriptWorkspaceTabs::availableTabs()) {
        auto* button = new WorkspaceTabSegment(m_segments);
        button->setText(displayName(tab));
        button->setObjectName(QStringLiteral("tab:") + toRaw(tab));
        button->setAccessibleName(displayName(tab));
        m_buttons->addButton(button, int(tab));
        segments->addWidget(button);
        m_picker->addItem(displayName(tab), int(tab));
    }
    // The click has already checked the new button, but the owner decides whether the tab changes.
    // If it called setSelectedTab during the signal, m_tab is the new tab and syncTabBar finds
    // nothing to do; if not, syncTabBar puts the check back on the old one.
    connect(m_buttons, &QButtonGroup::idClicked, this, [this](int id) {
        emit tabRequested(static_cast<ManuscriptWorkspaceTab>(id));
        syncTabBar();
    });
    // `activated` reports the user's choice and not a change made by code, so setCurrentIndex in
    // syncTabBar can't come back here as another request.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        emit tabRequested(static_cast<ManuscriptWorkspaceTab>(m_picker->itemData(index).toInt()));
        syncTabBar();
    });
    row->addWidget(m_segments, 1);
    row->addWidget(m_pickerBox);
    row->addStretch(0);
    // Exactly one form is shown from the start. updateTabBarForm reads the current form from
    // m_segments alone and relies on the two being opposite.
    m_pickerBox->hide();

    bar->contentLayout()->setContentsMargins(0, 0, 0, 0);
    bar->contentLayout()->setSpacing(0);
    bar->contentLayout()->addWidget(inner);
    bar->contentLayout()->addWidget(new DividerLine(Qt::Horizontal, bar));
    // Has to come after the loop, as it looks up the button and the menu item of the current tab.
    syncTabBar();
    return bar;
}

// The factory may arrive before or after the page is built: a standing Notes & Assets page is
// rebuilt to include the browser, and other tabs pick it up when that page is next built.
void ManuscriptWorkspaceView::setAssetsSectionFactory(std::function<QWidget*(const QString&, QWidget*)> factory)
{
    m_assetsFactory = std::move(factory);
    if (m_pageTab == ManuscriptWorkspaceTab::notesAndAssets)
        rebuildPage();
}

// Null for a tab that availableTabs() left out of the bar, so callers test the result.
QAbstractButton* ManuscriptWorkspaceView::tabButton(ManuscriptWorkspaceTab tab) const
{
    return m_buttons->button(int(tab));
}

// Null while the editor shows. A returned page is short-lived: a change of tab or document
// replaces it, so don't keep the pointer.
QWidget* ManuscriptWorkspaceView::tabPage() const
{
    return showsEditor() ? nullptr : m_scroll->widget();
}

// Asks the stack and not m_tab, because focus mode shows the editor whatever tab is selected.
bool ManuscriptWorkspaceView::showsEditor() const
{
    return m_stack->currentWidget() == m_editorSlot;
}

void ManuscriptWorkspaceView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), C::backgroundSecondary.resolve(this));
}

void ManuscriptWorkspaceView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateTabBarForm();
}

// With the 520 px minimum, a view 552 px wide has 552 - 32 = 520 and still gets the segments; at
// 551 px the pop-up menu takes over.
void ManuscriptWorkspaceView::updateTabBarForm()
{
    // The segmented bar needs 520 px inside the bar's 16 px margins; narrower, the pop-up menu.
    const bool segmented = width() - 32 >= segmentedMinimumWidth;
    // isHidden() is used because it tells this widget's own setting. isVisible() would be false
    // for the whole bar until the window is shown, and the forms would then be switched for
    // nothing.
    if (segmented == !m_segments->isHidden())
        return;
    // Has to be read before the switch: hiding the focused control makes Qt move the focus
    // elsewhere, and it could no longer be told that it was in the bar.
    const bool hadFocus = m_tabBar->isAncestorOf(QApplication::focusWidget());
    m_segments->setVisible(segmented);
    m_pickerBox->setVisible(!segmented);
    if (hadFocus) {
        if (segmented) {
            // The focus goes to the segment of the current tab, so keyboard use goes on where the
            // pop-up menu stood.
            if (QAbstractButton* button = tabButton(m_tab))
                button->setFocus(Qt::OtherFocusReason);
        } else {
            m_picker->setFocus(Qt::OtherFocusReason);
        }
    }
}

// ---- inputs ------------------------------------------------------------------------------------

void ManuscriptWorkspaceView::setDocument(const WritingDocument& document)
{
    // Compared before the state takes the new document; afterwards the ids would match in every
    // case. Updates of the same document are left to the state's change signals, which keeps the
    // scroll position and the focus. A different id needs the full rebuild, since the story
    // sections and the asset browser were given the old id when they were built and
    // refreshSections doesn't replace them.
    const bool newDocument = !m_state->document() || m_state->document()->id != document.id;
    m_state->setDocument(document);
    if (newDocument && m_pageTab)
        rebuildPage();
}

void ManuscriptWorkspaceView::setSelectedTab(ManuscriptWorkspaceTab tab)
{
    // A request for the history tab falls back to writing where history isn't available, for
    // instance when a remembered tab is restored. This comes before the comparison, so such a
    // request while already writing counts as no change.
    if (tab == ManuscriptWorkspaceTab::history && !ManuscriptWorkspaceTabs::isHistoryAvailable())
        tab = ManuscriptWorkspaceTab::write;
    const bool changed = tab != m_tab;
    m_tab = tab;
    // Runs even for an unchanged tab, to correct a bar that a click has moved ahead. showTab is
    // kept for real changes because it builds the page afresh and loses its scroll position.
    syncTabBar();
    if (changed)
        showTab();
}

// Leaves m_tab as it is: showTab puts the editor up while the mode is on, and on the way back
// builds the page of the selected tab again. A tab set meanwhile is remembered and shows then.
void ManuscriptWorkspaceView::setFocusMode(bool on)
{
    if (m_focusMode == on)
        return;
    m_focusMode = on;
    m_tabBar->setVisible(!on);
    showTab();
}

void ManuscriptWorkspaceView::setRestoringRevision(bool restoring)
{
    m_restoring = restoring;
    // Closes the bar to the user while a revision is being restored; setSelectedTab still works
    // from code.
    m_tabBar->setEnabled(!restoring);
}

// Makes both forms show m_tab. Calling it again changes nothing, so it can follow any event that
// may have moved the bar.
void ManuscriptWorkspaceView::syncTabBar()
{
    if (QAbstractButton* button = tabButton(m_tab); button && !button->isChecked())
        button->setChecked(true);
    const int index = m_picker->findData(int(m_tab));
    // findData gives -1 for a tab that isn't in the menu; passing that on would blank the menu, so
    // the selection is left alone.
    if (index >= 0 && m_picker->currentIndex() != index)
        m_picker->setCurrentIndex(index);
}

void ManuscriptWorkspaceView::showTab()
{
    // Writing and history share the editor's slot, and focus mode overrides the tab. Going from
    // one of these to another therefore leaves the editor widget untouched.
    const bool editor = m_focusMode || m_tab == ManuscriptWorkspaceTab::write || m_tab == ManuscriptWorkspaceTab::history;
    if (editor) {
        m_stack->setCurrentWidget(m_editorSlot);
        // A tab page left behind is dropped, so it starts afresh next time.
        if (m_pageTab) {
            // Clearing m_pageTab first makes a refresh that is still queued return early, before
            // it could use the section pointers.
            m_pageTab.reset();
            // The page may be asking for its own removal: a landmark row emits tabRequested from
            // its click, and the owner may answer at once. deleteLater keeps the clicked row alive
            // until its handler has returned.
            if (QWidget* old = m_scroll->takeWidget())
                old->deleteLater();
            // Raw pointers don't notice that their widgets go, so they are cleared together with
            // the page.
            m_header = m_seriesButton = m_facts = m_chapters = m_notes = nullptr;
            m_worldbuilding = nullptr;
        }
        return;
    }
    // The page is complete before the stack turns to it, so neither an empty scroll area nor the
    // previous tab's page shows in between.
    rebuildPage();
    m_stack->setCurrentWidget(m_scroll);
}

void ManuscriptWorkspaceView::rebuildPage()
{
    // Focus mode and the editor tabs have no page. The check also keeps these tabs out of the
    // switch below, whose default branch would build the Story Bible for them.
    if (m_focusMode || m_tab == ManuscriptWorkspaceTab::write || m_tab == ManuscriptWorkspaceTab::history)
        return;
    // Cleared before building, because a page sets just the pointers of its own sections. The ones
    // left null tell refreshSections and replaceSection that there is nothing to update.
    m_header = m_seriesButton = m_facts = m_chapters = m_notes = nullptr;
    m_worldbuilding = nullptr;
    // Built without a parent, as the scroll area takes ownership in setWidget below.
    auto* canvas = new WorkspaceCanvas(nullptr);
    canvas->setObjectName(QStringLiteral("workspacePage:") + toRaw(m_tab));
    auto* row = new QHBoxLayout(canvas);
    row->setContentsMargins(20, 20, 20, 48);
    row->setSpacing(0);
    QWidget* column = nullptr;
    switch (m_tab) {
    case ManuscriptWorkspaceTab::overview: column = buildOverview(canvas); break;
    case ManuscriptWorkspaceTab::notesAndAssets: column = buildNotesAndAssets(canvas); break;
    default: column = buildStoryBible(canvas); break;
    }
    column->setMaximumWidth(workspaceColumnMaximumWidth);
    // Aligned to the top, a short page keeps its natural height. Once the column reaches 1120 px
    // the stretch after it takes the remaining width, which holds the column at the leading edge.
    row->addWidget(column, 1, Qt::AlignTop);
    row->addStretch(0);
    // Taken out first because setWidget deletes the widget it replaces at once, and a rebuild may
    // have been started by a control on that very page.
    if (QWidget* old = m_scroll->takeWidget())
        old->deleteLater();
    m_scroll->setWidget(canvas);
    // Set last, when the section pointers belong to the new page.
    m_pageTab = m_tab;
}

// Swaps one section of the standing page for a fresh one at the same place in the layout. Takes
// ownership of `fresh` in any case, and changes the caller's pointer through the reference so that
// it doesn't keep pointing at the old section.
void ManuscriptWorkspaceView::replaceSection(QWidget*& slot, QWidget* fresh)
{
    // The page has no such section now; the new widget has no place to go and is deleted so that
    // it doesn't linger as a stray child.
    if (!slot) {
        delete fresh;
        return;
    }
    QWidget* old = slot;
    QWidget* focused = QApplication::focusWidget();
    // Remembered by name, because the focused widget itself goes with the old section. For
    // "openNote:" plus an id the name finds the same note's button again even if the note has
    // moved; a control without a name loses the focus.
    const QString focusName = focused && old->isAncestorOf(focused) ? focused->objectName() : QString();
    if (QLayout* layout = old->parentWidget() ? old->parentWidget()->layout() : nullptr) {
        fresh->setParent(old->parentWidget());
        // replaceWidget hands back the layout item of the old widget, which the caller has to
        // delete; the widget itself isn't deleted with it.
        if (QLayoutItem* item = layout->replaceWidget(old, fresh))
            delete item;
    }
    old->hide();
    // Detached right away, so that name searches from the page or the view can't find the old
    // section, whose names match the new one's, before its deferred deletion. That deletion also
    // lets a handler of one of its controls finish.
    old->setParent(nullptr);
    old->deleteLater();
    slot = fresh;
    // A widget added to a parent that is already on screen stays hidden until it is shown, and a
    // hidden one couldn't take the focus below.
    fresh->show();
    // The control the author was on keeps the keyboard focus in the rebuilt section.
    if (!focusName.isEmpty())
        if (auto* target = fresh->findChild<QWidget*>(focusName))
            target->setFocus(Qt::OtherFocusReason);
}

// Brings the standing page up to date after a change in the state. It follows the page that is
// built, m_pageTab, and does nothing while the editor shows.
void ManuscriptWorkspaceView::refreshSections()
{
    if (!m_pageTab)
        return;
    switch (*m_pageTab) {
    case ManuscriptWorkspaceTab::overview: {
        // Read before the header is replaced. The new sections get the same parent, and the
        // chapters card below needs it too.
        QWidget* parent = m_header ? m_header->parentWidget() : nullptr;
        if (!parent)
            return;
        replaceSection(m_header, workspaceHeader(parent));
        WritingSeries* series = m_state->linkedSeries();
        // The button is shown or hidden and not rebuilt; its click looks up the linked series
        // itself, so it follows a changed link.
        if (m_seriesButton)
            m_seriesButton->setVisible(series != nullptr);
        // m_facts is kept as a plain QWidget, hence the cast. The wording has to match the one in
        // buildOverview, as either may set the line.
        if (auto* facts = qobject_cast<QLabel*>(m_facts)) {
            const auto& summary = m_state->documentSummary();
            facts->setText(tr("%1 words · %2 characters").arg(countText(summary.wordCount), countText(summary.characterCount)));
        }
        // The rebuilt card reads the expanded state again, so an opened list stays open. The story
        // structure section below it isn't touched and keeps what it shows.
        replaceSection(m_chapters, chaptersAndActsSection(parent));
        return;
    }
    case ManuscriptWorkspaceTab::notesAndAssets:
        // The cheap way comes first; the card is rebuilt when updateNoteRowsInPlace reports that
        // the rows no longer fit the notes.
        if (m_notes && !updateNoteRowsInPlace())
            replaceSection(m_notes, workspaceNotesSection(m_notes->parentWidget()));
        return;
    case ManuscriptWorkspaceTab::storyBible:
        if (m_worldbuilding)
            m_worldbuilding->setSnapshot(m_state->worldbuildingSnapshot());
        return;
    default:
        return;
    }
}

// ---- Overview ----------------------------------------------------------------------------------

QWidget* ManuscriptWorkspaceView::buildOverview(QWidget* parent)
{
    // Builds the page top to bottom and leaves m_header, m_seriesButton, m_facts and m_chapters
    // pointing into it for refreshSections.
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("overviewTab"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    m_header = workspaceHeader(page);
    column->addWidget(m_header);

    auto* open = new StyledButton(tr("Open Series Workspace"), SecondaryButtonStyle{}, page);
    open->setObjectName(QStringLiteral("openSeriesWorkspaceButton"));
    open->setSymbol(QStringLiteral("books.vertical"));
    open->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The series is looked up at the click and not captured, since the link may change or vanish
    // while the button stands.
    connect(open, &QPushButton::clicked, this, [this] {
        if (WritingSeries* series = m_state->linkedSeries(); series && m_callbacks.onOpenSeries)
            m_callbacks.onOpenSeries(series->id());
    });
    // Hidden instead of left out when there is no series, so that refreshSections can bring it in
    // without touching the layout.
    open->setVisible(m_state->linkedSeries() != nullptr);
    m_seriesButton = open;
    column->addWidget(open, 0, Qt::AlignLeft);

    const auto& summary = m_state->documentSummary();
    auto* facts = new ThemeLabel(
        tr("%1 words · %2 characters").arg(countText(summary.wordCount), countText(summary.characterCount)),
        C::textSecondary, T::body(), page);
    facts->setObjectName(QStringLiteral("overviewFacts"));
    m_facts = facts;
    column->addWidget(facts);

    m_chapters = chaptersAndActsSection(page);
    column->addWidget(m_chapters);
    // The section needs a model context and a document. Its document id is fixed here, which is
    // why setDocument rebuilds the page for another document.
    if (m_state->modelContext() && m_state->document())
        column->addWidget(new StoryStructureSection(*m_state->modelContext(), m_state->documentIdText(), page));
    column->addStretch(1);
    return page;
}

// Makes a detached header from the state's present values; the caller puts it into the layout,
// either in buildOverview or through replaceSection. Without a document the title and the date are
// empty.
QWidget* ManuscriptWorkspaceView::workspaceHeader(QWidget* parent)
{
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("workspaceHeader"));
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(new WorkspaceIconTile(header), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(new ThemeLabel(tr("Manuscript Overview").toUpper(), C::textTertiary, T::captionSemibold(), header));
    const auto& document = m_state->document();
    auto* title = new ThemeLabel(document ? document->title : QString(), C::textPrimary, T::displaySmall(), header);
    title->setObjectName(QStringLiteral("workspaceTitle"));
    title->setWordWrap(true);
    texts->addWidget(title);
    auto* badges = new QHBoxLayout;
    badges->setSpacing(8);
    Manuscript* book = m_state->manuscript();
    // A document without a manuscript record is shown as drafting.
    auto* status = new WorkspaceBadge(displayName(book ? book->status() : ManuscriptStatus::drafting), C::accent, header);
    status->setObjectName(QStringLiteral("statusBadge"));
    badges->addWidget(status);
    // The colour tells a linked manuscript from an unlinked one, while the text comes from the
    // state in both cases.
    auto* series = new WorkspaceBadge(m_state->seriesContextText(),
                                      m_state->linkedSeries() ? C::info : C::textTertiary, header);
    series->setObjectName(QStringLiteral("seriesBadge"));
    badges->addWidget(series);
    // The relative time is worked out once, when the header is made, and moves on with the next
    // refresh that rebuilds the header.
    auto* modified = new WorkspaceBadge(
        document ? abbreviatedRelativeTime(document->lastModified.toLocalTime()) : QString(), C::textTertiary, header);
    modified->setObjectName(QStringLiteral("modifiedBadge"));
    badges->addWidget(modified);
    badges->addStretch(1);
    texts->addLayout(badges);
    top->addLayout(texts, 1);
    column->addLayout(top);
    auto* preview = new ThemeLabel(m_state->documentSummary().previewText, C::textSecondary, T::bodySmall(), header);
    preview->setObjectName(QStringLiteral("summaryPreview"));
    preview->setWordWrap(true);
    preview->setMaximumLines(2);
    column->addWidget(preview);
    return header;
}

// Makes the card in one of three forms: a spinner until the summary is loaded, a hint when no
// headings were found, or the landmark list. Only the list with more landmarks than the limit gets
// the overflow box and the toggle that showOutlineExpansion looks for.
QWidget* ManuscriptWorkspaceView::chaptersAndActsSection(QWidget* parent)
{
    const ManuscriptWorkspaceSummary& summary = m_state->documentSummary();
    const auto& items = summary.outlineItems;
    auto* card = workspaceCard(QStringLiteral("chaptersAndActsSection"), parent);
    card->contentLayout()->addWidget(sectionHeader(
        tr("Chapters & Acts"),
        items.empty() ? tr("Add headings such as Chapter 1, Act I, Prologue, or Epilogue to create quick jumps in this manuscript.")
                      : tr("Jump into the manuscript without splitting this book into separate documents."),
        card));
    // Tested before the empty list, because a summary that isn't loaded yet may have no items
    // either, and the "no headings found" hint would then be premature.
    if (!summary.isLoaded) {
        auto* box = new WorkspaceRoundedBox(12, card);
        box->setObjectName(QStringLiteral("outlineLoadingState"));
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new ActivitySpinner(ControlSize::small, box));
        row->addWidget(new ThemeLabel(tr("Preparing chapter landmarks..."), C::textSecondary, T::caption(), box), 1);
        box->column()->addLayout(row);
        card->contentLayout()->addWidget(box);
        return card;
    }
    if (items.empty()) {
        auto* box = new WorkspaceRoundedBox(12, card);
        box->setObjectName(QStringLiteral("emptyOutlineState"));
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(symbolColumn(QStringLiteral("list.bullet.rectangle"), C::accent, box), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(new ThemeLabel(tr("No chapter headings found"), C::textPrimary, AppTheme::Typography::semibold(T::bodySmall()), box));
        auto* hint = new ThemeLabel(
            tr("Use a standalone line like Chapter 1, Chapter One, Act I, Part One, Prologue, Interlude, or Epilogue."),
            C::textSecondary, T::caption(), box);
        hint->setWordWrap(true);
        texts->addWidget(hint);
        row->addLayout(texts, 1);
        box->column()->addLayout(row);
        card->contentLayout()->addWidget(box);
        return card;
    }
    auto* list = new WorkspaceRoundedBox(0, card);
    list->setObjectName(QStringLiteral("landmarkList"));
    const std::size_t limit = std::size_t(ManuscriptWorkspaceState::collapsedOutlineItemLimit);
    // Every landmark is built; those past the limit sit in a box of their own that is shown
    // while the list is expanded and slides when it opens or closes.
    LandmarkOverflow* overflow = nullptr;
    // Exactly as many landmarks as the limit fit without a toggle; one more creates the overflow
    // box with a single row in it.
    if (items.size() > limit) {
        overflow = new LandmarkOverflow(list);
        overflow->setObjectName(QStringLiteral("landmarkOverflow"));
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        const DocumentOutlineItem& item = items[i];
        // Parent and layout are chosen by the same test and have to agree. Index `limit` is the
        // first one to go into the overflow box.
        QWidget* holder = i < limit ? static_cast<QWidget*>(list) : overflow->rows();
        QVBoxLayout* column = i < limit ? list->column() : overflow->column();
        // A divider between rows: none under the last one shown.
        if (i > 0) {
            // The divider belongs to the row below it and sits in that row's holder. The one
            // between the last fixed row and the first overflowing row is therefore hidden with
            // the overflow, and the collapsed list doesn't end in a line.
            auto* divider = new QWidget(holder);
            auto* dividerRow = new QHBoxLayout(divider);
            // Row margin 12, symbol column 28 and row spacing 12 give 52 px, the place where the
            // titles start.
            dividerRow->setContentsMargins(12 + symbolColumnWidth + 12, 0, 0, 0);
            dividerRow->addWidget(new DividerLine(Qt::Horizontal, divider));
            column->addWidget(divider);
        }
        auto* button = new WorkspaceRowButton(holder);
        button->setObjectName(QStringLiteral("landmark:") + item.id);
        button->setMinimumHeight(64);
        button->setAccessibleName(tr("Open %1 in editor").arg(item.title));
        button->addContent(symbolColumn(DocumentOutlineItem::systemImage(item.kind), C::accent, button));
        auto* texts = new QWidget(button);
        auto* textColumn = new QVBoxLayout(texts);
        textColumn->setContentsMargins(0, 0, 0, 0);
        textColumn->setSpacing(2);
        auto* title = new ThemeLabel(item.title, C::textPrimary, AppTheme::Typography::semibold(T::bodySmall()), texts);
        title->setWordWrap(true);
        title->setMaximumLines(2);
        textColumn->addWidget(title);
        textColumn->addWidget(new ThemeLabel(item.wordCountEstimate == 1 ? tr("1 word")
                                                                         : tr("%1 words").arg(groupedNumberText(item.wordCountEstimate)),
                                             C::textSecondary, T::captionSmall(), texts));
        button->addContent(texts, 1);
        button->addContent(openRowAccessory(button));
        // Copied, as `item` refers into the summary, which may have been replaced by the time of
        // the click.
        const TextRange range = item.range;
        // The tab is requested first, so that an owner who switches at once has the editor showing
        // before it is sent to the range. The click may thereby schedule this row's own deletion,
        // which is why pages go through deleteLater.
        connect(button, &QAbstractButton::clicked, this, [this, range] {
            emit tabRequested(ManuscriptWorkspaceTab::write);
            if (m_callbacks.onNavigateToEditor)
                m_callbacks.onNavigateToEditor(range);
        });
        column->addWidget(button);
    }
    card->contentLayout()->addWidget(list);
    if (overflow) {
        const bool expanded = m_state->isOutlineExpanded();
        list->column()->addWidget(overflow);
        // While the list slides, the height it is given may trail its rows by a frame: the
        // slack goes below the rows instead of stretching them.
        list->column()->addStretch(1);
        // Sets the starting state without a slide; a card rebuilt while the list is open comes up
        // open.
        overflow->setVisible(expanded);
        // The slide drives maximumHeight: the list's layout gives the box no more than that, and
        // LandmarkOverflow shows as many pixels of its rows.
        auto* slide = new QPropertyAnimation(overflow, "maximumHeight", overflow);
        slide->setObjectName(QStringLiteral("landmarkSlide"));
        slide->setDuration(landmarkSlideCurve.durationMs());
        slide->setEasingCurve(landmarkSlideCurve.easingCurve());
        // At the end the cap is lifted, so that an open list can grow when a narrower window wraps
        // more titles, and a closed one is hidden. Stopping a slide halfway doesn't emit
        // `finished`, so a reversed slide isn't ended early by this handler.
        connect(slide, &QAbstractAnimation::finished, overflow, [this, overflow] {
            overflow->setMaximumHeight(QWIDGETSIZE_MAX);
            overflow->setVisible(m_state->isOutlineExpanded());
        });

        const int total = int(items.size());
        auto* toggle = new StyledButton(landmarkToggleText(expanded, total), SecondaryButtonStyle{}, card);
        toggle->setObjectName(QStringLiteral("landmarkToggle"));
        // Kept on the button so that showOutlineExpansion can write "Show all" with the right
        // number without going back to the summary.
        toggle->setProperty("landmarkCount", total);
        toggle->setSymbol(landmarkToggleSymbol(expanded));
        toggle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The click changes just the state; its outlineExpandedChanged signal then leads to
        // showOutlineExpansion. A change made elsewhere takes the same path and moves the card as
        // well.
        connect(toggle, &QPushButton::clicked, m_state, [this] { m_state->setOutlineExpanded(!m_state->isOutlineExpanded()); });
        card->contentLayout()->addWidget(toggle, 0, Qt::AlignLeft);
    }
    return card;
}

// Moves the standing chapters card to the state's expanded value, which has already changed when
// this runs. Returns false if the card has no overflow box, toggle and slide, and the caller then
// falls back to a refresh.
bool ManuscriptWorkspaceView::showOutlineExpansion()
{
    QWidget* found = m_chapters ? m_chapters->findChild<QWidget*>(QStringLiteral("landmarkOverflow")) : nullptr;
    auto* toggle = m_chapters ? m_chapters->findChild<StyledButton*>(QStringLiteral("landmarkToggle")) : nullptr;
    auto* slide = found ? found->findChild<QPropertyAnimation*>(QStringLiteral("landmarkSlide"), Qt::FindDirectChildrenOnly)
                        : nullptr;
    if (!toggle || !slide)
        return false;
    // LandmarkOverflow declares no Q_OBJECT, so qobject_cast can't be used. The cast rests on the
    // name "landmarkOverflow" being given to that class alone.
    auto* overflow = static_cast<LandmarkOverflow*>(found);
    const bool expanded = m_state->isOutlineExpanded();
    toggle->setText(landmarkToggleText(expanded, toggle->property("landmarkCount").toInt()));
    toggle->setSymbol(landmarkToggleSymbol(expanded));

    // Asked before stop(), which ends the running state. During a slide maximumHeight is the
    // current position, say 120 of 400 px, and a second click starts back from 120. At rest the
    // cap is QWIDGETSIZE_MAX and useless as a start, so the real height is taken instead.
    const bool wasSliding = slide->state() == QAbstractAnimation::Running;
    // Stopped before the heights are set below, since a running slide would overwrite them with
    // its next step.
    slide->stop();
    QWidget* list = overflow->parentWidget();
    // With reduced motion, or with nobody to see it, the box jumps to its end state. This does the
    // same two things as the slide's `finished` handler, which doesn't run on this path.
    if (AccessibilitySettings::shared().reduceMotion() || !list->isVisible()) {
        overflow->setMaximumHeight(QWIDGETSIZE_MAX);
        overflow->setVisible(expanded);
        return true;
    }
    // From where a slide cut short left the rows, else from fully open or closed.
    const int from = overflow->isHidden() ? 0 : wasSliding ? overflow->maximumHeight() : overflow->height();
    // The width comes from the list, because a box that was hidden may not have been laid out at
    // the present width yet.
    const int to = expanded ? overflow->fullHeight(list->contentsRect().width()) : 0;
    // The cap goes on before the box is shown, otherwise an opening list could flash at full
    // height. It is shown for closing too, since the rows have to stay in sight until the slide
    // has covered them.
    overflow->setMaximumHeight(from);
    overflow->setVisible(true);
    slide->setStartValue(from);
    slide->setEndValue(to);
    slide->start();
    return true;
}

// ---- Notes & Assets ----------------------------------------------------------------------------

QWidget* ManuscriptWorkspaceView::buildNotesAndAssets(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("notesAndAssetsTab"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    // The section also records its note count in m_notesCardCount, which updateNoteRowsInPlace
    // compares later.
    m_notes = workspaceNotesSection(page);
    column->addWidget(m_notes);
    // The asset browser of this manuscript, when the host supplies one.
    auto* assets = new QWidget(page);
    assets->setObjectName(QStringLiteral("workspaceAssetsSection"));
    auto* assetsLayout = new QVBoxLayout(assets);
    assetsLayout->setContentsMargins(0, 0, 0, 0);
    // Both the factory and the widget it returns may be missing; the asset section then stays as
    // an empty holder and the notes stand alone.
    if (m_assetsFactory)
        if (QWidget* browser = m_assetsFactory(m_state->documentIdText(), assets))
            assetsLayout->addWidget(browser);
    column->addWidget(assets);
    column->addStretch(1);
    return page;
}

// A save that changed what the notes say but not which notes show, nor their order, updates the
// rows where they are: rebuilding the card makes every row, menu and label again and lays them out.
bool ManuscriptWorkspaceView::updateNoteRowsInPlace()
{
    // Works in two steps: first it checks that the card still has the same notes in the same
    // places, then it writes the texts. A false return asks the caller to rebuild the card, so a
    // partly updated one doesn't matter.
    const std::vector<WorkspaceNote*> notes = m_state->workspaceNotes();
    const qsizetype n = qsizetype(notes.size());
    // The total is compared as well as the visible rows. The section's subtitle, the "more notes"
    // line and the Move Down actions depend on it, and a note added past the visible limit changes
    // these while the rows look the same.
    if (n == 0 || n != m_notesCardCount)
        return false;
    // The rows are found by their name prefix. findChildren lists siblings in the order in which
    // they were created, which here is the order of the notes, so position i can be compared with
    // note i.
    QList<QWidget*> rows;
    for (QWidget* row : m_notes->findChildren<QWidget*>())
        if (row->objectName().startsWith(u"noteRow:"))
            rows.push_back(row);
    const qsizetype shown = std::min<qsizetype>(n, ManuscriptWorkspaceState::visibleNoteLimit);
    if (rows.size() != shown)
        return false;
    // An id in another place means that the order changed. The row menus were enabled for their
    // old positions, so such a card has to be rebuilt.
    for (qsizetype i = 0; i < shown; ++i)
        if (rows[i]->objectName() != QStringLiteral("noteRow:") + notes[std::size_t(i)]->id())
            return false;
    for (qsizetype i = 0; i < shown; ++i) {
        WorkspaceNote* note = notes[std::size_t(i)];
        QWidget* row = rows[i];
        auto* title = row->findChild<QLabel*>(QStringLiteral("noteTitle"));
        auto* preview = row->findChild<QLabel*>(QStringLiteral("notePreview"));
        auto* updated = row->findChild<QLabel*>(QStringLiteral("noteUpdated"));
        auto* open = row->findChild<QWidget*>(QStringLiteral("openNote:") + note->id());
        auto* more = row->findChild<QWidget*>(QStringLiteral("noteActions:") + note->id());
        // A row whose parts don't match what workspaceNotesSection builds is given up to a
        // rebuild; renaming a part there without renaming it here would make this happen on each
        // update.
        if (!title || !preview || !updated || !open || !more)
            return false;
        title->setText(note->title());
        preview->setText(note->plainTextPreview());
        updated->setText(tr("Updated %1").arg(abbreviatedRelativeTime(note->updatedAt().toLocalTime())));
        // The accessible names contain the title and have to follow it, or a screen reader would
        // go on announcing the old one.
        open->setAccessibleName(tr("Open %1 note").arg(note->title()));
        more->setAccessibleName(tr("More actions for %1").arg(note->title()));
        more->setToolTip(more->accessibleName());
    }
    return true;
}

QWidget* ManuscriptWorkspaceView::workspaceNotesSection(QWidget* parent)
{
    const std::vector<WorkspaceNote*> notes = m_state->workspaceNotes();
    const qsizetype n = qsizetype(notes.size());
    // Has to be set with each build: updateNoteRowsInPlace trusts it to describe the card now
    // standing.
    m_notesCardCount = n;
    auto* card = workspaceCard(QStringLiteral("workspaceNotesSection"), parent);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(sectionHeader(tr("Notes"),
                                    n > 0 ? (n == 1 ? tr("1 workspace note, kept separate from manuscript export.")
                                                    : tr("%1 workspace notes, kept separate from manuscript export.").arg(n))
                                          : tr("Keep project notes beside the manuscript. Notes stay out of exports."),
                                    card),
                      1, Qt::AlignTop);
    auto* add = new StyledButton(tr("New Note"), SecondaryButtonStyle{}, card);
    add->setObjectName(QStringLiteral("newNoteButton"));
    add->setSymbol(QStringLiteral("square.and.pencil"));
    add->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A null note asks the editor sheet for a new one.
    connect(add, &QPushButton::clicked, this, [this] { openNoteEditor(nullptr); });
    header->addWidget(add, 0, Qt::AlignTop);
    card->contentLayout()->addLayout(header);

    if (n == 0) {
        auto* box = new WorkspaceRoundedBox(12, card);
        box->setObjectName(QStringLiteral("emptyNotesState"));
        box->column()->setSpacing(4);
        box->column()->addWidget(new SymbolView(QStringLiteral("note.text"), 16, C::accent, box), 0, Qt::AlignLeft);
        box->column()->addWidget(new ThemeLabel(tr("No workspace notes yet"), C::textPrimary, AppTheme::Typography::semibold(T::bodySmall()), box));
        auto* text = new ThemeLabel(tr("Capture scene ideas, research reminders, revision thoughts, or private project "
                                       "material without adding it to the manuscript."),
                                    C::textSecondary, T::caption(), box);
        text->setWordWrap(true);
        box->column()->addWidget(text);
        card->contentLayout()->addWidget(box);
        return card;
    }

    // Shows at most visibleNoteLimit rows; the line after the loop gives the number of the rest.
    for (qsizetype i = 0; i < std::min<qsizetype>(n, ManuscriptWorkspaceState::visibleNoteLimit); ++i) {
        WorkspaceNote* note = notes[std::size_t(i)];
        // The id is copied and used in the object names and in the lookup below, so nothing in the
        // row holds on to the note itself.
        const QString key = note->id();
        auto* box = new WorkspaceRoundedBox(0, card);
        box->setObjectName(QStringLiteral("noteRow:") + key);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 8, 0);
        row->setSpacing(4);
        auto* open = new WorkspaceRowButton(box);
        open->setObjectName(QStringLiteral("openNote:") + key);
        open->setAccessibleName(tr("Open %1 note").arg(note->title()));
        open->addContent(symbolColumn(QStringLiteral("note.text"), C::accent, open), 0, Qt::AlignTop);
        auto* texts = new QWidget(open);
        auto* column = new QVBoxLayout(texts);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        auto* title = new ThemeLabel(note->title(), C::textPrimary, AppTheme::Typography::semibold(T::bodySmall()), texts);
        title->setObjectName(QStringLiteral("noteTitle"));
        title->setMaximumLines(1);
        column->addWidget(title);
        auto* preview = new ThemeLabel(note->plainTextPreview(), C::textSecondary, T::caption(), texts);
        preview->setObjectName(QStringLiteral("notePreview"));
        preview->setWordWrap(true);
        preview->setMaximumLines(2);
        column->addWidget(preview);
        auto* updated = new ThemeLabel(tr("Updated %1").arg(abbreviatedRelativeTime(note->updatedAt().toLocalTime())),
                                       C::textTertiary, T::captionSmall(), texts);
        updated->setObjectName(QStringLiteral("noteUpdated"));
        column->addWidget(updated);
        open->addContent(texts, 1);
        open->addContent(openRowAccessory(open));
        // The row may outlive the record it was drawn from: its id finds the note again.
        const auto findNote = [this, key]() -> WorkspaceNote* {
            // Searches the present notes and gives null for one that has been deleted meanwhile;
            // the handlers below pass a null on to moveNote, which ignores it, or do nothing.
            for (WorkspaceNote* candidate : m_state->workspaceNotes())
                if (candidate->id() == key)
                    return candidate;
            return nullptr;
        };
        connect(open, &QAbstractButton::clicked, this, [this, findNote] {
            if (WorkspaceNote* found = findNote())
                openNoteEditor(found);
        });
        row->addWidget(open, 1);

        // Fills a menu for this row, both for the button and for the right click. The position `i`
        // and the count `n` are fixed here, which holds because the card is rebuilt whenever the
        // order or the count changes.
        const auto buildMenu = [this, findNote, i, n](QMenu* menu) {
            menu->clear();
            QAction* edit = menu->addAction(SymbolIcon::icon(u"pencil"), tr("Edit Note"));
            connect(edit, &QAction::triggered, this, [this, findNote] {
                if (WorkspaceNote* found = findNote())
                    openNoteEditor(found);
            });
            menu->addSeparator();
            QAction* up = menu->addAction(SymbolIcon::icon(u"arrow.up"), tr("Move Up"));
            up->setEnabled(i > 0);
            connect(up, &QAction::triggered, this, [this, findNote] { moveNote(findNote(), -1); });
            QAction* down = menu->addAction(SymbolIcon::icon(u"arrow.down"), tr("Move Down"));
            // Compares with all notes and not with the visible ones: the last visible row can
            // still move down when more notes follow, and then drops out of sight.
            down->setEnabled(i < n - 1);
            connect(down, &QAction::triggered, this, [this, findNote] { moveNote(findNote(), 1); });
            menu->addSeparator();
            QAction* remove = menu->addAction(SymbolIcon::icon(u"trash"), tr("Delete Note"));
            connect(remove, &QAction::triggered, this, [this, findNote] {
                if (WorkspaceNote* found = findNote())
                    confirmNoteDeletion(found);
            });
        };
        auto* more = new QToolButton(box);
        more->setObjectName(QStringLiteral("noteActions:") + key);
        more->setAutoRaise(true);
        more->setIcon(SymbolIcon::icon(u"ellipsis.circle"));
        more->setPopupMode(QToolButton::InstantPopup);
        // The symbol says "more" already; no second arrow beside it.
        more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
        more->setFocusPolicy(Qt::StrongFocus);
        more->setAccessibleName(tr("More actions for %1").arg(note->title()));
        more->setToolTip(more->accessibleName());
        auto* menu = new QMenu(more);
        menu->setObjectName(QStringLiteral("noteActionsMenu"));
        buildMenu(menu);
        more->setMenu(menu);
        row->addWidget(more, 0, Qt::AlignVCenter);
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        // The menu for a right click is made on demand and deletes itself on closing. popup()
        // returns at once, so a menu on the stack would be gone before it was used.
        connect(box, &QWidget::customContextMenuRequested, this, [box, buildMenu](const QPoint& at) {
            auto* context = new QMenu(box);
            context->setAttribute(Qt::WA_DeleteOnClose);
            buildMenu(context);
            context->popup(box->mapToGlobal(at));
        });
        box->column()->addLayout(row);
        card->contentLayout()->addWidget(box);
    }
    if (n > ManuscriptWorkspaceState::visibleNoteLimit) {
        // With a limit of L and n = L + 1 this is 1, which takes the singular text.
        const qsizetype more = n - ManuscriptWorkspaceState::visibleNoteLimit;
        auto* line = new ThemeLabel(more == 1 ? tr("1 more note in this workspace")
                                              : tr("%1 more notes in this workspace").arg(more),
                                    C::textTertiary, T::captionSmall(), card);
        line->setObjectName(QStringLiteral("moreNotesLine"));
        line->setContentsMargins(12 + symbolColumnWidth + 12, 0, 0, 0);
        card->contentLayout()->addWidget(line);
    }
    return card;
}

// Opens the sheet for an existing note, or for a new one when `note` is null, and returns without
// waiting for it.
void ManuscriptWorkspaceView::openNoteEditor(WorkspaceNote* note)
{
    // One sheet at a time.
    if (findChild<WorkspaceNoteEditorSheet*>())
        return;
    // The save function captures the state and not the view. The state and the sheet are both
    // children of this view, so the pointer holds while the sheet is in use.
    ManuscriptWorkspaceState* state = m_state;
    auto* sheet = new WorkspaceNoteEditorSheet(
        m_state->documentIdText(), note,
        [state](WorkspaceNote* edited, const QString& title, const AttributedString& content) -> std::optional<QString> {
            // The sheet gets the error text if saving failed and nullopt if it worked. The list
            // isn't touched here; it follows when the state reports the change.
            auto saved = state->saveNote(edited, title, content);
            if (!saved)
                return saved.error();
            return std::nullopt;
        },
        this);
    // The deletion also clears the way for the next sheet, as the check above would otherwise find
    // the closed one.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void ManuscriptWorkspaceView::confirmNoteDeletion(WorkspaceNote* note)
{
    // The question stays open while the event loop runs on, so the id is kept and the note is
    // looked up again when the user confirms.
    const QString id = note->id();
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Delete Note"),
                                note->title() + tr(" will be removed from this workspace. Your manuscript text will not change."),
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("deleteNoteConfirmation"));
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    auto* remove = box->addButton(tr("Delete Note"), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("confirmDeleteNote"));
    auto* cancel = box->addButton(tr("Cancel"), QMessageBox::RejectRole);
    // Return and Escape both lead to Cancel, so a deletion takes a deliberate choice of the other
    // button.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    connect(remove, &QAbstractButton::clicked, this, [this, id] {
        for (WorkspaceNote* candidate : m_state->workspaceNotes())
            if (candidate->id() == id) {
                // The failure alert waits for the next pass of the event loop, so that it doesn't
                // open from inside the click of the confirmation box. The text is copied into the
                // timer's function because `deleted` ends with this block.
                if (auto deleted = m_state->deleteNote(candidate); !deleted)
                    QTimer::singleShot(0, this, [this, message = deleted.error()] { showNoteFailure(message); });
                // Leaves the loop right after the attempt, since the candidate may no longer
                // exist.
                break;
            }
    });
    box->open();
}

// An offset of -1 moves the note up and 1 moves it down. Null stands for a note that disappeared
// while the menu was open, and is ignored without a message.
void ManuscriptWorkspaceView::moveNote(WorkspaceNote* note, int offset)
{
    if (!note)
        return;
    if (auto moved = m_state->moveNote(note, offset); !moved)
        showNoteFailure(moved.error());
}

// Doesn't wait for an answer: the alert opens window-modal, and deletes itself when it is closed.
void ManuscriptWorkspaceView::showNoteFailure(const QString& message)
{
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Notes"), message, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("noteFailureAlert"));
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// ---- Story Bible -------------------------------------------------------------------------------

QWidget* ManuscriptWorkspaceView::buildStoryBible(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("storyBibleTab"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    // The memory section needs a context and a document. It is configured with the document's id,
    // and with the id of the series when one is linked.
    if (m_state->modelContext() && m_state->document()) {
        WritingSeries* series = m_state->linkedSeries();
        column->addWidget(new StoryMemorySection(
            *m_state->modelContext(),
            StoryMemorySectionState::Configuration::manuscript(m_state->documentIdText(),
                                                               series ? std::optional<QString>(series->id()) : std::nullopt),
            page));
    }
    // Kept in m_worldbuilding, so that refreshSections can hand it a new snapshot and leave the
    // rest of the page standing.
    m_worldbuilding = new WorkspaceWorldbuildingSummaryView(
        tr("Worldbuilding Context"), tr("References connected to this manuscript and its Series Bible."),
        tr("No worldbuilding context yet"), m_state->worldbuildingSnapshot(), 3, true,
        [this] {
            if (m_callbacks.onShowWorldbuilding)
                m_callbacks.onShowWorldbuilding();
        },
        page);
    m_worldbuilding->setObjectName(QStringLiteral("worldbuildingContextSection"));
    column->addWidget(m_worldbuilding);
    column->addWidget(mirefellShortcuts(page));
    column->addStretch(1);
    return page;
}

// Builds the tool rows from a table; another tool takes one more entry there and a callback to
// run.
QWidget* ManuscriptWorkspaceView::mirefellShortcuts(QWidget* parent)
{
    struct Shortcut {
        const char* icon;
        const char* title;
        const char* detail;
        ThemeColor color;
        // A reference, so the table has to stay local to this call. The object name made from it
        // below is a string of its own.
        const QString& scene;
        std::function<void()> action;
    };
    // QT_TR_NOOP marks the texts for translation but leaves them as they are; tr() translates them
    // when the rows are built below.
    const Shortcut shortcuts[] = {
        {"person.3.fill", QT_TR_NOOP("Characters"), QT_TR_NOOP("Profiles, cast notes, and extracted entities."),
         C::character, WindowScenes::profiles, m_callbacks.onShowProfiles},
        {"calendar.day.timeline.left", QT_TR_NOOP("Timeline"), QT_TR_NOOP("Events and continuity beats for this draft."),
         C::event, WindowScenes::timeline, m_callbacks.onShowTimeline},
        {"point.3.connected.trianglepath.dotted", QT_TR_NOOP("Relationships"),
         QT_TR_NOOP("Connections between characters, groups, and places."), C::organization, WindowScenes::relationships,
         m_callbacks.onShowRelationships},
        {"globe.europe.africa.fill", QT_TR_NOOP("Worldbuilding"),
         QT_TR_NOOP("Settings, cultures, magic, factions, lore, and more."), ThemeColor::named(u"teal"),
         WindowScenes::worldbuilding, m_callbacks.onShowWorldbuilding},
    };
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("mirefellShortcuts"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(sectionHeader(tr("Mirefell Tools"), tr("Explore characters, events, and world details for this manuscript."), block));
    for (const Shortcut& shortcut : shortcuts) {
        auto* button = new WorkspaceRowButton(block);
        button->setObjectName(QStringLiteral("shortcut:") + shortcut.scene);
        button->setAccessibleName(tr(shortcut.title));
        button->addContent(symbolColumn(QString::fromLatin1(shortcut.icon), shortcut.color, button), 0, Qt::AlignTop);
        auto* texts = new QWidget(button);
        auto* textColumn = new QVBoxLayout(texts);
        textColumn->setContentsMargins(0, 0, 0, 0);
        textColumn->setSpacing(2);
        textColumn->addWidget(new ThemeLabel(tr(shortcut.title), C::textPrimary, AppTheme::Typography::semibold(T::bodySmall()), texts));
        auto* detail = new ThemeLabel(tr(shortcut.detail), C::textSecondary, T::caption(), texts);
        detail->setWordWrap(true);
        textColumn->addWidget(detail);
        button->addContent(texts, 1);
        button->addContent(new SymbolView(QStringLiteral("chevron.right"), 10, C::textTertiary, button));
        // Copied out of the table, which is gone by the time of a click. The row is built even
        // when the host gave no callback, and a click on it then does nothing.
        const std::function<void()> action = shortcut.action;
        connect(button, &QAbstractButton::clicked, this, [action] {
            if (action)
                action();
        });
        column->addWidget(button);
    }
    return block;
}

} // namespace mirefell
